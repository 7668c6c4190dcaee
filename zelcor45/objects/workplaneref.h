#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/faceplanes.h"
#include "zelcor45/objects/workplane.h"

// A work plane placed from other objects rather than set directly. Without a modifier it is a
// reference work plane moved along that plane's normal by an offset; with a solid modifier it
// lies on the face of the modifier's box that faces along (or against) the reference plane's
// normal, aligned to the reference plane's axes. It places itself again when the objects it
// refers to change; the plane setters of the work plane refuse with 3.
class TevbImpColWorkPlaneRef : public TevImpShell<TevbImpColWorkPlaneRef, TevbImpColWorkPlane> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColWorkPlaneRef);

public:
    TevbImpColWorkPlaneRef() = default;

    // 3 when the source is no reference work plane.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The reference plane, the modifier, the second reference, then what the object base adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    // Refused: 3, nothing changes.
    Zkad::ErrorStatus setMatrix(const ZkGeMatrix3d& m) override;
    Zkad::ErrorStatus setPlane(const ZkGePlane& p) override;
    Zkad::ErrorStatus setPlane(const ZkGePoint3d& origin, const ZkGeVector3d& normal) override;
    // After reading, the solver system is rebuilt once from the plane as read.
    TEV_DECLARE_DWG_WALK(TevbImpColWorkPlaneRef);
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;

    // Takes a computed plane: the current axes are kept when the plane faces the same way (the
    // origin moves onto it, keeping its position within the plane after the first placement);
    // otherwise the plane as computed. 0.
    Zkad::ErrorStatus placeFromPlane(const ZkGePlane& plane);
    // Places the plane again: on the modifier's face while a modifier is set, else by offset.
    Zkad::ErrorStatus recompute();

#define TEV_OPS_FILE "zelcor45/objects/workplaneref.ops"
#include "tevbase/opsimp.inc"

private:
    Zkad::ErrorStatus placeByOffset();
    Zkad::ErrorStatus placeOnModifierFace();
    // The corners of the plane: its origin, + u, + u + v, + v.
    void setCornersFromPlane(const ZkGePlane& plane);

    ZkDbObjectId referenceWorkPlaneId_;
    ZkDbObjectId secondReferenceId_;
    ZkDbObjectId modifierId_;
    double offset_ = -99999.0;
    bool alongNormal_ = true;
    bool firstPlacement_ = true; // neither filed nor copied
};

class TevbDbColWorkPlaneRef
    : public TevDbShell<TevbDbColWorkPlaneRef, TevbDbColWorkPlane, TevbImpColWorkPlaneRef, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColWorkPlaneRef);

public:
    using TevDbShell::TevDbShell;
    // A referenced object changed: the plane places itself again (nothing once erased).
    void dependencyChanged() override;

#define TEV_OPS_FILE "zelcor45/objects/workplaneref.ops"
#include "tevbase/opsdb.inc"
};
