#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tevbase/anchor.h"
#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"
#include "tevbase/layouttool.h"
#include "zk/ge/matrix3d.h"

#include <cstdint>
#include <memory>

struct TevbTurnedExtents;

class TevProfile;
class ZkDbCurve;
struct TevbRelocation;

// The anchors of the building-services core: an entity on a curve, an entity on a run (which
// moves to the nearest run of its system when the entity is moved), and a fitting on a curve or
// on a run's wall. The framework of the base library (tevbase/anchor.h) drives them.

// Flag bits of the anchors.
enum TevbAnchorFlags : int32_t {
    kTevbAnchorFlipX = 1,
    kTevbAnchorFlipY = 2,
    kTevbAnchorFlipZ = 4,
    // A mirroring recomputed the Z rotation: the entity is placed by the anchor alone until
    // the anchor is next closed after a change.
    kTevbAnchorRotationChanged = 8,
    // The distance was just re-derived (or the entity moves with its reference): the next
    // evaluation places by the anchor alone.
    kTevbAnchorCurrent = 16,
};

// The curve frame at an anchored distance: origin on the curve, X along it. False, with the
// outputs keeping what they held, without a curve or when the entity is wider than an arc
// reference can carry: there is no frame to place it in.
// The length along a curve the placement takes for an entity width wide: the width itself, or
// on an arc or a circle the arc whose chord it is. False when the entity is wider than the
// arc's diameter.
bool tevbCurveSpan(const ZkDbCurve* curve, double width, double& span);
bool tevbComputeCurveFrame(const TevAnchorCurvePosition& position, const ZkDbCurve* curve,
                           double width, double startOffset, ZkGePoint3d& origin, ZkGeVector3d& x,
                           ZkGeVector3d& y, ZkGeVector3d& z);

// ---------------------------------------------------------------------------------------------
// What the entity anchor and the fitting anchor share: the position on the reference curve, the
// flag bits, the three rotations, and the operations that read them alike. Each anchor files
// these fields in its own order.

class TevbImpCurveAnchor : public TevImpAnchorToRef {
public:
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The base lines and the position's, then the Z rotation as an angle and the flips (the
    // texts of the flipped axes one after the other, or the text for none).
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // A mirroring goes through applyMirror (re-anchoring from the mirrored origin when the
    // reference stays); during a group transformation the entity is re-anchored from the moved
    // origin; otherwise the framework's own handling.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& m, TevGeoPlacement& e) override;
    virtual Zkad::ErrorStatus applyMirror(int referenceTransformed, TevDbEntity* entity,
                                          const ZkGeMatrix3d& m) = 0;
    // After an entity mirrored on its own was re-anchored from its mirrored origin: turns it
    // about its Z so that it is placed with the mirrored X axis x. Nothing here.
    virtual void alignMirroredAlone(const ZkGePoint3d& /*point*/, const ZkGeVector3d& /*x*/,
                                    TevGeoPlacement& /*e*/) {}

    // The reference opened for read when it is a curve; null otherwise. The caller closes it.
    ZkDbCurve* openReferenceCurve() const;
    // The frame on the reference at the anchored distance (tevbComputeCurveFrame); false when
    // there is none.
    bool computeCurveFrame(const ZkDbCurve* curve, double width, double startOffset,
                           ZkGePoint3d& origin, ZkGeVector3d& x, ZkGeVector3d& y,
                           ZkGeVector3d& z) const;
    // The reference's thickness, width and normal; 0.0 (the Z axis) without a reference curve.
    double getThickness() const;
    double getWidth() const;
    ZkGeVector3d getNormal() const;
    TevAnchorCurvePosition* getPosition() { return &position_; }

