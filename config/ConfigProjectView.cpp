/*
 * Shows the project's pages as a tree and the chosen page's parameters as a list, and passes the
 * user's edits and operation type commands on to CConfigProject. The map m_pages ties each tree
 * item to its page record, and the methods that take an item look it up there first. RefreshTree
 * rebuilds tree and map together, so item handles from before it must not be used afterwards. An
 * edit runs in two steps: BeginEditParam notes row and item in m_edit and opens the editor, whose
 * callback then reaches CommitParamValue. The window handles come from Attach, which has to be
 * called before anything is shown.
 */
#include "ConfigProjectView.h"

#include "OperationTypeTexts.h"
#include "ParamEditors.h"
#include "TemplateTables.h"
#include "framework/MessageBox.h"

#include <vector>

using SQLite3::CSQLiteException;
using namespace config;

namespace {

const wchar_t kWarning[] = L"Внимание!";

void Warn(const wchar_t* text)
{
    framework::ShowMessageBox(nullptr, text, kWarning, MB_OK | MB_ICONEXCLAMATION);
}

// A list cell has one line: each line break of a multi-line value shows as a space.
void SetListCell(HWND list, int row, int column, const std::wstring& text)
{
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is dropped and its LF becomes the space, so "a\r\nb" shows as "a
        // b", while "a\n\nb" keeps two spaces.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        line += text[i] == L'\r' || text[i] == L'\n' ? L' ' : text[i];
    }
    LVITEMW cell{};
    cell.iSubItem = column;
    // The structure also serves for reading text and therefore wants a writable pointer; for this
    // message the control only reads from it.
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

// The item and every item below it.
void CollectSubtree(HWND tree, HTREEITEM item, std::vector<HTREEITEM>& items)
{
    items.push_back(item);
    for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
        CollectSubtree(tree, child, items);
}

// Keeps the tree from repainting while it is rebuilt item by item.
class CRedrawOff {
public:
    explicit CRedrawOff(HWND window) : m_window(window) { ::SendMessageW(m_window, WM_SETREDRAW, FALSE, 0); }
    // Turning drawing back on does not repaint what changed meanwhile, hence the invalidation. As
    // a destructor it runs on every way out of the scope.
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

CConfigProjectView::CConfigProjectView(CConfigProject& project) : m_project(project) {}

void CConfigProjectView::Attach(HWND tree, HWND list)
{
    m_tree = tree;
    m_list = list;
}

bool CConfigProjectView::RefreshTree()
{
    CRedrawOff redrawOff(m_tree);
    // The records go before the items: a notification that the tree sends during deletion then
    // finds no page for a dying item.
    m_pages.clear();
    m_edit = EditContext();
    ::SendMessageW(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // The last item added at each depth: the parent of the pages one below it.
    std::vector<HTREEITEM> parents;
    try {
        m_project.ReadPageTree([&](const std::wstring& name, const PageNode& page, int depth) {
            // Cuts the list back to the ancestors of this page. After pages at depths 0, 1 and 2,
            // another at depth 1 leaves one entry, the item at depth 0, which becomes its parent.
            // This relies on depth growing by no more than one from page to page.
            parents.resize(static_cast<size_t>(depth));
            const HTREEITEM parent = depth == 0 ? TVI_ROOT : parents.back();
            const HTREEITEM item =
                AddPageItem(parent, page.IsOperationType() ? OperationTypeLabel(name, page.operTypeId) : name, page);
            parents.push_back(item);
            // A failed insertion returns false, which leaves out the pages below it, so a null
            // item never serves as a parent.
            return item != nullptr;
        });
        return true;
    } catch (const CSQLiteException& error) {
        // Pages added before the failure stay in the tree together with their records.
        error.Report(L"");
        return false;
    }
}

HTREEITEM CConfigProjectView::AddPageItem(HTREEITEM parent, const std::wstring& label, const PageNode& page)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(label.c_str());
    const HTREEITEM item =
        reinterpret_cast<HTREEITEM>(::SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // Null never becomes a key, so FindPage answers "no page" for an empty selection as well.
    if (item)
        m_pages[item] = page;
    return item;
}

// The pointer goes into the map itself and is good only until the record is erased or RefreshTree
// clears the map.
const PageNode* CConfigProjectView::FindPage(HTREEITEM item) const
{
    const auto found = m_pages.find(item);
    return found == m_pages.end() ? nullptr : &found->second;
}

void CConfigProjectView::ShowNodeHelp(HWND pane, HTREEITEM item)
{
    const PageNode* page = FindPage(item);
    ::SetWindowTextW(pane, page ? page->description.c_str() : L"");
}

bool CConfigProjectView::FillParamList(HTREEITEM item)
{
    ::SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
    const PageNode* page = FindPage(item);
    // The list has been emptied by now, which is the right display for a page without parameters,
    // so this counts as success.
    if (!page || page->listTable.empty())
        return true;
    try {
        int row = 0;
        m_project.ReadParamList(page->listTable, page->operTypeId,
                                [&](const std::wstring& name, const std::optional<std::wstring>& shown) {
                                    InsertListRow(m_list, row, name);
                                    if (shown)
                                        SetListCell(m_list, row, 1, *shown);
                                    // Counts parameters without a shown value too: the row number
                                    // is what BeginEditParam and CommitParamValue give the project
                                    // to find the parameter again, so the list must keep the
                                    // template's order without gaps.
                                    ++row;
                                });
        return true;
    } catch (const CSQLiteException& error) {
        error.Report(L"");
        return false;
    }
}

bool CConfigProjectView::BeginEditParam(int row, HTREEITEM item, HFONT font, HWND helpPane)
{
    const PageNode* page = FindPage(item);
    if (!page || page->listTable.empty() || row < 0)
        return false;
    try {
        ParamRow param;
        if (!m_project.ReadParam(page->listTable, row, param))
            return false;
        ::SetWindowTextW(helpPane, param.help.c_str());
        // Set before the editor opens, because CommitParamValue takes row and item from here.
        m_edit = EditContext{row, item};

        std::wstring value;
        // A parameter without a stored value gets no editor, though its help text is already on
        // show.
        if (!m_project.GetParamValue(page->listTable, param.paramId, page->operTypeId, value))
            return false;
        // The callback holds this view, so the view has to outlive the editor. A null result is no
        // failure here: it only means that there is no choice list to fill.
        const HWND choices = OpenParamEditor(m_list, row, KindOf(param.type), value, font,
                                             [this](const std::wstring& text) { return CommitParamValue(text); });
        if (choices)
            FillChoiceCombo(choices, param.source, value);
        return true;
    } catch (const CSQLiteException& error) {
        error.Report(L"");
        return false;
    }
}

void CConfigProjectView::FillChoiceCombo(HWND combo, const std::wstring& choiceTable, const std::wstring& storedValue)
{
    // ReadChoices gives the position in the same order as the names, and a choice is stored by its
    // position, so the combo box must not sort its entries.
    int selected = 0;
    for (const std::wstring& name : m_project.ReadChoices(choiceTable, storedValue, selected))
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, selected, 0);
}

bool CConfigProjectView::CommitParamValue(const std::wstring& text)
{
    const PageNode* page = FindPage(m_edit.item);
    // Refuses the value when no edit was begun or its item has left the tree since.
    if (!page || m_edit.row < 0)
        return false;
    // Copies, so that the display updates below stay with this edit even if m_edit or the page
    // record changes while the value is being stored.
    const EditContext edit = m_edit;
    const std::wstring operTypeId = page->operTypeId;
    CConfigProject::StoredValue stored;
    // The tree and the list change only after a successful store; the other outcomes leave both
    // showing the old value.
    switch (m_project.StoreParamValue(page->listTable, operTypeId, edit.row, text, stored)) {
    case CConfigProject::StoreOutcome::Stored:
        break;
    case CConfigProject::StoreOutcome::NameTaken:
        framework::ShowMessageBox(nullptr, kTypeNameTaken, L"Ошибка!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    case CConfigProject::StoreOutcome::Failed:
        return false;
    }
    // When the row is the type's name, the new text also goes into the tree label and the page
    // record; the id in brackets stays the same.
    if (stored.renamesType) {
        SetTreeLabel(m_tree, edit.item, OperationTypeLabel(text, operTypeId));
        m_pages[edit.item].operTypeName = text;
    }
    if (stored.shown)
        SetListCell(m_list, edit.row, 1, *stored.shown);
    return true;
}

bool CConfigProjectView::IsOperationTypeNode(HTREEITEM item) const
{
    const PageNode* page = FindPage(item);
    return page && page->IsOperationType();
}

void CConfigProjectView::SelectOperationType(const std::wstring& operTypeId)
{
    for (const auto& [item, page] : m_pages) {
        // The id alone is not enough: the type's other pages share it, and the map is ordered by
        // handle rather than by place in the tree, so one of them could come first. Without a
        // match the selection is removed.
        if (page.operTypeId == operTypeId && page.listTable == kOperationList) {
            ::SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            return;
        }
    }
    ::SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, 0);
}

bool CConfigProjectView::CopyOperationType(HTREEITEM item, const std::wstring& newName, std::wstring& newId)
{
    if (!IsOperationTypeNode(item)) {
        Warn(kSelectTypeToCopy);
        return false;
    }
    // The check above guarantees that FindPage finds a record. The tree is not changed here; newId
    // can go to SelectOperationType once RefreshTree has added the new pages.
    return m_project.CopyOperationType(FindPage(item)->operTypeId, newName, newId);
}

bool CConfigProjectView::DeleteOperationType(HTREEITEM item)
{
    if (!IsOperationTypeNode(item)) {
        Warn(L"Выделите сначала тип операции!\nА затем нажмите кнопку с изображением минус для удаления!");
        return false;
    }
    if (framework::ShowMessageBox(nullptr, L"Вы действительно хотите удалить этот тип операции?", kWarning,
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The project goes first: if it fails, the tree still shows the type.
    if (!m_project.DeleteOperationType(FindPage(item)->operTypeId))
        return false;
    // The type's pages go with its item; none of their records may outlive them.
    std::vector<HTREEITEM> items;
    // The handles are gathered while the items still exist, since deleting the type's item also
    // removes those below it and they can no longer be walked.
    CollectSubtree(m_tree, item, items);
    TreeView_DeleteItem(m_tree, item);
    TreeView_SelectItem(m_tree, nullptr);
    for (HTREEITEM gone : items)
        m_pages.erase(gone);
    // An edit begun on one of the deleted pages is dropped, so a late commit is refused.
    if (m_edit.item && !FindPage(m_edit.item))
        m_edit = EditContext();
    return true;
}

bool CConfigProjectView::MoveOperationTypeUp(HTREEITEM item, std::wstring& operTypeId)
{
    return MoveOperationType(item, true, operTypeId);
}

bool CConfigProjectView::MoveOperationTypeDown(HTREEITEM item, std::wstring& operTypeId)
{
    return MoveOperationType(item, false, operTypeId);
}

bool CConfigProjectView::MoveOperationType(HTREEITEM item, bool up, std::wstring& operTypeId)
{
    if (!IsOperationTypeNode(item)) {
        Warn(L"Выделите сначала тип операции.\nДальше кнопками с изображением треугольных стрелок можете изменять "
             L"порядок операций!");
        return false;
    }
    const std::wstring id = FindPage(item)->operTypeId;
    bool atEnd = false;
    if (!m_project.MoveOperationType(id, up, atEnd)) {
        // Having no neighbour on that side is no error: the focus just returns to the tree. False
        // tells the caller that the order has not changed.
        if (atEnd)
            ::SetFocus(m_tree);
        return false;
    }
    // Filled only on success. The tree still shows the old order, so the caller needs the id to
    // select the type again after a rebuild.
    operTypeId = id;
    return true;
}

bool CConfigProjectView::RestoreDefaults(HTREEITEM item)
{
    const PageNode* page = FindPage(item);
    if (!page)
        return false;
    // This page holds the type's name, which a default from the template would overwrite.
    if (page->IsOperationType()) {
        Warn(L"Для этой страницы нельзя загрузить дефолтные значения...");
        return false;
    }
    if (page->listTable.empty())
        return true;
    // Only the stored values change; the list shows them after the next FillParamList.
    return m_project.RestoreDefaults(page->listTable, page->operTypeId);
}
