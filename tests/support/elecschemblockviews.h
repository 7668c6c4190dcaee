#pragma once

// A member seen through the block references of a drawing: each reference drawn as the host
// draws it (its block's entities through the display system under the reference's transform),
// and the points drawn taken back into the block's own coordinates, so that a test can ask
// whether every primitive lands where that reference shows the member.
//
// Header-only, as drawone.h.

#include "support/drawone.h"
#include "zk/db/blockreference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The points one reference draws, in the block's coordinates: polylines and polygons by their
// points, circles and arcs sampled along them, texts by their position.
inline std::vector<ZkGePoint3d> pointsSeenInBlock(ZkDbDatabase* db, const ZkDbObjectId& reference,
                                                  const ZkGeVector3d& view) {
    ZkGeMatrix3d toBlock;
    {
        ZkDbObjectPointer<ZkDbBlockReference> ref(reference, ZkDb::kForRead);
        if (!ref) return {};
        toBlock = ref->blockTransform().inverse();
    }
    OneDraw draw(db, DrawOptions().view(view));
    draw.context().drawEntity(reference);
    std::vector<ZkGePoint3d> points;
    for (const ZkGiPrimitive& p : draw.primitives()) {
        std::vector<ZkGePoint3d> at;
        if (p.kind == ZkGiPrimitiveKind::kCircle || p.kind == ZkGiPrimitiveKind::kCircularArc)
            at = p.worldSamples(8);
        else if (p.kind == ZkGiPrimitiveKind::kText)
            at.push_back(p.worldCenter());
        else
            at = p.worldPoints();
        for (const ZkGePoint3d& q : at)
            points.push_back(toBlock * q);
    }
    return points;
}

// Every reference, in the order given, in every view given: what it draws is not empty and
// lies inside the box [low, high] of the block's coordinates (grown by `margin`).
inline void expectEveryReferenceDrawsInPlace(ZkDbDatabase* db,
                                             const std::vector<ZkDbObjectId>& references,
                                             const std::vector<ZkGeVector3d>& views,
                                             const ZkGePoint3d& low, const ZkGePoint3d& high,
                                             double margin) {
    for (const ZkGeVector3d& view : views) {
        for (size_t i = 0; i < references.size(); ++i) {
            SCOPED_TRACE("reference " + std::to_string(i) + " seen from (" +
                         std::to_string(view.x) + ", " + std::to_string(view.y) + ", " +
                         std::to_string(view.z) + ")");
            const std::vector<ZkGePoint3d> points = pointsSeenInBlock(db, references[i], view);
            EXPECT_FALSE(points.empty());
            size_t outside = 0;
            for (const ZkGePoint3d& p : points)
                if (p.x < low.x - margin || p.y < low.y - margin || p.z < low.z - margin ||
                    p.x > high.x + margin || p.y > high.y + margin || p.z > high.z + margin)
                    ++outside;
            EXPECT_EQ(outside, 0u) << "of " << points.size();
        }
    }
}

// What a draw recorded, as world points per primitive in drawing order (circles and arcs
// sampled), to compare the draw of an edited object with that of a fresh one.
inline std::vector<std::vector<ZkGePoint3d>>
drawnPointsPerPrimitive(const std::vector<ZkGiPrimitive>& drawn) {
    std::vector<std::vector<ZkGePoint3d>> shapes;
    for (const ZkGiPrimitive& p : drawn) {
        if (p.kind == ZkGiPrimitiveKind::kCircle || p.kind == ZkGiPrimitiveKind::kCircularArc)
            shapes.push_back(p.worldSamples(8));
        else if (p.kind != ZkGiPrimitiveKind::kText)
            shapes.push_back(p.worldPoints());
    }
    return shapes;
}

inline void expectSameShapes(const std::vector<ZkGiPrimitive>& got,
                             const std::vector<ZkGiPrimitive>& want) {
    const auto a = drawnPointsPerPrimitive(got), b = drawnPointsPerPrimitive(want);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "primitive " << i;
        for (size_t k = 0; k < a[i].size(); ++k)
            EXPECT_TRUE(a[i][k].isEqualTo(b[i][k])) << "primitive " << i << " point " << k;
    }
}
