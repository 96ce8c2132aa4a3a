// Identification through the registered telecom.dll against termsim.exe over loopback.
#include "contract/TelecomIds.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/TelecomConnection.h"
#include "exchange/TerminalIdentity.h"

#include "MessageBoxRecorder.h"
#include "ProgressRecorder.h"
#include "TempFolder.h"
#include "TermSim.h"
#include "WinsockSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace {

using testing_support::MessageBoxRecorder;
using testing_support::ProgramFolder;
using testing_support::TempFolder;
using testing_support::TermSim;
using ::testing::ElementsAre;

// Runs CTerminalIdentity::IdentifyTerminal through real COM creation and a loopback socket, with
// the TermSim simulator playing the terminal. A test scripts the simulator, identifies through its
// PortText, then checks the returned code, the texts, the message boxes caught by the recorder and
// the requests the simulator logged. Failures before the link exists need no simulator:
// ClassRegistration writes a throwaway class to the registry, and ScopedProgId makes the exchange
// create its component by that ProgID. Both undo their work in their destructors, so they must
// stay alive until IdentifyTerminal has returned.
class IdentifyTerminalLink : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no simulator is started without
    // a folder for its files.
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

    // Drops captions and flags, so a test can compare the whole sequence of shown texts with
    // ElementsAre; this also catches a message too many.
    std::vector<std::wstring> MessageTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& message : messages.Messages())
            texts.push_back(message.text);
        return texts;
    }

    TempFolder folder;
    // Built anew with the fixture for each test, so messages from an earlier test cannot be
    // counted here.
    MessageBoxRecorder messages;
};

// Resolves parts such as "..\" and relative paths, so that two spellings of one file compare
// equal. The file need not exist.
std::wstring FullPath(const std::wstring& path)
{
    wchar_t full[MAX_PATH] = {};
    ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

std::wstring FileVersionOf(const std::wstring& path)
{
    DWORD ignored = 0;
    // The size is 0 when the file is missing or has no version resource. The vector is then empty,
    // and the check below returns an empty string before data.data() is used.
    std::vector<BYTE> data(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
    // Will point into data, not to memory of its own, so it must be read before data goes out of
    // scope.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    if (data.empty() || !::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data()) ||
        !::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &size))
        return std::wstring();
    return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionLS));
}

std::wstring GuidText(const GUID& guid)
{
    // The braced form of a GUID takes 38 characters and a terminating null, so 40 is enough.
    wchar_t text[40] = {};
    ::StringFromGUID2(guid, text, 40);
    return text;
}

