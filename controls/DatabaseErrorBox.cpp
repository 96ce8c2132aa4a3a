/*
 * Turns a database exception into a message box, with the context in the caption and the function,
 * code and message in the text. ShowDatabaseErrorsInBoxes must run before a failure for the box to
 * be its reporter.
 */
#include "DatabaseErrorBox.h"

#include "framework/MessageBox.h"

void ShowDatabaseErrorBox(const SQLite3::CSQLiteException& error, const std::wstring& context)
{
    const std::wstring caption = L"Error SQLite.[" + context + L"]";
    const std::wstring text = L"Function: " + error.Function() + L"\nErrCode: " + std::to_wstring(error.Code()) +
                              L"\n\nMessage:\n" + error.Message();
    framework::ShowMessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

void ShowDatabaseErrorsInBoxes()
{
    SQLite3::SetErrorReporter(&ShowDatabaseErrorBox);
}
