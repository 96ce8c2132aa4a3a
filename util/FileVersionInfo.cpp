/*
 * Reads a module's version resource once, during construction, and keeps the results for the
 * getters. Both constructors end in Read, which takes the fixed version number, picks one
 * translation and then looks up each text under it. Failures are not reported: whatever was not
 * reached stays 0 or empty, so a module without a version resource gives "0.0.0" as its version
 * text.
 */
#include "FileVersionInfo.h"

#include "util/FormatString.h"

#include <vector>

namespace {

const wchar_t* const kTextNames[CFileVersionInfo::TextCount] = {
    L"Comments",    L"CompanyName",    L"FileDescription", L"FileVersion",
    L"ProductName", L"LegalCopyright", L"ProductVersion",  L"SpecialBuild",
};

const WORD kEnglishUs = 1033;

struct Translation {
    WORD language;
    WORD codePage;
};

std::wstring RunningProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        // A result equal to the buffer size means the path was cut off, so the buffer doubles and
        // the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The first translation in the user's own language, else the last one in US English.
const Translation* ChooseTranslation(const Translation* table, size_t count)
{
    const WORD userLanguage = ::GetUserDefaultLangID();
    for (size_t i = 0; i < count; ++i) {
        if (table[i].language == userLanguage)
            return &table[i];
    }
    const Translation* english = nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (table[i].language == kEnglishUs)
            english = &table[i];
    }
    // Null when neither language is in the table; Read then leaves all texts empty but keeps the
    // number.
    return english;
}

}  // namespace

CFileVersionInfo::CFileVersionInfo() : CFileVersionInfo(RunningProgramPath()) {}

CFileVersionInfo::CFileVersionInfo(const std::wstring& modulePath) : m_modulePath(modulePath)
{
    Read();
}

void CFileVersionInfo::Read()
{
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(m_modulePath.c_str(), &handle);
    if (size == 0)
        return;
    std::vector<BYTE> data(size, 0);
    if (!::GetFileVersionInfoW(m_modulePath.c_str(), 0, size, data.data()))
        return;

    // VerQueryValueW points value into data, so everything needed is copied out before data goes.
    void* value = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        if (fixed->dwSignature == VS_FFI_SIGNATURE) {
            m_version = (HIWORD(fixed->dwFileVersionMS) & 0xFF) << 24 | (LOWORD(fixed->dwFileVersionMS) & 0xFF) << 16 |
                        (HIWORD(fixed->dwFileVersionLS) & 0xFF) << 8 | (LOWORD(fixed->dwFileVersionLS) & 0xFF);
        }
    }

    if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length))
        return;
    // Here length is in bytes and an entry takes four, so 8 bytes make two translations.
    const Translation* translation =
        ChooseTranslation(static_cast<const Translation*>(value), length / sizeof(Translation));
    if (!translation)
        return;

    for (int text = 0; text < TextCount; ++text) {
        // Texts are filed under language and code page in hex: 1033 and 1200 give
        // \StringFileInfo\040904b0\Comments.
        const std::wstring query = FormatString(L"\\StringFileInfo\\%04x%04x\\%s", translation->language,
                                                translation->codePage, kTextNames[text]);
        // For texts length counts characters and may include the terminator, so wcsnlen stops
        // before it.
        if (::VerQueryValueW(data.data(), query.c_str(), &value, &length) && length > 0)
            m_texts[text].assign(static_cast<const wchar_t*>(value), wcsnlen(static_cast<const wchar_t*>(value), length));
    }
}

std::wstring CFileVersionInfo::GetVersionText() const
{
    const unsigned major = m_version >> 24 & 0xFF;
    const unsigned minor = m_version >> 16 & 0xFF;
    const unsigned build = m_version >> 8 & 0xFF;
    const unsigned revision = m_version & 0xFF;
    // Built from the packed number, not from the FileVersion text: 0x01020300 gives "1.2.3".
    std::wstring text = revision != 0 ? FormatString(L"%u.%u.%u.%u", major, minor, build, revision)
                                      : FormatString(L"%u.%u.%u", major, minor, build);
    if (!m_texts[SpecialBuild].empty())
        text += L" " + m_texts[SpecialBuild];
    return text;
}
