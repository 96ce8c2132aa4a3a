/*
 * Keeps the exchange log: one ';'-separated line in Windows-1251 for each exchange that ended,
 * appended under a file lock and read back from the end. CExchangeLogRun holds source, port, kind
 * and start tick; both ways of finishing go through Append, which fills an ExchangeLogEntry for
 * AppendToExchangeLog. A failed write comes back as text for the operator. ReadExchangeLog takes
 * no lock, so it relies on the closing line break to tell a finished line from one still being
 * written.
 */
#include "ExchangeLog.h"

#include "exchange/ResultCodeText.h"
#include "exchange/SplitString.h"
#include "util/CodePage.h"
#include "util/Handle.h"

#include <algorithm>
#include <cstdio>

namespace {

// Both tables are indexed by the enumerator's number, so their texts stand in the order of
// ExchangeSource and ExchangeKind; a new enumerator needs its text at the same position.
const wchar_t* const kSourceTexts[] = {L"окно", L"терминалы", L"автообмен", L"командная строка"};
const wchar_t* const kKindTexts[] = {L"идентификация", L"справочники",    L"журнал",
                                     L"количество строк", L"очистка журнала", L"текущая выборка",
                                     L"таблица info",     L"фильтры",         L"конфигурация"};

// A writer that holds the lock longer than this is taken for hung: the line is not written.
const ULONGLONG kLockWaitMs = 10000;

// ReadExchangeLog splits at ';', so one left inside a field would shift the columns after it:
// "a;b" is stored as "a,b".
std::wstring Field(const std::wstring& text)
{
    std::wstring field = OnOneLine(text);
    std::replace(field.begin(), field.end(), L';', L',');
    return field;
}

std::wstring TimeText(const SYSTEMTIME& time)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}

std::wstring SecondsText(double seconds)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%.1f", std::max(seconds, 0.0));
    return text;
}

std::string FileLine(const std::wstring& line)
{
    return util::ToCodePage(line, 1251) + "\r\n";
}

// The lock is a byte far past any log's end: it keeps writers apart and no reader out.
bool LockLog(HANDLE file)
{
    const ULONGLONG deadline = ::GetTickCount64() + kLockWaitMs;
    for (;;) {
        OVERLAPPED at = {};
        at.Offset = 0xFFFFFFFE;
        at.OffsetHigh = 0x7FFFFFFF;
        // Failing at once instead of blocking is what lets the loop watch its deadline.
        if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return true;
        // Only a lock held by someone else is worth another try; the error is left for the
        // caller's GetLastError.
        if (::GetLastError() != ERROR_LOCK_VIOLATION || ::GetTickCount64() >= deadline)
            return false;
        ::Sleep(2);
    }
}

void UnlockLog(HANDLE file)
{
    // Must name the same offset and length as LockLog, or the byte stays locked until the handle
    // is closed.
    OVERLAPPED at = {};
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    ::UnlockFileEx(file, 0, 1, 0, &at);
}

std::wstring SystemText(DWORD error)
{
    // The system allocates this buffer and LocalFree gives it back; it stays null when the system
    // has no text for the code, and the result is then just "код" and the number.
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message = text ? OnOneLine(text) : std::wstring();
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return L"код " + std::to_wstring(error) + (message.empty() ? L"" : L", " + message);
}

ExchangeLogWrite Failed(const std::wstring& path, const std::wstring& what, DWORD error)
{
    ExchangeLogWrite result;
    result.failure = L"Журнал обменов не записан: " + path + L" (" + what + L": " + SystemText(error) + L")";
    return result;
}

// Writes the bytes at the end in one call; a part the disk took is cut away again.
bool WriteAtEnd(HANDLE file, const std::string& bytes, DWORD& error)
{
    // The end is read while the caller holds the lock, so no other AppendToExchangeLog can move it
    // before the write; it is also the size to return to on failure.
    LARGE_INTEGER end = {};
    if (!::GetFileSizeEx(file, &end) || !::SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) {
        error = ::GetLastError();
        return false;
    }
    DWORD written = 0;
    if (::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size())
        return true;
    error = ::GetLastError();
    // A write that succeeds but comes up short may set no error; it is told as a full disk.
    if (error == ERROR_SUCCESS)
        error = ERROR_DISK_FULL;
    ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    return false;
}

}  // namespace

const wchar_t kExchangeLogFileName[] = L"exchange_log.csv";
// The columns follow ExchangeLogLine field by field. ReadExchangeLog knows a header by comparing
// with this text, so a log begun under a different header would show it as an entry.
const wchar_t kExchangeLogHeader[] = L"date time;source;port;DeviceID;exchange;records;code;text;seconds";

const wchar_t* SourceText(ExchangeSource source)
{
    return kSourceTexts[static_cast<int>(source)];
}

const wchar_t* KindText(ExchangeKind kind)
{
    return kKindTexts[static_cast<int>(kind)];
}

// Only the port, the DeviceID and the text pass through Field: the other parts are numbers, times
// and fixed texts that contain no ';'.
std::wstring ExchangeLogLine(const ExchangeLogEntry& entry)
{
    return TimeText(entry.time) + L";" + SourceText(entry.source) + L";" + Field(entry.port) + L";" +
           Field(entry.deviceId) + L";" + KindText(entry.kind) + L";" + std::to_wstring(entry.records) + L";" +
           std::to_wstring(entry.code) + L";" + Field(entry.text) + L";" + SecondsText(entry.seconds);
}

