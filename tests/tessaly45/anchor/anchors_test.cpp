#include "tessaly45/anchor/anchors.h"

#include "support/childprocess.h"
#include "support/drawing.h"
#include "support/ducts.h"
#include "support/linefittings.h"
#include "support/filing.h"
#include "support/placements.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/member/nearestconnector.h"
#include "tevbase/formatters.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/profile.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/line.h"
#include "zk/db/polyline3d.h"
#include "zk/db/text.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace anchor_anchors_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

// A fitting whose definition is one straight segment from (-1, 0, 0) to (1, 0, 0): its
// extents along X run from -1 to 1 about its origin.
ZkDbObjectId addStraightFitting(TestDrawing& d, const ZkGePoint3d& at) {
    return addFittingOfLines(d, at, {{ZkGePoint3d(-1, 0, 0), ZkGePoint3d(1, 0, 0)}});
}

ZkDbObjectId addLine(TestDrawing& d, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return d.appendToModelSpace(new ZkDbLine(a, b));
}

struct CurvePlace {
    int32_t measureFrom = 0;
    int32_t referencePoint = 0;
    double distance = 0.0;
};

// Anchors the entity to the reference with an anchor of the class Anchor.
template <class Anchor>
Zkad::ErrorStatus attach(const ZkDbObjectId& entityId, const ZkDbObjectId& reference,
                         const CurvePlace& p) {
    auto* anchor = new Anchor;
    EXPECT_EQ(anchor->setReferenceId(reference), Zkad::eOk);
    anchor->getPosition()->setDistance(p.distance);
    anchor->getPosition()->setMeasureFrom(p.measureFrom);
    anchor->getPosition()->setReferencePoint(p.referencePoint);
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForWrite);
    if (!entity) {
        delete anchor;
        return entity.openStatus();
    }
    return entity->setAnchor(anchor);
}

// Anchors the entity to the reference with an entity-to-curve anchor.
Zkad::ErrorStatus anchorToCurve(const ZkDbObjectId& entityId, const ZkDbObjectId& reference,
                                const CurvePlace& p) {
    return attach<TevbDbAnchorEntToCurve>(entityId, reference, p);
}

ZkGeMatrix3d ecsOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForRead);
    ZkGeMatrix3d ecs;
    EXPECT_EQ(entity->getEcs(ecs), Zkad::eOk);
    return ecs;
}

CurvePlace positionOf(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbAnchorEntToCurve> anchor(entity->getAnchorId(), ZkDb::kForRead);
    const TevAnchorCurvePosition& p = anchor->getImpForRead()->position();
    return {p.getMeasureFrom(), p.getReferencePoint(), p.getDistance()};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Filing

TEST(TevbAnchorFiling, EveryFieldComesBackThroughDwgAndDxf) {
    TestDrawing d;
    auto* curve = new TevbDbAnchorEntToCurve;
    ASSERT_EQ(curve->setZRotation(0.3), Zkad::eOk);
    ASSERT_EQ(curve->setFlippedZ(true), Zkad::eOk);
    curve->getPosition()->setDistance(-2.5);
    curve->getPosition()->setMeasureFrom(1);
    auto* member = new TevbDbAnchorEntToBSMember;
    ASSERT_EQ(member->setXRotation(1.25), Zkad::eOk);
    auto* fitting = new TevbDbAnchorFittingToCurve;
    auto* profile = new TevProfile;
    profile->makeRectangle(0.4, 0.2);
    ASSERT_EQ(fitting->setProfile(profile), Zkad::eOk);
    ASSERT_EQ(fitting->setSideCode(3), Zkad::eOk);
    ASSERT_EQ(fitting->setAlignmentCode(1), Zkad::eOk);
    ASSERT_EQ(fitting->setOffset(0.02), Zkad::eOk);
    for (ZkDbObject* obj : std::vector<ZkDbObject*>{curve, member, fitting}) {
        const ZkDbObjectId id = d.add(obj);
        obj->close();
        const std::vector<uint8_t> bytes = dwgBytesOf(id);
        ZkDbObjectPointer<ZkDbObject> open(id, ZkDb::kForRead);
        EXPECT_TRUE(givesBack(dwgRoundTrip(*open.object(), ZkDb::kFileFiler), bytes));
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*open.object()), bytes));
        EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), bytes));
    }
}

TEST(TevbAnchorFiling, ShapeCodeMinusThreeIsFiledAsItsSixteenBitsAndReadBack) {
    TevbDbAnchorFittingToCurve anchor;
    EXPECT_EQ(anchor.getShapeCode(), -3);
    const std::vector<std::string> items = dwgItemTexts(dwgBytes(anchor));
    ASSERT_GE(items.size(), 2u);
    // Last of the implementation's items; the database level's version word follows.
    EXPECT_EQ(items[items.size() - 2], "UInt16 65533");
    const RoundTrip trip = dwgRoundTrip(anchor, ZkDb::kFileFiler);
    ASSERT_EQ(trip.status, Zkad::eOk) << trip.failedStep;
    TevbDbAnchorFittingToCurve back;
    ASSERT_EQ(readDwgBytes(back, trip.bytes, ZkDb::kCopyFiler), Zkad::eOk);
    EXPECT_EQ(back.getShapeCode(), -3);
}

TEST(TevbAnchorFiling, ARecordOfVersion33HasNoShapeCode) {
    TevbDbAnchorFittingToCurve anchor;
    anchor.getImpForWrite()->setShapeCode(1);
    std::vector<uint8_t> bytes = dwgBytes(anchor);
    // The fitting anchor's own version word is the last Int16 45 before the profile's Bool;
    // written as 33 the level has no shape code, so the stream ends one item earlier.
    std::vector<std::string> items = dwgItemTexts(bytes);
    const std::vector<size_t> words = int16ItemsHolding(bytes, 45);
    size_t level = 0;
    for (size_t w : words)
        if (w + 1 < items.size() && items[w + 1].rfind("Bool", 0) == 0) level = w;
    ASSERT_GT(level, 0u);
    bytes = withInt16Item(bytes, level, 33);
    // The shape code is the last item before the database level's version word: a tag byte and
    // its 16 bits, dropped from the stream.
    ASSERT_EQ(items[items.size() - 2], "UInt16 1");
    bytes.erase(bytes.end() - 6, bytes.end() - 3);
    ASSERT_EQ(dwgItemTexts(bytes).size(), items.size() - 1);
    TevbDbAnchorFittingToCurve back;
    ASSERT_EQ(readDwgBytes(back, bytes, ZkDb::kCopyFiler), Zkad::eOk);
    EXPECT_EQ(back.getShapeCode(), -3);
}

// ---------------------------------------------------------------------------------------------
// The entity-to-curve anchor

TEST(TevbAnchorEntToCurve, OnlyUsableCurvesAreTakenAsReferences) {
    TestDrawing d;
    const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
    const ZkDbObjectId arc =
        d.appendToModelSpace(new ZkDbArc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 5, 0, 1));
    auto* poly = new ZkDb3dPolyline;
    const ZkDbObjectId poly3d = d.appendToModelSpace(poly);
    const ZkDbObjectId text = d.appendToModelSpace(new ZkDbText);
    TevbDbAnchorEntToCurve anchor;
    EXPECT_EQ(anchor.setReferenceId(poly3d), Zkad::eInvalidInput);
    EXPECT_EQ(anchor.setReferenceId(text), Zkad::eInvalidInput);
    EXPECT_EQ(anchor.setReferenceId(ZkDbObjectId()), Zkad::eInvalidInput);
    EXPECT_TRUE(anchor.getReferenceId().isNull());
    EXPECT_EQ(anchor.setReferenceId(line), Zkad::eOk);
    EXPECT_EQ(anchor.setReferenceId(arc), Zkad::eOk);
    EXPECT_EQ(anchor.getReferenceId(), arc);
    // The member anchor takes what the base takes.
    TevbDbAnchorEntToBSMember member;
    EXPECT_EQ(member.setReferenceId(text), Zkad::eOk);
}

TEST(TevbAnchorEntToCurve, EvaluatePlacesFromEachEndWithEachReferencePoint) {
    struct Case {
        CurvePlace placement;
        ZkGePoint3d expected;
    } cases[] = {
        {{0, 0, 4.0}, {4, 0, 0}},  // origin at 4 from the start
        {{0, 1, 4.0}, {5, 0, 0}},  // start edge at 4
        {{0, 2, 4.0}, {3, 0, 0}},  // end edge at 4
        {{1, 0, -4.0}, {6, 0, 0}}, // 4 from the end
        {{2, 0, 1.0}, {6, 0, 0}},  // 1 past the middle
    };
    for (const Case& c : cases) {
        TestDrawing d;
        const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
        const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
        ASSERT_EQ(anchorToCurve(fitting, line, c.placement), Zkad::eOk);
        const ZkGeMatrix3d ecs = ecsOf(fitting);
        expectNear(ecs.getCsOrigin(), c.expected);
        EXPECT_TRUE(ecs.getCsXAxis().normal().isEqualTo(ZkGeVector3d(1, 0, 0)));
    }
}

TEST(TevbAnchorEntToCurve, AnEntityStandingOnTheCurveStaysAndTakesItsDistance) {
    TestDrawing d;
    const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
    const ZkDbObjectId fitting = addStraightFitting(d, {0, 0, 0});
    ASSERT_EQ(anchorToCurve(fitting, line, {0, 0, 4.0}), Zkad::eOk);
    expectNear(ecsOf(fitting).getCsOrigin(), {0, 0, 0});
    // At least the origin offset plus the half width before the start edge.
    EXPECT_DOUBLE_EQ(positionOf(fitting).distance, 1.0);
}

TEST(TevbAnchorEntToCurve, MovingTheReferenceCarriesTheEntityAlong) {
    TestDrawing d;
    const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
    const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
    ASSERT_EQ(anchorToCurve(fitting, line, {0, 0, 4.0}), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbLine> open(line, ZkDb::kForWrite);
        ASSERT_EQ(open->transformBy(ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kZAxis)),
                  Zkad::eOk);
    }
    const ZkGeMatrix3d ecs = ecsOf(fitting);
    expectNear(ecs.getCsOrigin(), {0, 4, 0});
    EXPECT_TRUE(ecs.getCsXAxis().normal().isEqualTo(ZkGeVector3d(0, 1, 0)));
}

// The drawing's attachment registry lists an anchored entity only while it stands: erased, it
// drops out though its anchor stays with it, and unerased it is listed again.
TEST(TevbAnchorEntToCurve, AnErasedEntityIsNoLongerListedAsAnchoredToItsReference) {
    TestDrawing d;
    const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
    const ZkDbObjectId kept = addStraightFitting(d, {0, 5, 0});
    const ZkDbObjectId erased = addStraightFitting(d, {0, 6, 0});
    ASSERT_EQ(anchorToCurve(kept, line, {0, 0, 4.0}), Zkad::eOk);
    ASSERT_EQ(anchorToCurve(erased, line, {0, 0, 6.0}), Zkad::eOk);
    auto anchored = [&] {
        ZkDbObjectPointer<ZkDbLine> open(line, ZkDb::kForRead);
        std::vector<ZkDbObjectId> ids;
        EXPECT_EQ(tevGetAnchoredEntities(open.object(), ids), Zkad::eOk);
        return ids;
    };
    ASSERT_EQ(anchored(), (std::vector<ZkDbObjectId>{kept, erased}));
    auto setErased = [&](bool on) {
        ZkDbObjectPointer<TevDbEntity> open(erased, ZkDb::kForWrite, true);
        ASSERT_EQ(open.openStatus(), Zkad::eOk);
        ASSERT_EQ(open->erase(on), Zkad::eOk);
    };
    setErased(true);
    EXPECT_EQ(anchored(), std::vector<ZkDbObjectId>{kept});
    // Moving the reference still carries the standing entity along.
    {
        ZkDbObjectPointer<ZkDbLine> open(line, ZkDb::kForWrite);
        ASSERT_EQ(open->transformBy(ZkGeMatrix3d::translation({0, 1, 0})), Zkad::eOk);
    }
    expectNear(ecsOf(kept).getCsOrigin(), {4, 1, 0});
    setErased(false);
    EXPECT_EQ(anchored(), (std::vector<ZkDbObjectId>{kept, erased}));
}

