// A fitting's body as a member list gives it (the body its interference, cuts and queries use)
// is the same fitting's body at the origin carried by the placement, wherever the fitting stands
// and however it is turned: volume, centroid and each face's centre and normal.

#include "kit.h"
#include "support/carried.h"
#include "support/drawing.h"
#include "support/rigidmotions.h"

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fitting_fittingbodyplaced_test {

namespace {

// A tee with legs `leg` of a width x height section, or an elbow of that section along a quarter
// arc of radius `leg`, entered in the drawing.
ZkDbObjectId addDefinition(ZkDbDatabase* db, bool tee, double width, double height, double leg) {
    if (tee) return sampleAddTeeDef(db, "Tee", width, height, leg);
    std::vector<std::unique_ptr<ZkGeCurve3d>> paths;
    paths.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, leg, 0), ZkGeVector3d::kZAxis,
                                                    ZkGeVector3d::kXAxis, leg, -M_PI / 2, 0.0));
    return sampleAddFittingDef(db, "Elbow", std::move(paths), width, height);
}

// A duct fitting of the definition turned about Z by rotation, then carried by m; its list
// body's answer.
Answer placedBody(ZkDbDatabase* db, const ZkDbObjectId& def, double rotation,
                  const ZkGeMatrix3d& m) {
    auto* fitting = new TevbDbDuctFitting;
    EXPECT_EQ(fitting->setDatabaseDefaults(db), Zkad::eOk);
    tevSetDefaultsIfWritable(fitting, db);
    EXPECT_EQ(fitting->setFittingDefId(def), Zkad::eOk);
    fitting->getImpForWrite()->setRotation(rotation);
    const ZkDbObjectId id = sampleAppend(db, fitting);
    if (!m.isEqualTo(ZkGeMatrix3d::kIdentity)) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        EXPECT_EQ(e->transformBy(m), Zkad::eOk);
    }
    return bodyOf(db, id, 0);
}

// The body of the fitting carried by m is its body at the origin carried by m, within a
// tolerance that follows the fitting's size and the magnitude of the coordinates.
::testing::AssertionResult carriedBody(bool tee, double width, double height, double leg,
                                       double rotation, const ZkGeMatrix3d& m) {
    TestDrawing d;
    const ZkDbObjectId def = addDefinition(d.get(), tee, width, height, leg);
    if (def.isNull()) return ::testing::AssertionFailure() << "no definition";
    const Answer want = placedBody(d.get(), def, rotation, ZkGeMatrix3d::kIdentity);
    if (want.volume.empty() || !(want.volume[0] > 0.0))
        return ::testing::AssertionFailure() << "no body at the origin: " << want.text;
    const Answer got = placedBody(d.get(), def, rotation, m);
    const double size = 2 * leg + width + height;
    const double tol = 1e-6 * size + 1e-13 * (m * ZkGePoint3d::kOrigin).asVector().length();
    return sameBodyCarried(want, got, m, tol);
}

// An elbow of a width x height section along an arc of the radius and angle that leaves the
// origin with its centre along `toCentre` (unit, in the XY plane), turning left (about +Z) or
// right (about -Z), entered in the drawing.
ZkDbObjectId addTurningElbow(ZkDbDatabase* db, bool right, const ZkGeVector3d& toCentre,
                             double radius, double angle, double width, double height) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> paths;
    paths.push_back(std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d::kOrigin + toCentre * radius,
        right ? -ZkGeVector3d::kZAxis : ZkGeVector3d::kZAxis, -toCentre, radius, 0.0, angle));
    return sampleAddFittingDef(db, right ? "Right" : "Left", std::move(paths), width, height);
}

// Whether the elbow turning right, turned by rotation less a half turn and its angle, is the
// elbow turning left turned by rotation mirrored in the fitting's turned XZ plane. A definition
// lays an arc in its frame as the arc turning left about the drawing's up from that arc's start,
// so that the right turn's frame stands at its far end: a half turn and the arc's angle about
// the frame's origin from the mirror image.
::testing::AssertionResult rightIsLeftMirrored(const ZkGeVector3d& toCentre, double radius,
                                               double angle, double width, double height,
                                               double rotation, bool symmetricTaken = false) {
    TestDrawing d;
    const Answer left =
        placedBody(d.get(), addTurningElbow(d.get(), false, toCentre, radius, angle, width, height),
                   rotation, ZkGeMatrix3d::kIdentity);
    if (left.volume.empty() || !(left.volume[0] > 0.0))
        return ::testing::AssertionFailure() << "no left turn: " << left.text;
    const Answer right =
        placedBody(d.get(), addTurningElbow(d.get(), true, toCentre, radius, angle, width, height),
                   rotation - M_PI - angle, ZkGeMatrix3d::kIdentity);
    const ZkGeVector3d across(-std::sin(rotation), std::cos(rotation), 0);
    const ZkGeMatrix3d mirror = ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d::kOrigin, across));
    const double tol = 1e-6 * (radius + width + height);
    // Unless the caller takes a left turn that is its own mirror image (a half turn about the
    // mirror plane), the mirror moves it: its centroid lies off the plane.
    if (!symmetricTaken && std::fabs(left.points[0].asVector().dotProduct(across)) <= 100 * tol)
        return ::testing::AssertionFailure() << "the left turn lies across the mirror plane";
    return sameBodyCarried(left, right, mirror, tol);
}

} // namespace

