// Bodies from 2d profiles: extrusions, revolutions, sweeps and skins, and end cuts.
#include "zelcor45/body/acisbody.h"

#include "zelcor45/body/geomutils.h"
#include "zelcor45/body/kernelcall.h"

#include "solidkernel/api.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/geo.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/profile.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/spline3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The parameter interval of a path, made with the tolerance the profile operations use.
ZkGeInterval pathInterval(const ZkGeCurve3d& path) {
    ZkGeInterval interval(1e-12);
    path.getInterval(interval);
    return interval;
}

// The profile recognition's normalised copy when it found a standard shape, else the profile.
struct NormalisedProfile {
    std::unique_ptr<TevProfile> copy;
    int kind = -1;
    const TevProfile* use(const TevProfile* given) const { return copy ? copy.get() : given; }
};

NormalisedProfile normalised(const TevProfile* profile) {
    NormalisedProfile n;
    if (!profile) return n;
    auto copy = std::make_unique<TevProfile>();
    if (tevbNormalizeProfile(profile, copy.get(), n.kind) == Zkad::eOk && n.kind != -1)
        n.copy = std::move(copy);
    return n;
}

// Applies a host matrix to a wire through the kernel transform.
Zkad::ErrorStatus applyMatrix(BODY*& wire, const ZkGeMatrix3d& m) {
    transf t;
    if (Zkad::ErrorStatus es = ZelcorAcisBody::matrixToTransf(m, t); es != Zkad::eOk) {
        ZelcorAcisBody::deleteEntity(wire);
        wire = nullptr;
        return es;
    }
    outcome r = api_apply_transf(wire, t);
    if (r.ok()) r = api_change_body_trans(wire, nullptr, false);
    return ZelcorAcisBody::outcomeToStatus(r, wire);
}

// A spline through fit points given an end tangent ends along it: the last sample moves back
// along the tangent by an eighth of the profile's size s, and the end point follows it, so that
// the swept solid ends square to the tangent. Samples that the moved point passes are dropped,
// so that the path never turns back on itself; a path too short for the step (its start within
// that reach of the end, along the tangent) keeps its samples, as do other paths. True when the
// path ends with the run; `along` is then the unit end tangent.
bool endAlongFitTangent(const ZkGeCurve3d& path, double s, std::vector<ZkGePoint3d>& samples,
                        ZkGeVector3d& along) {
    if (!path.isKindOf(ZkGe::kSplineEnt3d) || samples.size() < 2 || !(s > 0.0)) return false;
    ZkGeVector3d startTangent, endTangent;
    static_cast<const ZkGeSplineEnt3d&>(path).getFitTangents(startTangent, endTangent);
    if (endTangent.isZeroLength()) return false;
    const ZkGeVector3d t = endTangent.normal();
    const double reach = s * 0.125;
    const ZkGePoint3d end = samples.back();
    if ((end - samples.front()).dotProduct(t) <= reach) return false;
    const ZkGePoint3d moved = end - t * reach;
    samples.pop_back();
    while (samples.size() > 1 && (end - samples.back()).dotProduct(t) <= reach)
        samples.pop_back();
    samples.push_back(moved);
    samples.push_back(end);
    along = t;
    return true;
}

// The section is laid square to a spline's start tangent; swept along a first chord that leaves
// askew, the mitred sweep would carry that slant to the end, the solid thinner across by the
// cosine between tangent and chord. So a spline starts with a like run along its start tangent
// (the first derivative at the parameter `from`), an eighth of the profile's size s long, the
// samples it reaches over dropped. When the run reaches over every sample before the end run's
// start (given by `endRun` and its tangent `endAlong`) or the end, that point must lie ahead of
// the run along the start tangent and along the end run's tangent; a path without that room
// starts with its first chord, as do other paths.
void startAlongTangent(const ZkGeCurve3d& path, double from, double s, bool endRun,
                       const ZkGeVector3d& endAlong, std::vector<ZkGePoint3d>& samples) {
    if (!path.isKindOf(ZkGe::kSplineEnt3d) || samples.size() < 2 || !(s > 0.0)) return;
    const ZkGeVector3d tangent = path.firstDeriv(from);
    if (tangent.isZeroLength()) return;
    const ZkGeVector3d t = tangent.normal();
    const double reach = s * 0.125;
    const ZkGePoint3d start = samples.front();
    const ZkGePoint3d runEnd = start + t * reach;
    const size_t kept = samples.size() - (endRun ? 2 : 1);
    size_t next = 1;
    while (next < kept && (samples[next] - start).dotProduct(t) <= reach)
        ++next;
    // Only the point the run runs to next needs to lie ahead of it: a path that goes on ahead
    // and then turns back (its end behind the start) has room for the run all the same.
    if (next == kept) {
        if ((samples[kept] - runEnd).dotProduct(t) <= 0.0) return;
        if (endRun && (samples[kept] - runEnd).dotProduct(endAlong) <= 0.0) return;
    }
    samples.erase(samples.begin() + 1, samples.begin() + static_cast<std::ptrdiff_t>(next));
    samples.insert(samples.begin() + 1, runEnd);
}

