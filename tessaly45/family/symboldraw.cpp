/*
 * Draws the blocks a part definition holds for a view, scaled to a wanted size and set at a
 * placement. Both public functions go through drawViewBlocks, which opens the definition, collects
 * its map of view definitions to blocks and passes each fitting entry to drawBlock. A DrawRules
 * value carries the differences between the two callers, so a change to the shared path affects
 * both. drawBlock measures the block first, works out one factor per axis, then draws between two
 * pushed transforms that it pops again at its end.
 */
#include "tessaly45/family/symboldraw.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/partdef.h"
#include "tevdisplay/drawcontext.h"
#include "tevresmgr/strings.h"
#include "zk/db/entity.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <strings.h>
#include <vector>

namespace {

constexpr int kHaloedLineRepName = 622;

// What differs between the rise and drop symbol and a plain view block.
struct DrawRules {
    bool riseDrop;     // kind filter, name fall-back, own scale, invisibility and linetypes
    int32_t shapeKind; // the kind drawn (rise and drop only)
    // Read only together with riseDrop; on its own it changes nothing.
    bool drawWhole;    // hand every block over whole
};

// A view definition that names no shape serves every shape.
constexpr int32_t kAnyShape = -3;

// The size of a block for scaling: the extents of every entity in it, invisible ones included
// (a symbol's invisible outline sets its size), each axis 1 when empty or flat.
ZkGeVector3d blockSize(const std::vector<ZkDbObjectId>& ids) {
    ZkDbExtents all;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        ZkDbExtents e;
        if (entity && entity->getGeomExtents(e) == Zkad::eOk && !e.isEmpty()) all.addExt(e);
    }
    // Starting from 1 on each axis keeps the later divisions defined: a flat symbol 2 wide and 3
    // high measures (2, 3, 1).
    ZkGeVector3d size(1.0, 1.0, 1.0);
    if (all.isEmpty()) return size;
    const ZkGeVector3d d = all.maxPoint - all.minPoint;
    if (!tevbIsZero(d.x)) size.x = d.x;
    if (!tevbIsZero(d.y)) size.y = d.y;
    if (!tevbIsZero(d.z)) size.z = d.z;
    return size;
}

// A factor of zero would flatten the block to nothing, so it counts as 1. This also covers a
// wanted size of 0, since 0 divided by the block size is 0.
double orOne(double factor) {
    return tevbIsZero(factor) ? 1.0 : factor;
}

// An entity's own linetype, if it names one rather than following its layer or block.
bool hasOwnLinetype(const ZkDbEntity& entity) {
    const std::string& lt = entity.linetype();
    return !lt.empty() && strcasecmp(lt.c_str(), "ByLayer") != 0 &&
           strcasecmp(lt.c_str(), "ByBlock") != 0;
}

void drawBlock(TevDrawContext* ctx, const ZkDbObjectId& blockId, const TevbMvPartViewDef& view,
               const ZkGeVector3d& sizes, double rotation, const ZkGeMatrix3d& placement,
               double annotationScale, const DrawRules& rules) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
    if (!block) return;
    const std::vector<ZkDbObjectId> ids = block->entityIds();
    const ZkGePoint3d base = block->origin();
    // The ids and base point are copies, so the record need not stay open while its entities are
    // opened and drawn.
    block.close();

    ZkGeMatrix3d m = placement;
    if (!tevbIsZero(rotation)) m = m * ZkGeMatrix3d::rotation(rotation, ZkGeVector3d::kZAxis);

    const ZkGeVector3d size = blockSize(ids);
    ZkGeScale3d scale;
    if (rules.riseDrop) {
        // The sizes passed in are only the starting value; the view definition's own settings
        // replace them. With an own scale of 2 and an annotation scale of 50 the target is 100,
        // and a block 4 wide gets the factor 25.
        ZkGeVector3d target = sizes;
        const ZkGeScale3d& own = view.getScale();
        if (view.usesAnnotationScale() && view.usesOwnScale())
            target = ZkGeVector3d(own.sx, own.sy, own.sz) * annotationScale;
        else if (view.usesAnnotationScale())
            target = ZkGeVector3d(annotationScale, annotationScale, annotationScale);
        else if (view.usesOwnScale())
            target = ZkGeVector3d(own.sx, own.sy, own.sz);
        scale = ZkGeScale3d(orOne(target.x / size.x), orOne(target.y / size.y),
                            orOne(target.z / size.z));
    } else if (view.usesAnnotationScale()) {
        // Here the annotation scale is the factor itself and is not divided by the block size,
        // unlike in the branch above.
        const double s = orOne(annotationScale);
        scale = ZkGeScale3d(s, s, s);
    } else {
        // Each axis is fitted by itself, so proportions may change: a block of 2 by 4 drawn at 10
        // by 10 gets the factors 5 and 2.5.
        scale =
            ZkGeScale3d(orOne(sizes.x / size.x), orOne(sizes.y / size.y), orOne(sizes.z / size.z));
    }
    ZkGeMatrix3d scaling;
    scaling.setToScaling(scale);
    // The base point goes to the origin before the block is scaled, so that it lands on the
    // placement point whatever the scale.
    if (base != ZkGePoint3d::kOrigin)
        scaling = scaling * ZkGeMatrix3d::translation(ZkGePoint3d::kOrigin - base);

    // The placement is pushed before the scaling, so the block is scaled about its base point
    // first and placed afterwards. Both need their pop below, whichever way the block is drawn.
    ctx->pushModelTransform(m);
    ctx->pushModelTransform(scaling);
    const int16_t color = ctx->traits().color;
    if (color == kZkGiColorByBlock || color == kZkGiColorByLayer ||
        (rules.riseDrop && rules.drawWhole)) {
        ctx->drawBlock(blockId, ZkGeMatrix3d::kIdentity);
    } else {
        // Draw mode 1 shows invisible entities too; the flag both keeps them in the loop and is
        // passed on to drawEntity.
        const bool showInvisible = rules.riseDrop && ctx->drawMode() == 1;
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
            if (!entity) continue;
            if (!rules.riseDrop) {
                ctx->drawEntity(entity.object());
                continue;
            }
            if (entity->visibility() == ZkDb::kInvisible && !showInvisible) continue;
            const bool linetype = hasOwnLinetype(*entity.object());
            // The push is paired with the pop below under the same flag, so the linetype does not
            // carry over to the next entity.
            if (linetype) ctx->pushLinetype(entity->linetype(), entity->linetypeScale());
            ctx->drawEntity(entity.object(), showInvisible);
            if (linetype) ctx->popLinetype();
        }
    }
    ctx->popModelTransform();
    ctx->popModelTransform();
}

