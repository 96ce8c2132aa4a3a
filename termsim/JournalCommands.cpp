// "998" readiness and the scan journal: "401" ... "409" set a filter on one field of
// the journal lines, "40R" clears them, "020" announces how many lines match, "021"
// sends them and "031" sends them with their identifier in front. The journal is
// journal.txt in the state folder (the nine fields of a scan record a line), the
// filters are filters.txt.
#include "StateLines.h"
#include "Terminal.h"

#include <cstdlib>
#include <vector>

namespace {

const wchar_t kJournalFile[] = L"journal.txt";
const wchar_t kFiltersFile[] = L"filters.txt";

struct JournalFilter {
    const char* command;
    const char* key;      // in filters.txt
    std::size_t field;    // of a journal line, from 0
    bool numeric;         // compared as integers
};

// Barcode, quantity, operation, employee, address, document, ware, time, special field.
const JournalFilter kFilters[] = {
    {"401", "operation", 2, true}, {"403", "employee", 3, true}, {"405", "address", 4, true},
    {"407", "document", 5, true},  {"408", "ware", 6, false},    {"409", "barcode", 0, false},
};

bool Matches(const JournalFilter& filter, const std::string& wanted, const std::vector<std::string>& fields)
{
    if (filter.field >= fields.size())
        return false;
    if (filter.numeric)
        return std::atoi(fields[filter.field].c_str()) == std::atoi(wanted.c_str());
    return fields[filter.field] == wanted;
}

// The journal lines that pass every filter set, each with its identifier: its
// number in the journal, from 1.
std::vector<std::pair<std::size_t, std::string>> MatchingLines(const CTerminalState& state)
{
    std::vector<std::pair<const JournalFilter*, std::string>> active;
    for (const JournalFilter& filter : kFilters) {
        const std::string wanted = ReadStateValue(state, kFiltersFile, filter.key);
        if (!wanted.empty())
            active.emplace_back(&filter, wanted);
    }
    std::vector<std::pair<std::size_t, std::string>> matching;
    std::vector<std::string> lines = ReadStateLines(state, kJournalFile);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Without a filter no line needs its fields.
        bool passes = true;
        if (!active.empty()) {
            const std::vector<std::string> fields = SplitFields(lines[i]);
            for (const auto& [filter, wanted] : active)
                passes = passes && Matches(*filter, wanted, fields);
        }
        if (passes)
            matching.emplace_back(i + 1, std::move(lines[i]));
    }
    return matching;
}

void SendJournal(CTerminal& terminal, bool withIds)
{
    std::vector<std::string> lines;
    for (auto& [id, line] : MatchingLines(terminal.State()))
        lines.push_back(withIds ? std::to_string(id) + ';' + line : std::move(line));
    const Scenario& scenario = terminal.CurrentScenario();
    lines.resize(lines.size() > scenario.journalShort ? lines.size() - scenario.journalShort : 0);
    // A terminal program gone wrong: lines beyond the count it announced, and no end.
    for (unsigned long extra = 1; extra <= scenario.journalExtra; ++extra)
        lines.push_back("extra;" + std::to_string(extra));
    terminal.QueueReplyList(std::move(lines), scenario.journalExtra == 0);
}

}  // namespace

void AddJournalCommands(CommandTable& commands)
{
    commands["998"] = [](CTerminal& terminal) {
        terminal.QueueReply(terminal.CurrentScenario().readiness);
        return true;
    };
    for (const JournalFilter& filter : kFilters) {
        commands[filter.command] = [&filter](CTerminal& terminal) {
            terminal.TakeData([&filter](CTerminal& owner, const std::string& value) {
                return WriteStateValue(owner.State(), kFiltersFile, filter.key, value);
            });
            return true;
        };
    }
    commands["40R"] = [](CTerminal& terminal) { return WriteStateLines(terminal.State(), kFiltersFile, {}); };
    commands["020"] = [](CTerminal& terminal) {
        const std::string& countReply = terminal.CurrentScenario().countReply;
        terminal.QueueReply(countReply.empty() ? std::to_string(MatchingLines(terminal.State()).size()) : countReply);
        return true;
    };
    commands["021"] = [](CTerminal& terminal) {
        SendJournal(terminal, false);
        return true;
    };
    commands["031"] = [](CTerminal& terminal) {
        SendJournal(terminal, true);
        return true;
    };
}
