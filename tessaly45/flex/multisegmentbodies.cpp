// The geometry of a multi-segment chain: the spline through the smooth path's vertices and its
// resampling into straight pieces, the sampled polyline of the path for a view, the solids and
// facet bodies of the chain by kind (with insulation and lining), the united body of the body
// display and the haloed lines, and the cells they are cached in.

#include "tessaly45/flex/multisegment.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/family/cachekey.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/bodymakers.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/member/memberdraw.h"
#include "tevbase/curvetools.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "tevdisplay/facetstorage.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

bool visitingDependents() {
    return tevbServiceMode(&TevbServiceState::visitingDependents);
}

// Whether a segment belongs to a body kind: 1 the segments without flag bit 3, 2 those with it,
// any other kind every segment.
bool inKind(const TevbGeCurveSweep& s, int kind) {
    if (kind == 1) return !s.isFlagBit3();
    if (kind == 2) return s.isFlagBit3();
    return true;
}

TevCacheKeyValue idValue(const ZkDbObjectId& id) {
    return TevCacheKeyValue::of(static_cast<long long>(static_cast<int32_t>(id.handle())));
}

void storeBody(TevCacheCell& cell, const TevbAcisBody& body) {
    std::unique_ptr<TevbAcisBody> copy(body.clone());
    if (!copy) {
        cell.invalidate();
        return;
    }
    auto storage = std::make_unique<TevbStorageAcisBody>();
    storage->setBody(copy.release());
    cell.store(storage.release());
}

void storeBody(TevCacheCell& cell, const Facetmodeler::Body& body) {
    auto storage = std::make_unique<TevStorageFacetBody>();
    storage->setBody(std::make_unique<Facetmodeler::Body>(body));
    cell.store(storage.release());
}

