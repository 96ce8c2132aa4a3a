#pragma once
#include <string>

// The two members every exchange object begins with: whether its messages are shown,
// and the caption of its message boxes.
class ExchangeObject {
public:
    bool ShowsMessages() const { return m_showMessages; }
    void SetQuiet() { m_showMessages = false; }
    const std::wstring& Caption() const { return m_caption; }
    void SetCaption(const std::wstring& caption) { m_caption = caption; }

    // Message boxes without owner, shown only while messages are shown.
    void ShowError(const std::wstring& text) const;
    void ShowWarning(const std::wstring& text) const;

protected:
    explicit ExchangeObject(std::wstring caption = std::wstring()) : m_caption(std::move(caption)) {}

private:
    bool m_showMessages = true;
    std::wstring m_caption;
};
