// The multi-segment chain's order and vertices: re-sorting the segments into one connected
// chain, the vertex list, moving vertices, and appending a profiled curve.

#include "tessaly45/flex/multisegment.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/profile.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using SweepList = std::vector<std::unique_ptr<TevbGeCurveSweep>>;

std::unique_ptr<TevbGeCurveSweep> copyOf(const TevbGeCurveSweep& s, bool reversed) {
    auto copy = std::make_unique<TevbGeCurveSweep>();
    copy->copyFrom(&s);
    if (reversed) copy->reverse();
    return copy;
}

} // namespace

// Passes over the segments in their current order, building the chain C: each segment goes in
// next to the chain element it meets (turned when it meets it the wrong way round); one that
// meets nothing yet waits in the leftovers L for the next pass. At most 5 x n passes; C then L
// become the member's segments. All in segment coordinates, so the member stays where it is;
// ends meet at the point tolerance of the drawing's coordinates they were written at (far out an
// arc's end taken from its centre strays a few 1e-10 from where the next segment starts).
Zkad::ErrorStatus TevbImpMultiSegment::sortChain() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const int32_t n = getSegmentCount();
    if (n < 0) return Zkad::eInvalidInput;
    // Whether two ends meet: within the tolerance of the drawing's coordinates, grown further
    // with their own. Sorting only turns and re-orders the segments: their ends stay, and so
    // does the tolerance.
    const ZkGeTol endTol = zkgeTolAtMagnitude(segmentEndMagnitude());
    auto near = [&endTol](const ZkGePoint3d& a, const ZkGePoint3d& b) {
        return a.distanceTo(b) < zkgePointTolAt(a, b, endTol);
    };
    for (int32_t pass = 0; pass < 5 * n; ++pass) {
        SweepList chain, leftovers;
        bool incomplete = false;
        for (int32_t j = 0; j < getSegmentCount(); ++j) {
            const TevbGeCurveSweep* s = getSegment(j);
            if (!s) continue;
            const ZkGePoint3d p = s->getCurveStartPoint(), q = s->getCurveEndPoint();
            int32_t e = -1, v = -1;
            bool pAtStart = false, qAtStart = false;
            for (int32_t k = 0; k < int32_t(chain.size()); ++k) {
                const ZkGePoint3d cs = chain[k]->getCurveStartPoint();
                const ZkGePoint3d ce = chain[k]->getCurveEndPoint();
                if (e < 0 && (near(cs, p) || near(ce, p))) {
                    e = k;
                    pAtStart = near(cs, p);
                }
                if (v < 0 && (near(cs, q) || near(ce, q))) {
                    v = k;
                    qAtStart = near(cs, q);
                }
                if (e >= 0 && v >= 0 && std::abs(v - e) == 1) break;
            }
            auto placeByQ = [&] {
                if (qAtStart)
                    chain.insert(chain.begin() + v, copyOf(*s, false));
                else
                    chain.insert(chain.begin() + v + 1, copyOf(*s, true));
            };
            auto placeByP = [&] {
                if (pAtStart)
                    chain.insert(chain.begin() + e, copyOf(*s, true));
                else
                    chain.insert(chain.begin() + e + 1, copyOf(*s, false));
            };
            if (e < 0 && v < 0) {
                if (j == 0) {
                    chain.push_back(copyOf(*s, false));
                } else {
                    leftovers.push_back(copyOf(*s, false));
                    incomplete = true;
                }
            } else if (e < 0) {
                placeByQ();
            } else if (v == e + 1) {
                if (!pAtStart && qAtStart) {
                    chain.insert(chain.begin() + e + 1, copyOf(*s, false));
                } else {
                    incomplete = true;
                    placeByP();
                }
            } else if (v >= 0 && v == e - 1) {
                incomplete = true;
                placeByQ();
            } else {
                placeByP();
            }
        }
        segments_.removeAll();
        for (SweepList* list : {&chain, &leftovers})
            for (auto& sweep : *list)
                segments_.append(sweep.release());
        if (!incomplete) break;
    }
    invalidateCache();
    return Zkad::eOk;
}

