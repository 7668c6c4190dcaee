#pragma once

#include "tessaly45/member/haloroutines.h"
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

// What the run's caches ask of the frame: the members' halo routines (member/haloroutines.h).
using TevbRunHaloRoutines = TevbMemberHaloRoutines;
inline const TevbRunHaloRoutines& tevbRunHaloRoutines() {
    return tevbMemberHaloRoutines();
}
inline void tevbSetRunHaloRoutines(const TevbRunHaloRoutines* routines) {
    tevbSetMemberHaloRoutines(routines);
}

// Defines DB::NAME, one of a member entity's haloed-line drawings, forwarded to its
// implementation's IMPNAME: drawn graphics, so a member open for read draws them (filling the
// implementation's caches).
#define TEVB_HALOED_DRAW_FORWARD(DB, IMP, NAME, IMPNAME)                                           \
    Zkad::ErrorStatus DB::NAME(TevDrawContext* context, bool flag) {                               \
        auto* imp = const_cast<IMP*>(getImpForRead());                                             \
        if (!imp) return Zkad::eWasNotOpen;                                                        \
        return imp->IMPNAME(context, flag);                                                        \
    }
