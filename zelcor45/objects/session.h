#pragma once

#include "zk/db/objectid.h"
#include "zk/db/object.h"
#include "zk/errorstatus.h"

#include <map>
#include <memory>
#include <vector>

class TevbDbColObject;
class TevbDbColGeometry;
class TevbDbColPoint2d;
class TevbDbColLine2d;
class TevbDbColCircArc2d;
class TevbDbColEllipArc2d;
class TevbDbColWorkPlane;
class TevbDbColWorkPlaneLimit;
class TevbDbColConstraint;
class TevbDbColDimension;
class TevbDbColDimDistance;
class TevbDbColDimAngle;
class TevbDbColDimRadius;
class TevbDbColDimDiameter;
class TevbDbColDimMajorRadius;
class TevbDbColDimMinorRadius;
class TevbDbColConCoincident;
class TevbDbColConConcentric;
class TevbDbColConParallel;
class TevbDbColConPerpendicular;
class TevbDbColConTangent;
class TevbDbColConEqualRadius;
class TevbDbColConSymmetric;
class TevbDbColConNormal;
class TevbDbColParameter;
class ZkDbDatabase;
class ZkGeMatrix2d;
class ZkDbTransactionManager;
class TevStreamZkad;

// The solve session of one drawing: it brackets a group of solver changes in one host
// transaction, opens objects through that transaction (so the solver's callbacks need not close
// what they open) and, during a drag, answers the dragged object and the in-memory copies of
// the geometries the solver moves.
//
// An object obtained through the session answers eObjectFromSession (-26): it belongs to the
// transaction or the session's cache and the caller must not close it. 0 means the caller
// opened it itself and closes it.
class ZelcorSession {
public:
    explicit ZelcorSession(ZkDbDatabase* db);
    virtual ~ZelcorSession();
    ZelcorSession(const ZelcorSession&) = delete;
    ZelcorSession& operator=(const ZelcorSession&) = delete;

    ZkDbDatabase* database() const { return database_; }
    bool isDeferringUpdates() const { return deferringUpdates_; }
    Zkad::ErrorStatus setDeferringUpdates(bool on);
    bool auxiliaryFlag() const { return auxiliaryFlag_; }
    Zkad::ErrorStatus setAuxiliaryFlag(bool on);
    ZkDbObject* dragObject() const { return dragObject_; }
    Zkad::ErrorStatus setDragObject(ZkDbObject* obj);
    ZkDbObjectId dragObjectId() const { return dragObjectId_; }
    Zkad::ErrorStatus setDragObjectId(const ZkDbObjectId& id);
    bool inTransaction() const { return inTransaction_; }

    // Starts a transaction on the drawing's transaction manager, else on the host's working
    // one: 124 without a drawing, 3 when neither manager exists; 0, also when the session is in
    // a transaction already (begin does not nest).
    Zkad::ErrorStatus begin();
    // Ends the transaction begin started; the first end ends it whoever began. The session
    // counts as out of the transaction before the host ends it, so the notices of the objects
    // the end closes (and the propagation they start) open and end transactions of their own.
    // Answers 0.
    Zkad::ErrorStatus end();

    // Deletes the in-memory copies. Answers 0.
    Zkad::ErrorStatus discardCopies();
    // Keeps an in-memory copy for id (the session owns it from here), replacing an earlier one.
    void keepCopy(const ZkDbObjectId& id, std::unique_ptr<ZkDbObject> copy);
    size_t numCopies() const { return copies_.size(); }

    // Opens id as a parametric object. While deferring: the drag object for its id, a copy for
    // an id the session keeps one of (null when of another class), each with -26. Otherwise, in
    // a transaction, through it (-26, or the transaction's status, 46 for another class);
    // outside one, the class's open (0, the caller closes).
    Zkad::ErrorStatus openObject(TevbDbColObject*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                 bool openErased = false);

