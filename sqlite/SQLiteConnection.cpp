/*
 * Loads the SQLite library at run time, finds its functions by name and runs one connection
 * through them. A library that cannot be loaded does not make the constructor throw: m_api stays
 * empty, and Api() raises the exception when an operation needs it. Opening, closing and Exec work
 * on the shared m_db under m_lock, and a failing SQLite result becomes a CSQLiteException carrying
 * the library's own message.
 */
#include "SQLiteConnection.h"

#include "SQLiteApi.h"

namespace SQLite3 {
namespace {

template <typename Function>
bool LookUp(HMODULE library, const char* name, Function& entry)
{
    // The target type comes from the member being filled, so each pointer gets the signature
    // declared in sqlite3.h.
    entry = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
    return entry != nullptr;
}

std::wstring FromUtf8(const char* text)
{
    constexpr int kMaxCharacters = 4096;
    if (!text)
        return std::wstring();
    // The extra zeroed element keeps the text terminated when the conversion fills all the others
    // and returns 0.
    wchar_t buffer[kMaxCharacters + 1] = {};
    // With -1 as input length the result counts the terminator: "abc" gives 4, and length - 1
    // keeps 3 characters.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, kMaxCharacters);
    // A message longer than the buffer is cut at its end.
    return length > 0 ? std::wstring(buffer, length - 1) : std::wstring(buffer);
}

// A bare name is the library beside the running program: never one that the search order
// would find in the current folder or on PATH. A path is taken as it is.
std::wstring LibraryPath(const std::wstring& libraryName)
{
    // The colon makes a drive-relative name such as "C:x.dll" count as a path too.
    if (libraryName.find_first_of(L"\\/:") != std::wstring::npos)
        return libraryName;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A length equal to the buffer size means the path was cut, so the buffer doubles, from
        // 260 to 520 at first, and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1) + libraryName;
}

}  // namespace

bool SQLiteApi::Load(HMODULE library)
{
    // Stops at the first missing name, leaving the later entries null; a partly filled table must
    // not be used.
    return LookUp(library, "sqlite3_open16", open16) && LookUp(library, "sqlite3_close", close) &&
           LookUp(library, "sqlite3_prepare16_v2", prepare16_v2) && LookUp(library, "sqlite3_step", step) &&
           LookUp(library, "sqlite3_reset", reset) && LookUp(library, "sqlite3_finalize", finalize) &&
           LookUp(library, "sqlite3_errmsg", errmsg) && LookUp(library, "sqlite3_column_count", column_count) &&
           LookUp(library, "sqlite3_column_name16", column_name16) &&
           LookUp(library, "sqlite3_column_text16", column_text16) &&
           LookUp(library, "sqlite3_bind_int", bind_int) && LookUp(library, "sqlite3_bind_text16", bind_text16);
}

CSQLiteConnection::CSQLiteConnection(const std::wstring& libraryName)
{
    const std::wstring path = LibraryPath(libraryName);
    if (!path.empty())
        m_library.reset(::LoadLibraryW(path.c_str()));
    if (!m_library)
        return;
    auto api = std::make_unique<SQLiteApi>();
    // The table is kept only when complete, so a non-null m_api means that every entry can be
    // called.
    if (api->Load(m_library.get()))
        m_api = std::move(api);
}

CSQLiteConnection::~CSQLiteConnection()
{
    if (!m_open)
        return;
    // An exception leaving a destructor would end the program, so a failed close is swallowed
    // here.
    try {
        CloseConnection();
    } catch (const CSQLiteException&) {
        // A database that refuses to close is released with the process.
    }
}

const SQLiteApi& CSQLiteConnection::Api(const std::wstring& function) const
{
    if (!m_api)
        throw CSQLiteException(-1, L"Error! SQLite library is not loaded!", function);
    return *m_api;
}

CSQLiteException CSQLiteConnection::Error(int code, const std::wstring& function) const
{
    // SQLite reports the latest error of the handle, so this has to run before another library
    // call on m_db replaces it. The text is copied into the exception.
    return CSQLiteException(code, FromUtf8(m_api->errmsg(m_db)), function);
}

void CSQLiteConnection::OpenConnection(const std::wstring& path)
{
    const wchar_t* function = L"OpenConnection";
    if (m_open)
        throw CSQLiteException(-1, L"Error! Connection is already openned!", function);
    const SQLiteApi& api = Api(function);
    CLockGuard guard(m_lock);
    const int result = api.open16(path.c_str(), &m_db);
    if (result != SQLITE_OK) {
        // Built before the close, because the message belongs to the handle.
        const CSQLiteException error = Error(result, function);
        // sqlite3_open16 hands out a handle even when it fails; it must still be closed.
        api.close(m_db);
        m_db = nullptr;
        throw error;
    }
    m_open = true;
}

void CSQLiteConnection::CloseConnection()
{
    const wchar_t* function = L"CloseConnection";
    if (!m_open)
        throw CSQLiteException(-1, L"Error! Connection is not openned!", function);
    const SQLiteApi& api = Api(function);
    CLockGuard guard(m_lock);
    // sqlite3_close refuses with SQLITE_BUSY while prepared statements are unfinalized. m_db and
    // m_open then keep their values, so the close can be tried again once those are gone.
    const int result = api.close(m_db);
    if (result != SQLITE_OK)
        throw Error(result, function);
    m_db = nullptr;
    m_open = false;
}

void CSQLiteConnection::Exec(const std::wstring& sql)
{
    const SQLiteApi& api = Api(L"Exec(prepare): " + sql);
    CLockGuard guard(m_lock);
    sqlite3_stmt* statement = nullptr;
    // The null last argument drops the unparsed tail: of "A; B" only A is compiled and run.
    int result = api.prepare16_v2(m_db, sql.c_str(), -1, &statement, nullptr);
    if (result != SQLITE_OK)
        throw Error(result, L"Exec(prepare): " + sql);
    if (!statement)
        return;  // only white space or comments

    // Steps once only; a statement that yields a row counts as success and the row is ignored.
    result = api.step(statement);
    if (!IsStepSuccess(result)) {
        // The error is captured before finalize, which may change the handle's message; finalize
        // must still run, or the statement would leak and block closing.
        const CSQLiteException error = Error(result, L"Exec(step): " + sql);
        api.finalize(statement);
        throw error;
    }
    result = api.reset(statement);
    if (!IsStepSuccess(result)) {
        const CSQLiteException error = Error(result, L"Exec(reset): " + sql);
        api.finalize(statement);
        throw error;
    }
    result = api.finalize(statement);
    if (result != SQLITE_OK)
        throw Error(result, L"Exec(finalize): " + sql);
}

void CSQLiteConnection::SetSynchronous(int mode)
{
    switch (mode) {
    case 0: Exec(L"PRAGMA synchronous = OFF;"); break;
    case 1: Exec(L"PRAGMA synchronous = NORMAL;"); break;
    case 2: Exec(L"PRAGMA synchronous = FULL;"); break;
    default: break;
    }
}

}  // namespace SQLite3
