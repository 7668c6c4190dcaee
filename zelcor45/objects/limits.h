#pragma once

#include "zelcor45/objects/colobject.h"
#include "zelcor45/solving/solvernodes.h"
#include "zk/ge/vector.h"

#include <cstdint>

struct DCM_dimension_system;

// The base of constraints and dimensions: one dimension node of the solver in the system of
// the work plane the object belongs to, of the kit's dimension type the class gives. The node
// is kept in the module's node registry under the object's id, never filed.
class TevbImpColWorkPlaneLimit : public TevbImpColObject {
    TEV_RX_DECLARE_MEMBERS(TevbImpColWorkPlaneLimit);

public:
    static ZkRxObject* create();
    TevbImpColWorkPlaneLimit() = default;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The work plane, then what the object base adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_FILING();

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
class TevbImpColConstraint : public TevbImpColWorkPlaneLimit {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConstraint);

public:
    static ZkRxObject* create();
    TevbImpColConstraint() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();

protected:
    explicit TevbImpColConstraint(int32_t type) : TevbImpColWorkPlaneLimit(type) {}
};

class TevbDbColConstraint
    : public TevDbShell<TevbDbColConstraint, TevbDbColWorkPlaneLimit, TevbImpColConstraint, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConstraint);

public:
    using TevDbShell::TevDbShell;
    void dependencyChanged() override {}
};

// Two circles or ellipses about one centre.
class TevbImpColConConcentric : public TevbImpColConstraint {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConConcentric);

public:
    static ZkRxObject* create();
    TevbImpColConConcentric() : TevbImpColConstraint(2) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    TEV_DECLARE_FILING();

#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId geometry1_;
    ZkDbObjectId geometry2_;
};

class TevbDbColConConcentric
    : public TevDbShell<TevbDbColConConcentric, TevbDbColConstraint, TevbImpColConConcentric, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConConcentric);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsdb.inc"
};

// Two parallel lines.
class TevbImpColConParallel : public TevbImpColConstraint {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConParallel);

public:
    static ZkRxObject* create();
    TevbImpColConParallel() : TevbImpColConstraint(4) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    TEV_DECLARE_FILING();

#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId geometry1_;
    ZkDbObjectId geometry2_;
};

class TevbDbColConParallel
    : public TevDbShell<TevbDbColConParallel, TevbDbColConstraint, TevbImpColConParallel, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConParallel);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsdb.inc"
};

// Two perpendicular lines.
class TevbImpColConPerpendicular : public TevbImpColConstraint {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConPerpendicular);

public:
    static ZkRxObject* create();
    TevbImpColConPerpendicular() : TevbImpColConstraint(5) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    TEV_DECLARE_FILING();

#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId geometry1_;
    ZkDbObjectId geometry2_;
};

class TevbDbColConPerpendicular : public TevDbShell<TevbDbColConPerpendicular, TevbDbColConstraint,
                                                    TevbImpColConPerpendicular, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConPerpendicular);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsdb.inc"
};

// Two circles of one radius.
class TevbImpColConEqualRadius : public TevbImpColConstraint {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConEqualRadius);

public:
    static ZkRxObject* create();
    TevbImpColConEqualRadius() : TevbImpColConstraint(12) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    TEV_DECLARE_FILING();

#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId geometry1_;
    ZkDbObjectId geometry2_;
};

class TevbDbColConEqualRadius : public TevDbShell<TevbDbColConEqualRadius, TevbDbColConstraint,
                                                  TevbImpColConEqualRadius, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConEqualRadius);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsdb.inc"
};

// A line normal to a curve.
class TevbImpColConNormal : public TevbImpColConstraint {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConNormal);

public:
    static ZkRxObject* create();
    TevbImpColConNormal() : TevbImpColConstraint(18) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    TEV_DECLARE_FILING();

#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId geometry1_;
    ZkDbObjectId geometry2_;
};

class TevbDbColConNormal
    : public TevDbShell<TevbDbColConNormal, TevbDbColConstraint, TevbImpColConNormal, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConNormal);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/conpair.ops"
#include "tevbase/opsdb.inc"
};

// Two geometries that meet, optionally near two help points (which are not filed).
class TevbImpColConCoincident : public TevbImpColConstraint {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConCoincident);

public:
    static ZkRxObject* create();
    TevbImpColConCoincident() : TevbImpColConstraint(6) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    TEV_DECLARE_FILING();

#define TEV_OPS_FILE "zelcor45/objects/conhelp.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId geometry1_;
    ZkDbObjectId geometry2_;
    bool useHelpPoints_ = false;
    ZkGePoint2d helpPoint1_;
    ZkGePoint2d helpPoint2_;
};

class TevbDbColConCoincident
    : public TevDbShell<TevbDbColConCoincident, TevbDbColConstraint, TevbImpColConCoincident, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConCoincident);

public:
    using TevDbShell::TevDbShell;
#define TEV_OPS_FILE "zelcor45/objects/conhelp.ops"
#include "tevbase/opsdb.inc"
};

// The base of the driving dimensions: the value (never 0), where it is placed and the named
// parameter that drives it.
class TevbImpColDimension : public TevbImpColWorkPlaneLimit {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimension);

public:
    static ZkRxObject* create();
    TevbImpColDimension() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_FILING();

#define TEV_OPS_FILE "zelcor45/objects/dimension.ops"
#include "tevbase/opsimp.inc"

protected:
    explicit TevbImpColDimension(int32_t type) : TevbImpColWorkPlaneLimit(type) {}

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
class TevbImpColDimDistance : public TevbImpColDimension {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimDistance);

public:
    static ZkRxObject* create();
    TevbImpColDimDistance() : TevbImpColDimension(0) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void addToSolver(DCM_dimension_system* system) override;
    TEV_DECLARE_FILING();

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
