#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

// Breaking drawn lines where other lines of their family cross them: wires and schematic lines
// collect clean-up records from the lines around them when a draw begins and cut their curves
// at those records while drawing.

// Where and how a line is broken: a hop (mode 1: cut, and a half circle bridges the cut) or a
// gap (mode 2: cut); size is the cut's width before the annotation scale.
struct TevbCleanupRecord {
    ZkGePoint3d point;
    double size = 0.0;
    int32_t mode = 0;
};

using TevbCurveList = std::vector<std::unique_ptr<ZkGeCurve3d>>;

// The point and vector tolerance the clean-up works to while it cuts the curves (and, for
// wires, while it finds the crossings): ends that meet within it meet.
constexpr double kTevbCleanupTolerance = 1e-6;

// The two sets of crossing rules: the lines' (wires and schematic lines) and the schematic
// pipes'. Each set is one way through collecting and cutting, so the routines below take one of
// the two and nothing in between.
class TevbCrossingRules {
public:
    // Wires and schematic lines: every pair of curves is crossed (a line crossing itself at two
    // heights gets the point on both curves); a pair that cannot be intersected fails the
    // collection; every record cuts, a cut without width too; a piece shorter than half the
    // last cut's width (carried from piece to piece, starting from crossingSize x scale) is
    // dropped; a hop's radius is the distance from the crossing to the cut end, and its
    // direction is measured from the perpendicular of the normal as the line is shown: placed by
    // placement (the transform of the block references the line is seen through, identity in
    // model space), so that a line seen through a turned, tilted or mirrored reference hops as
    // the same line placed in model space with that transform hops.
    static TevbCrossingRules lines(const ZkGeMatrix3d& placement = ZkGeMatrix3d());
    // Schematic pipes: a pipe crossing itself is crossed once per pair of curves (the later
    // with the earlier is skipped); a pair that cannot be intersected is passed over; a record
    // whose cut (size x scale) is not above 0 is passed over; pieces shorter than half of
    // crossingSize x scale are dropped, whatever cuts came before; a hop's direction is
    // measured from the drawing's x axis xAxis (the world x axis when xAxis is zero) and its
    // radius is half the cut.
    static TevbCrossingRules pipes(const ZkGeVector3d& xAxis);

    bool arePipes() const { return pipes_; }
    // Whether a hop about normal that starts toward toCutEnd is turned to start the other way,
    // so that hops bulge one way: the start direction, as shown, lies in the flip window
    // measured from the rules' axis about the normal as shown.
    bool flipsHop(const ZkGeVector3d& toCutEnd, const ZkGeVector3d& normal) const;
    // The normal a hop about normal turns about: normal, or its reverse where the placement
    // mirrors, so that the hop as shown turns about the normal as shown.
    ZkGeVector3d hopTurnNormal(const ZkGeVector3d& normal) const;

private:
    TevbCrossingRules(bool pipes, const ZkGeVector3d& xAxis, const ZkGeMatrix3d& placement)
        : pipes_(pipes), xAxis_(xAxis), placement_(placement) {}

    bool pipes_ = false;
    ZkGeVector3d xAxis_;
    ZkGeMatrix3d placement_;
};

// The crossings of own's curves with other's seen from above (+Z, neither extended), as points
// on own; repeated points once. With self set (other is own), a curve is not crossed with
// itself and two curves meeting at an end of the first are a joint, not a crossing. 3 when a
// pair cannot be intersected (nothing is kept then), unless the rules pass such a pair over.
Zkad::ErrorStatus
tevbCollectCrossingPoints(const TevbCurveList& own, const TevbCurveList& other, bool self,
                          std::vector<ZkGePoint3d>& points,
                          const TevbCrossingRules& rules = TevbCrossingRules::lines());

// The crossing rules of the two lines at one crossing that is at neither line's end: each
// style's crossing mode (0 none, 1 hop, 2 gap), size and priority (the smaller lies in front).
struct TevbCrossingRule {
    int32_t ownMode = 0;
    double ownSize = 0.0;
    uint16_t ownPriority = 0;
    bool otherStyled = false; // the other line's style opened (its mode and size are known)
    int32_t otherMode = 0;
    double otherSize = 0.0;
    uint16_t otherPriority = 0;
    bool self = false;            // the line crosses itself
    bool otherDrawsFirst = false; // the other line is drawn before this one
};

// Adds the record the crossing at point cuts into this line, if any: none when its own mode
// is 0; a line crossing itself gets its own size and mode unless point is one of ownEnds; of
// two lines, the one in front (smaller priority; at equal priority the one drawn later) hops
// when its mode is 1, and the other gets a gap of the front line's size when the front line's
// mode is 2.
void tevbAddCrossingRecord(const TevbCrossingRule& rule, const ZkGePoint3d& point,
                           const std::vector<ZkGePoint3d>& ownEnds,
                           std::vector<TevbCleanupRecord>& records);

// Puts the records in the order they lie along the curves (curve by curve, then by parameter;
// at one point gaps before hops, then by size). Two cuts closer than their widths share the
// stretch between them, and the cut gives it to the record met first: taken in the order the
// graph lists the neighbours, that order would follow the edit history (a member moved joins its
// collections again, after the others), and a moved line would draw otherwise than the same
// drawing opened again. A record on none of the curves goes last.
void tevbSortCleanupRecordsAlong(std::vector<TevbCleanupRecord>& records,
                                 const TevbCurveList& curves);

// Cuts the curves at the records into out: lines are rebuilt from their ends, arcs copied,
// other kinds dropped; each piece is split at the record points inside it; a piece starting or
// ending at a record point longer than half the cut (record size x scale) loses that half, and
// a hop record adds a half circle about the point bridging the cut (turned so that hops bulge
// one way about normal); short pieces are dropped. Which cuts count, which pieces are short and
// how a hop is measured are the rules'. 3 for no curves. The global tolerances are 1e-6
// meanwhile and restored afterwards.
Zkad::ErrorStatus
tevbApplyCleanupRecords(const std::vector<TevbCleanupRecord>& records, TevbCurveList curves,
                        TevbCurveList& out, double scale, double crossingSize,
                        const ZkGeVector3d& normal,
                        const TevbCrossingRules& rules = TevbCrossingRules::lines());