    TevAnchorCurvePosition& position() { return position_; }
    const TevAnchorCurvePosition& position() const { return position_; }
    int32_t flags() const { return flags_; }
    bool hasFlag(int32_t bit) const { return (flags_ & bit) != 0; }
    // Sets or clears a bit without the write check (the caller holds the anchor open).
    void setFlagBit(int32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }

#define TEV_OPS_FILE "tessaly45/anchor/curveanchor.ops"
#include "tevbase/opsimp.inc"

protected:
    TevbImpCurveAnchor();
    // Copies the shared fields of src.
    void copyCurveAnchorFrom(const TevbImpCurveAnchor& src);
    Zkad::ErrorStatus setFlipBit(int32_t bit, bool on);
    // During a group transformation whose moving references leave this anchor's reference out,
    // the entity takes point as its origin and is deferred: true then, and nothing else is to
    // be done. The entity is noted as requested whenever the transformation is active.
    bool deferWhileReferenceStays(const ZkGePoint3d& point, TevGeoPlacement& e) const;
    // Whether the group transformation's lists (requested, moving references, deferred) are
    // this anchor's: the member anchor's are the editor services', which this module does not
    // supply, so it has none.
    virtual bool usesTransformSetLists() const {
        return true;
    }
    // Notes the entity as requested in the transformation's list, when the anchor has one.
    void noteRequested(const TevGeoPlacement& e, ZkDbDatabase* db) const;
    // The entity moves with its reference in one group transformation by m: the anchor keeps
    // its values (the distance scaled by m) and places the entity by them.
    Zkad::ErrorStatus moveWithReference(const ZkGeMatrix3d& m, TevGeoPlacement& e);
    // The first steps of an evaluation. Without one pending, the anchor is marked not current
    // and null answered. Else the placement is prepared; when ownerOk it is marked evaluated and,
    // when the entity may be placed now (tevbMayPlaceNow, with the transformation's lists when
    // the anchor uses them), the reference curve is answered open for read (the caller closes
    // it), db the owner's drawing. Null when there is nothing more to do.
    ZkDbCurve* openForEvaluation(TevGeoPlacement& e, bool ownerOk, ZkDbDatabase*& db);
    // Marks the anchor current when a transformation is active that moves both the reference
    // and the entity.
    void markCurrentWhenMovedTogether(const TevDbEntity* entity, ZkDbDatabase* db);
    // The first steps of re-anchoring from point: 3 without a reference or when ownerOk is
    // false; r.deferred when a group transformation defers the entity (nothing else to do);
    // else the anchor held for write (45 when it cannot be) and the reference open in r.curve
    // (3 when it is no curve).
    Zkad::ErrorStatus openRelocation(const ZkGePoint3d& point, TevGeoPlacement& e, bool ownerOk,
                                     TevbRelocation& r);
    // The next steps: the curve to measure on and the entity's extents turned about its
    // reference offset; 3 when either cannot be had. Marks the placement for evaluation.
    Zkad::ErrorStatus measureRelocation(TevGeoPlacement& e, TevbRelocation& r);
    // Where a point on the curve lies, seen from the curve's nearer end: the distance along
    // the curve from that end, and the entity's extent lo..hi along the curve (swapped, with
    // sign -1, when it is flipped in X).
    struct NearerEnd {
        bool fromStart = true;
        double d = 0.0;
        double lo = 0.0, hi = 0.0, width = 0.0, sign = 1.0;
        // The length along the curve the placement puts between the edges: the width, or on
        // an arc the arc whose chord is the width.
        double span = 0.0;
    };
    NearerEnd nearerEnd(const ZkDbCurve* curve, const ZkGePoint3d& point, double lo,
                        double hi) const;
    // Stores the distance of n's end for the position's reference point: the start or end
    // edge from the extent, the origin as originDistance (measured from that end).
    void setDistanceFrom(const NearerEnd& n, double originDistance);
    // Measures the position from the other end of the reference without moving the entity
    // (the placement's span between its start and end edges counts when countExtents): 3
    // without an entity, when ownerOk is false or without a reference or measure curve, 45
    // when the anchor cannot be written.
    Zkad::ErrorStatus reverseFrom(const TevDbEntity* entity, bool ownerOk, bool countExtents);

    TevAnchorCurvePosition position_;
    int32_t flags_ = 0;
    double zRotation_ = 0.0;
    double xRotation_ = 0.0;
    double yRotation_ = 0.0;
};

// ---------------------------------------------------------------------------------------------
// Entity to curve

