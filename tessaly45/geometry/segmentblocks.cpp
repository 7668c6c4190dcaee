#include "tessaly45/geometry/segmentblocks.h"

#include "tessaly45/base/strides.h"
#include "tessaly45/base/tolerance.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/entity.h"
#include "zk/db/object.h"
#include "zk/db/point.h"
#include "zk/db/symboltable.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <vector>

namespace {

using Data = TevbCustomSegmentBlockData;

double orOne(double factor) {
    return factor == 0.0 ? 1.0 : factor;
}

// The box of the block: its points on "defpoints" when there are two or more, else its
// geometric extents; empty for a block with nothing measurable.
ZkDbExtents blockBox(const ZkDbBlockTableRecord& block) {
    ZkDbExtents marks;
    int count = 0;
    for (const ZkDbObjectId& id : block.entityIds()) {
        ZkDbObjectPointer<ZkDbPoint> point(id, ZkDb::kForRead);
        if (!point || strcasecmp(point->layer().c_str(), "defpoints") != 0) continue;
        marks.addPoint(point->position());
        ++count;
    }
    if (count >= 2) return marks;
    ZkDbExtents extents;
    if (block.getGeomExtents(extents) != Zkad::eOk) return ZkDbExtents();
    return extents;
}

void drawCopy(TevDrawContext* ctx, const Data& data, const std::vector<ZkDbObjectId>& entities,
              const ZkGeMatrix3d& placement, const ZkGeMatrix3d* fit, const ZkGeMatrix3d* mirror,
              const ZkGeMatrix3d& toBase) {
    ctx->pushModelTransform(placement);
    if (fit) ctx->pushModelTransform(*fit);
    if (mirror) ctx->pushModelTransform(*mirror);
    ctx->pushModelTransform(toBase);
    if (data.colorIndex != kZkGiColorByBlock && data.colorIndex != kZkGiColorByLayer) {
        for (const ZkDbObjectId& id : entities)
            ctx->drawEntity(id);
    } else {
        ctx->drawBlock(data.blockId, ZkGeMatrix3d::kIdentity);
    }
    ctx->popModelTransform();
    if (mirror) ctx->popModelTransform();
    if (fit) ctx->popModelTransform();
    ctx->popModelTransform();
}

} // namespace

void tevbFrameAtLengthOnCurve(double distance, const ZkGeCurve3d& curve, const ZkGeVector3d& up,
                              ZkGePoint3d& point, ZkGeVector3d& tangent, ZkGeVector3d& side,
                              ZkGeVector3d& normal) {
    ZkGeInterval range(kTevbIntervalTolerance);
    curve.getInterval(range);
    const double param = curve.paramAtLength(range.lowerBound(), distance);
    point = curve.evalPoint(param);
    tangent = curve.firstDeriv(param).normal();
    if (tangent.isParallelTo(up)) {
        normal = tangent.perpVector().normal();
        side = normal.crossProduct(tangent).normal();
    } else {
        side = up.crossProduct(tangent).normal();
        normal = up.normal();
    }
}

