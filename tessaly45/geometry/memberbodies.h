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
class ZkRxClass;
namespace Facetmodeler {
class Body;
}

// Bodies of members reached by id: a list of members united into one solid or facet body, the
// members that depend on an object cut out of its solid, and the interference of an object with
// the objects whose extents meet its own.
//
// The member families live in folders above this one. Each registers, for its class, what
// these walks ask of one member; an id is tried as a run, then a chain (a flexible run), then a
// fitting, then a multi-view part, by the family its class registered under. The chains are
// the multi-segment members, which the frame registers.

enum class TevbMemberFamily : int { kRun = 0, kChain = 1, kFitting = 2, kPart = 3 };

// The descriptor function of a member class (its static desc()), asked when a walk runs, so
// that a family can register before its classes exist.
using TevbMemberClassQuery = ZkRxClass* (*)();

// What the walks ask of one member of a family. The member is open (for read at least); any
// call may be null, and then the member gives nothing for that walk.
struct TevbMemberBodyCalls {
    TevbMemberClassQuery classOf = nullptr;
    TevbMemberFamily family = TevbMemberFamily::kRun;
    // The member's coordinate system: its own coordinates to the drawing's.
    ZkGeMatrix3d (*coordSystem)(const ZkDbObject& member) = nullptr;
    // The two members joined at its ends (a run's start and end connections, a fitting's joined
    // members, a part's joint). False when it is joined to nothing.
    bool (*endConnections)(const ZkDbObject& member, ZkDbObjectId& first,
                           ZkDbObjectId& second) = nullptr;
    // Unites the member's plain sweep bodies (kernel solids, no offset, every segment), carried
    // by the transform, into the target: its body as a dependent that is cut out of another.
    Zkad::ErrorStatus (*addPlainBodies)(TevbAcisBody& target, const ZkDbObject& member,
                                        const ZkGeMatrix3d& transform, ZkDbDatabase* db) = nullptr;
    // Unites the member's bodies for a member list into the target: end filter and offset as
    // the member walkers take them.
    Zkad::ErrorStatus (*addListBodies)(TevbAcisBody& target, int endFilter,
                                       const ZkDbObject& member, const ZkGeMatrix3d& transform,
                                       double offset, ZkDbDatabase* db) = nullptr;
    // The thickness the member is grown by in the outer-thickness mode (insulation, a fitting's
    // first shell); a negative one counts as 0.
    double (*outerThickness)(const ZkDbObject& member) = nullptr;
    // The member's facet body of a body type (0 whole, 1 own, 2 end parts, 3 insulation), in
    // the drawing's coordinates; the body is filled.
    Zkad::ErrorStatus (*facetBody)(ZkDbObject& member, int type,
                                   Facetmodeler::Body& body) = nullptr;
    // The member's own extents when it answers them itself (devices, panels); null: the
    // entity's geometric extents.
    Zkad::ErrorStatus (*extents)(const ZkDbObject& member, ZkGeBoundBlock3d& box) = nullptr;
};

// Registers the calls of one class (replacing those it had); unregistering forgets the class.
void tevbRegisterMemberBodyCalls(const TevbMemberBodyCalls& calls);
void tevbUnregisterMemberBodyCalls(TevbMemberClassQuery classOf);
// The calls registered for the class of an open object, of the first family (in the order run,
// chain, fitting, part) that has one for it; null for none.
const TevbMemberBodyCalls* tevbMemberBodyCallsFor(const ZkDbObject& object);

// Unites the solids of the listed members into the target, each in its own coordinate system.
// Mode 3 grows runs and chains by their insulation thickness and fittings by their first shell
// thickness (a negative thickness counts as 0) and takes every segment; modes 0 to 2 are the
// end filter, with no offset. Ids that open as no member are passed over. 0, or 3 when any
// member failed (the others are still added).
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

// Draws, through the context, where the object meets the objects whose extents meet its own
// (found in the working drawing's member indexes; objects on layers not displayed are passed
// over), in the object's own coordinates. 0 when nothing meets it or after the common part was
// drawn; 3 for a null object or context, or a context that draws with reduced detail; else the
// failing step's status.
Zkad::ErrorStatus tevbHighlightInterferences(const ZkDbObject* object, TevDrawContext* context,
                                             ZkDbDatabase* db);
