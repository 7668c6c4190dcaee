#pragma once

// Objects seen through block references that are moved, turned, tilted and mirrored, from
// several directions: what a reference draws must be what the same objects draw when they are
// placed in model space with the reference's transform. A draw that compares the world's view
// direction with geometry in the block's own frame fails here, though it passes through a
// reference that is only moved.
//
// Header-only, as support/misc_blockviews.h, which it builds on.

#include "support/misc_blockviews.h"

#include "zk/db/entity.h"
#include <algorithm>

#include <cmath>
#include <sstream>

// A reference placement: its insertion point, its turn about its normal, its normal and its
// scale factors (a negative X scale mirrors it).
struct TurnedReference {
    const char* name;
    ZkGePoint3d at;
    double rotation;
    ZkGeVector3d normal;
    ZkGeScale3d scale;
};

// At (300,200,10): moved only, turned 0.7, a quarter and a half turn about Z, tilted (normal
// (1,1,1)) and mirrored (X scale -1, turned 0.7).
inline std::vector<TurnedReference> turnedReferences() {
    const ZkGePoint3d at(300, 200, 10);
    return {
        {"moved", at, 0.0, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)},
        {"turned 0.7", at, 0.7, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)},
        {"turned a quarter", at, 1.5707963267948966, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)},
        {"turned a half", at, 3.141592653589793, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)},
        {"tilted", at, 0.3, ZkGeVector3d(1, 1, 1), ZkGeScale3d(1, 1, 1)},
        {"mirrored", at, 0.7, ZkGeVector3d::kZAxis, ZkGeScale3d(-1, 1, 1)}};
}

// The directions the references are seen from: +Z, (1,-1,1), (-1,1,1), +X and -Z.
inline std::vector<ZkGeVector3d> turnedViewDirections() {
    return {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1).normal(), ZkGeVector3d(-1, 1, 1).normal(),
            ZkGeVector3d::kXAxis, -ZkGeVector3d::kZAxis};
}

inline std::string describeDirection(const ZkGeVector3d& v) {
    std::ostringstream s;
    s << "(" << v.x << "," << v.y << "," << v.z << ")";
    return s.str();
}

// Appends a reference of block placed as where says to the drawing's model space; its id, or a
// null id when the reference refuses the placement.
inline ZkDbObjectId appendTurnedReference(ZkDbDatabase* db, const ZkDbObjectId& block,
                                          const TurnedReference& where) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    auto* ref = new ZkDbBlockReference(where.at, block);
    ref->setNormal(where.normal);
    ref->setRotation(where.rotation);
    ref->setScaleFactors(where.scale);
    ZkDbObjectId id;
    EXPECT_EQ(space->appendZkDbEntity(id, ref), Zkad::eOk);
    ref->close();
    return id;
}

// The transform of a reference.
inline ZkGeMatrix3d referenceTransform(const ZkDbObjectId& ref) {
    ZkDbObjectPointer<ZkDbBlockReference> r(ref, ZkDb::kForRead);
    return r ? r->blockTransform() : ZkGeMatrix3d();
}

// Copies each object of block into model space and moves the copy by m, the way a user places
// the block's objects where a reference shows them. The ids of the copies; a copy whose class
// refuses the transform (a mirror, say) is erased and left out, and *refused counts it.
inline std::vector<ZkDbObjectId> placeCopiesInModelSpace(ZkDbDatabase* db,
                                                         const ZkDbObjectId& block,
                                                         const ZkGeMatrix3d& m,
                                                         int* refused = nullptr) {
    std::vector<ZkDbObjectId> sources;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
        if (!b) return {};
        sources = b->entityIds();
    }
    std::vector<ZkDbObjectId> out;
    for (const ZkDbObjectId& source : sources) {
        ZkDbEntity* copy = nullptr;
        {
            ZkDbObjectPointer<ZkDbEntity> e(source, ZkDb::kForRead);
            if (!e) continue;
            copy = static_cast<ZkDbEntity*>(e->clone());
        }
        if (!copy) continue;
        ZkDbObjectId id;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            EXPECT_EQ(space->appendZkDbEntity(id, copy), Zkad::eOk);
        }
        const Zkad::ErrorStatus es = copy->transformBy(m);
        if (es != Zkad::eOk) {
            copy->erase();
            copy->close();
            if (refused) ++*refused;
            continue;
        }
        copy->close();
        out.push_back(id);
    }
    return out;
}

// One primitive reduced to what a comparison of two draws looks at: its kind and the box of the
// places it puts (support/misc_blockviews.h), in world coordinates.
struct DrawnShape {
    ZkGiPrimitiveKind kind;
    ZkGePoint3d min;
    ZkGePoint3d max;
};

