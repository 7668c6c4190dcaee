#pragma once

#include "zk/errorstatus.h"

class TevDrawContext;
class TevbAcisBody;
class ZkDbObject;
class ZkDbObjectId;
class ZkGeMatrix3d;
class ZkRxClass;
namespace Facetmodeler {
class Body;
}

// Draws a kernel solid: as a temporary host 3d solid carrying the context's traits when the
// context's draw mode is 1 and (the working drawing does not save proxy graphics, or the context's
// proxy-graphics flag is set); otherwise, or when no host solid can be made, as the solid's
// silhouettes.
// Always consumes the solid (null: nothing).
void tevbDrawAcisBody(TevDrawContext* context, TevbAcisBody* solid);

// Draws a block definition under a transform, its base point on the transform's origin (as the
// host draws a block reference): handed over whole when the context's colour is
// by block (0) or by layer (256) or the context explodes, else entity by entity. A null id or
// an object that is no block draws nothing.
void tevbDrawBlockContents(TevDrawContext* context, const ZkDbObjectId* blockId,
                           const ZkGeMatrix3d& transform);

// Subtracts the bodies of the objects that depend on `object` (the drawing's first or second
// dependents query) from `body`. Answers 0; 3 for a null object, for no dependents when some
// are required, and when the modeller fails on a subtraction (the subtractions made before it
// stay). Each dependent's body is the one its member kind builds (family/memberkind.h);
// dependents whose kind builds none, and `object` itself, are skipped.
Zkad::ErrorStatus tevbSubtractDependentBodies(Facetmodeler::Body& body, const ZkDbObject* object,
                                              bool requireAny);
Zkad::ErrorStatus tevbSubtractSecondDependentBodies(Facetmodeler::Body& body,
                                                    const ZkDbObject* object, bool requireAny);
