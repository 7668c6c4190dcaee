// Drawing kernel solids and blocks, and cutting dependents' bodies out of a facet body.

#include "tessaly45/geometry/bodydraw.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/geometry/acisbody.h"
#include "tevbase/dependents.h"
#include "tevdisplay/drawcontext.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"

#include <memory>
#include <vector>

void tevbDrawAcisBody(TevDrawContext* context, TevbAcisBody* solid) {
    std::unique_ptr<TevbAcisBody> held(solid); // consumed on every path
    if (!context || !held) return;
    // A host solid is drawn only in the draw mode that takes whole entities (mode 1), and only
    // when the drawing drawn does not save proxy graphics or the context itself asks for the
    // solid; every other draw shows the silhouettes. The drawing drawn is the context's (a
    // drawing that is not the working one is drawn by its own setting); a context that names
    // none draws for the working drawing.
    const ZkDbDatabase* drawn = context->database() ? context->database() : zkdbWorkingDatabase();
    const bool savesProxyGraphics = drawn && drawn->saveProxyGraphics() == 1;
    const bool hostSolid =
        (!savesProxyGraphics || context->isProxyGraphics()) && context->drawMode() == 1;
    if (hostSolid && held->body()) {
        auto host = std::make_unique<ZkDb3dSolid>();
        // The host solid frees the body it holds: the wrapper gives its ownership up first.
        if (host->setBody(held->body()) == Zkad::eOk) {
            held->releaseBodyOwnership();
            const ZkGiTraits& traits = context->traits();
            host->setLayer(traits.layer);
            host->setColorIndex(traits.color, true);
            host->setLinetype(traits.linetype, true);
            host->setLinetypeScale(traits.linetypeScale, true);
            context->drawEntity(host.get());
            return;
        }
        // No host solid can hold the body: it is drawn as silhouettes instead, and the
        // wrapper is still deleted.
    }
    held->getSilhouetteCurves(context, true);
}

void tevbDrawBlockContents(TevDrawContext* context, const ZkDbObjectId* blockId,
                           const ZkGeMatrix3d& transform) {
    if (!context || !blockId || blockId->isNull()) return;
    ZkDbBlockTableRecord* block = nullptr;
    if (zkdbOpenObject(block, *blockId, ZkDb::kForRead) != Zkad::eOk) return;
    std::vector<ZkDbObjectId> ids = block->entityIds();
    // The block's base point comes to the transform's origin, as the host draws a block
    // reference (and as view blocks are drawn).
    const ZkGeMatrix3d placed =
        transform * ZkGeMatrix3d::translation(ZkGePoint3d::kOrigin - block->origin());
    block->close();
    const std::int16_t color = context->traits().color;
    const bool explode = context->contextClass() == TevDrawContextClass::kExplode ||
                         context->isClass("TevStreamObjExplode");
    if (color == 0 || color == 256 || explode) {
        context->drawBlock(*blockId, placed);
        return;
    }
    context->pushModelTransform(placed);
    for (const ZkDbObjectId& id : ids)
        context->drawEntity(id);
    context->popModelTransform();
}

namespace {

Zkad::ErrorStatus subtractDependents(Facetmodeler::Body& body, const ZkDbObject* object,
                                     bool requireAny, bool second) {
    if (!object) return Zkad::eInvalidInput;
    ZkDbDatabase* db = object->database();
    if (!db) return Zkad::eOk;
    std::vector<ZkDbObjectId> ids;
    if (auto* service = tevbFindDrawingPart<TevDependencyService>(db)) {
        if (second)
            service->getSecondDependents(object->objectId(), ids);
        else
            service->getDependents(object->objectId(), ids);
    }
    if (requireAny && ids.empty()) return Zkad::eInvalidInput;
    TevbVisitingDependentsScope visiting;
    for (const ZkDbObjectId& id : ids) {
        if (id == object->objectId()) continue;
        ZkDbObject* dependent = nullptr;
        if (zkdbOpenObject(dependent, id, ZkDb::kForRead) != Zkad::eOk) continue;
        // The dependent's kind builds what is cut; an object of no kind is passed over (2).
        Facetmodeler::Body cut;
        const Zkad::ErrorStatus es =
            tevbMemberKindOf(*dependent).dependentBody(dependent, object, cut, second);
        dependent->close();
        if (es != Zkad::eOk) continue; // skipped, or no body to cut
        if (!body.subtract(cut)) return Zkad::eInvalidInput;
    }
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus tevbSubtractDependentBodies(Facetmodeler::Body& body, const ZkDbObject* object,
                                              bool requireAny) {
    return subtractDependents(body, object, requireAny, false);
}

Zkad::ErrorStatus tevbSubtractSecondDependentBodies(Facetmodeler::Body& body,
                                                    const ZkDbObject* object, bool requireAny) {
    return subtractDependents(body, object, requireAny, true);
}
