#include "tessaly45/mvpart/symboltrim.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/geometry/blockcrossings.h"
#include "tevbase/layoutaccess.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/arc.h"
#include "zk/db/curve.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <cmath>
#include <memory>

namespace {

enum class Outline { Geometry, Box, Circle, CircleOnAxis };

bool near(double a, double b) {
    return std::fabs(a - b) <= kTevbTolerance;
}

ZkGeMatrix3d scalingBy(const ZkGeScale3d& s) {
    ZkGeMatrix3d m;
    m.setToScaling(s);
    return m;
}

// The block's base point; false when the block does not open.
bool blockBase(const ZkDbObjectId& blockId, ZkGePoint3d& base) {
    ZkDbBlockTableRecord* block = nullptr;
    if (zkdbOpenObject(block, blockId, ZkDb::kForRead) != Zkad::eOk) return false;
    base = block->origin();
    block->close();
    return true;
}

// The box of the block's entities where the symbol draws them, in the symbol's frame
// (toSymbol: from the block's own coordinates), added to box; false when the block does not
// open or holds nothing measurable.
bool blockExtents(const ZkDbObjectId& blockId, const ZkGeMatrix3d& toSymbol, ZkDbExtents& box) {
    ZkDbExtents own;
    tevbVisitBlockEntities(blockId, [&](const ZkDbEntity& entity) {
        ZkDbExtents e;
        if (entity.getGeomExtents(e) == Zkad::eOk) own.addExt(e);
    });
    if (own.isEmpty()) return false;
    own.transformBy(toSymbol);
    box.addExt(own);
    return true;
}

// How a part is placed as a schematic symbol (kind 0: no symbol, 1: plain, 2: isometric).
struct SymbolPlacement {
    int kind = 0;
    int plane = -1;
    double angle = 0.0;
};

// Opens id as a part's definition: the part's style, or id itself as a definition. Null when
// neither opens; the part's own scale is given out (1, 1, 1 for a definition), and how the part
// is placed as a symbol.
TevbDbMvPartBaseDef* openDefinition(const ZkDbObjectId& id, ZkGeScale3d& partScale,
                                    SymbolPlacement* symbol = nullptr) {
    partScale = ZkGeScale3d(1.0, 1.0, 1.0);
    TevbDbMvPartBase* part = nullptr;
    if (zkdbOpenObject(part, id, ZkDb::kForRead) == Zkad::eOk) {
        partScale = part->getScale();
        if (symbol) {
            symbol->kind = tevbMemberKindOf(*part).symbolPlacement(*part, symbol->plane);
            if (const TevbImpMvPartBase* imp = part->getImpForRead())
                symbol->angle = tevbIsoTurnAngle(imp->rotation());
        }
        const ZkDbObjectId styleId = part->getStyleId();
        part->close();
        TevbDbMvPartBaseDef* def = nullptr;
        return zkdbOpenObject(def, styleId, ZkDb::kForRead) == Zkad::eOk ? def : nullptr;
    }
    TevbDbMvPartBaseDef* def = nullptr;
    return zkdbOpenObject(def, id, ZkDb::kForRead) == Zkad::eOk ? def : nullptr;
}

// The candidate blocks of a definition for view v, annotation view definitions left out (and,
// for a plainly placed symbol, isometric ones); the status of the collection.
Zkad::ErrorStatus candidateBlocks(const TevbDbMvPartBaseDef& def, int32_t v,
                                  std::vector<ZkDbObjectId>& out, bool plainSymbol = false) {
    TevbBlockIdList blocks;
    const Zkad::ErrorStatus es = def.collectViewBlocks(v, blocks);
    for (const ZkDbObjectId& block : blocks) {
        int32_t index = -1;
        if (def.findViewDefByBlock(block, index)) {
            const TevbMvPartViewDef* view = def.getViewDef(index);
            if (view && view->isAnnotation()) continue;
            if (view && plainSymbol && view->hasViewKind()) continue;
        }
        out.push_back(block);
    }
    return es;
}

// The scale the first candidate's view definition gives its block.
ZkGeMatrix3d candidateScale(const TevbDbMvPartBaseDef& def, const std::vector<ZkDbObjectId>& blocks,
                            const ZkGeScale3d& partScale, const TevDrawContext* context,
                            const ZkGeScale3d& scale) {
    if (blocks.empty()) return ZkGeMatrix3d();
    int32_t index = -1;
    if (!def.findViewDefByBlock(blocks.front(), index)) return ZkGeMatrix3d();
    const TevbMvPartViewDef* view = def.getViewDef(index);
    if (!view) return scalingBy(partScale);
    const bool extra = !near(scale.sx, 1.0);
    if (view->usesAnnotationScale()) {
        const double s = tevbAnnotationScaleOf(context ? context->database() : nullptr);
        double r = view->getReferenceScale();
        if (near(r, 0.0)) r = 1.0;
        ZkGeMatrix3d k = ZkGeMatrix3d::scaling(s / r);
        if (view->usesOwnScale()) k = k * scalingBy(view->getScale());
        if (extra) k = k * scalingBy(scale);
        return k;
    }
    if (view->usesOwnScale()) {
        ZkGeMatrix3d k = scalingBy(view->getScale());
        if (extra) k = k * scalingBy(scale);
        return k;
    }
    return scalingBy(partScale);
}

// The symbol's frame, blocks and scale, and the curve taken into the symbol's coordinates (the
// frame with the scale undone).
struct SymbolFrame {
    ZkGeMatrix3d scale;   // K
    ZkGeMatrix3d toWorld; // F K
    std::vector<ZkDbObjectId> blocks;
    Zkad::ErrorStatus blockStatus = Zkad::eInvalidInput;
    std::unique_ptr<ZkDbCurve> local;
    std::unique_ptr<ZkGeCurve3d> localGe;
    ZkGePoint3d localEnd;

