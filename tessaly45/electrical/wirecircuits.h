#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class TevbDbWire;
class TevbRgNode;
class ZkDbDatabase;

// Circuit evaluation: a circuit's wiring as trees of connectivity-graph nodes through wires
// and devices (branch runs), started from the circuit's panel, from home-run wires and from
// devices not reached yet; the wire length of the runs; and the circuits a set of wires
// carries. Nothing here is filed; building changes the visit marks of the working drawing's
// graph.

// Told one line per step of a run tree (from, to, whether from is a panel's connector).
class TevbRunLineSink {
public:
    virtual ~TevbRunLineSink() = default;
    virtual void line(const ZkGePoint3d& from, const ZkGePoint3d& to, bool fromPanel) = 0;
};

// One run: the nodes it passes in order, the last node whose device connector carries the
// circuit, the node where it entered a home-run wire, and its branches.
class TevbBranchRun {
public:
    explicit TevbBranchRun(const ZkDbObjectId& circuitId) : circuitId_(circuitId) {}
    virtual ~TevbBranchRun();
    TevbBranchRun(const TevbBranchRun&) = delete;
    TevbBranchRun& operator=(const TevbBranchRun&) = delete;

    const ZkDbObjectId& getCircuitId() const { return circuitId_; }
    const std::vector<TevbRgNode*>& getNodes() const { return nodes_; }
    TevbRgNode* getLastDeviceNode() const { return lastDevice_; }
    TevbRgNode* getHomeRunNode() const { return homeRun_; }
    int32_t getChildCount() const { return static_cast<int32_t>(children_.size()); }
    TevbBranchRun* getChild(int32_t i) const;

    // The first node of the tree (this run first, then the children depth first) whose object
    // is id: true, with the run and node where found.
    bool containsObject(const ZkDbObjectId& id, TevbBranchRun** run, TevbRgNode** node);
    // The smallest distance from point to a device node's connector position over the tree;
    // -1 when the tree has no device node (outputs written only otherwise).
    double getNearestDeviceDistance(const ZkGePoint3d& point, TevbBranchRun** run,
                                    TevbRgNode** node);
    // The tree's wire length: horizontal distances along the axes between devices, plus the
    // drops between wiring elevations (through the wire's elevation where a wire was passed).
    double getLength(TevbRgNode* start) const;
    // Grows the run from start: through wires (leaving each at its other end) and devices,
    // following a daisy chain in one loop and making a child run per branch; a single child is
    // folded in. True when the run reached a device of the circuit or has a child.
    bool trace(TevbRgNode* start);
    // Appends the child's nodes and children to this run and deletes it.
    void absorbChild(std::unique_ptr<TevbBranchRun>& child);
    // Hangs run at node (split there when node is not the last one); nothing when node is not
    // in this run (run stays the caller's).
    void attachAt(std::unique_ptr<TevbBranchRun>& run, TevbRgNode* node);
    // Lines from node to node, each at its connector's position; a wire met through its
    // component bound to the whole path is passed where the run met it (the wire's point
    // nearest the previous one), so the lines run through the wires' own points. Without a sink
    // host lines of colour index color are added to the model space of the drawing the run's
    // members lie in (15 when it does not open).
    Zkad::ErrorStatus drawLines(int color, TevbRgNode* start, TevbRunLineSink* sink) const;
    // The sub-node of the wire's node group at its other end: 1 when entered at key 3, else 2.
    static TevbRgNode* getWireExitNode(const TevbDbWire* wire, int32_t key);

private:
    bool carriesCircuit(const TevbRgNode* node) const;
    // drawLines from a point already reached (none: the first node starts the lines).
    Zkad::ErrorStatus drawLinesFrom(int color, const ZkGePoint3d* start, bool startIsPanel,
                                    TevbRunLineSink* sink) const;

    ZkDbObjectId circuitId_;
    std::vector<TevbRgNode*> nodes_;
    TevbRgNode* lastDevice_ = nullptr;
    TevbRgNode* homeRun_ = nullptr;
    std::vector<std::unique_ptr<TevbBranchRun>> children_;
};

