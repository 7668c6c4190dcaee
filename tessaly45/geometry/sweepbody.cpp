// The body of one segment's sweep, by body kind: profiles prepared (offset, sheets, cut
// extensions), the body built as a kernel solid, cut at its ends, transformed, and delivered
// as a solid or as a facet body.

#include "tessaly45/geometry/sweepbody.h"

#include "solidkernel/api.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/bodymakers.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

bool nearZero(double v) {
    return std::fabs(v) <= kTevbTolerance;
}

// A ring of fewer than three edges that are all circular arcs (one full circle, or two half
// arcs) stands for a circle and takes the round shortcuts (cylinder, cone, the revolved
// transition). An oval is one edge too, an ellipse: it is swept as the profile it is, so that an
// oval run keeps its oval body.
bool isCircularRing(const TevProfile* p) {
    const TevProfileLoop* ring = p ? p->getLoop(0) : nullptr;
    if (!ring || ring->numCurves() == 0 || ring->numCurves() >= 3) return false;
    for (size_t i = 0; i < ring->numCurves(); ++i)
        if (!ring->curveAt(i)->isKindOf(ZkGe::kCircArc2d)) return false;
    return true;
}

// Four straight sides.
bool isQuadrilateral(const TevProfile* p) {
    const TevProfileLoop* ring = p ? p->getLoop(0) : nullptr;
    if (!ring || ring->numCurves() != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (!ring->curveAt(i)->isKindOf(ZkGe::kLineSeg2d)) return false;
    return true;
}

// Width and height of the profile turned by the rotation.
void sizeUnder(const TevProfile* p, double rotation, double& w, double& h) {
    w = h = 0.0;
    if (!p) return;
    std::unique_ptr<TevProfile> turned = p->copy();
    if (!nearZero(rotation)) turned->rotate(rotation);
    w = turned->width();
    h = turned->height();
}

double areaOf(const TevProfile* p) {
    const TevProfileLoop* ring = p ? p->getLoop(0) : nullptr;
    return ring ? std::fabs(ring->signedArea()) : 0.0;
}

// Whether the profile's box is centred on its origin (the path runs through its middle).
bool centred(const TevProfile* p) {
    ZkGePoint2d lo, hi;
    if (!p || !p->getExtents(lo, hi)) return false;
    return std::fabs(lo.x + hi.x) <= 1e-6 && std::fabs(lo.y + hi.y) <= 1e-6;
}

// A rectangle w x h centred on the origin.
std::unique_ptr<TevProfile> rectangle(double w, double h) {
    auto p = std::make_unique<TevProfile>();
    if (p->makeRectangle(w, h) != Zkad::eOk) return nullptr;
    return p;
}

// The sheet that stands for a profile: flat (the box squeezed to the sheet thickness, after the
// rotation) or upright (the sheet thickness wide, as high as the profile). Placed by the sweep
// at that end. Null when it cannot be placed.
std::unique_ptr<TevProfile> makeSheet(const TevbGeCurveSweep& sweep, const TevProfile* profile,
                                      double rotation, bool flat, bool atEnd) {
    if (!profile) return nullptr;
    std::unique_ptr<TevProfile> sheet = flat ? rectangle(profile->width(), profile->height())
                                             : rectangle(kTevbSheetThickness, profile->height());
    if (!sheet) return nullptr;
    if ((atEnd ? sweep.buildEndProfile(sheet) : sweep.buildStartProfile(sheet)) != Zkad::eOk)
        return nullptr;
    if (flat) {
        if (!nearZero(rotation) && sheet->rotate(rotation) != Zkad::eOk) return nullptr;
        if (sheet->resize(sheet->width(), kTevbSheetThickness) != Zkad::eOk) return nullptr;
    }
    return sheet;
}

// The centre of a profile's extents, the profile turned by rotation first.
bool turnedCentre(const TevProfile& profile, double rotation, ZkGePoint2d& centre) {
    std::unique_ptr<TevProfile> turned = profile.copy();
    if (!turned || (!nearZero(rotation) && turned->rotate(rotation) != Zkad::eOk)) return false;
    ZkGePoint2d lo, hi;
    if (!turned->getExtents(lo, hi)) return false;
    centre = ZkGePoint2d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    return true;
}

// On a part-local path the profile at an end has been moved off the place the sweep gives it
// (the end by the slope): the sheet standing for it is moved with it, centre onto centre.
bool followProfile(TevProfile& sheet, const TevProfile& profile, double rotation, bool flat) {
    ZkGePoint2d want, have;
    if (!turnedCentre(profile, flat ? rotation : 0.0, want) || !turnedCentre(sheet, 0.0, have))
        return false;
    return sheet.move(want - have) == Zkad::eOk;
}

// Whether the two profiles, turned by their rotations, have their extents' middles at one
// place (within the tolerance, grown with their size).
bool sameLaidMiddle(const TevProfile& a, double ra, const TevProfile& b, double rb) {
    ZkGePoint2d ma, mb;
    if (!turnedCentre(a, ra, ma) || !turnedCentre(b, rb, mb)) return false;
    const double reach = std::max({1.0, a.width(), a.height(), b.width(), b.height()});
    return ma.distanceTo(mb) <= kTevbTolerance * reach;
}

// Everything one build needs about the sweep's ends.
struct Ends {
    std::unique_ptr<TevProfile> start, end;
    double rs = 0.0, re = 0.0;
    bool alike = false;
};

// A line through the two points as a path curve.
std::unique_ptr<ZkGeCurve3d> line(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return std::make_unique<ZkGeLineSeg3d>(a, b);
}

// The face-normal cut of one end (flag bits 11 and 12): a cut at that end of a fresh path.
Zkad::ErrorStatus faceNormalCut(TevbAcisBody& solid, const ZkGeCurve3d& path, TevProfile* profile,
                                const ZkGeVector3d& normal, const ZkGeVector3d& direction,
                                bool atEnd) {
    if (normal.isZeroLength() || normal.isParallelTo(direction)) return Zkad::eOk;
    return solid.sweepProfileFromCurveEnd(path, profile, normal, atEnd);
}

TevbArcPiecesBuilder gArcPieces = nullptr;

// The solid's body as facets; the solid is left without one.
Facetmodeler::Body releaseFacets(TevbAcisBody& solid) {
    Facetmodeler::Body facets;
    solid.releaseBodyOwnership();
    facets.adopt(solid.body());
    solid.deleteBody();
    return facets;
}

// Hands the finished solid over as the kind says; the solid is used up. 3 without a target.
Zkad::ErrorStatus deliver(void* target, int kind, std::unique_ptr<TevbAcisBody> solid) {
    if (!target) return Zkad::eInvalidInput;
    switch (kind) {
    case 0:
    case 4:
    case 6:
        *static_cast<Facetmodeler::Body*>(target) = releaseFacets(*solid);
        return Zkad::eOk;
    case 1:
    case 5:
    case 7:
        static_cast<TevDrawContext*>(target)->drawFacetBody(releaseFacets(*solid), 0);
        return Zkad::eOk;
    case 2:
    case 10:
    case 12:
        return static_cast<TevbAcisBody*>(target)->unite(solid.get());
    case 8:
        return static_cast<TevbAcisBody*>(target)->combine(solid.get());
    default: {
        auto drawn = std::make_unique<TevbAcisBody>();
        Zkad::ErrorStatus es = kind == 9 ? drawn->combine(solid.get()) : drawn->unite(solid.get());
        if (es != Zkad::eOk) return es;
        tevbDrawAcisBody(static_cast<TevDrawContext*>(target), drawn.release());
        return Zkad::eOk;
    }
    }
}

bool isSolidKind(int kind) {
    return kind == 2 || kind == 3 || kind >= 8;
}
bool isFlatSheetKind(int kind) {
    return kind == 4 || kind == 5 || kind == 10 || kind == 11;
}
bool isUprightSheetKind(int kind) {
    return kind == 6 || kind == 7 || kind == 12 || kind == 13;
}

// Ring of straight sides moved out by d and mitred at the corners; false for a ring with a
// curve or a corner it cannot mitre, and for an inward move that closes the ring up: a side
// that would run backwards (a lining thicker than half the section turned it inside out, wider
// than the section it lines).
bool offsetStraightRing(const TevProfileLoop& ring, double d, TevProfileLoop& out) {
    std::vector<ZkGePoint2d> corners;
    for (size_t i = 0; i < ring.numCurves(); ++i) {
        const ZkGeCurve2d* c = ring.curveAt(i);
        if (!c->isKindOf(ZkGe::kLineSeg2d)) return false;
        corners.push_back(static_cast<const ZkGeLineSeg2d*>(c)->startPoint());
    }
    const size_t n = corners.size();
    if (n < 3) return false;
    // Outward is to the right of a counter-clockwise ring.
    const double sense = ring.signedArea() >= 0 ? 1.0 : -1.0;
    std::vector<ZkGePoint2d> moved(n);
    for (size_t i = 0; i < n; ++i) {
        const ZkGePoint2d& prev = corners[(i + n - 1) % n];
        const ZkGePoint2d& here = corners[i];
        const ZkGePoint2d& next = corners[(i + 1) % n];
        ZkGeVector2d a = (here - prev), b = (next - here);
        if (a.length() <= kTevbTolerance || b.length() <= kTevbTolerance) return false;
        a = a / a.length();
        b = b / b.length();
        const ZkGeVector2d na(a.y * sense, -a.x * sense), nb(b.y * sense, -b.x * sense);
        const ZkGeVector2d bis = na + nb;
        const double c = bis.x * na.x + bis.y * na.y; // |bis| cos(half angle) relation
        if (c <= kTevbTolerance) return false;
        moved[i] = here + bis * (d / c);
    }
    for (size_t i = 0; i < n; ++i) {
        const ZkGeVector2d side = corners[(i + 1) % n] - corners[i];
        const ZkGeVector2d kept = moved[(i + 1) % n] - moved[i];
        if (!(side.x * kept.x + side.y * kept.y > 0.0)) return false;
    }
    TevProfileLoop result;
    for (size_t i = 0; i < n; ++i)
        result.appendCurve(std::make_unique<ZkGeLineSeg2d>(moved[i], moved[(i + 1) % n]));
    if (!result.isClosed()) return false;
    out = std::move(result);
    return true;
}

ZkGePoint2d startOf(const ZkGeCurve2d& c) {
    return c.evalPoint(c.interval().lowerBound());
}

ZkGePoint2d endOf(const ZkGeCurve2d& c) {
    return c.evalPoint(c.interval().upperBound());
}

// Where the lines through two segments cross; false for parallel lines.
bool crossingOfLines(const ZkGeLineSeg2d& a, const ZkGeLineSeg2d& b, ZkGePoint2d& at) {
    const ZkGeVector2d u = a.endPoint() - a.startPoint(), v = b.endPoint() - b.startPoint();
    const double den = u.x * v.y - u.y * v.x;
    if (std::fabs(den) <= kTevbTolerance * u.length() * v.length()) return false;
    const ZkGeVector2d w = b.startPoint() - a.startPoint();
    const double t = (w.x * v.y - w.y * v.x) / den;
    at = a.startPoint() + u * t;
    return true;
}

// Moves the end of a and the start of b onto the crossing of their lines (an inward offset's
// corner); false when the lines do not cross or a segment would turn round.
bool meetAtCrossing(ZkGeLineSeg2d& a, ZkGeLineSeg2d& b) {
    ZkGePoint2d at;
    if (!crossingOfLines(a, b, at)) return false;
    const ZkGeVector2d u = a.endPoint() - a.startPoint(), v = b.endPoint() - b.startPoint();
    const ZkGeVector2d u2 = at - a.startPoint(), v2 = b.endPoint() - at;
    if (!(u.x * u2.x + u.y * u2.y > 0) || !(v.x * v2.x + v.y * v2.y > 0)) return false;
    a.set(a.startPoint(), at);
    b.set(at, b.endPoint());
    return true;
}

// A ring that holds curves moved by d (outward for a positive d): each edge is offset on its own
// (lines sideways, circular arcs about their centres, a whole ellipse by growing both semi-axes
// by d, which keeps its axis ends exact). Outward, where two offset edges no longer meet (a
// corner that is not smooth) an arc of radius d about the corner joins them. Inward, an arc
// smaller than the offset closes up into a corner and is left out, and two straight edges that
// no longer meet are trimmed or extended to where their lines cross (the second rectangular
// form's small corner arcs give a sharp rectangle). False for an offset that collapses a line or
// an ellipse, for a part of an ellipse, or for a corner the offset cannot close.
bool offsetCurvedRing(const TevProfileLoop& ring, double d, TevProfileLoop& out) {
    const size_t n = ring.numCurves();
    if (n == 0) return false;
    // Outward is to the right of a counter-clockwise ring's travel, which is the side a
    // positive offset of its edges takes.
    const bool ccw = ring.signedArea() >= 0;
    const double sideways = ccw ? d : -d;
    struct Moved {
        std::unique_ptr<ZkGeCurve2d> curve;
        size_t source = 0;
    };
    std::vector<Moved> moved;
    for (size_t i = 0; i < n; ++i) {
        const ZkGeCurve2d* c = ring.curveAt(i);
        if (c->isKindOf(ZkGe::kEllipArc2d)) {
            const auto* e = static_cast<const ZkGeEllipArc2d*>(c);
            if (n != 1 || !(e->minorRadius() + d > kTevbTolerance)) return false;
            moved.push_back({std::make_unique<ZkGeEllipArc2d>(
                                 e->center(), e->majorAxis(), e->minorAxis(), e->majorRadius() + d,
                                 e->minorRadius() + d, e->startAng(), e->endAng()),
                             i});
            continue;
        }
        std::vector<std::unique_ptr<ZkGeCurve2d>> offset;
        if (!c->getTrimmedOffset(sideways, offset) || offset.empty()) {
            if (d < 0 && c->isKindOf(ZkGe::kCircArc2d)) continue; // closes up into a corner
            return false;
        }
        moved.push_back({std::move(offset.front()), i});
    }
    const size_t m = moved.size();
    if (m == 0 || (m < n && m < 3)) return false;
    if (d < 0) {
        for (size_t i = 0; i < m; ++i) {
            ZkGeCurve2d& a = *moved[i].curve;
            ZkGeCurve2d& b = *moved[(i + 1) % m].curve;
            if (endOf(a).distanceTo(startOf(b)) <= TevProfileLoop::kClosureTolerance) continue;
            if (!a.isKindOf(ZkGe::kLineSeg2d) || !b.isKindOf(ZkGe::kLineSeg2d) ||
                !meetAtCrossing(static_cast<ZkGeLineSeg2d&>(a), static_cast<ZkGeLineSeg2d&>(b)))
                return false;
        }
    }
    std::vector<ZkGePoint2d> starts, ends;
    for (const Moved& c : moved) {
        starts.push_back(startOf(*c.curve));
        ends.push_back(endOf(*c.curve));
    }
    TevProfileLoop result;
    for (size_t i = 0; i < m; ++i) {
        const ZkGePoint2d end = ends[i];
        const ZkGePoint2d next = starts[(i + 1) % m];
        const size_t source = moved[i].source;
        result.appendCurve(std::move(moved[i].curve));
        if (end.distanceTo(next) <= TevProfileLoop::kClosureTolerance) continue;
        if (d <= 0) return false;
        // The corner the two edges shared, and the arc about it from one offset end to the
        // next, turning the way the ring runs.
        const ZkGePoint2d corner = endOf(*ring.curveAt(source));
        double a0 = std::atan2(end.y - corner.y, end.x - corner.x);
        double a1 = std::atan2(next.y - corner.y, next.x - corner.x);
        if (!ccw) std::swap(a0, a1);
        if (a1 < a0) a1 += 2 * M_PI;
        auto join = std::make_unique<ZkGeCircArc2d>(corner, d, a0, a1);
        if (!ccw) join->reverseParam();
        result.appendCurve(std::move(join));
    }
    if (!result.isClosed()) return false;
    out = std::move(result);
    return true;
}

// Moves the profile so that the middle of its extents is the middle of the other's; false when
// either has no extents.
bool centreOn(TevProfile& profile, const TevProfile& other) {
    ZkGePoint2d lo, hi, otherLo, otherHi;
    if (!profile.getExtents(lo, hi) || !other.getExtents(otherLo, otherHi)) return false;
    profile.move(((otherLo - lo) + (otherHi - hi)) / 2.0);
    return true;
}

// Whether the ring is one edge that is a whole circle.
bool isSingleCircle(const TevProfileLoop& ring) {
    return ring.numCurves() == 1 && ring.curveAt(0)->isKindOf(ZkGe::kCircArc2d) && ring.isClosed();
}

} // namespace

