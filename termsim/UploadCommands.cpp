// "002" ... "003": a directory upload. Each directory command is followed by its
// records as data strings and the end of the block; "003" checks what came and, when
// every record is sound, takes the directories over into the state folder and answers
// the PC's polls with the scenario's synchronisation reply; "ROL" drops the directory
// in progress.
#include "StateLines.h"
#include "Terminal.h"
#include "Utf8.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

namespace {

struct DirectoryTable {
    const char* command;
    const wchar_t* file;  // in the state folder
    std::size_t minimumFields;
    bool numericIdentifier;  // field 1 is an integer
};

// The layouts of the PC's directory files; the info table has none.
const DirectoryTable kDirectories[] = {
    {"111", L"operations.txt", 5, true},   {"121", L"employees.txt", 3, true},
    {"131", L"addresses.txt", 3, true},    {"141", L"documents.txt", 4, true},
    {"151", L"wares.txt", 3, false},       {"161", L"wares_sn.txt", 4, false},
    {"171", L"document_plan.txt", 5, true}, {"1F1", L"info.txt", 0, false},
};

// A record longer than this many characters comes in several data strings.
constexpr std::size_t kChunkLength = 200;

bool IsNumber(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool RecordSound(const DirectoryTable& table, const std::string& record)
{
    if (table.minimumFields == 0)
        return true;
    // Counted in place: every record of a directory is checked.
    const std::size_t fields = 1 + std::count(record.begin(), record.end(), ';');
    return fields >= table.minimumFields && (!table.numericIdentifier || IsNumber(record.substr(0, record.find(';'))));
}

class CUploadSession {
public:
    void Begin()
    {
        m_taken.clear();
        m_current = nullptr;
    }

    void BeginDirectory(const DirectoryTable& table)
    {
        m_current = &table;
        m_records.clear();
        m_continues = false;
    }

    // A data string after a full one continues its record.
    bool Data(const std::string& data)
    {
        if (!m_current)
            return false;
        if (m_continues && !m_records.empty())
            m_records.back() += data;
        else
            m_records.push_back(data);
        // A UTF-8 string has no fewer bytes than UTF-16 units: most are shorter than a chunk.
        m_continues = data.size() >= kChunkLength && FromUtf8(data).size() == kChunkLength;
        return true;
    }

    bool End()
    {
        if (!m_current)
            return false;
        m_taken[m_current] = std::move(m_records);
        m_current = nullptr;
        return true;
    }

    void RollBack() { m_current = nullptr; }

    // The first unsound record as the terminal tells it, or nothing.
    std::string Check() const
    {
        for (const auto& [table, records] : m_taken) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (!RecordSound(*table, records[i]))
                    return "Неверная запись " + std::to_string(i + 1) + " справочника " + table->command;
            }
        }
        return std::string();
    }

    bool TakeOver(const CTerminalState& state)
    {
        bool written = true;
        for (const auto& [table, records] : m_taken)
            written = WriteStateLines(state, table->file, records) && written;
        m_taken.clear();
        return written;
    }

private:
    std::map<const DirectoryTable*, std::vector<std::string>> m_taken;
    const DirectoryTable* m_current = nullptr;
    std::vector<std::string> m_records;
    bool m_continues = false;
};

void QueueSynchronisation(CTerminal& terminal, const std::string& answer)
{
    for (unsigned long i = 0; i < terminal.CurrentScenario().syncPolls; ++i)
        terminal.QueueReply(std::string());
    if (!answer.empty())
        terminal.QueueReply(answer);
}

}  // namespace

void AddUploadCommands(CommandTable& commands)
{
    const auto session = std::make_shared<CUploadSession>();
    commands["002"] = [session](CTerminal&) {
        session->Begin();
        return true;
    };
    for (const DirectoryTable& table : kDirectories) {
        commands[table.command] = [session, &table](CTerminal& terminal) {
            session->BeginDirectory(table);
            terminal.TakeData([session](CTerminal&, const std::string& data) { return session->Data(data); },
                              [session](CTerminal&) { return session->End(); });
            return true;
        };
    }
    commands["ROL"] = [session](CTerminal&) {
        session->RollBack();
        return true;
    };
    commands["003"] = [session](CTerminal& terminal) {
        const std::string fault = session->Check();
        if (!fault.empty()) {
            session->Begin();
            QueueSynchronisation(terminal, "ERR;0;" + fault);
            return true;
        }
        const std::string& answer = terminal.CurrentScenario().syncReply;
        if (answer == "SYNC" && !session->TakeOver(terminal.State()))
            return false;
        session->Begin();
        QueueSynchronisation(terminal, answer);
        return true;
    };
}
