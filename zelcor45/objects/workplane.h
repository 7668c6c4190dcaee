#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/colobject.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <vector>

class ZkRxClass;
struct DCM_dimension_system;

// A plane that carries a sketch: the objects on it (its children, in the order they were added)
// and the solver's dimension system they are solved in. Positions on it are 2D in its own
// coordinates; `matrix` maps them to the world. The system is never filed: the plane rebuilds
// it after being read.
class TevbImpColWorkPlane : public TevImpShell<TevbImpColWorkPlane, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColWorkPlane);

public:
    TevbImpColWorkPlane() = default;
    ~TevbImpColWorkPlane() override;

    // The copy has no system of its own until it rebuilds. 3 for another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_DWG_WALK(TevbImpColWorkPlane);
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;

    // Adds the listed children, in list order, to the system (made when there is none).
    void build(const std::vector<ZkDbObjectId>& ids);
    void addObjectToSolver(const ZkDbObjectId& id);
    // A fresh system of all children, geometry first; not evaluated (the geometry stays as
    // stored).
    void rebuild();
    // Corners: origin, origin + width * axis1, then + height * axis2, origin + height * axis2.
    void resizeCorners(double width, double height);
    const std::vector<ZkDbObjectId>& children() const { return children_; }
    // The plane's location is its origin, wherever the plane was placed from (a matrix, a plane
    // or a reference): its name is drawn there, at the outline's first corner.
    ZkGePoint3d location() const override { return origin_; }

#define TEV_OPS_FILE "zelcor45/objects/workplane.ops"
#include "tevbase/opsimp.inc"

protected:
    // The system rebuilt after a read, for a plane of a drawing that is not being copied.
    void rebuildAfterRead();
    // Whether reading this level rebuilds the system; a derived plane that places itself from
    // its own fields clears it and rebuilds once its fields are read.
    bool rebuildOnRead_ = true;

private:
    void deleteSystem();
    void dropErasedNodes();

    std::vector<ZkGePoint3d> corners_;
    std::vector<ZkDbObjectId> children_;
    ZkGePoint3d origin_;
    ZkGeVector3d axis1_{1.0, 0.0, 0.0};
    ZkGeVector3d axis2_{0.0, 1.0, 0.0};
    DCM_dimension_system* system_ = nullptr;
    bool solving_ = false;
};

class TevbDbColWorkPlane
    : public TevDbShell<TevbDbColWorkPlane, TevbDbColObject, TevbImpColWorkPlane, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColWorkPlane);

public:
    using TevDbShell::TevDbShell;

    // The system a work plane last built, rebuilt or solved; null once a plane that had a
    // system is destroyed.
    static DCM_dimension_system* currentDimensionSystem();
    // The host's copy, read without rebuilding a system: the copy has none until it rebuilds.
    ZkDbObject* clone() const override;

#define TEV_OPS_FILE "zelcor45/objects/workplane.ops"
#include "tevbase/opsdb.inc"
};

// The default extent of a new work plane's outline: 30.0 in imperial drawings, 750.0 (30 x 25) in
// metric ones (the services' current drawing when db is null).
double tevbDefaultPlaneSize(ZkDbDatabase* db);

// The standard work planes of a drawing, s = tevbDefaultPlaneSize(db) and h = s / 2: kinds 0 to
// 2 the XY, YZ and ZX planes centred on the origin with extent s; kinds 3 to 8 the faces of the
// cube [0, s]^3 (top, bottom, y = 0, y = s, x = 0, x = s) with their normals out of the cube;
// any other kind the XY plane.
void tevbStandardPlane(ZkGePlane& plane, ZkDbDatabase* db, int kind);

// Makes the objects children of the work plane and adds them to its system (made when there
// is none), then sets each one's work plane id and prints the plane's constraint balance (over,
// fully or under constrained). Nothing for an empty list; the plane's open status when it does
// not open.
Zkad::ErrorStatus tevbAssignToWorkPlane(const std::vector<ZkDbObjectId>& ids,
                                        const ZkDbObjectId& planeId);
// The same for one object.
Zkad::ErrorStatus tevbAssignObjectToWorkPlane(const ZkDbObjectId& id, const ZkDbObjectId& planeId);
// Takes the objects off the plane and clears the work plane id of each geometry or constraint
// or dimension among them. The plane's open status when it does not open; else the status of
// the last object's open.
Zkad::ErrorStatus tevbRemoveFromWorkPlane(const ZkDbObjectId& planeId,
                                          const std::vector<ZkDbObjectId>& ids);
// The erase hook of a plane's member (a geometry, a constraint, a dimension), with the plane
// the member names. An erase: under the drawing's graph lock the plane forgets the member and
// the member's solver node leaves the plane's dimension system, when the plane opens and has one
// (nothing without the drawing's graph manager); an un-erase: nothing. While an undo or redo
// tells the hook of the erased mark it changed, the plane's children are as the undo restored
// them: the system follows the mark as a rebuild would make it, the node leaving with an erase
// and a member the plane lists entering again with an un-erase.
void tevbWorkPlaneMemberErased(const ZkDbObject* member, const ZkDbObjectId& planeId, bool erasing);
// Takes the member's solver node, when it has one, out of the system with the kit's call for its
// kind (a geometry's, a radius dimension's, another limit's) and forgets it.
void tevbEraseSolverNode(DCM_dimension_system* system, const ZkDbObject* member);
