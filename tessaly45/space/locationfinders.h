#pragma once

#include "tevscheduledata/registries.h"
#include "zk/db/objectid.h"

struct ZkGePoint3d;

// Tell the schedule-data library which engineering space or zone holds a location: the one whose
// base plane lies nearest below the point. They hold no data of their own.
class TevbPropertyDefLocationFinderTevbDbESpace : public TevPropertyDefLocationFinder {
public:
    const char* finderName() const override { return "TevbPropertyDefLocationFinderTevbDbESpace"; }
    // The class descriptor of engineering spaces; null while that class is not loaded.
    ZkRxClass* getObjectClass() const;
    // Whether the point lies above the space's base plane, inside or on its boundary, and nearer
    // to it than the best height known (a negative best: none yet); the height becomes the best.
    bool findLocation(const ZkDbObjectId& id, const ZkGePoint3d& point, double& bestHeight) const;
};

class TevbPropertyDefLocationFinderTevbDbEZone : public TevPropertyDefLocationFinder {
public:
    const char* finderName() const override { return "TevbPropertyDefLocationFinderTevbDbEZone"; }
    ZkRxClass* getObjectClass() const;
    // The space test for each member of the zone that opens, keeping the running best.
    bool findLocation(const ZkDbObjectId& id, const ZkGePoint3d& point, double& bestHeight) const;
};
