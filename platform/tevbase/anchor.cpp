/*
 * Places entities by anchors that follow a referenced object, and files, copies and replaces those
 * anchors. Evaluation opens the anchor for write, fills a placement record from the entity's
 * coordinate system, lets the anchor set a frame in that record and then applies the frame to the
 * entity. A transform goes the other way: the anchor takes its values from the moved origin and is
 * evaluated again if the record asks for it. Both paths share the frames noted in the anchor,
 * which keep an entity moved along with its reference from shifting twice. An entity finds its
 * anchor through the database index.
 */
#include "tevbase/anchor.h"

#include "tevbase/auditcheck.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>
#include <cmath>
#include <string>

ZK_RX_DEFINE_MEMBERS(TevAnchorCurvePosition, TevImpObj)
ZK_RX_DEFINE_MEMBERS(TevImpAnchor, TevImpObj)
ZK_RX_DEFINE_MEMBERS(TevImpAnchorToRef, TevImpAnchor)
ZK_RX_DEFINE_MEMBERS(TevDbAnchor, TevDbObject)
ZK_RX_DEFINE_MEMBERS(TevDbAnchorToRef, TevDbAnchor)

// ---------------------------------------------------------------------------------------------
// TevAnchorCurvePosition

Zkad::ErrorStatus TevAnchorCurvePosition::turnHalf() {
    // Swaps the two edge reference points, so that two half turns restore the first. Any other
    // reference point stays as it is, and neither the distance nor the side it is measured from
    // changes.
    if (referencePoint_ == kStartEdge) return setReferencePoint(kEndEdge);
    if (referencePoint_ == kEndEdge) return setReferencePoint(kStartEdge);
    return Zkad::eOk;
}

void TevAnchorCurvePosition::setOwner(const TevImpObj* container) {
    tevAdoptEmbedded(container, this);
}

Zkad::ErrorStatus TevAnchorCurvePosition::copyFrom(const ZkRxObject* other) {
    const auto* src = TevAnchorCurvePosition::cast(other);
    if (!src) return Zkad::eInvalidInput;
    distance_ = src->distance_;
    measureFrom_ = src->measureFrom_;
    referencePoint_ = src->referencePoint_;
    return Zkad::eOk;
}

// Self and Io are template parameters so that one list of fields can serve both directions. The
// order of the calls is the order in the drawing: real, then two 32-bit integers. Reordering them
// would make stored data read into the wrong fields.
template <class Self, class Io>
Zkad::ErrorStatus TevAnchorCurvePosition::walkDwg(Self& self, Io& io) {
    io.real(self.distance_);
    io.int32(self.measureFrom_);
    io.int32(self.referencePoint_);
    return io.status();
}

Zkad::ErrorStatus TevAnchorCurvePosition::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpObj>(this, TevAnchorCurvePosition::desc(), filer);
}

Zkad::ErrorStatus TevAnchorCurvePosition::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpObj>(this, filer);
}

Zkad::ErrorStatus TevAnchorCurvePosition::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpObj>(this, TevAnchorCurvePosition::desc(), filer,
                                     [&](const ZkDbDxfItem& item) {
                                         switch (item.groupCode) {
                                         case 140:
                                             distance_ = item.real;
                                             return Zkad::eOk;
                                         case 95:
                                             measureFrom_ = static_cast<int32_t>(item.integer);
                                             return Zkad::eOk;
                                         case 96:
                                             referencePoint_ = static_cast<int32_t>(item.integer);
                                             return Zkad::eOk;
                                         default:
                                             // A group code this level does not know is answered
                                             // with eEndOfObject, not skipped as though it had
                                             // been read.
                                             return Zkad::eEndOfObject;
                                         }
                                     });
}

Zkad::ErrorStatus TevAnchorCurvePosition::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpObj>(this, TevAnchorCurvePosition::desc(), filer,
                                     [&]() -> Zkad::ErrorStatus {
                                         // The codes and value types must match the cases in
                                         // dxfInFields: 140 for the distance, 95 for where it is
                                         // measured from, 96 for the reference point.
                                         filer->writeDouble(140, distance_);
                                         filer->writeInt32(95, measureFrom_);
                                         filer->writeInt32(96, referencePoint_);
                                         return filer->filerStatus();
                                     });
}

