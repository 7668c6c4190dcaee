// A run's box (getGeomExtents, as the member index takes it) holds everything the run draws in
// the model view, whatever way it runs and wherever it stands: a straight run along a slanted
// direction or a run along an arc turning either way, thin or wide, bare, insulated or lined,
// its section turned or offset, tapering to an end section of another size or justification,
// near the origin and 1e7 away.

#include "familydisplayfixture.h"
#include "support/curvepoints.h"
#include "support/carried.h"
#include "support/drawone.h"
#include "support/generated.h"
#include "support/rigidmotions.h"

#include "kit.h"
#include "samples.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevmodeler/body.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace run_runboxholds_test {

namespace {

// A straight run as a user draws one: the drawing's defaults, a w x h rectangle or a circle w
// across, from the origin along direction for length, with its insulation and lining.
struct StraightRun {
    std::string cls;
    bool round = false;
    double width = 1.0, height = 1.0;
    ZkGeVector3d direction = ZkGeVector3d::kXAxis;
    double length = 10.0;
    double insulation = 0.0, lining = 0.0;
    int justification = 0;
    // The start section's turn and 2D offset.
    double rotation = 0.0;
    ZkGeVector2d offset;
    // An end section of its own (of the start's kind, endWidth x endHeight), with its own
    // justification (0: the sweep's default) and offset; the end's turn (unset: the start's).
    bool hasEnd = false;
    double endWidth = 1.0, endHeight = 1.0;
    int endJustification = 0;
    ZkGeVector2d endOffset;
    double endRotation = kTevbSweepUnsetRotation;
    // Along an arc instead (radius above 0): from the origin, leaving along +X, turning left
    // (about +Z) or right through the angle.
    double radius = 0.0, angle = M_PI / 2;
    bool turnsRight = false;
};

// A run along an arc: the section and its thicknesses, the arc's radius, angle and turn.
StraightRun arcRun(const char* cls, bool round, double w, double h, double radius, double angle,
                   bool turnsRight, double insulation = 0.0, double lining = 0.0,
                   int justification = 0) {
    StraightRun r{cls, round, w, h, ZkGeVector3d::kXAxis, 10.0, insulation, lining, justification};
    r.radius = radius;
    r.angle = angle;
    r.turnsRight = turnsRight;
    return r;
}

std::string describe(const StraightRun& r) {
    std::ostringstream out;
    out.precision(17);
    out << r.cls << (r.round ? " round " : " ") << r.width << " x " << r.height;
    if (r.radius > 0)
        out << " along an arc of radius " << r.radius << " through " << r.angle << " turning "
            << (r.turnsRight ? "right" : "left");
    else
        out << " along (" << r.direction.x << ", " << r.direction.y << ", " << r.direction.z << ") "
            << r.length;
    out << ", insulation " << r.insulation << ", lining " << r.lining << ", justification "
        << r.justification << ", turned " << r.rotation << ", offset (" << r.offset.x << ", "
        << r.offset.y << ")";
    if (r.hasEnd)
        out << ", to an end " << r.endWidth << " x " << r.endHeight << " justified "
            << r.endJustification << " offset (" << r.endOffset.x << ", " << r.endOffset.y << ")";
    if (r.endRotation != kTevbSweepUnsetRotation) out << ", the end turned " << r.endRotation;
    return out.str();
}

template <class Run> TevbDbSegment* newRun() {
    return new Run;
}

TevbDbSegment* newRunOf(const std::string& cls) {
    if (cls == "TevbDbDuct") return newRun<TevbDbDuct>();
    if (cls == "TevbDbPipe") return newRun<TevbDbPipe>();
    if (cls == "TevbDbConduit") return newRun<TevbDbConduit>();
    return newRun<TevbDbCableTray>();
}

// The kernel skins a body through sections of different size or turn to within this of them
// (its fit tolerance), not exactly: such a body may stand out of its exact sections by as much,
// wherever it is placed.
constexpr double kSkinFit = 1e-6;

// Whether the run's body is skinned from its start section to an end section of its own or
// turned otherwise.
bool skinned(const StraightRun& r) {
    return r.hasEnd || r.endRotation != kTevbSweepUnsetRotation;
}

class RunBoxHolds : public FamilyDisplayTest {
protected:
    // The run built at the origin, then carried by xform as a user's move.
    ZkDbObjectId addRun(const StraightRun& r, const ZkGeMatrix3d& xform) {
        TevbDbSegment* run = newRunOf(r.cls);
        EXPECT_EQ(run->setDatabaseDefaults(db.get()), Zkad::eOk);
        tevSetDefaultsIfWritable(run, db.get());
        TevbImpSegment* imp = run->getImpForWrite();
        auto section = [&r](double w, double h) {
            auto profile = std::make_unique<TevProfile>();
            EXPECT_EQ(r.round ? profile->makeCircle(w / 2) : profile->makeRectangle(w, h),
                      Zkad::eOk);
            return profile;
        };
        EXPECT_EQ(imp->setStartProfile(section(r.width, r.height)), Zkad::eOk);
        if (r.radius > 0) {
            const ZkGeVector3d normal = r.turnsRight ? -ZkGeVector3d::kZAxis : ZkGeVector3d::kZAxis;
            const ZkGeVector3d out = r.turnsRight ? ZkGeVector3d::kYAxis : -ZkGeVector3d::kYAxis;
            std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
                ZkGePoint3d::kOrigin - out * r.radius, normal, out, r.radius, 0.0, r.angle);
            EXPECT_EQ(imp->getCurveSweep()->setPathFromCurve(arc, normal), Zkad::eOk);
            imp->invalidateCache();
        } else {
            EXPECT_EQ(imp->setPathDirection(r.direction), Zkad::eOk);
            if (r.direction.isParallelTo(ZkGeVector3d::kZAxis))
                EXPECT_EQ(imp->setPathNormal(ZkGeVector3d::kXAxis), Zkad::eOk);
            EXPECT_EQ(imp->setLineLength(r.length), Zkad::eOk);
        }
        EXPECT_EQ(imp->setInsulationThickness(r.insulation), Zkad::eOk);
        EXPECT_EQ(imp->setLiningThickness(r.lining), Zkad::eOk);
        // Justified alike at both ends, the path at the same point of the section all along.
        TevbGeCurveSweep* sweep = imp->getCurveSweep();
        if (r.justification != 0) {
            EXPECT_EQ(sweep->setStartJustification(r.justification), Zkad::eOk);
            EXPECT_EQ(sweep->setEndJustification(r.justification), Zkad::eOk);
        }
        if (r.rotation != 0.0) EXPECT_EQ(imp->setStartRotation(r.rotation), Zkad::eOk);
        if (!r.offset.isZeroLength()) EXPECT_EQ(sweep->setStartOffset(r.offset), Zkad::eOk);
        if (r.hasEnd) {
            EXPECT_EQ(sweep->setEndProfile(section(r.endWidth, r.endHeight)), Zkad::eOk);
            if (r.endJustification != 0)
                EXPECT_EQ(sweep->setEndJustification(r.endJustification), Zkad::eOk);
            EXPECT_EQ(sweep->setEndOffset(r.endOffset), Zkad::eOk);
        }
        if (r.endRotation != kTevbSweepUnsetRotation)
            EXPECT_EQ(sweep->setEndRotation(r.endRotation), Zkad::eOk);
        run->syncConnectionComponents(run->getStyleId(), 0);
        ZkDbObjectId id;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
            run->close();
        }
        if (!xform.isEqualTo(ZkGeMatrix3d::kIdentity)) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            EXPECT_EQ(e->transformBy(xform), Zkad::eOk);
        }
        return id;
    }

    // Whether every point the run draws in the model view, seen along each of views (plan and
    // (1,-1,1) unless told) carried by xform, lies in its box; the first point too far out named
    // otherwise.
    ::testing::AssertionResult boxHoldsWhatItDraws(
        const StraightRun& r, const ZkGeMatrix3d& xform,
        const std::vector<ZkGeVector3d>& views = {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1)}) {
        return boxHoldsWhatItDraws(addRun(r, xform), xform, views, skinned(r) ? kSkinFit : 0.0);
    }

    // The same for a member of the drawing, placed by xform, its body drawn within fit of the
    // sections it was built through.
    ::testing::AssertionResult boxHoldsWhatItDraws(const ZkDbObjectId& id,
                                                   const ZkGeMatrix3d& xform,
                                                   const std::vector<ZkGeVector3d>& views,
                                                   double fit = 0.0) {
        ZkDbExtents box;
        {
            ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
            if (!run || run->getGeomExtents(box) != Zkad::eOk)
                return ::testing::AssertionFailure() << "no box";
        }
        const double size = box.minPoint.distanceTo(box.maxPoint);
        const ZkGePoint3d far = xform.getCsOrigin();
        const double reach = std::max({std::fabs(far.x), std::fabs(far.y), std::fabs(far.z)});
        const double tol = 1e-9 * size + 1e-14 * reach + 1e-10 + fit;
        size_t drawn = 0;
        for (const ZkGeVector3d& from : views) {
            ZkGeVector3d view = from;
            view.transformBy(xform);
            for (const ZkGiPrimitive& p : drawnPrimitives(
                     db.get(), id, DrawOptions().view(view.normal()).viewKind(kTevViewKindModel))) {
                const bool round = p.kind == ZkGiPrimitiveKind::kCircle ||
                                   p.kind == ZkGiPrimitiveKind::kCircularArc;
                for (const ZkGePoint3d& q : round ? p.worldSamples(64) : p.worldPoints()) {
                    ++drawn;
                    const double out = std::max({box.minPoint.x - q.x, box.minPoint.y - q.y,
                                                 box.minPoint.z - q.z, q.x - box.maxPoint.x,
                                                 q.y - box.maxPoint.y, q.z - box.maxPoint.z});
                    if (out > tol)
                        return ::testing::AssertionFailure()
                               << std::setprecision(17) << "(" << q.x << ", " << q.y << ", " << q.z
                               << ") of " << describePrimitive(p) << " on layer " << p.traits.layer
                               << " drawn " << out << " outside the box (" << box.minPoint.x << ", "
                               << box.minPoint.y << ", " << box.minPoint.z << ").."
                               << "(" << box.maxPoint.x << ", " << box.maxPoint.y << ", "
                               << box.maxPoint.z << ")";
                }
            }
        }
        if (drawn == 0) return ::testing::AssertionFailure() << "nothing drawn";
        return ::testing::AssertionSuccess();
    }
};

