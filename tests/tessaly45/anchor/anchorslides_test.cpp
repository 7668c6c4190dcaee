// An anchored entity moved along its reference lands where it was put: moved along a line or a
// duct, slid about an arc's centre, and moved back it stands where it stood, whatever its
// anchor, flips and reference point, at the origin and far from it.

#include "tessaly45/anchor/anchors.h"

#include "support/anchoring.h"
#include "support/drawing.h"
#include "support/linefittings.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace anchor_anchorslides_test {

namespace {

using namespace anchoring;

enum class Kind { kCurve, kMember, kFitting };

const char* nameOf(Kind kind) {
    switch (kind) {
    case Kind::kCurve:
        return "entity to curve";
    case Kind::kMember:
        return "entity to member";
    case Kind::kFitting:
        return "fitting to curve";
    }
    return "";
}

Zkad::ErrorStatus anchorAs(Kind kind, const ZkDbObjectId& bar, const ZkDbObjectId& reference,
                           const Anchoring& a) {
    switch (kind) {
    case Kind::kCurve:
        return anchor<TevbDbAnchorEntToCurve>(bar, reference, a);
    case Kind::kMember:
        return anchor<TevbDbAnchorEntToBSMember>(bar, reference, a);
    case Kind::kFitting:
        return anchor<TevbDbAnchorFittingToCurve>(bar, reference, a);
    }
    return Zkad::eInvalidInput;
}

std::string describe(const ZkGeMatrix3d& m) {
    std::ostringstream out;
    out.precision(10);
    const ZkGePoint3d o = m.getCsOrigin();
    const ZkGeVector3d x = m.getCsXAxis().normal();
    out << "origin (" << o.x << ", " << o.y << ", " << o.z << ") x (" << x.x << ", " << x.y << ", "
        << x.z << ")";
    return out.str();
}

// A duct along the curve, its up direction Z.
ZkDbObjectId addDuctOn(TestDrawing& d, std::unique_ptr<ZkGeCurve3d> path) {
    const ZkDbObjectId duct = d.appendToModelSpace(new TevbDbDuct);
    ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForWrite);
    EXPECT_EQ(run->rebuildOnCurve(std::move(path), ZkGeVector3d::kZAxis), Zkad::eOk);
    return duct;
}

// The tolerance of a frame compared at coordinates of the size of at.
double toleranceAt(const ZkGePoint3d& at) {
    return 1e-9 * 10 + 64e-15 * at.asVector().length();
}

} // namespace

// An entity anchored to a line or a duct from x to x + 30, 12 along it, moved 0.25 along it and
// back, lands 0.25 along and then where it stood: flipped in X it landed twice its width off by
// its origin (3.25 where 7.25 for a 2-wide one) and one width off by either edge, at the origin
// and at x 1e6; unflipped, and under the member and fitting anchors, it landed exactly.
TEST(TevbAnchorOnALine, AnEntityMovedAlongItLandsWhereItWasPut) {
    for (const double x0 : {0.0, 1e6}) {
        for (const bool duct : {false, true}) {
            for (const Kind kind : {Kind::kCurve, Kind::kMember, Kind::kFitting}) {
                if (kind == Kind::kMember && !duct) continue;
                for (const int32_t referencePoint : {0, 1, 2}) {
                    for (const double width : {2.0, 6.0}) {
                        for (const bool flipX : {false, true}) {
                            SCOPED_TRACE(::testing::Message()
                                         << "at " << x0 << (duct ? " duct " : " line ")
                                         << nameOf(kind) << " reference point " << referencePoint
                                         << " width " << width << (flipX ? " flipped" : ""));
                            TestDrawing d;
                            const ZkGePoint3d start(x0, 0, 0), end(x0 + 30, 0, 0);
                            const ZkDbObjectId reference =
                                duct ? addDuctOn(d, std::make_unique<ZkGeLineSeg3d>(start, end))
                                     : d.appendToModelSpace(new ZkDbLine(start, end));
                            const ZkDbObjectId bar = addBar(d, {x0 + 3, 20, 0}, width);
                            Anchoring a;
                            a.referencePoint = referencePoint;
                            a.distance = 12.0;
                            a.flipX = flipX;
                            ASSERT_EQ(anchorAs(kind, bar, reference, a), Zkad::eOk);
                            const ZkGeMatrix3d placed = ecsOf(bar);
                            // The reference: placed by the anchor, not where it was added.
                            ASSERT_GT(placed.getCsOrigin().distanceTo({x0 + 3, 20, 0}), 1.0)
                                << describe(placed);
                            const ZkGeMatrix3d along =
                                ZkGeMatrix3d::translation(ZkGeVector3d(0.25, 0, 0));
                            transformEntity(bar, along);
                            EXPECT_LT(frameDifference(ecsOf(bar), along * placed, 10.0),
                                      toleranceAt(start))
                                << describe(ecsOf(bar)) << " where " << describe(along * placed);
                            transformEntity(bar, along.inverse());
                            EXPECT_LT(frameDifference(ecsOf(bar), placed, 10.0), toleranceAt(start))
                                << describe(ecsOf(bar)) << " where " << describe(placed);
                        }
                    }
                }
            }
        }
    }
}

