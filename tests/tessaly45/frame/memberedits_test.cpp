#include "tessaly45/frame/memberedits.h"

#include "support/drawing.h"
#include "support/ducts.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/run/runcreators.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/family/runprops.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/registries.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/display.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace frame_memberedits_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

// A duct style named name whose profile is a width x 4 rectangle.
ZkDbObjectId ductStyle(ZkDbDatabase* db, const std::string& name, double width) {
    ZkDbObjectId profile;
    EXPECT_EQ(tevbAddSizedProfileDef(profile, db, 0, width, 4.0, width, 4.0), Zkad::eOk);
    std::string profileName, description;
    int shape = 0;
    double a = 0, b = 0, c = 0, e = 0;
    EXPECT_EQ(tevbGetProfileDefData(&profile, profileName, description, shape, a, b, c, e),
              Zkad::eOk);
    ZkDbObjectId style;
    EXPECT_EQ(tevbCreateDuctStyleUnrotated(style, name, profileName, db), Zkad::eOk);
    return style;
}

} // namespace

// Setting the style a run already has opens nothing (the style may be held open elsewhere); a
// style without a profile changes only the style id; one with a profile gives the run it.
TEST(MemberEdits, SetRunStyle) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    const ZkDbObjectId wide = ductStyle(db, "Wide", 12.0);
    ZkDbObjectId bare;
    ASSERT_EQ(tevbCreateDuctStyleUnrotated(bare, "Bare", "", db), Zkad::eOk);
    const ZkDbObjectId run = addDuct(d);
    ASSERT_EQ(tevbSetRunStyle(run, wide), Zkad::eOk);
    ZkDbObjectId profile;
    {
        ZkDbObjectPointer<TevbDbDuctStyle> style(wide, ZkDb::kForRead);
        ASSERT_EQ(style->getProfileId(profile), Zkad::eOk);
        ZkDbObjectPointer<TevbDbSegment> r(run, ZkDb::kForRead);
        EXPECT_EQ(r->getStyleId(), wide);
    }
    {
        // Held open for write elsewhere: the same style opens nothing, another style does.
        ZkDbObjectPointer<TevbDbDuctStyle> held(wide, ZkDb::kForWrite);
        EXPECT_EQ(tevbSetRunStyle(run, wide), Zkad::eOk);
        EXPECT_EQ(tevbSetRunStyle(run, ZkDbObjectId()), Zkad::eOk);
    }
    // The run's swept profile: 12 wide from the style.
    auto runWidth = [&] {
        ZkDbObjectPointer<TevbDbSegment> r(run, ZkDb::kForRead);
        double w = -1, h = -1;
        tevbGetShapeSize(r->getStartProfile(), nullptr, w, h);
        return w;
    };
    EXPECT_NEAR(runWidth(), 12.0, 1e-9);
    ASSERT_EQ(tevbSetRunStyle(run, bare), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbSegment> r(run, ZkDb::kForRead);
        EXPECT_EQ(r->getStyleId(), bare);
    }
    // The style without a profile left the run its cross-section.
    EXPECT_NEAR(runWidth(), 12.0, 1e-9);
    // So does the run's own setter, given the style directly.
    ASSERT_EQ(tevbSetRunStyle(run, wide), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbSegment> r(run, ZkDb::kForWrite);
        ASSERT_EQ(r->setStyleId(bare), Zkad::eOk);
    }
    EXPECT_NEAR(runWidth(), 12.0, 1e-9);
    const ZkDbObjectId notRun = d.addBlock("B");
    EXPECT_NE(tevbSetRunStyle(notRun, wide), Zkad::eOk);
}

// The query data of a run come from its nearest connector; the point and direction from its
// ends.
TEST(MemberEdits, RunQueryData) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    const ZkDbObjectId style = ductStyle(db, "Main", 8.0);
    const ZkDbObjectId run = addDuct(d, ZkGePoint3d(3, 4, 0), M_PI / 2);
    ASSERT_EQ(tevbSetRunStyle(run, style), Zkad::eOk);
    ZkGePoint3d point;
    ZkGeVector3d direction;
    int32_t index = -1;
    ZkDbObjectId profile, styleOut;
    ASSERT_EQ(tevbGetRunQueryData(&run, point, direction, index, profile, styleOut), Zkad::eOk);
    expectNear(point, ZkGePoint3d(3, 4, 0));
    EXPECT_NEAR((direction - ZkGeVector3d(0, 1, 0)).length(), 0.0, 1e-9);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(profile.isNull());
    EXPECT_EQ(styleOut, style);
    EXPECT_EQ(tevbGetRunQueryData(nullptr, point, direction, index, profile, styleOut),
              Zkad::eInvalidInput);
    const ZkDbObjectId block = d.addBlock("B");
    EXPECT_EQ(tevbGetRunQueryData(&block, point, direction, index, profile, styleOut),
              Zkad::eInvalidInput);
}

