#pragma once
#include "ConfigProject.h"

// While one lives, each template table is read from the template once; the tree build
// reads the same node and parameter tables for every operation type.
class CConfigProject::CTemplateCacheScope {
public:
    explicit CTemplateCacheScope(CConfigProject& project) : m_project(project) { ++m_project.m_templateCacheUsers; }
    ~CTemplateCacheScope()
    {
        if (--m_project.m_templateCacheUsers == 0)
            m_project.m_templateCache.clear();
    }
    CTemplateCacheScope(const CTemplateCacheScope&) = delete;
    CTemplateCacheScope& operator=(const CTemplateCacheScope&) = delete;

private:
    CConfigProject& m_project;
};
