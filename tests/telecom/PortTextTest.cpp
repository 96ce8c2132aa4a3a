#include "contract/PortText.h"

#include <gtest/gtest.h>

namespace {

struct PortCase {
    const wchar_t* text;
    PortTarget::Kind kind;
    const wchar_t* device;
    const wchar_t* host;
    const wchar_t* port;
};

class PortTextTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortTextTest, SelectsTheTransport)
{
    const PortCase& c = GetParam();
    const PortTarget target = ParsePortText(c.text);
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.device, c.device);
    EXPECT_EQ(target.host, c.host);
    EXPECT_EQ(target.port, c.port);
}

using Kind = PortTarget::Kind;

INSTANTIATE_TEST_SUITE_P(
    Texts, PortTextTest,
    ::testing::Values(PortCase{L"COM1", Kind::Serial, L"\\\\.\\COM1", L"", L""},
                      PortCase{L"com12", Kind::Serial, L"\\\\.\\com12", L"", L""},
                      PortCase{L"COM256", Kind::Serial, L"\\\\.\\COM256", L"", L""},
                      PortCase{L"\\\\.\\WCEUSBSH001", Kind::Serial, L"\\\\.\\WCEUSBSH001", L"", L""},
                      PortCase{L"\\\\.\\COM12", Kind::Serial, L"\\\\.\\COM12", L"", L""},
                      PortCase{L"tcp:127.0.0.1:7447", Kind::Tcp, L"", L"127.0.0.1", L"7447"},
                      PortCase{L"TCP:localhost:1", Kind::Tcp, L"", L"localhost", L"1"},
                      PortCase{L"tcp:[::1]:65535", Kind::Tcp, L"", L"::1", L"65535"},
                      // The terminal's USB link, by the names the operator picks it under.
                      PortCase{L"USB", Kind::Serial, L"\\\\.\\WCEUSBSH001", L"", L""},
                      PortCase{L"usb", Kind::Serial, L"\\\\.\\WCEUSBSH001", L"", L""},
                      PortCase{L"ActiveSync", Kind::Serial, L"\\\\.\\WCEUSBSH001", L"", L""},
                      PortCase{L"ACTIVESYNC", Kind::Serial, L"\\\\.\\WCEUSBSH001", L"", L""},
                      PortCase{L"USB2", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"ActiveSync:", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"Bluetooth", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"COM0", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"COM257", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"COM01", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"COM", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"COM1x", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"\\\\.\\", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"tcp:127.0.0.1", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"tcp::7447", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"tcp:host:0", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"tcp:host:65536", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"tcp:host:7x", Kind::Unsupported, L"", L"", L""},
                      PortCase{L"tcp:host:", Kind::Unsupported, L"", L"", L""}));

}  // namespace
