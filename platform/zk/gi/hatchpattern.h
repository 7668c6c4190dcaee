#pragma once

#include <string>
#include <vector>

// The hatch patterns the host knows by name: each a set of line families in the units of the
// pattern at scale 1. A family is the line through `origin` at `angle` (radians from the
// pattern's x axis), repeated by `offset`, given in the line's own frame (along it, then across
// it), with a dash pattern as a linetype's: positive drawn, negative a gap, 0 a dot; no dashes is
// a continuous line. "SOLID" is a solid fill and has no lines.
struct ZkGiHatchPatternLine {
    double angle = 0.0;
    double originX = 0.0, originY = 0.0;
    double offsetAlong = 0.0, offsetAcross = 0.0;
    std::vector<double> dashes;
};

// The name a solid fill carries, and the name of the user's own parallel lines (one continuous
// family at the pattern's angle, a unit apart at scale 1).
extern const char* const kZkGiSolidHatch;
extern const char* const kZkGiUserLinesHatch;

// Whether name (ignoring case) is the solid fill.
bool zkgiIsSolidHatch(const std::string& name);

// The line families of the pattern named name (ignoring case); false for the solid fill and for
// a name the host does not know (a hatch of that pattern is drawn as a solid fill).
bool zkgiHatchPatternLines(const std::string& name, std::vector<ZkGiHatchPatternLine>& lines);
