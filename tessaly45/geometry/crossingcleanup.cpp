#include "tessaly45/geometry/crossingcleanup.h"

#include "tessaly45/geometry/curve.h"
#include "tevbase/curvetools.h"
#include "tevbase/geo.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/tol.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

ZkGeInterval intervalOf(const ZkGeCurve3d& c) {
    ZkGeInterval i;
    c.getInterval(i);
    return i;
}

double lengthOf(const ZkGeCurve3d& c) {
    const ZkGeInterval i = intervalOf(c);
    return c.length(i.lowerBound(), i.upperBound());
}

bool isLine(const ZkGeCurve3d& c) {
    return c.isKindOf(ZkGe::kLineSeg3d);
}

bool isArc(const ZkGeCurve3d& c) {
    return c.isKindOf(ZkGe::kCircArc3d);
}

void add(std::vector<TevbCleanupRecord>& records, const ZkGePoint3d& p, double size, int32_t mode) {
    records.push_back({p, size, mode});
}

// The half circle bridging a hop's cut: about the crossing at, from the cut end (toCutEnd from
// the crossing) over to the far side, turned so that every hop bulges the same way: its start
// direction is reversed when it lies in the flip window measured from the rules' axis about
// normal. The lines' hop reaches the cut end (on an arc, the chord); the pipes' has half the
// cut as radius and none when the cut end is at the crossing. Null when there is no hop.
std::unique_ptr<ZkGeCurve3d> hopArc(const ZkGePoint3d& at, ZkGeVector3d toCutEnd,
                                    const ZkGeVector3d& normal, double halfCut,
                                    const TevbCrossingRules& rules) {
    double radius = toCutEnd.length();
    if (rules.arePipes()) {
        if (radius <= ZkGeContext::gTol.equalPoint()) return nullptr;
        toCutEnd = toCutEnd.normal();
        radius = halfCut;
    } else if (!(radius > 0.0)) {
        return nullptr;
    }
    if (rules.flipsHop(toCutEnd, normal)) toCutEnd = -toCutEnd;
    return std::make_unique<ZkGeCircArc3d>(at, rules.hopTurnNormal(normal), toCutEnd, radius, 0.0,
                                           kTevTickFlipAngle);
}

} // namespace

TevbCrossingRules TevbCrossingRules::lines(const ZkGeMatrix3d& placement) {
    return TevbCrossingRules(false, ZkGeVector3d(), placement);
}

TevbCrossingRules TevbCrossingRules::pipes(const ZkGeVector3d& xAxis) {
    return TevbCrossingRules(true, xAxis.length() > 0 ? xAxis : ZkGeVector3d::kXAxis,
                             ZkGeMatrix3d());
}

bool TevbCrossingRules::flipsHop(const ZkGeVector3d& toCutEnd, const ZkGeVector3d& normal) const {
    double angle = 0.0;
    if (pipes_) {
        angle = xAxis_.normal().angleTo(toCutEnd, normal);
    } else {
        // Measured as shown: a line seen through a turned reference takes the axis its placed
        // copy takes in model space, not the one of the block's own frame.
        ZkGeVector3d shownNormal = normal, shownCut = toCutEnd;
        shownNormal.transformBy(placement_);
        shownCut.transformBy(placement_);
        shownNormal = shownNormal.normal();
        angle = shownNormal.perpVector().angleTo(shownCut, shownNormal);
    }
    // A start direction along an edge of the window (a line running up or down the slope of a
    // tilted plane) takes the side the exact angle takes, whatever rounding the placement it
    // was carried through left: the same line through nested references and laid in model space
    // must bulge the same way.
    const double tol = ZkGeContext::gTol.equalVector();
    return angle > kTevHopFlipLow + tol && angle <= kTevHopFlipHigh + tol;
}

ZkGeVector3d TevbCrossingRules::hopTurnNormal(const ZkGeVector3d& normal) const {
    return placement_.det() < 0.0 ? -normal : normal;
}

