#pragma once

#include "tessaly45/graph/graph.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <memory>
#include <vector>

class TevbRgGraphManager;
class TevbRgNode;
class ZkDbDatabase;

// A depth-first walk over the connectivity graph along directed edges. While a walk runs the
// drawing's graph manager is held busy, so the graph does not change under it; finishing the
// walk releases it on every way out and, unless the option is set, rebuilds the collections so
// that changes made to members during the walk reach the graph.
class TevbRgGraphIterator {
public:
    TevbRgGraphIterator() = default;
    explicit TevbRgGraphIterator(TevbRgNode* node);
    explicit TevbRgGraphIterator(const ZkDbObjectId& id);
    virtual ~TevbRgGraphIterator();
    TevbRgGraphIterator(const TevbRgGraphIterator&) = delete;
    TevbRgGraphIterator& operator=(const TevbRgGraphIterator&) = delete;

    virtual void setStartNode(TevbRgNode* node, bool clearMarks);
    // The member's node in the default collection.
    virtual void setStartObject(const ZkDbObjectId& id, bool clearMarks);
    // 15 without a start node in a node map.
    virtual Zkad::ErrorStatus first();
    // 3 when done; otherwise back to the start node, marks kept.
    virtual Zkad::ErrorStatus rewind();
    virtual Zkad::ErrorStatus next();
    virtual bool isDone() const { return done_; }
    virtual void backtrack() { pop(); }
    virtual ZkDbObjectId getObjectId() const;
    virtual ZkDbObjectId getPreviousObjectId() const;
    virtual TevbRgNode* getCurrentNode() const;
    virtual bool getOption() const { return option_; }
    virtual Zkad::ErrorStatus setOption(bool option);
    virtual bool allSuccessorsVisited() const;
    virtual void push(TevbRgNode* node);
    virtual void pop();
    virtual TevbRgNode* getStartNode() const { return startNode_; }
    virtual std::vector<TevbRgNode*>& getStack() { return stack_; }
    virtual const std::vector<TevbRgNode*>& getStack() const { return stack_; }
    virtual TevbRgGraphManager* getGraphManager(ZkDbDatabase* db) const;
    virtual void finish();
    virtual void setDone(bool done) { done_ = done; }

    // The manager this walk holds busy; null when none.
    TevbRgGraphManager* heldManager() const { return busy_.manager(); }

private:
    bool done_ = false;
    bool option_ = false;
    TevbRgNode* startNode_ = nullptr;
    std::vector<TevbRgNode*> stack_;
    // Released by finish (and so by the destructor) whatever the start node became meanwhile.
    TevbRgBusyScope busy_;
};

// Shortest chains of members between two members, and the split of a drawing's members into
// runs between branch points (members with more than two free connectors).
class TevbRgPathFinder {
public:
    TevbRgPathFinder() = default;
    ~TevbRgPathFinder() = default;

    int32_t getRunCount() const { return static_cast<int32_t>(runs_.size()); }
    // 3 outside the runs; otherwise the run's ids are appended.
    Zkad::ErrorStatus getRun(int32_t index, std::vector<ZkDbObjectId>& ids) const;
    bool isBranchPoint(const ZkDbObjectId& id) const;
    void clearDefaultMarks(ZkDbDatabase* db);
    // 3 without a drawing.
    Zkad::ErrorStatus collectRuns(ZkDbDatabase* db);
    // Breadth first along directed edges: 15 for a missing node or nodes without node map;
    // 0 with nothing appended for nodes of different maps or an unreachable end.
    Zkad::ErrorStatus findPath(TevbRgNode* start, TevbRgNode* end, std::vector<TevbRgNode*>& path);
    // 3 for ids of different drawings.
    Zkad::ErrorStatus findPathBetweenObjects(const ZkDbObjectId& start, const ZkDbObjectId& end,
                                             std::vector<ZkDbObjectId>& ids);

private:
    std::vector<std::unique_ptr<std::vector<ZkDbObjectId>>> runs_;
};

// A weighted pair of pointers.
class TevbRgLink {
public:
    TevbRgLink() = default;
    TevbRgLink(void* first, void* second) : first_(first), second_(second) {}
    void* getFirst() const { return first_; }
    void* getSecond() const { return second_; }
    double getWeight() const { return weight_; }
    // 15 for null (not taken).
    Zkad::ErrorStatus setFirst(void* p);
    Zkad::ErrorStatus setSecond(void* p);
    Zkad::ErrorStatus setWeight(double w);

private:
    void* first_ = nullptr;
    void* second_ = nullptr;
    double weight_ = 0.0;
};

// Every member reached from the member gets the system definition; a member without
// connections gets it alone. 16 for a null id.
Zkad::ErrorStatus tevbSetSystemOnConnected(const ZkDbObjectId& memberId,
                                           const ZkDbObjectId& systemId);
