#pragma once

#include "tevscheduledata/registries.h"
#include "zk/db/objectid.h"

struct ZkGePoint3d;

// Tell the schedule-data library where engineering spaces and zones find the property
// definitions of a location. They hold no data of their own.
class TevbPropertyDefLocationFinderTevbDbESpace : public TevPropertyDefLocationFinder {
public:
    const char* finderName() const override { return "TevbPropertyDefLocationFinderTevbDbESpace"; }
    // The class descriptor of engineering spaces; null while that class is not loaded.
    ZkRxClass* getObjectClass() const;
    // No space contains a location until engineering spaces exist in the drawing.
    bool findLocation(const ZkDbObjectId& id, const ZkGePoint3d& point, double& bestHeight) const;
};

class TevbPropertyDefLocationFinderTevbDbEZone : public TevPropertyDefLocationFinder {
public:
    const char* finderName() const override { return "TevbPropertyDefLocationFinderTevbDbEZone"; }
    ZkRxClass* getObjectClass() const;
    bool findLocation(const ZkDbObjectId& id, const ZkGePoint3d& point, double& bestHeight) const;
};
