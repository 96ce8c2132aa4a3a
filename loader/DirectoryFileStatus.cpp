/*
 * Supplies the loader's file figures: a last-write stamp, a capped record count kept in the
 * status, and the label text built from that count.
 */
#include "DirectoryFileStatus.h"

#include "catalog/DirectoryLineReader.h"

#include <windows.h>

#include <cstdio>

namespace {

const size_t kRecordCounterBuffer = 8192;

}  // namespace

std::int64_t FileModificationStamp(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    // The high half is widened before the shift, so its bits survive, and a later write time gives
    // a larger stamp.
    return (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

void CountRecordsByLines(DirectoryFileStatus& status)
{
    status.recordCount = 0;
    status.fieldCount = -1;
    if (status.path.empty())
        return;
    CDirectoryLineReader reader(kRecordCounterBuffer);
    if (!reader.Open(status.path))
        return;
    std::string record;
    while (status.recordCount < kRecordCountLimit && reader.ReadRecord(record))
        ++status.recordCount;
}

std::wstring DirectoryLabel(const std::wstring& baseText, const DirectoryFileStatus& status)
{
    if (status.recordCount <= 0)
        return baseText;
    wchar_t count[32];
    // A line count that reached the limit may have stopped early, hence "(>1000)"; with a known
    // field count, 1000 shows as "(1000)".
    if (status.fieldCount == -1 && status.recordCount >= kRecordCountLimit)
        std::swprintf(count, 32, L"   (>%u)", static_cast<unsigned>(kRecordCountLimit));
    else
        std::swprintf(count, 32, L"   (%u)", static_cast<unsigned>(status.recordCount));
    return baseText + count;
}
