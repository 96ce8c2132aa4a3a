// The identification exchange against the fake component.
#include "exchange/ExchangeCodes.h"
#include "exchange/TerminalIdentity.h"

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

// Checks the identification exchange call by call against FakeTelecom, with no COM registration or
// socket involved. A test scripts the replies, puts the fake in place with ScopedTelecomFactory
// and runs IdentifyTerminal; it then compares the code, the texts, the recorded calls and the
// messages. Texts is a snapshot of the seven texts of a CTerminalIdentity, so that a whole state
// can be compared at once, for example before and after a failed exchange. Tables of cases cover
// short replies and a failure at each command and reply, and the last tests check the formatted
// text.
struct Texts {
    // The order matters: the cases below fill this struct by position. A new text must also be
    // added to the comparison, to PrintTo and to TextsOf, or a difference in it goes unnoticed or
    // unprinted.
    std::wstring programName, programVersion, hardwareField0, terminal, deviceId, componentVersion, protocolVersion;
    bool operator==(const Texts& other) const
    {
        return std::tie(programName, programVersion, hardwareField0, terminal, deviceId, componentVersion,
                        protocolVersion) == std::tie(other.programName, other.programVersion, other.hardwareField0,
                                                     other.terminal, other.deviceId, other.componentVersion,
                                                     other.protocolVersion);
    }
};

// gtest finds this by argument-dependent lookup and uses it in failure messages; without it the
// struct would be printed as raw bytes.
void PrintTo(const Texts& t, std::ostream* out)
{
    *out << ::testing::PrintToString(std::vector<std::wstring>{t.programName, t.programVersion, t.hardwareField0,
                                                               t.terminal, t.deviceId, t.componentVersion,
                                                               t.protocolVersion});
}

// The values must follow the order of the fields in Texts. All are strings, so the compiler would
// not notice two that were swapped.
Texts TextsOf(const CTerminalIdentity& identity)
{
    return {identity.ProgramName(), identity.ProgramVersion(), identity.HardwareField0(), identity.Terminal(),
            identity.DeviceId(),    identity.ComponentVersion(), identity.ProtocolVersion()};
}

// A fake terminal that answers "--s" and "--h" with the given replies.
void AnswerIdentification(FakeTelecom& fake, const std::wstring& program, const std::wstring& hardware)
{
    // Each reply is tied to the command that asks for it, so sending the commands in another order
    // would not mix up the replies.
    fake.RepliesAfter(L"SendCommand --s", {program});
    fake.RepliesAfter(L"SendCommand --h", {hardware});
    fake.componentVersion = L"2.1.0.7";
    fake.protocolVersion = L"1";
}

TEST(IdentifyTerminal, FillsTheTextsFromBothRepliesAndTheComponent)
{
    FakeTelecom fake;
    // The trailing semicolon ends the third field and must not disturb the result.
    AnswerIdentification(fake, L"Scan;4.3.5", L"x;T-100;00123;");
    ScopedTelecomFactory factory(fake);
    MessageBoxRecorder messages;
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());

    EXPECT_EQ(identity.IdentifyTerminal(L"USB"), kExchangeSuccess);

    EXPECT_EQ(TextsOf(identity), (Texts{L"Scan", L"4.3.5", L"x", L"T-100", L"00123", L"2.1.0.7", L"1"}));
    // "USB" is turned into the device path \\.\WCEUSBSH001 before the port is opened. The versions
    // are asked for after both replies and before ClosePort.
    EXPECT_THAT(fake.Calls(), ElementsAre(L"OpenPort \\\\.\\WCEUSBSH001", L"WaitReady 3000", L"SendCommand --s",
                                          L"Receive", L"SendCommand --h", L"Receive", L"GetComponentVersion",
                                          L"GetProtocolVersion", L"ClosePort"));
    // One reference is left, the fake's own, which shows that the exchange released each one it
    // took.
    EXPECT_EQ(fake.References(), 1u);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(IdentifyTerminal, NewObjectHasTheLoaderCaptionShowsMessagesAndEmptyTexts)
{
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());
    EXPECT_EQ(identity.Caption(), L"Dravlink");
    EXPECT_TRUE(identity.ShowsMessages());
    // Texts{} has seven empty strings, so the check covers all the texts of a new object.
    EXPECT_EQ(TextsOf(identity), Texts{});
}

struct ShortReplyCase {
    const wchar_t* program;
    const wchar_t* hardware;
    // Includes the component and protocol versions, which come from the component and so stay
    // filled however short the replies are.
    Texts expected;
};

class ShortRepliesTest : public ::testing::TestWithParam<ShortReplyCase> {};