ExchangeLogWrite AppendToExchangeLog(const std::wstring& dataFolder, const ExchangeLogEntry& entry)
{
    // The folder must end with a backslash, since the name is joined to it as it is.
    const std::wstring path = dataFolder + kExchangeLogFileName;
    // Without a project there is no data folder, and no log in the current folder either.
    if (dataFolder.empty())
        return Failed(path, L"нет папки данных проекта", ERROR_PATH_NOT_FOUND);
    util::CFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return Failed(path, L"не открывается", ::GetLastError());
    if (!LockLog(file.Get()))
        return Failed(path, L"занят другой программой", ::GetLastError());
    LARGE_INTEGER size = {};
    DWORD error = ERROR_SUCCESS;
    // The size is asked only under the lock: when two writers find no log, the second one to lock
    // sees the first one's bytes and adds no second header.
    bool written = ::GetFileSizeEx(file.Get(), &size);
    if (!written) {
        error = ::GetLastError();
    } else {
        const std::string bytes = (size.QuadPart == 0 ? FileLine(kExchangeLogHeader) : std::string()) +
                                  FileLine(ExchangeLogLine(entry));
        written = WriteAtEnd(file.Get(), bytes, error);
    }
    UnlockLog(file.Get());
    // Closed by hand because a close can fail too, and the line then counts as not written; an
    // earlier error is kept.
    if (!::CloseHandle(file.Release()) && written) {
        written = false;
        error = ::GetLastError();
    }
    if (!written)
        return Failed(path, L"не записан", error);
    ExchangeLogWrite result;
    result.written = true;
    return result;
}

// A failure to open, size or read gives an empty list, even after some blocks were read.
std::vector<std::vector<std::wstring>> ReadExchangeLog(const std::wstring& dataFolder, size_t count)
{
    std::vector<std::vector<std::wstring>> lines;
    const std::wstring path = dataFolder + kExchangeLogFileName;
    util::CFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                         FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file.Get(), &size) || count == 0)
        return lines;
    // Blocks from the end until enough line breaks are in: a long log is not read whole.
    const LONGLONG kBlock = 65536;
    std::string tail;
    LONGLONG start = size.QuadPart;
    // One break more than count is needed: the newest line's own and one before each line. For
    // count 2, three breaks enclose two whole lines, whatever was cut before them.
    while (start > 0 && static_cast<size_t>(std::count(tail.begin(), tail.end(), '\n')) <= count) {
        const LONGLONG from = std::max<LONGLONG>(0, start - kBlock);
        std::string block(static_cast<size_t>(start - from), '\0');
        LARGE_INTEGER at;
        at.QuadPart = from;
        DWORD read = 0;
        if (!::SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) ||
            !::ReadFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &read, nullptr) ||
            read != block.size())
            return lines;
        tail.insert(0, block);
        start = from;
    }
    // A line still being written has no line break yet: it is not shown.
    const size_t lastBreak = tail.rfind('\n');
    size_t end = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    // Walks back from break to break. The first pass finds the final break itself and yields an
    // empty piece, which is dropped; for "a\r\nb\r\n" the next passes give "b" and then "a".
    while (end > 0 && lines.size() < count) {
        size_t begin = tail.rfind('\n', end - 1);
        const bool first = begin == std::string::npos;
        begin = first ? 0 : begin + 1;
        std::string line = tail.substr(begin, end - begin);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // The first piece of a tail that does not reach the file's start may be cut.
        const bool cut = first && start > 0;
        const bool header = first && start == 0 && util::FromCodePage(line, 1251) == kExchangeLogHeader;
        if (!line.empty() && !cut && !header) {
            std::vector<std::wstring> fields;
            SplitString(util::FromCodePage(line, 1251), L';', fields);
            lines.push_back(std::move(fields));
        }
        if (first)
            break;
        end = begin - 1;
    }
    return lines;
}

CExchangeLogRun::CExchangeLogRun(std::wstring dataFolder, ExchangeSource source, std::wstring port, ExchangeKind kind)
    : m_dataFolder(std::move(dataFolder)),
      m_source(source),
      m_port(std::move(port)),
      m_kind(kind),
      m_start(::GetTickCount64())
{
}

// Nothing marks the run as finished: each call appends another line, timed from the same start.
ExchangeLogWrite CExchangeLogRun::Finish(int code, long long records, const std::wstring& deviceId,
                                         const std::wstring& message) const
{
    const std::wstring text = ResultCodeText(code);
    return Append(code, records, deviceId, text == kUnknownResultCodeText && !message.empty() ? message : text);
}

ExchangeLogWrite CExchangeLogRun::FinishWithText(int code, const std::wstring& text) const
{
    return Append(code, 0, std::wstring(), text);
}

ExchangeLogWrite CExchangeLogRun::Append(int code, long long records, const std::wstring& deviceId,
                                         const std::wstring& text) const
{
    ExchangeLogEntry entry;
    ::GetLocalTime(&entry.time);
    entry.source = m_source;
    entry.port = m_port;
    entry.deviceId = deviceId;
    entry.kind = m_kind;
    entry.records = records;
    entry.code = code;
    entry.text = text;
    // Ticks are milliseconds: 12500 of them give 12.5.
    entry.seconds = static_cast<double>(::GetTickCount64() - m_start) / 1000.0;
    return AppendToExchangeLog(m_dataFolder, entry);
}
