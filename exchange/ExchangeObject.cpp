#include "ExchangeObject.h"

#include "framework/MessageBox.h"

void ExchangeObject::ShowError(const std::wstring& text) const
{
    if (m_showMessages)
        framework::ShowMessageBox(nullptr, text, m_caption, MB_OK | MB_ICONERROR);
}

void ExchangeObject::ShowWarning(const std::wstring& text) const
{
    if (m_showMessages)
        framework::ShowMessageBox(nullptr, text, m_caption, MB_OK | MB_ICONWARNING);
}
