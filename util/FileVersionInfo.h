#pragma once
#include <windows.h>

#include <array>
#include <string>

// The version resource of a module file: the file version and eight texts.
class CFileVersionInfo {
public:
    // The texts, in the order they are read.
    enum Text {
        Comments,
        CompanyName,
        FileDescription,
        FileVersion,
        ProductName,
        LegalCopyright,
        ProductVersion,
        SpecialBuild,
        TextCount
    };

    // The running program's file.
    CFileVersionInfo();
    explicit CFileVersionInfo(const std::wstring& modulePath);

    const std::wstring& GetModulePath() const { return m_modulePath; }
    // One byte per part: major in the highest byte, then minor, build, revision.
    DWORD GetVersion() const { return m_version; }
    // Empty when the module has no such text.
    const std::wstring& GetText(Text text) const { return m_texts[text]; }
    // "major.minor.build", ".revision" when it is not 0, and " SpecialBuild" when there is one.
    std::wstring GetVersionText() const;

private:
    void Read();

    std::wstring m_modulePath;
    DWORD m_version = 0;
    std::array<std::wstring, TextCount> m_texts;
};