TEST(TevbAnchorEntToCurve, MovingTheEntitySlidesItAlongAndReDerivesTheDistance) {
    TestDrawing d;
    const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
    const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
    ASSERT_EQ(anchorToCurve(fitting, line, {0, 0, 4.0}), Zkad::eOk);
    {
        ZkDbObjectPointer<TevDbEntity> open(fitting, ZkDb::kForWrite);
        ASSERT_EQ(open->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(3, 3, 0))), Zkad::eOk);
    }
    // Into the second half: measured from the end.
    expectNear(ecsOf(fitting).getCsOrigin(), {7, 0, 0});
    EXPECT_DOUBLE_EQ(positionOf(fitting).distance, -3.0);
    EXPECT_EQ(positionOf(fitting).measureFrom, 1);
    {
        ZkDbObjectPointer<TevDbEntity> open(fitting, ZkDb::kForWrite);
        ASSERT_EQ(open->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(-5, 0, 0))), Zkad::eOk);
    }
    expectNear(ecsOf(fitting).getCsOrigin(), {2, 0, 0});
    EXPECT_DOUBLE_EQ(positionOf(fitting).distance, 2.0);
    EXPECT_EQ(positionOf(fitting).measureFrom, 0);
}

// Mirrored by itself across a plane through the line's normal, the entity's X axis reverses: the
// mirror image, a half turn with Y flipped.
TEST(TevbAnchorEntToCurve, MirroringWithoutTheReferenceReversesX) {
    TestDrawing d;
    const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
    const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
    ASSERT_EQ(anchorToCurve(fitting, line, {0, 0, 4.0}), Zkad::eOk);
    {
        ZkDbObjectPointer<TevDbEntity> open(fitting, ZkDb::kForWrite);
        const ZkGePlane mirror(ZkGePoint3d(5, 0, 0), ZkGeVector3d::kXAxis);
        ASSERT_EQ(open->transformBy(ZkGeMatrix3d::mirroring(mirror)), Zkad::eOk);
    }
    ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbAnchorEntToCurve> anchor(entity->getAnchorId(), ZkDb::kForRead);
    EXPECT_FALSE(anchor->isFlippedX());
    EXPECT_TRUE(anchor->isFlippedY());
    EXPECT_NEAR(anchor->getZRotation(), M_PI, 1e-12);
    ZkGeMatrix3d ecs;
    entity->getEcs(ecs);
    EXPECT_TRUE(ecs.getCsXAxis().normal().isEqualTo(ZkGeVector3d(-1, 0, 0)));
}

TEST(TevbAnchorEntToCurve, ReverseMeasuringSwapsTheEndAndKeepsTheCallersAccess) {
    struct Case {
        int32_t referencePoint;
        double distance;
        double expected;
        int32_t expectedPoint;
    } cases[] = {{0, 2.0, -8.0, 0}, {1, 2.0, -6.0, 2}};
    for (const Case& c : cases) {
        TestDrawing d;
        const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
        const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
        ASSERT_EQ(anchorToCurve(fitting, line, {0, c.referencePoint, c.distance}), Zkad::eOk);
        ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbAnchorEntToCurve> anchor(entity->getAnchorId(), ZkDb::kForWrite);
        ASSERT_EQ(anchor->reverseMeasuring(entity.object()), Zkad::eOk);
        EXPECT_TRUE(anchor->isWriteEnabled());
        const TevAnchorCurvePosition& p = anchor->getImpForRead()->position();
        EXPECT_DOUBLE_EQ(p.getDistance(), c.expected);
        EXPECT_EQ(p.getMeasureFrom(), 1);
        EXPECT_EQ(p.getReferencePoint(), c.expectedPoint);
    }
}

TEST(TevbAnchorEntToCurve, RotationsWithinTheToleranceChangeNothingAndTurnHalfTwiceRestores) {
    TevbDbAnchorEntToCurve anchor;
    ASSERT_EQ(anchor.setZRotation(1e-9), Zkad::eOk);
    EXPECT_EQ(anchor.getZRotation(), 0.0);
    ASSERT_EQ(anchor.setFlippedX(true), Zkad::eOk);
    ASSERT_EQ(anchor.turnHalf(), Zkad::eOk);
    EXPECT_FALSE(anchor.isFlippedX());
    EXPECT_TRUE(anchor.isFlippedY());
    ASSERT_EQ(anchor.turnHalf(), Zkad::eOk);
    EXPECT_TRUE(anchor.isFlippedX());
    EXPECT_FALSE(anchor.isFlippedY());
}

TEST(TevbAnchorEntToCurve, ComputeCurveFrameLeavesTheCallersOriginForAnEntityWiderThanTheArc) {
    TevAnchorCurvePosition position;
    ZkDbArc arc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 1.0, 0.0, M_PI);
    ZkGePoint3d origin(7, 7, 7);
    ZkGeVector3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    EXPECT_FALSE(tevbComputeCurveFrame(position, &arc, 3.0, 0.0, origin, x, y, z));
    expectNear(origin, {7, 7, 7});
}

