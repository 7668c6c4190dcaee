#pragma once

#include "tevbase/impobj.h"
#include "zk/db/curve.h"

#include <cstdint>
#include <memory>
#include <vector>

class TevDbAnchor;
struct TevOrientedBox;

// The database half of a persistent object: a thin shell that the drawing stores and that owns
// one implementation object holding the data. Two forms: the default one expects an
// implementation object to be attached (a derived class attaches its own in its constructor);
// the one taking an integer makes an object that keeps its data in itself.
//
// Filing: the host object's part is followed by the implementation object, preceded by the
// implementation class's persistent class id, so that an object read without an implementation
// (or with one of another class) gets the right one made from that id. An implementation of a
// class without an id is filed under -1 with its fields after it, and read back into the
// implementation attached (-1 alone when there is none). An id nobody registered
// answers 301, and the drawing keeps the object's data as it is. The pair takes only its own
// implementation classes: the class last attached, or a class derived from it; an id of any
// other class answers 46 and leaves the object as it was (a shell that never had one attached
// takes any implementation class).
//
// The same pair exists over a plain object (TevDbObject) and over an entity (TevDbEntity).
template <class Base> class TevDbPair : public Base {
public:
    TevDbPair() = default;
    explicit TevDbPair(int /*noImplementation*/) : holdsImp_(false) {}
    ~TevDbPair() override;

    // Makes the object own imp (replacing any earlier one); imp's class becomes the class the
    // object's filed implementations must be of.
    void attachImp(TevImpObj* imp);
    // The class last attached; null when none was.
    ZkRxClass* attachedImpClass() const { return impClass_; }
    // The implementation for queries, or null when the object is not open.
    const TevImpObj* impForRead() const;
    // The implementation for changes, or null when the object is not open for write.
    TevImpObj* impForWrite();
    TevImpObj* imp() const { return imp_.get(); }
    template <class T> const T* impForRead() const { return T::cast(impForRead()); }
    template <class T> T* impForWrite() { return T::cast(impForWrite()); }

    // The version word read last by a database class's level.
    int16_t objectVersion() const { return version_; }
    // Keeps the version word a reader of the level found.
    void setObjectVersion(int16_t version) { version_ = version; }

    TEV_DECLARE_FILING();

    // 3 for an object of another class.
    virtual Zkad::ErrorStatus copyFrom(const ZkRxObject* other);
    virtual Zkad::ErrorStatus audit(TevAuditInfo* info);
    virtual void collectReferences(TevReferenceCollector& ids) const;
    virtual Zkad::ErrorStatus validate(bool deep) const;
    virtual void list(TevListWriter& out) const;
    virtual Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db);
    virtual Zkad::ErrorStatus convertUnits(const TevScaleData& data);
    virtual int getFirstVersion() const { return 45; }
    virtual int getCurrentVersion() const { return 45; }
    // A notice from an object this one refers to (tevNotifyReferringObjects): kind 1 changed,
    // kind 2 erased; flag is the sender's (0 for a plain notice). Nothing here.
    virtual void notifyRelated(ZkDbObject* /*object*/, int /*kind*/, int /*flag*/) {}

protected:
    // The version word of a database class's level (301 above 45, the legacy Boolean of
    // versions 20 to 29).
    Zkad::ErrorStatus dwgInVersion(ZkDbDwgFiler* filer);

private:
    void ownImp(TevImpObj* imp);

    std::unique_ptr<TevImpObj> imp_;
    ZkRxClass* impClass_ = nullptr;
    bool holdsImp_ = true;
    int16_t version_ = 45;
};

class TevDbObject : public TevDbPair<ZkDbObject> {
    ZK_RX_DECLARE_MEMBERS(TevDbObject);

public:
    TevDbObject() = default;
    explicit TevDbObject(int noImplementation) : TevDbPair(noImplementation) {}
};

// Every entity of the base library is a host curve by descent, so that a class whose geometry
// is a path can answer the host's curve protocol. The curve queries answer eNotApplicable here;
// a class that is a curve overrides those it answers. The curve level files nothing, so the
// stored bytes are the entity's.
class TevDbEntity : public TevDbPair<ZkDbCurve> {
    ZK_RX_DECLARE_MEMBERS(TevDbEntity);

public:
    TevDbEntity() = default;
    explicit TevDbEntity(int noImplementation) : TevDbPair(noImplementation) {}

