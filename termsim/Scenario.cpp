/*
 * Fills a Scenario from the entries of a key=value file through a table that maps each key to a
 * handler. Small factory functions build most handlers from a pointer to the member they set, so
 * one parser serves many keys. LoadScenario applies the entries in file order: a repeated key
 * overwrites the earlier value, except for the pattern lists, which grow. A handler returns false
 * for a bad value, and LoadScenario turns that into a message with the line number.
 */
#include "Scenario.h"

#include "KeyValueFile.h"

#include <functional>

namespace {

using KeyHandler = std::function<bool(Scenario&, const std::string& value)>;

bool ParsePattern(const std::string& text, RequestPattern& pattern)
{
    // "CMD --h" gives verb "CMD" and payload "--h". "CMD" alone has no space, so substr takes the
    // whole text and any payload will match. Further spaces belong to the payload.
    const std::size_t space = text.find(' ');
    pattern.verb = text.substr(0, space);
    pattern.anyPayload = space == std::string::npos;
    pattern.payload = pattern.anyPayload ? std::string() : text.substr(space + 1);
    if (pattern.verb.empty())
        return false;
    for (char c : pattern.verb) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

KeyHandler IdentityKey(const std::string& key)
{
    // The key is captured by copy because the handler outlives the argument it was built from.
    return [key](Scenario& scenario, const std::string& value) {
        scenario.identity[key] = value;
        return true;
    };
}

KeyHandler PatternKey(std::vector<RequestPattern> Scenario::*list)
{
    return [list](Scenario& scenario, const std::string& value) {
        RequestPattern pattern;
        if (!ParsePattern(value, pattern))
            return false;
        (scenario.*list).push_back(pattern);
        return true;
    };
}

bool ParseCount(const std::string& value, unsigned long& count)
{
    // Digits only, so a sign or a space is refused, and at most nine of them, so stoul neither
    // throws nor overflows.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 9)
        return false;
    count = std::stoul(value);
    return true;
}

KeyHandler UpdateCountKey(unsigned long UpdateScenario::*count)
{
    return [count](Scenario& scenario, const std::string& value) {
        return ParseCount(value, scenario.update.*count);
    };
}

KeyHandler UpdateTextKey(std::string UpdateScenario::*text)
{
    return [text](Scenario& scenario, const std::string& value) {
        // The value is stored before the check; an empty one still makes the load fail.
        scenario.update.*text = value;
        return !value.empty();
    };
}

bool SetStartProgram(Scenario& scenario, const std::string& value)
{
    // Any text but "update" sets false here, and the next line then refuses all but "scanning".
    scenario.update.startInUpdateProgram = value == "update";
    return value == "update" || value == "scanning";
}

bool SetRestartTime(Scenario& scenario, const std::string& value)
{
    // The word is stored as kNever, which CServer::Restart tests for to stay away until the
    // simulator stops.
    if (value == "never") {
        scenario.update.restartMs = UpdateScenario::kNever;
        return true;
    }
    return ParseCount(value, scenario.update.restartMs);

}

KeyHandler NumberKey(unsigned long Scenario::*member)
{
    return [member](Scenario& scenario, const std::string& value) { return ParseCount(value, scenario.*member); };
}

// A reply text, escaped as a payload on the link ("SYNC\r\n").
KeyHandler ReplyKey(std::string Scenario::*member)
{
    return [member](Scenario& scenario, const std::string& value) {
        return UnescapePayload(value, scenario.*member);
    };
}

// Every key a scenario may hold; new misbehaviour gets a line here.
const std::map<std::string, KeyHandler>& KeyHandlers()
{
    // Built on the first call and then shared: the handlers keep no scenario of their own but get
    // it as an argument.
    static const std::map<std::string, KeyHandler> handlers = {
        {"program", IdentityKey("program")},
        {"version", IdentityKey("version")},
        {"hardware", IdentityKey("hardware")},
        {"terminal", IdentityKey("terminal")},
        {"device", IdentityKey("device")},
        {"silent", PatternKey(&Scenario::silent)},
        {"refuse", PatternKey(&Scenario::refused)},
        {"drop_after", NumberKey(&Scenario::dropAfterFrames)},
        {"start_program", SetStartProgram},
        {"restart_ms", SetRestartTime},
        {"update_program", UpdateTextKey(&UpdateScenario::program)},
        {"update_version", UpdateTextKey(&UpdateScenario::version)},
        {"announce_answer", UpdateTextKey(&UpdateScenario::announceAnswer)},
        {"saving_waits", UpdateCountKey(&UpdateScenario::savingWaits)},
        {"refuse_request", NumberKey(&Scenario::refuseRequest)},
        {"sync_polls", NumberKey(&Scenario::syncPolls)},
        {"sync_reply", ReplyKey(&Scenario::syncReply)},
        {"ready", ReplyKey(&Scenario::readiness)},
        {"journal_short", NumberKey(&Scenario::journalShort)},
        {"journal_extra", NumberKey(&Scenario::journalExtra)},
        {"count_reply", ReplyKey(&Scenario::countReply)},
    };
    return handlers;
}

}  // namespace

bool RequestPattern::Matches(const LinkFrame& request) const
{
    return request.verb == verb && (anyPayload || request.payload == payload);
}

bool LoadScenario(const std::wstring& path, Scenario& scenario, std::string& error)
{
    std::vector<KeyValue> entries;
    if (!ReadKeyValueFile(path, entries, error))
        return false;
    // Entries before a failing one have already changed the scenario when the load returns false.
    for (const KeyValue& entry : entries) {
        const auto handler = KeyHandlers().find(entry.key);
        if (handler == KeyHandlers().end()) {
            error = "line " + std::to_string(entry.line) + ": unknown key \"" + entry.key + "\"";
            return false;
        }
        if (!handler->second(scenario, entry.value)) {
            error = "line " + std::to_string(entry.line) + ": bad value \"" + entry.value + "\" for " + entry.key;
            return false;
        }
    }
    return true;
}