// An entity 2 wide anchored to an arc of radius 0.5 has no frame on it: it stays as it stands,
// turned, flipped or on a run wall though its anchor be, however often the arc changes.
TEST(TevbAnchorEntToCurve, AnEntityWiderThanItsArcStaysAsItStandsAtEveryEvaluation) {
    const struct Case {
        const char* name;
        bool fittingAnchor;
        double zRotation;
        bool flipX;
        bool profile; // a 0.4 x 0.2 run profile, the fitting on its top wall
    } cases[] = {
        {"entity anchor turned", false, 0.3, false, false},
        {"entity anchor flipped", false, 0.0, true, false},
        {"fitting anchor turned", true, 0.3, false, false},
        {"fitting anchor flipped", true, 0.0, true, false},
        {"fitting anchor on the wall", true, 0.0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        const ZkDbObjectId arc = d.appendToModelSpace(
            new ZkDbArc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 0.5, 0.0, M_PI));
        const ZkDbObjectId fitting = addStraightFitting(d, {3, 0, 0});
        const ZkGeMatrix3d before = ecsOf(fitting);
        {
            TevDbAnchor* anchor = nullptr;
            if (c.fittingAnchor) {
                auto* a = new TevbDbAnchorFittingToCurve;
                EXPECT_EQ(a->setReferenceId(arc), Zkad::eOk);
                EXPECT_EQ(a->setZRotation(c.zRotation), Zkad::eOk);
                EXPECT_EQ(a->setFlippedX(c.flipX), Zkad::eOk);
                if (c.profile) {
                    auto* profile = new TevProfile;
                    profile->makeRectangle(0.4, 0.2);
                    EXPECT_EQ(a->setProfile(profile), Zkad::eOk);
                    a->getImpForWrite()->setShapeCode(0);
                    EXPECT_EQ(a->getImpForWrite()->setSideCode(1), Zkad::eOk);
                }
                anchor = a;
            } else {
                auto* a = new TevbDbAnchorEntToCurve;
                EXPECT_EQ(a->setReferenceId(arc), Zkad::eOk);
                EXPECT_EQ(a->setZRotation(c.zRotation), Zkad::eOk);
                EXPECT_EQ(a->setFlippedX(c.flipX), Zkad::eOk);
                anchor = a;
            }
            ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
            ASSERT_EQ(entity->setAnchor(anchor), Zkad::eOk);
        }
        EXPECT_TRUE(ecsOf(fitting).isEqualTo(before));
        for (int touch = 1; touch <= 3; ++touch) {
            SCOPED_TRACE(touch);
            {
                ZkDbObjectPointer<ZkDbArc> open(arc, ZkDb::kForWrite);
                ASSERT_EQ(open->setRadius(0.5), Zkad::eOk);
            }
            const ZkGeMatrix3d now = ecsOf(fitting);
            EXPECT_TRUE(now.isEqualTo(before));
            expectNear(now.getCsOrigin(), {3, 0, 0});
            EXPECT_TRUE(now.getCsXAxis().normal().isEqualTo(ZkGeVector3d::kXAxis));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The fitting anchor

TEST(TevbAnchorFittingToCurve, SetProfileCentresItAndTakesItsSize) {
    TevbDbAnchorFittingToCurve anchor;
    auto* profile = new TevProfile(ZkGePoint2d(1.1, 1.05));
    profile->makeRectangle(0.2, 0.1);
    ASSERT_EQ(anchor.setProfile(profile), Zkad::eOk);
    EXPECT_NEAR(anchor.getProfileWidth(), 0.2, 1e-12);
    EXPECT_NEAR(anchor.getProfileHeight(), 0.1, 1e-12);
    const TevbImpAnchorFittingToCurve* imp = anchor.getImpForRead();
    ZkGePoint2d lo, hi;
    ASSERT_TRUE(imp->getProfile()->getExtents(lo, hi));
    EXPECT_TRUE(lo.isEqualTo(ZkGePoint2d(-0.1, -0.05)));
    EXPECT_TRUE(hi.isEqualTo(ZkGePoint2d(0.1, 0.05)));
    EXPECT_TRUE(imp->needsRebuild());
    auto* same = new TevProfile;
    same->makeRectangle(0.2, 0.1);
    ASSERT_EQ(anchor.setProfile(same), Zkad::eOk);
    EXPECT_FALSE(anchor.getImpForRead()->needsRebuild());
    ASSERT_EQ(anchor.setProfile(nullptr), Zkad::eOk);
    EXPECT_EQ(anchor.getImpForRead()->getProfile(), nullptr);
}

// The listing ends with the Z rotation as an angle in degrees and the flip line: the texts of
// the flipped axes one after the other (X before Z), or the text for none. Both curve anchors
// list so.
TEST(TevbAnchorListing, TheZRotationIsAnAngleAndTheFlipsAreTheModulesTexts) {
    const auto lastTwo = [](const TevImpObj& imp) {
        TevListWriter out;
        imp.list(out);
        const std::vector<std::string>& lines = out.lines();
        return lines.size() < 2 ? std::pair<std::string, std::string>()
                                : std::pair{lines[lines.size() - 2], lines.back()};
    };
    const std::string rotation = tevbText(512) + ": ";
    const std::string flip = tevbText(511) + ": ";
    {
        TevbDbAnchorEntToCurve anchor;
        ASSERT_EQ(anchor.setZRotation(M_PI / 2), Zkad::eOk);
        ASSERT_EQ(anchor.setFlippedX(true), Zkad::eOk);
        ASSERT_EQ(anchor.setFlippedZ(true), Zkad::eOk);
        const auto [angleLine, flipLine] = lastTwo(*anchor.getImpForRead());
        EXPECT_EQ(angleLine, rotation + "90.00");
        EXPECT_EQ(flipLine, flip + tevbText(513) + tevbText(515));
    }
    {
        TevbDbAnchorFittingToCurve anchor;
        ASSERT_EQ(anchor.setZRotation(-M_PI / 4), Zkad::eOk);
        const auto [angleLine, flipLine] = lastTwo(*anchor.getImpForRead());
        EXPECT_EQ(angleLine, rotation + tevFormatAngleDefault(-M_PI / 4));
        EXPECT_EQ(flipLine, flip + tevbText(516));
        ASSERT_EQ(anchor.setFlippedY(true), Zkad::eOk);
        EXPECT_EQ(lastTwo(*anchor.getImpForRead()).second, flip + tevbText(514));
    }
    for (int id = 511; id <= 516; ++id)
        EXPECT_FALSE(tevbText(id).empty()) << id;
}

// A unit conversion that carries a scale scales the fitting anchor's profile by its x and y
// factors and its width, height and offset by the x factor, and the position's distance with
// them; one that carries none leaves the cross-section as it is.
TEST(TevbAnchorFittingToCurve, UnitConversionScalesTheCrossSectionOnlyWithAScale) {
    struct Case {
        bool hasScale;
        double width, height, offset;
        ZkGePoint2d lo, hi;
    } cases[] = {
        {true, 0.4, 0.2, 0.6, {-0.2, -0.15}, {0.2, 0.15}},
        {false, 0.2, 0.1, 0.3, {-0.1, -0.05}, {0.1, 0.05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hasScale);
        TevbDbAnchorFittingToCurve anchor;
        auto* profile = new TevProfile;
        profile->makeRectangle(0.2, 0.1);
        ASSERT_EQ(anchor.setProfile(profile), Zkad::eOk);
        ASSERT_EQ(anchor.setOffset(0.3), Zkad::eOk);
        anchor.getPosition()->setDistance(5.0);
        TevScaleData data;
        data.scale = ZkGeScale3d(2.0, 3.0, 1.0);
        data.hasScale = c.hasScale;
        ASSERT_EQ(anchor.getImpForWrite()->convertUnits(data), Zkad::eOk);
        EXPECT_NEAR(anchor.getProfileWidth(), c.width, 1e-12);
        EXPECT_NEAR(anchor.getProfileHeight(), c.height, 1e-12);
        EXPECT_NEAR(anchor.getOffset(), c.offset, 1e-12);
        ZkGePoint2d lo, hi;
        ASSERT_TRUE(anchor.getImpForRead()->getProfile()->getExtents(lo, hi));
        EXPECT_TRUE(lo.isEqualTo(c.lo)) << lo.x << ", " << lo.y;
        EXPECT_TRUE(hi.isEqualTo(c.hi)) << hi.x << ", " << hi.y;
        if (c.hasScale) EXPECT_DOUBLE_EQ(anchor.getPosition()->getDistance(), 10.0);
    }
}

TEST(TevbAnchorFittingToCurve, XRotationRaisesOnlyItsOwnRebuildFlag) {
    TevbDbAnchorFittingToCurve anchor;
    ASSERT_EQ(anchor.setXRotation(5e-9), Zkad::eOk);
    EXPECT_FALSE(anchor.getImpForRead()->needsXRotationRebuild());
    ASSERT_EQ(anchor.setXRotation(0.5), Zkad::eOk);
    EXPECT_TRUE(anchor.getImpForRead()->needsXRotationRebuild());
    EXPECT_FALSE(anchor.getImpForRead()->needsRebuild());
    // The offset compares with the point tolerance, not with 1e-8.
    ASSERT_EQ(anchor.setOffset(ZkGeContext::gTol.equalPoint() * 0.5), Zkad::eOk);
    EXPECT_EQ(anchor.getOffset(), 0.0);
}

TEST(TevbAnchorFittingToCurve, CopiesOwnTheirOwnProfile) {
    TevbDbAnchorFittingToCurve a;
    auto* profile = new TevProfile;
    profile->makeRectangle(0.4, 0.2);
    ASSERT_EQ(a.setProfile(profile), Zkad::eOk);
    TevbDbAnchorFittingToCurve b;
    ASSERT_EQ(b.getImpForWrite()->copyFrom(a.getImpForRead()), Zkad::eOk);
    ASSERT_NE(b.getImpForRead()->getProfile(), nullptr);
    EXPECT_NE(b.getImpForRead()->getProfile(), a.getImpForRead()->getProfile());
    EXPECT_NEAR(b.getProfileWidth(), 0.4, 1e-12);
}

TEST(TevbAnchorFittingToCurve, PlaceOnRunWallGivesTheWallPoint) {
    struct Case {
        int32_t side, alignment;
        double offset, zExt;
        ZkGePoint2d wall; // in the profile plane
    } cases[] = {
        {1, 0, 0.0, 0.1, {0.0, 0.1}},   // the middle of the top wall
        {3, 1, 0.02, 0.1, {0.2, 0.03}}, // 0.07 down from the top edge of the right wall
        {3, 1, 0.5, 0.1, {0.2, -0.05}}, // clamped: never beyond the span less h
        {1, 0, 0.5, 0.1, {0.15, 0.1}},  // centred, clamped to the half length less h
    };
    for (const Case& c : cases) {
        TevbDbAnchorFittingToCurve anchor;
        auto* profile = new TevProfile;
        profile->makeRectangle(0.4, 0.2);
        ASSERT_EQ(anchor.setProfile(profile), Zkad::eOk);
        TevbImpAnchorFittingToCurve* imp = anchor.getImpForWrite();
        imp->setShapeCode(0);
        ASSERT_EQ(imp->setSideCode(c.side), Zkad::eOk);
        ASSERT_EQ(imp->setAlignmentCode(c.alignment), Zkad::eOk);
        ASSERT_EQ(imp->setOffset(c.offset), Zkad::eOk);
        ZkGePoint3d out;
        const ZkGeMatrix3d frame; // the path along X through the origin
        ASSERT_EQ(
            imp->placeOnRunWall(out, nullptr, frame, ZkGePoint3d::kOrigin, 0.1, c.zExt, nullptr),
            Zkad::eOk);
        // The profile plane across X: its x is the world Y, its y the world Z.
        expectNear(out, ZkGePoint3d(0.0, c.wall.x, c.wall.y), 1e-9);
    }
}

TEST(TevbAnchorFittingToCurve, WithoutAProfileTheWallPointIsTheAnchorPoint) {
    TevbDbAnchorFittingToCurve anchor;
    ZkGePoint3d out;
    ASSERT_EQ(anchor.getImpForWrite()->placeOnRunWall(out, nullptr, ZkGeMatrix3d(),
                                                      ZkGePoint3d(1, 2, 3), 0.1, 0.1, nullptr),
              Zkad::eOk);
    expectNear(out, {1, 2, 3});
}

TEST(TevbAnchorFittingToCurve, AFittingOnADuctFollowsTheDuct) {
    TestDrawing d;
    auto* duct = new TevbDbDuct; // from (0, 0, 0) to (10, 0, 0)
    const ZkDbObjectId ductId = d.appendToModelSpace(duct);
    const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
    {
        auto* anchor = new TevbDbAnchorFittingToCurve;
        ASSERT_EQ(anchor->setReferenceId(ductId), Zkad::eOk);
        anchor->getPosition()->setDistance(4.0);
        ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
        ASSERT_EQ(entity->setAnchor(anchor), Zkad::eOk);
    }
    expectNear(ecsOf(fitting).getCsOrigin(), {4, 0, 0});
    {
        ZkDbObjectPointer<TevDbEntity> open(ductId, ZkDb::kForWrite);
        ASSERT_EQ(open->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(0, 3, 0))), Zkad::eOk);
    }
    expectNear(ecsOf(fitting).getCsOrigin(), {4, 3, 0});
}

TEST(TevbAnchorFittingToCurve, MirroringAcrossTheRunSwapsSidesAndAlignments) {
    TevbDbAnchorFittingToCurve anchor;
    TevbImpAnchorFittingToCurve* imp = anchor.getImpForWrite();
    ASSERT_EQ(imp->setSideCode(3), Zkad::eOk);
    ASSERT_EQ(imp->setAlignmentCode(0), Zkad::eOk);
    ASSERT_EQ(imp->setOffset(0.02), Zkad::eOk);
    ASSERT_EQ(imp->setXRotation(0.25), Zkad::eOk);
    ASSERT_EQ(imp->applyMirror(1, nullptr, ZkGeMatrix3d()), Zkad::eOk);
    EXPECT_EQ(imp->getSideCode(), 4);
    EXPECT_NEAR(imp->getXRotation(), M_PI - 0.25, 1e-12);
    EXPECT_TRUE(imp->isAnchorCurrent());
    ASSERT_EQ(imp->setSideCode(1), Zkad::eOk);
    ASSERT_EQ(imp->setAlignmentCode(3), Zkad::eOk);
    ASSERT_EQ(imp->applyMirror(1, nullptr, ZkGeMatrix3d()), Zkad::eOk);
    EXPECT_EQ(imp->getSideCode(), 1);
    EXPECT_EQ(imp->getAlignmentCode(), 4);
}

// ---------------------------------------------------------------------------------------------
// Wall points on round and oval runs, the takeoff rebuild, mirroring through a real reference

namespace {

// A fitting anchor with a profile of the shape (tevbMakeProfileShape's kinds): standalone, or
// added to db and held open for write (as the framework holds an anchor it places by).
struct WallAnchor {
    std::unique_ptr<TevbDbAnchorFittingToCurve> owned;
    TevbDbAnchorFittingToCurve* anchor = nullptr;
    TevbImpAnchorFittingToCurve* imp = nullptr;
    WallAnchor(int shape, double width, double height, int32_t side, int32_t alignment,
               double offset, ZkDbDatabase* db = nullptr) {
        owned = std::make_unique<TevbDbAnchorFittingToCurve>();
        anchor = owned.get();
        if (db) {
            ZkDbObjectId id;
            EXPECT_EQ(db->addZkDbObject(id, anchor, db->namedObjectsDictionaryId()), Zkad::eOk);
            owned.release();
        }
        EXPECT_EQ(anchor->setProfile(tevbMakeProfileShape(width, height, shape).release()),
                  Zkad::eOk);
        imp = anchor->getImpForWrite();
        imp->setShapeCode(shape);
        EXPECT_EQ(imp->setSideCode(side), Zkad::eOk);
        EXPECT_EQ(imp->setAlignmentCode(alignment), Zkad::eOk);
        EXPECT_EQ(imp->setOffset(offset), Zkad::eOk);
    }
    ~WallAnchor() {
        if (!owned) anchor->close();
    }
    // The wall point in the profile plane (frame at the origin along X: x is world Y, y world
    // Z).
    ZkGePoint2d wallPoint(double zExt, TevDbEntity* fitting = nullptr) {
        ZkGePoint3d out;
        EXPECT_EQ(imp->placeOnRunWall(out, nullptr, ZkGeMatrix3d(), ZkGePoint3d::kOrigin, zExt,
                                      zExt, fitting),
                  Zkad::eOk);
        EXPECT_NEAR(out.x, 0.0, 1e-12);
        return ZkGePoint2d(out.y, out.z);
    }
};

} // namespace

// The wall point lies on the wall at the offset along it (clamped so that the takeoff's half
// extent h = 0.01 stays on the wall): a circle of radius 0.1, an oval 0.4 wide and 0.2 high.
TEST(TevbAnchorFittingToCurve, RoundAndOvalWallPointsLieOnTheWallAtTheOffset) {
    const double r = 0.1;
    auto onCircle = [&](double along) { return std::sqrt(r * r - along * along); };
    auto onOval = [](double x) { return 0.1 * std::sqrt(1.0 - (x / 0.2) * (x / 0.2)); };
    struct Case {
        int shape;
        int32_t side;
        double offset;
        ZkGePoint2d wall;
    } cases[] = {
        {kTevbShapeRound, 1, 0.0, {0.0, r}}, // the top of the circle
        {kTevbShapeRound, 1, -0.03, {-0.03, onCircle(0.03)}},
        {kTevbShapeRound, 3, 0.05, {onCircle(0.05), 0.05}},  // the right side, 0.05 up
        {kTevbShapeRound, 3, 0.2, {onCircle(0.09), 0.09}},   // clamped to r - h
        {kTevbShapeRound, 2, 0.04, {0.04, -onCircle(0.04)}}, // the bottom
        {kTevbShapeOval, 1, 0.05, {0.05, onOval(0.05)}},     // over the flat middle part
        {kTevbShapeOval, 1, 0.15, {0.15, onOval(0.15)}},     // over the round end
        {kTevbShapeOval, 1, 0.3, {0.19, onOval(0.19)}},      // clamped to the end less h
        {kTevbShapeOval, 3, 0.0, {0.2, 0.0}},                // the right end
    };
    for (const Case& c : cases) {
        const double width = c.shape == kTevbShapeRound ? 2.0 * r : 0.4;
        const double height = c.shape == kTevbShapeRound ? 2.0 * r : 0.2;
        WallAnchor w(c.shape, width, height, c.side, 0, c.offset);
        // Square to its side: the bottom's takeoff turned by three quarters (an X rotation of
        // 0 there would be a takeoff skewed along the wall).
        if (c.side == 2) ASSERT_EQ(w.imp->setXRotation(3 * M_PI / 2), Zkad::eOk);
        const ZkGePoint2d p = w.wallPoint(0.02);
        EXPECT_NEAR(p.x, c.wall.x, 1e-5) << c.shape << " side " << c.side << " " << c.offset;
        EXPECT_NEAR(p.y, c.wall.y, 1e-5) << c.shape << " side " << c.side << " " << c.offset;
    }
}

namespace {

// A straight fitting open for write whose definition's segment 0 carries a start offset and a
// 0.3 x 0.1 start profile, with one old takeoff segment.
struct TakeoffFitting {
    TestDrawing d;
    ZkDbObjectId id, defId;
    TakeoffFitting() {
        id = addStraightFitting(d, ZkGePoint3d::kOrigin);
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        defId = fitting->getFittingDefId();
        {
            ZkDbObjectPointer<TevbDbFittingDef> def(defId, ZkDb::kForWrite);
            TevbGeCurveSweep* first = def->getSegment(0);
            EXPECT_EQ(first->setStartOffset(ZkGeVector2d(0.01, 0.02)), Zkad::eOk);
            EXPECT_EQ(first->setStartProfile(tevbMakeProfileShape(0.3, 0.1, 0)), Zkad::eOk);
        }
        auto* old = new TevbGeCurveSweep;
        std::unique_ptr<ZkGeCurve3d> path =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 0, 1));
        EXPECT_EQ(old->setPathFromCurve(path, ZkGeVector3d::kXAxis), Zkad::eOk);
        EXPECT_EQ(fitting->addTakeoffSegment(old), Zkad::eOk);
    }
};

} // namespace

