#include "tessaly45/family/memberbodies.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/family/interference.h"
#include "tessaly45/geometry/spatialquery.h"
#include "tevbase/dependents.h"
#include "tevbase/layershown.h"
#include "tevbase/spatialindex.h"
#include "tevdisplay/drawcontext.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/solid3d.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// The kind of the object's class when it is of one of the families given; null when not.
const TevbMemberKind* kindOfFamily(const ZkDbObject& object,
                                   std::initializer_list<TevbMemberFamily> families) {
    const TevbMemberKind* kind = tevbFindMemberKind(object.isA());
    if (!kind) return nullptr;
    for (TevbMemberFamily family : families)
        if (kind->bodyFamily() == family) return kind;
    return nullptr;
}

// The kind of the object's class when it takes part in the walks; null when not.
const TevbMemberKind* bodyKindOf(const ZkDbObject& object) {
    const TevbMemberKind* kind = tevbFindMemberKind(object.isA());
    return kind && kind->bodyFamily() != TevbMemberFamily::kNone ? kind : nullptr;
}

// The dependents of the object in its drawing, first or second query.
std::vector<ZkDbObjectId> dependentsOf(const ZkDbObject& object, ZkDbDatabase* db, bool second) {
    std::vector<ZkDbObjectId> ids;
    if (auto* service = tevbFindDrawingPart<TevDependencyService>(db)) {
        if (second)
            service->getSecondDependents(object.objectId(), ids);
        else
            service->getDependents(object.objectId(), ids);
    }
    return ids;
}

// The plain bodies of a dependent in its own coordinate system, subtracted from the target.
// 0 when cut or when it gives no solid; the subtraction's status otherwise.
Zkad::ErrorStatus cutDependent(TevbAcisBody& target, const ZkDbObject& dependent,
                               const TevbMemberKind& kind, ZkDbDatabase* db) {
    auto solid = std::make_unique<TevbAcisBody>();
    if (kind.addPlainBodies(*solid, dependent, kind.coordSystem(dependent), db) != Zkad::eOk ||
        !solid->isSolid())
        return Zkad::eOk;
    return target.subtract(solid.get());
}