    // The typed opens the solver's answers use: geometry from the drag and the copies while
    // deferring, everything else plainly (see openCached and openPlain).
    Zkad::ErrorStatus openGeometry(TevbDbColGeometry*& out, const ZkDbObjectId& id,
                                   ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openPoint2d(TevbDbColPoint2d*& out, const ZkDbObjectId& id,
                                  ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openLine2d(TevbDbColLine2d*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                 bool openErased = false);
    Zkad::ErrorStatus openCircArc2d(TevbDbColCircArc2d*& out, const ZkDbObjectId& id,
                                    ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openEllipArc2d(TevbDbColEllipArc2d*& out, const ZkDbObjectId& id,
                                     ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openWorkPlane(TevbDbColWorkPlane*& out, const ZkDbObjectId& id,
                                    ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openWorkPlaneLimit(TevbDbColWorkPlaneLimit*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openConstraint(TevbDbColConstraint*& out, const ZkDbObjectId& id,
                                     ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openDimension(TevbDbColDimension*& out, const ZkDbObjectId& id,
                                    ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openDimDistance(TevbDbColDimDistance*& out, const ZkDbObjectId& id,
                                      ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openDimAngle(TevbDbColDimAngle*& out, const ZkDbObjectId& id,
                                   ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openDimRadius(TevbDbColDimRadius*& out, const ZkDbObjectId& id,
                                    ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openDimDiameter(TevbDbColDimDiameter*& out, const ZkDbObjectId& id,
                                      ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openDimMajorRadius(TevbDbColDimMajorRadius*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openDimMinorRadius(TevbDbColDimMinorRadius*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openConCoincident(TevbDbColConCoincident*& out, const ZkDbObjectId& id,
                                        ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openConConcentric(TevbDbColConConcentric*& out, const ZkDbObjectId& id,
                                        ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openConParallel(TevbDbColConParallel*& out, const ZkDbObjectId& id,
                                      ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openConPerpendicular(TevbDbColConPerpendicular*& out, const ZkDbObjectId& id,
                                           ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openConTangent(TevbDbColConTangent*& out, const ZkDbObjectId& id,
                                     ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openConEqualRadius(TevbDbColConEqualRadius*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openConSymmetric(TevbDbColConSymmetric*& out, const ZkDbObjectId& id,
                                       ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openConNormal(TevbDbColConNormal*& out, const ZkDbObjectId& id,
                                    ZkDb::OpenMode mode, bool openErased = false);
    Zkad::ErrorStatus openParameter(TevbDbColParameter*& out, const ZkDbObjectId& id,
                                    ZkDb::OpenMode mode, bool openErased = false);

    // The same for any class T of the family: the drag object and the copies answer only
    // while deferring, each cast to T (null when of another class, still -26).
    template <class T>
    Zkad::ErrorStatus openCached(T*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                 bool openErased = false) {
        out = nullptr;
        if (deferringUpdates_ && !id.isNull()) {
            if (id == dragObjectId_) {
                out = T::cast(dragObject_);
                return Zkad::eObjectFromSession;
            }
            auto it = copies_.find(id);
            if (it != copies_.end()) {
                out = T::cast(it->second.get());
                return Zkad::eObjectFromSession;
            }
        }
        return openPlain(out, id, mode, openErased);
    }

    // While deferring: the solver's transform of a geometry goes to the session's copy of it
    // (made from the geometry on the first transform) instead of the drawing; the dragged
    // object's own transform is left to whoever drags it. Answers 0.
    Zkad::ErrorStatus deferTransform(const ZkDbObjectId& id, const ZkGeMatrix2d& transform);
    // Ends the deferral: each geometry with deferred transforms receives, in one transaction,
    // the solver's accumulated transform once; the drag and the copies are dropped. Nothing
    // inside a transaction. Answers 0.
    Zkad::ErrorStatus applyDeferredUpdates();
    const std::vector<ZkDbObjectId>& deferredIds() const { return deferredIds_; }

    // Draws the in-memory copies, during the draw of the dragged object (id): each copy once,
    // into the stream with its own traits, then the copies are dropped. Nothing for another id
    // (the copies are kept). Refuses to run inside itself: true when called while it draws,
    // false otherwise.
    bool drawDeferredObjects(TevStreamZkad* stream, const ZkDbObjectId& id);

    // An object its caller holds open while the solver moves it (a geometry that follows its
    // source moves while the change propagation holds it open for write): every open of its id
    // through the session answers it (-26) instead of opening it again, which the caller's
    // open would refuse. Null ends the lending. Answers the object lent before, for the caller
    // to lend again when it is done.
    ZkDbObject* lendObject(ZkDbObject* obj) {
        ZkDbObject* before = lent_;
        lent_ = obj;
        return before;
    }
    ZkDbObject* lentObject() const { return lent_; }

    // The same without the drag and the copies, for any class T of the family.
    template <class T>
    Zkad::ErrorStatus openPlain(T*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                bool openErased = false) {
        out = nullptr;
        if (lent_ && !id.isNull() && id == lent_->objectId()) {
            out = T::cast(lent_);
            return Zkad::eObjectFromSession;
        }
        if (!inTransaction_) return T::openAndCast(out, id, mode, openErased);
        ZkDbObject* obj = nullptr;
        Zkad::ErrorStatus es = openThroughTransaction(obj, id, mode, openErased);
        if (es != Zkad::eOk) return es;
        out = T::cast(obj);
        return out ? Zkad::eObjectFromSession : Zkad::eWrongObjectType;
    }

private:
    // The open through the transaction begin started: 16 for a null id, the manager's status.
    Zkad::ErrorStatus openThroughTransaction(ZkDbObject*& obj, const ZkDbObjectId& id,
                                             ZkDb::OpenMode mode, bool openErased);

    bool deferringUpdates_ = false;
    bool auxiliaryFlag_ = false;
    bool inTransaction_ = false;
    bool drawingDeferred_ = false;
    ZkDbDatabase* database_;
    ZkDbTransactionManager* transactionManager_ = nullptr;
    ZkDbObject* dragObject_ = nullptr;
    ZkDbObjectId dragObjectId_;
    ZkDbObject* lent_ = nullptr;
    std::vector<ZkDbObjectId> deferredIds_;
    std::map<ZkDbObjectId, std::unique_ptr<ZkDbObject>> copies_;
};
