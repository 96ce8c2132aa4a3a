#include "AllocationLimit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_allocated{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_limit{SIZE_MAX};

// Each block carries its size in front of it, kept at the alignment of new.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size)
{
    const std::size_t held = g_allocated.fetch_add(size) + size;
    if (held > g_limit.load()) {
        g_allocated.fetch_sub(size);
        throw std::bad_alloc();
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) {
        g_allocated.fetch_sub(size);
        throw std::bad_alloc();
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    for (std::size_t peak = g_peak.load(); held > peak && !g_peak.compare_exchange_weak(peak, held);) {
    }
    return block + kHeader;
}

void Free(void* pointer) noexcept
{
    if (!pointer)
        return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    g_allocated.fetch_sub(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }

namespace testsupport {

std::size_t AllocatedBytes()
{
    return g_allocated.load();
}

CAllocationLimit::CAllocationLimit(std::size_t bytes) : m_start(g_allocated.load())
{
    g_peak = m_start;
    g_limit = m_start + bytes;
}

CAllocationLimit::~CAllocationLimit()
{
    g_limit = SIZE_MAX;
}

std::size_t CAllocationLimit::PeakAboveStart() const
{
    const std::size_t peak = g_peak.load();
    return peak > m_start ? peak - m_start : 0;
}

}  // namespace testsupport
