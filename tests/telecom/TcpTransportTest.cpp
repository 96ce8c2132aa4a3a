// Links opened on several threads at once, as the fleet's rows open them: a connect
// that fails on one thread (a port where nothing listens) never breaks another
// thread's link.
#include "TcpTransport.h"

#include "TempFolder.h"
#include "TermSim.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(CTcpTransport, ConnectsThatFailOnOtherThreadsBreakNoLink)
{
    // The terminal in a process of its own: no Winsock start of this process outlives
    // the links, as in the fleet.
    const testing_support::TempFolder folder;
    const testing_support::TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    const std::string port = std::to_string(terminal.Port());
    constexpr int kThreads = 16;
    constexpr int kRounds = 500;
    std::atomic<int> brokenLinks{0};
    std::atomic<int> refusedConnectsThatWorked{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round) {
                if (thread % 2) {
                    if (CTcpTransport::Connect("127.0.0.1", "1", 2000))
                        ++refusedConnectsThatWorked;
                    continue;
                }
                const auto link = CTcpTransport::Connect("127.0.0.1", port, 5000);
                if (!link || !link->Write("PING 1\n", 2000))
                    ++brokenLinks;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(brokenLinks, 0);
    EXPECT_EQ(refusedConnectsThatWorked, 0);
}

}  // namespace
