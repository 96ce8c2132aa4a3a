#pragma once
#include <string>

namespace SQLite3 {

// Every failure of the database layer. Thrown by value, caught by reference.
class CSQLiteException {
public:
    CSQLiteException(int code = -1, std::wstring message = L"Неизвестная ошибка!",
                     std::wstring function = L"Неизвестная функция");

    int Code() const { return m_code; }
    const std::wstring& Message() const { return m_message; }
    const std::wstring& Function() const { return m_function; }

    // Modal error box without an owner; context names the user-facing operation.
    void ShowMessage(const std::wstring& context) const;

private:
    int m_code;
    std::wstring m_message;
    std::wstring m_function;
};

}  // namespace SQLite3
