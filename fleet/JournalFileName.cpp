/*
 * Builds the name from the id only after SafeFileNamePart has processed it.
 */
#include "JournalFileName.h"

#include "exchange/JournalArchive.h"

std::wstring JournalFileName(const std::wstring& deviceId)
{
    return L"journal_" + SafeFileNamePart(deviceId) + L".txt";
}
