#pragma once
#include "Programs.h"
#include "TempFolder.h"
#include "settings/Settings.h"
#include "config/ConfigProject.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// A program folder of its own: dravlink.exe with its library, template and settings.
class ProgramFolderCopy {
public:
    ProgramFolderCopy()
    {
        for (const std::string name : {"dravlink.exe", "sqlite_dll.dll", "KorvanetFMT.db"}) {
            const std::wstring file(name.begin(), name.end());
            EXPECT_TRUE(::CopyFileW((ProgramFolder() + file).c_str(), m_folder.File(file).c_str(), FALSE))
                << "copying " << name << ": error " << ::GetLastError();
        }
    }
    std::wstring Program() const { return m_folder.File(L"dravlink.exe"); }
    std::wstring File(const std::wstring& name) const { return m_folder.File(name); }
    void SetConfig(const std::wstring& project) const
    {
        EXPECT_TRUE(settings::WriteText(File(L"dravlink.ini"), settings::kConfig, project)) << ::GetLastError();
    }
    void SetPort(const std::wstring& port) const
    {
        EXPECT_TRUE(settings::WriteText(File(L"dravlink.ini"), settings::kPort, port)) << ::GetLastError();
    }
    // A file in the project's data folder.
    std::wstring DataFile(const std::wstring& name) const { return File(L"files\\" + name); }
    // A new project, "shop.kvc" in the folder unless a path is given, with its data
    // folder, named by the settings.
    std::wstring CreateProject(std::wstring project = std::wstring()) const
    {
        if (project.empty())
            project = File(L"shop.kvc");
        CConfigProject maker;
        EXPECT_TRUE(maker.OpenTemplate(File(L"KorvanetFMT.db")));
        EXPECT_TRUE(maker.CreateProject(project));
        maker.Close();
        SetConfig(project);
        ::CreateDirectoryW((project.substr(0, project.find_last_of(L'\\') + 1) + L"files").c_str(), nullptr);
        return project;
    }

private:
    TempFolder m_folder;
};

}  // namespace testing_support