// One device not yet reached by a run, with the nearest run node found so far.
class TevbCircuitDeviceRecord {
public:
    TevbCircuitDeviceRecord(const ZkDbObjectId& deviceId, const ZkGePoint3d& location)
        : deviceId_(deviceId), location_(location) {}
    virtual ~TevbCircuitDeviceRecord() = default;
    const ZkDbObjectId& getDeviceId() const { return deviceId_; }
    double getDistance() const { return distance_; }
    void setNearest(double distance, TevbRgNode* node) {
        distance_ = distance;
        node_ = node;
    }
    const ZkGePoint3d& getLocation() const { return location_; }
    TevbRgNode* getNode() const { return node_; }
    int32_t getRunIndex() const { return runIndex_; }
    void setRunIndex(int32_t index) { runIndex_ = index; }
    ZkDbObjectId getNodeObjectId() const;

private:
    ZkDbObjectId deviceId_;
    double distance_ = -1.0;
    TevbRgNode* node_ = nullptr;
    ZkGePoint3d location_;
    int32_t runIndex_ = -1;
};

// The runs of one circuit, built at construction.
class TevbCircuitRuns {
public:
    // devices: the circuit's devices, or null to collect them. The devices are collected and the
    // runs traced in the circuit's own drawing.
    TevbCircuitRuns(const ZkDbObjectId& circuitId, const std::vector<ZkDbObjectId>* devices);
    virtual ~TevbCircuitRuns();
    TevbCircuitRuns(const TevbCircuitRuns&) = delete;
    TevbCircuitRuns& operator=(const TevbCircuitRuns&) = delete;

    int32_t getRunCount() const { return static_cast<int32_t>(runs_.size()); }
    TevbBranchRun* getRun(int32_t i) const;
    // The sum of the top-level runs' lengths, each from the panel's first sub-node.
    double getTotalLength() const;
    // Draws every top-level run i (colour i, from 1), from the panel's first sub-node.
    Zkad::ErrorStatus drawRunLines(TevbRunLineSink* sink) const;
    void removeCoveredDevices(std::vector<ZkDbObjectId>& devices) const;
    void removeCoveredDevices(std::vector<std::unique_ptr<TevbCircuitDeviceRecord>>& records) const;
    // Sub-node k of the object's node group in the default collection of the object's drawing.
    static TevbRgNode* getSubNode(const ZkDbObjectId& id, int32_t k);

private:
    void build();
    TevbRgNode* panelStartNode() const;

    ZkDbObjectId circuitId_;
    std::vector<ZkDbObjectId> devices_;
    std::vector<std::unique_ptr<TevbBranchRun>> runs_;
};

// Whether both objects have a node group in the default collection of the same graph.
bool tevbInSameGraph(const ZkDbObjectId& a, const ZkDbObjectId& b);
// The circuit's total run length (devices: the circuit's, or null to collect them). 0.
Zkad::ErrorStatus tevbCircuitRunLength(double& length, const ZkDbObjectId& circuitId,
                                       const std::vector<ZkDbObjectId>* devices);
// The run length of a circuit whose devices are collected from db (the circuit's own drawing
// when null); the runs are traced in the circuit's drawing's graph. The schedules' run-length
// hook.
double tevbCircuitRunLengthOf(const ZkDbObjectId& circuitId, ZkDbDatabase* db);
// Registers the circuits' member kind, which answers the run length of a circuit's wires to the
// schedules (tevbCircuitRunLengthOf); and takes it away.
void tevbRegisterCircuitKinds();
void tevbUnregisterCircuitKinds();
// One wire's length between its two end objects (a home run ends at its circuit's panel):
// |dy| + |dx| + the drops from the wire's elevation to both ends; 0 when not measurable.
double tevbWireLength(const ZkDbObjectId& wireId);
// The circuits the wires carry (sorted by name), adding the connected load (property 682 of
// power connectors) and the wires' lengths. 15 for no wire; 85 while the graph is held busy
// (nothing changes, the visit marks included, and the flag stays set); the graph is held busy
// meanwhile.
Zkad::ErrorStatus tevbCollectWireCircuits(const std::vector<const TevbDbWire*>& wires,
                                          std::vector<ZkDbObjectId>& circuits, double& totalLoad,
                                          double& totalLength, ZkDbDatabase* db = nullptr);
// For one wire, without totals.
Zkad::ErrorStatus tevbCollectWireCircuits(const TevbDbWire* wire,
                                          std::vector<ZkDbObjectId>& circuits);
// Opens each id as a wire for read (skipping the others) and collects as above.
Zkad::ErrorStatus tevbCollectWireCircuitsByIds(const std::vector<ZkDbObjectId>& wireIds,
                                               std::vector<ZkDbObjectId>& circuits,
                                               double& totalLoad, double& totalLength,
                                               ZkDbDatabase* db = nullptr);
