/*
 * Turns the command line into an Options structure, taking the arguments as pairs of an option and
 * its value. The address and the numbers are checked as they are met, and the first bad pair ends
 * the parse with a message, leaving the options before it already stored. What must be present is
 * checked after the last pair, so the order of the options does not matter.
 */
#include "Options.h"

#include "LinkFrame.h"
#include "Utf8.h"

const char kUsage[] = "usage: termsim --listen tcp:HOST:PORT --state DIR [--scenario FILE] [--transcript FILE]\n"
                      "               [--protocol 1|2|3] [--reply-delay-ms N] [--cradle FILE]\n";

namespace {

bool ParseListen(const std::wstring& text, Options& options)
{
    if (text.compare(0, 4, L"tcp:") != 0)
        return false;
    const std::wstring address = text.substr(4);
    // The last colon splits host from port, since an IPv6 host has colons of its own: "[::1]:5000"
    // gives port "5000" and host "[::1]", which loses its brackets below.
    const std::size_t colon = address.rfind(L':');
    if (colon == std::wstring::npos || colon == 0)
        return false;
    const std::wstring port = address.substr(colon + 1);
    // At most five digits reach stoul, so it cannot overflow before the range check: "70000" is
    // converted and then refused.
    if (port.empty() || port.size() > 5 || port.find_first_not_of(L"0123456789") != std::wstring::npos ||
        std::stoul(port) > 65535)
        return false;
    std::wstring host = address.substr(0, colon);
    if (host.size() > 2 && host.front() == L'[' && host.back() == L']')
        host = host.substr(1, host.size() - 2);
    options.host = ToUtf8(host);
    options.port = ToUtf8(port);
    return true;
}

// A decimal number up to max.
bool ParseNumber(const std::wstring& text, unsigned long max, unsigned long& number)
{
    // Nine digits stay below 4294967296, so the value fits a 32-bit unsigned long.
    if (text.empty() || text.size() > 9 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    number = std::stoul(text);
    return number <= max;
}

}  // namespace

bool ParseOptions(int argc, wchar_t** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring key = argv[i];
        if (i + 1 >= argc) {
            error = "missing value after " + ToUtf8(key);
            return false;
        }
        const std::wstring value = argv[++i];
        if (key == L"--listen") {
            if (!ParseListen(value, options)) {
                error = "bad --listen value " + ToUtf8(value) + " (expected tcp:HOST:PORT)";
                return false;
            }
        } else if (key == L"--state") {
            options.stateFolder = value;
        } else if (key == L"--scenario") {
            options.scenarioFile = value;
        } else if (key == L"--transcript") {
            options.transcriptFile = value;
        } else if (key == L"--cradle") {
            options.cradleFile = value;
        } else if (key == L"--protocol") {
            unsigned long protocol = 0;
            // ParseNumber checks only the upper end, so 0 is refused here.
            if (!ParseNumber(value, kHighestProtocolVersion, protocol) || protocol < 1) {
                error = "bad --protocol value " + ToUtf8(value) + " (expected 1, 2 or 3)";
                return false;
            }
            options.protocol = static_cast<int>(protocol);
        } else if (key == L"--reply-delay-ms") {
            if (!ParseNumber(value, 60000, options.replyDelayMs)) {
                error = "bad --reply-delay-ms value " + ToUtf8(value) + " (expected 0 to 60000)";
                return false;
            }
        } else {
            error = "unknown option " + ToUtf8(key);
            return false;
        }
    }
    // ParseListen sets host and port together, so a host implies a port.
    if (options.host.empty() || options.stateFolder.empty()) {
        error = "--listen and --state are required";
        return false;
    }
    return true;
}
