#pragma once

// Answers kept by what they depend on: a key of bytes (shapes' whole content written out
// exactly, and whatever else the answer turns on). A changed shape has other content and finds
// nothing kept, so nothing needs emptying. Only the facade's own sources include this header.

#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <ostream>
#include <string>

// Writes shape's whole content (geometry, topology, tolerances, placement and orientation)
// exactly to out; false where it cannot be written.
bool skWriteShapeContent(const TopoDS_Shape& shape, std::ostream& out);

// A store of values by content key, safe to share between threads, bounded in entries and in the
// bytes of their keys: the oldest is dropped first. An empty key finds and keeps nothing.
template <typename Value>
class SkContentMemo {
public:
    SkContentMemo(std::size_t maxEntries, std::size_t maxKeyBytes)
        : maxEntries_(maxEntries), maxKeyBytes_(maxKeyBytes) {}

    // The value kept for key into out; false when none is kept.
    bool find(const std::string& key, Value& out) {
        if (key.empty()) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        const auto at = entries_.find(key);
        if (at == entries_.end()) return false;
        out = at->second;
        return true;
    }

    // Keeps value for key, unless a value is kept for it already or the key alone passes the
    // bound.
    void keep(std::string key, Value value) {
        if (key.empty() || key.size() > maxKeyBytes_) return;
        std::lock_guard<std::mutex> lock(mutex_);
        if (entries_.count(key)) return;
        while (!order_.empty() &&
               (order_.size() >= maxEntries_ || keyBytes_ + key.size() > maxKeyBytes_)) {
            keyBytes_ -= order_.front()->first.size();
            entries_.erase(order_.front());
            order_.pop_front();
        }
        keyBytes_ += key.size();
        order_.push_back(entries_.emplace(std::move(key), std::move(value)).first);
    }

private:
    using Entries = std::map<std::string, Value>;
    const std::size_t maxEntries_;
    const std::size_t maxKeyBytes_;
    std::mutex mutex_;
    Entries entries_;
    std::deque<typename Entries::iterator> order_;
    std::size_t keyBytes_ = 0;
};
