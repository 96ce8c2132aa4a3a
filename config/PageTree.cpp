// The configurator's page tree and parameter list, as CConfigProject fills and edits them.
#include "ConfigProject.h"

#include "NodeTablePath.h"
#include "OperationTypeTexts.h"
#include "ParamKind.h"
#include "TemplateCache.h"
#include "TemplateTables.h"
#include "framework/MessageBox.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"
#include "sqlite/SQLiteTransaction.h"

#include <vector>

using namespace SQLite3;
using namespace config;

namespace {

// A list cell has one line: each line break of a multi-line value shows as a space.
void SetListCell(HWND list, int row, int column, const std::wstring& text)
{
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        line += text[i] == L'\r' || text[i] == L'\n' ? L' ' : text[i];
    }
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = const_cast<wchar_t*>(line.c_str());
    ::SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
}

void InsertListRow(HWND list, int row, const std::wstring& text)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void SetTreeLabel(HWND tree, HTREEITEM item, const std::wstring& label)
{
    TVITEMW change{};
    change.mask = TVIF_TEXT;
    change.hItem = item;
    change.pszText = const_cast<wchar_t*>(label.c_str());
    ::SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
}

std::wstring OperationTypeLabel(const std::wstring& name, const std::wstring& operTypeId)
{
    return name + L" (" + operTypeId + L")";
}

// Keeps the tree from repainting while it is rebuilt item by item.
class CRedrawOff {
public:
    explicit CRedrawOff(HWND window) : m_window(window) { ::SendMessageW(m_window, WM_SETREDRAW, FALSE, 0); }
    ~CRedrawOff()
    {
        ::SendMessageW(m_window, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(m_window, nullptr, TRUE);
    }
    CRedrawOff(const CRedrawOff&) = delete;
    CRedrawOff& operator=(const CRedrawOff&) = delete;

private:
    HWND m_window;
};

}  // namespace

bool CConfigProject::RefreshTree(HWND tree)
{
    CRedrawOff redrawOff(tree);
    m_pages.clear();
    m_edit = EditContext();
    ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    return BuildPageTree(tree, TVI_ROOT, L"nodes_root", kGlobal, kGlobal);
}

// One transaction for the whole build: the defaults it adds for a newer template are
// written together, and a failure takes them all back.
bool CConfigProject::BuildPageTree(HWND tree, HTREEITEM parent, const std::wstring& nodeTable,
                                   const std::wstring& operTypeName, const std::wstring& operTypeId)
{
    const bool wasModified = m_modified;
    try {
        CTemplateCacheScope cache(*this);
        CSQLiteTransaction transaction(m_work);
        CNodeTablePath path;
        BuildPages(tree, parent, nodeTable, operTypeName, operTypeId, path);
        transaction.Commit();
        return true;
    } catch (const CSQLiteException& error) {
        m_modified = wasModified;
        error.ShowMessage(L"");
        return false;
    }
}

void CConfigProject::BuildPages(HWND tree, HTREEITEM parent, const std::wstring& nodeTable,
                                const std::wstring& operTypeName, const std::wstring& operTypeId,
                                CNodeTablePath& path)
{
    const CNodeTablePath::CStep step(path, nodeTable);
    const CSQLiteTable nodes = TemplateTable(nodeTable, kNodeColumns);
    for (const std::vector<std::wstring>& node : nodes.rows) {
        const std::wstring& children = node[kNodeChildren];
        const std::wstring& listTable = node[kNodeParameters];
        if (node[kNodeName] == kOperationNode) {
            const CSQLiteTable types =
                QueryRows(m_work, L"SELECT pv.OperTypeID, pv.value FROM ParamsValue pv JOIN SortOrderOperTypes soo ON "
                                  L"pv.OperTypeID = soo.OperType WHERE pv.param_id = 'oper_type' ORDER BY soo.n ");
            for (const std::vector<std::wstring>& type : types.rows) {
                const PageNode page{nodeTable, node[kNodeDescription], listTable, type[1], type[0]};
                const HTREEITEM item = AddPageItem(tree, parent, OperationTypeLabel(type[1], type[0]), page);
                FillMissingParams(listTable, type[0]);
                if (item && !children.empty())
                    BuildPages(tree, item, children, type[1], type[0], path);
            }
            continue;
        }
        const PageNode page{nodeTable, node[kNodeDescription], listTable, operTypeName, operTypeId};
        const HTREEITEM item = AddPageItem(tree, parent, node[kNodeName], page);
        FillMissingParams(listTable, operTypeId);
        if (item && !children.empty())
            BuildPages(tree, item, children, operTypeName, operTypeId, path);
    }
}

HTREEITEM CConfigProject::AddPageItem(HWND tree, HTREEITEM parent, const std::wstring& label, const PageNode& page)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(label.c_str());
    const HTREEITEM item =
        reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (item)
        m_pages[item] = page;
    return item;
}

const PageNode* CConfigProject::FindPage(HTREEITEM item) const
{
    const auto found = m_pages.find(item);
    return found == m_pages.end() ? nullptr : &found->second;
}

void CConfigProject::ShowNodeHelp(HWND pane, HTREEITEM item)
{
    const PageNode* page = FindPage(item);
    ::SetWindowTextW(pane, page ? page->description.c_str() : L"");
}

