/*
 * Traces how a circuit's devices hang together in the drawing's connection graph and turns the
 * result into a tree of runs, from which lengths and lines are taken. TevbCircuitRuns builds the
 * tree on construction: it clears the graph's visit marks, then traces from the panel, from
 * home-run wires and from the devices left over. The marks are state shared by all these traces,
 * so clearing them in between would let a stretch enter the tree twice. The runs hold plain
 * pointers to graph nodes, so the graph must stay unchanged while they are used. The functions at
 * the end measure single wires and gather circuits and loads by a marked walk of their own.
 */
#include "tessaly45/electrical/wirecircuits.h"

#include "tessaly45/family/memberkind.h"
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitloads.h"
#include "tessaly45/electrical/circuitorder.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphnode.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "tevbase/namedidlist.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

// The drawing circuit evaluation works in when it is given none.
ZkDbDatabase* workingDb() {
    return zkdbWorkingDatabase();
}

// The drawing an object's node lies in: the object's own (a circuit's devices, wires and panel
// lie in the circuit's drawing, whichever drawing is the working one); the working drawing only
// for an id of none.
ZkDbDatabase* drawingOf(const ZkDbObjectId& id) {
    return id.database() ? id.database() : workingDb();
}

// Null without a drawing, which nodeGroupOf and clearDefaultMarks pass on as "no node" and
// "nothing to clear", so their callers need no test of their own.
TevbRgGraphManager* managerOf(ZkDbDatabase* db) {
    return db ? tevbGraphManagerOf(db, false) : nullptr;
}

TevbRgNodeGroup* nodeGroupOf(const ZkDbObjectId& id, ZkDbDatabase* db) {
    TevbRgGraphManager* manager = managerOf(db);
    return manager ? manager->findNode(id, TevbRgGraphManager::defaultCollectionName()) : nullptr;
}

// The objects a node stands for, opened for read one at a time.
template <class T> bool readOf(const ZkDbObjectId& id, T*& out) {
    // The result is reset first, so a failed open leaves null. On true the object is open for read
    // and the caller has to close it.
    out = nullptr;
    return !id.isNull() && T::openAndCast(out, id, ZkDb::kForRead) == Zkad::eOk;
}

// The object is opened to ask its class and closed again before the answer, so a walk that tests
// many neighbours holds none of them open.
bool isDeviceNode(const TevbRgNode* node) {
    TevbDbDevice* device = nullptr;
    if (!node || !readOf(node->getObjectId(), device)) return false;
    device->close();
    return true;
}

// A node without a component gives the default point rather than a failure.
ZkGePoint3d connectorPosition(const TevbRgNode* node) {
    const TevbConnectionComponentMember* c = node ? node->getComponent() : nullptr;
    return c ? c->getPosition() : ZkGePoint3d();
}

// Where a run passes a node: its connector's position, but a wire met through its component
// bound to the whole path (which has no point of its own) is met where the run came from: the
// point of the wire nearest to the previous position.
ZkGePoint3d runPointOf(const TevbRgNode* node, const TevbDbBuildingServiceMember* member,
                       const ZkGePoint3d* previous) {
    const TevbConnectionComponentMember* c = node ? node->getComponent() : nullptr;
    const auto* wire = TevbDbWire::cast(member);
    // Connector index -1 on a component bound to geometry marks the whole path. The other cases
    // keep the connector's position, and so does the first node of a run, which has no previous
    // point to measure from.
    if (!wire || !c || !c->isBoundToGeometry() || c->getConnectorIndex() != -1 || !previous)
        return connectorPosition(node);
    ZkGePoint3d on;
    // If no nearest point is found the previous one is returned; the step then has no length and
    // drawLinesFrom draws nothing for it.
    return wire->getClosestPointTo(*previous, on) == Zkad::eOk ? on : *previous;
}

// Connector indices count from 1 in the property lookups, so 0 stands for a node without a
// component; -1 can also come back, for a wire's whole path.
int32_t connectorIndexOf(const TevbRgNode* node) {
    const TevbConnectionComponentMember* c = node ? node->getComponent() : nullptr;
    return c ? c->getConnectorIndex() : 0;
}

// Clears the visit marks of both graphs of the default collection.
void clearDefaultMarks(ZkDbDatabase* db) {
    TevbRgGraphManager* manager = managerOf(db);
    if (!manager) return;
    const char* name = TevbRgGraphManager::defaultCollectionName();
    if (TevbRgNodeMap* graph = manager->getMemberGraph(name)) graph->clearMarks();
    if (TevbRgNodeMap* graph = manager->getConnectorGraph(name)) graph->clearMarks();
}

// Clears the marks of the graph that holds sub-node k of an object, wherever that graph lies. The
// count is compared first because k may lie past the object's sub-nodes; an object without a node
// is passed over.
void clearGraphOfSubNode(const ZkDbObjectId& id, int32_t k, ZkDbDatabase* db) {
    TevbRgNodeGroup* group = nodeGroupOf(id, db);
    TevbRgNode* sub = group && group->getSubNodeCount() > k ? group->getSubNode(k) : nullptr;
    if (sub && sub->getGraph()) sub->getGraph()->clearMarks();
}