class TevbImpAnchorEntToCurve : public TevbImpCurveAnchor {
    TEV_RX_DECLARE_MEMBERS(TevbImpAnchorEntToCurve);

public:
    TevbImpAnchorEntToCurve() = default;

    // DWG: the reference level, the version word, the position's record, Int32 flags, Double
    // Z, X and Y rotations. DXF: 100 "TevbImpAnchorEntToCurve", 170, the position's groups,
    // 90 flags, 50, 51, 52 rotations.
    TEVB_DECLARE_FILED_LEVEL(30);

    Zkad::ErrorStatus updateFromLocation(const ZkGePoint3d& point, TevGeoPlacement& e) override;
    Zkad::ErrorStatus evaluate(TevGeoPlacement& e) override;
    Zkad::ErrorStatus applyMirror(int referenceTransformed, TevDbEntity* entity,
                                  const ZkGeMatrix3d& m) override;
    // The mirror turned the entity from the curve's direction where it stood; re-anchored from
    // point it stands where the curve may run another way (an arc): the Z rotation is turned on
    // until the placement gives x, re-anchoring from point again as the turned width changes.
    void alignMirroredAlone(const ZkGePoint3d& point, const ZkGeVector3d& x,
                            TevGeoPlacement& e) override;
    // Whether the entity's extents count in the placement (they do here).
    virtual bool ignoresExtents() const { return false; }

#define TEV_OPS_FILE "tessaly45/anchor/anchorenttocurve.ops"
#include "tevbase/opsimp.inc"

protected:
    // Distance re-derived from a point on or near the curve (the rules shared by evaluate and
    // updateFromLocation).
    void rederiveDistance(const ZkDbCurve* curve, const ZkGePoint3d& point, double px, double w,
                          double lo, double hi, bool hasTakeoff);
    // The frame evaluate places the entity by at the anchor's distance: the entity's extents
    // turned (t, its origin in them localOrigin) and reference offset c; false where the curve
    // has no frame for it.
    bool anchoredFrame(const ZkDbCurve* measure, const ZkGeVector3d& normal,
                       const TevbTurnedExtents& t, const ZkGePoint3d& localOrigin, ZkGePoint3d c,
                       bool hasTakeoff, ZkGePoint3d& origin, ZkGeVector3d& x, ZkGeVector3d& y,
                       ZkGeVector3d& z, ZkGeVector3d& cw) const;
    // After a distance was re-derived from where the entity was put: moves the distance on
    // until the anchor places the entity's origin nearest that point on the curve (a flipped
    // entity stands off the curve straight along its X, which on an arc the rules measure only
    // nearly).
    void settleDistance(const ZkDbCurve* measure, const ZkGeVector3d& normal,
                        const TevbTurnedExtents& t, const ZkGePoint3d& localOrigin,
                        const ZkGePoint3d& c, bool hasTakeoff, const ZkGePoint3d& point);
};

// Stores id as the reference of an anchor implementation when it opens as a usable curve (the
// check both curve anchors share); 3 otherwise.
Zkad::ErrorStatus tevbSetCurveReference(TevImpAnchorToRef* imp, const ZkDbObjectId& id);

// The database half both curve anchors share, over their implementation Imp (a
// TevbImpCurveAnchor): the reference, the normal and the close.
template <class Self, class Imp, int First = 0>
class TevbDbCurveAnchorShell : public TevDbShell<Self, TevDbAnchorToRef, Imp, First> {
public:
    using TevDbShell<Self, TevDbAnchorToRef, Imp, First>::TevDbShell;

    // Closing after a change in write forgets that a mirroring recomputed the Z rotation.
    void subClose() override {
        if (this->isWriteEnabled() && this->isModifiedInOpen()) {
            if (Imp* imp = this->getImpForWrite())
                imp->setFlagBit(kTevbAnchorRotationChanged, false);
        }
        TevDbAnchorToRef::subClose();
    }
    ZkDbObjectId getReferenceId() const { return this->getRefId(); }
    // Stores id when it opens as a curve that is neither a 2D nor a 3D polyline and answers
    // its length; 3 otherwise (an id that does not open is reported).
    virtual Zkad::ErrorStatus setReferenceId(const ZkDbObjectId& id) {
        return tevbSetCurveReference(this->getImpForWrite(), id);
    }
    // The reference's normal; the Z axis without a reference curve.
    ZkGeVector3d getNormal() const {
        const Imp* imp = this->getImpForRead();
        return imp ? imp->getNormal() : ZkGeVector3d(0.0, 0.0, 1.0);
    }
};

