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
