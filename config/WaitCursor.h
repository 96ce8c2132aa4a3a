/*
 * The constructor keeps the cursor it replaces and the destructor puts it back, so nested scopes
 * unwind in order.
 */
#pragma once
#include <windows.h>

// Shows the hourglass for one scope.
class CWaitCursor {
public:
    CWaitCursor() : m_previous(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_previous); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_previous;
};
