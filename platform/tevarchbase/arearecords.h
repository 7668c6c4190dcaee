#pragma once

#include "zk/db/objectid.h"
#include "zk/ge/vector.h"

#include <cstdint>

// The area-calculation records that area displays keep: the marker drawn at an area's location
// and the text style and height of its name. The owner files and converts them (the marker's
// size is a length in all three coordinates, the text height a length).

struct TevAreaMarkerRecord {
    int32_t kind = 2;
    ZkGePoint3d size;  // x width, y depth, z height
    int32_t flag = 1;
    // Lengths follow a unit conversion's factor.
    void convertUnits(double factor) {
        size = ZkGePoint3d(size.x * factor, size.y * factor, size.z * factor);
    }
};

struct TevAreaTextRecord {
    ZkDbObjectId textStyleId;
    double textHeight = 0.0;
    void convertUnits(double factor) { textHeight *= factor; }
    // A drawing's defaults: no style of its own (plain text) and height 0, which draws at the
    // drawing's current text size.
    void setDatabaseDefaults() {
        textStyleId = ZkDbObjectId();
        textHeight = 0.0;
    }
};
