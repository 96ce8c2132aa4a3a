#include "MaintenanceCommands.h"

#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeText.h"
#include "exchange/ReplyList.h"
#include "exchange/TelecomConnection.h"
#include "exchange/TextFile.h"
#include "util/AtomicFile.h"

namespace {

const wchar_t kNotAnswering[] = L"Ошибка обмена! Терминал не отвечает!";

// The info table is a small table of texts; a terminal that sends more is broken, and
// what it sends must not fill the disk.
constexpr size_t kInfoTableMaxLines = 100000;
constexpr size_t kInfoTableMaxBytes = 16 * 1024 * 1024;

}  // namespace

int ClearJournal(CExchangeObject& exchange, const std::wstring& port)
{
    CTelecomConnection link;
    if (const int code = link.Open(exchange, port, ConnectionKind::Common))
        return code;
    if (!link.SendCommand(L"001")) {
        exchange.ShowError(kNotAnswering);
        return kTerminalNotAnswering;
    }
    return kExchangeSuccess;
}

int SetCurrentSelection(CExchangeObject& exchange, const std::wstring& port, const SelectionSet& selection)
{
    CTelecomConnection link;
    if (const int code = link.Open(exchange, port, ConnectionKind::Common))
        return code;
    const std::pair<const wchar_t*, const SelectionSet::Value*> entries[] = {
        {L"881", &selection.operation},
        {L"883", &selection.employee},
        {L"885", &selection.address},
        {L"887", &selection.document},
    };
    for (const auto& [command, value] : entries) {
        if (!value->given)
            continue;
        if (!link.SendCommand(command)) {
            exchange.ShowError(kNotAnswering);
            return kTerminalNotAnswering;
        }
        // Whether the value was taken shows in the readiness that follows.
        link.SendData(std::to_wstring(value->id));
        if (!link.WaitReady(1000)) {
            exchange.ShowError(kNotAnswering);
            return kTerminalNotAnswering;
        }
    }
    return kExchangeSuccess;
}

int DownloadInfoTable(CExchangeObject& exchange, const std::wstring& port, const std::wstring& infoTablePath)
{
    CTelecomConnection link;
    if (const int code = link.Open(exchange, port, ConnectionKind::Common))
        return code;
    if (!link.SendCommand(L"303")) {
        exchange.ShowError(kNotAnswering);
        return kTerminalNotAnswering;
    }
    if (!link.SendData(LocalTimeStamp())) {
        exchange.ShowError(L"Ошибка обмена! Терминал не отвечает на команду 303(2)!");
        return kTerminalNotAnswering;
    }
    const auto fileNotWritten = [&exchange] {
        exchange.ShowError(L"Не удается открыть файл таблицы информации на запись!");
        return kInfoTableFileNotWritten;
    };
    // Written to a temporary file and put in place only whole: a failure leaves the
    // earlier info table as it was.
    CAtomicFile file(infoTablePath);
    if (!file.Open())
        return fileNotWritten();
    if (!link.SendCommand(L"1F2")) {
        exchange.ShowError(L"Ошибка обмена! Ошибка в отправлении команды 1F2!");
        return kTerminalNotAnswering;
    }
    ReplyListLimits limits;
    limits.lines = kInfoTableMaxLines;
    limits.bytes = kInfoTableMaxBytes;
    const ReplyListEnd end =
        ReceiveReplyList([&link](std::wstring& line) { return link.Receive(line); }, limits,
                         [&file](const std::wstring& line) { return file.Write(Windows1251Line(line)); });
    if (end == ReplyListEnd::NotStored)
        return fileNotWritten();
    if (end == ReplyListEnd::TooLong) {
        exchange.ShowError(L"Ошибка обмена! Таблица информации длиннее допустимого!");
        return kTerminalNotAnswering;
    }
    if (end != ReplyListEnd::Complete) {
        exchange.ShowError(L"Ошибка обмена!");
        return kTerminalNotAnswering;
    }
    if (!file.Replace())
        return fileNotWritten();
    return kExchangeSuccess;
}
