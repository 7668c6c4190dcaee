#pragma once

#include "tevscheduledata/value.h"
#include "zk/errorstatus.h"

#include <cstdint>

class ZkDbObject;

// The values the multi-view part, fixture and device queries publish, computed from a member's
// dynamic properties and connection components. The queries check the object's class first;
// these answer 46 for an object that is no building-service member at all.

// Flow (dynamic real 955) in the schedule's flow unit, by the unit system of the object's own
// drawing: metric drawings multiply by 1000.0 (cubic metres to litres, per second), imperial
// ones and drawings without a unit setup by 2118.8800032893146 (cubic feet per second to
// cubic feet per minute, times 1000 / 28.3168...). The read's status (3, -27, -28) is passed on.
Zkad::ErrorStatus tevbScheduleFlowRate(ZkDbObject* obj, TevScheduleValue& value);
// A dynamic real of the member as read (958 for sprinklers); the read's status on failure.
Zkad::ErrorStatus tevbScheduleDynamicReal(ZkDbObject* obj, int32_t property,
                                          TevScheduleValue& value);

// How a fixture combines a per-connector value over its connectors of one system type.
enum class TevbFixtureMeasure {
    kSum,      // every value added; a failing read answers 3
    kLeast,    // the least value given (0.0 counts as not given); a failing read counts as 0.0
    kGreatest, // the greatest value given (0.0 as not given); a failing read counts as 0.0
};
// Over connection components i whose system type is systemType, the dynamic real property at
// connector instance i + 1, combined by measure; 0.0 when no connector matches or (least and
// greatest) none gives a value other than 0.0, so the answer does not depend on the order of
// the connectors.
Zkad::ErrorStatus tevbFixtureConnectorValue(ZkDbObject* obj, int32_t property, int32_t systemType,
                                            TevbFixtureMeasure measure, TevScheduleValue& value);
// Fixture texts: 300 the dynamic text 931; 301 message 433 when the dynamic integer 932 is 2,
// else message 434. A failing read answers 3; other ids 24.
Zkad::ErrorStatus tevbFixtureText(ZkDbObject* obj, int32_t id, TevScheduleValue& value);

// The connected load of a device: the dynamic real 682 summed over the connectors whose own
// system type is electrical (instance i + 1 for component i), as the connector voltages walk
// them; a failing read answers 3.
Zkad::ErrorStatus tevbDeviceConnectedLoad(ZkDbObject* obj, TevScheduleValue& value);
// The voltage of the circuit of a device's connector, for the connectors whose voltage follows
// their circuit (the value -2): false when the connector names no circuit (the connector is
// then left out); a circuit that does not open leaves volts as it is (-2, shown as "-").
using TevbCircuitVoltageFn = bool (*)(ZkDbObject* device, int32_t connectorIndex, double& volts);
// The connector voltages of a device: over its electrical connectors, the dynamic real 681 at
// instance i + 1 (-2 within 1e-8: the circuit's voltage through circuitVoltage; a connector
// whose circuit cannot be read is left out), each formatted with tevFormatLength (mode 2,
// precision 0), "-" for a negative value, joined with ",". No connector counted gives "-"; one
// counted connector with a value of 0 or more gives that value as a real. A failing read of
// 681 answers 3.
Zkad::ErrorStatus tevbDeviceConnectorVoltages(ZkDbObject* obj, TevbCircuitVoltageFn circuitVoltage,
                                              TevScheduleValue& value);
