#pragma once

#include "tessaly45/base/inlinelist.h"
#include "zk/db/objectid.h"
#include "zk/db/objectpool.h"
#include "zk/errorstatus.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class TevbConnectionComponentMember;
class TevbDbBuildingServiceMember;
class TevbRgNode;
class TevbRgNodeMap;

// A node's lists (its edges, a group's sub-nodes): short, made and dropped by the hundred
// thousand as a drawing opens and closes. Each holds its first three entries inside the node,
// which covers most nodes of a network: a member node has an edge each way per neighbour (two
// along a chain), a pipe's connector one (the connector it meets), a duct's or a fitting's end
// connector three (its member's other two connectors and the one it meets), and a group two or
// three sub-nodes. A longer list (a connector bound to its member's body, a cross) spills to
// the object pool, where the drawing's objects live.
constexpr size_t kTevbRgNodeListInline = 3;
using TevbRgNodeList =
    TevbInlineList<TevbRgNode*, kTevbRgNodeListInline, ZkDbPoolAllocator<TevbRgNode*>>;
// A node map's own list of nodes: long, grown in steps.
using TevbRgNodeVector = std::vector<TevbRgNode*, ZkDbPoolAllocator<TevbRgNode*>>;

// A node of the connectivity graph: a member (a group node) or one of its connectors. Edges
// are directed: a node lists the nodes it leads to (successors) and the nodes that lead to it
// (predecessors). The search fields (mark, cursor, parent) belong to whatever walk runs.
class TevbRgNode {
public:
    TevbRgNode() = default;
    // A connector node: takes the owning member's id and enters the component's node list.
    explicit TevbRgNode(TevbConnectionComponentMember* component);
    // Leaves its component's node list.
    virtual ~TevbRgNode();
    TevbRgNode(const TevbRgNode&) = delete;
    TevbRgNode& operator=(const TevbRgNode&) = delete;
    // Nodes come from the object pool (each member makes one per connector and one for itself).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    ZkDbObjectId getObjectId() const { return objectId_; }
    void setObjectId(const ZkDbObjectId& id) { objectId_ = id; }
    TevbConnectionComponentMember* getComponent() const { return component_; }
    // The node enters the new component's node list and leaves the former one's, so that no
    // component keeps a node that no longer stands for it.
    void setComponent(TevbConnectionComponentMember* component);
    int32_t getMark() const { return mark_; }
    void setMark(int32_t mark) { mark_ = mark; }
    int32_t getCursor() const { return cursor_; }
    void setCursor(int32_t cursor) { cursor_ = cursor; }
    TevbRgNode* getParent() const { return parent_; }
    void setParent(TevbRgNode* parent) { parent_ = parent; }
    TevbRgNodeMap* getGraph() const { return graph_; }
    // 15 for null (not taken).
    Zkad::ErrorStatus setGraph(TevbRgNodeMap* graph);

    int32_t getSuccessorCount() const { return static_cast<int32_t>(successors_.size()); }
    TevbRgNode* getSuccessor(int32_t i) const;
    int32_t getPredecessorCount() const { return static_cast<int32_t>(predecessors_.size()); }
    TevbRgNode* getPredecessor(int32_t i) const;
    // 15 for null; a node of another node map moves into this node's map first; 23 when it is
    // listed already.
    Zkad::ErrorStatus addSuccessor(TevbRgNode* node);
    Zkad::ErrorStatus addPredecessor(TevbRgNode* node);
    // The first occurrence goes; 0.
    Zkad::ErrorStatus removeSuccessor(TevbRgNode* node);
    Zkad::ErrorStatus removePredecessor(TevbRgNode* node);
    const TevbRgNodeList& successors() const { return successors_; }
    const TevbRgNodeList& predecessors() const { return predecessors_; }

private:
    friend class TevbRgNodeMap;
    friend class TevbRgNodeGroup;
    Zkad::ErrorStatus link(TevbRgNodeList& list, TevbRgNode* node);

    TevbRgNodeList successors_;
    TevbRgNodeList predecessors_;
    TevbRgNodeMap* graph_ = nullptr;
    int32_t mark_ = 0;
    TevbConnectionComponentMember* component_ = nullptr;
    int32_t cursor_ = 0;
    TevbRgNode* parent_ = nullptr;
    ZkDbObjectId objectId_;

    // Kept by the node maps, so that finding, listing and unlinking a node costs what its own
    // edges cost rather than what the whole map holds:
    //   listedIn_, slot_  the map whose node list holds the node, and its position there;
    //   edgesIn_          the map whose edge table holds this node's list (edgeTargets_);
    //   edgeSources_      the nodes whose edge lists hold this node.
    TevbRgNodeMap* listedIn_ = nullptr;
    size_t slot_ = 0;
    TevbRgNodeMap* edgesIn_ = nullptr;
    TevbRgNodeList edgeTargets_;
    TevbRgNodeList edgeSources_;
    // Set while the maps holding the node are dropped whole (TevbRgNodeMap::dropTogether).
    bool dropping_ = false;
};

