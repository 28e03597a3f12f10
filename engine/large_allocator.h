#pragma once
// An allocator for arrays of megabytes (the tables of a Franck-Condon analysis, hundreds of
// thousands of bands each). On Linux such a block is aligned to 2 MB and offered to the kernel
// for transparent huge pages: the first touch of a fresh 4 MB table then costs two page faults
// instead of a thousand, which on virtual machines is most of the time the tables take.
// Smaller blocks, and other systems, take the ordinary operator new.
#include <cstddef>
#include <new>

namespace quorin {

namespace large_blocks {
/// Blocks of at least this many bytes are aligned and advised for huge pages.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;
void* allocate(std::size_t bytes);
void release(void* p, std::size_t bytes) noexcept;
} // namespace large_blocks

template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() noexcept = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(large_blocks::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { large_blocks::release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace quorin
