// The fitting's bodies: kernel solids and facet bodies of the three body kinds, the insulation
// and lining shells, the bodies of the takeoff segments, the outer extents. The definition
// builds the shape; the fitting places it and caches what it may.
//
// Ownership: the body handed to a solid builder is the caller's on every path. A builder that
// fails leaves it empty (no kernel body), never deletes it.

#include "tessaly45/base/tolerance.h"
#include "tessaly45/fitting/fitting.h"

#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/family/cachekey.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tevbase/curvetools.h"
#include "tevbase/registries.h"
#include "tevdisplay/drawcontext.h"
#include "tevdisplay/facetstorage.h"
#include "tevmodeler/body.h"
#include "zk/db/readrecorder.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"

#include <cmath>

namespace {

// The facet body a cache cell holds; null when it holds none.
const Facetmodeler::Body* heldFacetBody(const TevCacheCell& cell) {
    const auto* storage = TevStorageFacetBody::cast(cell.get());
    return storage ? storage->body() : nullptr;
}

// A storage holding a copy of body.
TevStorageFacetBody* facetStorage(const Facetmodeler::Body& body) {
    auto* storage = new TevStorageFacetBody;
    storage->setBody(std::make_unique<Facetmodeler::Body>(body));
    return storage;
}

long long idValue(const ZkDbObjectId& id) {
    return static_cast<long long>(id.handle());
}

// Whether id opens as a straight run (told by class name: the runs are a family of their own).
bool isRun(const ZkDbObjectId& id) {
    const auto* cls = static_cast<const ZkRxClass*>(zkrxClassDictionary()->at("TevbDbSegment"));
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
    return cls && obj && obj->isKindOf(cls);
}

// Cuts the members that depend on the fitting (either dependents query) out of its solid,
// unless the services are building the bodies of dependents (which take no cuts of their own)
// or the fitting is outside a database object.
Zkad::ErrorStatus cutDependents(TevbAcisBody& solid, const ZkDbObject* owner) {
    if (tevbServiceMode(&TevbServiceState::visitingDependents) || !owner) return Zkad::eOk;
    const Zkad::ErrorStatus es = tevbCutDependentEndBodies(solid, owner, false);
    if (es != Zkad::eOk) return es;
    return tevbCutSecondDependentEndBodies(solid, owner, false);
}

// Cuts the bodies of the members that depend on the fitting (either dependents query) out of its
// facet body, as runs and chains do. Neither query's dependents are required: nothing records
// the second dependents of a fitting tied onto a run, whose body would otherwise fail always.
// Passed over while the services are building the bodies of dependents (which take no cuts of
// their own) and for a fitting outside a database object: 0.
Zkad::ErrorStatus cutFacetDependents(Facetmodeler::Body& body, const ZkDbObject* owner) {
    if (tevbServiceMode(&TevbServiceState::visitingDependents) || !owner) return Zkad::eOk;
    const Zkad::ErrorStatus es = tevbSubtractDependentBodies(body, owner, false);
    if (es != Zkad::eOk) return es;
    return tevbSubtractSecondDependentBodies(body, owner, false);
}

// The connection types whose open ends carry the definition's marked end pieces.
bool takesEndPieces(int32_t type) {
    return type == 7 || type == 8;
}

// Hands add (with the fitting's drawing) the definition's marked end pieces at the fitting's
// connections where no run is joined: at each, the marked segment nearest the connection point,
// as a copy without flag bit 6, in definition coordinates. The first failure ends the walk.
template <class Add>
Zkad::ErrorStatus forEachOpenEndPiece(TevbImpFitting& fitting, TevbDbFittingDef& def, Add add) {
    std::vector<int32_t> numbers;
    Zkad::ErrorStatus es = fitting.getConnectorIndices(numbers);
    if (es != Zkad::eOk) return es;
    ZkGeMatrix3d frame;
    def.getFrame(frame);
    ZkDbDatabase* db = fitting.database() ? fitting.database() : zkdbWorkingDatabase();
    for (int32_t n : numbers) {
        std::vector<ZkDbObjectId> joined;
        fitting.getObjectsConnectedAtIndex(n, joined);
        bool run = false;
        for (const ZkDbObjectId& id : joined)
            run = run || isRun(id);
        if (run) continue;
        ZkGePoint3d p;
        def.getConnectionPoint(n, p);
        p.transformBy(frame);
        const TevbGeCurveSweep* nearest = def.getNearestSegment(p);
        if (!nearest || !nearest->isFlagBit3()) continue;
        TevbGeCurveSweep piece;
        piece.copyFrom(nearest);
        piece.setFlagBit6(false);
        es = add(piece, db);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Kernel solids

Zkad::ErrorStatus TevbImpFitting::getSolid(TevbAcisBody* body, int kind) {
    if (!body || kind < 0 || kind > 2) return Zkad::eInvalidInput;
    TevCacheCell& cache = cells_[kSolidCell];
    if (kind == 1) {
        const TevCacheCell::State state = cache.getState();
        if (state == TevCacheCell::kCurrent) {
            const auto* held = TevbStorageAcisBody::cast(cache.get());
            if (!held || !held->body()) return Zkad::eInvalidInput;
            return body->copyFrom(held->body());
        }
        if (state == TevCacheCell::kEmpty)
            cache.reset(tevbCacheKey(*this, {TevCacheKeyValue::of(idValue(ownerId())),
                                             TevCacheKeyValue::of(0.0), TevCacheKeyValue::of(11.0),
                                             TevCacheKeyValue::of(0.0)}));
    }
    auto fail = [&](Zkad::ErrorStatus es) {
        body->deleteBody();
        if (kind == 1) cache.invalidate();
        return es;
    };
    const bool takeoff = usesTakeoff_ && !takeoffDefId_.isNull();
    Zkad::ErrorStatus es = Zkad::eOk;
    body->deleteBody();
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(takeoff ? takeoffDefId_ : defId_, ZkDb::kForRead);
        if (!def) return fail(Zkad::eInvalidInput);
        if (kind == 0) es = def->getSolid(body);
        if (kind == 1) es = def->getUnmarkedSolid(body);
        if (kind == 2) {
            if (!def->hasMarkedSegments()) return fail(Zkad::eInvalidInput);
            int32_t type = 0;
            getConnectionTypeAt(1, type);
            if (!takesEndPieces(type)) {
                es = def->getMarkedSolid(body);
            } else {
                body->deleteBody();
                es = forEachOpenEndPiece(
                    *this, *def.object(), [&](const TevbGeCurveSweep& piece, ZkDbDatabase* db) {
                        return tevbAddSweepBody(body, 2, db, piece, ZkGeMatrix3d(), 0.0);
                    });
            }
        }
        if (es != Zkad::eOk) return fail(es);
    }
    if (takeoff) {
        es = body->transformBy(getTakeoffFrame());
        if (es != Zkad::eOk) return fail(es);
    }
    es = body->transformBy(placement());
    if (es != Zkad::eOk) return fail(es);
    if (kind != 2) {
        es = addTakeoffSolids(body, 0.0);
        if (es != Zkad::eOk) return fail(es);
        es = cutDependents(*body, ownerObject());
        if (es != Zkad::eOk) return fail(es);
    }
    if (kind == 1) {
        TevbAcisBody* copy = body->clone();
        if (copy) {
            auto* storage = new TevbStorageAcisBody;
            storage->setBody(copy);
            cache.store(storage);
        } else {
            cache.invalidate();
        }
    }
    return Zkad::eOk;
}

bool TevbImpFitting::solidIsDefinitions() const {
    const ZkDbObject* owner = ownerObject();
    return !usesTakeoff_ && getTakeoffSegmentCount() == 0 && owner && !tevbHasDependents(*owner);
}

Zkad::ErrorStatus TevbImpFitting::getOwnUnmarkedSolid(TevbAcisBody* body) {
    if (!body) return Zkad::eInvalidInput;
    body->deleteBody();
    if (!solidIsDefinitions()) return Zkad::eInvalidInput;
    ZkDbObjectPointer<TevbDbFittingDef> def(defId_, ZkDb::kForRead);
    if (!def) return Zkad::eInvalidInput;
    const Zkad::ErrorStatus es = def->getUnmarkedSolid(body);
    if (es != Zkad::eOk) body->deleteBody();
    return es;
}

namespace {

// The shell solids: insulation (outward, cell 4, code 1) and lining (inward, cell 5, code 2).
struct ShellKind {
    int cell;
    double code;
    bool lining;
};

} // namespace

static Zkad::ErrorStatus buildShellSolid(TevbImpFitting& fitting, TevCacheCell& cache,
                                         const ShellKind& shell, double thickness,
                                         const ZkDbObjectId& defId, bool takeoff,
                                         const ZkDbObjectId& takeoffDefId, TevbAcisBody* body) {
    if (!body || std::fabs(thickness) <= kTevbTolerance) return Zkad::eInvalidInput;
    auto fail = [&](Zkad::ErrorStatus es) {
        body->deleteBody();
        return es;
    };
    TevCacheCell::State state = cache.getState();
    if (state == TevCacheCell::kEmpty) {
        const ZkDbObjectId styleId = fitting.getStyleId();
        if (styleId.isNull()) return fail(Zkad::eInvalidInput);
        cache.reset(tevbCacheKey(
            fitting,
            {TevCacheKeyValue::of(idValue(styleId)), TevCacheKeyValue::of(thickness),
             TevCacheKeyValue::of(shell.code),
             takeoff ? TevCacheKeyValue::of(idValue(takeoffDefId)) : TevCacheKeyValue::of(0.0)}));
    }
    std::unique_ptr<TevbAcisBody> built;
    const TevbAcisBody* shellBody = nullptr;
    if (state == TevCacheCell::kCurrent) {
        const auto* held = TevbStorageAcisBody::cast(cache.get());
        shellBody = held ? held->body() : nullptr;
        if (!shellBody) return fail(Zkad::eInvalidInput);
    } else {
        built = std::make_unique<TevbAcisBody>();
        Zkad::ErrorStatus es;
        {
            ZkDbObjectPointer<TevbDbFittingDef> def(takeoff ? takeoffDefId : defId, ZkDb::kForRead);
            if (!def) {
                cache.invalidate();
                return fail(Zkad::eInvalidInput);
            }
            es = shell.lining ? def->getLiningSolid(built.get(), -thickness)
                              : def->getShellSolid(built.get(), thickness);
        }
        if (es != Zkad::eOk) {
            cache.invalidate();
            return fail(es);
        }
        if (!built->isSolid()) {
            cache.invalidate();
            return fail(Zkad::eInvalidInput);
        }
        shellBody = built.get();
        if (state == TevCacheCell::kEmpty) {
            auto* storage = new TevbStorageAcisBody;
            storage->setBody(built.release());
            cache.store(storage);
        }
    }
    Zkad::ErrorStatus es = body->copyFrom(shellBody);
    if (es != Zkad::eOk) return fail(es);
    if (takeoff) {
        es = body->transformBy(fitting.getTakeoffFrame());
        if (es != Zkad::eOk) return fail(es);
    }
    es = body->transformBy(fitting.coordSystem());
    if (es != Zkad::eOk) return fail(es);
    es = fitting.addTakeoffSolids(body, shell.lining ? -thickness : thickness);
    if (es != Zkad::eOk) return fail(es);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFitting::getInsulationSolid(TevbAcisBody* body) {
    return buildShellSolid(*this, cells_[kSolidInsulationCell], {kSolidInsulationCell, 1.0, false},
                           insulation_, defId_, usesTakeoff_ && !takeoffDefId_.isNull(),
                           takeoffDefId_, body);
}

Zkad::ErrorStatus TevbImpFitting::getLiningSolid(TevbAcisBody* body) {
    return buildShellSolid(*this, cells_[kSolidLiningCell], {kSolidLiningCell, 2.0, true}, lining_,
                           defId_, usesTakeoff_ && !takeoffDefId_.isNull(), takeoffDefId_, body);
}

// ---------------------------------------------------------------------------------------------
// Facet bodies

Zkad::ErrorStatus TevbImpFitting::getModelerBody(Facetmodeler::Body& body, int kind) {
    if (kind < 0 || kind > 2) return Zkad::eInvalidInput;
    TevCacheCell& cache = cells_[kModelerBodyCell];
    if (kind == 1) {
        const TevCacheCell::State state = cache.getState();
        if (state == TevCacheCell::kCurrent) {
            const Facetmodeler::Body* held = heldFacetBody(cache);
            if (!held) return Zkad::eInvalidInput;
            body = *held;
            return Zkad::eOk;
        }
        if (state == TevCacheCell::kEmpty)
            cache.reset(tevbCacheKey(*this, {TevCacheKeyValue::of(idValue(ownerId())),
                                             TevCacheKeyValue::of(0.0), TevCacheKeyValue::of(12.0),
                                             TevCacheKeyValue::of(0.0)}));
    }
    Zkad::ErrorStatus es = Zkad::eOk;
    body.init();
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(defId_, ZkDb::kForRead);
        if (!def) return Zkad::eInvalidInput;
        if (kind == 0) es = def->getBody(body);
        if (kind == 1) es = def->getUnmarkedBody(body);
        if (kind == 2) {
            if (!def->hasMarkedSegments()) return Zkad::eInvalidInput;
            int32_t type = 0;
            getConnectionTypeAt(1, type);
            if (!takesEndPieces(type)) {
                es = def->getMarkedBody(body);
            } else {
                es = forEachOpenEndPiece(
                    *this, *def.object(), [&](const TevbGeCurveSweep& piece, ZkDbDatabase* db) {
                        Facetmodeler::Body part;
                        if (tevbAddSweepBody(&part, 0, db, piece, ZkGeMatrix3d(), 0.0) !=
                                Zkad::eOk ||
                            !body.unite(part)) {
                            tevReportException(nullptr, 0);
                            return Zkad::eInvalidInput;
                        }
                        return Zkad::eOk;
                    });
            }
        }
    }
    if (es != Zkad::eOk) return es;
    body.transform(Facetmodeler::Transf3d(placement()));
    if (kind != 2) {
        // The takeoff segments' bodies bring the dependents' cuts with them; without takeoff
        // segments the cuts are made here.
        es = takeoffs_.isEmpty() ? cutFacetDependents(body, ownerObject())
                                 : addTakeoffModelerBodies(body);
        if (es != Zkad::eOk) {
            if (kind == 1) cache.invalidate();
            return es;
        }
    }
    // A body built for another object's cut lacks the cuts of its own dependents: it is no body
    // to keep for the fitting's own display.
    if (kind == 1 && !tevbServiceMode(&TevbServiceState::visitingDependents))
        cache.store(facetStorage(body));
    return Zkad::eOk;
}

namespace {

Zkad::ErrorStatus buildShellBody(TevbImpFitting& fitting, TevCacheCell& cache, double code,
                                 bool lining, double thickness, const ZkDbObjectId& defId,
                                 Facetmodeler::Body& body) {
    if (std::fabs(thickness) <= kTevbTolerance) return Zkad::eInvalidInput;
    const TevCacheCell::State state = cache.getState();
    if (state == TevCacheCell::kCurrent) {
        const Facetmodeler::Body* held = heldFacetBody(cache);
        if (!held) return Zkad::eInvalidInput;
        body = *held;
    } else {
        if (state == TevCacheCell::kEmpty) {
            const ZkDbObjectId styleId = fitting.getStyleId();
            if (styleId.isNull()) return Zkad::eInvalidInput;
            cache.reset(tevbCacheKey(
                fitting, {TevCacheKeyValue::of(idValue(styleId)), TevCacheKeyValue::of(thickness),
                          TevCacheKeyValue::of(code), TevCacheKeyValue::of(0.0)}));
        }
        Facetmodeler::Body built;
        Zkad::ErrorStatus es;
        {
            ZkDbObjectPointer<TevbDbFittingDef> def(defId, ZkDb::kForRead);
            if (!def) return Zkad::eInvalidInput;
            es = lining ? def->getLiningBody(built, -thickness)
                        : def->getShellBody(built, thickness);
        }
        if (es != Zkad::eOk) return es;
        if (!built.isValid()) {
            cache.invalidate();
            return Zkad::eInvalidInput;
        }
        if (state == TevCacheCell::kEmpty) cache.store(facetStorage(built));
        body = built;
    }
    body.transform(Facetmodeler::Transf3d(fitting.coordSystem()));
    return fitting.addTakeoffModelerBodies(body);
}

} // namespace

Zkad::ErrorStatus TevbImpFitting::getInsulationModelerBody(Facetmodeler::Body& body) {
    return buildShellBody(*this, cells_[kModelerInsulationCell], 3.0, false, insulation_, defId_,
                          body);
}

Zkad::ErrorStatus TevbImpFitting::getLiningModelerBody(Facetmodeler::Body& body) {
    return buildShellBody(*this, cells_[kModelerLiningCell], 4.0, true, lining_, defId_, body);
}

Zkad::ErrorStatus TevbImpFitting::getFacetBody(Facetmodeler::Body& body, int32_t type) {
    if (type == 3) return getInsulationModelerBody(body);
    if (type < 0 || type > 2) return Zkad::eInvalidInput;
    return getModelerBody(body, type);
}

Zkad::ErrorStatus TevbImpFitting::drawModelerBody(TevDrawContext* context, int kind) {
    if (!context) return Zkad::eInvalidInput;
    Facetmodeler::Body body;
    Zkad::ErrorStatus es = getModelerBody(body, kind);
    if (es != Zkad::eOk) return es;
    context->drawFacetBody(body);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Takeoff segments' bodies

namespace {

// Hands add each takeoff segment that is not switched off (flag bit 19) and passes keep, with
// the fitting's placement and drawing. Takeoff segments that all contribute nothing leave the
// body as it is: no failure. The first failure ends the walk.
template <class Keep, class Add>
Zkad::ErrorStatus forEachTakeoffSegment(const TevbImpFitting& fitting, Keep keep, Add add) {
    const ZkGeMatrix3d m = fitting.coordSystem(); // the fitting's placement
    ZkDbDatabase* db = fitting.database() ? fitting.database() : zkdbWorkingDatabase();
    for (int32_t i = 0; i < fitting.getTakeoffSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = fitting.getTakeoffSegment(i);
        if (!s || s->isFlagBit19() || !keep(*s)) continue;
        const Zkad::ErrorStatus es = add(*s, m, db);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus TevbImpFitting::addTakeoffSolids(TevbAcisBody* body, double offset) {
    if (!body) return Zkad::eInvalidInput;
    if (takeoffs_.isEmpty()) return Zkad::eOk;
    extentsStale_ = true;
    const Zkad::ErrorStatus es = forEachTakeoffSegment(
        *this, [](const TevbGeCurveSweep&) { return true; },
        [&](const TevbGeCurveSweep& s, const ZkGeMatrix3d& m, ZkDbDatabase* db) {
            return tevbAddSweepBody(body, 2, db, s, m, offset);
        });
    if (es != Zkad::eOk) return es;
    // A grown body (insulation, lining) has the members that depend on the fitting cut out.
    if (std::fabs(offset) <= kTevbTolerance) return Zkad::eOk;
    return cutDependents(*body, ownerObject());
}

Zkad::ErrorStatus TevbImpFitting::addTakeoffModelerBodies(Facetmodeler::Body& body) {
    if (takeoffs_.isEmpty()) return Zkad::eOk;
    extentsStale_ = true;
    int built = 0;
    const Zkad::ErrorStatus es = forEachTakeoffSegment(
        *this,
        [](const TevbGeCurveSweep& s) { return !(std::fabs(s.getLength()) <= kTevbTolerance); },
        [&](const TevbGeCurveSweep& s, const ZkGeMatrix3d& m, ZkDbDatabase* db) {
            Facetmodeler::Body part;
            const Zkad::ErrorStatus es = tevbAddSweepBody(&part, 0, db, s, m, 0.0);
            if (es != Zkad::eOk) return es;
            if (!body.unite(part)) {
                tevReportException(nullptr, 0);
                return Zkad::eInvalidInput;
            }
            ++built;
            return Zkad::eOk;
        });
    if (es != Zkad::eOk) return es;
    // Built for another member's cut, a takeoff none of whose segments reaches into the run
    // has nothing to cut there: 3, and the member passes it over.
    if (tevbServiceMode(&TevbServiceState::visitingDependents))
        return built > 0 ? Zkad::eOk : Zkad::eInvalidInput;
    // Then the cuts of the members that depend on the fitting.
    return cutFacetDependents(body, ownerObject());
}

// ---------------------------------------------------------------------------------------------
// Outer extents

Zkad::ErrorStatus TevbImpFitting::getOuterExtents(ZkGeBoundBlock3d& block) {
    if (!takeoffs_.isEmpty()) {
        TevbDbFittingDef* def = openFittingDef();
        if (!def) return Zkad::eInvalidInput;
        Zkad::ErrorStatus es = def->getBoundBlock(block);
        def->close();
        if (es != Zkad::eOk) return es;
        block.transformBy(placement());
        return Zkad::eOk;
    }
    if (std::fabs(insulation_) <= kTevbTolerance) return getTransformedExtents(block);
    TevbAcisBody shell;
    Zkad::ErrorStatus es = getInsulationSolid(&shell);
    if (es != Zkad::eOk) return es;
    return shell.getBoundingBox(block);
}