Zkad::ErrorStatus TevAnchorCurvePosition::audit(TevAuditInfo* info) {
    TevAuditChecks checks(*this, info, "distance is not a number");
    // Only the distance is checked, with 0.0 passed as the value to fall back on. The method
    // returns eOk whatever the check finds.
    checks.finite(distance_, 0.0);
    return Zkad::eOk;
}

void TevAnchorCurvePosition::list(TevListWriter& out) const {
    out.item("Distance", std::to_string(distance_));
    out.item("Measured from", std::to_string(measureFrom_));
    out.item("Reference point", std::to_string(referencePoint_));
}

// The distance is a place along the curve the anchor follows, and a curve's path converts with
// every conversion, scale or not: the distance does too, so the anchored object stays where it was
// on the curve.
Zkad::ErrorStatus TevAnchorCurvePosition::convertUnits(const TevScaleData& data) {
    // A distance of 2 with a length factor of 1000 becomes 2000.
    const double scaled = distance_ * data.lengthFactor();
    return setField(distance_, scaled);
}

// ---------------------------------------------------------------------------------------------
// TevGeoPlacement

void TevGeoPlacement::prepare() {
    ZkGeMatrix3d ecs;
    // Without an entity, or with one that has no coordinate system, the record keeps the values it
    // had. Otherwise the axes are stored at unit length, so the entity's size is not in the
    // record; placedFrame puts it back later.
    if (!entity_ || entity_->getEcs(ecs) != Zkad::eOk) return;
    origin = ecs.getCsOrigin();
    xAxis = ecs.getCsXAxis().normal();
    yAxis = ecs.getCsYAxis().normal();
    zAxis = ecs.getCsZAxis().normal();
}

ZkGeMatrix3d TevGeoPlacement::getTransform() const {
    ZkGeMatrix3d ecs;
    // The result takes world coordinates into the entity's own, being the inverse of its
    // coordinate system. A missing entity, a failed getEcs and a matrix that cannot be inverted
    // all give a default matrix, so the caller gets no sign of the failure.
    if (!entity_ || entity_->getEcs(ecs) != Zkad::eOk) return ZkGeMatrix3d();
    ZkGeMatrix3d inverse;
    if (!ecs.inverse(inverse)) return ZkGeMatrix3d();
    return inverse;
}

void TevGeoPlacement::setFrame(const ZkGePoint3d& o, const ZkGeVector3d& x, const ZkGeVector3d& y,
                               const ZkGeVector3d& z) {
    origin = o;
    xAxis = x;
    yAxis = y;
    zAxis = z;
    // Only the record changes here. The flag tells the driving functions that there is a frame to
    // apply; without it they leave the entity where it is.
    frameSet_ = true;
}

Zkad::ErrorStatus TevGeoPlacement::originChanged() {
    if (!entity_) return Zkad::eNullObjectPointer;
    // Unlike setFrame, this writes to the entity at once, and moves its origin without turning it.
    return entity_->setLocation(origin);
}

// ---------------------------------------------------------------------------------------------
// TevImpAnchor, TevImpAnchorToRef