// A tee 6.87 x 0.1 with legs 24.79, turned 3.419, tilted 2.506 about a slanted axis and moved
// out to 7e6: its legs, placed one by one there and united in the world, split and joined its
// faces otherwise than at the origin (3 of its 10 face centres moved).
TEST(FittingBodyPlaced, ATeeTiltedFarFromTheOriginIsTheTeeAtTheOriginCarried) {
    const ZkGeMatrix3d m =
        ZkGeMatrix3d::translation(
            ZkGeVector3d(-2819805.6295514107, 1384003.6652982235, -7150296.4943647385)) *
        ZkGeMatrix3d::rotation(
            2.5061618856448917,
            ZkGeVector3d(0.69962131629122581, 0.29740363251011398, -0.64967768405627246));
    EXPECT_TRUE(
        carriedBody(true, 6.8726646965619196, 0.1, 24.790021625607384, 3.419056033864722, m));
}

// Any tee or elbow, of any section, turned about any axis and moved out to 1e7.
RC_GTEST_PROP(FittingBodyPlaced, AFittingsBodyAnywhereIsItsBodyAtTheOriginCarried, ()) {
    const bool tee = *rc::gen::arbitrary<bool>();
    const double width = *roundOrBetween({1.0, 2.0, 0.5, 10.0}, 0.1, 100.0);
    const double height = *roundOrBetween({1.0, 0.5, 4.0}, 0.1, 100.0);
    const double leg = std::max(width, height) + *roundOrBetween({1.0, 10.0, 24.0}, 0.1, 200.0);
    const double rotation = *roundOrBetween({0.0, M_PI / 2, M_PI, 0.7}, -M_PI, M_PI);
    const ZkGeVector3d axis = *anyAxis();
    const double turn = *roundOrBetween({0.0, M_PI / 2, M_PI, 0.5, 2.5}, -M_PI, M_PI);
    const auto far = [] { return roundOrBetween({0.0, 1e6, -7e6, 0.5}, -1e7, 1e7); };
    const ZkGeVector3d move(*far(), *far(), *far());
    const ZkGeMatrix3d m = ZkGeMatrix3d::translation(move) * ZkGeMatrix3d::rotation(turn, axis);
    RC_LOG() << (tee ? "tee " : "elbow ") << width << " x " << height << ", " << leg << ", turned "
             << rotation << ", placed " << describeMatrix(m) << "\n";
    const ::testing::AssertionResult same = carriedBody(tee, width, height, leg, rotation, m);
    if (!same) RC_FAIL(same.message());
}

// An elbow 0.1 x 0.25 along an arc of radius 0.25 and angle 0.1 leaving the origin along -Y,
// drawn turning right, is the one drawn turning left mirrored, turned as its frame stands: the
// generated case whose mirror was asked at the left turn's rotation (its centroid at y 0.2529
// where the mirror image's is at -0.2529).
TEST(FittingBodyPlaced, AnElbowTurningRightIsTheElbowTurningLeftMirrored) {
    EXPECT_TRUE(rightIsLeftMirrored(ZkGeVector3d::kXAxis, 0.25, 0.1, 0.1, 0.25, 0.0));
    EXPECT_TRUE(rightIsLeftMirrored(ZkGeVector3d(0, -1, 0), 10.0, M_PI / 2, 2.0, 1.0, 0.7));
}

// Any elbow, of any section, radius and angle, leaving the origin any way and turned any way.
RC_GTEST_PROP(FittingBodyPlaced, AnyElbowTurningRightIsTheElbowTurningLeftMirrored, ()) {
    const double width = *roundOrBetween({1.0, 2.0, 0.5, 0.1}, 0.1, 100.0);
    const double height = *roundOrBetween({1.0, 0.5, 0.25}, 0.1, 100.0);
    const double radius = std::max(width, height) + *roundOrBetween({1.0, 10.0, 0.25}, 0.1, 200.0);
    const double angle = *roundOrBetween({M_PI / 2, M_PI / 4, M_PI, 0.1}, 0.1, 3 * M_PI / 2);
    const double heading = *roundOrBetween({0.0, M_PI / 2, M_PI, -M_PI / 2}, -M_PI, M_PI);
    const double rotation = *roundOrBetween({0.0, M_PI / 2, M_PI, 0.7}, -M_PI, M_PI);
    const ZkGeVector3d toCentre(std::cos(heading), std::sin(heading), 0);
    RC_LOG() << "elbow " << width << " x " << height << ", radius " << radius << ", angle " << angle
             << ", centre towards " << heading << ", turned " << rotation << "\n";
    const ::testing::AssertionResult same =
        rightIsLeftMirrored(toCentre, radius, angle, width, height, rotation, true);
    if (!same) RC_FAIL(same.message());
}

} // namespace fitting_fittingbodyplaced_test
