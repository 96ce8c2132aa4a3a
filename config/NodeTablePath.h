#pragma once
#include "sqlite/SQLiteException.h"

#include <algorithm>
#include <string>
#include <vector>

// The chain of node tables from the root down to the page being walked. A template or
// project is outside input: a table listed below itself, or a chain deeper than any real
// template, would make a recursive page walk run until the stack overflows. Every walk
// enters a table through CNodeTablePath::CStep, which refuses both with one message.
class CNodeTablePath {
public:
    static constexpr size_t kMaxDepth = 32;

    class CStep {
    public:
        CStep(CNodeTablePath& path, const std::wstring& table) : m_path(path) { m_path.Enter(table); }
        ~CStep() { m_path.m_tables.pop_back(); }
        CStep(const CStep&) = delete;
        CStep& operator=(const CStep&) = delete;

    private:
        CNodeTablePath& m_path;
    };

private:
    void Enter(const std::wstring& table)
    {
        const bool cycle = std::find(m_tables.begin(), m_tables.end(), table) != m_tables.end();
        if (cycle || m_tables.size() >= kMaxDepth)
            throw SQLite3::CSQLiteException(
                -1,
                L"Шаблон конфигурации поврежден: таблица страниц \"" + table +
                    (cycle ? L"\" входит сама в себя." : L"\" вложена глубже 32 уровней."),
                L"CNodeTablePath");
        m_tables.push_back(table);
    }

    std::vector<std::wstring> m_tables;
};
