// Cuts, over every class of the shared class table whose members have a body: the generated
// member's body cut by a plane through it or beside it (of any normal, upright ones too, round
// ones as often as any), with the solid kernel stand-in's plane clip of its module (a Tessaly45
// or Runnel45 member's body, a Zelcor45 modifier's body), keeps on each side a part, and the two
// parts add up to the whole; a plane that misses the body keeps it whole on the side it lies
// on and nothing on the other.

#include "properties/generators.h"
#include "properties/members.h"

#include "kit.h"

#include "solidkernel/api.h"
#include "support/generated.h"
#include "support/loadedhost.h"
#include "support/sampleclasses.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/modifier.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <iomanip>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace cuts_test {

namespace {

// A drawing the host makes, closed at the end.
struct Drawing {
    std::unique_ptr<ZkDbDatabase> db;
    Drawing() : db(loadedHost().newDrawing()) { zkdbSetWorkingDatabase(db.get()); }
    ~Drawing() {
        if (db) loadedHost().closeDrawing(db);
    }
};

// A member's body as its module's kernel wrapper holds it: a Zelcor45 modifier's body, or a
// Tessaly45 or Runnel45 member's bodies gathered into one; each cut takes its own copy.
struct Solid {
    // Volumes are measured on the body moved by this, its box's middle brought to the origin:
    // the clip is made where the body stands, the measure where a coordinate of 1e7 carries no
    // rounding into a surface integral.
    ZkGeMatrix3d toMeasure;
    std::unique_ptr<ZelcorAcisBody> zelcor;
    std::unique_ptr<TevbAcisBody> tessaly;
    double volume = 0.0;
    ZkGeBoundBlock3d box;
};

// The body's volume integrated to 1e-9 of it: the kernel's measure of the members' bodies (a
// fixed rule) answers a long curved piece cut across 1.3e-4 short (a round run 4 across on an
// arc of radius 1107, cut by a plane: the sides came to 1.35 below the whole of 10922.9, at the
// origin as 8e6 out), which would hide a loss of that size in the clip.
double preciseVolume(const BODY* body) {
    double volume = 0.0, accuracy = 0.0;
    ZkGePoint3d centroid;
    if (!api_body_mass_pr(body, ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, 0, 1e-9, volume,
                          centroid, accuracy)
             .ok())
        return -1.0;
    return volume;
}

// The volume of a copy of the body, clipped by the plane when one is given (keeping the side
// its normal points to), measured moved by toMeasure.
template <class Body>
double volumeOf(const Body& body, const ZkGePlane* plane, const ZkGeMatrix3d& toMeasure,
                Zkad::ErrorStatus& status) {
    std::unique_ptr<ZkRxObject> owned(body.clone());
    auto* copy = dynamic_cast<Body*>(owned.get());
    status = Zkad::eInvalidInput;
    if (!copy) return -1.0;
    status = plane ? copy->clipByPlane(*plane) : Zkad::eOk;
    if (copy->isNull()) return 0.0;
    if (copy->transformBy(toMeasure) != Zkad::eOk) return -1.0;
    return preciseVolume(copy->body());
}

struct Cut {
    Zkad::ErrorStatus status = Zkad::eInvalidInput;
    double volume = -1.0;
};

Cut cutOf(const Solid& solid, const ZkGePlane* plane) {
    Cut out;
    out.volume = solid.zelcor ? volumeOf(*solid.zelcor, plane, solid.toMeasure, out.status)
                              : volumeOf(*solid.tessaly, plane, solid.toMeasure, out.status);
    return out;
}

bool solidOf(ZkDbDatabase* db, const ZkDbObjectId& id, Solid& out) {
    {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
        if (!e) return false;
        if (const auto* modifier = TevbDbColModifier::cast(e.object())) {
            out.zelcor = modifier->body();
            if (!out.zelcor || out.zelcor->isNull() ||
                out.zelcor->getBoundingBox(out.box) != Zkad::eOk)
                return false;
        } else if (!TevbDbBuildingServiceMember::cast(e.object())) {
            return false;
        }
    }
    if (!out.zelcor) {
        out.tessaly = std::make_unique<TevbAcisBody>();
        tevbAddMemberListBodies(*out.tessaly, 0, {id}, db);
        if (out.tessaly->isNull() || !out.tessaly->body() ||
            out.tessaly->getBoundingBox(out.box) != Zkad::eOk)
            return false;
    }
    const ZkGePoint3d lo = out.box.getMinPoint(), hi = out.box.getMaxPoint();
    out.toMeasure = ZkGeMatrix3d::translation(-(lo.asVector() + hi.asVector()) / 2);
    const Cut whole = cutOf(out, nullptr);
    out.volume = whole.volume;
    return whole.status == Zkad::eOk && out.volume > 0.0;
}

// The members of the class in the drawing, in the order they were made.
std::vector<ZkDbObjectId> membersOf(ZkDbDatabase* db, const std::string& cls) {
    std::vector<ZkDbObjectId> out;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    if (!space) return out;
    for (const ZkDbObjectId& id : space->entityIds()) {
        if (classOfObject(id) == cls) out.push_back(id);
    }
    return out;
}

rc::Gen<ZkGeVector3d> planeNormals() {
    return planeNormal();
}

std::string text(const ZkGePoint3d& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

void checkCuts(const std::string& cls) {
    const PropMember member = *propMemberOf(cls);
    const PropPlacement placement = *propPlacement();
    RC_LOG() << std::setprecision(17) << member.text << "; placed " << placement.describe() << "\n";
    Drawing d;
    member.build(d.db.get(), placement.matrix());
    // The class's members with a body (at most two: each is cut twice).
    std::vector<Solid> solids;
    for (const ZkDbObjectId& id : membersOf(d.db.get(), cls)) {
        Solid solid;
        if (solidOf(d.db.get(), id, solid)) solids.push_back(std::move(solid));
        if (solids.size() == 2) break;
    }
    if (solids.empty()) {
        RC_TAG("no body");
        RC_SUCCEED("the class's members have no body");
    }
    for (const Solid& whole : solids) {
        const ZkGePoint3d lo = whole.box.getMinPoint(), hi = whole.box.getMaxPoint();
        const ZkGeVector3d normal = *planeNormals();
        const bool upright = std::fabs(normal.z) < 1e-9;
        // Tessaly45's clip measures its plane along the world's z (where it meets the upright
        // line through the body's box) and refuses a plane parallel to z, as its design says:
        // upright planes cut Zelcor45 bodies only.
        if (upright && !whole.zelcor) continue;
        // Through a point of the body's box, or beside it.
        const auto fraction = [] {
            return *propRoundOr({0.5, 0.0, 1.0, 2.0, -1.0, 0.25}, propBetween(-1, 2));
        };
        const ZkGePoint3d at =
            lo + ZkGeVector3d((hi.x - lo.x) * fraction(), (hi.y - lo.y) * fraction(),
                              (hi.z - lo.z) * fraction());
        const ZkGePlane plane(at, normal), opposite(at, -normal);
        // Which side of the plane the box's corners lie on.
        double lowest = 0.0, highest = 0.0;
        for (int c = 0; c < 8; ++c) {
            const ZkGePoint3d corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y,
                                     (c & 4) ? hi.z : lo.z);
            const double side = (corner - at).dotProduct(normal);
            lowest = c == 0 ? side : std::min(lowest, side);
            highest = c == 0 ? side : std::max(highest, side);
        }
        RC_TAG(lowest >= 0.0 || highest <= 0.0 ? "misses" : "cuts");
        RC_TAG(upright ? "upright" : "not upright");
        const Cut kept = cutOf(whole, &plane);
        const Cut other = cutOf(whole, &opposite);
        RC_LOG() << "body " << text(lo) << ".." << text(hi) << " volume " << whole.volume
                 << "; plane through " << text(at) << " normal " << text(ZkGePoint3d() + normal)
                 << ": kept " << kept.volume << " (status " << kept.status << "), other side "
                 << other.volume << " (status " << other.status << ")\n";
        RC_ASSERT(kept.status == Zkad::eOk);
        RC_ASSERT(other.status == Zkad::eOk);
        // The volumes are integrated to 1e-9 of them (preciseVolume): the sides are compared
        // to 1e-5 of the whole.
        const double tol = 1e-5 * whole.volume;
        RC_ASSERT(std::fabs(kept.volume + other.volume - whole.volume) <= tol);
        if (lowest >= 0.0) RC_ASSERT(std::fabs(kept.volume - whole.volume) <= tol);
        if (highest <= 0.0) RC_ASSERT(std::fabs(other.volume - whole.volume) <= tol);
    }
}

class Cuts : public ::testing::TestWithParam<std::string> {};

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

} // namespace

