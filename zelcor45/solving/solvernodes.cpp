#include "zelcor45/solving/solvernodes.h"

#include <cstdint>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

namespace {

// An id is keyed by its drawing and handle; a raw key by its address with handle 0, which no
// id has, so the two kinds of key never meet.
using NodeKey = std::pair<const void*, uint64_t>;

std::map<NodeKey, TevbSolverNode>* gNodes = nullptr;
// The handles given out: a set keeps its elements where they are.
std::set<ZkDbObjectId>* gHandles = nullptr;
std::unordered_set<const void*>* gHandleAddresses = nullptr;

TevbSolverNode nodeFor(const NodeKey& key) {
    if (!gNodes) return nullptr;
    auto it = gNodes->find(key);
    return it == gNodes->end() ? nullptr : it->second;
}

void setNodeFor(const NodeKey& key, TevbSolverNode node) {
    if (!gNodes) return;
    if (!node) {
        gNodes->erase(key);
        return;
    }
    (*gNodes)[key] = node;
}

NodeKey keyOf(const ZkDbObjectId& id) {
    return {id.database(), id.handle()};
}

} // namespace

TevbSolverNode tevbSolverNodeForId(const ZkDbObjectId& id) {
    if (id.isNull()) return nullptr;
    return nodeFor(keyOf(id));
}

TevbSolverNode tevbSolverNodeForKey(const void* key) {
    if (!key) return nullptr;
    return nodeFor({key, 0});
}

void tevbSetSolverNodeForId(const ZkDbObjectId& id, TevbSolverNode node) {
    if (id.isNull()) return;
    setNodeFor(keyOf(id), node);
}

void tevbSetSolverNodeForKey(const void* key, TevbSolverNode node) {
    if (!key) return;
    setNodeFor({key, 0}, node);
}

void zelcorCreateSolverNodeRegistry() {
    if (!gNodes) gNodes = new std::map<NodeKey, TevbSolverNode>;
    if (!gHandles) gHandles = new std::set<ZkDbObjectId>;
    if (!gHandleAddresses) gHandleAddresses = new std::unordered_set<const void*>;
}

void zelcorDestroySolverNodeRegistry() {
    delete gNodes;
    gNodes = nullptr;
    delete gHandleAddresses;
    gHandleAddresses = nullptr;
    delete gHandles;
    gHandles = nullptr;
}

size_t zelcorSolverNodeCount() {
    return gNodes ? gNodes->size() : 0;
}

void* tevbSolverHandle(const ZkDbObjectId& id) {
    if (id.isNull() || !gHandles) return nullptr;
    const ZkDbObjectId& kept = *gHandles->insert(id).first;
    gHandleAddresses->insert(&kept);
    return const_cast<ZkDbObjectId*>(&kept);
}

ZkDbObjectId tevbIdOfSolverHandle(const void* handle) {
    if (!handle || !gHandles) return ZkDbObjectId();
    // Only a handle given out is read: it is one of the set's elements.
    if (!gHandleAddresses->count(handle)) return ZkDbObjectId();
    return *static_cast<const ZkDbObjectId*>(handle);
}
