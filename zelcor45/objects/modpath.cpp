/*
 * Turns profiles into solids, carried along a line or arc or skinned between two planes. Both
 * build methods read the profiles through takeProfile, get the run in world coordinates, move it
 * into a local frame (the path's work plane, or the start profile's), let layShape turn the shapes
 * to stand across it, and carry the body back to the world. The modifiers hold ids, not geometry,
 * so a build opens the objects afresh; it gives null when a needed profile or path does not open,
 * while a plane that does not open leaves the identity matrix. The box methods ask body() for
 * their solid.
 */
#include "zelcor45/objects/modpath.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/profile.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/body/geomutils.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/bodyutils.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpColModPath, TevbImpColModifier, &TevbImpColModPath::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModPath, TevbDbColModifier, &TevbDbColModPath::create)
TEV_RX_DEFINE_FILED(TevbImpColModTransition, TevbImpColModifier, &TevbImpColModTransition::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModTransition, TevbDbColModifier, &TevbDbColModTransition::create)

namespace {

// What the modifiers take of a profile: its work plane, its centre and its shape (centred,
// transformed by m). False when it does not open.
struct ProfileTake {
    ZkDbObjectId planeId;
    // In the 2D coordinates of the plane named by planeId, not in the world's.
    ZkGePoint2d centre = ZkGePoint2d::kOrigin;
    // May be null after a successful take too, when no shape matrix was passed or the profile gave
    // no shape, so callers test it apart from takeProfile's answer.
    std::unique_ptr<TevProfile> shape;
};
// A null shapeMatrix skips building the shape, for callers that need just the plane and the
// centre. The profile is closed again before returning, so the caller is left with values and a
// shape it owns, not an open object.
bool takeProfile(const ZkDbObjectId& id, ProfileTake& out, const ZkGeMatrix2d* shapeMatrix) {
    TevbDbColProfile* profile = nullptr;
    if (TevbDbColProfile::openAndCast(profile, id, ZkDb::kForRead) != Zkad::eOk) return false;
    out.planeId = profile->workPlaneId();
    out.centre = profile->centerPoint();
    if (shapeMatrix) out.shape = profile->profileShape(true, *shapeMatrix);
    profile->close();
    return true;
}

// Lays a shape drawn on a work plane whose matrix, in the frame the run is built in, is
// `drawnIn` across the run where its direction is `tangent`.
void layShape(TevProfile* shape, const ZkGeMatrix3d& drawnIn, const ZkGeVector3d& tangent) {
    if (!shape) return;
    const ZkGeMatrix2d lay = tevbLayAcross(drawnIn, tangent);
    // With zero tolerance just an exact identity is skipped: such a shape keeps its coordinates
    // untouched, while the slightest turn is still applied.
    if (!lay.isEqualTo(ZkGeMatrix2d::kIdentity, ZkGeTol(0.0, 0.0)))
        tevProfileTransformBy(shape, lay);
}

// The matrix of a work plane; the identity when it does not open.
ZkGeMatrix3d planeMatrixOf(const ZkDbObjectId& planeId) {
    // Starts as the identity, which tevbWorkPlaneFrame leaves alone when the plane does not open;
    // the fallback rests on that.
    ZkGeMatrix3d matrix;
    tevbWorkPlaneFrame(planeId, nullptr, &matrix);
    return matrix;
}

// The matrix of the work plane the path geometry lies on; the identity when either does not
// open.
ZkGeMatrix3d pathPlaneMatrix(const ZkDbObjectId& pathId) {
    ZkDbObjectId planeId;
    TevbDbColGeometry* geometry = nullptr;
    if (TevbDbColGeometry::openAndCast(geometry, pathId, ZkDb::kForRead) != Zkad::eOk)
        return ZkGeMatrix3d::kIdentity;
    // The id is all that is needed, so the geometry is closed before its work plane is opened.
    planeId = geometry->workPlaneId();
    geometry->close();
    ZkGeMatrix3d matrix;
    tevbWorkPlaneFrame(planeId, nullptr, &matrix);
    return matrix;
}

// The vector holds raw pointers filled in by tevbAppendArcHullSegments, and its holder owns them.
// Clearing it afterwards keeps the deleted pointers from being reached again.
void deleteAll(std::vector<ZkGeLineSeg3d*>& segments) {
    for (ZkGeLineSeg3d* s : segments)
        delete s;
    segments.clear();
}

// One mitred piece of a segmented arc: its ends cut by the joint directions with its
// neighbours (no neighbour, no cut at that end).
std::unique_ptr<ZelcorAcisBody> pieceBody(const std::vector<ZkGeLineSeg3d*>& pieces, size_t i,
                                          const TevProfile* shape) {
    const size_t n = pieces.size();
    const ZkGeLineSeg3d* piece = pieces[i];
    ZkGeVector3d startNormal, endNormal;
    const bool cutStart = i > 0, cutEnd = i + 1 < n;
    if (cutStart) tevbSegmentJointDirection(*piece, *pieces[i - 1], startNormal);
    if (cutEnd) {
        // The later piece comes first, as it does when the next piece asks for its start, so both
        // get the same joint direction. The minus turns it round for this side: the end of piece 0
        // and the start of piece 1 carry opposite normals of one cut, which lets the mitred faces
        // meet.
        tevbSegmentJointDirection(*pieces[i + 1], *piece, endNormal);
        endNormal = -endNormal;
    }
    // 2 cuts both ends, 0 the start alone, 1 the end. Of three pieces, piece 0 gets 1, piece 1
    // gets 2 and piece 2 gets 0.
    const int32_t ends = cutStart && cutEnd ? 2 : cutStart ? 0 : 1;
    return tevbBuildEndCutBody(piece, ends, shape, startNormal, endNormal);
}

// The drawing a profile belongs to; null when it does not open.
ZkDbDatabase* databaseOfProfile(const ZkDbObjectId& id) {
    TevbDbColProfile* profile = nullptr;
    if (TevbDbColProfile::openAndCast(profile, id, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    ZkDbDatabase* db = profile->database();
    profile->close();
    return db;
}

} // namespace

Zkad::ErrorStatus tevbAppendAlignedBoxCorners(ZelcorAcisBody* body, const ZkGeVector3d& direction,
                                              std::vector<ZkGePoint3d>& points) {
    if (!body || body->isNull()) return Zkad::eNullObjectPointer;
    const ZkGeMatrix3d toPlane = ZkGeMatrix3d::worldToPlane(direction);
    // The box is taken along the axes of the body's current frame, so the body itself is turned
    // until the direction runs along z.
    body->transformBy(toPlane);
    ZkGeBoundBlock3d block;
    const Zkad::ErrorStatus es = body->getBoundingBox(block);
    // Nothing has been appended at this point, but the body has already been turned.
    if (es != Zkad::eOk) return es;
    // Points the caller already had are in world coordinates and must not be mapped back: with 8
    // points on entry, the loop below starts at index 8.
    const size_t from = points.size();
    Zkad::ErrorStatus corners = Zkad::eOk;
    tevbAppendBoxCorners(corners, block, points);
    const ZkGeMatrix3d back = toPlane.inverse();
    for (size_t i = from; i < points.size(); ++i)
        points[i].transformBy(back);
    return es;
}

// ---- path ----

Zkad::ErrorStatus TevbImpColModPath::copyFrom(const ZkRxObject* other) {
    // The base copies before the class is checked; an object of another class then gives
    // eInvalidInput with the four fields below unchanged.
    TevbImpColModifier::copyFrom(other);
    const TevbImpColModPath* src = TevbImpColModPath::cast(other);
    if (!src) return Zkad::eInvalidInput;
    pathId_ = src->pathId_;
    startProfileId_ = src->startProfileId_;
    endProfileId_ = src->endProfileId_;
    segmentCount_ = src->segmentCount_;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColModPath::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // Null ids are left out. An end profile equal to the start profile is listed twice.
    for (const ZkDbObjectId& id : {pathId_, startProfileId_, endProfileId_})
        if (!id.isNull()) ids.push_back(id);
    return TevbImpColModifier::registerDependencies(ids);
}
template <class Self, class Io> Zkad::ErrorStatus TevbImpColModPath::walkDwg(Self& self, Io& io) {
    // The order of these calls is the order of the fields in the stream, and it is not the order
    // of registerDependencies: here the path comes last. Moving a line would change the layout.
    io.int16(self.segmentCount_);
    io.hardPointer(self.startProfileId_);
    io.hardPointer(self.endProfileId_);
    io.hardPointer(self.pathId_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColModPath)

std::unique_ptr<ZkGeCurve3d> TevbImpColModPath::axisCurve() const {
    TevbDbColGeometry* geometry = nullptr;
    if (TevbDbColGeometry::openAndCast(geometry, pathId_, ZkDb::kForRead) != Zkad::eOk)
        return nullptr;
    const ZkDbObjectId planeId = geometry->workPlaneId();
    // Built first in the plane's own coordinates and carried into the world at the end. Geometry
    // that is neither a line nor an arc leaves it null.
    std::unique_ptr<ZkGeCurve3d> curve;
    if (const TevbDbColLine2d* line = TevbDbColLine2d::cast(geometry)) {
        const ZkGeLineSeg2d s = line->segment();
        curve = std::make_unique<ZkGeLineSeg3d>(tevPoint3dFrom2d(s.startPoint()),
                                                tevPoint3dFrom2d(s.endPoint()));
    } else if (const TevbDbColCircArc2d* arc = TevbDbColCircArc2d::cast(geometry)) {
        const ZkGeCircArc2d a = arc->arc();
        // The start and end of a full circle coincide, so three points along it would not fix a
        // circle; centre, normal and radius do.
        if (arc->isFullCircle()) {
            curve = std::make_unique<ZkGeCircArc3d>(tevPoint3dFrom2d(a.center()),
                                                    ZkGeVector3d::kZAxis, a.radius());
        } else {
            // The middle point picks the right one of the two arcs between the ends and keeps the
            // direction from start to end. From (1,0) to (-1,0), a middle of (0,1) gives the upper
            // half and (0,-1) the lower.
            ZkGePoint2d mid;
            tevbCurve2dMidPoint(a, mid);
            auto arc3d = std::make_unique<ZkGeCircArc3d>();
            ZkGe::ErrorCondition error = ZkGe::kOk;
            arc3d->set(tevPoint3dFrom2d(a.startPoint()), tevPoint3dFrom2d(mid),
                       tevPoint3dFrom2d(a.endPoint()), error);
            // Points that give no circle, such as three in a line, leave the curve null, and null
            // is the answer.
            if (error == ZkGe::kOk) curve = std::move(arc3d);
        }
    }
    geometry->close();
    if (!curve) return nullptr;
    TevbDbColWorkPlane* wp = nullptr;
    // When the work plane does not open, the curve is answered in the plane coordinates it was
    // drawn in.
    if (TevbDbColWorkPlane::openAndCast(wp, planeId, ZkDb::kForRead) == Zkad::eOk) {
        curve->transformBy(wp->matrix());
        wp->close();
    }
    return curve;
}

Zkad::ErrorStatus TevbImpColModPath::pathSegments(std::vector<ZkGeLineSeg3d*>& segments) const {
    // The arc comes from axisCurve, so these segments lie in world coordinates, while the pieces
    // in buildBody lie in the path plane's. They are appended as raw pointers for the caller to
    // delete. A line, or a count of 1 or less, appends nothing.
    std::unique_ptr<ZkGeCurve3d> curve = axisCurve();
    if (!curve || curve->type() != ZkGe::kCircArc3d || segmentCount_ <= 1)
        return Zkad::eInvalidInput;
    tevbAppendArcHullSegments(static_cast<const ZkGeCircArc3d&>(*curve), segmentCount_, segments,
                              false);
    return Zkad::eOk;
}

bool TevbImpColModPath::runSection(TevbRunSection& out, bool endProfile) const {
    const ZkDbObjectId id = endProfile && !endProfileId_.isNull() ? endProfileId_ : startProfileId_;
    ProfileTake take;
    // Both this check and the one on the path come before out is written, so a false answer leaves
    // it as it was.
    if (!takeProfile(id, take, &ZkGeMatrix2d::kIdentity) || !take.shape) return false;
    std::unique_ptr<ZkGeCurve3d> path = axisCurve();
    if (!path || path->type() != ZkGe::kLineSeg3d) return false;
    // Built in the path's work plane's own coordinates, as every sweep of the path is.
    const ZkGeMatrix3d planeMatrix = pathPlaneMatrix(pathId_);
    const ZkGeMatrix3d toLocal = planeMatrix.inverse();
    path->transformBy(toLocal);
    // The type check above is what makes the cast valid; out.axis takes over ownership of the
    // curve.
    out.axis.reset(static_cast<ZkGeLineSeg3d*>(path.release()));
    // The product is the profile plane's matrix as seen from the path plane. With unturned planes
    // at (10,0,0) for the path and (10,0,5) for the profile, it is a shift by (0,0,5).
    layShape(take.shape.get(), toLocal * planeMatrixOf(take.planeId), out.axis->direction());
    out.shape = std::move(take.shape);
    out.toWorld = planeMatrix;
    return true;
}

std::unique_ptr<ZelcorAcisBody> TevbImpColModPath::buildBody() const {
    ProfileTake start, end;
    if (!takeProfile(startProfileId_, start, &ZkGeMatrix2d::kIdentity)) return nullptr;
    // The same profile named at both ends counts as one, so the shape is swept or revolved, not
    // skinned.
    const bool twoProfiles = !endProfileId_.isNull() && endProfileId_ != startProfileId_;
    // The answer is not needed here: an end profile that fails to open leaves end.shape null, and
    // the skinning branch then gives null.
    if (twoProfiles) takeProfile(endProfileId_, end, &ZkGeMatrix2d::kIdentity);
    if (!start.shape) return nullptr;
    std::unique_ptr<ZkGeCurve3d> path = axisCurve();
    if (!path) return nullptr;
    // One profile along a line: the straight run a cut plane replaces, built by the same steps.
    if (!twoProfiles && path->type() == ZkGe::kLineSeg3d) {
        TevbRunSection section;
        if (!runSection(section, false)) return nullptr;
        return tevbSweepRunSection(section);
    }
    // Built in the path's work plane's own coordinates and carried into the world by its matrix,
    // so that a sketch placed anywhere, turned about its plane's normal too, sweeps the solid of
    // the same sketch drawn on the world's XY plane, carried there.
    const ZkGeMatrix3d planeMatrix = pathPlaneMatrix(pathId_);
    const ZkGeMatrix3d toLocal = planeMatrix.inverse();
    path->transformBy(toLocal);
    const bool isLine = path->type() == ZkGe::kLineSeg3d;
    const bool isArc = path->type() == ZkGe::kCircArc3d;
    if (!isLine && !isArc) return nullptr;
    // Each shape is laid across the path where the body wrapper places it: the start shape at
    // the path's start, the end shape at its end.
    ZkGeInterval range(1e-12);
    path->getInterval(range);
    const ZkGeVector3d startTangent = path->firstDeriv(0.0);
    layShape(start.shape.get(), toLocal * planeMatrixOf(start.planeId), startTangent);
    // A line has one direction throughout, but an arc arrives with another tangent than it left
    // with: a quarter arc from (1,0) to (0,1) about the origin starts towards (0,1) and ends
    // towards (-1,0).
    if (end.shape)
        layShape(end.shape.get(), toLocal * planeMatrixOf(end.planeId),
                 isLine ? startTangent : path->firstDeriv(range.upperBound()));

    auto result = std::make_unique<ZelcorAcisBody>();
    Zkad::ErrorStatus es = Zkad::eOk;
    // A line with one profile has already returned through runSection, so the path is an arc here.
    // Both casts in this branch depend on that.
    if (!twoProfiles) {
        if (segmentCount_ <= 1) {
            const auto& arc = static_cast<const ZkGeCircArc3d&>(*path);
            // The shape turns about the line through the arc's centre along its normal, by the
            // arc's own angle: pi/2 for a quarter arc.
            es = result->revolveProfile(path.get(), arc.startPoint(), arc.center(), arc.normal(),
                                        arc.endAng() - arc.startAng(), start.shape.get(), 0.0);
        } else {
            std::vector<ZkGeLineSeg3d*> pieces;
            tevbAppendArcHullSegments(static_cast<const ZkGeCircArc3d&>(*path), segmentCount_,
                                      pieces, true);
            // Emptied so that the first piece that builds becomes the body and the later ones are
            // united with it. If no piece builds, it stays null and so does the answer.
            result.reset();
            for (size_t i = 0; i < pieces.size(); ++i) {
                std::unique_ptr<ZelcorAcisBody> piece = pieceBody(pieces, i, start.shape.get());
                if (!piece) continue;
                if (!result)
                    result = std::move(piece);
                else
                    result->unite(piece.get());
            }
            // The pieces are owned here, so they are deleted before either of the two returns that
            // follow.
            deleteAll(pieces);
            if (result && !tevbCarryBody(*result, planeMatrix)) return nullptr;
            return result;
        }
    } else {
        // With two profiles the segment count plays no part: an arc is skinned along its true
        // curve.
        if (!end.shape) return nullptr;
        if (isLine) {
            const auto& line = static_cast<const ZkGeLineSeg3d&>(*path);
            es = result->createSkin(path.get(), line.startPoint(), start.shape.get(), 0.0,
                                    end.shape.get(), 0.0);
        } else {
            es = result->createSkinAlongPath(path.get(), start.shape.get(), 0.0, end.shape.get(),
                                             0.0, databaseOfProfile(startProfileId_));
        }
    }
    // The status is tested first, so a body whose sweep failed is never transformed.
    if (es != Zkad::eOk || !tevbCarryBody(*result, planeMatrix)) return nullptr;
    return result;
}

Zkad::ErrorStatus TevbImpColModPath::getExtentsPoints(std::vector<ZkGePoint3d>& points) const {
    // This is a copy for the caller, so it does not matter that tevbAppendAlignedBoxCorners leaves
    // it turned.
    std::unique_ptr<ZelcorAcisBody> built = body();
    std::unique_ptr<ZkGeCurve3d> path = axisCurve();
    if (!built || !path) return Zkad::eNullObjectPointer;
    ZkGeVector3d direction;
    if (path->type() == ZkGe::kLineSeg3d) {
        direction = static_cast<const ZkGeLineSeg3d&>(*path).direction();
    } else if (path->type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(*path);
        // An arc has no single direction, so the box follows the tangent at its start.
        direction = arc.firstDeriv(arc.startAng());
    } else {
        return Zkad::eNullObjectPointer;
    }
    // A zero vector gives worldToPlane no axis to build a frame on.
    if (direction.isZeroLength()) return Zkad::eNullObjectPointer;
    const Zkad::ErrorStatus es = tevbAppendAlignedBoxCorners(built.get(), direction, points);
    return es == Zkad::eOk ? es : Zkad::eNullObjectPointer;
}

ZkDbObjectId TevbImpColModPath::startProfileId() const {
    return startProfileId_;
}
// The id is not checked here. One that does not open as a profile shows up when the body is built,
// as a null body.
Zkad::ErrorStatus TevbImpColModPath::setStartProfileId(const ZkDbObjectId& id) {
    return TevImpObj::setField(startProfileId_, id);
}
ZkDbObjectId TevbImpColModPath::endProfileId() const {
    return endProfileId_;
}
// A null id, or the start profile's own, means one profile along the whole path.
Zkad::ErrorStatus TevbImpColModPath::setEndProfileId(const ZkDbObjectId& id) {
    return TevImpObj::setField(endProfileId_, id);
}
ZkDbObjectId TevbImpColModPath::pathId() const {
    return pathId_;
}
Zkad::ErrorStatus TevbImpColModPath::setPathId(const ZkDbObjectId& id) {
    return TevImpObj::setField(pathId_, id);
}
int16_t TevbImpColModPath::segmentCount() const {
    return segmentCount_;
}
// No range is checked here: buildBody treats 1, 0 and negative counts alike and revolves the arc,
// while 2 or more asks for straight pieces.
Zkad::ErrorStatus TevbImpColModPath::setSegmentCount(int16_t count) {
    return TevImpObj::setField(segmentCount_, count);
}

// ---- transition ----

Zkad::ErrorStatus TevbImpColModTransition::copyFrom(const ZkRxObject* other) {
    TevbImpColModifier::copyFrom(other);
    const TevbImpColModTransition* src = TevbImpColModTransition::cast(other);
    if (!src) return Zkad::eInvalidInput;
    startProfileId_ = src->startProfileId_;
    endProfileId_ = src->endProfileId_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColModTransition::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    for (const ZkDbObjectId& id : {startProfileId_, endProfileId_})
        if (!id.isNull()) ids.push_back(id);
    return TevbImpColModifier::registerDependencies(ids);
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColModTransition::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.startProfileId_);
    io.hardPointer(self.endProfileId_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColModTransition)

std::unique_ptr<ZkGeLineSeg3d> TevbImpColModTransition::transitionAxis() const {
    // Runs from centre to centre, which need not be the run buildBody skins along. With centres at
    // (0,0,0) and (3,0,10) and the end plane at z = 10, this axis leans, while the solid goes
    // straight up to (0,0,10).
    ProfileTake start, end;
    if (!takeProfile(startProfileId_, start, nullptr)) return nullptr;
    if (!takeProfile(endProfileId_, end, nullptr)) return nullptr;
    // A centre whose work plane does not open stays at the origin.
    auto worldCentre = [](const ProfileTake& p) {
        TevbDbColWorkPlane* wp = nullptr;
        if (TevbDbColWorkPlane::openAndCast(wp, p.planeId, ZkDb::kForRead) != Zkad::eOk)
            return ZkGePoint3d::kOrigin;
        ZkGePoint3d c = tevPoint3dFrom2d(p.centre);
        c.transformBy(wp->matrix());
        wp->close();
        return c;
    };
    return std::make_unique<ZkGeLineSeg3d>(worldCentre(start), worldCentre(end));
}

std::unique_ptr<ZkGeCurve3d> TevbImpColModTransition::axisCurve() const {
    return transitionAxis();
}

bool TevbImpColModTransition::isOblique() const {
    std::unique_ptr<ZkGeLineSeg3d> axis = transitionAxis();
    ProfileTake start;
    // Counts as oblique whenever the axis or the start plane cannot be had.
    if (!axis || !takeProfile(startProfileId_, start, nullptr) || start.planeId.isNull())
        return true;
    ZkGePlane plane;
    tevbWorkPlaneFrame(start.planeId, &plane, nullptr);
    // Opposite directions are parallel too, so the end profile may lie on either side of the start
    // plane. The end plane's tilt is not looked at.
    return !axis->direction().isParallelTo(plane.normal());
}

std::unique_ptr<ZelcorAcisBody> TevbImpColModTransition::buildBody() const {
    ProfileTake startPlane, endPlane;
    // The answers are not tested here because transitionAxis below opens the same two profiles and
    // gives null when either fails.
    takeProfile(startProfileId_, startPlane, nullptr);
    takeProfile(endProfileId_, endPlane, nullptr);
    ZkGePlane planeB;
    ZkGeMatrix3d matrixA, matrixB;
    tevbWorkPlaneFrame(startPlane.planeId, nullptr, &matrixA);
    tevbWorkPlaneFrame(endPlane.planeId, &planeB, &matrixB);

    std::unique_ptr<ZkGeLineSeg3d> axis = transitionAxis();
    if (!axis) return nullptr;
    // Built in the start plane's own coordinates and carried into the world by its matrix, so
    // that a sketch placed anywhere, turned about its planes' normal too, skins the solid of the
    // same sketch with its start plane on the world's XY plane, carried there.
    const ZkGeMatrix3d toWorld = matrixA;
    const ZkGeMatrix3d toA = matrixA.inverse();
    // The axis, the end plane and its matrix must all move into the start plane's frame together,
    // as the steps below combine them.
    axis->transformBy(toA);
    planeB.transformBy(toA);
    matrixB = toA * matrixB;
    const ZkGePoint3d s = axis->startPoint();
    const ZkGePoint3d e = axis->endPoint();
    // The solid runs perpendicular to the end plane, from the start centre onwards.
    axis = std::make_unique<ZkGeLineSeg3d>(s, planeB.closestPointTo(s));
    // Zero when the start centre lies on the end plane: there is no run to skin along, and no
    // body.
    const ZkGeVector3d v = axis->endPoint() - axis->startPoint();
    if (v.isZeroLength()) return nullptr;

    // Each shape is laid across the run in its own plane's axes: the start shape as drawn on
    // the start plane (stood across the run when that plane is tilted against it), the end
    // shape as drawn on the end plane, which the run crosses square.
    ProfileTake start;
    takeProfile(startProfileId_, start, &ZkGeMatrix2d::kIdentity);
    if (!start.shape) return nullptr;
    // The frame of the build is the start plane's own, so the start shape's plane has the identity
    // for its matrix.
    layShape(start.shape.get(), ZkGeMatrix3d::kIdentity, v);

    // The end shape, shifted within its plane to where the end profile lies.
    ProfileTake end;
    takeProfile(endProfileId_, end, &ZkGeMatrix2d::kIdentity);
    if (!end.shape) return nullptr;
    // From the foot of the run to the end profile's centre. For s = (0,0,0), an end plane at z =
    // 10 and e = (3,0,10), the foot is (0,0,10) and d is (3,0,0).
    const ZkGeVector3d d = e - axis->endPoint();
    if (!d.isZeroLength()) {
        ZkGeMatrix2d shift;
        // The inverse of matrixB expresses d in the end plane's axes: (3,0,0) stays (3,0) when
        // they match the build frame's, and becomes (0,-3) when the plane is turned a quarter turn
        // about z. The copy is there because transformBy changes the vector it is called on.
        shift.setToTranslation(tevVector2dFrom3d(ZkGeVector3d(d).transformBy(matrixB.inverse())));
        tevProfileTransformBy(end.shape.get(), shift);
    }
    // Must follow the shift, which is measured in the plane's axes; after laying, the shape is in
    // the axes across the run.
    layShape(end.shape.get(), matrixB, v);

    auto result = std::make_unique<ZelcorAcisBody>();
    if (result->createSkin(axis.get(), s, start.shape.get(), 0.0, end.shape.get(), 0.0) !=
            Zkad::eOk ||
        !tevbCarryBody(*result, toWorld))
        return nullptr;
    return result;
}

Zkad::ErrorStatus
TevbImpColModTransition::getExtentsPoints(std::vector<ZkGePoint3d>& points) const {
    std::unique_ptr<ZelcorAcisBody> built = body();
    std::unique_ptr<ZkGeLineSeg3d> axis = transitionAxis();
    // Coinciding centres give no direction to align the box with.
    if (!built || !axis || axis->length() == 0.0) return Zkad::eNullObjectPointer;
    // The box follows the line between the centres, not the perpendicular run of the solid, so the
    // two differ when the end profile is set off sideways.
    return tevbAppendAlignedBoxCorners(built.get(), axis->direction(), points);
}

ZkDbObjectId TevbImpColModTransition::startProfileId() const {
    return startProfileId_;
}
Zkad::ErrorStatus TevbImpColModTransition::setStartProfileId(const ZkDbObjectId& id) {
    return TevImpObj::setField(startProfileId_, id);
}
ZkDbObjectId TevbImpColModTransition::endProfileId() const {
    return endProfileId_;
}
Zkad::ErrorStatus TevbImpColModTransition::setEndProfileId(const ZkDbObjectId& id) {
    return TevImpObj::setField(endProfileId_, id);
}

// The three names have to be defined before each include of opsforward.inc. They get other values
// for the second class with no undef in between, so the include has to leave them undefined.
#define TEV_OPS_FILE "zelcor45/objects/modpath.ops"
#define TEV_OPS_DB TevbDbColModPath
#define TEV_OPS_IMP TevbImpColModPath
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/modtransition.ops"
#define TEV_OPS_DB TevbDbColModTransition
#define TEV_OPS_IMP TevbImpColModTransition
#include "tevbase/opsforward.inc"
