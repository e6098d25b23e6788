#pragma once
// An allocator whose resize leaves new elements of a trivial type uninitialised, for large arrays
// that are filled right after they are sized: the first write touches the pages, in parallel
// when the fill is parallel, instead of one zeroing pass before it.
#include <memory>
#include <type_traits>
#include <utility>

template <typename T>
struct TUninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = TUninitialisedAllocator<U>;
    };
    using std::allocator<T>::allocator;

    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The same for element types with member initialisers whose objects need no construction to exist
// (trivially copyable and destructible): a resize leaves the new elements unconstructed, and
// whoever sizes the array constructs each element (placement new) before anything reads it, in
// parallel when the fill is parallel.
template <typename T>
struct TUnconstructedAllocator : std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "elements must exist without construction");
    template <typename U>
    struct rebind {
        using other = TUnconstructedAllocator<U>;
    };
    using std::allocator<T>::allocator;

    template <typename U>
    void construct(U*) noexcept
    {
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