Zkad::ErrorStatus TevImpAnchor::updateFromLocation(const ZkGePoint3d&, TevGeoPlacement&) {
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpAnchor::evaluate(TevGeoPlacement& e) {
    // A plain anchor has nothing to derive: it clears the request and sets no frame, so the entity
    // keeps its place.
    e.evaluationPending = false;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpAnchor::transformBy(const ZkGeMatrix3d&, TevGeoPlacement&) {
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpAnchorToRef::setRefId(const ZkDbObjectId& id, int kind) {
    // Setting the same reference again succeeds even when the anchor is not open for write. For a
    // real change the id is checked before write access, so an id refused by the check is reported
    // first and both fields stay unchanged.
    if (id == refId_ && kind == kind_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    refId_ = id;
    kind_ = kind;
    return Zkad::eOk;
}

ZkDbObject* TevImpAnchorToRef::openReference() const {
    ZkDbObject* obj = nullptr;
    // A null result covers both an anchor with no reference and a reference that would not open.
    // An object returned is open for read, and the caller has to close it.
    if (refId_.isNull()) return nullptr;
    if (zkdbOpenObject(obj, refId_, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    return obj;
}

namespace {

// Two coordinate systems alike but for round-off, at the scale of their largest entry (so that a
// drawing far from the origin compares as one near it).
bool sameFrame(const ZkGeMatrix3d& a, const ZkGeMatrix3d& b) {
    double scale = 1.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            scale = std::max(scale, std::max(std::fabs(a(r, c)), std::fabs(b(r, c))));
    // The scale never drops below 1, so the tolerance is at least 1e-9. With an origin at
    // 1,000,000 it grows to 1e-3, which leaves room for the round-off of coordinates that large.
    const double tol = 1e-9 * scale;
    return a.isEqualTo(b, ZkGeTol(tol, tol));
}

} // namespace

void TevImpAnchorToRef::noteCarried(const ZkGeMatrix3d& from, const ZkGeMatrix3d& to) {
    // A carry that follows on from the last one, the entity untouched in between, starts where
    // that one started.
    if (!carried_ || !sameFrame(from, carriedTo_)) carriedFrom_ = from;
    // Two carries in a row, from x = 0 to 10 and from 10 to 15, leave carriedFrom_ at 0 and
    // carriedTo_ at 15, so a later move of the entity by 15 is recognised as the same motion.
    // These frames are not filed; they last only as long as the object in memory.
    carriedTo_ = to;
    carried_ = true;
}

bool TevImpAnchorToRef::takeCarriedBy(const ZkGeMatrix3d& m, const ZkGeMatrix3d& now) {
    // Two things must hold: the entity still stands where the carry left it, and m takes the
    // starting frame to that same place. After a carry from 0 to 15, a move by 15 matches, while a
    // move by 4 does not and counts as a move of the entity alone.
    const bool carried = carried_ && sameFrame(now, carriedTo_) && sameFrame(m * carriedFrom_, now);
    // The note is used up whether it matched or not. If it stayed, a later and separate move by
    // the same amount could be mistaken for the carry and ignored.
    carried_ = false;
    return carried;
}

Zkad::ErrorStatus TevImpAnchorToRef::transformBy(const ZkGeMatrix3d& m, TevGeoPlacement& e) {
    // Moved together with its reference, which moved first: the framework has placed the
    // entity on the moved reference already, where m carries it. Re-deriving the anchor from
    // the origin moved once more would slide the entity along its reference by the move.
    ZkGeMatrix3d now;
    if (e.entity() && e.entity()->getEcs(now) == Zkad::eOk && takeCarriedBy(m, now))
        return Zkad::eOk;
    // Relies on prepare having read the entity's present origin into the record. An origin at (5,
    // 0, 0) and a move by 3 along x hand (8, 0, 0) to the anchor, which takes its own values from
    // that point.
    return updateFromLocation(m * e.origin, e);
}

Zkad::ErrorStatus TevImpAnchorToRef::copyFrom(const ZkRxObject* other) {
    const auto* src = TevImpAnchorToRef::cast(other);
    if (!src) return Zkad::eInvalidInput;
    // The carried frames are left out of the copy, since they describe what happened to the entity
    // of the source anchor.
    refId_ = src->refId_;
    kind_ = src->kind_;
    return Zkad::eOk;
}

namespace {

ZkDbObjectId anchorReference(const TevDbAnchor& anchor) {
    // An anchor of another kind gives a null id, so the two functions below can treat it like an
    // anchor whose reference is not set.
    const auto* toRef = TevImpAnchorToRef::cast(anchor.imp());
    return toRef ? toRef->getRefId() : ZkDbObjectId();
}

} // namespace

int32_t TevDbAnchor::getRelatedIdCount() const {
    return anchorReference(*this).isNull() ? 0 : 1;
}

ZkDbObjectId TevDbAnchor::getRelatedId(int32_t index) const {
    // Index 0 is the only one that can give an id; any other index, negative ones included, gives
    // a null id.
    return index == 0 ? anchorReference(*this) : ZkDbObjectId();
}

void TevImpAnchorToRef::collectReferences(TevReferenceCollector& ids) const {
    TevImpAnchor::collectReferences(ids);
}

template <class Self, class Io> Zkad::ErrorStatus TevImpAnchorToRef::walkDwg(Self& self, Io& io) {
    // The reference is filed as a soft pointer: the anchor names the object without owning it. As
    // with the curve position, the order of the fields is the stored format.
    io.softPointer(self.refId_);
    io.int32(self.kind_);
    return io.status();
}

Zkad::ErrorStatus TevImpAnchorToRef::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpAnchor>(this, TevImpAnchorToRef::desc(), filer);
}

Zkad::ErrorStatus TevImpAnchorToRef::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpAnchor>(this, filer);
}

Zkad::ErrorStatus TevImpAnchorToRef::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpAnchor>(this, TevImpAnchorToRef::desc(), filer,
                                        [&](const ZkDbDxfItem& item) {
                                            switch (item.groupCode) {
                                            case 330:
                                                refId_ = item.id;
                                                return Zkad::eOk;
                                            case 94:
                                                kind_ = static_cast<int32_t>(item.integer);
                                                return Zkad::eOk;
                                            default:
                                                return Zkad::eEndOfObject;
                                            }
                                        });
}

Zkad::ErrorStatus TevImpAnchorToRef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpAnchor>(this, TevImpAnchorToRef::desc(), filer,
                                        [&]() -> Zkad::ErrorStatus {
                                            filer->writeObjectId(330, refId_);
                                            filer->writeInt32(94, kind_);
                                            return filer->filerStatus();
                                        });
}

ZkDbObjectId TevDbAnchorToRef::getRefId() const {
    const auto* imp = impForRead<TevImpAnchorToRef>();
    return imp ? imp->getRefId() : ZkDbObjectId();
}

Zkad::ErrorStatus TevDbAnchorToRef::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = TevDbAnchor::dwgInFields(filer);
    // The index returned is dropped; the call is made for what asking for it does in the manager.
    // It is skipped when the read failed or the object belongs to no database.
    if (es == Zkad::eOk && database()) tevFrameworkManager()->getDatabaseIndex(database());
    return es;
}

// ---------------------------------------------------------------------------------------------
// TevOrientedBox

TevOrientedBox TevOrientedBox::fromExtents(const ZkGePoint3d& lo, const ZkGePoint3d& hi) {
    TevOrientedBox box;
    // The box is one corner and three edge vectors. Corners (1, 2, 0) and (4, 6, 3) give the base
    // (1, 2, 0) and edges of 3 along x, 4 along y and 3 along z.
    box.base = lo;
    box.edge[0] = ZkGeVector3d(hi.x - lo.x, 0.0, 0.0);
    box.edge[1] = ZkGeVector3d(0.0, hi.y - lo.y, 0.0);
    box.edge[2] = ZkGeVector3d(0.0, 0.0, hi.z - lo.z);
    return box;
}

void TevOrientedBox::rotateBy(double angle, const ZkGeVector3d& axis, const ZkGePoint3d& point) {
    transformBy(ZkGeMatrix3d::rotation(angle, axis, point));
}

void TevOrientedBox::transformBy(const ZkGeMatrix3d& m) {
    // The base is a point and takes the translation of m; the edges are vectors and take only its
    // linear part, so a pure move leaves them as they are.
    base = m * base;
    for (ZkGeVector3d& e : edge)
        e = m * e;
}

void TevOrientedBox::extremes(ZkGePoint3d& lo, ZkGePoint3d& hi) const {
    lo = hi = base;
    for (int i = 0; i < 8; ++i) {
        ZkGePoint3d p = base;
        for (int k = 0; k < 3; ++k)
            if (i & (1 << k)) p += edge[k];
        lo = ZkGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = ZkGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
}

// ---------------------------------------------------------------------------------------------
// TevWriteUpgrade

TevWriteUpgrade::TevWriteUpgrade(ZkDbObject* obj) : obj_(obj) {
    if (!obj_) return;
    // An object already open for write counts as success but is not marked as raised, so release
    // leaves the access its opener gave it.
    if (obj_->isWriteEnabled()) {
        status_ = Zkad::eOk;
        return;
    }
    status_ = obj_->upgradeOpen();
    raised_ = status_ == Zkad::eOk;
}

void TevWriteUpgrade::release() {
    if (raised_ && obj_) obj_->downgradeOpen();
    // Clearing the flag makes a second release do nothing, so the object is not lowered twice.
    raised_ = false;
}

// ---------------------------------------------------------------------------------------------
// Driving the anchors

namespace {

// The coordinate system the record holds, at the size of the entity's present one, ecs.
ZkGeMatrix3d placedFrame(const ZkGeMatrix3d& ecs, const TevGeoPlacement& e) {
    double size = 1.0;
    // The length of the x axis stands for the size on all three axes: at length 2.5 each unit axis
    // of the record becomes 2.5 long. A zero length falls back to 1, so the frame does not
    // collapse.
    const double s = ecs.getCsXAxis().length();
    if (s > 0.0) size = s;
    ZkGeMatrix3d frame;
    frame.setCoordSystem(e.origin, e.xAxis.normal() * size, e.yAxis.normal() * size,
                         e.zAxis.normal() * size);
    return frame;
}

// Gives the entity the frame the record holds, keeping the size its coordinate system has.
Zkad::ErrorStatus applyFrame(TevDbEntity* entity, const TevGeoPlacement& e) {
    ZkGeMatrix3d ecs;
    if (entity->getEcs(ecs) != Zkad::eOk) ecs = ZkGeMatrix3d();
    const ZkGeMatrix3d frame = placedFrame(ecs, e);
    // An entity already in place is not written to, which spares it a needless change.
    if (ecs.isEqualTo(frame)) return Zkad::eOk;
    return entity->setEcs(frame);
}

} // namespace

Zkad::ErrorStatus tevEvaluateAnchor(TevDbEntity* entity) {
    if (!entity) return Zkad::eNullObjectPointer;
    TevDbAnchor* anchor = nullptr;
    Zkad::ErrorStatus es = entity->openAnchor(anchor, ZkDb::kForWrite);
    // Having no anchor is no error here: there is nothing to evaluate and the entity stays as it
    // is.
    if (es == Zkad::eKeyNotFound) return Zkad::eOk;
    if (es != Zkad::eOk) return es;
    TevImpAnchor* imp = anchor->impForWrite<TevImpAnchor>();
    TevGeoPlacement e(entity);
    e.prepare();
    e.evaluationPending = true;
    es = imp ? imp->evaluate(e) : Zkad::eWasNotOpen;
    ZkGeMatrix3d from, to;
    // The frame before the change must be read now, while the entity still has it; applyFrame
    // replaces it further down.
    const bool framed = es == Zkad::eOk && e.frameSet() && entity->getEcs(from) == Zkad::eOk;
    if (framed) to = placedFrame(from, e);
    // What the reference's change did to the entity, so that a move of the entity by the same
    // transform (the two moved together) keeps it where it now stands.
    if (auto* toRef = TevImpAnchorToRef::cast(imp); toRef && framed) toRef->noteCarried(from, to);
    // The anchor is closed before the entity is changed, and also when evaluation failed, so no
    // path leaves it open.
    entity->closeAnchor(anchor);
    if (es != Zkad::eOk || !e.frameSet()) return es;
    return applyFrame(entity, e);
}

Zkad::ErrorStatus tevTransformAnchored(TevDbEntity* entity, const ZkGeMatrix3d& m) {
    if (!entity) return Zkad::eNullObjectPointer;
    TevDbAnchor* anchor = nullptr;
    Zkad::ErrorStatus es = entity->openAnchor(anchor, ZkDb::kForWrite);
    // Here a missing anchor is reported as eNotApplicable, which tells the caller that no anchor
    // dealt with the transform. tevEvaluateAnchor answers eOk in the same case.
    if (es == Zkad::eKeyNotFound) return Zkad::eNotApplicable;
    if (es != Zkad::eOk) return es;
    TevImpAnchor* imp = anchor->impForWrite<TevImpAnchor>();
    TevGeoPlacement e(entity);
    e.prepare();
    es = imp ? imp->transformBy(m, e) : Zkad::eWasNotOpen;
    if (es == Zkad::eOk && e.evaluationPending) {
        // The record is filled again because transformBy may have moved the entity, for instance
        // through originChanged, and evaluate should start from where it stands now.
        e.prepare();
        es = imp->evaluate(e);
    }
    entity->closeAnchor(anchor);
    if (es != Zkad::eOk || !e.frameSet()) return es;
    return applyFrame(entity, e);
}

// ---------------------------------------------------------------------------------------------
// The anchor operations of the entity

ZkDbObjectId TevDbEntity::getAnchorId() const {
    ZkDbDatabase* db = database();
    if (!db) return ZkDbObjectId();
    return tevFrameworkManager()->getDatabaseIndex(db)->anchorOf(objectId());
}

Zkad::ErrorStatus TevDbEntity::openAnchor(TevDbAnchor*& anchor, ZkDb::OpenMode mode) const {
    anchor = nullptr;
    const ZkDbObjectId id = getAnchorId();
    // eKeyNotFound means the entity has no anchor. Callers test for it separately from a failed
    // open, so the two must stay distinct.
    if (id.isNull()) return Zkad::eKeyNotFound;
    return zkdbOpenObject(anchor, id, mode);
}

void TevDbEntity::closeAnchor(TevDbAnchor* anchor) const {
    if (anchor) anchor->close();
}

namespace {

// The filers of a copy into a drawing: what an object files as owned there is copied with it.
bool copiesOwnedObjects(const ZkDbDwgFiler* filer) {
    return filer->filerType() == ZkDb::kDeepCloneFiler ||
           filer->filerType() == ZkDb::kWblockCloneFiler;
}

} // namespace

// The anchor is owned by its entity without being among the entity's own fields (it is found
// through the drawing's index); a copy learns of it only through this item.
Zkad::ErrorStatus TevDbEntity::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = TevDbPair<ZkDbCurve>::dwgInFields(filer);
    if (es != Zkad::eOk || !copiesOwnedObjects(filer)) return es;
    ZkDbObjectId anchor;
    // The id is read only to keep the filer in step with dwgOutFields, which writes it under the
    // same test; the value is dropped because getAnchorId asks the index. Changing the test on one
    // side alone would shift every later read.
    return filer->readSoftOwnershipId(&anchor);
}

Zkad::ErrorStatus TevDbEntity::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = TevDbPair<ZkDbCurve>::dwgOutFields(filer);
    if (es != Zkad::eOk || !copiesOwnedObjects(filer)) return es;
    return filer->writeSoftOwnershipId(getAnchorId());
}

