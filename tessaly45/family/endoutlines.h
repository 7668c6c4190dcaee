#pragma once

#include "zk/errorstatus.h"

#include <memory>
#include <vector>

class TevProfile;
class TevbGeCurveSweep;
class ZkDb3dPolyline;
class ZkGeCurve3d;
class ZkGeMatrix3d;
struct ZkGeVector3d;

// Closed polylines on the view plane around the ends of a member's swept segments (a run's
// joined ends, a fitting's connection ends): each end's profile as the segment sweeps it there,
// turned by the end's rotation, laid in the end's plane across the path and projected along the
// view. The single-line views cut their lines back to them, so that a member seen aslant stops
// its line where an end's outline begins. The family decides which ends get an outline, their
// profile and their frame; this holds the outlines and does the sweeping, laying and cutting.
class TevbEndOutlines {
public:
    TevbEndOutlines() = default;
    TevbEndOutlines(const TevbEndOutlines&) = delete;
    TevbEndOutlines& operator=(const TevbEndOutlines&) = delete;
    ~TevbEndOutlines();

    // Adds the outline of the sweep's start (atEnd clear) or end profile built from profile,
    // turned by that end's rotation (none within 1e-8), carried by frame (the end's plane across
    // the path, in the drawing) and projected along view onto the plane through the origin.
    // The failing step's status, and nothing added, when the sweep builds no profile or its
    // edges cannot be read.
    Zkad::ErrorStatus addSweptEnd(const TevbGeCurveSweep& sweep, bool atEnd,
                                  std::unique_ptr<TevProfile> profile, const ZkGeVector3d& view,
                                  const ZkGeMatrix3d& frame);

    bool empty() const { return lines_.empty(); }

    // The curve projected along view and cut back at the outlines; null when the curve cannot
    // be projected or the cut leaves nothing (both ends inside one outline).
    std::unique_ptr<ZkGeCurve3d> cut(const ZkGeCurve3d& curve, const ZkGeVector3d& view) const;

private:
    std::vector<ZkDb3dPolyline*> lines_;
};
