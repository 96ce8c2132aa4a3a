#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Who ran an exchange, as the log names it.
enum class ExchangeSource { Window, Fleet, Automatic, CommandLine };

// What was exchanged, as the log names it.
enum class ExchangeKind {
    Identification,
    Directories,
    Journal,
    LineCount,
    ClearJournal,
    CurrentSelection,
    InfoTable,
    Filters,
    Configuration,
};

const wchar_t* SourceText(ExchangeSource source);
const wchar_t* KindText(ExchangeKind kind);

// One line of the exchange log: one exchange, written when it ended.
struct ExchangeLogEntry {
    SYSTEMTIME time = {};  // local
    ExchangeSource source = ExchangeSource::Window;
    std::wstring port;
    std::wstring deviceId;  // where this run identified the terminal, else empty
    ExchangeKind kind = ExchangeKind::Identification;
    long long records = 0;  // directory records sent or journal lines received
    int code = 0;
    std::wstring text;
    double seconds = 0;
};

// "exchange_log.csv" in the data folder.
extern const wchar_t kExchangeLogFileName[];
// The first line of a new log.
extern const wchar_t kExchangeLogHeader[];

// The entry as its line, without the line break: fields joined by ';', a ';' or a line
// break inside a field made a ',' or a space, seconds with one decimal.
std::wstring ExchangeLogLine(const ExchangeLogEntry& entry);

struct ExchangeLogWrite {
    bool written = false;
    std::wstring failure;  // why not, for the operator
};

// Appends the entry's line (with the header when the file is new) to the data folder's
// log in Windows-1251. Writers in any process and thread take turns under a lock on the
// file, and each line goes in one write, so no line is lost, cut or mixed with another;
// a line the disk could not take whole is cut away again.
ExchangeLogWrite AppendToExchangeLog(const std::wstring& dataFolder, const ExchangeLogEntry& entry);

// The last lines of the log, newest first, each split into its fields; the header is no
// line. None when there is no log.
std::vector<std::vector<std::wstring>> ReadExchangeLog(const std::wstring& dataFolder, size_t count);

// How an exchange run by a window ended, for its line.
struct ExchangeOutcome {
    bool ran = false;  // false: the window ended before any exchange
    int code = 0;
    long long records = 0;
    std::wstring deviceId;
    std::wstring message;  // the exchange's own text for a code without a report text
};

// Times one exchange from its construction and logs it when it ends.
class CExchangeLogRun {
public:
    CExchangeLogRun(std::wstring dataFolder, ExchangeSource source, std::wstring port, ExchangeKind kind);

    // The code's text is its report text; a code without one (stopped, the terminal's own
    // refusals) takes the exchange's message when there is one.
    ExchangeLogWrite Finish(int code, long long records, const std::wstring& deviceId,
                            const std::wstring& message = std::wstring()) const;
    ExchangeLogWrite Finish(const ExchangeOutcome& outcome) const
    {
        return Finish(outcome.code, outcome.records, outcome.deviceId, outcome.message);
    }
    // With a text of the caller's own, for an exchange whose codes are not the command line's.
    ExchangeLogWrite FinishWithText(int code, const std::wstring& text) const;

private:
    ExchangeLogWrite Append(int code, long long records, const std::wstring& deviceId, const std::wstring& text) const;

    std::wstring m_dataFolder;
    ExchangeSource m_source;
    std::wstring m_port;
    ExchangeKind m_kind;
    ULONGLONG m_start;
};
