#include "zk/gi/hatchpattern.h"

#include <strings.h>

const char* const kZkGiSolidHatch = "SOLID";
const char* const kZkGiUserLinesHatch = "_USER";

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

struct NamedPattern {
    const char* name;
    std::vector<ZkGiHatchPatternLine> lines;
};

// The built-in patterns, an eighth of a unit apart at scale 1.
const std::vector<NamedPattern>& builtInPatterns() {
    static const std::vector<NamedPattern> kPatterns = {
        // General section lines at 45 degrees.
        {"ANSI31", {{45 * kDeg, 0, 0, 0, 0.125, {}}}},
        // Crossed section lines.
        {"ANSI37", {{45 * kDeg, 0, 0, 0, 0.125, {}}, {135 * kDeg, 0, 0, 0, 0.125, {}}}},
        // Horizontal lines.
        {"LINE", {{0, 0, 0, 0, 0.125, {}}}},
        // A square grid.
        {"NET", {{0, 0, 0, 0, 0.125, {}}, {90 * kDeg, 0, 0, 0, 0.125, {}}}},
        // Dashed horizontal lines, each row shifted by a dash.
        {"DASH", {{0, 0, 0, 0.125, 0.125, {0.125, -0.125}}}},
        // Dots on a staggered grid.
        {"DOTS", {{0, 0, 0, 0.03125, 0.0625, {0, -0.0625}}}},
        // Small crosses.
        {"CROSS",
         {{0, 0, 0, 0.25, 0.25, {0.125, -0.375}},
          {90 * kDeg, 0.0625, -0.0625, 0.25, 0.25, {0.125, -0.375}}}},
        // Insulation: a continuous line every three eighths with two dashed lines between.
        {"INSUL",
         {{0, 0, 0, 0, 0.375, {}},
          {0, 0, 0.125, 0, 0.375, {0.125, -0.125}},
          {0, 0, 0.25, 0, 0.375, {0.125, -0.125}}}},
        // The user's parallel lines.
        {kZkGiUserLinesHatch, {{0, 0, 0, 0, 1.0, {}}}},
    };
    return kPatterns;
}

} // namespace

bool zkgiIsSolidHatch(const std::string& name) {
    return strcasecmp(name.c_str(), kZkGiSolidHatch) == 0;
}

bool zkgiHatchPatternLines(const std::string& name, std::vector<ZkGiHatchPatternLine>& lines) {
    for (const NamedPattern& p : builtInPatterns())
        if (strcasecmp(name.c_str(), p.name) == 0) {
            lines = p.lines;
            return true;
        }
    return false;
}
