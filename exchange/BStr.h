#pragma once
#include <oleauto.h>

#include <string>

// Owns one BSTR: handed to the component as an argument or filled by it as an out text.
class BStr {
public:
    BStr() = default;
    explicit BStr(const std::wstring& text)
        : m_text(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~BStr() { ::SysFreeString(m_text); }
    BStr(const BStr&) = delete;
    BStr& operator=(const BStr&) = delete;

    BSTR Get() const { return m_text; }

    // For an out argument: frees the text held so far.
    BSTR* Receive()
    {
        ::SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }

    // A null BSTR is an empty text; embedded zero characters are kept.
    std::wstring Text() const { return m_text ? std::wstring(m_text, ::SysStringLen(m_text)) : std::wstring(); }

private:
    BSTR m_text = nullptr;
};
