/*
 * Carries out the command line's exchanges by passing each call to an exchange object made for it
 * alone and set to quiet. Nothing is kept between calls, and result codes are returned unchanged.
 */
#include "SilentExchanges.h"

#include "exchange/DirectoryUpload.h"
#include "exchange/JournalExchange.h"
#include "exchange/MaintenanceCommands.h"
#include "exchange/TerminalIdentity.h"

namespace {

// Quiet is set before the object is handed out, so no exchange can start without it.
template <class Exchange>
Exchange Silent()
{
    Exchange exchange;
    exchange.SetQuiet();
    return exchange;
}

}  // namespace

int CSilentExchanges::IdentifyTerminal(const std::wstring& port, std::wstring& identificationText)
{
    TerminalIdentity identity = Silent<TerminalIdentity>();
    const int result = identity.IdentifyTerminal(port);
    // On failure the caller's text stays as it was.
    if (result == 0)
        identificationText = FormatTerminalIdentity(identity, DeviceIdLabel::DeviceId);
    return result;
}

int CSilentExchanges::UploadDirectories(const std::wstring& port, const PendingUploadSet& pending,
                                        std::wstring& diagnosticText)
{
    DirectoryUpload upload = Silent<DirectoryUpload>();
    upload.SetPendingUploads(pending);
    const int result = upload.UploadDirectories(port);
    // Copied whatever the result, before the upload object is destroyed.
    diagnosticText = upload.DiagnosticText();
    return result;
}

int CSilentExchanges::DownloadJournal(const std::wstring& port, bool withIds, bool countOnly,
                                      const FilterSet& filters, int overwrite)
{
    // The temporary object lives until the call has returned.
    return Silent<JournalExchange>().DownloadJournal(port, withIds, countOnly, filters, overwrite != 0);
}

int CSilentExchanges::SetJournalFilters(const std::wstring& port, const FilterSet& filters)
{
    return Silent<JournalExchange>().SetJournalFilters(port, filters);
}

int CSilentExchanges::ClearJournal(const std::wstring& port)
{
    // The leading "::" selects the free function; without it the name would resolve to this
    // member.
    return ::ClearJournal(Silent<JournalExchange>(), port);
}

int CSilentExchanges::SetCurrentSelection(const std::wstring& port, const SelectionSet& selection)
{
    return ::SetCurrentSelection(Silent<JournalExchange>(), port, selection);
}

int CSilentExchanges::DownloadInfoTable(const std::wstring& port)
{
    return ::DownloadInfoTable(Silent<JournalExchange>(), port);
}
