// The connection and closing sequences every exchange shares, against the fake component.
#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeObject.h"
#include "exchange/TelecomConnection.h"

#include "FakeTelecom.h"
#include "MessageBoxRecorder.h"
#include "ProgressRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeTelecom;
using testing_support::MessageBoxRecorder;
using testing_support::ScopedTelecomFactory;
using ::testing::ElementsAre;

// The text given to the base class is the caption that the message box checks below expect.
class TestExchange : public CExchangeObject {
public:
    TestExchange() : CExchangeObject(L"Проверка") {}
};

// The exchange left no COM initialisation behind on this thread.
bool ComUninitialised()
{
    // CoInitializeEx gives S_OK only when it is the first initialisation on the thread; S_FALSE
    // means an earlier one is still open.
    const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE counts as success and also needs its CoUninitialize, so the probe leaves the thread
    // as it found it in both cases.
    if (SUCCEEDED(result))
        ::CoUninitialize();
    return result == S_OK;
}

// Pairs the port name a caller passes with the name that must reach OpenPort for that kind of
// exchange.
struct PortCase {
    ConnectionKind kind;
    const wchar_t* port;
    const wchar_t* opened;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing parameter.
// Without it the struct would be printed as raw bytes.
void PrintTo(const PortCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(std::wstring(c.port)) << " of kind " << static_cast<int>(c.kind);
}

class PortTranslationTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortTranslationTest, ReachesOpenPortAsExpected)
{
    const PortCase& c = GetParam();
    FakeTelecom fake;
    ScopedTelecomFactory factory(fake);
    TestExchange exchange;
    exchange.SetObserver(testing_support::ShownMessages());
    {
        // The inner block ends the link before the calls are compared, so the ClosePort made by
        // its destructor is already in the list.
        CTelecomConnection link;
        ASSERT_EQ(link.Open(exchange, c.port, c.kind), kExchangeSuccess);
    }
    EXPECT_THAT(fake.Calls(), ElementsAre(std::wstring(L"OpenPort ") + c.opened, L"WaitReady 3000", L"ClosePort"));
}

// Only the exact upper-case "USB" is translated, and only for Identification and Common. Upload
// passes it on unchanged, as every kind tested does with other names, and "usb" shows that the
// comparison is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortTranslationTest,
    ::testing::Values(PortCase{ConnectionKind::Identification, L"USB", L"\\\\.\\WCEUSBSH001"},
                      PortCase{ConnectionKind::Common, L"USB", L"\\\\.\\WCEUSBSH001"},
                      PortCase{ConnectionKind::Upload, L"USB", L"USB"},
                      PortCase{ConnectionKind::Identification, L"COM3", L"COM3"},
                      PortCase{ConnectionKind::Identification, L"ActiveSync", L"ActiveSync"},
                      PortCase{ConnectionKind::Identification, L"usb", L"usb"},
                      PortCase{ConnectionKind::Common, L"tcp:127.0.0.1:7447", L"tcp:127.0.0.1:7447"}));

TEST(Connection, OpensInAnApartmentAndGivesEverythingBack)
{
    FakeTelecom fake;
    ScopedTelecomFactory factory(fake);
    TestExchange exchange;
    exchange.SetObserver(testing_support::ShownMessages());
    {
        CTelecomConnection link;
        ASSERT_EQ(link.Open(exchange, L"COM1", ConnectionKind::Common), kExchangeSuccess);
        // S_FALSE is the answer COM gives when the thread already has an apartment of the same
        // type.
        EXPECT_EQ(fake.ApartmentAtOpen(), S_FALSE) << "COM is initialised apartment-threaded before OpenPort";
        // One reference belongs to the test's own fake and one to the link; after the block only
        // the first remains.
        EXPECT_EQ(fake.References(), 2u);
    }
    EXPECT_EQ(fake.References(), 1u);
    EXPECT_TRUE(ComUninitialised());
}

TEST(Connection, ResultsAboveOneCountAsSuccessAndBelowOneAsFailure)
{
    // The limit lies between 0 and 1. The -1 case shows that a nonzero result is not enough, and 2
    // that success is not tied to exactly 1.
    const struct {
        long result;
        int code;
    } cases[] = {{2, kExchangeSuccess}, {1, kExchangeSuccess}, {0, kPortNotOpened}, {-1, kPortNotOpened}};
    for (const auto& c : cases) {
        // Declared first so that it is destroyed last: the link, declared at the end, still calls
        // the component while it closes.
        FakeTelecom fake;
        fake.SetResult(L"OpenPort", c.result);
        ScopedTelecomFactory factory(fake);
        MessageBoxRecorder messages;
        TestExchange exchange;
        exchange.SetObserver(testing_support::ShownMessages());
        CTelecomConnection link;
        EXPECT_EQ(link.Open(exchange, L"COM1", ConnectionKind::Common), c.code) << c.result;
    }
}

