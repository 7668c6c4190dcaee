// Haloed lines from host geometry: curves, the entities of block definitions (nested block
// references followed to a bounded depth, never into a block already being walked), and the
// pattern of a flexible run with a depth per station.

#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/haloedlines.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/endsymbols.h"
#include "tessaly45/geometry/haloedcurves.h"
#include "zk/db/arc.h"
#include "zk/db/blockreference.h"
#include "zk/db/curve.h"
#include "zk/db/line.h"
#include "zk/db/object.h"
#include "zk/db/polyline.h"
#include "zk/db/polyline3d.h"
#include "zk/db/solid3d.h"
#include "zk/db/spline.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/plane.h"

#include <algorithm>
#include <cmath>

namespace {

// The most points one sampled curve gives.
constexpr int kMaxSamples = 4097;

} // namespace

namespace {

// Samples eval over [a, b] at equal parameter steps, doubling them until every chord lies within
// the tolerance of the curve's point halfway along it.
template <class Eval>
bool sampleRange(double a, double b, double tolerance, Eval&& eval, std::vector<ZkGePoint3d>& out) {
    out.clear();
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(b - a) <= 1e-8) return false;
    const double e = tolerance > 1e-9 ? tolerance : 1e-9;
    int n = 2;
    for (;;) {
        out.clear();
        for (int i = 0; i < n; ++i)
            out.push_back(eval(a + (b - a) * i / (n - 1)));
        if (n >= kMaxSamples) break;
        double worst = 0.0;
        for (int i = 0; i + 1 < n; ++i) {
            const ZkGePoint3d mid = eval(a + (b - a) * (i + 0.5) / (n - 1));
            const ZkGePoint3d chord = out[i] + (out[i + 1] - out[i]) * 0.5;
            worst = std::max(worst, mid.distanceTo(chord));
        }
        if (worst <= e) break;
        n = std::min(kMaxSamples, 2 * n - 1);
    }
    return out.size() > 1;
}

// The same for a database curve, over its parameter range.
bool sampleDbCurve(const ZkDbCurve& curve, double tolerance, std::vector<ZkGePoint3d>& out) {
    double a = 0.0, b = 0.0;
    if (curve.getStartParam(a) != Zkad::eOk || curve.getEndParam(b) != Zkad::eOk) return false;
    auto eval = [&](double t) {
        ZkGePoint3d p;
        curve.getPointAtParam(t, p);
        return p;
    };
    // A polyline runs one unit of parameter per segment: each segment is sampled on its own,
    // so its vertices are kept exactly.
    if (curve.isA() == ZkDbPolyline::desc() && b - a >= 1.0 && b - a < 1e6) {
        out.clear();
        std::vector<ZkGePoint3d> piece;
        for (double s = a; s < b - 1e-9; s += 1.0) {
            if (!sampleRange(s, std::min(s + 1.0, b), tolerance, eval, piece)) continue;
            out.insert(out.end(), piece.begin() + (out.empty() ? 0 : 1), piece.end());
        }
        return out.size() > 1;
    }
    return sampleRange(
        a, b, tolerance,
        [&](double t) {
            ZkGePoint3d p;
            curve.getPointAtParam(t, p);
            return p;
        },
        out);
}

} // namespace

bool tevbSampleCurve(const ZkGeCurve3d& curve, double tolerance, std::vector<ZkGePoint3d>& out) {
    ZkGeInterval interval;
    curve.getInterval(interval);
    return sampleRange(
        interval.lowerBound(), interval.upperBound(), tolerance,
        [&](double t) { return curve.evalPoint(t); }, out);
}

void tevbProjectWithDepth(const ZkGeVector3d& v, const ZkGePoint3d& p, ZkGePoint3d& projected,
                          double& depth) {
    const ZkGeVector3d n = v.isZeroLength() ? ZkGeVector3d::kZAxis : v.normal();
    const double s = (p - ZkGePoint3d::kOrigin).dotProduct(n);
    projected = p - n * s;
    depth = s;
}

