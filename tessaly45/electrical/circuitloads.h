#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <map>
#include <vector>

class TevbDbBuildingServiceMember;
class ZkDbDatabase;

// The loads of the devices on a circuit, summed by device kind, in total and weighted by
// demand factors. Sums and the device count grow with every evaluation.
class TevbCircuit {
public:
    TevbCircuit() = default;
    virtual ~TevbCircuit();

    // Counts the devices of the circuit (the list given, or those tevbCollectCircuitDevices
    // finds in db) and, for a circuit of system type 102, adds the load (682) of each of their
    // connectors that names the circuit (684) and has system type 102; devices that are keys
    // of the exclusion map are counted but add no load. A connector's demand factor is its
    // style's (683), or the circuit's when the connector's is null, or 1. 3 when the circuit
    // does not open.
    Zkad::ErrorStatus evaluate(const ZkDbObjectId& circuitId, ZkDbDatabase* db,
                               const std::vector<ZkDbObjectId>* devices,
                               const std::map<ZkDbObjectId, int>* excluded);

    int32_t getDeviceCount() const { return deviceCount_; }
    double getKind2001Load() const { return kind2001Load_; }
    double getKind2000Load() const { return kind2000Load_; }
    double getOtherKindLoad() const { return otherKindLoad_; }
    double getTotalLoad() const { return totalLoad_; }
    double getDemandLoad() const { return demandLoad_; }
    // Two lists kept for the interface modules; nothing here fills them.
    std::vector<ZkDbObjectId>& firstIds() { return firstIds_; }
    std::vector<ZkDbObjectId>& secondIds() { return secondIds_; }

private:
    std::vector<ZkDbObjectId> firstIds_;
    std::vector<ZkDbObjectId> secondIds_;
    int32_t deviceCount_ = 0;
    double kind2001Load_ = 0.0;
    double kind2000Load_ = 0.0;
    double otherKindLoad_ = 0.0;
    double totalLoad_ = 0.0;
    double demandLoad_ = 0.0;
};

// The model-space devices of db (null: the working drawing) with a connector whose property 684
// is present and names the circuit, appended once each (a null circuit id gathers the devices
// with a null 684). 3 when a circuit id is given that does not open as a circuit.
Zkad::ErrorStatus tevbCollectCircuitDevices(const ZkDbObjectId& circuitId, ZkDbDatabase* db,
                                            std::vector<ZkDbObjectId>& devices);
int tevbCountCircuitDevices(const ZkDbObjectId& circuitId, ZkDbDatabase* db);
// Every listed circuit gets a list (empty first), then each model-space device of the drawing
// (the working drawing without db) is appended once to the list of each circuit a connector of
// it names; 0.
Zkad::ErrorStatus tevbCollectDevicesByCircuit(
    const std::vector<ZkDbObjectId>& circuits, ZkDbDatabase* db,
    std::map<ZkDbObjectId, std::vector<ZkDbObjectId>>& devices);
// Highlights (or unhighlights) each device of the circuit: the status of the last open, 0
// without devices.
Zkad::ErrorStatus tevbHighlightCircuitDevices(const ZkDbObjectId& circuitId, bool on);
// 0 for another system type than 102 or a null panel; 3 when it does not open as a panel; 2
// when the panel is not three-phase.
Zkad::ErrorStatus tevbCheckPanelPhases(const ZkDbObjectId& panelId, int systemType);
// Whether the member's style is a device style of kind 1027 (the second form opens a device).
bool tevbHasDeviceKind1027(const TevbDbBuildingServiceMember* member);
bool tevbHasDeviceKind1027(const ZkDbObjectId& deviceId);
