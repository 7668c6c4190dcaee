#pragma once

#include "zk/ge/matrix3d.h"

#include <string>

class TevDrawContext;
class TevbDbSegment;
class ZkDbObject;

// What a run's display representation knows about one draw of one run, and what the drawing
// steps of the run families read: the context, the run (open for read) and its system
// definition (open, or null), the run's own coordinate system (placement, run to world) and
// its inverse (secondFrame, world to run), how the run lies to the view (orientation: 0 its
// normal along the view, 1 seen end-on, 2 its normal across the view, 3 any other case), the
// draw mode (0 normal, 1 the context's kind 1, 2 stream or explode, 3 the services' override),
// the view index of the view direction (0 to 6), whether end outlines are built, and the
// representation's display name.
struct TevbRunDrawData {
    TevDrawContext* context = nullptr;
    TevbDbSegment* segment = nullptr;
    const ZkDbObject* systemDef = nullptr;
    ZkGeMatrix3d placement;
    ZkGeMatrix3d secondFrame;
    int orientation = 0;
    int drawMode = 0;
    int viewIndex = 0;
    bool showEndGraphics = true;
    std::string repName;
};
