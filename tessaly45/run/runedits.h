#pragma once

#include "zk/db/objectid.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <vector>

class TevbDbSegment;
class ZkRxClass;

// What a run's break keeps of an entity anchored to it while the run is cut: the point by
// which the piece that carries it is chosen, and the anchor's settings to give the new anchor.
struct TevbAnchoredObjectRecord {
    ZkGePoint3d point;
    ZkDbObjectId entity;
    ZkGeVector3d direction;
    ZkGePoint3d location;
    const ZkRxClass* anchorClass = nullptr;
    int32_t measureFrom = 0;
    int32_t alignmentCode = 0;
    double offset = 0.0;
    int32_t referencePoint = 0;
    int32_t sideCode = 0;
    double xRotation = 0.0;
    double yRotation = 0.0;
    double zRotation = 0.0;
    bool flipX = false;
    bool flipY = false;
    // Entity anchors: the anchored distance from the run's start, and the run's start and
    // length, by which the distance is carried onto the piece that keeps the entity.
    double alongRun = 0.0;
    double runLength = 0.0;
    ZkGePoint3d runStart;
};
using TevbAnchoredObjectRecordArray = std::vector<TevbAnchoredObjectRecord>;

// How a run's break reaches the anchors, which live in a folder above the runs: the anchor
// folder installs the two operations (tessaly45/anchor/reanchor.h); without them a break
// leaves anchored entities as they are.
struct TevbRunAnchorHooks {
    void (*collect)(TevbDbSegment* run, TevbAnchoredObjectRecordArray& records) = nullptr;
    void (*reattach)(const std::vector<TevbDbSegment*>& runs,
                     const TevbAnchoredObjectRecordArray& records) = nullptr;
};
// Installs hooks (null: none) and answers the ones installed before.
const TevbRunAnchorHooks* tevbSetRunAnchorHooks(const TevbRunAnchorHooks* hooks);
