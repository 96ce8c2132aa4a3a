#pragma once
#include "TerminalExchanges.h"

#include <functional>
#include <string>
#include <vector>

struct CommandLineSettings {
    std::wstring port;  // the "port" setting; /p replaces it for the run
    bool overwriteJournal = false;  // the "OverwriteJournal" setting
    std::function<bool()> journalIdsEnabled;  // the project's journal-identifier option
    ProjectFiles files;  // the project's files; the names after the keys replace them for the run
};

// One filter argument ("o=12", "b=123") into the filter set; false for an unknown letter.
bool ParseFilterArgument(const std::wstring& argument, FilterSet& filters);

// One selection argument into the selection set; ware and barcode are accepted and ignored.
bool ParseSelectionArgument(const std::wstring& argument, SelectionSet& selection);

// The keys of one unattended run, worked through from left to right: immediate keys
// run their exchange at once, deferred keys collect directories for one upload at the end.
// The port of /p is read before them all: it holds for the whole run.
class CCommandLine {
public:
    CCommandLine(std::vector<std::wstring> arguments, CommandLineSettings settings, ITerminalExchanges& exchanges);

    // Runs the keys and then the deferred upload; returns the result code.
    int Run();

    // The report file of a run that reads no key because the configuration did not load:
    // only /x and its name are read (the last /x, before a /p without its port).
    std::wstring FindReportPath();

    const std::wstring& ReportPath() const { return m_reportPath; }
    const std::wstring& DiagnosticText() const { return m_diagnosticText; }

private:
    enum class Flow { Next, Stop };

    bool ReadRunPort();
    Flow RunKey(const std::wstring& key);
    Flow OnJournal(bool countOnly);
    Flow OnIdentify();
    Flow OnDirectory(DirectoryKind directory, std::wstring& path);
    Flow OnDirectoryPair(DirectoryKind first, std::wstring& firstPath, DirectoryKind second,
                         std::wstring& secondPath);
    Flow OnInfoTable();
    Flow OnSelection();
    Flow OnFilters();
    void OnReport();
    void ShowHelp();

    Flow Take(int resultCode);
    const std::wstring* PeekNext() const;
    std::wstring TakeOmittableName(const wchar_t* defaultName, bool recogniseFilterWord, bool& nameWasKey);
    bool ParseArgumentList(const std::function<bool(const std::wstring&)>& parseOne);

    std::vector<std::wstring> m_arguments;
    CommandLineSettings m_settings;
    ITerminalExchanges& m_exchanges;
    size_t m_index = 1;
    int m_result = 0;
    CPendingUploadSet m_pending;
    std::wstring m_reportPath;
    std::wstring m_diagnosticText;
};