const ZkGeVector3d kDown = ZkGeVector3d(-1, -1, -1).normal();

} // namespace

// Runs along (-1,-1,-1), each as a property first drew it: a thin pipe 1e7 out, a wide insulated
// duct, a conduit and a cable tray 10 x 0.5 at y -1e7. Their sections stand square to the run;
// the box was laid out with the section's height along the path's normal (world Z), which does
// not stand square to a slanted run, and left out the section's corners.
TEST_F(RunBoxHolds, ASlantedRunsBoxHoldsWhatItDrawsInTheModel) {
    const struct {
        StraightRun run;
        ZkGeMatrix3d xform;
    } cases[] = {
        {{"TevbDbPipe", false, 0.55767691672437736, 0.1, kDown, 0.1, 0.027883845836218869, 0.0},
         ZkGeMatrix3d::translation(ZkGeVector3d(-1e7, -1e7, -1e7))},
        {{"TevbDbDuct", false, 37.344687879666417, 0.1, kDown, 0.1, 5.6982839613925726,
          1.8672343939833209},
         ZkGeMatrix3d::translation(ZkGeVector3d(-7727021.5, 0, -8322408.4042012691)) *
             ZkGeMatrix3d::rotation(0.5, ZkGeVector3d(0.27593832077625052, -0.80614108357961856,
                                                      -0.52344493167119455))},
        {{"TevbDbConduit", false, 10, 0.5, kDown, 0.25}, ZkGeMatrix3d::translation({0, -1e7, 0})},
        {{"TevbDbCableTray", false, 10, 0.5, kDown, 0.25}, ZkGeMatrix3d::translation({0, -1e7, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.run));
        EXPECT_TRUE(boxHoldsWhatItDraws(c.run, c.xform));
    }
}

// Runs of every family 4 x 2 (round 4 across) and 20 long, insulated 0.5 or 1, with a
// collar 2 long and 8 x 6 at each end from a fitting definition, as the building sample's duct
// has at its start: the box holds the end parts the views draw (the model's facet bodies, the
// 2-line view's solids, bare and insulated), which stand past the run's own section. The box
// held the sweep alone.
TEST_F(RunBoxHolds, ARunsBoxHoldsTheEndPartsOfItsFittingDefinitions) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> collar;
    collar.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d::kOrigin, ZkGePoint3d(2, 0, 0)));
    const ZkDbObjectId flange =
        sampleAddFittingDef(db.get(), "Collar 8x6", std::move(collar), 8, 6);
    ASSERT_FALSE(flange.isNull());
    for (const char* cls : {"TevbDbDuct", "TevbDbPipe", "TevbDbConduit", "TevbDbCableTray"})
        for (const double insulation : {0.5, 1.0}) {
            const bool round =
                std::string(cls) == "TevbDbPipe" || std::string(cls) == "TevbDbConduit";
            const StraightRun r{cls, round, 4, 2, ZkGeVector3d::kXAxis, 20, insulation};
            SCOPED_TRACE(describe(r));
            const ZkDbObjectId id = addRun(r, ZkGeMatrix3d::kIdentity);
            ZkDbExtents box;
            {
                ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
                ASSERT_TRUE(run);
                ASSERT_EQ(run->setStartFittingDefId(flange), Zkad::eOk);
                ASSERT_EQ(run->setEndFittingDefId(flange), Zkad::eOk);
                // Flanged ends, as the building sample's duct has at its start: the
                // definition takes its length there.
                for (const int32_t key : {1, 2})
                    if (auto* c = run->getImpForWrite()->findConnectionComponent(key))
                        ASSERT_EQ(c->setConnectionType(2), Zkad::eOk);
            }
            {
                ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
                ASSERT_EQ(run->getGeomExtents(box), Zkad::eOk);
                TevbImpSegment* imp = run->getImpForWrite();
                // The reference shows what is tested: the end parts reach past the run's section.
                Facetmodeler::Body ends;
                ASSERT_EQ(imp->buildBody(ends, kTevbRunBodyEnds, insulation), Zkad::eOk);
                ZkGePoint3d low, high;
                ASSERT_TRUE(ends.extents(low, high));
                EXPECT_GT(high.y, 2.0 + insulation + 1.0);
                // The solids the 2-line view draws, where the definitions give them.
                TevbAcisBody endSolid, shell;
                if (imp->getEndFittingSolid(&endSolid) != Zkad::eOk) endSolid.deleteBody();
                if (insulation == 0.0 || imp->getInsulationSolid(&shell) != Zkad::eOk)
                    shell.deleteBody();
                for (TevbAcisBody* solid : {&endSolid, &shell}) {
                    if (solid->isNull()) continue;
                    ZkGeBoundBlock3d b;
                    ASSERT_EQ(solid->getBoundingBox(b), Zkad::eOk);
                    b.setToBox(true);
                    EXPECT_TRUE(curvepoints::blockWithin(b, box.minPoint, box.maxPoint, 1e-6));
                }
            }
            EXPECT_TRUE(boxHoldsWhatItDraws(id, ZkGeMatrix3d::kIdentity,
                                            {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1)}));
        }
}

