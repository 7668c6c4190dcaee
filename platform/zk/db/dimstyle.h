#pragma once

#include <cstdint>

// The dimension variables a dimension draws with: the drawing keeps its current set, a
// dimension entity a copy of its own.
struct ZkDbDimStyleData {
    double dimscale = 1.0; // overall dimension scale: sizes below are multiplied by it
    double dimtxt = 0.18;  // text height
    double dimasz = 0.18;  // arrow size
    double dimexe = 0.18;  // extension beyond the dimension line
    double dimexo = 0.0625; // extension-line offset from the measured point
    double dimdli = 0.38;  // dimension-line increment (spacing of stacked dimensions)
    double dimlfac = 1.0;  // linear scale factor of measured lengths
    std::int16_t dimlunit = 2; // linear unit format: 1 scientific ... 6 windows desktop
};
