// dravpush_pc: copies files from the PC onto the terminal through the Telecom component.
#include "client/TelecomClient.h"
#include "contract/ITelecom.h"
#include "updater/Clock.h"
#include "updater/Output.h"
#include "updater/Program.h"
#include "util/DllSearch.h"
#include "util/Handle.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

ITelecom* CreateRegisteredTelecom()
{
    ITelecom* telecom = nullptr;
    CTelecomClient::CreateInstance(kTelecomProgId, &telecom);
    return telecom;
}

// Keeps a console window open until the user presses Enter; a closed standard input
// or one at its end returns at once, so scripts never hang.
void WaitForOneCharacter()
{
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE)
        return;
    char character = 0;
    DWORD read = 0;
    ::ReadFile(in, &character, 1, &read, nullptr);
}

int Run(int argc, wchar_t** argv)
{
    const util::CComApartment com;
    updater::CStdOutput out;
    updater::CSystemClock clock;
    return updater::RunProgram(std::vector<std::wstring>(argv, argv + argc), CreateRegisteredTelecom, out, clock);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    util::RestrictDllSearch();
    const int code = Run(argc, argv);
    if (code != 0)
        WaitForOneCharacter();
    return code;
}