namespace {

TevbHaloedLine* lineOfPoints(const TevbHaloedLines& set, const std::vector<ZkGePoint3d>& pts) {
    auto* l = new TevbHaloedLine;
    for (const ZkGePoint3d& p : pts) {
        ZkGePoint3d q;
        double d = 0.0;
        tevbProjectWithDepth(set.viewDirection(), p, q, d);
        l->appendPoint(q);
        l->appendDepth(d);
    }
    return l;
}

const ZkGeCircArc3d* asCircArc(const ZkGeCurve3d& c) {
    return c.type() == ZkGe::kCircArc3d ? static_cast<const ZkGeCircArc3d*>(&c) : nullptr;
}

} // namespace

void TevbHaloedLines::addCurves(std::vector<ZkGeCurve3d*>& curves, const ZkGeMatrix3d& transform,
                                double& tolerance) {
    for (ZkGeCurve3d*& raw : curves) {
        std::unique_ptr<ZkGeCurve3d> curve(raw);
        raw = nullptr;
        if (!curve) continue;
        curve->transformBy(transform);
        std::vector<ZkGePoint3d> pts;
        if (!tevbSampleCurve(*curve, tolerance, pts)) continue;
        TevbHaloedLine* l = lineOfPoints(*this, pts);
        l->setEdgeLine(false);
        if (const ZkGeCircArc3d* arc = asCircArc(*curve)) {
            ZkGePoint3d c;
            double unused = 0.0;
            tevbProjectWithDepth(view_, arc->center(), c, unused);
            l->setHasCentre(true);
            l->setReferencePoint(c);
        }
        appendLine(l);
    }
    curves.clear();
}

void tevbAddSampledCurveLine(TevbHaloedLines& set, const ZkGeCurve3d& curve, double& depth,
                             double& tolerance) {
    std::vector<ZkGePoint3d> pts;
    if (!tevbSampleCurve(curve, tolerance, pts)) return;
    auto* l = new TevbHaloedLine;
    for (const ZkGePoint3d& p : pts) {
        l->appendPoint(p);
        l->appendDepth(depth);
    }
    set.appendLine(l);
}

void tevbAddTwoPointLine(TevbHaloedLines& set, const ZkGePoint3d& a, const ZkGePoint3d& b,
                         double& depth) {
    auto* l = new TevbHaloedLine;
    l->appendPoint(b);
    l->appendDepth(depth);
    l->appendPoint(a);
    l->appendDepth(depth);
    set.appendLine(l);
}

// --- block contents --------------------------------------------------------------------------

bool TevbHaloedLines::addBlockContents(const ZkDbObjectId& blockId, const ZkGeMatrix3d& outer,
                                       const ZkGeMatrix3d& inner, double& tolerance,
                                       TevbAcisBody* accumulator, uint8_t& success) {
    std::vector<ZkDbObjectId> chain;
    return addBlockLevel(blockId, outer, inner, tolerance, accumulator, success, chain);
}

