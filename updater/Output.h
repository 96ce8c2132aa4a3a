#pragma once
#include <string>

namespace updater {

// Where the program's texts go; tests capture them.
class IOutput {
public:
    virtual ~IOutput() = default;
    virtual void Write(const std::wstring& text) = 0;
};

// Standard output. A console gets the texts as they are; a file or pipe gets them
// byte for byte in the ANSI code page, with no carriage returns added.
class CStdOutput : public IOutput {
public:
    void Write(const std::wstring& text) override;
};

}  // namespace updater