TEST_P(Cuts, TheTwoSidesOfACutAddUpToTheWholeAndAMissKeepsItWhole) {
    EXPECT_TRUE(rc::check(GetParam() + " cut", [cls = GetParam()] { checkCuts(cls); }));
}

INSTANTIATE_TEST_SUITE_P(EveryClass, Cuts, ::testing::ValuesIn(propGeneratedClasses()), caseName);

// The member built at `at` in d, as a user draws it, and the solid of its first piece.
bool placedSolidOf(Drawing& d, const PropMember& member, const PropPlacement& at, Solid& whole) {
    member.build(d.db.get(), at.matrix());
    const std::vector<ZkDbObjectId> ids = membersOf(d.db.get(), member.cls);
    return !ids.empty() && solidOf(d.db.get(), ids.front(), whole);
}

// A plane through `through` whose normal points away from the whole body: the side it keeps
// holds nothing and the other side the whole body, both cut with status 0.
void expectWholeOnOneSide(const Solid& whole, const ZkGePoint3d& through,
                          const ZkGeVector3d& normal) {
    const ZkGePlane plane(through, normal), opposite(through, -normal);
    const Cut kept = cutOf(whole, &plane);
    const Cut other = cutOf(whole, &opposite);
    EXPECT_EQ(kept.status, Zkad::eOk);
    EXPECT_EQ(other.status, Zkad::eOk);
    EXPECT_NEAR(kept.volume, 0.0, 1e-5 * whole.volume);
    EXPECT_NEAR(other.volume, whole.volume, 1e-5 * whole.volume);
}