// The building sample's insulated duct, with its flanged start: the box holds what its model
// view draws, the end part among it.
TEST_F(RunBoxHolds, TheBuildingsInsulatedDuctIsBoxedWithItsFlangedEnd) {
    const SampleBuilding building = sampleBuildBuilding(db.get());
    EXPECT_TRUE(boxHoldsWhatItDraws(building.duct, ZkGeMatrix3d::kIdentity,
                                    {ZkGeVector3d::kZAxis, ZkGeVector3d(-1, -1, 1)}));
}

// Justified sections, bare or insulated: the box holds the section where the body lays it, on
// the side of the path the justification puts it, and the insulation round it. The box was laid
// out with the section on the far side of the path; the insulation, justified by its own
// extents, stood off the section by its thickness along both sides at a corner justification.
TEST_F(RunBoxHolds, AJustifiedRunsBoxHoldsWhatItDraws) {
    // Corners, an edge's middle top and side, along the run's x and slanted.
    for (const int code : {1, 2, 6, 9})
        for (const ZkGeVector3d& d : {ZkGeVector3d::kXAxis, kDown})
            for (const bool round : {false, true})
                for (const double insulation : {0.0, 1.0}) {
                    const StraightRun r{"TevbDbDuct", round, 10, 4, d, 20, insulation, 0.0, code};
                    SCOPED_TRACE(describe(r));
                    EXPECT_TRUE(boxHoldsWhatItDraws(r, ZkGeMatrix3d::kIdentity));
                }
}

