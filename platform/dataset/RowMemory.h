#pragma once

#include <cstddef>
#include <new>

// Memory for the cells of large tables. A price base of 200,000 rows takes
// tens of megabytes of cells; touching them in 4 KB pages costs more than
// decoding the rows, so big blocks are asked for in huge pages where the
// system offers them (the ordinary allocator serves the small ones).
void *allocateRowMemory(size_t bytes);
void freeRowMemory(void *p, size_t bytes) noexcept;

template <class T>
struct RowAllocator
{
    using value_type = T;

    RowAllocator() = default;
    template <class U>
    RowAllocator(const RowAllocator<U> &) noexcept
    {
    }

    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(allocateRowMemory(n * sizeof(T)));
    }
    void deallocate(T *p, size_t n) noexcept { freeRowMemory(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RowAllocator<U> &) const noexcept
    {
        return true;
    }
};