double TevbImpMultiSegment::segmentEndMagnitude() const {
    const ZkGeMatrix3d m = placement();
    double magnitude = 0.0;
    for (int32_t i = 0; i < getSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = getSegment(i);
        if (!s) continue;
        for (ZkGePoint3d e : {s->getCurveStartPoint(), s->getCurveEndPoint()})
            magnitude = std::max(magnitude, zkgeMagnitude(e.transformBy(m)));
    }
    return magnitude;
}

Zkad::ErrorStatus TevbImpMultiSegment::getVertices(std::vector<ZkGePoint3d>& points,
                                                   bool withArcMiddles) const {
    const ZkGeMatrix3d m = placement();
    for (int32_t i = 0; i < getSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = getSegment(i);
        if (!s) return Zkad::eInvalidInput;
        // On a smooth path only the segment ends the sweeps mark as vertices count.
        const bool smooth = isSmoothPath();
        ZkGePoint3d p = s->getCurveStartPoint();
        if (!smooth || s->isFlagBit17()) points.push_back(p.transformBy(m));
        if (withArcMiddles && !smooth && s->getPathType() == kArcPath) {
            p = s->getCurveMidPoint();
            points.push_back(p.transformBy(m));
        }
        p = s->getCurveEndPoint();
        if (!smooth || s->isFlagBit18()) points.push_back(p.transformBy(m));
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The entity's vertex operations

Zkad::ErrorStatus TevbDbMultiSegment::getUniqueVertices(std::vector<ZkGePoint3d>& points) const {
    const TevbImpMultiSegment* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    std::vector<ZkGePoint3d> all;
    Zkad::ErrorStatus es = imp->getVertices(all, true);
    if (es != Zkad::eOk) return es;
    for (size_t k = 0; k < all.size(); ++k)
        if (k == 0 || !zkgeSamePoint(all[k], all[k - 1])) points.push_back(all[k]);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbMultiSegment::getUniqueVertex(int32_t i, ZkGePoint3d& point) const {
    std::vector<ZkGePoint3d> points;
    Zkad::ErrorStatus es = getUniqueVertices(points);
    if (es != Zkad::eOk) return es;
    if (i < 0 || i >= int32_t(points.size())) return Zkad::eNotApplicable;
    point = points[size_t(i)];
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbMultiSegment::moveVertex(int32_t i, const ZkGePoint3d& point) {
    TevbImpMultiSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    const int32_t n = imp->getSegmentCount();
    // The full list: segment 0's start, then per segment its middle (an arc) and its end.
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    std::vector<ZkGePoint3d> all;
    for (int32_t k = 0; k < n; ++k) {
        curves.push_back(imp->getSegmentGeCurve(k));
        if (!curves.back()) return Zkad::eInvalidInput;
        ZkGeInterval iv;
        curves.back()->getInterval(iv);
        if (k == 0) all.push_back(curves.back()->evalPoint(iv.lowerBound()));
        if (curves.back()->type() == ZkGe::kCircArc3d)
            all.push_back(curves.back()->evalPoint(0.5 * (iv.lowerBound() + iv.upperBound())));
        all.push_back(curves.back()->evalPoint(iv.upperBound()));
    }
    std::vector<ZkGePoint3d> unique;
    Zkad::ErrorStatus es = getUniqueVertices(unique);
    if (es != Zkad::eOk) return es;
    if (i < 0 || i >= int32_t(unique.size())) return Zkad::eNotApplicable;
    // Where unique vertex i stands in the full list, each searched after the one before.
    int32_t at = -1;
    for (int32_t u = 0; u <= i; ++u) {
        int32_t found = -1;
        for (int32_t k = at + 1; k < int32_t(all.size()); ++k) {
            if (zkgeSamePoint(all[size_t(k)], unique[size_t(u)])) {
                found = k;
                break;
            }
        }
        if (found < 0) return Zkad::eNotApplicable;
        at = found;
    }
    // The segment and the place on it: a line takes one position, an arc two.
    std::vector<int32_t> changed;
    if (at == 0) {
        es = tevbSetCurveStartPoint(curves[0].get(), point);
        if (es != Zkad::eOk) return es;
        changed.push_back(0);
    } else {
        int32_t position = 1;
        for (int32_t k = 0; k < n && changed.empty(); ++k) {
            const bool arc = curves[size_t(k)]->type() == ZkGe::kCircArc3d;
            if (arc && position == at) {
                es = tevbSetArcMidPoint(curves[size_t(k)].get(), point);
                if (es != Zkad::eOk) return es;
                changed.push_back(k);
            } else if (position + (arc ? 1 : 0) == at) {
                es = tevbSetCurveEndPoint(curves[size_t(k)].get(), point);
                if (es != Zkad::eOk) return es;
                changed.push_back(k);
                if (k + 1 < n) {
                    es = tevbSetCurveStartPoint(curves[size_t(k + 1)].get(), point);
                    if (es != Zkad::eOk) return es;
                    changed.push_back(k + 1);
                }
            }
            position += arc ? 2 : 1;
        }
    }
    for (int32_t k : changed) {
        ZkGeVector3d up = imp->getSegment(k)->getNormal();
        up.transformBy(imp->placement());
        es = setSegmentCurve(curves[size_t(k)], up, k);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbMultiSegment::setVertices(const std::vector<ZkGePoint3d>& points) {
    if (points.empty()) return Zkad::eNotApplicable;
    std::vector<ZkGePoint3d> unique;
    Zkad::ErrorStatus es = getUniqueVertices(unique);
    if (es != Zkad::eOk) return es;
    if (unique.size() != points.size()) return Zkad::eNotApplicable;
    for (size_t k = 1; k < points.size(); ++k)
        if (zkgeSamePoint(points[k], points[k - 1])) return Zkad::eNotApplicable;
    for (size_t k = 0; k < points.size(); ++k) {
        es = moveVertex(int32_t(k), points[k]);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbMultiSegment::appendSweptCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                                       const ZkGeVector3d& up,
                                                       std::unique_ptr<TevProfile> profile,
                                                       double justificationSize) {
    TevbImpMultiSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (up.isZeroLength()) return Zkad::eInvalidInput;
    const ZkGeVector3d normal = up.normal();
    auto sweep = std::make_unique<TevbGeCurveSweep>();
    Zkad::ErrorStatus es = sweep->setPathFromCurve(curve, normal);
    if (es != Zkad::eOk) return es;
    ZkGeVector3d reference =
        imp->getSegmentCount() > 0 ? imp->placement().getCsXAxis() : sweep->getDirection();
    double rotation = 0.0;
    if (!reference.isZeroLength())
        rotation = reference.normal().angleTo(ZkGeVector3d::kXAxis, normal);
    if (profile) sweep->setStartProfile(std::move(profile));
    sweep->setExplicitPlacement(true);
    sweep->setStartJustificationSize(justificationSize);
    sweep->setStartRotation(rotation + kTevSweptCurveRotation);
    const ZkGePoint3d start = sweep->getStartPoint();
    sweep->setStartOffset(ZkGeVector2d(-start.x, -start.y));
    return appendSegment(std::move(sweep));
}

Zkad::ErrorStatus TevbImpMultiSegment::getConnectorStyleProfiles(int32_t index,
                                                                 ZkDbObjectId& startId,
                                                                 ZkDbObjectId& endId) const {
    if (index < 0 || index >= getSegmentCount()) return Zkad::eInvalidInput;
    TevbDbDictRecord* style = nullptr;
    if (TevbDbDictRecord::openAndCast(style, getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = style->getStartProfileId(index, startId);
    if (es == Zkad::eOk) es = style->getEndProfileId(index, endId);
    style->close();
    return es;
}