// The whole text matches the pattern; the text is printed when it does not.
::testing::AssertionResult Matches(const std::wstring& text, const wchar_t* pattern)
{
    // regex_match needs the pattern to cover the text from end to end, so unexpected words after
    // an HRESULT make it fail; regex_search would let them pass.
    if (std::regex_match(text, std::wregex(pattern)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(text);
}

// A ProgID of its own for one test, whose class is served by the given file (by default
// a DLL that does not exist).
class ClassRegistration {
public:
    // The process id and the tick count keep the ProgID apart from those of other runs, including
    // runs at the same time.
    explicit ClassRegistration(const std::wstring& server = L"C:\\nowhere\\missing-telecom.dll")
        : m_progId(L"DravlinkTest.Missing." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                   std::to_wstring(::GetTickCount64()))
    {
        // A fresh CLSID keeps these keys, and their deletion later, away from the class of the
        // real component.
        GUID clsid;
        ::CoCreateGuid(&clsid);
        m_clsid = GuidText(clsid);
        const std::wstring classKey = L"Software\\Classes\\CLSID\\" + m_clsid;
        // Writing under HKEY_LOCAL_MACHINE usually needs administrator rights. When that write
        // fails, the class goes under the current user, which COM also consults. The root that
        // took the first key is kept, so that the remaining keys and the deletion use the same
        // one.
        m_root = Write(HKEY_LOCAL_MACHINE, classKey) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        // COM reads the default value of InprocServer32 as the path of the DLL to load. A path to
        // a missing or unsuitable file therefore lets the ProgID resolve and makes the creation
        // itself fail.
        Write(m_root, classKey + L"\\InprocServer32", server);
        Write(m_root, L"Software\\Classes\\" + m_progId + L"\\CLSID", m_clsid);
    }
    // Deletes both trees with their subkeys, so InprocServer32 and the CLSID key under the ProgID
    // go too.
    ~ClassRegistration()
    {
        ::RegDeleteTreeW(m_root, (L"Software\\Classes\\CLSID\\" + m_clsid).c_str());
        ::RegDeleteTreeW(m_root, (L"Software\\Classes\\" + m_progId).c_str());
    }

    const std::wstring& ProgId() const { return m_progId; }

private:
    // Creates the key with any missing parents, or opens it if it is there, and sets its default
    // value. With the value left out it stores an empty string, which is enough for the class key.
    // Gives false if either step fails.
    static bool Write(HKEY root, const std::wstring& path, const std::wstring& value = L"")
    {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != 0)
            return false;
        // The size is in bytes and includes the terminating null, as REG_SZ requires: an empty
        // value is written as 2 bytes.
        const bool written = ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == 0;
        ::RegCloseKey(key);
        return written;
    }

    std::wstring m_progId;
    std::wstring m_clsid;
    HKEY m_root = HKEY_CURRENT_USER;
};

// Exchanges create their component by another ProgID while it lives.
class ScopedProgId {
public:
    explicit ScopedProgId(const std::wstring& progId)
    {
        // The ProgID is captured by value because callers may pass a temporary, which is gone by
        // the time the exchange calls the factory.
        SetTelecomFactory([progId](ITelecom** telecom, std::wstring& failure) {
            return CreateTelecom(progId.c_str(), telecom, &failure);
        });
    }
    // No earlier factory is saved or put back, so one such scope should be alive at a time.
    ~ScopedProgId() { SetTelecomFactory(nullptr); }
};

// A loopback port on which nothing listens.
unsigned short UnusedPort()
{
    // Declared before the socket so that it is destroyed after it: Winsock has to outlast the
    // socket's closing.
    CWinsockSession winsock;
    CScopedSocket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    // sin_port stays 0 from the initialisation, which asks bind to pick a free port; getsockname
    // then reports the one chosen. The socket is never put into the listening state and closes on
    // return, so connecting to that port is refused.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    if (::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    // The port is stored in network byte order and has to be converted before it is printed into a
    // port text. A result of 0 means failure, which the caller must check.
    return ntohs(address.sin_port);
}

TEST_F(IdentifyTerminalLink, TheComponentIsRegisteredFromTheProgramFolder)
{
    ASSERT_HRESULT_SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    CLSID clsid{};
    // EXPECT rather than ASSERT, so that a failure here still reaches CoUninitialize and leaves
    // COM balanced for the tests that follow.
    EXPECT_HRESULT_SUCCEEDED(::CLSIDFromProgID(kTelecomProgId, &clsid));
    ::CoUninitialize();
    EXPECT_EQ(GuidText(clsid), GuidText(CLSID_TelecomX2));

    wchar_t server[MAX_PATH] = {};
    // RegGetValueW counts the buffer in bytes, hence sizeof and not MAX_PATH.
    DWORD size = sizeof(server);
    ASSERT_EQ(::RegGetValueW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(CLSID_TelecomX2) + L"\\InprocServer32").c_str(),
                             nullptr, RRF_RT_REG_SZ, nullptr, server, &size),
              ERROR_SUCCESS);
    // Both sides are normalised and compared without regard to case, as Windows treats paths; the
    // registered spelling may differ from that of ProgramFolder.
    EXPECT_EQ(::lstrcmpiW(FullPath(server).c_str(), FullPath(ProgramFolder() + L"telecom.dll").c_str()), 0)
        << "registered: " << ::testing::PrintToString(std::wstring(server));
}