Zkad::ErrorStatus drawViewBlocks(TevDrawContext* ctx, const ZkDbObjectId& definitionId,
                                 const std::string& repName, int32_t viewIndex,
                                 const ZkGeVector3d& sizes, double rotation,
                                 const ZkGeMatrix3d& placement, const DrawRules& rules) {
    ZkDbObjectPointer<TevbDbMvPartBaseDef> def(definitionId, ZkDb::kForRead);
    // The definition is tested before the context: a bad id is reported even without a context,
    // while a good id without one draws nothing and succeeds.
    if (!def) return Zkad::eInvalidInput;
    if (!ctx) return Zkad::eOk;
    const double s = tevbAnnotationScaleOf(ctx->database());

    TevbViewBlockMap map;
    if (repName.empty()) {
        // Without a representation name the blocks are collected by view index alone, and no
        // fall-back applies.
        def->collectViewBlockMap(viewIndex, map);
    } else if (def->collectViewRepViewBlockMap(viewIndex, repName, map) != Zkad::eOk &&
               rules.riseDrop) {
        const std::string haloed = tevLoadString(tevbResourceModule(), kHaloedLineRepName);
        if (strcasecmp(repName.c_str(), haloed.c_str()) == 0) {
            // The fall-back depends on the status of the first collection, not on an empty map.
            // Whatever that call left in the map is dropped, so the two representations do not
            // mix.
            map.clear();
            def->collectViewRepViewBlockMap(
                viewIndex, tevLoadString(tevbResourceModule(), kTevbTwoLineName), map);
        }
    }
    for (const auto& entry : map) {
        // The reading form: the definition is open for read.
        const TevbDbMvPartBaseDef* reading = def.object();
        const TevbMvPartViewDef* view = reading->getViewDef(entry.first);
        if (!view) continue;
        // A view definition without a shape kind passes for each kind asked for; the others must
        // match it.
        if (rules.riseDrop && view->getKind() != kAnyShape && !view->isKind(rules.shapeKind))
            continue;
        drawBlock(ctx, entry.second, *view, sizes, rotation, placement, s, rules);
    }
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus tevbDrawRiseDropSymbol(TevDrawContext* ctx, const ZkDbObjectId& definitionId,
                                         const std::string& repName, int32_t viewIndex,
                                         double sizeX, double sizeY, double sizeZ, double rotation,
                                         const ZkGeMatrix3d& placement, int32_t shapeKind,
                                         bool drawWhole) {
    return drawViewBlocks(ctx, definitionId, repName, viewIndex, {sizeX, sizeY, sizeZ}, rotation,
                          placement, DrawRules{true, shapeKind, drawWhole});
}

Zkad::ErrorStatus tevbDrawViewBlock(TevDrawContext* ctx, const ZkDbObjectId& definitionId,
                                    const std::string& repName, int32_t viewIndex, double sizeX,
                                    double sizeY, double sizeZ, double rotation,
                                    const ZkGeMatrix3d& placement) {
    return drawViewBlocks(ctx, definitionId, repName, viewIndex, {sizeX, sizeY, sizeZ}, rotation,
                          placement, DrawRules{false, 0, false});
}
