#include "tevbase/units.h"

double tevUnitsPerInch(int unitCode) {
    switch (unitCode) {
    case kTevUnitInches:
        return 1.0;
    case kTevUnitFeet:
        return 1.0 / 12.0;
    case kTevUnitMillimeters:
        return 25.4;
    case kTevUnitCentimeters:
        return 2.54;
    case kTevUnitMeters:
        return 0.0254;
    default:
        return 1.0;
    }
}

bool tevIsImperialUnitCode(int unitCode) {
    return unitCode == kTevUnitInches || unitCode == kTevUnitFeet;
}
