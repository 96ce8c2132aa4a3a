/*
 * Clears a terminal's journal over a single connection, in a fixed order: device id, filters, line
 * count, then the clear command. Each step that fails returns its code at once, so "001" goes out
 * only after all the checks have passed. The line count comes after the filters are cleared, since
 * it is compared with the number of lines received.
 */
#include "JournalClear.h"

#include "exchange/ExchangeCodes.h"
#include "exchange/JournalExchange.h"
#include "exchange/SplitString.h"
#include "exchange/TelecomConnection.h"
#include "exchange/TerminalReplies.h"

#include <vector>

namespace {

const wchar_t kNotAnswering[] = L"Ошибка обмена! Терминал не отвечает!";

// One command and its single reply; false when either fails.
bool Ask(CTelecomConnection& link, const wchar_t* command, std::wstring& reply)
{
    return link.SendCommand(command) && link.Receive(reply);
}

}  // namespace

int ClearJournalIfUnchanged(CJournalExchange& exchange, const std::wstring& port, const std::wstring& deviceId,
                            int linesReceived)
{
    CTelecomConnection link;
    // A nonzero code from Open goes to the caller unchanged, with no message added here.
    if (const int code = link.Open(exchange, port, ConnectionKind::Common))
        return code;
    std::wstring reply;
    if (!Ask(link, L"--h", reply)) {
        exchange.ShowError(kNotAnswering);
        return kTerminalNotAnswering;
    }
    std::vector<std::wstring> hardware;
    SplitString(reply, L';', hardware);
    // The id is the third field of the reply; a shorter reply leaves it empty, which differs from
    // any non-empty deviceId.
    const std::wstring answering = hardware.size() > 2 ? hardware[2] : std::wstring();
    if (answering != deviceId) {
        exchange.ShowError(L"Журнал терминала не очищен: на порту теперь терминал " + answering +
                           L", а выгружен журнал терминала " + deviceId + L".");
        return kJournalNotCleared;
    }
    // A terminal program too old for filters has none set.
    const int filters = exchange.SendFilters(link, nullptr);
    if (filters != kExchangeSuccess && filters != kTerminalProgramTooOld)
        return filters;
    int lines = 0;
    if (!Ask(link, L"020", reply) || !ReadLineCount(reply, lines)) {
        exchange.ShowError(kNotAnswering);
        return kTerminalNotAnswering;
    }
    // Fewer lines stop the clear as well as more: with 120 received, both 119 and 121 are refused.
    if (lines != linesReceived) {
        exchange.ShowError(L"Журнал терминала не очищен: в терминале " + std::to_wstring(lines) +
                           L" строк, выгружено " + std::to_wstring(linesReceived) + L".");
        return kJournalNotCleared;
    }
    // No reply is read after this command, so success rests on SendCommand alone.
    if (!link.SendCommand(L"001")) {
        exchange.ShowError(kNotAnswering);
        return kTerminalNotAnswering;
    }
    return kExchangeSuccess;
}
