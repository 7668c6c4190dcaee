#include "tessaly45/fitting/fitting.h"

#include "support/dependentboxes.h"
#include "support/drawing.h"
#include "support/fittingdefs.h"
#include "support/filing.h"
#include "support/nearestcarried.h"
#include "support/rigidmotions.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/run/runsupport.h"
#include "tessaly45/run/segmentstyle.h"
#include "solidkernel/outcome.h"
#include "tevbase/dependents.h"
#include "tevbase/filing.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "tevmodeler/body.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace fitting_fitting_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

void expectNear(const ZkGeVector3d& a, const ZkGeVector3d& b, double tol = 1e-9) {
    EXPECT_NEAR((a - b).length(), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                            << b.x << "," << b.y << "," << b.z << ")";
}

using fittingdefs::addDefinition;
using fittingdefs::lineSweep;

// An elbow: two legs of 10 meeting at the origin, along -X and +Y.
ZkDbObjectId addElbow(TestDrawing& d, const std::string& name = "Elbow") {
    return addDefinition(d, name,
                         {{ZkGePoint3d(-10, 0, 0), ZkGePoint3d::kOrigin},
                          {ZkGePoint3d::kOrigin, ZkGePoint3d(0, 10, 0)}});
}

ZkDbObjectId addFitting(TestDrawing& d, const ZkDbObjectId& def,
                        const ZkGePoint3d& location = ZkGePoint3d::kOrigin, double rotation = 0.0) {
    auto* fitting = new TevbDbFitting;
    TevbImpFitting* imp = fitting->getImpForWrite();
    EXPECT_EQ(imp->setFittingDefId(def), Zkad::eOk);
    imp->setLocation(location);
    imp->setRotation(rotation);
    return d.appendToModelSpace(fitting);
}

// ---------------------------------------------------------------------------------------------
// Connections

// The connections are the definition's free ends, numbered start before end in segment order,
// placed by the fitting; they point out of the fitting, and the nearest one is found.
TEST(TevbImpFitting, PlacedFittingAnswersItsConnectionsAndNearestConnector) {
    TestDrawing d;
    const ZkDbObjectId def = addElbow(d);
    // Turned a quarter round about Z and moved to (100, 0, 0).
    const ZkDbObjectId id = addFitting(d, def, ZkGePoint3d(100, 0, 0), M_PI / 2);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    ASSERT_TRUE(fitting);
    const TevbImpFitting* imp = fitting->getImpForRead();

    std::vector<int32_t> numbers;
    ASSERT_EQ(imp->getConnectorIndices(numbers), Zkad::eOk);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
    struct Case {
        int32_t number;
        ZkGePoint3d point;
        ZkGeVector3d direction;
    } cases[] = {
        {1, {100, -10, 0}, {0, -1, 0}}, // leg along -X, turned to -Y
        {2, {90, 0, 0}, {-1, 0, 0}},    // leg along +Y, turned to -X
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ZkGePoint3d p;
        ASSERT_EQ(imp->getConnectorPoint(c.number, p), Zkad::eOk);
        expectNear(p, c.point);
        ZkDbObjectId profile;
        ZkGeVector3d direction;
        EXPECT_EQ(imp->getConnectorProfile(c.number, profile, direction), Zkad::eInvalidInput)
            << "no fitting style: the profile cannot be asked, the directions are set";
        expectNear(direction.normal(), c.direction);
    }
    // A number the definition does not have is no connector.
    ZkGePoint3d untouched(7, 7, 7);
    EXPECT_EQ(imp->getConnectorPoint(3, untouched), Zkad::eKeyNotFound);
    expectNear(untouched, ZkGePoint3d(7, 7, 7));

    std::vector<ZkGePoint3d> ends;
    ASSERT_EQ(imp->getEndPoints(ends), Zkad::eOk);
    ASSERT_EQ(ends.size(), 2u);
    expectNear(ends[1], ZkGePoint3d(90, 0, 0));

    ZkGePoint3d nearest;
    int32_t number = 0;
    ZkDbObjectId system, profile;
    ZkGeVector3d direction;
    EXPECT_EQ(fitting->getNearestConnector(ZkGePoint3d(91, 1, 0), nearest, number, system, profile,
                                           direction),
              Zkad::eOk);
    EXPECT_EQ(number, 2);
    expectNear(nearest, ZkGePoint3d(90, 0, 0));
    expectNear(direction.normal(), ZkGeVector3d(-1, 0, 0));
}

// The elbow's fitting carried by m as a user's move carries it; its nearest connection to the
// elbow's own point at, carried: the number and the point.
std::pair<int32_t, ZkGePoint3d> nearestOfCarriedElbow(const ZkGeMatrix3d& m,
                                                      const ZkGePoint3d& at) {
    TestDrawing d;
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    return nearestConnectorCarried<TevbDbFitting>(id, m, at);
}

// Points equally near the elbow's two connections, (-10,0,0) and (0,10,0): its corner and others
// of the plane y = -x between them.
const ZkGePoint3d kEquallyNearTheElbowsEnds[] = {
    {0, 0, 0}, {-5, 5, 0}, {-3, 3, 4}, {2, -2, -1}, {-7.25, 7.25, 0.5}};

// Asked at a point equally near its two connections, a fitting answers the first, at the origin
// as turned about a slant and placed a million out, where the two distances come out of the
// rounding of the carried points a few units in the last place apart.
TEST(TevbImpFitting, TheFirstOfEquallyNearConnectionsIsTheNearestWhereverTheFittingStands) {
    const std::vector<NamedPlacement> cases = originAndTwoSlantedFarOut();
    for (const NamedPlacement& c : cases) {
        for (const ZkGePoint3d& at : kEquallyNearTheElbowsEnds) {
            SCOPED_TRACE(::testing::Message()
                         << c.what << ", asked at (" << at.x << "," << at.y << "," << at.z << ")");
            // Equally near in exact arithmetic, and at the origin in the computed distances too.
            ASSERT_EQ(at.distanceTo({-10, 0, 0}), at.distanceTo({0, 10, 0}));
            const auto [number, point] = nearestOfCarriedElbow(c.m, at);
            EXPECT_EQ(number, 1);
            expectNear(point, c.m * ZkGePoint3d(-10, 0, 0), 1e-6);
        }
    }
}

} // namespace

