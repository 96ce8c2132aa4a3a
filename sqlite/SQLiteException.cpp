/*
 * Holds the one reporter shared by the whole program, which Report calls with a caught failure.
 */
#include "SQLiteException.h"

#include <atomic>
#include <utility>

namespace SQLite3 {

const wchar_t kOutOfMemoryMessage[] = L"Error! Not enough memory!";

namespace {

std::atomic<ErrorReporter> g_reporter{nullptr};

}  // namespace

CSQLiteException::CSQLiteException(int code, std::wstring message, std::wstring function)
    : m_code(code), m_message(std::move(message)), m_function(std::move(function))
{
}

void CSQLiteException::Report(const std::wstring& context) const
{
    // One load serves both the test and the call, so a concurrent SetErrorReporter cannot slip a
    // null in between.
    if (const ErrorReporter reporter = g_reporter.load())
        reporter(*this, context);
}

void SetErrorReporter(ErrorReporter reporter)
{
    g_reporter.store(reporter);
}

}  // namespace SQLite3