bool CConfigProject::FillParamList(HWND list, HTREEITEM item)
{
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    const PageNode* page = FindPage(item);
    if (!page || page->listTable.empty())
        return true;
    try {
        const CSQLiteTable params = QueryRows(
            m_template, L"SELECT name, param_id, type, source_data FROM " + QuoteIdentifier(page->listTable));
        for (size_t i = 0; i < params.rows.size(); ++i) {
            const std::vector<std::wstring>& param = params.rows[i];
            const int row = static_cast<int>(i);
            InsertListRow(list, row, param[kRowName]);
            std::wstring value;
            if (!GetParamValue(page->listTable, param[kRowParamId], page->operTypeId, value))
                continue;
            const ParamKind kind = KindOf(param[kRowType]);
            if (IsTextKind(kind))
                SetListCell(list, row, 1, value);
            else if (kind == ParamKind::Combobox)
                SetListCell(list, row, 1, LookUpChoiceName(param[kRowSource], value));
        }
        return true;
    } catch (const CSQLiteException& error) {
        error.ShowMessage(L"");
        return false;
    }
}

// The name of the choice whose id is the stored value read as a number; empty when the
// choice table has no such id.
std::wstring CConfigProject::LookUpChoiceName(const std::wstring& choiceTable, const std::wstring& storedValue)
{
    return QueryValue(m_template, L"SELECT name FROM " + QuoteIdentifier(choiceTable) + L" WHERE id = ?1",
                      {std::to_wstring(TextToInt(storedValue))})
        .value_or(L"");
}

void CConfigProject::FillChoiceCombo(HWND combo, const std::wstring& choiceTable, const std::wstring& storedValue)
{
    const CSQLiteTable choices = QueryRows(m_template, L"SELECT name, id FROM " + QuoteIdentifier(choiceTable));
    const int stored = TextToInt(storedValue);
    int selected = 0;
    for (size_t i = 0; i < choices.rows.size(); ++i) {
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choices.rows[i][0].c_str()));
        if (TextToInt(choices.rows[i][1]) == stored)
            selected = static_cast<int>(i);
    }
    ::SendMessageW(combo, CB_SETCURSEL, selected, 0);
}

bool CConfigProject::CommitParamValue(const std::wstring& text)
{
    const PageNode* page = FindPage(m_edit.item);
    if (!page || m_edit.row < 0)
        return false;
    const std::wstring listTable = page->listTable;
    const std::wstring operTypeId = page->operTypeId;
    const EditContext edit = m_edit;
    bool renamesType = false;
    bool nameTaken = false;
    bool shows = false;
    std::wstring shown = text;
    const bool stored = EditInTransaction([&] {
        const CSQLiteTable params =
            QueryRows(m_template, L"SELECT name, param_id, type, source_data FROM " + QuoteIdentifier(listTable) +
                                      L" LIMIT 1 OFFSET " + std::to_wstring(edit.row));
        if (params.rows.empty())
            return false;
        const std::vector<std::wstring>& param = params.rows[0];
        const ParamKind kind = KindOf(param[kRowType]);
        renamesType = listTable == kOperationList && param[kRowParamId] == kOperationName;
        // Two types of one name could not be told apart where a type is chosen by name.
        if (renamesType && OtherTypeHasName(operTypeId, text)) {
            nameTaken = true;
            return false;
        }
        if (renamesType)
            SetOperationTypeName(operTypeId, text);
        if (IsTextKind(kind)) {
            SetParamValue(listTable, param[kRowParamId], operTypeId, text);
        } else if (kind == ParamKind::Combobox) {
            const CSQLiteTable choice =
                QueryRows(m_template, L"SELECT id, name FROM " + QuoteIdentifier(param[kRowSource]) +
                                          L" LIMIT 1 OFFSET " + std::to_wstring(TextToInt(text)));
            if (choice.rows.empty())
                return false;
            SetParamValue(listTable, param[kRowParamId], operTypeId, std::to_wstring(TextToInt(choice.rows[0][0])));
            shown = choice.rows[0][1];
        }
        shows = kind != ParamKind::Other;
        return true;
    });
    if (nameTaken)
        framework::ShowMessageBox(nullptr, kTypeNameTaken, L"Ошибка!", MB_OK | MB_ICONEXCLAMATION);
    if (!stored)
        return false;
    if (renamesType) {
        SetTreeLabel(edit.tree, edit.item, OperationTypeLabel(text, operTypeId));
        m_pages[edit.item].operTypeName = text;
    }
    if (shows)
        SetListCell(edit.list, edit.row, 1, shown);
    return true;
}

void CConfigProject::SetParamValue(const std::wstring& listTable, const std::wstring& paramId,
                                   const std::wstring& operTypeId, const std::wstring& value)
{
    Execute(m_work, L"UPDATE ParamsValue SET value = ?1 WHERE param_id = ?2 AND place_id = ?3 AND OperTypeID = ?4",
            {value, paramId, listTable, operTypeId});
}

void CConfigProject::SetOperationTypeName(const std::wstring& operTypeId, const std::wstring& name)
{
    SetParamValue(kOperationList, kOperationName, operTypeId, name);
}

bool CConfigProject::IsOperationTypeNode(HTREEITEM item) const
{
    const PageNode* page = FindPage(item);
    return page && page->operTypeId != kGlobal && page->listTable == kOperationList;
}

void CConfigProject::SelectOperationType(HWND tree, const std::wstring& operTypeId)
{
    for (const auto& [item, page] : m_pages) {
        if (page.operTypeId == operTypeId && page.listTable == kOperationList) {
            ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            return;
        }
    }
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, 0);
}