    // How a point of the block's own coordinates lies in the symbol's: the block placed as it is
    // drawn (frame F, scale K, its base point on the frame's origin), F K taken off again; the
    // frame cancels, so it is left out (no world-sized numbers in the result). False when the
    // block does not open or the scale cannot be undone.
    bool blockToSymbol(const ZkDbObjectId& blockId, ZkGeMatrix3d& out) const {
        ZkGePoint3d base;
        ZkGeMatrix3d unscale;
        if (!blockBase(blockId, base) || !scale.inverse(unscale)) return false;
        out = unscale * tevbViewBlockPlacement(ZkGeMatrix3d(), scale, base);
        return true;
    }
    // The local curve in a view block's own coordinates (toSymbol from blockToSymbol).
    std::unique_ptr<ZkDbCurve> inBlock(const ZkGeMatrix3d& toSymbol) const {
        ZkGeMatrix3d fromSymbol;
        if (!toSymbol.inverse(fromSymbol)) return nullptr;
        std::unique_ptr<ZkGeCurve3d> moved = localGe->copy();
        moved->transformBy(fromSymbol);
        return tevMakeDatabaseCurve(moved.get());
    }
};

ZkGeMatrix3d frameAt(const ZkGeCurve3d& curve, double t, const ZkGeMatrix3d& placement,
                     bool alongCurve, bool reverse) {
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    placement.getCoordSystem(origin, x, y, z);
    if (alongCurve) {
        x = curve.firstDeriv(t).normal();
        if (reverse) x = -x;
        y = z.crossProduct(x).normal();
        origin = curve.evalPoint(t);
    }
    ZkGeMatrix3d f;
    f.setCoordSystem(origin, x, y, z);
    return f;
}

// Takes the curve into the frame toWorld; false when the frame cannot be undone or the curve
// not converted.
bool localCurve(const ZkGeCurve3d& curve, double t, const ZkGeMatrix3d& f, const ZkGeMatrix3d& k,
                SymbolFrame& frame) {
    const ZkGeMatrix3d toWorld = f * k;
    ZkGeMatrix3d toLocal;
    if (!toWorld.inverse(toLocal)) return false;
    frame.scale = k;
    std::unique_ptr<ZkGeCurve3d> copy = curve.copy();
    copy->transformBy(toLocal);
    frame.local = tevMakeDatabaseCurve(copy.get());
    frame.localGe = std::move(copy);
    frame.localEnd = curve.evalPoint(t).transformBy(toLocal);
    frame.toWorld = toWorld;
    return frame.local != nullptr;
}

bool buildSymbolFrame(const ZkGeCurve3d& curve, double t, const ZkGeMatrix3d& placement,
                      const TevDrawContext* context, const ZkDbObjectId& id,
                      const ZkGeScale3d& scale, bool align, SymbolFrame& frame) {
    const int32_t v = tevbViewIndexOfObject(context, placement);
    ZkGeMatrix3d f = frameAt(curve, t, placement, align, false);
    ZkGeScale3d partScale;
    SymbolPlacement symbol;
    TevbDbMvPartBaseDef* def = openDefinition(id, partScale, &symbol);
    if (!def) return false;
    if (symbol.kind == 2 &&
        tevbIsoViewBlocks(def, symbol.angle, symbol.plane, frame.blocks) == Zkad::eOk) {
        // An isometric symbol's isometric blocks are drawn unturned: the frame keeps only its
        // origin. Without such a block the symbol is drawn, and cut, as a plain part.
        frame.blockStatus = Zkad::eOk;
        f.setCoordSystem(f.getCsOrigin(), ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                         ZkGeVector3d::kZAxis);
    } else {
        frame.blocks.clear();
        frame.blockStatus = candidateBlocks(*def, v, frame.blocks, symbol.kind == 1);
    }
    const ZkGeMatrix3d k = candidateScale(*def, frame.blocks, partScale, context, scale);
    def->close();
    return localCurve(curve, t, f, k, frame);
}

// The outline of an extents mode for the box, in the XY plane through base.
std::unique_ptr<ZkDbCurve> extentsOutline(Outline mode, const ZkDbExtents& box,
                                          const ZkGePoint3d& base) {
    const ZkGePoint3d& lo = box.minPoint;
    const ZkGePoint3d& hi = box.maxPoint;
    if (mode == Outline::Box) {
        auto outline = std::make_unique<ZkDbPolyline>(4);
        outline->addVertexAt(0, ZkGePoint2d(lo.x, lo.y));
        outline->addVertexAt(1, ZkGePoint2d(lo.x, hi.y));
        outline->addVertexAt(2, ZkGePoint2d(hi.x, hi.y));
        outline->addVertexAt(3, ZkGePoint2d(hi.x, lo.y));
        outline->setClosed(true);
        outline->setElevation(base.z);
        return outline;
    }
    const ZkGePoint3d centre((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, base.z);
    const ZkGePoint3d rim = mode == Outline::Circle ? ZkGePoint3d(lo.x, lo.y, base.z)
                                                    : ZkGePoint3d(lo.x, centre.y, base.z);
    const double radius = centre.distanceTo(rim);
    if (radius <= kTevbTolerance) return nullptr;
    return std::make_unique<ZkDbCircle>(centre, ZkGeVector3d::kZAxis, radius);
}

// Keeps the crossing of local with other farthest from end. Both curves are in a view block's
// coordinates, toSymbol takes them to the symbol's; best and end are in the symbol's.
void keepFarthest(const ZkDbCurve& local, const ZkDbCurve& other, const ZkGePoint3d& end,
                  bool& found, ZkGePoint3d& best, double& bestDistance,
                  const ZkGeMatrix3d& toSymbol = ZkGeMatrix3d()) {
    std::vector<ZkGePoint3d> hits;
    if (local.intersectWith(&other, hits) != Zkad::eOk) return;
    for (const ZkGePoint3d& blockHit : hits) {
        const ZkGePoint3d hit = toSymbol * blockHit;
        const double d = hit.distanceTo(end);
        if (d > bestDistance) {
            bestDistance = d;
            best = hit;
            found = true;
        }
    }
}

// Sets the curve's parameter interval to [from, to] in place: a line segment runs between the
// two points (its parameters 0 to 1 again), an arc takes the two angles.
void setInterval(ZkGeCurve3d& curve, double from, double to) {
    if (curve.type() == ZkGe::kLineSeg3d) {
        auto& line = static_cast<ZkGeLineSeg3d&>(curve);
        const ZkGePoint3d a = line.evalPoint(from), b = line.evalPoint(to);
        line.set(a, b);
    } else if (curve.type() == ZkGe::kCircArc3d) {
        static_cast<ZkGeCircArc3d&>(curve).setAngles(from, to);
    }
}

// Moves the end at t to the world point p; 3 when t is neither bound (nothing changes).
Zkad::ErrorStatus cutAt(ZkGeCurve3d& curve, double t, const ZkGePoint3d& p) {
    ZkGeInterval range;
    curve.getInterval(range);
    const double lo = range.lowerBound(), hi = range.upperBound();
    const double at = curve.paramOf(p);
    if (near(t, lo)) {
        setInterval(curve, at, hi);
        return Zkad::eOk;
    }
    if (near(t, hi)) {
        setInterval(curve, lo, at);
        return Zkad::eOk;
    }
    return Zkad::eInvalidInput;
}

bool isTrimmable(const ZkGeCurve3d* curve) {
    return curve && (curve->type() == ZkGe::kLineSeg3d || curve->type() == ZkGe::kCircArc3d);
}

Zkad::ErrorStatus trimAtSymbol(Outline mode, ZkGeCurve3d* curve, const double* endParam,
                               const ZkGeMatrix3d& placement, const TevDrawContext* context,
                               const ZkDbObjectId* id, const ZkGeScale3d& scale, bool align) {
    if (!isTrimmable(curve) || !endParam || !id || id->isNull()) return Zkad::eInvalidInput;
    const double t = *endParam;
    SymbolFrame frame;
    if (!buildSymbolFrame(*curve, t, placement, context, *id, scale, align, frame))
        return Zkad::eInvalidInput;
    if (frame.blockStatus != Zkad::eOk) return Zkad::eInvalidInput;
    bool found = false;
    ZkGePoint3d best;
    double bestDistance = 0.0;
    ZkDbExtents box;
    for (const ZkDbObjectId& block : frame.blocks) {
        ZkGeMatrix3d toSymbol;
        if (!frame.blockToSymbol(block, toSymbol)) continue;
        if (mode == Outline::Geometry) {
            const std::unique_ptr<ZkDbCurve> inBlock = frame.inBlock(toSymbol);
            if (!inBlock) continue;
            tevbVisitBlockEntities(block, [&](const ZkDbEntity& entity) {
                if (const ZkDbCurve* other = ZkDbCurve::cast(&entity))
                    keepFarthest(*inBlock, *other, frame.localEnd, found, best, bestDistance,
                                 toSymbol);
            });
            continue;
        }
        if (!blockExtents(block, toSymbol, box)) continue;
        if (std::unique_ptr<ZkDbCurve> outline = extentsOutline(mode, box, ZkGePoint3d::kOrigin))
            keepFarthest(*frame.local, *outline, frame.localEnd, found, best, bestDistance);
    }
    if (!found) return Zkad::eInvalidInput;
    return cutAt(*curve, t, best.transformBy(frame.toWorld));
}

} // namespace

Zkad::ErrorStatus tevbTrimCurveAtSymbolGeometry(ZkGeCurve3d* curve, const double* endParam,
                                                const ZkGeMatrix3d& placement,
                                                const TevDrawContext* context,
                                                const ZkDbObjectId* id, const ZkGeScale3d& scale,
                                                bool align) {
    return trimAtSymbol(Outline::Geometry, curve, endParam, placement, context, id, scale, align);
}

Zkad::ErrorStatus tevbTrimCurveAtSymbolBox(ZkGeCurve3d* curve, const double* endParam,
                                           const ZkGeMatrix3d& placement,
                                           const TevDrawContext* context, const ZkDbObjectId* id,
                                           const ZkGeScale3d& scale, bool align) {
    return trimAtSymbol(Outline::Box, curve, endParam, placement, context, id, scale, align);
}

Zkad::ErrorStatus tevbTrimCurveAtSymbolCircle(ZkGeCurve3d* curve, const double* endParam,
                                              const ZkGeMatrix3d& placement,
                                              const TevDrawContext* context, const ZkDbObjectId* id,
                                              const ZkGeScale3d& scale, bool align) {
    return trimAtSymbol(Outline::Circle, curve, endParam, placement, context, id, scale, align);
}

Zkad::ErrorStatus tevbTrimCurveAtSymbolCircleOnAxis(ZkGeCurve3d* curve, const double* endParam,
                                                    const ZkGeMatrix3d& placement,
                                                    const TevDrawContext* context,
                                                    const ZkDbObjectId* id,
                                                    const ZkGeScale3d& scale, bool align) {
    return trimAtSymbol(Outline::CircleOnAxis, curve, endParam, placement, context, id, scale,
                        align);
}

bool tevbCurveLiesInSymbolExtents(const ZkGeCurve3d* curve, const ZkGeMatrix3d& placement,
                                  const TevDrawContext* context, const ZkDbObjectId* id,
                                  const ZkGeScale3d& scale, bool align) {
    if (!isTrimmable(curve) || !id || id->isNull()) return false;
    ZkGeInterval range;
    curve->getInterval(range);
    SymbolFrame frame;
    if (!buildSymbolFrame(*curve, range.lowerBound(), placement, context, *id, scale, align, frame))
        return false;
    ZkGePoint3d start, end;
    if (frame.local->getStartPoint(start) != Zkad::eOk ||
        frame.local->getEndPoint(end) != Zkad::eOk)
        return false;
    ZkDbExtents box;
    for (const ZkDbObjectId& block : frame.blocks) {
        ZkGeMatrix3d toSymbol;
        if (!frame.blockToSymbol(block, toSymbol) || !blockExtents(block, toSymbol, box)) continue;
        auto inside = [&](const ZkGePoint3d& p) {
            return box.minPoint.x <= p.x && p.x <= box.maxPoint.x && box.minPoint.y <= p.y &&
                   p.y <= box.maxPoint.y;
        };
        if (inside(start) && inside(end)) return true;
    }
    return false;
}

Zkad::ErrorStatus tevbTrimCurveAtBlock(ZkGeCurve3d* curve, const double* endParam,
                                       const ZkGeMatrix3d& placement, const ZkDbObjectId* blockId,
                                       const ZkGeScale3d& scale, bool reverse) {
    if (!isTrimmable(curve) || !endParam || !blockId || blockId->isNull())
        return Zkad::eInvalidInput;
    const double t = *endParam;
    SymbolFrame frame;
    const ZkGeMatrix3d f = frameAt(*curve, t, placement, true, reverse);
    if (!localCurve(*curve, t, f, scalingBy(scale), frame)) return Zkad::eInvalidInput;
    // The block is drawn with its base point on the end's frame origin: the curve is taken
    // into the block's own coordinates as the block is placed.
    ZkGeMatrix3d toSymbol;
    if (!frame.blockToSymbol(*blockId, toSymbol)) return Zkad::eInvalidInput;
    const std::unique_ptr<ZkDbCurve> inBlock = frame.inBlock(toSymbol);
    if (!inBlock) return Zkad::eInvalidInput;
    bool found = false;
    ZkGePoint3d best;
    double bestDistance = 0.0;
    tevbVisitBlockEntities(*blockId, [&](const ZkDbEntity& entity) {
        if (const ZkDbCurve* other = ZkDbCurve::cast(&entity))
            keepFarthest(*inBlock, *other, frame.localEnd, found, best, bestDistance, toSymbol);
    });
    if (!found) return Zkad::eInvalidInput;
    return cutAt(*curve, t, best.transformBy(frame.toWorld));
}

Zkad::ErrorStatus tevbSymbolViewBlocks(const ZkDbObjectId& id, const ZkGeMatrix3d& placement,
                                       const TevDrawContext* context,
                                       std::vector<ZkDbObjectId>& blocks) {
    if (id.isNull()) return Zkad::eInvalidInput;
    TevbDbMvPartBase* part = nullptr;
    TevbDbMvPartBaseDef* def = nullptr;
    ZkDbObjectId defId = id;
    if (zkdbOpenObject(part, id, ZkDb::kForRead) == Zkad::eOk) {
        defId = part->getStyleId();
        part->close();
        if (zkdbOpenObject(def, defId, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
    } else if (zkdbOpenObject(def, id, ZkDb::kForRead) != Zkad::eOk) {
        blocks.push_back(id);
        return Zkad::eOk;
    }
    TevbBlockIdList found;
    def->collectViewBlocks(tevbViewIndexOfObject(context, placement), found);
    def->close();
    blocks.insert(blocks.end(), found.begin(), found.end());
    return found.empty() ? Zkad::eInvalidInput : Zkad::eOk;
}

Zkad::ErrorStatus tevbTrimCurveAtSymbolOfType(int32_t partType, ZkGeCurve3d* curve,
                                              const double* endParam, const ZkGeMatrix3d& placement,
                                              const TevDrawContext* context, const ZkDbObjectId* id,
                                              const ZkGeScale3d& scale, bool align) {
    switch (partType) {
    case 1:
        return tevbTrimCurveAtSymbolBox(curve, endParam, placement, context, id, scale, align);
    case 2:
        return tevbTrimCurveAtSymbolCircleOnAxis(curve, endParam, placement, context, id, scale,
                                                 align);
    case 3:
        return tevbTrimCurveAtSymbolCircle(curve, endParam, placement, context, id, scale, align);
    case 4:
        return tevbTrimCurveAtSymbolGeometry(curve, endParam, placement, context, id, scale, align);
    default:
        return Zkad::eInvalidInput;
    }
}
