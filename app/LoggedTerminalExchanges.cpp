/*
 * Wraps another exchange object and records what each exchange came to. The overrides pack their
 * call into a lambda and hand it to Logged, which opens a log run, makes the call, finishes the
 * entry from the wrapped object's state and returns the exchange's own code unchanged.
 */
#include "LoggedTerminalExchanges.h"

#include "util/CodePage.h"

#include <windows.h>

namespace {

void ToStandardError(const std::wstring& text)
{
    const HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
    // A process without a console or redirection may have no error stream; the text is then
    // dropped silently.
    if (!errors || errors == INVALID_HANDLE_VALUE)
        return;
    const std::string bytes = util::ToCodePage(text + L"\r\n", CP_ACP);
    // WriteFile requires a place for the count when no OVERLAPPED is passed. Neither the count nor
    // the result is looked at.
    DWORD written = 0;
    ::WriteFile(errors, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

// The wrapped object is held by reference and must outlive this one.
CLoggedTerminalExchanges::CLoggedTerminalExchanges(ITerminalExchanges& exchanges, std::wstring dataFolder)
    : m_exchanges(exchanges), m_dataFolder(std::move(dataFolder))
{
}

template <class Exchange>
int CLoggedTerminalExchanges::Logged(const std::wstring& port, ExchangeKind kind, Exchange exchange,
                                     const std::wstring* message)
{
    const CExchangeLogRun run(m_dataFolder, ExchangeSource::CommandLine, port, kind);
    const int code = exchange();
    // The record count, device id and message are read only now, because they describe the
    // exchange that has just ended. message is a pointer so that text written during the call is
    // seen here; without one, the creation failure is logged.
    const ExchangeLogWrite write = run.Finish(code, m_exchanges.LastRecords(), m_exchanges.IdentifiedDeviceId(),
                                              message ? *message : m_exchanges.CreationFailure());
    if (!write.written) {
        ToStandardError(write.failure);
        if (m_failure.empty())
            m_failure = write.failure;
    }
    return code;
}

int CLoggedTerminalExchanges::IdentifyTerminal(const std::wstring& port, std::wstring& identificationText)
{
    return Logged(port, ExchangeKind::Identification,
                  [&] { return m_exchanges.IdentifyTerminal(port, identificationText); });
}

int CLoggedTerminalExchanges::UploadDirectories(const std::wstring& port, const ProjectFiles& files,
                                                const CPendingUploadSet& pending, std::wstring& diagnosticText)
{
    // diagnosticText serves twice: the exchange fills it for the caller, and Logged then reads it
    // as the message of the entry.
    return Logged(
        port, ExchangeKind::Directories,
        [&] { return m_exchanges.UploadDirectories(port, files, pending, diagnosticText); }, &diagnosticText);
}

int CLoggedTerminalExchanges::DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds,
                                              bool countOnly, const FilterSet& filters, bool overwrite)
{
    // countOnly picks the kind of the log entry and is also passed on, so both describe the same
    // exchange.
    return Logged(port, countOnly ? ExchangeKind::LineCount : ExchangeKind::Journal, [&] {
        return m_exchanges.DownloadJournal(port, journalPath, withIds, countOnly, filters, overwrite);
    });
}

int CLoggedTerminalExchanges::SetJournalFilters(const std::wstring& port, const FilterSet& filters)
{
    return Logged(port, ExchangeKind::Filters, [&] { return m_exchanges.SetJournalFilters(port, filters); });
}

int CLoggedTerminalExchanges::ClearJournal(const std::wstring& port)
{
    return Logged(port, ExchangeKind::ClearJournal, [&] { return m_exchanges.ClearJournal(port); });
}

int CLoggedTerminalExchanges::SetCurrentSelection(const std::wstring& port, const SelectionSet& selection)
{
    return Logged(port, ExchangeKind::CurrentSelection,
                  [&] { return m_exchanges.SetCurrentSelection(port, selection); });
}

int CLoggedTerminalExchanges::DownloadInfoTable(const std::wstring& port, const std::wstring& infoTablePath)
{
    return Logged(port, ExchangeKind::InfoTable, [&] { return m_exchanges.DownloadInfoTable(port, infoTablePath); });
}
