// telecom.dll loaded directly, without registration: the COM object, its calls and
// their results on the link.
#include "ComponentFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using namespace component_test;

// The same calls give the same results and frames against a terminal of either version.
class ComponentOnEitherVersion : public Component, public ::testing::WithParamInterface<int> {};

// Each TEST_P of this fixture runs twice; GetParam() is the version the scripted peer is given.
INSTANTIATE_TEST_SUITE_P(Protocol, ComponentOnEitherVersion, ::testing::Values(1, 2));

// One pass through the whole session: each call must send one frame with the next SEQ, and the
// verb of the answer decides between 1 and 0.
TEST_P(ComponentOnEitherVersion, EveryCallMapsToItsRequestAndResponse)
{
    // The keys are requests without SEQ, in their escaped form. A backslash travels doubled and a
    // line break as a backslash and "n", so text with a line break still fits in one line of the
    // link.
    LoopbackPeer peer(AnswerTable({{"PING", "PONG"},
                                   {"CMD --s", "OK"},
                                   {"CMD 999", "NO not now"},
                                   {"DATA a\\\\b\\nc;\x04", "OK"},
                                   {"DATA", "OK"},
                                   {"END", "OK"},
                                   {"RECV", "LINE Скан;4.3\\n5"}},
                                  GetParam()));
    ASSERT_EQ(Open(peer.PortText()), 1);

    // Starts at -1, which no call is expected to give, so a 1 or 0 below must have been written by
    // the call.
    long result = -1;
    EXPECT_HRESULT_SUCCEEDED(telecom->WaitReady(3000, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Command(L"--s"), 1);
    EXPECT_EQ(Command(L"999"), 0);
    Bstr data(L"a\\b\nc;\x04");
    telecom->SendData(data.Get(), &result);
    EXPECT_EQ(result, 1);
    // A null text counts as an empty one: it goes out as frame 5, a bare "DATA" without payload.
    telecom->SendData(nullptr, &result);
    EXPECT_EQ(result, 1);
    telecom->EndData(&result);
    EXPECT_EQ(result, 1);
    Bstr reply;
    telecom->Receive(reply.Out(), &result);
    EXPECT_EQ(result, 1);
    // The escape in the LINE answer has become a real line break again.
    EXPECT_EQ(reply.Text(), L"Скан;4.3\n5");
    Bstr version;
    telecom->GetProtocolVersion(version.Out());
    EXPECT_EQ(version.Text(), std::to_wstring(GetParam()));
    telecom->ClosePort(&result);
    EXPECT_EQ(result, 1);
    telecom->GetProtocolVersion(version.Out());
    EXPECT_EQ(version.Text(), std::to_wstring(GetParam())) << "kept after the link is closed";

    // Seven requests and the BYE of ClosePort; the peer runs apart from the calls, so its list is
    // compared only once all eight lines are in.
    ASSERT_TRUE(peer.WaitForLines(8));
    EXPECT_THAT(peer.Received(), ElementsAre("1 PING 3", "2 CMD --s", "3 CMD 999", "4 DATA a\\\\b\\nc;\x04", "5 DATA",
                                             "6 END", "7 RECV", "8 BYE"));
    EXPECT_EQ(Command(L"--s"), 0) << "closed";
}

// The verb the peer gives to the second request, and the result SendCommand must then report.
struct LateAnswerCase {
    const char* answerToSecond;
    long result;
};

class LateAnswerTest : public Component, public ::testing::WithParamInterface<LateAnswerCase> {};

// Answers are matched by SEQ: "1 PONG" belongs to a request already given up, so it must neither
// complete command 2 nor fail it.
TEST_P(LateAnswerTest, IsDroppedAndTheRightAnswerCounts)
{
    // PING gets no answer in time; its PONG arrives just before the answer to the command.
    const std::string second = GetParam().answerToSecond;
    LoopbackPeer peer([second](const std::string& line) -> std::optional<std::string> {
        if (line == "2 CMD x")
            return "1 PONG\n2 " + second + "\n";
        // An empty string leaves the request unanswered, here the PING.
        return std::string();
    });
    ASSERT_EQ(Open(peer.PortText()), 1);
    long result = -1;
    // This wait has to run out first; only then is the PONG that follows a late one.
    telecom->WaitReady(200, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Command(L"x"), GetParam().result);
}

// In the last case the SEQ is right but the verb is not: a PONG does not answer a command, so the
// result is 0.
INSTANTIATE_TEST_SUITE_P(Answers, LateAnswerTest,
                         ::testing::Values(LateAnswerCase{"OK", 1}, LateAnswerCase{"NO", 0},
                                           LateAnswerCase{"PONG", 0}));

TEST_F(Component, WaitReadyOnASilentTerminalTakesItsTimeout)
{
    LoopbackPeer peer([](const std::string&) { return std::string(); });
    ASSERT_EQ(Open(peer.PortText()), 1);
    long result = -1;
    const ULONGLONG start = ::GetTickCount64();
    telecom->WaitReady(400, &result);
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    EXPECT_EQ(result, 0);
    // The tick count moves in steps of some 10 to 16 ms, so a full wait of 400 ms can measure a
    // little short.
    EXPECT_GE(elapsed, 380u);
    EXPECT_LT(elapsed, 2000u);
}

// A read that keeps returning data never times out by itself, so this passes only if the limit
// covers the whole wait and does not start again with each read.
TEST_F(Component, WaitReadyEndsAtItsTimeoutWhileEmptyLinesKeepComing)
{
    // More than the link can carry: bytes are always waiting to be read.
    LoopbackPeer peer([](const std::string&) { return std::string(); },
                      LoopbackPeer::Repeat(std::string(65536, '\n'), 5000));
    ASSERT_EQ(Open(peer.PortText()), 1);
    long result = -1;
    const ULONGLONG start = ::GetTickCount64();
    telecom->WaitReady(1000, &result);
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    EXPECT_EQ(result, 0);
    EXPECT_GE(elapsed, 980u);
    EXPECT_LT(elapsed, 2500u);
    telecom->ClosePort(&result);
}

TEST_P(ComponentOnEitherVersion, OpeningAgainClosesTheOldLinkFirst)
{
    LoopbackPeer first(AnswerTable({{"PING", "PONG"}}, GetParam()));
    LoopbackPeer second(AnswerTable({{"PING", "PONG"}}, GetParam()));
    ASSERT_EQ(Open(first.PortText()), 1);
    long result = -1;
    telecom->WaitReady(1000, &result);
    ASSERT_EQ(Open(second.PortText()), 1);
    telecom->WaitReady(1000, &result);
    EXPECT_EQ(result, 1);

    // The first link must have ended with its own BYE as SEQ 2. The second peer needs no such
    // wait: WaitReady gave 1, so its PING has already been answered.
    ASSERT_TRUE(first.WaitForLines(2));
    EXPECT_THAT(first.Received(), ElementsAre("1 PING 3", "2 BYE"));
    EXPECT_THAT(second.Received(), ElementsAre("1 PING 3")) << "SEQ and the offer start again";
}

TEST_F(Component, UnsupportedPortTextsFailOpenPort)
{
    // "USB" and "ActiveSync" name the terminal's USB serial device, which this machine has
    // not: they fail as a missing COM port does.
    for (const wchar_t* port : {L"Bluetooth", L"", L"tcp:127.0.0.1", L"COM0", L"LPT1", L"USB", L"ActiveSync"})
        EXPECT_EQ(Open(port), 0) << ::testing::PrintToString(std::wstring(port));
    long result = -1;
    // A null text must fail like an unknown port name.
    telecom->OpenPort(nullptr, &result);
    EXPECT_EQ(result, 0);
}

// With no link there is nothing to wait for: the 3000 ms given to WaitReady must not be spent, as
// all the calls together have to stay below one second.
TEST_F(Component, CallsWithoutAnOpenPortFailAtOnce)
{
    const ULONGLONG start = ::GetTickCount64();
    long result = -1;
    EXPECT_EQ(Command(L"--s"), 0);
    telecom->WaitReady(3000, &result);
    EXPECT_EQ(result, 0);
    telecom->EndData(&result);
    EXPECT_EQ(result, 0);
    // Starts with a text so that the check below shows a failed Receive leaving an empty one, not
    // the old reply.
    Bstr reply(L"stale");
    result = -1;
    telecom->Receive(reply.Out(), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(reply.Text(), L"");
    telecom->ClosePort(&result);
    EXPECT_EQ(result, 0);
    EXPECT_LT(::GetTickCount64() - start, 1000u);
}

// No port is open here either, so E_POINTER shows that the arguments are checked ahead of the
// state of the link.
TEST_F(Component, NullOutArgumentsAreRefusedNotFollowed)
{
    Bstr text(L"x");
    EXPECT_EQ(telecom->OpenPort(text.Get(), nullptr), E_POINTER);
    EXPECT_EQ(telecom->SendCommand(text.Get(), nullptr), E_POINTER);
    EXPECT_EQ(telecom->Receive(nullptr, nullptr), E_POINTER);
    // A failed call hands out no text that the caller would have to free.
    BSTR reply = nullptr;
    EXPECT_EQ(telecom->Receive(&reply, nullptr), E_POINTER);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(telecom->GetComponentVersion(nullptr), E_POINTER);
    EXPECT_EQ(telecom->WaitReady(10, nullptr), E_POINTER);
}

TEST_F(Component, ReportsItsFileVersionAndProtocolOneBeforeAnyLink)
{
    Bstr version;
    ASSERT_HRESULT_SUCCEEDED(telecom->GetProtocolVersion(version.Out()));
    EXPECT_EQ(version.Text(), L"1");

    DWORD ignored = 0;
    std::vector<BYTE> data(::GetFileVersionInfoSizeW(Path().c_str(), &ignored));
    // The size is 0 when the file has no version resource.
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(Path().c_str(), 0, static_cast<DWORD>(data.size()), data.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    // The root block "\" holds the fixed file information. The pointer received points into data,
    // which must therefore outlive info.
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &size));
    const std::wstring expected =
        std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) +
        L"." + std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionLS));
    ASSERT_HRESULT_SUCCEEDED(telecom->GetComponentVersion(version.Out()));
    EXPECT_EQ(version.Text(), expected);
}

