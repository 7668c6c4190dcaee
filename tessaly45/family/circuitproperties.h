#pragma once

// The circuit values the electric connections of parts carry as dynamic properties, by the ids
// that devices (which fill them in), panels and circuits (which read and copy them) share.

#include <cstdint>

// Property values that say "not set" (the first) and "take the circuit's value" (the second),
// as reals and as integers.
constexpr double tevbFirstSentinel = -1.0;
constexpr double tevbSecondSentinel = -2.0;
constexpr int32_t tevbFirstSentinelInt = -1;
constexpr int32_t tevbSecondSentinelInt = -2;

// Circuit property ids: the circuit number, the real value (a device connection's voltage), the
// load, the demand-factor style and the circuit the connection is assigned to.
constexpr int32_t kTevbCircuitNumberProperty = 680;
constexpr int32_t kTevbCircuitRealProperty = 681;
constexpr int32_t kTevbLoadProperty = 682;
constexpr int32_t kTevbDemandFactorStyleProperty = 683;
constexpr int32_t kTevbCircuitProperty = 684;

// The system type whose loads and demand factors are evaluated (the electric connections that
// carry voltage and load), and the one that marks connectors that disagree.
constexpr int kTevbPowerSystemType = 102;
constexpr int kTevbMixedSystemType = 100;
