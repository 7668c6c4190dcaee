/*
 * Derives a work plane's position and outline from other objects: either at an offset along a
 * reference plane's normal, or on the face of a modifier's extents that lies square to that
 * normal. recompute chooses between the two by whether a modifier id is set, and dependencyChanged
 * calls it under a write open. Both ways build a plane whose axes carry the outline's edge
 * lengths, pass it to placeFromPlane for origin and axes, and set the corners last.
 * firstPlacement_ links setModifierId to the placement that follows it.
 */
#include "zelcor45/objects/workplaneref.h"
#include "zk/ge/finite.h"
#include "tevbase/samevalue.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/objects/modifier.h"
#include "zk/db/database.h"
#include "zk/ge/pointtol.h"

#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpColWorkPlaneRef, TevbImpColWorkPlane, &TevbImpColWorkPlaneRef::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColWorkPlaneRef, TevbDbColWorkPlane, &TevbDbColWorkPlaneRef::create)

namespace {

// A plane's coordinate system: its origin and axes as the work plane's matrix gives them.
struct Axes {
    ZkGePoint3d origin;
    // x and y keep whatever length the stored axes have; z is their normalized cross product.
    ZkGeVector3d x, y, z;
};
Axes axesOf(const ZkGeMatrix3d& m) {
    Axes a;
    m.getCoordSystem(a.origin, a.x, a.y, a.z);
    return a;
}

} // namespace

// The class check comes after the base copy, so a source that is a plain work plane hands over its
// outline, children and axes before eInvalidInput is returned.
Zkad::ErrorStatus TevbImpColWorkPlaneRef::copyFrom(const ZkRxObject* other) {
    TevbImpColWorkPlane::copyFrom(other);
    const TevbImpColWorkPlaneRef* src = TevbImpColWorkPlaneRef::cast(other);
    if (!src) return Zkad::eInvalidInput;
    referenceWorkPlaneId_ = src->referenceWorkPlaneId_;
    secondReferenceId_ = src->secondReferenceId_;
    modifierId_ = src->modifierId_;
    offset_ = src->offset_;
    alongNormal_ = src->alongNormal_;
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbImpColWorkPlaneRef::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // Null ids are left out; an id held in two of the fields is listed twice.
    for (const ZkDbObjectId& id : {referenceWorkPlaneId_, modifierId_, secondReferenceId_})
        if (!id.isNull()) ids.push_back(id);
    return TevbImpColObject::registerDependencies(ids);
}

// The position is derived, so callers cannot set it: all three setters refuse. Placement inside
// this class therefore has to name the base class's setMatrix explicitly.
Zkad::ErrorStatus TevbImpColWorkPlaneRef::setMatrix(const ZkGeMatrix3d&) {
    return Zkad::eInvalidInput;
}
Zkad::ErrorStatus TevbImpColWorkPlaneRef::setPlane(const ZkGePlane&) {
    return Zkad::eInvalidInput;
}
Zkad::ErrorStatus TevbImpColWorkPlaneRef::setPlane(const ZkGePoint3d&, const ZkGeVector3d&) {
    return Zkad::eInvalidInput;
}

// One walk serves both reading and writing, so the order of these calls is the record's layout;
// changing it would misread stored drawings.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColWorkPlaneRef::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.referenceWorkPlaneId_);
    io.hardPointer(self.secondReferenceId_);
    io.hardPointer(self.modifierId_);
    io.real(self.offset_);
    io.flag(self.alongNormal_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColWorkPlaneRef)

// The work plane's level is read without its rebuild: the system is rebuilt once, after this
// level's fields.
Zkad::ErrorStatus TevbImpColWorkPlaneRef::dwgInFields(ZkDbDwgFiler* filer) {
    rebuildOnRead_ = false;
    const Zkad::ErrorStatus es =
        tevDwgInLevel<TevbImpColWorkPlane>(this, TevbImpColWorkPlaneRef::desc(), filer);
    // Restored before the status is checked, so a failed read does not leave the flag cleared.
    rebuildOnRead_ = true;
    if (es != Zkad::eOk) return es;
    rebuildAfterRead();
    return Zkad::eOk;
}

// Changes the outline only; origin and axes stay as they are.
void TevbImpColWorkPlaneRef::setCornersFromPlane(const ZkGePlane& plane) {
    TevbImpColWorkPlane::setCorners(TevbPlaneAxes(plane).corners());
}

