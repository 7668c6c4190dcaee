#pragma once

// Drawing unit codes of the base library's drawing setup: 31 inches (also what a drawing
// without a setup uses), 30 feet, 24 millimetres, 23 centimetres, 2 metres.
constexpr int kTevUnitInches = 31;
constexpr int kTevUnitFeet = 30;
constexpr int kTevUnitMillimeters = 24;
constexpr int kTevUnitCentimeters = 23;
constexpr int kTevUnitMeters = 2;

// Drawing units per inch for a unit code; 1 for a code without a known length.
double tevUnitsPerInch(int unitCode);
// Inches and feet are imperial; every other code is metric.
bool tevIsImperialUnitCode(int unitCode);

// The base library's unit table: codes of lengths, volumes, times and pressures beyond the
// drawing units above, as the modules convert rates and sizes with them.
constexpr int kTevUnitTenthInch = 25;   // a tenth of an inch (sizes of symbols and gaps)
constexpr int kTevUnitSecond = 3;
constexpr int kTevUnitMinute = 167;
constexpr int kTevUnitLitre = 97;
constexpr int kTevUnitUsGallon = 111;
constexpr int kTevUnitKilopascal = 13;
constexpr int kTevUnitPoundPerSquareInch = 162;
constexpr int kTevUnitCubicFoot = 130;
constexpr int kTevUnitHour = 168;

// Converts value from one unit of the table to another of the same kind. False (out
// untouched) for a code the table does not know or for two units of different kinds.
bool tevConvertUnitValue(double value, int fromUnit, int toUnit, double& out);

// The abbreviation of a unit code's length unit ("in", "ft", "mm", "cm", "m"; "units" for a
// code without a known length) and of its area unit ("sq in" ... "sq m"; "sq units").
const char* tevUnitText(int unitCode);
const char* tevAreaUnitText(int unitCode);
