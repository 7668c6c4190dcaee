#pragma once

// Answers kept by what they depend on: a key of bytes (shapes' whole content written out
// exactly, and whatever else the answer turns on). A changed shape has other content and finds
// nothing kept, so nothing needs emptying. Only the facade's own sources and its tests include
// this header.

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>

class TopoDS_Shape;

// Writes shape's whole content (geometry, topology, tolerances, placement and orientation)
// exactly to out; false where it cannot be written.
bool skWriteShapeContent(const TopoDS_Shape& shape, std::ostream& out);
// Reads a shape skWriteShapeContent wrote; false (shape left null) where in holds none.
bool skReadShapeContent(std::istream& in, TopoDS_Shape& shape);

// A store of answers by content key, safe to share between threads. Each answer is kept written
// out as bytes, not as the kernel's shapes: what the store holds is then exactly what it counts,
// and each answer read back is a shape of the caller's own. Bounded in entries and in bytes,
// every key and answer it keeps counted: the oldest is dropped first, and an entry larger than
// the whole bound is not kept. An empty key finds and keeps nothing.
class SkContentMemo {
public:
    SkContentMemo(std::size_t maxEntries, std::size_t maxBytes)
        : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

    // The answer kept for key into answer; false when none is kept.
    bool find(const std::string& key, std::string& answer) {
        if (key.empty()) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        const auto at = entries_.find(key);
        if (at == entries_.end()) return false;
        answer = at->second;
        return true;
    }

    // Keeps answer for key, unless an answer is kept for it already or the two alone pass the
    // bound.
    void keep(std::string key, std::string answer) {
        const std::size_t size = key.size() + answer.size();
        std::lock_guard<std::mutex> lock(mutex_);
        if (key.empty() || maxEntries_ == 0 || size > maxBytes_ || entries_.count(key)) return;
        dropUntil(maxEntries_ - 1, maxBytes_ - size);
        bytes_ += size;
        order_.push_back(entries_.emplace(std::move(key), std::move(answer)).first);
    }

    // The bytes of the keys and answers kept.
    std::size_t bytes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }
    std::size_t maxBytes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return maxBytes_;
    }

    // A new bound in bytes; what passes it is dropped at once, the oldest first.
    void setMaxBytes(std::size_t maxBytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        maxBytes_ = maxBytes;
        dropUntil(maxEntries_, maxBytes_);
    }

    // Drops every entry.
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
        order_.clear();
        bytes_ = 0;
    }

private:
    using Entries = std::map<std::string, std::string>;

    // Drops the oldest entries until at most `entries` are kept in at most `bytes`.
    void dropUntil(std::size_t entries, std::size_t bytes) {
        while (!order_.empty() && (order_.size() > entries || bytes_ > bytes)) {
            bytes_ -= order_.front()->first.size() + order_.front()->second.size();
            entries_.erase(order_.front());
            order_.pop_front();
        }
    }

    const std::size_t maxEntries_;
    std::size_t maxBytes_;
    std::mutex mutex_;
    Entries entries_;
    std::deque<Entries::iterator> order_;
    std::size_t bytes_ = 0;
};

// The facade's two stores, with their bounds in bytes (solidkernel/api.h): the booleans worked
// out lately (api.cpp) and the silhouettes found lately (display.cpp).
constexpr std::size_t kBooleanMemoBytes = std::size_t(64) << 20;
constexpr std::size_t kSilhouetteMemoBytes = std::size_t(32) << 20;
SkContentMemo& skBooleanMemo();
SkContentMemo& skSilhouetteMemo();
