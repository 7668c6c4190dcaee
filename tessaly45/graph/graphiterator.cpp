/*
 * Walks the connectivity graph depth first, and on top of that splits a drawing's members into
 * runs and gives a system to everything connected to a member; a separate breadth-first search
 * finds shortest chains. Both searches keep their state in the nodes themselves (mark, cursor,
 * parent), so two of them on one node map disturb each other, and a mark left behind counts as
 * visited. A walk is given a start, then `first`, then `next` until it is done. Its end clears the
 * marks, lets go of the graph manager and normally rebuilds the graph, so node pointers must not
 * be kept past it.
 */
#include "tessaly45/graph/graphiterator.h"

#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tevbase/dbrecord.h"
#include "zk/db/database.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TevbRgGraphIterator

TevbRgGraphIterator::TevbRgGraphIterator(TevbRgNode* node) {
    // A virtual call made during construction reaches this class's own version, not an override in
    // a derived class.
    setStartNode(node, true);
}

TevbRgGraphIterator::TevbRgGraphIterator(const ZkDbObjectId& id) {
    setStartObject(id, true);
}

TevbRgGraphIterator::~TevbRgGraphIterator() {
    // Ends a walk abandoned half way too; after an explicit `finish` there is no start node or
    // held manager left, so nothing is rebuilt twice.
    finish();
}

TevbRgGraphManager* TevbRgGraphIterator::getGraphManager(ZkDbDatabase* db) const {
    return tevbGraphManagerOf(db);
}

// The stack stays empty until `first` pushes the start. Passing false for clearMarks keeps nodes
// visited by earlier starts out of this walk.
void TevbRgGraphIterator::setStartNode(TevbRgNode* node, bool clearMarks) {
    done_ = false;
    startNode_ = node;
    stack_.clear();
    if (!node) return;
    TevbRgGraphManager* manager = getGraphManager(node->getObjectId().database());
    if (!manager) return;
    TevbRgNodeMap* map = node->getGraph();
    if (!map) {
        done_ = true;
        return;
    }
    busy_.hold(manager);
    // Node count is enough room: a node is marked as it is pushed, and `next` passes marked nodes
    // by.
    stack_.reserve(static_cast<size_t>(map->getNodeCount()));
    if (clearMarks) map->clearMarks();
}

void TevbRgGraphIterator::setStartObject(const ZkDbObjectId& id, bool clearMarks) {
    done_ = false;
    startNode_ = nullptr;
    stack_.clear();
    TevbRgGraphManager* manager = getGraphManager(id.database());
    if (!manager) return;
    TevbRgNodeMap* graph = manager->getMemberGraph(TevbRgGraphManager::defaultCollectionName());
    if (!graph) {
        done_ = true;
        return;
    }
    stack_.reserve(static_cast<size_t>(graph->getNodeCount()));
    // An id without a node leaves the start null, which `first` answers with an error and a
    // finished walk.
    startNode_ = graph->findNode(id);
    // A start without node keeps a hold taken by an earlier start: finish releases it.
    if (startNode_) busy_.hold(manager);
    if (clearMarks) graph->clearMarks();
}

