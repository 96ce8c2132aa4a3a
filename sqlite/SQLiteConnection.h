#pragma once
#include "CriticalSection.h"
#include "SQLiteException.h"

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

struct sqlite3;

namespace SQLite3 {

struct SQLiteApi;

// One database file in use. Loads the SQLite library itself at run time: a bare file name
// is the file of that name in the running program's folder and no other, a path the file at
// that path; every call into the library for this connection holds the connection's lock.
class CSQLiteConnection {
public:
    explicit CSQLiteConnection(const std::wstring& libraryName);
    ~CSQLiteConnection();
    CSQLiteConnection(const CSQLiteConnection&) = delete;
    CSQLiteConnection& operator=(const CSQLiteConnection&) = delete;

    // The library was loaded and every entry point was found.
    bool IsLoaded() const { return m_api != nullptr; }

    void OpenConnection(const std::wstring& path);
    void CloseConnection();
    bool IsOpen() const { return m_open; }

    // Runs one statement that returns no rows.
    void Exec(const std::wstring& sql);

    // 0 OFF, 1 NORMAL, 2 FULL; any other mode does nothing.
    void SetSynchronous(int mode);

private:
    friend class CSQLiteStatement;

    struct LibraryDeleter {
        void operator()(HMODULE library) const { ::FreeLibrary(library); }
    };
    using LibraryHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryDeleter>;

    // The entry points, or an exception naming the function when the library is missing.
    const SQLiteApi& Api(const std::wstring& function) const;
    // The connection's last error as an exception; call with the lock held.
    CSQLiteException Error(int code, const std::wstring& function) const;

    LibraryHandle m_library;
    std::unique_ptr<SQLiteApi> m_api;
    sqlite3* m_db = nullptr;
    bool m_open = false;
    mutable CCriticalSection m_lock;
};

}  // namespace SQLite3