// Points of the path from its start to its end whose chords stay within the deviation: the
// ends of a line, an arc divided by the angle whose sagitta is the deviation, any other curve
// halved until its chords are close enough (at most kMaxSamples points).
constexpr int kMaxSamples = 4096;
std::vector<ZkGePoint3d> samplePoints(const ZkGeCurve3d& path, double lower, double upper,
                                      double deviation) {
    std::vector<ZkGePoint3d> points;
    if (path.isKindOf(ZkGe::kLinearEnt3d)) {
        points = {path.evalPoint(lower), path.evalPoint(upper)};
        return points;
    }
    int n = 64;
    if (path.type() == ZkGe::kCircArc3d) {
        const double r = static_cast<const ZkGeCircArc3d&>(path).radius();
        const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - deviation / std::max(r, 1e-12)));
        n = step > 0.0 ? static_cast<int>(std::ceil(std::fabs(upper - lower) / step)) : kMaxSamples;
    } else {
        // Double the count until the middle of every chord lies within the deviation.
        for (n = 8; n < kMaxSamples; n *= 2) {
            bool close = true;
            for (int i = 0; i < n && close; ++i) {
                const double a = lower + (upper - lower) * i / n;
                const double b = lower + (upper - lower) * (i + 1) / n;
                const ZkGePoint3d pa = path.evalPoint(a), pb = path.evalPoint(b);
                const ZkGePoint3d mid = path.evalPoint(0.5 * (a + b));
                close = mid.distanceTo(pa + (pb - pa) * 0.5) <= deviation;
            }
            if (close) break;
        }
    }
    n = std::clamp(n, 1, kMaxSamples - 1);
    for (int i = 0; i <= n; ++i)
        points.push_back(path.evalPoint(lower + (upper - lower) * i / n));
    return points;
}

// The first face of the first shell of the first lump; null when there is none.
FACE* firstFace(const BODY* body) {
    FACE* face = nullptr;
    api_guarded([&] {
        LUMP* lump = body ? body->lump() : nullptr;
        SHELL* shell = lump ? lump->shell() : nullptr;
        face = shell ? shell->face() : nullptr;
    });
    return face;
}

// Covers a wire into a sheet (each face made double-sided).
outcome coverIntoSheet(BODY* wire) {
    ENTITY_LIST faces;
    outcome r = api_cover_wires(wire, nullptr, faces);
    if (r.ok()) r = api_cover_sheet(wire, nullptr, faces, false);
    return r;
}

// Skins closed sections into a solid. The sections run from the first to the last and are not
// joined back: a skin along a path closes with end faces, not into a ring. `smoothed` asks the
// kernel for its smoothed fit through the sections; without it the kernel's plain fit passes
// through them as they are laid. `align` lets the kernel match the sections' rings itself, which
// rings of different edge counts need; it picks each ring's start afresh, so rings built alike
// are skinned as they start, else the skin can twist between them.
outcome skinSections(const std::vector<BODY*>& sections, BODY*& skin, bool smoothed = true,
                     bool align = true) {
    skin_options options;
    options.align = align;
    options.perpendicular = smoothed;
    options.closed = false;
    options.solid = true;
    return api_skin_wires(static_cast<int>(sections.size()), sections.data(), skin, &options);
}

} // namespace

// --- edges and wires ---------------------------------------------------------------------------

ENTITY* ZelcorAcisBody::makeLineEdge(const ZkGePoint3d& p1, const ZkGePoint3d& p2, bool asWire) {
    ZelcorKernelCall call;
    EDGE* edge = nullptr;
    if (!api_mk_ed_line(p1, p2, edge).ok()) return nullptr;
    if (!asWire) return edge;
    BODY* wire = nullptr;
    if (!api_make_ewire(1, &edge, wire).ok()) return nullptr;
    return wire;
}