TEST(MemberEdits, LabelCurvesOfAMemberWithoutDependentsIsEmpty) {
    TestDrawing d;
    const ZkDbObjectId run = d.appendToModelSpace(new TevbDbDuct);
    std::vector<ZkDbObjectId> ids;
    ZkDbObjectPointer<TevbDbDuct> duct(run, ZkDb::kForRead);
    EXPECT_EQ(tevbCollectLabelCurves(duct.object(), ids), Zkad::eOk);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(tevbCollectLabelCurves(nullptr, ids), Zkad::eInvalidInput);
    TevbDbDuct loose;
    EXPECT_EQ(tevbCollectLabelCurves(&loose, ids), Zkad::eInvalidInput);
}

// A takeoff fitting anchored to a run at angle a about Z is refit to the run's half width over
// |sin a|: the same length on either side of the run. The takeoff keeps its start, where the
// fitting stands, and its direction, and the fitting stays in place: as first placed on the
// run's wall, and as moved along the run once before the refit.
TEST(MemberEdits, TakeoffsRefitToHalfWidthOverTheSizeOfTheSine) {
    struct Case {
        double angle;
        double length;
    } cases[] = {{M_PI / 2, 5.0},
                 {M_PI / 4, 5.0 / std::sin(M_PI / 4)},
                 {-M_PI / 4, 5.0 / std::sin(M_PI / 4)},
                 {-M_PI / 2, 5.0}};
    for (const Case& c : cases)
        for (const bool movedFirst : {false, true}) {
            SCOPED_TRACE(std::to_string(c.angle) +
                         (movedFirst ? ", moved once first" : ", as placed"));
            TestDrawing d;
            ZkDbDatabase* db = d.get();
            const ZkDbObjectId run = addDuct(d);
            ASSERT_EQ(tevbSetRunStyle(run, ductStyle(db, "Main", 10.0)), Zkad::eOk);
            // A fitting on a straight definition, anchored to the run at 4 along it.
            TevbDictFittingDef dict(db);
            auto* def = new TevbDbFittingDef;
            ZkDbObjectId defId;
            ASSERT_EQ(dict.add("Straight", def, defId), Zkad::eOk);
            auto* leg = new TevbGeCurveSweep;
            std::unique_ptr<ZkGeCurve3d> line =
                std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(-1, 0, 0), ZkGePoint3d(1, 0, 0));
            ASSERT_EQ(leg->setPathFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
            ASSERT_EQ(def->appendSegment(leg), Zkad::eOk);
            def->close();
            auto* fitting = new TevbDbFitting;
            ASSERT_EQ(fitting->getImpForWrite()->setFittingDefId(defId), Zkad::eOk);
            const ZkDbObjectId fittingId = d.appendToModelSpace(fitting);
            {
                auto* anchor = new TevbDbAnchorFittingToCurve;
                ASSERT_EQ(anchor->setReferenceId(run), Zkad::eOk);
                anchor->getPosition()->setDistance(4.0);
                ASSERT_EQ(anchor->setZRotation(c.angle), Zkad::eOk);
                ZkDbObjectPointer<TevDbEntity> entity(fittingId, ZkDb::kForWrite);
                ASSERT_EQ(entity->setAnchor(anchor), Zkad::eOk);
            }
            if (movedFirst) {
                ZkDbObjectPointer<TevbDbFitting> f(fittingId, ZkDb::kForWrite);
                ASSERT_EQ(f->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(1, 0, 0))),
                          Zkad::eOk);
            }
            ZkGePoint3d location;
            {
                // The fitting stands on the run's wall, 5 off its path, with the run's profile.
                ZkDbObjectPointer<TevbDbFitting> f(fittingId, ZkDb::kForWrite);
                location = f->getLocation();
                expectNear(location, ZkGePoint3d(movedFirst ? 5 : 4, 5, 0), 1e-6);
                ZkDbObjectPointer<TevbDbAnchorFittingToCurve> anchor(f->getAnchorId(),
                                                                     ZkDb::kForRead);
                ASSERT_TRUE(anchor);
                EXPECT_NEAR(anchor->getProfileWidth(), 10.0, 1e-9);
            }
            {
                // A takeoff drawn from where the fitting stands, out of the run.
                ZkDbObjectPointer<TevbDbFitting> f(fittingId, ZkDb::kForWrite);
                f->removeAllTakeoffSegments();
                auto* takeoff = new TevbGeCurveSweep;
                std::unique_ptr<ZkGeCurve3d> path =
                    std::make_unique<ZkGeLineSeg3d>(location, location + ZkGeVector3d(0, 30, 0));
                ASSERT_EQ(takeoff->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
                ASSERT_EQ(f->addTakeoffSegment(takeoff), Zkad::eOk);
            }
            ZkGeVector3d direction;
            {
                ZkDbObjectPointer<TevbDbFitting> f(fittingId, ZkDb::kForWrite);
                ASSERT_NE(f->getTakeoffSegment(0), nullptr);
                direction = f->getTakeoffSegment(0)->getDirection();
            }
            ASSERT_EQ(tevbRefitTakeoffFittings(run), Zkad::eOk);
            ZkDbObjectPointer<TevbDbFitting> f(fittingId, ZkDb::kForWrite);
            TevbGeCurveSweep* takeoff = f->getTakeoffSegment(0);
            ASSERT_NE(takeoff, nullptr);
            EXPECT_NEAR(takeoff->getLength(), c.length, 1e-9);
            expectNear(takeoff->getStartPoint(), ZkGePoint3d(0, 0, 0));
            // Cut back towards its start, never turned the other way.
            EXPECT_NEAR((takeoff->getDirection() - direction).length(), 0.0, 1e-9);
            expectNear(f->getLocation(), location, 1e-9);
        }
    EXPECT_EQ(tevbRefitTakeoffFittings(ZkDbObjectId()), Zkad::eNullObjectId);
}

