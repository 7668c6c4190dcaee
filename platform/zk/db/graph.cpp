/*
 * Links nodes into a directed graph in which each edge is stored twice, in the source's out_ list
 * and in the target's in_ list. Adding, removing and disconnecting change both sides, so the two
 * lists stay in step. A node belongs to at most one graph, recorded in owner_, and must come from
 * new, since the graph deletes it.
 */
#include "zk/db/graph.h"

#include <algorithm>

namespace {
// Takes out the first match and keeps the order of the rest. One is enough, as addNode and addEdge
// refuse duplicates.
void removeOne(std::vector<ZkDbGraphNode*>& list, const ZkDbGraphNode* node) {
    auto it = std::find(list.begin(), list.end(), node);
    if (it != list.end()) list.erase(it);
}
} // namespace

ZkDbGraphNode::~ZkDbGraphNode() {
    disconnectAll();
}

ZkDbGraphNode* ZkDbGraphNode::out(int i) const {
    return i >= 0 && i < numOut() ? out_[static_cast<size_t>(i)] : nullptr;
}

ZkDbGraphNode* ZkDbGraphNode::in(int i) const {
    return i >= 0 && i < numIn() ? in_[static_cast<size_t>(i)] : nullptr;
}

bool ZkDbGraphNode::hasOut(const ZkDbGraphNode* to) const {
    return std::find(out_.begin(), out_.end(), to) != out_.end();
}

void ZkDbGraphNode::disconnectIn() {
    for (ZkDbGraphNode* from : in_)
        removeOne(from->out_, this);
    in_.clear();
}

void ZkDbGraphNode::disconnectAll() {
    disconnectIn();
    for (ZkDbGraphNode* to : out_)
        removeOne(to->in_, this);
    out_.clear();
}

ZkDbGraph::~ZkDbGraph() {
    reset();
}

Zkad::ErrorStatus ZkDbGraph::addNode(ZkDbGraphNode* node) {
    if (!node) return Zkad::eNullObjectPointer;
    if (node->owner_) return Zkad::eInvalidInput;
    node->owner_ = this;
    nodes_.push_back(node);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbGraph::addEdge(ZkDbGraphNode* from, ZkDbGraphNode* to) {
    if (!from || !to) return Zkad::eNullObjectPointer;
    if (from->owner_ != this || to->owner_ != this) return Zkad::eInvalidInput;
    if (from->hasOut(to)) return Zkad::eDuplicateKey;
    from->out_.push_back(to);
    to->in_.push_back(from);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbGraph::removeEdge(ZkDbGraphNode* from, ZkDbGraphNode* to) {
    if (!from || !to || !from->hasOut(to)) return Zkad::eKeyNotFound;
    removeOne(from->out_, to);
    removeOne(to->in_, from);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbGraph::delNode(ZkDbGraphNode* node) {
    if (!node || node->owner_ != this) return Zkad::eInvalidInput;
    // Only the graph's own list is handled here; the node's destructor then drops its edges, so no
    // neighbour keeps a pointer to it.
    removeOne(nodes_, node);
    delete node;
    return Zkad::eOk;
}

void ZkDbGraph::reset() {
    // The list is moved out first, so the graph is already empty while its nodes are destroyed.
    std::vector<ZkDbGraphNode*> nodes;
    nodes.swap(nodes_);
    // Edges are dropped first, so no node is left pointing at a deleted one.
    for (ZkDbGraphNode* node : nodes)
        node->disconnectAll();
    for (ZkDbGraphNode* node : nodes)
        delete node;
}

ZkDbGraphNode* ZkDbGraph::node(int i) const {
    return i >= 0 && i < numNodes() ? nodes_[static_cast<size_t>(i)] : nullptr;
}