    Zkad::ErrorStatus getStartParam(double& param) const override;
    Zkad::ErrorStatus getEndParam(double& param) const override;
    Zkad::ErrorStatus getStartPoint(ZkGePoint3d& point) const override;
    Zkad::ErrorStatus getEndPoint(ZkGePoint3d& point) const override;
    Zkad::ErrorStatus getPointAtParam(double param, ZkGePoint3d& point) const override;
    Zkad::ErrorStatus getParamAtPoint(const ZkGePoint3d& point, double& param) const override;
    Zkad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    Zkad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Zkad::ErrorStatus getFirstDeriv(double param, ZkGeVector3d& deriv) const override;
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                        ZkGePoint3d& pointOnCurve) const override;
    using ZkDbCurve::getClosestPointTo;
    Zkad::ErrorStatus intersectWith(const ZkDbCurve* other,
                                    std::vector<ZkGePoint3d>& points) const override;
    using ZkDbCurve::intersectWith;
    // Nothing to move here (eNotApplicable); the layout tool moves its placement.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    // The pair's fields; then, for a deep clone or a write-block only, the entity's anchor as a
    // soft ownership id (null without one), so that every copy of the entity takes its anchor
    // along. The drawing file and the other filers carry no such item.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;

    // The split the host's break and trim commands ask of an entity, at points or at
    // parameters: the new entities (owned by the caller, in no drawing) that take the entity's
    // place, appended to pieces only when the status is 0. Here the entity's curve split
    // (getSplitCurves) answers; a class that is no curve answers its own way.
    virtual Zkad::ErrorStatus
    getSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& points,
                           std::vector<std::unique_ptr<ZkDbEntity>>& pieces) const;
    virtual Zkad::ErrorStatus
    getSplitCurvesAtParams(const std::vector<double>& params,
                           std::vector<std::unique_ptr<ZkDbEntity>>& pieces) const;

    // The layer key a new object of the class goes on ("DUCT" for a duct); none by default.
    virtual std::string defaultLayerKey() const { return {}; }

    // The notice that what the entity looks like has changed; the count serves the display
    // caches, which rebuild when it moves.
    void recordGraphicsModified() { ++graphicsChanges_; }
    void recordGraphicsChange() { recordGraphicsModified(); }
    unsigned graphicsChangeCount() const { return graphicsChanges_; }

    // Placement as a coordinate system (entity to world), for the anchors: eNotApplicable for
    // an entity without one. setEcs takes any frame of three perpendicular axes of one length,
    // mirrored ones included.
    virtual Zkad::ErrorStatus getEcs(ZkGeMatrix3d& ecs) const;
    virtual Zkad::ErrorStatus setEcs(const ZkGeMatrix3d& ecs);
    // The entity's extents in its own coordinates (without its placement).
    virtual Zkad::ErrorStatus getExtentsWithoutPlacement(ZkGePoint3d& lo, ZkGePoint3d& hi) const;
    // Those extents as a box in the entity's own coordinates.
    Zkad::ErrorStatus getBoundingBlock(TevOrientedBox& box) const;
    // The origin, Z axis and X axis (direction) of the coordinate system; the world's without
    // one.
    ZkGePoint3d getLocation() const;
    Zkad::ErrorStatus setLocation(const ZkGePoint3d& point);
    ZkGeVector3d getNormal() const;
    ZkGeVector3d getDirection() const;

    // The entity's anchor (tevbase/anchor.h): an object the entity owns, found through the
    // framework's index of the drawing. Null, or eKeyNotFound from the open, when it has none.
    ZkDbObjectId getAnchorId() const;
    Zkad::ErrorStatus openAnchor(TevDbAnchor*& anchor, ZkDb::OpenMode mode) const;
    void closeAnchor(TevDbAnchor* anchor) const;
    // Adds a new anchor to the drawing, owned by the entity, in place of the one it had (which
    // is erased), and places the entity by it. The entity must be open for write.
    Zkad::ErrorStatus setAnchor(TevDbAnchor* anchor);
    // Erases the entity's anchor; the entity stays where it is. eKeyNotFound without one.
    Zkad::ErrorStatus releaseAnchor();
    // The anchor changed: the entity is placed by it again (when open for write).
    virtual Zkad::ErrorStatus onAnchorChanged(TevDbAnchor* anchor);

protected:
    // No geometry curve of the host's kinds: every query that would use one is answered above.
    std::unique_ptr<ZkGeCurve3d> makeGeCurve() const override;
    void paramRange(double& start, double& end) const override;
    Carrier carrier() const override;

private:
    unsigned graphicsChanges_ = 0;
};

extern template class TevDbPair<ZkDbObject>;
extern template class TevDbPair<ZkDbCurve>;
