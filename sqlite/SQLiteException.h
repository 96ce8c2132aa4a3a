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

    // Hands a caught failure to the installed reporter; context names the user-facing
    // operation. Without a reporter nothing is reported.
    void Report(const std::wstring& context) const;

private:
    int m_code;
    std::wstring m_message;
    std::wstring m_function;
};

// An allocation that failed inside the layer is reported as SQLite's own "out of memory".
constexpr int kOutOfMemory = 7;  // SQLITE_NOMEM
extern const wchar_t kOutOfMemoryMessage[];

// Whoever tells the operator about database failures; the program installs one at start.
using ErrorReporter = void (*)(const CSQLiteException& error, const std::wstring& context);
void SetErrorReporter(ErrorReporter reporter);

}  // namespace SQLite3
