#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TevbAcisBody;
class TevbDbBuildingServiceMember;
class TevDrawContext;
class TevbGeCurveSweep;
class ZkDbDatabase;
class ZkDbObject;
class ZkDbObjectId;
class ZkGeBoundBlock3d;
class ZkRxClass;
class ZkRxObject;
namespace Facetmodeler {
class Body;
}

// What the kit and the layers below the families ask of a member class. Each family makes one
// kind per class that answers something and registers it for that class when the module
// starts; a question about an object goes to the kind of its class, or of the nearest parent
// class that has one. Every question has a default answer of "nothing", so a kind overrides
// only what its class answers, and an object of a class without a kind answers nothing.
//
// This header depends on nothing above the platform, so that the layers below the kit may ask
// it (scripts/check-layers lets them include this one header of the kit).

// What the member joined at a run's end tells the rise and drop symbol drawn there
// (run/endgraphics.h): the member's coordinate system (its own coordinates to the drawing's),
// the run's end point in its coordinates, and the segment of its own that meets the run there:
// its path in the member's coordinates and whether its start and end are connection ends.
// A fitting adds its definition's connection nearest to the point and its style's part subtype.
struct TevbJoinedEndSegment {
    bool fitting = false;
    ZkGeMatrix3d coordSystem;
    ZkGePoint3d point;
    std::unique_ptr<ZkGeCurve3d> path;
    bool startConnection = false, endConnection = false;
    // In: the run's connection index at that end; out: a fitting's nearest connection, or the
    // index as it came when none is found.
    int32_t connection = 0;
    int32_t partSubtype = -1; // -1: none
};

// The families the body walks know a member by; kNone for an object that is no member with a
// body.
enum class TevbMemberFamily : int { kNone = -1, kRun = 0, kChain = 1, kFitting = 2, kPart = 3 };

class TevbMemberKind {
public:
    virtual ~TevbMemberKind();

