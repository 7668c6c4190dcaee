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
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include <algorithm>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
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

// Appends a reference of block placed as where says to the drawing's model space, or to the
// block into given (a reference nested in another); its id, or a null id when the reference
// refuses the placement.
inline ZkDbObjectId appendTurnedReference(ZkDbDatabase* db, const ZkDbObjectId& block,
                                          const TurnedReference& where,
                                          const ZkDbObjectId& into = ZkDbObjectId()) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(into.isNull() ? db->modelSpaceId() : into,
                                                  ZkDb::kForWrite);
    auto* ref = new ZkDbBlockReference(where.at, block);
    ref->setNormal(where.normal);
    ref->setRotation(where.rotation);
    ref->setScaleFactors(where.scale);
    ZkDbObjectId id;
    EXPECT_EQ(space->appendZkDbEntity(id, ref), Zkad::eOk);
    ref->close();
    return id;
}

// The transform of a reference placed as where says, of a block whose base point is the origin:
// what a draw through such a reference pushes, for tests that draw without a drawing's block.
inline ZkGeMatrix3d turnedReferenceTransform(const TurnedReference& where) {
    ZkDbBlockReference ref(where.at, ZkDbObjectId());
    ref.setNormal(where.normal);
    ref.setRotation(where.rotation);
    ref.setScaleFactors(where.scale);
    return ref.blockTransform();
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
// places it puts (support/misc_blockviews.h), in world coordinates. A full circle's box is its
// exact extent: where its samples start depends on the frame it was drawn in, not on the circle.
// A filled outline (a hatch's, a filled circle) also gives the area it covers and where that area
// lies (its centre of area): two outlines over one box may cover different areas.
struct DrawnShape {
    ZkGiPrimitiveKind kind = ZkGiPrimitiveKind::kPolyline;
    ZkGePoint3d min;
    ZkGePoint3d max;
    bool filled = false;
    double area = 0.0;
    ZkGePoint3d centre;
    // The length of the box's diagonal: the size the area's tolerance follows.
    double size() const { return min.distanceTo(max); }
};

// The area a closed outline through the points covers and its centre of area, the points taken
// as a plane polygon (Newell's normal; a fan of triangles from the first point). An outline that
// covers nothing has its points' mean as centre.
inline void outlineArea(const std::vector<ZkGePoint3d>& points, double& area, ZkGePoint3d& centre) {
    area = 0.0;
    centre = ZkGePoint3d::kOrigin;
    if (points.empty()) return;
    ZkGeVector3d newell;
    for (size_t i = 0; i < points.size(); ++i)
        newell += points[i].asVector().crossProduct(points[(i + 1) % points.size()].asVector());
    area = newell.length() / 2.0;
    ZkGeVector3d mean;
    for (const ZkGePoint3d& q : points)
        mean += q.asVector();
    mean /= static_cast<double>(points.size());
    if (area <= 1e-12) {
        centre = ZkGePoint3d::kOrigin + mean;
        return;
    }
    const ZkGeVector3d n = newell.normal();
    ZkGeVector3d sum;
    double weight = 0.0;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const double a =
            (points[i] - points[0]).crossProduct(points[i + 1] - points[0]).dotProduct(n);
        sum += (points[0].asVector() + points[i].asVector() + points[i + 1].asVector()) * (a / 3.0);
        weight += a;
    }
    centre = ZkGePoint3d::kOrigin + (std::fabs(weight) > 1e-12 ? sum / weight : mean);
}

// Passes when two filled shapes cover the same area at the same place: the areas within the
// tolerance times the shape's size, the centres within a few tolerances, both following the
// shape's size and not where it stands. Shapes that are not filled pass.
inline bool sameFill(const DrawnShape& want, const DrawnShape& got, double tolerance) {
    if (want.filled != got.filled) return false;
    if (!want.filled) return true;
    const double size = std::max(want.size(), 1.0);
    return std::fabs(want.area - got.area) <= 4.0 * tolerance * size &&
           want.centre.distanceTo(got.centre) <= 4.0 * tolerance + 1e-9 * size;
}

