#include "ProgramFolderCopy.h"
#include "util/CodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace testing_support;

std::string Cp1251(const std::wstring& text)
{
    return util::ToCodePage(text, 1251);
}

// Anything after the program name selects the command-line run, which shows no window:
// these tests run without a display and on a desktop (app_tests_desktop), where a box
// would wait for a person.
TEST(Startup, CommandLineRunWithAProjectEndsWithTheResultCodeAndItsReport)
{
    ProgramFolderCopy folder;
    folder.CreateProject();
    const ProgramRun run = RunProgram(folder.Program(), L"/x", 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(folder.File(L"files\\errors.txt")), "0;\xCD\xE5\xF2 \xEE\xF8\xE8\xE1\xEE\xEA;\r\n");
}

TEST(Startup, CommandLineRunWithoutAConfigurationGives150AndReadsNoKey)
{
    ProgramFolderCopy folder;
    const ProgramRun run = RunProgram(folder.Program(), L"/x", 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 150u);
    EXPECT_EQ(::GetFileAttributesW(folder.File(L"files\\errors.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A caller that starts several runs at once learns a run's result only from its report,
// and nobody is there to close a box: each failure of the start-up load ends the run by
// itself with 150, the report carries what the box would have said, and no key runs.
TEST(Startup, AConfigurationThatDoesNotLoadEndsWith150AndAReportWithTheTextOfTheBoxNotShown)
{
    struct Case {
        const char* name;
        void (*spoil)(const ProgramFolderCopy& folder);
        std::wstring diagnostic;  // "%s": the project's path
    };
    const Case cases[] = {
        {"project missing", [](const ProgramFolderCopy& folder) { folder.SetConfig(folder.File(L"missing.kvc")); },
         L"Ошибка! Не удалось загрузить конфигурацию! Файл не найден: %s"},
        {"project not a database",
         [](const ProgramFolderCopy& folder) {
             WriteFileBytes(folder.CreateProject(), std::string(4096, 'x'));
         },
         L"Function: Exec(prepare): PRAGMA synchronous = FULL; ErrCode: 26 Message: file is not a database"},
        {"template missing",
         [](const ProgramFolderCopy& folder) {
             folder.CreateProject();
             ::DeleteFileW(folder.File(L"KorvanetFMT.db").c_str());
         },
         L"Не найден необходимый файл KorvanetFMT.db! Будет произведен выход из приложения!"},
        // Windows would show a system box for the image it cannot load.
        {"SQLite library damaged",
         [](const ProgramFolderCopy& folder) {
             folder.CreateProject();
             WriteFileBytes(folder.File(L"sqlite_dll.dll"), "MZ" + std::string(4094, 'x'));
         },
         L"SQLite: Неудачная инициализация библиотеки! Приложение будет закрыто!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolderCopy folder;
        c.spoil(folder);
        const std::wstring project = settings::ReadText(folder.File(L"dravlink.ini"), settings::kConfig, L"");
        std::wstring diagnostic = c.diagnostic;
        if (diagnostic.find(L"%s") != std::wstring::npos)
            diagnostic.replace(diagnostic.find(L"%s"), 2, project);

        const ProgramRun run = RunProgram(folder.Program(), L"/j /o /x /x rep.txt /i", 60000);

        ASSERT_TRUE(run.finished) << "still running: a box waits";
        EXPECT_EQ(run.exitCode, 150u);
        EXPECT_EQ(ReadFileBytes(folder.DataFile(L"rep.txt")),
                  Cp1251(L"150;Ошибка открытия/чтения конфигурации;" + diagnostic + L"\r\n"));
        for (const wchar_t* unread : {L"journal.txt", L"id_term.txt", L"errors.txt"})
            EXPECT_EQ(::GetFileAttributesW(folder.DataFile(unread).c_str()), INVALID_FILE_ATTRIBUTES) << unread;
    }
}

// The help box is the one box of a command-line run: a person asked for it.
TEST(Startup, TheHelpBoxWaitsOnADesktopUntilItIsClosed)
{
    if (!::GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
        GTEST_SKIP() << "no desktop";
    ProgramFolderCopy folder;
    folder.CreateProject();
    HANDLE helpClosed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread closer([helpClosed] {
        for (int i = 0; i < 3000; ++i) {
            if (HWND box = ::FindWindowW(L"#32770", L"Справка по параметрам командной строки")) {
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                ::SetEvent(helpClosed);
                return;
            }
            ::Sleep(20);
        }
    });
    const ProgramRun run = RunProgram(folder.Program(), L"/x /h", 90000);
    closer.join();
    EXPECT_EQ(::WaitForSingleObject(helpClosed, 0), WAIT_OBJECT_0) << "no help box was shown";
    ::CloseHandle(helpClosed);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(folder.DataFile(L"errors.txt")), Cp1251(L"0;Нет ошибок;\r\n"));
}

// The project path is stored as the loader stores it when a project is opened, into the
// settings file of an earlier version (ANSI), and the next start finds the project by it.
TEST(Startup, AProjectPathOutsideTheAnsiCodePageIsFoundAgainAfterARestart)
{
    ProgramFolderCopy folder;
    WriteFileBytes(folder.File(L"dravlink.ini"), "[dravlink.exe]\r\nport=COM7\r\nOverwriteJournal=0\r\n");
    const std::wstring projectFolder = folder.File(L"Склад Müller 東京");
    ASSERT_TRUE(::CreateDirectoryW(projectFolder.c_str(), nullptr));
    folder.CreateProject(projectFolder + L"\\shop.kvc");

    const ProgramRun run = RunProgram(folder.Program(), L"/x", 60000);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(projectFolder + L"\\files\\errors.txt"), "0;\xCD\xE5\xF2 \xEE\xF8\xE8\xE1\xEE\xEA;\r\n");
    EXPECT_EQ(settings::ReadText(folder.File(L"dravlink.ini"), settings::kPort, L""), L"COM7");
    EXPECT_EQ(settings::ReadInt(folder.File(L"dravlink.ini"), settings::kOverwriteJournal, 1), 0);
}

// Only an existing project file alone opens the window: any other single argument is a
// key or a stray argument of a command-line run as before (105), which changes no setting.
TEST(Startup, ASingleArgumentThatIsNoExistingProjectFileIsAnUnknownKey)
{
    ProgramFolderCopy folder;
    const std::wstring project = folder.CreateProject();
    ASSERT_TRUE(::CreateDirectoryW(folder.File(L"folder.kvc").c_str(), nullptr));
    WriteFileBytes(folder.File(L"notes.txt"), "notes\r\n");
    for (const std::wstring& argument : {folder.File(L"missing.kvc"), folder.File(L"folder.kvc"),
                                         folder.File(L"notes.txt")}) {
        const ProgramRun run = RunProgram(folder.Program(), Quote(argument), 60000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 105u) << std::string(argument.begin(), argument.end());
        EXPECT_EQ(settings::ReadText(folder.File(L"dravlink.ini"), settings::kConfig, L""), project);
    }
}

}  // namespace