// A 6-wide bar anchored 9 along a three-quarter arc of radius 5 (turning either way), slid
// 0.3 or 0.05 radians about the arc's centre either way and back, lands turned with the slide
// and then where it stood, under the entity and the fitting anchors, by any reference point,
// flipped in X or not. The fitting anchor landed 1.22 off by its start edge slid 0.3, its X
// turned 0.245; flipped by its end edge slid 0.05, 0.435 off and 0.869 after sliding back.
TEST(TevbAnchorOnAnArc, AnEntitySlidAlongTheArcAndBackLandsWhereItWasPut) {
    for (const Kind kind : {Kind::kCurve, Kind::kFitting}) {
        for (const double turn : {1.0, -1.0}) {
            for (const int32_t referencePoint : {0, 1, 2}) {
                for (const bool flipX : {false, true}) {
                    for (const double slide : {0.3, -0.3, 0.05, -0.05}) {
                        SCOPED_TRACE(::testing::Message()
                                     << nameOf(kind) << " turning " << turn << " reference point "
                                     << referencePoint << (flipX ? " flipped" : "") << " slid "
                                     << slide);
                        TestDrawing d;
                        const ZkGeVector3d normal(0, 0, turn);
                        const ZkDbObjectId arc = d.appendToModelSpace(
                            new ZkDbArc(ZkGePoint3d::kOrigin, normal, 5.0, 0.0, 1.5 * M_PI));
                        const ZkDbObjectId bar = addBar(d, {0, 0, 15}, 6.0);
                        Anchoring a;
                        a.referencePoint = referencePoint;
                        a.distance = 9.0;
                        a.flipX = flipX;
                        ASSERT_EQ(anchorAs(kind, bar, arc, a), Zkad::eOk);
                        const ZkGeMatrix3d placed = ecsOf(bar);
                        ASSERT_LT(placed.getCsOrigin().z, 1.0) << describe(placed);
                        const ZkGeMatrix3d about = ZkGeMatrix3d::rotation(slide, normal);
                        transformEntity(bar, about);
                        EXPECT_LT(frameDifference(ecsOf(bar), about * placed, 10.0), 1e-8)
                            << describe(ecsOf(bar)) << " where " << describe(about * placed);
                        transformEntity(bar, about.inverse());
                        EXPECT_LT(frameDifference(ecsOf(bar), placed, 10.0), 1e-8)
                            << describe(ecsOf(bar)) << " where " << describe(placed);
                    }
                }
            }
        }
    }
}

// Any anchor kind, on a line, a duct or an arc anywhere out to 1e7 (an arc turning either way),
// by any reference point, flipped or not in X and Y: moved along its reference and back, the
// entity lands carried by the move and then where it stood.
RC_GTEST_PROP(TevbAnchorSlides, AnAnchoredEntityMovedAlongItsReferenceAndBackLandsWhereItWasPut,
              ()) {
    const Kind kind = *rc::gen::element(Kind::kCurve, Kind::kMember, Kind::kFitting);
    // 0 a line, 1 a duct, 2 an arc; the member anchor hangs on a duct.
    const int shape = kind == Kind::kMember ? 1 : *rc::gen::inRange(0, 3);
    auto coordinate = [] {
        return *rc::gen::oneOf(
            rc::gen::element(0.0, 300.0, 1e6, -7e5, 1e7),
            rc::gen::map(rc::gen::inRange(-1000000, 1000000), [](int v) { return v * 10.0; }));
    };
    const ZkGePoint3d at(coordinate(), coordinate(), coordinate());
    const double width = *rc::gen::element(1.0, 2.0, 3.5, 6.0);
    Anchoring a;
    a.referencePoint = *rc::gen::inRange(0, 3);
    a.flipX = *rc::gen::arbitrary<bool>();
    a.flipY = *rc::gen::arbitrary<bool>();
    a.distance = *rc::gen::element(14.0, 15.0, 16.5);
    const double move = *rc::gen::element(0.25, -0.5, 1.0);
    const double turn = *rc::gen::element(1.0, -1.0);
    RC_TAG(nameOf(kind), shape, a.referencePoint, a.flipX);

    TestDrawing d;
    ZkDbObjectId reference;
    ZkGeMatrix3d slide;
    const double radius = 8.0;
    if (shape == 2) {
        const ZkGeVector3d normal(0, 0, turn);
        reference = d.appendToModelSpace(new ZkDbArc(at, normal, radius, 0.0, 1.5 * M_PI));
        const ZkGeVector3d c = at.asVector();
        slide = ZkGeMatrix3d::translation(c) * ZkGeMatrix3d::rotation(move / radius, normal) *
                ZkGeMatrix3d::translation(-c);
    } else {
        const ZkGePoint3d start = at, end = at + ZkGeVector3d(40, 0, 0);
        reference = shape == 1 ? addDuctOn(d, std::make_unique<ZkGeLineSeg3d>(start, end))
                               : d.appendToModelSpace(new ZkDbLine(start, end));
        slide = ZkGeMatrix3d::translation(ZkGeVector3d(move, 0, 0));
    }
    const ZkDbObjectId bar = addBar(d, at + ZkGeVector3d(0, 0, 30), width);
    RC_ASSERT(anchorAs(kind, bar, reference, a) == Zkad::eOk);
    const ZkGeMatrix3d placed = ecsOf(bar);
    RC_ASSERT(placed.getCsOrigin().distanceTo(at + ZkGeVector3d(0, 0, 30)) > 1.0);
    const double tolerance = 1e-8 * 10 + 64e-15 * at.asVector().length();
    auto lands = [&](const ZkGeMatrix3d& want, const char* what) {
        const ZkGeMatrix3d now = ecsOf(bar);
        if (frameDifference(now, want, 10.0) > tolerance)
            RC_FAIL(std::string(what) + ": " + describe(now) + " where " + describe(want));
    };
    transformEntity(bar, slide);
    lands(slide * placed, "moved along");
    transformEntity(bar, slide.inverse());
    lands(placed, "moved back");
}

} // namespace anchor_anchorslides_test
