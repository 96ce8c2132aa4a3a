#pragma once
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

// Every scoped owner of the program: kernel and file handles, BSTRs, COM pointers,
// the COM apartment, C files, registry keys, GDI objects and device contexts.
namespace util {

// Owns one handle and frees it with the traits' Close; Invalid() means "none".
template <class Traits>
class CUniqueHandle {
public:
    using Value = typename Traits::Value;

    CUniqueHandle() = default;
    explicit CUniqueHandle(Value handle) : m_handle(handle) {}
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;
    CUniqueHandle(CUniqueHandle&& other) noexcept : m_handle(other.Release()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~CUniqueHandle() { Reset(); }

    Value Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Traits::Invalid(); }

    void Reset(Value handle = Traits::Invalid())
    {
        if (m_handle != Traits::Invalid())
            Traits::Close(m_handle);
        m_handle = handle;
    }

    Value Release()
    {
        Value handle = m_handle;
        m_handle = Traits::Invalid();
        return handle;
    }

    // For an out argument: frees what is held first.
    Value* Receive()
    {
        Reset();
        return &m_handle;
    }

private:
    Value m_handle = Traits::Invalid();
};

struct KernelHandleTraits {
    using Value = HANDLE;
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE handle) { ::CloseHandle(handle); }
};

struct FileHandleTraits {
    using Value = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { ::CloseHandle(handle); }
};

struct ChangeNotificationTraits {
    using Value = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { ::FindCloseChangeNotification(handle); }
};

struct BstrTraits {
    using Value = BSTR;
    static BSTR Invalid() { return nullptr; }
    static void Close(BSTR text) { ::SysFreeString(text); }
};

template <class Interface>
struct ComPtrTraits {
    using Value = Interface*;
    static Interface* Invalid() { return nullptr; }
    static void Close(Interface* object) { object->Release(); }
};

struct StdFileTraits {
    using Value = std::FILE*;
    static std::FILE* Invalid() { return nullptr; }
    // A file whose close must be checked (it was written) is closed through Release.
    static void Close(std::FILE* file) { std::fclose(file); }
};

struct RegistryKeyTraits {
    using Value = HKEY;
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY key) { ::RegCloseKey(key); }
};

template <class Object>
struct GdiObjectTraits {
    using Value = Object;
    static Object Invalid() { return nullptr; }
    static void Close(Object object) { ::DeleteObject(object); }
};

struct CreatedDCTraits {
    using Value = HDC;
    static HDC Invalid() { return nullptr; }
    static void Close(HDC dc) { ::DeleteDC(dc); }
};

// Threads, events and other handles closed with CloseHandle.
using CHandle = CUniqueHandle<KernelHandleTraits>;
// A file opened with CreateFile: it fails with INVALID_HANDLE_VALUE, not null.
using CFileHandle = CUniqueHandle<FileHandleTraits>;
// A folder change notification.
using CChangeNotification = CUniqueHandle<ChangeNotificationTraits>;
// One reference to a COM object, released once.
template <class Interface>
using CComPtr = CUniqueHandle<ComPtrTraits<Interface>>;
// A file of the C library.
using CStdFile = CUniqueHandle<StdFileTraits>;
// An open or created registry key.
using CRegistryKey = CUniqueHandle<RegistryKeyTraits>;
// A pen, brush, font or bitmap; it must not be selected into a DC when this goes.
template <class Object = HGDIOBJ>
using CGdiObject = CUniqueHandle<GdiObjectTraits<Object>>;
// A DC made with CreateCompatibleDC or CreateDC (DeleteDC); a window's DC is CWindowDC.
using CCreatedDC = CUniqueHandle<CreatedDCTraits>;

// A BSTR handed to a COM call as an argument or filled by it as an out text.
class CBstr : public CUniqueHandle<BstrTraits> {
public:
    CBstr() = default;
    explicit CBstr(const std::wstring& text)
        : CUniqueHandle(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }

    // A null BSTR is an empty text; embedded zero characters are kept.
    std::wstring Text() const { return Get() ? std::wstring(Get(), ::SysStringLen(Get())) : std::wstring(); }
};

// A window's DC (or the screen's, for no window): released to that window, not deleted.
class CWindowDC {
public:
    explicit CWindowDC(HWND window) : m_window(window), m_dc(::GetDC(window)) {}
    ~CWindowDC()
    {
        if (m_dc)
            ::ReleaseDC(m_window, m_dc);
    }
    CWindowDC(const CWindowDC&) = delete;
    CWindowDC& operator=(const CWindowDC&) = delete;

    HDC Get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// An object selected into a DC for a while: the DC's earlier one is put back, so the
// object can be deleted afterwards.
class CSelectedObject {
public:
    CSelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(::SelectObject(dc, object)) {}
    ~CSelectedObject() { ::SelectObject(m_dc, m_previous); }
    CSelectedObject(const CSelectedObject&) = delete;
    CSelectedObject& operator=(const CSelectedObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// COM on the calling thread, apartment-threaded, until this goes. A thread where COM
// was already set up otherwise keeps it, and this uninitialises nothing.
class CComApartment {
public:
    CComApartment() : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~CComApartment()
    {
        if (SUCCEEDED(m_result))
            ::CoUninitialize();
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;

    bool Ready() const { return SUCCEEDED(m_result); }

private:
    HRESULT m_result;
};

}  // namespace util
