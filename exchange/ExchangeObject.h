#pragma once
#include "exchange/ExchangeObserver.h"

#include <string>

// The two members every exchange object begins with: who hears its progress and
// messages, and the caption of its message boxes.
class CExchangeObject {
public:
    bool ShowsMessages() const { return m_observer->Watching(); }
    IExchangeObserver& Observer() const { return *m_observer; }
    void SetObserver(IExchangeObserver& observer) { m_observer = &observer; }
    const std::wstring& Caption() const { return m_caption; }
    void SetCaption(const std::wstring& caption) { m_caption = caption; }

    // What failed when the last connection could not create the component (the call and
    // its HRESULT); empty after any other outcome.
    const std::wstring& CreationFailure() const { return m_creationFailure; }
    void SetCreationFailure(std::wstring text) { m_creationFailure = std::move(text); }

    // Told to the observer with the caption.
    void ShowError(const std::wstring& text) const;
    void ShowWarning(const std::wstring& text) const;

protected:
    explicit CExchangeObject(std::wstring caption = std::wstring()) : m_caption(std::move(caption)) {}

private:
    IExchangeObserver* m_observer = &SilentObserver();
    std::wstring m_caption;
    std::wstring m_creationFailure;
};