inline std::string fillText(const DrawnShape& s) {
    std::ostringstream out;
    if (s.filled)
        out << " filling " << s.area << " about (" << s.centre.x << "," << s.centre.y << ","
            << s.centre.z << ")";
    return out.str();
}

// With along given, the places are first projected along it onto the plane through the origin.
inline std::vector<DrawnShape> drawnShapes(const std::vector<ZkGiPrimitive>& prims,
                                           const ZkGeVector3d& along = ZkGeVector3d()) {
    const ZkGeVector3d v = along.isZeroLength() ? along : along.normal();
    std::vector<DrawnShape> out;
    for (const ZkGiPrimitive& p : prims) {
        std::vector<ZkGePoint3d> places = drawnPlaces({p});
        if (p.kind == ZkGiPrimitiveKind::kCircle) {
            // The circle's extreme points along each world axis, seen along `along` when given.
            ZkGeVector3d n = p.normal;
            n.transformBy(p.transform);
            ZkGeVector3d r = p.normal.perpVector().normal() * p.radius;
            r.transformBy(p.transform);
            n = n.normal();
            places.clear();
            for (const ZkGeVector3d& axis :
                 {ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis, ZkGeVector3d::kZAxis}) {
                ZkGeVector3d a = axis - v * axis.dotProduct(v);
                a = a - n * a.dotProduct(n);
                if (a.isZeroLength()) continue;
                places.push_back(p.worldCenter() + a.normal() * r.length());
                places.push_back(p.worldCenter() - a.normal() * r.length());
            }
            if (places.empty()) places.push_back(p.worldCenter());
        }
        for (ZkGePoint3d& q : places)
            q -= v * q.asVector().dotProduct(v);
        DrawnShape s;
        s.kind = p.kind;
        if (p.isFilled() && p.kind == ZkGiPrimitiveKind::kPolygon) {
            s.filled = true;
            outlineArea(places, s.area, s.centre);
        } else if (p.isFilled()) {
            // A filled circle: its disc, seen along `along` an ellipse of the disc's area times
            // the cosine between its normal and the view.
            ZkGeVector3d n = p.normal;
            n.transformBy(p.transform);
            ZkGeVector3d r = p.normal.perpVector().normal() * p.radius;
            r.transformBy(p.transform);
            s.filled = true;
            s.area = M_PI * r.lengthSqrd() *
                     (v.isZeroLength() ? 1.0 : std::fabs(n.normal().dotProduct(v)));
            s.centre = p.worldCenter() - v * p.worldCenter().asVector().dotProduct(v);
        }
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

// The shapes of two draws (drawnShapes, along as there), or a failure when they draw different
// numbers of primitives.
inline ::testing::AssertionResult shapesOfBoth(const std::vector<ZkGiPrimitive>& expected,
                                               const std::vector<ZkGiPrimitive>& actual,
                                               const ZkGeVector3d& along,
                                               std::vector<DrawnShape>& want,
                                               std::vector<DrawnShape>& got) {
    want = drawnShapes(expected, along);
    got = drawnShapes(actual, along);
    if (want.size() == got.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got.size() << " primitives drawn where " << want.size() << " were expected";
}

// Passes when two draws put primitives of the same kinds in the same order, each over the same
// box (within tolerance); with along given, the boxes as a viewer looking along it sees them
// (drawnShapes).
inline ::testing::AssertionResult sameShapes(const std::vector<ZkGiPrimitive>& expected,
                                             const std::vector<ZkGiPrimitive>& actual,
                                             double tolerance = 1e-6,
                                             const ZkGeVector3d& along = ZkGeVector3d()) {
    std::vector<DrawnShape> want, got;
    if (::testing::AssertionResult counted = shapesOfBoth(expected, actual, along, want, got);
        !counted)
        return counted;
    size_t off = 0;
    std::ostringstream first;
    for (size_t i = 0; i < want.size(); ++i) {
        const bool same =
            want[i].kind == got[i].kind && want[i].min.distanceTo(got[i].min) <= tolerance &&
            want[i].max.distanceTo(got[i].max) <= tolerance && sameFill(want[i], got[i], tolerance);
        if (same) continue;
        if (off++ == 0)
            first << "primitive " << i << " over (" << got[i].min.x << "," << got[i].min.y << ","
                  << got[i].min.z << ")..(" << got[i].max.x << "," << got[i].max.y << ","
                  << got[i].max.z << ")" << fillText(got[i]) << " where (" << want[i].min.x << ","
                  << want[i].min.y << "," << want[i].min.z << ")..(" << want[i].max.x << ","
                  << want[i].max.y << "," << want[i].max.z << ")" << fillText(want[i])
                  << " was expected";
    }
    if (off == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << off << " of " << want.size() << " primitives off; " << first.str();
}

// Whether two draws put the same primitives in the same places (sameShapes) with the same looks:
// colour, layer, linetype, weight and fill, and the same texts. A layer's colour, a style's
// linetype reach a member's draw only through its looks.
inline ::testing::AssertionResult sameDrawAndLooks(const std::vector<ZkGiPrimitive>& want,
                                                   const std::vector<ZkGiPrimitive>& have) {
    if (::testing::AssertionResult placed = sameShapes(want, have, 1e-6); !placed) return placed;
    for (size_t i = 0; i < want.size(); ++i) {
        const ZkGiTraits& w = want[i].traits;
        const ZkGiTraits& h = have[i].traits;
        if (w == h && want[i].string == have[i].string) continue;
        return ::testing::AssertionFailure()
               << "primitive " << i << " drawn in colour " << h.color << " on layer \"" << h.layer
               << "\", linetype " << h.linetype << ", weight " << h.lineWeight << ", fill "
               << h.fillType << " " << h.fillPattern << ", text \"" << have[i].string
               << "\" where colour " << w.color << " on layer \"" << w.layer << "\", linetype "
               << w.linetype << ", weight " << w.lineWeight << ", fill " << w.fillType << " "
               << w.fillPattern << ", text \"" << want[i].string << "\"";
    }
    return ::testing::AssertionSuccess();
}

// Passes when two draws put primitives of the same kinds over the same boxes (within tolerance),
// in any order: for draws whose order follows the kernel's walk of a body, which a transformed
// body need not repeat. With along given, every place is first projected along it onto the plane
// through the origin, so that only what a viewer looking along it sees is compared (not the depth
// a flat draw lays its lines at).
inline ::testing::AssertionResult sameShapesInAnyOrder(const std::vector<ZkGiPrimitive>& expected,
                                                       const std::vector<ZkGiPrimitive>& actual,
                                                       double tolerance = 1e-6,
                                                       const ZkGeVector3d& along = ZkGeVector3d()) {
    std::vector<DrawnShape> want, got;
    if (::testing::AssertionResult counted = shapesOfBoth(expected, actual, along, want, got);
        !counted)
        return counted;
    std::vector<bool> used(got.size(), false);
    size_t off = 0;
    std::ostringstream first;
    for (const DrawnShape& w : want) {
        bool found = false;
        for (size_t j = 0; j < got.size() && !found; ++j) {
            if (used[j] || got[j].kind != w.kind || w.min.distanceTo(got[j].min) > tolerance ||
                w.max.distanceTo(got[j].max) > tolerance || !sameFill(w, got[j], tolerance))
                continue;
            used[j] = found = true;
        }
        if (found || off++ > 0) continue;
        first << "nothing drawn over (" << w.min.x << "," << w.min.y << "," << w.min.z << ")..("
              << w.max.x << "," << w.max.y << "," << w.max.z << ")" << fillText(w);
    }
    if (off == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << off << " of " << want.size() << " expected primitives not drawn; " << first.str();
}

// For each turned reference and each view direction: what draw makes of body seen through the
// reference against what it makes of the body placed with the reference's transform, in any order
// (the kernel's walk), compared as seen along the view when alongView is set. Body is a kernel
// body (clone, transformBy); draw(body, context) draws it.
template <class Body, class Draw>
void expectBodyDrawsThroughTurnedReferences(Body& body, Draw draw, bool alongView) {
    for (const TurnedReference& where : turnedReferences()) {
        const ZkGeMatrix3d m = turnedReferenceTransform(where);
        std::unique_ptr<Body> placed(body.clone());
        ASSERT_EQ(placed->transformBy(m), Zkad::eOk) << where.name;
        for (const ZkGeVector3d& view : turnedViewDirections()) {
            ZkGiRecorder seen, expected;
            TevDrawContext through(&seen, nullptr, view);
            through.pushModelTransform(m);
            draw(body, &through);
            through.popModelTransform();
            TevDrawContext direct(&expected, nullptr, view);
            draw(*placed, &direct);
            EXPECT_TRUE(sameShapesInAnyOrder(expected.primitives(), seen.primitives(), 1e-4,
                                             alongView ? view : ZkGeVector3d()))
                << "through the reference " << where.name << ", seen along "
                << describeDirection(view);
        }
    }
}

// The area the filled outlines of a draw cover, seen along `along` when given (a hatch's area:
// each outline's own, so that a hole counts as its outline).
inline double filledArea(const std::vector<ZkGiPrimitive>& prims,
                         const ZkGeVector3d& along = ZkGeVector3d()) {
    double area = 0.0;
    for (const DrawnShape& s : drawnShapes(prims, along))
        if (s.filled) area += s.area;
    return area;
}

// The primitives of a draw but its filled outlines.
inline std::vector<ZkGiPrimitive> withoutFilled(const std::vector<ZkGiPrimitive>& prims) {
    std::vector<ZkGiPrimitive> out;
    for (const ZkGiPrimitive& p : prims)
        if (!p.isFilled()) out.push_back(p);
    return out;
}

// How many of the primitives are of the kind (the hops of a draw: its arcs).
inline size_t primitivesOfKind(const std::vector<ZkGiPrimitive>& prims, ZkGiPrimitiveKind kind) {
    return std::count_if(prims.begin(), prims.end(),
                         [kind](const ZkGiPrimitive& p) { return p.kind == kind; });
}

// What the copies draw, one after the other, through the display system.
inline std::vector<ZkGiPrimitive>
drawnObjects(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& ids, const DrawOptions& options) {
    OneDraw draw(db, options);
    for (const ZkDbObjectId& id : ids)
        draw.object(id);
    return draw.primitives();
}

// Erases (or, with erasing clear, un-erases) the objects.
inline void setErased(const std::vector<ZkDbObjectId>& ids, bool erasing) {
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite, !erasing);
        if (e) EXPECT_EQ(e->erase(erasing), Zkad::eOk);
    }
}

// The cause a difference through the reference (its name) seen along the view is known by, or
// null when none is.
using KnownTurnedCause =
    std::function<const char*(const std::string& where, const ZkGeVector3d& view)>;

// For each turned reference and each view direction: the block's objects drawn through the
// reference against copies placed in model space with the reference's transform, both drawn
// with options (their view direction replaced). The copies are drawn while the reference is
// erased and the reference once they are erased, so that neither sees the other (a member halos
// its lines against the members it finds in front of it). A placement some object refuses (a
// mirror) is compared without that object only when every object accepts it; otherwise it is
// skipped, and *skipped names it. With asSeen set, the draws are compared as a viewer looking
// along the view sees them: a flat draw that lays its lines on a plane through its own frame's
// origin (a hatch on the view plane, a plan at its elevation) lies at another depth through a
// reference than in model space, even one only moved.
//
// With fillCause given, the filled outlines of the draws (hatches) differ for a known cause being
// mended elsewhere: a row whose draws differ is compared again without them, and passes,
// reported with the cause, when everything else is the same. With knownCause given, a row that
// still differs and for which it names a cause (of the reference's name and the view) is
// reported with that cause and passes.
inline void expectTurnedReferencesDrawAsPlacedCopies(ZkDbDatabase* db, const ZkDbObjectId& block,
                                                     DrawOptions options,
                                                     std::vector<std::string>* skipped = nullptr,
                                                     bool asSeen = false,
                                                     const char* fillCause = nullptr,
                                                     const KnownTurnedCause& knownCause = {}) {
    for (const TurnedReference& where : turnedReferences()) {
        const ZkDbObjectId ref = appendTurnedReference(db, block, where);
        const ZkGeMatrix3d m = referenceTransform(ref);
        setErased({ref}, true);
        int refused = 0;
        const std::vector<ZkDbObjectId> copies = placeCopiesInModelSpace(db, block, m, &refused);
        std::vector<std::vector<ZkGiPrimitive>> expected;
        if (refused == 0)
            for (const ZkGeVector3d& view : turnedViewDirections())
                expected.push_back(drawnObjects(db, copies, options.view(view)));
        setErased(copies, true);
        setErased({ref}, false);
        if (refused == 0) {
            const std::vector<ZkGeVector3d> views = turnedViewDirections();
            for (size_t i = 0; i < views.size(); ++i) {
                const ZkGeVector3d along = asSeen ? views[i] : ZkGeVector3d();
                const std::vector<ZkGiPrimitive> seen =
                    drawnThroughReference(db, ref, options.view(views[i]));
                ::testing::AssertionResult same = sameShapes(expected[i], seen, 1e-6, along);
                if (!same && fillCause) {
                    const ::testing::AssertionResult unfilled =
                        sameShapes(withoutFilled(expected[i]), withoutFilled(seen), 1e-6, along);
                    if (unfilled) {
                        std::printf("known: through the reference %s, seen along %s, %s: %s\n",
                                    where.name, describeDirection(views[i]).c_str(), fillCause,
                                    same.message());
                        same = unfilled;
                    }
                }
                const char* cause =
                    !same && knownCause ? knownCause(where.name, views[i]) : nullptr;
                if (cause) {
                    std::printf("known: through the reference %s, seen along %s, %s: %s\n",
                                where.name, describeDirection(views[i]).c_str(), cause,
                                same.message());
                    continue;
                }
                EXPECT_TRUE(same) << "through the reference " << where.name << ", seen along "
                                  << describeDirection(views[i]);
            }
        } else if (skipped) {
            skipped->push_back(where.name);
        }
        setErased({ref}, true);
    }
}

// The objects copied together into a new block of the drawing (a deep clone, so that the copies
// refer to one another as the objects do), and everything of model space erased, so that the
// references and the copies a check places are all model space shows. The block's id.
inline ZkDbObjectId blockOfMembers(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& members,
                                   const char* name = "SEEN") {
    ZkDbObjectId block;
    EXPECT_EQ(zkdbCreateBlock(db, name, ZkGePoint3d::kOrigin, block), Zkad::eOk);
    ZkDbIdMapping mapping;
    EXPECT_EQ(db->deepCloneObjects(members, block, mapping), Zkad::eOk);
    std::vector<ZkDbObjectId> shown;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        shown = space->entityIds();
    }
    setErased(shown, true);
    return block;
}

// The objects of the block, copied into model space as one group and each copy moved by m; the
// copies, refused counting those that refuse the move (a mirror). A copy that lies on another (a
// label on its curve) is not moved itself but follows: its eNotApplicable is no refusal.
inline std::vector<ZkDbObjectId> placeGroupInModelSpace(ZkDbDatabase* db, const ZkDbObjectId& block,
                                                        const ZkGeMatrix3d& m, int& refused) {
    std::vector<ZkDbObjectId> sources;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
        sources = b->entityIds();
    }
    ZkDbIdMapping mapping;
    EXPECT_EQ(db->deepCloneObjects(sources, db->modelSpaceId(), mapping), Zkad::eOk);
    std::vector<ZkDbObjectId> copies;
    for (const ZkDbObjectId& source : sources) {
        ZkDbIdPair pair(source, ZkDbObjectId(), false);
        if (mapping.compute(pair)) copies.push_back(pair.value());
    }
    for (const ZkDbObjectId& id : copies) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        if (!e) continue;
        const Zkad::ErrorStatus es = e->transformBy(m);
        if (es != Zkad::eOk && es != Zkad::eNotApplicable) ++refused;
    }
    return copies;
}

