#include "settings/Paths.h"
#include "settings/Settings.h"
#include "config/ProjectCommands.h"
#include "tests/config/ProjectTestSupport.h"
#include "FullDisk.h"
#include "tests/support/RandomInput.h"
#include "util/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

using namespace SQLite3;
using testing_support::Damage;
using testsupport::Single;

namespace {

// First line of the start-up message; the test appends the reason and the path of the file.
const std::wstring kLoadFailed = L"Ошибка! Не удалось загрузить конфигурацию!";
// Asked by both Create and Save As when the chosen file exists.
const std::wstring kReplaceQuestion =
    L"Конфигурация с таким именем в этой директории уже существует!\n"
    L"Вы уверены, что хотите продолжить и удалить данные того проекта?";

class ProjectCommandsTest : public testsupport::ProgramFolderTest {
protected:
    // A saved project in the test folder, made by a project object of its own.
    std::wstring MakeProject(const std::wstring& name, const std::wstring& siteName)
    {
        // Local, so its connections and working copy are not shared with m_project, and the
        // returned path names a finished file.
        CConfigProject maker;
        const std::wstring path = m_folder.File(name);
        EXPECT_TRUE(maker.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
        EXPECT_TRUE(maker.CreateProject(path));
        // The name is placed in the SQL text as it is, so callers must pass one without an
        // apostrophe.
        maker.WorkConnection().Exec(L"UPDATE ParamsValue SET value = '" + siteName +
                                    L"' WHERE param_id = 'p_site_name'");
        // The update above changes only the working copy; Save is what brings it into the project
        // file.
        EXPECT_TRUE(maker.Save());
        return path;
    }

    // Runs the start-up load with a callback that records the exit code instead of ending a
    // window. The code is reset first, so 0 afterwards means that no end was asked for.
    bool Load(CConfigProject& project)
    {
        m_endCode = 0;
        return LoadConfigFileFMT(project, [this](int code) { m_endCode = code; });
    }

    std::wstring SiteName() { return Single(m_project.WorkConnection(), L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"); }

    // A save of the modified project that the database refuses: false, the file on disk as
    // it was, the project still modified, SQLite's box and after it the Russian one, whose
    // text is returned.
    std::wstring ExpectRefusedSave(const std::wstring& path)
    {
        m_project.SetModified();
        const std::string before = testsupport::ReadBytes(path);
        const size_t earlierBoxes = m_boxes.Boxes().size();
        EXPECT_FALSE(OnSaveProject(m_project, nullptr));
        EXPECT_EQ(testsupport::ReadBytes(path), before);
        EXPECT_TRUE(m_project.IsModified());
        if (m_boxes.Boxes().size() != earlierBoxes + 2) {
            ADD_FAILURE() << "boxes shown: " << m_boxes.Boxes().size() - earlierBoxes;
            return std::wstring();
        }
        EXPECT_EQ(m_boxes.Boxes()[earlierBoxes].caption, L"Error SQLite.[]");
        const testsupport::ShownBox& notSaved = m_boxes.Boxes()[earlierBoxes + 1];
        EXPECT_EQ(notSaved.caption, L"Ошибка!");
        EXPECT_EQ(notSaved.flags, UINT(MB_OK | MB_ICONERROR));
        return notSaved.text;
    }

    // Compares the boxes recorded since the test began, in order, not just those of the last
    // command. The count is checked first so that the indexing stays in range. A failed ASSERT
    // leaves only this helper; the test goes on.
    void ExpectBoxes(const std::vector<testsupport::ShownBox>& expected)
    {
        ASSERT_EQ(m_boxes.Boxes().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(m_boxes.Boxes()[i].text, expected[i].text);
            EXPECT_EQ(m_boxes.Boxes()[i].caption, expected[i].caption);
            EXPECT_EQ(m_boxes.Boxes()[i].flags, expected[i].flags);
        }
    }

    // Expects exactly one request on record, so a test that calls several commands has to clear
    // m_dialogRequests in between. The dialog's own overwrite prompt must be off: the commands ask
    // their own question about an existing project, and the user would be asked twice.
    void ExpectProjectDialog(bool save, const std::wstring& title)
    {
        ASSERT_EQ(m_dialogRequests.size(), 1u);
        EXPECT_EQ(m_dialogRequests[0].save, save);
        EXPECT_EQ(m_dialogRequests[0].title, title);
        EXPECT_EQ(m_dialogRequests[0].filter, L"Конфигурация (*.kvc)|*.kvc||");
        EXPECT_EQ(m_dialogRequests[0].defaultExtension, L"kvc");
        EXPECT_FALSE(m_dialogRequests[0].overwritePrompt);
    }

    int m_endCode = 0;
    CConfigProject m_project;
};

// One row for each way start-up can end. A missing project setting or file leaves the program
// running with code 0, while a broken project or a missing template ends it with code 2.
TEST_F(ProjectCommandsTest, StartUpLoad)
{
    const std::wstring project = MakeProject(L"shop.kvc", L"Склад А");
    const std::wstring broken = m_folder.File(L"broken.kvc");
    // 2048 letters x: the file exists and has a size, but lacks the header of an SQLite database.
    testsupport::WriteBytes(broken, std::string(2048, 'x'));
    const std::wstring missing = m_folder.File(L"gone\\old.kvc");
    const std::wstring missingText = kLoadFailed + L"\nФайл не найден: ";
    // Making the project did not create the data folder, so finding it after a load shows that the
    // load created it.
    ASSERT_FALSE(testsupport::FileExists(m_folder.File(L"Files")));

    const struct {
        const char* what;
        std::wstring config;
        bool removeTemplate;
        bool loaded;
        int endCode;
        // An empty text means that the box's text is not compared, only its caption and flags. It
        // is used where the text comes from SQLite.
        std::vector<testsupport::ShownBox> boxes;
    } cases[] = {
        {"project opens", project, false, true, 0, {}},
        {"no project configured", L"", false, false, 0, {}},
        {"project file gone", missing, false, false, 0, {{missingText + missing, L"Конфигуратор прошивки", MB_OK | MB_ICONERROR}}},
        {"project is no database", broken, false, false, 2,
         {{L"", L"Error SQLite.[LoadConfigFileFMT]", MB_OK | MB_ICONERROR}}},
        {"no template", project, true, false, 2,
         {{L"Не найден необходимый файл KorvanetFMT.db!\nБудет произведен выход из приложения!", L"Ошибка!",
           MB_OK | MB_ICONERROR}}},
    };
    // The row without a template must stay last: it deletes the file from the test folder, and
    // nothing puts it back for a later row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A recorder for each case, so boxes of earlier cases do not count here.
        testsupport::MessageBoxRecorder boxes;
        settings::WriteText(Paths().loaderSettingsFile, settings::kConfig, c.config);
        if (c.removeTemplate)
            ::DeleteFileW(m_folder.File(L"KorvanetFMT.db").c_str());
        // A leftover value, so that the empty path checked for a missing project file must have
        // been set by the load.
        Paths().projectPath = L"stale";
        CConfigProject project;

        EXPECT_EQ(Load(project), c.loaded);
        EXPECT_EQ(m_endCode, c.endCode);
        // The working connection is open exactly when the load succeeded; no failure may leave
        // half a project behind.
        EXPECT_EQ(project.WorkConnection().IsOpen(), c.loaded);
        // Fatal, since the loop below indexes both lists by the expected count.
        ASSERT_EQ(boxes.Boxes().size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            if (!c.boxes[i].text.empty()) {
                EXPECT_EQ(boxes.Boxes()[i].text, c.boxes[i].text);
            }
            EXPECT_EQ(boxes.Boxes()[i].caption, c.boxes[i].caption);
            EXPECT_EQ(boxes.Boxes()[i].flags, c.boxes[i].flags);
        }
        if (c.loaded) {
            EXPECT_EQ(Single(project.WorkConnection(), L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"),
                      L"Склад А");
            EXPECT_TRUE(testsupport::FileExists(m_folder.File(L"Files")));
        }
        if (c.config == missing) {
            EXPECT_EQ(Paths().projectPath, L"");
        }
    }
}

// Without the SQLite library no project can ever open, and the window ends with its own code 3
// instead of the 2 used for bad files.
TEST_F(ProjectCommandsTest, StartUpLoadWithoutTheLibraryEndsTheWindowWithThree)
{
    // A library name that cannot be found makes the loading fail without touching the real
    // library.
    CConfigProject project(L"no_such_sqlite_library.dll");
    EXPECT_FALSE(project.IsLibraryLoaded());
    EXPECT_FALSE(Load(project));
    EXPECT_EQ(m_endCode, 3);
    ExpectBoxes({{L"SQLite: Неудачная инициализация библиотеки!\n\nПриложение будет закрыто!", L"Ошибка!",
                  MB_OK | MB_ICONERROR}});
}

// Seeded damage (RELIABILITY_SEED repeats a run) to a project at start-up and at
// "Установить", to the template and to the settings file: each ends with a message or
// a project that opened, the damaged file keeps its bytes and no working copy is left.
TEST_F(ProjectCommandsTest, RandomlyDamagedFilesShowTheirMessageAndAreNeverWritten)
{
    // All damage is drawn from this one generator in run order, so the same seed gives the same
    // sequence of damaged files.
    std::mt19937 random(testing_support::RunSeed("damaged project files"));
    // The intact bytes are kept in memory, and each run writes its files anew from them.
    const std::string goodProject = testsupport::ReadBytes(MakeProject(L"good.kvc", L"Склад"));
    const std::wstring templatePath = m_folder.File(L"KorvanetFMT.db");
    const std::string goodTemplate = testsupport::ReadBytes(templatePath);
    const std::wstring projectPath = m_folder.File(L"damaged.kvc");
    const std::wstring& settingsPath = Paths().loaderSettingsFile;
    enum class Target { StartUpProject, OpenedProject, Template, Settings };
    // The target is run % 4, so 120 runs give 30 for each of the four targets.
    constexpr int kRuns = 120;
    int opened = 0;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Target target = static_cast<Target>(run % 4);
        const bool projectDamaged = target == Target::StartUpProject || target == Target::OpenedProject;
        // Both files are rewritten in every run, damaged or whole. Damage from the run before
        // cannot carry over, and just one file is bad at a time.
        testsupport::WriteBytes(templatePath, target == Target::Template ? Damage(random, goodTemplate) : goodTemplate);
        testsupport::WriteBytes(projectPath, projectDamaged ? Damage(random, goodProject) : goodProject);
        // The setting is written properly first; for the settings target, the resulting file is
        // then damaged as bytes.
        settings::WriteText(settingsPath, settings::kConfig, projectPath);
        if (target == Target::Settings)
            testsupport::WriteBytes(settingsPath, Damage(random, testsupport::ReadBytes(settingsPath)));
        const std::wstring& damaged = projectDamaged ? projectPath
                                      : target == Target::Template ? templatePath
                                                                   : settingsPath;
        // Read after the damage and before the project is opened: the damaged bytes are the ones
        // that must survive.
        const std::string before = testsupport::ReadBytes(damaged);
        testsupport::MessageBoxRecorder boxes;
        CConfigProject project;

        bool loaded = false;
        // The open command works on a template that is already open, so this path opens it first.
        // The other targets go through the start-up load, which finds the template and the
        // settings itself.
        if (target == Target::OpenedProject) {
            ASSERT_TRUE(project.OpenTemplate(templatePath));
            ChooseFile(projectPath);
            loaded = OpenConfigFile(project, nullptr);
        } else {
            loaded = Load(project);
        }

        // A settings file without a readable "config" names no project: nothing to say.
        if (!loaded && target != Target::Settings) {
            EXPECT_FALSE(boxes.Boxes().empty()) << "failed without a message";
        }
        // The path is asked for before Close, because afterwards the file is expected to be gone
        // and its name is needed to look for it.
        const std::wstring copy = project.WorkingCopyPath();
        project.Close();
        // Compared inside EXPECT_TRUE, so that a failure does not print two whole binary files.
        EXPECT_TRUE(testsupport::ReadBytes(damaged) == before) << "the damaged file was written";
        if (!copy.empty()) {
            EXPECT_FALSE(testsupport::FileExists(copy)) << "working copy left";
        }
        // Damage may hit bytes that do not matter for opening, so a project that opens is no
        // failure. The number is only printed.
        opened += loaded ? 1 : 0;
    }
    std::printf("damaged project files: %d runs, %d opened all the same\n", kRuns, opened);
}

// Three ways in which no project gets chosen. Cancelling is silent, the other two show one box,
// and none may open a project or change the saved setting.
TEST_F(ProjectCommandsTest, OpenConfigFileDialogOutcomes)
{
    const std::wstring shop = MakeProject(L"shop.kvc", L"Магазин");
    const struct {
        const char* what;
        // Prepares the dialog's outcome; it is called inside the loop, just before the command
        // that uses it.
        std::function<void()> dialog;
        std::vector<testsupport::ShownBox> boxes;
    } cases[] = {
        {"cancelled", [this] { CancelDialog(); }, {}},
        {"dialog error", [this] { FailDialog(); },
         {{L"Ошибка! Не удалось открыть конфигурацию!", L"Конфигуратор прошивки", MB_OK | MB_ICONERROR}}},
        {"missing file", [this] { ChooseFile(m_folder.File(L"nothing.kvc")); },
         {{L"Файл не найден!", L"Ошибка!", MB_OK | MB_ICONERROR}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::MessageBoxRecorder boxes;
        // ExpectProjectDialog wants exactly one request, so those of earlier cases are dropped.
        m_dialogRequests.clear();
        c.dialog();
        EXPECT_FALSE(OpenConfigFile(m_project, nullptr));
        ExpectProjectDialog(false, L"Открытие проекта...");
        ASSERT_EQ(boxes.Boxes().size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(boxes.Boxes()[i].text, c.boxes[i].text);
            EXPECT_EQ(boxes.Boxes()[i].caption, c.boxes[i].caption);
            EXPECT_EQ(boxes.Boxes()[i].flags, c.boxes[i].flags);
        }
        EXPECT_FALSE(m_project.WorkConnection().IsOpen());
        // The setting still reads as absent: a failed open stores no path for the next start.
        EXPECT_EQ(ConfigSetting(), L"<none>");
    }
}

// Opens two projects in turn, then a broken one, then the first again, all with the same project
// object and a template opened once.
TEST_F(ProjectCommandsTest, OpenConfigFileReplacesTheCurrentProject)
{
    const std::wstring first = MakeProject(L"first.kvc", L"Первый");
    const std::wstring second = MakeProject(L"second.kvc", L"Второй");
    ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));

    ChooseFile(first);
    ASSERT_TRUE(OpenConfigFile(m_project, nullptr));
    EXPECT_EQ(Paths().projectPath, first);
    // The data file paths follow from the project's name and folder: first.kvc gives
    // files\first_opers.ux3 beside it.
    EXPECT_EQ(Paths().operationsPath, m_folder.File(L"files\\first_opers.ux3"));
    EXPECT_EQ(ConfigSetting(), first);
    EXPECT_EQ(SiteName(), L"Первый");
    // Kept before the next open, which replaces the working copy and with it the path the project
    // reports.
    const std::wstring firstCopy = m_project.WorkingCopyPath();

    ChooseFile(second);
    ASSERT_TRUE(OpenConfigFile(m_project, nullptr));
    EXPECT_FALSE(testsupport::FileExists(firstCopy));
    EXPECT_EQ(ConfigSetting(), second);
    EXPECT_EQ(SiteName(), L"Второй");
    // Created as "Files" or "files", it is the same folder, since Windows file names ignore case.
    EXPECT_TRUE(testsupport::FileExists(m_folder.File(L"Files")));

    // An unreadable project leaves none current, and the next open still works.
    const std::wstring broken = m_folder.File(L"broken.kvc");
    testsupport::WriteBytes(broken, std::string(2048, 'x'));
    ChooseFile(broken);
    EXPECT_FALSE(OpenConfigFile(m_project, nullptr));
    // The old project is already closed when the new one fails, so its path must not stay current;
    // a later save could otherwise name a project that is not open.
    EXPECT_EQ(Paths().projectPath, L"");
    EXPECT_EQ(m_boxes.Boxes().back().caption, L"Error SQLite.[OpenConfigFile]");
    EXPECT_FALSE(m_project.WorkConnection().IsOpen());
    ChooseFile(first);
    EXPECT_TRUE(OpenConfigFile(m_project, nullptr));
    EXPECT_EQ(SiteName(), L"Первый");
}

// Goes through cancel, No and Yes in turn. Only Yes may touch the existing file or the saved
// setting.
TEST_F(ProjectCommandsTest, CreateConfigFileAsksBeforeReplacingAProject)
{
    const std::wstring existing = MakeProject(L"shop.kvc", L"Старый");
    ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
    const std::string before = testsupport::ReadBytes(existing);
    const testsupport::ShownBox question = {kReplaceQuestion, L"Внимание!", MB_YESNO | MB_ICONWARNING};

    CancelDialog();
    EXPECT_FALSE(CreateConfigFile(m_project, nullptr));
    ExpectProjectDialog(true, L"Создание конфигурации...");

    ChooseFile(existing);
    m_boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(CreateConfigFile(m_project, nullptr));
    // The cancelled dialog before this added no box, so the one question is all there is.
    ExpectBoxes({question});
    EXPECT_EQ(testsupport::ReadBytes(existing), before);
    EXPECT_EQ(ConfigSetting(), L"<none>");

    ChooseFile(existing);
    m_boxes.QueueAnswer(IDYES);
    ASSERT_TRUE(CreateConfigFile(m_project, nullptr));
    // The record keeps the question answered with No, hence the same box twice.
    ExpectBoxes({question, question});
    EXPECT_EQ(Paths().projectPath, existing);
    EXPECT_EQ(ConfigSetting(), existing);
    // The template's default name and not "Старый": the file was replaced by a new project, not
    // reopened.
    EXPECT_EQ(SiteName(), L"Склад №1");
    // Closed first, so that TableNames reads the project file with no connection of this project
    // still on it.
    m_project.Close();
    EXPECT_EQ(testsupport::TableNames(existing),
              (std::vector<std::wstring>{L"ChoiceNames", L"ParamsValue", L"SortOrderOperTypes", L"m_mainmenu"}));
}

// The user agrees to replace the file, but deleting it fails. The command must stop there with no
// project open and no current path.
TEST_F(ProjectCommandsTest, CreateConfigFileThatCannotReplaceTheFileLeavesNoProject)
{
    ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
    const std::wstring locked = m_folder.File(L"locked.kvc");
    ::CreateDirectoryW(locked.c_str(), nullptr);  // a folder in the way cannot be deleted as a file
    ChooseFile(locked);
    m_boxes.QueueAnswer(IDYES);
    EXPECT_FALSE(CreateConfigFile(m_project, nullptr));
    // The first box is the question about replacing, the second the failure checked below.
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].text, L"Не удалось создать файл конфигурации! Проверьте, возможно файл занят другим "
                                       L"процессом.\n\nПриложение будет закрыто!");
    EXPECT_EQ(m_boxes.Boxes()[1].caption, L"Ошибка!");
    EXPECT_EQ(m_boxes.Boxes()[1].flags, UINT(MB_OK | MB_ICONWARNING));
    EXPECT_FALSE(m_project.WorkConnection().IsOpen());
    EXPECT_EQ(Paths().projectPath, L"");
}

// Node tables that list themselves, directly or through others, or nest deeper than 32
// levels: the walk of a new project stops with one message, and neither a project file nor
// a working copy is left. A chain of exactly 32 levels is still a template.
TEST_F(ProjectCommandsTest, CreateConfigFileRefusesATemplateWhoseNodeTablesLoopOrNestTooDeep)
{
    // nodes_root > nodes_general > nodes_journal are the first three levels.
    const auto chainBelowJournal = [](CSQLiteConnection& db, int length) {
        // Each table holds one page that names the next table; the last names none and ends the
        // chain. With length 2, chain_1 points to chain_2 and chain_2 to nothing.
        for (int i = 1; i <= length; ++i) {
            const std::wstring below = i < length ? L"chain_" + std::to_wstring(i + 1) : L"";
            db.Exec(L"CREATE TABLE chain_" + std::to_wstring(i) +
                    L"(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR)");
            db.Exec(L"INSERT INTO chain_" + std::to_wstring(i) + L" VALUES('page', '" + below + L"', '', '')");
        }
        // Hangs the chain below nodes_journal, the third level, so chain_i lies at level i + 3. A
        // length of 29 ends at level 32 and is accepted. A length of 37 would reach 40, and
        // chain_30 at level 33 is the first one refused.
        db.Exec(L"UPDATE nodes_journal SET table_nodes = 'chain_1'");
    };
    const struct {
        const char* name;
        std::function<void(CSQLiteConnection&)> damage;
        const wchar_t* message;  // nullptr: the project is made
    } cases[] = {
        {"a table below itself", [](CSQLiteConnection& db) { db.Exec(L"UPDATE nodes_journal SET table_nodes = 'nodes_journal'"); },
         L"Шаблон конфигурации поврежден: таблица страниц \"nodes_journal\" входит сама в себя."},
        {"a table below one of its children", [](CSQLiteConnection& db) { db.Exec(L"UPDATE nodes_journal SET table_nodes = 'nodes_general'"); },
         L"Шаблон конфигурации поврежден: таблица страниц \"nodes_general\" входит сама в себя."},
        {"a chain 40 deep", [&](CSQLiteConnection& db) { chainBelowJournal(db, 37); },
         L"Шаблон конфигурации поврежден: таблица страниц \"chain_30\" вложена глубже 32 уровней."},
        {"a chain 32 deep", [&](CSQLiteConnection& db) { chainBelowJournal(db, 29); }, nullptr},
    };
    // The working copies go to a temporary folder of the test's own, where they can be counted.
    wchar_t savedTmp[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH);
    // TMP is redirected before any project of this test makes its working copy. It is put back at
    // the end, or removed if no value was read at the start.
    const std::wstring tmp = m_folder.File(L"tmp");
    ::CreateDirectoryW(tmp.c_str(), nullptr);
    ::SetEnvironmentVariableW(L"TMP", tmp.c_str());
    const auto workingCopies = [&tmp] { return testsupport::FindFiles(tmp + L"\\kv_*.tmp"); };

    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::wstring templatePath = m_folder.File(L"damaged.db");
        // A fresh copy for each case, overwriting the last one, so the changes do not add up and
        // the folder's own template stays whole.
        ASSERT_TRUE(::CopyFileW(m_folder.File(L"KorvanetFMT.db").c_str(), templatePath.c_str(), FALSE));
        {
            // The block closes this connection before the project opens the same file as its
            // template.
            CSQLiteConnection db(L"sqlite_dll.dll");
            db.OpenConnection(templatePath);
            test.damage(db);
        }
        CConfigProject project;
        ASSERT_TRUE(project.OpenTemplate(templatePath));
        // No project file may exist beforehand, or the command would ask about replacing it and
        // the box count would be off.
        const std::wstring projectPath = m_folder.File(L"looped.kvc");
        ::DeleteFileW(projectPath.c_str());
        ChooseFile(projectPath);
        const size_t boxes = m_boxes.Boxes().size();

        // True is expected only for the row without a message, the chain that just fits.
        EXPECT_EQ(CreateConfigFile(project, nullptr), test.message == nullptr);

        if (test.message) {
            ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_boxes.Boxes().back().caption, L"Error SQLite.[CreateConfigFile]");
            EXPECT_NE(m_boxes.Boxes().back().text.find(test.message), std::wstring::npos)
                << testing::PrintToString(m_boxes.Boxes().back().text);
            EXPECT_FALSE(testsupport::FileExists(projectPath));
            // The working copy is checked while the project object still exists, so the failed
            // command must have removed it itself, not the later Close.
            EXPECT_TRUE(workingCopies().empty()) << testing::PrintToString(workingCopies());
        } else {
            EXPECT_EQ(m_boxes.Boxes().size(), boxes);
            // The deep chain hangs below the journal page, and that page's own three parameters
            // still reached the project.
            EXPECT_EQ(Single(project.WorkConnection(), L"SELECT count(*) FROM ParamsValue WHERE place_id = "
                                                       L"'listparams_journal'"),
                      L"3");
        }
        // Closed and cleared so that the next case starts without a current project, as the first
        // did.
        project.Close();
        Paths().projectPath.clear();
    }
    ::SetEnvironmentVariableW(L"TMP", savedTmp[0] ? savedTmp : nullptr);
}

