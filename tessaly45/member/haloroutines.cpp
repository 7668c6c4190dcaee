// The frame's routines the members' graphics caches call, and their defaults.

#include "tessaly45/member/haloroutines.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/geometry/haloedlines.h"

namespace {

// Leaves the list untouched; tevbRecordDependentPaths ignores the status and so records the
// member's own path alone.
Zkad::ErrorStatus noNeighbours(std::vector<TevObjectPath>&, const ZkDbObjectId&,
                               const ZkGeVector3d&, const ZkGeMatrix3d&) {
    return Zkad::eInvalidInput;
}

// The failure status makes tevbHaloAgainstNearerNeighbours skip computeHalos.
Zkad::ErrorStatus noHalos(TevbHaloedLines&, const ZkDbObjectId&, const ZkGeVector3d&,
                          const ZkGeMatrix3d&) {
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus noTouch(const std::vector<TevObjectPath>&, const ZkGeVector3d&) {
    return Zkad::eOk;
}

Zkad::ErrorStatus noPendingPaths(const std::vector<TevObjectPath>&) {
    return Zkad::eInvalidInput;
}

void noPendingObject(const TevObjectPath&) {}

// False makes tevbRecountBlockReferencePaths keep the count it was given.
bool noPaths(const ZkDbObjectId&, std::vector<TevObjectPath>&) {
    return false;
}

// Filled by position: the order must follow the members of TevbMemberHaloRoutines.
constexpr TevbMemberHaloRoutines kDefaultRoutines{&noNeighbours,   &noHalos,         &noTouch,
                                                  &noPendingPaths, &noPendingObject, &noPaths};

// A function-local static is set up on first use, so routines can be installed even during another
// file's static initialization.
TevbMemberHaloRoutines& installedRoutines() {
    static TevbMemberHaloRoutines routines = kDefaultRoutines;
    return routines;
}

} // namespace

const TevbMemberHaloRoutines& tevbMemberHaloRoutines() {
    return installedRoutines();
}

// Starts again from the defaults, so a second install does not build on the first: a routine set
// earlier and null now falls back to its default. The pointers are copied, so the caller's struct
// need not outlive the call.
void tevbSetMemberHaloRoutines(const TevbMemberHaloRoutines* routines) {
    TevbMemberHaloRoutines& r = installedRoutines();
    r = kDefaultRoutines;
    if (!routines) return;
    if (routines->findNeighbours) r.findNeighbours = routines->findNeighbours;
    if (routines->haloAgainstNeighbours) r.haloAgainstNeighbours = routines->haloAgainstNeighbours;
    if (routines->touchXrefBlockReferences)
        r.touchXrefBlockReferences = routines->touchXrefBlockReferences;
    if (routines->addPendingPaths) r.addPendingPaths = routines->addPendingPaths;
    if (routines->addPendingObject) r.addPendingObject = routines->addPendingObject;
    if (routines->blockReferencePaths) r.blockReferencePaths = routines->blockReferencePaths;
}

// With count 3, one path found sets 1 and returns true, while four found set 4 and return false.
// With count 1, one path found returns false, as nothing changed. A failed or empty answer leaves
// count alone.
bool tevbRecountBlockReferencePaths(const ZkDbObjectId& id, const ZkGeMatrix3d& xform,
                                    int32_t& count) {
    if (count <= 0 || xform.isEqualTo(ZkGeMatrix3d::kIdentity)) return false;
    std::vector<TevObjectPath> paths;
    if (!tevbMemberHaloRoutines().blockReferencePaths(id, paths) || paths.empty()) return false;
    const auto found = static_cast<int32_t>(paths.size());
    const bool changedToOne = found == 1 && count != 1;
    count = found;
    return changedToOne;
}

// Two neighbours found give a kept list of three, own last, so the list is never empty. It
// replaces any list already under key without handing that one on. The returned reference holds
// until the entry is erased from the map.
std::vector<TevObjectPath>& tevbRecordDependentPaths(TevbDependentPaths& map,
                                                     const TevObjectPath& key,
                                                     const ZkDbObjectId& id,
                                                     const ZkGeVector3d& view,
                                                     const ZkGeMatrix3d& xform,
                                                     const TevObjectPath& own) {
    const TevbMemberHaloRoutines& routines = tevbMemberHaloRoutines();
    std::vector<TevObjectPath> neighbours;
    routines.findNeighbours(neighbours, id, view, xform);
    neighbours.push_back(own);
    // Must come before the move into the map, which empties the local list.
    routines.addPendingPaths(neighbours);
    std::vector<TevObjectPath>& kept = map[key];
    kept = std::move(neighbours);
    return kept;
}

void tevbReleaseDependentPaths(TevbDependentPaths& map, const TevObjectPath& key) {
    auto it = map.find(key);
    if (it == map.end()) return;
    // The paths are moved out and the entry erased before the routine is called, so the map no
    // longer holds the key while it runs.
    std::vector<TevObjectPath> paths = std::move(it->second);
    map.erase(it);
    if (!paths.empty()) tevbMemberHaloRoutines().addPendingPaths(paths);
}

// The body cache is tested first, so while it is on the opening of a drawing makes no difference
// here. Only the touch uses view.
void tevbPushDependentPaths(const std::vector<TevObjectPath>& paths, const ZkGeVector3d& view) {
    if (paths.empty()) return;
    if (tevbBodyCacheEnabled())
        tevbMemberHaloRoutines().addPendingPaths(paths);
    else if (tevbServiceMode(&TevbServiceState::openingDrawing))
        tevbMemberHaloRoutines().touchXrefBlockReferences(paths, view);
}

// Works on a copy and keeps the recorded entry; when no neighbour has containers, the empty list
// ends the push.
void tevbPushNestedDependentPaths(const TevbDependentPaths& map) {
    auto it = map.find(TevObjectPath());
    if (it == map.end()) return;
    std::vector<TevObjectPath> nested;
    for (const TevObjectPath& p : it->second)
        if (p.hasContainers()) nested.push_back(p);
    tevbPushDependentPaths(nested, ZkGeVector3d::kZAxis);
}

void tevbHaloAgainstNearerNeighbours(TevbHaloedLines& lines, TevDrawContext* context,
                                     const ZkDbObjectId& id, const ZkGeVector3d& view,
                                     const ZkGeMatrix3d& xform, int32_t pathCount) {
    // All four conditions must hold to skip the pass: with the body cache on and neither mode set,
    // pathCount 1 returns here, while pathCount 2 goes on to the halos.
    if (tevbBodyCacheEnabled() && !tevbServiceMode(&TevbServiceState::drawModeOverride) &&
        pathCount <= 1 && !tevbServiceMode(&TevbServiceState::haloedCacheMode))
        return;
    lines.setTransientContext(context);
    if (tevbMemberHaloRoutines().haloAgainstNeighbours(lines, id, view, xform) == Zkad::eOk)
        lines.computeHalos();
    // Cleared whether or not halos were made, so the lines do not keep a pointer to a context that
    // belongs to the caller.
    lines.setTransientContext(nullptr);
}
