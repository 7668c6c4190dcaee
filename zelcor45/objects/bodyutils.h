#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/curve3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class TevProfile;
class ZelcorAcisBody;
class ZkGeLineSeg3d;
class ZkGeMatrix3d;
class ZkGePlane;

// The edges of a solid modifier's body seen along a plane's normal, in the plane's own
// coordinates (z about 0): straight edges, arc edges and whole-circle edges, each list without
// repeats. The curves belong to the holder.
struct TevbSilhouette {
    std::vector<std::unique_ptr<ZkGeCurve3d>> lines;
    std::vector<std::unique_ptr<ZkGeCurve3d>> arcs;
    std::vector<std::unique_ptr<ZkGeCurve3d>> circles;
};

// Builds the body of the modifier `modifierId` and fills `out` with its silhouette seen along
// the plane's normal, taken into the coordinates of `toWorld` (a work plane's matrix), or of
// the plane's own axes when it is null. 16 for a null id, 15 when the id does not open as a
// modifier or yields no body, else 0.
Zkad::ErrorStatus tevbModifierSilhouette(const ZkDbObjectId& modifierId, const ZkGePlane& plane,
                                         TevbSilhouette& out,
                                         const ZkGeMatrix3d* toWorld = nullptr);

// Moves every curve by the matrix, then moves each curve that repeats an earlier one (ends
// within 0.001) from `curves` to `removed`.
void tevbTransformAndDeduplicate(const ZkGeMatrix3d& matrix,
                                 std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                 std::vector<std::unique_ptr<ZkGeCurve3d>>& removed);

// The body that cuts a straight run's slanted ends: the profile swept along the segment
// reaching far past each end to be cut (ends: 0 the start, 1 the end, 2 both, -1 none), then
// cut back to the plane through that end with its normal. An end is cut only when its normal
// is neither zero nor parallel to the segment and not square to it. A new body owned by the
// caller, or null (no end to cut, missing input, a failed sweep or cut).
std::unique_ptr<ZelcorAcisBody> tevbBuildEndCutBody(const ZkGeLineSeg3d* segment, int32_t ends,
                                                    const TevProfile* profile,
                                                    const ZkGeVector3d& startNormal,
                                                    const ZkGeVector3d& endNormal);

// The face planes of a modifier's bound block that face the way a work plane does: the box's
// corners (one plane for a flat box, six otherwise), then, from the last plane to the first,
// every plane whose normal is not codirectional with the work plane's normal (`codirectional`)
// or not parallel to it (otherwise) is deleted and removed; points and vectors compare within
// 0.001. The planes appended belong to the caller. 16 when either id is null; the status of an
// open, of the corners or of the planes when not 0; else 0.
void tevbModifierPlanes(Zkad::ErrorStatus& status, const ZkDbObjectId& modifierId,
                        const ZkDbObjectId& workPlaneId, std::vector<ZkGePlane*>& planes,
                        bool codirectional);
