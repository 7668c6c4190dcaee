#pragma once

// What a block-based part draws against where it is boxed: the points it draws, its box as the
// member index takes it, and the edits a user makes to its style's view blocks (scaled by the
// annotation scale or their own scale, base points moved off the blocks' origins, connectors
// taken off). Shared by the tests of parts, devices, panels, schematic symbols and schematic
// pipe fittings.
//
// Header-only, as support/drawone.h, which it draws with.

#include "support/drawone.h"

#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace partviews {

// The annotation scale every drawing answers while a test sets it (0: the host's own).
inline double gAnnotationScale = 0.0;
inline double fixedAnnotationScale(const ZkDbDatabase*) {
    return gAnnotationScale;
}

// Sets the drawings' annotation scale for a scope.
class AnnotationScale {
public:
    explicit AnnotationScale(double s) {
        gAnnotationScale = s;
        tevbSetAnnotationScaleQuery(&fixedAnnotationScale);
    }
    ~AnnotationScale() { tevbSetAnnotationScaleQuery(nullptr); }
    AnnotationScale(const AnnotationScale&) = delete;
    AnnotationScale& operator=(const AnnotationScale&) = delete;
};

struct Box {
    ZkGePoint3d min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    ZkGePoint3d max{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                    -std::numeric_limits<double>::max()};
    bool empty() const { return min.x > max.x; }
    void add(const ZkGePoint3d& p) {
        min = ZkGePoint3d(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = ZkGePoint3d(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    // Whether p lies in the box, tol about it.
    bool holds(const ZkGePoint3d& p, double tol) const {
        return p.x >= min.x - tol && p.x <= max.x + tol && p.y >= min.y - tol &&
               p.y <= max.y + tol && p.z >= min.z - tol && p.z <= max.z + tol;
    }
    std::string describe() const {
        std::ostringstream out;
        out.precision(12);
        out << "(" << min.x << ", " << min.y << ", " << min.z << ")-(" << max.x << ", " << max.y
            << ", " << max.z << ")";
        return out.str();
    }
};

// The world points one object draws in a view kind, seen along view. Texts are left out: a
// part's texts do not size it (its box is measured without them, on purpose), and a label may
// stand beside the outline, as the sample panel's does.
inline std::vector<ZkGePoint3d> drawnPoints(ZkDbDatabase* db, const ZkDbObjectId& id, int kind,
                                            const ZkGeVector3d& view = ZkGeVector3d::kZAxis) {
    std::vector<ZkGePoint3d> points;
    for (const ZkGiPrimitive& p : drawnPrimitives(db, id, DrawOptions().view(view).viewKind(kind)))
        if (p.kind != ZkGiPrimitiveKind::kText)
            for (const ZkGePoint3d& q : p.worldPoints())
                points.push_back(q);
    return points;
}

inline Box boxOf(const std::vector<ZkGePoint3d>& points) {
    Box box;
    for (const ZkGePoint3d& p : points)
        box.add(p);
    return box;
}

// The member's box (getGeomExtents), as the member index takes it.
inline Box geomBox(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
    Box box;
    ZkDbExtents e;
    if (entity && entity->getGeomExtents(e) == Zkad::eOk) {
        box.add(e.minPoint);
        box.add(e.maxPoint);
    }
    return box;
}

// The style of a part; null when the part does not open.
inline ZkDbObjectId styleOf(const ZkDbObjectId& part) {
    ZkDbObjectPointer<TevbDbMvPartBase> p(part, ZkDb::kForRead);
    return p ? p->getStyleId() : ZkDbObjectId();
}

// The view definitions of a part's style scale their blocks as given: by the annotation scale
// over the reference scale, and by their own scale.
inline void scaleViews(const ZkDbObjectId& part, bool annotation, double reference, bool own,
                       const ZkGeScale3d& ownScale) {
    const ZkDbObjectId styleId = styleOf(part);
    ASSERT_FALSE(styleId.isNull());
    ZkDbObjectPointer<TevbDbMvPartBaseDef> style(styleId, ZkDb::kForWrite);
    ASSERT_TRUE(style);
    for (int32_t i = 0; i < style->getViewDefCount(); ++i) {
        TevbMvPartViewDef* view = style->getViewDef(i);
        ASSERT_NE(view, nullptr);
        view->setUsesAnnotationScale(annotation ? 1 : 0);
        view->setReferenceScale(reference);
        view->setUsesOwnScale(own ? 1 : 0);
        view->setScale(ownScale);
    }
}

// Moves the base point of every view block of a part's style by `by` from where it is (the
// block's contents stay where they are in the block): what a user does who picks a block's base
// point away from its origin.
inline void moveBasePoints(const ZkDbObjectId& part, const ZkGeVector3d& by) {
    const ZkDbObjectId styleId = styleOf(part);
    ASSERT_FALSE(styleId.isNull());
    std::vector<ZkDbObjectId> blocks;
    {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> style(styleId, ZkDb::kForRead);
        ASSERT_TRUE(style);
        // Read through the reading form (the writing one answers null on a style open for read).
        const TevbDbMvPartBaseDef& def = *style.object();
        for (int32_t i = 0; i < def.getViewDefCount(); ++i)
            if (const TevbMvPartViewDef* view = def.getViewDef(i))
                if (std::find(blocks.begin(), blocks.end(), view->getBlockId()) == blocks.end())
                    blocks.push_back(view->getBlockId());
    }
    ASSERT_FALSE(blocks.empty());
    for (const ZkDbObjectId& id : blocks) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForWrite);
        ASSERT_TRUE(block);
        ASSERT_EQ(block->setOrigin(block->origin() + by), Zkad::eOk);
    }
    // The part measures its box again.
    ZkDbObjectPointer<TevbDbMvPartBase> p(part, ZkDb::kForWrite);
    ASSERT_TRUE(p);
    p->getImpForWrite()->setStyleId(styleId);
}

// Takes the connectors off a part's style: a connector is drawn at its definition's position,
// which the view blocks' scale and base point do not move, so it is no part of the blocks' box.
inline void removeConnectors(const ZkDbObjectId& part) {
    const ZkDbObjectId styleId = styleOf(part);
    ASSERT_FALSE(styleId.isNull());
    ZkDbObjectPointer<TevbDbMvPartBaseDef> style(styleId, ZkDb::kForWrite);
    ASSERT_TRUE(style);
    ASSERT_EQ(style->removeAllConnectors(), Zkad::eOk);
}

// The part's own 3D scale set (through the part, open for write).
inline void setPartScale(const ZkDbObjectId& part, const ZkGeScale3d& scale) {
    ZkDbObjectPointer<TevbDbMvPartBase> p(part, ZkDb::kForWrite);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->getImpForWrite()->setScale(scale), Zkad::eOk);
}

// Every point given lies in the box, within tol; the first that does not is named.
inline ::testing::AssertionResult allInside(const std::vector<ZkGePoint3d>& points, const Box& box,
                                            double tol) {
    for (const ZkGePoint3d& q : points)
        if (!box.holds(q, tol))
            return ::testing::AssertionFailure()
                   << "(" << q.x << ", " << q.y << ", " << q.z << ") outside " << box.describe();
    return ::testing::AssertionSuccess();
}

} // namespace partviews
