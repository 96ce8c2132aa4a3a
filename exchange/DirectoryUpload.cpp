#include "DirectoryUpload.h"

#include "catalog/Directories.h"
#include "catalog/DirectoryLineReader.h"
#include "catalog/ProjectFiles.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeText.h"
#include "exchange/TelecomConnection.h"
#include "exchange/TerminalReplies.h"
#include "util/CodePage.h"

namespace {

// Records go in data strings of at most this many characters.
constexpr size_t kChunkLength = 200;

// The synchronisation wait is counted in polls, not in wall time.
constexpr int kSyncCycles = 37;
// 36 cycles of 101 polls and a last one of 100 make 3736 receives; at 50 ms each, the pauses alone
// add up to about 187 seconds.
constexpr int kPollsPerCycle = 101;
constexpr unsigned long kPollPauseMs = 50;
constexpr unsigned long kAfterSyncPauseMs = 500;

const wchar_t kSyncLost[] = L"Ошибка обмена! Ошибка синхронизации!";

// The records of a file as the upload sends them.
int CountRecords(const std::wstring& path)
{
    CDirectoryLineReader file;
    if (!file.Open(path))
        return 0;
    int count = 0;
    std::string record;
    while (file.ReadRecord(record))
        ++count;
    return count;
}

}  // namespace

int CDirectoryUpload::UploadDirectories(const std::wstring& port, const ProjectFiles& files)
{
    m_recordsSent = 0;
    CTelecomConnection link;
    if (const int code = link.Open(*this, port, ConnectionKind::Upload))
        return code;

    if (!link.SendCommand(L"303")) {
        ShowError(L"Ошибка обмена! Терминал не отвечает!");
        return kTerminalNotAnswering;
    }
    if (!link.SendData(LocalTimeStamp())) {
        ShowError(L"Ошибка обмена! Терминал не отвечает на команду 303(2)!");
        return kTerminalNotAnswering;
    }
    if (!link.SendCommand(L"002")) {
        ShowError(L"Ошибка обмена! Терминал не отвечает!");
        return kTerminalNotAnswering;
    }
    for (const DirectoryKindInfo& directory : Directories()) {
        if (!directory.IsUploaded() || !m_pending.IsSet(directory.kind))
            continue;
        m_pending.Set(directory.kind, false);
        if (const int code = SendDirectory(directory, files.PathOf(directory.kind), link))
            return code;
    }
    if (!link.SendCommand(L"003")) {
        ShowError(L"Ошибка обмена! Ошибка отправлении команды 003!");
        return kTerminalNotAnswering;
    }

    Observer().OverallRange(1);
    Observer().OverallStep();
    const std::wstring stage = L"Синхронизация";
    Observer().Stage(stage);
    if (const int code = WaitForSynchronisation(link))
        return code;

    if (ShowsMessages()) {
        Observer().CurrentRange(1);
        Observer().CurrentStep();
        m_pause(kAfterSyncPauseMs);
    }
    link.SendCommand(L"004");
    return kExchangeSuccess;
}

int CDirectoryUpload::SendDirectory(const DirectoryKindInfo& directory, const std::wstring& path,
                                    CTelecomConnection& link)
{
    Observer().OverallStep();
    const std::wstring stage = directory.upload.stageLabel;
    Observer().Stage(stage);

    CDirectoryLineReader file;
    if (!file.Open(path)) {
        link.SendCommand(L"ROL");
        ShowError(directory.upload.notOpened);
        return directory.upload.openFailureCode;
    }
    if (!link.SendCommand(directory.upload.command)) {
        link.SendCommand(L"ROL");
        ShowError(directory.upload.commandNotTaken);
        return kTerminalNotAnswering;
    }
    // The current bar goes once from start to end: one step per record.
    Observer().CurrentRange(Observer().ShowsProgress() ? CountRecords(path) : 0);

    for (;;) {
        // Between records: the directory in progress is dropped and nothing is taken over.
        if (Observer().StopRequested()) {
            link.SendCommand(L"ROL");
            ShowWarning(kStoppedByOperatorText);
            return kStoppedByOperator;
        }
        std::string piece;
        if (!file.ReadPiece(piece)) {
            if (!file.Failed())
                break;
            link.SendCommand(L"ROL");
            ShowError(directory.upload.lineNotRead);
            return directory.upload.readFailureCode;
        }
        std::wstring line = util::FromCodePage(piece, CP_THREAD_ACP);
        if (!line.empty() && line.back() == L'\n')
            line.pop_back();
        if (line.empty())
            continue;
        if (SendInChunks(kChunkLength, line, link, true) != kExchangeSuccess) {
            ShowError(directory.upload.recordNotTaken);
            return kTerminalNotAnswering;
        }
        ++m_recordsSent;
    }
    link.EndData();
    return kExchangeSuccess;
}

int CDirectoryUpload::SendInChunks(size_t chunkLength, const std::wstring& text, CTelecomConnection& link, bool step)
{
    if (step)
        Observer().CurrentStep();
    size_t position = 0;
    // With chunkLength 200, 450 characters go as 200, 200 and 50; 400 go as 200, 200 and an empty
    // string, because position 400 still equals the size. The loop test also keeps position within
    // the text, so substr cannot throw. chunkLength must be above zero, or position never
    // advances.
    do {
        if (!link.SendData(text.substr(position, chunkLength)))
            return kTerminalNotAnswering;
        position += chunkLength;
    } while (position <= text.size());
    return kExchangeSuccess;
}

int CDirectoryUpload::WaitForSynchronisation(CTelecomConnection& link)
{
    for (int cycle = 1; cycle <= kSyncCycles; ++cycle) {
        Observer().CurrentRange(100);
        for (int poll = 1; poll <= kPollsPerCycle; ++poll) {
            Observer().CurrentStep();
            // The very last poll neither waits nor receives; control falls through to the time-out
            // below.
            if (cycle == kSyncCycles && poll == kPollsPerCycle)
                break;
            m_pause(kPollPauseMs);
            std::wstring reply;
            if (!link.Receive(reply)) {
                ShowError(kSyncLost);
                return kTerminalNotAnswering;
            }
            // An empty reply means nothing has come yet, so polling goes on; any text other than
            // SYNC counts as a refusal.
            if (reply.empty())
                continue;
            if (reply == L"SYNC")
                return kExchangeSuccess;
            return Refused(reply);
        }
    }
    ShowError(kSyncLost);
    return kSynchronisationTimedOut;
}

int CDirectoryUpload::Refused(const std::wstring& reply)
{
    // A code that is not a number must not add up to success or to any other code.
    const Refusal refusal = ReadRefusal(reply, kTerminalRefusalBase);
    if (refusal.malformed)
        return kSynchronisationReplyMalformed;
    m_diagnosticText = refusal.text;
    ShowWarning(m_diagnosticText + L"\nЗагрузка справочников отменена!");
    return kTerminalRefusalBase + refusal.code;
}
