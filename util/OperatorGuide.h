#pragma once
#include <functional>
#include <string>

// "Руководство оператора": the guide built from docs/guide/, shipped in the program folder.
inline constexpr wchar_t kOperatorGuideFile[] = L"dravlink-guide.html";
inline constexpr wchar_t kOperatorGuideMenuText[] = L"Руководство оператора";

// Opens <program folder>\dravlink-guide.html in the system's default browser; a missing
// file, or one the shell cannot open, is reported in a message box and nothing else happens.
void OpenOperatorGuide(const std::wstring& programFolder);

// Replaces the shell request (tests record it instead); an empty one restores it. It
// answers whether the shell took the file.
using ShellOpener = std::function<bool(const std::wstring& path)>;
void SetShellOpener(ShellOpener opener);
