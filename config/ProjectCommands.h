#pragma once
// The project commands of the loader window and of the configurator's "Файл" menu. They
// work on the current project path and the "config" setting of the loader settings file;
// the caller shows the current project path afterwards. Message boxes have no owner.
#include "ConfigProject.h"

#include <windows.h>

#include <functional>
#include <string>

// Ends the loader window with a code (2: no template or a database failure, 3: no SQLite).
using EndLoaderWindow = std::function<void(int code)>;

// Start-up load of the template and of the project named by "config". True when the
// project is open; the caller then derives the project paths from it.
bool LoadConfigFileFMT(CConfigProject& project, const EndLoaderWindow& endLoaderWindow);
// The same for the project at path (the project file the program was started on).
bool LoadConfigFileFMT(CConfigProject& project, const EndLoaderWindow& endLoaderWindow, const std::wstring& path);

// "Установить": opens a project chosen in the open dialog.
bool OpenConfigFile(CConfigProject& project, HWND dialogOwner);

// "Создать": creates a project under a name chosen in the save dialog.
bool CreateConfigFile(CConfigProject& project, HWND dialogOwner);

// The project check of the commands that need a project: false, after the message, when
// no project is current.
bool HasCurrentProject();

// "Сохранить": saves the working copy into the project file. When another program has
// written the project since, asks first: overwrite it, save under another name (as
// OnSaveAsProject), or save nothing. The working copy keeps its changes in every case;
// false when nothing was saved.
bool OnSaveProject(CConfigProject& project, HWND configuratorWindow);

// "Сохранить как": saves under a new name with copies of the project's data files and
// retitles the configurator window.
bool OnSaveAsProject(CConfigProject& project, HWND configuratorWindow);