    // --- Bodies of members reached by id (family/memberbodies.h). The member is open (for read
    // at least). A kind whose family is kNone takes no part in the walks.
    virtual TevbMemberFamily bodyFamily() const;
    // The member's coordinate system: its own coordinates to the drawing's. Default: identity.
    virtual ZkGeMatrix3d coordSystem(const ZkDbObject& member) const;
    // The two members joined at its ends (a run's start and end connections, a fitting's joined
    // members, a part's joint). False when it is joined to nothing (the default).
    virtual bool endConnections(const ZkDbObject& member, ZkDbObjectId& first,
                                ZkDbObjectId& second) const;
    // Unites the member's plain sweep bodies (kernel solids, no offset, every segment), carried
    // by the transform, into the target: its body as a dependent that is cut out of another.
    // Default: 2 (no bodies).
    virtual Zkad::ErrorStatus addPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                             const ZkGeMatrix3d& transform, ZkDbDatabase* db) const;
    // Unites the member's bodies for a member list into the target: end filter and offset as
    // the member walkers take them. Default: 2 (no bodies; the walk counts it as a failure).
    virtual Zkad::ErrorStatus addListBodies(TevbAcisBody& target, int endFilter,
                                            const ZkDbObject& member, const ZkGeMatrix3d& transform,
                                            double offset, ZkDbDatabase* db) const;
    // The thickness the member is grown by in the outer-thickness mode (insulation, a fitting's
    // first shell); a negative one counts as 0. Default: 0.
    virtual double outerThickness(const ZkDbObject& member) const;
    // The member's facet body of a body type (0 whole, 1 own, 2 end parts, 3 insulation), in
    // the drawing's coordinates; the body is filled. Default: 2 (no body).
    virtual Zkad::ErrorStatus facetBody(ZkDbObject& member, int type,
                                        Facetmodeler::Body& body) const;
    // The member's extents as the interference search measures them. Default: the entity's
    // geometric extents (46 for an object that is no entity).
    virtual Zkad::ErrorStatus extents(const ZkDbObject& member, ZkGeBoundBlock3d& box) const;

    // --- Dependents cut out of a facet body (geometry/bodydraw.h). The facet body of a
    // dependent (of this kind) that is cut out of object's body, for the first (second false)
    // or the second dependents query: 0 with the body to cut (an empty body cuts nothing), 2 to
    // pass the dependent over (the default), anything else for a failure.
    virtual Zkad::ErrorStatus dependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                            Facetmodeler::Body& body, bool second) const;

    // --- A run's ends: the fittings joined there and the fitting definitions named there
    // (family/endgap.h). The object is open for read.
    // Whether the object answers the end questions as a fitting. Default: false.
    virtual bool isFitting(const ZkDbObject& object) const;
    // For a fitting: usesTakeoff tells whether it uses its takeoff definition; when it does, gap
    // is the takeoff definition's length at the connection nearest to point minus the main
    // definition's (a definition that does not open counts 0). Default: 46 (no fitting).
    virtual Zkad::ErrorStatus takeoffGap(const ZkDbObject& fitting, const ZkGePoint3d& point,
                                         bool& usesTakeoff, double& gap) const;
    // For a fitting definition: what it takes up along a run (the X extent of its bound block).
    // Default: 46 (no fitting definition).
    virtual Zkad::ErrorStatus definitionExtent(const ZkDbObject& definition, double& extentX) const;
    // For a fitting definition: the profile definition of its connection (1-based); 3 for a
    // connection it lacks. Default: 46.
    virtual Zkad::ErrorStatus connectionProfile(const ZkDbObject& definition, int32_t connection,
                                                ZkDbObjectId& profileDefId) const;
    // For a fitting definition: what its fitting style gives as the engagement at a run's end,
    // the style's dimension code 1. styleOpened tells whether the style opened as a fitting
    // style (whatever its answer); the answer is the query's status, or the open's. Default: 46.
    virtual Zkad::ErrorStatus definitionStyleDimension(const ZkDbObject& definition,
                                                       bool& styleOpened, double& value) const;
    // For a fitting definition: the path length of its first segment when it has more than one
    // segment, else 0. Default: 46.
    virtual Zkad::ErrorStatus definitionFirstSegmentLength(const ZkDbObject& definition,
                                                           double& length) const;
    // For a fitting definition: its body in its own coordinates (a part's connector that names
    // a definition draws it), filled; left empty on any failure. Default: 46.
    virtual Zkad::ErrorStatus definitionBody(const ZkDbObject& definition,
                                             Facetmodeler::Body& body) const;
    // For a fitting definition: the points of its connections in connection order, in its own
    // coordinates, appended (a part's connector that names the definition is placed by them).
    // Default: 46.
    virtual Zkad::ErrorStatus definitionConnectionPoints(const ZkDbObject& definition,
                                                         std::vector<ZkGePoint3d>& points) const;
    // For a fitting definition: the profile definition of its connection nearest to point (in
    // its own coordinates), the null id when that connection has none. Default: 46.
    virtual Zkad::ErrorStatus definitionConnectionProfileAt(const ZkDbObject& definition,
                                                            const ZkGePoint3d& point,
                                                            ZkDbObjectId& profileDefId) const;

    // --- A run's bodies (run/runbody.h). Asked of the run's own kind: how one of its sweeps is
    // built and which dependents are cut out of its solid; asked of a fitting definition's kind:
    // the part it gives at a run's end.
    // Adds the body of the sweep, placed by the transform and grown by the offset, to the
    // target by body kind (the swept-segment builder's kinds: 0 a facet body, 2 a solid).
    // Default: 2 (nothing added).
    virtual Zkad::ErrorStatus addSweepBody(void* target, int bodyKind, ZkDbDatabase* db,
                                           const TevbGeCurveSweep& sweep,
                                           const ZkGeMatrix3d& transform, double offset) const;
    // Cuts the sweep bodies of the members that depend on owner (the first or the second
    // dependents query) out of the solid. requireAny: no dependents is a failure (3).
    // Default: 0 (nothing cut).
    virtual Zkad::ErrorStatus cutDependentBodies(TevbAcisBody& solid, const ZkDbObject* owner,
                                                 bool requireAny, bool second) const;
    // The part an open fitting definition gives at a run's end, in its own coordinates: plain
    // for offset 0, its insulation shell for an offset above 0, its lining for one below. The
    // body or solid is emptied first and stays empty on a failure. Default: 3 (no part).
    virtual Zkad::ErrorStatus endPartBody(const ZkDbObject& definition, double offset,
                                          Facetmodeler::Body& body) const;
    virtual Zkad::ErrorStatus endPartSolid(const ZkDbObject& definition, double offset,
                                           TevbAcisBody& solid) const;

    // --- Label gaps (family/labelgaps.h): the curves that stand for a member where label
    // curves cut gaps into its line graphics.
    // In the end-gap variant, the curves that stand for the member (a fitting: the segments of
    // its takeoff definition, placed), appended to out: 0; a status when they cannot be read
    // (the member then has none in this variant). Default: 46, the member's bound curves stand
    // for it.
    virtual Zkad::ErrorStatus labelGapCurves(TevbDbBuildingServiceMember& member,
                                             std::vector<std::unique_ptr<ZkGeCurve3d>>& out) const;
    // The member's own split of those curves at the points, appended to out. Default: 46.
    virtual Zkad::ErrorStatus labelGapSplit(TevbDbBuildingServiceMember& member,
                                            const std::vector<ZkGePoint3d>& points,
                                            std::vector<std::unique_ptr<ZkGeCurve3d>>& out) const;
    // True when the member is laid along a smooth path, with points holding the samples of its
    // path seen along view (on the plane through the origin across view): their polyline is
    // the one curve that stands for it. Default: false.
    virtual bool labelGapSamples(TevbDbBuildingServiceMember& member, const ZkGeVector3d& view,
                                 std::vector<ZkGePoint3d>& points) const;

    // --- Rise and drop symbols at a run's end (run/endgraphics.h). The member (open for read)
    // joined at the run's end point (in the drawing's coordinates) fills out: 0; a status when
    // it gives no member direction there. Default: 46.
    virtual Zkad::ErrorStatus joinedEndSegment(const ZkDbObject& member, const ZkGePoint3d& point,
                                               TevbJoinedEndSegment& out) const;

    // --- Rise and drop styles (definitions/systemdef.h). Asked of a system definition's kind:
    // the rise and drop style families its domain lists, by index in the order they are added.
    // The number of families. Default: 0.
    virtual int riseDropFamilyCount() const;
    // A family's style class. Default: null.
    virtual const ZkRxClass* riseDropStyleClass(int family) const;
    // The default entry of the family's dictionary (made when missing); null without a
    // dictionary (the default).
    virtual ZkDbObjectId riseDropDefaultId(int family, ZkDbDatabase* db) const;
    // Makes the family's default styles. Default: 3.
    virtual Zkad::ErrorStatus createRiseDropDefaults(int family, ZkDbDatabase* db) const;

    // --- The drawing's events (graph/graphevents.h). An object appended to a drawing, once it
    // is complete (outside its first open, or when that open closes), is repaired by its kind:
    // the engineering spaces give plain boundary segments their surfaces. Default: nothing.
    virtual void repairAppended(const ZkDbObject& object) const;

    // --- Symbols (geometry/blockcrossings.h, mvpart/symboltrim.h). The object is open for read.
    // The view blocks a multi-view part or part definition shows for the view the context looks
    // along at placement, appended to blocks: 0, or 3 when it shows none. Default: 2, the object
    // is no part and a block id stands for itself.
    virtual Zkad::ErrorStatus viewBlocks(const ZkDbObject& object, const ZkGeMatrix3d& placement,
                                         const TevDrawContext* context,
                                         std::vector<ZkDbObjectId>& blocks) const;
    // How a part is placed as a schematic symbol: 0 for a part that is no symbol (the default),
    // 1 for a plainly placed symbol, 2 for an isometric one with its plane.
    virtual int symbolPlacement(const ZkDbObject& part, int& plane) const;

    // --- Circuits (schedule/mvpartqueries.h). The run length of an open circuit's wires,
    // evaluated in the drawing db. Default: 0.0 (a circuit without wires).
    virtual double circuitRunLength(const ZkDbObject& circuit, ZkDbDatabase* db) const;
};

