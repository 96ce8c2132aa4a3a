// Times the terminal database build for a project with 50 operation types and an
// operations file of 10,000 lines. Usage: deploy_benchmark <work folder> <template>
// Writes <work folder>\mainbase.db and prints "build_ms <best of three>".
#include "catalog/ProjectFiles.h"
#include "config/ConfigProject.h"
#include "deploy/TerminalDatabase.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

using namespace SQLite3;

namespace {

// Used for the types created and for the type numbers in the operations file, which must agree.
constexpr int kOperationTypes = 50;
constexpr int kOperations = 10000;
constexpr int kRuns = 3;

// Default values for every page below an operation type, as a new type gets them.
void AddTypePages(CConfigProject& project, const std::wstring& nodeTable, const std::wstring& id)
{
    // StepAll collects the rows first, so the statement is gone before the recursion starts.
    // SELECT * ties the indexes below to the table's column order: node[2] names a parameter page,
    // node[1] a table of child nodes. A node may have either, both or neither, and a branch ends
    // where node[1] is empty.
    CSQLiteTable nodes;
    CSQLiteStatement(project.TemplateConnection(), L"SELECT * FROM " + QuoteIdentifier(nodeTable)).StepAll(nodes);
    for (const auto& node : nodes.rows) {
        if (!node[2].empty())
            project.InsertDefaultParams(node[2], id);
        if (!node[1].empty())
            AddTypePages(project, node[1], id);
    }
}

void AddOperationTypes(CConfigProject& project)
{
    CSQLiteConnection& work = project.WorkConnection();
    for (int type = 1; type <= kOperationTypes; ++type) {
        const std::wstring id = std::to_wstring(type);
        work.Exec(L"INSERT INTO SortOrderOperTypes(n, OperType) VALUES(" + id + L", '" + id + L"')");
        // The default rows must exist before the UPDATE below, which would otherwise match nothing
        // and leave the type unnamed.
        project.InsertDefaultParams(L"listparams_operation", id);
        CSQLiteStatement rename(work, L"UPDATE ParamsValue SET value = ?1 WHERE OperTypeID = ?2 AND "
                                      L"place_id = 'listparams_operation' AND param_id = 'oper_type'");
        rename.BindText(1, L"Тип операции " + id);
        rename.BindText(2, id);
        rename.StepAll();
        AddTypePages(project, L"nodes_operation", id);
    }
}

void WriteOperationsFile(const std::wstring& path)
{
    // Binary mode keeps the line end as written; text mode would turn "\r\n" into "\r\r\n".
    std::ofstream file(path.c_str(), std::ios::binary);
    for (int operation = 1; operation <= kOperations; ++operation) {
        // The remainder plus 1 stays within 1 to 50, the ids made above: operation 49 gets type 50
        // and operation 50 gets type 1. Operation 3 is a multiple of three, so its line has the
        // extra field: 3;4;Operation 3;1;4600000000003;1.
        file << operation << ';' << (operation % kOperationTypes + 1) << ";Operation " << operation << ";1;"
             << 4600000000000 + operation;
        if (operation % 3 == 0)
            file << ";1";
        file << "\r\n";
    }
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    // At 10,000,000 ticks a second, a difference of 25,000 ticks gives 2.5 ms.
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: deploy_benchmark <work folder> <KorvanetFMT.db>\n");
        return 2;
    }
    const std::wstring folder = std::wstring(argv[1]) + L"\\";
    try {
        CConfigProject project;
        const std::wstring projectPath = folder + L"bench.kvc";
        // The template is opened first, and a failure there skips creating the project.
        if (!project.OpenTemplate(argv[2]) || !project.CreateProject(projectPath))
            return 1;
        // Project and operations file are prepared once, outside the timed part, so each run
        // builds from the same input.
        AddOperationTypes(project);
        const ProjectFiles files(projectPath);
        ::CreateDirectoryW(files.dataFolder.c_str(), nullptr);
        WriteOperationsFile(files.operationsPath);

        double best = 0;
        for (int run = 0; run < kRuns; ++run) {
            std::wstring path = folder + L"mainbase.db";
            LARGE_INTEGER start, end;
            ::QueryPerformanceCounter(&start);
            const bool built = BuildTerminalDatabase(project, files.operationsPath, path, -1);
            ::QueryPerformanceCounter(&end);
            if (!built)
                return 1;
            const double time = Milliseconds(start, end);
            // The first run sets the start value, since an initial 0 would win every comparison:
            // times of 120, 100 and 110 give 120, 100, 100.
            best = run == 0 ? time : std::min(best, time);
        }
        std::printf("build_ms %.1f\n", best);
        return 0;
    } catch (const CSQLiteException& error) {
        std::fwprintf(stderr, L"%ls: %ls\n", error.Function().c_str(), error.Message().c_str());
        return 1;
    }
}
