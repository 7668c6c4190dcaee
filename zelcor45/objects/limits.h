#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/colobject.h"
#include "zelcor45/solving/solvernodes.h"
#include "zk/ge/vector.h"

#include <cstdint>

struct DCM_dimension_system;

// The base of constraints and dimensions: one dimension node of the solver in the system of
// the work plane the object belongs to, of the kit's dimension type the class gives. The node
// is kept in the module's node registry under the object's id, never filed.
class TevbImpColWorkPlaneLimit : public TevImpShell<TevbImpColWorkPlaneLimit, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColWorkPlaneLimit);

public:
    TevbImpColWorkPlaneLimit() = default;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The work plane, then what the object base adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColWorkPlaneLimit);

#define TEV_OPS_FILE "zelcor45/objects/limit.ops"
#include "tevbase/opsimp.inc"

protected:
    explicit TevbImpColWorkPlaneLimit(int32_t type) : dimensionType_(type) {}
    // The kit's node of this object between the given geometries' nodes, recorded; nothing
    // when any geometry has no node (or does not open as the class).
    void addDimensionNode(DCM_dimension_system* system, const std::vector<ZkDbObjectId>& geometries,
                          const ZkDbObjectId& lineOnly = ZkDbObjectId());

private:
    int32_t dimensionType_ = -1;
    ZkDbObjectId workPlaneId_;
};

class TevbDbColWorkPlaneLimit
    : public TevDbShell<TevbDbColWorkPlaneLimit, TevbDbColObject, TevbImpColWorkPlaneLimit, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColWorkPlaneLimit);

public:
    using TevDbShell::TevDbShell;
    // On erase: out of the work plane's children and its node out of the solver.
    Zkad::ErrorStatus subErase(bool erasing) override;

#define TEV_OPS_FILE "zelcor45/objects/limit.ops"
#include "tevbase/opsdb.inc"
};

// The base of the geometric constraints: a filing level of its own; propagation leaves
// constraints alone.
class TevbImpColConstraint : public TevImpShell<TevbImpColConstraint, TevbImpColWorkPlaneLimit> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConstraint);

public:
    TevbImpColConstraint() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;

protected:
    explicit TevbImpColConstraint(int32_t type) : TevImpShell(type) {}
};

class TevbDbColConstraint
    : public TevDbShell<TevbDbColConstraint, TevbDbColWorkPlaneLimit, TevbImpColConstraint, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConstraint);

public:
    using TevDbShell::TevDbShell;
    void dependencyChanged() override {}
};

// The body of a constraint that holds nothing but the ids of the N geometries it joins (filed as
// N hard pointers after the version word, in their order): Type is the solver's dimension type.
// With LastIsLine the last geometry is an axis that gives the constraint its node only when it
// opens as a line. Each class over it names its geometries by the rows of its operation table
// (geometry1 ..., axis), each answered from its place here.
template <class Self, int32_t Type, int N, bool LastIsLine = false>
class TevbImpColConGeometriesOf : public TevImpShell<Self, TevbImpColConstraint> {
public:
    TevbImpColConGeometriesOf() : TevImpShell<Self, TevbImpColConstraint>(Type) {}
    // 3 for an object of another class; the ids otherwise.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The ids that are set, in their order, then what the work-plane limit adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    static Zkad::ErrorStatus walkDwgIn(Self& self, TevDwgReader& io);
    static Zkad::ErrorStatus walkDwgOut(const Self& self, TevDwgWriter& io);

protected:
    // The id at place 0 ... N - 1, and its setter: on a change marked modified, told, stored.
    ZkDbObjectId geometryAt(int place) const { return geometries_[place]; }
    Zkad::ErrorStatus setGeometryAt(int place, const ZkDbObjectId& id);

private:
    template <class Body, class Io> static Zkad::ErrorStatus walkDwg(Body& self, Io& io);

    ZkDbObjectId geometries_[N];
};

// The pair constraints' body: each pair constraint is a class of its own over it (its runtime
// class, class-list row and filing level), one row of TEVB_CON_PAIR_CLASSES below.
template <class Self, int32_t Type>
class TevbImpColConPairOf : public TevbImpColConGeometriesOf<Self, Type, 2> {
public:
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsimp.inc"
};