std::unique_ptr<TevProfile> tevbOffsetCircularProfile(const TevProfile& profile, double distance) {
    auto result = std::make_unique<TevProfile>();
    for (size_t i = 0; i < profile.numLoops(); ++i) {
        const TevProfileLoop* ring = profile.getLoop(i);
        if (!ring || ring->isEmpty()) continue;
        if (isSingleCircle(*ring)) {
            // A circle of radius r + d whose extents start at the origin.
            const double r = static_cast<const ZkGeCircArc2d*>(ring->curveAt(0))->radius();
            const double grown = r + distance;
            if (!(grown > 0)) continue;
            TevProfileLoop circle;
            circle.appendCurve(
                std::make_unique<ZkGeCircArc2d>(ZkGePoint2d(grown, grown), grown, 0.0, 2 * M_PI));
            if (circle.isClosed()) result->addLoop(std::move(circle));
            continue;
        }
        // Any other shape is moved outward where it is: straight sides mitred at their
        // corners, rings with curves edge by edge.
        TevProfileLoop grownRing;
        if (offsetStraightRing(*ring, distance, grownRing) ||
            offsetCurvedRing(*ring, distance, grownRing))
            result->addLoop(std::move(grownRing));
    }
    if (result->isEmpty()) return nullptr;
    return result;
}