ENTITY* ZelcorAcisBody::makeEllipseEdge(const ZkGePoint3d& centre, const ZkGeVector3d& normal,
                                        const ZkGeVector3d& majorAxis, double radiusRatio,
                                        double startAngle, double endAngle, bool asWire) {
    if (!(normal.lengthSqrd() > 1e-20) || !(majorAxis.lengthSqrd() > 1e-20) ||
        !(std::fabs(startAngle - endAngle) > 1e-10) || !(radiusRatio > 1e-10))
        return nullptr;
    if (endAngle - startAngle > kTevFullTurn) endAngle = startAngle + kTevFullTurn;
    const ZkGeVector3d unitNormal = normal.normal();
    if (std::fabs(majorAxis.normal().dotProduct(unitNormal)) >= 1e-10) return nullptr;
    ZelcorKernelCall call;
    EDGE* edge = nullptr;
    if (!api_mk_ed_ellipse(centre, unitNormal, majorAxis, radiusRatio, startAngle, endAngle, edge)
             .ok())
        return nullptr;
    if (!asWire) return edge;
    BODY* wire = nullptr;
    if (!api_make_ewire(1, &edge, wire).ok()) return nullptr;
    return wire;
}

Zkad::ErrorStatus ZelcorAcisBody::makeProfileWire(BODY*& wire, const TevProfile* profile) {
    wire = nullptr;
    const TevProfileLoop* ring = profile ? profile->getLoop(0) : nullptr;
    if (!ring) return Zkad::eInvalidInput;
    std::vector<EDGE*> edges;
    for (size_t i = 0; i < ring->numCurves(); ++i) {
        const ZkGeCurve2d* c = ring->curveAt(i);
        ENTITY* edge = nullptr;
        if (c->type() == ZkGe::kLineSeg2d) {
            const auto* line = static_cast<const ZkGeLineSeg2d*>(c);
            edge = makeLineEdge(tevPoint3dFrom2d(line->startPoint()),
                                tevPoint3dFrom2d(line->endPoint()), false);
            // A side the kernel could not make would leave the ring open.
            if (!edge) {
                for (EDGE* made : edges)
                    deleteEntity(made);
                return Zkad::eKernelFailure;
            }
        } else if (c->type() == ZkGe::kCircArc2d) {
            ZkGeCircArc2d arc = *static_cast<const ZkGeCircArc2d*>(c);
            if (arc.isClockWise()) arc.reverseParam();
            edge = makeEllipseEdge(tevPoint3dFrom2d(arc.center()), ZkGeVector3d::kZAxis,
                                   tevVector3dFrom2d(arc.refVec().normal() * arc.radius()), 1.0,
                                   arc.startAng(), arc.endAng(), false);
        }
        // Curves of other kinds, and degenerate arcs, are left out of the wire.
        if (edge) edges.push_back(static_cast<EDGE*>(edge));
    }
    ZelcorKernelCall call;
    return outcomeToStatus(api_make_ewire(static_cast<int>(edges.size()), edges.data(), wire),
                           wire);
}

Zkad::ErrorStatus ZelcorAcisBody::placeProfileWire(BODY*& wire, const TevProfile* profile,
                                                   double rotationAngle, const ZkGeCurve3d* path,
                                                   const ZkGePoint3d& origin, double param) {
    wire = nullptr;
    if (!profile || !profile->getLoop(0) || !path) return Zkad::eInvalidInput;
    if (Zkad::ErrorStatus es = makeProfileWire(wire, profile); es != Zkad::eOk) return es;
    ZelcorKernelCall call;
    if (Zkad::ErrorStatus es = outcomeToStatus(api_body_to_2d(wire), wire); es != Zkad::eOk)
        return es;
    ZkGeVector3d tangent = path->firstDeriv(path->isKindOf(ZkGe::kLineSeg3d) ? 0.0 : param);
    tangent.normalize();
    const ZkGeMatrix3d frame = tevMatrixFromNormal(-tangent, origin);
    if (std::fabs(rotationAngle) > 1e-8) {
        const ZkGeMatrix3d turn = ZkGeMatrix3d::rotation(rotationAngle, ZkGeVector3d::kZAxis);
        if (Zkad::ErrorStatus es = applyMatrix(wire, turn); es != Zkad::eOk) return es;
    }
    return applyMatrix(wire, frame);
}

