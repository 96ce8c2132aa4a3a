/*
 * Builds a file name from a device id: "A/1" gives "journal_A_1.txt", and control characters
 * become '_' too.
 */
#include "JournalFileName.h"

std::wstring JournalFileName(const std::wstring& deviceId)
{
    std::wstring safe = deviceId;
    for (wchar_t& c : safe) {
        if (c < L' ' || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos)
            c = L'_';
    }
    return L"journal_" + safe + L".txt";
}
