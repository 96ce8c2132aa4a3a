#include "Programs.h"

#include <gtest/gtest.h>

namespace {

// Anything after the program name selects the command-line run, which shows no window:
// this test runs without a display.
TEST(Startup, CommandLineRunEndsWithoutAWindowAndReturnsTheResultCode)
{
    const testing_support::ProgramRun run =
        testing_support::RunProgram(testing_support::ProgramFolder() + L"dravlink.exe", L"/x", 60000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
}

}  // namespace
