/*
 * Shows the tail of the exchange log in a list and keeps the controls in place as the window is
 * resized. On opening, the dialog records its own size and three control rectangles, then fills
 * the list once; the log is not read again while the window stays open. Each WM_SIZE works out the
 * positions from that recorded layout, not from the current one, so repeated resizing adds up no
 * drift.
 */
#include "ExchangeLogDlg.h"

#include "exchange/ExchangeLog.h"
#include "controls/ListColumns.h"
#include "resource.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>

namespace {

// The fields of a line, in their order.
const ListColumn kColumns[] = {
    {L"Время", 70}, {L"Источник", 40}, {L"Порт", 40},  {L"DeviceID", 35}, {L"Обмен", 40},
    {L"Записей", 40}, {L"Код", 20},    {L"Текст", 80}, {L"Секунд", 30},
};

RECT ChildRect(HWND window, int id)
{
    // GetWindowRect answers in screen coordinates, but SetWindowPos takes a child's position in
    // its parent's client ones; mapping the rectangle as two points converts both corners.
    RECT rect{};
    ::GetWindowRect(::GetDlgItem(window, id), &rect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void Place(HWND window, int id, const RECT& rect)
{
    ::SetWindowPos(::GetDlgItem(window, id), nullptr, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE SizeOf(const RECT& rect)
{
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

CExchangeLogDlg::CExchangeLogDlg(std::wstring dataFolder, HWND parent)
    : CMapped(IDD_EXCHANGE_LOG, parent), m_dataFolder(std::move(dataFolder))
{
}

const framework::CMessageMap<CExchangeLogDlg>& CExchangeLogDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CExchangeLogDlg>;
    static const Map map{
        Map::Message(WM_SIZE, &CExchangeLogDlg::OnSize),
        Map::Message(WM_GETMINMAXINFO, &CExchangeLogDlg::OnGetMinMaxInfo),
    };
    return map;
}

BOOL CExchangeLogDlg::OnInitDialog()
{
    RECT client{}, window{};
    ::GetClientRect(m_hWnd, &client);
    ::GetWindowRect(m_hWnd, &window);
    m_openedClient = SizeOf(client);
    m_openedWindow = SizeOf(window);
    m_list = ChildRect(m_hWnd, IDC_EXCHANGE_LOG_LIST);
    m_path = ChildRect(m_hWnd, IDC_EXCHANGE_LOG_PATH);
    m_close = ChildRect(m_hWnd, IDCANCEL);

    SetDlgItemText(IDC_EXCHANGE_LOG_PATH, m_dataFolder + kExchangeLogFileName);
    SendDlgItemMessage(IDC_EXCHANGE_LOG_LIST, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                       LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP);
    AddListColumns(m_hWnd, GetDlgItem(IDC_EXCHANGE_LOG_LIST), kColumns);
    FillList();
    return TRUE;
}

void CExchangeLogDlg::FillList()
{
    const HWND list = GetDlgItem(IDC_EXCHANGE_LOG_LIST);
    int row = 0;
    for (const std::vector<std::wstring>& fields : ReadExchangeLog(m_dataFolder, kShownLines)) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        // The list copies the text while it handles the message, so the pointer need only last for
        // the call. A line without fields still gets a row.
        item.pszText = const_cast<wchar_t*>(fields.empty() ? L"" : fields[0].c_str());
        ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Column 0 came with the insert. Fields beyond the last column are dropped, and missing
        // ones leave their cells blank.
        for (size_t field = 1; field < fields.size() && field < std::size(kColumns); ++field) {
            item.iSubItem = static_cast<int>(field);
            item.pszText = const_cast<wchar_t*>(fields[field].c_str());
            ::SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
        ++row;
    }
    // Every column wide enough for its title and its longest text, never narrower than it opened.
    for (int i = 0; row > 0 && i < static_cast<int>(std::size(kColumns)); ++i) {
        // An opened width of 70 pixels, a longest text of 95 and a title of 50 end at 95. Each
        // trial really resizes the column, so the largest width has to be set again afterwards.
        int width = ListView_GetColumnWidth(list, i);
        for (const int fit : {LVSCW_AUTOSIZE, LVSCW_AUTOSIZE_USEHEADER}) {
            ListView_SetColumnWidth(list, i, fit);
            width = std::max(width, ListView_GetColumnWidth(list, i));
        }
        ListView_SetColumnWidth(list, i, width);
    }
}

LRESULT CExchangeLogDlg::OnSize(WPARAM type, LPARAM size)
{
    // A zero opened width means OnInitDialog has not recorded the layout yet; placing controls
    // then would collapse them to empty rectangles.
    if (type == SIZE_MINIMIZED || m_openedClient.cx == 0)
        return 0;
    // Opened at 600 by 400 and now 700 by 450, the list gains 100 and 50, the path gains 100 in
    // width only, and the button moves by 100 and 50.
    const int dx = LOWORD(size) - m_openedClient.cx;
    const int dy = HIWORD(size) - m_openedClient.cy;
    RECT list = m_list, path = m_path, close = m_close;
    list.right += dx;
    list.bottom += dy;
    path.right += dx;
    ::OffsetRect(&close, dx, dy);
    Place(m_hWnd, IDC_EXCHANGE_LOG_LIST, list);
    Place(m_hWnd, IDC_EXCHANGE_LOG_PATH, path);
    Place(m_hWnd, IDCANCEL, close);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

// Never smaller than it opened.
LRESULT CExchangeLogDlg::OnGetMinMaxInfo(WPARAM, LPARAM info)
{
    // The minimum track size counts the frame and caption, hence the window's size and not the
    // client area's.
    auto& limits = *reinterpret_cast<MINMAXINFO*>(info);
    limits.ptMinTrackSize = {m_openedWindow.cx, m_openedWindow.cy};
    return 0;
}
