#include "platform/dataset/RowMemory.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

#ifdef __linux__
constexpr size_t kHugePage = size_t(2) << 20;
// Below this, the waste of rounding up to whole huge pages is not worth it.
constexpr size_t kLargeBlock = size_t(4) << 20;

size_t roundUp(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
#endif

} // namespace

void *allocateRowMemory(size_t bytes)
{
#ifdef __linux__
    if (bytes >= kLargeBlock) {
        const size_t size = roundUp(bytes);
        // Map one huge page more, then trim to an aligned block.
        void *m = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            throw std::bad_alloc();
        const auto base = reinterpret_cast<uintptr_t>(m);
        const uintptr_t aligned = (base + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
        if (aligned > base)
            munmap(m, aligned - base);
        if (const size_t tail = base + size + kHugePage - (aligned + size))
            munmap(reinterpret_cast<void *>(aligned + size), tail);
        void *p = reinterpret_cast<void *>(aligned);
        madvise(p, size, MADV_HUGEPAGE); // only advice: ordinary pages do where huge ones are off
        return p;
    }
#endif
    return ::operator new(bytes);
}

void freeRowMemory(void *p, size_t bytes) noexcept
{
    if (!p)
        return;
#ifdef __linux__
    if (bytes >= kLargeBlock) {
        munmap(p, roundUp(bytes));
        return;
    }
#endif
    ::operator delete(p);
}