Zkad::ErrorStatus tevbCollectCrossingPoints(const TevbCurveList& own, const TevbCurveList& other,
                                            bool self, std::vector<ZkGePoint3d>& points,
                                            const TevbCrossingRules& rules) {
    // A pipe crossing itself is crossed once per pair of curves; a line, both ways.
    const bool eachSelfPairOnce = self && rules.arePipes();
    std::vector<ZkGePoint3d> found;
    for (size_t i = 0; i < own.size(); ++i) {
        if (!own[i]) continue;
        for (size_t j = eachSelfPairOnce ? i + 1 : 0; j < other.size(); ++j) {
            if ((self && i == j) || !other[j]) continue;
            std::vector<ZkGePoint3d> some;
            if (tevIntersectProjected(*own[i], *other[j], ZkGeVector3d::kZAxis, some) !=
                Zkad::eOk) {
                if (rules.arePipes()) continue;
                return Zkad::eInvalidInput;
            }
            for (const ZkGePoint3d& pt : some) {
                // Two pieces of one line meet at their joint: no crossing.
                if (self && (zkgeSamePoint(pt, tevbCurveStartPoint(*own[i])) ||
                             zkgeSamePoint(pt, tevbCurveEndPoint(*own[i]))))
                    continue;
                bool seen = false;
                for (const ZkGePoint3d& f : found)
                    seen = seen || zkgeSamePoint(f, pt);
                if (!seen) found.push_back(pt);
            }
        }
    }
    points.insert(points.end(), found.begin(), found.end());
    return Zkad::eOk;
}

void tevbAddCrossingRecord(const TevbCrossingRule& rule, const ZkGePoint3d& point,
                           const std::vector<ZkGePoint3d>& ownEnds,
                           std::vector<TevbCleanupRecord>& records) {
    if (rule.ownMode == 0) return;
    const uint16_t p = rule.ownPriority, q = rule.otherPriority;
    const bool otherGaps = rule.otherStyled && rule.otherMode == 2;
    if (rule.self) {
        const double tol = ZkGeContext::gTol.equalPoint();
        for (const ZkGePoint3d& e : ownEnds)
            if (point.distanceTo(e) < zkgePointTolAt(point, e, ZkGeTol(tol, tol))) return;
        add(records, point, rule.ownSize, rule.ownMode);
    } else if (p == q) {
        if (rule.otherDrawsFirst) {
            if (rule.ownMode == 1) add(records, point, rule.ownSize, rule.ownMode);
        } else if (otherGaps) {
            add(records, point, rule.otherSize, 2);
        }
    } else if (p < q) {
        if (rule.ownMode == 1) add(records, point, rule.ownSize, rule.ownMode);
    } else if (otherGaps) {
        add(records, point, rule.otherSize, 2);
    }
}

void tevbSortCleanupRecordsAlong(std::vector<TevbCleanupRecord>& records,
                                 const TevbCurveList& curves) {
    struct Placed {
        size_t curve;
        double param;
        TevbCleanupRecord record;
    };
    std::vector<Placed> placed;
    placed.reserve(records.size());
    for (const TevbCleanupRecord& r : records) {
        Placed p{curves.size(), 0.0, r};
        for (size_t k = 0; k < curves.size(); ++k) {
            if (!zkgeSamePoint(curves[k]->closestPointTo(r.point), r.point)) continue;
            p.curve = k;
            p.param = curves[k]->paramOf(r.point);
            break;
        }
        placed.push_back(p);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.curve, a.param, b.record.mode, a.record.size) <
               std::tie(b.curve, b.param, a.record.mode, b.record.size);
    });
    for (size_t i = 0; i < placed.size(); ++i)
        records[i] = placed[i].record;
}

