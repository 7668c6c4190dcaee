#pragma once

#include "zk/errorstatus.h"

#include <vector>

class TevDrawContext;
class TevbAcisBody;
class ZkDbDatabase;
class ZkDbObject;
class ZkDbObjectId;
class ZkGeBoundBlock3d;
class ZkGeMatrix3d;
namespace Facetmodeler {
class Body;
}

// Bodies of members reached by id: a list of members united into one solid or facet body, the
// members that depend on an object cut out of its solid, and the interference of an object with
// the objects whose extents meet its own.
//
// The walks dispatch over the member families, so they live in the kit: what they ask of one
// member they ask the member kind of its class (family/memberkind.h); a kind takes part by the
// family it names (run, chain, fitting or multi-view part), and the walks pass over other
// objects.

// Unites the solids of the listed members into the target, each in its own coordinate system.
// Mode 3 grows runs and chains by their insulation thickness and fittings by their first shell
// thickness (a negative thickness counts as 0) and takes every segment; modes 0 to 2 are the
// end filter, with no offset. Ids that open as no member are passed over. 0, or 3 when any
// member failed (the others are still added).
constexpr int kTevbOuterThicknessMode = 3;
Zkad::ErrorStatus tevbAddMemberListBodies(TevbAcisBody& target, int mode,
                                          std::vector<ZkDbObjectId> ids, ZkDbDatabase* db);

// Cuts the plain sweep bodies of the members that depend on object (the drawing's first
// dependents query: runs, chains and parts) out of the target solid. A dependent that is the
// object or is joined to it at either end is not cut. requireAny: no dependents is a failure.
// 0 (also for an object outside a drawing); 3 for a null object, for missing dependents that
// are required, or when a subtraction fails (the subtractions made before it stay).
Zkad::ErrorStatus tevbCutDependentEndBodies(TevbAcisBody& target, const ZkDbObject* object,
                                            bool requireAny);
// Whether either dependents query names a member other than the object itself (whose body may
// then be cut out of the object's): false outside a drawing.
bool tevbHasDependents(const ZkDbObject& object);
// The same over the second dependents query (runs, chains and fittings), passing over the
// object's own end connections; a failed subtraction is passed over.
Zkad::ErrorStatus tevbCutSecondDependentEndBodies(TevbAcisBody& target, const ZkDbObject* object,
                                                  bool requireAny);

// Adds to body the union of the listed members' facet bodies of a body type (0 to 3; type 3
// falls back to the plain body of a member without insulation), each carried by its transform
// (transforms[i] for ids[i]; a missing or identity transform leaves it where it is). Other 3D
// solids and bodies of the drawing give their own body; other entities give nothing. 0, or 3
// when a member failed and the union is not a valid body.
Zkad::ErrorStatus tevbUniteMemberBodies(Facetmodeler::Body& body, int type,
                                        std::vector<ZkDbObjectId> ids,
                                        const std::vector<ZkGeMatrix3d>& transforms,
                                        ZkDbDatabase* db);

// The bounding block of an open object as the interference search measures it: the member's
// own extents when its family answers them, else the entity's geometric extents.
Zkad::ErrorStatus tevbInterferenceExtents(const ZkDbObject& object, ZkGeBoundBlock3d& box);

// The drawing whose member indexes hold the members of db: db itself or, for a drawing loaded as
// an external reference, the drawing that loads it (whose references show them). For no drawing,
// the working drawing.
ZkDbDatabase* tevbDrawingIndexingMembersOf(ZkDbDatabase* db);

// Draws, through the context, where the object meets the objects whose extents meet its own
// (found in the member indexes of the drawing that holds the object, whichever drawing is
// current or working; objects on layers not displayed are passed over), in the object's own
// coordinates. 0 when nothing meets it or after the common part was
// drawn; 3 for a null object or context, or a context that draws with reduced detail; else the
// failing step's status.
Zkad::ErrorStatus tevbHighlightInterferences(const ZkDbObject* object, TevDrawContext* context,
                                             ZkDbDatabase* db);
