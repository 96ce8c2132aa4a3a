/*
 * Turns an argument list into calls on the terminal exchange interface. Run walks the list twice
 * with the shared m_index: ReadRunPort settles the port, then RunKey picks a handler for each key.
 * A handler leaves m_index on the last argument it consumed, so the loop's increment lands on the
 * next key. The handlers pass result codes through Take, where a non-zero one ends the run, while
 * directory names are stored in m_settings.files for the closing upload.
 */
#include "CommandLine.h"

#include "exchange/ExchangeCodes.h"
#include "ResultReport.h"
#include "framework/MessageBox.h"

#include <cwchar>
#include <cwctype>

namespace {

const int kSyntaxError = 100;
const int kUnknownKey = 105;
const int kFileNotCreated = 11;

const wchar_t kFilterWord[] = L"filter:";

const wchar_t kHelpCaption[] = L"Справка по параметрам командной строки";
const wchar_t kHelpText[] =
    L"/j filename - выгрузка журнала в указанный файл\n"
    L"/n filename - получить количество строк в журнале в файл\n"
    L"/i filename - получить информацию о терминале в файл\n"
    L"/c - очистка журнала\n"
    L"/o filename - загрузка справочника операций\n"
    L"/e filename - загрузка справочника исполнителей\n"
    L"/a filename - загрузка справочника адресов\n"
    L"/d filename [filename] - загрузка справочника накладных (шапка) [вместе с деталями]\n"
    L"/w filename filename - загрузка справочников товаров (шапка) и товаров (детали)\n"
    L"/q filename -r -s - -r - выгрузка из терминала таблицы info. -s - загрузка в терминал таблицы info\n"
    L"/s o = ID - установка текущий операции по ID на терминале\n"
    L"/s e = ID - установка текущиего пользователя по ID на терминале\n"
    L"/s a = ID - установка текущего адреса по ID на терминале\n"
    L"/s d = ID - установка текущего документа по ID на терминале\n"
    L"/f [filters] - установка/сброс фильтров\n"
    L"/p port - порт терминала для этого запуска (COM3, USB, tcp:host:port), настройка порта не меняется\n"
    L"/x [filename] - файл отчета о работе программы (код ошибки, диагностика)\n";

bool IsKey(const std::wstring& argument)
{
    return !argument.empty() && argument[0] == L'/';
}

// Leading digits with an optional sign; no digits give 0.
int ParseInteger(const std::wstring& text)
{
    // A number out of range comes back as the nearest limit of long, which on Windows is as wide
    // as int, so the cast changes nothing.
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

// Letter, one separator character, the value from the third character on.
bool SplitArgument(const std::wstring& argument, wchar_t& letter, std::wstring& value)
{
    if (argument.empty())
        return false;
    letter = static_cast<wchar_t>(std::towlower(argument[0]));
    // "O=12" gives 'o' and "12". The separator is not checked, so "o:12" reads the same, and "o"
    // or "o=" gives an empty value, which ParseInteger turns into 0.
    value = argument.size() > 2 ? argument.substr(2) : std::wstring();
    return true;
}

}  // namespace

bool ParseFilterArgument(const std::wstring& argument, FilterSet& filters)
{
    wchar_t letter;
    std::wstring value;
    if (!SplitArgument(argument, letter, value))
        return false;
    switch (letter) {
    case L'o': filters.operation = ParseInteger(value); break;
    case L'e': filters.employee = ParseInteger(value); break;
    case L'a': filters.address = ParseInteger(value); break;
    case L'd': filters.document = ParseInteger(value); break;
    case L'w': filters.ware = value; break;
    case L'b': filters.barcode = value; break;
    default: return false;
    }
    // Reached only after a known letter, so a rejected argument leaves the set as it was. A
    // repeated letter overwrites the earlier value.
    filters.active = true;
    return true;
}

bool ParseSelectionArgument(const std::wstring& argument, SelectionSet& selection)
{
    wchar_t letter;
    std::wstring value;
    if (!SplitArgument(argument, letter, value))
        return false;
    SelectionSet::Value* target = nullptr;
    switch (letter) {
    case L'o': target = &selection.operation; break;
    case L'e': target = &selection.employee; break;
    case L'a': target = &selection.address; break;
    case L'd': target = &selection.document; break;
    case L'w':
    case L'b': return true;
    default: return false;
    }
    // Since "o=" and "o=0" both store id 0, it is given that marks the letter as passed.
    target->given = true;
    target->id = ParseInteger(value);
    return true;
}

// exchanges is held by reference and must outlive this object. The settings are its own, so /p and
// the file names change nothing for the caller.
CCommandLine::CCommandLine(std::vector<std::wstring> arguments, CommandLineSettings settings,
                           ITerminalExchanges& exchanges)
    : m_arguments(std::move(arguments)), m_settings(std::move(settings)), m_exchanges(exchanges)
{
}

int CCommandLine::Run()
{
    if (!ReadRunPort()) {
        Take(kSyntaxError);
        return m_result;
    }
    // ReadRunPort has already met the /x keys; from here the path is set only when the second walk
    // reaches one. With "/c /x r.txt" a failed /c therefore leaves no report path.
    m_reportPath.clear();
    for (m_index = 1; m_index < m_arguments.size(); ++m_index) {
        const std::wstring& key = m_arguments[m_index];
        // The result is still 0 here, because any other code would have ended the loop.
        // Directories already marked are not uploaded.
        if (key == L"/h" || key == L"/?") {
            ShowHelp();
            return m_result;
        }
        if (RunKey(key) == Flow::Stop)
            return m_result;
    }
    // Comes after the immediate exchanges, so "/o ops.txt /c" clears the journal first, and a
    // failing /c means no upload. The code bypasses Take, as the call itself receives
    // m_diagnosticText to fill.
    if (m_pending.AnySelected())
        m_result = m_exchanges.UploadDirectories(m_settings.port, m_settings.files, m_pending, m_diagnosticText);
    return m_result;
}

// Matches are exact and case-sensitive, so "/J" is an unknown key. So is an argument that the
// handler before it did not consume, such as "abc" in "/c abc".
CCommandLine::Flow CCommandLine::RunKey(const std::wstring& key)
{
    ProjectFiles& files = m_settings.files;
    if (key == L"/j")
        return OnJournal(false);
    if (key == L"/n")
        return OnJournal(true);
    if (key == L"/i")
        return OnIdentify();
    if (key == L"/c")
        return Take(m_exchanges.ClearJournal(m_settings.port));
    if (key == L"/o")
        return OnDirectory(DirectoryKind::Operations, files.operationsPath);
    if (key == L"/e")
        return OnDirectory(DirectoryKind::Employees, files.employeesPath);
    if (key == L"/a")
        return OnDirectory(DirectoryKind::Addresses, files.addressesPath);
    if (key == L"/d")
        return OnDirectoryPair(DirectoryKind::Documents, files.documentsPath, DirectoryKind::DocumentPlan,
                               files.documentPlanPath);
    if (key == L"/w")
        return OnDirectoryPair(DirectoryKind::Wares, files.waresPath, DirectoryKind::WaresSN, files.waresSnPath);
    if (key == L"/q")
        return OnInfoTable();
    if (key == L"/s")
        return OnSelection();
    if (key == L"/f")
        return OnFilters();
    if (key == L"/x") {
        OnReport();
        return Flow::Next;
    }
    if (key == L"/p") {
        ++m_index;  // taken by ReadRunPort before any key ran
        return Flow::Next;
    }
    return Take(kUnknownKey);
}

// /p sets the port of the whole run wherever it stands, so it is read before any key
// runs. An argument that begins with "/" is a key everywhere except in the name after
// /o, /e, /a, /d, /w and /q, which is taken as it stands; the keys after a help key are
// never run. A /p without its port stops the run before any exchange, with the report
// of an /x that stands before it. The walk meets every /x on its way: the last one
// read is the report path.
bool CCommandLine::ReadRunPort()
{
    for (m_index = 1; m_index < m_arguments.size(); ++m_index) {
        const std::wstring& key = m_arguments[m_index];
        if (key == L"/h" || key == L"/?")
            break;
        if (key == L"/o" || key == L"/e" || key == L"/a" || key == L"/d" || key == L"/w" || key == L"/q") {
            // Steps over the name so that it cannot pass for a key: in "/o /p COM3" the "/p" is
            // the file name of /o. The second name of /d or /w needs no step, since a key there is
            // read as a key.
            ++m_index;
        } else if (key == L"/x") {
            OnReport();
        } else if (key == L"/p") {
            const std::wstring* port = PeekNext();
            if (!port || port->empty() || IsKey(*port))
                return false;
            m_settings.port = *port;
            ++m_index;
        }
    }
    return true;
}

// Whether the walk succeeded does not matter here: an /x met before it stopped has already filled
// m_reportPath, and with none the path stays empty.
std::wstring CCommandLine::FindReportPath()
{
    ReadRunPort();
    return m_reportPath;
}

CCommandLine::Flow CCommandLine::OnJournal(bool countOnly)
{
    bool nameWasKey = false;
    // In "/j filter: o=12" the name falls back to journal.txt and the word is left to be read
    // below. After /n the same word would be taken as the file name.
    const std::wstring name = TakeOmittableName(countOnly ? L"j_count.txt" : L"journal.txt", !countOnly, nameWasKey);
    m_settings.files.journalPath = m_settings.files.dataFolder + name;

    FilterSet filters;
    const std::wstring* next = nameWasKey ? nullptr : PeekNext();
    if (next && !IsKey(*next)) {
        if (*next != kFilterWord)
            return Take(kSyntaxError);
        ++m_index;
        // At least one argument has to follow the word, so a bare "filter:" at the end is a syntax
        // error.
        if (!ParseArgumentList([&](const std::wstring& a) { return ParseFilterArgument(a, filters); }))
            return Take(kSyntaxError);
    }
    // An empty std::function throws when called, so an unset option is tested for first and counts
    // as off.
    const bool withIds = m_settings.journalIdsEnabled && m_settings.journalIdsEnabled();
    return Take(m_exchanges.DownloadJournal(m_settings.port, m_settings.files.journalPath, withIds, countOnly, filters,
                                           m_settings.overwriteJournal));
}

CCommandLine::Flow CCommandLine::OnIdentify()
{
    std::wstring identification;
    if (Take(m_exchanges.IdentifyTerminal(m_settings.port, identification)) == Flow::Stop)
        return Flow::Stop;
    bool nameWasKey = false;
    const std::wstring name = TakeOmittableName(L"id_term.txt", false, nameWasKey);
    if (!WriteWindows1251TextFile(m_settings.files.dataFolder + name, identification))
        return Take(kFileNotCreated);
    return Flow::Next;
}

CCommandLine::Flow CCommandLine::OnDirectory(DirectoryKind directory, std::wstring& path)
{
    const std::wstring* name = PeekNext();
    if (name)
        ++m_index;
    // path refers into m_settings.files, which the upload reads at the end of the run. In "/o
    // a.txt /o b.txt" the later path holds.
    path = m_settings.files.dataFolder + (name ? *name : std::wstring());
    m_pending.Set(directory);
    return Flow::Next;
}

CCommandLine::Flow CCommandLine::OnDirectoryPair(DirectoryKind first, std::wstring& firstPath,
                                                 DirectoryKind second, std::wstring& secondPath)
{
    OnDirectory(first, firstPath);
    // The second directory is marked only if its name is present: "/d head.txt /c" marks the
    // documents without the plan and leaves "/c" for the loop.
    const std::wstring* secondName = PeekNext();
    if (secondName && !IsKey(*secondName))
        OnDirectory(second, secondPath);
    return Flow::Next;
}

CCommandLine::Flow CCommandLine::OnInfoTable()
{
    const std::wstring* name = PeekNext();
    if (!name)
        return Take(kSyntaxError);
    ++m_index;
    if (!name->empty())
        m_settings.files.infoTablePath = m_settings.files.dataFolder + *name;

    const std::wstring* mode = PeekNext();
    // No mode means download, and a following key stays unconsumed. Only -s is deferred: the
    // upload at the end finds its path in m_settings.files.
    if (!mode || IsKey(*mode))
        return Take(m_exchanges.DownloadInfoTable(m_settings.port, m_settings.files.infoTablePath));
    ++m_index;
    if (*mode == L"-r")
        return Take(m_exchanges.DownloadInfoTable(m_settings.port, m_settings.files.infoTablePath));
    if (*mode == L"-s") {
        m_pending.Set(DirectoryKind::InfoTable);
        return Flow::Next;
    }
    return Take(kSyntaxError);
}

CCommandLine::Flow CCommandLine::OnSelection()
{
    const std::wstring* next = PeekNext();
    SelectionSet selection;
    // ParseArgumentList reads its first argument without testing for a key, so the test has to
    // come first.
    if (!next || IsKey(*next) ||
        !ParseArgumentList([&](const std::wstring& a) { return ParseSelectionArgument(a, selection); }))
        return Take(kSyntaxError);
    return Take(m_exchanges.SetCurrentSelection(m_settings.port, selection));
}

CCommandLine::Flow CCommandLine::OnFilters()
{
    const std::wstring* next = PeekNext();
    FilterSet filters;
    // With nothing or a key next, the filter set goes out just as it was constructed.
    if (next && !next->empty() && !IsKey(*next) &&
        !ParseArgumentList([&](const std::wstring& a) { return ParseFilterArgument(a, filters); }))
        return Take(kSyntaxError);
    return Take(m_exchanges.SetJournalFilters(m_settings.port, filters));
}

void CCommandLine::OnReport()
{
    bool nameWasKey = false;
    m_reportPath = m_settings.files.dataFolder + TakeOmittableName(L"errors.txt", false, nameWasKey);
}

void CCommandLine::ShowHelp()
{
    framework::ShowRequestedMessageBox(nullptr, kHelpText, kHelpCaption, MB_OK | MB_ICONINFORMATION);
}

CCommandLine::Flow CCommandLine::Take(int resultCode)
{
    m_result = resultCode;
    // Only these two codes fetch a text; for others the diagnostic stays as it was.
    if (resultCode == kComponentNotRegistered || resultCode == kComponentNotCreated)
        m_diagnosticText = m_exchanges.CreationFailure();
    return resultCode == 0 ? Flow::Next : Flow::Stop;
}

const std::wstring* CCommandLine::PeekNext() const
{
    // Adding to the index, rather than subtracting from size(), also holds for an empty list. The
    // pointer stays valid because m_arguments does not change after construction.
    return m_index + 1 < m_arguments.size() ? &m_arguments[m_index + 1] : nullptr;
}

// The file name of /j, /n, /i and /x may be left out: a key (or, for /j, the word
// "filter:") in its place is read again as what follows.
std::wstring CCommandLine::TakeOmittableName(const wchar_t* defaultName, bool recogniseFilterWord, bool& nameWasKey)
{
    const std::wstring* next = PeekNext();
    // nameWasKey is left untouched on this path, so callers set it to false beforehand.
    if (!next)
        return defaultName;
    ++m_index;
    nameWasKey = IsKey(*next);
    const bool filterWord = recogniseFilterWord && *next == kFilterWord;
    if (!next->empty() && !nameWasKey && !filterWord)
        return *next;
    // Undoes the step for a key or the filter word. An empty argument stays consumed and yields
    // the default name.
    if (nameWasKey || filterWord)
        --m_index;
    return defaultName;
}

// Steps to each following argument and parses it, up to the last argument or the
// next key; the index then stands on the last argument consumed.
bool CCommandLine::ParseArgumentList(const std::function<bool(const std::wstring&)>& parseOne)
{
    // Each round consumes one argument and then looks ahead. For "o=1 e=2 /c" it ends on "e=2",
    // and the increment in Run reaches "/c". After a false return the set may be half filled; the
    // callers drop it.
    for (;;) {
        const std::wstring* argument = PeekNext();
        if (!argument)
            return false;
        ++m_index;
        if (!parseOne(*argument))
            return false;
        const std::wstring* after = PeekNext();
        if (!after || IsKey(*after))
            return true;
    }
}
