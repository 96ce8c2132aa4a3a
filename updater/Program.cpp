/*
 * Answers a usage request, parses the command line, then passes the commands to one update run and
 * turns its code into a closing line. The link is made only after parsing succeeds, so a wrong
 * command line never creates the component.
 */
#include "updater/Program.h"

#include "updater/CommandLine.h"
#include "updater/Link.h"
#include "updater/UpdateRun.h"

namespace updater {

namespace {

void PrintParametersError(const std::vector<std::wstring>& args, IOutput& out)
{
    out.Write(L"Paramaters error!\n");
    for (size_t i = 0; i < args.size(); ++i)
        out.Write(std::to_wstring(i) + L": " + args[i] + L"\n");
    out.Write(L"\n");
}

}  // namespace

int RunProgram(const std::vector<std::wstring>& args, const TelecomFactory& createTelecom, IOutput& out,
               IClock& clock)
{
    out.Write(L"starting\r\n");
    // The size test must come first, because args[1] exists only from two entries on.
    if (args.size() < 2 || args[1] == L"/?") {
        out.Write(L"Usage: /p port /u fullpath_pc fullpath_mobile\n");
        return kUpdateOk;
    }
    std::vector<Command> commands;
    if (!ParseCommandLine(args, out, commands)) {
        PrintParametersError(args, out);
        return kCommandLineError;
    }

    // The link outlives the temporary run that refers to it and closes an open port on return.
    CLink link(createTelecom());
    const int code = CUpdateRun(link, out, clock).Run(std::move(commands));
    if (code == kUpdateOk)
        out.Write(L"Update successfull!\n");
    else
        out.Write(L"Error update! Code: " + std::to_wstring(code) + L"\n");
    return code;
}

}  // namespace updater
