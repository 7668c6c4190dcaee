#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

namespace Facetmodeler {
class Body;
}

// The facet body of a block's contents: the 3D solids and bodies among the block's entities
// (exactly of those classes) united into body (emptied first). 0, also for a block without any
// (body then stays empty); 3 when the id does not open as a block table record; the open status
// of an entity that does not open.
Zkad::ErrorStatus tevBlockToFacetBody(const ZkDbObjectId& blockId, Facetmodeler::Body& body);