// The rebuild replaces the takeoff segments: a main segment from the connection with the
// definition's first profile and minus its start offset, and an auxiliary segment to the wall
// only when the wall point lies off the run's centre line.
TEST(TevbAnchorFittingToCurve, TheTakeoffIsRebuiltWithAndWithoutItsAuxiliarySegment) {
    struct Case {
        int32_t side, alignment;
        double zExt, zRotation;
        bool auxiliary;
        double mainLength; // 0.0: not checked
    } cases[] = {
        // The top wall's middle, 0.1 off the centre line.
        {1, 0, 0.1, 0.0, true, 0.0},
        // No side, aligned to the right edge with no extent: the wall point is the centre;
        // the Z rotation of a sixth of a half turn doubles the main segment (2 x 0.2).
        {0, 3, 0.0, M_PI / 6, false, 0.4},
    };
    for (const Case& c : cases) {
        TakeoffFitting f;
        WallAnchor w(kTevbShapeRectangular, 0.4, 0.2, c.side, c.alignment, 0.0, &f.d.db());
        ASSERT_EQ(w.imp->setZRotation(c.zRotation), Zkad::eOk);
        ASSERT_EQ(w.imp->setXRotation(0.0), Zkad::eOk);
        ASSERT_TRUE(w.imp->needsRebuild());
        ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForWrite);
        const ZkGePoint2d wall = w.wallPoint(c.zExt, fitting.object());
        EXPECT_EQ(wall.isEqualTo(ZkGePoint2d(0.0, 0.0)), !c.auxiliary);
        const TevbImpFitting* imp = fitting->getImpForRead();
        ASSERT_EQ(imp->getTakeoffSegmentCount(), c.auxiliary ? 2 : 1);
        const TevbGeCurveSweep* main = imp->getTakeoffSegment(0);
        // Alone, the main segment takes part in the fitting's end matching, which makes its
        // free start a connection; beside the auxiliary segment it takes no part (bit 20).
        EXPECT_EQ(main->isStartConnection(), !c.auxiliary);
        EXPECT_EQ(main->isFlagBit20(), c.auxiliary);
        EXPECT_TRUE(main->getStartOffset().isEqualTo(ZkGeVector2d(-0.01, -0.02)));
        EXPECT_TRUE(main->getEndOffset().isEqualTo(ZkGeVector2d(-0.01, -0.02)));
        ASSERT_NE(main->getStartProfile(), nullptr);
        EXPECT_NEAR(main->getStartProfile()->width(), 0.3, 1e-9);
        EXPECT_GT(main->getLength(), 0.0);
        if (c.mainLength > 0.0) {
            EXPECT_NEAR(main->getLength(), c.mainLength, 1e-9);
        }
        if (c.auxiliary) {
            const TevbGeCurveSweep* aux = imp->getTakeoffSegment(1);
            EXPECT_TRUE(aux->isStartConnection());
            EXPECT_TRUE(aux->isFlagBit19());
            EXPECT_NEAR(aux->getLength(), std::hypot(wall.x, wall.y), 1e-9);
            ASSERT_NE(aux->getStartProfile(), nullptr);
            EXPECT_NEAR(aux->getStartProfile()->width(), 0.001, 1e-9);
        }
        // The rebuild flag stays for later placements; the X-rotation flag is cleared.
        EXPECT_TRUE(w.imp->needsRebuild());
        EXPECT_FALSE(w.imp->needsXRotationRebuild());
    }
}

TEST(TevbAnchorFittingToCurve, ADefinitionThatDoesNotOpenKeepsTheOldTakeoffSegments) {
    TakeoffFitting f;
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(f.defId, ZkDb::kForWrite);
        ASSERT_EQ(def->erase(), Zkad::eOk);
    }
    WallAnchor w(kTevbShapeRectangular, 0.4, 0.2, 1, 0, 0.0, &f.d.db());
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForWrite);
    w.wallPoint(0.1, fitting.object());
    const TevbImpFitting* imp = fitting->getImpForRead();
    ASSERT_EQ(imp->getTakeoffSegmentCount(), 1);
    EXPECT_TRUE(imp->getTakeoffSegment(0)->getCurveEndPoint().isEqualTo(ZkGePoint3d(0, 0, 1)));
}

// Placed again and again, a takeoff fitting rebuilds its takeoff from its connection as the
// definition places it, never from where the old takeoff chain moved that connection to: every
// rebuild gives what the first gave, for definitions along each axis, walls of each side and
// shape (the ray from the wall point finding another wall point or none), with and without an
// old takeoff segment.
TEST(TevbAnchorFittingToCurve, EveryRebuildOfTheTakeoffGivesWhatTheFirstGave) {
    const ZkGeVector3d directions[] = {ZkGeVector3d::kXAxis, -ZkGeVector3d::kXAxis,
                                       ZkGeVector3d::kYAxis, -ZkGeVector3d::kYAxis,
                                       ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis};
    struct Wall {
        int shape;
        int32_t side, alignment;
        double offset, zRotation;
    } walls[] = {
        {kTevbShapeRectangular, 0, 0, 0.0, 0.0},  {kTevbShapeRectangular, 0, 3, 0.0, M_PI / 6},
        {kTevbShapeRectangular, 1, 0, 0.0, 0.0},  {kTevbShapeRectangular, 2, 0, 0.05, 0.0},
        {kTevbShapeRectangular, 3, 1, 0.02, 0.0}, {kTevbShapeRectangular, 4, 0, 0.0, 0.0},
        {kTevbShapeRound, 1, 0, 0.03, 0.0},       {kTevbShapeOval, 3, 0, 0.0, 0.0},
    };
    struct Built {
        std::vector<ZkGePoint3d> ends;
    };
    auto takeoffOf = [](const TevbImpFitting& imp) {
        Built b;
        for (int32_t i = 0; i < imp.getTakeoffSegmentCount(); ++i) {
            const TevbGeCurveSweep* s = imp.getTakeoffSegment(i);
            b.ends.push_back(s->getCurveStartPoint());
            b.ends.push_back(s->getCurveEndPoint());
        }
        return b;
    };
    for (const ZkGeVector3d& dir : directions) {
        for (const Wall& wall : walls) {
            for (const bool old : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "definition (" << dir.x << "," << dir.y << "," << dir.z << ") side "
                             << wall.side << " shape " << wall.shape
                             << (old ? " with an old segment" : ""));
                TestDrawing d;
                const ZkDbObjectId id = addFittingOfLines(
                    d, ZkGePoint3d::kOrigin, {{ZkGePoint3d::kOrigin - dir, ZkGePoint3d::kOrigin}});
                ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
                if (old) {
                    auto* segment = new TevbGeCurveSweep;
                    std::unique_ptr<ZkGeCurve3d> path = std::make_unique<ZkGeLineSeg3d>(
                        ZkGePoint3d(0, 0, 0), ZkGePoint3d(0.3, 0.2, 0.1));
                    ASSERT_EQ(segment->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
                    ASSERT_EQ(fitting->addTakeoffSegment(segment), Zkad::eOk);
                }
                const double size = wall.shape == kTevbShapeRound ? 0.2 : 0.4;
                WallAnchor w(wall.shape, size, 0.2, wall.side, wall.alignment, wall.offset,
                             &d.db());
                ASSERT_EQ(w.imp->setZRotation(wall.zRotation), Zkad::eOk);
                if (wall.side == 2) ASSERT_EQ(w.imp->setXRotation(3 * M_PI / 2), Zkad::eOk);
                w.wallPoint(0.1, fitting.object());
                const Built first = takeoffOf(*fitting->getImpForRead());
                ASSERT_FALSE(first.ends.empty());
                for (int rebuild = 2; rebuild <= 4; ++rebuild) {
                    SCOPED_TRACE(rebuild);
                    ASSERT_TRUE(w.imp->needsRebuild());
                    w.wallPoint(0.1, fitting.object());
                    const Built again = takeoffOf(*fitting->getImpForRead());
                    ASSERT_EQ(again.ends.size(), first.ends.size());
                    for (size_t i = 0; i < first.ends.size(); ++i)
                        expectNear(again.ends[i], first.ends[i], 1e-9);
                }
            }
        }
    }
}

// A fitting on the side of a duct along X, mirrored by itself: across the vertical plane
// through the duct its left and right sides swap, across the horizontal plane its top and
// bottom; an alignment along the swapped direction swaps with them. The fitting stays
// anchored to the duct at its distance.
TEST(TevbAnchorFittingToCurve, MirroringAFittingOnARealDuctSwapsSidesAndAlignments) {
    struct Case {
        ZkGeVector3d planeNormal;
        int32_t side, alignment;
        int32_t mirroredSide, mirroredAlignment;
    } cases[] = {
        {{0, 1, 0}, 3, 1, 4, 1}, // left and right swap
        {{0, 1, 0}, 1, 3, 1, 4}, // on top, aligned right: aligned left
        {{0, 0, 1}, 1, 3, 2, 3}, // top and bottom swap
        {{0, 0, 1}, 3, 1, 3, 2}, // on the right, aligned to the top: to the bottom
    };
    for (const Case& c : cases) {
        TestDrawing d;
        const ZkDbObjectId duct = d.appendToModelSpace(new TevbDbDuct); // (0,0,0)-(10,0,0)
        const ZkDbObjectId fittingId = addStraightFitting(d, {0, 5, 0});
        {
            auto* anchor = new TevbDbAnchorFittingToCurve;
            ASSERT_EQ(anchor->setReferenceId(duct), Zkad::eOk);
            anchor->getPosition()->setDistance(4.0);
            ASSERT_EQ(anchor->setSideCode(c.side), Zkad::eOk);
            ASSERT_EQ(anchor->setAlignmentCode(c.alignment), Zkad::eOk);
            ZkDbObjectPointer<TevDbEntity> entity(fittingId, ZkDb::kForWrite);
            ASSERT_EQ(entity->setAnchor(anchor), Zkad::eOk);
        }
        const ZkGePoint3d before = ecsOf(fittingId).getCsOrigin();
        {
            ZkDbObjectPointer<TevDbEntity> entity(fittingId, ZkDb::kForWrite);
            ASSERT_EQ(entity->transformBy(
                          ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d::kOrigin, c.planeNormal))),
                      Zkad::eOk);
        }
        ZkDbObjectPointer<TevDbEntity> entity(fittingId, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbAnchorFittingToCurve> anchor(entity->getAnchorId(), ZkDb::kForRead);
        ASSERT_TRUE(anchor);
        EXPECT_EQ(anchor->getReferenceId(), duct);
        EXPECT_EQ(anchor->getSideCode(), c.mirroredSide) << c.side << "/" << c.alignment;
        EXPECT_EQ(anchor->getAlignmentCode(), c.mirroredAlignment) << c.side << "/" << c.alignment;
        EXPECT_NEAR(anchor->getImpForRead()->position().getDistance(), 4.0, 1e-9);
        expectNear(ecsOf(fittingId).getCsOrigin(), before, 1e-9);
    }
}