bool TevbHaloedLines::addBlockLevel(const ZkDbObjectId& blockId, const ZkGeMatrix3d& outer,
                                    const ZkGeMatrix3d& inner, double& tolerance,
                                    TevbAcisBody* accumulator, uint8_t& success,
                                    std::vector<ZkDbObjectId>& chain) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
    if (block.openStatus() != Zkad::eOk) return false;
    chain.push_back(blockId);
    // Lines of the block's curves lie a little nearer to the viewer than its solids.
    ZkGeMatrix3d shifted = outer;
    const ZkGeVector3d lift = view_.isZeroLength() ? ZkGeVector3d() : view_.normal() * 0.001;
    shifted(0, 3) += lift.x;
    shifted(1, 3) += lift.y;
    shifted(2, 3) += lift.z;
    const ZkGeMatrix3d place = shifted * inner;
    // Curves are sampled in block coordinates, with the tolerance carried there by the
    // placement's scale, and the points placed.
    const double scale = std::max(place.scale(), 1e-12);
    auto addCurve = [&](const ZkDbCurve& curve, const ZkGePoint3d* centre) {
        std::vector<ZkGePoint3d> pts;
        if (!sampleDbCurve(curve, tolerance / scale, pts)) return;
        for (ZkGePoint3d& p : pts)
            p.transformBy(place);
        TevbHaloedLine* l = lineOfPoints(*this, pts);
        l->setEdgeLine(true);
        if (centre) {
            ZkGePoint3d c = *centre, projected;
            double unused = 0.0;
            tevbProjectWithDepth(view_, c.transformBy(place), projected, unused);
            l->setHasCentre(true);
            l->setReferencePoint(projected);
        }
        appendLine(l);
    };
    for (const ZkDbObjectId& id : block->entityIds()) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        if (entity.openStatus() != Zkad::eOk) continue;
        ZkDbEntity* ent = entity.object();
        const ZkRxClass* cls = ent->isA();
        // A body is the host's other entity of a kernel body: taken as a 3d solid. Only a
        // solid joins the accumulator; a sheet or wire body clears the success byte.
        if (cls == ZkDb3dSolid::desc() || cls == ZkDbBody::desc()) {
            auto* solid = static_cast<ZkDb3dSolid*>(ent);
            TevbAcisBody body;
            const BODY* kernel = static_cast<const BODY*>(solid->body());
            if (!kernel || body.setBodyCopy(kernel) != Zkad::eOk || !body.isSolid()) {
                success = 0;
                continue;
            }
            if (body.transformBy(inner) == Zkad::eOk && body.transformBy(outer) == Zkad::eOk) {
                if (accumulator) accumulator->unite(&body);
                success = 1;
            } else {
                success = 0;
            }
        } else if (cls == ZkDb3dPolyline::desc()) {
            std::vector<ZkGePoint3d> pts;
            for (ZkGePoint3d p : static_cast<ZkDb3dPolyline*>(ent)->vertices())
                pts.push_back(p.transformBy(place));
            if (pts.size() > 1) {
                TevbHaloedLine* l = lineOfPoints(*this, pts);
                l->setEdgeLine(true);
                appendLine(l);
            }
            setBlockContents(true);
        } else if (cls == ZkDbCircle::desc()) {
            auto* circle = static_cast<ZkDbCircle*>(ent);
            addCurve(*circle, &circle->center());
            setBlockContents(true);
        } else if (cls == ZkDbArc::desc()) {
            auto* arc = static_cast<ZkDbArc*>(ent);
            addCurve(*arc, &arc->center());
            setBlockContents(true);
        } else if (cls == ZkDbPolyline::desc() || cls == ZkDbLine::desc() ||
                   cls == ZkDbSpline::desc()) {
            addCurve(*static_cast<ZkDbCurve*>(ent), nullptr);
            setBlockContents(true);
        } else if (cls == ZkDbBlockReference::desc()) {
            auto* ref = static_cast<ZkDbBlockReference*>(ent);
            const ZkDbObjectId nested = ref->blockTableRecord();
            // A block already on the chain would walk itself for ever, and very deep nesting
            // ends the walk too: neither gives lines.
            if (std::find(chain.begin(), chain.end(), nested) != chain.end() ||
                static_cast<int>(chain.size()) >= kTevbMaxBlockNesting) {
                setForeignEntities(true);
                continue;
            }
            // The nested contents are placed as the reference places them inside this block
            // (its base point to its position, then its scale, rotation and plane), and then as
            // this block's own contents are: through the inner and the outer transform. The
            // outer transform stays last, so points still come 0.001 nearer the viewer than
            // solids, whatever turns or scales this block.
            addBlockLevel(nested, outer, inner * ref->blockTransform(), tolerance, accumulator,
                          success, chain);
        } else {
            setForeignEntities(true);
        }
    }
    chain.pop_back();
    if (otherLineCount() > 0) setRaisesTestDepth(true);
    return true;
}

// --- the flexible-run pattern ----------------------------------------------------------------