TEST_P(ShortRepliesTest, MissingFieldsGiveEmptyTexts)
{
    // The table runs through the same exchange as a full reply: a missing field is not an error,
    // so the code is success and no message appears.
    const ShortReplyCase& c = GetParam();
    FakeTelecom fake;
    AnswerIdentification(fake, c.program, c.hardware);
    ScopedTelecomFactory factory(fake);
    MessageBoxRecorder messages;
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());

    EXPECT_EQ(identity.IdentifyTerminal(L"COM1"), kExchangeSuccess);
    EXPECT_EQ(TextsOf(identity), c.expected);
    EXPECT_TRUE(messages.Messages().empty());
}

// In the first case "Scan" has no semicolon, so the version is empty, and "x;T-100" has no third
// field, so the device is empty. An empty reply and one of bare semicolons give the same empty
// texts. Fields beyond the second of "--s" and the third of "--h" are ignored.
INSTANTIATE_TEST_SUITE_P(
    Replies, ShortRepliesTest,
    ::testing::Values(ShortReplyCase{L"Scan", L"x;T-100", {L"Scan", L"", L"x", L"T-100", L"", L"2.1.0.7", L"1"}},
                      ShortReplyCase{L"", L"", {L"", L"", L"", L"", L"", L"2.1.0.7", L"1"}},
                      ShortReplyCase{L";", L";;", {L"", L"", L"", L"", L"", L"2.1.0.7", L"1"}},
                      ShortReplyCase{L"Scan;4.3.5;extra", L"x;T-100;00123;more",
                                     {L"Scan", L"4.3.5", L"x", L"T-100", L"00123", L"2.1.0.7", L"1"}}));

struct ExchangeFailureCase {
    // Becomes part of the gtest name, so it may hold just letters, digits and underscores and must
    // be unique in the table.
    const char* name;
    const wchar_t* failingCall;
    // Tells apart calls that are recorded with the same text: Receive 1 is the reply to "--s" and
    // Receive 2 the reply to "--h". The commands differ by their argument and use 0.
    int occurrence;
    const wchar_t* message;
    // The complete list of expected calls, ending in ClosePort, so a step made after the failure
    // would show.
    std::vector<std::wstring> calls;
};

class IdentifyFailureTest : public ::testing::TestWithParam<ExchangeFailureCase> {};

TEST_P(IdentifyFailureTest, GivesFourClosesTheLinkAndKeepsTheTexts)
{
    const ExchangeFailureCase& c = GetParam();
    CTerminalIdentity identity;
    // The first exchange succeeds and fills the texts. Starting from empty texts, "unchanged"
    // could not be told from "cleared".
    identity.SetObserver(testing_support::ShownMessages());
    {
        // The inner scope takes this fake and its factory away before the failing exchange sets up
        // its own.
        FakeTelecom earlier;
        AnswerIdentification(earlier, L"Scan;4.3.5", L"x;T-100;00123;");
        ScopedTelecomFactory factory(earlier);
        ASSERT_EQ(identity.IdentifyTerminal(L"COM1"), kExchangeSuccess);
    }
    const Texts before = TextsOf(identity);

    // The quiet pass must be second: the same identity is used for both, and its silent observer
    // is not replaced afterwards.
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "showing messages");
        FakeTelecom fake;
        // Each text differs from the earlier reply, so even one that was taken over before the
        // failure shows up in the comparison with before.
        AnswerIdentification(fake, L"Other;9.9", L"y;T-200;999");
        fake.SetResult(c.failingCall, 0, c.occurrence);
        ScopedTelecomFactory factory(fake);
        MessageBoxRecorder messages;
        if (quiet)
            identity.SetObserver(SilentObserver());

        EXPECT_EQ(identity.IdentifyTerminal(L"COM1"), kTerminalNotAnswering);

        EXPECT_EQ(TextsOf(identity), before);
        EXPECT_EQ(fake.Calls(), c.calls);
        EXPECT_EQ(fake.References(), 1u);
        if (quiet) {
            EXPECT_TRUE(messages.Messages().empty());
        } else {
            // ASSERT, because the lines below index the first message and must not run when there
            // is none.
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].text, c.message);
            EXPECT_EQ(messages.Messages()[0].caption, L"Dravlink");
            EXPECT_EQ(messages.Messages()[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
        }
    }
}

// A COM port name reaches OpenPort unchanged, unlike "USB". Each case in the table gets past these
// two calls.
const std::vector<std::wstring> kOpened = {L"OpenPort COM1", L"WaitReady 3000"};