// A takeoff wider than a round wall's half (h = 0.15 on a circle of radius 0.1) turned by a
// third of a half turn against the top: its skew shift is 0.05. Leaning outward on the side of
// its offset it sits at the middle shifted by the skew: centred with an offset of -0.05, or
// aligned to the right edge past the middle (offset 0.15), its wall point is (0.05, 0.0866)
// on the top of the circle.
TEST(TevbAnchorFittingToCurve, ASkewedTakeoffOnARoundWallSitsAtTheSkewShift) {
    struct Case {
        int32_t alignment;
        double offset;
    } cases[] = {{0, -0.05}, {3, 0.15}};
    for (const Case& c : cases) {
        WallAnchor w(kTevbShapeRound, 0.2, 0.2, 1, c.alignment, c.offset);
        ASSERT_EQ(w.imp->setXRotation(M_PI / 3), Zkad::eOk);
        const ZkGePoint2d p = w.wallPoint(0.3);
        EXPECT_NEAR(p.x, 0.05, 1e-5) << c.alignment;
        EXPECT_NEAR(p.y, std::sqrt(0.0075), 1e-5) << c.alignment;
    }
}

// ---------------------------------------------------------------------------------------------
// Turned entities: a fitting whose box runs 2 along X, 1 along Y and 0.5 along Z from its
// origin. A quarter turn about Y stands it on the curve 0.5 wide from its origin forward; a
// quarter turn about Z lays it 1 wide behind its origin. Its edges land at the distance asked
// for, whatever the turn.

namespace {

ZkDbObjectId addBoxFitting(TestDrawing& d, const ZkGePoint3d& at) {
    const ZkGePoint3d o;
    return addFittingOfLines(
        d, at, {{o, ZkGePoint3d(2, 0, 0)}, {o, ZkGePoint3d(0, 1, 0)}, {o, ZkGePoint3d(0, 0, 0.5)}});
}

struct TurnedCase {
    bool fittingAnchor;
    double yRotation, zRotation;
    int32_t referencePoint;
    double distance;
    double width; // along the curve once turned
};

template <class Anchor>
void attachTurned(const ZkDbObjectId& fitting, const ZkDbObjectId& line, const TurnedCase& c) {
    auto* anchor = new Anchor;
    EXPECT_EQ(anchor->setReferenceId(line), Zkad::eOk);
    anchor->getPosition()->setDistance(c.distance);
    anchor->getPosition()->setReferencePoint(c.referencePoint);
    EXPECT_EQ(anchor->setYRotation(c.yRotation), Zkad::eOk);
    EXPECT_EQ(anchor->setZRotation(c.zRotation), Zkad::eOk);
    ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
    EXPECT_EQ(entity->setAnchor(anchor), Zkad::eOk);
}

ZkDbObjectId anchorTurned(TestDrawing& d, const ZkDbObjectId& line, const TurnedCase& c) {
    const ZkDbObjectId fitting = addBoxFitting(d, {0, 5, 0});
    if (c.fittingAnchor)
        attachTurned<TevbDbAnchorFittingToCurve>(fitting, line, c);
    else
        attachTurned<TevbDbAnchorEntToCurve>(fitting, line, c);
    return fitting;
}

template <class Anchor> std::pair<double, int32_t> anchoredDistance(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    ZkDbObjectPointer<Anchor> anchor(entity->getAnchorId(), ZkDb::kForRead);
    const TevAnchorCurvePosition& p = anchor->getImpForRead()->position();
    return {p.getDistance(), p.getMeasureFrom()};
}

// The entity's extent along world X once placed: its box corners carried by its frame.
std::pair<double, double> placedExtentAlongX(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForRead);
    TevOrientedBox box;
    EXPECT_EQ(entity->getBoundingBlock(box), Zkad::eOk);
    ZkGeMatrix3d ecs;
    EXPECT_EQ(entity->getEcs(ecs), Zkad::eOk);
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < 8; ++i) {
        ZkGePoint3d corner = box.base;
        for (int k = 0; k < 3; ++k)
            if (i & (1 << k)) corner += box.edge[k];
        const double x = (ecs * corner).x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

} // namespace

TEST(TevbAnchorTurned, ATurnedEntityIsPlacedByItsTurnedWidthAndEdges) {
    const TurnedCase cases[] = {
        {false, M_PI / 2, 0.0, 1, 2.0, 0.5}, // start edge at 2
        {false, M_PI / 2, 0.0, 2, 4.0, 0.5}, // end edge at 4
        {false, 0.0, M_PI / 2, 1, 2.0, 1.0}, {false, 0.0, M_PI / 2, 2, 4.0, 1.0},
        {true, M_PI / 2, 0.0, 1, 2.0, 0.5},  {true, M_PI / 2, 0.0, 2, 4.0, 0.5},
        {true, 0.0, M_PI / 2, 2, 4.0, 1.0},
    };
    for (const TurnedCase& c : cases) {
        TestDrawing d;
        const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
        const ZkDbObjectId fitting = anchorTurned(d, line, c);
        SCOPED_TRACE(std::string(c.fittingAnchor ? "fitting" : "entity") + " y " +
                     std::to_string(c.yRotation) + " z " + std::to_string(c.zRotation) + " point " +
                     std::to_string(c.referencePoint));
        const auto extent = placedExtentAlongX(fitting);
        EXPECT_NEAR(extent.second - extent.first, c.width, 1e-4);
        EXPECT_NEAR(c.referencePoint == 1 ? extent.first : extent.second, c.distance, 1e-4);
    }
}

// Moving a turned entity re-derives its distance from its turned box: laid across by a quarter
// about Z, its start edge lies 1 behind its origin, so moved to x = 3 its start edge sits at 2,
// and it stays where it was put.
TEST(TevbAnchorTurned, MovingATurnedEntityMeasuresItsTurnedStartEdge) {
    for (bool fittingAnchor : {false, true}) {
        SCOPED_TRACE(fittingAnchor ? "fitting anchor" : "entity anchor");
        TestDrawing d;
        const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
        const ZkDbObjectId fitting =
            anchorTurned(d, line, {fittingAnchor, 0.0, M_PI / 2, 1, 1.0, 1.0});
        {
            ZkDbObjectPointer<TevDbEntity> open(fitting, ZkDb::kForWrite);
            ASSERT_EQ(open->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(1, 4, 0))),
                      Zkad::eOk);
        }
        const auto distance = fittingAnchor ? anchoredDistance<TevbDbAnchorFittingToCurve>(fitting)
                                            : anchoredDistance<TevbDbAnchorEntToCurve>(fitting);
        EXPECT_NEAR(distance.first, 2.0, 1e-4);
        EXPECT_EQ(distance.second, 0);
        EXPECT_NEAR(ecsOf(fitting).getCsOrigin().x, 3.0, 1e-4);
        EXPECT_NEAR(placedExtentAlongX(fitting).first, 2.0, 1e-4);
    }
}

// ---------------------------------------------------------------------------------------------
// Measuring from the other end, group moves, mirroring on its own

namespace {

enum class AnchorKind { kCurve, kMember, kFitting };

const char* nameOf(AnchorKind kind) {
    switch (kind) {
    case AnchorKind::kCurve:
        return "entity to curve";
    case AnchorKind::kMember:
        return "entity to member";
    case AnchorKind::kFitting:
        return "fitting to curve";
    }
    return "";
}

// The reference an anchor of the kind takes: a line for the curve anchor, a duct for the
// others; both from (0, 0, 0) to (10, 0, 0).
ZkDbObjectId addReference(TestDrawing& d, AnchorKind kind) {
    return kind == AnchorKind::kCurve ? addLine(d, {0, 0, 0}, {10, 0, 0}) : addDuct(d);
}

Zkad::ErrorStatus attachOfKind(AnchorKind kind, const ZkDbObjectId& entity,
                               const ZkDbObjectId& reference, const CurvePlace& p) {
    switch (kind) {
    case AnchorKind::kCurve:
        return attach<TevbDbAnchorEntToCurve>(entity, reference, p);
    case AnchorKind::kMember:
        return attach<TevbDbAnchorEntToBSMember>(entity, reference, p);
    case AnchorKind::kFitting:
        return attach<TevbDbAnchorFittingToCurve>(entity, reference, p);
    }
    return Zkad::eInvalidInput;
}

// The class of the entity's anchor; null without one.
const ZkRxClass* anchorClassOf(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    if (!entity) return nullptr;
    ZkDbObjectPointer<TevDbAnchorToRef> anchor(entity->getAnchorId(), ZkDb::kForRead);
    return anchor ? anchor->isA() : nullptr;
}

void transform(const ZkDbObjectId& id, const ZkGeMatrix3d& m) {
    ZkDbObjectPointer<ZkDbEntity> open(id, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    ASSERT_EQ(open->transformBy(m), Zkad::eOk);
}

void expectFrame(const ZkGeMatrix3d& got, const ZkGeMatrix3d& want, double originTol = 1e-6) {
    expectNear(got.getCsOrigin(), want.getCsOrigin(), originTol);
    EXPECT_TRUE(
        got.getCsXAxis().normal().isEqualTo(want.getCsXAxis().normal(), ZkGeTol(1e-6, 1e-6)))
        << "x";
    EXPECT_TRUE(
        got.getCsYAxis().normal().isEqualTo(want.getCsYAxis().normal(), ZkGeTol(1e-6, 1e-6)))
        << "y";
    EXPECT_TRUE(
        got.getCsZAxis().normal().isEqualTo(want.getCsZAxis().normal(), ZkGeTol(1e-6, 1e-6)))
        << "z";
}

} // namespace

// Measuring from the other end leaves the entity where it is: moved with its reference, the
// entity lands where the anchor measured from the first end puts it. A 2-wide entity on a 10-long
// reference, from each end and the middle, by each reference point, with each anchor.
TEST(TevbAnchorReverse, MeasuringFromTheOtherEndLeavesTheEntityWhereItIs) {
    const CurvePlace placements[] = {
        {0, 0, 2.0},  {0, 1, 2.0}, {0, 2, 2.0}, {1, 0, -2.0}, {1, 1, -2.0},
        {1, 2, -2.0}, {2, 0, 1.0}, {2, 1, 2.0}, {2, 2, 0.0},
    };
    for (const AnchorKind kind : {AnchorKind::kCurve, AnchorKind::kMember, AnchorKind::kFitting}) {
        for (const CurvePlace& p : placements) {
            SCOPED_TRACE(std::string(nameOf(kind)) + " from " + std::to_string(p.measureFrom) +
                         " point " + std::to_string(p.referencePoint));
            const ZkGeMatrix3d up = ZkGeMatrix3d::translation(ZkGeVector3d(0, 3, 0));
            ZkGeMatrix3d want;
            {
                TestDrawing d;
                const ZkDbObjectId reference = addReference(d, kind);
                const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
                ASSERT_EQ(attachOfKind(kind, fitting, reference, p), Zkad::eOk);
                transform(reference, up);
                want = ecsOf(fitting);
            }
            TestDrawing d;
            const ZkDbObjectId reference = addReference(d, kind);
            const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
            ASSERT_EQ(attachOfKind(kind, fitting, reference, p), Zkad::eOk);
            {
                ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForRead);
                ZkDbObjectPointer<TevDbAnchorToRef> anchor(entity->getAnchorId(), ZkDb::kForWrite);
                auto* curve = TevbDbAnchorEntToCurve::cast(anchor.object());
                auto* fittingAnchor = TevbDbAnchorFittingToCurve::cast(anchor.object());
                ASSERT_EQ(curve ? curve->reverseMeasuring(entity.object())
                                : fittingAnchor->reverseMeasuring(entity.object()),
                          Zkad::eOk);
            }
            transform(reference, up);
            expectFrame(ecsOf(fitting), want);
        }
    }
}