// Follows the reference counts down to the last one: the DLL may be unloaded only when no object
// is left.
TEST_F(Component, InterfacesAndUnloading)
{
    IUnknown* unknown = nullptr;
    ASSERT_HRESULT_SUCCEEDED(telecom->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    IDispatch* dispatch = nullptr;
    ASSERT_HRESULT_SUCCEEDED(telecom->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    void* other = nullptr;
    EXPECT_EQ(telecom->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // Each successful QueryInterface added a reference; both must go before the Release of telecom
    // can be the last.
    unknown->Release();
    dispatch->Release();

    EXPECT_EQ(canUnloadNow(), S_FALSE) << "an object is alive";
    telecom->Release();
    telecom = nullptr;
    EXPECT_EQ(canUnloadNow(), S_OK);

    IClassFactory* factory = nullptr;
    void* none = nullptr;
    // An interface id passed as the class id: a valid GUID, but no class of this DLL.
    EXPECT_EQ(getClassObject(IID_ITelecom, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_HRESULT_SUCCEEDED(getClassObject(CLSID_TelecomX2, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    // Any outer object that is not null asks for aggregation; the factory itself serves as one,
    // since the call has to be refused.
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
    EXPECT_EQ(factory->CreateInstance(outer, IID_ITelecom, &none), CLASS_E_NOAGGREGATION);
    factory->Release();
}

}  // namespace
