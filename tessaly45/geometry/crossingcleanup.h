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

// Where a family's crossing rules differ from the lines' (wires and schematic lines take the
// defaults; schematic pipes set every field).
struct TevbCrossingOptions {
    // Collecting: with self set, each pair of curves is crossed once (the later curve with the
    // earlier is skipped), so a line crossing itself at two heights gets the point on its
    // earlier curve only.
    bool eachSelfPairOnce = false;
    // Collecting: a pair that cannot be intersected is skipped and the other pairs' points kept.
    bool skipFailedPairs = false;
    // Cutting: a record whose cut (size x scale) is not above 0 is passed over.
    bool skipEmptyCuts = false;
    // Cutting: pieces shorter than half of crossingSize x scale are dropped, whatever cuts came
    // before (instead of half the last cut's width, carried from piece to piece).
    bool fixedShortestPiece = false;
    // Cutting: a hop's direction is measured against this in-plane axis (the x axis of the
    // drawing's coordinate system) instead of the normal's perpendicular, and its radius is
    // half the cut. A zero vector keeps the lines' rule.
    ZkGeVector3d hopXAxis;
};

// The crossings of own's curves with other's seen from above (+Z, neither extended), as points
// on own; repeated points once. With self set (other is own), a curve is not crossed with
// itself and two curves meeting at an end of the first are a joint, not a crossing. 3 when a
// pair cannot be intersected (nothing is kept then), unless options skip such a pair.
Zkad::ErrorStatus tevbCollectCrossingPoints(const TevbCurveList& own, const TevbCurveList& other,
                                            bool self, std::vector<ZkGePoint3d>& points,
                                            const TevbCrossingOptions& options = {});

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
// one way about normal); a piece shorter than half the last cut width (starting from
// crossingSize x scale) is dropped. 3 for no curves. The global tolerances are 1e-6 meanwhile
// and restored afterwards. options change the cut as their fields say.
Zkad::ErrorStatus tevbApplyCleanupRecords(const std::vector<TevbCleanupRecord>& records,
                                          TevbCurveList curves, TevbCurveList& out, double scale,
                                          double crossingSize, const ZkGeVector3d& normal,
                                          const TevbCrossingOptions& options = {});
