/*
 * Downloads the terminal's journal into a file, or just its line count, and sets the terminal's
 * journal filters. Download works in a fixed order over one link: readiness, clock, filters, line
 * count, lines, then the archive copy and the journal file are put in place and the terminal gets
 * "004". Lines go to CAtomicFile and CJournalArchiveCopy, so a return before that point leaves the
 * existing journal untouched. SendFilters serves both the download and SetJournalFilters and first
 * passes AcceptProgramVersion, whose success is remembered in the object.
 */
#include "JournalExchange.h"

#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeText.h"
#include "exchange/ReplyList.h"
#include "exchange/SplitString.h"
#include "exchange/TelecomConnection.h"
#include "exchange/TerminalReplies.h"
#include "exchange/TextFile.h"
#include "util/AtomicFile.h"

#include <algorithm>
#include <vector>

namespace {

// One filter command: what it sends and how its failures are told.
struct FilterCommand {
    const wchar_t* command;
    const wchar_t* commandNotTaken;
    // Told when the value is not taken, and also when the wait after the last value fails.
    const wchar_t* valueNotTaken;
};

const FilterCommand kOperationFilter = {L"401", L"Ошибка обмена! Команда фильтр по операции",
                                        L"Ошибка обмена! Терминал не отвечает на команду 401!"};
const FilterCommand kEmployeeFilter = {L"403", L"Ошибка обмена! Команда фильтр по исполнителю",
                                       L"Ошибка обмена! Терминал не отвечает на команду 403!"};
const FilterCommand kAddressFilter = {L"405", L"Ошибка обмена! Команда фильтр по адресу",
                                      L"Ошибка обмена! Терминал не отвечает на команду 405!"};
const FilterCommand kDocumentFilter = {L"407", L"Ошибка обмена! Команда фильтр по документу",
                                       L"Ошибка обмена! Терминал не отвечает на команду 407!"};
const FilterCommand kWareFilter = {L"408", L"Ошибка обмена! Команда фильтр по товару",
                                   L"Ошибка обмена! Терминал не отвечает на команду 408!"};
const FilterCommand kBarcodeFilter = {L"409", L"Ошибка обмена! Команда фильтр по ш/к",
                                      L"Ошибка обмена! Терминал не отвечает на команду 409!"};

// The given filters of a set with the values they send, in the order of sending.
std::vector<std::pair<const FilterCommand*, std::wstring>> GivenFilters(const FilterSet& filters)
{
    // Holds pointers to the constants above, which outlive the call. It is empty when no value is
    // given, even if the set is active.
    std::vector<std::pair<const FilterCommand*, std::wstring>> given;
    const auto number = [&](const FilterCommand& command, int value) {
        if (value != 0)
            given.emplace_back(&command, std::to_wstring(value));
    };
    const auto text = [&](const FilterCommand& command, const std::wstring& value) {
        if (!value.empty())
            given.emplace_back(&command, value);
    };
    number(kOperationFilter, filters.operation);
    number(kEmployeeFilter, filters.employee);
    number(kAddressFilter, filters.address);
    number(kDocumentFilter, filters.document);
    text(kWareFilter, filters.ware);
    text(kBarcodeFilter, filters.barcode);
    return given;
}

// Filters need the terminal program 4.3.5 or later; a reply without a version is older.
bool ProgramVersionSupportsFilters(const std::wstring& reply)
{
    std::vector<std::wstring> fields;
    SplitString(reply, L';', fields);
    if (fields.size() < 2)
        return false;
    std::vector<std::wstring> pieces;
    SplitString(fields[1], L'.', pieces);
    // Compared as numbers, piece by piece: "4.10.0" passes because 10 is above 3, while "4.3"
    // counts as 4.3.0 and is refused.
    int version[3] = {0, 0, 0};
    for (size_t i = 0; i < pieces.size() && i < 3; ++i)
        version[i] = LeadingInteger(pieces[i]);
    const int required[3] = {4, 3, 5};
    return !std::lexicographical_compare(version, version + 3, required, required + 3);
}

}  // namespace

int CJournalExchange::DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds,
                                      bool countOnly, const FilterSet& filters, bool overwrite)
{
    CTelecomConnection link;
    if (const int code = link.Open(*this, port, ConnectionKind::Common))
        return code;
    return Download(link, journalPath, withIds, countOnly, filters, overwrite);
}