Zkad::ErrorStatus ZelcorAcisBody::makeProfileShape(TevProfile* profile, int kind, double width,
                                                   double height) {
    if (!profile) return Zkad::eNullObjectPointer;
    const double w = std::fabs(width), h = height;
    if (w <= 1e-8 || std::fabs(h) <= 1e-8 || w < h) return Zkad::eInvalidInput;
    TevProfileLoop ring;
    if (kind == 1 || std::fabs(w - h) <= 1e-8) {
        const double r = w / 2.0;
        const ZkGeVector2d refs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const ZkGeVector2d& ref : refs)
            ring.appendCurve(std::make_unique<ZkGeCircArc2d>(ZkGePoint2d::kOrigin, r, 0.0,
                                                             kTevQuarterTurn, ref.normal()));
    } else if (kind == 2) {
        const double b = h / 2.0;
        ZkGe::ErrorCondition error = ZkGe::kOk;
        ring.appendCurve(
            std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(-b, -b), ZkGePoint2d(w - 3 * b, -b)));
        auto right = std::make_unique<ZkGeCircArc2d>();
        right->set(ZkGePoint2d(w - 3 * b, -b), ZkGePoint2d(w - h, 0), ZkGePoint2d(w - 3 * b, b),
                   error);
        ring.appendCurve(std::move(right));
        ring.appendCurve(
            std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(w - 3 * b, b), ZkGePoint2d(-b, b)));
        auto left = std::make_unique<ZkGeCircArc2d>();
        left->set(ZkGePoint2d(-b, b), ZkGePoint2d(-h, 0), ZkGePoint2d(-b, -b), error);
        ring.appendCurve(std::move(left));
    } else {
        return Zkad::eNullObjectPointer;
    }
    if (ring.numCurves() != 4) return Zkad::eNullObjectPointer;
    return profile->addLoop(std::move(ring));
}

int ZelcorAcisBody::skinSectionCount(const ZkGeCurve3d* path, ZkDbDatabase* db) {
    if (!path) return 0;
    if (path->isKindOf(ZkGe::kLineSeg3d)) return 2;
    if (path->type() != ZkGe::kCircArc3d) return 16;
    const auto* arc = static_cast<const ZkGeCircArc3d*>(path);
    double chord = 1.0;
    int code = 0;
    if (db && tevDrawingUnitCode(db, code)) {
        switch (code) {
        case 24:
            chord = 0.1 * 25.4;
            break;
        case 23:
            chord = 0.01 * 25.4;
            break;
        case 2:
            chord = 0.001 * 25.4;
            break;
        case 30:
            chord = 1.0 / 12.0;
            break;
        case 31:
            chord = 1.0;
            break;
        default:
            chord = 1.0 * 25.4;
            break;
        }
    }
    const double x = std::min(std::fabs(1.0 - (chord / 2.0) / arc->radius()), 0.999999);
    const double step = std::acos(x);
    const double sweep = std::fabs(arc->endAng() - arc->startAng());
    if (!(sweep > 0.0 && sweep < kTevFullTurn)) return 3;
    const double count = std::trunc(sweep / step);
    const int n = static_cast<int>(std::min(count, 32.0));
    return n <= 2 ? 3 : n;
}

// --- profile bodies ----------------------------------------------------------------------------