TEST_F(IdentifyTerminalLink, ReadsAllSixShownTextsFromTheSimulator)
{
    // Each line scripts one value of the simulator. The leading zeros of the device check that it
    // is carried as text and not as a number.
    TermSim terminal(folder, "program=Scan\nversion=4.3.5\nhardware=x\nterminal=T-100\ndevice=00123\n");
    ASSERT_TRUE(terminal.Listening());
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());

    ASSERT_EQ(identity.IdentifyTerminal(terminal.PortText()), kExchangeSuccess);

    EXPECT_EQ(identity.ProgramName(), L"Scan");
    EXPECT_EQ(identity.ProgramVersion(), L"4.3.5");
    EXPECT_EQ(identity.HardwareField0(), L"x");
    EXPECT_EQ(identity.Terminal(), L"T-100");
    EXPECT_EQ(identity.DeviceId(), L"00123");
    // The expected version is read from the DLL's own resource, so a new version needs no change
    // here.
    EXPECT_EQ(identity.ComponentVersion(), FileVersionOf(ProgramFolder() + L"telecom.dll"));
    // FileVersionOf gives an empty string on failure, and two empty strings would satisfy the
    // comparison above.
    EXPECT_FALSE(identity.ComponentVersion().empty());
    EXPECT_EQ(identity.ProtocolVersion(), L"3") << "agreed with the simulator";
    EXPECT_TRUE(messages.Messages().empty());
    // The simulator is a separate process and may log the closing request after IdentifyTerminal
    // has returned. Comparing the list without this wait could miss "BYE".
    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
    // The order is part of the check: each command is followed by its own RECV before the next one
    // is sent.
    EXPECT_THAT(terminal.Requests(), ElementsAre("PING 3", "CMD --s", "RECV", "CMD --h", "RECV", "BYE"));
}

TEST_F(IdentifyTerminalLink, AVersionOneTerminalShowsProtocolOne)
{
    // Same exchange, but the simulator is started for protocol 1. The shown version must be the
    // one agreed on, not the 3 that the program offers in its PING.
    TermSim terminal(folder, "program=Scan\n", L"--protocol 1");
    ASSERT_TRUE(terminal.Listening());
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());
    ASSERT_EQ(identity.IdentifyTerminal(terminal.PortText()), kExchangeSuccess);
    EXPECT_EQ(identity.ProgramName(), L"Scan");
    EXPECT_EQ(identity.ProtocolVersion(), L"1");
    // The protocol is the last line of the formatted text, so EndsWith checks it without repeating
    // the lines above it.
    EXPECT_THAT(FormatTerminalIdentity(identity, DeviceIdLabel::DeviceId),
                ::testing::EndsWith(L"\nВерсия протокола telecom: 1"));
}

TEST_F(IdentifyTerminalLink, UnregisteredProgIdGivesOne)
{
    // Nothing writes this ProgID to the registry, so the lookup of the class fails before any
    // creation is tried.
    ScopedProgId progId(L"DravlinkTest.NotRegistered." + std::to_wstring(::GetTickCount64()));
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());
    // The port does not matter here: the component is created before a port is opened, and that
    // already fails.
    EXPECT_EQ(identity.IdentifyTerminal(L"tcp:127.0.0.1:1"), kComponentNotRegistered);
    // The call that failed and its HRESULT go into the message and to the report.
    EXPECT_EQ(identity.CreationFailure(), L"CLSIDFromProgID 0x800401F3");
    // The failure text stands on a second line under the fixed message, the same text that
    // CreationFailure returns.
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка! Не могу найти компоненту Telecom\nCLSIDFromProgID 0x800401F3"));
}

TEST_F(IdentifyTerminalLink, ProgIdWhoseServerIsMissingGivesTwo)
{
    // Must come before ScopedProgId, which takes the generated name from it. The lookup now
    // succeeds, so the failure moves on to CoCreateInstance and the code differs from that of an
    // unknown ProgID.
    ClassRegistration registration;
    ScopedProgId progId(registration.ProgId());
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());
    EXPECT_EQ(identity.IdentifyTerminal(L"tcp:127.0.0.1:1"), kComponentNotCreated);
    // The pattern accepts any HRESULT starting with 8, because the exact one depends on how the
    // system reports the missing DLL.
    EXPECT_TRUE(Matches(identity.CreationFailure(), L"CoCreateInstance 0x8[0-9A-F]{7}"));
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка! Не удается создать Telecom обьект!\n" + identity.CreationFailure()));
}

