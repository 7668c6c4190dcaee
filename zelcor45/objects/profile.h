#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/colobject.h"
#include "zk/ge/matrix2d.h"

#include <memory>
#include <vector>

class TevProfile;
class ZkGeCurve2d;

// A set of sketch geometries of one work plane that the solid modifiers use as a cross-section.
// It keeps only the ids of its geometries (lines and circular arcs, with the point objects they
// depend on) and builds its outline from their current curves each time it is asked.
class TevbImpColProfile : public TevImpShell<TevbImpColProfile, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColProfile);

public:
    // Standard shapes `shapeKind` recognises.
    enum ShapeKind { kNone = -1, kRectangle = 0, kRound = 1, kOval = 2 };

    TevbImpColProfile() = default;
    ~TevbImpColProfile() override;

    // 3 for another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The work plane, then every geometry; the drawing's dependency store is not asked.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColProfile);

    bool hasGeometry(const ZkDbObjectId& id) const;

#define TEV_OPS_FILE "zelcor45/objects/profile.ops"
#include "tevbase/opsimp.inc"

private:
    // The curves of the lines and circular arcs, in list order (null entries left out).
    std::vector<std::unique_ptr<ZkGeCurve2d>> outlineCurves() const;

    ZkDbObjectId workPlaneId_;
    std::vector<ZkDbObjectId> geometryIds_;
};

class TevbDbColProfile
    : public TevDbShell<TevbDbColProfile, TevbDbColObject, TevbImpColProfile, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColProfile);

public:
    using TevDbShell::TevDbShell;
    // A profile is not recomputed by the graph: its users rebuild from it on demand.
    void dependencyChanged() override {}

#define TEV_OPS_FILE "zelcor45/objects/profile.ops"
#include "tevbase/opsdb.inc"
};

// Orders curves end to end (ends meeting within 0.001), reversing those that run the other way:
// each curve of the result touches the one before it, all in one running direction. Curves no
// chain reaches are dropped.
void tevbChainCurves(std::vector<std::unique_ptr<ZkGeCurve2d>>& curves);
// Whether two curves join as in a standard shape (within 0.001): perpendicular lines, a line
// along an arc's tangent where they meet, two halves of one circle.
bool tevbIsShapeJoin(const ZkGeCurve2d* c1, const ZkGeCurve2d* c2);

// The profile's membership, for the interface modules: each opens the profile for write (its
// open status on failure) and answers the close status. 0 at once for an empty list.
Zkad::ErrorStatus tevbAddToProfile(const std::vector<ZkDbObjectId>& ids,
                                   const ZkDbObjectId& profileId);
void tevbAddOneToProfile(const ZkDbObjectId& id, const ZkDbObjectId& profileId);
Zkad::ErrorStatus tevbRemoveFromProfile(const std::vector<ZkDbObjectId>& ids,
                                        const ZkDbObjectId& profileId);
// The dimensions of the profile's work plane that depend on any geometry connected to the
// profile. 16 for a null id, 15 without a drawing or its graph manager, the profile's open
// status when it does not open; else the status of the last open.
Zkad::ErrorStatus tevbProfileDimensions(const ZkDbObjectId& profileId,
                                        std::vector<ZkDbObjectId>& ids);