// A member's node: its sub-nodes are the nodes of its connectors, which it owns.
class TevbRgNodeGroup : public TevbRgNode {
public:
    TevbRgNodeGroup() = default;
    // The group of a member: one sub-node per connector, in connector order, joined inside
    // the member where a connector lists another's key among its internal connections.
    explicit TevbRgNodeGroup(const TevbDbBuildingServiceMember* member);
    // Every sub-node leaves its node map (which deletes it) or is deleted.
    ~TevbRgNodeGroup() override;

    int32_t getSubNodeCount() const { return static_cast<int32_t>(subNodes_.size()); }
    TevbRgNode* getSubNode(int32_t i) const;
    // Appended when absent; 0.
    Zkad::ErrorStatus addSubNode(TevbRgNode* node);
    // Negative: nothing (0); the end: appended as addSubNode; inside: inserted there, listed or
    // not; beyond the end: 3.
    Zkad::ErrorStatus insertSubNode(int32_t position, TevbRgNode* node);
    // The sub-node leaves the list and is deleted (through its node map when it has one);
    // positions outside the list do nothing.
    void removeSubNode(int32_t position);
    // The sub-node leaves the list and goes to the caller; null outside.
    TevbRgNode* takeSubNode(int32_t position);
    void removeAllSubNodes();
    const TevbRgNodeList& subNodes() const { return subNodes_; }

private:
    friend class TevbRgNodeMap;
    void destroySubNode(TevbRgNode* node);

    TevbRgNodeList subNodes_;
};

// A directed graph that owns its nodes: the node list and, per node, the list of nodes its
// edges lead to (its edge table).
//
// Each node knows its place in the list and the edge lists it appears in, so adding, finding
// and removing a node or an edge costs what that node's edges cost. A removed node leaves a
// hole that is closed, in order, before the list is read by position again or when the holes
// outnumber the nodes: positions and order are those of a list the nodes were erased from.
class TevbRgNodeMap {
public:
    TevbRgNodeMap();
    // Deletes every node of the list (as dropTogether does for this map alone).
    ~TevbRgNodeMap();
    TevbRgNodeMap(const TevbRgNodeMap&) = delete;
    TevbRgNodeMap& operator=(const TevbRgNodeMap&) = delete;

    bool isEmpty() const { return live_ == 0; }
    int32_t getNodeCount() const { return static_cast<int32_t>(live_); }
    TevbRgNode* getNode(int32_t i) const;
    TevbRgNode* getFirstNode() const;
    // The first node with the id (a linear search).
    TevbRgNode* findNode(const ZkDbObjectId& id) const;
    // Mark 0, cursor 0 and no parent on every node.
    void clearMarks();
    // 15 for null. A node of another map brings that whole map into this one first.
    Zkad::ErrorStatus addNode(TevbRgNode* node);
    // 15 for null; an edge present already changes nothing; 0.
    Zkad::ErrorStatus addEdge(TevbRgNode* from, TevbRgNode* to);
    // Always 0.
    Zkad::ErrorStatus removeEdge(TevbRgNode* from, TevbRgNode* to);
    // The node's neighbours forget it; it leaves the map and is deleted. 15 for null.
    Zkad::ErrorStatus removeNode(TevbRgNode* node);
    // Forgets every edge list; the nodes stay.
    void clearAdjacency();
    // Sizes the node list (when empty) and the edge table (when empty) for n nodes.
    void reserve(int32_t n);
    bool hasEdge(TevbRgNode* from, TevbRgNode* to) const;

    // Deletes every node of the maps at once, leaving the maps empty: no adjacency is kept up
    // among nodes that all go. Edge tables outside the maps and the connection components
    // forget the nodes that go, and a group's sub-nodes outside the maps leave their own maps
    // as removeNode has them; successor and predecessor lists of nodes outside the maps are
    // left as they are (the graph never ties them across maps). Null maps and a map named
    // twice are passed over.
    static void dropTogether(std::initializer_list<TevbRgNodeMap*> maps);

private:
    friend class TevbRgNode;
    // Takes the node out of this map as removeNode does, without deleting it.
    void detach(TevbRgNode* node);
    // Appends the node to the list (it is in no list).
    void list(TevbRgNode* node);
    // Takes the node out of the list, leaving a hole.
    void unlist(TevbRgNode* node);
    // Closes the holes of the list, keeping the order.
    void compact() const;

    mutable TevbRgNodeVector nodes_; // with holes (null) where nodes left
    size_t live_ = 0;
    mutable size_t holes_ = 0;
};
