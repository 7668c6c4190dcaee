#pragma once

#include "tevbase/objectpath.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <vector>

class TevbHaloedLines;

// The run's cache cells of its view bodies and haloed lines (cells 0 to 19 are its bodies, see
// run/runbody.h). Each cell is keyed by the run's id, the offset of the request (0.0 for a cell
// read from a drawing file) and the cell's code.
//   20-23  facet view bodies: kind 1, kind 0 with offset >= 0, kind 0 with offset < 0, kind 2
//          (codes 5, 6, 7, 13)
//   24-27  solid view bodies of the same four (codes 8, 9, 10, 14)
//   28     nested plan lines of kind 1 and of kind 0 without offset, one cell for both (15)
//   32, 34 nested plan lines of kind 0 with insulation (16), with lining (17)
//   30, 36 nested plan lines of kind 2 (18), of the outline, kind 5 (19)
//   29, 33 plan lines of kind 1 (20), of kind 0 without offset (21)
//   35, 31 plan lines of kind 0 with lining (22), of kind 2 (23)
// Kind 5 is the run's outline (its outline and its path) rather than a body. Plan lines of
// kind 0 with insulation are never cached.
enum : int {
    kTevbRunFirstViewBodyCell = 20,
    kTevbRunFirstHaloedCell = 28,
    kTevbRunLastHaloedCell = 36,
    kTevbRunOutlineKind = 5,
};

// What the run's caches ask of the frame: the neighbours of a member in a view, their halos,
// the services' pending updates and the block-reference paths under which a member is seen.
// The run folder cannot reach the frame; the frame installs these when the library loads. The
// defaults are those of a module without services: no neighbours (3), nothing pending, no
// paths known.
struct TevbRunHaloRoutines {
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
const TevbRunHaloRoutines& tevbRunHaloRoutines();
// Installs routines (not owned; a null member keeps that default). Null restores the defaults.
void tevbSetRunHaloRoutines(const TevbRunHaloRoutines* routines);