// The class of the ProgID is served by our 64-bit telecom.dll (build/dist-x64): this
// 32-bit program says so and which build to install.
TEST_F(IdentifyTerminalLink, ProgIdServedByA64BitDllSaysWhichBuildToInstall)
{
    const std::wstring server = ProgramFolder() + L"..\\dist-x64\\telecom.dll";
    // Without the file the test would meet the missing-server case instead, so its absence stops
    // the test with a hint on what to run.
    ASSERT_NE(::GetFileAttributesW(server.c_str()), INVALID_FILE_ATTRIBUTES) << "no 64-bit build: run scripts/build.sh";
    ClassRegistration registration(server);
    ScopedProgId progId(registration.ProgId());
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());
    EXPECT_EQ(identity.IdentifyTerminal(L"tcp:127.0.0.1:1"), kComponentNotCreated);
    // The code is the same as for a missing DLL; just the text after the HRESULT tells the two
    // cases apart.
    EXPECT_TRUE(Matches(identity.CreationFailure(),
                        L"CoCreateInstance 0x8[0-9A-F]{7}: компонент Telecom зарегистрирован только для "
                        L"64-разрядных программ, установите 64-разрядную сборку Dravlink"));
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка! Не удается создать Telecom обьект!\n" + identity.CreationFailure()));
}

TEST_F(IdentifyTerminalLink, PortsThatCannotBeOpenedGiveThree)
{
    const unsigned short unused = UnusedPort();
    ASSERT_NE(unused, 0);
    // The first port is well formed but refuses the connection. The others are a name that does
    // not open, an empty text and an address without a port number. All must end in the same code.
    for (const std::wstring& port : {L"tcp:127.0.0.1:" + std::to_wstring(unused), std::wstring(L"ActiveSync"),
                                     std::wstring(), std::wstring(L"tcp:127.0.0.1")}) {
        CTerminalIdentity identity;
        identity.SetObserver(SilentObserver());
        EXPECT_EQ(identity.IdentifyTerminal(port), kPortNotOpened) << ::testing::PrintToString(port);
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(IdentifyTerminalLink, SimulatorThatNeverAnswersPingGivesFourAfterThreeSeconds)
{
    // The simulator accepts the connection but leaves PING unanswered, so the port opens and the
    // wait for readiness runs out.
    TermSim terminal(folder, "silent=PING\n");
    ASSERT_TRUE(terminal.Listening());
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());

    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(identity.IdentifyTerminal(terminal.PortText()), kTerminalNotAnswering);
    const ULONGLONG elapsed = ::GetTickCount64() - start;

    // The lower bound sits a little under three seconds because the tick count advances in steps
    // of some 10 to 16 ms. The upper bound leaves room for a slow machine.
    EXPECT_GE(elapsed, 2900u);
    EXPECT_LT(elapsed, 6000u);
    // This text lacks the word "обмена" that failures after the link is ready carry, so the two
    // stages can be told apart.
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка! Терминал не отвечает!"));
    EXPECT_THAT(terminal.Requests(), ElementsAre("PING 3")) << "released without ClosePort";
}

TEST_F(IdentifyTerminalLink, RefusedCommandGivesFourAndClosesTheLink)
{
    // "--s" is still answered and "--h" is refused, so the failure comes when half of the data has
    // already arrived.
    TermSim terminal(folder, "refuse=CMD --h\n");
    ASSERT_TRUE(terminal.Listening());
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());

    EXPECT_EQ(identity.IdentifyTerminal(terminal.PortText()), kTerminalNotAnswering);

    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка обмена! Терминал не отвечает!"));
    // The reply to "--s" did arrive, but its texts must not be published until the whole exchange
    // has succeeded.
    EXPECT_TRUE(identity.ProgramName().empty());
    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
    // There is no RECV after the refused command, and "BYE" shows that the link was closed in
    // order.
    EXPECT_THAT(terminal.Requests(), ElementsAre("PING 3", "CMD --s", "RECV", "CMD --h", "BYE"));
}

TEST_F(IdentifyTerminalLink, DroppedLinkFailsAtOnce)
{
    // The simulator cuts the link after two requests, here "PING 3" and "CMD --s", so the break
    // falls while the first command is pending.
    TermSim terminal(folder, "drop_after=2\n");
    ASSERT_TRUE(terminal.Listening());
    CTerminalIdentity identity;
    identity.SetObserver(testing_support::ShownMessages());

    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(identity.IdentifyTerminal(terminal.PortText()), kTerminalNotAnswering);
    EXPECT_LT(::GetTickCount64() - start, 3000u) << "a broken link does not wait for the time limit";

    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка обмена! Терминал не отвечает!"));
    // No "BYE" can be logged, since the link is already gone when the exchange gives up.
    EXPECT_THAT(terminal.Requests(), ElementsAre("PING 3", "CMD --s"));
}

}  // namespace
