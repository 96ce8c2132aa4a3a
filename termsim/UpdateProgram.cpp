/*
 * Receives files over the link and saves each in the state folder only once it is complete. Handle
 * passes a request to Command, Data or EndOfData, and m_stage decides what each may do: commands
 * open a phase, data fills it and the end of data closes it. Chunks gather in m_bytes while
 * m_received counts them against the announced m_chunks. DropFile clears this transfer state
 * whenever a file is saved, refused or abandoned. Ending a session does not stop the program at
 * once; the next Connect does.
 */
#include "UpdateProgram.h"

#include "TerminalPath.h"
#include "Utf8.h"
#include "util/Handle.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

namespace {

// The second reply of every answer and status: the end of a list of lines.
const char kListEnd[] = "\x04";
const char kSaving[] = "FILESAVING. WAIT...";
const char kSaved[] = "FILESAVING THREAD DONE";
const char kAccepted[] = "OK";
const char kBadPath[] = "BAD_PATH";
const char kBadAnnouncement[] = "BAD_ANNOUNCEMENT";

// A chunk carries at most 100 bytes.
const std::size_t kMaxChunkDigits = 200;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lowercase digits end here too and make the chunk bad.
    return -1;
}

// Uppercase hex, high half of each byte first; false for anything else.
bool DecodeChunk(const std::string& chunk, std::string& bytes)
{
    if (chunk.empty() || chunk.size() > kMaxChunkDigits || chunk.size() % 2 != 0)
        return false;
    // Two digits make one byte: "4A" gives 4 * 16 + 10 = 74.
    for (std::size_t i = 0; i < chunk.size(); i += 2) {
        const int high = HexDigit(chunk[i]);
        const int low = HexDigit(chunk[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// "path;chunks", split at the last ';' so that the path may hold one.
bool ParseAnnouncement(const std::string& text, std::string& path, unsigned long& chunks)
{
    // "a;b.txt;12" gives the path "a;b.txt" and 12 chunks.
    const std::size_t separator = text.rfind(';');
    if (separator == std::string::npos)
        return false;
    const std::string count = text.substr(separator + 1);
    // Nine digits reach at most 999999999, which fits a 32-bit unsigned long, so stoul cannot
    // throw.
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos)
        return false;
    path = text.substr(0, separator);
    chunks = std::stoul(count);
    return true;
}

// Writes a file beside the target and moves it over the target, so that the target
// is either the old file or the whole new one.
bool ReplaceFile(const std::wstring& target, const std::string& bytes)
{
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    wchar_t temporary[MAX_PATH];
    // The temporary file is made in the target's own folder, so the move stays on one volume and
    // is a rename rather than a copy.
    if (!::GetTempFileNameW(folder.c_str(), L"upd", 0, temporary))
        return false;
    bool written = false;
    {
        // The inner block closes the handle before the move; it was opened without sharing, so the
        // rename would fail while it is open.
        const util::CFileHandle file(
            ::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD count = 0;
        written = file && ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) &&
                  count == bytes.size();
    }
    if (written && ::MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(temporary);
    return false;
}

}  // namespace

CUpdateProgram::CUpdateProgram(const UpdateScenario& scenario, const std::wstring& stateFolder)
    : m_scenario(scenario), m_stateFolder(stateFolder)
{
}

void CUpdateProgram::Start()
{
    m_running = true;
    m_ended = false;
    m_stage = Stage::Idle;
    DropFile();
}

void CUpdateProgram::Connect()
{
    // Only a session ended by the "END" command leads back to the scanning program. After a link
    // that merely broke, the program keeps running and waits for a new "BEG".
    if (m_ended)
        m_running = false;
    m_stage = Stage::Idle;
    DropFile();
}

bool CUpdateProgram::Takes(const LinkFrame& request) const
{
    return m_running && (request.verb == "CMD" || request.verb == "DATA" || request.verb == "END");
}

bool CUpdateProgram::Handle(const LinkFrame& request, std::vector<std::string>& replies, std::string& reason)
{
    if (request.verb == "CMD")
        return Command(request.payload, replies, reason);
    if (request.verb == "DATA")
        return Data(request.payload, reason);
    return EndOfData(replies, reason);
}

bool CUpdateProgram::Command(const std::string& command, std::vector<std::string>& replies, std::string& reason)
{
    if (command == "--s") {
        replies.push_back(m_scenario.program + ';' + m_scenario.version);
        return true;
    }
    // This is the text "END" carried by a CMD frame, not the END frame that closes a block of
    // data.
    if (command == "END") {
        // Ends the session wherever it is; a file not yet saved is dropped.
        m_stage = Stage::Idle;
        m_ended = true;
        DropFile();
        return true;
    }
    if (command == "BEG") {
        if (m_stage != Stage::Idle) {
            reason = "a session is open";
            return false;
        }
        m_stage = Stage::Beginning;
        return true;
    }
    if (command == "SND") {
        if (m_stage != Stage::Open) {
            reason = "no open session";
            return false;
        }
        // Strings left from an earlier announcement would make the count in Announce wrong.
        m_announcement.clear();
        m_stage = Stage::Announcing;
        return true;
    }
    reason = "unknown command";
    return false;
}

bool CUpdateProgram::Data(const std::string& text, std::string& reason)
{
    switch (m_stage) {
    case Stage::Beginning:
        return true;  // the text the terminal shows during the update
    case Stage::Announcing:
        m_announcement.push_back(text);
        return true;
    case Stage::Receiving:
        // With 3 chunks announced, the fourth data string is refused here and the file stays in
        // progress.
        if (m_received == m_chunks) {
            reason = "more chunks than announced";
            return false;
        }
        if (!DecodeChunk(text, m_bytes)) {
            reason = "bad chunk";
            return false;
        }
        ++m_received;
        return true;
    case Stage::Idle:
    case Stage::Open:
        break;
    }
    reason = "no data expected";
    return false;
}

bool CUpdateProgram::EndOfData(std::vector<std::string>& replies, std::string& reason)
{
    switch (m_stage) {
    case Stage::Beginning:
        m_stage = Stage::Open;
        return true;
    case Stage::Announcing: {
        const std::string answer = Announce();
        replies.push_back(answer);
        replies.push_back(kListEnd);
        // A refused announcement leaves the session open, so the PC can send "SND" again for
        // another file.
        m_stage = answer == kAccepted ? Stage::Receiving : Stage::Open;
        if (answer != kAccepted)
            DropFile();
        return true;
    }
    case Stage::Receiving: {
        // The stage changes before saving, so a failed save also returns to an open session;
        // DropFile then clears the file either way.
        m_stage = Stage::Open;
        const bool saved = SaveFile(reason);
        DropFile();
        if (!saved)
            return false;
        // With savingWaits at 2 the PC gets six replies: two waiting pairs and the final pair.
        for (unsigned long i = 0; i < m_scenario.savingWaits; ++i) {
            replies.push_back(kSaving);
            replies.push_back(kListEnd);
        }
        replies.push_back(kSaved);
        replies.push_back(kListEnd);
        return true;
    }
    case Stage::Idle:
    case Stage::Open:
        // The end of data after "END" closes nothing more.
        return true;
    }
    return true;
}

std::string CUpdateProgram::Announce()
{
    std::string path;
    // Exactly one data string is accepted. ParseAnnouncement sets m_chunks directly, and EndOfData
    // resets it through DropFile when the answer is a refusal.
    if (m_announcement.size() != 1 || !ParseAnnouncement(m_announcement[0], path, m_chunks))
        return kBadAnnouncement;
    m_target = StatePathOfTerminalFile(m_stateFolder, FromUtf8(path));
    if (m_target.empty())
        return kBadPath;
    // The scenario's own answer applies only after the path has passed, so a bad path is reported
    // as such whatever the scenario says.
    if (m_scenario.announceAnswer != kAccepted)
        return m_scenario.announceAnswer;
    m_received = 0;
    m_bytes.clear();
    return kAccepted;
}

bool CUpdateProgram::SaveFile(std::string& reason)
{
    // Too many chunks are already refused in Data, so a difference here means some are missing, as
    // in "2 of 3 chunks".
    if (m_received != m_chunks) {
        reason = std::to_string(m_received) + " of " + std::to_string(m_chunks) + " chunks";
        return false;
    }
    if (!ReplaceFile(m_target, m_bytes)) {
        reason = "cannot save the file";
        return false;
    }
    return true;
}

void CUpdateProgram::DropFile()
{
    m_target.clear();
    m_chunks = 0;
    m_received = 0;
    m_bytes.clear();
}
