/*
 * Unites the solids of listed members into one body, kernel or facet, and intersects two such
 * bodies, either to draw the overlap or to hand it to a receiver. A registry pairs class queries
 * with builders; each id is looked up there and its solid built into an owned wrapper before it
 * joins the running body. Both kinds of union share that lookup, but a member that fails to build
 * makes the kernel union report an error, while the facet union skips it. Builders have to be
 * registered before the first query that needs them.
 */
#include "tessaly45/geometry/interference.h"

#include "tessaly45/geometry/acisbody.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <memory>

namespace {

constexpr int kOuterThicknessMode = 3;
constexpr std::int16_t kRed = 1;

struct SolidBuilderEntry {
    TevbMemberClassQuery classOf;
    TevbMemberSolidBuilder builder;
};

// The list is constructed on the first call, so a registration made during static initialisation
// finds it ready.
std::vector<SolidBuilderEntry>& solidBuilders() {
    static std::vector<SolidBuilderEntry> list;
    return list;
}

// The builder registered for the class of the object with the id; null for an id that does
// not open or whose class has none.
TevbMemberSolidBuilder builderFor(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForRead);
    if (!object) return nullptr;
    // A base class registered ahead of a class derived from it also takes the derived objects,
    // since the search stops at the first match.
    for (const SolidBuilderEntry& e : solidBuilders()) {
        const ZkRxClass* cls = e.classOf();
        if (cls && object->isKindOf(cls)) return e.builder;
    }
    return nullptr;
}

// The member's solid: 0 with a wrapper that holds a body; 2 for an id passed over; anything
// else a failure.
Zkad::ErrorStatus memberSolid(const ZkDbObjectId& id, int mode,
                              std::unique_ptr<TevbAcisBody>& out) {
    TevbMemberSolidBuilder builder = builderFor(id);
    if (!builder) return Zkad::eNotApplicable;
    TevbAcisBody* solid = nullptr;
    const Zkad::ErrorStatus es = builder(id, mode, solid);
    // Ownership is taken before the status is looked at, so a solid handed back along with a
    // failure is freed too.
    out.reset(solid);
    if (es != Zkad::eOk) return es;
    return out && out->body() ? Zkad::eOk : Zkad::eInvalidInput;
}

} // namespace

void tevbRegisterMemberSolidBuilder(TevbMemberClassQuery classOf, TevbMemberSolidBuilder builder) {
    if (!classOf) return;
    std::vector<SolidBuilderEntry>& list = solidBuilders();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // A new builder replaces the old one in place, which keeps the class's position in the
        // matching order. Erasing invalidates the iterator, so the loop must end right after it.
        if (it->classOf != classOf) continue;
        if (builder)
            it->builder = builder;
        else
            list.erase(it);
        return;
    }
    if (builder) list.push_back({classOf, builder});
}

Zkad::ErrorStatus tevbBuildMembersSolidBody(TevbAcisBody& body, int mode,
                                            const std::vector<ZkDbObjectId>& ids, ZkDbDatabase*) {
    Zkad::ErrorStatus result = Zkad::eOk;
    for (const ZkDbObjectId& id : ids) {
        std::unique_ptr<TevbAcisBody> solid;
        const Zkad::ErrorStatus es = memberSolid(id, mode, solid);
        // A builder that itself returns eNotApplicable is passed over in the same way as an
        // unregistered class. An empty list therefore gives eOk and leaves body as it was.
        if (es == Zkad::eNotApplicable) continue;
        if (es != Zkad::eOk || body.unite(solid.get()) != Zkad::eOk) result = Zkad::eInvalidInput;
    }
    return result;
}

Zkad::ErrorStatus tevbBuildMembersFacetBody(Facetmodeler::Body& body, int mode,
                                            const std::vector<ZkDbObjectId>& ids,
                                            const std::vector<ZkGeMatrix3d>& transforms,
                                            ZkDbDatabase*) {
    bool any = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::unique_ptr<TevbAcisBody> solid;
        if (memberSolid(ids[i], mode, solid) != Zkad::eOk) continue;
        Facetmodeler::Body piece;
        piece.adopt(solid->body());
        // The wrapper lets go of the kernel body that piece has adopted, so that its destruction
        // at the end of the iteration does not free it.
        solid->releaseBodyOwnership();
        // Transforms go by position in ids, not by members built: when ids[0] is skipped, ids[1]
        // still takes transforms[1].
        if (i < transforms.size() && !transforms[i].isEqualTo(ZkGeMatrix3d::kIdentity) &&
            !piece.transform(Facetmodeler::Transf3d(transforms[i])))
            return Zkad::eInvalidInput;
        // Returning here leaves body holding the pieces united so far.
        if (!body.unite(piece)) return Zkad::eInvalidInput;
        any = true;
    }
    return any ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevbDrawInterferenceSolid(const std::vector<ZkDbObjectId>& a,
                                            const std::vector<ZkDbObjectId>& b, bool add,
                                            ZkDbDatabase* db) {
    TevbAcisBody first, second;
    if (tevbBuildMembersSolidBody(first, kOuterThicknessMode, a, db) != Zkad::eOk)
        return Zkad::eInvalidInput;
    if (tevbBuildMembersSolidBody(second, kOuterThicknessMode, b, db) != Zkad::eOk ||
        !second.isSolid())
        return Zkad::eInvalidInput;
    // A list whose ids were all passed over builds without an error, so a missing first body is
    // caught here.
    if (!first.body() || first.intersect(&second) != Zkad::eOk) return Zkad::eInvalidInput;
    // Touching members share a face or an edge at most: no solid, nothing to show.
    if (!first.isSolid() || !add) return Zkad::eOk;

    // From here on the status tells only that the overlap was computed: eOk also comes back when
    // no solid could be added.
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return Zkad::eOk;
    auto solid = std::make_unique<ZkDb3dSolid>();
    if (solid->setBody(first.body()) != Zkad::eOk) return Zkad::eOk;
    // Ownership is given up only after setBody succeeds; until then first still frees the body.
    first.releaseBodyOwnership();
    solid->setColorIndex(kRed);
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    if (!space || space->appendZkDbEntity(id, solid.get()) != Zkad::eOk) return Zkad::eOk;
    // Once appended, the solid belongs to the database and is closed, not deleted; if appending
    // fails, the unique_ptr deletes it.
    solid.release()->close();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbIntersectMemberBodies(const std::vector<ZkDbObjectId>& a,
                                            const std::vector<ZkGeMatrix3d>& ta,
                                            const std::vector<ZkDbObjectId>& b,
                                            const std::vector<ZkGeMatrix3d>& tb,
                                            TevbFacetBodyReceiver* receiver, ZkDbDatabase* db) {
    if (!receiver) return Zkad::eInvalidInput;
    Facetmodeler::Body first, second;
    if (tevbBuildMembersFacetBody(first, kOuterThicknessMode, a, ta, db) != Zkad::eOk ||
        tevbBuildMembersFacetBody(second, kOuterThicknessMode, b, tb, db) != Zkad::eOk)
        return Zkad::eInvalidInput;
    // The overlap is left in second. With tb.front() a shift of 10 along x, an overlap found at x
    // = 12 is handed over at x = 2.
    if (!second.intersect(first) ||
        (!tb.empty() && !second.transform(Facetmodeler::Transf3d(tb.front().inverse())))) {
        second.init();
        return Zkad::eInvalidInput;
    }
    // second is a local, so the receiver has to take its contents before takeBody returns.
    receiver->takeBody(second);
    return Zkad::eOk;
}
