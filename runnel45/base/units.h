#pragma once

class ZkDbDatabase;

// The unit systems of a drawing as the plumbing module tells them apart: 1 metric, anything
// else imperial.
constexpr int kRunnelMetric = 1;
constexpr int kRunnelImperial = 2;

// The drawing's unit system, read from its drawing setup: metric for a metric unit code,
// imperial for an imperial one, for a null drawing and for a drawing without a setup.
int runnelUnitSystem(const ZkDbDatabase* db);

// The nine unit codes of the base library's unit table that the module works in, by unit
// system (index 1 to 9; 0 for another index). Code 3 per code 2 is a flow, code 9 per code 8 a
// velocity.
int runnelUnitCode(int index, int unitSystem);

// Unit labels by unit system.
const char* runnelPressureUnitLabel(int unitSystem);
const char* runnelFlowUnitLabel(int unitSystem);
const char* runnelVelocityUnitLabel(int unitSystem);

// Converts a rate given in numerator units per denominator units of the imperial system to the
// same pair of the metric system: the value converted in the numerator units divided by 1
// converted in the denominator units. False (value untouched) when a unit is unknown.
bool runnelConvertRateToMetric(double& value, int numeratorIndex, int denominatorIndex);
