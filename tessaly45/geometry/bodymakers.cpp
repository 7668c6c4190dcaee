#include "tessaly45/geometry/bodymakers.h"

#include "solidkernel/api.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/acisbody.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/profile.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/finite.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kFullTurn = 6.283185307179586;
constexpr double kQuarterTurn = kFullTurn / 4;
constexpr double kHalfTurn = kFullTurn / 2;
// Arcs whose sweep reaches a full turn count as closed paths for the section count.
constexpr double kSweepLimit = kFullTurn;

ZkGePoint3d lift(const ZkGePoint2d& p) {
    return ZkGePoint3d(p.x, p.y, 0.0);
}

// Deletes the wires of a list whatever became of them.
void deleteAll(std::vector<BODY*>& bodies) {
    for (BODY* b : bodies)
        api_del_entity(b);
    bodies.clear();
}

// Applies a host matrix to a body: 3 when the matrix is no uniform-scale rigid motion, 337 when
// the kernel fails.
Zkad::ErrorStatus applyMatrix(BODY* body, const ZkGeMatrix3d& matrix) {
    transf t;
    if (tevbMatrixToKernelTransform(matrix, t) != Zkad::eOk) return Zkad::eInvalidInput;
    if (!api_apply_transf(body, t).ok()) return Zkad::eKernelFailure;
    if (!api_change_body_trans(body, nullptr, false).ok()) return Zkad::eKernelFailure;
    return Zkad::eOk;
}

// The two extents corners of a profile as width and height.
void profileSize(const TevProfile* profile, double& width, double& height) {
    ZkGePoint2d lo, hi;
    width = height = 0.0;
    if (!profile || !profile->getExtents(lo, hi)) return;
    width = hi.x - lo.x;
    height = hi.y - lo.y;
}

// The path's parameter interval with its end points.
void pathEnds(const ZkGeCurve3d& path, ZkGeInterval& range, ZkGePoint3d& start, ZkGePoint3d& end) {
    range = ZkGeInterval(1e-12);
    path.getInterval(range);
    start = path.evalPoint(range.lowerBound());
    end = path.evalPoint(range.upperBound());
}

// Offers the profile to the circular normalisation; the normalised copy stands in for it when
// there is one.
TevProfile* normalised(TevProfile* profile, std::unique_ptr<TevProfile>& holder, int& kind) {
    kind = -1;
    holder = std::make_unique<TevProfile>();
    if (tevbSplitProfileForSkin(profile, holder.get(), kind) == Zkad::eOk && kind != -1)
        return holder.get();
    kind = -1;
    return profile;
}

// The middle of a profile's extents as it is laid, turned by the rotation about its origin.
bool laidMiddle(const TevProfile& profile, double rotation, ZkGePoint2d& middle) {
    std::unique_ptr<TevProfile> turned = profile.copy();
    if (!turned || (std::fabs(rotation) > 1e-8 && turned->rotate(rotation) != Zkad::eOk))
        return false;
    ZkGePoint2d lo, hi;
    if (!turned->getExtents(lo, hi)) return false;
    middle = ZkGePoint2d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    return true;
}

} // namespace

// --- wires, faces and sheets -------------------------------------------------------------------

ENTITY* tevbMakeArcEdge(const ZkGePoint3d& centre, const ZkGeVector3d& normal,
                        const ZkGeVector3d& majorAxis, double radiusRatio, double startParam,
                        double endParam, bool makeWire) {
    if (normal.lengthSqrd() <= 1e-20 || majorAxis.lengthSqrd() <= 1e-20) return nullptr;
    if (std::fabs(endParam - startParam) <= 1e-10 || radiusRatio <= 1e-10) return nullptr;
    endParam = std::min(endParam, startParam + kFullTurn);
    if (std::fabs(normal.normal().dotProduct(majorAxis.normal())) >= 1e-10) return nullptr;
    EDGE* edge = nullptr;
    if (!api_mk_ed_ellipse(centre, normal, majorAxis, radiusRatio, startParam, endParam, edge).ok())
        return nullptr;
    if (!makeWire) return edge;
    BODY* wire = nullptr;
    if (!api_make_ewire(1, &edge, wire).ok()) return nullptr;
    return wire;
}