// One row of a family's table of kinds: the class (its descriptor function, asked when the
// table is registered, so that the table is constant) and the kind registered for it.
struct TevbMemberKindRow {
    ZkRxClass* (*cls)();
    const TevbMemberKind* kind;
};
// Registers every row of a family's table; unregistering takes each row's kind away where it is
// still the one registered for its class.
// The coordinate system a family's kind answers for member when it is a Db: its implementation's
// (open for read); identity for another object.
template <class Db> ZkGeMatrix3d tevbCoordSystemOf(const ZkDbObject& member) {
    const auto* db = Db::cast(&member);
    const auto* imp = db ? db->getImpForRead() : nullptr;
    return imp ? imp->coordSystem() : ZkGeMatrix3d::kIdentity;
}

void tevbRegisterMemberKinds(const TevbMemberKindRow* rows, std::size_t count);
void tevbUnregisterMemberKinds(const TevbMemberKindRow* rows, std::size_t count);
template <std::size_t N> void tevbRegisterMemberKinds(const TevbMemberKindRow (&rows)[N]) {
    tevbRegisterMemberKinds(rows, N);
}
template <std::size_t N> void tevbUnregisterMemberKinds(const TevbMemberKindRow (&rows)[N]) {
    tevbUnregisterMemberKinds(rows, N);
}

// Registers the kind of a class (not owned; null takes it away) and answers the kind the class
// had before (null for none), so that a caller can put it back. Kinds are held by class name:
// a class that is made again after an unload keeps its kind until its family takes it away.
const TevbMemberKind* tevbRegisterMemberKind(const ZkRxClass* cls, const TevbMemberKind* kind);
// Takes the class's kind away when it is the one given (a family forgets only its own kinds).
void tevbUnregisterMemberKind(const ZkRxClass* cls, const TevbMemberKind* kind);
// The kind registered for the class or its nearest parent that has one; null for none.
const TevbMemberKind* tevbFindMemberKind(const ZkRxClass* cls);
// The same, answering the kind that answers nothing where no class of the chain has one.
const TevbMemberKind& tevbMemberKindOf(const ZkRxClass* cls);
const TevbMemberKind& tevbMemberKindOf(const ZkRxObject& object);
