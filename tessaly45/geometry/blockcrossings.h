#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <functional>
#include <vector>

class TevDrawContext;
class ZkDbCurve;
class ZkDbEntity;
class ZkDbObjectId;
class ZkGeMatrix3d;

// Where a curve enters and leaves a block placed in the drawing: the block's entities are set
// by placement and scale with the block's base point on the placement point (as the block is
// drawn), and the crossings of lowest and highest curve parameter are wanted.
//
// The curve is taken into the block's own coordinates (changed in place: by the inverse of
// placement, then of the scale) and stays there. Every entity of the block adds its extents to
// a running box and its crossings with the curve (neither extended) to the candidates. The two
// outermost crossings are appended to crossings, and middle receives the curve point nearest to
// the point halfway between them (the lower crossing itself when they lie within 1e-7; the
// curve point nearest to the centre of the box when only one was found); all three are given
// back in world coordinates.
//
// 0; 3 for a null curve or block id, an id that is no block, a scale that cannot be undone, no
// crossing at all, or crossings that lie within the host's equal-point tolerance of each other
// (a curve that crosses the block once appends that point twice and answers 3); the curve's
// closest-point query's status when the curve cannot be measured.
//
// With a symbol-blocks query installed (the frame installs the multi-view parts' one), the id
// may also name a multi-view part or a part definition: the blocks it shows for the view the
// draw context looks along at placement are crossed together (3 when it shows none), as the
// member kind of its class answers them (TevbMemberKind::viewBlocks); a plain block id stands
// for itself.
Zkad::ErrorStatus tevbCurveCrossingsWithBlock(std::vector<ZkGePoint3d>& crossings,
                                              ZkGePoint3d& middle, ZkDbCurve* curve,
                                              const ZkDbObjectId* blockId,
                                              const ZkGeMatrix3d& placement,
                                              const TevDrawContext* context,
                                              const ZkGeScale3d& scale);

// Hands each entity of the block to visit, as the block holds them, each opened for read and
// closed again (an entity that does not open is passed over); false when the block does not
// open.
bool tevbVisitBlockEntities(const ZkDbObjectId& blockId,
                            const std::function<void(const ZkDbEntity&)>& visit);
