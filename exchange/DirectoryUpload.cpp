#include "DirectoryUpload.h"

#include "catalog/Directories.h"
#include "catalog/DirectoryLineReader.h"
#include "catalog/ProjectFiles.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeText.h"
#include "exchange/TelecomConnection.h"
#include "util/CodePage.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Records go in data strings of at most this many characters.
constexpr size_t kChunkLength = 200;

// The synchronisation wait is counted in polls, not in wall time.
constexpr int kSyncCycles = 37;
constexpr int kPollsPerCycle = 101;
constexpr unsigned long kPollPauseMs = 50;
constexpr unsigned long kAfterSyncPauseMs = 500;

const wchar_t kSyncLost[] = L"Ошибка обмена! Ошибка синхронизации!";

// The refusal's pieces: runs of ';', CR and LF separate them, leading ones are skipped.
std::vector<std::wstring> RefusalTokens(const std::wstring& reply)
{
    std::vector<std::wstring> tokens;
    const wchar_t* separators = L";\r\n";
    for (size_t start = reply.find_first_not_of(separators); start != std::wstring::npos;) {
        const size_t end = reply.find_first_of(separators, start);
        tokens.push_back(reply.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        start = end == std::wstring::npos ? end : reply.find_first_not_of(separators, end);
    }
    return tokens;
}

}  // namespace

int CDirectoryUpload::UploadDirectories(const std::wstring& port, const ProjectFiles& files)
{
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
    Observer().CurrentRange(100);

    for (;;) {
        // Between records: the directory in progress is dropped and nothing is taken over.
        if (Observer().StopRequested()) {
            link.SendCommand(L"ROL");
            ShowWarning(kStoppedByOperatorText);
            return kStoppedByOperator;
        }
        Observer().CurrentStep();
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
        if (SendInChunks(kChunkLength, line, link, ShowsMessages()) != kExchangeSuccess) {
            ShowError(directory.upload.recordNotTaken);
            return kTerminalNotAnswering;
        }
    }
    link.EndData();
    return kExchangeSuccess;
}

int CDirectoryUpload::SendInChunks(size_t chunkLength, const std::wstring& text, CTelecomConnection& link, bool step)
{
    if (step)
        Observer().CurrentStep();
    size_t position = 0;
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
            if (cycle == kSyncCycles && poll == kPollsPerCycle)
                break;
            m_pause(kPollPauseMs);
            std::wstring reply;
            if (!link.Receive(reply)) {
                ShowError(kSyncLost);
                return kTerminalNotAnswering;
            }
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
    const std::vector<std::wstring> tokens = RefusalTokens(reply);
    if (tokens.size() < 2)
        return kSynchronisationReplyMalformed;
    // A code too large to add to the base is kept at the largest one.
    const int terminalCode = std::min(LeadingInteger(tokens[1]), INT_MAX - kTerminalRefusalBase);
    m_diagnosticText = tokens.size() > 2 ? tokens[2] : std::wstring();
    ShowWarning(m_diagnosticText + L"\nЗагрузка справочников отменена!");
    return kTerminalRefusalBase + terminalCode;
}