// A duct elbow 0.149 x 0.104 with a takeoff, on a half turn of radius 205.7 run backwards, turned
// a half turn about a near-Y axis and moved to (-4.4e6, 0, -1.1e6), its body 0.2 across: a steep
// plane beside it (its normal 0.22 up) keeps the whole body on one side and nothing on the other.
TEST(CutsFound, APlaneBesideAFittingFarFromTheOriginKeepsItWholeOnOneSide) {
    PropArc arc;
    arc.startAngle = 1.5707963267948966;
    arc.radius = 205.74235901554823;
    arc.angle = M_PI;
    arc.reversed = true;
    const PropMember member = propDuctElbowWithATakeoff(0.14854567299482033, 0.10378281897842696,
                                                        arc, 0.83266230795592577);
    const PropPlacement at{
        M_PI, ZkGeVector3d(0.046217625108838783, 0.99764341610357044, -0.050710407556012548),
        ZkGeVector3d(-4385584, 0, -1081492.8263425827)};
    Drawing d;
    Solid whole;
    ASSERT_TRUE(placedSolidOf(d, member, at, whole));
    const ZkGePoint3d through(-4385404.240391, 298.998260, -1081476.749529);
    const ZkGeVector3d normal = ZkGeVector3d(0.300668, 0.928183, 0.219261).normal();
    // The plane misses the body's box: every corner lies on the normal's far side.
    for (int c = 0; c < 8; ++c) {
        const ZkGePoint3d lo = whole.box.getMinPoint(), hi = whole.box.getMaxPoint();
        const ZkGePoint3d corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y,
                                 (c & 4) ? hi.z : lo.z);
        ASSERT_LT((corner - through).dotProduct(normal), 0.0);
    }
    expectWholeOnOneSide(whole, through, normal);
}

