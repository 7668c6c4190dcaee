#pragma once

#include "zk/errorstatus.h"

#include <vector>

class TevbAcisBody;
class ZkDbDatabase;
class ZkDbObjectId;
class ZkGeMatrix3d;
class ZkRxClass;
namespace Facetmodeler {
class Body;
}

// Bodies of lists of members, and where two lists of members overlap.
//
// The member families live in folders above this one: each registers, for its class, the
// builder of one member's kernel solid. Mode 3 is the outer-thickness mode: a run or flexible
// run grown by its insulation thickness, a fitting by its shell thickness (a negative thickness
// counts as 0; without one the plain body); any other mode gives the plain body.

// Builds the solid of the member with the id, in world coordinates, into a new wrapper the
// caller owns (solid is null on entry). 0 with the solid; anything else is a failure (and any
// solid handed back is still the caller's).
using TevbMemberSolidBuilder = Zkad::ErrorStatus (*)(const ZkDbObjectId& id, int mode,
                                                     TevbAcisBody*& solid);
// The descriptor function of a member class (its static desc()), asked when a body is built, so
// that a family can register when the library loads, before its classes exist.
using TevbMemberClassQuery = ZkRxClass* (*)();
// Registers the builder of one class of members; a class registered again gets the new builder,
// a null builder takes the class out. An id is matched against the registered classes in
// registration order: the first its object is of wins.
void tevbRegisterMemberSolidBuilder(TevbMemberClassQuery classOf, TevbMemberSolidBuilder builder);

// Unites the solids of the listed members into body. Ids of no registered class (or that do
// not open) are passed over. 0, or 3 when the solid of a listed member could not be built or
// added (the others are still added).
Zkad::ErrorStatus tevbBuildMembersSolidBody(TevbAcisBody& body, int mode,
                                            const std::vector<ZkDbObjectId>& ids, ZkDbDatabase* db);
// The same as a facet body, each member's body carried by its transform (transforms[i] for
// ids[i]; a shorter list leaves the rest where they are). 0, or 3 when no member gave a body or
// a union failed.
Zkad::ErrorStatus tevbBuildMembersFacetBody(Facetmodeler::Body& body, int mode,
                                            const std::vector<ZkDbObjectId>& ids,
                                            const std::vector<ZkGeMatrix3d>& transforms,
                                            ZkDbDatabase* db);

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
// 0; 3 for no receiver, when either list gives no body, or when the modeller fails (nothing is
// handed over then).
Zkad::ErrorStatus tevbIntersectMemberBodies(const std::vector<ZkDbObjectId>& a,
                                            const std::vector<ZkGeMatrix3d>& ta,
                                            const std::vector<ZkDbObjectId>& b,
                                            const std::vector<ZkGeMatrix3d>& tb,
                                            TevbFacetBodyReceiver* receiver, ZkDbDatabase* db);