Zkad::ErrorStatus tevbMakeClosedPolylineWire(BODY*& wire, const std::vector<ZkGePoint3d>& points) {
    wire = nullptr;
    if (points.empty()) return Zkad::eInvalidInput;
    std::vector<ZkGePoint3d> closed = points;
    if (!zkgeSamePoint(closed.back(), closed.front())) closed.push_back(closed.front());
    BODY* built = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(closed.size()), closed.data(), built).ok())
        return Zkad::eKernelFailure;
    wire = built;
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbMakeFaceFromPolygon(BODY*& face, const std::vector<ZkGePoint3d>& points) {
    face = nullptr;
    BODY* built = nullptr;
    outcome result =
        api_build_wire(nullptr, true, static_cast<int>(points.size()), points.data(), built);
    if (result.ok()) result = api_check_wire_self_inters(built);
    ENTITY_LIST faces;
    if (result.ok()) result = api_cover_wires(built, nullptr, faces);
    if (result.ok()) result = api_body_to_2d(built);
    Zkad::ErrorStatus es = tevbKernelOutcomeToStatus(result, &built);
    if (es != Zkad::eOk) return es;
    face = built;
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbMakePlanarSheet(BODY*& sheet, const std::vector<ZkGePoint3d>& points,
                                      ZkGePlane* fitOut) {
    sheet = nullptr;
    BODY* built = nullptr;
    Zkad::ErrorStatus es = tevbMakeClosedPolylineWire(built, points);
    if (es != Zkad::eOk) return es;
    ZkGePlane fit;
    es = tevbPlaneOfPoints(points, fit);
    if (es != Zkad::eOk) {
        api_del_entity(built);
        return es;
    }
    if (fitOut) *fitOut = fit;
    const plane surface{fit.pointOnPlane(), fit.normal()};
    ENTITY_LIST faces;
    outcome result = api_cover_wires(built, &surface, faces);
    if (result.ok()) result = api_cover_sheet(built, &surface, faces, false);
    es = tevbKernelOutcomeToStatus(result, &built);
    if (es != Zkad::eOk) return es;
    sheet = built;
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCoverWires(BODY* body, bool ignoreFailure) {
    if (!body) return Zkad::eInvalidInput;
    ENTITY_LIST faces;
    if (api_cover_wires(body, nullptr, faces).ok() || ignoreFailure) return Zkad::eOk;
    return Zkad::eKernelFailure;
}

Zkad::ErrorStatus tevbPlaneOfPoints(const std::vector<ZkGePoint3d>& points, ZkGePlane& plane) {
    const size_t n = points.size();
    if (n < 3) return Zkad::eInvalidInput;
    ZkGeVector3d normal;
    ZkGeVector3d sum;
    for (size_t i = 0; i < n; ++i) {
        const ZkGePoint3d& p = points[i];
        const ZkGePoint3d& q = points[(i + 1) % n];
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
        sum += p.asVector();
    }
    if (normal.isZeroLength()) return Zkad::eInvalidInput;
    plane.set(ZkGePoint3d::kOrigin + sum / static_cast<double>(n), normal);
    return Zkad::eOk;
}

// --- profiles ----------------------------------------------------------------------------------

namespace {

// An elliptical edge of a ring (an oval profile), counter-clockwise about +Z as the ring's
// circular arcs are made, with the longer axis as its major axis; null for an ellipse without
// size.
EDGE* ellipseEdge(const ZkGeEllipArc2d& e) {
    ZkGeVector2d major = e.majorAxis(), minor = e.minorAxis();
    double a = e.majorRadius(), b = e.minorRadius();
    double from = e.startAng(), to = e.endAng();
    if (e.isClockWise()) {
        // p(t) = c + a cos t M + b sin t N is p(-t) about -N.
        minor = -minor;
        const double was = from;
        from = -to;
        to = -was;
    }
    if (b > a) {
        // The minor axis leads: major' = N, minor' = -M, and the parameter a quarter less.
        const ZkGeVector2d m = major;
        major = minor;
        minor = -m;
        std::swap(a, b);
        from -= kQuarterTurn;
        to -= kQuarterTurn;
    }
    if (!(a > 0.0) || !(b > 0.0)) return nullptr;
    return static_cast<EDGE*>(tevbMakeArcEdge(lift(e.center()), ZkGeVector3d::kZAxis,
                                              ZkGeVector3d(major.x * a, major.y * a, 0.0), b / a,
                                              from, to, false));
}

} // namespace

Zkad::ErrorStatus tevbMakeRingWire(BODY*& wire, TevProfile* profile) {
    wire = nullptr;
    const TevProfileLoop* ring = profile ? profile->getLoop(0) : nullptr;
    if (!ring) return Zkad::eInvalidInput;
    std::vector<EDGE*> edges;
    for (size_t i = 0; i < ring->numCurves(); ++i) {
        const ZkGeCurve2d* c = ring->curveAt(i);
        if (!c) continue;
        EDGE* edge = nullptr;
        if (c->type() == ZkGe::kLineSeg2d) {
            const auto* line = static_cast<const ZkGeLineSeg2d*>(c);
            api_mk_ed_line(lift(line->startPoint()), lift(line->endPoint()), edge);
        } else if (c->type() == ZkGe::kCircArc2d) {
            ZkGeCircArc2d arc = *static_cast<const ZkGeCircArc2d*>(c);
            if (arc.isClockWise()) arc.reverseParam();
            const ZkGeVector2d ref = arc.refVec().normal() * arc.radius();
            ENTITY* made = tevbMakeArcEdge(lift(arc.center()), ZkGeVector3d::kZAxis,
                                           ZkGeVector3d(ref.x, ref.y, 0.0), 1.0, arc.startAng(),
                                           arc.endAng(), false);
            edge = static_cast<EDGE*>(made);
        } else if (c->type() == ZkGe::kEllipArc2d) {
            edge = ellipseEdge(*static_cast<const ZkGeEllipArc2d*>(c));
        }
        // Other curve kinds cannot become kernel edges here; the ring then stays open and
        // the wire is refused below.
        if (edge) edges.push_back(edge);
    }
    BODY* built = nullptr;
    if (edges.empty() || !api_make_ewire(static_cast<int>(edges.size()), edges.data(), built).ok())
        return Zkad::eKernelFailure;
    wire = built;
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbPlaceProfileWire(BODY*& wire, TevProfile* profile, double rotation,
                                       const ZkGeCurve3d& path, const ZkGePoint3d& point,
                                       double param) {
    wire = nullptr;
    BODY* built = nullptr;
    Zkad::ErrorStatus es = tevbMakeRingWire(built, profile);
    if (es != Zkad::eOk) return es;
    if (tevbKernelOutcomeToStatus(api_body_to_2d(built), &built) != Zkad::eOk)
        return Zkad::eKernelFailure;

    ZkGeVector3d tangent;
    if (path.type() == ZkGe::kLineSeg3d) {
        tangent = path.firstDeriv(0.0);
    } else {
        std::vector<ZkGeVector3d> derivs;
        path.evalPoint(param, 2, derivs);
        if (!derivs.empty()) tangent = derivs[0];
    }
    tangent.normalize();
    const ZkGeVector3d normal = -tangent;
    const ZkGeVector3d x = normal.perpVector();
    ZkGeMatrix3d placement;
    placement.setCoordSystem(point, x, normal.crossProduct(x), normal);

    if (std::fabs(rotation) > 1e-8) {
        es = applyMatrix(built, ZkGeMatrix3d::rotation(rotation, ZkGeVector3d::kZAxis));
        if (es != Zkad::eOk) {
            api_del_entity(built);
            return es;
        }
    }
    es = applyMatrix(built, placement);
    if (es != Zkad::eOk) {
        api_del_entity(built);
        return es;
    }
    wire = built;
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbMakeRoundOrOvalProfile(TevProfile& profile, int kind, double a, double b) {
    if (!zkgeAllUsable(a, b) || std::fabs(a) <= 1e-8 || std::fabs(b) <= 1e-8 || a < b)
        return Zkad::eInvalidInput;
    if (std::fabs(b - a) <= 1e-8) kind = 1;
    TevProfileLoop ring;
    if (kind == 1) {
        const ZkGeVector2d starts[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const ZkGeVector2d& ref : starts)
            ring.appendCurve(std::make_unique<ZkGeCircArc2d>(ZkGePoint2d::kOrigin, a / 2, 0.0,
                                                             kQuarterTurn, ref.normal()));
    } else if (kind == 2) {
        const double r = b / 2, s = a - b;
        auto arc = [](const ZkGePoint2d& p, const ZkGePoint2d& q, const ZkGePoint2d& t) {
            auto c = std::make_unique<ZkGeCircArc2d>();
            ZkGe::ErrorCondition err = ZkGe::kOk;
            c->set(p, q, t, err);
            return c;
        };
        ring.appendCurve(
            std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(-r, -r), ZkGePoint2d(s - r, -r)));
        ring.appendCurve(arc({s - r, -r}, {s, 0}, {s - r, r}));
        ring.appendCurve(
            std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(s - r, r), ZkGePoint2d(-r, r)));
        ring.appendCurve(arc({-r, r}, {-2 * r, 0}, {-r, -r}));
    } else {
        return Zkad::eNullObjectPointer;
    }
    if (ring.numCurves() != 4) return Zkad::eNullObjectPointer;
    return profile.addLoop(std::move(ring));
}

Zkad::ErrorStatus tevbSplitProfileForSkin(TevProfile* profile, TevProfile* newProfile, int& kind) {
    const TevProfileLoop* ring = profile ? profile->getLoop(0) : nullptr;
    if (!ring || !newProfile) return Zkad::eInvalidInput;
    // A line shorter than this makes the ring nearly circular; the ring is then rebuilt as a
    // circle shifted along +X by that line's length.
    constexpr double kShortLine = 0.0001;
    size_t lineCount = 0, arcCount = 0;
    bool shortLine = false;
    double shortLength = 0.0;
    const ZkGeCircArc2d* firstArc = nullptr;
    for (size_t i = 0; i < ring->numCurves(); ++i) {
        const ZkGeCurve2d* c = ring->curveAt(i);
        if (!c) continue;
        if (c->type() == ZkGe::kLineSeg2d) {
            ++lineCount;
            const double length = static_cast<const ZkGeLineSeg2d*>(c)->length();
            if (length < kShortLine) {
                shortLine = true;
                shortLength = length;
            }
        } else if (c->type() == ZkGe::kCircArc2d) {
            ++arcCount;
            if (i == 0) firstArc = static_cast<const ZkGeCircArc2d*>(c);
        }
    }
    kind = -1;
    if ((arcCount == 1 || arcCount == 2) && lineCount == 0) {
        kind = 1;
    } else if (firstArc && arcCount == 2 && lineCount == 2) {
        const ZkGeVector2d& ref = firstArc->refVec();
        if (shortLine)
            kind = 1;
        else if (ref.isCodirectionalTo(ZkGeVector2d::kYAxis) ||
                 ref.isCodirectionalTo(-ZkGeVector2d::kXAxis))
            kind = 2;
    } else if (lineCount == 4 && arcCount == 0) {
        kind = 0;
    }
    if (kind == -1) return Zkad::eOk;

    // An arc about the centre with the radius, counter-clockwise from the reference direction
    // through the sweep.
    auto rebuiltArc = [](const ZkGeCircArc2d& arc, const ZkGePoint2d& centre, double sweep,
                         const ZkGeVector2d& ref) {
        return std::make_unique<ZkGeCircArc2d>(centre, arc.radius(), 0.0, sweep, ref.normal());
    };
    TevProfileLoop rebuilt;
    if (kind == 1) {
        if (!firstArc) return Zkad::eOk;
        const ZkGePoint2d centre = firstArc->center() + ZkGeVector2d(shortLength, 0.0);
        const ZkGeVector2d starts[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const ZkGeVector2d& ref : starts)
            rebuilt.appendCurve(rebuiltArc(*firstArc, centre, kQuarterTurn, ref));
        if (rebuilt.numCurves() != 4) return Zkad::eNullObjectPointer;
    } else if (kind == 2) {
        const size_t n = ring->numCurves();
        const bool facesUp = firstArc->refVec().isCodirectionalTo(ZkGeVector2d::kYAxis);
        // Facing +Y the ring is rebuilt from its second edge, so that it starts with a line; the
        // second arc becomes the half turn from -Y, the first one, last, the half turn from +Y.
        bool secondArc = true;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = facesUp ? (k + 1) % n : k;
            const ZkGeCurve2d* c = ring->curveAt(i);
            if (c->type() != ZkGe::kCircArc2d) {
                rebuilt.appendCurve(c->copy());
                continue;
            }
            const auto& arc = static_cast<const ZkGeCircArc2d&>(*c);
            ZkGeVector2d ref = arc.refVec();
            if (facesUp) {
                ref = secondArc ? ZkGeVector2d(0, -1) : ZkGeVector2d(0, 1);
                secondArc = false;
            }
            rebuilt.appendCurve(rebuiltArc(arc, arc.center(), kHalfTurn, ref));
        }
        if (rebuilt.numCurves() < 4) return Zkad::eNullObjectPointer;
    } else {
        for (size_t i = 0; i < ring->numCurves(); ++i)
            rebuilt.appendCurve(ring->curveAt(i)->copy());
        if (rebuilt.numCurves() != 4) return Zkad::eNullObjectPointer;
    }
    return newProfile->addLoop(std::move(rebuilt));
}

double tevbSkinChordTolerance(ZkDbDatabase* db) {
    int code = 31;
    if (!db || !tevDrawingUnitCode(db, code)) return 1.0;
    const double factor = tevbUnitToleranceFactor(db);
    return code == 30 || code == 31 ? factor : factor * 25.4;
}

double tevbCoveredSweepTolerance(ZkDbDatabase* db, double across) {
    double tolerance = tevbSkinChordTolerance(db);
    if (across > 0.0 && std::isfinite(across))
        tolerance = std::min(tolerance, across * kCoveredSweepToleranceShare);
    return std::max(tolerance, 1e-6);
}

int tevbSkinSectionCount(const ZkGeCurve3d& path, double chordTolerance) {
    int n = 16;
    const bool arc = path.type() == ZkGe::kCircArc3d;
    if (arc) {
        const auto& circle = static_cast<const ZkGeCircArc3d&>(path);
        const double r = circle.radius();
        const double step =
            std::acos(std::min(std::fabs(1.0 - (chordTolerance * 0.5) / r), 0.999999));
        const double sweep = std::fabs(circle.endAng() - circle.startAng());
        if (sweep > 0.0 && sweep < kSweepLimit) n = static_cast<int>(sweep / step);
    } else if (path.type() == ZkGe::kLineSeg3d) {
        n = 2;
    }
    if (n > 32) n = 32;
    if (n <= 2) n = arc ? 3 : 2;
    return n;
}

// --- construction operations of the wrapper ----------------------------------------------------

namespace {

// The skin flags the module asks for: aligned, perpendicular, open and closed off as a solid.
skin_options skinFlags(bool arcLength) {
    skin_options options;
    options.arc_length = arcLength;
    options.no_twist = false;
    options.align = true;
    options.perpendicular = true;
    options.simplify = false;
    options.closed = false;
    options.solid = true;
    return options;
}

} // namespace

Zkad::ErrorStatus TevbAcisBody::createSkin(const ZkGeCurve3d& path, ZkGePoint3d point, const void*,
                                           TevProfile* profile1, double rotation1,
                                           TevProfile* profile2, double rotation2) {
    std::unique_ptr<TevProfile> hold1, hold2;
    int kind1 = -1, kind2 = -1;
    TevProfile* place1 = normalised(profile1, hold1, kind1);
    TevProfile* place2 = normalised(profile2, hold2, kind2);
    return skinProfilesAsGiven(path, point, place1, rotation1, place2, rotation2);
}

Zkad::ErrorStatus TevbAcisBody::skinProfilesAsGiven(const ZkGeCurve3d& path, ZkGePoint3d point,
                                                    TevProfile* place1, double rotation1,
                                                    TevProfile* place2, double rotation2) {
    TevbKernelCallGuard guard;
    ZkGeInterval range;
    ZkGePoint3d start, end;
    pathEnds(path, range, start, end);

    std::vector<BODY*> wires(2, nullptr);
    Zkad::ErrorStatus es = tevbPlaceProfileWire(wires[0], place1, rotation1, path, point, 0.0);
    if (es != Zkad::eOk) return es;
    es = tevbPlaceProfileWire(wires[1], place2, rotation2, path, end, 0.0);
    if (es != Zkad::eOk) {
        deleteAll(wires);
        return es;
    }
    BODY* built = nullptr;
    const skin_options options = skinFlags(false);
    outcome result = api_skin_wires(2, wires.data(), built, &options);
    deleteAll(wires);
    es = tevbKernelOutcomeToStatus(result, &built);
    if (es != Zkad::eOk) return es;
    api_clean_body(built);
    replaceBody(built);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::extrudeProfile(const ZkGeCurve3d& path, ZkGePoint3d point,
                                               const ZkGeVector3d& vector, TevProfile* profile,
                                               double rotation) {
    TevbKernelCallGuard guard;
    BODY* built = nullptr;
    Zkad::ErrorStatus es = tevbPlaceProfileWire(built, profile, rotation, path, point, 0.0);
    if (es != Zkad::eOk) return es;
    ENTITY_LIST faces;
    outcome result = api_cover_wires(built, nullptr, faces);
    if (result.ok()) result = api_cover_sheet(built, nullptr, faces, false);
    es = tevbKernelOutcomeToStatus(result, &built);
    if (es != Zkad::eOk) return es;
    FACE* face = nullptr;
    if (LUMP* lump = built->lump())
        if (SHELL* shell = lump->shell()) face = shell->face();
    if (!face) {
        api_del_entity(built);
        return Zkad::eInvalidInput;
    }
    es = tevbKernelOutcomeToStatus(api_rsw_face_vec(face, 0, vector, nullptr), &built);
    if (es != Zkad::eOk) return es;
    replaceBody(built);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::extrudePlanarProfile(const std::vector<ZkGePoint3d>& points,
                                                     const ZkGeVector3d& vector) {
    TevbKernelCallGuard guard;
    BODY* sheet = nullptr;
    ZkGePlane fit;
    Zkad::ErrorStatus es = tevbMakePlanarSheet(sheet, points, &fit);
    if (es != Zkad::eOk) return es;
    FACE *first = nullptr, *second = nullptr;
    api_guarded([&] {
        LUMP* lump = sheet->lump();
        SHELL* shell = lump ? lump->shell() : nullptr;
        first = shell ? shell->face() : nullptr;
        second = first ? first->next() : nullptr;
    });
    if (!first || !second) {
        api_del_entity(sheet);
        return Zkad::eCoverNeedsTwoFaces;
    }
    FACE* face = vector.isCodirectionalTo(fit.normal()) ? first : second;
    es = tevbKernelOutcomeToStatus(api_sw_face_norm(face, 0, vector.length(), 0.0, 2), &sheet);
    if (es != Zkad::eOk) return es;
    replaceBody(sheet);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::revolveTransition(const ZkGeCurve3d& path, ZkGePoint3d point,
                                                  const ZkGePoint3d& axisRoot,
                                                  const ZkGeVector3d& axis, double sweepAngle,
                                                  TevProfile* profile1, double rotation1,
                                                  TevProfile* profile2, double rotation2) {
    double w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    profileSize(profile1, w1, h1);
    profileSize(profile2, w2, h2);
    const double dw = w2 - w1, dh = h2 - h1;
    ZkGeInterval range;
    ZkGePoint3d start, end;
    pathEnds(path, range, start, end);
    const double length =
        path.length(range.lowerBound(), range.upperBound(), ZkGeContext::gTol.equalPoint());

    TevbKernelCallGuard guard;
    std::unique_ptr<TevProfile> square;
    TevProfile* place = profile1;
    if (std::fabs(dw - dh) > 1e-8 && h1 < w1 && profile1) {
        square = profile1->copy();
        square->resize(w1, w1);
        place = square.get();
    }
    BODY* wire = nullptr;
    Zkad::ErrorStatus es =
        tevbPlaceProfileWire(wire, place, rotation1, path, point, range.lowerBound());
    if (es != Zkad::eOk) return es;

    sweep_options options;
    options.set_sweep_angle(sweepAngle);
    if (std::fabs(dw) > 1e-8 && std::fabs(length) > 1e-8) options.set_end_draft_dist(dw * 0.5);
    if (std::fabs(rotation2 - rotation1) > 1e-8) options.set_twist_angle(rotation2 - rotation1);
    BODY* unused = nullptr;
    es = tevbKernelOutcomeToStatus(api_sweep_with_options(wire, axisRoot, axis, &options, unused),
                                   &wire);
    if (es != Zkad::eOk) return es;
    api_clean_body(wire);
    replaceBody(wire);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::revolveProfile(const ZkGeCurve3d& path, ZkGePoint3d point,
                                               const ZkGePoint3d& axisRoot,
                                               const ZkGeVector3d& axis, double angle,
                                               TevProfile* profile, double rotation) {
    ZkGeInterval range;
    ZkGePoint3d start, end;
    pathEnds(path, range, start, end);
    TevbKernelCallGuard guard;
    BODY* wire = nullptr;
    Zkad::ErrorStatus es =
        tevbPlaceProfileWire(wire, profile, rotation, path, point, range.lowerBound());
    if (es != Zkad::eOk) return es;
    es = tevbKernelOutcomeToStatus(
        api_sw_wire_axis_sol(wire, axisRoot, axis.normal(), angle, 0, 0.0, 2), &wire);
    if (es != Zkad::eOk) return es;
    api_clean_body(wire);
    replaceBody(wire);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::createSkinAlongPath(const ZkGeCurve3d& path, TevProfile* profile1,
                                                    double rotation1, TevProfile* profile2,
                                                    double rotation2, ZkDbDatabase* db) {
    // Round an arc the skin is built about the arc's centre and the body carried to its place
    // after: far from the origin the kernel's smoothed fit through sections laid there works on
    // coordinates large against the sections and takes the process down (an oval 1 x 0.5
    // growing to 1.2 x 0.6 round an arc of radius 10 about (-81331, 38051.5, 0)).
    if (path.type() == ZkGe::kCircArc3d) {
        const ZkGeVector3d centre = static_cast<const ZkGeCircArc3d&>(path).center().asVector();
        if (centre.x != 0.0 || centre.y != 0.0 || centre.z != 0.0) {
            std::unique_ptr<ZkGeCurve3d> local = path.copy();
            local->transformBy(ZkGeMatrix3d::translation(-centre));
            const ZkGePoint3d moved = static_cast<const ZkGeCircArc3d&>(*local).center();
            // Built at the given place where the move leaves the centre off the origin.
            if (moved.x == 0.0 && moved.y == 0.0 && moved.z == 0.0) {
                const Zkad::ErrorStatus es = TevbAcisBody::createSkinAlongPath(
                    *local, profile1, rotation1, profile2, rotation2, db);
                if (es != Zkad::eOk) return es;
                return translateBy(centre);
            }
        }
    }
    ZkGeInterval range;
    ZkGePoint3d start, end;
    pathEnds(path, range, start, end);
    if (zkgeSamePoint(end, start)) return Zkad::eInvalidInput;
    const int n = tevbSkinSectionCount(path, tevbSkinChordTolerance(db));

    TevbKernelCallGuard guard;
    std::unique_ptr<TevProfile> hold1, hold2;
    int kind = -1, kind2 = -1;
    TevProfile* place1 = normalised(profile1, hold1, kind);
    TevProfile* place2 = normalised(profile2, hold2, kind2);

    double w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    profileSize(profile1, w1, h1);
    profileSize(profile2, w2, h2);
    // Where the two sections stand at different places across the path (another offset or
    // justification at the end), each section between is moved so that its middle runs straight
    // from the first's middle to the last's, as its size runs from the first's to the last's:
    // left where it is built, a section of the end's size would still stand on the start's
    // place, and the body would step to its end section over the last stretch.
    ZkGePoint2d from, to;
    const double reach = std::max({1.0, w1, h1, w2, h2});
    const bool moving = laidMiddle(*place1, rotation1, from) &&
                        laidMiddle(*place2, rotation2, to) &&
                        from.distanceTo(to) > kTevbTolerance * reach;
    // Moving sections turning on the way take the shorter way round to the last one's rotation.
    // Moving circles are laid unturned at their turned middles (a circle turned about the origin
    // is the circle of its size about its turned middle): their edges then start alike at every
    // section. Turned between, their ends would turn along the skin and twist it out of round.
    double lay1 = rotation1, lay2 = rotation2;
    if (moving) lay2 = lay1 + std::remainder(rotation2 - rotation1, kFullTurn);
    std::unique_ptr<TevProfile> round1, round2;
    if (moving && kind == 1 && kind2 == 1) {
        round1 = std::make_unique<TevProfile>();
        round2 = std::make_unique<TevProfile>();
        if (tevbMakeRoundOrOvalProfile(*round1, 1, w1, w1) != Zkad::eOk ||
            tevbMakeRoundOrOvalProfile(*round2, 1, w2, w2) != Zkad::eOk)
            return Zkad::eInvalidInput;
        round1->move(from.asVector());
        round2->move(to.asVector());
        place1 = round1.get();
        place2 = round2.get();
        lay1 = lay2 = 0.0;
    }

    std::vector<BODY*> wires;
    BODY* first = nullptr;
    BODY* last = nullptr;
    if (tevbPlaceProfileWire(first, place1, lay1, path, start, range.lowerBound()) != Zkad::eOk)
        return Zkad::eInvalidInput;
    if (tevbPlaceProfileWire(last, place2, lay2, path, end, range.upperBound()) != Zkad::eOk) {
        api_del_entity(first);
        return Zkad::eInvalidInput;
    }
    // Two four-sided sections on an arc (a rectangle tapering on its way round, perhaps turned or
    // placed otherwise at the end), or two sections of one kind (round, oval) standing at
    // different places across it: one pipe along the arc from the first to the last, which
    // blends them as the sections in between would be resized, turned and moved. A skin through
    // sections placed along the arc costs several times as much for the same solid, and where
    // the end section is turned or placed otherwise its sections step to the end one at the
    // last: the kernel cannot smooth a surface through that step. Its plain fit through moved
    // sections strays from them near the ends of a long bend and, past half a turn, no longer
    // closes a solid.
    const bool pipe = (kind == 0 && kind2 == 0) || (moving && kind == kind2);
    if (path.type() == ZkGe::kCircArc3d && pipe) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(path);
        auto* spine = static_cast<BODY*>(
            tevbMakeArcEdge(arc.center(), arc.normal(), arc.refVec() * arc.radius(), 1.0,
                            range.lowerBound(), range.upperBound(), true));
        BODY* built = nullptr;
        bool piped = false;
        if (spine) {
            BODY* const sections[] = {first, last};
            piped = api_skin_wires(2, sections, spine, built, nullptr).ok();
            api_del_entity(spine);
        }
        if (piped) {
            api_del_entity(first);
            api_del_entity(last);
            api_clean_body(built);
            replaceBody(built);
            return Zkad::eOk;
        }
        // The pipe gave up: the skin through sections along the arc below.
        if (built) api_del_entity(built);
    }
    wires.push_back(first);

    const double step = (range.upperBound() - range.lowerBound()) / n;
    const double dw = std::fabs(w2 - w1) > 1e-7 ? (w2 - w1) / n : 0.0;
    const double dh = std::fabs(h2 - h1) > 1e-7 ? (h2 - h1) / n : 0.0;
    double param = range.lowerBound(), w = w1, h = h1;
    for (int i = 1; i <= n - 2; ++i) {
        param += step;
        w += dw;
        h += dh;
        const ZkGePoint3d at = path.evalPoint(param);
        std::unique_ptr<TevProfile> section = std::make_unique<TevProfile>();
        Zkad::ErrorStatus es = Zkad::eInvalidInput;
        if (kind == 1 && h1 < h2 && h > h2)
            es = tevbMakeRoundOrOvalProfile(*section, 2, w, h2);
        else if (kind == 1 || kind == 2)
            es = tevbMakeRoundOrOvalProfile(*section, kind, w, h);
        if (es != Zkad::eOk) {
            section = (kind == -1 ? profile1 : place1)->copy();
            section->resize(w, h);
        }
        double turn = lay1;
        if (moving) {
            // Moving, the section turns from the first rotation to the last as well, so that
            // the skin runs straight into the last section (through a step to its rotation at
            // the last, the skin would twist over the final stretch and pass through itself).
            const double f = static_cast<double>(i) / n;
            turn = lay1 + (lay2 - lay1) * f;
            ZkGePoint2d here;
            if (!laidMiddle(*section, turn, here)) {
                wires.push_back(last);
                deleteAll(wires);
                return Zkad::eInvalidInput;
            }
            // The move the section needs as laid is turned back before it is made.
            ZkGeVector2d by = (from + (to - from) * f) - here;
            section->move(by.rotateBy(-turn));
        }
        BODY* wire = nullptr;
        if (tevbPlaceProfileWire(wire, section.get(), turn, path, at, param) != Zkad::eOk) {
            wires.push_back(last);
            deleteAll(wires);
            return Zkad::eInvalidInput;
        }
        wires.push_back(wire);
    }
    wires.push_back(last);

    BODY* built = nullptr;
    skin_options options = skinFlags(true);
    // Sections that move across the path are skinned with the plain fit, as they are laid: through
    // sections set off the path the kernel's smoothed fit reads a null pointer and takes the
    // process down instead of failing (a round run 24 across set 50 off a bend of radius 482,
    // growing to 48 and moving across it), and its alignment of the sections' edges finds them
    // inconsistent and fails (an oval 266 x 133 moved 186 in and 133 up round a bend of radius
    // 1741). Moving sections are laid alike, their edges starting alike, turning evenly.
    if (moving) options.arc_length = options.perpendicular = options.align = false;
    // Round an arc the sections are laid densely enough that the plain fit through them holds
    // the taper's volume, and it is the one taken there: the kernel's smoothed fit through such
    // sections leaves a null face or edge in the skin it hands to its regularity pass, which then
    // takes the process down instead of failing (an oval 11.57 x 7.58 growing to 13.89 x 9.10
    // round three quarters of an arc of radius 404.48 about the origin).
    if (path.type() == ZkGe::kCircArc3d) options.arc_length = options.perpendicular = false;
    outcome result = api_skin_wires(static_cast<int>(wires.size()), wires.data(), built, &options);
    deleteAll(wires);
    Zkad::ErrorStatus es = tevbKernelOutcomeToStatus(result, &built);
    if (es != Zkad::eOk) return es;
    api_clean_body(built);
    replaceBody(built);
    return Zkad::eOk;
}

namespace {

// How far the path at the parameter lies from the segment between the two points.
double offSegment(const ZkGeCurve3d& path, double param, const ZkGePoint3d& a,
                  const ZkGePoint3d& b) {
    const ZkGePoint3d p = path.evalPoint(param);
    const ZkGeVector3d chord = b - a;
    const double len2 = chord.lengthSqrd();
    const double f = len2 > 0.0 ? std::clamp((p - a).dotProduct(chord) / len2, 0.0, 1.0) : 0.0;
    return p.distanceTo(a + chord * f);
}

// The parameter between lo and hi where the path's reach along the direction from the origin
// point passes the reach given (reach(lo) <= reach < reach(hi)), found by halving.
double paramReaching(const ZkGeCurve3d& path, double lo, double hi, const ZkGePoint3d& origin,
                     const ZkGeVector3d& direction, double reach) {
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((path.evalPoint(mid) - origin).dotProduct(direction) <= reach)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Halves the chords of the path's sampling that stray beyond the tolerance between the points
// the sampling checked. The sampling checks each chord at its quarters and middle; a chord over
// a knot of a spline strays up to a tenth more between them (a round member 3 across, tolerance
// 0.15: 0.165 over a piece the quarters found within). Each chord is checked at its eighths as
// well, and where the spline's pieces join within it, where a short sharp bend ends that no fixed
// fraction of a long chord meets (a member 1 across, tolerance 0.05: a chord past the sampling's
// close run round such a bend, 87 long, kept within at its eighths but passed 0.061 off the knot
// just after its start); one that strays is halved, no more than the sampling's limit of points
// allows.
void keepChordsWithin(const ZkGeCurve3d& path, double tolerance, std::vector<ZkGePoint3d>& samples,
                      std::vector<double>& params) {
    if (samples.size() < 2 || !std::isfinite(tolerance) || !(tolerance > 0.0)) return;
    // Where the spline's pieces join: at its fit points, the summed chords between them along
    // from its start, or at its knots.
    std::vector<double> knots;
    if (path.isKindOf(ZkGe::kSplineEnt3d)) {
        const auto& spline = static_cast<const ZkGeSplineEnt3d&>(path);
        const std::vector<ZkGePoint3d>& fit = spline.fitPoints();
        if (!fit.empty()) {
            ZkGeInterval range;
            path.getInterval(range);
            double along = range.lowerBound();
            for (size_t k = 1; k + 1 < fit.size(); ++k) {
                along += fit[k].distanceTo(fit[k - 1]);
                knots.push_back(along);
            }
        } else if (path.type() == ZkGe::kNurbCurve3d) {
            knots = static_cast<const ZkGeNurbCurve3d&>(path).knots();
        }
    }
    const size_t room = static_cast<size_t>(ZkGeCurve3d::kMaxSamples);
    if (samples.size() * 2 > room) return;
    std::vector<ZkGePoint3d> points{samples.front()};
    std::vector<double> at{params.front()};
    // The pieces still to check, the next one last.
    std::vector<std::pair<double, double>> pieces;
    for (size_t k = samples.size() - 1; k > 0; --k)
        pieces.emplace_back(params[k - 1], params[k]);
    while (!pieces.empty()) {
        const auto [a, b] = pieces.back();
        pieces.pop_back();
        const ZkGePoint3d pa = path.evalPoint(a), pb = path.evalPoint(b);
        bool strays = false;
        for (int i = 1; i < 8 && !strays; ++i)
            strays = offSegment(path, a + (b - a) * i / 8, pa, pb) > tolerance;
        for (auto k = std::upper_bound(knots.begin(), knots.end(), std::min(a, b));
             k != knots.end() && *k < std::max(a, b) && !strays; ++k)
            strays = offSegment(path, *k, pa, pb) > tolerance;
        if (strays && points.size() + pieces.size() + 2 <= room) {
            const double mid = 0.5 * (a + b);
            pieces.emplace_back(mid, b);
            pieces.emplace_back(a, mid);
            continue;
        }
        points.push_back(pb);
        at.push_back(b);
    }
    // The ends stay the sampling's own.
    points.back() = samples.back();
    samples.swap(points);
    params.swap(at);
}

// The samples to set between a run's far end, standing off the path beside its point at the
// parameter foot, and the path's sample at the parameter to, in order from foot towards to. The
// run's end stands askew of the chord the sampling checked, so the chord from it to the sample
// can stray beyond the tolerance where the path bends away from the run (a section 59 across
// whose start run leant 0.34 off the path, tolerance 1: the chord after it strayed 1.10). Where
// its chord strays beyond the tolerance (or beyond how far the run's end stands off, where that
// is more) at any eighth of the stretch it spans, the chord is drawn to a nearer point halfway
// towards foot until it keeps within, and the stretch from there to to is sampled as the path
// is. None where the chord to to keeps within already. The samples'
// parameters go to params.
std::vector<ZkGePoint3d> bridgeFromRun(const ZkGeCurve3d& path, const ZkGePoint3d& runEnd,
                                       double foot, double to, double tolerance,
                                       std::vector<double>& params) {
    params.clear();
    const double limit = std::max(tolerance, runEnd.distanceTo(path.evalPoint(foot)));
    auto strays = [&](double b) {
        const ZkGePoint3d pb = path.evalPoint(b);
        for (int i = 1; i < 8; ++i)
            if (offSegment(path, foot + (b - foot) * i / 8, runEnd, pb) > limit) return true;
        return false;
    };
    double b = to;
    int halvings = 0;
    while (halvings < 30 && strays(b)) {
        b = foot + (b - foot) * 0.5;
        ++halvings;
    }
    if (halvings == 0) return {};
    std::vector<ZkGePoint3d> points;
    path.getSamplePoints(std::min(b, to), std::max(b, to), tolerance, points, params);
    keepChordsWithin(path, tolerance, points, params);
    if (points.empty()) return points;
    // The sample at to is the path's own already.
    if (b < to) {
        points.pop_back();
        params.pop_back();
    } else {
        points.erase(points.begin());
        params.erase(params.begin());
        std::reverse(points.begin(), points.end());
        std::reverse(params.begin(), params.end());
    }
    return points;
}

} // namespace

std::vector<ZkGePoint3d> tevbCoveredSweepPath(const ZkGeCurve3d& path, double tolerance,
                                              double run) {
    ZkGeInterval range;
    ZkGePoint3d start, end;
    pathEnds(path, range, start, end);
    // As many points as the path's bends need for its chords to stay within the tolerance: the
    // ends of a straight path, more where it bends (the sampling caps the count at
    // ZkGeCurve3d::kMaxSamples, coarsening a tolerance too fine for a long path).
    std::vector<ZkGePoint3d> samples;
    std::vector<double> params;
    path.getSamplePoints(range.lowerBound(), range.upperBound(), tolerance, samples, params);
    keepChordsWithin(path, tolerance, samples, params);
    if (!path.isKindOf(ZkGe::kSplineEnt3d) || samples.size() < 2 || !(run > 0.0)) return samples;
    // A spline given an end tangent ends with a short run along it, so that the end face stands
    // square to the tangent, not to the last chord. Where the run is longer than the last chords
    // along the tangent, its start would lie behind the samples before it and the path would
    // double back over itself (a sweep along it folds, or fails where it turns straight back):
    // those samples give way to the run's start. A path no longer than the run along the tangent
    // has no room for it and keeps its chords.
    ZkGeVector3d startTangent, endTangent;
    static_cast<const ZkGeSplineEnt3d&>(path).getFitTangents(startTangent, endTangent);
    bool endRun = false;
    ZkGeVector3d endAlong;
    if (!endTangent.isZeroLength()) {
        endAlong = endTangent.normal();
        const ZkGePoint3d last = samples.back();
        if ((last - samples.front()).dotProduct(endAlong) > run) {
            // params keeps each sample's parameter along (none for the run's start, which stands
            // off the path).
            const double lastParam = params.back();
            samples.pop_back();
            params.pop_back();
            double popped = lastParam;
            while (samples.size() > 1 && (last - samples.back()).dotProduct(endAlong) <= run) {
                samples.pop_back();
                popped = params.back();
                params.pop_back();
            }
            // The chord from the last sample kept to the run's start keeps within the
            // tolerance as the sampling's own chords do.
            const size_t kept = samples.size() - 1;
            const ZkGePoint3d runStart = last - endAlong * run;
            const double foot = paramReaching(path, params[kept], popped, last, endAlong, -run);
            std::vector<double> bridgeParams;
            const std::vector<ZkGePoint3d> bridge =
                bridgeFromRun(path, runStart, foot, params[kept], tolerance, bridgeParams);
            samples.insert(samples.end(), bridge.rbegin(), bridge.rend());
            params.insert(params.end(), bridgeParams.rbegin(), bridgeParams.rend());
            samples.push_back(runStart);
            params.push_back(std::nan(""));
            samples.push_back(last);
            params.push_back(lastParam);
            endRun = true;
        }
    }
    // The section is laid square to the spline's start tangent. Swept along a first chord that
    // leaves askew, the mitred sweep would carry that slant to the end, the body thinner across
    // by the cosine between the tangent and the chord. So the path starts with a like run along
    // the start tangent, the samples it reaches over giving way to its end. The run needs room
    // before the point it runs to next, which must lie ahead of it along the start tangent and,
    // when that point starts the end run, along the end tangent too; a path without that room
    // starts with its first chord.
    const ZkGeVector3d startDirection = path.firstDeriv(range.lowerBound());
    if (startDirection.isZeroLength()) return samples;
    const ZkGeVector3d along = startDirection.normal();
    const ZkGePoint3d first = samples.front();
    const ZkGePoint3d runEnd = first + along * run;
    // The first point the run may not reach over: the end run's start, or the end.
    const size_t kept = samples.size() - (endRun ? 2 : 1);
    size_t next = 1;
    while (next < kept && (samples[next] - first).dotProduct(along) <= run)
        ++next;
    // Only the point the run runs to next needs to lie ahead of it: a path that goes on ahead
    // and then turns back (a U-turn, its end behind the start) has room for the run all the same.
    if (next == kept) {
        if ((samples[kept] - runEnd).dotProduct(along) <= 0.0) return samples;
        if (endRun && (samples[kept] - runEnd).dotProduct(endAlong) <= 0.0) return samples;
    }
    // Past the run the path goes on from its end to the next point kept, a chord that keeps
    // within the tolerance as the sampling's own do. That point is a sample of the path where it
    // is not the end run's start.
    std::vector<ZkGePoint3d> bridge;
    std::vector<double> bridgeParams;
    if (!std::isnan(params[next])) {
        const double foot = paramReaching(path, params[next - 1], params[next], first, along, run);
        bridge = bridgeFromRun(path, runEnd, foot, params[next], tolerance, bridgeParams);
    }
    samples.erase(samples.begin() + 1, samples.begin() + static_cast<std::ptrdiff_t>(next));
    samples.insert(samples.begin() + 1, runEnd);
    samples.insert(samples.begin() + 2, bridge.begin(), bridge.end());
    return samples;
}

Zkad::ErrorStatus TevbAcisBody::sweepCoveredProfile(const ZkGeCurve3d& path, TevProfile* profile,
                                                    ZkDbDatabase* db) {
    ZkGeInterval range;
    ZkGePoint3d start, end;
    pathEnds(path, range, start, end);
    if (zkgeSamePoint(end, start)) return Zkad::eInvalidInput;
    double w = 0.0, h = 0.0;
    profileSize(profile, w, h);
    const double across = std::max(w, h);
    const std::vector<ZkGePoint3d> samples =
        tevbCoveredSweepPath(path, tevbCoveredSweepTolerance(db, across), across * 0.125);

    TevbKernelCallGuard guard;
    BODY* covered = nullptr;
    Zkad::ErrorStatus es = tevbPlaceProfileWire(covered, profile, 0.0, path, start, 0.0);
    if (es != Zkad::eOk) return es;
    ENTITY_LIST faces;
    outcome result = api_cover_wires(covered, nullptr, faces);
    if (result.ok()) result = api_cover_sheet(covered, nullptr, faces, false);
    if (tevbKernelOutcomeToStatus(result, &covered) != Zkad::eOk) return Zkad::eKernelFailure;
    BODY* pathWire = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(samples.size()), samples.data(), pathWire).ok()) {
        api_del_entity(covered);
        return Zkad::eKernelFailure;
    }
    FACE* face = nullptr;
    if (LUMP* lump = covered->lump())
        if (SHELL* shell = lump->shell()) face = shell->face();
    if (!face) {
        api_del_entity(covered);
        api_del_entity(pathWire);
        return Zkad::eInvalidInput;
    }
    result = api_sw_face_wire(face, 0, pathWire, 0.0, 2);
    api_del_entity(pathWire);
    if (tevbKernelOutcomeToStatus(result, &covered) != Zkad::eOk) return Zkad::eKernelFailure;
    // A face swept along an open path closes into a solid by itself; only a sweep that left
    // open ends has them covered.
    if (!is_solid_body(covered)) {
        ENTITY_LIST more;
        result = api_cover_wires(covered, nullptr, more);
        if (result.ok()) result = api_cover_sheet(covered, nullptr, more, false);
        if (tevbKernelOutcomeToStatus(result, &covered) != Zkad::eOk) return Zkad::eKernelFailure;
    }
    api_clean_body(covered);
    replaceBody(covered);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::revolvePointProfile(const std::vector<ZkGePoint3d>& points, int,
                                                    const ZkGeLineSeg3d& axis, double, int) {
    const ZkGePoint3d root = axis.startPoint(), tip = axis.endPoint();
    if (zkgeSamePoint(root, tip)) return Zkad::eInvalidInput;
    TevbKernelCallGuard guard;
    BODY* wire = nullptr;
    Zkad::ErrorStatus es = tevbMakeClosedPolylineWire(wire, points);
    if (es != Zkad::eOk) return es;
    BODY* unused = nullptr;
    es = tevbKernelOutcomeToStatus(api_sweep_with_options(wire, root, tip - root, nullptr, unused),
                                   &wire);
    if (es != Zkad::eOk) return es;
    api_clean_body(wire);
    replaceBody(wire);
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbAcisBody::revolvePointProfileAboutChord(const std::vector<ZkGePoint3d>& points, int reserved1,
                                            double reserved2, int reserved3) {
    if (points.size() < 3) return Zkad::eInvalidInput;
    return revolvePointProfile(points, reserved1, ZkGeLineSeg3d(points.front(), points.back()),
                               reserved2, reserved3);
}

Zkad::ErrorStatus TevbAcisBody::createFromFaceList(int, const std::vector<ZkGePoint3d>& vertices,
                                                   unsigned valueCount, const int* values) {
    deleteBody();
    TevbKernelCallGuard guard;
    std::vector<BODY*> faces;
    BODY* lastFace = nullptr;
    auto fail = [&](Zkad::ErrorStatus es) {
        deleteAll(faces);
        return es;
    };
    unsigned at = 0;
    while (values && at < valueCount) {
        const int k = values[at++];
        const unsigned size = static_cast<unsigned>(k < 0 ? -k : k);
        if (size < 4) return fail(Zkad::eInvalidInput);
        // A group that runs past the list or names a vertex that is not there is refused.
        if (size > valueCount - at) return fail(Zkad::eInvalidInput);
        std::vector<ZkGePoint3d> polygon;
        for (unsigned i = 0; i < size; ++i) {
            const int index = values[at++];
            if (index < 0 || index >= static_cast<int>(vertices.size()))
                return fail(Zkad::eInvalidInput);
            polygon.push_back(vertices[index]);
        }
        BODY* face = nullptr;
        Zkad::ErrorStatus es = tevbMakeFaceFromPolygon(face, polygon);
        if (es != Zkad::eOk) return fail(es);
        if (k > 0) {
            faces.push_back(face);
            lastFace = face;
            continue;
        }
        if (!lastFace || !api_subtract(face, lastFace).ok()) {
            api_del_entity(face);
            return fail(Zkad::eKernelFailure);
        }
    }
    BODY* result = nullptr;
    if (!api_body(result).ok()) return fail(Zkad::eKernelFailure);
    for (BODY*& face : faces) {
        // A face the union refuses is dropped rather than left behind.
        if (!api_unite(face, result).ok()) api_del_entity(face);
        face = nullptr;
    }
    faces.clear();
    if (api_manifold_class(result).ok() && result->lump() && result->lump()->shell()) {
        body_ = result;
        return Zkad::eOk;
    }
    api_del_entity(result);
    return Zkad::eInvalidInput;
}
