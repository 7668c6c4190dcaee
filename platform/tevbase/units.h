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

// The abbreviation of a unit code's length unit ("in", "ft", "mm", "cm", "m"; "units" for a
// code without a known length) and of its area unit ("sq in" ... "sq m"; "sq units").
const char* tevUnitText(int unitCode);
const char* tevAreaUnitText(int unitCode);