int CJournalExchange::Download(CTelecomConnection& link, const std::wstring& journalPath, bool withIds,
                               bool countOnly, const FilterSet& filters, bool overwrite)
{
    m_received = 0;
    if (!link.SendCommand(L"998")) {
        ShowError(L"Ошибка обмена! Терминал не отвечает!");
        return kTerminalNotAnswering;
    }
    std::wstring reply;
    if (!link.Receive(reply)) {
        ShowError(L"Ошибка обмена! Команда 998");
        return kTerminalNotAnswering;
    }
    std::wstring notReadyText;
    if (!ReadReadiness(reply, notReadyText)) {
        ShowWarning(notReadyText);
        return kTerminalNotReady;
    }
    if (!link.SendCommand(L"999")) {
        ShowError(L"Ошибка обмена! Терминал не отвечает!");
        return kTerminalNotAnswering;
    }
    m_pause(200);
    if (!link.SendCommand(L"303")) {
        ShowError(L"Ошибка обмена! Терминал не отвечает на команду 303!");
        return kTerminalNotAnswering;
    }
    m_pause(200);
    // Command 303 goes out in two parts: the time follows it as data.
    if (!link.SendData(LocalTimeStamp())) {
        ShowError(L"Ошибка обмена! Терминал не отвечает на команду 303(2)!");
        return kTerminalNotAnswering;
    }
    m_pause(400);
    // Filters go out before "020" so that the count and the lines are both asked under them;
    // announced is later compared with the lines received.
    if (filters.active) {
        if (const int code = SendFilters(link, &filters))
            return code;
    }

    if (!link.SendCommand(L"020")) {
        ShowError(L"Ошибка обмена! Ошибка отправлении команды 020!");
        return kTerminalNotAnswering;
    }
    if (!link.Receive(reply)) {
        ShowError(L"Ошибка обмена! Команда запроса кол-ва строк в журнале");
        return kTerminalNotAnswering;
    }
    int announced = 0;
    if (!ReadLineCount(reply, announced)) {
        ShowError(L"Ошибка обмена! Команда запроса кол-ва строк в журнале");
        return kTerminalNotAnswering;
    }
    if (announced == 0) {
        // Closed before the warning, so the link is not held while a message box waits for the
        // operator.
        link.Close();
        ShowWarning(L"Ошибка! В терминале нет данных!");
        return kJournalEmpty;
    }

    // A journal that did not reach the disk must not be reported as received: the
    // terminal would be told "004", and a following "/c" would clear its only copy.
    const auto fileNotWritten = [this] {
        ShowError(L"Не могу открыть файл на запись журнала!");
        return kJournalFileNotWritten;
    };
    // The download goes to a temporary file and reaches the journal file only whole, in
    // one step: a failure leaves the earlier journal as it was.
    CAtomicFile file(journalPath);
    if (!file.Open())
        return fileNotWritten();
    // Either replaces the journal file or adds to it; nothing reaches that file until this is
    // called.
    const auto store = [&file, overwrite] { return overwrite ? file.Replace() : file.Append(); };
    // The number alone replaces the file or is appended to it; no lines are asked, no copy is
    // archived and no "004" is sent.
    if (countOnly) {
        if (!file.Write(std::to_string(announced)) || !store())
            return fileNotWritten();
        if (filters.active)
            SendFilters(link, nullptr);
        return kExchangeSuccess;
    }

    // The copy is the lines as received, so a journal that an overwrite replaced or a file
    // lost afterwards can be taken from the archive.
    CJournalArchiveCopy archive;
    // A failed archive write and a failed journal write both end as NotStored; this flag tells
    // them apart.
    bool archiveFailed = false;
    const auto archiveNotWritten = [this, &archive] {
        ShowError(L"Не могу записать копию журнала в архив " + archive.Path() + L"!");
        return kJournalFileNotWritten;
    };
    // One moment names the copy and later sets the age limit for pruning.
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // Opened before the lines are asked, so an archive that cannot be made ends the download
    // before the transfer.
    if (m_archive.On() && !archive.Open(m_archive, now))
        return archiveNotWritten();

    if (!link.SendCommand(withIds ? L"031" : L"021")) {
        ShowError(L"Ошибка обмена! Ошибка в отправлении команды 021!");
        return kTerminalNotAnswering;
    }
    Observer().CurrentRange(announced);
    bool stopped = false;
    // No line past the announced number is stored: a terminal that never ends its list
    // would otherwise fill the disk.
    ReplyListLimits limits;
    limits.lines = static_cast<size_t>(announced);
    const ReplyListEnd end = ReceiveReplyList(
        [&link](std::wstring& line) { return link.Receive(line); }, limits, [&](const std::wstring& line) {
        // The operator's wish is looked at before each line is stored. A stop also ends the list
        // by returning false, so stopped must be tested before end.
        stopped = Observer().StopRequested();
        if (stopped)
            return false;
        const std::string bytes = Windows1251Line(line);
        if (!file.Write(bytes))
            return false;
        archiveFailed = m_archive.On() && !archive.Write(bytes);
        if (archiveFailed)
            return false;
        Observer().CurrentStep();
        // Counted only after the line was written wherever it is kept, so the comparison with
        // announced covers stored lines.
        ++m_received;
        return true;
    });
    // Stopped: the file is not committed and no "004" tells the terminal that the journal came.
    if (stopped) {
        ShowWarning(kStoppedByOperatorText);
        return kStoppedByOperator;
    }
    if (end == ReplyListEnd::NotStored)
        return archiveFailed ? archiveNotWritten() : fileNotWritten();
    if (end != ReplyListEnd::Complete && end != ReplyListEnd::TooLong) {
        ShowError(L"Ошибка обмена! Команда построчное получение журнала");
        return kTerminalNotAnswering;
    }

    // With 120 announced and 118 received, or more than 120 on offer, the branches that commit are
    // skipped: the archive copy is dropped and the journal file keeps its earlier content.
    int code = kExchangeSuccess;
    if (end == ReplyListEnd::TooLong) {
        ShowError(L"Внимание! Ошибка обмена - выгружено штрихкодов больше заявленного!");
        code = kJournalLinesMissing;
    } else if (m_received != announced) {
        ShowError(L"Внимание! Ошибка обмена - выгружено штрихкодов меньше заявленного!");
        code = kJournalLinesMissing;
    } else if (m_archive.On() && !archive.Commit()) {
        // The copy is committed ahead of the journal file, which is still unchanged on this
        // return.
        return archiveNotWritten();
    } else if (!store()) {
        // With archiving on, the committed copy stays in the archive here, so the received lines
        // are not lost.
        return fileNotWritten();
    } else if (m_archive.On()) {
        // Old copies go only after the new copy and the journal file are both in place.
        PruneJournalArchive(m_archive.dataFolder, m_archive.days, now);
    }
    // Takes the filters off again; a failure here does not change the code, which is settled by
    // now.
    if (filters.active)
        SendFilters(link, nullptr);
    link.SendCommand(L"004");
    return code;
}

