#pragma once

#include "tevscheduledata/value.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ZkDbDatabase;

// The values the wire query publishes, written so that they need nothing of the wire class
// itself: the circuit values take the wire's connected members or the circuit tracer's outcome,
// the style and text values any class with the wire style's and wire's accessors.

// A member a wire reaches, with the connector index at which it is reached.
struct TevbWireConnectedMember {
    ZkDbObjectId id;
    int32_t connectorIndex = 0;
};

// 8015: for each connected member that opens as a device whose circuit (684 at the connector
// index) it can read and open: a linked circuit's third text, a local circuit's panel name;
// "<" + message 619 + ">" for an empty third text or a local circuit without a panel. The
// names are joined with ", "; the text is set (empty when none was found). 0.
Zkad::ErrorStatus
tevbScheduleDeviceCircuitNames(const std::vector<TevbWireConnectedMember>& members,
                               TevScheduleValue& value);
// 8018: the run length (tevbScheduleCircuitRunLength) of the circuit of the first connected
// device whose circuit id can be read; nothing set without one. 0.
Zkad::ErrorStatus
tevbScheduleFirstCircuitRunLength(const std::vector<TevbWireConnectedMember>& members,
                                  ZkDbDatabase* db, TevScheduleValue& value);
// 8000 and 8017 from the circuit tracer's outcome: a failed trace (a suspended graph answers
// 85) passes its status on and sets nothing, rather than showing no circuits and no length.
// 8000: the names of the circuits that open, joined with ","; 8017: the summed wire length.
// Another id: 46.
Zkad::ErrorStatus tevbScheduleCircuitTrace(int32_t id, Zkad::ErrorStatus traced,
                                           const std::vector<ZkDbObjectId>& circuits, double length,
                                           TevScheduleValue& value);

// The wire's own texts: 8003, 8007, 8012 and 8021 are its group texts 1 to 4. False for
// another id.
template <class Wire>
bool tevbWireGroupText(const Wire& wire, int32_t id, TevScheduleValue& value) {
    switch (id) {
    case 8003:
        value.setText(wire.getGroupText1());
        return true;
    case 8007:
        value.setText(wire.getGroupText2());
        return true;
    case 8012:
        value.setText(wire.getGroupText3());
        return true;
    case 8021:
        value.setText(wire.getGroupText4());
        return true;
    default:
        return false;
    }
}

inline std::string tevbTickCountText(int count) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    return text;
}

// The style's values of the wire query, by tick group: 8001, 8002 group 1 texts A and B, 8004
// its tick count; 8005, 8006 group 2 texts A and B, or group 1's when group 2 shares group 1's
// texts (option bit 3), 8008 group 2's tick count; 8009, 8010 group 3 texts A and B, 8013 its
// tick count, 8014 its value; 8019, 8020 group 4 texts A and B, 8022 its tick count. Tick counts
// as decimal text that a table writes as the number it is. 46 for an id without a row.
template <class Style>
Zkad::ErrorStatus tevbWireStyleValue(const Style& style, int32_t id, TevScheduleValue& value) {
    const bool shared = style.isGroup2SharingGroup1Texts();
    switch (id) {
    case 8001:
        value.setText(style.getGroup1TextA());
        break;
    case 8002:
        value.setText(style.getGroup1TextB());
        break;
    case 8004:
        value.setNumberText(tevbTickCountText(style.getGroup1TickCount()));
        break;
    case 8005:
        value.setText(shared ? style.getGroup1TextA() : style.getGroup2TextA());
        break;
    case 8006:
        value.setText(shared ? style.getGroup1TextB() : style.getGroup2TextB());
        break;
    case 8008:
        value.setNumberText(tevbTickCountText(style.getGroup2TickCount()));
        break;
    case 8009:
        value.setText(style.getGroup3TextA());
        break;
    case 8010:
        value.setText(style.getGroup3TextB());
        break;
    case 8013:
        value.setNumberText(tevbTickCountText(style.getGroup3TickCount()));
        break;
    case 8014:
        value.setReal(style.getGroup3Value());
        break;
    case 8019:
        value.setText(style.getGroup4TextA());
        break;
    case 8020:
        value.setText(style.getGroup4TextB());
        break;
    case 8022:
        value.setNumberText(tevbTickCountText(style.getGroup4TickCount()));
        break;
    default:
        return Zkad::eWrongObjectType;
    }
    return Zkad::eOk;
}
