#pragma once
#include "LinkFrame.h"
#include "UpdateScenario.h"

#include <map>
#include <string>
#include <vector>

// The terminal's identity by key: program, version (answered to "--s"), hardware,
// terminal, device (answered to "--h").
using Identity = std::map<std::string, std::string>;

// Which requests a rule applies to: "VERB" matches every request with that verb,
// "VERB payload" only the one with exactly that payload ("CMD --h", "DATA 12").
struct RequestPattern {
    std::string verb;
    bool anyPayload = true;
    std::string payload;

    bool Matches(const LinkFrame& request) const;
};

// How the simulated terminal behaves, read from a scenario file (see README.md).
struct Scenario {
    Identity identity;                    // only the keys the scenario sets
    std::vector<RequestPattern> silent;   // never answered
    std::vector<RequestPattern> refused;  // answered NO
    unsigned long dropAfterFrames = 0;    // 0: never drop the link
    UpdateScenario update;
    unsigned long refuseRequest = 0;      // the N-th request of a connection is answered NO; 0: none

    // Directory upload, journal and maintenance commands.
    unsigned long syncPolls = 3;         // empty replies to the polls after "003" before the answer
    std::string syncReply = "SYNC";      // the answer; empty: the polls stay empty for ever
    std::string readiness = "1;Готов";   // the reply to "998"
    unsigned long journalShort = 0;      // lines of the journal announced but never sent
    unsigned long journalExtra = 0;      // lines sent after the announced ones; the list then has no end
    std::string countReply;              // the reply to "020" instead of the count; empty: the count
};

// False with a message naming the line when the file cannot be read or holds an
// unknown key or a bad value.
bool LoadScenario(const std::wstring& path, Scenario& scenario, std::string& error);
