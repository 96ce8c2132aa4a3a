#include "SQLiteException.h"

#include "framework/MessageBox.h"

#include <utility>

namespace SQLite3 {

CSQLiteException::CSQLiteException(int code, std::wstring message, std::wstring function)
    : m_code(code), m_message(std::move(message)), m_function(std::move(function))
{
}

void CSQLiteException::ShowMessage(const std::wstring& context) const
{
    const std::wstring caption = L"Error SQLite.[" + context + L"]";
    const std::wstring text = L"Function: " + m_function + L"\nErrCode: " + std::to_wstring(m_code) +
                              L"\n\nMessage:\n" + m_message;
    framework::ShowMessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

}  // namespace SQLite3
