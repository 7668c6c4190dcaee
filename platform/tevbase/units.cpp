/*
 * Answers questions about integer unit codes: units per inch, imperial or not, value conversion
 * and display texts. Conversion rests on one table giving each code's kind and its size in a base
 * unit. The switches stand apart from that table and list five length codes; other codes fall to
 * their defaults.
 */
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
    // Any other code counts as inches, with no sign to the caller.
    default:
        return 1.0;
    }
}

bool tevIsImperialUnitCode(int unitCode) {
    return unitCode == kTevUnitInches || unitCode == kTevUnitFeet;
}

namespace {

enum class UnitKind { Length, Volume, Time, Pressure };

struct UnitRow {
    int code;
    UnitKind kind;
    double inBaseUnits; // metres, cubic metres, seconds or pascals
};

// Rows of one kind must share one base unit, because conversion divides one row's factor by
// another's.
const UnitRow kUnitTable[] = {
    {kTevUnitInches, UnitKind::Length, 0.0254},
    {kTevUnitFeet, UnitKind::Length, 0.3048},
    {kTevUnitMillimeters, UnitKind::Length, 0.001},
    {kTevUnitCentimeters, UnitKind::Length, 0.01},
    {kTevUnitMeters, UnitKind::Length, 1.0},
    {kTevUnitTenthInch, UnitKind::Length, 0.00254},
    {kTevUnitLitre, UnitKind::Volume, 0.001},
    {kTevUnitUsGallon, UnitKind::Volume, 0.003785411784},
    {kTevUnitSecond, UnitKind::Time, 1.0},
    {kTevUnitMinute, UnitKind::Time, 60.0},
    {kTevUnitHour, UnitKind::Time, 3600.0},
    {kTevUnitCubicFoot, UnitKind::Volume, 0.028316846592},
    {kTevUnitKilopascal, UnitKind::Pressure, 1000.0},
    {kTevUnitPoundPerSquareInch, UnitKind::Pressure, 6894.757293168},
};

const UnitRow* unitRow(int code) {
    for (const UnitRow& row : kUnitTable)
        if (row.code == code) return &row;
    return nullptr;
}

} // namespace

bool tevConvertUnitValue(double value, int fromUnit, int toUnit, double& out) {
    const UnitRow* from = unitRow(fromUnit);
    const UnitRow* to = unitRow(toUnit);
    // Both codes must have a row and be of one kind: feet to litres fails, and out keeps its old
    // value.
    if (!from || !to || from->kind != to->kind) return false;
    // Goes through the base unit: 2 feet to inches is 2 * 0.3048 / 0.0254 = 24.
    out = value * from->inBaseUnits / to->inBaseUnits;
    return true;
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
