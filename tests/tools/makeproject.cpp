// Creates a configuration project from the template, as "Создать" does, with the named
// operation types added as "+" adds them, for demos; prints each new type's identifier on a
// line of its own, in the order of the names:
//   makeproject TEMPLATE PROJECT [OPERATION TYPE...]
#include "config/ConfigProject.h"
#include "sqlite/SQLiteException.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: makeproject TEMPLATE PROJECT [OPERATION TYPE...]\n");
        return 2;
    }
    try {
        CConfigProject project;
        if (!project.OpenTemplate(argv[1]) || !project.CreateProject(argv[2])) {
            std::fprintf(stderr, "makeproject: the project could not be created\n");
            return 1;
        }
        for (int i = 3; i < argc; ++i) {
            std::wstring id;
            if (!project.AddOperationType(argv[i], id)) {
                std::fprintf(stderr, "makeproject: the operation type %ls could not be added\n", argv[i]);
                return 1;
            }
            std::printf("%ls\n", id.c_str());
        }
        if (!project.Save()) {
            std::fprintf(stderr, "makeproject: the project could not be saved\n");
            return 1;
        }
        project.Close();
        return 0;
    } catch (const SQLite3::CSQLiteException& error) {
        std::fprintf(stderr, "makeproject: %ls: %ls (%d)\n", error.Function().c_str(), error.Message().c_str(),
                     error.Code());
        return 1;
    }
}
