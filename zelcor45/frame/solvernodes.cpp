#include "zelcor45/frame/solvernodes.h"

#include <cstdint>
#include <map>
#include <utility>

namespace {

// An id is keyed by its drawing and handle; a raw key by its address with handle 0, which no
// id has, so the two kinds of key never meet.
using NodeKey = std::pair<const void*, uint64_t>;

std::map<NodeKey, TevbSolverNode>* gNodes = nullptr;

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
}

void zelcorDestroySolverNodeRegistry() {
    delete gNodes;
    gNodes = nullptr;
}

size_t zelcorSolverNodeCount() {
    return gNodes ? gNodes->size() : 0;
}
