#pragma once
#include <cstdint>

namespace updater {

// Time and waiting; tests replace it so that the reconnect wait takes no real time.
class IClock {
public:
    virtual ~IClock() = default;
    virtual std::uint64_t NowMs() = 0;
    virtual void Sleep(unsigned ms) = 0;
};

class CSystemClock : public IClock {
public:
    std::uint64_t NowMs() override;
    void Sleep(unsigned ms) override;
};

}  // namespace updater
