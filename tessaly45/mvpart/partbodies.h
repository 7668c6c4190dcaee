#pragma once

#include "zk/errorstatus.h"

class TevbAcisBody;
class ZkDbDatabase;
class ZkDbObjectId;
class ZkGeMatrix3d;
struct ZkGeScale3d;
struct ZkGePoint3d;

// The solid body of a multi-view part, for the member walks of family/memberbodies.h. The
// part answers from its extents mode: mode 0 the solids of its style's view blocks, any other
// mode the box of its stored extents.

// Unites into the target the 3D solids and bodies of the view blocks that the part definition
// (the part's style) gives for view index 6, each placed as its view draws it: its base point
// on the transform's origin, scaled by the view (annotation scale, the view's own scale, else
// the part's scale), then carried by the transform. 3 when the id does not
// open as a part definition, when it has no such view block, or when the target is no solid
// afterwards; the map's failure otherwise.
Zkad::ErrorStatus tevbAddStyleViewBlockSolids(TevbAcisBody& target, const ZkDbObjectId& styleId,
                                              const ZkGeMatrix3d& transform, double annotationScale,
                                              const ZkGeScale3d& partScale, ZkDbDatabase* db);
// Unites into the target the box from minimum to maximum, carried by the transform. 3 when no
// solid box can be made from them (a flat or inverted box) or the transform fails.
Zkad::ErrorStatus tevbAddStoredExtentsSolid(TevbAcisBody& target, const ZkGePoint3d& minimum,
                                            const ZkGePoint3d& maximum,
                                            const ZkGeMatrix3d& transform);