template <class Self, class Imp>
class TevbDbColConPairOf : public TevDbShell<Self, TevbDbColConstraint, Imp, 33> {
    using Shell = TevDbShell<Self, TevbDbColConstraint, Imp, 33>;

public:
    using Shell::Shell;
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#define TEV_OPS_IMP Imp
#include "tevbase/opsinline.inc"
};

// The pair constraints: the class name after "TevbImpCol" and "TevbDbCol", the solver's
// dimension type.
#define TEVB_CON_PAIR_CLASSES(X)                                                                   \
    X(ConConcentric, 2)    /* two circles or ellipses about one centre */                          \
    X(ConParallel, 4)      /* two parallel lines */                                                \
    X(ConPerpendicular, 5) /* two perpendicular lines */                                           \
    X(ConEqualRadius, 12)  /* two circles of one radius */                                         \
    X(ConNormal, 18)       /* a line normal to a curve */

#define TEVB_DECLARE_CON_PAIR(NAME, TYPE)                                                          \
    class TevbImpCol##NAME : public TevbImpColConPairOf<TevbImpCol##NAME, TYPE> {                  \
        TEV_RX_DECLARE_MEMBERS(TevbImpCol##NAME);                                                  \
    };                                                                                             \
    class TevbDbCol##NAME : public TevbDbColConPairOf<TevbDbCol##NAME, TevbImpCol##NAME> {         \
        TEV_RX_DECLARE_MEMBERS(TevbDbCol##NAME);                                                   \
                                                                                                   \
    public:                                                                                        \
        using TevbDbColConPairOf::TevbDbColConPairOf;                                              \
    };
TEVB_CON_PAIR_CLASSES(TEVB_DECLARE_CON_PAIR)
#undef TEVB_DECLARE_CON_PAIR

// Two geometries that meet, optionally near two help points: a pair constraint whose help
// points are neither filed nor copied.
class TevbImpColConCoincident : public TevbImpColConPairOf<TevbImpColConCoincident, 6> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConCoincident);

public:
#define TEV_OPS_FILE "zelcor45/objects/conhelp.ops"
#include "tevbase/opsimp.inc"

private:
    bool useHelpPoints_ = false;
    ZkGePoint2d helpPoint1_;
    ZkGePoint2d helpPoint2_;
};

class TevbDbColConCoincident
    : public TevbDbColConPairOf<TevbDbColConCoincident, TevbImpColConCoincident> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConCoincident);

public:
    using TevbDbColConPairOf::TevbDbColConPairOf;
#define TEV_OPS_FILE "zelcor45/objects/conhelp.ops"
#include "tevbase/opsdb.inc"
};

// A point at the middle of two others (the solver says which).
class TevbImpColConMidpoint : public TevbImpColConGeometriesOf<TevbImpColConMidpoint, 14, 3> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConMidpoint);

public:
#define TEV_OPS_FILE "zelcor45/objects/conmidpoint.ops"
#include "tevbase/opsimp.inc"
};

class TevbDbColConMidpoint
    : public TevDbShell<TevbDbColConMidpoint, TevbDbColConstraint, TevbImpColConMidpoint, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConMidpoint);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/conmidpoint.ops"
#include "tevbase/opsdb.inc"
};

// Two equal distances between two pairs of geometries.
class TevbImpColConEqualDistance
    : public TevbImpColConGeometriesOf<TevbImpColConEqualDistance, 13, 4> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConEqualDistance);

public:
#define TEV_OPS_FILE "zelcor45/objects/conequaldistance.ops"
#include "tevbase/opsimp.inc"
};

class TevbDbColConEqualDistance : public TevDbShell<TevbDbColConEqualDistance, TevbDbColConstraint,
                                                    TevbImpColConEqualDistance, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConEqualDistance);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/conequaldistance.ops"
#include "tevbase/opsdb.inc"
};

// Two geometries mirror images of each other in an axis line.
class TevbImpColConSymmetric
    : public TevbImpColConGeometriesOf<TevbImpColConSymmetric, 9, 3, true> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConSymmetric);

public:
#define TEV_OPS_FILE "zelcor45/objects/consymmetric.ops"
#include "tevbase/opsimp.inc"
};

class TevbDbColConSymmetric
    : public TevDbShell<TevbDbColConSymmetric, TevbDbColConstraint, TevbImpColConSymmetric, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConSymmetric);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/consymmetric.ops"
#include "tevbase/opsdb.inc"
};

// Two curves that touch, optionally near two help points (filed with it).
class TevbImpColConTangent : public TevImpShell<TevbImpColConTangent, TevbImpColConstraint> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConTangent);

