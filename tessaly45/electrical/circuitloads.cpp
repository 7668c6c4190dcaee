/*
 * Finds the devices whose connections name a circuit and adds up their electrical loads.
 * Candidates come from the circuit's referrers, or from all of model space, and are then sorted by
 * handle and opened one by one to check what their connections really name. The load evaluation
 * runs on such a device list, either collected on the spot or handed in by a caller that has
 * gathered the lists of several circuits in one pass. Highlighting and counting use the same
 * collection, while the panel and device kind checks at the end stand alone.
 */
#include "tessaly45/electrical/circuitloads.h"

#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/electrical/demandfactorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/referrers.h"

#include <algorithm>

namespace {

constexpr uint16_t kKind2000 = 2000;
constexpr uint16_t kKind2001 = 2001;
constexpr uint16_t kKind1027 = 1027;

// Tests direct ownership only, so a device owned by another block does not count; an object
// outside a drawing answers false.
bool inModelSpace(const ZkDbObject* obj) {
    ZkDbDatabase* db = obj->database();
    return db && obj->ownerId() == db->modelSpaceId();
}

// The circuits a device's connections name, in connection order (a connection whose value does
// not read names none).
std::vector<ZkDbObjectId> namedCircuits(TevbDbDevice* device) {
    std::vector<ZkDbObjectId> circuits;
    TevbDynamicProperties properties(device);
    const int32_t count = device->getConnectionComponentCount();
    // Connection numbers start at 1 for the property reader. A null value that reads is kept,
    // which is what lets a search for the null circuit match, and a circuit named by two
    // connections appears twice.
    for (int32_t n = 1; n <= count; ++n) {
        ZkDbObjectId named;
        if (properties.getObjectIdValue(kTevbCircuitProperty, n, named) == Zkad::eOk)
            circuits.push_back(named);
    }
    return circuits;
}

// Each device of handles (rising, each once) that is live and in model space given to visit
// with the circuits its connections name (namedCircuits).
template <class Visit>
void visitDevices(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& ids, Visit visit) {
    for (const ZkDbObjectId& id : ids) {
        if (id.isErased()) continue;
        TevbDbDevice* device = nullptr;
        if (TevbDbDevice::openAndCast(device, id, ZkDb::kForRead) != Zkad::eOk) continue;
        // The device is still open for read while visit runs, so visit should not try to open it
        // for write.
        if (inModelSpace(device) && device->database() == db) visit(id, namedCircuits(device));
        device->close();
    }
}

// The objects that may be devices whose connector names the circuit, in rising handle order,
// each once: a connector names it through the device's own value, which the device files, or
// through its style's, which the style files (and the device files its style). So the
// referrers of the circuit and the referrers of those that are styles hold every such device;
// the caller checks each. A null circuit is named by every device without a value of its own:
// then every object model space owns.
void addCircuitCandidates(const ZkDbObjectId& circuitId, ZkDbDatabase* db,
                          std::vector<ZkDbObjectId>& out) {
    // A circuit of another drawing takes the same wide route as the null one, since its referrers
    // would be sought outside db.
    if (circuitId.isNull() || circuitId.database() != db) {
        const std::vector<ZkDbObjectId> owned = zkdbOwnedObjects(db->modelSpaceId());
        out.insert(out.end(), owned.begin(), owned.end());
        return;
    }
    std::vector<ZkDbObjectId> referrers;
    if (zkdbFindReferringObjects(circuitId, referrers, true) != Zkad::eOk) return;
    out.insert(out.end(), referrers.begin(), referrers.end());
    for (const ZkDbObjectId& id : referrers) {
        // One that does not open now is followed all the same: the list may be longer, never
        // shorter.
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead, true);
        // Only dictionary records can be styles that pass the circuit on to devices, so other
        // referrers that open are not followed further.
        if (obj && !obj->isKindOf(TevbDbDictRecord::desc())) continue;
        obj.close();
        zkdbFindReferringObjects(id, out, true);
    }
}

// Sorting by handle brings equal ids together, which unique needs, as it removes adjacent repeats
// only. All candidates come from one drawing, where a handle belongs to a single object.
void sortOnce(std::vector<ZkDbObjectId>& ids) {
    std::sort(ids.begin(), ids.end(), [](const ZkDbObjectId& a, const ZkDbObjectId& b) {
        return a.handle() < b.handle();
    });
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

} // namespace

TevbCircuit::~TevbCircuit() = default;

