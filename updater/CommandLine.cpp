#include "updater/CommandLine.h"

#include "updater/Text.h"
#include "contract/PortText.h"

#include <algorithm>

namespace updater {

std::wstring ConvertPort(const std::wstring& value)
{
    if (StartsWithNoCase(value, L"COM"))
        return kDevicePrefix + value;
    if (StartsWithNoCase(value, kUsbPortText))
        return kUsbDevice;
    return value;
}

// Adds to the list without clearing it, so after an error the commands read before it are still
// there.
bool ParseCommandLine(const std::vector<std::wstring>& args, IOutput& out, std::vector<Command>& commands)
{
    for (size_t i = 1; i < args.size(); ++i) {
        const std::wstring& key = args[i];
        if (EqualsNoCase(key, L"/p")) {
            if (i + 1 >= args.size())
                return false;
            const std::wstring port = ConvertPort(args[++i]);
            commands.push_back({Command::Kind::SetPort, L"SETPORT;" + port, port, {}});
        } else if (EqualsNoCase(key, L"/u")) {
            // Both paths must follow: with /u at index 1 at least four arguments are needed.
            if (i + 2 >= args.size()) {
                out.Write(L"key /u: parsing error\n");
                return false;
            }
            const std::wstring& pcPath = args[i + 1];
            const std::wstring& terminalPath = args[i + 2];
            commands.push_back(
                {Command::Kind::Update, L"UPDATE;" + pcPath + L";" + terminalPath, pcPath, terminalPath});
            i += 2;
        } else {
            out.Write(L"Unknown key: " + key + L"\n");
            return false;
        }
    }
    return true;
}

// Further SETPORT commands stay in the list.
std::wstring TakePort(std::vector<Command>& commands)
{
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [](const Command& command) { return command.kind == Command::Kind::SetPort; });
    if (found == commands.end())
        return {};
    // Copied before the erase destroys the command.
    std::wstring port = found->value;
    commands.erase(found);
    return port;
}

}  // namespace updater
