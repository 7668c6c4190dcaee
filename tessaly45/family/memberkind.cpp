/*
 * Holds a process-wide table from class names to member kinds, plus the default answer to every
 * question a kind can be asked. Families put their kinds into the table and take them out again. A
 * question about an object starts from its runtime class, climbs the parent chain to the first
 * name in the table, and is then answered by that kind's virtual method. When no class in the
 * chain has an entry, a shared kind built from the defaults answers instead, so callers of
 * tevbMemberKindOf need no null check.
 */
#include "tessaly45/family/memberkind.h"

#include "tessaly45/geometry/acisbody.h"
#include "tevmodeler/body.h"
#include "zk/db/entity.h"
#include "zk/db/objectid.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/rx/object.h"

#include <map>
#include <string>

namespace {

// The kinds by class name. Looked up by walking an object's class and its parents, so the map
// is never iterated and its order is never seen.
std::map<std::string, const TevbMemberKind*>& kinds() {
    // Being local to the function, the map is built on the first call, so a kind can be registered
    // even while other files' static objects are still being constructed.
    static std::map<std::string, const TevbMemberKind*> byName;
    return byName;
}

// The kind of no family: every answer is the default one.
const TevbMemberKind kNothing;

} // namespace

TevbMemberKind::~TevbMemberKind() = default;

TevbMemberFamily TevbMemberKind::bodyFamily() const {
    return TevbMemberFamily::kNone;
}

ZkGeMatrix3d TevbMemberKind::coordSystem(const ZkDbObject&) const {
    return ZkGeMatrix3d::kIdentity;
}

// Neither id is written, so a caller may read them only after true.
bool TevbMemberKind::endConnections(const ZkDbObject&, ZkDbObjectId&, ZkDbObjectId&) const {
    return false;
}

Zkad::ErrorStatus TevbMemberKind::addPlainBodies(TevbAcisBody&, const ZkDbObject&,
                                                 const ZkGeMatrix3d&, ZkDbDatabase*) const {
    return Zkad::eNotApplicable;
}

Zkad::ErrorStatus TevbMemberKind::addListBodies(TevbAcisBody&, int, const ZkDbObject&,
                                                const ZkGeMatrix3d&, double, ZkDbDatabase*) const {
    return Zkad::eNotApplicable;
}

double TevbMemberKind::outerThickness(const ZkDbObject&) const {
    return 0.0;
}

Zkad::ErrorStatus TevbMemberKind::facetBody(ZkDbObject&, int, Facetmodeler::Body&) const {
    return Zkad::eNotApplicable;
}