// Walks the dependents of the object (its first or second query) that open for read and are of
// one of the families, past the object itself and the ids skip(id) names; skipOf() gives skip
// once the walk's visiting scope is open. cut(dependent, kind, db) answers for each dependent,
// and a failing answer ends the walk with it. Without an object, or without dependents when
// requireAny: 3; outside a drawing: 0.
template <class SkipOf, class Cut>
Zkad::ErrorStatus walkDependents(const ZkDbObject* object, bool second, bool requireAny,
                                 std::initializer_list<TevbMemberFamily> families, SkipOf&& skipOf,
                                 Cut&& cut) {
    if (!object) return Zkad::eInvalidInput;
    ZkDbDatabase* db = object->database();
    if (!db) return Zkad::eOk;
    const std::vector<ZkDbObjectId> ids = dependentsOf(*object, db, second);
    if (requireAny && ids.empty()) return Zkad::eInvalidInput;
    // The bodies built meanwhile are those of dependents, which take no cuts of their own.
    TevbVisitingDependentsScope visiting;
    const auto skip = skipOf();
    const ZkDbObjectId self = object->objectId();
    for (const ZkDbObjectId& id : ids) {
        if (id == self || skip(id)) continue;
        ZkDbObjectPointer<ZkDbObject> dependent(id, ZkDb::kForRead);
        if (!dependent) continue;
        const TevbMemberKind* kind = kindOfFamily(*dependent.object(), families);
        if (!kind) continue;
        Zkad::ErrorStatus es = cut(*dependent.object(), *kind, db);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

// Hands the common body to the context's facet-body drawing.
class DrawnBody : public TevbFacetBodyReceiver {
public:
    explicit DrawnBody(TevDrawContext& context) : context_(context) {}
    void takeBody(Facetmodeler::Body& body) override {
        if (!body.isEmpty()) context_.drawFacetBody(body);
    }

private:
    TevDrawContext& context_;
};

// The facet body of an entity that is no member: a 3D solid or body gives a copy of its own.
// False for any other entity (it contributes nothing).
bool entityFacetBody(const ZkDbObject& object, Facetmodeler::Body& body) {
    const auto* solid = ZkDb3dSolid::cast(&object);
    if (!solid || solid->isNull()) return false;
    TevbAcisBody copy;
    if (copy.setBodyCopy(static_cast<const BODY*>(solid->body())) != Zkad::eOk || !copy.body())
        return false;
    body.adopt(static_cast<BODY*>(copy.body()));
    copy.releaseBodyOwnership();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A list of members united into one solid

Zkad::ErrorStatus tevbAddMemberListBodies(TevbAcisBody& target, int mode,
                                          std::vector<ZkDbObjectId> ids, ZkDbDatabase* db) {
    bool failed = false;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbObject> member(id, ZkDb::kForRead);
        if (!member) continue;
        const TevbMemberKind* kind = bodyKindOf(*member.object());
        if (!kind) continue;
        double offset = 0.0;
        int filter = mode;
        if (mode == kTevbOuterThicknessMode) {
            filter = 0;
            offset = std::max(0.0, kind->outerThickness(*member.object()));
        }
        if (kind->addListBodies(target, filter, *member.object(),
                                kind->coordSystem(*member.object()), offset, db) != Zkad::eOk)
            failed = true;
    }
    return failed ? Zkad::eInvalidInput : Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Dependents cut out of a solid

Zkad::ErrorStatus tevbCutDependentEndBodies(TevbAcisBody& target, const ZkDbObject* object,
                                            bool requireAny) {
    const ZkDbObjectId self = object ? object->objectId() : ZkDbObjectId();
    return walkDependents(
        object, false, requireAny,
        {TevbMemberFamily::kRun, TevbMemberFamily::kChain, TevbMemberFamily::kPart},
        [] { return [](const ZkDbObjectId&) { return false; }; },
        [&](const ZkDbObject& dependent, const TevbMemberKind& kind, ZkDbDatabase* db) {
            // A dependent joined to the object at an end belongs to it there: it is not cut.
            ZkDbObjectId first, second;
            if (kind.endConnections(dependent, first, second) && (first == self || second == self))
                return Zkad::eOk;
            return cutDependent(target, dependent, kind, db) != Zkad::eOk ? Zkad::eInvalidInput
                                                                          : Zkad::eOk;
        });
}

bool tevbHasDependents(const ZkDbObject& object) {
    ZkDbDatabase* db = object.database();
    if (!db) return false;
    for (bool second : {false, true})
        for (const ZkDbObjectId& id : dependentsOf(object, db, second))
            if (id != object.objectId()) return true;
    return false;
}

Zkad::ErrorStatus tevbCutSecondDependentEndBodies(TevbAcisBody& target, const ZkDbObject* object,
                                                  bool requireAny) {
    const std::initializer_list<TevbMemberFamily> kFamilies = {
        TevbMemberFamily::kRun, TevbMemberFamily::kChain, TevbMemberFamily::kFitting};
    return walkDependents(
        object, true, requireAny, kFamilies,
        [&] {
            // The object's own end connections: the members it is joined to are not cut out of
            // it.
            ZkDbObjectId first, second;
            const TevbMemberKind* own = kindOfFamily(*object, kFamilies);
            if (!own || !own->endConnections(*object, first, second))
                first = second = ZkDbObjectId();
            return [first, second](const ZkDbObjectId& id) {
                return (!first.isNull() && id == first) || (!second.isNull() && id == second);
            };
        },
        [&](const ZkDbObject& dependent, const TevbMemberKind& kind, ZkDbDatabase* db) {
            // Whatever the subtraction answers, the walk goes on.
            cutDependent(target, dependent, kind, db);
            return Zkad::eOk;
        });
}

// ---------------------------------------------------------------------------------------------
// Facet bodies of members united

Zkad::ErrorStatus tevbUniteMemberBodies(Facetmodeler::Body& body, int type,
                                        std::vector<ZkDbObjectId> ids,
                                        const std::vector<ZkGeMatrix3d>& transforms,
                                        ZkDbDatabase*) {
    bool failed = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ZkDbObjectPointer<ZkDbObject> object(ids[i], ZkDb::kForRead);
        if (!object) continue;
        Facetmodeler::Body piece;
        bool ok = false;
        if (const TevbMemberKind* kind = bodyKindOf(*object.object())) {
            if (type < 0 || type > 3) {
                ok = false;
            } else {
                ok = kind->facetBody(*object.object(), type, piece) == Zkad::eOk;
                // Without insulation the outer body is the plain one.
                if (!ok && type == 3) ok = kind->facetBody(*object.object(), 0, piece) == Zkad::eOk;
            }
        } else if (!entityFacetBody(*object.object(), piece)) {
            continue;
        } else {
            ok = true;
        }
        if (ok && i < transforms.size() && !transforms[i].isEqualTo(ZkGeMatrix3d::kIdentity))
            ok = piece.transform(Facetmodeler::Transf3d(transforms[i]));
        if (!ok) {
            failed = true;
            continue;
        }
        if (!body.unite(piece)) failed = true;
    }
    // An empty union after a failure holds nothing valid either.
    if (!failed || (!body.isEmpty() && body.isValid())) return Zkad::eOk;
    return Zkad::eInvalidInput;
}

// ---------------------------------------------------------------------------------------------
// Interference of an object with its neighbours

Zkad::ErrorStatus tevbInterferenceExtents(const ZkDbObject& object, ZkGeBoundBlock3d& box) {
    // A kind that does not answer its own extents, and an object of no kind, give the entity's
    // geometric extents.
    return tevbMemberKindOf(object).extents(object, box);
}

ZkDbDatabase* tevbDrawingIndexingMembersOf(ZkDbDatabase* db) {
    if (!db) return zkdbWorkingDatabase();
    // An external reference's drawing may itself be loaded by another one's: its members are
    // shown (and indexed) by the outermost drawing.
    while (ZkDbDatabase* loading = db->xrefBlockId().database())
        db = loading;
    return db;
}

Zkad::ErrorStatus tevbHighlightInterferences(const ZkDbObject* object, TevDrawContext* context,
                                             ZkDbDatabase* db) {
    if (!object || !context || context->isReducedDetail()) return Zkad::eInvalidInput;
    ZkGeBoundBlock3d box;
    Zkad::ErrorStatus es = tevbInterferenceExtents(*object, box);
    if (es != Zkad::eOk) return es;
    TevSpatialIndex* firstIndex = nullptr;
    TevSpatialIndex* secondIndex = nullptr;
    tevbFrameAccess().memberIndexes(tevbDrawingIndexingMembersOf(object->database()), firstIndex,
                                    secondIndex);
    const TevbSpatialIndex index(firstIndex, secondIndex);
    if (!index.isValid()) return Zkad::eOk;

    const ZkDbObjectId self = object->objectId();
    const ZkGeMatrix3d T = context->modelTransform();
    const bool placed = !T.isEqualTo(ZkGeMatrix3d::kIdentity);
    TevObjectPath ownPath;
    bool hasOwnPath = false;
    if (placed) {
        // Drawn through a block reference: the object's own path is the one carried by the
        // context's transform.
        std::vector<TevObjectPath> paths;
        if (firstIndex) {
            es = firstIndex->getPaths(self, paths);
            if (es != Zkad::eOk) return es;
        }
        if (paths.empty()) return Zkad::eOk;
        for (const TevObjectPath& path : paths)
            if (!hasOwnPath && path.hasContainers() && path.transformOrIdentity().isEqualTo(T)) {
                ownPath = path;
                hasOwnPath = true;
            }
        box.transformBy(T);
    }
    const std::vector<ZkDbObjectId> objectIds{self};
    const std::vector<ZkGeMatrix3d> objectTransforms{placed ? T : ZkGeMatrix3d::kIdentity};

    std::vector<TevObjectPath> found;
    index.queryBox(found, box.getMinPoint(), box.getMaxPoint());
    std::vector<ZkDbObjectId> candidates;
    std::vector<ZkGeMatrix3d> candidateTransforms;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const TevObjectPath& path = *it;
        if (placed ? (hasOwnPath ? path == ownPath : path.leaf == self) : path.leaf == self)
            continue;
        ZkDbObjectPointer<ZkDbObject> other(path.leaf, ZkDb::kForRead);
        // Only members and solids have a body to meet the object's.
        if (!other || (!bodyKindOf(*other.object()) && !ZkDb3dSolid::cast(other.object())))
            continue;
        ZkGeBoundBlock3d otherBox;
        if (tevbInterferenceExtents(*other.object(), otherBox) != Zkad::eOk) continue;
        const ZkGeMatrix3d m = path.transformOrIdentity();
        if (path.hasContainers()) otherBox.transformBy(m);
        const auto* entity = ZkDbEntity::cast(other.object());
        if (entity && !tevIsLayerDisplayed(entity)) continue;
        if (box.isDisjoint(otherBox)) continue;
        candidates.push_back(path.leaf);
        candidateTransforms.push_back(m);
    }
    if (candidates.empty()) return Zkad::eOk;
    DrawnBody drawn(*context);
    return tevbIntersectMemberBodies(candidates, candidateTransforms, objectIds, objectTransforms,
                                     &drawn, db);
}