// With along given, each place is first taken along that direction onto the plane through the
// origin normal to it: what a view along it shows, whatever the depth.
inline std::vector<DrawnShape> drawnShapes(const std::vector<ZkGiPrimitive>& prims,
                                           const ZkGeVector3d* along = nullptr) {
    std::vector<DrawnShape> out;
    for (const ZkGiPrimitive& p : prims) {
        std::vector<ZkGePoint3d> places = drawnPlaces({p});
        if (along)
            for (ZkGePoint3d& q : places)
                q = q - *along * along->dotProduct(q.asVector());
        DrawnShape s{p.kind, ZkGePoint3d::kOrigin, ZkGePoint3d::kOrigin};
        if (!places.empty()) s.min = s.max = places.front();
        for (const ZkGePoint3d& q : places) {
            s.min =
                ZkGePoint3d(std::min(s.min.x, q.x), std::min(s.min.y, q.y), std::min(s.min.z, q.z));
            s.max =
                ZkGePoint3d(std::max(s.max.x, q.x), std::max(s.max.y, q.y), std::max(s.max.z, q.z));
        }
        out.push_back(s);
    }
    return out;
}

// Passes when two draws put primitives of the same kinds in the same order, each over the same
// box (within tolerance); with along given (a unit direction), the boxes as seen along it.
inline ::testing::AssertionResult sameShapes(const std::vector<ZkGiPrimitive>& expected,
                                             const std::vector<ZkGiPrimitive>& actual,
                                             double tolerance = 1e-6,
                                             const ZkGeVector3d* along = nullptr) {
    const std::vector<DrawnShape> want = drawnShapes(expected, along);
    const std::vector<DrawnShape> got = drawnShapes(actual, along);
    if (want.size() != got.size())
        return ::testing::AssertionFailure()
               << got.size() << " primitives drawn where " << want.size() << " were expected";
    size_t off = 0;
    std::ostringstream first;
    for (size_t i = 0; i < want.size(); ++i) {
        const bool same = want[i].kind == got[i].kind &&
                          want[i].min.distanceTo(got[i].min) <= tolerance &&
                          want[i].max.distanceTo(got[i].max) <= tolerance;
        if (same) continue;
        if (off++ == 0)
            first << "primitive " << i << " over (" << got[i].min.x << "," << got[i].min.y << ","
                  << got[i].min.z << ")..(" << got[i].max.x << "," << got[i].max.y << ","
                  << got[i].max.z << ") where (" << want[i].min.x << "," << want[i].min.y << ","
                  << want[i].min.z << ")..(" << want[i].max.x << "," << want[i].max.y << ","
                  << want[i].max.z << ") was expected";
    }
    if (off == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << off << " of " << want.size() << " primitives off; " << first.str();
}

// What the copies draw, one after the other, through the display system.
inline std::vector<ZkGiPrimitive>
drawnObjects(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& ids, const DrawOptions& options) {
    OneDraw draw(db, options);
    for (const ZkDbObjectId& id : ids)
        draw.object(id);
    return draw.primitives();
}

// For each turned reference and each view direction: the block's objects drawn through the
// reference against copies placed in model space with the reference's transform, both drawn
// with options (their view direction replaced). The copies are erased again after each
// reference. A placement some object refuses (a mirror) is compared without that object only
// when every object accepts it; otherwise it is skipped, and *skipped names it. With asSeen the
// draws are compared as seen along the view, for objects whose draws the Parts lay in a view
// plane through the origin (of the world for the copies, of the block through the reference).
inline void expectTurnedReferencesDrawAsPlacedCopies(ZkDbDatabase* db, const ZkDbObjectId& block,
                                                     DrawOptions options,
                                                     std::vector<std::string>* skipped = nullptr,
                                                     bool asSeen = false) {
    for (const TurnedReference& where : turnedReferences()) {
        const ZkDbObjectId ref = appendTurnedReference(db, block, where);
        const ZkGeMatrix3d m = referenceTransform(ref);
        int refused = 0;
        const std::vector<ZkDbObjectId> copies = placeCopiesInModelSpace(db, block, m, &refused);
        if (refused == 0) {
            for (const ZkGeVector3d& view : turnedViewDirections()) {
                options.view(view);
                EXPECT_TRUE(sameShapes(drawnObjects(db, copies, options),
                                       drawnThroughReference(db, ref, options), 1e-6,
                                       asSeen ? &view : nullptr))
                    << "through the reference " << where.name << ", seen along "
                    << describeDirection(view);
            }
        } else if (skipped) {
            skipped->push_back(where.name);
        }
        for (const ZkDbObjectId& id : copies) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            if (e) e->erase();
        }
        ZkDbObjectPointer<ZkDbEntity> r(ref, ZkDb::kForWrite);
        if (r) r->erase();
    }
}
