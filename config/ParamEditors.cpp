// The in-place editors that CConfigProject opens over a parameter's value.
#include "ConfigProject.h"

#include "ParamKind.h"
#include "TemplateTables.h"
#include "TerminalPathInput.h"
#include "controls/ListChildButton.h"
#include "controls/ListChildCombo.h"
#include "controls/ListChildEdit.h"
#include "resource.h"
#include "sqlite/SQLiteFunctions.h"

using namespace SQLite3;
using namespace config;

namespace {

constexpr int kChoiceListHeight = 200;
constexpr int kPathButtonWidth = 25;

RECT ValueCell(HWND list, int row)
{
    RECT cell{};
    cell.top = 1;
    cell.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
    return cell;
}

// An edit control breaks lines only at CR LF; a value may hold bare line feeds.
std::wstring WithEditLineBreaks(const std::wstring& text)
{
    std::wstring edited;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            edited += L'\r';
        edited += text[i];
    }
    return edited;
}

}  // namespace

bool CConfigProject::BeginEditParam(HWND tree, HWND list, int row, HTREEITEM item, HFONT font, HWND helpPane)
{
    const PageNode* page = FindPage(item);
    if (!page || page->listTable.empty() || row < 0)
        return false;
    try {
        const CSQLiteTable params =
            QueryRows(m_template, L"SELECT name, param_id, type, source_data, param_help_text FROM " +
                                      QuoteIdentifier(page->listTable) + L" LIMIT 1 OFFSET " + std::to_wstring(row));
        if (params.rows.empty())
            return false;
        const std::vector<std::wstring>& param = params.rows[0];
        ::SetWindowTextW(helpPane, param[kRowHelp].c_str());
        RECT rect = ValueCell(list, row);
        m_edit = EditContext{tree, list, row, item};

        std::wstring value;
        if (!GetParamValue(page->listTable, param[kRowParamId], page->operTypeId, value))
            return false;

        const auto commit = [this](const std::wstring& text) { return CommitParamValue(text); };
        switch (KindOf(param[kRowType])) {
        case ParamKind::Text:
        case ParamKind::Integer: {
            const bool integer = KindOf(param[kRowType]) == ParamKind::Integer;
            rect.left += 1;
            rect.top += 1;
            rect.bottom -= 1;
            // Without scrolling an edit takes no more text than it shows.
            CListChildEdit::Create(list, rect, ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL, IDC_INPLACE_EDIT,
                                   integer ? CListChildEdit::kInteger : CListChildEdit::kText, value, font, commit);
            break;
        }
        case ParamKind::MultilineText: {
            const int rowHeight = rect.bottom - rect.top;
            rect.bottom = rect.top + 3 * rowHeight - 1;
            rect.left += 1;
            rect.top += 1;
            CListChildEdit::Create(list, rect, WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                                   IDC_INPLACE_EDIT, CListChildEdit::kMultiLineText, WithEditLineBreaks(value), font,
                                   commit);
            break;
        }
        case ParamKind::Combobox: {
            ::OffsetRect(&rect, 0, -2);
            rect.bottom = rect.top + kChoiceListHeight;
            CListChildCombo* combo = CListChildCombo::Create(
                list, rect, CBS_DROPDOWNLIST | WS_VSCROLL | CBS_HASSTRINGS, IDC_INPLACE_COMBO, font, commit);
            if (combo)
                FillChoiceCombo(combo->GetHandle(), param[kRowSource], value);
            break;
        }
        case ParamKind::Path: {
            rect.left = rect.right - kPathButtonWidth;
            HWND owner = ::GetAncestor(list, GA_ROOT);
            CListChildButton::Create(list, rect, BS_PUSHBUTTON | WS_BORDER, IDC_INPLACE_BUTTON, font,
                                     [this, owner, value] {
                                         std::wstring path;
                                         if (AskTerminalPath(owner, value, path))
                                             CommitParamValue(path);
                                     });
            break;
        }
        case ParamKind::Other:
            break;
        }
        return true;
    } catch (const CSQLiteException& error) {
        error.ShowMessage(L"");
        return false;
    }
}
