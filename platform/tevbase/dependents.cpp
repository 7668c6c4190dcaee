#include "tevbase/dependents.h"

#include <algorithm>

const TevDatabaseDataPartKey TevDependencyService::kPartKey{"TevDependencyService"};

Zkad::ErrorStatus TevDependencyService::add(Relation& relation, const ZkDbObjectId& on,
                                            const ZkDbObjectId& dependent) {
    if (on.isNull() || dependent.isNull() || on == dependent) return Zkad::eInvalidInput;
    std::vector<ZkDbObjectId>& list = relation[on];
    if (std::find(list.begin(), list.end(), dependent) == list.end()) list.push_back(dependent);
    return Zkad::eOk;
}

void TevDependencyService::get(const Relation& relation, const ZkDbObjectId& id,
                               std::vector<ZkDbObjectId>& out) {
    auto it = relation.find(id);
    if (it != relation.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

Zkad::ErrorStatus TevDependencyService::addDependent(const ZkDbObjectId& on,
                                                     const ZkDbObjectId& dependent) {
    return add(first_, on, dependent);
}

Zkad::ErrorStatus TevDependencyService::addSecondDependent(const ZkDbObjectId& on,
                                                           const ZkDbObjectId& dependent) {
    return add(second_, on, dependent);
}

void TevDependencyService::removeDependents(const ZkDbObjectId& on) {
    first_.erase(on);
    second_.erase(on);
}

void TevDependencyService::removeDependent(const ZkDbObjectId& on, const ZkDbObjectId& dependent) {
    auto it = first_.find(on);
    if (it == first_.end()) return;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), dependent),
                     it->second.end());
    if (it->second.empty()) first_.erase(it);
}

Zkad::ErrorStatus TevDependencyService::getDependents(const ZkDbObjectId& id,
                                                      std::vector<ZkDbObjectId>& out) const {
    get(first_, id, out);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDependencyService::getSecondDependents(const ZkDbObjectId& id,
                                                            std::vector<ZkDbObjectId>& out) const {
    get(second_, id, out);
    return Zkad::eOk;
}
