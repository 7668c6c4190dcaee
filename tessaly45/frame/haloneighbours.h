#pragma once

#include "tessaly45/geometry/haloedlines.h"
#include "tevbase/objectpath.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"

#include <cstdint>
#include <vector>

class ZkDbDatabase;
class ZkGeBoundBlock3d;

// The neighbours of a member in a view: the members whose view boxes (prisms over their
// projected rectangles, reaching along the view) overlap its own, found through the drawing's
// member indexes; halos against their outlines; and the resets that make neighbours halo again.

// The view box of a member seen along v, placed by xform. 0; 46 for an object that is no
// building-services member; 173 when its layer is not displayed; the open status otherwise.
// With shrink set the box is narrowed by 1e-6 on every side, so that boxes that only touch do not
// meet.
Zkad::ErrorStatus tevbProjectedViewBox(const ZkDbObjectId& id, const ZkGeVector3d& v,
                                       ZkGeMatrix3d xform, ZkGeBoundBlock3d& box, ZkDbDatabase*& db,
                                       uint8_t& planCache, uint8_t shrink);

// The paths of the members whose view boxes meet the member's own, the member itself (found
// through its own path when it sits in block references) left out, as the member indexes of the
// drawing that shows the member hold them (whichever drawing is working). 0 when one was found,
// else 3 (or the box status of the member).
Zkad::ErrorStatus tevbFindHaloNeighbours(std::vector<TevObjectPath>& paths, const ZkDbObjectId& id,
                                         const ZkGeVector3d& v, ZkGeMatrix3d xform);
struct TevbHaloNeighbourQuery {
    std::vector<TevObjectPath>* paths = nullptr;
    ZkDbObjectId id;
    ZkGeVector3d view = ZkGeVector3d::kZAxis;
    ZkGeMatrix3d xform;
};
Zkad::ErrorStatus tevbFindHaloNeighboursPacked(const TevbHaloNeighbourQuery& query);

// The outline lines of the neighbours into N and their pieces into R. 0 when R holds records,
// else 3.
Zkad::ErrorStatus tevbCollectNeighbourLines(TevbHaloedLines& n, TevbHaloedLineDataList& records,
                                            const std::vector<TevObjectPath>& paths,
                                            const ZkGeVector3d& v);

// Splits the member's lines where nearer neighbour lines cross them and marks the lines behind
// a nearer outline hidden. 0, or the status of the neighbour search or collection (S is then
// unchanged).
Zkad::ErrorStatus tevbHaloAgainstNeighbours(TevbHaloedLines& s, const ZkDbObjectId& id,
                                            const ZkGeVector3d& v, ZkGeMatrix3d xform);

// Resets the plan caches of the members on the paths for the view, and marks the block
// references that show an external-reference member (in the drawing that loads it) modified. 0.
Zkad::ErrorStatus tevbTouchXrefBlockReferences(const std::vector<TevObjectPath>& paths,
                                               const ZkGeVector3d& v);

// The current view's direction; the world z axis without one.
ZkGeVector3d tevbViewDirection();

// Ends the services' pending-update mode for the working drawing and processes its pending
// updates; called when a drawing becomes the working drawing.
void tevbFinishPendingUpdates();

// Installs the frame's answers to the runs' graphics caches (neighbours, halos, the services'
// pending updates, the block-reference paths of a member); the library load calls it.
void tevbInstallRunHaloRoutines();
