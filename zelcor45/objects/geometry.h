#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/solving/solvernodes.h"
#include "zelcor45/objects/colobject.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix2d.h"

#include <cstdint>

class ZkGeCurve2d;

// setFixed(false) on a projected geometry: it stays fixed.
constexpr Zkad::ErrorStatus kTevbProjectedStaysFixed = static_cast<Zkad::ErrorStatus>(-32);
// A point projected from a point of its own work plane.
constexpr Zkad::ErrorStatus kTevbSourceOnOwnPlane = static_cast<Zkad::ErrorStatus>(-33);
struct DCM_dimension_system;
struct TevbSilhouette;

// The base of sketch geometry on a work plane: the solver's geometry type, the owning work
// plane, the projection source and the fixed and projected flags. The solver node is kept in
// the module's node registry under the object's id, never filed: a work plane makes it when it
// builds its system.
class TevbImpColGeometry : public TevImpShell<TevbImpColGeometry, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColGeometry);

public:
    TevbImpColGeometry() = default;

    // A copy starts without a solver node: sharing the original's would leave one of the two
    // with a dangling node once the other is erased. 3 for another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    using TevbImpColObject::transformBy;
    TEV_DECLARE_DWG_WALK(TevbImpColGeometry);

    // The kit's fixed state made to follow the flag (nothing without a system or a node).
    void syncFixedState(DCM_dimension_system* system) const;
    // Reached through the change propagation for a projected geometry; nothing here.
    virtual void updateFromSource() {}

#define TEV_OPS_FILE "zelcor45/objects/geometry.ops"
#include "tevbase/opsimp.inc"

protected:
    explicit TevbImpColGeometry(int32_t type) : geometryType_(type) {}
    // The node recorded for this object, and the kit's node added for it.
    void addNode(DCM_dimension_system* system);
    // The silhouette of the solid modifier `sourceId` seen along this geometry's work plane, in
    // the plane's coordinates: 16 for a null source, else the status of the plane's open or of
    // the silhouette.
    Zkad::ErrorStatus sourceSilhouette(const ZkDbObjectId& sourceId,
                                       TevbSilhouette& silhouette) const;
    // The projection is taken: records the source, makes the geometry projected and fixed, and
    // puts the end points made for it on its work plane within a solve session.
    void takeSource(const ZkDbObjectId& id, int16_t index, const std::vector<ZkDbObjectId>& made);

private:
    // While the drawing is undoing: the kit's fixed state made to follow the flag just read.
    void followUndoneFixed() const;

    int32_t geometryType_ = -1;
    ZkDbObjectId workPlaneId_;
    ZkDbObjectId sourceId_;
    int16_t sourceIndex_ = 0;
    bool fixed_ = false;
    bool projected_ = false;
};

class TevbDbColGeometry
    : public TevDbShell<TevbDbColGeometry, TevbDbColObject, TevbImpColGeometry, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColGeometry);

public:
    using TevbDbColObject::transformBy;
    using TevDbShell::TevDbShell;

    // On erase: out of the work plane's children and out of its solver, the graph held still.
    Zkad::ErrorStatus subErase(bool erasing) override;
    // A projected geometry follows its source.
    void dependencyChanged() override;

#define TEV_OPS_FILE "zelcor45/objects/geometry.ops"
#include "tevbase/opsdb.inc"
};

// A position in its work plane's coordinates, solver geometry type 0.
class TevbImpColPoint2d : public TevImpShell<TevbImpColPoint2d, TevbImpColGeometry> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColPoint2d);

public:
    TevbImpColPoint2d() : TevImpShell(0) {}

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_DWG_WALK(TevbImpColPoint2d);

    using TevbImpColGeometry::transformBy;
    Zkad::ErrorStatus transformBy(const ZkGeMatrix2d& m) override;
    ZkGePoint2d closestPointTo(const ZkGePoint2d& p) const override;
    void addToSolver(DCM_dimension_system* system) override;

    // Projects the point `sourceId` of another work plane onto this point's plane: its world
    // position dropped perpendicularly onto the plane, in the plane's coordinates. 16 for a
    // null source or a point without a plane, -33 for a source on this point's own plane, else
    // the status of the source or a plane that does not open.
    Zkad::ErrorStatus projectSource(const ZkDbObjectId& sourceId, ZkGePoint2d& projected) const;
    // Takes the projection of the source as the position and keeps following it: the point
    // becomes projected and fixed. Nothing (0) for the source it has already, whatever the
    // index; the projection's status, with nothing changed, when it fails.
    Zkad::ErrorStatus setSource(const ZkDbObjectId& id, int16_t index) override;
    // Moves the point to its source's projection through the solver, so that what is held to
    // it follows. A point that has no node in a solver is set there directly.
    void updateFromSource() override;

#define TEV_OPS_FILE "zelcor45/objects/point2d.ops"
#include "tevbase/opsimp.inc"

private:
    ZkGePoint2d point_;
};

class TevbDbColPoint2d
    : public TevDbShell<TevbDbColPoint2d, TevbDbColGeometry, TevbImpColPoint2d, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColPoint2d);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/point2d.ops"
#include "tevbase/opsdb.inc"
};

// A stored segment (the carrier the solver sees) and the two point objects at its ends, solver
// geometry type 1. The visible segment is resolved from the points' current positions.
class TevbImpColLine2d : public TevImpShell<TevbImpColLine2d, TevbImpColGeometry> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColLine2d);

public:
    TevbImpColLine2d() : TevImpShell(1) {}

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColLine2d);

    using TevbImpColGeometry::transformBy;
    Zkad::ErrorStatus transformBy(const ZkGeMatrix2d& m) override;
    ZkGeCurve2d* curve2d() const override;
    Zkad::ErrorStatus getEndPoints(ZkGePoint2d& first, ZkGePoint2d& second) const override;
    ZkGePoint2d closestPointTo(const ZkGePoint2d& p) const override;
    void addToSolver(DCM_dimension_system* system) override;

    // The straight edge `index` of a solid modifier's silhouette seen along this line's plane,
    // in the plane's coordinates: 16 for a null source, 15 when the silhouette has no straight
    // edge, 24 for an index outside them, else the status of the plane or the silhouette.
    Zkad::ErrorStatus projectSource(const ZkDbObjectId& sourceId, int16_t index,
                                    ZkGeLineSeg2d& projected) const;
    // Takes the projected edge as the line, with end points moved onto its ends or made there
    // (new points join the line's plane); the line becomes projected and fixed. Nothing (0) for
    // the source it has already; the projection's status, with nothing changed, when it fails;
    // else the status of the end point's open or append.
    Zkad::ErrorStatus setSource(const ZkDbObjectId& id, int16_t index) override;
    // Moves the end points onto the ends of the source's projection through the solver.
    void updateFromSource() override;

#define TEV_OPS_FILE "zelcor45/objects/line2d.ops"
#include "tevbase/opsimp.inc"

private:
    // The positions of the end point objects that open; false for one that does not.
    void endPositions(bool& hasStart, ZkGePoint2d& start, bool& hasEnd, ZkGePoint2d& end) const;

    ZkGeLineSeg2d segment_;
    ZkDbObjectId startPointId_;
    ZkDbObjectId endPointId_;
    bool leader_ = false;
};

class TevbDbColLine2d
    : public TevDbShell<TevbDbColLine2d, TevbDbColGeometry, TevbImpColLine2d, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColLine2d);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/line2d.ops"
#include "tevbase/opsdb.inc"
};