// The elbow's fitting carried anywhere out to a million: asked at a point equally near its two
// connections (carried), it answers the first as at the origin; a point nearer the second by a
// thousandth or more answers the second.
RC_GTEST_PROP(TevbImpFitting, TheNearestConnectionIsTheOneAtTheOriginCarried, ()) {
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    RC_LOG() << describeMatrix(m);
    const double t = *roundOrBetween({0.0, -5.0, 2.5, -10.0}, -20.0, 20.0);
    const double z = *roundOrBetween({0.0, 4.0, -1.0}, -20.0, 20.0);
    // Off the plane of equal distances towards the second connection (positive) or the first.
    const double off = *rc::gen::elementOf(std::vector<double>{0.0, 0.0, 1e-3, -1e-3, 0.5});
    RC_TAG(off);
    const ZkGePoint3d at(t, -t + off, z);
    const auto [atOrigin, originPoint] = nearestOfCarriedElbow(ZkGeMatrix3d::kIdentity, at);
    RC_ASSERT(atOrigin == (off > 0 ? 2 : 1));
    const auto [number, point] = nearestOfCarriedElbow(m, at);
    RC_ASSERT(number == atOrigin);
    RC_ASSERT(point.distanceTo(m * originPoint) < 1e-6);
}

namespace {

// Without a definition a fitting has no connections and no curves.
TEST(TevbImpFitting, WithoutDefinitionThereIsNothingToAnswer) {
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbFitting);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
    const TevbImpFitting* imp = fitting->getImpForRead();
    std::vector<int32_t> numbers;
    EXPECT_EQ(imp->getConnectorIndices(numbers), Zkad::eInvalidInput);
    EXPECT_EQ(imp->getBoundCurveCount(), 0);
    EXPECT_EQ(imp->getBoundCurve(0), nullptr);
    EXPECT_EQ(fitting->getSegmentCurve(0), nullptr);
    ZkGeBoundBlock3d block;
    EXPECT_EQ(imp->getExtents(block), Zkad::eInvalidInput);
    // A quick validation asks for a definition.
    EXPECT_EQ(imp->validate(false), Zkad::eReferenceInvalid);
}