// A section turned about the path or set off it by a 2D offset: the body justifies the section,
// moves it by the offset and then turns it. The box turned the section before justifying it and
// moved it against the offset (twice the offset away from the body).
TEST_F(RunBoxHolds, ATurnedOrOffsetSectionIsBoxedWhereTheBodyLaysIt) {
    auto run = [](const char* cls, bool round, double w, double h, const ZkGeVector3d& d,
                  double insulation, int code, double turn, const ZkGeVector2d& offset) {
        StraightRun r{cls, round, w, h, d, 20, insulation, 0.0, code};
        r.rotation = turn;
        r.offset = offset;
        return r;
    };
    const struct {
        StraightRun run;
        ZkGeMatrix3d xform;
    } cases[] = {
        // Turned, justified at a corner.
        {run("TevbDbDuct", false, 10, 4, ZkGeVector3d::kXAxis, 0.0, 1, M_PI / 6, {}),
         ZkGeMatrix3d::kIdentity},
        // Offset, centred; a round pipe offset along a slanted run.
        {run("TevbDbDuct", false, 10, 4, ZkGeVector3d::kXAxis, 0.0, 0, 0.0, {3, -2}),
         ZkGeMatrix3d::kIdentity},
        {run("TevbDbPipe", true, 4, 4, kDown, 0.0, 0, 0.0, {-5, 1}), ZkGeMatrix3d::kIdentity},
        // Turned and offset, justified at the other corner, insulated, slanted and far out.
        {run("TevbDbDuct", false, 10, 4, kDown, 1.0, 9, 0.5, {2, 3}),
         ZkGeMatrix3d::translation({-1e7, -1e7, -1e7})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.run));
        EXPECT_TRUE(boxHoldsWhatItDraws(c.run, c.xform));
    }
}

