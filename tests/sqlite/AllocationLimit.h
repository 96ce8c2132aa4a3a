#pragma once
// The test program's own operator new counts the bytes it holds; a limit makes it throw
// std::bad_alloc as a program that has run out of memory would.
#include <cstddef>

namespace testsupport {

std::size_t AllocatedBytes();

// While it lives, operator new fails once more than `bytes` above what was held at its
// start would be held; it remembers the most that was held above that start.
class CAllocationLimit {
public:
    explicit CAllocationLimit(std::size_t bytes);
    ~CAllocationLimit();
    CAllocationLimit(const CAllocationLimit&) = delete;
    CAllocationLimit& operator=(const CAllocationLimit&) = delete;

    std::size_t PeakAboveStart() const;

private:
    std::size_t m_start;
};

}  // namespace testsupport