void tevbDrawCustomSegmentBlock(TevDrawContext* ctx, const TevbCustomSegmentBlockData& data,
                                const ZkGeCurve3d& path, const ZkGeVector3d& up, double width,
                                double height) {
    if (!ctx || data.blockId.isNull()) return;
    ZkGeInterval range(kTevbIntervalTolerance);
    path.getInterval(range);
    if (!range.isBounded()) return;
    const double length = path.length(range.lowerBound(), range.upperBound());
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(data.blockId, ZkDb::kForRead);
    if (!block) return;
    const std::vector<ZkDbObjectId> entities = block->entityIds();

    const uint16_t f = data.flags;
    const bool repeat = (f & Data::kRepeat) != 0;
    ZkGeVector3d offset = data.offset;
    if (!repeat) {
        // A pair with both bits set (a file may hold one) is read as the record's getters
        // read it: up before down, the negative side before the positive.
        if (f & Data::kUpPositive)
            offset.z += height / 2;
        else if (f & Data::kUpNegative)
            offset.z -= height / 2;
        if (f & Data::kAlongMiddle)
            offset.x += length / 2;
        else if (f & Data::kAlongEnd)
            offset.x += length;
        if (f & Data::kAcrossNegative)
            offset.y -= width / 2;
        else if (f & Data::kAcrossPositive)
            offset.y += width / 2;
    }

    const uint16_t kFits = Data::kFitToLength | Data::kFitToWidth | Data::kFitToHeight;
    const uint16_t kMirrors = Data::kMirrorX | Data::kMirrorY | Data::kMirrorZ;
    // The block is placed by its base point, as a reference places it: its objects and its box
    // are taken relative to it.
    const ZkGeVector3d base = block->origin().asVector();
    ZkDbExtents box;
    if (f & (kFits | kMirrors | Data::kRepeat)) box = blockBox(*block.object());
    block.close();
    if (!box.isEmpty()) box = ZkDbExtents(box.minPoint - base, box.maxPoint - base);
    const ZkGeMatrix3d toBase = ZkGeMatrix3d::translation(-base);
    const ZkGeVector3d size = box.isEmpty() ? ZkGeVector3d() : box.maxPoint - box.minPoint;

    ZkGeMatrix3d mirror;
    const bool mirrored = (f & kMirrors) != 0;
    if (mirrored) {
        // A mirrored axis of some size is flipped within the block's box: x -> min + max - x,
        // which keeps the block where it was (for a box from 0 this is size - x).
        const bool mx = (f & Data::kMirrorX) && !tevbIsZero(size.x);
        const bool my = (f & Data::kMirrorY) && !tevbIsZero(size.y);
        const bool mz = (f & Data::kMirrorZ) && !tevbIsZero(size.z);
        const ZkGeVector3d span =
            box.isEmpty() ? ZkGeVector3d() : box.minPoint.asVector() + box.maxPoint.asVector();
        mirror.setToScaling(ZkGeScale3d(mx ? -1 : 1, my ? -1 : 1, mz ? -1 : 1));
        mirror =
            ZkGeMatrix3d::translation({mx ? span.x : 0, my ? span.y : 0, mz ? span.z : 0}) * mirror;
    }

    // Lengths along the path are compared within the rounding of its measured length, so that
    // copies that reach a limit exactly count the same wherever the path stands.
    const double magnitude = std::max(path.evalPoint(range.lowerBound()).asVector().length(),
                                      path.evalPoint(range.upperBound()).asVector().length());
    double blockLength = size.x;
    double fittedCopies = 0.0; // repeated copies fitted along the path; 0: as many as fit
    ZkGeMatrix3d fit;
    const bool fitted = (f & (kFits | Data::kRepeat)) != 0;
    if (fitted) {
        double sx = 1, sy = 1, sz = 1;
        if ((f & Data::kFitToLength) && !tevbIsZero(size.x)) {
            const double free = length - data.startInset - data.endInset;
            if (!repeat) {
                sx = free / size.x;
            } else {
                const double n =
                    tevbWholeStrides(free, size.x, tevbLengthTolerance(free, magnitude));
                // The copies that fit, each stretched to share out what is left over; exactly
                // these are drawn.
                if (n >= 1) {
                    sx = (size.x + (free - n * size.x) / n) / size.x;
                    fittedCopies = n;
                }
            }
        }
        if ((f & Data::kFitToWidth) && !tevbIsZero(size.y)) sy = width / size.y;
        if ((f & Data::kFitToHeight) && !tevbIsZero(size.z)) sz = height / size.z;
        if (f & Data::kProportional) {
            if (f & Data::kFitToLength)
                sy = sx;
            else if (f & Data::kFitToWidth)
                sx = sy;
        }
        sx = orOne(sx), sy = orOne(sy), sz = orOne(sz);
        fit.setToScaling(ZkGeScale3d(sx, sy, sz));
        blockLength = size.x * sx;
    }

    auto placeAt = [&](double distance) {
        ZkGePoint3d point;
        ZkGeVector3d tangent, side, normal;
        tevbFrameAtLengthOnCurve(distance, path, up, point, tangent, side, normal);
        ZkGeMatrix3d placement;
        placement.setCoordSystem(point + side * offset.y + normal * offset.z, tangent, side,
                                 normal);
        drawCopy(ctx, data, entities, placement, fitted ? &fit : nullptr,
                 mirrored ? &mirror : nullptr, toBase);
    };

    if (!repeat) {
        placeAt(offset.x);
        return;
    }
    const double first = offset.x + data.startInset;
    const double last = length - data.endInset;
    const double tolerance = tevbLengthTolerance(length, magnitude);
    if (!(first <= last + tolerance)) return;
    const double step = data.spacing + blockLength;
    // The stored offset is counted once: the copy at p sits at arc length p.
    if (!(step > kTevbTolerance) || (last - first) / step >= double(kTevbMaxSegmentBlockCopies)) {
        placeAt(first);
        return;
    }
    // The first copy and one for each whole step up to the last place a copy may start; a copy
    // starting on that place within the rounding of the path's length is drawn.
    double copies = 1.0 + tevbWholeStrides(std::max(last - first, 0.0), step, tolerance);
    // Copies stretched to fill the free length end on its end: the next one would start there
    // and stick out past the path.
    if (fittedCopies > 0) copies = std::min(copies, fittedCopies);
    for (long i = 0; double(i) < copies; ++i)
        placeAt(first + double(i) * step);
}
