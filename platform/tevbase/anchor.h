#pragma once

#include "tevbase/dbobject.h"
#include "tevbase/impobj.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>

class TevDbEntity;

// The anchor framework of the base library. An anchored entity owns one anchor object (the
// anchor's owner is the entity); an anchor to a reference stores the id of the object the
// entity follows. The framework (tevbase/frameworkmanager.h) asks the anchor to place the
// entity (`evaluate`) when the reference changes, and to re-derive itself when the entity is
// moved (`transformBy`, `updateFromLocation`).

// Where along a curve an anchored entity sits: a distance, the end it is measured from and the
// point of the entity that sits at it. An embedded record of an anchor's implementation.
//
// Filing: DWG the version word, Double distance, Int32 measure-from, Int32 reference point.
// DXF: 100 "TevAnchorCurvePosition", 170, 140 distance, 95 measure-from, 96 reference point
// (codes the anchors' own groups after it do not use).
class TevAnchorCurvePosition : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevAnchorCurvePosition);

public:
    // Measured from the curve's start, its end or its middle.
    enum MeasureFrom { kFromStart = 0, kFromEnd = 1, kFromMiddle = 2 };
    // The entity's origin, its start edge or its end edge sits at the distance.
    enum ReferencePoint { kOrigin = 0, kStartEdge = 1, kEndEdge = 2 };

    double getDistance() const { return distance_; }
    Zkad::ErrorStatus setDistance(double distance) { return setField(distance_, distance); }
    int32_t getMeasureFrom() const { return measureFrom_; }
    Zkad::ErrorStatus setMeasureFrom(int32_t code) { return setField(measureFrom_, code); }
    int32_t getReferencePoint() const { return referencePoint_; }
    Zkad::ErrorStatus setReferencePoint(int32_t code) { return setField(referencePoint_, code); }
    // The entity turned through a half turn about its Z axis: its start and end edges trade
    // places.
    Zkad::ErrorStatus turnHalf();

    // Makes the record belong to the implementation object container.
    void setOwner(const TevImpObj* container);

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    // A distance that is not finite is reported and, when fixing, set to 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    double distance_ = 0.0;
    int32_t measureFrom_ = kFromStart;
    int32_t referencePoint_ = kOrigin;
};

// The placement record of an anchored entity handed to an anchor: the entity's origin and axes
// in world coordinates, and whether an evaluation is pending. `prepare` reads them from the
// entity; `setFrame` keeps a new frame, which the framework gives the entity after the
// anchor's operation; `originChanged` moves the entity to the record's origin at once.
class TevGeoPlacement {
public:
    explicit TevGeoPlacement(TevDbEntity* entity = nullptr) : entity_(entity) {}

    TevDbEntity* entity() const { return entity_; }
    // Reads origin and axes from the entity's coordinate system (world axes without one).
    void prepare();
    // From world coordinates into the entity's own, the ones its extents are given in.
    ZkGeMatrix3d getTransform() const;
    void setFrame(const ZkGePoint3d& o, const ZkGeVector3d& x, const ZkGeVector3d& y,
                  const ZkGeVector3d& z);
    // Gives the entity the record's origin, keeping its axes.
    Zkad::ErrorStatus originChanged();
    // Whether setFrame was called since the record was made.
    bool frameSet() const { return frameSet_; }

    ZkGePoint3d origin;
    ZkGeVector3d xAxis{1.0, 0.0, 0.0};
    ZkGeVector3d yAxis{0.0, 1.0, 0.0};
    ZkGeVector3d zAxis{0.0, 0.0, 1.0};
    bool evaluationPending = false;

private:
    TevDbEntity* entity_;
    bool frameSet_ = false;
};

// The implementation of an anchor. The placement operations answer 0 and do nothing here.
class TevImpAnchor : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevImpAnchor);

public:
    virtual Zkad::ErrorStatus updateFromLocation(const ZkGePoint3d& point, TevGeoPlacement& e);
    virtual Zkad::ErrorStatus evaluate(TevGeoPlacement& e);
    virtual Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& m, TevGeoPlacement& e);
};

// An anchor that follows a reference object. Files the reference id (a soft pointer; DXF 330).
class TevImpAnchorToRef : public TevImpAnchor {
    ZK_RX_DECLARE_MEMBERS(TevImpAnchorToRef);

public:
    ZkDbObjectId getRefId() const { return refId_; }
    void getRefId(ZkDbObjectId& id) const { id = refId_; }
    // Stores the reference; the kind is the framework's relation code (5 for a curve or a
    // member an entity stands on).
    Zkad::ErrorStatus setRefId(const ZkDbObjectId& id, int kind);
    // The reference opened for read, or null; the caller closes it.
    virtual ZkDbObject* openReference() const;
    // The framework's own handling of a moved entity: the entity slides along its reference,
    // so the anchor is re-derived from the moved origin; but an entity its reference has just
    // carried by m (moved together with it, the reference first) keeps the place it was given.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& m, TevGeoPlacement& e) override;

