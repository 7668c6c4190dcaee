/*
 * Turns the members a wire reaches, or the result of a circuit trace, into schedule values. For
 * connected members the path runs from device to circuit id to circuit and, for a local circuit,
 * on to its panel. Members that drop out along the way are skipped, not reported as errors.
 * Objects are opened for read through scoped pointers, which close them on every return.
 */
#include "tessaly45/schedule/wirevalues.h"

#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/schedule/mvpartqueries.h"
#include "tessaly45/schedule/scheduletext.h"

namespace {

// The circuit a device reaches the wire through; false when the member is no device or the
// circuit id cannot be read.
bool deviceCircuit(const TevbWireConnectedMember& member, ZkDbObjectId& circuit) {
    ZkDbObjectPointer<TevbDbDevice> device(member.id, ZkDb::kForRead);
    if (!device) return false;
    // The connector index picks which of the device's circuits is meant; the id is usable only
    // when this returns true.
    return TevbDynamicProperties(device.object())
               .getObjectIdValue(kTevbCircuitProperty, member.connectorIndex, circuit) == Zkad::eOk;
}

std::string unnamed() {
    return "<" + tevbScheduleString(619) + ">";
}

// The name a device's circuit shows; false when the circuit does not open.
bool circuitShownName(const ZkDbObjectId& circuitId, std::string& name) {
    ZkDbObjectId panelId;
    {
        // The inner scope closes the circuit before the panel is opened; only the panel id is
        // carried out of it.
        ZkDbObjectPointer<TevbDbCircuit> circuit(circuitId, ZkDb::kForRead);
        if (!circuit) return false;
        // A circuit with state is named by its own third text and its panel is never consulted.
        if (circuit->hasState()) {
            name = circuit->getThirdText();
            if (name.empty()) name = unnamed();
            return true;
        }
        panelId = circuit->getPanelId();
    }
    if (panelId.isNull()) {
        name = unnamed();
        return true;
    }
    ZkDbObjectPointer<TevbDbPanel> panel(panelId, ZkDb::kForRead);
    // A panel that does not open still counts as found, with an empty name; only a null panel id
    // gives the bracketed text.
    name = panel ? panel->getPanelName() : std::string();
    return true;
}

} // namespace

Zkad::ErrorStatus
tevbScheduleDeviceCircuitNames(const std::vector<TevbWireConnectedMember>& members,
                               TevScheduleValue& value) {
    std::string text;
    for (const TevbWireConnectedMember& member : members) {
        ZkDbObjectId circuit;
        std::string name;
        // Names "A" and "B" around a skipped member give "A, B". Two members on one circuit list
        // its name twice.
        if (!deviceCircuit(member, circuit) || !circuitShownName(circuit, name)) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    value.setText(text);
    return Zkad::eOk;
}

Zkad::ErrorStatus
tevbScheduleFirstCircuitRunLength(const std::vector<TevbWireConnectedMember>& members,
                                  ZkDbDatabase* db, TevScheduleValue& value) {
    for (const TevbWireConnectedMember& member : members) {
        ZkDbObjectId circuit;
        if (!deviceCircuit(member, circuit)) continue;
        // Later members are ignored once one circuit id has been read, whatever length it yields.
        value.setReal(tevbScheduleCircuitRunLength(circuit, db));
        break;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbScheduleCircuitTrace(int32_t id, Zkad::ErrorStatus traced,
                                           const std::vector<ZkDbObjectId>& circuits, double length,
                                           TevScheduleValue& value) {
    // The id is checked before the trace status, so an unknown id answers the same whether or not
    // the trace succeeded.
    if (id != 8000 && id != 8017) return Zkad::eWrongObjectType;
    if (traced != Zkad::eOk) return traced;
    if (id == 8017) {
        value.setReal(length);
        return Zkad::eOk;
    }
    std::string text;
    for (const ZkDbObjectId& circuitId : circuits) {
        ZkDbObjectPointer<TevbDbCircuit> circuit(circuitId, ZkDb::kForRead);
        // A circuit that does not open leaves no gap: "1" and "3" around it give "1,3".
        if (!circuit) continue;
        if (!text.empty()) text += ",";
        text += circuit->getCircuitName();
    }
    value.setText(text);
    return Zkad::eOk;
}