// A save that SQLite refuses (here a view of the project file in the way of a table of the
// working copy; a full or read-only disk alike) says after SQLite's box, in Russian, that
// the configuration was not saved; the file stays as it was.
TEST_F(ProjectCommandsTest, AFailedSaveSaysAfterTheDatabaseBoxThatTheConfigurationWasNotSaved)
{
    const std::wstring path = MakeProject(L"shop.kvc", L"Склад");
    {
        CSQLiteConnection file(L"sqlite_dll.dll");
        file.OpenConnection(path);
        file.Exec(L"CREATE VIEW zz_last AS SELECT 1");
    }
    ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
    ChooseFile(path);
    ASSERT_TRUE(OpenConfigFile(m_project, nullptr));
    m_project.WorkConnection().Exec(L"CREATE TABLE zz_last(a)");

    EXPECT_EQ(ExpectRefusedSave(path), L"Конфигурация не сохранена!\nФайл " + path +
                                           L" остался прежним, изменения остались в редакторе.\nОсвободите место на "
                                           L"диске (или разрешите запись в файл) и сохраните ещё раз.");
}

// The same on a disk that is full: SQLite's box, then the Russian one; the file stays whole.
TEST_F(ProjectCommandsTest, ASaveOnAFullDiskSaysThatTheConfigurationWasNotSaved)
{
    testing_support::FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    const std::wstring path = disk.File(L"shop.kvc");
    {
        CConfigProject maker;
        ASSERT_TRUE(maker.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
        ASSERT_TRUE(maker.CreateProject(path));
    }
    ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
    ChooseFile(path);
    ASSERT_TRUE(OpenConfigFile(m_project, nullptr));
    // More than the file holds now, so that the save needs room.
    m_project.WorkConnection().Exec(L"CREATE TABLE big(x)");
    m_project.WorkConnection().Exec(L"INSERT INTO big VALUES(randomblob(300000))");
    ASSERT_TRUE(disk.Fill());

    EXPECT_EQ(ExpectRefusedSave(path).rfind(L"Конфигурация не сохранена!\nФайл " + path, 0), 0u);
    m_project.Close();
}

// Starts each test with old.kvc opened through the command itself, so Paths() and the saved
// setting name it as they would in use.
class SaveAsTest : public ProjectCommandsTest {
protected:
    void SetUp() override
    {
        ProjectCommandsTest::SetUp();
        m_oldPath = MakeProject(L"old.kvc", L"Старый");
        ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
        ChooseFile(m_oldPath);
        ASSERT_TRUE(OpenConfigFile(m_project, nullptr));
        // Drops the request of the open above, so that a test sees only the dialogs of its own
        // commands.
        m_dialogRequests.clear();
    }

    std::wstring m_oldPath;
};

// After Save As the new project is current and holds the unsaved edit, while the old file keeps
// its bytes and its data files.
TEST_F(SaveAsTest, LeavesTheOldProjectUntouchedAndCopiesTheEightDataFiles)
{
    // A data file is named after its project plus one of these endings, so old_opers.ux3 becomes
    // new_opers.ux3 in the copy.
    const std::vector<std::wstring> endings = {L"_journal.txt", L"_opers.ux3",  L"_authors.ux4", L"_address.ux5",
                                               L"_ndocs.ux6",   L"_wares.ux7", L"_waresl2.ux8", L"_ndocsplan.ux9"};
    // Each file contains its own ending, so a copy that landed under the wrong name would be
    // noticed.
    for (const std::wstring& ending : endings)
        testsupport::WriteBytes(m_folder.File(L"files\\old" + ending), "data of " + std::string(ending.begin(), ending.end()));
    // Has no project name in front, so it belongs to no project and must not be copied.
    testsupport::WriteBytes(m_folder.File(L"files\\info.txt"), "shared");
    ::DeleteFileW(m_folder.File(L"files\\old_wares.ux7").c_str());  // a missing file is skipped
    const std::string oldBytes = testsupport::ReadBytes(m_oldPath);
    // An edit that exists only in the working copy. It must appear in the new file and not in the
    // old one.
    m_project.WorkConnection().Exec(L"UPDATE ParamsValue SET value = 'Новый' WHERE param_id = 'p_site_name'");
    m_project.SetModified();

    // Only the target folder is made here; its files subfolder has to be created by the command.
    const std::wstring newFolder = m_folder.File(L"copy\\");
    ::CreateDirectoryW(newFolder.c_str(), nullptr);
    const std::wstring newPath = newFolder + L"new.kvc";
    ChooseFile(newPath);
    ASSERT_TRUE(OnSaveAsProject(m_project, nullptr));

    ExpectProjectDialog(true, L"Сохранение конфигурации...");
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(testsupport::ReadBytes(m_oldPath), oldBytes);
    EXPECT_EQ(Paths().projectPath, newPath);
    EXPECT_EQ(ConfigSetting(), newPath);
    EXPECT_FALSE(m_project.IsModified());
    for (const std::wstring& ending : endings) {
        SCOPED_TRACE(ending);
        const std::wstring copy = newFolder + L"files\\new" + ending;
        if (ending == L"_wares.ux7")
            EXPECT_FALSE(testsupport::FileExists(copy));
        else
            EXPECT_EQ(testsupport::ReadBytes(copy), "data of " + std::string(ending.begin(), ending.end()));
        // The sources must still be there: the data files are copied, not moved. The one deleted
        // above is the exception.
        EXPECT_TRUE(testsupport::FileExists(m_folder.File(L"files\\old" + ending)) || ending == L"_wares.ux7");
    }
    EXPECT_FALSE(testsupport::FileExists(newFolder + L"files\\info.txt"));

    // Closed before a separate connection reads the file, so the value found below is what was
    // really stored on disk.
    m_project.Close();
    CSQLiteConnection file(L"sqlite_dll.dll");
    file.OpenConnection(newPath);
    EXPECT_EQ(Single(file, L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), L"Новый");
}

// A data file that cannot be copied stops the Save As before the project moves: the old
// project stays current, and no new project file names a folder without its data.
TEST_F(SaveAsTest, ADataFileThatCannotBeCopiedLeavesTheOldProjectCurrent)
{
    // Two data files, of which only the second is blocked, so the failure comes in the middle of
    // the copying.
    testsupport::WriteBytes(m_folder.File(L"files\\old_journal.txt"), "journal");
    testsupport::WriteBytes(m_folder.File(L"files\\old_opers.ux3"), "operations");
    const std::wstring newFolder = m_folder.File(L"copy\\");
    ::CreateDirectoryW(newFolder.c_str(), nullptr);
    ::CreateDirectoryW((newFolder + L"files").c_str(), nullptr);
    const std::wstring blocked = newFolder + L"files\\new_opers.ux3";
    ::CreateDirectoryW(blocked.c_str(), nullptr);  // a folder in the way of the copy
    m_project.WorkConnection().Exec(L"UPDATE ParamsValue SET value = 'Новый' WHERE param_id = 'p_site_name'");
    m_project.SetModified();
    ChooseFile(newFolder + L"new.kvc");

    EXPECT_FALSE(OnSaveAsProject(m_project, nullptr));

    ExpectBoxes({{L"Не удалось скопировать файл " + m_folder.File(L"files\\old_opers.ux3") + L" в " + blocked + L"!",
                  L"Ошибка!", MB_OK | MB_ICONERROR}});
    // The project file is written only after its data files, so a failed copy leaves none behind.
    EXPECT_FALSE(testsupport::FileExists(newFolder + L"new.kvc"));
    EXPECT_EQ(Paths().projectPath, m_oldPath);
    EXPECT_EQ(Paths().operationsPath, m_folder.File(L"files\\old_opers.ux3"));
    EXPECT_EQ(ConfigSetting(), m_oldPath);
    EXPECT_EQ(m_project.ProjectPath(), m_oldPath);
    // The edit has not been saved anywhere, so the flag must stay set; clearing it would let the
    // user close and lose the change.
    EXPECT_TRUE(m_project.IsModified());
    EXPECT_EQ(testsupport::ReadBytes(m_folder.File(L"files\\old_opers.ux3")), "operations");
}

// Global because the seam takes plain function pointers, which cannot carry a counter of their
// own. A test sets it to 0 before use.
int g_flushes = 0;

// Counts the call and still flushes, so the copy behaves as usual.
BOOL WINAPI CountingFlush(HANDLE file)
{
    ++g_flushes;
    return ::FlushFileBuffers(file);
}

// Refuses the move onto a file named "new_opers.ux3".
BOOL WINAPI RefusingOperationsMove(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    const std::wstring target = to;
    const std::wstring refused = L"\\new_opers.ux3";
    // Compares the end of the path. The length is checked first because the subtraction is
    // unsigned and would wrap for a path shorter than the suffix. A path ending in \new_opers.ux3
    // is refused, one ending in \new_journal.txt goes on to the real move.
    if (target.size() >= refused.size() && target.compare(target.size() - refused.size(), refused.size(), refused) == 0) {
        ::SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return ::MoveFileExW(from, to, flags);
}

// Each data file is copied under a temporary name, flushed, and only then takes its new
// name: a copy that does not get that far leaves nothing under the name, not even a part.
TEST_F(SaveAsTest, EachDataFileIsCopiedWholeAndFlushedBeforeItTakesItsName)
{
    testsupport::WriteBytes(m_folder.File(L"files\\old_journal.txt"), "journal");
    testsupport::WriteBytes(m_folder.File(L"files\\old_opers.ux3"), "operations");
    const std::wstring newFolder = m_folder.File(L"copy\\");
    ::CreateDirectoryW(newFolder.c_str(), nullptr);
    ChooseFile(newFolder + L"new.kvc");

    g_flushes = 0;
    // From here on, flushing and moving in the durable replace go through the two functions above.
    util::DurableReplaceSeam() = {CountingFlush, RefusingOperationsMove};
    // The result is stored and checked later: a fatal check at this place would return with the
    // seam still replaced and affect the tests that follow.
    const bool saved = OnSaveAsProject(m_project, nullptr);
    util::DurableReplaceSeam() = {};

    EXPECT_FALSE(saved);
    // One flush for the journal and one for the operations file. The second was flushed before its
    // move was refused, and nothing was copied after that.
    EXPECT_EQ(g_flushes, 2);
    EXPECT_EQ(testsupport::ReadBytes(newFolder + L"files\\new_journal.txt"), "journal");
    EXPECT_FALSE(testsupport::FileExists(newFolder + L"files\\new_opers.ux3"));
    WIN32_FIND_DATAW found;
    // Looks for leftovers by the prefix of the temporary copies; the refused one must have been
    // deleted.
    const HANDLE search = ::FindFirstFileW((newFolder + L"files\\~dl*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a temporary file is left";
    if (search != INVALID_HANDLE_VALUE)
        ::FindClose(search);
    EXPECT_FALSE(testsupport::FileExists(newFolder + L"new.kvc"));
    EXPECT_EQ(Paths().projectPath, m_oldPath);
}

// Three early ends: a cancelled dialog, a No to replacing, and no current project. The first two
// keep the old project current.
TEST_F(SaveAsTest, StopsOnCancelOnNoAndWithoutACurrentProject)
{
    const std::wstring other = MakeProject(L"other.kvc", L"Другой");
    const std::string otherBytes = testsupport::ReadBytes(other);

    CancelDialog();
    EXPECT_FALSE(OnSaveAsProject(m_project, nullptr));
    ChooseFile(other);
    m_boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(OnSaveAsProject(m_project, nullptr));
    ExpectBoxes({{kReplaceQuestion, L"Внимание!", MB_YESNO | MB_ICONWARNING}});
    EXPECT_EQ(testsupport::ReadBytes(other), otherBytes);
    EXPECT_EQ(Paths().projectPath, m_oldPath);

    // Without a current path there is nothing to copy from, and the command must say so before it
    // opens a dialog.
    Paths().projectPath.clear();
    EXPECT_FALSE(OnSaveAsProject(m_project, nullptr));
    // One request for the cancelled dialog and one for the chosen file; the third call added none.
    EXPECT_EQ(m_dialogRequests.size(), 2u);
    EXPECT_EQ(m_boxes.Boxes().back().text, L"Не открыта конфигурация!");
    EXPECT_EQ(m_boxes.Boxes().back().caption, L"Ошибка!");
    EXPECT_EQ(m_boxes.Boxes().back().flags, UINT(MB_OK | MB_ICONWARNING));
}

// Edits stay in the working copy until Save writes them to the project file and clears the
// modified flag.
TEST_F(SaveAsTest, SaveCommandWritesTheWorkingCopy)
{
    m_project.WorkConnection().Exec(L"UPDATE ParamsValue SET value = 'Сохранён' WHERE param_id = 'p_site_name'");
    m_project.SetModified();
    ASSERT_TRUE(OnSaveProject(m_project, nullptr));
    EXPECT_FALSE(m_project.IsModified());
    // The project is closed and its file read through a new connection, so the check cannot be
    // answered from the working copy.
    m_project.Close();
    CSQLiteConnection file(L"sqlite_dll.dll");
    file.OpenConnection(m_oldPath);
    EXPECT_EQ(Single(file, L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), L"Сохранён");
}

}  // namespace
