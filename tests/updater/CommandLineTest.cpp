/*
 * Checks the updater's pure text functions with tables of input and expected result, without a
 * terminal or a process. The command line is turned into a list of commands, port values are
 * converted on the way, and TakePort then removes the port to connect to from that list. Parser
 * messages go to a captured output, so their exact text can be compared. The remaining tests cover
 * splitting an answer at a separator and deciding from a version text whether it is below 4.3.
 */
#include "updater/CommandLine.h"
#include "updater/Text.h"
#include "updater/UpdateRun.h"

#include "UpdaterFakes.h"

#include <gtest/gtest.h>

namespace {

using updater::Command;

// The COM and USB prefixes are recognised in any case. COM keeps its spelling behind the prefix,
// USB is replaced as a whole together with anything after it, and other text passes unchanged,
// even "CO", which is shorter than a prefix.
TEST(PortConversion, SerialPortsGetTheDevicePrefixAndUsbBecomesTheUsbDevice)
{
    const struct {
        const wchar_t* value;
        const wchar_t* port;
    } cases[] = {
        {L"COM1", L"\\\\.\\COM1"},
        {L"com12", L"\\\\.\\com12"},
        {L"CoM3", L"\\\\.\\CoM3"},
        {L"USB", L"\\\\.\\WCEUSBSH001"},
        {L"usb", L"\\\\.\\WCEUSBSH001"},
        {L"Usb2", L"\\\\.\\WCEUSBSH001"},
        {L"ActiveSync", L"ActiveSync"},
        {L"tcp:127.0.0.1:7447", L"tcp:127.0.0.1:7447"},
        {L"CO", L"CO"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updater::ConvertPort(c.value), c.port) << c.value;
}

// Reduces the commands to their texts so that a whole list can be compared at once.
std::vector<std::wstring> Texts(const std::vector<Command>& commands)
{
    std::vector<std::wstring> texts;
    for (const Command& command : commands)
        texts.push_back(command.text);
    return texts;
}

TEST(CommandList, KeysInAnyCaseAndOrderBuildTheListInKeyOrder)
{
    // The first element is the program's own name and is not read as a key.
    const std::vector<std::wstring> args = {L"dravpush_pc.exe", L"/U",     L"C:\\a.db", L"\\T\\a.db", L"/P",
                                            L"usb",             L"/u",     L"C:\\b;c",  L"\\T\\b",    L"/p",
                                            L"COM2"};
    CCapturedOutput out;
    std::vector<Command> commands;
    ASSERT_TRUE(updater::ParseCommandLine(args, out, commands));
    EXPECT_EQ(Texts(commands), (std::vector<std::wstring>{L"UPDATE;C:\\a.db;\\T\\a.db", L"SETPORT;\\\\.\\WCEUSBSH001",
                                                          L"UPDATE;C:\\b;c;\\T\\b", L"SETPORT;\\\\.\\COM2"}));
    // A PC path holding ';' stays whole.
    EXPECT_EQ(commands[2].value, L"C:\\b;c");
    EXPECT_EQ(commands[2].terminalPath, L"\\T\\b");
    EXPECT_EQ(out.text, L"");

    // The first port is taken out of the list and returned; the second SETPORT stays at its place.
    EXPECT_EQ(updater::TakePort(commands), L"\\\\.\\WCEUSBSH001");
    EXPECT_EQ(Texts(commands),
              (std::vector<std::wstring>{L"UPDATE;C:\\a.db;\\T\\a.db", L"UPDATE;C:\\b;c;\\T\\b", L"SETPORT;\\\\.\\COM2"}));
}

// The list is left as it was when there is no port to take.
TEST(CommandList, WithoutPortKeyThePortIsEmpty)
{
    std::vector<Command> commands = {{Command::Kind::Update, L"UPDATE;a;b", L"a", L"b"}};
    EXPECT_EQ(updater::TakePort(commands), L"");
    EXPECT_EQ(commands.size(), 1u);
}

// A /p without a value fails without printing, while a /u lacking one of its two values names
// itself. A good /p before the faulty key does not save the line.
TEST(CommandList, ErrorsPrintTheKeysOwnText)
{
    const struct {
        std::vector<std::wstring> args;
        const wchar_t* printed;
    } cases[] = {
        {{L"x.exe", L"/p"}, L""},
        {{L"x.exe", L"/p", L"COM1", L"/u", L"a"}, L"key /u: parsing error\n"},
        {{L"x.exe", L"/u"}, L"key /u: parsing error\n"},
        {{L"x.exe", L"/x", L"/p", L"COM1"}, L"Unknown key: /x\n"},
        {{L"x.exe", L"COM1"}, L"Unknown key: COM1\n"},
        {{L"x.exe", L"-p", L"COM1"}, L"Unknown key: -p\n"},
    };
    for (const auto& c : cases) {
        CCapturedOutput out;
        std::vector<Command> commands;
        EXPECT_FALSE(updater::ParseCommandLine(c.args, out, commands)) << c.args[1];
        EXPECT_EQ(out.text, c.printed) << c.args[1];
    }
}

// A separator at the end yields an empty last piece, so ";" gives two, but an empty text gives
// none.
TEST(Split, KeepsTheRestAfterTheLastSeparator)
{
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {L"Pelvor;4.3.5.0", {L"Pelvor", L"4.3.5.0"}},
        {L"a;b;", {L"a", L"b", L""}},
        {L";", {L"", L""}},
        {L"DRAVPUSH_MOB", {L"DRAVPUSH_MOB"}},
        {L"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updater::Split(c.text, L';'), c.pieces) << c.text;
}

// The fields compare as numbers, so 4.10 is above 4.3. Digits count up to the first other
// character, as in "3a", and a missing or unreadable field is 0, which puts "4" and "x.y" below.
TEST(PelvorVersion, MajorAndMinorComeFromTheFirstTwoDottedFields)
{
    const struct {
        const wchar_t* version;
        bool below;
    } cases[] = {
        {L"4.3.5.0", false}, {L"4.3", false},   {L"4.10.1", false}, {L"5.0", false},  {L"10", false},
        {L"4.3a.1", false},  {L"4.2.9.0", true}, {L"4.2", true},    {L"3.9.9", true}, {L"4", true},
        {L"", true},         {L"x.y", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updater::IsBelowSwitchVersion(c.version), c.below) << c.version;
}

}  // namespace