Zkad::ErrorStatus TevDbEntity::setAnchor(TevDbAnchor* anchor) {
    if (!anchor) return Zkad::eNullObjectPointer;
    ZkDbDatabase* db = database();
    if (!db) return Zkad::eNoDatabase;
    if (!isWriteEnabled()) return Zkad::eWasNotOpen;
    // An anchor on an object of another drawing is refused (3) before the anchor held goes: its
    // append into this drawing would refuse it.
    if (!zkdbFilesOnlyIdsOf(db, [anchor](ZkDbDwgFiler* f) { anchor->dwgOutFields(f); }))
        return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = releaseAnchor();
    // eKeyNotFound only says that there was no earlier anchor. Any other failure stops here,
    // before the new one is added.
    if (es != Zkad::eOk && es != Zkad::eKeyNotFound) return es;
    ZkDbObjectId id;
    // The entity becomes the owner of the anchor. Up to a successful append an error return leaves
    // the anchor with the caller; after it, the anchor is closed here even if onAnchorChanged
    // fails, so the caller must not close it again.
    es = db->addZkDbObject(id, anchor, objectId());
    if (es != Zkad::eOk) return es;
    // The index is told before the anchor is evaluated, so that code run by the entity's move can
    // already find the anchor.
    tevFrameworkManager()->getDatabaseIndex(db)->noteAnchorAdded(id);
    es = onAnchorChanged(anchor);
    anchor->close();
    return es;
}