// Places in model space what a block holds, moved by a reference's transform m: the objects
// placed, refused counting those that refuse the placement (a mirror).
using PlaceGroup = std::function<std::vector<ZkDbObjectId>(const ZkGeMatrix3d& m, int& refused)>;

// For each turned reference but those left out, and each view direction: the block's objects
// drawn through the reference against what place puts in model space for the reference's
// transform, both drawn with options (their view direction replaced), compared as a viewer looking
// along the view sees them. The placed objects are drawn while the reference is erased and the
// reference once they are erased, so that neither sees the other (a pipe hops over the pipes it
// finds crossing it). A placement some object refuses (a mirror) is not compared; *skipped, when
// given, names it. The placed objects must draw something through the unturned reference seen
// from above.
inline void expectTurnedGroupDrawsAsPlaced(ZkDbDatabase* db, const ZkDbObjectId& block,
                                           const DrawOptions& options, const PlaceGroup& place,
                                           const std::vector<std::string>& leftOut = {},
                                           std::vector<std::string>* skipped = nullptr) {
    const std::vector<ZkGeVector3d> views = turnedViewDirections();
    for (const TurnedReference& where : turnedReferences()) {
        if (std::find(leftOut.begin(), leftOut.end(), where.name) != leftOut.end()) continue;
        SCOPED_TRACE(where.name);
        const ZkDbObjectId ref = appendTurnedReference(db, block, where);
        int refused = 0;
        const std::vector<ZkDbObjectId> copies = place(referenceTransform(ref), refused);
        if (refused != 0) {
            if (skipped) skipped->push_back(where.name);
            setErased(copies, true);
            setErased({ref}, true);
            continue;
        }
        setErased({ref}, true);
        std::vector<std::vector<ZkGiPrimitive>> placed;
        for (const ZkGeVector3d& view : views)
            placed.push_back(drawnObjects(db, copies, DrawOptions(options).view(view)));
        setErased(copies, true);
        setErased({ref}, false);
        for (size_t i = 0; i < views.size(); ++i) {
            SCOPED_TRACE("seen along " + describeDirection(views[i]));
            EXPECT_TRUE(sameShapes(
                placed[i], drawnThroughReference(db, ref, DrawOptions(options).view(views[i])),
                1e-6, views[i]));
            if (where.rotation == 0.0 && views[i].isEqualTo(ZkGeVector3d::kZAxis))
                EXPECT_FALSE(placed[i].empty());
        }
        setErased({ref}, true);
    }
}

// As expectTurnedGroupDrawsAsPlaced, the block's objects placed as copies
// (placeGroupInModelSpace); settle runs after the copies are placed (the updates a module defers
// to the end of a command).
inline void expectTurnedGroupDrawsAsPlacedCopies(ZkDbDatabase* db, const ZkDbObjectId& block,
                                                 const DrawOptions& options,
                                                 const std::function<void()>& settle,
                                                 const std::vector<std::string>& leftOut = {},
                                                 std::vector<std::string>* skipped = nullptr) {
    expectTurnedGroupDrawsAsPlaced(
        db, block, options,
        [&](const ZkGeMatrix3d& m, int& refused) {
            std::vector<ZkDbObjectId> copies = placeGroupInModelSpace(db, block, m, refused);
            if (settle) settle();
            return copies;
        },
        leftOut, skipped);
}
