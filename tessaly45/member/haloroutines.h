#pragma once

#include "tevbase/objectpath.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <vector>

class TevbHaloedLines;

// What the members' graphics caches (runs, parts) ask of the frame: the neighbours of a member
// in a view, their halos, the services' pending updates and the block-reference paths under
// which a member is seen. The families cannot reach the frame; the frame installs these when the
// library loads. The defaults are those of a module without services: no neighbours (3),
// nothing pending, no paths known.
struct TevbMemberHaloRoutines {
    // The paths of the members whose view boxes meet the member's own seen along view, placed
    // by xform. 0 when one was found.
    Zkad::ErrorStatus (*findNeighbours)(std::vector<TevObjectPath>& paths, const ZkDbObjectId& id,
                                        const ZkGeVector3d& view, const ZkGeMatrix3d& xform);
    // Splits the member's lines where nearer neighbour lines cross them and hides the lines
    // behind a nearer outline.
    Zkad::ErrorStatus (*haloAgainstNeighbours)(TevbHaloedLines& lines, const ZkDbObjectId& id,
                                               const ZkGeVector3d& view, const ZkGeMatrix3d& xform);
    // Resets the plan caches of the members on the paths and regenerates the block references
    // that show them from an external reference.
    Zkad::ErrorStatus (*touchXrefBlockReferences)(const std::vector<TevObjectPath>& paths,
                                                  const ZkGeVector3d& view);
    // The services' pending updates of the current drawing: paths whose plan caches are reset,
    // objects whose plan caches are updated.
    Zkad::ErrorStatus (*addPendingPaths)(const std::vector<TevObjectPath>& paths);
    void (*addPendingObject)(const TevObjectPath& path);
    // The block-reference paths under which the member is seen in the current drawing's member
    // indexes; false when the drawing keeps no indexes.
    bool (*blockReferencePaths)(const ZkDbObjectId& id, std::vector<TevObjectPath>& paths);
};

// The routines in force: the installed ones, or the defaults.
const TevbMemberHaloRoutines& tevbMemberHaloRoutines();
// Installs routines (not owned; a null member keeps that default). Null restores the defaults.
void tevbSetMemberHaloRoutines(const TevbMemberHaloRoutines* routines);