Zkad::ErrorStatus TevbRgGraphIterator::first() {
    if (!startNode_ || !startNode_->getGraph()) {
        done_ = true;
        return Zkad::eNullObjectPointer;
    }
    // A start without successors, or one marked by an earlier start, is done at once. It is still
    // pushed, so getObjectId returns it even then. The old mark must be read before the new one is
    // set.
    done_ = startNode_->getSuccessorCount() == 0 || startNode_->getMark() != 0;
    startNode_->setCursor(0);
    startNode_->setMark(1);
    push(startNode_);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgGraphIterator::rewind() {
    if (done_) return Zkad::eInvalidInput;
    // The start keeps its cursor as well as its mark, so the following `next` goes on with its
    // remaining successors instead of repeating those already taken.
    stack_.clear();
    if (startNode_) stack_.push_back(startNode_);
    return Zkad::eOk;
}

// Moves to the next unvisited node in preorder, backing up as far as needed in one call. With
// edges A to B and C, and B to D, the walk gives A, B, D, C: after D, both D and B are popped, and
// A resumes at cursor 1, which is C.
Zkad::ErrorStatus TevbRgGraphIterator::next() {
    if (stack_.empty() || done_) {
        done_ = true;
        return Zkad::eOk;
    }
    while (!stack_.empty()) {
        TevbRgNode* t = stack_.back();
        const int32_t count = t->getSuccessorCount();
        int32_t found = -1;
        // Successors before the cursor are already marked, so the scan need not look at them
        // again.
        for (int32_t i = std::max(t->getCursor(), 0); i < count; ++i) {
            if (t->getSuccessor(i)->getMark() != 0) continue;
            found = i;
            break;
        }
        if (found < 0) {
            pop();
            continue;
        }
        TevbRgNode* s = t->getSuccessor(found);
        s->setCursor(0);
        s->setMark(1);
        push(s);
        t->setCursor(found + 1);
        return Zkad::eOk;
    }
    done_ = true;
    return Zkad::eOk;
}

ZkDbObjectId TevbRgGraphIterator::getObjectId() const {
    return stack_.empty() ? ZkDbObjectId() : stack_.back()->getObjectId();
}

// The node the current one was reached from, not the one visited before it: in the order A, B, D,
// C above, the previous object of C is A. Null at the start.
ZkDbObjectId TevbRgGraphIterator::getPreviousObjectId() const {
    return stack_.size() < 2 ? ZkDbObjectId() : stack_[stack_.size() - 2]->getObjectId();
}

TevbRgNode* TevbRgGraphIterator::getCurrentNode() const {
    return stack_.empty() ? nullptr : stack_.back();
}

// Once set, `finish` leaves out the rebuild, which suits walks that change no member.
Zkad::ErrorStatus TevbRgGraphIterator::setOption(bool option) {
    option_ = option;
    return Zkad::eOk;
}

bool TevbRgGraphIterator::allSuccessorsVisited() const {
    const TevbRgNode* current = getCurrentNode();
    if (!current) return true;
    for (const TevbRgNode* s : current->successors())
        if (s->getMark() == 0) return false;
    return true;
}

void TevbRgGraphIterator::push(TevbRgNode* node) {
    stack_.push_back(node);
}

void TevbRgGraphIterator::pop() {
    if (!stack_.empty()) stack_.pop_back();
}

void TevbRgGraphIterator::finish() {
    // Read before the release, which would lose it; the rebuild needs it.
    TevbRgGraphManager* manager = busy_.manager();
    if (startNode_) {
        if (TevbRgNodeMap* map = startNode_->getGraph()) map->clearMarks();
        if (!manager) manager = getGraphManager(startNode_->getObjectId().database());
    }
    // The rebuild below deletes the nodes the walk held.
    startNode_ = nullptr;
    stack_.clear();
    done_ = true;
    // The hold keeps the graph from changing, so it has to go before the rebuild.
    busy_.release();
    if (manager && !option_) manager->rebuildAll();
}

// ---------------------------------------------------------------------------------------------
// TevbRgPathFinder

Zkad::ErrorStatus TevbRgPathFinder::getRun(int32_t index, std::vector<ZkDbObjectId>& ids) const {
    if (index < 0 || index >= getRunCount()) return Zkad::eInvalidInput;
    const std::vector<ZkDbObjectId>& run = *runs_[index];
    ids.insert(ids.end(), run.begin(), run.end());
    return Zkad::eOk;
}

// Counts the connectors not bound to geometry: three make a branch point, two (a plain through
// piece) do not. A member that can't be opened counts as none.
bool TevbRgPathFinder::isBranchPoint(const ZkDbObjectId& id) const {
    TevbDbBuildingServiceMember* member = nullptr;
    if (TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead) != Zkad::eOk)
        return false;
    int32_t free = 0;
    const TevbDbBuildingServiceMember& reading = *member;
    const int32_t count = reading.getConnectionComponentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbConnectionComponentMember* c = reading.getConnectionComponent(i);
        if (c && !c->isBoundToGeometry()) ++free;
    }
    member->close();
    return free > 2;
}

void TevbRgPathFinder::clearDefaultMarks(ZkDbDatabase* db) {
    TevbRgGraphManager* manager = tevbGraphManagerOf(db, false);
    if (!manager) return;
    const char* name = TevbRgGraphManager::defaultCollectionName();
    if (TevbRgNodeMap* members = manager->getMemberGraph(name)) members->clearMarks();
    if (TevbRgNodeMap* connectors = manager->getConnectorGraph(name)) connectors->clearMarks();
}

// Each run starts at the first unvisited member in record order and takes in what it reaches short
// of branch points. A member without successors gives no run, nor does one an earlier run took in,
// since `first` reports both as done.
Zkad::ErrorStatus TevbRgPathFinder::collectRuns(ZkDbDatabase* db) {
    if (!db) return Zkad::eInvalidInput;
    runs_.clear();
    // The starts below never clear marks, so leftovers from an earlier search would hide members.
    clearDefaultMarks(db);
    TevDbRecord* record = tevDbRecordOf(db);
    if (!record) return Zkad::eOk;
    std::vector<ZkDbObjectId> ids;
    record->getObjectIds(TevbDbBuildingServiceMember::desc(), ids);
    // One walk for the whole drawing: marks stay from start to start, so no member is walked
    // twice. Its end (also an early one) releases the graph manager it held.
    TevbRgGraphIterator walk;
    for (const ZkDbObjectId& id : ids) {
        walk.setStartObject(id, false);
        walk.first();
        // A start that is itself a branch point keeps the mark `first` gave it and joins no run:
        // rewinding onto it would carry every one of its branches into a single run.
        if (!walk.isDone() && isBranchPoint(id)) continue;
        auto run = std::make_unique<std::vector<ZkDbObjectId>>();
        run->reserve(8);
        while (!walk.isDone()) {
            const ZkDbObjectId current = walk.getObjectId();
            // The branch point stays marked but joins no run, and rewinding drops it from the
            // stack so that its successors are not entered from here. For M1 to M2 to M3, with M3
            // a branch point, the run is M1, M2.
            if (isBranchPoint(current))
                walk.rewind();
            else if (std::find(run->begin(), run->end(), current) == run->end())
                run->push_back(current);
            walk.next();
        }
        if (!run->empty()) runs_.push_back(std::move(run));
    }
    return Zkad::eOk;
}

