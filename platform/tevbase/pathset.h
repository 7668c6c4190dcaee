#pragma once

#include "tevbase/objectpath.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

// An ordered set of object paths: paths keep the order they were added in and a path equal to
// one already held is refused (a hashed look-up finds it: an open adds every member's path).
class TevObjectPathSet {
public:
    using const_iterator = std::vector<TevObjectPath>::const_iterator;

    // 23 when an equal path is held already (the set is unchanged).
    Zkad::ErrorStatus add(const TevObjectPath& path);
    // 22 when no equal path is held.
    Zkad::ErrorStatus remove(const TevObjectPath& path);
    bool contains(const TevObjectPath& path) const { return lookup_.count(path) != 0; }
    // Appends the paths of other that this set does not hold, in other's order; answers how
    // many were added.
    size_t merge(const TevObjectPathSet& other);
    void clear();

    size_t size() const { return paths_.size(); }
    bool isEmpty() const { return paths_.empty(); }
    const TevObjectPath& at(size_t i) const { return paths_.at(i); }
    const std::vector<TevObjectPath>& paths() const { return paths_; }
    const_iterator begin() const { return paths_.begin(); }
    const_iterator end() const { return paths_.end(); }

private:
    // Leaf and containers, as paths compare.
    struct PathHash {
        size_t operator()(const TevObjectPath& path) const noexcept;
    };
    std::vector<TevObjectPath> paths_;
    std::unordered_set<TevObjectPath, PathHash> lookup_;
};
