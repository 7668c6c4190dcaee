#pragma once

// View-dependent outlines of equal bodies. Members built from one definition at one size have
// congruent bodies, so the outline one of them shows along a view is the outline of any other
// seen along the same direction in its own frame. The cache keeps such outlines in the body's
// own frame (the view plane of the view turned into it), keyed by the definition, its style, the
// body kind, and the view direction in the body's frame and in the world; each member carries the
// kept curves (or what it traces on them) into its own world view plane. An entry follows what it
// was made from, by the rule of every kept value (tevbase/cachecell.h): what its making read is
// recorded, and it is served only while all of that stands (a member that takes it then stands on
// that too); a drawing's entries, and those made from what it held, go when it is destroyed.
//
// The same cache keeps the haloed lines of equal members (their two-line graphics seen straight
// down or along another view): the lines one member showed, with its placement; a member of the
// same key gets them moved rigidly from that placement onto its own, and one standing at that
// placement (the member that showed them) gets them as they were made.

#include "zk/ge/curve2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TevbHaloedLines;
class ZkDbDatabase;
class ZkDbObjectId;

struct TevbOutlineKey {
    const ZkDbDatabase* db = nullptr;
    std::uint64_t definition = 0; // handles
    std::uint64_t style = 0;
    // The member's own style and class, and the offset of a shell (insulation, lining), where
    // the kept graphics depend on them (haloed lines).
    std::uint64_t memberStyle = 0;
    const void* memberClass = nullptr;
    double offset = 0.0;
    int bodyKind = 0;
    // The view direction in the body's frame and in the world (whose plan view the outline
    // treats on its own), rounded so that one direction computed through different placements
    // finds one entry.
    std::int64_t view[3] = {0, 0, 0};
    std::int64_t worldView[3] = {0, 0, 0};
    // The placement of the member the value is kept for, where it must be the member's own as
    // made there (haloed lines a neighbour's are tested against: moved from another placement
    // they are right only up to rounding, which decides a halo where two outlines meet); zero
    // where equal members share it.
    double placement[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    friend bool operator<(const TevbOutlineKey& a, const TevbOutlineKey& b);
};

// The key of an outline seen along view (world) for a body placed by placement (its frame to
// the world); false when placement is not a rigid motion (scaled or mirrored bodies are not
// congruent in the sense the cache needs) or view has no direction.
bool tevbOutlineKeyFor(TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                       const ZkGeVector3d& view);
// Keys the value to the placement given: only a member placed there is served it.
void tevbKeyToPlacement(TevbOutlineKey& key, const ZkGeMatrix3d& placement);

// The outline of a body seen along the view of key, in the body's own frame (its view plane of
// the view turned into it), appended to out: the one kept for key where it still stands,
// otherwise the one make appends (false when it fails), kept for key with what make read and
// appended as kept. own is the member that makes it, left out of the record (its own changes end
// its own values). A null key shares nothing: make alone.
bool tevbSharedOutline(const TevbOutlineKey* key, const ZkDbObjectId& own,
                       std::vector<std::unique_ptr<ZkGeCurve2d>>& out,
                       const std::function<bool(std::vector<std::unique_ptr<ZkGeCurve2d>>&)>& make);
// How many outlines are kept that still stand (all drawings); those that do not are dropped.
std::size_t tevbKeptOutlineCount();

// The haloed lines (seen along the view of the key) of a member placed by placement, into out:
// those kept for key where they still stand, moved from the placement of the member that showed
// them onto placement (a rigid motion that keeps the view: equal keys see the body from the same
// side), with their depths, reference points, view and flags, or as made where placement is the
// one they were shown at; otherwise those make gives (false
// when it fails), kept for key as above.
bool tevbSharedOutlineLines(const TevbOutlineKey* key, const ZkDbObjectId& own,
                            const ZkGeMatrix3d& placement, TevbHaloedLines& out,
                            const std::function<bool(TevbHaloedLines&)>& make);
// How many sets of haloed lines are kept that still stand (all drawings), as above.
std::size_t tevbKeptOutlineLinesCount();
