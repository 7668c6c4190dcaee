/*
 * Opens the objects of one drawing for a group of solver changes and holds the moves of a drag
 * back from the drawing until they are applied. During a drag, deferTransform moves in-memory
 * copies and notes their ids, the cached opens answer those copies, and drawDeferredObjects draws
 * and drops them. applyDeferredUpdates then moves the real geometries in a transaction of its own,
 * so it has to be called outside any other. The typed opens choose between two templates:
 * openCached for objects that may be dragged or copied, openPlain for the rest.
 */
#include "zelcor45/objects/session.h"

#include "tevdisplay/stream.h"
#include "zk/db/entity.h"

#include "dcm2d/dcm2d.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/colobject.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/db/transaction.h"

#include <algorithm>

// A null drawing is accepted here; begin() reports it.
ZelcorSession::ZelcorSession(ZkDbDatabase* db) : database_(db) {}

ZelcorSession::~ZelcorSession() {
    // Drops the copies but does not end a running transaction: whoever called begin() has to call
    // end() first.
    discardCopies();
}

Zkad::ErrorStatus ZelcorSession::setDeferringUpdates(bool on) {
    // Switches the flag alone. Copies and noted ids stay, but the cached opens pass over the
    // copies while it is off.
    deferringUpdates_ = on;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::setAuxiliaryFlag(bool on) {
    auxiliaryFlag_ = on;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::setDragObject(ZkDbObject* obj) {
    // The session does not own this object, so it must stay alive until it is replaced or
    // applyDeferredUpdates clears it. openCached answers it for the id given to setDragObjectId,
    // so the two belong together.
    dragObject_ = obj;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::setDragObjectId(const ZkDbObjectId& id) {
    dragObjectId_ = id;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::begin() {
    if (!database_) return Zkad::eNoDatabase;
    if (inTransaction_) return Zkad::eOk;
    ZkDbTransactionManager* tm = database_->transactionManager();
    if (!tm) tm = zkdbWorkingTransactionManager();
    if (!tm) return Zkad::eInvalidInput;
    tm->startTransaction();
    // Remembered so that end() ends the transaction on the manager that started it, be it the
    // drawing's or the working one.
    transactionManager_ = tm;
    inTransaction_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::end() {
    if (!inTransaction_ || !transactionManager_) return Zkad::eOk;
    // The local copy lets the members be cleared before the call. Code run by endTransaction may
    // call begin() and set them anew; clearing them afterwards would wipe out that new
    // transaction.
    ZkDbTransactionManager* tm = transactionManager_;
    transactionManager_ = nullptr;
    inTransaction_ = false;
    tm->endTransaction();
    return Zkad::eOk;
}

bool ZelcorSession::drawDeferredObjects(TevStreamZkad* stream, const ZkDbObjectId& id) {
    // Drawing a copy can lead back here. A nested run would clear copies_ while the loop below is
    // still walking through it.
    if (drawingDeferred_) return true;
    if (id.isNull() || id != dragObjectId_) return false;
    drawingDeferred_ = true;
    if (stream)
        for (const auto& [copyId, copy] : copies_)
            if (const ZkDbEntity* entity = ZkDbEntity::cast(copy.get())) stream->drawEntity(entity, 1);
    // The copies go even when the stream is null. deferredIds_ is kept, so the later update of the
    // drawing does not depend on them.
    discardCopies();
    drawingDeferred_ = false;
    return false;
}

Zkad::ErrorStatus ZelcorSession::discardCopies() {
    // Deletes the objects, so pointers that openCached answered from the copies are invalid from
    // here on.
    copies_.clear();
    return Zkad::eOk;
}

void ZelcorSession::keepCopy(const ZkDbObjectId& id, std::unique_ptr<ZkDbObject> copy) {
    // A null copy does not remove an earlier one for the same id.
    if (id.isNull() || !copy) return;
    copies_[id] = std::move(copy);
}

Zkad::ErrorStatus ZelcorSession::openThroughTransaction(ZkDbObject*& obj, const ZkDbObjectId& id,
                                                        ZkDb::OpenMode mode, bool openErased) {
    obj = nullptr;
    if (id.isNull()) return Zkad::eNullObjectId;
    // Relies on a running transaction: openPlain calls this after testing inTransaction_, which
    // begin() sets together with the manager.
    return transactionManager_->getObject(obj, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openObject(TevbDbColObject*& out, const ZkDbObjectId& id,
                                            ZkDb::OpenMode mode, bool openErased) {
    // For a drag object or a copy, mode and openErased have no effect, and changes made through
    // the pointer go to that object, not to the one in the drawing.
    return openCached(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::deferTransform(const ZkDbObjectId& id,
                                                const ZkGeMatrix2d& transform) {
    // Comes before the id is noted, so applyDeferredUpdates does not move the dragged object
    // either.
    if (id == dragObjectId_) return Zkad::eOk;
    // An id is noted once however often it moves: three transforms leave one entry, and so one
    // update of the drawing.
    if (std::find(deferredIds_.begin(), deferredIds_.end(), id) == deferredIds_.end())
        deferredIds_.push_back(id);
    auto it = copies_.find(id);
    if (it != copies_.end()) {
        if (TevbDbColGeometry* copy = TevbDbColGeometry::cast(it->second.get()))
            copy->transformBy(transform);
        return Zkad::eOk;
    }
    TevbDbColGeometry* geometry = nullptr;
    Zkad::ErrorStatus es = openPlain(geometry, id, ZkDb::kForRead);
    // Without a copy the answer is still eOk. The id stays noted, so applyDeferredUpdates tries
    // the geometry again.
    if (es != Zkad::eOk && es != Zkad::eObjectFromSession) return Zkad::eOk;
    std::unique_ptr<ZkDbObject> copy(geometry ? geometry->clone() : nullptr);
    // Only eOk means that this call opened the geometry. With eObjectFromSession it belongs to the
    // transaction or to whoever lent it and must stay open.
    if (es == Zkad::eOk && geometry) geometry->close();
    if (TevbDbColGeometry* g = TevbDbColGeometry::cast(copy.get())) {
        g->transformBy(transform);
        copies_[id] = std::move(copy);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::applyDeferredUpdates() {
    if (inTransaction_) return Zkad::eOk;
    // Off before anything is moved, so that cached opens made by code the transforms trigger reach
    // the drawing's objects and not the copies.
    deferringUpdates_ = false;
    // If begin() fails, no geometry is moved, but the drag, the ids and the copies are still
    // dropped below.
    if (!deferredIds_.empty() && begin() == Zkad::eOk) {
        // Taken from the work plane of the first geometry that yields one and used for the rest,
        // so the noted ids must share one dimension system.
        DCM_dimension_system* system = nullptr;
        for (const ZkDbObjectId& id : deferredIds_) {
            TevbDbColGeometry* geometry = nullptr;
            // Inside the transaction a successful open answers eObjectFromSession, so there is
            // nothing to close here; end() releases the objects.
            if (openPlain(geometry, id, ZkDb::kForWrite) != Zkad::eObjectFromSession || !geometry)
                continue;
            if (!system) {
                TevbDbColWorkPlane* plane = nullptr;
                if (openPlain(plane, geometry->workPlaneId(), ZkDb::kForRead) ==
                        Zkad::eObjectFromSession &&
                    plane)
                    system = plane->dimensionSystem();
                if (!system) continue;
            }
            double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            auto* node = static_cast<DCM_g_node*>(geometry->solverNode());
            // A geometry without a solver node, or one for which the kit answers zero, stays where
            // it is.
            if (!node || !DCM_enquire_transform(system, node, m, nullptr, nullptr)) continue;
            ZkGeMatrix2d transform;
            // Copied index for index without transposing: m[0][2] becomes transform(0, 2).
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    transform(r, c) = m[r][c];
            geometry->transformBy(transform);
        }
        end();
    }
    // Set again in case code run during the transaction or by end() turned deferring back on.
    deferringUpdates_ = false;
    dragObject_ = nullptr;
    dragObjectId_ = ZkDbObjectId();
    deferredIds_.clear();
    return discardCopies();
}

Zkad::ErrorStatus ZelcorSession::openGeometry(TevbDbColGeometry*& out, const ZkDbObjectId& id,
                                              ZkDb::OpenMode mode, bool openErased) {
    return openCached(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openPoint2d(TevbDbColPoint2d*& out, const ZkDbObjectId& id,
                                             ZkDb::OpenMode mode, bool openErased) {
    return openCached(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openLine2d(TevbDbColLine2d*& out, const ZkDbObjectId& id,
                                            ZkDb::OpenMode mode, bool openErased) {
    return openCached(out, id, mode, openErased);
}

// A copy of another class gives a null pointer together with eObjectFromSession, so callers of the
// cached opens must test the pointer as well as the status.
Zkad::ErrorStatus ZelcorSession::openCircArc2d(TevbDbColCircArc2d*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode mode, bool openErased) {
    return openCached(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openEllipArc2d(TevbDbColEllipArc2d*& out, const ZkDbObjectId& id,
                                                ZkDb::OpenMode mode, bool openErased) {
    return openCached(out, id, mode, openErased);
}

// From here on the opens are plain: they ignore the drag object and the copies even while
// deferring, but still answer a lent object.
Zkad::ErrorStatus ZelcorSession::openWorkPlane(TevbDbColWorkPlane*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openWorkPlaneLimit(TevbDbColWorkPlaneLimit*& out,
                                                    const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                    bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openConstraint(TevbDbColConstraint*& out, const ZkDbObjectId& id,
                                                ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openDimension(TevbDbColDimension*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openDimDistance(TevbDbColDimDistance*& out, const ZkDbObjectId& id,
                                                 ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openDimAngle(TevbDbColDimAngle*& out, const ZkDbObjectId& id,
                                              ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

// Also opens diameters and major and minor radii, since their classes derive from the radius; the
// three opens that follow are narrower.
Zkad::ErrorStatus ZelcorSession::openDimRadius(TevbDbColDimRadius*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openDimDiameter(TevbDbColDimDiameter*& out, const ZkDbObjectId& id,
                                                 ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openDimMajorRadius(TevbDbColDimMajorRadius*& out,
                                                    const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                    bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openDimMinorRadius(TevbDbColDimMinorRadius*& out,
                                                    const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                    bool openErased) {
    return openPlain(out, id, mode, openErased);
}

// As with the other plain opens, the caller closes the object on eOk and leaves it open on
// eObjectFromSession.
Zkad::ErrorStatus ZelcorSession::openConCoincident(TevbDbColConCoincident*& out,
                                                   const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                   bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openConConcentric(TevbDbColConConcentric*& out,
                                                   const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                   bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openConParallel(TevbDbColConParallel*& out, const ZkDbObjectId& id,
                                                 ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openConPerpendicular(TevbDbColConPerpendicular*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openConTangent(TevbDbColConTangent*& out, const ZkDbObjectId& id,
                                                ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openConEqualRadius(TevbDbColConEqualRadius*& out,
                                                    const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                    bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openConSymmetric(TevbDbColConSymmetric*& out,
                                                  const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                  bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openConNormal(TevbDbColConNormal*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openParameter(TevbDbColParameter*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode mode, bool openErased) {
    return openPlain(out, id, mode, openErased);
}