    // The framework placed the entity again after its reference changed, from coordinate system
    // `from` to `to`. Kept in memory only: several changes of the reference in a row add up
    // (from the first `from`) while the entity stands where the last one put it.
    void noteCarried(const ZkGeMatrix3d& from, const ZkGeMatrix3d& to);
    // Whether the entity, standing at coordinate system `now`, was carried by its reference just
    // as m would carry it: its reference moved by m with it. Forgets the carry either way (a
    // transform of the entity ends it).
    bool takeCarriedBy(const ZkGeMatrix3d& m, const ZkGeMatrix3d& now);

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    TEV_DECLARE_FILING();

private:
    ZkDbObjectId refId_;
    int32_t kind_ = 0;
    bool carried_ = false;
    ZkGeMatrix3d carriedFrom_;
    ZkGeMatrix3d carriedTo_;
};

class TevDbAnchor : public TevDbObject {
    ZK_RX_DECLARE_MEMBERS(TevDbAnchor);

public:
    TevDbAnchor() = default;
    explicit TevDbAnchor(int noImplementation) : TevDbObject(noImplementation) {}

    // The objects the anchor names, which a change of its entity's anchoring concerns: the
    // reference of an anchor to a reference (when it has one); none for a plain anchor.
    int32_t getRelatedIdCount() const;
    // Related object index; null outside 0 to getRelatedIdCount() - 1.
    ZkDbObjectId getRelatedId(int32_t index) const;
};

class TevDbAnchorToRef : public TevDbAnchor {
    ZK_RX_DECLARE_MEMBERS(TevDbAnchorToRef);

public:
    TevDbAnchorToRef() = default;
    explicit TevDbAnchorToRef(int noImplementation) : TevDbAnchor(noImplementation) {}

    // The reference of the implementation; null when not open or none.
    ZkDbObjectId getRefId() const;
    void getRefId(ZkDbObjectId& id) const { id = getRefId(); }
    // The framework's index keeps the anchors of the drawing; reading one tells it.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
};

// An oriented box: a base point and three edge vectors, in the coordinates it was made in.
struct TevOrientedBox {
    ZkGePoint3d base;
    ZkGeVector3d edge[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    static TevOrientedBox fromExtents(const ZkGePoint3d& lo, const ZkGePoint3d& hi);
    // Turns the box by angle about axis through point.
    void rotateBy(double angle, const ZkGeVector3d& axis, const ZkGePoint3d& point);
    void transformBy(const ZkGeMatrix3d& m);
    // The world-axis corners of its eight corners.
    void extremes(ZkGePoint3d& lo, ZkGePoint3d& hi) const;
};

// The placement of an anchored entity, done by the framework: opens the entity's anchor for
// write, lets it evaluate, and gives the entity the frame it chose. The entity must be open for
// write. 0 when the entity has no anchor.
Zkad::ErrorStatus tevEvaluateAnchor(TevDbEntity* entity);
// A moved anchored entity: its anchor's transformBy, then the evaluation. The entity must be
// open for write. eNotApplicable when it has no anchor (the caller moves it itself).
Zkad::ErrorStatus tevTransformAnchored(TevDbEntity* entity, const ZkGeMatrix3d& m);

// An upgrade of an object open for read to write access for the length of one operation. An
// object the caller holds for write already counts as upgraded (status 0) but is left open for
// write at the end: only what the upgrade itself raised is downgraded again.
class TevWriteUpgrade {
public:
    explicit TevWriteUpgrade(ZkDbObject* obj);
    ~TevWriteUpgrade() { release(); }
    TevWriteUpgrade(const TevWriteUpgrade&) = delete;
    TevWriteUpgrade& operator=(const TevWriteUpgrade&) = delete;
    // 0 when the object is open for write now.
    Zkad::ErrorStatus status() const { return status_; }
    bool ok() const { return status_ == Zkad::eOk; }
    // Whether this upgrade raised the access (and will lower it).
    bool raised() const { return raised_; }
    void release();

private:
    ZkDbObject* obj_;
    Zkad::ErrorStatus status_ = Zkad::eWasNotOpen;
    bool raised_ = false;
};
