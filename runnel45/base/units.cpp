/*
 * Decides whether a drawing counts as metric or imperial and picks unit codes and labels to match;
 * rate conversion looks up both systems' codes for each unit and leaves the arithmetic to the base
 * library.
 */
#include "runnel45/base/units.h"

#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"

int runnelUnitSystem(const ZkDbDatabase* db) {
    int code = 0;
    if (!db || !tevDrawingUnitCode(const_cast<ZkDbDatabase*>(db), code)) return kRunnelImperial;
    return tevIsImperialUnitCode(code) ? kRunnelImperial : kRunnelMetric;
}

// Rows are counted from 1: index 3 gives 97 for metric and 111 for any other system.
int runnelUnitCode(int index, int unitSystem) {
    // {metric, imperial} per index.
    static const int kCodes[9][2] = {{2, 2},   {3, 167}, {97, 111}, {4, 4}, {0, 74},
                                     {13, 162}, {1, 1},   {3, 3},    {2, 30}};
    if (index < 1 || index > 9) return 0;
    return kCodes[index - 1][unitSystem == kRunnelMetric ? 0 : 1];
}

const char* runnelPressureUnitLabel(int unitSystem) {
    return unitSystem == kRunnelMetric ? "kPa" : "psi";
}

const char* runnelFlowUnitLabel(int unitSystem) {
    return unitSystem == kRunnelMetric ? "l/s" : "gpm";
}

const char* runnelVelocityUnitLabel(int unitSystem) {
    return unitSystem == kRunnelMetric ? "m/s" : "ft/s";
}

// The two units are converted separately: if the value becomes 6 and one denominator unit becomes
// 2, the rate is 3. The value is written only after both conversions and the zero test succeed.
bool runnelConvertRateToMetric(double& value, int numeratorIndex, int denominatorIndex) {
    double numerator = 0.0;
    double denominator = 0.0;
    if (!tevConvertUnitValue(value, runnelUnitCode(numeratorIndex, kRunnelImperial),
                             runnelUnitCode(numeratorIndex, kRunnelMetric), numerator))
        return false;
    if (!tevConvertUnitValue(1.0, runnelUnitCode(denominatorIndex, kRunnelImperial),
                             runnelUnitCode(denominatorIndex, kRunnelMetric), denominator))
        return false;
    if (denominator == 0.0) return false;
    value = numerator / denominator;
    return true;
}