// A flexible duct and a flexible pipe 0.5 across with insulation, smooth through three points,
// turned a half turn about Y and moved to (5.8e6, 0, 8.5e6), its body four pieces that meet face
// to face: a plane beside the run's far end (it cuts the body's box, not the body) keeps the
// whole body on one side and nothing on the other (the kernel's clip kept three of the pieces,
// 1.98 of 2.62, at the origin as well).
TEST(CutsFound, APlaneBesideAThinFlexibleRunFarFromTheOriginKeepsItWholeOnOneSide) {
    for (const char* cls : {"TevbDbDuctFlex", "TevbDbPipeFlex"}) {
        SCOPED_TRACE(cls);
        const PropMember member = propChainMember(
            cls,
            {ZkGePoint3d(0, 0, 0), ZkGePoint3d(3.1500743293894207, -1.0154841596473234, 0),
             ZkGePoint3d(12.049631035924266, 3.544986257663882, 0)},
            true, 0.5, 0.093881303071975716, 0.0);
        const PropPlacement at{M_PI, ZkGeVector3d(0, 1, 0),
                               ZkGeVector3d(5770842.5, 0, 8473068.1404471397)};
        Drawing d;
        Solid whole;
        ASSERT_TRUE(placedSolidOf(d, member, at, whole));
        const ZkGePoint3d through(5770833.390085, -4.024733, 8473067.390447);
        const ZkGeVector3d normal = ZkGeVector3d(-0.695790, -0.388835, 0.603890).normal();
        expectWholeOnOneSide(whole, through, normal);
    }
}

namespace {

// The volume of a copy of the body with a block from `corner` of `size` subtracted (subtract
// true) or intersected, measured as the whole is.
double volumeWithBlock(const Solid& whole, const ZkGePoint3d& corner, const ZkGeVector3d& size,
                       bool subtract) {
    std::unique_ptr<TevbAcisBody> copy(whole.tessaly->clone());
    auto* block = new TevbAcisBody;
    if (block->createBlock(corner, size) != Zkad::eOk) {
        delete block;
        return -1.0;
    }
    const Zkad::ErrorStatus es = subtract ? copy->subtract(block) : copy->intersect(block);
    delete block;
    if (es != Zkad::eOk) return -1.0;
    if (copy->isNull()) return 0.0;
    if (copy->transformBy(whole.toMeasure) != Zkad::eOk) return -1.0;
    return preciseVolume(copy->body());
}

} // namespace

// A flexible duct and a flexible pipe 0.5 across with insulation, smooth through three points,
// its body four pieces that meet face to face, at the origin and turned a half turn about Y and
// moved to (5.8e6, 0, 8.5e6): a block subtracted leaves the whole less what the block holds of
// it, a block about the run's start (cutting one piece) as one below its middle (cutting every
// piece: the kernel's subtraction of the four at once kept 1.95 of the 2.62 where 1.31) and
// one above a tenth below its middle.
TEST(CutsFound, ABlockSubtractedFromAThinFlexibleRunTakesOnlyWhatItHolds) {
    const struct Block {
        ZkGePoint3d corner;
        ZkGeVector3d size;
    } blocks[] = {
        {{-1, -1, -1}, {2, 2, 2}}, {{-5, -5, -5}, {30, 30, 5}}, {{-5, -5, -0.1}, {30, 30, 5}}};
    for (const char* cls : {"TevbDbDuctFlex", "TevbDbPipeFlex"})
        for (const PropPlacement& at :
             {PropPlacement{0.0, ZkGeVector3d::kZAxis, ZkGeVector3d(0, 0, 0)},
              PropPlacement{M_PI, ZkGeVector3d(0, 1, 0),
                            ZkGeVector3d(5770842.5, 0, 8473068.1404471397)}}) {
            const PropMember member = propChainMember(
                cls,
                {ZkGePoint3d(0, 0, 0), ZkGePoint3d(3.1500743293894207, -1.0154841596473234, 0),
                 ZkGePoint3d(12.049631035924266, 3.544986257663882, 0)},
                true, 0.5, 0.093881303071975716, 0.0);
            Drawing d;
            Solid whole;
            ASSERT_TRUE(placedSolidOf(d, member, at, whole));
            for (const Block& b : blocks) {
                SCOPED_TRACE(std::string(cls) + " at " + std::to_string(at.move.x) + ", block at " +
                             std::to_string(b.corner.z));
                // The placement turns the block's corners onto axes again.
                const ZkGePoint3d p = at.matrix() * b.corner, q = at.matrix() * (b.corner + b.size);
                const ZkGePoint3d low(std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z));
                const ZkGeVector3d span(std::fabs(q.x - p.x), std::fabs(q.y - p.y),
                                        std::fabs(q.z - p.z));
                const double held = volumeWithBlock(whole, low, span, false);
                const double left = volumeWithBlock(whole, low, span, true);
                // The reference: the block holds a part of the body, not all of it.
                ASSERT_GT(held, 1e-3 * whole.volume);
                ASSERT_LT(held, 0.9 * whole.volume);
                EXPECT_NEAR(left, whole.volume - held, 1e-5 * whole.volume)
                    << "whole " << whole.volume << ", held " << held;
            }
        }
}