// A run skinned between two different end sections: justified differently, of another size,
// offset or turned at the end. The box took the widest width from the lowest corner of either
// end, which misses an end standing further out than the other, moved the end against its
// offset, and without an end section of its own left the end's turn out.
TEST_F(RunBoxHolds, ASkinBetweenDifferentEndsIsBoxedWithBoth) {
    auto run = [](bool round, double w, double h, int code, bool hasEnd, double ew, double eh,
                  int endCode, const ZkGeVector2d& endOffset, double endTurn) {
        StraightRun r{"TevbDbDuct", round, w, h, ZkGeVector3d::kXAxis, 20, 0.0, 0.0, code};
        r.hasEnd = hasEnd;
        r.endWidth = ew;
        r.endHeight = eh;
        r.endJustification = endCode;
        r.endOffset = endOffset;
        r.endRotation = endTurn;
        return r;
    };
    const StraightRun cases[] = {
        // Justified at opposite corners, each end standing out past the other on one side.
        run(false, 10, 4, 3, true, 4, 8, 7, {}, kTevbSweepUnsetRotation),
        run(true, 4, 4, 1, true, 8, 8, 9, {}, kTevbSweepUnsetRotation),
        // A smaller end set off the path.
        run(false, 10, 4, 0, true, 6, 2, 0, {4, 3}, kTevbSweepUnsetRotation),
        // The section turned upright at the end.
        run(false, 10, 1, 0, false, 0, 0, 0, {}, M_PI / 2),
    };
    for (const StraightRun& r : cases) {
        SCOPED_TRACE(describe(r));
        EXPECT_TRUE(boxHoldsWhatItDraws(r, ZkGeMatrix3d::kIdentity));
    }
}

// A round insulated pipe, turned and set off at the start, tapering to twice its size over 0.1
// (a property of the generated members found it, far down Z and turned over): its skinned body
// draws its end 5.3e-9 outside its exact end section, wherever it stands, within the kernel's
// fit of the sections it skins; the box is the exact sections'.
TEST_F(RunBoxHolds, ASkinnedRunIsDrawnWithinTheKernelsFitOfItsBox) {
    StraightRun r{"TevbDbPipe", true, 1, 1, ZkGeVector3d(1, 1, 0).normal(), 0.1, 0.2};
    r.rotation = -2.9661426237460962;
    r.offset = ZkGeVector2d(-0.50875924155116081, -1);
    r.hasEnd = true;
    r.endWidth = r.endHeight = 2;
    const std::vector<ZkGeVector3d> views = {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1)};
    for (const double z : {0.0, -130089.12280201912}) {
        const ZkGeMatrix3d xform = ZkGeMatrix3d::translation({0.5, 0.5, z}) *
                                   ZkGeMatrix3d::rotation(-M_PI, ZkGeVector3d::kYAxis);
        SCOPED_TRACE(describeMatrix(xform));
        const ZkDbObjectId id = addRun(r, xform);
        // The body does stand out of its exact sections.
        ASSERT_FALSE(boxHoldsWhatItDraws(id, xform, views, 0.0));
        EXPECT_TRUE(boxHoldsWhatItDraws(id, xform, views, kSkinFit));
    }
}

// A duct lined deeper than half its narrower side has nothing left inside the lining: it draws
// none. Its lining's corners crossed over and the lining stood 8.69 outside each side (a property
// of the generated members found it 3.2e6 out, seen from plan in the model).
TEST_F(RunBoxHolds, ALiningPastTheSectionsMiddleDrawsNothingOutsideIt) {
    const StraightRun r{"TevbDbDuct",         false, 2.5, 139.72245531313999,
                        ZkGeVector3d::kXAxis, 0.1,   0.0, 11.191767238876764};
    const ZkGeMatrix3d far =
        ZkGeMatrix3d::translation({3200335.5026245117, 0, -8346302.2485375404});
    for (const ZkGeMatrix3d& xform : {ZkGeMatrix3d::kIdentity, far}) {
        SCOPED_TRACE(describeMatrix(xform));
        EXPECT_TRUE(boxHoldsWhatItDraws(r, xform, {ZkGeVector3d::kZAxis}));
    }
}

