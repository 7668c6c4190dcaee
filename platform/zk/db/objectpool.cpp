#include "zk/db/objectpool.h"

#include "zk/db/object.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define ZK_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) ||                         \
    __has_feature(thread_sanitizer)
#define ZK_POOL_SANITIZED 1
#endif
#endif
#ifndef ZK_POOL_SANITIZED
#define ZK_POOL_SANITIZED 0
#endif

#if defined(__has_include)
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define ZK_POOL_KNOWS_THREADS 1
#endif
#endif
#ifndef ZK_POOL_KNOWS_THREADS
#define ZK_POOL_KNOWS_THREADS 0
#endif

namespace {

constexpr size_t kStep = 16;
constexpr size_t kClasses = kZkDbPooledObjectLimit / kStep;
constexpr size_t kFirstRegion = size_t(2) << 20;
constexpr size_t kLargestRegion = size_t(64) << 20;

struct FreeBlock {
    FreeBlock* next;
};

// The pool's lock. Every object made or freed takes it, for a few instructions, and threads
// seldom meet there: an uncontended take is one atomic exchange and a release one store, where
// a mutex costs two calls and two atomic operations. A thread that finds it held spins a while
// and then yields, so that a holder that lost its core gets it back. While the process has one
// thread (the C library says so until a second one starts) nobody else can take it, and it is
// not taken at all: a drawing's open or close makes or frees objects by the hundred thousand.
class SpinLock {
public:
    class Guard {
    public:
        explicit Guard(SpinLock& lock) : lock_(singleThreaded() ? nullptr : &lock) {
            if (lock_) lock_->lock();
        }
        ~Guard() {
            if (lock_) lock_->unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        SpinLock* lock_;
    };

    void lock() {
        for (int spins = 0; held_.exchange(true, std::memory_order_acquire); ++spins) {
            while (held_.load(std::memory_order_relaxed)) {
                if (++spins > 64) {
                    std::this_thread::yield();
                    spins = 0;
                }
            }
        }
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    static bool singleThreaded() {
#if ZK_POOL_KNOWS_THREADS
        return __libc_single_threaded != 0;
#else
        return false;
#endif
    }

    std::atomic<bool> held_{false};
};

class ObjectPool {
public:
    void* allocate(size_t size) {
        const size_t cls = classOf(size);
        SpinLock::Guard guard(lock_);
        ++inUse_;
        if (FreeBlock* block = free_[cls]) {
            // Freed blocks lie wherever their objects were: the next one of the class is
            // fetched now, so that taking it does not wait on memory.
            free_[cls] = block->next;
            __builtin_prefetch(block->next, 1);
            return block;
        }
        const size_t bytes = (cls + 1) * kStep;
        if (static_cast<size_t>(end_ - next_) < bytes) newRegion(bytes);
        void* p = next_;
        next_ += bytes;
        return p;
    }

    void free(void* p, size_t size) {
        const size_t cls = classOf(size);
        SpinLock::Guard guard(lock_);
        --inUse_;
        auto* block = static_cast<FreeBlock*>(p);
        block->next = free_[cls];
        free_[cls] = block;
    }

    ZkDbPoolStatistics statistics() {
        SpinLock::Guard guard(lock_);
        return {regionBytes_, inUse_};
    }

private:
    static size_t classOf(size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }

    // A region twice the last one's size (from 2 MiB up to 64 MiB); what was left of the last
    // region is given to the free lists. Regions take the kernel's ordinary pages: huge pages
    // were tried, and on the virtual machines the project runs on each huge page met for the
    // first time cost some 20 ms (the host backs it afresh), several seconds of a benchmark that
    // builds a large network, for no gain once the memory was in use.
    void newRegion(size_t atLeast) {
        while (static_cast<size_t>(end_ - next_) >= kStep) {
            const size_t left = static_cast<size_t>(end_ - next_);
            const size_t cls = std::min(left, kZkDbPooledObjectLimit) / kStep - 1;
            auto* block = reinterpret_cast<FreeBlock*>(next_);
            block->next = free_[cls];
            free_[cls] = block;
            next_ += (cls + 1) * kStep;
        }
        const size_t size = std::max(regionSize_, atLeast);
        regionSize_ = std::min(regionSize_ * 2, kLargestRegion);
        void* raw =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        next_ = static_cast<char*>(raw);
        end_ = next_ + size;
        regionBytes_ += size;
    }

    SpinLock lock_;
    FreeBlock* free_[kClasses] = {};
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t regionSize_ = kFirstRegion;
    size_t regionBytes_ = 0;
    size_t inUse_ = 0;
};

// Made on first use and never destroyed: objects may be freed after static destruction began.
ObjectPool& pool() {
    static ObjectPool* instance = new ObjectPool;
    return *instance;
}

} // namespace

void* zkdbPoolAllocate(size_t size) {
    if (size > kZkDbPooledObjectLimit) return ::operator new(size);
    return pool().allocate(size);
}

void zkdbPoolFree(void* p, size_t size) {
    if (!p) return;
    if (size > kZkDbPooledObjectLimit) {
        ::operator delete(p);
        return;
    }
    pool().free(p, size);
}

bool zkdbPooledObjects() {
    return !ZK_POOL_SANITIZED;
}

ZkDbPoolStatistics zkdbPoolStatistics() {
    return pool().statistics();
}

void* ZkDbObject::operator new(size_t size) {
    return ZK_POOL_SANITIZED ? ::operator new(size) : zkdbPoolAllocate(size);
}

void ZkDbObject::operator delete(void* p, size_t size) {
    if (ZK_POOL_SANITIZED)
        ::operator delete(p);
    else
        zkdbPoolFree(p, size);
}
