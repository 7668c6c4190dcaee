#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/curve3d.h"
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

// The two sets of crossing rules: the lines' (wires and schematic lines) and the schematic
// pipes'. Each set is one way through collecting and cutting, so the routines below take one of
// the two and nothing in between.
class TevbCrossingRules {
public:
    // Wires and schematic lines: every pair of curves is crossed (a line crossing itself at two
    // heights gets the point on both curves); a pair that cannot be intersected fails the
    // collection; every record cuts, a cut without width too; a piece shorter than half the
    // last cut's width (carried from piece to piece, starting from crossingSize x scale) is
    // dropped; a hop's direction is measured from the normal's perpendicular and its radius is
    // the distance from the crossing to the cut end.
    static TevbCrossingRules lines();
    // Schematic pipes: a pipe crossing itself is crossed once per pair of curves (the later
    // with the earlier is skipped); a pair that cannot be intersected is passed over; a record
    // whose cut (size x scale) is not above 0 is passed over; pieces shorter than half of
    // crossingSize x scale are dropped, whatever cuts came before; a hop's direction is
    // measured from the drawing's x axis xAxis (the world x axis when xAxis is zero) and its
    // radius is half the cut.
    static TevbCrossingRules pipes(const ZkGeVector3d& xAxis);

    bool arePipes() const { return pipes_; }
    // The in-plane axis a hop's direction is measured from, about normal.
    ZkGeVector3d hopAxis(const ZkGeVector3d& normal) const;

private:
    TevbCrossingRules(bool pipes, const ZkGeVector3d& xAxis) : pipes_(pipes), xAxis_(xAxis) {}

    bool pipes_ = false;
    ZkGeVector3d xAxis_;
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