namespace {

// The arc the entities are anchored to: radius 5 about the origin from angle 0 to a half turn,
// carried by the placement.
ZkDbObjectId addPlacedArc(TestDrawing& d, const ZkGeMatrix3d& at) {
    auto* arc = new ZkDbArc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 5.0, 0.0, M_PI);
    EXPECT_EQ(arc->transformBy(at), Zkad::eOk);
    return d.appendToModelSpace(arc);
}

// The frame a 2-wide entity anchored to the arc of addPlacedArc gets by the anchor of the kind,
// after the anchor measures from the other end when reversed; the arc is then turned a little
// about its centre so that the entity follows it.
ZkGeMatrix3d frameOnArc(AnchorKind kind, const CurvePlace& p, const ZkGeMatrix3d& at,
                        bool reversed) {
    TestDrawing d;
    const ZkDbObjectId arc = addPlacedArc(d, at);
    const ZkDbObjectId fitting = addStraightFitting(d, ZkGePoint3d(0, 20, 0).transformBy(at));
    EXPECT_EQ(attachOfKind(kind, fitting, arc, p), Zkad::eOk);
    if (reversed) {
        ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForRead);
        ZkDbObjectPointer<TevDbAnchorToRef> anchor(entity->getAnchorId(), ZkDb::kForWrite);
        auto* curve = TevbDbAnchorEntToCurve::cast(anchor.object());
        auto* fittingAnchor = TevbDbAnchorFittingToCurve::cast(anchor.object());
        EXPECT_EQ(curve ? curve->reverseMeasuring(entity.object())
                        : fittingAnchor->reverseMeasuring(entity.object()),
                  Zkad::eOk);
    }
    transform(arc, at * ZkGeMatrix3d::rotation(0.05, ZkGeVector3d::kZAxis) * at.inverse());
    return ecsOf(fitting);
}

} // namespace

// On an arc, an anchored entity's X follows the arc at its start edge (at its origin when the
// origin is anchored), wherever it stands on the arc, with its edge at the arc's start too; it
// keeps that place and turn when the anchor measures from the other end, and placed anywhere
// (the arc and the entity carried together) it is the canonical entity carried there.
TEST(TevbAnchorReverse, OnAnArcTheEntityKeepsItsPlaceAndTurnFromEitherEnd) {
    const CurvePlace cases[] = {
        {0, 0, 2.0},  {0, 1, 2.0}, {0, 2, 4.0}, {1, 0, -3.0}, {1, 1, -4.0},
        {1, 2, -2.0}, {2, 1, 1.0}, {2, 2, 0.0}, {0, 1, 0.0},  {1, 2, 0.0},
    };
    const double length = 5.0 * M_PI, span = 10.0 * std::asin(0.2);
    for (const AnchorKind kind : {AnchorKind::kCurve, AnchorKind::kFitting}) {
        for (const CurvePlace& p : cases) {
            SCOPED_TRACE(std::string(nameOf(kind)) + " from " + std::to_string(p.measureFrom) +
                         " point " + std::to_string(p.referencePoint) + " at " +
                         std::to_string(p.distance));
            const ZkGeMatrix3d canonical = frameOnArc(kind, p, ZkGeMatrix3d::kIdentity, false);
            // The reference: X is the arc's tangent at the start edge (turned by the arc's
            // little turn), not the world's X.
            double edge = p.distance + (p.measureFrom == 1 ? length : 0.0) +
                          (p.measureFrom == 2 ? length * 0.5 : 0.0) -
                          (p.referencePoint == 2 ? span : 0.0);
            const double angle = edge / 5.0 + 0.05;
            const ZkGeVector3d tangent(-std::sin(angle), std::cos(angle), 0.0);
            ASSERT_TRUE(canonical.getCsXAxis().normal().isEqualTo(tangent, ZkGeTol(1e-6, 1e-6)))
                << canonical.getCsXAxis().x << "," << canonical.getCsXAxis().y;
            expectFrame(frameOnArc(kind, p, ZkGeMatrix3d::kIdentity, true), canonical);
            for (const Placement& at : placements()) {
                SCOPED_TRACE(at.name);
                const ZkGeMatrix3d carried = at.xform * canonical;
                expectFrame(frameOnArc(kind, p, at.xform, false), carried, 1e-6);
                expectFrame(frameOnArc(kind, p, at.xform, true), carried, 1e-6);
            }
        }
    }
}

// A group moves an anchored entity and its reference together: the entity ends where the move
// puts it, whichever of the two the group moves first, with the group's lists kept or not.
TEST(TevbAnchorGroupMove, AnEntityMovedWithItsReferenceIsMovedOnce) {
    const ZkGeMatrix3d move = ZkGeMatrix3d::translation(ZkGeVector3d(3, 2, 0));
    const ZkGeMatrix3d turn = ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kZAxis);
    for (const AnchorKind kind : {AnchorKind::kCurve, AnchorKind::kMember, AnchorKind::kFitting})
        for (const ZkGeMatrix3d* m : {&move, &turn})
            for (const bool entityFirst : {true, false})
                for (const bool lists : {false, true}) {
                    SCOPED_TRACE(std::string(nameOf(kind)) + (m == &move ? " moved" : " turned") +
                                 (entityFirst ? ", entity first" : ", reference first") +
                                 (lists ? ", lists kept" : ""));
                    TestDrawing d;
                    const ZkDbObjectId reference = addReference(d, kind);
                    const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
                    ASSERT_EQ(attachOfKind(kind, fitting, reference, {0, 0, 4.0}), Zkad::eOk);
                    const ZkGeMatrix3d before = ecsOf(fitting);
                    TevFrameworkManager* manager = tevFrameworkManager();
                    TevTransformSet* set = manager->beginTransformSet(d.get());
                    set->addId(fitting);
                    set->addId(reference);
                    if (lists) {
                        set->keepLists();
                        set->getMovingReferenceIds(d.get())->push_back(reference);
                    }
                    for (const ZkDbObjectId& id :
                         entityFirst ? std::vector<ZkDbObjectId>{fitting, reference}
                                     : std::vector<ZkDbObjectId>{reference, fitting})
                        transform(id, *m);
                    manager->endTransformSet();
                    expectFrame(ecsOf(fitting), *m * before);
                    // Placed again afterwards, it stays.
                    {
                        ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
                        ASSERT_EQ(tevEvaluateAnchor(entity.object()), Zkad::eOk);
                    }
                    expectFrame(ecsOf(fitting), *m * before);
                }
}

// A user's move of a selection holding the reference and then the entity, with no group
// transformation under way: each is transformed in turn. The entity, placed on the moved
// reference as the reference moved, keeps that place when its own move comes; moved away and
// back in steps, it comes back to where it stood. Moved alone by another move, it still slides.
TEST(TevbAnchorGroupMove, AnEntityMovedAfterItsReferenceInOnePlainMoveKeepsItsPlaceOnIt) {
    const ZkGeMatrix3d away = ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0));
    const ZkGeMatrix3d turn = ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis);
    const ZkGeMatrix3d skew = ZkGeMatrix3d::translation(ZkGeVector3d(3, 2, 0));
    struct Case {
        const char* name;
        std::vector<ZkGeMatrix3d> steps;
    };
    const Case cases[] = {
        {"moved across and along", {skew}},
        {"turned 0.7 about Z", {turn}},
        {"moved away and back in steps", {away, turn, turn.inverse(), away.inverse()}},
    };
    for (const AnchorKind kind : {AnchorKind::kCurve, AnchorKind::kMember, AnchorKind::kFitting})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(kind)) + " " + c.name);
            TestDrawing d;
            const ZkDbObjectId reference = addReference(d, kind);
            const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
            ASSERT_EQ(attachOfKind(kind, fitting, reference, {0, 0, 4.0}), Zkad::eOk);
            ASSERT_EQ(tevFrameworkManager()->getTransformSet(), nullptr);
            const ZkGeMatrix3d before = ecsOf(fitting);
            // The entity stands on its reference (along X) before the move, off its start: a
            // fitting on the duct's wall, half the duct's width off its axis.
            EXPECT_NEAR(before.getCsOrigin().y, kind == AnchorKind::kFitting ? 3.0 : 0.0, 1e-9);
            EXPECT_NEAR(before.getCsOrigin().z, 0.0, 1e-9);
            EXPECT_GT(before.getCsOrigin().x, 1.0);
            ZkGeMatrix3d all;
            for (const ZkGeMatrix3d& m : c.steps) {
                transform(reference, m);
                transform(fitting, m);
                all = m * all;
                expectFrame(ecsOf(fitting), all * before);
            }
        }
    // Moved alone by another move after its reference moved alone, it slides along it.
    TestDrawing d;
    const ZkDbObjectId reference = addReference(d, AnchorKind::kCurve);
    const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
    ASSERT_EQ(attachOfKind(AnchorKind::kCurve, fitting, reference, {0, 0, 4.0}), Zkad::eOk);
    const ZkGePoint3d at = ecsOf(fitting).getCsOrigin();
    transform(reference, ZkGeMatrix3d::translation(ZkGeVector3d(0, 2, 0)));
    expectNear(ecsOf(fitting).getCsOrigin(), at + ZkGeVector3d(0, 2, 0));
    transform(fitting, ZkGeMatrix3d::translation(ZkGeVector3d(1, 3, 0)));
    expectNear(ecsOf(fitting).getCsOrigin(), at + ZkGeVector3d(1, 2, 0));
}

// An entity anchored to a duct by the member anchor, moved in a group that leaves the duct out
// while the group keeps its lists: the member anchor's lists are the editor services' (this
// module supplies none), so the entity is not deferred; it slides along the duct to the point
// nearest where it was put.
TEST(TevbAnchorGroupMove, TheMemberAnchorTakesNoListsFromTheTransformSet) {
    TestDrawing d;
    const ZkDbObjectId duct = addDuct(d);
    const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
    ASSERT_EQ(attach<TevbDbAnchorEntToBSMember>(fitting, duct, {0, 0, 4.0}), Zkad::eOk);
    expectNear(ecsOf(fitting).getCsOrigin(), {4, 0, 0});
    TevFrameworkManager* manager = tevFrameworkManager();
    TevTransformSet* set = manager->beginTransformSet(d.get());
    set->addId(fitting);
    set->keepLists();
    transform(fitting, ZkGeMatrix3d::translation(ZkGeVector3d(3, 2, 0)));
    manager->endTransformSet();
    {
        ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
        ASSERT_EQ(tevEvaluateAnchor(entity.object()), Zkad::eOk);
    }
    expectNear(ecsOf(fitting).getCsOrigin(), {7, 0, 0}, 1e-6);
}

namespace {

// The width of the profile at a run's connector nearest to the point; 0.0 without one.
double connectorProfileWidth(const ZkDbObjectId& runId, const ZkGePoint3d& point) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> run(runId, ZkDb::kForRead);
    ZkDbObjectId profileId;
    if (!run || tevbNearestConnectorProfile(*run.object(), point, profileId) != Zkad::eOk)
        return 0.0;
    ZkDbObjectPointer<TevbDbProfileDef> def(profileId, ZkDb::kForRead);
    return def && def->getProfile() ? def->getProfile()->width() : 0.0;
}

} // namespace