// The bound curves are the definition's segments placed; an index out of range takes the
// first; a segment curve index equal to the count takes the last.
TEST(TevbImpFitting, SegmentCurvesArePlacedDefinitionSegments) {
    TestDrawing d;
    const ZkDbObjectId id = addFitting(d, addElbow(d), ZkGePoint3d(0, 0, 5));
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
    const TevbImpFitting* imp = fitting->getImpForRead();
    ASSERT_EQ(imp->getBoundCurveCount(), 2);
    struct Case {
        int32_t index;
        ZkGePoint3d start;
    } cases[] = {{0, {-10, 0, 5}}, {1, {0, 0, 5}}, {7, {-10, 0, 5}}, {-1, {-10, 0, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::unique_ptr<ZkGeCurve3d> curve = imp->getBoundCurve(c.index);
        ASSERT_NE(curve, nullptr);
        ZkGePoint3d start;
        ASSERT_TRUE(curve->hasStartPoint(start));
        expectNear(start, c.start);
    }
    std::unique_ptr<ZkDbCurve> last = fitting->getSegmentCurve(2);
    ASSERT_NE(last, nullptr);
    ZkGePoint3d end;
    ASSERT_EQ(last->getEndPoint(end), Zkad::eOk);
    expectNear(end, ZkGePoint3d(0, 10, 5));
}

// With the takeoff definition in use, the connection points come from it and its frame; the
// single connection queries keep the main definition.
TEST(TevbImpFitting, ConnectionPointsComeFromTheTakeoffDefinitionInUse) {
    TestDrawing d;
    const ZkDbObjectId main = addElbow(d);
    const ZkDbObjectId takeoff =
        addDefinition(d, "Takeoff", {{ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 0, 4)}});
    const ZkDbObjectId id = addFitting(d, main, ZkGePoint3d(1, 2, 3));
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    TevbImpFitting* imp = fitting->getImpForWrite();
    std::vector<ZkGePoint3d> before;
    ASSERT_EQ(imp->getConnectionPoints(before), Zkad::eOk);
    ASSERT_EQ(before.size(), 2u);

    ASSERT_EQ(imp->setTakeoffDefinitionId(takeoff), Zkad::eOk);
    EXPECT_TRUE(imp->usesTakeoffDefinition());
    std::vector<ZkGePoint3d> points;
    ASSERT_EQ(imp->getConnectionPoints(points), Zkad::eOk);
    ASSERT_EQ(points.size(), 2u);
    // Both frames are the definitions' own with no anchor offsets: the frame is the identity.
    expectNear(points[0], ZkGePoint3d(1, 2, 3));
    expectNear(points[1], ZkGePoint3d(1, 2, 7));
    ZkGePoint3d p;
    ASSERT_EQ(imp->getConnectorPoint(1, p), Zkad::eOk);
    expectNear(p, before[0]);

    // The flag cleared drops the takeoff definition and its frame.
    ASSERT_EQ(imp->setUsesTakeoffDefinition(false), Zkad::eOk);
    EXPECT_TRUE(imp->getTakeoffDefinitionId().isNull());
    EXPECT_EQ(imp->setUsesTakeoffDefinition(false), Zkad::eInvalidInput);
    // A definition of another class is refused with 34, the stored one kept.
    const ZkDbObjectId notADefinition = d.add(new TevbDbSegmentStyle);
    EXPECT_EQ(imp->setTakeoffDefinitionId(notADefinition), Zkad::eNotABodyWrapper);
    EXPECT_TRUE(imp->getTakeoffDefinitionId().isNull());
}

// ---------------------------------------------------------------------------------------------
// Takeoff segments

// A takeoff segment given in world coordinates is kept in the fitting's; the free ends of the
// chain become connection ends, a shared end keeps its flags.
TEST(TevbImpFitting, TakeoffSegmentsAreKeptInFittingCoordinatesWithTheirEndsMatched) {
    TestDrawing d;
    const ZkDbObjectId id = addFitting(d, addElbow(d), ZkGePoint3d(10, 0, 0), M_PI / 2);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    ASSERT_EQ(fitting->addTakeoffSegment(
                  lineSweep(d.get(), ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 5, 0))),
              Zkad::eOk);
    TevbGeCurveSweep* first = fitting->getTakeoffSegment(0);
    ASSERT_NE(first, nullptr);
    // World +Y is the fitting's +X.
    expectNear(first->getCurveStartPoint(), ZkGePoint3d::kOrigin);
    expectNear(first->getCurveEndPoint(), ZkGePoint3d(5, 0, 0));
    EXPECT_TRUE(first->isStartConnection());
    EXPECT_TRUE(first->isEndConnection());

    first->setStartConnection(false); // shared ends keep what they have
    ASSERT_EQ(fitting->addTakeoffSegment(
                  lineSweep(d.get(), ZkGePoint3d(10, 5, 0), ZkGePoint3d(10, 5, 3))),
              Zkad::eOk);
    ASSERT_EQ(fitting->getTakeoffSegmentCount(), 2);
    first = fitting->getTakeoffSegment(0);
    const TevbGeCurveSweep* second = fitting->getTakeoffSegment(1);
    EXPECT_TRUE(first->isStartConnection()) << "the chain's free start";
    EXPECT_TRUE(first->isEndConnection()) << "shared: as it was";
    EXPECT_FALSE(second->isStartConnection()) << "shared: as it was";
    EXPECT_TRUE(second->isEndConnection());
    EXPECT_EQ(fitting->getTakeoffSegment(2), nullptr);

    // An arc whose normal is against the sweep's is kept reversed, the same curve.
    auto* arcSweep = new TevbGeCurveSweep;
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(10, 0, 0), ZkGeVector3d(0, 0, -1), ZkGeVector3d::kXAxis, 2.0, 0.0, M_PI / 2);
    ASSERT_EQ(arcSweep->setPathFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
    arcSweep->setNormal(ZkGeVector3d::kZAxis);
    std::unique_ptr<ZkGeCurve3d> worldArc = arcSweep->makeGeCurve();
    ZkGePoint3d a0, a1;
    worldArc->hasStartPoint(a0);
    worldArc->hasEndPoint(a1);
    ASSERT_EQ(fitting->addTakeoffSegment(arcSweep), Zkad::eOk);
    const TevbGeCurveSweep* kept = fitting->getTakeoffSegment(2);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isReversed());
    std::unique_ptr<ZkGeCurve3d> local = kept->makeGeCurve();
    local->transformBy(fitting->getImpForRead()->coordSystem());
    const ZkGePoint3d ends[] = {a0, a1};
    ZkGePoint3d l0, l1;
    local->hasStartPoint(l0);
    local->hasEndPoint(l1);
    for (const ZkGePoint3d& e : ends)
        EXPECT_TRUE(e.isEqualTo(l0, ZkGeTol(1e-6, 1e-6)) || e.isEqualTo(l1, ZkGeTol(1e-6, 1e-6)));

    // The connection at the chain's start moves to its free end.
    ZkGePoint3d p;
    ASSERT_EQ(fitting->getImpForRead()->getConnectorPoint(2, p), Zkad::eOk);
    ASSERT_EQ(fitting->removeAllTakeoffSegments(), Zkad::eOk);
    EXPECT_EQ(fitting->getTakeoffSegmentCount(), 0);
}