namespace {

// The turns a generated section is given: quarter turns, a sixth, or any.
rc::Gen<double> sectionTurn() {
    const double q = M_PI / 2;
    return roundOr({0.0, q, -q, 2 * q, M_PI / 6}, between(-M_PI, M_PI));
}

// A section's 2D offset: none, or up to reach either way.
rc::Gen<ZkGeVector2d> sectionOffset(double reach) {
    auto v = roundOr({0.0, 0.5 * reach, -reach}, between(-reach, reach));
    return rc::gen::oneOf(
        rc::gen::just(ZkGeVector2d()),
        rc::gen::apply([](double x, double y) { return ZkGeVector2d(x, y); }, v, v));
}

// The widest of the run's sections.
double acrossOf(const StraightRun& r) {
    return std::max({r.width, r.height, r.hasEnd ? r.endWidth : 0.0, r.hasEnd ? r.endHeight : 0.0});
}

// A generated run's class and section, round or rectangular, justified at any of its points,
// turned about the path and offset, perhaps tapering to an end section of its own (another size,
// justification or offset).
void drawSections(StraightRun& r) {
    r.cls = *rc::gen::element<std::string>("TevbDbDuct", "TevbDbPipe", "TevbDbConduit",
                                           "TevbDbCableTray");
    r.round = *rc::gen::arbitrary<bool>();
    r.width = *roundOr({0.1, 1.0, 10.0, 150.0}, between(0.1, 1000.0, true));
    r.height = r.round ? r.width : *roundOr({0.1, 0.5, 4.0, 100.0}, between(0.1, 1000.0, true));
    r.justification = *rc::gen::inRange(0, 10);
    r.rotation = *sectionTurn();
    r.offset = *sectionOffset(std::max(r.width, r.height));
    r.hasEnd = *rc::gen::arbitrary<bool>();
    if (r.hasEnd) {
        r.endWidth = r.width * *roundOr({0.5, 1.0, 2.0}, between(0.25, 4.0, true));
        r.endHeight =
            r.round ? r.endWidth : r.height * *roundOr({0.5, 1.0, 2.0}, between(0.25, 4.0, true));
        r.endJustification = *rc::gen::inRange(0, 10);
        r.endOffset = *sectionOffset(std::max(r.endWidth, r.endHeight));
    }
}

// The run bare or insulated and lined, and where it is drawn: turned about any axis and moved
// out to 1e7, seen from plan or obliquely (one draw a case, to keep the properties quick).
struct Placed {
    ZkGeMatrix3d m;
    ZkGeVector3d view;
};
Placed drawThicknessesAndPlace(StraightRun& r) {
    const double across = acrossOf(r);
    r.insulation = *roundOr({0.0, 0.05 * across, 0.1 * across}, between(0.0, 0.2 * across));
    // A lining stays well inside the narrower side of either section (one past its half would
    // turn the lined section inside out).
    const double narrow = std::min(
        {r.width, r.height, r.hasEnd ? r.endWidth : r.width, r.hasEnd ? r.endHeight : r.height});
    r.lining = *roundOr({0.0, 0.05 * narrow}, between(0.0, 0.1 * narrow));
    const ZkGeMatrix3d far =
        *rc::gen::element(ZkGeMatrix3d::kIdentity, ZkGeMatrix3d::translation({0, -1e7, 0}),
                          ZkGeMatrix3d::translation({-1e7, -1e7, -1e7}));
    const ZkGeMatrix3d m = far * *rigidMotionsOutToAMillion();
    RC_LOG() << describe(r) << ", placed by " << describeMatrix(m) << "\n";
    return {m, *rc::gen::element(ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1))};
}

} // namespace

// Any straight run: each class, round or rectangular, along any direction (the axes, round
// slants or any), bare or insulated and lined, its section justified at any of its points,
// turned about the path and offset, perhaps tapering to an end section of its own (another
// size, justification, offset or turn), turned about any axis and moved out to 1e7: its box
// holds what it draws in the model.
RC_GTEST_FIXTURE_PROP(RunBoxHolds, AnyStraightRunsBoxHoldsWhatItDrawsWhereverItStands, ()) {
    StraightRun r;
    drawSections(r);
    r.direction = *anyAxis();
    if (*rc::gen::arbitrary<bool>()) r.direction = -r.direction;
    r.length = *roundOr({0.1, 0.25, 10.0, 1e4}, between(0.1, 1e4, true));
    if (*rc::gen::arbitrary<bool>()) r.endRotation = *sectionTurn();
    const Placed at = drawThicknessesAndPlace(r);
    const ::testing::AssertionResult held = boxHoldsWhatItDraws(r, at.m, {at.view});
    if (!held) RC_FAIL(held.message());
}