// An entity anchored to a duct and edited on its own lands where the edit carries its first
// placement: mirrored about x = 5, moved along the duct, turned a half about its own origin.
// The entity anchors stand on the duct's path; the fitting anchor stands on the duct's wall
// (its side 0 faces +Y) from its first placement on, as every later placement puts it, never
// on the path first and on the wall after its first edit.
TEST(TevbAnchorOnADuct, AnEntityEditedAloneLandsWhereTheEditCarriesItsFirstPlacement) {
    enum class Edit { kMirror, kMove, kTurn };
    const std::pair<Edit, const char*> edits[] = {
        {Edit::kMirror, "mirrored about x = 5"},
        {Edit::kMove, "moved along the duct"},
        {Edit::kTurn, "turned a half about its origin"},
    };
    for (const AnchorKind kind : {AnchorKind::kCurve, AnchorKind::kMember, AnchorKind::kFitting}) {
        for (const auto& [edit, editName] : edits) {
            SCOPED_TRACE(std::string(nameOf(kind)) + ", " + editName);
            TestDrawing d;
            const ZkDbObjectId duct = addDuct(d);
            // The duct has a cross-section for the fitting anchor's wall.
            const double width = connectorProfileWidth(duct, {4, 0, 0});
            ASSERT_GT(width, 0.1);
            const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
            ASSERT_EQ(attachOfKind(kind, fitting, duct, {0, 0, 4.0}), Zkad::eOk);
            const ZkGePoint3d first = ecsOf(fitting).getCsOrigin();
            const double offAxis = kind == AnchorKind::kFitting ? width * 0.5 : 0.0;
            expectNear(first, {4, offAxis, 0}, 1e-6);
            ZkGeMatrix3d m;
            switch (edit) {
            case Edit::kMirror:
                m = ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d(5, 0, 0), ZkGeVector3d::kXAxis));
                break;
            case Edit::kMove:
                m = ZkGeMatrix3d::translation(ZkGeVector3d(1, 0, 0));
                break;
            case Edit::kTurn:
                m = ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kZAxis, first);
                break;
            }
            transform(fitting, m);
            expectNear(ecsOf(fitting).getCsOrigin(), m * first, 1e-6);
            // Placed again afterwards, it stays.
            {
                ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
                ASSERT_EQ(tevEvaluateAnchor(entity.object()), Zkad::eOk);
            }
            expectNear(ecsOf(fitting).getCsOrigin(), m * first, 1e-6);
        }
    }
}

// Every copy of an anchored entity and its reference takes the anchor along, onto the copied
// reference: a deep clone in the drawing, a deep clone into another, a write-block and an
// insert, with each anchor kind. The copied entity then follows its copied reference; the
// entity copied from stays where its own reference holds it.
TEST(TevbAnchorCopies, EveryCopyOfAnAnchoredEntityKeepsItsAnchorOnTheCopiedReference) {
    enum class Copy { kCloneInTheDrawing, kCloneIntoAnother, kWriteBlock, kInsert };
    const std::pair<Copy, const char*> copies[] = {
        {Copy::kCloneInTheDrawing, "deep clone in the drawing"},
        {Copy::kCloneIntoAnother, "deep clone into another drawing"},
        {Copy::kWriteBlock, "write-block"},
        {Copy::kInsert, "insert"},
    };
    for (const AnchorKind kind : {AnchorKind::kCurve, AnchorKind::kMember, AnchorKind::kFitting}) {
        for (const auto& [copy, copyName] : copies) {
            SCOPED_TRACE(std::string(nameOf(kind)) + ", " + copyName);
            TestDrawing d;
            TestDrawing other(false);
            const ZkDbObjectId reference = addReference(d, kind);
            const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
            ASSERT_EQ(attachOfKind(kind, fitting, reference, {0, 0, 4.0}), Zkad::eOk);
            // The entity copied from stands on its reference by its anchor: on its path, or, a
            // fitting anchor on a duct, on the duct's wall.
            const ZkGePoint3d first(
                4,
                kind == AnchorKind::kFitting ? connectorProfileWidth(reference, {4, 0, 0}) / 2 : 0,
                0);
            expectNear(ecsOf(fitting).getCsOrigin(), first, 1e-6);
            ZkDbDatabase* target = copy == Copy::kCloneInTheDrawing ? d.get() : other.get();
            ZkDbIdMapping mapping;
            const std::vector<ZkDbObjectId> ids{reference, fitting};
            switch (copy) {
            case Copy::kCloneInTheDrawing:
            case Copy::kCloneIntoAnother:
                ASSERT_EQ(d.db().deepCloneObjects(ids, target->modelSpaceId(), mapping), Zkad::eOk);
                break;
            case Copy::kWriteBlock:
                ASSERT_EQ(d.db().wblockCloneObjects(ids, target->modelSpaceId(), mapping),
                          Zkad::eOk);
                break;
            case Copy::kInsert:
                ASSERT_EQ(target->insert(d.get(), mapping), Zkad::eOk);
                break;
            }
            ZkDbIdPair fittingPair(fitting, ZkDbObjectId(), false);
            ZkDbIdPair referencePair(reference, ZkDbObjectId(), false);
            ASSERT_TRUE(mapping.compute(fittingPair));
            ASSERT_TRUE(mapping.compute(referencePair));
            const ZkDbObjectId copiedFitting = fittingPair.value();
            const ZkDbObjectId copiedReference = referencePair.value();
            ASSERT_EQ(copiedFitting.database(), target);
            ASSERT_EQ(copiedReference.database(), target);
            {
                ZkDbObjectPointer<TevDbEntity> entity(copiedFitting, ZkDb::kForRead);
                ASSERT_TRUE(entity);
                const ZkDbObjectId anchorId = entity->getAnchorId();
                ASSERT_FALSE(anchorId.isNull());
                ZkDbObjectPointer<TevDbAnchorToRef> anchor(anchorId, ZkDb::kForRead);
                ASSERT_TRUE(anchor);
                EXPECT_EQ(anchor->getRefId(), copiedReference);
                EXPECT_EQ(anchor->isA(), anchorClassOf(fitting));
            }
            expectNear(ecsOf(copiedFitting).getCsOrigin(), first, 1e-6);
            transform(copiedReference, ZkGeMatrix3d::translation(ZkGeVector3d(0, 3, 0)));
            expectNear(ecsOf(copiedFitting).getCsOrigin(), first + ZkGeVector3d(0, 3, 0), 1e-6);
            expectNear(ecsOf(fitting).getCsOrigin(), first, 1e-6);
        }
    }
}

// An entity on a curve mirrored by itself becomes its mirror image: across a plane through the
// curve's normal, across the curve itself, turned a quarter first, and across a slanted plane.
TEST(TevbAnchorEntToCurve, MirroredOnItsOwnTheEntityBecomesItsMirrorImage) {
    const struct Case {
        const char* name;
        double zRotation;
        ZkGePlane plane;
    } cases[] = {
        {"about x = 5", 0.0, ZkGePlane(ZkGePoint3d(5, 0, 0), ZkGeVector3d::kXAxis)},
        {"across the curve", 0.0, ZkGePlane(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kYAxis)},
        {"turned a quarter, about x = 5", M_PI / 2,
         ZkGePlane(ZkGePoint3d(5, 0, 0), ZkGeVector3d::kXAxis)},
        {"slanted through the entity", 0.0,
         ZkGePlane(ZkGePoint3d(4, 0, 0), ZkGeVector3d(1, 1, 0).normal())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
        const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
        ASSERT_EQ(anchorToCurve(fitting, line, {0, 0, 4.0}), Zkad::eOk);
        if (c.zRotation != 0.0) {
            ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
            ZkDbObjectPointer<TevbDbAnchorEntToCurve> anchor(entity->getAnchorId(),
                                                             ZkDb::kForWrite);
            ASSERT_EQ(anchor->setZRotation(c.zRotation), Zkad::eOk);
            anchor->close();
            ASSERT_EQ(tevEvaluateAnchor(entity.object()), Zkad::eOk);
        }
        const ZkGeMatrix3d before = ecsOf(fitting);
        const ZkGeMatrix3d m = ZkGeMatrix3d::mirroring(c.plane);
        transform(fitting, m);
        expectFrame(ecsOf(fitting), m * before);
    }
}

// An entity on a curve mirrored together with its curve, in one group, becomes its mirror image
// on the mirrored curve, whichever of the two the group mirrors first: a fitting with a side
// branch from (4,0,0) to (4,2,0) on a line along X, mirrored about x = 5 has its branch end at
// (6,2,0), mirrored across the line at (4,-2,0); turned a quarter first, and on an arc, it is the
// mirror image all the same.
TEST(TevbAnchorEntToCurve, MirroredWithItsCurveTheEntityBecomesItsMirrorImage) {
    const struct Case {
        const char* name;
        bool onArc;
        double zRotation;
        ZkGePlane plane;
        ZkGePoint3d branchEnd; // where the mirror image has it; (0,0,0) when not checked
    } cases[] = {
        {"about x = 5",
         false,
         0.0,
         ZkGePlane(ZkGePoint3d(5, 0, 0), ZkGeVector3d::kXAxis),
         {6, 2, 0}},
        {"across the curve",
         false,
         0.0,
         ZkGePlane(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kYAxis),
         {4, -2, 0}},
        {"turned a quarter, about x = 5",
         false,
         M_PI / 2,
         ZkGePlane(ZkGePoint3d(5, 0, 0), ZkGeVector3d::kXAxis),
         {}},
        {"on an arc, about x = 5",
         true,
         0.0,
         ZkGePlane(ZkGePoint3d(5, 0, 0), ZkGeVector3d::kXAxis),
         {}},
    };
    for (const Case& c : cases) {
        for (const bool entityFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (entityFirst ? ", entity first" : ", curve first"));
            TestDrawing d;
            const ZkDbObjectId curve =
                c.onArc ? d.appendToModelSpace(new ZkDbArc(ZkGePoint3d(5, 0, 0),
                                                           ZkGeVector3d::kZAxis, 5.0, 0.0, M_PI))
                        : addLine(d, {0, 0, 0}, {10, 0, 0});
            const ZkDbObjectId fitting =
                addFittingOfLines(d, {0, 5, 0},
                                  {{ZkGePoint3d(-1, 0, 0), ZkGePoint3d(1, 0, 0)},
                                   {ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 2, 0)}});
            ASSERT_EQ(anchorToCurve(fitting, curve, {0, 0, 4.0}), Zkad::eOk);
            if (c.zRotation != 0.0) {
                ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
                ZkDbObjectPointer<TevbDbAnchorEntToCurve> anchor(entity->getAnchorId(),
                                                                 ZkDb::kForWrite);
                ASSERT_EQ(anchor->setZRotation(c.zRotation), Zkad::eOk);
                anchor->close();
                ASSERT_EQ(tevEvaluateAnchor(entity.object()), Zkad::eOk);
            }
            const ZkGeMatrix3d before = ecsOf(fitting);
            // The branch stands off the curve before the mirror.
            ASSERT_GT((before * ZkGePoint3d(0, 2, 0)).distanceTo(before.getCsOrigin()), 1.9);
            const ZkGeMatrix3d m = ZkGeMatrix3d::mirroring(c.plane);
            TevFrameworkManager* manager = tevFrameworkManager();
            TevTransformSet* set = manager->beginTransformSet(d.get());
            set->addId(fitting);
            set->addId(curve);
            for (const ZkDbObjectId& id : entityFirst ? std::vector<ZkDbObjectId>{fitting, curve}
                                                      : std::vector<ZkDbObjectId>{curve, fitting})
                transform(id, m);
            manager->endTransformSet();
            // On the arc, whose normal the mirror turns over, Z is flipped, and the flip keeps
            // the fitting's height span where it stood: its origin moves by the span's offset
            // (1e-5 here) across the plan, which the mirror image would not.
            const double originTol = c.onArc ? 2e-5 : 1e-6;
            expectFrame(ecsOf(fitting), m * before, originTol);
            if (!c.branchEnd.isEqualTo(ZkGePoint3d::kOrigin))
                expectNear(ecsOf(fitting) * ZkGePoint3d(0, 2, 0), c.branchEnd, 1e-6);
            // Placed again afterwards, it stays.
            {
                ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
                ASSERT_EQ(tevEvaluateAnchor(entity.object()), Zkad::eOk);
            }
            expectFrame(ecsOf(fitting), m * before, originTol);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The member anchor: the nearest member, the flip in X, mirroring onto another run, the size

namespace {

bool memberFlag(const ZkDbObjectId& entityId, int32_t bit) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbAnchorEntToBSMember> anchor(entity->getAnchorId(), ZkDb::kForRead);
    return anchor->getImpForRead()->hasFlag(bit);
}

ZkDbObjectId memberReference(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbAnchorEntToBSMember> anchor(entity->getAnchorId(), ZkDb::kForRead);
    return anchor->getReferenceId();
}

} // namespace

// The nearest duct of the system among the members beside the entity: a nearer duct of another
// system, or one inside a block definition no reference shows, is never taken; on a tie the
// current reference wins, otherwise the first found only when strictly nearer.
TEST(TevbAnchorEntToBSMember, TheNearestMemberIsOfTheSystemAndBesideTheEntity) {
    TestDrawing d;
    const ZkDbObjectId a = addDuct(d, {0, 0, 0});
    const ZkDbObjectId b = addDuct(d, {0, 2, 0});
    const ZkDbObjectId other = addDuct(d, {0, 1, 0});
    {
        ZkDbObjectPointer<TevbDbSegment> run(other, ZkDb::kForWrite);
        ASSERT_EQ(run->getImpForWrite()->setSystemId(
                      d.addToNamedObjects("Return", new TevbDbDuctSystemDef)),
                  Zkad::eOk);
    }
    const ZkDbObjectId block = d.addBlock("BLK");
    addDuct(d, {0, 1.2, 0}, 0.0, block);
    ZkDbObjectId system;
    {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> run(a, ZkDb::kForRead);
        system = run->getSystemId();
    }
    const struct Case {
        const char* name;
        ZkGePoint3d point;
        ZkDbObjectId current;
        ZkDbObjectId want;
    } cases[] = {
        {"a tie keeps the current reference", {5, 1, 0}, a, a},
        {"a tie keeps the other current reference", {5, 1, 0}, b, b},
        {"strictly nearer", {5, 1.5, 0}, a, b},
        {"nearer the first", {5, 0.4, 0}, b, a},
    };
    TevbDbAnchorEntToBSMember anchor;
    const TevbImpAnchorEntToBSMember* imp = anchor.getImpForRead();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            imp->findNearestMember(c.point, d.get(), system, c.current, d.db().modelSpaceId()),
            c.want);
    }
    // The members of the block are what an entity in that block finds.
    EXPECT_NE(imp->findNearestMember({5, 1, 0}, d.get(), system, a, block), a);
}

