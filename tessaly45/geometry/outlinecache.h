#pragma once

// View-dependent outlines of equal bodies. Members built from one definition at one size have
// congruent bodies, so the outline one of them shows along a view is the outline of any other
// seen along the same direction in its own frame. The cache keeps such outlines in the body's
// own frame (the view plane of the view turned into it), keyed by the definition, its style, the
// body kind, and the view direction in the body's frame and in the world; each member maps the
// kept curves into its own world view plane. The drawing's change records drop them: a
// definition or style modified or erased takes its entries with it, and a drawing's entries go
// when it is destroyed.
//
// The same cache keeps the haloed lines of equal members (their two-line graphics seen straight
// down or along another view): the lines one member showed, with its placement; a member of the
// same key gets them moved rigidly from that placement onto its own.

#include "zk/ge/curve2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class TevbHaloedLines;
class ZkDbDatabase;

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

    friend bool operator<(const TevbOutlineKey& a, const TevbOutlineKey& b);
};

// The key of an outline seen along view (world) for a body placed by placement (its frame to
// the world); false when placement is not a rigid motion (scaled or mirrored bodies are not
// congruent in the sense the cache needs) or view has no direction.
bool tevbOutlineKeyFor(TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                       const ZkGeVector3d& view);

// The kept outline for key, mapped into the world view plane of view for a body placed by
// placement; false when none is kept.
bool tevbFindOutline(const TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                     const ZkGeVector3d& view, std::vector<std::unique_ptr<ZkGeCurve2d>>& out);
// Keeps curves (in the world view plane of view, of a body placed by placement) for key.
void tevbKeepOutline(const TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                     const ZkGeVector3d& view,
                     const std::vector<std::unique_ptr<ZkGeCurve2d>>& curves);
// How many outlines are kept (all drawings).
std::size_t tevbKeptOutlineCount();

// The kept haloed lines for key, moved from the placement of the member that showed them onto
// placement (a rigid motion that keeps the view: equal keys see the body from the same side);
// false when none are kept. out receives the lines, depths, reference points, view and flags.
bool tevbFindOutlineLines(const TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                          TevbHaloedLines& out);
// Keeps a copy of lines (seen along the view of the key) of a member placed by placement.
void tevbKeepOutlineLines(const TevbOutlineKey& key, const ZkGeMatrix3d& placement,
                          const TevbHaloedLines& lines);
// How many sets of haloed lines are kept (all drawings).
std::size_t tevbKeptOutlineLinesCount();
