#pragma once

#include "zk/errorstatus.h"

#include <cstdint>
#include <vector>

class ZkDbGraph;

// A node of a directed graph. It carries one value of the caller's (a handle, a pointer) and
// knows its edges both ways, in the order they were added.
class ZkDbGraphNode {
public:
    explicit ZkDbGraphNode(uintptr_t data = 0) : data_(data) {}
    virtual ~ZkDbGraphNode();
    ZkDbGraphNode(const ZkDbGraphNode&) = delete;
    ZkDbGraphNode& operator=(const ZkDbGraphNode&) = delete;

    uintptr_t data() const { return data_; }
    void setData(uintptr_t data) { data_ = data; }
    // The graph that owns the node; null before it is added.
    ZkDbGraph* owner() const { return owner_; }

    int numOut() const { return static_cast<int>(out_.size()); }
    int numIn() const { return static_cast<int>(in_.size()); }
    // The i-th edge's other end; null out of range.
    ZkDbGraphNode* out(int i) const;
    ZkDbGraphNode* in(int i) const;
    bool hasOut(const ZkDbGraphNode* to) const;

    // Removes the node's incoming edges; its outgoing ones stay.
    void disconnectIn();
    // Removes every edge of the node, both ways.
    void disconnectAll();

private:
    friend class ZkDbGraph;
    uintptr_t data_;
    ZkDbGraph* owner_ = nullptr;
    std::vector<ZkDbGraphNode*> out_;
    std::vector<ZkDbGraphNode*> in_;
};

// A directed graph that owns its nodes. An edge from a to b is kept once.
class ZkDbGraph {
public:
    ZkDbGraph() = default;
    // Deletes every node.
    virtual ~ZkDbGraph();
    ZkDbGraph(const ZkDbGraph&) = delete;
    ZkDbGraph& operator=(const ZkDbGraph&) = delete;

    // Takes the node over. 15 for null; 3 when it belongs to a graph already (this one too).
    Zkad::ErrorStatus addNode(ZkDbGraphNode* node);
    // 15 for a null end; 3 when an end is not of this graph; 23 when the edge exists.
    Zkad::ErrorStatus addEdge(ZkDbGraphNode* from, ZkDbGraphNode* to);
    // 22 when there is no such edge.
    Zkad::ErrorStatus removeEdge(ZkDbGraphNode* from, ZkDbGraphNode* to);
    // Removes the node's edges and deletes it. 3 when it is not of this graph.
    Zkad::ErrorStatus delNode(ZkDbGraphNode* node);
    // Deletes every node.
    void reset();

    int numNodes() const { return static_cast<int>(nodes_.size()); }
    // The nodes in the order they were added; null out of range.
    ZkDbGraphNode* node(int i) const;

private:
    std::vector<ZkDbGraphNode*> nodes_;
};