class TevbDbAnchorEntToCurve
    : public TevbDbCurveAnchorShell<TevbDbAnchorEntToCurve, TevbImpAnchorEntToCurve> {
    TEV_RX_DECLARE_MEMBERS(TevbDbAnchorEntToCurve);

public:
    using TevbDbCurveAnchorShell::TevbDbCurveAnchorShell;

    // The automation class id.
    virtual Zkad::ErrorStatus getClassID(TevClassId& id) const;

#define TEV_OPS_FILE "tessaly45/anchor/curveanchor.ops"
#include "tevbase/opsdb.inc"
#define TEV_OPS_FILE "tessaly45/anchor/anchorenttocurve.ops"
#include "tevbase/opsdb.inc"
};

// ---------------------------------------------------------------------------------------------
// Entity to member

class TevbImpAnchorEntToBSMember : public TevbImpAnchorEntToCurve {
    TEV_RX_DECLARE_MEMBERS(TevbImpAnchorEntToBSMember);

public:
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus updateFromLocation(const ZkGePoint3d& point, TevGeoPlacement& e) override;
    // Mirrored on its own the member anchor turns by its own rules (it may move to another
    // member): nothing more.
    void alignMirroredAlone(const ZkGePoint3d&, const ZkGeVector3d&, TevGeoPlacement&) override {}
    Zkad::ErrorStatus applyMirror(int referenceTransformed, TevDbEntity* entity,
                                  const ZkGeMatrix3d& m) override;
    double getReferenceThickness(const ZkDbObject* reference) const override;
    double getReferenceWidth(const ZkDbObject* reference) const override;
    bool ignoresExtents() const override { return true; }

    // The nearest member of the system to the point among the members of block (the block the
    // anchored entity stands in), on a usable layer; the current reference on a tie within the
    // point tolerance, and when none qualifies.
    ZkDbObjectId findNearestMember(const ZkGePoint3d& point, ZkDbDatabase* db,
                                   const ZkDbObjectId& systemId,
                                   const ZkDbObjectId& currentReference,
                                   const ZkDbObjectId& block) const;

protected:
    bool usesTransformSetLists() const override { return false; }

private:
    // Moves the anchor to another reference, telling the framework's index first.
    void moveToReference(const ZkDbObjectId& nearest);
};

class TevbDbAnchorEntToBSMember
    : public TevDbShell<TevbDbAnchorEntToBSMember, TevbDbAnchorEntToCurve,
                        TevbImpAnchorEntToBSMember> {
    TEV_RX_DECLARE_MEMBERS(TevbDbAnchorEntToBSMember);

public:
    using TevDbShell::TevDbShell;

    void subClose() override;
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    // Stores any id the base accepts.
    Zkad::ErrorStatus setReferenceId(const ZkDbObjectId& id) override;
    ZkDbObjectId lastReferenceId() const { return lastReference_; }

private:
    ZkDbObjectId lastReference_;
};

// ---------------------------------------------------------------------------------------------
// Fitting to curve

class TevbImpAnchorFittingToCurve : public TevbImpCurveAnchor {
    TEV_RX_DECLARE_MEMBERS(TevbImpAnchorFittingToCurve);

public:
    TevbImpAnchorFittingToCurve();
    ~TevbImpAnchorFittingToCurve() override;

