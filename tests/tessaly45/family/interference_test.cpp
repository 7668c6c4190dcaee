#include "tessaly45/family/interference.h"

#include "solidkernel/api.h"
#include "support/dependentboxes.h"
#include "support/drawing.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/family/memberbodies.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/object.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <vector>

namespace family_interference_test {

namespace {

// The stand-in members of these tests are host solids holding boxes, registered as a member
// family. Their bodies are the box of the solid's extents, grown in the outer-thickness mode by
// 0.5 on layer "INS" (its insulation); a solid on layer "FAIL" gives no body.
double insulationOf(const ZkDbObject& member) {
    const auto* solid = ZkDb3dSolid::cast(&member);
    return solid && solid->layer() == "INS" ? 0.5 : 0.0;
}

Zkad::ErrorStatus boxExtents(const ZkDbObject& member, ZkDbExtents& e) {
    const auto* solid = ZkDb3dSolid::cast(&member);
    if (!solid) return Zkad::eInvalidInput;
    if (solid->layer() == "FAIL") return Zkad::eKernelFailure;
    return solid->getGeomExtents(e);
}

Zkad::ErrorStatus boxListBodies(TevbAcisBody& target, int, const ZkDbObject& member,
                                const ZkGeMatrix3d& transform, double offset, ZkDbDatabase*) {
    ZkDbExtents e;
    const Zkad::ErrorStatus es = boxExtents(member, e);
    if (es != Zkad::eOk) return es;
    const ZkGeVector3d g(offset, offset, offset);
    TevbAcisBody box;
    if (box.createBlock(e.minPoint - g, e.maxPoint - e.minPoint + 2 * g) != Zkad::eOk ||
        box.transformBy(transform) != Zkad::eOk)
        return Zkad::eKernelFailure;
    return target.unite(&box);
}

Zkad::ErrorStatus boxFacetBody(ZkDbObject& member, int type, Facetmodeler::Body& body) {
    ZkDbExtents e;
    const Zkad::ErrorStatus es = boxExtents(member, e);
    if (es != Zkad::eOk) return es;
    // Without insulation there is no type-3 body: the walk falls back to the plain one.
    if (type == 3 && insulationOf(member) <= 0.0) return Zkad::eInvalidInput;
    const double grow = type == 3 ? insulationOf(member) : 0.0;
    const ZkGeVector3d g(grow, grow, grow);
    body = Facetmodeler::Body::box(e.minPoint - g, e.maxPoint - e.minPoint + 2 * g);
    return Zkad::eOk;
}

// The solids' member kind, of the run family: placed where they are.
class BoxMemberKind : public TevbMemberKind {
public:
    TevbMemberFamily bodyFamily() const override { return TevbMemberFamily::kRun; }
    Zkad::ErrorStatus addListBodies(TevbAcisBody& target, int filter, const ZkDbObject& member,
                                    const ZkGeMatrix3d& transform, double offset,
                                    ZkDbDatabase* db) const override {
        return boxListBodies(target, filter, member, transform, offset, db);
    }
    double outerThickness(const ZkDbObject& member) const override { return insulationOf(member); }
    Zkad::ErrorStatus facetBody(ZkDbObject& member, int type,
                                Facetmodeler::Body& body) const override {
        return boxFacetBody(member, type, body);
    }
};
const BoxMemberKind kBoxMemberKind;

class InterferenceTest : public ::testing::Test {
protected:
    InterferenceTest() { tevbRegisterMemberKind(ZkDb3dSolid::desc(), &kBoxMemberKind); }
    ~InterferenceTest() override { tevbUnregisterMemberKind(ZkDb3dSolid::desc(), &kBoxMemberKind); }

    ZkDbObjectId member(const ZkGePoint3d& a, const ZkGePoint3d& b, const char* layer = "0") {
        return drawing.appendToModelSpace(boxSolid(a, b, layer));
    }

    // The model-space solids that are not members of the test: the ones the drawing added.
    std::vector<ZkDbObjectId> addedSolids(const std::vector<ZkDbObjectId>& members) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(drawing.db().modelSpaceId(), ZkDb::kForRead);
        std::vector<ZkDbObjectId> added;
        for (const ZkDbObjectId& id : space->entityIds())
            if (std::find(members.begin(), members.end(), id) == members.end()) added.push_back(id);
        return added;
    }

