/*
 * Replaces the updater's clock and output in tests: waiting only adds to a number and is recorded,
 * and printed parts are joined into one text.
 */
#pragma once
#include "updater/Clock.h"
#include "updater/Output.h"

#include <cstdint>
#include <string>
#include <vector>

// A clock whose time moves only when somebody waits.
class CFakeClock : public updater::IClock {
public:
    std::uint64_t now = 1000;
    std::vector<unsigned> sleeps;

    std::uint64_t NowMs() override { return now; }
    void Sleep(unsigned ms) override
    {
        sleeps.push_back(ms);
        now += ms;
    }
};

class CCapturedOutput : public updater::IOutput {
public:
    std::wstring text;
    void Write(const std::wstring& part) override { text += part; }
};
