#pragma once
#include <string>

// A byte stream to the other end of the link. Neither call waits longer than its
// time limit.
class ILinkTransport {
public:
    enum class ReadResult { Data, Timeout, Broken };

    virtual ~ILinkTransport() = default;

    // Appends what has arrived (at least one byte on Data).
    virtual ReadResult Read(std::string& received, unsigned long timeoutMs) = 0;
    // False when not every byte could be written in time: the link is then unusable.
    virtual bool Write(const std::string& bytes, unsigned long timeoutMs) = 0;
};
