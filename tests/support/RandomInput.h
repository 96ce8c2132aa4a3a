#pragma once
// Seeded random input for the tests that try many bad inputs: RELIABILITY_SEED=n repeats
// a run (the seed is printed; by default it comes from the clock).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace testing_support {

inline unsigned RunSeed(const char* target)
{
    const char* given = std::getenv("RELIABILITY_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                : static_cast<unsigned>(::GetTickCount64());
    std::printf("%s: seed %u\n", target, seed);
    return seed;
}

// DRAV_FULL_SWEEP=1 runs the long sweeps whole; by default they try a sample.
inline bool FullSweep()
{
    const char* full = std::getenv("DRAV_FULL_SWEEP");
    return full && std::strcmp(full, "1") == 0;
}

inline int SweepSize(int whole, int sample)
{
    return FullSweep() ? whole : sample;
}

inline std::string RandomBytes(std::mt19937& random, std::size_t length)
{
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// A damaged copy of a file's bytes: truncated, empty, replaced by noise or with bits flipped.
inline std::string Damage(std::mt19937& random, std::string bytes)
{
    switch (random() % 4) {
    case 0: return bytes.substr(0, random() % (bytes.size() + 1));
    case 1: return std::string();
    case 2: return RandomBytes(random, random() % 5000);
    default:
        if (bytes.empty())
            return RandomBytes(random, 1 + random() % 64);
        for (int flips = 1 + static_cast<int>(random() % 20); flips > 0; --flips)
            bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
        return bytes;
    }
}

}  // namespace testing_support
