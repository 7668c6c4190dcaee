#pragma once

#include "zk/errorstatus.h"

#include <vector>

class TevbAcisBody;
class ZkDbDatabase;
class ZkDbObjectId;
class ZkGeMatrix3d;
namespace Facetmodeler {
class Body;
}

// Where two lists of members overlap. The bodies of the lists come from the member walks of
// memberbodies.h in the outer-thickness mode (3): a run or flexible run grown by its insulation
// thickness, a fitting by its shell thickness (a negative thickness counts as 0; without one
// the plain body).

// Where the members of a meet those of b, both in the outer-thickness mode. When the common
// part is a solid and add is set, it is appended to the model space of the drawing (null: the
// working drawing) as a red 3D solid (colour 1). 0 (also when they do not overlap, or only
// touch); 3 when either list gives no solid or the intersection fails.
Zkad::ErrorStatus tevbDrawInterferenceSolid(const std::vector<ZkDbObjectId>& a,
                                            const std::vector<ZkDbObjectId>& b, bool add,
                                            ZkDbDatabase* db);

// Takes the facet body that tevbIntersectMemberBodies finds.
class TevbFacetBodyReceiver {
public:
    virtual ~TevbFacetBodyReceiver() = default;
    // The body is the receiver's to keep (move from it).
    virtual void takeBody(Facetmodeler::Body& body) = 0;
};

// The common part of the facet bodies of a (carried by ta) and b (carried by tb), in the
// outer-thickness mode, taken back into b's own coordinates by the inverse of tb's first
// transform when tb has one, and handed to the receiver (possibly empty when they do not meet).
// 0; 3 for no receiver, when either list gives no body (a member failed, or none gave one), or
// when the modeller fails (nothing is handed over then).
Zkad::ErrorStatus tevbIntersectMemberBodies(const std::vector<ZkDbObjectId>& a,
                                            const std::vector<ZkGeMatrix3d>& ta,
                                            const std::vector<ZkDbObjectId>& b,
                                            const std::vector<ZkGeMatrix3d>& tb,
                                            TevbFacetBodyReceiver* receiver, ZkDbDatabase* db);