    // DWG: the reference level, the version word, the embedded profile (null allowed), the
    // position's record, Double width, height, Point3d takeoff point, Double offset, Int16
    // alignment and side codes, Double Z, X, Y rotations, Int32 flags, UInt16 shape code (from
    // version 34). DXF: 100 "TevbImpAnchorFittingToCurve", 170, the profile, the position, 40,
    // 41, 10, 42, 79, 73, 50, 51, 52, 90, 63.
    TEVB_DECLARE_FILED_LEVEL(33);
    // The anchor base's conversion; a conversion that carries a scale then scales the profile by
    // its x and y factors and width, height and offset as lengths; then the position's.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    Zkad::ErrorStatus updateFromLocation(const ZkGePoint3d& point, TevGeoPlacement& e) override;
    Zkad::ErrorStatus evaluate(TevGeoPlacement& e) override;
    Zkad::ErrorStatus applyMirror(int referenceTransformed, TevDbEntity* entity,
                                  const ZkGeMatrix3d& m) override;
    // A run's profile height and width; else as for any curve reference.
    double getReferenceThickness(const ZkDbObject* reference) const override;
    double getReferenceWidth(const ZkDbObject* reference) const override;

    // The point where the takeoff meets the run wall, carried into the drawing by the frame
    // at the anchor; the takeoff segments are rebuilt when a fitting is given and a rebuild
    // flag is set.
    Zkad::ErrorStatus placeOnRunWall(ZkGePoint3d& out, const ZkDbCurve* measureCurve,
                                     const ZkGeMatrix3d& frame, const ZkGePoint3d& anchorPoint,
                                     double yExt, double zExt, TevDbEntity* fitting);

    // Takes profile (null clears it); width and height follow its extents, and it is centred
    // on its origin. The rebuild flag is cleared when the width stays.
    Zkad::ErrorStatus setProfile(TevProfile* profile);
    const TevProfile* getProfile() const { return profile_.get(); }
    Zkad::ErrorStatus setAlignmentCode(int32_t code);
    Zkad::ErrorStatus setSideCode(int32_t code);
    int32_t getAlignmentCode() const { return alignment_; }
    int32_t getSideCode() const { return side_; }
    int32_t getShapeCode() const { return shape_; }
    void setShapeCode(int32_t code) { shape_ = code; }
    bool isAnchorCurrent() const { return (flags_ & kTevbAnchorCurrent) != 0; }
    void setAnchorCurrent(bool on) { setFlagBit(kTevbAnchorCurrent, on); }
    Zkad::ErrorStatus setRotationChanged(bool on) {
        setFlagBit(kTevbAnchorRotationChanged, on);
        return Zkad::eOk;
    }
    bool needsRebuild() const { return rebuild_; }
    bool needsXRotationRebuild() const { return xRotationRebuild_; }
    void setRebuild(bool on) { rebuild_ = on; }

#define TEV_OPS_FILE "tessaly45/anchor/anchorfitting.ops"
#include "tevbase/opsimp.inc"

private:
    void rederiveDistance(const ZkDbCurve* curve, const ZkGePoint3d& point, double lo, double hi);
    // Rebuilds the fitting's takeoff segments from the wall point a and the start point s.
    void rebuildTakeoff(TevDbEntity* fitting, const ZkGePoint2d& a, const ZkGePoint2d& s,
                        const ZkGeMatrix3d& frame);

    std::unique_ptr<TevProfile> profile_;
    double width_ = 0.0;
    double height_ = 0.0;
    ZkGePoint3d takeoffPoint_;
    double offset_ = 0.0;
    int32_t alignment_ = 0;
    int32_t side_ = 0;
    int32_t shape_ = -3;
    bool rebuild_ = false;
    bool xRotationRebuild_ = false;
};

class TevbDbAnchorFittingToCurve
    : public TevbDbCurveAnchorShell<TevbDbAnchorFittingToCurve, TevbImpAnchorFittingToCurve, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbAnchorFittingToCurve);

public:
    using TevbDbCurveAnchorShell::TevbDbCurveAnchorShell;

    Zkad::ErrorStatus getClassID(TevClassId& id) const;

#define TEV_OPS_FILE "tessaly45/anchor/curveanchor.ops"
#include "tevbase/opsdb.inc"
#define TEV_OPS_FILE "tessaly45/anchor/anchorfitting.ops"
#include "tevbase/opsdb.inc"
};
