#pragma once

#include "zk/gi/recorder.h"

#include <iosfwd>

// Writes a recording as an SVG document, projected orthographically along a view direction.
// The view direction points from the drawing towards the viewer, so (0, 0, 1) is the plan
// (looking down -Z). The view's x axis is world X for views along Z, else Z x direction; its
// y axis is direction x (view x). The viewBox fits the projected primitives with a margin; SVG's
// y runs downwards, so view y is written negated.

struct ZkGiSvgOptions {
    double margin = 0.05;     // of the larger extent, on each side
    double strokeWidth = 1.0; // in pixels of a picture 1000 pixels across the larger extent
    int curveSegments = 64;   // segments of a full circle where a curve is written as a path
    const char* background = "white";
};

// The RGB colour ("#rrggbb") of a colour index on a white background: 1 red, 2 yellow,
// 3 green, 4 cyan, 5 blue, 6 magenta, 7 black, 8 dark grey, 9 light grey; any other index
// (by block, by layer, the rest of the palette) is written black.
const char* zkgiSvgColor(int colorIndex);

// False when the view direction has no length (nothing is written).
bool zkgiWriteSvg(const std::vector<ZkGiPrimitive>& recording, const ZkGeVector3d& viewDirection,
                  std::ostream& out, const ZkGiSvgOptions& options = ZkGiSvgOptions());
