#pragma once
#include "framework/SubclassedControl.h"

#include <string>

// An editor that covers one cell of a list: created on the heap as a child of the list,
// it closes itself (WM_CLOSE) and deletes itself once its window is destroyed. Its owner
// never deletes it; it only forgets its pointer.
class CInPlaceControl : public framework::CSubclassedControl {
protected:
    CInPlaceControl() = default;

    // Creates the window (WS_CHILD | style) over the rectangle with the font and text,
    // shown and with the focus.
    bool CreateChild(const wchar_t* windowClass, HWND parent, const RECT& rect, DWORD style, UINT id, HFONT font,
                     const std::wstring& text);
    void CloseLater() { PostMessage(WM_CLOSE); }
    // An edit starts unmodified with its whole text selected.
    void StartEditing()
    {
        SendMessage(EM_SETMODIFY, FALSE);
        SendMessage(EM_SETSEL, 0, -1);
    }
    bool GetModify() const { return SendMessage(EM_GETMODIFY) != 0; }

    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void PostNcDestroy() override { delete this; }

    // Takes a new editor and creates its window; null, with the editor deleted, when the
    // window cannot be made.
    template <class T>
    static T* Make(T* control, const wchar_t* windowClass, HWND parent, const RECT& rect, DWORD style, UINT id,
                   HFONT font, const std::wstring& text)
    {
        if (static_cast<CInPlaceControl*>(control)->CreateChild(windowClass, parent, rect, style, id, font, text))
            return control;
        delete control;
        return nullptr;
    }
};
