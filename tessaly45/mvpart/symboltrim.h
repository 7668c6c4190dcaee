#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <vector>

class TevDrawContext;
class ZkDbObjectId;
class ZkGeCurve3d;
class ZkGeMatrix3d;

// Trimming the end of a line segment or circular arc back to where it enters the symbol (a
// multi-view part, or a part definition) or block placed at that end, so that schematic lines
// and wires are drawn up to the symbol's outline and not to its insertion point.
//
// The symbol forms take the view blocks of the part's definition for the view the draw context
// looks along (annotation view definitions left out), in the frame of the placement (or, with
// align set, a frame along the curve's tangent at the end), scaled as the first block's view
// definition says (annotation scale over reference scale, its own scale, then the scale given
// when its X factor is not 1). The curve is taken into that frame and crossed with the outline of
// the mode:
//   geometry      every entity of each view block;
//   box           the rectangle of the blocks' extents;
//   circle        the circle about the extents' centre through their minimum corner;
//   circle on axis the circle about the same centre with half the extents' X size as radius.
// The crossing farthest from the end is kept, and the end at *endParam (which must be the
// curve's lower or upper bound within 1e-8) moves to it. A line segment trimmed this way runs
// over its new ends with parameters 0 to 1; an arc keeps its angles as parameters.
//
// 0 when cut; 3 when nothing was cut: a null curve, parameter or id, an id that is neither part
// nor part definition, no view block for the view, no crossing, or an end parameter that is
// neither bound. A schematic symbol placed isometrically takes instead the blocks of its
// isometric view definitions for its plane and rotation (tevbIsoViewBlocks) in a frame with the
// world's axes at the frame's origin; a plainly placed symbol leaves its isometric view
// definitions out. Which parts are symbols the schematic family tells (its symbols' member
// kind).
// One rule for every caller: the outline is cut in the frame the blocks are drawn in. An
// isometric symbol is drawn unturned only with an isometric block of its plane and rotation;
// one whose style has none is drawn as a plain part, turned with its placement, and is cut so.
// Callers therefore pass the symbol's own placement, at a line's end and on a line alike.
Zkad::ErrorStatus tevbTrimCurveAtSymbolGeometry(ZkGeCurve3d* curve, const double* endParam,
                                                const ZkGeMatrix3d& placement,
                                                const TevDrawContext* context,
                                                const ZkDbObjectId* id, const ZkGeScale3d& scale,
                                                bool align);
Zkad::ErrorStatus tevbTrimCurveAtSymbolBox(ZkGeCurve3d* curve, const double* endParam,
                                           const ZkGeMatrix3d& placement,
                                           const TevDrawContext* context, const ZkDbObjectId* id,
                                           const ZkGeScale3d& scale, bool align);
Zkad::ErrorStatus tevbTrimCurveAtSymbolCircle(ZkGeCurve3d* curve, const double* endParam,
                                              const ZkGeMatrix3d& placement,
                                              const TevDrawContext* context, const ZkDbObjectId* id,
                                              const ZkGeScale3d& scale, bool align);
Zkad::ErrorStatus tevbTrimCurveAtSymbolCircleOnAxis(ZkGeCurve3d* curve, const double* endParam,
                                                    const ZkGeMatrix3d& placement,
                                                    const TevDrawContext* context,
                                                    const ZkDbObjectId* id,
                                                    const ZkGeScale3d& scale, bool align);
// The cut a part definition's part type chooses: 1 box, 2 circle on axis, 3 circle, 4 geometry;
// any other type cuts nothing (3).
Zkad::ErrorStatus tevbTrimCurveAtSymbolOfType(int32_t partType, ZkGeCurve3d* curve,
                                              const double* endParam, const ZkGeMatrix3d& placement,
                                              const TevDrawContext* context, const ZkDbObjectId* id,
                                              const ZkGeScale3d& scale, bool align);
// The trimming tells schematic symbols (a family above this folder) from other parts by the
// member kind of the part's class (TevbMemberKind::symbolPlacement).

// True when both end points of the curve lie within the rectangle of the symbol's view-block
// extents (in the same frame as above, measured from the lower bound); false on any failure.
bool tevbCurveLiesInSymbolExtents(const ZkGeCurve3d* curve, const ZkGeMatrix3d& placement,
                                  const TevDrawContext* context, const ZkDbObjectId* id,
                                  const ZkGeScale3d& scale, bool align);
// The same cut at the entities of one block, in a frame along the curve's tangent at the end
// (reversed when reverse is set) with the placement's Z axis, scaled by scale, the block's base
// point on the end (where the block is drawn). 0 cut, 3 not cut.
Zkad::ErrorStatus tevbTrimCurveAtBlock(ZkGeCurve3d* curve, const double* endParam,
                                       const ZkGeMatrix3d& placement, const ZkDbObjectId* blockId,
                                       const ZkGeScale3d& scale, bool reverse);

// The view blocks a multi-view part or a part definition shows for the view the context looks
// along at placement (3 when id is neither, or the part's definition does not open, or there are
// none); a plain block id is handed back as the one block. This is how the block crossings of
// geometry/blockcrossings.h find a part's blocks.
Zkad::ErrorStatus tevbSymbolViewBlocks(const ZkDbObjectId& id, const ZkGeMatrix3d& placement,
                                       const TevDrawContext* context,
                                       std::vector<ZkDbObjectId>& blocks);