// A system definition's override of the duct 2-line representation is copied to the cable
// tray's representation of the same name, into the override already there or a new one; a
// representation the definition does not override is left, and a required properties class the
// target's is not of adds nothing.
TEST(MemberEdits, SystemDisplayOverridesCopyByRepresentationName) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    ZkDbObjectId systemDef;
    {
        TevbDictDuctSystemDef dict(db);
        auto* def = new TevbDbDuctSystemDef;
        ASSERT_EQ(dict.add("Supply", def, systemDef), Zkad::eOk);
        def->close();
    }
    auto* props = new TevbDbDispPropsDuct;
    ASSERT_GT(props->numComponents(), 0);
    props->propsForWrite()->component(0)->setColor(5);
    ASSERT_EQ(tevSetDisplayPropsOverride(systemDef, TevbDbDispRepDuct2Line::desc(), props),
              Zkad::eOk);
    props->close();
    auto colourOf = [&](const ZkRxClass* rep) -> int {
        const ZkDbObjectId id = tevDisplayPropsOverride(systemDef, rep);
        if (id.isNull()) return -1;
        ZkDbObjectPointer<TevDbDispProps> p(id, ZkDb::kForRead);
        return p && p->numComponents() > 0 ? p->component(0)->color() : -2;
    };

    // A required class the cable tray's properties are not of: nothing added.
    EXPECT_EQ(tevbCopySystemDisplayOverrides(TevbDbDuct::desc(), TevbDbDispPropsPipe::desc(),
                                             {TevbDbCableTray::desc()}, systemDef, db),
              Zkad::eOk);
    EXPECT_EQ(colourOf(TevbDbDispRepCableTray2Line::desc()), -1);

    ASSERT_EQ(tevbCopySystemDisplayOverrides(TevbDbDuct::desc(), TevDbDispProps::desc(),
                                             {TevbDbCableTray::desc()}, systemDef, db),
              Zkad::eOk);
    EXPECT_EQ(colourOf(TevbDbDispRepCableTray2Line::desc()), 5);
    EXPECT_EQ(colourOf(TevbDbDispRepCableTray1Line::desc()), -1);

    // Changed again: the override already there takes the copy.
    {
        ZkDbObjectPointer<TevDbDispProps> p(
            tevDisplayPropsOverride(systemDef, TevbDbDispRepDuct2Line::desc()), ZkDb::kForWrite);
        p->propsForWrite()->component(0)->setColor(7);
    }
    const ZkDbObjectId before =
        tevDisplayPropsOverride(systemDef, TevbDbDispRepCableTray2Line::desc());
    ASSERT_EQ(tevbCopySystemDisplayOverrides(TevbDbDuct::desc(), TevDbDispProps::desc(),
                                             {TevbDbCableTray::desc()}, systemDef, db),
              Zkad::eOk);
    EXPECT_EQ(tevDisplayPropsOverride(systemDef, TevbDbDispRepCableTray2Line::desc()), before);
    EXPECT_EQ(colourOf(TevbDbDispRepCableTray2Line::desc()), 7);

    // A class without representations: 3.
    EXPECT_EQ(tevbCopySystemDisplayOverrides(TevbDbDuctSystemDef::desc(), TevDbDispProps::desc(),
                                             {TevbDbCableTray::desc()}, systemDef, db),
              Zkad::eInvalidInput);
}

} // namespace frame_memberedits_test
