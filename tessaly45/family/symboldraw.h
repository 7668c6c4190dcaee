#pragma once

#include "zk/errorstatus.h"

#include <cstdint>
#include <string>

class TevDrawContext;
class ZkDbObjectId;
class ZkGeMatrix3d;

// Drawing the view blocks of a part definition at a place: the rise and drop symbol of a run end
// (the definition is a rise and drop style) and a part's view block on a curve. Both pick the
// definition's view blocks for a view index (and, with a non-empty name, a display
// representation), and draw each chosen block under
//
//   placement x rotation (radians, about the placement's Z axis) x scaling x (minus base point)
//
// so that the block's base point lands on the placement point at every scale. The block's size
// (dx, dy, dz) is the extents of all its entities, invisible ones included (the symbol blocks
// carry invisible outlines for just that); a size of 0 counts as 1. A block is handed to the
// context whole when the context's colour is by block (0) or by layer (256), else entity by
// entity. Every object opened here is closed here.

// The rise and drop symbol. With a representation name, the blocks of that representation; when
// there are none and the name is the haloed-line representation's (string 622, ignoring case),
// those of the 2-line representation (string 621). Only view definitions of the shape kind given
// (0 rectangular, 1 round, 2 oval) or of no kind are drawn. Scale per axis, divided by the block
// size: the annotation scale s of the context's drawing when the view definition is scaled by
// it (times its own scale when it also uses that), else its own scale when it uses one, else the
// sizes given. drawWhole hands every block over whole; entity by entity, invisible entities are
// skipped unless the context draws in mode 1, and an entity with a linetype of its own draws
// inside a push of it. 0, or 3 when the id is no part definition.
Zkad::ErrorStatus tevbDrawRiseDropSymbol(TevDrawContext* ctx, const ZkDbObjectId& definitionId,
                                         const std::string& repName, int32_t viewIndex,
                                         double sizeX, double sizeY, double sizeZ, double rotation,
                                         const ZkGeMatrix3d& placement, int32_t shapeKind,
                                         bool drawWhole);

// A part definition's view blocks at a place: every chosen view definition, whatever its kind;
// no fall-back of the representation name. Scale: the annotation scale s, uniform, for a view
// definition scaled by it; else the sizes given divided by the block size. Entity by entity every
// entity is drawn as it stands. 0, or 3 when the id is no part definition.
Zkad::ErrorStatus tevbDrawViewBlock(TevDrawContext* ctx, const ZkDbObjectId& definitionId,
                                    const std::string& repName, int32_t viewIndex, double sizeX,
                                    double sizeY, double sizeZ, double rotation,
                                    const ZkGeMatrix3d& placement);
