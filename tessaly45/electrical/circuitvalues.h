#pragma once

#include "tessaly45/family/circuitproperties.h"
#include "zk/db/objectid.h"

#include <cstdint>
#include <string>

// One typed value of a circuit property, as circuits are made with: a property id, a value
// type (1 real, 2 integer, 4 text, 5 object id) and the value of that type; the others stay
// 0, empty or null.
struct TevbCircuitPropertyValue {
    TevbCircuitPropertyValue() = default;
    TevbCircuitPropertyValue(int32_t id, double value)
        : propertyId(id), valueType(1), realValue(value) {}
    TevbCircuitPropertyValue(int32_t id, int32_t value)
        : propertyId(id), valueType(2), integerValue(value) {}
    TevbCircuitPropertyValue(int32_t id, const std::string& value)
        : propertyId(id), valueType(4), textValue(value) {}
    TevbCircuitPropertyValue(int32_t id, const ZkDbObjectId& value)
        : propertyId(id), valueType(5), idValue(value) {}

    int32_t getPropertyId() const { return propertyId; }
    int32_t getValueType() const { return valueType; }
    double getRealValue() const { return realValue; }
    int32_t getIntegerValue() const { return integerValue; }
    std::string getTextValue() const { return textValue; }
    ZkDbObjectId getObjectIdValue() const { return idValue; }

    int32_t propertyId = 0;
    int32_t valueType = 0;
    double realValue = 0.0;
    int32_t integerValue = 0;
    std::string textValue;
    ZkDbObjectId idValue;
};

// One name of a natural-order sort: its key, the name and the id that travels with it.
struct TevbCircuitSortItem {
    std::string key;
    std::string name;
    ZkDbObjectId value;
};

// Whether a device property value is the "not set" or the "take the circuit's value" sentinel
// (family/circuitproperties.h); the real tests compare within 1e-8.
bool tevbIsFirstSentinel(double value);
bool tevbIsSecondSentinel(double value);
inline bool tevbIsFirstSentinelInt(int32_t value) {
    return value == tevbFirstSentinelInt;
}
inline bool tevbIsSecondSentinelInt(int32_t value) {
    return value == tevbSecondSentinelInt;
}

// The circuit's real property 950: the group-3 value of the wire style of the legacy wires it
// was made from, which a linked circuit copies from its project circuit.
constexpr int32_t kTevbWireStyleValueProperty = 950;
// The panel values a linked circuit copies from its project panel.
constexpr int32_t kTevbPanelCodeProperty = 951;
constexpr int32_t kTevbPanelPhasesProperty = 952;
constexpr int32_t kTevbPanelHandleProperty = 953;
constexpr int32_t kTevbPanelSecondaryNameProperty = 954;
constexpr int32_t kTevbPanelSecondaryValueProperty = 956;
constexpr int32_t kTevbPanelElevationProperty = 957;
