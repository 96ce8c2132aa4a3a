// The journal file name made from a device id and the hand-added ports of the settings.
#include "fleet/FleetPorts.h"
#include "fleet/JournalFileName.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(JournalFileName, DeviceIdIsMadeSafeAsAFileNameInTheDataFolder)
{
    // Dots pass unchanged, while separators and the other characters Windows forbids become one
    // underscore each. The explicit length 7 keeps the embedded NUL and the "d" behind it, so the
    // NUL is tested too; an empty id still gives a name.
    const struct {
        std::wstring deviceId;
        std::wstring name;
    } cases[] = {
        {L"00000001", L"journal_00000001.txt"},
        {L"T-100 №5", L"journal_T-100 №5.txt"},
        {L"..\\..\\Windows\\x", L"journal_.._.._Windows_x.txt"},
        {L"C:/dev/a*b?c\"d<e>f|g", L"journal_C__dev_a_b_c_d_e_f_g.txt"},
        {std::wstring(L"a\tb\nc\0d", 7), L"journal_a_b_c_d.txt"},
        {L"", L"journal_.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JournalFileName(c.deviceId), c.name);
}

// Spaces around a port are trimmed and empty pieces dropped, so "; COM3 ;;" yields just COM3.
// Joining adds no spaces and no closing semicolon.
TEST(FleetPorts, SettingTextSplitsAtSemicolonsAndJoinsBack)
{
    EXPECT_THAT(ParseFleetPorts(L""), IsEmpty());
    EXPECT_THAT(ParseFleetPorts(L";; ;"), IsEmpty());
    EXPECT_THAT(ParseFleetPorts(L"tcp:127.0.0.1:7447; COM3 ;;tcp:scanner-2:7447"),
                ElementsAre(L"tcp:127.0.0.1:7447", L"COM3", L"tcp:scanner-2:7447"));
    const std::vector<std::wstring> ports = {L"tcp:10.0.0.5:7447", L"COM12"};
    EXPECT_EQ(JoinFleetPorts(ports), L"tcp:10.0.0.5:7447;COM12");
    EXPECT_EQ(ParseFleetPorts(JoinFleetPorts(ports)), ports);
}

}  // namespace
