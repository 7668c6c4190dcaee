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

const char* tevUnitText(int unitCode) {
    switch (unitCode) {
    case kTevUnitInches: return "in";
    case kTevUnitFeet: return "ft";
    case kTevUnitMillimeters: return "mm";
    case kTevUnitCentimeters: return "cm";
    case kTevUnitMeters: return "m";
    default: return "units";
    }
}

const char* tevAreaUnitText(int unitCode) {
    switch (unitCode) {
    case kTevUnitInches: return "sq in";
    case kTevUnitFeet: return "sq ft";
    case kTevUnitMillimeters: return "sq mm";
    case kTevUnitCentimeters: return "sq cm";
    case kTevUnitMeters: return "sq m";
    default: return "sq units";
    }
}