// Two cable trays meeting end to end at an angle, each mitred on the plane that halves it: the
// outer side of the first reaches past the end of its path to the plane. Its box ended where
// its path does, square across, and left the mitred corner out.
TEST_F(RunBoxHolds, ATraysMitredEndIsBoxedWhereTheCutLeavesIt) {
    auto tray = [this](const ZkGePoint3d& at, double rotation) {
        auto* run = new TevbDbCableTray;
        EXPECT_EQ(run->setDatabaseDefaults(db.get()), Zkad::eOk);
        tevSetDefaultsIfWritable(run, db.get());
        TevbImpSegment* imp = run->getImpForWrite();
        imp->setLocation(at);
        imp->setRotation(rotation);
        auto profile = std::make_unique<TevProfile>();
        EXPECT_EQ(profile->makeRectangle(6, 2), Zkad::eOk);
        EXPECT_EQ(imp->setStartProfile(std::move(profile)), Zkad::eOk);
        EXPECT_EQ(imp->setLineLength(10), Zkad::eOk);
        run->syncConnectionComponents(styleId, 0);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
        run->close();
        return id;
    };
    for (const double turn : {-M_PI / 4, M_PI / 3}) {
        SCOPED_TRACE(turn);
        const ZkDbObjectId first = tray(ZkGePoint3d::kOrigin, 0.0);
        const ZkDbObjectId second = tray(ZkGePoint3d(10, 0, 0), turn);
        ASSERT_TRUE(joined(first, second));
        {
            // A write close of the first tray mitres its end.
            ZkDbObjectPointer<TevbDbCableTray> run(first, ZkDb::kForWrite);
        }
        {
            ZkDbObjectPointer<TevbDbCableTray> run(first, ZkDb::kForRead);
            ASSERT_TRUE(run->getImpForRead()->getCurveSweep()->isEndCut());
        }
        // The mitre's outer corner stands past the path's end (x 10).
        double farthest = 0.0;
        for (const ZkGiPrimitive& p :
             drawnPrimitives(db.get(), first,
                             DrawOptions().view(ZkGeVector3d::kZAxis).viewKind(kTevViewKindModel)))
            for (const ZkGePoint3d& q : p.worldPoints())
                farthest = std::max(farthest, q.x);
        EXPECT_GT(farthest, 10.5);
        EXPECT_TRUE(boxHoldsWhatItDraws(first, ZkGeMatrix3d::kIdentity,
                                        {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1)}));
        erase(first);
        erase(second);
    }
}

// Runs along arcs turning left and right: a section justified at a corner or the middle of a
// side, set off the arc by an offset, turned about it, tapering to an end section of another
// size and justification, insulated, near the origin and far out and turned. The box was laid
// out as if the section stood centred on the arc, its width either side of it: it left out a
// section standing on one side, an offset, a turn and the end section.
TEST_F(RunBoxHolds, AnArcRunsBoxHoldsWhatItDraws) {
    auto with = [](StraightRun r, double turn, const ZkGeVector2d& offset) {
        r.rotation = turn;
        r.offset = offset;
        return r;
    };
    auto toEnd = [](StraightRun r, double w, double h, int code, double endTurn) {
        r.hasEnd = true;
        r.endWidth = w;
        r.endHeight = h;
        r.endJustification = code;
        r.endRotation = endTurn;
        return r;
    };
    const ZkGeMatrix3d far = ZkGeMatrix3d::translation({-3e6, 7e6, 2e6}) *
                             ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(0.3, -0.8, 0.52).normal());
    const struct {
        StraightRun run;
        ZkGeMatrix3d xform;
    } cases[] = {
        // Justified at a corner, at the middle of the inner and outer sides, either turn.
        {arcRun("TevbDbDuct", false, 40, 10, 100, M_PI / 2, false, 0, 0, 1),
         ZkGeMatrix3d::kIdentity},
        {arcRun("TevbDbDuct", false, 40, 10, 100, M_PI / 2, true, 0, 0, 9),
         ZkGeMatrix3d::kIdentity},
        {arcRun("TevbDbCableTray", false, 40, 10, 100, M_PI / 3, false, 0, 0, 4),
         ZkGeMatrix3d::kIdentity},
        {arcRun("TevbDbConduit", true, 20, 20, 100, M_PI / 3, true, 0, 0, 6),
         ZkGeMatrix3d::kIdentity},
        // Offset from the arc; turned about it.
        {with(arcRun("TevbDbDuct", false, 40, 10, 100, M_PI / 2, false), 0.0, {15, -6}),
         ZkGeMatrix3d::kIdentity},
        {with(arcRun("TevbDbPipe", true, 20, 20, 100, M_PI / 2, true), 0.0, {-12, 9}),
         ZkGeMatrix3d::kIdentity},
        {with(arcRun("TevbDbDuct", false, 40, 4, 100, M_PI / 2, true, 0, 0, 3), M_PI / 6, {}),
         ZkGeMatrix3d::kIdentity},
        // Tapering to an end section of another size and justification, or turned at the end.
        {toEnd(arcRun("TevbDbDuct", false, 40, 10, 100, M_PI / 2, false, 0, 0, 3), 20, 30, 7,
               kTevbSweepUnsetRotation),
         ZkGeMatrix3d::kIdentity},
        {toEnd(arcRun("TevbDbDuct", false, 40, 2, 100, M_PI / 2, true), 40, 2, 0, M_PI / 2),
         ZkGeMatrix3d::kIdentity},
        // Insulated, justified, turned and offset, far out and turned about a slanted axis.
        {with(arcRun("TevbDbDuct", false, 40, 10, 100, 2.5, true, 3, 0, 7), 0.4, {5, 2}), far},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.run));
        EXPECT_TRUE(boxHoldsWhatItDraws(c.run, c.xform));
    }
}