// Adds to the sums already held instead of resetting them, so calls for several circuits
// accumulate. A circuit that does not open returns before anything is added. Without a device list
// the circuit's devices are collected from db.
Zkad::ErrorStatus TevbCircuit::evaluate(const ZkDbObjectId& circuitId, ZkDbDatabase* db,
                                        const std::vector<ZkDbObjectId>* devices,
                                        const std::map<ZkDbObjectId, int>* excluded) {
    TevbDbCircuit* circuit = nullptr;
    if (TevbDbCircuit::openAndCast(circuit, circuitId, ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eInvalidInput;
    const int systemType = circuit->getSystemType();
    ZkDbObjectId circuitStyle;
    // When this property does not read, circuitStyle stays null and there is no circuit style to
    // fall back on.
    circuit->getObjectIdProperty(kTevbDemandFactorStyleProperty, circuitStyle);
    circuit->close();
    std::vector<ZkDbObjectId> collected;
    if (!devices) {
        tevbCollectCircuitDevices(circuitId, db, collected);
        devices = &collected;
    }
    if (systemType == kTevbPowerSystemType) {
        for (const ZkDbObjectId& id : *devices) {
            if (excluded && excluded->count(id)) continue;
            TevbDbDevice* device = nullptr;
            if (TevbDbDevice::openAndCast(device, id, ZkDb::kForRead) != Zkad::eOk) continue;
            TevbDynamicProperties properties(device);
            const int32_t count = device->getConnectionComponentCount();
            for (int32_t n = 1; n <= count; ++n) {
                ZkDbObjectId named;
                double load = 0;
                // Components are indexed from 0 while property values are numbered from 1, hence n
                // - 1 here and n in the reads below.
                const TevbConnectionComponentMember* connector =
                    static_cast<const TevbDbDevice*>(device)->getConnectionComponent(n - 1);
                // The circuit is checked per connection because a device may feed from several.
                // With connections naming A, B and A, evaluating A adds the first and third loads
                // only.
                if (properties.getObjectIdValue(kTevbCircuitProperty, n, named) != Zkad::eOk ||
                    named != circuitId || !connector ||
                    connector->getSystemType() != kTevbPowerSystemType ||
                    properties.getDoubleValue(kTevbLoadProperty, n, load) != Zkad::eOk)
                    continue;
                TevbDbDeviceStyle* style = nullptr;
                // Leaving before any sum is touched keeps the three kind sums adding up to the
                // total.
                if (TevbDbDeviceStyle::openAndCast(style, device->getStyleId(), ZkDb::kForRead) !=
                    Zkad::eOk)
                    continue;
                const uint16_t kind = style->getDeviceKind();
                style->close();
                double factor = 1.0;
                ZkDbObjectId styleId;
                // A connection value that reads as null falls back on the circuit's style, but one
                // that does not read keeps factor 1.0 without that fallback. The factor is also
                // 1.0 when the chosen style does not open.
                if (properties.getObjectIdValue(kTevbDemandFactorStyleProperty, n, styleId) ==
                    Zkad::eOk) {
                    if (styleId.isNull()) styleId = circuitStyle;
                    TevbDbDemandFactorStyle* factorStyle = nullptr;
                    if (!styleId.isNull() &&
                        TevbDbDemandFactorStyle::openAndCast(factorStyle, styleId,
                                                             ZkDb::kForRead) == Zkad::eOk) {
                        factor = factorStyle->getFactor();
                        factorStyle->close();
                    }
                }
                // Only this sum is scaled. A load of 1000 with factor 0.8 adds 800 here and 1000
                // to both its kind's sum and the total.
                demandLoad_ += factor * load;
                if (kind == kKind2001)
                    kind2001Load_ += load;
                else if (kind == kKind2000)
                    kind2000Load_ += load;
                else
                    otherKindLoad_ += load;
                totalLoad_ += load;
            }
            device->close();
        }
    }
    // Counts the list's length, so devices that added no load, for instance under another system
    // type, are included.
    deviceCount_ += static_cast<int32_t>(devices->size());
    return Zkad::eOk;
}

// Appends to devices without clearing it, in rising handle order. A null circuit is a valid
// request and finds devices with a connection whose circuit reads as null; a null db means the
// working drawing.
Zkad::ErrorStatus tevbCollectCircuitDevices(const ZkDbObjectId& circuitId, ZkDbDatabase* db,
                                            std::vector<ZkDbObjectId>& devices) {
    if (!circuitId.isNull()) {
        TevbDbCircuit* circuit = nullptr;
        if (TevbDbCircuit::openAndCast(circuit, circuitId, ZkDb::kForRead) != Zkad::eOk)
            return Zkad::eInvalidInput;
        circuit->close();
    }
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return Zkad::eOk;
    std::vector<ZkDbObjectId> candidates;
    addCircuitCandidates(circuitId, db, candidates);
    sortOnce(candidates);
    visitDevices(db, candidates,
                 [&](const ZkDbObjectId& id, const std::vector<ZkDbObjectId>& circuits) {
                     if (std::find(circuits.begin(), circuits.end(), circuitId) != circuits.end())
                         devices.push_back(id);
                 });
    return Zkad::eOk;
}

// A circuit that does not open counts as 0, because the list then stays empty.
int tevbCountCircuitDevices(const ZkDbObjectId& circuitId, ZkDbDatabase* db) {
    std::vector<ZkDbObjectId> devices;
    tevbCollectCircuitDevices(circuitId, db, devices);
    return static_cast<int>(devices.size());
}

Zkad::ErrorStatus tevbCollectDevicesByCircuit(
    const std::vector<ZkDbObjectId>& circuits, ZkDbDatabase* db,
    std::map<ZkDbObjectId, std::vector<ZkDbObjectId>>& devices) {
    // Gives each requested circuit an entry even if no device names it, and empties lists left
    // from an earlier call.
    for (const ZkDbObjectId& id : circuits)
        devices[id].clear();
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return Zkad::eOk;
    std::vector<ZkDbObjectId> candidates;
    // Candidates of all circuits are pooled before sorting, so a device shared by several circuits
    // is opened once.
    for (const auto& entry : devices)
        addCircuitCandidates(entry.first, db, candidates);
    sortOnce(candidates);
    visitDevices(
        db, candidates, [&](const ZkDbObjectId& id, const std::vector<ZkDbObjectId>& circuits) {
            for (const ZkDbObjectId& named : circuits) {
                auto it = devices.find(named);
                if (it == devices.end()) continue;
                // Two connections of one device may name the same circuit; the device is still
                // listed once.
                if (std::find(it->second.begin(), it->second.end(), id) == it->second.end())
                    it->second.push_back(id);
            }
        });
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbHighlightCircuitDevices(const ZkDbObjectId& circuitId, bool on) {
    std::vector<ZkDbObjectId> devices;
    tevbCollectCircuitDevices(circuitId, circuitId.database(), devices);
    Zkad::ErrorStatus es = Zkad::eOk;
    for (const ZkDbObjectId& id : devices) {
        ZkDbEntity* entity = nullptr;
        es = zkdbOpenObject(entity, id, ZkDb::kForRead);
        // A device that does not open is passed over and the remaining ones are still handled.
        if (es != Zkad::eOk) continue;
        if (on)
            entity->highlight();
        else
            entity->unhighlight();
        entity->close();
    }
    return es;
}

// Only a power circuit with a panel is tested. A panel that does not open gives eInvalidInput, and
// one that is not three-phase gives eNotApplicable.
Zkad::ErrorStatus tevbCheckPanelPhases(const ZkDbObjectId& panelId, int systemType) {
    if (systemType != kTevbPowerSystemType || panelId.isNull()) return Zkad::eOk;
    TevbDbPanel* panel = nullptr;
    if (TevbDbPanel::openAndCast(panel, panelId, ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eInvalidInput;
    const bool three = panel->isThreePhase() != 0;
    panel->close();
    return three ? Zkad::eOk : Zkad::eNotApplicable;
}

// The kind is held by the style, not the member, so a null member or a style that does not open
// answers false.
bool tevbHasDeviceKind1027(const TevbDbBuildingServiceMember* member) {
    if (!member) return false;
    TevbDbDeviceStyle* style = nullptr;
    if (TevbDbDeviceStyle::openAndCast(style, member->getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return false;
    const bool kind = style->getDeviceKind() == kKind1027;
    style->close();
    return kind;
}

bool tevbHasDeviceKind1027(const ZkDbObjectId& deviceId) {
    TevbDbDevice* device = nullptr;
    if (TevbDbDevice::openAndCast(device, deviceId, ZkDb::kForRead) != Zkad::eOk) return false;
    const bool kind = tevbHasDeviceKind1027(device);
    device->close();
    return kind;
}