// Since nodes are taken in order of distance, the first parent a node gets lies on a shortest
// chain. With A to B and C, and both to D, D is reached through B if B is listed first, giving A,
// B, D. Marks are still set on return.
Zkad::ErrorStatus TevbRgPathFinder::findPath(TevbRgNode* start, TevbRgNode* end,
                                             std::vector<TevbRgNode*>& path) {
    if (!start || !end) return Zkad::eNullObjectPointer;
    if (start->getGraph() != end->getGraph()) return Zkad::eOk;
    TevbRgNodeMap* map = start->getGraph();
    if (!map) return Zkad::eNullObjectPointer;
    map->clearMarks();
    std::vector<TevbRgNode*> queue;
    queue.reserve(static_cast<size_t>(map->getNodeCount()));
    start->setMark(1);
    queue.push_back(start);
    // Indexed rather than iterated, as the queue grows inside the loop.
    for (size_t head = 0; head < queue.size(); ++head) {
        TevbRgNode* p = queue[head];
        for (TevbRgNode* q : p->successors()) {
            if (q->getMark() != 0) continue;
            q->setMark(1);
            q->setCursor(p->getCursor() + 1);
            q->setParent(p);
            queue.push_back(q);
        }
        p->setMark(2);
    }
    if (end != start && !end->getParent()) return Zkad::eOk;
    std::vector<TevbRgNode*> chain;
    // Parents lead from the end back to the start, hence the reversed append. Stopping at the
    // start gives a single node when both ends are the same.
    for (TevbRgNode* n = end; n; n = n == start ? nullptr : n->getParent())
        chain.push_back(n);
    path.insert(path.end(), chain.rbegin(), chain.rend());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgPathFinder::findPathBetweenObjects(const ZkDbObjectId& start,
                                                           const ZkDbObjectId& end,
                                                           std::vector<ZkDbObjectId>& ids) {
    if (start.database() != end.database()) return Zkad::eInvalidInput;
    TevbRgGraphManager* manager = tevbGraphManagerOf(start.database(), false);
    if (!manager) return Zkad::eOk;
    const char* name = TevbRgGraphManager::defaultCollectionName();
    std::vector<TevbRgNode*> path;
    Zkad::ErrorStatus es =
        findPath(manager->findNode(start, name), manager->findNode(end, name), path);
    if (es != Zkad::eOk) return es;
    // Ids the caller already had are not repeated, so chains can be joined: with A, B in the list,
    // a path B, C, D leaves A, B, C, D.
    for (TevbRgNode* n : path)
        if (std::find(ids.begin(), ids.end(), n->getObjectId()) == ids.end())
            ids.push_back(n->getObjectId());
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbRgLink

Zkad::ErrorStatus TevbRgLink::setFirst(void* p) {
    // Only the setter turns null down; a link made without pointers holds null until set.
    if (!p) return Zkad::eNullObjectPointer;
    first_ = p;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgLink::setSecond(void* p) {
    if (!p) return Zkad::eNullObjectPointer;
    second_ = p;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgLink::setWeight(double w) {
    weight_ = w;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------

Zkad::ErrorStatus tevbSetSystemOnConnected(const ZkDbObjectId& memberId,
                                           const ZkDbObjectId& systemId) {
    if (memberId.isNull() || systemId.isNull()) return Zkad::eNullObjectId;
    auto setOn = [&systemId](const ZkDbObjectId& id) {
        TevbDbBuildingServiceMember* member = nullptr;
        Zkad::ErrorStatus es =
            TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForWrite);
        if (es != Zkad::eOk) return es;
        member->setSystemId(systemId);
        member->close();
        return Zkad::eOk;
    };
    // The walk's end rebuilds the graph, so the changes made during it reach the graph.
    TevbRgGraphIterator walk(memberId);
    // The member itself is the first object of the walk, so it gets the system along with those it
    // reaches.
    walk.first();
    int steps = 0;
    Zkad::ErrorStatus last = Zkad::eOk;
    while (!walk.isDone()) {
        last = setOn(walk.getObjectId());
        ++steps;
        walk.next();
    }
    // No steps means the walk was done at once, as for a member without successors or without a
    // node, so the member is set directly.
    if (steps > 0) return last;
    return setOn(memberId);
}