int CJournalExchange::SetJournalFilters(const std::wstring& port, const FilterSet& filters)
{
    CTelecomConnection link;
    if (const int code = link.Open(*this, port, ConnectionKind::Common))
        return code;
    // Unlike the download, nothing takes the filters off afterwards; an inactive set does that
    // instead.
    return SendFilters(link, &filters);
}

int CJournalExchange::SendFilters(CTelecomConnection& link, const FilterSet* filters)
{
    if (const int code = AcceptProgramVersion(link))
        return code;

    if (!filters || !filters->active) {
        // A null or inactive set asks for no filtering, which is the single command 40R.
        if (!link.SendCommand(L"40R")) {
            ShowError(L"Ошибка обмена! Терминал не отвечает на команду 40R!");
            return kTerminalNotAnswering;
        }
        return kExchangeSuccess;
    }
    // Stays null when the set gives no value; a failed wait then has no filter to name and is
    // passed over.
    const FilterCommand* last = nullptr;
    for (const auto& [filter, value] : GivenFilters(*filters)) {
        if (!link.SendCommand(filter->command)) {
            ShowError(filter->commandNotTaken);
            return kTerminalNotAnswering;
        }
        if (!link.SendData(value)) {
            ShowError(filter->valueNotTaken);
            return kTerminalNotAnswering;
        }
        last = filter;
    }
    // A link that sends ahead reads the answer to the last value only here: a refusal
    // shows as this wait failing.
    if (!link.WaitReady(15000) && last && link.SendsAhead()) {
        // On a link that does not send ahead, a failed wait does not lead here and the filters
        // count as set.
        ShowError(last->valueNotTaken);
        return kTerminalNotAnswering;
    }
    return kExchangeSuccess;
}

int CJournalExchange::AcceptProgramVersion(CTelecomConnection& link)
{
    // A filtered download calls SendFilters before and after the transfer, so an accepted version
    // is not asked again; a refusal is not remembered.
    if (m_versionAccepted)
        return kExchangeSuccess;
    std::wstring reply;
    // The results are not looked at: a reply left empty has no version and is refused as too old.
    link.SendCommand(L"--s");
    link.Receive(reply);
    if (!ProgramVersionSupportsFilters(reply))
        return kTerminalProgramTooOld;
    m_versionAccepted = true;
    return kExchangeSuccess;
}