// The box is set only after the entity has given its extents; on either failure it keeps what the
// caller had in it.
Zkad::ErrorStatus TevbMemberKind::extents(const ZkDbObject& member, ZkGeBoundBlock3d& box) const {
    const auto* entity = ZkDbEntity::cast(&member);
    if (!entity) return Zkad::eWrongObjectType;
    ZkDbExtents extents;
    const Zkad::ErrorStatus es = entity->getGeomExtents(extents);
    if (es != Zkad::eOk) return es;
    box.set(extents.minPoint, extents.maxPoint);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbMemberKind::dependentBody(const ZkDbObject*, const ZkDbObject*,
                                                Facetmodeler::Body&, bool) const {
    return Zkad::eNotApplicable;
}

bool TevbMemberKind::isFitting(const ZkDbObject&) const {
    return false;
}

// The two outputs are not written here, so they mean nothing unless the status is eOk.
Zkad::ErrorStatus TevbMemberKind::takeoffGap(const ZkDbObject&, const ZkGePoint3d&, bool&,
                                             double&) const {
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbMemberKind::definitionExtent(const ZkDbObject&, double&) const {
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbMemberKind::connectionProfile(const ZkDbObject&, int32_t,
                                                    ZkDbObjectId&) const {
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbMemberKind::definitionStyleDimension(const ZkDbObject&, bool&,
                                                           double&) const {
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbMemberKind::definitionFirstSegmentLength(const ZkDbObject&, double&) const {
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbMemberKind::definitionBody(const ZkDbObject&, Facetmodeler::Body&) const {
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbMemberKind::definitionConnectionPoints(const ZkDbObject&,
                                                             std::vector<ZkGePoint3d>&) const {
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbMemberKind::definitionConnectionProfileAt(const ZkDbObject&,
                                                                const ZkGePoint3d&,
                                                                ZkDbObjectId&) const {
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbMemberKind::addSweepBody(void*, int, ZkDbDatabase*, const TevbGeCurveSweep&,
                                               const ZkGeMatrix3d&, double) const {
    return Zkad::eNotApplicable;
}

// Success with the solid unchanged: having nothing to cut is not an error, so building a run's
// body goes on.
Zkad::ErrorStatus TevbMemberKind::cutDependentBodies(TevbAcisBody&, const ZkDbObject*, bool,
                                                     bool) const {
    return Zkad::eOk;
}

// The body is reset before the error is returned, so a caller that reuses one body for several
// ends cannot pick up the previous end's part. An override has to keep this order.
Zkad::ErrorStatus TevbMemberKind::endPartBody(const ZkDbObject&, double,
                                              Facetmodeler::Body& body) const {
    body.init();
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbMemberKind::endPartSolid(const ZkDbObject&, double,
                                               TevbAcisBody& solid) const {
    solid.deleteBody();
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbMemberKind::labelGapCurves(TevbDbBuildingServiceMember&,
                                                 std::vector<std::unique_ptr<ZkGeCurve3d>>&) const {
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbMemberKind::labelGapSplit(TevbDbBuildingServiceMember&,
                                                const std::vector<ZkGePoint3d>&,
                                                std::vector<std::unique_ptr<ZkGeCurve3d>>&) const {
    return Zkad::eWrongObjectType;
}

bool TevbMemberKind::labelGapSamples(TevbDbBuildingServiceMember&, const ZkGeVector3d&,
                                     std::vector<ZkGePoint3d>&) const {
    return false;
}

int TevbMemberKind::riseDropFamilyCount() const {
    return 0;
}

const ZkRxClass* TevbMemberKind::riseDropStyleClass(int) const {
    return nullptr;
}

// A default-constructed id is the null id, which tells the caller there is no dictionary entry.
ZkDbObjectId TevbMemberKind::riseDropDefaultId(int, ZkDbDatabase*) const {
    return ZkDbObjectId();
}

Zkad::ErrorStatus TevbMemberKind::createRiseDropDefaults(int, ZkDbDatabase*) const {
    return Zkad::eInvalidInput;
}

void TevbMemberKind::repairAppended(const ZkDbObject&) const {}

Zkad::ErrorStatus TevbMemberKind::viewBlocks(const ZkDbObject&, const ZkGeMatrix3d&,
                                             const TevDrawContext*,
                                             std::vector<ZkDbObjectId>&) const {
    return Zkad::eNotApplicable;
}

// The plane is left unwritten, as it has meaning only with the answer 2.
int TevbMemberKind::symbolPlacement(const ZkDbObject&, int&) const {
    return 0;
}

Zkad::ErrorStatus TevbMemberKind::joinedEndSegment(const ZkDbObject&, const ZkGePoint3d&,
                                                   TevbJoinedEndSegment&) const {
    return Zkad::eWrongObjectType;
}

double TevbMemberKind::circuitRunLength(const ZkDbObject&, ZkDbDatabase*) const {
    return 0.0;
}

// With A registered, registering B returns A, and passing A back later restores it. A null result
// passed back erases the entry, which is again the state before.
const TevbMemberKind* tevbRegisterMemberKind(const ZkRxClass* cls, const TevbMemberKind* kind) {
    if (!cls) return nullptr;
    auto& byName = kinds();
    auto it = byName.find(cls->name());
    // The old pointer is copied out before the assignment or erase below, since both act on the
    // entry it is read from.
    const TevbMemberKind* previous = it == byName.end() ? nullptr : it->second;
    // The table stores bare pointers and deletes none, so a kind must outlive its registration.
    if (kind)
        byName[cls->name()] = kind;
    else if (it != byName.end())
        byName.erase(it);
    return previous;
}

void tevbUnregisterMemberKind(const ZkRxClass* cls, const TevbMemberKind* kind) {
    if (!cls) return;
    auto& byName = kinds();
    auto it = byName.find(cls->name());
    // The pointer comparison protects a replacement: if B has taken A's place, unregistering A
    // leaves B registered.
    if (it != byName.end() && it->second == kind) byName.erase(it);
}

void tevbRegisterMemberKinds(const TevbMemberKindRow* rows, std::size_t count) {
    // Rows are applied in order, so with two rows for one class the later one stays. The kinds
    // they replace are not reported.
    for (std::size_t i = 0; i < count; ++i)
        tevbRegisterMemberKind(rows[i].cls(), rows[i].kind);
}

void tevbUnregisterMemberKinds(const TevbMemberKindRow* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        tevbUnregisterMemberKind(rows[i].cls(), rows[i].kind);
}

// The nearest class wins: for C derived from B derived from A, with kinds on A and B, a C gets B's
// kind. A null class skips the loop and gives null.
const TevbMemberKind* tevbFindMemberKind(const ZkRxClass* cls) {
    const auto& byName = kinds();
    // With no kinds registered, this saves climbing the chain and a name lookup at each step.
    if (byName.empty()) return nullptr;
    for (const ZkRxClass* c = cls; c; c = c->myParent()) {
        auto it = byName.find(c->name());
        if (it != byName.end()) return it->second;
    }
    return nullptr;
}

const TevbMemberKind& tevbMemberKindOf(const ZkRxClass* cls) {
    const TevbMemberKind* kind = tevbFindMemberKind(cls);
    return kind ? *kind : kNothing;
}

// isA gives the object's runtime class, so a derived object reached through a base reference still
// gets its own kind.
const TevbMemberKind& tevbMemberKindOf(const ZkRxObject& object) {
    return tevbMemberKindOf(object.isA());
}