// A panel's wiring elevation and the position of its first connector (its location without
// one).
bool panelEnd(const ZkDbObjectId& id, ZkGePoint3d& point, double& elevation) {
    // On failure neither output is touched, which lets getLength and tevbWireLength try this as
    // one case among several without saving their values.
    TevbDbPanel* panel = nullptr;
    if (!readOf(id, panel)) return false;
    elevation = panel->getWiringElevation();
    // The cast to const keeps the call on the reading accessor, as the panel is open for read
    // only.
    const TevbConnectionComponentMember* c =
        static_cast<const TevbDbPanel*>(panel)->getConnectionComponent(0);
    point = c ? c->getPosition() : panel->getLocation();
    panel->close();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Branch runs

TevbBranchRun::~TevbBranchRun() {
    while (!children_.empty()) children_.pop_back();
}

TevbBranchRun* TevbBranchRun::getChild(int32_t i) const {
    return i >= 0 && i < getChildCount() ? children_[static_cast<size_t>(i)].get() : nullptr;
}

// The question is put to the connector the node stands for, not to the device as a whole: a device
// with two connectors may name this circuit on one and another circuit on the other, and then only
// the first node answers true.
bool TevbBranchRun::carriesCircuit(const TevbRgNode* node) const {
    TevbDbDevice* device = nullptr;
    if (!node || !readOf(node->getObjectId(), device)) return false;
    ZkDbObjectId named;
    const bool carries = TevbDynamicProperties(device).getObjectIdValue(
                             kTevbCircuitProperty, connectorIndexOf(node), named) == Zkad::eOk &&
                         named == circuitId_;
    device->close();
    return carries;
}

// Searches depth first, this run's own nodes before its children, and stops at the first hit. Both
// outputs may be null and are written only on a hit. The match is by object, so a device counts as
// contained whichever of its connectors the run passed.
bool TevbBranchRun::containsObject(const ZkDbObjectId& id, TevbBranchRun** run,
                                   TevbRgNode** node) {
    for (TevbRgNode* n : nodes_)
        if (n && n->getObjectId() == id) {
            if (run) *run = this;
            if (node) *node = n;
            return true;
        }
    for (auto& child : children_)
        if (child->containsObject(id, run, node)) return true;
    return false;
}

// Straight-line distance to the nearest device in this run and its children, -1 when there is
// none. Since 0 is a real distance, the tests against -0.5 tell the two apart. With own devices at
// 5 and 7 and one at 3 in a child, the result is 3 with the child as run. On a tie the earlier
// find stays, and without a device the outputs are untouched.
double TevbBranchRun::getNearestDeviceDistance(const ZkGePoint3d& point, TevbBranchRun** run,
                                               TevbRgNode** node) {
    double best = -1.0;
    TevbBranchRun* bestRun = nullptr;
    TevbRgNode* bestNode = nullptr;
    for (TevbRgNode* n : nodes_) {
        if (!isDeviceNode(n)) continue;
        const double d = point.distanceTo(connectorPosition(n));
        if (best < -0.5 || d < best) {
            best = d;
            bestRun = this;
            bestNode = n;
        }
    }
    for (auto& child : children_) {
        TevbBranchRun* r = nullptr;
        TevbRgNode* n = nullptr;
        const double d = child->getNearestDeviceDistance(point, &r, &n);
        if (d > -0.5 && (best < -0.5 || d < best)) {
            best = d;
            bestRun = r;
            bestNode = n;
        }
    }
    if (best > -0.5) {
        if (run) *run = bestRun;
        if (node) *node = bestNode;
    }
    return best;
}

// Adds up the way between successive devices, along x and y and not on the slant, plus the
// vertical part. From (0,0) to (3,4), both at elevation 1, the way is 7 directly; with a wire at
// elevation 3 between them it is 7 + 2 + 2 = 11. A wire's own bends do not enter, as wires
// contribute nothing but their elevation.
double TevbBranchRun::getLength(TevbRgNode* start) const {
    bool havePrevious = false;
    ZkGePoint3d previous;
    double previousElevation = 0.0, wireElevation = 0.0, total = 0.0;
    bool passedWire = false;
    TevbRgNode* lastDevice = nullptr;
    // The start may be a device or a panel and adds the stretch to the first device of the run.
    // With any other start, or none, counting begins at that first device.
    if (start) {
        TevbDbDevice* device = nullptr;
        if (readOf(start->getObjectId(), device)) {
            previousElevation = device->getWiringElevation();
            device->close();
            previous = connectorPosition(start);
            havePrevious = true;
        } else if (panelEnd(start->getObjectId(), previous, previousElevation)) {
            havePrevious = true;
        }
    }
    for (TevbRgNode* n : nodes_) {
        TevbDbDevice* device = nullptr;
        if (readOf(n->getObjectId(), device)) {
            const double e = device->getWiringElevation();
            device->close();
            const ZkGePoint3d q = connectorPosition(n);
            // Devices meeting at one point add nothing, not even a vertical part, so connectors
            // placed on each other do not lengthen the run.
            if (havePrevious && !zkgeSamePoint(q, previous)) {
                total += std::fabs(q.x - previous.x) + std::fabs(q.y - previous.y);
                total += passedWire ? std::fabs(wireElevation - previousElevation) +
                                          std::fabs(wireElevation - e)
                                    : std::fabs(e - previousElevation);
            }
            // The device becomes the start of the next stretch. The wire flag is reset with it, so
            // that an earlier wire's elevation is not applied to a later stretch that has no wire.
            previous = q;
            havePrevious = true;
            previousElevation = e;
            passedWire = false;
            lastDevice = n;
            continue;
        }
        TevbDbWire* wire = nullptr;
        if (readOf(n->getObjectId(), wire)) {
            // With several wires between two devices the last one's elevation is the one used for
            // the rise and the drop.
            wireElevation = wire->getWiringElevation();
            wire->close();
            passedWire = true;
        }
    }
    // Each child measures from the last device here, so two branches leaving the same device both
    // count their way from it. If this run passed no device the child gets null and counts from
    // its own first device.
    for (const auto& child : children_) total += child->getLength(lastDevice);
    return total;
}

// Crosses a wire: entered at key 3 it is left at sub-node 1, otherwise at sub-node 2. trace() has
// ruled out keys other than 2 and 3 before it asks.
TevbRgNode* TevbBranchRun::getWireExitNode(const TevbDbWire* wire, int32_t key) {
    if (!wire) return nullptr;
    TevbRgNodeGroup* group = nodeGroupOf(wire->objectId(), wire->database());
    return group ? group->getSubNode(key == 3 ? 1 : 2) : nullptr;
}

// Follows the chain from a node and tells whether it led to a device of the circuit, directly or
// through a branch. On false the caller drops the run, but the marks it set stay, so the same
// stretch is not explored again until they are cleared.
bool TevbBranchRun::trace(TevbRgNode* start) {
    // A daisy chain continues in this loop, device by device; only branches make child runs.
    TevbRgNode* p = start;
    std::vector<TevbRgNode*> branches;
    while (p) {
        nodes_.push_back(p);
        p->setMark(1);
        TevbDbWire* wire = nullptr;
        if (readOf(p->getObjectId(), wire)) {
            if (wire->isHomeRun()) homeRun_ = p;
            const TevbConnectionComponentMember* c = p->getComponent();
            const int32_t key = c ? c->getKey() : 0;
            // A wire met at something other than key 2 or 3 has no opposite end to go on from, so
            // the whole run is given up. The wire has to be closed on this way out too.
            if (key != 2 && key != 3) {
                wire->close();
                return false;
            }
            TevbRgNode* exit = getWireExitNode(wire, key);
            wire->close();
            if (!exit) break;
            exit->setMark(1);
            // The walk goes on from the far end, so the successors read below are those of the
            // exit node. The exit is marked but not listed, which keeps a crossed wire in the run
            // once, by the node it was entered at.
            p = exit;
        } else if (carriesCircuit(p)) {
            // A device that does not carry the circuit stays among the nodes and the chain goes
            // through it, but it does not count as a result: a run made up of such devices alone
            // returns false.
            lastDevice_ = p;
        }
        TevbRgNode* next = nullptr;
        for (TevbRgNode* q : p->successors()) {
            if (isDeviceNode(q)) {
                // A device already visited ends the stretch without being walked from again. In a
                // ring A, B, C that comes back to A at a marked node, A is listed a second time as
                // the end, and the walk does not circle.
                if (q->getMark() != 0) {
                    if (carriesCircuit(q)) {
                        nodes_.push_back(q);
                        lastDevice_ = q;
                    }
                    continue;
                }
                next = q;
                break;
            }
            if (q->getMark() != 0) continue;
            // Another node of the same object is no branch; marking it keeps the run from turning
            // back into the object it stands on.
            if (q->getObjectId() == p->getObjectId())
                q->setMark(1);
            else
                branches.push_back(q);
        }
        if (next) {
            // The branches seen before the next device are left, as the chain goes on.
            branches.clear();
            p = next;
            continue;
        }
        break;
    }
    for (TevbRgNode* b : branches) {
        // The mark is read again here because a child traced just before may have come round to
        // this node, and a second child would then repeat its stretch.
        if (b->getMark() != 0) continue;
        b->setMark(1);
        auto child = std::make_unique<TevbBranchRun>(circuitId_);
        if (child->trace(b)) children_.push_back(std::move(child));
    }
    // A single child is no fork, so it is folded into this run: nodes A, w1 with the child w2, B
    // become A, w1, w2, B. After this a traced run has either no children or at least two. The
    // child is moved out of the vector first, because absorbChild appends to that same vector and
    // could move the element its argument refers to.
    if (children_.size() == 1) {
        std::unique_ptr<TevbBranchRun> only = std::move(children_.front());
        children_.clear();
        absorbChild(only);
    }
    return lastDevice_ || !children_.empty();
}

// Takes over the child's nodes, last device, home run and children, then empties the caller's
// pointer. The empty pointer is how build() sees that the run has found a place.
void TevbBranchRun::absorbChild(std::unique_ptr<TevbBranchRun>& child) {
    if (!child) return;
    nodes_.insert(nodes_.end(), child->nodes_.begin(), child->nodes_.end());
    lastDevice_ = child->lastDevice_;
    homeRun_ = child->homeRun_;
    for (auto& grandChild : child->children_) children_.push_back(std::move(grandChild));
    child->children_.clear();
    child.reset();
}

// Hangs a run at one of this run's own nodes. At the last node it continues the run, or becomes
// one more child if there are children already; at an earlier node this run is split. If the node
// is not here the caller's pointer stays filled and the run remains the caller's.
void TevbBranchRun::attachAt(std::unique_ptr<TevbBranchRun>& run, TevbRgNode* node) {
    if (!run) return;
    auto at = std::find(nodes_.begin(), nodes_.end(), node);
    if (at == nodes_.end()) return;
    if (at + 1 == nodes_.end()) {
        if (children_.empty())
            absorbChild(run);
        else
            children_.push_back(std::move(run));
        return;
    }
    // Splits behind the node: A, B, C, D with X attached at B becomes A, B with the two children
    // C, D and X. The existing children go to the tail, since they hang from its end, and the tail
    // has to be copied before the nodes are erased.
    auto tail = std::make_unique<TevbBranchRun>(circuitId_);
    tail->nodes_.assign(at + 1, nodes_.end());
    tail->children_ = std::move(children_);
    children_.clear();
    nodes_.erase(at + 1, nodes_.end());
    children_.push_back(std::move(tail));
    children_.push_back(std::move(run));
}

// Turns the start node into a point and a panel flag for drawLinesFrom. The start object is closed
// before drawing begins, and a start that does not open gives the same result as none.
Zkad::ErrorStatus TevbBranchRun::drawLines(int color, TevbRgNode* start,
                                           TevbRunLineSink* sink) const {
    if (start) {
        TevbDbBuildingServiceMember* first = nullptr;
        if (readOf(start->getObjectId(), first)) {
            const bool isPanel = TevbDbPanel::cast(first) != nullptr;
            const ZkGePoint3d from = runPointOf(start, first, nullptr);
            first->close();
            return drawLinesFrom(color, &from, isPanel, sink);
        }
    }
    return drawLinesFrom(color, nullptr, false, sink);
}

// Without a sink every step between two different points becomes a line entity in model space,
// wires included. With a sink nothing is added to the drawing, and the sink is told only the steps
// that are not suppressed.
Zkad::ErrorStatus TevbBranchRun::drawLinesFrom(int color, const ZkGePoint3d* start,
                                               bool startIsPanel, TevbRunLineSink* sink) const {
    TevbRgNode* lastDevice = nullptr;
    bool suppress = true, wireSeen = false;
    // Where the run passed the previous node (a wire is passed where the run met it).
    bool havePrevious = start != nullptr;
    bool previousIsPanel = start && startIsPanel;
    ZkGePoint3d from = start ? *start : ZkGePoint3d();
    for (TevbRgNode* n : nodes_) {
        TevbDbBuildingServiceMember* member = nullptr;
        if (!readOf(n->getObjectId(), member)) {
            // A node that does not open breaks the path, so no line is drawn across the gap; the
            // next node that opens starts afresh.
            havePrevious = false;
            continue;
        }
        if (TevbDbDevice::cast(member)) {
            lastDevice = n;
            // Decided at each device and kept until the next one. For a panel start and nodes A,
            // w, B, the step to A is passed on because no wire led there, and so is A to w; the
            // step from w to B is suppressed because B was reached by wire. Before the first
            // device everything is suppressed.
            suppress = wireSeen;
            wireSeen = false;
        } else if (TevbDbWire::cast(member)) {
            wireSeen = true;
        }
        const ZkGePoint3d to = runPointOf(n, member, havePrevious ? &from : nullptr);
        const bool isPanel = TevbDbPanel::cast(member) != nullptr;
        member->close();
        const bool fromPanel = previousIsPanel;
        if (havePrevious && !zkgeSamePoint(from, to)) {
            if (!sink) {
                ZkDbDatabase* db = drawingOf(n->getObjectId());
                ZkDbBlockTableRecord* space = nullptr;
                if (!db || zkdbOpenObject(space, db->modelSpaceId(), ZkDb::kForWrite) != Zkad::eOk)
                    return Zkad::eNullObjectPointer;
                auto* line = new ZkDbLine(from, to);
                line->setColorIndex(static_cast<int16_t>(color));
                ZkDbObjectId added;
                // Once appended the line belongs to the drawing and has to be closed; if appending
                // fails it still belongs to this function and is deleted.
                if (space->appendZkDbEntity(added, line) == Zkad::eOk)
                    line->close();
                else
                    delete line;
                space->close();
            } else if (!suppress) {
                sink->line(from, to, fromPanel);
            }
        }
        from = to;
        havePrevious = true;
        previousIsPanel = isPanel;
    }
    // The children hang from the last device; a run that passed none (wires meeting at a
    // junction) hands its children the point where it ended, so that a wire met through its
    // whole path is passed where the run came to it, not at a point of its own.
    for (const auto& child : children_) {
        Zkad::ErrorStatus es = lastDevice
                                   ? child->drawLines(color, lastDevice, sink)
                                   : child->drawLinesFrom(color, havePrevious ? &from : nullptr,
                                                          previousIsPanel, sink);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

ZkDbObjectId TevbCircuitDeviceRecord::getNodeObjectId() const {
    return node_ ? node_->getObjectId() : ZkDbObjectId();
}

// ---------------------------------------------------------------------------------------------
// The runs of a circuit

TevbCircuitRuns::TevbCircuitRuns(const ZkDbObjectId& circuitId,
                                 const std::vector<ZkDbObjectId>* devices)
    : circuitId_(circuitId) {
    // A device list handed in is taken as it is, otherwise the circuit's devices are collected.
    // The list must be complete before build() runs, as it decides where the traces start and when
    // they are done.
    if (devices)
        devices_ = *devices;
    else
        tevbCollectCircuitDevices(circuitId, drawingOf(circuitId), devices_);
    build();
}

TevbCircuitRuns::~TevbCircuitRuns() {
    while (!runs_.empty()) runs_.pop_back();
}

TevbBranchRun* TevbCircuitRuns::getRun(int32_t i) const {
    return i >= 0 && i < getRunCount() ? runs_[static_cast<size_t>(i)].get() : nullptr;
}

TevbRgNode* TevbCircuitRuns::getSubNode(const ZkDbObjectId& id, int32_t k) {
    TevbRgNodeGroup* group = nodeGroupOf(id, drawingOf(id));
    return group ? group->getSubNode(k) : nullptr;
}

// The panel's first sub-node, or null if the circuit does not open or has no panel. getLength and
// drawLines accept null and then begin at the run's own nodes.
TevbRgNode* TevbCircuitRuns::panelStartNode() const {
    TevbDbCircuit* circuit = nullptr;
    if (!readOf(circuitId_, circuit)) return nullptr;
    const ZkDbObjectId panel = circuit->getPanelId();
    circuit->close();
    return panel.isNull() ? nullptr : getSubNode(panel, 0);
}

// Each run is measured from the panel, also one that was not traced from it. A run whose first
// device lies 5 along x and 2 along y from the panel, at the same elevation and with no wire
// before it, has 7 added for that way.
double TevbCircuitRuns::getTotalLength() const {
    TevbRgNode* start = panelStartNode();
    double total = 0.0;
    for (const auto& run : runs_) total += run->getLength(start);
    return total;
}

Zkad::ErrorStatus TevbCircuitRuns::drawRunLines(TevbRunLineSink* sink) const {
    TevbRgNode* start = panelStartNode();
    int color = 1;
    for (const auto& run : runs_) {
        // Colours count up from 1, one for each top-level run, and a run's children keep its
        // colour. The first failure ends the drawing, and lines already added stay.
        Zkad::ErrorStatus es = run->drawLines(color++, start, sink);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

// Drops the devices found anywhere in the run trees. build() calls it after a stage so that the
// next one starts only from what is still unreached.
void TevbCircuitRuns::removeCoveredDevices(std::vector<ZkDbObjectId>& devices) const {
    devices.erase(std::remove_if(devices.begin(), devices.end(),
                                 [&](const ZkDbObjectId& id) {
                                     for (const auto& run : runs_)
                                         if (run->containsObject(id, nullptr, nullptr)) return true;
                                     return false;
                                 }),
                  devices.end());
}

void TevbCircuitRuns::removeCoveredDevices(
    std::vector<std::unique_ptr<TevbCircuitDeviceRecord>>& records) const {
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const std::unique_ptr<TevbCircuitDeviceRecord>& r) {
                                     for (const auto& run : runs_)
                                         if (run->containsObject(r->getDeviceId(), nullptr,
                                                                 nullptr))
                                             return true;
                                     return false;
                                 }),
                  records.end());
}

// The home-run wires in model space, not erased, whose member shares a graph with one of the
// devices, in handle order: found among the members of the devices' graphs, not the drawing.
namespace {
std::vector<ZkDbObjectId> homeRunsSharingAGraph(const std::vector<ZkDbObjectId>& devices,
                                                ZkDbDatabase* db) {
    std::vector<const TevbRgNodeMap*> graphs;
    for (const ZkDbObjectId& device : devices) {
        const TevbRgNodeGroup* group = nodeGroupOf(device, db);
        const TevbRgNodeMap* graph = group ? group->getGraph() : nullptr;
        // Devices of one circuit often lie in the same graph; keeping each graph once spares going
        // through its nodes again for every device.
        if (graph && std::find(graphs.begin(), graphs.end(), graph) == graphs.end())
            graphs.push_back(graph);
    }
    std::vector<ZkDbObjectId> wires;
    const ZkDbObjectId modelSpace = db->modelSpaceId();
    for (const TevbRgNodeMap* graph : graphs) {
        for (int32_t i = 0; i < graph->getNodeCount(); ++i) {
            const TevbRgNode* node = graph->getNode(i);
            const ZkDbObjectId id = node ? node->getObjectId() : ZkDbObjectId();
            if (id.isNull() || id.database() != db || id.isErased()) continue;
            // The member's own group must be the one in this graph (as tevbInSameGraph asks).
            const TevbRgNodeGroup* group = nodeGroupOf(id, db);
            if (!group || group->getGraph() != graph) continue;
            TevbDbWire* wire = nullptr;
            if (!readOf(id, wire)) continue;
            // Both the owner and the flag are read while the wire is open. A home run placed in
            // another space than model space is left out.
            const bool homeRun = wire->ownerId() == modelSpace && wire->isHomeRun();
            wire->close();
            if (homeRun) wires.push_back(id);
        }
    }
    // Sorting by handle puts the repeats side by side, which std::unique needs, as a wire can have
    // several nodes in a graph. It also makes the order of the traces independent of the order of
    // the nodes.
    std::sort(wires.begin(), wires.end(),
              [](const ZkDbObjectId& a, const ZkDbObjectId& b) { return a.handle() < b.handle(); });
    wires.erase(std::unique(wires.begin(), wires.end()), wires.end());
    return wires;
}
} // namespace

// Works in three stages on a shrinking list of devices: panel, home runs, then the nearest device
// left. All stages rely on the marks set by the earlier ones, so the marks are cleared once, here
// at the start.
void TevbCircuitRuns::build() {
    if (devices_.empty()) return;
    ZkDbDatabase* db = drawingOf(circuitId_);
    for (const ZkDbObjectId& id : devices_) clearGraphOfSubNode(id, 0, db);
    clearDefaultMarks(db);
    std::vector<ZkDbObjectId> remaining = devices_;

    // Runs from the panel, for the first device that shares its graph.
    bool havePanel = false;
    ZkGePoint3d panelLocation;
    TevbDbCircuit* circuit = nullptr;
    ZkDbObjectId panelId;
    if (readOf(circuitId_, circuit)) {
        panelId = circuit->getPanelId();
        circuit->close();
    }
    TevbDbPanel* panel = nullptr;
    if (readOf(panelId, panel)) {
        panelLocation = panel->getLocation();
        panel->close();
        havePanel = true;
        // One device in the panel's graph is enough to start: all of the panel's sub-nodes are
        // then traced at once, and the break keeps a second such device from tracing them again.
        for (const ZkDbObjectId& device : remaining) {
            if (!tevbInSameGraph(device, panelId)) continue;
            if (TevbRgNodeGroup* group = nodeGroupOf(panelId, db))
                for (TevbRgNode* sub : group->subNodes()) {
                    if (!sub || !sub->getGraph()) continue;
                    auto run = std::make_unique<TevbBranchRun>(circuitId_);
                    if (run->trace(sub)) runs_.push_back(std::move(run));
                }
            break;
        }
    }
    removeCoveredDevices(remaining);

    // Runs from home-run wires in model space that share a graph with a device left.
    if (db && !remaining.empty()) {
        for (const ZkDbObjectId& id : homeRunsSharingAGraph(remaining, db)) {
            TevbRgNode* start = getSubNode(id, 2);
            if (!start || !start->getGraph()) continue;
            // A home run that an earlier run went through is in that run already: traced again
            // it would count its stretch twice.
            if (start->getMark() != 0) continue;
            auto run = std::make_unique<TevbBranchRun>(circuitId_);
            if (run->trace(start)) runs_.push_back(std::move(run));
        }
    }
    removeCoveredDevices(remaining);

    // Runs from the devices not reached yet, nearest first.
    std::vector<std::unique_ptr<TevbCircuitDeviceRecord>> records;
    for (const ZkDbObjectId& id : remaining) {
        TevbDbDevice* device = nullptr;
        if (readOf(id, device)) {
            records.push_back(std::make_unique<TevbCircuitDeviceRecord>(id, device->getLocation()));
            device->close();
        } else {
            // A device that does not open still gets a record, without an id. When the loop below
            // chooses it, it finds no start node and lets it go.
            records.push_back(std::make_unique<TevbCircuitDeviceRecord>(ZkDbObjectId(), ZkGePoint3d()));
        }
    }
    // Gives each record its nearest device among the runs so far. A negative distance means none
    // known yet, and on a tie the run with the lower index stays.
    for (auto& record : records)
        for (int32_t i = 0; i < getRunCount(); ++i) {
            TevbRgNode* node = nullptr;
            const double d = runs_[static_cast<size_t>(i)]->getNearestDeviceDistance(
                record->getLocation(), nullptr, &node);
            if (d > -0.5 && (record->getDistance() < 0.0 || d < record->getDistance())) {
                record->setNearest(d, node);
                record->setRunIndex(i);
            }
        }

    while (!records.empty()) {
        // a. The record to start from, and the run and node to hang its run at.
        size_t chosen = 0;
        int32_t r = -1;
        TevbBranchRun* hostRun = nullptr;
        TevbRgNode* hostNode = nullptr;
        if (!runs_.empty()) {
            // Picks the smallest known distance; a record without one loses to any that has one.
            // With distances -1, 8 and 3 the candidate moves from the first to the second and then
            // to the third.
            size_t candidate = 0;
            for (size_t i = 1; i < records.size(); ++i)
                if (records[candidate]->getDistance() < 0.0 ||
                    (records[i]->getDistance() >= 0.0 &&
                     records[i]->getDistance() < records[candidate]->getDistance()))
                    candidate = i;
            r = records[candidate]->getRunIndex();
            TevbRgNode* f = records[candidate]->getNode();
            const ZkDbObjectId fObject = records[candidate]->getNodeObjectId();
            bool found = false;
            // A node without a run index comes from a run that had no index yet when the distance
            // was noted, so all the runs are searched for its object. With an index only that run
            // is asked.
            if (f && r < 0) {
                for (int32_t i = 0; i < getRunCount() && !found; ++i)
                    if (runs_[static_cast<size_t>(i)]->containsObject(fObject, &hostRun, &hostNode)) {
                        r = i;
                        found = true;
                    }
            } else if (f && r >= 0 && r < getRunCount()) {
                found = runs_[static_cast<size_t>(r)]->containsObject(fObject, &hostRun, &hostNode);
                if (!found) r = -1;
            }
            if (found) {
                chosen = candidate;
            } else {
                // No host was found: the first record starts a run that stands by itself. The host
                // pointers are cleared so that nothing is attached below.
                chosen = 0;
                hostRun = nullptr;
                hostNode = nullptr;
            }
        } else if (havePanel) {
            // Without any run to compare with, the device closest to the panel begins. Without a
            // panel either, the first record does.
            for (size_t i = 1; i < records.size(); ++i)
                if (records[i]->getLocation().distanceTo(panelLocation) <
                    records[chosen]->getLocation().distanceTo(panelLocation))
                    chosen = i;
        }
        // The chosen record leaves the list whatever its run becomes: a device that does not
        // open, has no node or whose trace fails would otherwise be chosen again for ever.
        std::unique_ptr<TevbCircuitDeviceRecord> record = std::move(records[chosen]);
        records.erase(records.begin() + static_cast<long>(chosen));

        // b, c. The device's first connector that carries the circuit.
        TevbDbDevice* device = nullptr;
        // The property counts connectors from 1 and the sub-nodes count from 0: if connector 3 is
        // the first to name the circuit, e becomes 2 and the trace starts at sub-node 2.
        int32_t e = -1;
        if (readOf(record->getDeviceId(), device)) {
            TevbDynamicProperties properties(device);
            const int32_t count = device->getConnectionComponentCount();
            for (int32_t n = 1; n <= count && e < 0; ++n) {
                ZkDbObjectId named;
                if (properties.getObjectIdValue(kTevbCircuitProperty, n, named) == Zkad::eOk &&
                    named == circuitId_)
                    e = n - 1;
            }
            device->close();
        }
        TevbRgNode* start = record->getDeviceId().isNull() ? nullptr
                                                           : getSubNode(record->getDeviceId(), e);
        if (!start || !start->getGraph()) continue;
        auto run = std::make_unique<TevbBranchRun>(circuitId_);
        if (!run->trace(start)) continue;
        // d. Records the new run reaches leave; the others learn their distance to it.
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [&](const std::unique_ptr<TevbCircuitDeviceRecord>& rec) {
                                         return run->containsObject(rec->getDeviceId(), nullptr,
                                                                    nullptr);
                                     }),
                      records.end());
        for (auto& rec : records) {
            TevbRgNode* node = nullptr;
            const double d = run->getNearestDeviceDistance(rec->getLocation(), nullptr, &node);
            if (d > -0.5 && (rec->getDistance() < 0.0 || d < rec->getDistance())) {
                rec->setNearest(d, node);
                // If the run is about to hang in run r, the record points there. Otherwise its
                // place in the list is not settled yet, and -1 makes the next round search for it.
                rec->setRunIndex(r < 0 ? -1 : r);
            }
        }
        if (hostRun && hostNode)
            hostRun->attachAt(run, hostNode);
        if (run) {
            // Not attached (the host node was not found): a run of its own.
            runs_.push_back(std::move(run));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Free functions

bool tevbInSameGraph(const ZkDbObjectId& a, const ZkDbObjectId& b) {
    // Both objects are looked up in the drawing of the first one, and an object without a node
    // there gives false.
    ZkDbDatabase* db = drawingOf(a);
    TevbRgNodeGroup* ga = nodeGroupOf(a, db);
    TevbRgNodeGroup* gb = nodeGroupOf(b, db);
    return ga && gb && ga->getGraph() == gb->getGraph();
}

// Building the runs clears and sets visit marks, so this must not be called in the middle of a
// walk that depends on them. A circuit without devices gives length 0 and still eOk.
Zkad::ErrorStatus tevbCircuitRunLength(double& length, const ZkDbObjectId& circuitId,
                                       const std::vector<ZkDbObjectId>* devices) {
    TevbCircuitRuns runs(circuitId, devices);
    length = runs.getTotalLength();
    return Zkad::eOk;
}

double tevbCircuitRunLengthOf(const ZkDbObjectId& circuitId, ZkDbDatabase* db) {
    std::vector<ZkDbObjectId> devices;
    // The devices are collected here and not by TevbCircuitRuns so that a drawing passed in takes
    // precedence over the circuit's own.
    tevbCollectCircuitDevices(circuitId, db ? db : drawingOf(circuitId), devices);
    double length = 0.0;
    tevbCircuitRunLength(length, circuitId, &devices);
    return length;
}

namespace {

// The circuits' member kind: the run length of a circuit's wires.
class CircuitKind : public TevbMemberKind {
public:
    double circuitRunLength(const ZkDbObject& circuit, ZkDbDatabase* db) const override {
        return tevbCircuitRunLengthOf(circuit.objectId(), db);
    }
};

// The registry is handed this object's address, so it has static lifetime and not that of the
// registering call.
const CircuitKind kCircuitKind;

} // namespace

void tevbRegisterCircuitKinds() {
    tevbRegisterMemberKind(TevbDbCircuit::desc(), &kCircuitKind);
}

void tevbUnregisterCircuitKinds() {
    tevbUnregisterMemberKind(TevbDbCircuit::desc(), &kCircuitKind);
}

// The length of one wire between the first two ends that count: the way along x and y plus the
// vertical from the wire's elevation to each end. It is 0 when the wire does not open or two
// usable ends cannot be found.
double tevbWireLength(const ZkDbObjectId& wireId) {
    TevbDbWire* wire = nullptr;
    if (!readOf(wireId, wire)) return 0.0;
    std::vector<ZkDbObjectId> ids;
    std::vector<int32_t> indices;
    wire->getConnectedMembers(ids, indices);
    const double w = wire->getWiringElevation();
    const bool homeRun = wire->isHomeRun();
    wire->close();
    struct End {
        ZkDbObjectId id;
        int32_t index;
    };
    std::vector<End> ends;
    for (size_t k = 0; k < ids.size(); ++k) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, ids[k], ZkDb::kForRead) != Zkad::eOk) continue;
        // Devices and panels count as ends. Another wire does so only when it is met on its whole
        // path, index -1; a wire joined at one of its own connectors is left out.
        const bool keep = TevbDbDevice::cast(obj) || TevbDbPanel::cast(obj) ||
                          (TevbDbWire::cast(obj) && indices[k] == -1);
        obj->close();
        if (keep) ends.push_back({ids[k], indices[k]});
    }
    // A home run has its panel added as a further end, found through the circuit of the first
    // end's device. With one device joined the ends become device and panel, which gives the
    // length to the panel; with two joined already the panel comes third and is not used.
    if (homeRun && !ends.empty()) {
        TevbDbDevice* device = nullptr;
        if (readOf(ends.front().id, device)) {
            ZkDbObjectId circuitId;
            TevbDynamicProperties(device).getObjectIdValue(kTevbCircuitProperty,
                                                           ends.front().index, circuitId);
            device->close();
            TevbDbCircuit* circuit = nullptr;
            if (readOf(circuitId, circuit)) {
                ends.push_back({circuit->getPanelId(), 0});
                circuit->close();
            }
        }
    }
    if (ends.size() < 2) return 0.0;
    ZkGePoint3d p[2];
    double e[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        const End& end = ends[static_cast<size_t>(i)];
        // The end is tried as device, panel and wire in turn. panelEnd fills the point and the
        // elevation itself, which is why its branch has no body.
        TevbDbDevice* device = nullptr;
        TevbDbWire* other = nullptr;
        if (readOf(end.id, device)) {
            // The connector index counts from 1 and the component accessor from 0, so index 2
            // reads component 1.
            const TevbConnectionComponentMember* c =
                static_cast<const TevbDbDevice*>(device)->getConnectionComponent(end.index - 1);
            e[i] = device->getWiringElevation();
            const bool ok = c != nullptr;
            if (ok) p[i] = c->getPosition();
            device->close();
            if (!ok) return 0.0;
        } else if (panelEnd(end.id, p[i], e[i])) {
        } else if (readOf(end.id, other)) {
            e[i] = other->getWiringElevation();
            other->close();
            // The connector of this wire that meets the other wire's bound connectors.
            bool found = false;
            TevbRgNodeGroup* group = nodeGroupOf(end.id, wireId.database());
            if (group)
                for (TevbRgNode* sub : group->subNodes()) {
                    const TevbConnectionComponentMember* c = sub ? sub->getComponent() : nullptr;
                    if (!c || !c->isBoundToGeometry()) continue;
                    // The other wire's bound component has no point of its own, so the position is
                    // taken from the connector of this wire that is joined to it.
                    for (TevbRgNode* s : sub->successors())
                        if (s->getObjectId() == wireId) {
                            p[i] = connectorPosition(s);
                            found = true;
                            break;
                        }
                    if (found) break;
                }
            if (!found) return 0.0;
        } else {
            return 0.0;
        }
    }
    // For a wire at elevation 3 between (0,0) at elevation 1 and (3,4) at elevation 2 this gives 4
    // + 3 + 2 + 1 = 10.
    return std::fabs(p[1].y - p[0].y) + std::fabs(p[1].x - p[0].x) + std::fabs(w - e[0]) +
           std::fabs(w - e[1]);
}

