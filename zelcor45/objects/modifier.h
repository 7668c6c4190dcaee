#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/colobject.h"
#include "zk/db/readrecorder.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class TevProfile;
class ZelcorAcisBody;
class ZkGePlane;

// A straight run ready to sweep: the profile's shape as the run lays it across its axis and the
// axis, both in the frame the run is built in, and the matrix that carries that frame into the
// world. The runs that a cut plane replaces answer it, so that the cut run is laid as the run.
struct TevbRunSection {
    TevbRunSection();
    ~TevbRunSection();
    std::unique_ptr<TevProfile> shape;
    std::unique_ptr<ZkGeLineSeg3d> axis;
    ZkGeMatrix3d toWorld;
};

// The run swept from the section: its shape along its axis, carried into the world. Null when
// the section has no shape or axis, or the sweep fails.
std::unique_ptr<ZelcorAcisBody> tevbSweepRunSection(const TevbRunSection& section);

// The base of the solid modifiers: objects that turn profiles, work planes and other modifiers
// into a solid on request. Every request hands the caller a body of its own. The modifier keeps
// the body of its last build (not filed) with what that build read: each object it opened, at
// the change stamp it had then (profiles, their geometry and work planes, paths, planes, the
// modifiers it acts on, parameters, the drawing setup), and the modifier's own filed data. A
// request gets a copy of the kept body while all of that is unchanged, and builds anew
// otherwise. A build that met a cycle or the nesting bound is not kept: its answer depends on
// how deep it was asked.
class TevbImpColModifier : public TevImpShell<TevbImpColModifier, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModifier);

public:
    TevbImpColModifier();
    ~TevbImpColModifier() override;

    // Builds the body anew; null when none can be built. Each modifier class builds its own;
    // callers ask `body`, which keeps what this builds.
    virtual std::unique_ptr<ZelcorAcisBody> buildBody() const;

    // Shows or hides a modifier this one acts on (the host's visibility values), its
    // subentities included: 46 for an object of another class, else the open's failure or the
    // close's status.
    virtual Zkad::ErrorStatus setChildVisibility(const ZkDbObjectId& id, int visibility);

#define TEV_OPS_FILE "zelcor45/objects/modifier.ops"
#include "tevbase/opsimp.inc"

private:
    // The modifier's own data as filed, for comparing with what a kept body was built from.
    std::vector<uint8_t> filedData() const;

    mutable std::unique_ptr<ZelcorAcisBody> keptBody_; // null also when the build gave none
    mutable ZkDbReadRecorder::Reads keptReads_;
    mutable std::vector<uint8_t> keptData_;
    mutable bool kept_ = false;
    mutable bool building_ = false;
};

// Tells the body build under way that a nesting bound cut it short: what it builds is not kept.
void tevbNoteBodyCutShort();

class TevbDbColModifier
    : public TevDbShell<TevbDbColModifier, TevbDbColObject, TevbImpColModifier, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModifier);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/modifier.ops"
#include "tevbase/opsdb.inc"
};

// A closed profile swept in a straight line from its work plane: by a length along the plane's
// normal (extent mode 0, to the side the direction flag says; 1, symmetric about the profile),
// to an end plane (2), or from a start plane to an end plane (3).
class TevbImpColModExtrusion : public TevImpShell<TevbImpColModExtrusion, TevbImpColModifier> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModExtrusion);

public:
    TevbImpColModExtrusion() = default;

    // 3 for another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The end plane, the start plane, the profile, then what the object base adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    std::unique_ptr<ZelcorAcisBody> buildBody() const override;
    // The run the extrusion sweeps: false without an axis or a profile shape.
    bool runSection(TevbRunSection& out) const;
    std::unique_ptr<ZkGeCurve3d> axisCurve() const override;
    // The corners of the body's box taken along the axis (a box aligned with the extrusion, not
    // with the world): 15 when the body or the axis cannot be built.
    Zkad::ErrorStatus getExtentsPoints(std::vector<ZkGePoint3d>& points) const override;
    // The rotation of the profile about its centre, in radians: the placement's rotation of the
    // geometric pair, answered from the extrusion's own field.
    double rotation() const override;
    TEV_DECLARE_DWG_WALK(TevbImpColModExtrusion);

#define TEV_OPS_FILE "zelcor45/objects/modextrusion.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId profileId_;
    ZkDbObjectId endPlaneId_;
    ZkDbObjectId startPlaneId_;
    double length_ = 1.0;
    double rotation_ = 0.0;
    int32_t extentMode_ = 0;
    bool positiveDirection_ = true;
    bool mirrored_ = false;
};

class TevbDbColModExtrusion
    : public TevDbShell<TevbDbColModExtrusion, TevbDbColModifier, TevbImpColModExtrusion, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModExtrusion);

public:
    using TevDbShell::TevDbShell;
    // The implementation's rotation of the profile (0 when it is not readable).
    double rotation() const override;

#define TEV_OPS_FILE "zelcor45/objects/modextrusion.ops"
#include "tevbase/opsdb.inc"
};

// A work plane's plane and matrix, each when asked for; left as they are (the host's default
// plane and the identity, when the caller starts from those) when the work plane does not open.
void tevbWorkPlaneFrame(const ZkDbObjectId& id, ZkGePlane* plane, ZkGeMatrix3d* matrix);

// Carries a body built in a work plane's own coordinates into the world by the plane's matrix
// (nothing to do for the identity); false when the body cannot be transformed.
bool tevbCarryBody(ZelcorAcisBody& body, const ZkGeMatrix3d& matrix);

// The turn that keeps a centred profile shape upright when it is swept along the unit
// direction n (already turned to face the sketch): a half turn when n runs against the world
// z axis (within the tolerance, the geometry's unless the caller's direction carries more
// rounding, so that an axis anti-parallel up to rounding keeps its turn), a quarter turn when n
// lies on no world axis, none otherwise.
double tevbProfileTurnForAxis(const ZkGeVector3d& n, const ZkGeTol& tol = ZkGeContext::gTol);

// The 2D matrix that lays a shape drawn in a work plane's axes (the plane's matrix, `drawnIn`)
// across a run whose direction where the shape is placed is `tangent`, both in the frame the
// run is built in: the body wrapper places a shape's x and y on its own axes across the
// tangent, and this matrix takes the plane's axes onto them, so that a shape drawn across the
// run lies as it is drawn. A plane tilted against the run is first turned about the line where
// it meets the section by the smallest angle that stands it across; a plane the run lies in
// gives the identity (the wrapper's own axes).
ZkGeMatrix2d tevbLayAcross(const ZkGeMatrix3d& drawnIn, const ZkGeVector3d& tangent);