namespace {

// The point of the path nearest to p as seen along the view: closest in the view plane.
bool projectedClosestPoint(const ZkDbCurve& path, const ZkGeVector3d& v, const ZkGePoint3d& p,
                           ZkGePoint3d& q) {
    std::vector<ZkGePoint3d> pts;
    if (!sampleDbCurve(path, 1e-4, pts)) return false;
    const ZkGeVector3d n = v.normal();
    auto flat = [&](const ZkGePoint3d& x) {
        return x - n * (x - ZkGePoint3d::kOrigin).dotProduct(n);
    };
    const ZkGePoint3d pf = flat(p);
    double best = 1e300;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const ZkGePoint3d a = flat(pts[i]), b = flat(pts[i + 1]);
        const ZkGeVector3d d = b - a;
        const double len2 = d.dotProduct(d);
        const double t = len2 > 0 ? std::clamp((pf - a).dotProduct(d) / len2, 0.0, 1.0) : 0.0;
        const double dist = pf.distanceTo(a + d * t);
        if (dist < best) {
            best = dist;
            q = pts[i] + (pts[i + 1] - pts[i]) * t;
        }
    }
    return best < 1e300;
}

struct HaloSink : TevbFlexPatternSink {
    TevbHaloedLines* set = nullptr;
    const ZkDbCurve* path = nullptr;
    ZkGeVector3d view;
    double tolerance = 0.0;
    double depth = 0.0;
    int kind = 0;
    // Once a station of a pattern whose pieces reach the next station has no depth, the pattern
    // ends inside that station: only this many more lines are taken, and no arc or circle.
    bool ending = false;
    int linesLeft = 0;

    bool station(const ZkGePoint3d& p) override {
        if (ending) return false;
        ZkGePoint3d q;
        if (!projectedClosestPoint(*path, view, p, q)) {
            depth = 0.0;
            if (kind >= 2 && kind <= 5) {
                // Ribs and the zigzag end after the station's first line, the inset ribs after
                // that line and its repeat, the wave before its first arc.
                ending = true;
                linesLeft = kind == 4 ? 2 : kind == 5 ? 0 : 1;
            }
            return true;
        }
        const ZkGeVector3d d = q - p;
        depth = d.length();
        if (!d.isZeroLength() && d.dotProduct(view) < 0.0) depth = -depth;
        return true;
    }
    void line(const ZkGePoint3d& a, const ZkGePoint3d& b) override {
        if (ending) {
            if (linesLeft <= 0) return;
            --linesLeft;
        }
        tevbAddTwoPointLine(*set, a, b, depth);
    }
    void arc(const ZkGePoint3d& a, const ZkGePoint3d& m, const ZkGePoint3d& b) override {
        if (ending) return;
        ZkGeCircArc3d c;
        ZkGe::ErrorCondition error = ZkGe::kOk;
        c.set(a, m, b, error);
        if (error == ZkGe::kOk) tevbAddSampledCurveLine(*set, c, depth, tolerance);
    }
    void circle(const ZkGePoint3d& centre, double radius, const ZkGeVector3d& normal) override {
        if (ending || radius <= 0.0) return;
        ZkGeCircArc3d c(centre, normal, radius);
        tevbAddSampledCurveLine(*set, c, depth, tolerance);
    }
};

} // namespace

Zkad::ErrorStatus tevbAddFlexPatternLines(TevbHaloedLines* set, const ZkDbCurve* path3d,
                                          const ZkDb3dPolyline* planePath, const ZkGeVector3d& v,
                                          double& pitch, double& width, double& tolerance,
                                          int32_t kind, double startLimit, double endLimit) {
    if (!set || !path3d || !planePath || v.isZeroLength()) return Zkad::eInvalidInput;
    HaloSink sink;
    sink.set = set;
    sink.path = path3d;
    sink.view = v.normal();
    sink.tolerance = tolerance;
    sink.kind = kind;
    const Zkad::ErrorStatus es =
        tevbWalkFlexPattern(planePath, v, &pitch, &width, kind, startLimit, endLimit, sink);
    return es == Zkad::eOk ? Zkad::eOk : Zkad::eInvalidInput;
}

TevbViewPlaneLift tevbViewPlaneLift(const ZkGePoint3d& at, const ZkGeVector3d& view,
                                    ZkDbDatabase* db) {
    const ZkGeVector3d v = view.normal();
    const ZkGePoint3d flat = at - v * v.dotProduct(at.asVector());
    TevbViewPlaneLift lift{at.distanceTo(flat), tevbUnitToleranceFactor(db)};
    if (!(at - flat).isCodirectionalTo(view)) {
        lift.depth = -lift.depth;
        lift.nudge = -lift.nudge;
    }
    return lift;
}