    TestDrawing drawing;
};

TEST_F(InterferenceTest, OverlappingMembersAddARedSolidOfTheirCommonPart) {
    struct Case {
        const char* name;
        ZkGePoint3d bMin, bMax;
        const char* layer;
        bool add;
        double volume; // of the solid added; 0 for none
    } cases[] = {
        {"overlapping by one unit", {1, 0, 0}, {3, 2, 2}, "0", true, 4.0},
        {"overlapping, not asked to add", {1, 0, 0}, {3, 2, 2}, "0", false, 0.0},
        {"touching on a face", {2, 0, 0}, {4, 2, 2}, "0", true, 0.0},
        {"touching on an edge", {2, 2, 0}, {4, 4, 2}, "0", true, 0.0},
        {"apart", {3, 0, 0}, {5, 2, 2}, "0", true, 0.0},
        // Half a unit apart; insulation of 0.5 on both makes them overlap by half a unit over
        // a 3 x 3 section.
        {"apart but insulated", {2.5, 0, 0}, {4.5, 2, 2}, "INS", true, 0.5 * 3 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId a = member({0, 0, 0}, {2, 2, 2}, c.layer);
        const ZkDbObjectId b = member(c.bMin, c.bMax, c.layer);
        std::vector<ZkDbObjectId> before = addedSolids({});
        EXPECT_EQ(tevbDrawInterferenceSolid({a}, {b}, c.add, drawing.get()), Zkad::eOk);
        const std::vector<ZkDbObjectId> added = addedSolids(before);
        if (c.volume == 0.0) {
            EXPECT_TRUE(added.empty());
            continue;
        }
        ASSERT_EQ(added.size(), 1u);
        ZkDbObjectPointer<ZkDb3dSolid> solid(added[0], ZkDb::kForRead);
        ASSERT_TRUE(solid);
        EXPECT_EQ(solid->colorIndex(), 1);
        TevbAcisBody copy;
        ASSERT_EQ(copy.setBodyCopy(static_cast<const BODY*>(solid->body())), Zkad::eOk);
        EXPECT_NEAR(copy.getVolume(), c.volume, 1e-6);
    }
}

TEST_F(InterferenceTest, ASideWithoutASolidOrAFailingMemberIsRefused) {
    const ZkDbObjectId a = member({0, 0, 0}, {2, 2, 2});
    const ZkDbObjectId b = member({1, 1, 1}, {3, 3, 3});
    const ZkDbObjectId failing = member({1, 1, 1}, {3, 3, 3}, "FAIL");
    // A line is of no registered member class: it is passed over and adds nothing.
    const ZkDbObjectId line = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 1, 1}));
    struct Case {
        const char* name;
        std::vector<ZkDbObjectId> a, b;
        Zkad::ErrorStatus status;
    } cases[] = {
        {"second list empty", {a}, {}, Zkad::eInvalidInput},
        {"first list empty", {}, {b}, Zkad::eInvalidInput},
        {"second list only of other classes", {a}, {line}, Zkad::eInvalidInput},
        {"a failing member", {a}, {b, failing}, Zkad::eInvalidInput},
        {"other classes passed over", {a, line}, {b}, Zkad::eOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tevbDrawInterferenceSolid(c.a, c.b, false, drawing.get()), c.status);
    }
    TevbAcisBody body;
    EXPECT_EQ(tevbAddMemberListBodies(body, 0, {a, failing, b}, drawing.get()),
              Zkad::eInvalidInput);
    EXPECT_TRUE(body.isSolid()); // the others are still added
}

// Keeps what it is handed.
class KeepBody : public TevbFacetBodyReceiver {
public:
    void takeBody(Facetmodeler::Body& body) override {
        kept = std::move(body);
        ++calls;
    }
    Facetmodeler::Body kept;
    int calls = 0;
};

TEST_F(InterferenceTest, TheCommonFacetBodyIsHandedOverInTheSecondListsCoordinates) {
    const ZkDbObjectId a = member({0, 0, 0}, {2, 2, 2});
    const ZkDbObjectId b = member({0, 0, 0}, {2, 2, 2});
    const ZkGeMatrix3d shift = ZkGeMatrix3d::translation({1, 0, 0});
    struct Case {
        const char* name;
        std::vector<ZkGeMatrix3d> ta, tb;
        double volume;
        ZkGePoint3d low, high;
    } cases[] = {
        // b is seen one unit along x: the common part, taken back by b's transform, is b's
        // first half.
        {"b carried", {}, {shift}, 4.0, {0, 0, 0}, {1, 2, 2}},
        // a is seen one unit along x: the common part stays where it is in the world.
        {"a carried", {shift}, {}, 4.0, {1, 0, 0}, {2, 2, 2}},
        {"both where they are", {}, {}, 8.0, {0, 0, 0}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepBody receiver;
        ASSERT_EQ(tevbIntersectMemberBodies({a}, c.ta, {b}, c.tb, &receiver, drawing.get()),
                  Zkad::eOk);
        ASSERT_EQ(receiver.calls, 1);
        EXPECT_NEAR(receiver.kept.volume(), c.volume, 1e-6);
        ZkGePoint3d low, high;
        ASSERT_TRUE(receiver.kept.extents(low, high));
        EXPECT_NEAR(low.distanceTo(c.low), 0.0, 1e-6);
        EXPECT_NEAR(high.distanceTo(c.high), 0.0, 1e-6);
    }

    KeepBody receiver;
    const ZkDbObjectId apart = member({5, 5, 5}, {6, 6, 6});
    EXPECT_EQ(tevbIntersectMemberBodies({a}, {}, {apart}, {}, &receiver, drawing.get()), Zkad::eOk);
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_TRUE(receiver.kept.isEmpty());
    EXPECT_EQ(tevbIntersectMemberBodies({a}, {}, {b}, {}, nullptr, drawing.get()),
              Zkad::eInvalidInput);
    EXPECT_EQ(tevbIntersectMemberBodies({a}, {}, {}, {}, &receiver, drawing.get()),
              Zkad::eInvalidInput);
    EXPECT_EQ(receiver.calls, 1);
}

} // namespace

} // namespace family_interference_test
