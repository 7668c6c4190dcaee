#pragma once

#include "zk/db/objectid.h"

#include <string>
#include <utility>
#include <vector>

// An ordered collection of names, each with the id that travels with it. Entries keep the
// order they were added in; the same name may appear more than once.
class TevNamedIdList {
public:
    void add(const std::string& name, const ZkDbObjectId& value) {
        entries_.emplace_back(name, value);
    }
    int count() const { return static_cast<int>(entries_.size()); }
    // False (outputs untouched) outside 0 ... count - 1.
    bool getAt(int index, std::string& name, ZkDbObjectId& value) const {
        if (index < 0 || index >= count()) return false;
        name = entries_[static_cast<size_t>(index)].first;
        value = entries_[static_cast<size_t>(index)].second;
        return true;
    }
    void removeAll() { entries_.clear(); }

private:
    std::vector<std::pair<std::string, ZkDbObjectId>> entries_;
};