namespace {

// A conduit of a round section along the arc from the origin, as a user draws one.
ZkDbObjectId addArcConduit(ZkDbDatabase* db, const PropArc& a, double diameter) {
    auto* run = new TevbDbConduit;
    EXPECT_EQ(run->setDatabaseDefaults(db), Zkad::eOk);
    tevSetDefaultsIfWritable(run, db);
    TevbImpSegment* imp = run->getImpForWrite();
    auto profile = std::make_unique<TevProfile>();
    EXPECT_EQ(profile->makeCircle(diameter / 2), Zkad::eOk);
    EXPECT_EQ(imp->setStartProfile(std::move(profile)), Zkad::eOk);
    const ZkGeVector3d start = a.startDirection();
    std::unique_ptr<ZkGeCurve3d> path = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d::kOrigin - start * a.radius, a.normal, start, a.radius, 0.0, a.angle);
    if (a.reversed) path->reverseParam();
    EXPECT_EQ(imp->getCurveSweep()->setPathFromCurve(path, a.normal), Zkad::eOk);
    imp->invalidateCache();
    run->syncConnectionComponents(run->getStyleId(), 0);
    return sampleAppend(db, run);
}

} // namespace

// A conduit 4 across on an eighth of a turn of radius 1106.7 turning right, run backwards, cut
// by a plane across it (its body 650 long, as the duct, pipe and cable tray of the same drawn
// values): the two sides add up to the whole, which is pi^2 r^2 R, at the origin and turned a
// quarter turn and moved 8e6 out.
TEST(CutsFound, TheTwoSidesOfALongArcRunCutAcrossAddUpToTheWholeNearAndFar) {
    PropArc arc;
    arc.normal = ZkGeVector3d(0, 0, -1);
    arc.startAngle = 5.6654477434276584;
    arc.radius = 1106.7198425518218;
    arc.angle = M_PI / 4;
    arc.reversed = true;
    const PropPlacement far{
        M_PI / 2, ZkGeVector3d(0.53189855484974813, 0.012474018067704467, -0.84671620170042561),
        ZkGeVector3d(7869047, -3902138.5, 8115653.4515321255)};
    const double exact = M_PI * M_PI * 2 * 2 * arc.radius / 4;
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "8e6 out" : "at the origin");
        Drawing d;
        const ZkDbObjectId id = addArcConduit(d.db.get(), arc, 4.0);
        // The plane as the property drew it 8e6 out, carried back for the run at the origin.
        ZkGePoint3d through(7869467.000186, -3902254.759367, 8115274.276347);
        ZkGeVector3d normal = ZkGeVector3d(0.234822, 0.967539, -0.093416).normal();
        if (moved) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            ASSERT_TRUE(e);
            ASSERT_EQ(e->transformBy(far.matrix()), Zkad::eOk);
        } else {
            const ZkGeMatrix3d back = far.matrix().inverse();
            through.transformBy(back);
            normal.transformBy(back);
        }
        Solid whole;
        ASSERT_TRUE(solidOf(d.db.get(), id, whole));
        ASSERT_NEAR(whole.volume, exact, 1e-6 * exact);
        const ZkGePlane plane(through, normal), opposite(through, -normal);
        const Cut kept = cutOf(whole, &plane);
        const Cut other = cutOf(whole, &opposite);
        EXPECT_EQ(kept.status, Zkad::eOk);
        EXPECT_EQ(other.status, Zkad::eOk);
        // The plane cuts the run across: each side holds a good part of it.
        EXPECT_GT(kept.volume, 0.01 * exact);
        EXPECT_GT(other.volume, 0.01 * exact);
        EXPECT_NEAR(kept.volume + other.volume, whole.volume, 1e-6 * whole.volume);
    }
}