// One failing step of the connection sequence, per kind of exchange.
struct FailureCase {
    // Becomes the suffix of the test name, so it must be unique and made of characters GoogleTest
    // accepts there.
    const char* name;
    ConnectionKind kind;
    // Each case uses either this or failingCall. A creation failure means that no component call
    // is made at all, so its expected call list is empty.
    int creationFailure;        // 0: the fake is created
    const wchar_t* failingCall;  // the call that gives 0
    int code;
    const wchar_t* message;
    std::vector<std::wstring> calls;
};

class ConnectionFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ConnectionFailureTest, ReturnsItsCodeShowsItsMessageAndReleasesEverything)
{
    const FailureCase& c = GetParam();
    // The same failure runs twice, because the returned code, the calls and the clean-up must not
    // depend on whether messages are shown.
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "showing messages");
        FakeTelecom fake;
        if (c.failingCall)
            fake.SetResult(c.failingCall, 0);
        // The factory has one constructor for a failure code and one for a working fake. The
        // pointer allows the choice at run time while keeping the factory in place until the end
        // of the round.
        std::unique_ptr<ScopedTelecomFactory> factory =
            c.creationFailure ? std::make_unique<ScopedTelecomFactory>(c.creationFailure)
                              : std::make_unique<ScopedTelecomFactory>(fake);
        MessageBoxRecorder messages;
        TestExchange exchange;
        exchange.SetObserver(testing_support::ShownMessages());
        // Replaces the observer set just above, so only the silent one is in force.
        if (quiet)
            exchange.SetObserver(SilentObserver());
        {
            CTelecomConnection link;
            EXPECT_EQ(link.Open(exchange, L"COM7", c.kind), c.code);
            // Checked while the link is still alive, so the release must come from the failed Open
            // itself and not from the destructor.
            EXPECT_EQ(fake.References(), 1u) << "released at once on failure";
        }
        EXPECT_EQ(fake.Calls(), c.calls) << "no ClosePort unless the terminal answered";
        EXPECT_TRUE(ComUninitialised());
        if (quiet) {
            EXPECT_TRUE(messages.Messages().empty());
        } else {
            // Must be fatal, since the lines below index the first message.
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].text, c.message);
            EXPECT_EQ(messages.Messages()[0].caption, L"Проверка");
            EXPECT_EQ(messages.Messages()[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
            EXPECT_EQ(messages.Messages()[0].owner, nullptr);
        }
    }
}

// A port that gives 0 stops the sequence before WaitReady. COM7 is the port that the test body
// passes to Open.
const std::vector<std::wstring> kOpenOnly = {L"OpenPort COM7"};
const std::vector<std::wstring> kOpenAndWait = {L"OpenPort COM7", L"WaitReady 3000"};

