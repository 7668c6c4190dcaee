#include "tessaly45/graph/graphnode.h"

#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"

#include <algorithm>

namespace {

constexpr size_t kNodeListGrowth = 256;

bool listed(const TevbRgNodeList& list, const TevbRgNode* node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

void removeFirst(TevbRgNodeList& list, const TevbRgNode* node) {
    auto it = std::find(list.begin(), list.end(), node);
    if (it != list.end()) list.erase(it);
}

// The node list grows by at least its step and by half of what it holds, so that a large
// map is built in amortised constant time per node.
void growNodeList(TevbRgNodeVector& list) {
    if (list.size() == list.capacity())
        list.reserve(list.capacity() + std::max(kNodeListGrowth, list.capacity() / 2));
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
    // No list or edge list keeps a node that is gone, whoever deletes it.
    if (listedIn_) listedIn_->unlist(this);
    for (TevbRgNode* to : edgeTargets_)
        removeFirst(to->edgeSources_, this);
    for (TevbRgNode* from : edgeSources_) {
        removeFirst(from->edgeTargets_, this);
        if (from->edgeTargets_.empty()) from->edgesIn_ = nullptr;
    }
}

void* TevbRgNode::operator new(size_t size) {
    return ZkDbPoolAllocator<unsigned char>().allocate(size);
}

void TevbRgNode::operator delete(void* p, size_t size) {
    ZkDbPoolAllocator<unsigned char>().deallocate(static_cast<unsigned char*>(p), size);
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

Zkad::ErrorStatus TevbRgNode::link(TevbRgNodeList& list, TevbRgNode* node) {
    if (!node) return Zkad::eNullObjectPointer;
    // A node of another map moves into this node's map. A node without a map of its own has
    // nowhere to move the other to, and leaves it where it is.
    if (graph_ && node->graph_ && node->graph_ != graph_) {
        node->graph_->detach(node);
        node->graph_ = graph_;
    }
    if (listed(list, node)) return Zkad::eDuplicateKey;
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
    // The node of each connector (null where a connector is missing), by connector position;
    // a node keeps its connector. Held in place for the members' usual few connectors.
    TevbInlineList<TevbRgNode*, 8> nodes;
    // The graph's links are not filed data: a member open for read still takes its nodes.
    for (int32_t i = 0; i < count; ++i) {
        auto* component =
            const_cast<TevbConnectionComponentMember*>(member->getConnectionComponent(i));
        nodes.push_back(component ? new TevbRgNode(component) : nullptr);
        if (!component) continue;
        nodes.back()->setObjectId(member->objectId());
        addSubNode(nodes.back());
    }
    for (TevbRgNode* from : nodes) {
        if (!from) continue;
        for (TevbRgNode* to : nodes) {
            if (to == from || !to) continue;
            if (!from->getComponent()->isInternallyConnectedTo(to->getComponent()->getKey()))
                continue;
            from->addSuccessor(to);
            to->addPredecessor(from);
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
}

TevbRgNodeMap::~TevbRgNodeMap() {
    dropTogether({this});
}

void TevbRgNodeMap::dropTogether(std::initializer_list<TevbRgNodeMap*> maps) {
    std::vector<TevbRgNodeMap*> going;
    for (TevbRgNodeMap* map : maps)
        if (map && std::find(going.begin(), going.end(), map) == going.end()) going.push_back(map);
    auto eachNode = [&going](auto&& step) {
        for (TevbRgNodeMap* map : going)
            for (TevbRgNode* node : map->nodes_)
                if (node) step(node);
    };
    eachNode([](TevbRgNode* node) { node->dropping_ = true; });
    // Ties among the nodes that go are dropped with them. An edge table that stays (a node
    // given another map keeps its edge list) forgets the node, and so does the node's
    // component; both are done before anything is deleted. Successor and predecessor lists
    // outside the maps are not read: the graph never ties them across maps, and a list of a
    // hand-made node may still name a node deleted by hand.
    eachNode([](TevbRgNode* node) {
        for (TevbRgNode* to : node->edgeTargets_)
            if (!to->dropping_) removeFirst(to->edgeSources_, node);
        for (TevbRgNode* from : node->edgeSources_) {
            if (from->dropping_) continue;
            removeFirst(from->edgeTargets_, node);
            if (from->edgeTargets_.empty()) from->edgesIn_ = nullptr;
        }
        if (node->component_) node->component_->removeNode(node);
        node->component_ = nullptr;
        // A group keeps the sub-nodes that stay, to delete them through their own maps.
        if (auto* group = dynamic_cast<TevbRgNodeGroup*>(node)) {
            auto& subs = group->subNodes_;
            subs.erase(std::remove_if(subs.begin(), subs.end(),
                                      [](const TevbRgNode* sub) { return sub->dropping_; }),
                       subs.end());
        }
    });
    for (TevbRgNodeMap* map : going) {
        TevbRgNodeVector nodes;
        nodes.swap(map->nodes_);
        map->live_ = 0;
        map->holes_ = 0;
        for (TevbRgNode* node : nodes) {
            if (!node) continue;
            node->listedIn_ = nullptr;
            node->slot_ = 0;
            node->graph_ = nullptr;
            node->edgesIn_ = nullptr;
            node->successors_.clear();
            node->predecessors_.clear();
            node->edgeTargets_.clear();
            node->edgeSources_.clear();
            delete node;
        }
    }
}

void TevbRgNodeMap::list(TevbRgNode* node) {
    // Holes are closed once they outnumber the nodes, so the list stays within twice its size.
    if (holes_ > 0 && holes_ >= live_) compact();
    growNodeList(nodes_);
    node->listedIn_ = this;
    node->slot_ = nodes_.size();
    nodes_.push_back(node);
    ++live_;
}

void TevbRgNodeMap::unlist(TevbRgNode* node) {
    if (node->listedIn_ != this) return;
    nodes_[node->slot_] = nullptr;
    node->listedIn_ = nullptr;
    node->slot_ = 0;
    --live_;
    ++holes_;
    // A list left with nothing but holes is simply emptied.
    if (live_ == 0) {
        nodes_.clear();
        holes_ = 0;
    }
}

void TevbRgNodeMap::compact() const {
    if (holes_ == 0) return;
    size_t to = 0;
    for (TevbRgNode* node : nodes_) {
        if (!node) continue;
        node->slot_ = to;
        nodes_[to++] = node;
    }
    nodes_.resize(to);
    holes_ = 0;
}

TevbRgNode* TevbRgNodeMap::getNode(int32_t i) const {
    if (i < 0 || i >= getNodeCount()) return nullptr;
    compact();
    return nodes_[static_cast<size_t>(i)];
}

TevbRgNode* TevbRgNodeMap::getFirstNode() const {
    if (live_ == 0) return nullptr;
    compact();
    return nodes_.front();
}

TevbRgNode* TevbRgNodeMap::findNode(const ZkDbObjectId& id) const {
    for (TevbRgNode* node : nodes_)
        if (node && node->getObjectId() == id) return node;
    return nullptr;
}

void TevbRgNodeMap::clearMarks() {
    for (TevbRgNode* node : nodes_) {
        if (!node) continue;
        node->setMark(0);
        node->setCursor(0);
        node->setParent(nullptr);
    }
}

Zkad::ErrorStatus TevbRgNodeMap::addNode(TevbRgNode* node) {
    if (!node) return Zkad::eNullObjectPointer;
    TevbRgNodeMap* other = node->graph_;
    if (other && other != this) {
        // The other map comes along whole, its nodes in its order, each with its edge list.
        other->compact();
        TevbRgNodeVector moving;
        moving.swap(other->nodes_);
        other->live_ = 0;
        other->holes_ = 0;
        for (TevbRgNode* n : moving) {
            n->listedIn_ = nullptr;
            n->graph_ = this;
            if (n->edgesIn_ == other) n->edgesIn_ = this;
            list(n);
        }
    }
    node->graph_ = this;
    if (node->listedIn_ != this) {
        // A node listed in another map that no longer is its map (it was given this map
        // directly) moves here with its edge list: a node is in one list only.
        if (TevbRgNodeMap* listed = node->listedIn_) {
            listed->unlist(node);
            if (node->edgesIn_ == listed) node->edgesIn_ = this;
        }
        list(node);
    }
    return Zkad::eOk;
}

bool TevbRgNodeMap::hasEdge(TevbRgNode* from, TevbRgNode* to) const {
    return from && from->edgesIn_ == this && listed(from->edgeTargets_, to);
}

Zkad::ErrorStatus TevbRgNodeMap::addEdge(TevbRgNode* from, TevbRgNode* to) {
    if (!from || !to) return Zkad::eNullObjectPointer;
    if (hasEdge(from, to)) return Zkad::eOk;
    addNode(from);
    addNode(to);
    // The merges above bring the from-node's edge list here along with its map; a list of a
    // map the node has left without merging (it was given this map directly) joins it too.
    from->edgesIn_ = this;
    if (!listed(from->edgeTargets_, to)) {
        from->edgeTargets_.push_back(to);
        to->edgeSources_.push_back(from);
    }
    from->addSuccessor(to);
    to->addPredecessor(from);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgNodeMap::removeEdge(TevbRgNode* from, TevbRgNode* to) {
    if (!hasEdge(from, to)) return Zkad::eOk;
    removeFirst(from->edgeTargets_, to);
    removeFirst(to->edgeSources_, from);
    if (from->edgeTargets_.empty()) from->edgesIn_ = nullptr;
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
    // Its own edge list goes, and it leaves the edge lists of this map that hold it.
    if (node->edgesIn_ == this) {
        for (TevbRgNode* to : node->edgeTargets_)
            removeFirst(to->edgeSources_, node);
        node->edgeTargets_.clear();
        node->edgesIn_ = nullptr;
    }
    for (size_t i = node->edgeSources_.size(); i-- > 0;) {
        TevbRgNode* from = node->edgeSources_[i];
        if (from->edgesIn_ != this) continue;
        removeFirst(from->edgeTargets_, node);
        if (from->edgeTargets_.empty()) from->edgesIn_ = nullptr;
        node->edgeSources_.erase(node->edgeSources_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    unlist(node);
}

Zkad::ErrorStatus TevbRgNodeMap::removeNode(TevbRgNode* node) {
    if (!node) return Zkad::eNullObjectPointer;
    detach(node);
    node->graph_ = nullptr;
    delete node;
    return Zkad::eOk;
}

void TevbRgNodeMap::clearAdjacency() {
    for (TevbRgNode* node : nodes_) {
        if (!node || node->edgesIn_ != this) continue;
        for (TevbRgNode* to : node->edgeTargets_)
            removeFirst(to->edgeSources_, node);
        node->edgeTargets_.clear();
        node->edgesIn_ = nullptr;
    }
}

void TevbRgNodeMap::reserve(int32_t n) {
    if (n < 0) return;
    if (live_ == 0) nodes_.reserve(static_cast<size_t>(n));
}
