// The frame's routines the members' graphics caches call, and their defaults.

#include "tessaly45/member/haloroutines.h"

namespace {

Zkad::ErrorStatus noNeighbours(std::vector<TevObjectPath>&, const ZkDbObjectId&,
                               const ZkGeVector3d&, const ZkGeMatrix3d&) {
    return Zkad::eInvalidInput;
}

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

bool noPaths(const ZkDbObjectId&, std::vector<TevObjectPath>&) {
    return false;
}

constexpr TevbMemberHaloRoutines kDefaultRoutines{&noNeighbours,   &noHalos,         &noTouch,
                                                  &noPendingPaths, &noPendingObject, &noPaths};

TevbMemberHaloRoutines& installedRoutines() {
    static TevbMemberHaloRoutines routines = kDefaultRoutines;
    return routines;
}

} // namespace

const TevbMemberHaloRoutines& tevbMemberHaloRoutines() {
    return installedRoutines();
}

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