// The codes are written as plain numbers, 1 to 4 in the order of the steps, so a changed constant
// fails here. For the same step the wording depends on the kind: Identification and Common differ
// in their creation and port messages, and Upload also names the port, as in "порт COM7".
INSTANTIATE_TEST_SUITE_P(
    Steps, ConnectionFailureTest,
    ::testing::Values(
        FailureCase{"IdentificationNotRegistered", ConnectionKind::Identification, kComponentNotRegistered, nullptr,
                    1, L"Ошибка! Не могу найти компоненту Telecom", {}},
        FailureCase{"IdentificationNotCreated", ConnectionKind::Identification, kComponentNotCreated, nullptr, 2,
                    L"Ошибка! Не удается создать Telecom обьект!", {}},
        FailureCase{"IdentificationPort", ConnectionKind::Identification, 0, L"OpenPort", 3,
                    L"Ошибка! Не удается открыть порт!", kOpenOnly},
        FailureCase{"IdentificationNotReady", ConnectionKind::Identification, 0, L"WaitReady", 4,
                    L"Ошибка! Терминал не отвечает!", kOpenAndWait},
        FailureCase{"CommonNotRegistered", ConnectionKind::Common, kComponentNotRegistered, nullptr, 1,
                    L"Ошибка! Не могу найти компоненту Telecom", {}},
        FailureCase{"CommonNotCreated", ConnectionKind::Common, kComponentNotCreated, nullptr, 2,
                    L"Ошибка! Не могу создать Telecom обьект!", {}},
        FailureCase{"CommonPort", ConnectionKind::Common, 0, L"OpenPort", 3, L"Ошибка! Не могу открыть порт!",
                    kOpenOnly},
        FailureCase{"CommonNotReady", ConnectionKind::Common, 0, L"WaitReady", 4, L"Ошибка! Терминал не отвечает!",
                    kOpenAndWait},
        FailureCase{"UploadNotCreated", ConnectionKind::Upload, kComponentNotCreated, nullptr, 2,
                    L"Ошибка! Не могу создать Telecom обьект!", {}},
        FailureCase{"UploadPort", ConnectionKind::Upload, 0, L"OpenPort", 3, L"Ошибка! Не могу открыть порт COM7!",
                    kOpenOnly},
        FailureCase{"UploadNotReady", ConnectionKind::Upload, 0, L"WaitReady", 4,
                    L"Ошибка! Терминал не отвечает! (порт COM7)", kOpenAndWait}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(Connection, CloseRunsTheClosingSequenceOnce)
{
    FakeTelecom fake;
    ScopedTelecomFactory factory(fake);
    TestExchange exchange;
    exchange.SetObserver(testing_support::ShownMessages());
    // Declared in the test's own scope, so its destructor runs after the checks and everything
    // seen below is the work of Close.
    CTelecomConnection link;
    ASSERT_EQ(link.Open(exchange, L"COM1", ConnectionKind::Common), kExchangeSuccess);
    link.Close();
    EXPECT_EQ(fake.References(), 1u);
    EXPECT_TRUE(ComUninitialised());
    // The second Close must add no ClosePort, and the command after it must return false without
    // reaching the component; the call list shows both.
    link.Close();
    EXPECT_FALSE(link.SendCommand(L"after close"));
    EXPECT_THAT(fake.Calls(), ElementsAre(L"OpenPort COM1", L"WaitReady 3000", L"ClosePort"));
}

TEST(Connection, CallsCarryTheirTextsAndReportResultsOfOneOrMore)
{
    FakeTelecom fake;
    // The result is tied to the call together with its text, so "a;b" still succeeds and only "b"
    // fails.
    fake.SetResult(L"SendData b", 0);
    fake.SetResult(L"EndData", 5);
    // Replies are handed out in order. The first ends in a control character that has to arrive
    // untouched, and the second is empty.
    fake.QueueReplies({L"Скан;\x04", L""});
    ScopedTelecomFactory factory(fake);
    TestExchange exchange;
    exchange.SetObserver(testing_support::ShownMessages());
    CTelecomConnection link;
    ASSERT_EQ(link.Open(exchange, L"COM1", ConnectionKind::Common), kExchangeSuccess);

    EXPECT_TRUE(link.SendData(L"a;b"));
    EXPECT_FALSE(link.SendData(L"b"));
    EXPECT_TRUE(link.EndData());
    // The old text proves that Receive overwrites its argument. An empty reply is still a success
    // and must clear what the previous one left.
    std::wstring reply = L"stale";
    EXPECT_TRUE(link.Receive(reply));
    EXPECT_EQ(reply, L"Скан;\x04");
    EXPECT_TRUE(link.Receive(reply));
    EXPECT_EQ(reply, L"");
    EXPECT_EQ(link.ComponentVersion(), L"1.0.0.0");
    EXPECT_EQ(link.ProtocolVersion(), L"1");
    // The link is still open at this point, so no ClosePort appears. The failed SendData is listed
    // too, since it did reach the component.
    EXPECT_THAT(fake.Calls(), ElementsAre(L"OpenPort COM1", L"WaitReady 3000", L"SendData a;b", L"SendData b",
                                          L"EndData", L"Receive", L"Receive", L"GetComponentVersion",
                                          L"GetProtocolVersion"));
}

TEST(ExchangeObject, ShowsErrorsAndWarningsOnlyWhileMessagesAreShown)
{
    MessageBoxRecorder messages;
    TestExchange exchange;
    exchange.SetObserver(testing_support::ShownMessages());
    exchange.ShowError(L"ошибка");
    exchange.ShowWarning(L"внимание");
    // Swapping the observer takes effect at once on the same object: four calls are made, but only
    // the two before this line are recorded.
    exchange.SetObserver(SilentObserver());
    exchange.ShowError(L"not shown");
    exchange.ShowWarning(L"not shown");

    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, L"ошибка");
    EXPECT_EQ(messages.Messages()[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(messages.Messages()[1].text, L"внимание");
    EXPECT_EQ(messages.Messages()[1].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(messages.Messages()[1].caption, L"Проверка");
    EXPECT_EQ(messages.Messages()[1].owner, nullptr);
}

}  // namespace