// Walks the graph from each wire and gathers the circuits, loads and wire lengths it meets. Both
// totals are added to and not reset, so the caller has to set them beforehand, and circuits
// already in the list are kept for the merge. An empty wire list is an error; a null entry in it
// is skipped.
Zkad::ErrorStatus tevbCollectWireCircuits(const std::vector<const TevbDbWire*>& wires,
                                          std::vector<ZkDbObjectId>& circuits, double& totalLoad,
                                          double& totalLength, ZkDbDatabase* db) {
    if (wires.empty()) return Zkad::eNullObjectPointer;
    if (!db) db = workingDb();
    // A busy graph is refused before any mark is cleared: the walk that holds it busy relies
    // on its marks.
    TevbRgGraphManager* manager = managerOf(db);
    if (manager && manager->getSuspendFlag()) return Zkad::eGraphBusy;
    for (const TevbDbWire* w : wires)
        if (w) clearGraphOfSubNode(w->objectId(), 2, db);
    clearDefaultMarks(db);
    TevbRgBusyScope busy(manager);
    std::vector<ZkDbObjectId> found;
    for (const TevbDbWire* w : wires) {
        if (!w) continue;
        TevbRgNodeGroup* group = nodeGroupOf(w->objectId(), db);
        TevbRgNode* start = group ? group->getSubNode(2) : nullptr;
        // A marked start was reached from an earlier wire. For two wires of the same chain the
        // second is skipped here, so the loads and lengths of the chain are not added twice.
        if (!start || start->getMark() != 0) continue;
        std::vector<ZkDbObjectId> wireList;
        ZkDbObjectId homeRunWire;
        // Marks stay as they are: a wire reached by an earlier walk is not walked again.
        TevbRgWireIterator walk;
        walk.setStartNode(start, false);
        walk.setOption(true);
        if (walk.first() != Zkad::eOk) continue;
        // The end is tested before and after next(), as the step itself may finish the walk and
        // then leaves no current node to read. A failing step ends the loop as well.
        for (TevbRgNode* node = walk.getCurrentNode(); node;
             node = walk.isDone() || walk.next() != Zkad::eOk || walk.isDone()
                        ? nullptr
                        : walk.getCurrentNode()) {
            const ZkDbObjectId id = node->getObjectId();
            TevbDbWire* wire = nullptr;
            TevbDbDevice* device = nullptr;
            if (readOf(id, wire)) {
                // Home runs are kept apart from the other wires. One of them, the last met, is
                // added to the list after the walk, so a walk that passes two counts the length of
                // one.
                if (wire->isHomeRun())
                    homeRunWire = id;
                else if (std::find(wireList.begin(), wireList.end(), id) == wireList.end())
                    wireList.push_back(id);
                wire->close();
            } else if (readOf(id, device)) {
                // The index is that of the connector the walk arrived at, so the circuit and load
                // read below belong to this connector and not to the device as a whole.
                const int32_t index = connectorIndexOf(node);
                TevbDynamicProperties properties(device);
                ZkDbObjectId circuit;
                if (properties.getObjectIdValue(kTevbCircuitProperty, index, circuit) ==
                        Zkad::eOk &&
                    !circuit.isNull() &&
                    std::find(found.begin(), found.end(), circuit) == found.end())
                    found.push_back(circuit);
                const TevbConnectionComponentMember* c = node->getComponent();
                double load = 0.0;
                // The load is counted at connectors of the power system type. The circuit above is
                // taken whatever the type, so a connector of another type can add a circuit
                // without adding load.
                if (c && c->getSystemType() == kTevbPowerSystemType &&
                    properties.getDoubleValue(kTevbLoadProperty, index, load) == Zkad::eOk)
                    totalLoad += load;
                device->close();
            }
        }
        if (!homeRunWire.isNull()) wireList.push_back(homeRunWire);
        for (const ZkDbObjectId& id : wireList) totalLength += tevbWireLength(id);
    }
    for (const ZkDbObjectId& id : found)
        if (std::find(circuits.begin(), circuits.end(), id) == circuits.end())
            circuits.push_back(id);
    // The list is rebuilt from the name map, so the order and the content the caller gets are
    // those of the map. getAt returning false past the last entry ends the loop.
    TevNamedIdList named;
    tevbFillCircuitNameMap(circuits, named, true);
    circuits.clear();
    std::string name;
    ZkDbObjectId id;
    for (int i = 0; named.getAt(i, name, id); ++i) circuits.push_back(id);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCollectWireCircuits(const TevbDbWire* wire,
                                          std::vector<ZkDbObjectId>& circuits) {
    // The totals are required by the general form and dropped here. A null wire makes a list with
    // one null entry: nothing is walked, the working drawing is used and the result is not an
    // error for that reason.
    double load = 0.0, length = 0.0;
    return tevbCollectWireCircuits(std::vector<const TevbDbWire*>{wire}, circuits, load, length,
                                   wire ? wire->database() : nullptr);
}

Zkad::ErrorStatus tevbCollectWireCircuitsByIds(const std::vector<ZkDbObjectId>& wireIds,
                                               std::vector<ZkDbObjectId>& circuits,
                                               double& totalLoad, double& totalLength,
                                               ZkDbDatabase* db) {
    // The wires stay open for read during the collection, because it works on the objects
    // themselves, and are closed afterwards whatever the result. Ids that do not open are left
    // out; if none opens the list is empty and the call returns eNullObjectPointer.
    std::vector<TevbDbWire*> open;
    for (const ZkDbObjectId& id : wireIds) {
        TevbDbWire* wire = nullptr;
        if (readOf(id, wire)) open.push_back(wire);
    }
    std::vector<const TevbDbWire*> wires(open.begin(), open.end());
    const Zkad::ErrorStatus es = tevbCollectWireCircuits(wires, circuits, totalLoad, totalLength, db);
    for (TevbDbWire* wire : open) wire->close();
    return es;
}