public:
    TevbImpColConTangent() : TevImpShell(7) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    TEV_DECLARE_DWG_WALK(TevbImpColConTangent);

#define TEV_OPS_FILE "zelcor45/objects/contangent.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId geometry1_;
    ZkDbObjectId geometry2_;
    bool useHelpPoints_ = false;
    ZkGePoint2d helpPoint1_;
    ZkGePoint2d helpPoint2_;
};

class TevbDbColConTangent
    : public TevDbShell<TevbDbColConTangent, TevbDbColConstraint, TevbImpColConTangent, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConTangent);

public:
    using TevDbShell::TevDbShell;
    // Unlike the other constraints, a tangent hears its geometries' changes as any entity does.
    void dependencyChanged() override { TevDbGeo::dependencyChanged(); }
#define TEV_OPS_FILE "zelcor45/objects/contangent.ops"
#include "tevbase/opsdb.inc"
};

// The base of the driving dimensions: the value (never 0), where it is placed and the named
// parameter that drives it.
class TevbImpColDimension : public TevImpShell<TevbImpColDimension, TevbImpColWorkPlaneLimit> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimension);

public:
    TevbImpColDimension() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColDimension);

#define TEV_OPS_FILE "zelcor45/objects/dimension.ops"
#include "tevbase/opsimp.inc"

protected:
    explicit TevbImpColDimension(int32_t type) : TevImpShell(type) {}

private:
    double value_ = -1.0;
    ZkGePoint2d placementPoint_;
    ZkDbObjectId parameterId_;
};

class TevbDbColDimension
    : public TevDbShell<TevbDbColDimension, TevbDbColWorkPlaneLimit, TevbImpColDimension, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColDimension);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/dimension.ops"
#include "tevbase/opsdb.inc"
};

// The distance between two geometries: plain, along a fixed direction, or along or across a
// line; optionally measured near two help points.
class TevbImpColDimDistance : public TevImpShell<TevbImpColDimDistance, TevbImpColDimension> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimDistance);

public:
    TevbImpColDimDistance() : TevImpShell(0) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    TEV_DECLARE_DWG_WALK(TevbImpColDimDistance);

#define TEV_OPS_FILE "zelcor45/objects/dimdistance.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId geometry1_;
    ZkDbObjectId geometry2_;
    ZkDbObjectId directionLineId_;
    int32_t directionKind_ = 0;
    ZkGeVector2d direction_{1.0, 0.0};
    bool useHelpPoints_ = false;
    ZkGePoint2d helpPoint1_;
    ZkGePoint2d helpPoint2_;
};

class TevbDbColDimDistance
    : public TevDbShell<TevbDbColDimDistance, TevbDbColDimension, TevbImpColDimDistance, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColDimDistance);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/dimdistance.ops"
#include "tevbase/opsdb.inc"
};

// The angle between two lines; where it is placed decides which of the four angles it means.
class TevbImpColDimAngle : public TevImpShell<TevbImpColDimAngle, TevbImpColDimension> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimAngle);

public:
    TevbImpColDimAngle() : TevImpShell(1) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    // For the solver: a half turn added on the far side, negated against the sweep.
    double value(bool forSolver) const override;
    // Snaps the point onto the bisector of the angle it lies in and takes the side and sweep
    // from it: 3 when the lines share no end, a line's open status when it does not open.
    Zkad::ErrorStatus setPlacementPoint(const ZkGePoint2d& p) override;
    int32_t sideFlag() const { return sideFlag_; }
    int32_t sweepFlag() const { return sweepFlag_; }
    TEV_DECLARE_DWG_WALK(TevbImpColDimAngle);

#define TEV_OPS_FILE "zelcor45/objects/dimangle.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId line1Id_;
    ZkDbObjectId line2Id_;
    int32_t sideFlag_ = 0;
    int32_t sweepFlag_ = 1;
};

class TevbDbColDimAngle
    : public TevDbShell<TevbDbColDimAngle, TevbDbColDimension, TevbImpColDimAngle, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColDimAngle);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/dimangle.ops"
#include "tevbase/opsdb.inc"
};

// The perpendicular (y, -x) of a 2D vector.
inline ZkGeVector2d tevbPerpendicular2d(const ZkGeVector2d& v) {
    return ZkGeVector2d(v.y, -v.x);
}
