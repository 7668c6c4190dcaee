#pragma once

#include "tevbase/objectpath.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <map>
#include <vector>

class TevbHaloedLines;
class TevDrawContext;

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

// Per block-reference path (the empty path for the member seen directly), the paths of the
// neighbours whose plan graphics took the member into account.
using TevbDependentPaths = std::map<TevObjectPath, std::vector<TevObjectPath>>;

// Recounts the block-reference paths under which the member id is seen, only while count is
// positive and xform places the member (is not the identity): a non-empty answer becomes count.
// True when count changed to 1.
bool tevbRecountBlockReferencePaths(const ZkDbObjectId& id, const ZkGeMatrix3d& xform,
                                    int32_t& count);
// Finds the neighbours of the member id seen along view, placed by xform, appends own, hands
// the list to the services' pending paths and keeps it in map under key. Returns the kept list.
std::vector<TevObjectPath>& tevbRecordDependentPaths(TevbDependentPaths& map,
                                                     const TevObjectPath& key,
                                                     const ZkDbObjectId& id,
                                                     const ZkGeVector3d& view,
                                                     const ZkGeMatrix3d& xform,
                                                     const TevObjectPath& own);
// Takes the entry of key out of map and hands its paths, when there are any, to the services'
// pending paths. Nothing without an entry.
void tevbReleaseDependentPaths(TevbDependentPaths& map, const TevObjectPath& key);
// Hands paths on for their plan graphics to be rebuilt: to the pending paths while the body
// cache is on, else, while a drawing is being opened, to the touch of the external-reference
// block references that show them (seen along view). Nothing for an empty list or otherwise.
void tevbPushDependentPaths(const std::vector<TevObjectPath>& paths, const ZkGeVector3d& view);
// Hands on (as tevbPushDependentPaths does, seen from above) the neighbours recorded for the
// member seen directly that are themselves seen through block references.
void tevbPushNestedDependentPaths(const TevbDependentPaths& map);

// Halos a member's lines against its nearer neighbours (split where nearer lines cross them,
// hidden behind a nearer outline), unless the services keep the halos for cached bodies: the body
// cache is on, no draw-mode override or haloed-cache mode, and the member is seen under at most
// one block-reference path (pathCount). The context is the lines' for the pass.
void tevbHaloAgainstNearerNeighbours(TevbHaloedLines& lines, TevDrawContext* context,
                                     const ZkDbObjectId& id, const ZkGeVector3d& view,
                                     const ZkGeMatrix3d& xform, int32_t pathCount);