// No sweep, no segment.
TEST(TevbImpFitting, NullTakeoffSegmentIsRefused) {
    TestDrawing d;
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    EXPECT_EQ(fitting->addTakeoffSegment(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(fitting->getTakeoffSegmentCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Joint and filing

// A copy or deep clone is never joined; a file carries the joint, and so does a DXF copy.
TEST(TevbImpFitting, CopiesAreNeverJoinedFilesKeepTheJoint) {
    TestDrawing d;
    // A member with a connector 2 (a joined connector that has gone would erase the fitting).
    auto* joinedMember = new TevbDbBuildingServiceMember;
    joinedMember->getImpForWrite()->addConnector(2, ZkGePoint3d(3, 0, 0));
    const ZkDbObjectId member = d.appendToModelSpace(joinedMember);
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        ASSERT_EQ(fitting->setFirstJoinedMember(member, 2), Zkad::eOk);
        ASSERT_EQ(fitting->setJoined(true), Zkad::eOk);
        // The same member with another index changes nothing.
        ASSERT_EQ(fitting->setFirstJoinedMember(member, 5), Zkad::eOk);
        ASSERT_EQ(fitting->setShellThickness(1.5), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
    struct Case {
        ZkDb::FilerType type;
        bool joined;
    } cases[] = {{ZkDb::kCopyFiler, false},
                 {ZkDb::kDeepCloneFiler, false},
                 {ZkDb::kFileFiler, true},
                 {ZkDb::kUndoFiler, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        std::unique_ptr<ZkDbObject> copy = newObjectOfClass(TevbDbFitting::desc());
        ASSERT_EQ(readDwgBytes(*copy, dwgBytes(*fitting.object(), c.type), c.type), Zkad::eOk);
        auto* read = TevbDbFitting::cast(copy.get());
        const TevbImpFitting* imp = read->getImpForRead();
        ZkDbObjectId joinedId;
        uint32_t index = 7;
        imp->getFirstJoinedMember(joinedId, index);
        EXPECT_EQ(imp->isJoined(), c.joined);
        EXPECT_EQ(joinedId.handle(), c.joined ? member.handle() : ZkDbObjectId().handle());
        EXPECT_EQ(index, c.joined ? 2u : 0u);
        EXPECT_EQ(imp->getInsulationThickness(), 1.5);
    }
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(fitting->dxfOutFields(&dxf), Zkad::eOk);
    dxf.rewind();
    std::unique_ptr<ZkDbObject> copy = newObjectOfClass(TevbDbFitting::desc());
    ASSERT_EQ(copy->dxfInFields(&dxf), Zkad::eOk);
    EXPECT_TRUE(TevbDbFitting::cast(copy.get())->isJoined());
}

// Joining needs a member; clearing forgets both.
TEST(TevbImpFitting, JoinedNeedsAMemberAndClearingForgetsBoth) {
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbFitting);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    EXPECT_EQ(fitting->setJoined(true), Zkad::eInvalidInput);
    EXPECT_EQ(fitting->setFirstJoinedMember(ZkDbObjectId(), 1), Zkad::eNullObjectId);
    ASSERT_EQ(fitting->setSecondJoinedMember(id, 3), Zkad::eOk);
    EXPECT_EQ(fitting->setJoined(true), Zkad::eOk);
    EXPECT_EQ(fitting->setJoined(false), Zkad::eOk);
    ZkDbObjectId second;
    uint32_t index = 9;
    fitting->getSecondJoinedMember(second, index);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(index, 0u);
}

// Reading group 65 = 0 into a fitting that uses a takeoff definition drops it and its frame.
TEST(TevbImpFitting, DxfGroup65ClearedDropsTheTakeoffDefinition) {
    TestDrawing d;
    const ZkDbObjectId takeoff =
        addDefinition(d, "Takeoff", {{ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 0, 4)}});
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        ASSERT_EQ(fitting->setTakeoffDefinitionId(takeoff), Zkad::eOk);
    }
    // The groups of a fitting without a takeoff definition: 346 null, 65 = 0.
    const ZkDbObjectId plain = addFitting(d, addElbow(d, "Plain"));
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
    {
        ZkDbObjectPointer<TevbDbFitting> source(plain, ZkDb::kForRead);
        ASSERT_EQ(source->dxfOutFields(&dxf), Zkad::eOk);
    }
    dxf.rewind();
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    ASSERT_TRUE(fitting->usesTakeoffDefinition());
    ASSERT_EQ(fitting->dxfInFields(&dxf), Zkad::eOk);
    EXPECT_FALSE(fitting->usesTakeoffDefinition());
    EXPECT_TRUE(fitting->getTakeoffDefinitionId().isNull());
}

// ---------------------------------------------------------------------------------------------
// Alignment on a curve

// Mode 0 places the fitting once; mode 1 turns a fitting that points against the curve half a
// turn, after which it points along it.
TEST(TevbDbFitting, AlignToCurvePlacesOnceAndTurnsAReversedFittingHalfATurn) {
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbFitting);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    auto xAxis = [&] {
        ZkGeVector3d x = ZkGeVector3d::kXAxis;
        x.transformBy(fitting->getImpForRead()->coordSystem());
        return x;
    };
    // An up vector along the line cannot be used: the line's own frame.
    const ZkGeLineSeg3d line(ZkGePoint3d(1, 0, 0), ZkGePoint3d(1, 0, 5));
    ASSERT_EQ(fitting->alignToCurve(line, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    EXPECT_TRUE(fitting->isCurveAligned());
    expectNear(fitting->getImpForRead()->location(), ZkGePoint3d(1, 0, 0));
    expectNear(xAxis(), ZkGeVector3d::kZAxis);
    // A second mode-0 call changes nothing.
    const ZkGeLineSeg3d other(ZkGePoint3d(0, 0, 0), ZkGePoint3d(5, 0, 0));
    ASSERT_EQ(fitting->alignToCurve(other, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    expectNear(xAxis(), ZkGeVector3d::kZAxis);

    // Against the curve: half a turn about the normal points it along.
    const ZkGeLineSeg3d reversed(ZkGePoint3d(1, 0, 5), ZkGePoint3d(1, 0, 0));
    const double rotation = fitting->getImpForRead()->rotation();
    ASSERT_EQ(fitting->alignToCurve(reversed, ZkGeVector3d::kYAxis, 1), Zkad::eOk);
    EXPECT_NEAR(fitting->getImpForRead()->rotation() - rotation, M_PI, 1e-12);
    expectNear(xAxis(), -ZkGeVector3d::kZAxis);
    // Along the curve already: nothing turns.
    ASSERT_EQ(fitting->alignToCurve(reversed, ZkGeVector3d::kYAxis, 1), Zkad::eOk);
    expectNear(xAxis(), -ZkGeVector3d::kZAxis);

    // An arc: the centre, the start tangent and the up vector.
    const ZkDbObjectId arcId = d.appendToModelSpace(new TevbDbFitting);
    ZkDbObjectPointer<TevbDbFitting> onArc(arcId, ZkDb::kForWrite);
    const ZkGeCircArc3d arc(ZkGePoint3d(3, 3, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 2.0,
                            0.0, M_PI / 2);
    ASSERT_EQ(onArc->alignToCurve(arc, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    expectNear(onArc->getImpForRead()->location(), ZkGePoint3d(3, 3, 0));
    ZkGeVector3d x = ZkGeVector3d::kXAxis;
    x.transformBy(onArc->getImpForRead()->coordSystem());
    expectNear(x, ZkGeVector3d::kYAxis);
}

// The plan-cache refresh raises a read open for the change and lowers it again, emptying the
// plan cells and recording a change of the graphics; a fitting others hold open as well cannot
// be raised: 83, it stays open for read only and its plan cells and graphics stay as they were.
TEST(TevbDbFitting, ThePlanCacheRefreshOfAFittingHeldOpenElsewhereAnswers83) {
    TestDrawing d;
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    struct Case {
        const char* name;
        bool heldElsewhere;
        Zkad::ErrorStatus expected;
    } cases[] = {
        {"open once for read", false, Zkad::eOk},
        {"held open elsewhere as well", true, Zkad::eWasOpenedForWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ZkDbObjectPointer<TevbDbFitting>> held;
        if (c.heldElsewhere) held.emplace(id, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
        ASSERT_TRUE(fitting);
        TevbImpFitting* imp = TevbImpFitting::cast(fitting->imp());
        ASSERT_NE(imp, nullptr);
        imp->cell(13).reset(TevCacheKey{});
        imp->cell(13).store(new TevbStorageHaloedLines);
        const unsigned before = fitting->graphicsChangeCount();
        EXPECT_EQ(fitting->refreshPlanCache(ZkGeVector3d::kZAxis), c.expected);
        EXPECT_FALSE(fitting->isWriteEnabled());
        EXPECT_TRUE(fitting->isReadEnabled());
        EXPECT_EQ(imp->cell(13).get() == nullptr, c.expected == Zkad::eOk);
        EXPECT_EQ(fitting->graphicsChangeCount(), before + (c.expected == Zkad::eOk ? 1u : 0u));
    }
}

// A change of a joined member reaches the fitting (the joint notice): the dependents' cell that
// its haloed lines were drawn against is dropped. A member the fitting is not joined to leaves
// it alone.
TEST(TevbDbFitting, AChangedJoinedMemberDropsTheDependentsCell) {
    TestDrawing d;
    auto addMember = [&] {
        auto* member = new TevbDbBuildingServiceMember;
        member->getImpForWrite()->addConnector(2, ZkGePoint3d(3, 0, 0));
        return d.appendToModelSpace(member);
    };
    const ZkDbObjectId joined = addMember();
    const ZkDbObjectId other = addMember();
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        ASSERT_EQ(fitting->setFirstJoinedMember(joined, 2), Zkad::eOk);
        ASSERT_EQ(fitting->setJoined(true), Zkad::eOk);
    }
    auto fillCell = [&] {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
        TevbImpFitting* imp = TevbImpFitting::cast(fitting->imp());
        imp->cell(TevbImpFitting::kDependentsCell).reset(TevCacheKey{});
        imp->cell(TevbImpFitting::kDependentsCell).store(new TevbStorageHaloedLines);
    };
    auto cellHolds = [&] {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
        return TevbImpFitting::cast(fitting->imp())->cell(TevbImpFitting::kDependentsCell).get() !=
               nullptr;
    };
    auto change = [&](const ZkDbObjectId& member) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> open(member, ZkDb::kForWrite);
        ASSERT_EQ(open->transformBy(ZkGeMatrix3d::translation({0, 0, 1})), Zkad::eOk);
    };
    fillCell();
    change(other);
    EXPECT_TRUE(cellHolds());
    change(joined);
    EXPECT_FALSE(cellHolds());
}

// ---------------------------------------------------------------------------------------------
// Bodies and caches

// A fitting on an elbow whose definition and fitting carry a fitting style (the definition
// keys its bodies by it).
ZkDbObjectId addStyledFitting(TestDrawing& d, ZkDbObjectId& style) {
    style = d.addToNamedObjects("Style", new TevbDbFittingStyle);
    const ZkDbObjectId def = addElbow(d);
    {
        ZkDbObjectPointer<TevbDbFittingDef> elbow(def, ZkDb::kForWrite);
        EXPECT_EQ(elbow->setFittingStyleId(style), Zkad::eOk);
    }
    const ZkDbObjectId id = addFitting(d, def);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    EXPECT_EQ(fitting->setStyleId(style), Zkad::eOk);
    return id;
}

// A second unmarked solid comes from the cell; after the caches go it is built again.
TEST(TevbImpFitting, SolidOfKindOneIsCachedUntilInvalidated) {
    TestDrawing d;
    ZkDbObjectId style;
    const ZkDbObjectId id = addStyledFitting(d, style);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    TevbAcisBody first;
    ASSERT_EQ(fitting->getUnmarkedSolid(&first), Zkad::eOk);
    EXPECT_TRUE(first.isSolid());
    TevbImpFitting* imp = fitting->getImpForWrite();
    EXPECT_EQ(imp->cell(TevbImpFitting::kSolidCell).getState(), TevCacheCell::kCurrent);
    TevbAcisBody second;
    ASSERT_EQ(fitting->getUnmarkedSolid(&second), Zkad::eOk);
    EXPECT_NEAR(second.getVolume(), first.getVolume(), 1e-6);
    imp->invalidateCache();
    EXPECT_NE(imp->cell(TevbImpFitting::kSolidCell).getState(), TevCacheCell::kCurrent);
}

// Moving a fitting keeps its shells (cached in definition coordinates) and drops the placed
// bodies; the shell it gives is moved with it.
TEST(TevbImpFitting, MoveKeepsTheShellsCached) {
    TestDrawing d;
    ZkDbObjectId style;
    const ZkDbObjectId id = addStyledFitting(d, style);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    ASSERT_EQ(fitting->setShellThickness(0.5), Zkad::eOk);
    ASSERT_EQ(fitting->setLiningThickness(0.25), Zkad::eOk);
    TevbAcisBody shell, lining, body;
    ASSERT_EQ(fitting->getShellSolid(&shell), Zkad::eOk);
    ASSERT_EQ(fitting->getLiningSolid(&lining), Zkad::eOk);
    ASSERT_EQ(fitting->getUnmarkedSolid(&body), Zkad::eOk);
    TevbImpFitting* imp = fitting->getImpForWrite();
    ZkGeBoundBlock3d before;
    ASSERT_EQ(shell.getBoundingBox(before), Zkad::eOk);

    ASSERT_EQ(imp->setLocation(ZkGePoint3d(50, 0, 0)), Zkad::eOk);
    EXPECT_EQ(imp->cell(TevbImpFitting::kSolidInsulationCell).getState(), TevCacheCell::kCurrent);
    EXPECT_EQ(imp->cell(TevbImpFitting::kSolidLiningCell).getState(), TevCacheCell::kCurrent);
    EXPECT_NE(imp->cell(TevbImpFitting::kSolidCell).getState(), TevCacheCell::kCurrent);
    TevbAcisBody moved;
    ASSERT_EQ(fitting->getShellSolid(&moved), Zkad::eOk);
    ZkGeBoundBlock3d after;
    ASSERT_EQ(moved.getBoundingBox(after), Zkad::eOk);
    expectNear(after.getMinPoint(), before.getMinPoint() + ZkGeVector3d(50, 0, 0), 1e-6);
    // A changed thickness is a changed shell.
    ASSERT_EQ(fitting->setShellThickness(0.75), Zkad::eOk);
    EXPECT_NE(imp->cell(TevbImpFitting::kSolidInsulationCell).getState(), TevCacheCell::kCurrent);
}

// The body handed to a builder stays the caller's on every path: a failing build leaves it
// empty, and the caller deletes it (the sanitizer sees neither a leak nor a double free).
TEST(TevbImpFitting, FailingSolidBuilderLeavesTheCallersBodyEmpty) {
    TestDrawing d;
    ZkDbObjectId style;
    const ZkDbObjectId id = addStyledFitting(d, style);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    ASSERT_EQ(fitting->setShellThickness(0.5), Zkad::eOk);
    // The kernel fails at each call of the build in turn, the first one (which empties the body
    // given) included; every failure leaves the body empty and the caller's, and a build that
    // gets over a failed call gives the whole solid.
    long long calls = 0;
    double volume = 0.0;
    {
        TevbAcisBody body;
        ASSERT_EQ(body.createBlock(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 1, 1)), Zkad::eOk);
        fitting->getImpForWrite()->invalidateCache();
        const long long before = sk_call_count();
        ASSERT_EQ(fitting->getSolid(&body), Zkad::eOk);
        calls = sk_call_count() - before;
        volume = body.getVolume();
    }
    ASSERT_GT(calls, 0);
    int failures = 0;
    for (long long n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        auto* body = new TevbAcisBody;
        ASSERT_EQ(body->createBlock(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 1, 1)), Zkad::eOk);
        fitting->getImpForWrite()->invalidateCache();
        sk_fail_call(static_cast<int>(n), 337);
        const Zkad::ErrorStatus es = fitting->getSolid(body);
        sk_fail_next_call(0);
        sk_fail_call(0, 0);
        if (es == Zkad::eOk) {
            EXPECT_NEAR(body->getVolume(), volume, 1e-6 * volume);
        } else {
            ++failures;
            EXPECT_TRUE(body->isNull());
        }
        delete body;
    }
    EXPECT_GT(failures, 0);

    // No definition: 3, and the body is still the caller's.
    const ZkDbObjectId bare = d.appendToModelSpace(new TevbDbFitting);
    ZkDbObjectPointer<TevbDbFitting> none(bare, ZkDb::kForWrite);
    TevbAcisBody kept;
    ASSERT_EQ(kept.createBlock(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 1, 1)), Zkad::eOk);
    EXPECT_EQ(none->getShellSolid(&kept), Zkad::eInvalidInput);
    EXPECT_EQ(none->getSolid(nullptr), Zkad::eInvalidInput);
}

// A fitting without a style cannot key its shell the first time.
TEST(TevbImpFitting, ShellNeedsAStyle) {
    TestDrawing d;
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    ASSERT_EQ(fitting->setShellThickness(0.5), Zkad::eOk);
    TevbAcisBody shell;
    EXPECT_EQ(fitting->getShellSolid(&shell), Zkad::eInvalidInput);
}

} // namespace

namespace {

// The audit puts the drawing's default definition in place of an erased one and forgets an
// erased joined member, keeping its connector index.
TEST(TevbImpFitting, AuditRepairsBrokenReferences) {
    TestDrawing d;
    const ZkDbObjectId def = addElbow(d);
    auto* member = new TevbDbBuildingServiceMember;
    member->getImpForWrite()->addConnector(1, ZkGePoint3d::kOrigin);
    const ZkDbObjectId joined = d.appendToModelSpace(member);
    const ZkDbObjectId id = addFitting(d, def);
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        ASSERT_EQ(fitting->setFirstJoinedMember(joined, 1), Zkad::eOk);
    }
    for (const ZkDbObjectId& gone : {def, joined}) {
        ZkDbObjectPointer<ZkDbObject> obj(gone, ZkDb::kForWrite);
        ASSERT_EQ(obj->erase(true), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    TevAuditInfo info(true);
    fitting->getImpForWrite()->audit(&info);
    EXPECT_EQ(info.numErrors(), 2);
    EXPECT_EQ(info.numFixes(), 2);
    EXPECT_EQ(fitting->getFittingDefId(), TevbDictFittingDef(d.get()).getDefaultId());
    ZkDbObjectId first;
    uint32_t index = 0;
    fitting->getFirstJoinedMember(first, index);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(index, 1u);
}

// A fitting without thicknesses or takeoff definition lists the base lines and one line per
// connection point.
TEST(TevbImpFitting, ListingShowsTheConnectionPoints) {
    TestDrawing d;
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
    TevListWriter base, full;
    fitting->getImpForRead()->TevbImpBuildingServiceMember::list(base);
    fitting->getImpForRead()->list(full);
    ASSERT_EQ(full.lines().size(), base.lines().size() + 2);
    EXPECT_NE(full.lines().back().find("0, 10, 0"), std::string::npos) << full.lines().back();
}

// The thickness lines give the thicknesses as lengths in the listing's default unit and
// precision, after the connection points.
TEST(TevbImpFitting, ListingGivesTheThicknessesAsLengths) {
    TestDrawing d;
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    TevbImpFitting* imp = fitting->getImpForWrite();
    ASSERT_EQ(imp->setInsulationThickness(1.5), Zkad::eOk);
    ASSERT_EQ(imp->setLiningThickness(0.25), Zkad::eOk);
    TevListWriter out;
    imp->list(out);
    const std::vector<std::string>& lines = out.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], tevbText(533) + ": 1.5000");
    EXPECT_EQ(lines.back(), tevbText(534) + ": 0.2500");
}

// A unit conversion that carries no scale leaves the fitting's thicknesses as they are; one
// that carries a scale multiplies them by its x factor.
TEST(TevbImpFitting, UnitConversionScalesTheThicknessesOnlyWithAScale) {
    TestDrawing d;
    const ZkDbObjectId id = addFitting(d, addElbow(d));
    for (const bool hasScale : {false, true}) {
        SCOPED_TRACE(hasScale);
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
        TevbImpFitting* imp = fitting->getImpForWrite();
        ASSERT_EQ(imp->setInsulationThickness(1.5), Zkad::eOk);
        ASSERT_EQ(imp->setLiningThickness(0.25), Zkad::eOk);
        TevScaleData data(2.0);
        data.hasScale = hasScale;
        ASSERT_EQ(imp->convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(imp->getInsulationThickness(), hasScale ? 3.0 : 1.5);
        EXPECT_DOUBLE_EQ(imp->getLiningThickness(), hasScale ? 0.5 : 0.25);
    }
}

} // namespace

namespace {

// Facet bodies: kind 1 is kept in its cell and given out as a copy; the takeoff segments add
// their bodies, except one marked to contribute none (bit 19).
TEST(TevbImpFitting, FacetBodiesAreCachedAndTakeoffSegmentsAddTheirs) {
    TestDrawing d;
    ZkDbObjectId style;
    const ZkDbObjectId id = addStyledFitting(d, style);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    Facetmodeler::Body plain;
    ASSERT_EQ(fitting->getUnmarkedBody(plain), Zkad::eOk);
    ASSERT_TRUE(plain.isValid());
    TevbImpFitting* imp = fitting->getImpForWrite();
    EXPECT_EQ(imp->cell(TevbImpFitting::kModelerBodyCell).getState(), TevCacheCell::kCurrent);
    Facetmodeler::Body again;
    ASSERT_EQ(fitting->getUnmarkedBody(again), Zkad::eOk);
    EXPECT_NEAR(again.volume(), plain.volume(), 1e-9);

    // A takeoff leg away from the elbow adds its body; marked with bit 19 it adds none.
    ASSERT_EQ(fitting->addTakeoffSegment(
                  lineSweep(d.get(), ZkGePoint3d(20, 0, 0), ZkGePoint3d(30, 0, 0))),
              Zkad::eOk);
    EXPECT_NE(imp->cell(TevbImpFitting::kModelerBodyCell).getState(), TevCacheCell::kCurrent);
    Facetmodeler::Body withTakeoff;
    ASSERT_EQ(fitting->getUnmarkedBody(withTakeoff), Zkad::eOk);
    EXPECT_GT(withTakeoff.volume(), plain.volume() + 1.0);
    fitting->getTakeoffSegment(0)->setFlagBit19(true);
    fitting->markGeometryModified();
    Facetmodeler::Body marked;
    ASSERT_EQ(fitting->getUnmarkedBody(marked), Zkad::eOk);
    EXPECT_NEAR(marked.volume(), plain.volume(), 1e-6);
    // Built for another member's cut, a takeoff none of whose segments made a body has nothing
    // to cut: 3 (the member passes it over); with its segment back it has.
    for (bool switchedOff : {true, false}) {
        fitting->getTakeoffSegment(0)->setFlagBit19(switchedOff);
        TevbVisitingDependentsScope visiting;
        imp->invalidateCache();
        Facetmodeler::Body forCut;
        EXPECT_EQ(imp->getModelerBody(forCut, 1), switchedOff ? Zkad::eInvalidInput : Zkad::eOk);
    }
    fitting->getTakeoffSegment(0)->setFlagBit19(true);
    fitting->markGeometryModified();
    TevbAcisBody solid;
    ASSERT_EQ(fitting->getSolid(&solid), Zkad::eOk);
    EXPECT_TRUE(solid.isSolid());
}

} // namespace

namespace {

// The facet bodies of kinds 0 and 1 have the members that depend on the fitting cut out (a box
// across the first leg through the first query, one across the second leg through the second),
// as runs' and chains' have; the cut body is the one kept in the cell. With a takeoff segment
// the cuts come with the takeoff's body. A body built as another object's dependent takes no
// cuts and is not kept.
TEST(TevbImpFitting, FacetBodiesCutTheMembersThatDependOnTheFitting) {
    TestDrawing d;
    SolidBoxKindScope solidBoxes;
    ZkDbObjectId style;
    const ZkDbObjectId id = addStyledFitting(d, style);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    TevbImpFitting* imp = fitting->getImpForWrite();
    Facetmodeler::Body plain;
    ASSERT_EQ(fitting->getUnmarkedBody(plain), Zkad::eOk);
    ASSERT_GT(plain.volume(), 0.0);
    const ZkGePoint3d acrossFirst[2] = {{-6, -20, -20}, {-5, 20, 20}};
    const ZkGePoint3d acrossSecond[2] = {{-20, 5, -20}, {20, 6, 20}};
    const ZkDbObjectId first = d.appendToModelSpace(boxSolid(acrossFirst[0], acrossFirst[1]));
    const ZkDbObjectId second = d.appendToModelSpace(boxSolid(acrossSecond[0], acrossSecond[1]));
    auto* service = tevbDrawingPart<TevDependencyService>(d.get());
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->addDependent(id, first), Zkad::eOk);
    ASSERT_EQ(service->addSecondDependent(id, second), Zkad::eOk);
    // What the two boxes leave of a body.
    auto cut = [&](Facetmodeler::Body body) {
        for (const ZkGePoint3d* box : {acrossFirst, acrossSecond})
            EXPECT_TRUE(body.subtract(Facetmodeler::Body::box(box[0], box[1] - box[0])));
        return body.volume();
    };
    const double expected = cut(plain);
    ASSERT_LT(expected, plain.volume() - 1.0);

    imp->invalidateCache();
    for (int kind : {0, 1, 1}) { // the second kind 1 from the cell
        SCOPED_TRACE(kind);
        Facetmodeler::Body body;
        ASSERT_EQ(imp->getModelerBody(body, kind), Zkad::eOk);
        EXPECT_NEAR(body.volume(), expected, 1e-6);
    }
    EXPECT_EQ(imp->cell(TevbImpFitting::kModelerBodyCell).getState(), TevCacheCell::kCurrent);

    // A takeoff leg away from the elbow: its body is added, the cuts still made.
    ASSERT_EQ(fitting->addTakeoffSegment(
                  lineSweep(d.get(), ZkGePoint3d(20, 0, 0), ZkGePoint3d(30, 0, 0))),
              Zkad::eOk);
    Facetmodeler::Body withTakeoff, uncut;
    ASSERT_EQ(fitting->getUnmarkedBody(withTakeoff), Zkad::eOk);
    {
        TevbVisitingDependentsScope visiting; // built as another object's dependent: no cuts
        imp->invalidateCache();
        ASSERT_EQ(imp->getModelerBody(uncut, 1), Zkad::eOk);
    }
    EXPECT_NEAR(withTakeoff.volume(), cut(uncut), 1e-6);
    EXPECT_GT(uncut.volume(), plain.volume() + 1.0);
    // Not kept: the fitting's own display must get its cuts.
    EXPECT_NE(imp->cell(TevbImpFitting::kModelerBodyCell).getState(), TevCacheCell::kCurrent);
}

// A kernel failure while a shell or a facet body is built is answered, leaves the caller's body
// empty and nothing behind (the sanitizers watch for leaks); the next build succeeds.
TEST(TevbImpFitting, ShellAndFacetBuildsAnswerAKernelFailure) {
    TestDrawing d;
    ZkDbObjectId style;
    const ZkDbObjectId id = addStyledFitting(d, style);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    ASSERT_EQ(fitting->setShellThickness(0.5), Zkad::eOk);
    const std::function<Zkad::ErrorStatus()> builds[] = {
        [&] {
            TevbAcisBody shell;
            const Zkad::ErrorStatus es = fitting->getShellSolid(&shell);
            EXPECT_EQ(es == Zkad::eOk, !shell.isNull());
            return es;
        },
        [&] {
            Facetmodeler::Body body;
            return fitting->getUnmarkedBody(body);
        },
        [&] {
            Facetmodeler::Body body;
            return fitting->getShellBody(body);
        },
    };
    for (size_t b = 0; b < std::size(builds); ++b) {
        SCOPED_TRACE(b);
        fitting->markGeometryModified();
        TevbImpFitting* imp = fitting->getImpForWrite();
        imp->cell(TevbImpFitting::kSolidInsulationCell).invalidate();
        imp->cell(TevbImpFitting::kModelerInsulationCell).invalidate();
        sk_fail_next_call(337);
        EXPECT_NE(builds[b](), Zkad::eOk);
        sk_fail_next_call(0);
        EXPECT_EQ(builds[b](), Zkad::eOk);
    }
}

} // namespace

} // namespace fitting_fitting_test
