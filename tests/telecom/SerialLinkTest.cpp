// The link over a serial port. serial-link.sh runs this program with DRAV_SERIAL_PORT
// naming a COM port whose other end serial_peer.py plays.
#include "exchange/ExchangeCodes.h"
#include "exchange/TerminalIdentity.h"

#include "LinkSession.h"
#include "MessageBoxRecorder.h"
#include "ProgressRecorder.h"
#include "SerialTransport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Widens the name character by character, which suits plain ASCII names such as COM5. An unset
// variable gives an empty string, on which each test stops at its first assertion.
std::wstring SerialPort()
{
    const char* port = std::getenv("DRAV_SERIAL_PORT");
    return port ? std::wstring(port, port + std::strlen(port)) : std::wstring();
}

TEST(SerialLink, IdentifiesTheTerminalThroughTheComponent)
{
    ASSERT_FALSE(SerialPort().empty()) << "run through serial-link.sh";
    testing_support::MessageBoxRecorder messages;
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());

    ASSERT_EQ(identity.IdentifyTerminal(SerialPort()), kExchangeSuccess);

    EXPECT_EQ(identity.ProgramName(), L"Serial");
    EXPECT_EQ(identity.ProgramVersion(), L"1.0");
    EXPECT_EQ(identity.Terminal(), L"T-SER");
    EXPECT_EQ(identity.DeviceId(), L"42");
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(SerialLink, ARequestThatTimesOutLeavesTheLinkUsable)
{
    ASSERT_FALSE(SerialPort().empty()) << "run through serial-link.sh";
    auto transport = CSerialTransport::Open(L"\\\\.\\" + SerialPort());
    ASSERT_TRUE(transport);
    CLinkSession session(std::move(transport));
    LinkFrame response;

    ASSERT_TRUE(session.Request("PING", "", 3000, response));
    EXPECT_EQ(response.verb, "PONG");
    // After this command the peer is expected to leave PING unanswered until "loud" is sent.
    ASSERT_TRUE(session.Request("CMD", "quiet", 3000, response));

    const ULONGLONG start = ::GetTickCount64();
    EXPECT_FALSE(session.Request("PING", "", 500, response));
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    // The lower bound sits 50 ms below the limit because GetTickCount64 advances in steps of some
    // 10 to 16 ms; the upper one leaves room for a slow machine.
    EXPECT_GE(elapsed, 450u);
    EXPECT_LT(elapsed, 1500u);
    EXPECT_TRUE(session.IsOpen());

    // The session has to work on after the timeout: this answer and the next must be matched to
    // their own requests, not to the PING given up.
    ASSERT_TRUE(session.Request("CMD", "loud", 3000, response));
    EXPECT_EQ(response.verb, "OK");
    ASSERT_TRUE(session.Request("PING", "", 3000, response));
    EXPECT_EQ(response.verb, "PONG");
    session.Close();
}

TEST(SerialLink, EmptyLinesWithoutEndDoNotHoldARequestPastItsTimeLimit)
{
    ASSERT_FALSE(SerialPort().empty()) << "run through serial-link.sh";
    auto transport = CSerialTransport::Open(L"\\\\.\\" + SerialPort());
    ASSERT_TRUE(transport);
    CLinkSession session(std::move(transport));
    LinkFrame response;
    ASSERT_TRUE(session.Request("CMD", "quiet", 3000, response));
    // Sent after "quiet", so that the PING below gets no answer while empty lines keep arriving.
    ASSERT_TRUE(session.Request("CMD", "flood", 3000, response));

    const ULONGLONG start = ::GetTickCount64();
    EXPECT_FALSE(session.Request("PING", "", 1000, response));
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    // Incoming bytes must not restart the time limit: a wait renewed by each empty line would run
    // past 2500 ms instead of ending near 1000.
    EXPECT_GE(elapsed, 950u);
    EXPECT_LT(elapsed, 2500u);

    // The link must still deliver a real answer after the flood, with leftover empty lines
    // skipped.
    ASSERT_TRUE(session.Request("CMD", "loud", 3000, response));
    EXPECT_EQ(response.verb, "OK");
    session.Close();
}

}  // namespace