Zkad::ErrorStatus ZelcorAcisBody::extrudeProfile(const ZkGeCurve3d* path, ZkGePoint3d origin,
                                                 const ZkGeVector3d& vector,
                                                 const TevProfile* profile, double rotationAngle) {
    BODY* sheet = nullptr;
    if (Zkad::ErrorStatus es = placeProfileWire(sheet, profile, rotationAngle, path, origin, 0.0);
        es != Zkad::eOk)
        return es;
    ZelcorKernelCall call;
    if (Zkad::ErrorStatus es = outcomeToStatus(coverIntoSheet(sheet), sheet); es != Zkad::eOk)
        return es;
    FACE* face = firstFace(sheet);
    if (!face) {
        deleteEntity(sheet);
        return Zkad::eInvalidInput;
    }
    if (Zkad::ErrorStatus es = outcomeToStatus(api_rsw_face_vec(face, 0, vector, nullptr), sheet);
        es != Zkad::eOk)
        return es;
    hold(sheet);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorAcisBody::revolveProfile(const ZkGeCurve3d* path, ZkGePoint3d origin,
                                                 ZkGePoint3d axisPoint,
                                                 const ZkGeVector3d& axisDirection,
                                                 double sweepAngle, const TevProfile* profile,
                                                 double rotationAngle) {
    BODY* wire = nullptr;
    if (Zkad::ErrorStatus es = placeProfileWire(wire, profile, rotationAngle, path, origin, 0.0);
        es != Zkad::eOk)
        return es;
    ZelcorKernelCall call;
    const outcome r =
        api_sw_wire_axis_sol(wire, axisPoint, axisDirection.normal(), sweepAngle, 0, 0.0, 2);
    if (Zkad::ErrorStatus es = outcomeToStatus(r, wire); es != Zkad::eOk) return es;
    api_clean_body(wire);
    hold(wire);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorAcisBody::createSkin(const ZkGeCurve3d* path, ZkGePoint3d startPoint,
                                             const TevProfile* startProfile, double startAngle,
                                             const TevProfile* endProfile, double endAngle) {
    if (!path) return Zkad::eInvalidInput;
    const NormalisedProfile start = normalised(startProfile);
    const NormalisedProfile end = normalised(endProfile);
    // Each profile stands across the path where it is laid: the start one square to the path's
    // tangent at the start of its interval, which need not be parameter 0 (a reversed arc's runs
    // from its old end angle).
    const ZkGeInterval interval = pathInterval(*path);
    BODY* first = nullptr;
    if (Zkad::ErrorStatus es = placeProfileWire(first, start.use(startProfile), startAngle, path,
                                                startPoint, interval.lowerBound());
        es != Zkad::eOk)
        return es;
    const double u = interval.upperBound();
    BODY* second = nullptr;
    if (Zkad::ErrorStatus es =
            placeProfileWire(second, end.use(endProfile), endAngle, path, path->evalPoint(u), u);
        es != Zkad::eOk) {
        deleteEntity(first);
        return es;
    }
    ZelcorKernelCall call;
    // The kernel's "merge_wirecoedges" option is left as it is: the facade's skins keep the
    // sections' edges apart already.
    BODY* skin = nullptr;
    const outcome r = skinSections({first, second}, skin);
    deleteEntity(first);
    deleteEntity(second);
    if (Zkad::ErrorStatus es = outcomeToStatus(r, skin); es != Zkad::eOk) return es;
    api_clean_body(skin);
    hold(skin);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorAcisBody::sweepProfileAlongPath(
    const ZkGeCurve3d* path, ZkGePoint3d origin, ZkGePoint3d axisRoot,
    const ZkGeVector3d& axisVector, double sweepAngle, const TevProfile* startProfile,
    double startAngle, const TevProfile* endProfile, double endAngle) {
    if (!path || !startProfile || !endProfile) return Zkad::eInvalidInput;
    const double equalPoint = ZkGeContext::gTol.equalPoint();
    const double w1 = startProfile->width(), h1 = startProfile->height();
    const double w2 = endProfile->width(), h2 = endProfile->height();
    const double dW = w2 - w1, dH = h2 - h1;
    const ZkGeInterval interval = pathInterval(*path);
    const double length = path->length(interval.lowerBound(), interval.upperBound(), equalPoint);

    std::unique_ptr<TevProfile> squared;
    const TevProfile* placed = startProfile;
    if (std::fabs(dW - dH) > equalPoint && h1 < w1) {
        squared = startProfile->copy();
        if (squared->resize(w1, w1) == Zkad::eOk) placed = squared.get();
    }
    BODY* wire = nullptr;
    if (Zkad::ErrorStatus es = placeProfileWire(wire, placed, startAngle, path, origin, 0.0);
        es != Zkad::eOk)
        return es;
    sweep_options options;
    options.set_sweep_angle(sweepAngle);
    if (std::fabs(dW) > equalPoint && length > equalPoint) options.set_end_draft_dist(dW * 0.5);
    if (std::fabs(endAngle - startAngle) > 1e-8) options.set_twist_angle(endAngle - startAngle);
    ZelcorKernelCall call;
    BODY* unused = nullptr;
    const outcome r = api_sweep_with_options(wire, axisRoot, axisVector, &options, unused);
    if (Zkad::ErrorStatus es = outcomeToStatus(r, wire); es != Zkad::eOk) return es;
    api_clean_body(wire);
    hold(wire);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorAcisBody::createSkinAlongPath(const ZkGeCurve3d* path,
                                                      const TevProfile* startProfile,
                                                      double startAngle,
                                                      const TevProfile* endProfile, double endAngle,
                                                      ZkDbDatabase* db) {
    if (!path || !startProfile || !endProfile) return Zkad::eInvalidInput;
    const ZkGeInterval interval = pathInterval(*path);
    const double lower = interval.lowerBound(), upper = interval.upperBound();
    const ZkGePoint3d startPoint = path->evalPoint(lower), endPoint = path->evalPoint(upper);
    if (zkgeSamePoint(startPoint, endPoint)) return Zkad::eInvalidInput;
    int n = skinSectionCount(path, db);
    // The fit between sections follows the arc closely only while they stand at most an eighth
    // of a half turn apart; a small radius against the drawing's chord would leave them far
    // sparser (three sections round a half turn), and the skin well short of the swept volume.
    if (path->type() == ZkGe::kCircArc3d)
        n = std::max(n,
                     static_cast<int>(std::ceil(std::fabs(upper - lower) / (kTevHalfTurn / 8))) + 1);

    const NormalisedProfile start = normalised(startProfile);
    const NormalisedProfile end = normalised(endProfile);
    std::vector<BODY*> sections(n, nullptr);
    auto dropSections = [&] {
        for (BODY*& s : sections) {
            deleteEntity(s);
            s = nullptr;
        }
    };
    // Round an arc every section is laid as the first and turned with the arc about its axis, so
    // that each keeps the first one's bearing to the arc's plane: a frame taken afresh from each
    // section's tangent turns against the arc wherever the arc is not square to Z, and jumps where
    // the tangent passes near Z, and the skin then twists through its sections.
    const auto* arc = path->type() == ZkGe::kCircArc3d ? static_cast<const ZkGeCircArc3d*>(path)
                                                       : nullptr;
    auto place = [&](BODY*& wire, const TevProfile* profile, double angle, const ZkGePoint3d& at,
                     double param) {
        if (!arc) return placeProfileWire(wire, profile, angle, path, at, param);
        if (Zkad::ErrorStatus es = placeProfileWire(wire, profile, angle, path, startPoint, lower);
            es != Zkad::eOk)
            return es;
        return applyMatrix(wire, ZkGeMatrix3d::rotation(param - lower, arc->normal(),
                                                        arc->center()));
    };
    if (place(sections[0], start.use(startProfile), startAngle, startPoint, lower) != Zkad::eOk ||
        place(sections[n - 1], end.use(endProfile), endAngle, endPoint, upper) != Zkad::eOk) {
        dropSections();
        return Zkad::eInvalidInput;
    }
    const double w1 = startProfile->width(), h1 = startProfile->height();
    const double w2 = endProfile->width(), h2 = endProfile->height();
    const double dW = w2 - w1, dH = h2 - h1;
    const double widthStep = std::fabs(dW) > 1e-7 ? dW / n : 0.0;
    const double heightStep = std::fabs(dH) > 1e-7 ? dH / n : 0.0;
    const double paramStep = (upper - lower) / n;
    // Sections whose rings have as many edges as each other start alike: all are laid out by
    // the same construction.
    const TevProfileLoop* firstRing = start.use(startProfile)->getLoop(0);
    const TevProfileLoop* lastRing = end.use(endProfile)->getLoop(0);
    const size_t edges = firstRing ? firstRing->numCurves() : 0;
    bool alike = lastRing && lastRing->numCurves() == edges;
    double param = lower;
    for (int i = 1; i <= n - 2; ++i) {
        param += paramStep;
        const ZkGePoint3d at = path->evalPoint(param);
        const double w = w1 + i * widthStep, h = h1 + i * heightStep;
        auto section = std::make_unique<TevProfile>();
        Zkad::ErrorStatus shaped = Zkad::eInvalidInput;
        if (start.kind == 1)
            shaped = (h1 < h2 && h > h2) ? makeProfileShape(section.get(), 2, w, h2)
                                         : makeProfileShape(section.get(), 1, w, h);
        else if (start.kind == 2)
            shaped = makeProfileShape(section.get(), 2, w, h);
        if (shaped != Zkad::eOk) {
            section = start.use(startProfile)->copy();
            section->resize(w, h);
        }
        alike = alike && section->getLoop(0) && section->getLoop(0)->numCurves() == edges;
        if (place(sections[i], section.get(), startAngle, at, param) !=
            Zkad::eOk) {
            dropSections();
            return Zkad::eInvalidInput;
        }
    }
    ZelcorKernelCall call;
    BODY* skin = nullptr;
    // Round an arc the skin takes the plain fit through its sections: the kernel's smoothed fit
    // through sections laid round an arc leaves a null face or edge in the skin it hands to its
    // regularity pass, which then takes the process down instead of failing (a rectangle
    // 92.36 x 46.18 growing to 118.61 x 59.31 round a quarter of an arc of radius 1000 about
    // (7000473.5, 0, -5770737.79)), and about the origin it can work for minutes on one skin.
    const bool smoothed = path->type() != ZkGe::kCircArc3d;
    const outcome r = skinSections(sections, skin, smoothed, !alike);
    dropSections();
    if (Zkad::ErrorStatus es = outcomeToStatus(r, skin); es != Zkad::eOk) return es;
    api_clean_body(skin);
    hold(skin);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorAcisBody::sweepCoveredProfile(const ZkGeCurve3d* path,
                                                      const TevProfile* profile, ZkDbDatabase* db) {
    if (!path || !profile) return Zkad::eInvalidInput;
    const ZkGeInterval interval = pathInterval(*path);
    const double lower = interval.lowerBound(), upper = interval.upperBound();
    const ZkGePoint3d startPoint = path->evalPoint(lower), endPoint = path->evalPoint(upper);
    if (zkgeSamePoint(startPoint, endPoint)) return Zkad::eInvalidInput;
    std::vector<ZkGePoint3d> samples = samplePoints(*path, lower, upper, tevFacetDeviation(db));
    const double size = std::max(profile->width(), profile->height());
    ZkGeVector3d endAlong;
    const bool endRun = endAlongFitTangent(*path, size, samples, endAlong);
    startAlongTangent(*path, lower, size, endRun, endAlong, samples);
    BODY* sheet = nullptr;
    // Laid square to the path's tangent at its start, the start of its interval.
    if (placeProfileWire(sheet, profile, 0.0, path, startPoint, lower) != Zkad::eOk)
        return Zkad::eInvalidInput;
    ZelcorKernelCall call;
    if (Zkad::ErrorStatus es = outcomeToStatus(coverIntoSheet(sheet), sheet); es != Zkad::eOk)
        return es;
    BODY* pathWire = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(samples.size()), samples.data(), pathWire).ok()) {
        deleteEntity(sheet);
        return outcomeToStatus(outcome(SK_KERNEL_FAILURE), pathWire);
    }
    FACE* face = firstFace(sheet);
    if (!face) {
        deleteEntity(sheet);
        deleteEntity(pathWire);
        return Zkad::eInvalidInput;
    }
    const outcome r = api_sw_face_wire(face, 0, pathWire, 0.0, 2);
    deleteEntity(pathWire);
    if (Zkad::ErrorStatus es = outcomeToStatus(r, sheet); es != Zkad::eOk) return es;
    // Open ends, if the sweep left any, are closed; a closed solid has none to cover.
    coverIntoSheet(sheet);
    api_clean_body(sheet);
    hold(sheet);
    return Zkad::eOk;
}

// --- end cuts ----------------------------------------------------------------------------------

namespace {

// How far the profile reaches from its origin (the point it is placed at): a circle of that
// radius holds it however it is turned about the path.
double profileReach(const TevProfile& profile) {
    ZkGePoint2d lo, hi;
    if (!profile.getExtents(lo, hi)) return 0.0;
    return std::hypot(std::max(std::fabs(lo.x), std::fabs(hi.x)),
                      std::max(std::fabs(lo.y), std::fabs(hi.y)));
}

std::unique_ptr<TevProfile> circleProfile(double radius) {
    auto circle = std::make_unique<TevProfile>();
    if (circle->makeCircle(radius) != Zkad::eOk) return nullptr;
    return circle;
}

} // namespace

// The cutter of an arc's end: what lies beyond the cut plane through the point P (normal n,
// pointing away from the part kept) up to the arc's cut end. A half-space would also take
// what the arc brings back round behind the plane, so the cutter follows the arc: a ring piece
// holding the profile, revolved about the arc's axis from a little past P to a little past the
// cut end, and, for a plane slanted to the arc, a disc-shaped slab on the plane's far side
// that takes the wedge between the plane and the ring piece's start. `nothing` is set when no
// part of the body lies beyond the plane.
Zkad::ErrorStatus ZelcorAcisBody::buildArcEndCutter(const ZkGeCircArc3d& arc,
                                                    const TevProfile& profile,
                                                    const ZkGeVector3d& n, const ZkGePoint3d& at,
                                                    bool atEnd, bool& nothing) {
    nothing = false;
    const double p = arc.paramOf(at);
    ZkGeVector3d tangent = arc.firstDeriv(p);
    tangent.normalize();
    // Away from the part kept: towards the end for an end cut, towards the start otherwise.
    const ZkGeVector3d away = atEnd ? tangent : -tangent;
    const double cosine = away.dotProduct(n);
    // A zero or broken normal names no plane: nothing lies beyond it.
    if (!(cosine > 0.0)) {
        nothing = true;
        return Zkad::eOk;
    }
    const double reach = profileReach(profile);
    const double radius = arc.radius();
    if (!(reach > 0.0) || reach >= radius) return Zkad::eInvalidInput;
    const double slant = std::sqrt(std::max(0.0, 1.0 - cosine * cosine)) / cosine; // tan
    const bool slanted = slant > 1e-9;
    // The rest of the arc beyond P, and how far the ring piece starts past P: on the arc's
    // inner side the slanted plane runs at most reach * slant past P's cross-section.
    const double rest = atEnd ? arc.endAng() - p : p - arc.startAng();
    const double lead = slanted ? reach * slant / (radius - reach) : 0.0;
    // Past the cut end by a little, so that the cutter's end does not lie on the body's end
    // face, but never round into the part kept.
    const double past = std::min(0.1, (kTevFullTurn - (arc.endAng() - arc.startAng())) / 2.0);
    const double turn = rest + past - lead;
    if (!slanted && rest <= 1e-9) {
        nothing = true;
        return Zkad::eOk;
    }
    const double ring = std::min(1.25 * reach, (reach + radius) / 2.0);
    if (turn > 1e-9) {
        const ZkGeVector3d axis = atEnd ? arc.normal() : -arc.normal();
        const ZkGePoint3d from = arc.evalPoint(atEnd ? p + lead : p - lead);
        ZkGeVector3d along = arc.firstDeriv(atEnd ? p + lead : p - lead);
        along.normalize();
        const ZkGeLineSeg3d placement(from, from + along);
        const std::unique_ptr<TevProfile> section = circleProfile(ring);
        if (!section) return Zkad::eInvalidInput;
        Zkad::ErrorStatus es =
            revolveProfile(&placement, from, arc.center(), axis, turn, section.get(), 0.0);
        if (es != Zkad::eOk) return es;
    }
    if (!slanted) return Zkad::eOk;
    // The slab: as thick as the ring piece's start lies past the plane on the arc's outer side,
    // and as wide as the body's cut through the plane.
    const double depth = 1.25 * (reach + (radius + reach) * lead);
    const std::unique_ptr<TevProfile> disc = circleProfile(1.25 * reach / cosine + depth);
    if (!disc) return Zkad::eInvalidInput;
    const ZkGeVector3d thickness = n * depth;
    const ZkGeLineSeg3d out(at, at + thickness);
    ZelcorAcisBody slab;
    Zkad::ErrorStatus es = slab.extrudeProfile(&out, at, thickness, disc.get(), 0.0);
    if (es != Zkad::eOk) return es;
    if (!body_) {
        hold(slab.body_);
        slab.body_ = nullptr;
        return Zkad::eOk;
    }
    return unite(&slab);
}

Zkad::ErrorStatus ZelcorAcisBody::cutEndAtCurvePoint(const ZkGeCurve3d* path,
                                                     const TevProfile* profile,
                                                     ZkGeVector3d cutNormal, ZkGePoint3d cutPoint,
                                                     bool atEnd) {
    if (!body_) return Zkad::eNullObjectPointer;
    if (!path) return Zkad::eInvalidInput;
    const ZkGeInterval interval = pathInterval(*path);
    const double u = atEnd ? interval.upperBound() : interval.lowerBound();
    // d points from the cut end into the part kept, along the path for every kind of curve (an
    // arc's parameter runs from its start to its end as a line's does).
    ZkGeVector3d tangent = path->firstDeriv(u);
    tangent.normalize();
    const ZkGeVector3d d = atEnd ? -tangent : tangent;

    ZelcorAcisBody cutter;
    Zkad::ErrorStatus built = Zkad::eNullObjectPointer;
    if (path->isKindOf(ZkGe::kLineSeg3d)) {
        if (d.dotProduct(cutNormal) >= 0.0) return Zkad::eOk;
        TevProfile square;
        square.addLoop(TevProfileLoop::fromPoints({{0, 0}, {1e7, 0}, {1e7, 1e7}, {0, 1e7}}));
        square.move(ZkGeVector2d(-5e6, -5e6));
        const ZkGeVector3d reach = cutNormal * 100000.0;
        const ZkGeLineSeg3d along(cutPoint, cutPoint + reach);
        built = cutter.extrudeProfile(&along, cutPoint, reach, &square, 0.0);
    } else if (path->type() == ZkGe::kCircArc3d && profile) {
        // An arc turns away from its end tangent: whether anything lies beyond the plane is
        // asked at the cut point.
        bool nothing = false;
        built = cutter.buildArcEndCutter(*static_cast<const ZkGeCircArc3d*>(path), *profile,
                                         cutNormal.normal(), cutPoint, atEnd, nothing);
        if (nothing) return Zkad::eOk;
    } else if (d.dotProduct(cutNormal) >= 0.0) {
        return Zkad::eOk;
    }
    if (built != Zkad::eOk || !cutter.body_) return Zkad::eNullObjectPointer;
    ZelcorKernelCall call;
    if (api_subtract(cutter.body_, body_).ok()) {
        cutter.body_ = nullptr;
        return Zkad::eOk;
    }
    deleteBody();
    return Zkad::eKernelFailure;
}

Zkad::ErrorStatus ZelcorAcisBody::cutEndAtCurveEnd(const ZkGeCurve3d* path,
                                                   const TevProfile* profile,
                                                   ZkGeVector3d cutNormal, bool atEnd) {
    if (!path) return Zkad::eInvalidInput;
    const ZkGeInterval interval = pathInterval(*path);
    const ZkGePoint3d point =
        path->evalPoint(atEnd ? interval.upperBound() : interval.lowerBound());
    return cutEndAtCurvePoint(path, profile, cutNormal, point, atEnd);
}
