#include "tessaly45/graph/graphnode.h"

#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"

#include <algorithm>

namespace {

constexpr size_t kListGrowth = 8;
constexpr size_t kNodeListGrowth = 256;

bool listed(const std::vector<TevbRgNode*>& list, const TevbRgNode* node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

void removeFirst(std::vector<TevbRgNode*>& list, const TevbRgNode* node) {
    auto it = std::find(list.begin(), list.end(), node);
    if (it != list.end()) list.erase(it);
}

// Lists grow in fixed steps, as the graph's lists always have.
void growFor(std::vector<TevbRgNode*>& list, size_t step) {
    if (list.size() == list.capacity()) list.reserve(list.capacity() + step);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TevbRgNode

TevbRgNode::TevbRgNode(TevbConnectionComponentMember* component) {
    if (!component) return;
    if (const TevbImpBuildingServiceMember* member = component->owningMember())
        objectId_ = member->ownerId();
    setComponent(component);
}

TevbRgNode::~TevbRgNode() {
    if (component_) component_->removeNode(this);
}

void TevbRgNode::setComponent(TevbConnectionComponentMember* component) {
    if (component_ && component_ != component) component_->removeNode(this);
    component_ = component;
    if (component_) component_->addNode(this);
}

Zkad::ErrorStatus TevbRgNode::setGraph(TevbRgNodeMap* graph) {
    if (!graph) return Zkad::eNullObjectPointer;
    graph_ = graph;
    return Zkad::eOk;
}

TevbRgNode* TevbRgNode::getSuccessor(int32_t i) const {
    return i >= 0 && i < getSuccessorCount() ? successors_[i] : nullptr;
}

TevbRgNode* TevbRgNode::getPredecessor(int32_t i) const {
    return i >= 0 && i < getPredecessorCount() ? predecessors_[i] : nullptr;
}

Zkad::ErrorStatus TevbRgNode::link(std::vector<TevbRgNode*>& list, TevbRgNode* node) {
    if (!node) return Zkad::eNullObjectPointer;
    // A node of another map moves into this node's map. A node without a map of its own has
    // nowhere to move the other to, and leaves it where it is.
    if (graph_ && node->graph_ && node->graph_ != graph_) {
        node->graph_->detach(node);
        node->graph_ = graph_;
    }
    if (listed(list, node)) return Zkad::eDuplicateKey;
    growFor(list, kListGrowth);
    list.push_back(node);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgNode::addSuccessor(TevbRgNode* node) {
    return link(successors_, node);
}

Zkad::ErrorStatus TevbRgNode::addPredecessor(TevbRgNode* node) {
    return link(predecessors_, node);
}

Zkad::ErrorStatus TevbRgNode::removeSuccessor(TevbRgNode* node) {
    removeFirst(successors_, node);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgNode::removePredecessor(TevbRgNode* node) {
    removeFirst(predecessors_, node);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbRgNodeGroup

TevbRgNodeGroup::TevbRgNodeGroup(const TevbDbBuildingServiceMember* member) {
    if (!member) return;
    setObjectId(member->objectId());
    const int32_t count = member->getConnectionComponentCount();
    std::vector<TevbRgNode*> nodes(count > 0 ? count : 0, nullptr);
    std::vector<TevbConnectionComponentMember*> components(nodes.size(), nullptr);
    // The graph's links are not filed data: a member open for read still takes its nodes.
    for (int32_t i = 0; i < count; ++i) {
        components[i] =
            const_cast<TevbConnectionComponentMember*>(member->getConnectionComponent(i));
        if (!components[i]) continue;
        nodes[i] = new TevbRgNode(components[i]);
        nodes[i]->setObjectId(member->objectId());
        addSubNode(nodes[i]);
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!nodes[i]) continue;
        for (int32_t j = 0; j < count; ++j) {
            if (j == i || !nodes[j]) continue;
            if (!components[i]->isInternallyConnectedTo(components[j]->getKey())) continue;
            nodes[i]->addSuccessor(nodes[j]);
            nodes[j]->addPredecessor(nodes[i]);
        }
    }
}

TevbRgNodeGroup::~TevbRgNodeGroup() {
    removeAllSubNodes();
}

TevbRgNode* TevbRgNodeGroup::getSubNode(int32_t i) const {
    return i >= 0 && i < getSubNodeCount() ? subNodes_[i] : nullptr;
}

Zkad::ErrorStatus TevbRgNodeGroup::addSubNode(TevbRgNode* node) {
    if (!node || listed(subNodes_, node)) return Zkad::eOk;
    growFor(subNodes_, kListGrowth);
    subNodes_.push_back(node);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgNodeGroup::insertSubNode(int32_t position, TevbRgNode* node) {
    if (position < 0) return Zkad::eOk;
    if (position == getSubNodeCount()) return addSubNode(node);
    if (position > getSubNodeCount()) return Zkad::eInvalidInput;
    if (!node) return Zkad::eOk;
    subNodes_.insert(subNodes_.begin() + position, node);
    return Zkad::eOk;
}

void TevbRgNodeGroup::destroySubNode(TevbRgNode* node) {
    if (!node) return;
    // A node listed twice (insertSubNode allows it) is deleted once.
    if (listed(subNodes_, node)) return;
    if (TevbRgNodeMap* map = node->getGraph())
        map->removeNode(node);
    else
        delete node;
}

void TevbRgNodeGroup::removeSubNode(int32_t position) {
    if (position < 0 || position >= getSubNodeCount()) return;
    TevbRgNode* node = subNodes_[position];
    subNodes_.erase(subNodes_.begin() + position);
    destroySubNode(node);
}

TevbRgNode* TevbRgNodeGroup::takeSubNode(int32_t position) {
    if (position < 0 || position >= getSubNodeCount()) return nullptr;
    TevbRgNode* node = subNodes_[position];
    subNodes_.erase(subNodes_.begin() + position);
    return node;
}

void TevbRgNodeGroup::removeAllSubNodes() {
    while (!subNodes_.empty())
        removeSubNode(getSubNodeCount() - 1);
}

// ---------------------------------------------------------------------------------------------
// TevbRgNodeMap

TevbRgNodeMap::TevbRgNodeMap() {
    nodes_.reserve(kNodeListGrowth);
    adjacency_.rehash(17);
}

TevbRgNodeMap::~TevbRgNodeMap() {
    adjacency_.clear();
    // Group nodes go first: each deletes its sub-nodes through the sub-nodes' own maps (which
    // therefore must outlive this one, or be this one), so no sub-node is deleted twice.
    std::vector<TevbRgNode*> groups;
    for (TevbRgNode* node : nodes_)
        if (dynamic_cast<TevbRgNodeGroup*>(node)) groups.push_back(node);
    auto dropFromList = [this](TevbRgNode* node) {
        node->graph_ = nullptr;
        node->successors_.clear();
        node->predecessors_.clear();
        removeFirst(nodes_, node);
    };
    for (TevbRgNode* group : groups) {
        dropFromList(group);
        delete group;
    }
    while (!nodes_.empty()) {
        TevbRgNode* node = nodes_.back();
        dropFromList(node);
        delete node;
    }
}

TevbRgNode* TevbRgNodeMap::getNode(int32_t i) const {
    return i >= 0 && i < getNodeCount() ? nodes_[i] : nullptr;
}

TevbRgNode* TevbRgNodeMap::findNode(const ZkDbObjectId& id) const {
    for (TevbRgNode* node : nodes_)
        if (node->getObjectId() == id) return node;
    return nullptr;
}

void TevbRgNodeMap::clearMarks() {
    for (TevbRgNode* node : nodes_) {
        node->setMark(0);
        node->setCursor(0);
        node->setParent(nullptr);
    }
}

Zkad::ErrorStatus TevbRgNodeMap::addNode(TevbRgNode* node) {
    if (!node) return Zkad::eNullObjectPointer;
    TevbRgNodeMap* other = node->graph_;
    if (other && other != this) {
        // The other map comes along whole. When both know edges of one node, the lists are
        // joined; the nodes' own lists are what walks read.
        if (adjacency_.empty() && adjacency_.bucket_count() < other->adjacency_.bucket_count())
            adjacency_.rehash(other->adjacency_.bucket_count());
        for (TevbRgNode* n : other->nodes_) {
            n->graph_ = this;
            if (!listed(nodes_, n)) {
                growFor(nodes_, kNodeListGrowth);
                nodes_.push_back(n);
            }
        }
        other->nodes_.clear();
        for (auto& entry : other->adjacency_) {
            std::vector<TevbRgNode*>& mine = adjacency_[entry.first];
            for (TevbRgNode* to : entry.second)
                if (!listed(mine, to)) mine.push_back(to);
        }
        other->adjacency_.clear();
    }
    node->graph_ = this;
    if (!listed(nodes_, node)) {
        growFor(nodes_, kNodeListGrowth);
        nodes_.push_back(node);
    }
    return Zkad::eOk;
}

bool TevbRgNodeMap::hasEdge(TevbRgNode* from, TevbRgNode* to) const {
    auto it = adjacency_.find(from);
    return it != adjacency_.end() && listed(it->second, to);
}

Zkad::ErrorStatus TevbRgNodeMap::addEdge(TevbRgNode* from, TevbRgNode* to) {
    if (!from || !to) return Zkad::eNullObjectPointer;
    if (hasEdge(from, to)) return Zkad::eOk;
    std::vector<TevbRgNode*>& list = adjacency_[from];
    growFor(list, kListGrowth);
    list.push_back(to);
    addNode(from);
    addNode(to);
    from->addSuccessor(to);
    to->addPredecessor(from);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgNodeMap::removeEdge(TevbRgNode* from, TevbRgNode* to) {
    auto it = adjacency_.find(from);
    if (it == adjacency_.end() || !listed(it->second, to)) return Zkad::eOk;
    removeFirst(it->second, to);
    from->removeSuccessor(to);
    to->removePredecessor(from);
    return Zkad::eOk;
}

void TevbRgNodeMap::detach(TevbRgNode* node) {
    for (TevbRgNode* p : node->predecessors_)
        if (p != node) p->removeSuccessor(node);
    for (TevbRgNode* s : node->successors_)
        if (s != node) s->removePredecessor(node);
    node->predecessors_.clear();
    node->successors_.clear();
    adjacency_.erase(node);
    for (auto it = adjacency_.begin(); it != adjacency_.end();) {
        removeFirst(it->second, node);
        if (it->second.empty())
            it = adjacency_.erase(it);
        else
            ++it;
    }
    removeFirst(nodes_, node);
}

Zkad::ErrorStatus TevbRgNodeMap::removeNode(TevbRgNode* node) {
    if (!node) return Zkad::eNullObjectPointer;
    detach(node);
    node->graph_ = nullptr;
    delete node;
    return Zkad::eOk;
}

void TevbRgNodeMap::clearAdjacency() {
    adjacency_.clear();
}

void TevbRgNodeMap::reserve(int32_t n) {
    if (n < 0) return;
    if (nodes_.empty()) nodes_.reserve(static_cast<size_t>(n));
    if (adjacency_.empty()) {
        std::unordered_map<TevbRgNode*, std::vector<TevbRgNode*>> fresh;
        fresh.rehash(static_cast<size_t>(n) + static_cast<size_t>(n) / 5);
        adjacency_.swap(fresh);
    }
}