// A cable tray along an arc, tapering to an end section justified at a corner and turned at
// the end: its body is blended round the arc from the start section to the end one (the skin
// through sections along the arc stepped to the end section at the last, and the kernel's loft
// read a surface it had not made).
TEST_F(RunBoxHolds, AnArcTrayTurnedToAnEndJustifiedElsewhereDrawsWithoutCrashing) {
    StraightRun r = arcRun("TevbDbCableTray", false, 1, 24.241376302769879, 10000, M_PI / 6, false);
    r.hasEnd = true;
    r.endWidth = 0.93897083371572143;
    r.endHeight = 48.482752605539758;
    r.endJustification = 1;
    r.endRotation = -0.55551782626726043;
    EXPECT_TRUE(boxHoldsWhatItDraws(r, ZkGeMatrix3d::kIdentity, {ZkGeVector3d::kZAxis}));
}

// A round insulated tray along an arc, off its centre, tapering to a smaller end turned
// otherwise than the start: the twist sent the round section to the kernel's skin through
// sections, whose offset of the round section crashed (a null read). A circle turned about its
// own centre is the same circle: the body is the tapered revolution.
TEST_F(RunBoxHolds, ARoundArcTrayTurnedToASmallerEndDrawsWithoutCrashing) {
    StraightRun r = arcRun("TevbDbCableTray", true, 0.1, 0.1, 10000, M_PI / 6, false, 0.005);
    r.rotation = M_PI;
    r.offset = ZkGeVector2d(-0.1, -0.021015426702797407);
    r.hasEnd = true;
    r.endWidth = 0.05;
    r.endHeight = 0.05;
    r.endRotation = M_PI / 2;
    EXPECT_TRUE(boxHoldsWhatItDraws(r, ZkGeMatrix3d::kIdentity, {ZkGeVector3d::kZAxis}));
}

// Any run along an arc: each class, round or rectangular, an arc of any radius beyond the
// section turning either way through any angle up to a whole turn, bare, insulated or lined, its
// section justified at any of its points, turned and offset, perhaps tapering to an end section
// of its own (another size, justification or offset), turned about any axis and moved out to
// 1e7: its box holds what it draws.
RC_GTEST_FIXTURE_PROP(RunBoxHolds, AnyArcRunsBoxHoldsWhatItDrawsWhereverItStands, ()) {
    StraightRun r;
    drawSections(r);
    // The end, round or rectangular, may be turned otherwise than the start.
    if (*rc::gen::arbitrary<bool>()) r.endRotation = *sectionTurn();
    const double across = acrossOf(r);
    const double q = M_PI / 2;
    // The arc keeps the sections on its own side of its centre.
    r.radius = *roundOr({4 * across, 1e4}, between(4 * across, std::max(1e4, 8 * across), true));
    r.angle = *roundOr({q, M_PI / 6, 2 * q, 3 * q}, between(0.01, 2 * M_PI - 0.01));
    r.turnsRight = *rc::gen::arbitrary<bool>();
    const Placed at = drawThicknessesAndPlace(r);
    const ::testing::AssertionResult held = boxHoldsWhatItDraws(r, at.m, {at.view});
    if (!held) RC_FAIL(held.message());
}

} // namespace run_runboxholds_test