Zkad::ErrorStatus TevDbEntity::releaseAnchor() {
    const ZkDbObjectId id = getAnchorId();
    if (id.isNull()) return Zkad::eKeyNotFound;
    ZkDbObject* anchor = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(anchor, id, ZkDb::kForWrite);
    if (es != Zkad::eOk) return es;
    // The anchor is erased, not just detached from the entity, and it is closed whether or not the
    // erase succeeds.
    es = anchor->erase(true);
    anchor->close();
    return es;
}

Zkad::ErrorStatus TevDbEntity::onAnchorChanged(TevDbAnchor* anchor) {
    TevImpAnchor* imp = anchor ? anchor->impForWrite<TevImpAnchor>() : nullptr;
    // Without a usable anchor, or with the entity not open for write, nothing is evaluated and the
    // result is still eOk. The anchor passed in is already open and stays open for the caller to
    // close.
    if (!imp || !isWriteEnabled()) return Zkad::eOk;
    TevGeoPlacement e(this);
    e.prepare();
    e.evaluationPending = true;
    Zkad::ErrorStatus es = imp->evaluate(e);
    if (es != Zkad::eOk || !e.frameSet()) return es;
    return applyFrame(this, e);
}

Zkad::ErrorStatus TevDbEntity::getEcs(ZkGeMatrix3d& /*ecs*/) const {
    // The default for an entity without a coordinate system. The functions built on it then use
    // fallbacks or pass the error on: getLocation gives a default point, while setLocation returns
    // eNotApplicable.
    return Zkad::eNotApplicable;
}

