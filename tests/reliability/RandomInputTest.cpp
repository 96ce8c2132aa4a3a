// Randomized input, seeded (RandomInput.h). Seeds that once failed are kept as fixed cases.
#include "FaultProxy.h"
#include "RandomInput.h"

#include "../app/ProgramFolderCopy.h"
#include "contract/ITelecom.h"
#include "contract/TelecomIds.h"
#include "termsim/TerminalPath.h"
#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "../exchange/ExchangeTestSupport.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <thread>

namespace {

using namespace testing_support;

// ---- the link: a terminal answering each request with random frames and bytes ----

// Accepts connection after connection on a loopback port; every request gets one
// random answer, after which the call on the PC side must end: a frame with the
// request's SEQ (any verb and payload), a line that is no frame, a line over the
// frame limit, a newer SEQ, or the end of the link (with or without a last LF). Noise
// the PC must skip may come first: empty lines, a CR alone, answers to older requests.
class RandomPeer {
public:
    // The port number is known and the thread is running once the constructor returns, so PortText
    // can be passed to OpenPort straight away.
    explicit RandomPeer(unsigned seed) : m_random(seed)
    {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        // ListenOnLoopback fills in m_port as well as returning the socket. This has to come
        // before the thread starts, because Serve uses m_listener at once.
        m_listener = ListenOnLoopback(m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // Closing the listener makes the waiting accept fail, which ends the loop in Serve. The
    // shutdown makes a waiting recv return, which ends Converse.
    ~RandomPeer()
    {
        ::closesocket(m_listener);
        // A test that stopped half-way leaves its link open: end the conversation too.
        ::shutdown(m_conversation, SD_BOTH);
        // The join has to follow both socket calls: with the thread still waiting in accept or
        // recv it would not return.
        m_thread.join();
        ::WSACleanup();
    }
    std::wstring PortText() const { return L"tcp:127.0.0.1:" + std::to_wstring(m_port); }
    // The last request and what it was answered, for a failure message.
    std::string LastExchange() const
    {
        // The serving thread replaces this string while the test thread reads it for a message, so
        // both sides take the lock.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The answer may contain a line of more than 65536 characters, so the text is cut to keep
        // the message readable.
        return m_lastExchange.substr(0, 300);
    }

private:
    // Serves one connection at a time: a new one is accepted after Converse has returned for the
    // last. The loop ends when accept fails, which is how the destructor stops it.
    void Serve()
    {
        for (SOCKET pc; (pc = ::accept(m_listener, nullptr, nullptr)) != INVALID_SOCKET;) {
            m_conversation = pc;
            Converse(pc);
            // Cleared before the socket is closed, because Windows may give the value of a closed
            // handle to another socket.
            m_conversation = INVALID_SOCKET;
            ::closesocket(pc);
        }
    }

    // Returns when the link ends, when the PC says BYE, or after an answer that asks for the link
    // to be closed. The socket itself is closed by Serve.
    void Converse(SOCKET pc)
    {
        // TCP does not keep message borders: a request may arrive in pieces, or several in one
        // chunk. Bytes after the last LF wait here for the next recv.
        std::string pending;
        for (;;) {
            char chunk[4096];
            const int count = ::recv(pc, chunk, sizeof(chunk), 0);
            // Zero means the other side closed the link and a negative count means an error. Both
            // end the conversation.
            if (count <= 0)
                return;
            pending.append(chunk, static_cast<std::size_t>(count));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                // strtoul stops at the first character that is no digit, so "12 PING" gives 12. A
                // line without a leading number gives 0.
                const unsigned long seq = std::strtoul(line.c_str(), nullptr, 10);
                // BYE gets no answer; the link is simply closed.
                if (line.find(" BYE") != std::string::npos)
                    return;
                bool close = false;
                const std::string answer = Answer(seq, close);
                {
                    // Stored before sending, so a PC call that has received the answer finds this
                    // exchange recorded. The block ends the lock before send, so a slow send does
                    // not hold up LastExchange.
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_lastExchange = line + "\n-> " + answer;
                }
                ::send(pc, answer.data(), static_cast<int>(answer.size()), 0);
                // The flag is looked at after sending, so the PC still gets the bytes that precede
                // the end of the link.
                if (close)
                    return;
            }
        }
    }

    // Builds the whole answer as one string and sets close when the link must end after it. Of ten
    // equal draws, cases 0 to 4 take one each and the ordinary frame takes the other five.
    std::string Answer(unsigned long seq, bool& close)
    {
        // LINE and OK stand here twice, so each is drawn 2 times in 10 and the other entries once.
        // The index below is taken modulo 10 and must follow the number of entries.
        static const char* const kVerbs[] = {"PONG", "OK", "NO", "LINE", "MORE", "LINE", "OK", "X", "line", ""};
        std::string noise;
        // Adds up to three noise items. An older request exists only when seq is above 1; without
        // that condition the modulo by seq - 1 below would divide by zero for seq 1. For seq 5 it
        // gives a number from 1 to 4.
        for (int n = static_cast<int>(m_random() % 4); n > 0 && seq > 1; --n) {
            switch (m_random() % 3) {
            case 0: noise += "\n"; break;
            case 1: noise += "\r\n"; break;
            default: noise += std::to_string(m_random() % (seq - 1) + 1) + " OK\n"; break;
            }
        }
        // Drawn before the switch, also for the cases that drop it. Moving it into the default
        // case would change the answers a given seed produces.
        const std::string payload = RandomBytes(m_random, m_random() % 40);
        switch (m_random() % 10) {
        case 0: return noise + RandomBytes(m_random, m_random() % 100) + "\n";
        // The x characters alone number 65536 to 65635, before the SEQ and the verb are counted.
        case 1: return noise + std::to_string(seq) + " LINE " + std::string(65536 + m_random() % 100, 'x') + "\n";
        // For seq 7 the answer carries a number from 8 to 12, which the PC has not used yet.
        case 2: return noise + std::to_string(seq + 1 + m_random() % 5) + " OK\n";
        // A frame broken off inside its verb, with no LF: for seq 7 the PC reads "7 LI" and then
        // the end of the link.
        case 3: close = true; return noise + std::to_string(seq) + " LI";
        // The noise may be empty, and then the link ends without a single byte of answer.
        case 4: close = true; return noise;
        // A frame with the right SEQ. The space after the verb is left out half of the time, so
        // the verb and payload may run together, as in "7 OKabc".
        default:
            return noise + std::to_string(seq) + " " + kVerbs[m_random() % 10] + (m_random() % 2 ? " " : "") +
                   payload + "\n";
        }
    }

    // After construction it is used in Answer alone, on the serving thread, so it needs no lock.
    std::mt19937 m_random;
    mutable std::mutex m_mutex;
    std::string m_lastExchange;
    SOCKET m_listener = INVALID_SOCKET;
    // Atomic because the serving thread sets it and the destructor reads it on the test thread.
    std::atomic<SOCKET> m_conversation{INVALID_SOCKET};
    unsigned short m_port = 0;
    std::thread m_thread;
};

// Owns one BSTR and frees it at the end of its scope. SysFreeString accepts null, so an object
// that received nothing needs no special case.
class Bstr {
public:
    // The length is passed explicitly, so zero characters inside the text are kept; RandomText
    // produces them.
    explicit Bstr(const std::wstring& text) : m_text(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr() = default;
    ~Bstr() { ::SysFreeString(m_text); }
    BSTR Get() const { return m_text; }
    // For a default-constructed object: a string already held would be overwritten without being
    // freed.
    BSTR* Out() { return &m_text; }

private:
    BSTR m_text = nullptr;
};

std::wstring RandomText(std::mt19937& random, std::size_t length)
{
    // Must stay an array: the text has a zero character inside, and a length taken up to the first
    // zero would lose it and the lone surrogate 0xD800 behind it.
    static const wchar_t kAlphabet[] = L"abcXYZ019;\\\n\r\x0004 Жжё\x0000\xD800";
    std::wstring text;
    // The - 1 drops the terminating zero of the literal but keeps the one inside the alphabet.
    for (std::size_t i = 0; i < length; ++i)
        text += kAlphabet[random() % (sizeof(kAlphabet) / sizeof(wchar_t) - 1)];
    return text;
}

TEST(RandomInput, TelecomCallsAgainstARandomPeerAllReturn)
{
    const unsigned seed = RunSeed("link");
    std::mt19937 random(seed);
    // The peer has its own generator with the same seed. Sharing one would make the two threads
    // race for its numbers.
    RandomPeer peer(seed);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The class object is taken directly from the DLL beside the program, so the test does not
    // depend on what is registered on the machine.
    const HMODULE module = ::LoadLibraryW((ProgramFolder() + L"telecom.dll").c_str());
    ASSERT_TRUE(module);
    const auto getClassObject = reinterpret_cast<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    ASSERT_TRUE(SUCCEEDED(getClassObject(CLSID_TelecomX2, IID_IClassFactory, reinterpret_cast<void**>(&factory))));
    ITelecom* telecom = nullptr;
    factory->CreateInstance(nullptr, IID_ITelecom, reinterpret_cast<void**>(&telecom));
    factory->Release();
    ASSERT_TRUE(telecom);

    const Bstr port(peer.PortText());
    const int kCalls = SweepSize(10000, 2500);
    ULONGLONG slowest = 0;
    int successes = 0;
    for (int call = 0; call < kCalls; ++call) {
        // -1 is neither of the allowed results, so a call that leaves the variable untouched fails
        // the check below, except where OpenPort has already set it.
        long result = -1;
        // Calls 0, 12, 24 and so on open the port again, since a random ClosePort or a peer that
        // hangs up may have ended the link. The clock starts afterwards, so opening is not part of
        // the measured time.
        if (call % 12 == 0)
            telecom->OpenPort(port.Get(), &result);
        const ULONGLONG start = ::GetTickCount64();
        const unsigned kind = random() % 6;
        switch (kind) {
        case 0: telecom->WaitReady(200, &result); break;
        // The temporary Bstr lives until the end of the full statement, so the string stays valid
        // during the call.
        case 1: telecom->SendCommand(Bstr(RandomText(random, random() % 20)).Get(), &result); break;
        case 2: telecom->SendData(Bstr(RandomText(random, random() % 300)).Get(), &result); break;
        case 3: telecom->EndData(&result); break;
        case 4: {
            Bstr reply;
            telecom->Receive(reply.Out(), &result);
            break;
        }
        default: telecom->ClosePort(&result); break;
        }
        const ULONGLONG elapsed = ::GetTickCount64() - start;
        slowest = std::max(slowest, elapsed);
        ASSERT_TRUE(result == 0 || result == 1) << "call " << call << " gave " << result;
        // The hard limit for one call is 11 seconds. Calls of more than 5 seconds pass but are
        // printed with the last exchange, so their cause can be traced.
        ASSERT_LT(elapsed, 11000u) << "call " << call;
        if (elapsed > 5000)
            std::printf("slow call %d, kind %u (%llu ms): %s\n", call, kind, elapsed, testing::PrintToString(peer.LastExchange()).c_str());
        // The check above leaves only 0 or 1 here, so the sum is the number of successful calls.
        successes += result;
    }
    long result = 0;
    telecom->ClosePort(&result);
    // The object's code lives in the DLL, so it has to be released before FreeLibrary unloads the
    // module.
    telecom->Release();
    ::FreeLibrary(module);
    ::CoUninitialize();
    std::printf("link: %d calls, %d succeeded, slowest %llu ms\n", kCalls, successes, slowest);
}

// ---- command lines from the key alphabet and random words ----

std::wstring RandomCommandLine(std::mt19937& random, const std::vector<std::wstring>& words)
{
    // Joins 0 to 6 words with spaces; the result may be empty.
    std::wstring line;
    for (int n = static_cast<int>(random() % 7); n > 0; --n) {
        std::wstring word = words[random() % words.size()];
        // One word in five is replaced by 1 to 8 random characters.
        if (random() % 5 == 0)
            word = RandomText(random, 1 + random() % 8);
        // Applies to the listed words too: "\App\x.bin" from the updater's list becomes
        // "_App_x.bin". A zero character left in would end the command line early.
        for (wchar_t& c : word)
            if (c == L'\0' || c == L'\n' || c == L'\r' || c == L'\\' || c == 0xD800)
                c = L'_';
        line += (line.empty() ? L"" : L" ") + (random() % 4 == 0 ? Quote(word) : word);
    }
    return line;
}

// The code is unsigned, so the exit code of a crashed process, such as 0xC0000005 for an access
// violation, is a huge number and falls outside these ranges.
bool InDravlinkSet(DWORD code)
{
    return code <= 5 || (code >= 10 && code <= 69) || code == 100 || code == 105 || code == 150 ||
           (code >= 200 && code < 300);
}

bool InDravpushSet(DWORD code)
{
    // 6 and 12 to 19 are missing from the set, so a plain range check would accept too much.
    static const std::set<DWORD> kCodes = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 20};
    return kCodes.count(code) != 0;
}

TEST(RandomInput, CommandLinesEndWithADocumentedCode)
{
    const unsigned seed = RunSeed("command lines");
    std::mt19937 random(seed);
    ProgramFolderCopy program;
    program.CreateProject();
    program.SetPort(L"tcp:127.0.0.1:1");
    // /h and /? open the help window and are left out: no one would close it here.
    const std::vector<std::wstring> loaderWords = {
        L"/j", L"/n", L"/i", L"/c", L"/o", L"/e", L"/a", L"/d", L"/w", L"/q", L"/s", L"/f", L"/x", L"-r", L"-s",
        L"filter:", L"o=1", L"e=x", L"w=", L"b=4601", L"a", L"x.txt", L"журнал.txt", L"=", L"/J", L"/"};
    const std::vector<std::wstring> updaterWords = {L"/p", L"/u", L"/P", L"/U", L"tcp:127.0.0.1:1", L"COM300",
                                                    L"USB", L"x.bin", L"\\App\\x.bin", L"", L"/x", L"-"};
    const int kRuns = SweepSize(150, 40);
    std::map<DWORD, int> loaderCodes, updaterCodes;
    for (int run = 0; run < kRuns; ++run) {
        const std::wstring loaderKeys = RandomCommandLine(random, loaderWords);
        // The loader is not started with an empty line, while the updater below is run with one as
        // well.
        if (!loaderKeys.empty()) {
            const ProgramRun loader = RunProgram(program.Program(), loaderKeys, 60000);
            // EXPECT rather than ASSERT: a bad run is reported and the sweep goes on to the next
            // command lines.
            EXPECT_TRUE(loader.finished) << "dravlink.exe " << testing::PrintToString(loaderKeys);
            EXPECT_TRUE(InDravlinkSet(loader.exitCode)) << "dravlink.exe gave " << loader.exitCode;
            ++loaderCodes[loader.exitCode];
        }
        const std::wstring updaterKeys = RandomCommandLine(random, updaterWords);
        const ProgramRun updater = RunProgram(ProgramFolder() + L"dravpush_pc.exe", updaterKeys, 60000);
        EXPECT_TRUE(updater.finished);
        EXPECT_TRUE(InDravpushSet(updater.exitCode)) << "dravpush_pc.exe gave " << updater.exitCode;
        ++updaterCodes[updater.exitCode];
    }
    for (const auto& [name, codes] : {std::make_pair("dravlink.exe", loaderCodes), std::make_pair("dravpush_pc.exe", updaterCodes)}) {
        // Summed from the map because the loader may have fewer than kRuns runs: empty lines were
        // skipped.
        int runs = 0;
        std::string counts;
        for (const auto& [code, count] : codes) {
            runs += count;
            counts += " " + std::to_string(code) + ":" + std::to_string(count);
        }
        std::printf("command lines: %d of %s, exit code:count%s\n", runs, name, counts.c_str());
    }
}

// ---- terminal paths for the simulator's update program ----

bool InsideFolder(const std::wstring& folder, const std::wstring& path)
{
    // A path already in its normal form fits exactly with its terminating zero: "C:\state\a" has
    // 10 characters and gets room for 11. If the full form is longer, the call returns the size it
    // needs and the check below rejects the path.
    std::wstring full(path.size() + 1, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length == 0 || length >= full.size())
        return false;
    const std::wstring normal = full.substr(0, length);
    // The backslash in the comparison keeps "C:\state2\x" out of "C:\state", and the size check
    // asks for at least one character after it. The last condition rejects a path Windows would
    // rewrite: "C:\state\a." becomes "C:\state\a".
    return normal.size() > folder.size() + 1 && normal.compare(0, folder.size() + 1, folder + L"\\") == 0 &&
           normal == path;
}

TEST(RandomInput, TerminalPathsStayInTheStateFolder)
{
    // Must be in normal form without a closing backslash, because InsideFolder adds one. The check
    // works on the text of the path, so the folder need not exist.
    const std::wstring folder = L"C:\\state";
    const std::wstring fixed[] = {L"..\\x", L"\\Application\\..\\..\\x", L"C:\\x", L"\\\\server\\share\\x",
                                  L"CON", L"\\NUL", L"\\a\\nul.txt", L"\\com1", L"\\a:b", L"\\a.", L"\\a ",
                                  L"\\a\\\\b", L"/x/../y", std::wstring(40000, L'a'), L"\\" + std::wstring(300, L'b'),
                                  L"\\\\?\\C:\\x", L"\\a*b", L"\\a\x0001"};
    for (const std::wstring& path : fixed) {
        const std::wstring kept = StatePathOfTerminalFile(folder, path);
        // An empty result counts as a refusal; anything else has to lie in the folder. The message
        // is cut to 80 characters because one of the paths has 40000.
        EXPECT_TRUE(kept.empty() || InsideFolder(folder, kept)) << testing::PrintToString(path.substr(0, 80));
    }
    const unsigned seed = RunSeed("terminal paths");
    std::mt19937 random(seed);
    // Six characters per row leave room for five and a zero, so a longer piece needs a wider
    // array.
    static const wchar_t kPieces[][6] = {L"\\", L"/", L"..", L".", L"a", L"CON", L"nul", L"C:", L":", L" ",
                                         L"COM1", L"*", L"?", L"Ж", L"\\\\", L"x.db", L"LPT9", L"~1"};
    constexpr int kPaths = 20000;
    for (int n = 0; n < kPaths; ++n) {
        std::wstring path;
        // Joins 1 to 8 pieces without separators, so "\", "..", "\" and "CON" make "\..\CON",
        // while "CON" and "x.db" make the plain name "CONx.db".
        for (int parts = 1 + static_cast<int>(random() % 8); parts > 0; --parts)
            path += kPieces[random() % (sizeof(kPieces) / sizeof(kPieces[0]))];
        const std::wstring kept = StatePathOfTerminalFile(folder, path);
        ASSERT_TRUE(kept.empty() || InsideFolder(folder, kept)) << testing::PrintToString(path) << " -> "
                                                                << testing::PrintToString(kept);
    }
    std::printf("terminal paths: %zu fixed, %d random\n", sizeof(fixed) / sizeof(fixed[0]), kPaths);
}

}  // namespace

// ---- directory files of random bytes and random lines through the upload ----

namespace directory_files {

// The records each directory block carried, joined: a block runs from its command
// ("111", "121", ...) to the end of data.
std::vector<std::wstring> ReceivedBlocks(const std::vector<std::wstring>& calls)
{
    // regex_match compares the whole call, so "SendCommand 1A1" opens a block and "SendCommand
    // 1111" does not.
    static const std::wregex kDirectoryCommand(L"SendCommand 1[0-9A-F]1");
    std::vector<std::wstring> blocks;
    bool open = false;
    for (const std::wstring& call : calls) {
        if (std::regex_match(call, kDirectoryCommand)) {
            // The block is added before any data is seen, so an empty directory leaves an empty
            // string and the later blocks keep their places.
            blocks.emplace_back();
            open = true;
        } else if (call == L"EndData") {
            // Data sent after this belongs to no directory and is skipped until the next directory
            // command.
            open = false;
        } else if (open && call.rfind(L"SendData ", 0) == 0) {
            // 9 is the length of "SendData " with its space.
            blocks.back() += call.substr(9);
        }
    }
    return blocks;
}

// What the terminal must receive of a file, all records joined: its text in the ANSI
// code page without line feeds (a Ctrl-Z is a character like any other).
std::wstring ExpectedText(const std::string& bytes)
{
    // One wide character per byte is enough room, since the conversion never gives more characters
    // than it reads bytes. For an empty file the call returns 0 and the text stays empty.
    std::wstring text(bytes.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                                             static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length));
    std::wstring joined;
    // Drops each LF and a CR directly before it, but keeps any other CR: "a\r\r\nb" becomes
    // "a\rb".
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != L'\n' && !(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
            joined += text[i];
    return joined;
}

std::string RandomFile(std::mt19937& random)
{
    static const char* const kLines[] = {"", ";;;;", "1;Приёмка;1;2001", "\x1A", "\x98\x98", "\r", ";", "Ж;ж"};
    std::string file;
    // 0 to 11 lines, so an empty file is among the inputs.
    for (int lines = static_cast<int>(random() % 12); lines > 0; --lines) {
        switch (random() % 4) {
        case 0: file += RandomBytes(random, random() % 60); break;
        // A line of one repeated letter, up to 3000 characters long.
        case 1: file += std::string(1 + random() % 3000, static_cast<char>('A' + random() % 26)); break;
        default: file += kLines[random() % (sizeof(kLines) / sizeof(kLines[0]))]; break;
        }
        // Two line ends in three are CR LF and the rest a bare LF, so one file can mix both.
        file += random() % 3 ? "\r\n" : "\n";
    }
    return file;
}

TEST(RandomDirectoryFiles, ReachTheTerminalWholeAndStayOnDisk)
{
    const unsigned seed = RunSeed("directory files");
    std::mt19937 random(seed);
    const std::pair<DirectoryKind, std::wstring ProjectFiles::*> kDirectories[] = {
        {DirectoryKind::Operations, &ProjectFiles::operationsPath},
        {DirectoryKind::Employees, &ProjectFiles::employeesPath},
        {DirectoryKind::Wares, &ProjectFiles::waresPath},
        {DirectoryKind::DocumentPlan, &ProjectFiles::documentPlanPath},
    };
    constexpr int kUploads = 150;
    for (int n = 0; n < kUploads; ++n) {
        TempFolder folder;
        const ProjectFiles project = exchange_tests::FilesIn(folder);
        MessageBoxRecorder messages;
        FakeTelecom fake;
        ScopedTelecomFactory factory(fake);
        fake.RepliesAfter(L"SendCommand 003", {L"SYNC"});
        CDirectoryUpload upload;
        upload.SetObserver(testing_support::ShownMessages());
        upload.SetPause([](unsigned long) {});
        std::vector<std::string> files;
        for (const auto& [kind, path] : kDirectories) {
            files.push_back(RandomFile(random));
            WriteFileBytes(project.*path, files.back());
            upload.Select(kind);
        }
        ASSERT_EQ(upload.UploadDirectories(L"COM1", project), kExchangeSuccess) << "upload " << n;
        const std::vector<std::wstring> received = ReceivedBlocks(fake.Calls());
        for (std::size_t i = 0; i < files.size(); ++i) {
            ASSERT_EQ(ReadFileBytes(project.*kDirectories[i].second), files[i]) << "upload " << n;
            ASSERT_LT(i, received.size());
            const std::wstring expected = ExpectedText(files[i]);
            const auto differ = std::mismatch(received[i].begin(), received[i].end(), expected.begin(), expected.end());
            const std::size_t at = static_cast<std::size_t>(differ.first - received[i].begin());
            ASSERT_EQ(received[i], expected) << "upload " << n << ", directory " << i << ": from character " << at
                                             << " received " << testing::PrintToString(received[i].substr(at, 20))
                                             << ", expected " << testing::PrintToString(expected.substr(at, 20));
        }
    }
    std::printf("directory files: %d uploads of %zu random files each\n", kUploads,
                sizeof(kDirectories) / sizeof(kDirectories[0]));
}

}  // namespace directory_files

// ---- damaged project, settings and template files on the command line ----

namespace damaged_files {

// A damaged project, settings file or template: the run ends with a documented code and
// the damaged file is never written.
TEST(RandomInput, DamagedProjectSettingsAndTemplateFilesAreLeftAsTheyAre)
{
    const unsigned seed = RunSeed("damaged files");
    std::mt19937 random(seed);
    ProgramFolderCopy program;
    const std::wstring project = program.CreateProject();
    program.SetPort(L"tcp:127.0.0.1:1");
    struct Target {
        std::wstring path;
        std::string good;
    };
    // The good bytes are read before the first run and serve as the source for each later restore.
    const Target projectFile{project, ReadFileBytes(project)};
    const Target settingsFile{program.File(L"dravlink.ini"), ReadFileBytes(program.File(L"dravlink.ini"))};
    const Target templateFile{program.File(L"KorvanetFMT.db"), ReadFileBytes(program.File(L"KorvanetFMT.db"))};
    // Half of the runs damage the project, a quarter each the settings and the template.
    const Target* const kTargets[] = {&projectFile, &projectFile, &settingsFile, &templateFile};
    const int kRuns = SweepSize(100, 30);
    std::map<DWORD, int> codes;
    for (int run = 0; run < kRuns; ++run) {
        // Must be a reference: the loop below finds the damaged file by its address, and a copy
        // would match none of the three.
        const Target& damaged = *kTargets[run % 4];
        // All three files are written again before each run, so neither earlier damage nor a
        // change made by the program carries over.
        for (const Target* target : {&projectFile, &settingsFile, &templateFile})
            WriteFileBytes(target->path, target == &damaged ? Damage(random, target->good) : target->good);
        // Read back from disk, because the result of Damage goes straight into the file and is not
        // kept.
        const std::string before = ReadFileBytes(damaged.path);
        const ProgramRun result = RunProgram(program.Program(), L"/x /o ops.ux3 /c", 60000);
        ASSERT_TRUE(result.finished) << "run " << run;
        EXPECT_TRUE(InDravlinkSet(result.exitCode)) << "run " << run << " gave " << result.exitCode;
        EXPECT_EQ(ReadFileBytes(damaged.path), before) << "run " << run << " wrote to the damaged file";
        ++codes[result.exitCode];
    }
    std::string counts;
    for (const auto& [code, count] : codes)
        counts += " " + std::to_string(code) + ":" + std::to_string(count);
    std::printf("damaged files: %d runs (half a project, a quarter each settings and template), exit code:count%s\n",
                kRuns, counts.c_str());
}

}  // namespace damaged_files
