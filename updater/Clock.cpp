/*
 * Takes time and waiting from Windows.
 */
#include "updater/Clock.h"

#include <windows.h>

namespace updater {

std::uint64_t CSystemClock::NowMs()
{
    // Milliseconds since the system started, not a time of day.
    return ::GetTickCount64();
}

void CSystemClock::Sleep(unsigned ms)
{
    ::Sleep(ms);
}

}  // namespace updater
