// Children started by the tests get their standard handles and nothing else.
#include "Programs.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace testing_support;

// Another thread of the test has a file open through the C runtime, whose handles are
// inheritable, while a child starts: once that thread has closed it, the file can be
// replaced although the child still runs.
TEST(ChildProcess, HoldsNoFileTheTestOpenedElsewhere)
{
    TempFolder folder;
    const std::wstring settings = folder.Write(L"dravlink.ini", "old");
    std::FILE* reading = _wfopen(settings.c_str(), L"rb");
    ASSERT_NE(reading, nullptr);

    const HANDLE output = ::CreateFileW(folder.File(L"output.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    ChildProcess child;
    ASSERT_TRUE(child.Start(L"C:\\windows\\system32\\ping.exe", L"-n 4 127.0.0.1", nullptr, output, output));
    std::fclose(reading);
    ASSERT_TRUE(child.Running());

    const std::wstring replacement = folder.Write(L"new.tmp", "new");
    EXPECT_TRUE(::MoveFileExW(replacement.c_str(), settings.c_str(), MOVEFILE_REPLACE_EXISTING))
        << "error " << ::GetLastError();
    EXPECT_TRUE(child.Running()) << "the child ended before the check";
    child.Kill();
    ::CloseHandle(output);
    EXPECT_EQ(ReadFileBytes(settings), "new");
}

}  // namespace
