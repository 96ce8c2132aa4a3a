#pragma once
#include <windows.h>

#include <functional>

// How an exchange waits between two steps; tests replace the wall-clock pause.
using PauseFunction = std::function<void(unsigned long milliseconds)>;

inline void SleepPause(unsigned long milliseconds)
{
    ::Sleep(milliseconds);
}
