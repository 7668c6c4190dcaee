#pragma once

#include <cstddef>
#include <new>

// Internal to the runtime: the memory database objects live in.
//
// A drawing makes one object per row when it is opened and frees them all when it closes; a
// large drawing does so by the hundred thousand. Object memory therefore comes from blocks of
// one size class each (16-byte steps up to kZkDbPooledObjectLimit), carved from large regions,
// and a freed block goes back to its class's list for the next object of that size. The regions are kept for the life of the process: a drawing opened
// after another one closed reuses its memory instead of faulting fresh pages in one by one.
// Larger objects come from the global operator new.
//
// The sanitizer builds allocate every object on its own with the global operator new, so that
// a use after free or a leak of a database object is still reported; zkdbPooledObjects() says
// which a build does. The pool's own calls work in every build (its tests call them).

constexpr size_t kZkDbPooledObjectLimit = 4096;

// Memory for an object of size bytes, aligned for any object; never null (throws
// std::bad_alloc as operator new does).
void* zkdbPoolAllocate(size_t size);
// Gives back memory zkdbPoolAllocate answered for the same size.
void zkdbPoolFree(void* p, size_t size);
// Whether database objects are allocated through the pool in this build.
bool zkdbPooledObjects();

struct ZkDbPoolStatistics {
    size_t regionBytes = 0; // the bytes of every region taken from the kernel
    size_t blocksInUse = 0; // pooled blocks handed out and not given back
};
ZkDbPoolStatistics zkdbPoolStatistics();

// An allocator for what is made per object of a drawing (the drawing's table of objects, the
// reference index's lists, graph nodes, their lists and group index, connection-component
// members): pooled where database objects are.
template <class T> struct ZkDbPoolAllocator {
    using value_type = T;
    ZkDbPoolAllocator() = default;
    template <class U> ZkDbPoolAllocator(const ZkDbPoolAllocator<U>&) {}
    T* allocate(size_t n) {
        return static_cast<T*>(zkdbPooledObjects() ? zkdbPoolAllocate(n * sizeof(T))
                                                   : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (zkdbPooledObjects())
            zkdbPoolFree(p, n * sizeof(T));
        else
            ::operator delete(p);
    }
    friend bool operator==(const ZkDbPoolAllocator&, const ZkDbPoolAllocator&) { return true; }
    friend bool operator!=(const ZkDbPoolAllocator&, const ZkDbPoolAllocator&) { return false; }
};
