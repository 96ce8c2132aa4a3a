#pragma once
#include <windows.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace framework {

// A static table per class: control id or message -> member function.
template <class T>
class CMessageMap {
public:
    using Call = std::function<LRESULT(T&, WPARAM, LPARAM)>;

    struct Entry {
        UINT message;
        std::vector<UINT> ids;  // controls of WM_COMMAND and WM_NOTIFY entries
        int code;               // notification code; -1 matches any
        Call call;
    };

    CMessageMap(std::initializer_list<Entry> entries) : m_entries(entries) {}

    // A button click (or another WM_COMMAND notification) of one control.
    static Entry Command(UINT id, void (T::*handler)(), int code = BN_CLICKED)
    {
        return {WM_COMMAND, {id}, code, [handler](T& t, WPARAM, LPARAM) { (t.*handler)(); return LRESULT(0); }};
    }

    // Clicks of any of the listed controls; the handler receives the control's id.
    static Entry Commands(std::initializer_list<UINT> ids, void (T::*handler)(UINT id), int code = BN_CLICKED)
    {
        return {WM_COMMAND, ids, code,
                [handler](T& t, WPARAM wParam, LPARAM) { (t.*handler)(LOWORD(wParam)); return LRESULT(0); }};
    }

    static Entry Notify(UINT id, int code, LRESULT (T::*handler)(NMHDR*))
    {
        return {WM_NOTIFY, {id}, code,
                [handler](T& t, WPARAM, LPARAM lParam) { return (t.*handler)(reinterpret_cast<NMHDR*>(lParam)); }};
    }

    // A system-menu command; the system's own low four bits of wParam are ignored.
    static Entry SysCommand(UINT id, void (T::*handler)())
    {
        return {WM_SYSCOMMAND, {id}, -1, [handler](T& t, WPARAM, LPARAM) { (t.*handler)(); return LRESULT(0); }};
    }

    static Entry Message(UINT message, LRESULT (T::*handler)(WPARAM, LPARAM))
    {
        return {message, {}, -1, [handler](T& t, WPARAM wParam, LPARAM lParam) { return (t.*handler)(wParam, lParam); }};
    }

    bool Dispatch(T& target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.message != message || !Matches(entry, message, wParam, lParam))
                continue;
            result = entry.call(target, wParam, lParam);
            return true;
        }
        return false;
    }

private:
    static bool Matches(const Entry& entry, UINT message, WPARAM wParam, LPARAM lParam)
    {
        UINT id = 0;
        int code = 0;
        if (message == WM_COMMAND) {
            id = LOWORD(wParam);
            code = HIWORD(wParam);
        } else if (message == WM_NOTIFY) {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            id = static_cast<UINT>(header->idFrom);
            code = static_cast<int>(header->code);
        } else if (message == WM_SYSCOMMAND) {
            id = static_cast<UINT>(wParam & 0xFFF0);
        } else {
            return true;
        }
        const bool listed = std::find(entry.ids.begin(), entry.ids.end(), id) != entry.ids.end();
        return listed && (entry.code == -1 || entry.code == code);
    }

    std::vector<Entry> m_entries;
};

// Binds a class's static message map ahead of its base class's handling.
// The class T declares: static const CMessageMap<T>& GetMessageMap();
template <class T, class Base>
class CMapped : public Base {
public:
    using Base::Base;

protected:
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        return T::GetMessageMap().Dispatch(static_cast<T&>(*this), message, wParam, lParam, result) ||
               Base::OnWindowMessage(message, wParam, lParam, result);
    }
};

}  // namespace framework