// A fitting anchored to a model-space duct and moved nearer a duct inside a block definition
// keeps its duct, and a change of the duct in the block leaves it where it is.
TEST(TevbAnchorEntToBSMember, AMovedEntityStaysOnTheMembersOfItsOwnBlock) {
    TestDrawing d;
    const ZkDbObjectId duct = addDuct(d);
    const ZkDbObjectId hiddenId = addDuct(d, {0, 20, 0}, 0.0, d.addBlock("BLK"));
    const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
    ASSERT_EQ(attach<TevbDbAnchorEntToBSMember>(fitting, duct, {0, 0, 4.0}), Zkad::eOk);
    transform(fitting, ZkGeMatrix3d::translation(ZkGeVector3d(1, 19, 0)));
    EXPECT_EQ(memberReference(fitting), duct);
    expectNear(ecsOf(fitting).getCsOrigin(), {5, 0, 0}, 1e-6);
    transform(hiddenId, ZkGeMatrix3d::translation(ZkGeVector3d(0, 5, 0)));
    expectNear(ecsOf(fitting).getCsOrigin(), {5, 0, 0}, 1e-6);
}

// A move turns a flip in X into the same picture by a half turn: flip X with no turn becomes a
// half turn with Y flipped; flip X with a half turn becomes no turn with Y flipped.
TEST(TevbAnchorEntToBSMember, AMoveTurnsAFlipInXIntoAHalfTurn) {
    for (const double zRotation : {0.0, M_PI}) {
        SCOPED_TRACE(zRotation);
        TestDrawing d;
        const ZkDbObjectId duct = addDuct(d);
        const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
        auto* anchor = new TevbDbAnchorEntToBSMember;
        ASSERT_EQ(anchor->setReferenceId(duct), Zkad::eOk);
        anchor->getPosition()->setDistance(4.0);
        ASSERT_EQ(anchor->setFlippedX(true), Zkad::eOk);
        ASSERT_EQ(anchor->setZRotation(zRotation), Zkad::eOk);
        {
            ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
            ASSERT_EQ(entity->setAnchor(anchor), Zkad::eOk);
        }
        transform(fitting, ZkGeMatrix3d::translation(ZkGeVector3d(1, 0, 0)));
        EXPECT_FALSE(memberFlag(fitting, kTevbAnchorFlipX));
        EXPECT_TRUE(memberFlag(fitting, kTevbAnchorFlipY));
        ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbAnchorEntToBSMember> open(entity->getAnchorId(), ZkDb::kForRead);
        EXPECT_NEAR(open->getZRotation(), zRotation == 0.0 ? M_PI : 0.0, 1e-12);
    }
}

// Mirrored across to another run of the system, the anchor moves to that run and the entity is
// its mirror image there: onto a run that runs the same way Y is flipped; onto one that runs the
// other way X is flipped, which the move that follows turns into a half turn with Y flipped.
TEST(TevbAnchorEntToBSMember, MirroredOntoAnotherRunItFlipsByThatRunsDirection) {
    const struct Case {
        const char* name;
        ZkGePoint3d from;
        double angle;
        double zRotation;
    } cases[] = {
        {"the same way", {0, 10, 0}, 0.0, 0.0},
        {"the other way", {10, 10, 0}, M_PI, M_PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        const ZkDbObjectId duct = addDuct(d);
        const ZkDbObjectId across = addDuct(d, c.from, c.angle);
        const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
        ASSERT_EQ(attach<TevbDbAnchorEntToBSMember>(fitting, duct, {0, 0, 4.0}), Zkad::eOk);
        const ZkGeMatrix3d before = ecsOf(fitting);
        const ZkGeMatrix3d m =
            ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d(0, 5, 0), ZkGeVector3d::kYAxis));
        transform(fitting, m);
        EXPECT_EQ(memberReference(fitting), across);
        EXPECT_TRUE(memberFlag(fitting, kTevbAnchorFlipY));
        EXPECT_FALSE(memberFlag(fitting, kTevbAnchorFlipX));
        {
            ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForRead);
            ZkDbObjectPointer<TevbDbAnchorEntToBSMember> anchor(entity->getAnchorId(),
                                                                ZkDb::kForRead);
            EXPECT_NEAR(anchor->getZRotation(), c.zRotation, 1e-12);
        }
        expectFrame(ecsOf(fitting), m * before);
    }
}

// The width and height of a run reference are those of the profile at its start connector.
TEST(TevbAnchorEntToBSMember, WidthAndHeightAreThoseOfTheStartConnectorsProfile) {
    TestDrawing d;
    const ZkDbObjectId duct = addDuct(d);
    double width = 0.0, height = 0.0;
    {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> run(duct, ZkDb::kForRead);
        ZkGePoint3d start;
        ASSERT_EQ(run->getStartPoint(start), Zkad::eOk);
        ZkDbObjectId profileId;
        ASSERT_EQ(tevbNearestConnectorProfile(*run.object(), start, profileId), Zkad::eOk);
        ZkDbObjectPointer<TevbDbProfileDef> def(profileId, ZkDb::kForRead);
        ASSERT_TRUE(def);
        ASSERT_NE(def->getProfile(), nullptr);
        width = def->getProfile()->width();
        height = def->getProfile()->height();
    }
    ASSERT_GT(width, 0.0);
    ASSERT_GT(height, 0.0);
    const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
    ASSERT_EQ(attach<TevbDbAnchorEntToBSMember>(fitting, duct, {0, 0, 4.0}), Zkad::eOk);
    ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbAnchorEntToBSMember> anchor(entity->getAnchorId(), ZkDb::kForRead);
    EXPECT_DOUBLE_EQ(anchor->getWidth(), width);
    EXPECT_DOUBLE_EQ(anchor->getThickness(), height);
    // Not a curve's answers: a line gives none.
    const ZkDbObjectId line = addLine(d, {0, 0, 0}, {10, 0, 0});
    ZkDbObjectPointer<ZkDbObject> open(line, ZkDb::kForRead);
    EXPECT_EQ(anchor->getImpForRead()->getReferenceWidth(open.object()), 0.0);
}

namespace {

// Anchors entity to reference with an anchor of the class given, handing the anchor back when
// the entity refuses it: the entity's status.
template <class Anchor>
Zkad::ErrorStatus attachOrKeep(const ZkDbObjectId& entityId, const ZkDbObjectId& reference) {
    auto anchor = std::make_unique<Anchor>();
    EXPECT_EQ(anchor->setReferenceId(reference), Zkad::eOk) << "in no drawing yet";
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForWrite);
    if (!entity) return entity.openStatus();
    const Zkad::ErrorStatus es = entity->setAnchor(anchor.get());
    if (es == Zkad::eOk) anchor.release();
    return es;
}

ZkDbObjectId anchorIdOf(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    return entity ? entity->getAnchorId() : ZkDbObjectId();
}

} // namespace

// An entity is anchored to objects of its own drawing only: an anchor made on another drawing's
// object is refused (3) before the anchor the entity holds goes, and stays the caller's. In a
// child process with freed memory filled: taken, the anchor read the other drawing after it
// closed.
TEST(TevbAnchorOtherDrawing, AnAnchorOnAnotherDrawingsObjectIsRefusedAndTheHeldOneStays) {
    const ChildEnd end = runInChildWithFilledFreedMemory([] {
        for (const AnchorKind kind :
             {AnchorKind::kCurve, AnchorKind::kMember, AnchorKind::kFitting}) {
            SCOPED_TRACE(nameOf(kind));
            TestDrawing d;
            TestDrawing other(false);
            const ZkDbObjectId reference = addReference(d, kind);
            const ZkDbObjectId foreign = addReference(other, kind);
            ASSERT_EQ(foreign.database(), other.get());
            const ZkDbObjectId fitting = addStraightFitting(d, {0, 5, 0});
            ASSERT_EQ(attachOfKind(kind, fitting, reference, {0, 0, 4.0}), Zkad::eOk);
            const ZkDbObjectId held = anchorIdOf(fitting);
            ASSERT_FALSE(held.isNull());
            Zkad::ErrorStatus es = Zkad::eOk;
            switch (kind) {
            case AnchorKind::kCurve:
                es = attachOrKeep<TevbDbAnchorEntToCurve>(fitting, foreign);
                break;
            case AnchorKind::kMember:
                es = attachOrKeep<TevbDbAnchorEntToBSMember>(fitting, foreign);
                break;
            case AnchorKind::kFitting:
                es = attachOrKeep<TevbDbAnchorFittingToCurve>(fitting, foreign);
                break;
            }
            EXPECT_EQ(es, Zkad::eInvalidInput);
            EXPECT_EQ(anchorIdOf(fitting), held);
        }
    });
    EXPECT_TRUE(end.clean()) << "the child " << end;
}

} // namespace anchor_anchors_test