Zkad::ErrorStatus TevbImpColWorkPlaneRef::placeFromPlane(const ZkGePlane& plane) {
    const Axes c = axesOf(matrix());
    const TevbPlaneAxes n(plane);
    const ZkGeVector3d nn = plane.normal();
    ZkGePoint3d origin = n.origin;
    ZkGeVector3d u = n.u, v = n.v;
    if (c.z.isCodirectionalTo(nn) && c.x.isCodirectionalTo(n.u) && c.y.isCodirectionalTo(n.v)) {
        // Facing the same way: the axes stay; the origin moves onto the plane, keeping its
        // position within it once the plane has been placed.
        const ZkGePoint3d p = plane.closestPointTo(c.origin);
        // When a face moves from z = 10 to z = 12, an origin at (2, 3, 10) goes to (2, 3, 12),
        // even if the face's own corner shifted sideways. On a first placement the origin is the
        // given plane's own.
        if (!zkgeSamePoint(p, c.origin) && !firstPlacement_) origin = p;
        u = c.x;
        v = c.y;
    }
    ZkGeMatrix3d m;
    m.setCoordSystem(origin, u.normal(), v.normal(), u.crossProduct(v).normal());
    // The base call also resets the outline to a square of the default size, which is why callers
    // set the corners after this method and not before.
    TevbImpColWorkPlane::setMatrix(m);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColWorkPlaneRef::placeByOffset() {
    TevbDbColWorkPlane* reference = nullptr;
    const Zkad::ErrorStatus es =
        TevbDbColWorkPlane::openAndCast(reference, referenceWorkPlaneId_, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    const ZkGePlane p = reference->plane();
    std::vector<ZkGePoint3d> c = reference->corners();
    const Axes axes = axesOf(reference->matrix());
    reference->close();
    if (c.size() != 4) {
        // A reference plane without an outline lends its axes at the default size of this
        // plane's own drawing (the user's only for a plane in none).
        const double size = tevbDefaultPlaneSize(database());
        // Same order as a stored outline, since the edges are taken below as c[1] - c[0] and c[3]
        // - c[0]. With unit axes in a metric drawing both come out 750 long.
        c = {axes.origin, axes.origin + axes.x * size, axes.origin + (axes.x + axes.y) * size,
             axes.origin + axes.y * size};
    }
    // A reference at z = 0 facing +Z with offset 5 gives z = 5; a negative offset goes to the
    // other side.
    const ZkGePoint3d origin = p.pointOnPlane() + p.normal() * offset_;
    setLocation(origin);
    const ZkGePlane q(origin, c[1] - c[0], c[3] - c[0]);
    const Zkad::ErrorStatus placed = placeFromPlane(q);
    setCornersFromPlane(q);
    return placed;
}

Zkad::ErrorStatus TevbImpColWorkPlaneRef::placeOnModifierFace() {
    TevbDbColWorkPlane* reference = nullptr;
    Zkad::ErrorStatus es =
        TevbDbColWorkPlane::openAndCast(reference, referenceWorkPlaneId_, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    const Axes r = axesOf(reference->matrix());
    reference->close();

    std::vector<ZkGePoint3d> points;
    {
        TevbDbColModifier* modifier = nullptr;
        es = TevbDbColModifier::openAndCast(modifier, modifierId_, ZkDb::kForRead);
        if (es != Zkad::eOk) return es;
        es = modifier->getExtentsPoints(points);
        modifier->close();
        if (es != Zkad::eOk) return es;
    }
    std::vector<ZkGePlane> faces = tevbFacePlanes(es, points);
    if (es != Zkad::eOk) return es;

    const ZkGeVector3d d = alongNormal_ ? r.z : -r.z;
    // Runs backwards so that erasing a face does not shift the ones still to be tested.
    for (size_t i = faces.size(); i-- > 0;)
        if (!faces[i].normal().isCodirectionalTo(d)) faces.erase(faces.begin() + ptrdiff_t(i));
    // With no matching face, or several, the plane stays where it is and the call still succeeds;
    // firstPlacement_ keeps its value for the next attempt.
    if (faces.size() != 1) return Zkad::eOk;
    const TevbPlaneAxes f(faces.front());

    // The outline runs from its first corner along the reference axes: that corner is the face's
    // corner lowest along them, so the outline lies on the face (the nearest corner to the
    // reference origin would lay it a face width beside it, against the normal or with the
    // profile on the far side of the origin).
    setCornersFromPlane(faces.front());
    const std::vector<ZkGePoint3d> corners = TevbImpColWorkPlane::corners();
    const ZkGeVector3d lowest = r.x + r.y;
    ZkGePoint3d k = corners.front();
    // For corners (2, 3), (6, 3), (6, 8), (2, 8) along the reference axes the sums are 5, 9, 14
    // and 10, so (2, 3) is taken.
    for (const ZkGePoint3d& c : corners)
        if ((c - k).dotProduct(lowest) < 0.0) k = c;

    // Turns the face's axes onto the reference's about k, which stays put. The result faces the
    // way the reference does, even when the face chosen looks the opposite way.
    const ZkGeMatrix3d m = ZkGeMatrix3d::alignCoordSys(k, f.u.normal(), f.v.normal(),
                                                       faces.front().normal(), k, r.x, r.y, r.z);
    // A face turned by a quarter against the reference axes takes its edge lengths with it.
    const double lu = f.u.length(), lv = f.v.length();
    // If u runs 5 along the reference y and v runs 4 along its x, u takes length 4 and v length 5
    // before the turn, so the outline still measures 4 by 5 along x and y.
    ZkGeVector3d fu = f.u, fv = f.v;
    if (!r.x.isParallelTo(fu)) fu = fu.normal() * lv;
    if (!r.y.isParallelTo(fv)) fv = fv.normal() * lu;
    fu.transformBy(m);
    fv.transformBy(m);
    const ZkGePlane placedFace(k, fu, fv);

    setLocation(k);
    const Zkad::ErrorStatus placed = placeFromPlane(placedFace);
    setCornersFromPlane(placedFace);
    firstPlacement_ = false;
    return placed;
}

// A reference or modifier that does not open ends the placement before anything moves, and its
// status is returned.
Zkad::ErrorStatus TevbImpColWorkPlaneRef::recompute() {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    return modifierId_.isNull() ? placeByOffset() : placeOnModifierFace();
}

bool TevbImpColWorkPlaneRef::isAlongNormal() const {
    return alongNormal_;
}
Zkad::ErrorStatus TevbImpColWorkPlaneRef::setAlongNormal(bool on) {
    if (on == alongNormal_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    alongNormal_ = on;
    return placeOnModifierFace();
}
ZkDbObjectId TevbImpColWorkPlaneRef::referenceWorkPlaneId() const {
    return referenceWorkPlaneId_;
}
// Does not place the plane, unlike setOffset and setModifierId; the new reference takes effect at
// the next placement.
Zkad::ErrorStatus TevbImpColWorkPlaneRef::setReferenceWorkPlaneId(const ZkDbObjectId& id) {
    return TevImpObj::setField(referenceWorkPlaneId_, id);
}
ZkDbObjectId TevbImpColWorkPlaneRef::secondReferenceId() const {
    return secondReferenceId_;
}
Zkad::ErrorStatus TevbImpColWorkPlaneRef::setSecondReferenceId(const ZkDbObjectId& id) {
    return TevImpObj::setField(secondReferenceId_, id);
}
double TevbImpColWorkPlaneRef::offset() const {
    return offset_;
}
Zkad::ErrorStatus TevbImpColWorkPlaneRef::setOffset(double offset) {
    if (!zkgeUsable(offset)) return Zkad::eInvalidInput;
    if (tevSameValue(offset_, offset)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    // Stored before placing, so the new offset is kept even when the reference does not open and
    // an error is returned.
    offset_ = offset;
    return placeByOffset();
}
ZkDbObjectId TevbImpColWorkPlaneRef::modifierId() const {
    return modifierId_;
}
Zkad::ErrorStatus TevbImpColWorkPlaneRef::setModifierId(const ZkDbObjectId& id) {
    if (id == modifierId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    modifierId_ = id;
    // On a new modifier the old origin means nothing, so the next placement starts from the face's
    // corner instead of projecting that origin.
    firstPlacement_ = true;
    return placeOnModifierFace();
}

void TevbDbColWorkPlaneRef::dependencyChanged() {
    if (isErased()) return;
    // Only an upgrade made here is undone at the end, so a caller that already had the plane open
    // for write keeps it so.
    const bool upgraded = !isWriteEnabled();
    if (upgraded && upgradeOpen() != Zkad::eOk) return;
    if (TevbImpColWorkPlaneRef* imp = getImpForWrite()) imp->recompute();
    if (upgraded) downgradeOpen();
}

// These macros are the input of the include below, so they must be defined ahead of it.
#define TEV_OPS_FILE "zelcor45/objects/workplaneref.ops"
#define TEV_OPS_DB TevbDbColWorkPlaneRef
#define TEV_OPS_IMP TevbImpColWorkPlaneRef
#include "tevbase/opsforward.inc"