// Copies a cached solid into body: 3 (body emptied) when the cell holds no solid.
Zkad::ErrorStatus takeCached(ZkRxObject* held, TevbAcisBody& body) {
    auto* stored = TevbStorageAcisBody::cast(held);
    if (!stored || !stored->body() || body.copyFrom(stored->body()) != Zkad::eOk) {
        body.deleteBody();
        return Zkad::eInvalidInput;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus takeCached(ZkRxObject* held, Facetmodeler::Body& body) {
    auto* stored = TevStorageFacetBody::cast(held);
    if (!stored || !stored->body()) {
        body.init();
        return Zkad::eInvalidInput;
    }
    body = *stored->body();
    return Zkad::eOk;
}

Zkad::ErrorStatus reportFailure(const std::exception* e) {
    tevReportException(e, 0);
    return Zkad::eInvalidInput;
}

// The placed start profile of a segment, widened by the offset when there is one. The segment's
// own profile is widened first and then placed (justified and offset) as the plain one is, so
// the ring stays about the duct's axis; a widening that leaves no ring keeps the plain profile.
std::unique_ptr<TevProfile> sweptProfile(const TevbGeCurveSweep& s, double offset) {
    if (!tevbIsZero(offset) && s.getStartProfile()) {
        std::unique_ptr<TevProfile> widened =
            tevbOffsetCircularProfile(*s.getStartProfile(), offset);
        if (widened && !widened->isEmpty() && s.buildStartProfile(widened) == Zkad::eOk)
            return widened;
    }
    std::unique_ptr<TevProfile> profile;
    if (s.buildStartProfile(profile) != Zkad::eOk || !profile) return nullptr;
    return profile;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The smooth path

namespace {

// An end tangent held in world coordinates carried into the member's own frame by toLocal: its
// direction (the spline takes no more from it), each component of the unit vector first taken
// to a whole multiple of 2^-40 (1e-12). The tangent of a member turned or moved far out comes
// back a rounding (1e-16) off the one it had: the spline and the sweep along it would differ to
// the last bit from the member's where it was made, and what is sampled on them (the outline
// seen along a view) would lie at other points. A tangent no longer than tol there is none.
ZkGeVector3d ownFrameTangent(ZkGeVector3d tangent, const ZkGeMatrix3d& toLocal, double tol) {
    tangent.transformBy(toLocal);
    if (tangent.length() <= tol) return ZkGeVector3d();
    tangent = tangent.normal();
    constexpr double kGrid = 1.0 / static_cast<double>(1LL << 40);
    double* parts[] = {&tangent.x, &tangent.y, &tangent.z};
    for (double* part : parts)
        *part = std::round(*part / kGrid) * kGrid;
    return tangent.isZeroLength() ? ZkGeVector3d() : tangent.normal();
}

} // namespace

std::unique_ptr<ZkGeNurbCurve3d> TevbImpMultiSegment::getSplineThroughVertices(int kind,
                                                                               bool toWorld) const {
    if (!isSmoothPath() || kind == 2) return nullptr;
    const ZkGeMatrix3d m = placement();
    std::vector<ZkGePoint3d> points;
    ZkGeVector3d startTangent, endTangent;
    const int32_t n = getSegmentCount();
    for (int32_t i = 0; i < n; ++i) {
        const TevbGeCurveSweep* s = getSegment(i);
        if (!s || !inKind(*s, kind)) continue;
        const bool atStart = s->isFlagBit17(), atEnd = s->isFlagBit18();
        if (!atStart && !atEnd) continue;
        ZkGePoint3d a = s->getCurveStartPoint(), b = s->getCurveEndPoint();
        if (toWorld) {
            a.transformBy(m);
            b.transformBy(m);
        }
        // A joint is the end of one segment and the start of the next: taken once, since a
        // spline cannot pass twice through one point in a row.
        const double tol = ZkGeContext::gTol.equalPoint();
        if (atStart && (points.empty() || !zkgeSamePoint(points.back(), a, ZkGeTol(tol, tol))))
            points.push_back(a);
        if (atEnd && (points.empty() || !zkgeSamePoint(points.back(), b, ZkGeTol(tol, tol))))
            points.push_back(b);
        // The face normals are held in world coordinates.
        if (i == 0) startTangent = s->getStartFaceNormal();
        if (i == n - 1) endTangent = s->getEndFaceNormal();
    }
    if (points.size() < 2) return nullptr;
    const double tol = ZkGeContext::gTol.equalPoint();
    // In the member's own coordinates the tangents are carried there with the points.
    if (!toWorld) {
        const ZkGeMatrix3d toLocal = m.inverse();
        startTangent = ownFrameTangent(startTangent, toLocal, tol);
        endTangent = ownFrameTangent(endTangent, toLocal, tol);
    }
    if (startTangent.length() <= tol) startTangent = ZkGeVector3d();
    if (endTangent.length() <= tol) endTangent = ZkGeVector3d();
    return std::make_unique<ZkGeNurbCurve3d>(std::move(points), startTangent, endTangent);
}

Zkad::ErrorStatus TevbImpMultiSegment::resampleFromSpline() {
    if (!isSmoothPath()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eNotOpenForWrite;
    // The spline is taken and sampled in the member's own coordinates: in the world's, a member
    // far from the origin would find its samples a rounding of its place off its fit points
    // (1e-10 at 7e6), and a piece of that length would be kept at a vertex where the member at
    // the origin has none.
    std::unique_ptr<ZkGeNurbCurve3d> spline = getSplineThroughVertices(0, false);
    if (!spline) return Zkad::eOk;

    ZkDbObjectId profileId;
    const ZkDbObjectId styleId = getStyleId();
    if (!styleId.isNull()) {
        TevbDbMultiSegmentStyle* style = nullptr;
        if (TevbDbMultiSegmentStyle::openAndCast(style, styleId, ZkDb::kForRead) != Zkad::eOk)
            return Zkad::eInvalidInput;
        if (style->getPartStyleDataCount() > 0) style->getStartProfileIdAt(profileId, 0);
        style->close();
    }

    ZkGeInterval range;
    spline->getInterval(range);
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    std::vector<ZkGePoint3d> samples;
    std::vector<double> params;
    // The chord tolerance is the world's: a scaled placement scales it into the own frame. A
    // turn's matrix answers a scale a rounding off 1, which would sample the spline otherwise.
    const double scale = placement().scale();
    const double chord =
        tevbSkinChordTolerance(db) / (std::fabs(scale - 1.0) > 1e-9 && scale > 0.0 ? scale : 1.0);
    spline->getSamplePoints(range.lowerBound(), range.upperBound(), chord, samples, params);

    // The fit points go in among the samples in the order of their parameters, so that the
    // pieces meet at every vertex and run along the spline. A sample on the fit point is the fit
    // point: the parameter found for a point the samples start with may lie a rounding off
    // theirs (6e-16 for 0), and a copy taken elsewhere, or the member far from the origin, rounds
    // otherwise; neither step compares parameters exactly or takes the nearest sample.
    std::vector<ZkGePoint3d> fit = spline->fitPoints();
    ZkGeVector3d startTangent, endTangent;
    // The end face normals are held in world coordinates: they are kept as they are, not
    // carried into the own frame and back.
    if (std::unique_ptr<ZkGeNurbCurve3d> world = getSplineThroughVertices(0, true))
        world->getFitTangents(startTangent, endTangent);
    const double tol = ZkGeContext::gTol.equalPoint();
    std::vector<bool> isFit(samples.size(), false);
    for (const ZkGePoint3d& local : fit) {
        const double fitParam = spline->paramOf(local);
        const size_t at = static_cast<size_t>(
            std::lower_bound(params.begin(), params.end(), fitParam) - params.begin());
        if (at < samples.size() && zkgeSamePoint(samples[at], local, ZkGeTol(tol, tol))) {
            isFit[at] = true;
            continue;
        }
        if (at > 0 && zkgeSamePoint(samples[at - 1], local, ZkGeTol(tol, tol))) {
            isFit[at - 1] = true;
            continue;
        }
        samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(at), local);
        params.insert(params.begin() + static_cast<std::ptrdiff_t>(at), fitParam);
        isFit.insert(isFit.begin() + static_cast<std::ptrdiff_t>(at), true);
    }
    // A sample on a fit point counts as the fit point.
    for (size_t k = 0; k < samples.size(); ++k)
        for (const ZkGePoint3d& local : fit)
            if (samples[k].distanceTo(local) <= tol) isFit[k] = true;

    struct Piece {
        ZkGePoint3d a, b;
        bool fitA, fitB;
    };
    std::vector<Piece> pieces;
    for (size_t k = 0; k + 1 < samples.size();) {
        size_t next = k + 1;
        while (next < samples.size() && samples[next].distanceTo(samples[k]) <= tol)
            ++next;
        if (next >= samples.size()) break;
        pieces.push_back({samples[k], samples[next], isFit[k], isFit[next]});
        k = next;
    }
    if (pieces.empty()) return Zkad::eOk;

    // The chain is resampled on every close that changed it, a move among them, though its own
    // frame's path is what it was. The vertices the spline is taken through are read back off
    // the pieces (a line's end is its start plus its direction times its length), a rounding
    // off the points the pieces were made through, so that each resample would move them by
    // that much, and with them the solid and the outline it shows (a moved chain would hatch
    // another loop than the same chain left where it was). Pieces that fall where the chain's
    // pieces lie, each within the point tolerance and with the same vertices, keep the paths
    // those have, bit for bit.
    std::vector<TevbPathData> kept;
    if (static_cast<size_t>(getSegmentCount()) == pieces.size()) {
        for (size_t k = 0; k < pieces.size(); ++k) {
            const TevbGeCurveSweep* s = getSegment(static_cast<int32_t>(k));
            if (!s || s->getPathType() != kTevbPathLine || s->isFlagBit17() != pieces[k].fitA ||
                s->isFlagBit18() != pieces[k].fitB ||
                !zkgeSamePoint(s->getCurveStartPoint(), pieces[k].a, ZkGeTol(tol, tol)) ||
                !zkgeSamePoint(s->getCurveEndPoint(), pieces[k].b, ZkGeTol(tol, tol))) {
                kept.clear();
                break;
            }
            kept.push_back(s->path());
        }
    }

    // Without a profile from the style the pieces keep the one the chain had: the chain is
    // rebuilt on every close that changed it, which must not strip its cross-section.
    std::unique_ptr<TevProfile> keptProfile;
    if (profileId.isNull() && getSegmentCount() > 0 && getSegment(0)->getStartProfile())
        keptProfile = getSegment(0)->getStartProfile()->copy();
    Zkad::ErrorStatus es = removeAllSegments();
    if (es != Zkad::eOk) return es;
    for (size_t k = 0; k < pieces.size(); ++k) {
        auto sweep = std::make_unique<TevbGeCurveSweep>();
        std::unique_ptr<ZkGeCurve3d> path =
            std::make_unique<ZkGeLineSeg3d>(pieces[k].a, pieces[k].b);
        es = sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis);
        if (es != Zkad::eOk) return es;
        if (!kept.empty()) {
            // A unit direction is stored bit for bit.
            sweep->setStartPoint(kept[k].startPoint);
            sweep->setDirection(kept[k].direction);
            sweep->setLength(kept[k].length);
            sweep->setNormal(kept[k].normal);
        }
        if (!profileId.isNull())
            sweep->setStartProfileFromDef(profileId);
        else if (keptProfile)
            sweep->setStartProfile(keptProfile->copy());
        sweep->setFlagBit17(pieces[k].fitA);
        sweep->setFlagBit18(pieces[k].fitB);
        if (k == 0) sweep->setStartFaceNormal(startTangent);
        if (k + 1 == pieces.size()) sweep->setEndFaceNormal(endTangent);
        es = appendSegment(std::move(sweep));
    }
    return es;
}

Zkad::ErrorStatus TevbImpMultiSegment::getSamplePolyline(std::vector<ZkGePoint3d>& points,
                                                         const ZkGeVector3d& viewDirection,
                                                         const ZkGeMatrix3d& m) const {
    if (getSegmentCount() == 0) return Zkad::eInvalidInput;
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const double tolerance = tevbSkinChordTolerance(db);
    const ZkGeMatrix3d back = m.inverse();
    const ZkGePlane plane(ZkGePoint3d::kOrigin, viewDirection.isZeroLength()
                                                    ? ZkGeVector3d::kZAxis
                                                    : viewDirection.normal());
    const double tol = ZkGeContext::gTol.equalPoint();
    // A point carried by m, laid in the view plane and carried back.
    auto addPoint = [&](ZkGePoint3d p) {
        p = plane.closestPointTo(p);
        p.transformBy(back);
        if (!points.empty() && zkgeSamePoint(points.back(), p, ZkGeTol(tol, tol))) return;
        points.push_back(p);
    };
    auto addCurve = [&](ZkGeCurve3d& curve) {
        curve.transformBy(m);
        ZkGeInterval range;
        curve.getInterval(range);
        std::vector<ZkGePoint3d> samples;
        std::vector<double> params;
        curve.getSamplePoints(range.lowerBound(), range.upperBound(), tolerance, samples, params);
        for (const ZkGePoint3d& p : samples)
            addPoint(p);
    };
    std::vector<ZkGePoint3d> drawn;
    if (getSmoothDrawnPath(drawn)) {
        for (const ZkGePoint3d& p : drawn)
            addPoint(m * p);
    } else if (std::unique_ptr<ZkGeNurbCurve3d> spline = getSplineThroughVertices(0, true)) {
        addCurve(*spline);
    } else {
        for (int32_t i = 0; i < getSegmentCount(); ++i)
            if (std::unique_ptr<ZkGeCurve3d> c = getSegmentGeCurve(i)) addCurve(*c);
    }
    return points.size() >= 2 ? Zkad::eOk : Zkad::eInvalidInput;
}

void TevbImpMultiSegment::dropPlacedCaches() {
    extentsStale_ = true;
    // The body cells of the kinds (kFacetBodyCell to kSolidBodyUnflaggedCell) stay: a body
    // kept there stands in the chain's own frame, or is keyed by the placement it was cut at.
    resetCells(kUnitedFacetCell, kUnitedSolidLiningCell);
    resetCells(kFirstHaloedCell, kCellCount - 1);
}

// The placement setters: each drops the caches that hold placed geometry, then sets the member's
// placement.
#define TEVB_CHAIN_PLACEMENT_SETTER(NAME, PARAM, MEMBER_SETTER)                                    \
    Zkad::ErrorStatus TevbImpMultiSegment::NAME(PARAM value) {                                     \
        if (!assertWriteEnabled()) return Zkad::eNotOpenForWrite;                                  \
        dropPlacedCaches();                                                                        \
        return TevbImpBuildingServiceMember::MEMBER_SETTER(value);                                 \
    }
TEVB_CHAIN_PLACEMENT_SETTER(setLocation, const ZkGePoint3d&, setLocation)
TEVB_CHAIN_PLACEMENT_SETTER(setRotation, double, setRotation)
TEVB_CHAIN_PLACEMENT_SETTER(setScaleFactor, const ZkGeScale3d&, setScale)
TEVB_CHAIN_PLACEMENT_SETTER(setNormal, const ZkGeVector3d&, setNormal)
TEVB_CHAIN_PLACEMENT_SETTER(setCoordSystem, const ZkGeMatrix3d&, setCoordSystem)
#undef TEVB_CHAIN_PLACEMENT_SETTER

Zkad::ErrorStatus TevbImpMultiSegment::transformBy(const ZkGeMatrix3d& xform) {
    if (!assertWriteEnabled()) return Zkad::eNotOpenForWrite;
    // A transform the placement refuses changes nothing: not the end face normals either.
    const Zkad::ErrorStatus refused = checkTransform(xform);
    if (refused != Zkad::eOk) return refused;
    dropPlacedCaches();
    const int32_t n = getSegmentCount();
    if (isSmoothPath() && n > 0) {
        TevbGeCurveSweep* first = getSegment(0);
        if (first && (first->isFlagBit17() || first->isFlagBit18())) {
            ZkGeVector3d v = first->getStartFaceNormal();
            if (!v.isZeroLength()) first->setStartFaceNormal(v.transformBy(xform));
        }
        TevbGeCurveSweep* last = getSegment(n - 1);
        if (last && (last->isFlagBit17() || last->isFlagBit18())) {
            ZkGeVector3d v = last->getEndFaceNormal();
            if (!v.isZeroLength()) last->setEndFaceNormal(v.transformBy(xform));
        }
    }
    return TevbImpBuildingServiceMember::transformBy(xform);
}

// ---------------------------------------------------------------------------------------------
// Solids

namespace {

// Builds the kind's segments of a chain into body in segment coordinates (the offset widens
// them); united or combined by the solid-union flag. The first failure ends the build.
Zkad::ErrorStatus buildSegments(const TevbImpMultiSegment& chain, TevbAcisBody& body, int kind,
                                double offset, ZkDbDatabase* db) {
    const int mode = chain.isSolidUnion() ? 2 : 8;
    for (int32_t i = 0; i < chain.getSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = chain.getSegment(i);
        if (!s || !inKind(*s, kind)) continue;
        const Zkad::ErrorStatus es =
            tevbAddSweepBody(&body, mode, db, *s, ZkGeMatrix3d::kIdentity, offset);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

// What a smooth sweep of the kind carries along what: the first segment's start profile (widened
// by the offset) and the spline through the kind's vertices in segment coordinates, as the
// segments are built (the profile turns along it the same wherever the member is placed, and
// the body is placed with the member's placement); false when either is missing.
bool smoothSweepParts(const TevbImpMultiSegment& chain, int kind, double offset,
                      std::unique_ptr<ZkGeNurbCurve3d>& spline,
                      std::unique_ptr<TevProfile>& profile) {
    spline = chain.getSplineThroughVertices(kind, false);
    const TevbGeCurveSweep* first = chain.getSegment(0);
    if (!spline || !first) return false;
    profile = sweptProfile(*first, offset);
    return profile != nullptr;
}

// Sweeps the first segment's start profile (widened by the offset) along the spline of the kind
// into body; false when there is no spline or profile or the sweep fails.
bool sweepSmooth(const TevbImpMultiSegment& chain, TevbAcisBody& body, int kind, double offset,
                 ZkDbDatabase* db) {
    std::unique_ptr<ZkGeNurbCurve3d> spline;
    std::unique_ptr<TevProfile> profile;
    if (!smoothSweepParts(chain, kind, offset, spline, profile)) return false;
    TevbAcisBody swept;
    if (swept.sweepCoveredProfile(*spline, profile.get(), db) != Zkad::eOk || !swept.isSolid())
        return false;
    body.deleteBody();
    return body.combine(&swept) == Zkad::eOk;
}

Zkad::ErrorStatus buildSegments(const TevbImpMultiSegment& chain, Facetmodeler::Body& body,
                                int kind, double offset, ZkDbDatabase* db) {
    for (int32_t i = 0; i < chain.getSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = chain.getSegment(i);
        if (!s || !inKind(*s, kind)) continue;
        Facetmodeler::Body piece;
        const Zkad::ErrorStatus es =
            tevbAddSweepBody(&piece, 0, db, *s, ZkGeMatrix3d::kIdentity, offset);
        if (es != Zkad::eOk) return es;
        if (!piece.isEmpty() && !body.unite(piece)) return Zkad::eInvalidInput;
    }
    return Zkad::eOk;
}

// The first segment's start profile (widened by the offset) carried along the spline,
// sampled at the drawing's sampling tolerance, no coarser than the profile's size allows.
bool sweepSmooth(const TevbImpMultiSegment& chain, Facetmodeler::Body& body, int kind,
                 double offset, ZkDbDatabase* db) {
    std::unique_ptr<ZkGeNurbCurve3d> spline;
    std::unique_ptr<TevProfile> profile;
    if (!smoothSweepParts(chain, kind, offset, spline, profile)) return false;
    const TevProfileLoop* ring = profile->getLoop(0);
    if (!ring) return false;
    // The ring is sampled finely enough for its own size, whatever the drawing's tolerance, and
    // the spline as the solid's sweep samples it.
    const ZkGeBoundBlock2d box = ring->extents();
    const ZkGeVector2d size = box.getMaxPoint() - box.getMinPoint();
    const double tolerance = tevbCoveredSweepTolerance(db, std::max(size.x, size.y));
    const double ringTolerance = std::min(tolerance, 0.01 * std::max(size.x, size.y));
    const std::vector<ZkGePoint2d> outline =
        ring->outline(ringTolerance > 0.0 ? ringTolerance : tolerance);
    ZkGeInterval range;
    spline->getInterval(range);
    std::vector<ZkGePoint3d> samples;
    std::vector<double> params;
    spline->getSamplePoints(range.lowerBound(), range.upperBound(), tolerance, samples, params);
    if (outline.size() < 3 || samples.size() < 2) return false;
    Facetmodeler::Body swept = Facetmodeler::Body::sweep(outline, samples, 0.0);
    if (swept.isEmpty() || !swept.isValid()) return false;
    body = std::move(swept);
    return true;
}

} // namespace

bool TevbImpMultiSegment::getSmoothSweepPaths(int kind, double offset,
                                              std::vector<std::vector<ZkGePoint3d>>& paths,
                                              double& reach) const {
    paths.clear();
    reach = 0.0;
    std::unique_ptr<ZkGeNurbCurve3d> spline;
    std::unique_ptr<TevProfile> profile;
    if (!smoothSweepParts(*this, kind, offset, spline, profile) || profile->isEmpty()) return false;
    ZkGePoint2d lo, hi;
    if (!profile->getExtents(lo, hi)) return false;
    reach = std::max(std::max(std::hypot(lo.x, lo.y), std::hypot(hi.x, hi.y)),
                     std::max(std::hypot(lo.x, hi.y), std::hypot(hi.x, lo.y)));
    if (!std::isfinite(reach)) return false;
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const double across = std::max(hi.x - lo.x, hi.y - lo.y);
    const double tolerance = tevbCoveredSweepTolerance(db, across);
    // The facet body follows the spline's samples as they stand (sweepSmooth above); the solid
    // follows them with the runs along the start and end tangents its sweep adds.
    ZkGeInterval range;
    spline->getInterval(range);
    std::vector<ZkGePoint3d> samples;
    std::vector<double> params;
    spline->getSamplePoints(range.lowerBound(), range.upperBound(), tolerance, samples, params);
    paths.push_back(std::move(samples));
    paths.push_back(tevbCoveredSweepPath(*spline, tolerance, across * 0.125));
    return true;
}

bool TevbImpMultiSegment::getSmoothDrawnPath(std::vector<ZkGePoint3d>& points) const {
    points.clear();
    // Sampled at the drawing's tolerance alone, a section small for that tolerance would have
    // what is drawn along it stand off its body (2 across, tolerance 1: its pattern 0.22 past
    // its outline). The points are carried from the chain's own frame, where the solid is built.
    std::vector<std::vector<ZkGePoint3d>> paths;
    double reach = 0.0;
    if (!getSmoothSweepPaths(0, 0.0, paths, reach) || paths.back().size() < 2) return false;
    const ZkGeMatrix3d m = placement();
    points = std::move(paths.back());
    for (ZkGePoint3d& p : points)
        p.transformBy(m);
    return true;
}

namespace {

// The steps the builders below take on either body kind (kernel solid or facet body).
void clearBody(TevbAcisBody& body) {
    body.deleteBody();
}
void clearBody(Facetmodeler::Body& body) {
    body.init();
}
bool usableBody(const TevbAcisBody& body) {
    return body.isSolid();
}
bool usableBody(const Facetmodeler::Body& body) {
    return body.isValid();
}
Zkad::ErrorStatus placeBody(TevbAcisBody& body, const ZkGeMatrix3d& m) {
    return body.transformBy(m);
}
Zkad::ErrorStatus placeBody(Facetmodeler::Body& body, const ZkGeMatrix3d& m) {
    return body.transform(Facetmodeler::Transf3d(m)) ? Zkad::eOk : Zkad::eInvalidInput;
}
// Hands the built body over to the caller's.
Zkad::ErrorStatus adoptBody(TevbAcisBody& body, TevbAcisBody& built) {
    return body.copyFrom(&built);
}
Zkad::ErrorStatus adoptBody(Facetmodeler::Body& body, Facetmodeler::Body& built) {
    body = std::move(built);
    return Zkad::eOk;
}
// Cuts the members that depend on the chain out of its body. A solid outside a database object
// cannot have them cut (3); a facet body there keeps them and is not cached.
Zkad::ErrorStatus cutDependents(TevbAcisBody& body, const ZkDbObject* owner, bool&) {
    if (!owner) return Zkad::eInvalidInput;
    const Zkad::ErrorStatus es = tevbCutDependentEndBodies(body, owner, false);
    if (es != Zkad::eOk) return es;
    return tevbCutSecondDependentEndBodies(body, owner, false);
}
Zkad::ErrorStatus cutDependents(Facetmodeler::Body& body, const ZkDbObject* owner, bool& cache) {
    if (!owner) {
        cache = false;
        return Zkad::eOk;
    }
    const Zkad::ErrorStatus es = tevbSubtractDependentBodies(body, owner, false);
    if (es != Zkad::eOk) return es;
    return tevbSubtractSecondDependentBodies(body, owner, false);
}

// Builds body from the chain's segments of a kind, widened by the offset: swept along the smooth
// path where there is one (the failure bit of failures set when that fails), segment by segment
// otherwise; then finish(smooth) when the body is usable. An exception is reported and answers 3.
template <class Body, class Finish>
Zkad::ErrorStatus buildBody(const TevbImpMultiSegment& chain, Body& body, int kind, double offset,
                            uint32_t bit, uint32_t& failures, Finish finish) {
    failures &= ~bit;
    ZkDbDatabase* db = chain.database() ? chain.database() : zkdbWorkingDatabase();
    Zkad::ErrorStatus es = Zkad::eOk;
    try {
        bool smooth = false;
        if (chain.isSmoothPath()) {
            smooth = sweepSmooth(chain, body, kind, offset, db);
            if (!smooth) failures |= bit;
        }
        if (!smooth) {
            clearBody(body);
            es = buildSegments(chain, body, kind, offset, db);
        }
        if (es == Zkad::eOk && !usableBody(body)) es = Zkad::eInvalidInput;
        if (es == Zkad::eOk) es = finish(smooth);
    } catch (const std::exception& e) {
        es = reportFailure(&e);
    } catch (...) {
        es = reportFailure(nullptr);
    }
    return es;
}

// Whether the body of a kind takes the cuts of the members that depend on the chain: not the
// flagged kind 2, nor a body built while dependents are visited, nor a chain without them.
bool cutsDependents(const TevbImpMultiSegment& chain, int kind) {
    if (kind == 2 || visitingDependents()) return false;
    const ZkDbObject* owner = chain.ownerObject();
    return owner && tevbHasDependents(*owner);
}

// The key of a body cell of a kind: a body that takes its dependents' cuts is cut where the
// chain stands, so that it serves that placement only; any other stands in the chain's own
// frame, the same wherever the chain is placed.
TevCacheKey bodyKey(const TevbImpMultiSegment& chain, double code, int kind, bool cut) {
    TevCacheKey key = tevbCacheKey(chain, {idValue(chain.ownerId()), TevCacheKeyValue::of(0.0),
                                           TevCacheKeyValue::of(code),
                                           TevCacheKeyValue::of(static_cast<double>(kind))});
    if (cut) tevPlacementKeyValues(key.values, chain.placement());
    return key;
}

// The body of a kind without offset (0 all segments, 1 the unflagged, 2 the flagged ones; 3
// for any other kind): built, placed, with the members that depend on the chain cut out of it
// (cutsDependents), the cached body when the kind's cell holds one under the code. The cell
// keeps a body without cuts as built, in the chain's own frame, and places a copy for each
// caller, so that a move of the chain builds nothing again; a cut body it keeps placed, for the
// placement it was cut at. A body that goes into its cell sets fromSegments (the extents come
// from the segments). The body is the caller's: it is filled here, or left empty.
template <class Body>
Zkad::ErrorStatus kindBody(TevbImpMultiSegment& chain, Body& body, int kind, const int (&cells)[3],
                           double code, uint32_t bit, uint32_t& failures, bool& fromSegments) {
    if (kind < 0 || kind > 2) return Zkad::eInvalidInput;
    TevCacheCell& c = chain.cell(cells[kind]);
    const bool cut = cutsDependents(chain, kind);
    if (ZkRxObject* held = c.heldFor(bodyKey(chain, code, kind, cut))) {
        Zkad::ErrorStatus es = takeCached(held, body);
        if (es == Zkad::eOk && !cut) es = placeBody(body, chain.placement());
        if (es != Zkad::eOk) clearBody(body);
        return es;
    }

    clearBody(body);
    bool cache = true;
    // A body outside a database object is not kept.
    const bool kept = chain.ownerObject() != nullptr;
    const Zkad::ErrorStatus es = buildBody(chain, body, kind, 0.0, bit, failures, [&](bool) {
        if (!cut) {
            if (kept) storeBody(c, body);
            return placeBody(body, chain.placement());
        }
        const Zkad::ErrorStatus placed = placeBody(body, chain.placement());
        if (placed != Zkad::eOk) return placed;
        return cutDependents(body, chain.ownerObject(), cache);
    });
    if (es != Zkad::eOk) {
        clearBody(body);
        c.invalidate();
        return es;
    }
    if (!cut) {
        if (kept) fromSegments = true;
        return Zkad::eOk;
    }
    if (!cache) return Zkad::eOk;
    fromSegments = true;
    storeBody(c, body);
    return Zkad::eOk;
}

// The solid of a kind (0 all segments, 1 the unflagged, 2 the flagged ones; 3 for any other
// kind) in the chain's own frame, as it is built, with the members that depend on the chain cut
// out of it (cutsDependents): kept so in the kind's cell under code 1, or the kept one when the
// cell holds one. Without cuts it is the body as built, to the last digit, wherever the chain
// is placed, and serves every placement; the dependents are cut with the body placed (they
// stand in the drawing) and the cut body carried back, which serves the placement it was cut
// at only. A solid outside a database object cannot have them cut (3). A body that goes into
// its cell sets fromSegments. The body is the caller's: it is filled here, or left empty.
Zkad::ErrorStatus ownFrameSolid(TevbImpMultiSegment& chain, TevbAcisBody& body, int kind,
                                const int (&cells)[3], uint32_t& failures, bool& fromSegments) {
    if (kind < 0 || kind > 2) return Zkad::eInvalidInput;
    TevCacheCell& c = chain.cell(cells[kind]);
    const bool cut = cutsDependents(chain, kind);
    if (ZkRxObject* held = c.heldFor(bodyKey(chain, 1.0, kind, cut))) return takeCached(held, body);

    clearBody(body);
    const Zkad::ErrorStatus es = buildBody(chain, body, kind, 0.0, 1u, failures, [&](bool) {
        if (kind == 2 || visitingDependents()) return Zkad::eOk;
        const ZkDbObject* owner = chain.ownerObject();
        if (!owner) return Zkad::eInvalidInput;
        if (!cut) return Zkad::eOk;
        const ZkGeMatrix3d m = chain.placement();
        bool cache = true;
        Zkad::ErrorStatus cutStatus = placeBody(body, m);
        if (cutStatus == Zkad::eOk) cutStatus = cutDependents(body, owner, cache);
        if (cutStatus == Zkad::eOk) cutStatus = placeBody(body, m.inverse());
        return cutStatus;
    });
    if (es != Zkad::eOk) {
        clearBody(body);
        c.invalidate();
        return es;
    }
    fromSegments = true;
    storeBody(c, body);
    return Zkad::eOk;
}

// The body of the flagged segments: 3 (the body emptied) when the chain has none.
template <class Body>
Zkad::ErrorStatus flaggedBody(TevbImpMultiSegment& chain, Body& body,
                              Zkad::ErrorStatus (TevbImpMultiSegment::*kindBody)(Body&, int)) {
    if (!chain.hasFlaggedSegments()) {
        clearBody(body);
        return Zkad::eInvalidInput;
    }
    return (chain.*kindBody)(body, 2);
}

// The key of an insulation or lining cell: style, chain length, code, thickness.
TevCacheKey offsetKey(const TevbImpMultiSegment& chain, double code, double thickness) {
    return tevbCacheKey(chain,
                        {idValue(chain.getStyleId()), TevCacheKeyValue::of(chain.getChainLength()),
                         TevCacheKeyValue::of(code), TevCacheKeyValue::of(thickness)});
}

// The insulation (offset > 0) or lining (offset < 0) body: built in segment coordinates,
// cached so, then copied to the caller and carried into the world.
template <class Body>
Zkad::ErrorStatus offsetBody(TevbImpMultiSegment& chain, Body& body, double offset, int cellIndex,
                             double code, uint32_t bit, uint32_t& failures, bool placed = true) {
    TevCacheCell& c = chain.cell(cellIndex);
    if (chain.getStyleId().isNull()) {
        clearBody(body);
        c.invalidate();
        return Zkad::eInvalidInput;
    }
    Zkad::ErrorStatus es = Zkad::eOk;
    if (ZkRxObject* held = c.heldFor(offsetKey(chain, code, std::fabs(offset)))) {
        es = takeCached(held, body);
    } else {
        Body built;
        es = buildBody(chain, built, 0, offset, bit, failures, [](bool) { return Zkad::eOk; });
        if (es == Zkad::eOk) {
            storeBody(c, built);
            es = adoptBody(body, built);
        } else {
            c.invalidate();
        }
    }
    if (es == Zkad::eOk && placed) es = placeBody(body, chain.placement());
    if (es != Zkad::eOk) clearBody(body);
    return es;
}

} // namespace

Zkad::ErrorStatus TevbImpMultiSegment::getSolidBodyInOwnFrame(TevbAcisBody& body, int kind) {
    return ownFrameSolid(*this, body, kind,
                         {kSolidBodyCell, kSolidBodyUnflaggedCell, kSolidBodyFlaggedCell},
                         smoothBuildFailures_, extentsFromSegments_);
}

Zkad::ErrorStatus TevbImpMultiSegment::getSolidBody(TevbAcisBody& body, int kind) {
    Zkad::ErrorStatus es = getSolidBodyInOwnFrame(body, kind);
    if (es == Zkad::eOk) es = placeBody(body, placement());
    if (es != Zkad::eOk) clearBody(body);
    return es;
}

Zkad::ErrorStatus TevbImpMultiSegment::getSolidFlagged(TevbAcisBody& body) {
    return flaggedBody(*this, body, &TevbImpMultiSegment::getSolidBody);
}

Zkad::ErrorStatus TevbImpMultiSegment::getSolidInsulationBody(TevbAcisBody& body) {
    if (tevbIsZero(insulation_)) return Zkad::eOk;
    return offsetBody(*this, body, insulation_, kSolidInsulationCell, 2.0, 2u,
                      smoothBuildFailures_);
}

Zkad::ErrorStatus TevbImpMultiSegment::getSolidLiningBody(TevbAcisBody& body) {
    if (tevbIsZero(lining_)) return Zkad::eOk;
    return offsetBody(*this, body, -lining_, kSolidLiningCell, 3.0, 4u, smoothBuildFailures_);
}

Zkad::ErrorStatus TevbImpMultiSegment::getSolidInsulationBodyInOwnFrame(TevbAcisBody& body) {
    if (tevbIsZero(insulation_)) return Zkad::eOk;
    return offsetBody(*this, body, insulation_, kSolidInsulationCell, 2.0, 2u, smoothBuildFailures_,
                      false);
}

Zkad::ErrorStatus TevbImpMultiSegment::getSolidLiningBodyInOwnFrame(TevbAcisBody& body) {
    if (tevbIsZero(lining_)) return Zkad::eOk;
    return offsetBody(*this, body, -lining_, kSolidLiningCell, 3.0, 4u, smoothBuildFailures_,
                      false);
}

// ---------------------------------------------------------------------------------------------
// Facet bodies

Zkad::ErrorStatus TevbImpMultiSegment::getFacetBody(Facetmodeler::Body& body, int32_t kind) {
    if (kind == 3) {
        if (tevbIsZero(insulation_)) return Zkad::eInvalidInput;
        return getFacetInsulationBody(body);
    }
    return kindBody(*this, body, kind,
                    {kFacetBodyCell, kFacetBodyUnflaggedCell, kFacetBodyFlaggedCell}, 4.0, 8u,
                    smoothBuildFailures_, extentsFromSegments_);
}

Zkad::ErrorStatus TevbImpMultiSegment::getFacetFlagged(Facetmodeler::Body& body) {
    return flaggedBody(*this, body, &TevbImpMultiSegment::getFacetBody);
}

Zkad::ErrorStatus TevbImpMultiSegment::getFacetInsulationBody(Facetmodeler::Body& body) {
    if (tevbIsZero(insulation_)) return Zkad::eOk;
    return offsetBody(*this, body, insulation_, kFacetInsulationCell, 5.0, 16u,
                      smoothBuildFailures_);
}

Zkad::ErrorStatus TevbImpMultiSegment::getFacetLiningBody(Facetmodeler::Body& body) {
    if (tevbIsZero(lining_)) return Zkad::eOk;
    return offsetBody(*this, body, -lining_, kFacetLiningCell, 6.0, 32u, smoothBuildFailures_);
}

Zkad::ErrorStatus TevbImpMultiSegment::drawFacetBody(TevDrawContext* context, int kind) {
    if (!context) return Zkad::eInvalidInput;
    Facetmodeler::Body body;
    const Zkad::ErrorStatus es = getFacetBody(body, kind);
    if (es == Zkad::eOk) context->drawFacetBody(body);
    return es;
}

// ---------------------------------------------------------------------------------------------
// The united body

int TevbImpMultiSegment::addSegmentSeenAlongZ(const TevbGeCurveSweep& s, const ZkGeMatrix3d& m,
                                              int kind, double offset, bool solidSheets,
                                              void* drawTarget, TevbAcisBody& solid, int& solids,
                                              Facetmodeler::Body& facet, int& facets) const {
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    ZkGePoint3d origin;
    ZkGeVector3d xAxis, yAxis, zAxis;
    m.getCoordSystem(origin, xAxis, yAxis, zAxis);
    try {
        Facetmodeler::Body sheet;
        const int r = tevbClassifyCurveToView(&solid, &sheet, drawTarget, m, yAxis, zAxis, kind, db,
                                              s, offset, false, solidSheets);
        if (r == 3) ++solids;
        if (r == 1 && facet.unite(sheet)) ++facets;
        return r;
    } catch (const std::exception& e) {
        reportFailure(&e);
    } catch (...) {
        reportFailure(nullptr);
    }
    return -1;
}

Zkad::ErrorStatus TevbImpMultiSegment::buildUnitedBody(TevbAcisBody& solid, bool& solidMade,
                                                       Facetmodeler::Body& facet, bool& facetMade,
                                                       int kind, double offset) {
    solidMade = false;
    facetMade = false;
    int facetIndex = -1, solidIndex = -1;
    double facetCode = 0.0, solidCode = 0.0;
    if (kind == 1 && tevbIsZero(offset)) {
        facetIndex = kUnitedFacetCell, solidIndex = kUnitedSolidCell;
        facetCode = 8.0, solidCode = 11.0;
    } else if (kind == 0 && offset > kTevbTolerance) {
        facetIndex = kUnitedFacetInsulationCell, solidIndex = kUnitedSolidInsulationCell;
        facetCode = 9.0, solidCode = 12.0;
    } else if (kind == 0 && offset < -kTevbTolerance) {
        facetIndex = kUnitedFacetLiningCell, solidIndex = kUnitedSolidLiningCell;
        facetCode = 10.0, solidCode = 13.0;
    }
    TevCacheCell* facetCell = facetIndex >= 0 ? &cell(facetIndex) : nullptr;
    TevCacheCell* solidCell = solidIndex >= 0 ? &cell(solidIndex) : nullptr;
    if (facetCell) {
        const TevCacheKey facetKey =
            tevbCacheKey(*this, {idValue(ownerId()), TevCacheKeyValue::of(offset),
                                 TevCacheKeyValue::of(facetCode), TevCacheKeyValue::of(4.0)});
        const TevCacheKey solidKey =
            tevbCacheKey(*this, {idValue(ownerId()), TevCacheKeyValue::of(offset),
                                 TevCacheKeyValue::of(solidCode), TevCacheKeyValue::of(5.0)});
        ZkRxObject* heldFacet = facetCell->heldFor(facetKey);
        ZkRxObject* heldSolid = solidCell->heldFor(solidKey);
        if (heldFacet && takeCached(heldFacet, facet) == Zkad::eOk) facetMade = true;
        if (heldSolid && takeCached(heldSolid, solid) == Zkad::eOk) solidMade = true;
        if (heldFacet || heldSolid) return Zkad::eOk;
    }

    solid.deleteBody();
    facet.init();
    smoothBuildFailures_ &= ~64u;
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const ZkGeMatrix3d m = placement();
    int solidPieces = 0, facetPieces = 0;
    bool failed = false;
    Zkad::ErrorStatus last = Zkad::eOk;

    if (isSmoothPath()) {
        try {
            if (sweepSmooth(*this, solid, kind, offset, db) && solid.transformBy(m) == Zkad::eOk)
                ++solidPieces;
            else
                smoothBuildFailures_ |= 64u;
        } catch (const std::exception& e) {
            reportFailure(&e);
            smoothBuildFailures_ |= 64u;
        } catch (...) {
            reportFailure(nullptr);
            smoothBuildFailures_ |= 64u;
        }
        if (solidPieces == 0) solid.deleteBody();
    }
    // Segment by segment (every one of them) unless the smooth sweep made the whole path.
    const bool swept = solidPieces > 0;
    for (int32_t i = 0; !swept && !failed && i < getSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = getSegment(i);
        if (!s) continue;
        try {
            const bool classify =
                isSolidUnion() && (s->getPathType() == kLinePath ||
                                   (s->getPathType() == kArcPath &&
                                    s->getNormal().isParallelTo(ZkGeVector3d::kZAxis)));
            if (classify) {
                const int sheets = facetPieces;
                const int r = addSegmentSeenAlongZ(*s, m, kind, offset, false, nullptr, solid,
                                                   solidPieces, facet, facetPieces);
                if (r == -1) {
                    failed = true;
                    last = Zkad::eInvalidInput;
                } else if (r == 1 && facetPieces == sheets) {
                    last = Zkad::eInvalidInput;
                }
            } else {
                TevbAcisBody piece;
                last = tevbAddSweepBody(&piece, isSolidUnion() ? 2 : 8, db, *s, m, offset);
                if (last == Zkad::eOk && !piece.isNull()) {
                    last = isSolidUnion() ? solid.unite(&piece) : solid.combine(&piece);
                    if (last == Zkad::eOk) ++solidPieces;
                }
                if (last != Zkad::eOk) failed = true;
            }
        } catch (const std::exception& e) {
            last = reportFailure(&e);
            failed = true;
        } catch (...) {
            last = reportFailure(nullptr);
            failed = true;
        }
    }

    const bool dependents = visitingDependents();
    if (solidPieces == 0 || failed) {
        solid.deleteBody();
        if (solidCell) solidCell->invalidate();
    } else {
        Zkad::ErrorStatus cut = Zkad::eOk;
        if (!dependents && ownerObject()) {
            cut = tevbCutDependentEndBodies(solid, ownerObject(), false);
            if (cut == Zkad::eOk)
                cut = tevbCutSecondDependentEndBodies(solid, ownerObject(), false);
        }
        if (cut == Zkad::eOk) {
            if (solidCell && !dependents) storeBody(*solidCell, solid);
            solidMade = true;
        } else {
            solid.deleteBody();
            if (solidCell) solidCell->invalidate();
            last = cut;
        }
    }
    if (facetPieces > 0) {
        if (kind == 2 || dependents) {
            facetMade = true;
        } else {
            Zkad::ErrorStatus cut = Zkad::eOk;
            if (ownerObject()) {
                cut = tevbSubtractDependentBodies(facet, ownerObject(), false);
                if (cut == Zkad::eOk)
                    cut = tevbSubtractSecondDependentBodies(facet, ownerObject(), false);
            }
            if (cut == Zkad::eOk) {
                if (facetCell) storeBody(*facetCell, facet);
                facetMade = true;
            } else if (facetCell) {
                facetCell->invalidate();
            }
        }
    } else if (facetCell) {
        facetCell->invalidate();
    }
    if (!solidMade && !facetMade) return last != Zkad::eOk ? last : Zkad::eInvalidInput;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The member walks

namespace {

const TevbImpMultiSegment* chainImp(const ZkDbObject& member) {
    const auto* chain = TevbDbMultiSegment::cast(&member);
    return chain ? chain->getImpForRead() : nullptr;
}

// The segments of a kind grown by the offset, carried by the transform and united into the
// target.
Zkad::ErrorStatus chainListBodies(TevbAcisBody& target, int endFilter, const ZkDbObject& member,
                                  const ZkGeMatrix3d& transform, double offset, ZkDbDatabase* db) {
    const TevbImpMultiSegment* imp = chainImp(member);
    if (!imp) return Zkad::eWrongObjectType;
    const int kind = endFilter == 1 || endFilter == 2 ? endFilter : 0;
    TevbAcisBody built;
    Zkad::ErrorStatus es = Zkad::eOk;
    try {
        es = buildSegments(*imp, built, kind, offset, db);
    } catch (const std::exception& e) {
        es = reportFailure(&e);
    } catch (...) {
        es = reportFailure(nullptr);
    }
    if (es != Zkad::eOk) return es;
    if (built.isNull()) return Zkad::eOk;
    es = built.transformBy(transform);
    if (es != Zkad::eOk) return es;
    return target.isNull() ? target.takeBody(&built) : target.unite(&built);
}

Zkad::ErrorStatus chainPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                   const ZkGeMatrix3d& transform, ZkDbDatabase* db) {
    return chainListBodies(target, 0, member, transform, 0.0, db);
}

double chainInsulation(const ZkDbObject& member) {
    const TevbImpMultiSegment* imp = chainImp(member);
    return imp ? imp->getInsulationThickness() : 0.0;
}

// The facet bodies are built on a read open (they are drawn graphics).
Zkad::ErrorStatus chainFacetBody(ZkDbObject& member, int type, Facetmodeler::Body& body) {
    auto* chain = TevbDbMultiSegment::cast(&member);
    auto* imp = chain ? const_cast<TevbImpMultiSegment*>(chain->getImpForRead()) : nullptr;
    if (!imp) return Zkad::eWrongObjectType;
    return imp->getFacetBody(body, type);
}

// A chain on a smooth path stands in the label gaps as the polyline of its samples.
bool chainSmoothSamples(TevbDbBuildingServiceMember* member, const ZkGeVector3d& view,
                        std::vector<ZkGePoint3d>& points) {
    auto* chain = TevbDbMultiSegment::cast(member);
    const TevbImpMultiSegment* imp = chain ? chain->getImpForRead() : nullptr;
    if (!imp || !imp->isSmoothPath()) return false;
    points.clear();
    if (imp->getSamplePolyline(points, view, ZkGeMatrix3d::kIdentity) != Zkad::eOk) points.clear();
    return true;
}

// A straight piece of an arc's sweep: the sweep with a line from a to b for its path, the
// sweep's own normal kept.
std::unique_ptr<TevbGeCurveSweep> straightPiece(const TevbGeCurveSweep& sweep, const ZkGePoint3d& a,
                                                const ZkGePoint3d& b) {
    auto piece = std::make_unique<TevbGeCurveSweep>();
    if (piece->copyFrom(&sweep) != Zkad::eOk) return nullptr;
    std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(a, b);
    if (piece->setPathFromCurve(line, sweep.getNormal()) != Zkad::eOk) return nullptr;
    return piece;
}

// An arc whose sweep failed, built again as a temporary flexible duct of straight pieces
// through the arc's samples (at the drawing's chord tolerance). The first and the last piece
// run along the arc's end tangents for 0.3 of the first and the last chord, so that the ends
// keep the arc's end faces. The duct's solid (its insulation or lining for an offset) is then
// handed to the target as the kind says. eNotApplicable for fewer than three samples.
Zkad::ErrorStatus arcFromStraightPieces(void* target, int kind, ZkDbDatabase* db,
                                        const TevbGeCurveSweep& sweep,
                                        const ZkGeMatrix3d& transform, double offset) {
    const std::unique_ptr<ZkGeCurve3d> arc = sweep.makeGeCurve();
    if (!arc) return Zkad::eNotApplicable;
    ZkGeInterval range;
    arc->getInterval(range);
    std::vector<ZkGePoint3d> p;
    std::vector<double> params;
    arc->getSamplePoints(range.lowerBound(), range.upperBound(), tevbSkinChordTolerance(db), p,
                         params);
    const size_t n = p.size();
    if (n < 3) return Zkad::eNotApplicable;
    const ZkGeVector3d t0 = arc->firstDeriv(range.lowerBound());
    const ZkGeVector3d tn = arc->firstDeriv(range.upperBound());
    if (t0.isZeroLength() || tn.isZeroLength()) return Zkad::eNotApplicable;
    const ZkGePoint3d e0 = p[0] + t0.normal() * (0.3 * p[0].distanceTo(p[1]));
    const ZkGePoint3d e1 = p[n - 1] - tn.normal() * (0.3 * p[n - 1].distanceTo(p[n - 2]));

    auto duct = std::make_unique<TevbDbDuctFlex>();
    TevbImpMultiSegment* imp = duct->getImpForWrite();
    if (!imp) return Zkad::eInvalidInput;
    // The drawing's defaults give the duct its style (its insulation and lining need one).
    if (db) {
        duct->setDatabaseDefaults(db);
        tevSetDefaultsIfWritable(duct.get(), db);
    }
    if (offset < -kTevbTolerance) imp->setLiningThickness(-offset);
    if (offset > kTevbTolerance) imp->setInsulationThickness(offset);
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> ends{{p[0], e0}, {e0, p[1]}};
    for (size_t i = 2; i + 1 < n; ++i)
        ends.emplace_back(p[i - 1], p[i]);
    ends.emplace_back(p[n - 2], e1);
    ends.emplace_back(e1, p[n - 1]);
    for (size_t k = 0; k < ends.size(); ++k) {
        std::unique_ptr<TevbGeCurveSweep> piece =
            straightPiece(sweep, ends[k].first, ends[k].second);
        if (!piece) return Zkad::eInvalidInput;
        if (k == 0) piece->setStartCut(false);
        if (k + 1 == ends.size()) piece->setEndCut(false);
        const Zkad::ErrorStatus es = duct->appendSegment(std::move(piece));
        if (es != Zkad::eOk) return es;
    }
    Zkad::ErrorStatus es = duct->updateJointCuts();
    if (es != Zkad::eOk) return es;
    auto solid = std::make_unique<TevbAcisBody>();
    es = offset < -kTevbTolerance  ? imp->getSolidLiningBody(*solid)
         : offset > kTevbTolerance ? imp->getSolidInsulationBody(*solid)
                                   : imp->getSolid(*solid);
    if (es == Zkad::eOk && solid->isNull()) es = Zkad::eInvalidInput;
    if (es == Zkad::eOk) es = solid->transformBy(transform);
    if (es != Zkad::eOk) return es;
    return tevbDeliverSweepSolid(target, kind, std::move(solid));
}

// The chains' member kind: their placement and joins, their swept bodies and facet bodies for
// the body walks, and their whole facet body cut out of what they depend on (either query).
class ChainKind : public TevbJoinedMemberKind<TevbDbMultiSegment, TevbMemberFamily::kChain> {
public:
    Zkad::ErrorStatus addPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                     const ZkGeMatrix3d& transform,
                                     ZkDbDatabase* db) const override {
        return chainPlainBodies(target, member, transform, db);
    }
    Zkad::ErrorStatus addListBodies(TevbAcisBody& target, int endFilter, const ZkDbObject& member,
                                    const ZkGeMatrix3d& transform, double offset,
                                    ZkDbDatabase* db) const override {
        return chainListBodies(target, endFilter, member, transform, offset, db);
    }
    double outerThickness(const ZkDbObject& member) const override {
        return chainInsulation(member);
    }
    Zkad::ErrorStatus facetBody(ZkDbObject& member, int type,
                                Facetmodeler::Body& body) const override {
        return chainFacetBody(member, type, body);
    }
    Zkad::ErrorStatus dependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                    Facetmodeler::Body& body, bool) const override {
        return tevbMemberDependentBody(dependent, object, body);
    }
    // The chain's connector nearest to the run's end point, and its segment nearest to that
    // connector (the first on ties), in the chain's own coordinates.
    Zkad::ErrorStatus joinedEndSegment(const ZkDbObject& member, const ZkGePoint3d& point,
                                       TevbJoinedEndSegment& out) const override {
        const TevbImpMultiSegment* imp = chainImp(member);
        if (!imp) return Zkad::eWrongObjectType;
        ZkGePoint3d at;
        int32_t index = 0;
        ZkDbObjectId systemId, profileId;
        ZkGeVector3d direction;
        Zkad::ErrorStatus es =
            imp->getNearestConnector(point, at, index, systemId, profileId, direction);
        if (es != Zkad::eOk) return es;
        out.fitting = false;
        out.coordSystem = imp->placement();
        out.point = out.coordSystem.inverse() * at;
        double best = 0.0;
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
            const TevbGeCurveSweep* segment = imp->getSegment(i);
            std::unique_ptr<ZkGeCurve3d> path = segment ? segment->makeGeCurve() : nullptr;
            if (!path) continue;
            const double d = path->closestPointTo(out.point).distanceTo(out.point);
            if (out.path && d >= best) continue;
            best = d;
            out.path = std::move(path);
            out.startConnection = segment->isStartConnection();
            out.endConnection = segment->isEndConnection();
        }
        return out.path ? Zkad::eOk : Zkad::eInvalidInput;
    }
    bool labelGapSamples(TevbDbBuildingServiceMember& member, const ZkGeVector3d& view,
                         std::vector<ZkGePoint3d>& points) const override {
        return chainSmoothSamples(&member, view, points);
    }
};

const ChainKind kChainKind;

} // namespace

void tevbRegisterChainKinds() {
    tevbRegisterMemberKind(TevbDbMultiSegment::desc(), &kChainKind);
    tevbSetArcPiecesBuilder(&arcFromStraightPieces);
}

void tevbUnregisterChainKinds() {
    tevbUnregisterMemberKind(TevbDbMultiSegment::desc(), &kChainKind);
    tevbSetArcPiecesBuilder(nullptr);
}