Zkad::ErrorStatus tevbComputeCutExtension(const TevbGeCurveSweep& sweep, const ZkGeCurve3d& path,
                                          const TevProfile& startProfile,
                                          const TevProfile& endProfile, double& extension,
                                          double& width, double& height, bool atEnd) {
    const double ws = startProfile.width(), hs = startProfile.height();
    const double we = endProfile.width(), he = endProfile.height();
    double dw = std::fabs(we - ws), dh = std::fabs(he - hs);
    if (!atEnd) {
        if (we > ws) dw = -dw;
        if (he > hs) dh = -dh;
    } else {
        if (we < ws) dw = -dw;
        if (he < hs) dh = -dh;
    }
    ZkGeInterval range(1e-12);
    path.getInterval(range);
    const double L = path.length(range.lowerBound(), range.upperBound());
    const double param = atEnd ? range.upperBound() : range.lowerBound();
    ZkGeVector3d tangent = path.firstDeriv(param).normal();
    if (!path.isKindOf(ZkGe::kLineSeg3d)) tangent = -tangent;
    const ZkGeVector3d reference = atEnd ? -tangent : tangent;
    const ZkGeVector3d& cut = atEnd ? sweep.getEndCutNormal() : sweep.getStartCutNormal();
    const double a = cut.angleTo(reference, sweep.getNormal());
    const ZkGeVector2d& off = atEnd ? sweep.getEndOffset() : sweep.getStartOffset();
    const double o = off.length();
    const double w = atEnd ? we : ws, h = atEnd ? he : hs;
    const double s = std::max(w, h);
    extension = std::fabs(std::tan(a)) * (s + o);
    width = w;
    height = h;
    const int just = sweep.getStartJustification();
    if (!nearZero(dw) && !nearZero(L)) {
        double kw = dw / L;
        if (just == 2 || just == 5 || just == 8) kw /= 2;
        width = w + kw * extension;
    }
    if (!nearZero(dh) && !nearZero(L)) {
        double kh = dh / L;
        if (just == 4 || just == 5 || just == 6) kh /= 2;
        height = h + kh * extension;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbSweepBetweenProfiles(ZkDbDatabase*, Facetmodeler::Body& body,
                                           const ZkGeCurve3d& path, const ZkGeMatrix3d& transform,
                                           TevProfile* startProfile, double startRotation,
                                           TevProfile* endProfile, double endRotation) {
    if (!startProfile || !endProfile) return Zkad::eInvalidInput;
    ZkGeInterval range(1e-12);
    path.getInterval(range);
    // Each profile is offered to the split for a skin; which of the split and the given
    // profiles meet depends on how the two splits went.
    TevProfile splitStart, splitEnd;
    int startCode = -1, endCode = -1;
    const bool startSplit =
        tevbSplitProfileForSkin(startProfile, &splitStart, startCode) == Zkad::eOk;
    const bool endSplit = tevbSplitProfileForSkin(endProfile, &splitEnd, endCode) == Zkad::eOk;
    TevProfile* first = startProfile;
    TevProfile* last = endProfile;
    // When either split fails, both profiles are used as given.
    if (startSplit && endSplit) {
        if (startCode != -1) first = &splitStart;
        if (endCode != -1) last = &splitEnd;
    }
    TevbAcisBody solid;
    const ZkGePoint3d at = path.evalPoint(range.lowerBound());
    Zkad::ErrorStatus es =
        solid.skinProfilesAsGiven(path, at, first, startRotation, last, endRotation);
    // A skin of the split profiles that fails is tried once more between the given ones.
    if (es != Zkad::eOk && startCode != -1 && endCode != -1 &&
        (first != startProfile || last != endProfile))
        es = solid.skinProfilesAsGiven(path, at, startProfile, startRotation, endProfile,
                                       endRotation);
    if (es != Zkad::eOk) return es;
    es = solid.transformBy(transform);
    if (es != Zkad::eOk) return es;
    solid.releaseBodyOwnership();
    Facetmodeler::Body facets;
    facets.adopt(solid.body());
    solid.deleteBody();
    body = std::move(facets);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbPlacedSweepSections(const TevbGeCurveSweep& sweep, double offset,
                                          std::unique_ptr<TevProfile>& start,
                                          std::unique_ptr<TevProfile>& end) {
    start.reset();
    end.reset();
    Zkad::ErrorStatus es = sweep.buildStartProfile(start);
    if (es != Zkad::eOk) return es;
    es = sweep.buildEndProfile(end);
    if (es != Zkad::eOk) return es;
    if (nearZero(offset)) return Zkad::eOk;
    const TevProfile* rawStart = sweep.getStartProfile();
    const TevProfile* rawEnd = sweep.getEndProfile();
    if (!rawStart || !rawEnd) return Zkad::eInvalidInput;
    start = tevbOffsetCircularProfile(*rawStart, offset);
    end = tevbOffsetCircularProfile(*rawEnd, offset);
    if (!start || !end) return Zkad::eInvalidInput;
    // The grown (or shrunk) sections are placed round the run's own sections: centred on them (a
    // grown circle comes with its extents at the origin), then moved by the run's justification
    // offsets and 2D offsets. Justified by their own extents they would sit off the run (an
    // insulation 1 thick round a section justified at its corner moved 1 further out along both
    // sides).
    ZkGeVector2d startJust, endJust;
    if (sweep.getStartJustificationOffset(startJust) != Zkad::eOk ||
        sweep.getEndJustificationOffset(endJust) != Zkad::eOk || !centreOn(*start, *rawStart) ||
        !centreOn(*end, *rawEnd))
        return Zkad::eInvalidInput;
    start->move(startJust + sweep.getStartOffset());
    end->move(endJust + (sweep.hasEndProfile() ? sweep.getEndOffset() : sweep.getStartOffset()));
    return Zkad::eOk;
}

bool tevbSweepEndsAlike(const TevbGeCurveSweep& sweep, const TevProfile& start,
                        const TevProfile& end) {
    double ws = 0, hs = 0, we = 0, he = 0;
    sizeUnder(&start, sweep.getStartRotation(), ws, hs);
    sizeUnder(&end, sweep.getEndRotation(), we, he);
    if (!nearZero(areaOf(&start) - areaOf(&end)) || !nearZero(ws - we) || !nearZero(hs - he) ||
        sweep.getEndJustification() != sweep.getStartJustification())
        return false;
    // Equal sections set off the path by different offsets are not one: an extrusion or a
    // revolution of the start would leave the end section where the start's offset puts it.
    ZkGePoint2d slo, shi, elo, ehi;
    if (!start.getExtents(slo, shi) || !end.getExtents(elo, ehi)) return false;
    return nearZero(slo.x - elo.x) && nearZero(slo.y - elo.y) && nearZero(shi.x - ehi.x) &&
           nearZero(shi.y - ehi.y);
}

TevbSweepEndCuts tevbSweepEndCuts(const TevbGeCurveSweep& sweep, const ZkGeCurve3d& path,
                                  const TevProfile& start, const TevProfile& end) {
    TevbSweepEndCuts cuts;
    if (sweep.isFlagBit9() || !path.isKindOf(ZkGe::kLineSeg3d)) return cuts;
    ZkGeInterval range(1e-12);
    path.getInterval(range);
    const ZkGeVector3d d =
        (path.evalPoint(range.upperBound()) - path.evalPoint(range.lowerBound())).normal();
    // Only a normal pointing out of the path at its end cuts anything: an end whose normal
    // points into the path or across it would keep its extension uncut.
    auto needsCut = [&d](bool flag, const ZkGeVector3d& normal, double cutOffset, double out) {
        if (!flag || normal.isZeroLength()) return false;
        if (!(normal.dotProduct(d) * out > 0.0)) return false;
        return !(normal.isParallelTo(d) && nearZero(cutOffset));
    };
    cuts.start =
        needsCut(sweep.isStartCut(), sweep.getStartCutNormal(), sweep.getStartCutOffset(), -1.0);
    cuts.end = needsCut(sweep.isEndCut(), sweep.getEndCutNormal(), sweep.getEndCutOffset(), 1.0);
    const bool alike = tevbSweepEndsAlike(sweep, start, end);
    double w = 0, h = 0;
    if (cuts.start) {
        cuts.startExtension = kTevbCutExtension;
        if (!alike)
            tevbComputeCutExtension(sweep, path, start, end, cuts.startExtension, w, h, false);
    }
    if (cuts.end) {
        cuts.endExtension = kTevbCutExtension;
        if (!alike) tevbComputeCutExtension(sweep, path, start, end, cuts.endExtension, w, h, true);
    }
    return cuts;
}

Zkad::ErrorStatus tevbBuildSweepBody(void* target, int kind, ZkDbDatabase* db,
                                     const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                     double offset) {
    if (kind < 0 || kind >= kTevbBodyKindCount) return Zkad::eInvalidInput;
    if (sweep.isFlagBit6()) return Zkad::eOk;
    // A part-local path (flag bit 9) lays a sloped segment flat and moves its end profile by the
    // slope instead; sheets follow their profiles there.
    const bool local = sweep.isFlagBit9();

    Ends ends;
    Zkad::ErrorStatus es = tevbPlacedSweepSections(sweep, offset, ends.start, ends.end);
    if (es != Zkad::eOk) return es;
    ends.rs = sweep.getStartRotation();
    ends.re = sweep.getEndRotation();
    ends.alike = tevbSweepEndsAlike(sweep, *ends.start, *ends.end);
    const bool equalRotations = nearZero(ends.rs - ends.re);

    std::unique_ptr<ZkGeCurve3d> path = sweep.makeGeCurve();
    if (!path) return Zkad::eInvalidInput;
    const bool straight = path->isKindOf(ZkGe::kLineSeg3d);
    if (!straight && !path->isKindOf(ZkGe::kCircArc3d)) return Zkad::eInvalidInput;
    ZkGeInterval range(1e-12);
    path->getInterval(range);
    const ZkGePoint3d S = path->evalPoint(range.lowerBound());
    ZkGePoint3d E = path->evalPoint(range.upperBound());
    if (local && straight) {
        // The path keeps only its run along x (with flag bit 22: along y); the rise and the
        // other run move the end profile.
        const ZkGeVector3d dir = (E - S).normal();
        const double L = S.distanceTo(E);
        const bool alongY = sweep.isFlagBit22();
        const double sigma = alongY ? (dir.y < 0 ? -1.0 : 1.0) : (dir.x > 0 ? -1.0 : 1.0);
        E = alongY ? S + ZkGeVector3d(0, dir.y * L, 0) : S + ZkGeVector3d(dir.x * L, 0, 0);
        if (zkgeSamePoint(E, S)) return Zkad::eInvalidInput; // nothing left to run along
        ends.end->move(alongY ? ZkGeVector2d(sigma * dir.x * L, dir.z * L)
                              : ZkGeVector2d(sigma * dir.y * L, dir.z * L));
        path = line(S, E);
        path->getInterval(range);
    } else if (local) {
        const TevProfile* rawStart = sweep.getStartProfile();
        const TevProfile* rawEnd = sweep.getEndProfile();
        if (rawStart && rawEnd)
            ends.end->move(ZkGeVector2d(0, (rawEnd->height() - rawStart->height()) / 2));
    }

    // Ends that need a cut (straight paths only, and not on a part-local path), and how far
    // each is lengthened first.
    const ZkGeVector3d d = straight ? (E - S).normal() : ZkGeVector3d();
    TevbSweepEndCuts cuts;
    if (straight && !local) cuts = tevbSweepEndCuts(sweep, *path, *ends.start, *ends.end);
    const bool cutStart = cuts.start, cutEnd = cuts.end;
    const double extS = cuts.startExtension, extE = cuts.endExtension;

    // Sheets stand in for the profiles.
    const bool flat = isFlatSheetKind(kind), upright = isUprightSheetKind(kind);
    std::unique_ptr<TevProfile> startSheet, endSheet;
    if (flat || upright) {
        // A sheet has the size of the profile it stands for, grown by the offset (an insulation
        // or lining shell's sheet is as wide as the shell).
        startSheet = makeSheet(sweep, ends.start.get(), ends.rs, flat, false);
        if (!startSheet) return Zkad::eInvalidInput;
        if (local && !followProfile(*startSheet, *ends.start, ends.rs, flat))
            return Zkad::eInvalidInput;
        // On a part-local path the ends are never alike: the end sheet carries the slope.
        if (!ends.alike || local) {
            endSheet = makeSheet(sweep, ends.end.get(), ends.re, flat, true);
            if (!endSheet) return Zkad::eInvalidInput;
            if (local && !followProfile(*endSheet, *ends.end, ends.re, flat))
                return Zkad::eInvalidInput;
        }
    }
    const bool sheets = flat || upright;
    TevProfile* first = sheets ? startSheet.get() : ends.start.get();
    TevProfile* last = sheets ? (endSheet ? endSheet.get() : startSheet.get()) : ends.end.get();
    const double r1 = sheets ? 0.0 : ends.rs, r2 = sheets ? 0.0 : ends.re;

    auto solid = std::make_unique<TevbAcisBody>();
    if (straight) {
        const double len = S.distanceTo(E);
        const ZkGePoint3d P = S - d * extS;
        const ZkGeVector3d V = d * (len + extS + extE);
        const ZkGeLineSeg3d along(P, P + V);
        const bool noOffsets =
            sweep.getStartOffset().isZeroLength() && sweep.getEndOffset().isZeroLength();
        // The shortcuts need the path through the profile's middle and an unturned profile.
        const bool plain = noOffsets && centred(first) && nearZero(r1);
        const bool alongX = d.isCodirectionalTo(ZkGeVector3d::kXAxis);
        if (ends.alike && equalRotations && !local) {
            if (!sheets && plain && isCircularRing(first))
                es = solid->createCylinder(along, first->width() / 2);
            else if (plain && alongX && (sheets || isQuadrilateral(first)))
                es = solid->createBlockAlongSegment(along, first->width(), first->height());
            else
                es = solid->extrudeProfile(along, P, V, first, r1);
        } else if (!sheets && !local && !ends.alike && equalRotations && plain && centred(last) &&
                   isCircularRing(first) && isCircularRing(last)) {
            es = solid->createCone(along, first->width() / 2, last->width() / 2);
        } else {
            es = solid->createSkin(along, P, nullptr, first, r1, last, r2);
        }
    } else {
        // The path of a reversed arc already runs the other way about the negated normal: the
        // profile turns about the path's own normal, the way the path runs.
        const auto& arc = static_cast<const ZkGeCircArc3d&>(*path);
        const ZkGeVector3d normal = arc.normal();
        const double angle = range.upperBound() - range.lowerBound();
        if (ends.alike && equalRotations)
            es = solid->revolveProfile(*path, S, arc.center(), normal, angle, first, r1);
        else if (!sheets && isCircularRing(first) && isCircularRing(last) &&
                 sameLaidMiddle(*first, r1, *last, r2))
            // The revolution grows the circle about its own middle on the way round: it ends in
            // the end section only where that stands on the start's middle. Elsewhere (another
            // offset or justification at the end) the skin along the arc carries it across.
            es = solid->revolveTransition(*path, S, arc.center(), normal, angle, first, r1, last,
                                          r2);
        else
            es = solid->createSkinAlongPath(*path, first, r1, last, r2, db);
    }
    if (es != Zkad::eOk) return es;
    if (solid->isNull()) return Zkad::eInvalidInput;

    // End cuts, start first: at the cut offset in from each end.
    if (cutStart) {
        const ZkGePoint3d at = S + d * sweep.getStartCutOffset();
        es = solid->sweepProfileFromCurveEnd(*line(at, E), first, sweep.getStartCutNormal(), false);
        if (es != Zkad::eOk) return es;
    }
    if (cutEnd) {
        const ZkGePoint3d at = E - d * sweep.getEndCutOffset();
        es = solid->sweepProfileFromCurveEnd(*line(S, at), last, sweep.getEndCutNormal(), true);
        if (es != Zkad::eOk) return es;
    }
    const ZkGeVector3d startDir = path->firstDeriv(range.lowerBound()).normal();
    const ZkGeVector3d endDir = path->firstDeriv(range.upperBound()).normal();
    if (sweep.isFlagBit11()) {
        es = faceNormalCut(*solid, *path, first, sweep.getStartFaceNormal(), startDir, false);
        if (es != Zkad::eOk) return es;
    }
    if (sweep.isFlagBit12()) {
        es = faceNormalCut(*solid, *path, last, sweep.getEndFaceNormal(), endDir, true);
        if (es != Zkad::eOk) return es;
    }
    es = solid->transformBy(transform);
    if (es != Zkad::eOk) return es;
    if (!isSolidKind(kind) && !target) return Zkad::eInvalidInput;
    return deliver(target, kind, std::move(solid));
}

Zkad::ErrorStatus tevbBuildOffsetProfileSolid(void* target, int kind, const TevbGeCurveSweep& sweep,
                                              const ZkGeMatrix3d& transform, double offset) {
    if (kind < 0 || kind >= kTevbBodyKindCount) return Zkad::eInvalidInput;
    if (sweep.isFlagBit6()) return Zkad::eOk;
    const TevProfile* raw = sweep.getStartProfile();
    if (!raw) return Zkad::eInvalidInput;
    std::unique_ptr<TevProfile> copy =
        nearZero(offset) ? raw->copy() : tevbOffsetCircularProfile(*raw, offset);
    if (!copy) return Zkad::eInvalidInput;
    copy->move(sweep.getStartOffset());
    const double e = sweep.getStartJustificationSize();
    if (nearZero(e)) return Zkad::eOk;

    const ZkGePoint3d S = sweep.getStartPoint();
    const ZkGeVector3d Z = ZkGeVector3d::kZAxis;
    ZkGePoint3d from, to;
    switch (sweep.getStartJustification()) {
    case 1:
    case 2:
    case 3:
        from = S + Z * e;
        to = S;
        break;
    case 4:
    case 5:
    case 6:
        from = S - Z * (e / 2);
        to = S + Z * (e / 2);
        break;
    default:
        from = S - Z * e;
        to = S;
        break;
    }
    const ZkGeVector3d t = (to - from).normal();
    // An end is lengthened only when its normal is tilted against the line and points out of
    // it there: the cut back happens only then, and an uncut extension would stay on the body.
    auto extended = [&](const ZkGeVector3d& n, double out) {
        return !n.isZeroLength() && std::fabs(n.normal().dotProduct(t)) > kTevbTolerance &&
               !n.isParallelTo(t) && n.dotProduct(t) * out > 0.0;
    };
    const bool cutStart = extended(sweep.getStartCutNormal(), -1.0);
    const bool cutEnd = extended(sweep.getEndCutNormal(), 1.0);
    const double extS = cutStart ? kTevbCutExtension : 0.0;
    const double extE = cutEnd ? kTevbCutExtension : 0.0;
    const double L = from.distanceTo(to) + extS + extE;
    const ZkGePoint3d P = from - t * extS;
    const ZkGeVector3d V = t * L;

    auto solid = std::make_unique<TevbAcisBody>();
    Zkad::ErrorStatus es =
        solid->extrudeProfile(ZkGeLineSeg3d(P, P + V), P, V, copy.get(), sweep.getStartRotation());
    if (es != Zkad::eOk) return es;
    if (cutStart) {
        es = solid->sweepProfileFromCurveEnd(*line(from, to), copy.get(), sweep.getStartCutNormal(),
                                             false);
        if (es != Zkad::eOk) return es;
    }
    if (cutEnd) {
        es = solid->sweepProfileFromCurveEnd(*line(from, to), copy.get(), sweep.getEndCutNormal(),
                                             true);
        if (es != Zkad::eOk) return es;
    }
    es = solid->transformBy(transform);
    if (es != Zkad::eOk) return es;
    return deliver(target, kind, std::move(solid));
}

// ---------------------------------------------------------------------------------------------
// A member's segment added to a body, and the kind chosen by the view

Zkad::ErrorStatus tevbAddSweepBody(void* target, int kind, ZkDbDatabase* db,
                                   const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                   double offset) {
    if (sweep.isFlagBit6()) return Zkad::eOk;
    if (sweep.isExplicitPlacement())
        return tevbBuildOffsetProfileSolid(target, kind, sweep, transform, offset);
    ZkDbDatabase* drawing = db ? db : zkdbWorkingDatabase();
    const Zkad::ErrorStatus es =
        tevbBuildSweepBody(target, kind, drawing, sweep, transform, offset);
    if (es == Zkad::eOk || !gArcPieces) return es;
    const std::unique_ptr<ZkGeCurve3d> path = sweep.makeGeCurve();
    if (!path || path->type() != ZkGe::kCircArc3d) return es;
    // An arc whose body failed is built again from straight pieces along it.
    const Zkad::ErrorStatus rebuilt = gArcPieces(target, kind, drawing, sweep, transform, offset);
    return rebuilt == Zkad::eNotApplicable ? es : rebuilt;
}

TevbArcPiecesBuilder tevbSetArcPiecesBuilder(TevbArcPiecesBuilder builder) {
    const TevbArcPiecesBuilder replaced = gArcPieces;
    gArcPieces = builder;
    return replaced;
}

namespace {

// A copy of the sweep that carries the profile of one end (atEnd: the end, else the start) at
// both ends, with that end's rotation, justification, offset and justification size; path,
// cuts, face normals and flags stay. A sweep without its own end profile places its end as it
// places its start, so only the rotation then changes. 3 without the profile.
Zkad::ErrorStatus copyWithOneEndProfile(const TevbGeCurveSweep& sweep, bool atEnd,
                                        std::unique_ptr<TevbGeCurveSweep>& copy) {
    const TevProfile* profile = atEnd ? sweep.getEndProfile() : sweep.getStartProfile();
    if (!profile) return Zkad::eInvalidInput;
    copy = std::make_unique<TevbGeCurveSweep>();
    Zkad::ErrorStatus es = copy->copyFrom(&sweep);
    if (es != Zkad::eOk) return es;
    if (atEnd) {
        if (sweep.hasEndProfile()) {
            es = copy->setStartProfile(profile->copy());
            if (es != Zkad::eOk) return es;
            copy->setStartJustification(sweep.getEndJustification());
            copy->setStartOffset(sweep.getEndOffset());
            copy->setStartJustificationSize(sweep.getEndJustificationSize());
        }
        copy->setStartRotation(sweep.getEndRotation());
    }
    copy->setEndProfileFromDef(ZkDbObjectId());
    copy->setEndRotation(kTevbSweepUnsetRotation);
    copy->setEndJustification(copy->getStartJustification());
    copy->setEndOffset(copy->getStartOffset());
    copy->setEndJustificationSize(copy->getStartJustificationSize());
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus tevbAddConnectorBody(TevbAcisBody* body, int end, ZkDbDatabase* db,
                                       const TevbGeCurveSweep& sweep, bool /*flag*/,
                                       double offset) {
    if (!body || end < kTevbConnectorBodyStart || end > kTevbConnectorBodyWhole)
        return Zkad::eInvalidInput;
    if (sweep.isFlagBit6()) return Zkad::eOk;
    const ZkGeMatrix3d identity;
    if (end == kTevbConnectorBodyWhole)
        return tevbAddSweepBody(body, kTevbSolidBodyKind, db, sweep, identity, offset);
    std::unique_ptr<TevbGeCurveSweep> oneEnd;
    const Zkad::ErrorStatus es = copyWithOneEndProfile(sweep, end == kTevbConnectorBodyEnd, oneEnd);
    if (es != Zkad::eOk) return es;
    return tevbAddSweepBody(body, kTevbSolidBodyKind, db, *oneEnd, identity, offset);
}

Zkad::ErrorStatus tevbDeliverSweepSolid(void* target, int kind,
                                        std::unique_ptr<TevbAcisBody> solid) {
    if (!solid) return Zkad::eInvalidInput;
    return deliver(target, kind, std::move(solid));
}

int tevbClassifyCurveToView(void* solidTarget, void* facetTarget, void* drawTarget,
                            const ZkGeMatrix3d& transform, const ZkGeVector3d& a,
                            const ZkGeVector3d& v, int endFilter, ZkDbDatabase* db,
                            const TevbGeCurveSweep& sweep, double offset, bool draw, bool solid) {
    if ((endFilter == 1 && sweep.isFlagBit3()) || (endFilter == 2 && !sweep.isFlagBit3())) return 0;
    std::unique_ptr<ZkGeCurve3d> path = sweep.makeGeCurve();
    if (!path) return -1;
    ZkGeInterval interval;
    path->getInterval(interval);
    ZkGeVector3d t0 = path->firstDeriv(interval.lowerBound());
    ZkGeVector3d t1 = path->firstDeriv(interval.upperBound());
    t0.transformBy(transform);
    t1.transformBy(transform);
    if (!t0.isZeroLength()) t0.normalize();
    if (!t1.isZeroLength()) t1.normalize();
    const double c = std::fabs(a.dotProduct(v));
    const bool cOne = std::fabs(c - 1.0) <= kTevbTolerance;
    const bool cZero = nearZero(c);
    const bool parallel = t0.isParallelTo(v) && t1.isParallelTo(v);
    const bool across = t0.isPerpendicularTo(v) && t1.isPerpendicularTo(v);
    const int drawn = draw ? 1 : 0;
    int kind = 2 + drawn;
    if (sweep.isFlagBit23()) {
        kind = 2;
    } else if (parallel && path->type() == ZkGe::kLineSeg3d) {
        return 0; // seen end-on
    } else if (sweep.isExplicitPlacement() && (cOne || (across && cZero) || parallel)) {
        kind = drawn;
    } else if (cOne) {
        kind = (solid ? 10 : 4) + drawn;
    } else if (across && cZero) {
        kind = (solid ? 12 : 6) + drawn;
    }
    void* target = drawTarget;
    if (kind == 0 || kind == 4 || kind == 6) target = facetTarget;
    if (kind == 2 || kind == 8 || kind == 10 || kind == 12) target = solidTarget;
    if (tevbAddSweepBody(target, kind, db, sweep, transform, offset) != Zkad::eOk) return -1;
    switch (kind) {
    case 0:
    case 4:
    case 6:
        return 1;
    case 2:
    case 8:
    case 10:
    case 12:
        return 3;
    case 3:
    case 9:
    case 11:
    case 13:
        return 4;
    default:
        return 2;
    }
}
