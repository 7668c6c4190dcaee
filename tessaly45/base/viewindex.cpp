#include "tessaly45/base/viewindex.h"

#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"

#include <cmath>

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kHalfTurn = 3.141592653589793;
constexpr double kThreeQuarterTurns = 4.71238898038469;
constexpr double kFullTurn = 6.283185307179586;
constexpr double kOneDegree = kHalfTurn / 180.0;

// The sectors of one isometric plane: [from, to) gives index, the last sector of a plane
// includes the full turn.
struct IsoSector {
    int plane;
    double from, to;
    int index;
    bool includesTo;
};

const IsoSector kIsoSectors[] = {
    {kTevbIsoLeft, 0.0, 30 * kOneDegree, kTevbViewRight, false},
    {kTevbIsoLeft, 30 * kOneDegree, 120 * kOneDegree, kTevbViewTop, false},
    {kTevbIsoLeft, 120 * kOneDegree, 210 * kOneDegree, kTevbViewLeft, false},
    {kTevbIsoLeft, 210 * kOneDegree, 300 * kOneDegree, kTevbViewBottom, false},
    {kTevbIsoLeft, 300 * kOneDegree, kFullTurn, kTevbViewRight, true},
    {kTevbIsoTop, 0.0, kQuarterTurn, kTevbViewRight, false},
    {kTevbIsoTop, kQuarterTurn, kHalfTurn, kTevbViewTop, false},
    {kTevbIsoTop, kHalfTurn, kThreeQuarterTurns, kTevbViewLeft, false},
    {kTevbIsoTop, kThreeQuarterTurns, kFullTurn, kTevbViewBottom, true},
    {kTevbIsoRight, 0.0, 60 * kOneDegree, kTevbViewRight, false},
    {kTevbIsoRight, 60 * kOneDegree, 150 * kOneDegree, kTevbViewTop, false},
    {kTevbIsoRight, 150 * kOneDegree, 240 * kOneDegree, kTevbViewLeft, false},
    {kTevbIsoRight, 240 * kOneDegree, 330 * kOneDegree, kTevbViewBottom, false},
    {kTevbIsoRight, 330 * kOneDegree, kFullTurn, kTevbViewRight, true},
};

// The axes in the order they are tried, with the index each one gives.
struct AxisIndex {
    ZkGeVector3d axis;
    int index;
};

const AxisIndex kAxisOrder[] = {
    {{0, 0, -1}, kTevbViewBottom}, {{0, 0, 1}, kTevbViewTop},    {{1, 0, 0}, kTevbViewRight},
    {{-1, 0, 0}, kTevbViewLeft},   {{0, -1, 0}, kTevbViewFront}, {{0, 1, 0}, kTevbViewBack},
};

} // namespace

int tevbViewIndexOfDirection(const ZkGeVector3d& direction) {
    for (const AxisIndex& a : kAxisOrder)
        if (direction.isEqualTo(a.axis)) return a.index;
    return kTevbViewOther;
}

int tevbViewIndexOfObject(const TevDrawContext* context, const ZkGeMatrix3d& blockTransform) {
    // The view direction in the frame of what is drawn, then in the block's; its index is the
    // table's for that direction.
    ZkGeVector3d v = context ? context->viewDirectionInModel() : tevCurrentView().direction;
    v.transformBy(blockTransform.inverse());
    v.normalize();
    return tevbViewIndexOfDirection(v);
}

int tevbIsoViewIndex(double angle, int plane) {
    for (const IsoSector& s : kIsoSectors) {
        if (s.plane != plane) continue;
        if (angle >= s.from && (angle < s.to || (s.includesTo && angle <= s.to))) return s.index;
    }
    return kTevbViewTop;
}

double tevbIsoTurnAngle(double angle) {
    if (!std::isfinite(angle)) return angle;
    double turned = angle;
    if (!(angle >= 0.0 && angle <= kFullTurn)) {
        turned = std::fmod(angle, kFullTurn);
        if (turned < 0.0) turned += kFullTurn;
        // A rest a hair below 0 comes out as a full turn, the same direction as 0.
        if (turned >= kFullTurn) return 0.0;
    }
    // The sectors meet at whole degrees: a whole number of degrees a turn round (-150 for 210),
    // or reached by a turn (a symbol turned 210 degrees from 0), comes back a unit of the last
    // place beside it, and is taken as that degree, as the sectors count it.
    const double degrees = turned / kOneDegree;
    const double whole = std::round(degrees);
    return std::fabs(degrees - whole) <= 1e-9 ? whole * kOneDegree : turned;
}