// Takes the list by value and extends the copy, so kOpened stays the same for each case that
// builds on it.
std::vector<std::wstring> Then(std::vector<std::wstring> calls, std::initializer_list<const wchar_t*> more)
{
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

// One case for each point of failure, in the order of the exchange. A command that fails adds that
// the terminal does not answer; a reply that fails gives just the short text. Both lead to the
// same code, so the message is what tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Steps, IdentifyFailureTest,
    ::testing::Values(
        ExchangeFailureCase{"ProgramCommand", L"SendCommand --s", 0, L"Ошибка обмена! Терминал не отвечает!",
                            Then(kOpened, {L"SendCommand --s", L"ClosePort"})},
        ExchangeFailureCase{"ProgramReply", L"Receive", 1, L"Ошибка обмена!",
                            Then(kOpened, {L"SendCommand --s", L"Receive", L"ClosePort"})},
        ExchangeFailureCase{"HardwareCommand", L"SendCommand --h", 0, L"Ошибка обмена! Терминал не отвечает!",
                            Then(kOpened, {L"SendCommand --s", L"Receive", L"SendCommand --h", L"ClosePort"})},
        ExchangeFailureCase{
            "HardwareReply", L"Receive", 2, L"Ошибка обмена!",
            Then(kOpened, {L"SendCommand --s", L"Receive", L"SendCommand --h", L"Receive", L"ClosePort"})}),
    [](const ::testing::TestParamInfo<ExchangeFailureCase>& info) { return std::string(info.param.name); });

TEST(IdentifyTerminal, QuietWithAPortThatCannotBeOpenedGivesThreeAndShowsNothing)
{
    FakeTelecom fake;
    // Set for the call's name without its port, so it applies whichever port is opened.
    fake.SetResult(L"OpenPort", 0);
    ScopedTelecomFactory factory(fake);
    MessageBoxRecorder messages;
    CTerminalIdentity identity;
    identity.SetObserver(SilentObserver());

    EXPECT_EQ(identity.IdentifyTerminal(L"COM9"), kPortNotOpened);
    EXPECT_TRUE(messages.Messages().empty());
    // Nothing was read, so a new object keeps its empty texts.
    EXPECT_EQ(TextsOf(identity), Texts{});
}

TEST(FormatTerminalIdentity, ShowsTheSixTextsWithTheCallersLabel)
{
    FakeTelecom fake;
    AnswerIdentification(fake, L"Scan;4.3.5", L"x;T-100;00123;");
    ScopedTelecomFactory factory(fake);
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());
    ASSERT_EQ(identity.IdentifyTerminal(L"COM1"), kExchangeSuccess);

    // The hardware field "x" is read but not shown, which leaves six of the seven texts.
    EXPECT_EQ(FormatTerminalIdentity(identity, DeviceIdLabel::DeviceId),
              L"Программа: Scan\nВерсия программы: 4.3.5\n\nТерминал: T-100\nDeviceID: 00123\n\n"
              L"Версия telecom.dll: 2.1.0.7\nВерсия протокола telecom: 1");
    // The label changes the name of the device line and nothing else; the value and the layout
    // stay the same.
    EXPECT_EQ(FormatTerminalIdentity(identity, DeviceIdLabel::SerialNumber),
              L"Программа: Scan\nВерсия программы: 4.3.5\n\nТерминал: T-100\nСерийный номер: 00123\n\n"
              L"Версия telecom.dll: 2.1.0.7\nВерсия протокола telecom: 1");
}

// A text of the terminal with a line break would add a line such as a second "DeviceID:".
TEST(FormatTerminalIdentity, ControlCharactersOfTheTerminalsTextsBecomeSpaces)
{
    FakeTelecom fake;
    // Covers a line break, a tab and a bare control character, at the end and in the middle of
    // fields. Semicolons still separate the fields.
    AnswerIdentification(fake, L"Scan\r\n;4.3\t5", L"x;T-100\nDeviceID: 666;00123\r\nDeviceID: 777\x01;");
    // The component's version goes through the same replacement as the texts of the terminal.
    fake.componentVersion = L"2.1\n";
    ScopedTelecomFactory factory(fake);
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());
    ASSERT_EQ(identity.IdentifyTerminal(L"COM1"), kExchangeSuccess);

    // Each control character becomes one space, so "\r\n" leaves two after "Scan" and "4.3\t5"
    // becomes "4.3 5". The injected "DeviceID:" texts stay inside the lines of their own fields,
    // and one line alone starts with that label.
    EXPECT_EQ(FormatTerminalIdentity(identity, DeviceIdLabel::DeviceId),
              L"Программа: Scan  \nВерсия программы: 4.3 5\n\nТерминал: T-100 DeviceID: 666\n"
              L"DeviceID: 00123  DeviceID: 777 \n\nВерсия telecom.dll: 2.1 \nВерсия протокола telecom: 1");
}

}  // namespace
