#pragma once

// The kernel's exact hidden-line removal called directly, for comparison with the facade.

#include "solidkernel/entity.h"

#include <vector>

namespace hlbench {

// The pieces one hidden-line run reports, by kind.
struct DirectCounts {
    int visible = 0;        // sharp edges, visible pieces
    int hidden = 0;         // sharp edges, hidden pieces
    int outlineVisible = 0; // silhouettes of curved faces, visible pieces
    int outlineHidden = 0;  // silhouettes of curved faces, hidden pieces
    int total() const { return visible + hidden + outlineVisible + outlineHidden; }
};

// A stretch of line in 3d with its visibility, as the facade reported it.
struct Stretch {
    std::vector<ZkGePoint3d> points;
    bool visible = true;
};

// Runs the kernel's algorithm on the body seen along `view` (towards the viewer) and converts
// its result to edges, as a caller of the kernel would.
DirectCounts directHiddenLines(const BODY* body, const ZkGeVector3d& view);

// The pieces of the direct run that no stretch of the same visibility covers (checked at each
// piece's middle, in the view plane).
int uncoveredPieces(const BODY* body, const ZkGeVector3d& view,
                    const std::vector<Stretch>& stretches);

} // namespace hlbench