// A straight duct of a round section 0.5 across, 10000 long along (1, 2, 3), turned 0.7 about -X
// and moved to (-1e7, -1e7, -1e7): its body, and its axis and middle where it stands.
struct LongThinDuct {
    Drawing d;
    Solid whole;
    ZkGeVector3d axis;
    ZkGePoint3d middle;
};
void makeLongThinDuctFarOut(LongThinDuct& out) {
    auto* run = new TevbDbDuct;
    ASSERT_EQ(run->setDatabaseDefaults(out.d.db.get()), Zkad::eOk);
    tevSetDefaultsIfWritable(run, out.d.db.get());
    TevbImpSegment* imp = run->getImpForWrite();
    auto profile = std::make_unique<TevProfile>();
    ASSERT_EQ(profile->makeCircle(0.25), Zkad::eOk);
    ASSERT_EQ(imp->setStartProfile(std::move(profile)), Zkad::eOk);
    const ZkGeVector3d along = ZkGeVector3d(1, 2, 3).normal();
    ASSERT_EQ(imp->setPathDirection(along), Zkad::eOk);
    ASSERT_EQ(imp->setLineLength(10000.0), Zkad::eOk);
    run->syncConnectionComponents(run->getStyleId(), 0);
    const ZkDbObjectId id = sampleAppend(out.d.db.get(), run);
    const PropPlacement at{0.7, ZkGeVector3d(-1, 0, 0), ZkGeVector3d(-1e7, -1e7, -1e7)};
    {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        ASSERT_TRUE(e);
        ASSERT_EQ(e->transformBy(at.matrix()), Zkad::eOk);
    }
    ASSERT_TRUE(solidOf(out.d.db.get(), id, out.whole));
    ASSERT_NEAR(out.whole.volume, M_PI * 0.25 * 0.25 * 10000.0, 1e-3);
    out.axis = along;
    out.axis.transformBy(at.matrix());
    out.middle = at.matrix() * (ZkGePoint3d::kOrigin + along * 5000.0);
}

// The duct above: a level plane above its body (2689 above the box, which is 2690 high) keeps
// nothing above and the whole body below (both sides came back empty, status 0).
TEST(CutsFound, ALevelPlaneAboveALongThinDuctFarOutKeepsItWholeBelow) {
    LongThinDuct duct;
    ASSERT_NO_FATAL_FAILURE(makeLongThinDuctFarOut(duct));
    const ZkGePoint3d through(-10002673.335137, -10009253.770369, -9994621.494017);
    ASSERT_GT(through.z, duct.whole.box.getMaxPoint().z + 2000.0);
    expectWholeOnOneSide(duct.whole, through, ZkGeVector3d(0, 0, 1));
}

// The duct above: a plane along it, 2 beside its axis (four times the section's width), crosses
// the body's box but misses the body; it keeps nothing on the far side and the whole body on
// the other (the kernel's intersection with the block standing on the plane came back empty).
TEST(CutsFound, APlaneAlongALongThinDuctFarOutBesideItKeepsItWholeOnOneSide) {
    LongThinDuct duct;
    ASSERT_NO_FATAL_FAILURE(makeLongThinDuctFarOut(duct));
    for (const ZkGeVector3d& across : {ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis}) {
        const ZkGeVector3d beside = duct.axis.crossProduct(across).normal();
        // Not upright: the clip measures its plane along the world's z.
        ASSERT_GT(std::fabs(beside.z), 0.1);
        const ZkGePoint3d through = duct.middle + beside * 2.0;
        // The plane crosses the body's box: the box's corners lie well on both sides of it.
        const ZkGePlane plane(through, beside);
        const ZkGePoint3d lo = duct.whole.box.getMinPoint(), hi = duct.whole.box.getMaxPoint();
        bool ahead = false, behind = false;
        for (int corner = 0; corner < 8; ++corner) {
            const double side = plane.signedDistanceTo(ZkGePoint3d((corner & 1) ? hi.x : lo.x,
                                                                   (corner & 2) ? hi.y : lo.y,
                                                                   (corner & 4) ? hi.z : lo.z));
            ahead = ahead || side > 100.0;
            behind = behind || side < -100.0;
        }
        ASSERT_TRUE(ahead && behind);
        expectWholeOnOneSide(duct.whole, through, beside);
    }
}
} // namespace cuts_test