Zkad::ErrorStatus tevbApplyCleanupRecords(const std::vector<TevbCleanupRecord>& records,
                                          TevbCurveList curves, TevbCurveList& out, double scale,
                                          double crossingSize, const ZkGeVector3d& normal,
                                          const TevbCrossingRules& rules) {
    if (curves.empty()) return Zkad::eInvalidInput;
    TevGeTolScope tolerances(kTevbCleanupTolerance, kTevbCleanupTolerance);
    // Working pieces: lines rebuilt from their ends, arcs copied, anything else dropped.
    TevbCurveList pieces;
    for (const auto& c : curves) {
        if (!c) continue;
        if (isLine(*c))
            pieces.push_back(
                std::make_unique<ZkGeLineSeg3d>(tevbCurveStartPoint(*c), tevbCurveEndPoint(*c)));
        else if (isArc(*c))
            pieces.push_back(c->copy());
    }
    // Split each piece at the first listed point on it (inside it); that point leaves the list
    // and the first part is looked at again.
    std::vector<ZkGePoint3d> points;
    for (const TevbCleanupRecord& r : records)
        points.push_back(r.point);
    TevbCurveList split;
    for (size_t k = 0; k < pieces.size(); ++k) {
        std::unique_ptr<ZkGeCurve3d> piece = std::move(pieces[k]);
        while (piece) {
            bool cut = false;
            for (size_t i = 0; i < points.size() && !cut; ++i) {
                const ZkGePoint3d& pt = points[i];
                const ZkGeInterval range = intervalOf(*piece);
                if (!zkgeSamePoint(piece->closestPointTo(pt), pt)) continue;
                if (zkgeSamePoint(pt, tevbCurveStartPoint(*piece)) ||
                    zkgeSamePoint(pt, tevbCurveEndPoint(*piece)))
                    continue;
                const double at = piece->paramOf(pt);
                if (at <= range.lowerBound() || at >= range.upperBound()) continue;
                std::unique_ptr<ZkGeCurve3d> first, second;
                if (isLine(*piece)) {
                    first = std::make_unique<ZkGeLineSeg3d>(tevbCurveStartPoint(*piece), pt);
                    second = std::make_unique<ZkGeLineSeg3d>(pt, tevbCurveEndPoint(*piece));
                } else {
                    const auto& arc = static_cast<const ZkGeCircArc3d&>(*piece);
                    first = std::make_unique<ZkGeCircArc3d>(
                        arc.center(), arc.normal(), arc.refVec(), arc.radius(), arc.startAng(), at);
                    second = std::make_unique<ZkGeCircArc3d>(
                        arc.center(), arc.normal(), arc.refVec(), arc.radius(), at, arc.endAng());
                }
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
                pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                              std::move(second));
                piece = std::move(first);
                cut = true;
            }
            if (!cut) {
                split.push_back(std::move(piece));
                break;
            }
        }
    }
    // The pipes pass over a cut without width and drop short pieces by the style's width alone;
    // the lines measure a short piece against the last cut's width, carried from piece to piece.
    const bool skipEmptyCuts = rules.arePipes();
    const bool fixedShortestPiece = rules.arePipes();
    double g = crossingSize * scale;
    for (auto& piece : split) {
        for (const TevbCleanupRecord& r : records) {
            const double s = r.size * scale, h = s / 2.0;
            if (skipEmptyCuts && !(s > 0.0)) continue;
            if (zkgeSamePoint(tevbCurveStartPoint(*piece), r.point) && lengthOf(*piece) > h) {
                if (!fixedShortestPiece) g = s;
                const ZkGeInterval range = intervalOf(*piece);
                const double newStart = piece->paramAtLength(range.lowerBound(), h);
                std::unique_ptr<ZkGeCurve3d> trimmed;
                if (isLine(*piece)) {
                    trimmed = std::make_unique<ZkGeLineSeg3d>(piece->evalPoint(newStart),
                                                              tevbCurveEndPoint(*piece));
                } else {
                    const auto& arc = static_cast<const ZkGeCircArc3d&>(*piece);
                    trimmed =
                        std::make_unique<ZkGeCircArc3d>(arc.center(), arc.normal(), arc.refVec(),
                                                        arc.radius(), newStart, arc.endAng());
                }
                if (r.mode == 1)
                    if (std::unique_ptr<ZkGeCurve3d> hop = hopArc(
                            r.point, tevbCurveStartPoint(*trimmed) - r.point, normal, h, rules))
                        out.push_back(std::move(hop));
                piece = std::move(trimmed);
            }
            if (zkgeSamePoint(tevbCurveEndPoint(*piece), r.point) && lengthOf(*piece) > h) {
                if (!fixedShortestPiece) g = s;
                const ZkGeInterval range = intervalOf(*piece);
                const double newEnd = piece->paramAtLength(range.upperBound(), h, false);
                if (isLine(*piece)) {
                    piece = std::make_unique<ZkGeLineSeg3d>(tevbCurveStartPoint(*piece),
                                                            piece->evalPoint(newEnd));
                } else {
                    const auto& arc = static_cast<const ZkGeCircArc3d&>(*piece);
                    piece =
                        std::make_unique<ZkGeCircArc3d>(arc.center(), arc.normal(), arc.refVec(),
                                                        arc.radius(), arc.startAng(), newEnd);
                }
            }
        }
        if (lengthOf(*piece) >= g / 2.0) out.push_back(std::move(piece));
    }
    return Zkad::eOk;
}