Zkad::ErrorStatus TevDbEntity::setEcs(const ZkGeMatrix3d& /*ecs*/) {
    return Zkad::eNotApplicable;
}

Zkad::ErrorStatus TevDbEntity::getExtentsWithoutPlacement(ZkGePoint3d& /*lo*/,
                                                          ZkGePoint3d& /*hi*/) const {
    return Zkad::eNotApplicable;
}

Zkad::ErrorStatus TevDbEntity::getBoundingBlock(TevOrientedBox& box) const {
    ZkGePoint3d lo, hi;
    Zkad::ErrorStatus es = getExtentsWithoutPlacement(lo, hi);
    if (es != Zkad::eOk) return es;
    // The box is in the entity's own coordinates, since the extents leave out its placement; a
    // caller who wants it in the world has to transform it. On failure the caller's box is
    // untouched.
    box = TevOrientedBox::fromExtents(lo, hi);
    return Zkad::eOk;
}

ZkGePoint3d TevDbEntity::getLocation() const {
    ZkGeMatrix3d ecs;
    return getEcs(ecs) == Zkad::eOk ? ecs.getCsOrigin() : ZkGePoint3d();
}

Zkad::ErrorStatus TevDbEntity::setLocation(const ZkGePoint3d& point) {
    ZkGeMatrix3d ecs;
    Zkad::ErrorStatus es = getEcs(ecs);
    if (es != Zkad::eOk) return es;
    // The fourth column holds the origin, so replacing its three entries moves the entity while
    // its axes keep their direction and length.
    ecs(0, 3) = point.x;
    ecs(1, 3) = point.y;
    ecs(2, 3) = point.z;
    return setEcs(ecs);
}

ZkGeVector3d TevDbEntity::getNormal() const {
    ZkGeMatrix3d ecs;
    // The axis is brought to unit length because the coordinate system may carry a size. Without
    // one, the world z axis is returned.
    return getEcs(ecs) == Zkad::eOk ? ecs.getCsZAxis().normal() : ZkGeVector3d(0.0, 0.0, 1.0);
}

ZkGeVector3d TevDbEntity::getDirection() const {
    ZkGeMatrix3d ecs;
    return getEcs(ecs) == Zkad::eOk ? ecs.getCsXAxis().normal() : ZkGeVector3d(1.0, 0.0, 0.0);
}
