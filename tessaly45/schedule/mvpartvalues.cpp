/*
 * Computes the schedule values of parts, fixtures and devices from an object's dynamic properties;
 * the per-connector ones walk its connection components and read one property instance for each
 * matching component. The published functions cast the object first and write value only just
 * before returning eOk, so a failed call leaves the caller's value as it was. Component positions
 * count from 0 and property instances from 1, hence the i + 1 in the reads. No state is kept
 * between calls.
 */
#include "tessaly45/schedule/mvpartvalues.h"

#include "tessaly45/family/circuitproperties.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/member/member.h"
#include "tessaly45/schedule/scheduletext.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/lengthformat.h"
#include "tevbase/units.h"

#include <cmath>

namespace {

constexpr double kMetricFlowFactor = 1000.0;
constexpr double kImperialFlowFactor = 2118.8800032893146;
constexpr double kCircuitSentinel = -2.0;

TevbDbBuildingServiceMember* memberOf(ZkDbObject* obj) {
    return TevbDbBuildingServiceMember::cast(obj);
}

// A position without a component gives -1, so a walk looking for a system type of 0 or more passes
// over it.
int32_t systemTypeAt(const TevbDbBuildingServiceMember* member, int32_t position) {
    const TevbConnectionComponentMember* c = member->getConnectionComponent(position);
    return c ? c->getSystemType() : -1;
}

} // namespace

Zkad::ErrorStatus tevbScheduleFlowRate(ZkDbObject* obj, TevScheduleValue& value) {
    if (!memberOf(obj)) return Zkad::eWrongObjectType;
    double flow = 0.0;
    Zkad::ErrorStatus es = TevbDynamicProperties(obj).getDoubleValue(955, flow);
    if (es != Zkad::eOk) return es;
    int unitCode = 0;
    // The unit code is tested only after it was read; when that fails, metric is false and the
    // imperial factor applies. A flow of 0.5 gives 500 in a metric drawing and about 1059.44
    // otherwise.
    const bool metric =
        tevDrawingUnitCode(obj->database(), unitCode) && !tevIsImperialUnitCode(unitCode);
    value.setReal(flow * (metric ? kMetricFlowFactor : kImperialFlowFactor));
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbScheduleDynamicReal(ZkDbObject* obj, int32_t property,
                                          TevScheduleValue& value) {
    if (!memberOf(obj)) return Zkad::eWrongObjectType;
    double v = 0.0;
    Zkad::ErrorStatus es = TevbDynamicProperties(obj).getDoubleValue(property, v);
    if (es != Zkad::eOk) return es;
    value.setReal(v);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbFixtureConnectorValue(ZkDbObject* obj, int32_t property, int32_t systemType,
                                            TevbFixtureMeasure measure, TevScheduleValue& value) {
    const TevbDbBuildingServiceMember* member = memberOf(obj);
    if (!member) return Zkad::eWrongObjectType;
    TevbDynamicProperties props(obj);
    double result = 0.0;
    bool given = false;
    for (int32_t i = 0; i < member->getConnectionComponentCount(); ++i) {
        if (systemTypeAt(member, i) != systemType) continue;
        double v = 0.0;
        if (props.getDoubleValue(property, i + 1, v) != Zkad::eOk) {
            // A sum lacking one term would look complete, so it fails as a whole. For the extremes
            // the 0.0 set below is dropped by the zero test.
            if (measure == TevbFixtureMeasure::kSum) return Zkad::eInvalidInput;
            v = 0.0;
        }
        if (measure == TevbFixtureMeasure::kSum) {
            result += v;
            continue;
        }
        if (v == 0.0) continue;
        const bool better = measure == TevbFixtureMeasure::kLeast ? v < result : v > result;
        // The first nonzero value is taken whatever it is; compared with the starting 0.0, a
        // positive value could never become the least. Values 0, 5, 3 give 3 as least and 5 as
        // greatest.
        if (!given || better) result = v;
        given = true;
    }
    value.setReal(result);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbFixtureText(ZkDbObject* obj, int32_t id, TevScheduleValue& value) {
    if (!memberOf(obj)) return Zkad::eWrongObjectType;
    TevbDynamicProperties props(obj);
    if (id == 300) {
        std::string text;
        if (props.getStringValue(931, text) != Zkad::eOk) return Zkad::eInvalidInput;
        value.setText(text);
        return Zkad::eOk;
    }
    if (id == 301) {
        int32_t count = 1;
        if (props.getInt32Value(932, count) != Zkad::eOk) return Zkad::eInvalidInput;
        value.setText(tevbScheduleString(count == 2 ? 433 : 434));
        return Zkad::eOk;
    }
    return Zkad::eInvalidIndex;
}

Zkad::ErrorStatus tevbDeviceConnectedLoad(ZkDbObject* obj, TevScheduleValue& value) {
    const TevbDbBuildingServiceMember* member = memberOf(obj);
    if (!member) return Zkad::eWrongObjectType;
    TevbDynamicProperties props(obj);
    double sum = 0.0;
    for (int32_t i = 0; i < member->getConnectionComponentCount(); ++i) {
        if (systemTypeAt(member, i) != kTevbPowerSystemType) continue;
        double load = 0.0;
        // One unreadable load abandons the whole sum, so a partial total is never published.
        if (props.getDoubleValue(682, i + 1, load) != Zkad::eOk) return Zkad::eInvalidInput;
        sum += load;
    }
    value.setReal(sum);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbDeviceConnectorVoltages(ZkDbObject* obj, TevbCircuitVoltageFn circuitVoltage,
                                              TevScheduleValue& value) {
    const TevbDbBuildingServiceMember* member = memberOf(obj);
    if (!member) return Zkad::eWrongObjectType;
    TevbDynamicProperties props(obj);
    std::string joined;
    int counted = 0;
    double single = -1.0;
    for (int32_t i = 0; i < member->getConnectionComponentCount(); ++i) {
        if (systemTypeAt(member, i) != kTevbPowerSystemType) continue;
        double v = 0.0;
        if (props.getDoubleValue(681, i + 1, v) != Zkad::eOk) return Zkad::eInvalidInput;
        // The callback takes the connector's instance number and may replace v. Without a callback
        // such a connector is left out, as when the callback answers false.
        if (std::fabs(v - kCircuitSentinel) <= 1e-8) {
            if (!circuitVoltage || !circuitVoltage(obj, i + 1, v)) continue;
        }
        const std::string text = v >= 0.0 ? tevFormatLength(v, 2, 0) : "-";
        single = v;
        if (!joined.empty()) joined += ",";
        joined += text;
        ++counted;
    }
    if (counted == 0) {
        value.setText("-");
    } else if (counted == 1 && single >= 0.0) {
        value.setReal(single);
    } else {
        value.setText(joined);
    }
    return Zkad::eOk;
}
