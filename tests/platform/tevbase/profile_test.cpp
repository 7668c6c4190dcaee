#include "tevbase/profile.h"

#include "zk/db/polyline.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace profile_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

void expectExtents(const TevProfile& p, ZkGePoint2d lo, ZkGePoint2d hi, const char* what) {
    ZkGePoint2d a, b;
    ASSERT_TRUE(p.getExtents(a, b)) << what;
    EXPECT_NEAR(a.x, lo.x, 1e-9) << what;
    EXPECT_NEAR(a.y, lo.y, 1e-9) << what;
    EXPECT_NEAR(b.x, hi.x, 1e-9) << what;
    EXPECT_NEAR(b.y, hi.y, 1e-9) << what;
}

// Two profiles agree when their rings sample to the same points.
void expectSameShape(const TevProfile& a, const TevProfile& b) {
    ASSERT_EQ(a.numLoops(), b.numLoops());
    for (size_t l = 0; l < a.numLoops(); ++l) {
        ASSERT_EQ(a.getLoop(l)->numCurves(), b.getLoop(l)->numCurves());
        for (size_t c = 0; c < a.getLoop(l)->numCurves(); ++c) {
            const ZkGeCurve2d* ca = a.getLoop(l)->curveAt(c);
            const ZkGeCurve2d* cb = b.getLoop(l)->curveAt(c);
            ASSERT_EQ(ca->type(), cb->type());
            std::vector<ZkGePoint2d> pa, pb;
            ca->getSamplePoints(9, pa);
            cb->getSamplePoints(9, pb);
            for (size_t i = 0; i < pa.size(); ++i)
                EXPECT_TRUE(pa[i].isEqualTo(pb[i], ZkGeTol(1e-9, 1e-9)));
        }
    }
    EXPECT_EQ(a.insertionPoint(), b.insertionPoint());
}

} // namespace

TEST(TevProfile, MakersBuildOneClosedCounterClockwiseRingAboutTheInsertionPoint) {
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus(TevProfile&)> make;
        size_t curves;
        ZkGePoint2d lo, hi;
        double area;
    } cases[] = {
        {"circle", [](TevProfile& p) { return p.makeCircle(3.0); }, 1, {-3, -3}, {3, 3}, kPi * 9.0},
        {"ellipse",
         [](TevProfile& p) { return p.makeEllipse(10.0, 4.0); },
         1,
         {-5, -2},
         {5, 2},
         kPi * 10.0},
        {"upright ellipse",
         [](TevProfile& p) { return p.makeEllipse(10.0, 4.0, 0.5 * kPi); },
         1,
         {-2, -5},
         {2, 5},
         kPi * 10.0},
        {"rectangle",
         [](TevProfile& p) { return p.makeRectangle(4.0, 2.0); },
         4,
         {-2, -1},
         {2, 1},
         8.0},
        {"turned rectangle",
         [](TevProfile& p) { return p.makeRectangle(4.0, 2.0, 0.5 * kPi); },
         4,
         {-1, -2},
         {1, 2},
         8.0},
        {"rounded rectangle",
         [](TevProfile& p) { return p.makeRoundedRectangle(4.0, 2.0, 0.5); },
         8,
         {-2, -1},
         {2, 1},
         8.0 - (4.0 - kPi) * 0.25},
        {"rounded to a stadium",
         [](TevProfile& p) { return p.makeRoundedRectangle(4.0, 2.0, 5.0); },
         6,
         {-2, -1},
         {2, 1},
         2.0 * 2.0 + kPi},
        {"second form as the modules make it",
         [](TevProfile& p) { return p.makeRoundedRectangle(6.0, 6.0, 0.001, 0.0); },
         8,
         {-3, -3},
         {3, 3},
         36.0},
    };
    for (const Case& c : cases) {
        TevProfile p;
        ASSERT_EQ(c.make(p), Zkad::eOk) << c.name;
        ASSERT_EQ(p.numLoops(), 1u) << c.name;
        EXPECT_EQ(p.numCurves(), c.curves) << c.name;
        EXPECT_TRUE(p.getLoop()->isClosed()) << c.name;
        expectExtents(p, c.lo, c.hi, c.name);
        EXPECT_NEAR(p.getLoop()->signedArea(), c.area, 1e-2 * c.area) << c.name;

        // The same maker about another insertion point gives the same shape moved there.
        TevProfile moved(ZkGePoint2d(10, 20));
        ASSERT_EQ(c.make(moved), Zkad::eOk) << c.name;
        expectExtents(moved, c.lo + ZkGeVector2d(10, 20), c.hi + ZkGeVector2d(10, 20), c.name);
    }
}

TEST(TevProfile, MakersRefuseSizesThatAreNotPositiveAndKeepTheShape) {
    TevProfile p;
    ASSERT_EQ(p.makeRectangle(4.0, 2.0), Zkad::eOk);
    EXPECT_EQ(p.makeCircle(0.0), Zkad::eInvalidInput);
    EXPECT_EQ(p.makeEllipse(2.0, -1.0), Zkad::eInvalidInput);
    EXPECT_EQ(p.makeRectangle(0.0, 2.0), Zkad::eInvalidInput);
    EXPECT_EQ(p.makeRoundedRectangle(2.0, 2.0, -0.1), Zkad::eInvalidInput);
    EXPECT_EQ(p.numCurves(), 4u);
    expectExtents(p, {-2, -1}, {2, 1}, "kept");
}

// A NaN passes a "size <= tolerance" test: every maker and every resizing refuses a size,
// radius, factor or turn that is not a usable number, and the shape stays as it was.
TEST(TevProfile, MakersAndResizingRefuseNumbersThatAreNoNumbers) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus(TevProfile&)> make;
    } cases[] = {
        {"circle NaN", [&](TevProfile& p) { return p.makeCircle(nan); }},
        {"circle infinite", [&](TevProfile& p) { return p.makeCircle(inf); }},
        {"ellipse NaN axis", [&](TevProfile& p) { return p.makeEllipse(nan, 1.0); }},
        {"ellipse NaN turn", [&](TevProfile& p) { return p.makeEllipse(2.0, 1.0, nan); }},
        {"rectangle NaN width", [&](TevProfile& p) { return p.makeRectangle(nan, 2.0); }},
        {"rectangle huge height", [&](TevProfile& p) { return p.makeRectangle(2.0, 1e300); }},
        {"rectangle NaN turn", [&](TevProfile& p) { return p.makeRectangle(2.0, 2.0, nan); }},
        {"rounded NaN radius",
         [&](TevProfile& p) { return p.makeRoundedRectangle(2.0, 2.0, nan); }},
        {"rounded NaN height",
         [&](TevProfile& p) { return p.makeRoundedRectangle(2.0, nan, 0.1); }},
        {"scale NaN", [&](TevProfile& p) { return p.scale(nan, 1.0); }},
        {"scale infinite", [&](TevProfile& p) { return p.scale(1.0, -inf); }},
        {"resize NaN", [&](TevProfile& p) { return p.resize(nan, 2.0); }},
        {"rotate NaN", [&](TevProfile& p) { return p.rotate(nan); }},
        {"move NaN", [&](TevProfile& p) { return p.move(ZkGeVector2d(nan, 0.0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevProfile p;
        ASSERT_EQ(p.makeRectangle(4.0, 2.0), Zkad::eOk);
        EXPECT_EQ(c.make(p), Zkad::eInvalidInput);
        EXPECT_EQ(p.numCurves(), 4u);
        expectExtents(p, {-2, -1}, {2, 1}, c.name);
    }
}

TEST(TevProfile, TransformsMoveTheRingsAndRefreshTheExtents) {
    TevProfile p;
    p.makeRectangle(4.0, 2.0);
    EXPECT_DOUBLE_EQ(p.width(), 4.0);
    ASSERT_EQ(p.move({1, 1}), Zkad::eOk);
    expectExtents(p, {-1, 0}, {3, 2}, "moved");
    EXPECT_EQ(p.insertionPoint(), ZkGePoint2d(1, 1));
    ASSERT_EQ(p.rotate(0.5 * kPi), Zkad::eOk);
    expectExtents(p, {-2, -1}, {0, 3}, "rotated about the origin");
    ASSERT_EQ(p.rotate(-0.5 * kPi, {-1, 1}), Zkad::eOk);
    expectExtents(p, {-3, 0}, {1, 2}, "rotated back about its centre");
    ZkGeMatrix2d singular;
    singular(0, 0) = 0.0;
    EXPECT_EQ(p.transformBy(singular), Zkad::eInvalidInput);
    EXPECT_EQ(p.scale(0.0, 1.0), Zkad::eInvalidInput);
    expectExtents(p, {-3, 0}, {1, 2}, "refused transforms");
}

TEST(TevProfile, UnevenScalingTurnsCirclesIntoEllipses) {
    TevProfile p;
    p.makeCircle(3.0);
    ASSERT_EQ(p.scale(2.0, 1.0), Zkad::eOk);
    ASSERT_EQ(p.numCurves(), 1u);
    const auto* ell = p.getLoop()->curveAt(0);
    ASSERT_EQ(ell->type(), ZkGe::kEllipArc2d);
    EXPECT_NEAR(static_cast<const ZkGeEllipArc2d*>(ell)->majorRadius(), 6.0, 1e-12);
    EXPECT_NEAR(static_cast<const ZkGeEllipArc2d*>(ell)->minorRadius(), 3.0, 1e-12);
    expectExtents(p, {-6, -3}, {6, 3}, "scaled circle");
    EXPECT_TRUE(p.getLoop()->isClosed());

    // A quarter arc of a rounded corner, scaled unevenly, still meets its neighbours.
    TevProfile r;
    r.makeRoundedRectangle(4.0, 2.0, 0.5, 0.3);
    ASSERT_EQ(r.scale(3.0, 0.5), Zkad::eOk);
    EXPECT_TRUE(r.getLoop()->isClosed());
    EXPECT_GT(r.getLoop()->signedArea(), 0.0);
    // A mirror keeps the ring closed and runs it the other way.
    ASSERT_EQ(r.scale(-1.0, 1.0), Zkad::eOk);
    EXPECT_TRUE(r.getLoop()->isClosed());
    EXPECT_LT(r.getLoop()->signedArea(), 0.0);
}

TEST(TevProfile, ResizeKeepsTheCentreOfTheExtents) {
    struct Case {
        const char* name;
        std::function<void(TevProfile&)> make;
    } cases[] = {
        {"circle", [](TevProfile& p) { p.makeCircle(1.0); }},
        {"rectangle", [](TevProfile& p) { p.makeRectangle(3.0, 1.0, 0.2); }},
        {"rounded", [](TevProfile& p) { p.makeRoundedRectangle(3.0, 1.0, 0.25); }},
    };
    for (const Case& c : cases) {
        TevProfile p(ZkGePoint2d(5, -2));
        c.make(p);
        ZkGeBoundBlock2d before = p.extents();
        ASSERT_EQ(p.resize(10.0, 4.0), Zkad::eOk) << c.name;
        EXPECT_NEAR(p.width(), 10.0, 1e-9) << c.name;
        EXPECT_NEAR(p.height(), 4.0, 1e-9) << c.name;
        ZkGeBoundBlock2d after = p.extents();
        EXPECT_NEAR(after.getMinPoint().x + after.getMaxPoint().x,
                    before.getMinPoint().x + before.getMaxPoint().x, 1e-9)
            << c.name;
        EXPECT_NEAR(after.getMinPoint().y + after.getMaxPoint().y,
                    before.getMinPoint().y + before.getMaxPoint().y, 1e-9)
            << c.name;
        EXPECT_EQ(p.resize(0.0, 4.0), Zkad::eInvalidInput) << c.name;
    }
    TevProfile empty;
    EXPECT_EQ(empty.resize(1.0, 1.0), Zkad::eInvalidInput);
}

TEST(TevProfile, ACopyIsIndependent) {
    TevProfile p(ZkGePoint2d(1, 2));
    p.makeRoundedRectangle(4.0, 2.0, 0.5);
    std::unique_ptr<TevProfile> c = p.copy();
    expectSameShape(p, *c);
    c->move({10, 0});
    expectExtents(p, {-1, 1}, {3, 3}, "original");
    TevProfile other;
    ASSERT_EQ(other.copyFrom(&p), Zkad::eOk);
    expectSameShape(p, other);
    EXPECT_EQ(other.copyFrom(nullptr), Zkad::eInvalidInput);
}

TEST(TevProfile, RingsMustBeClosedAndReverseFlipsTheOrientation) {
    TevProfileLoop open;
    open.appendCurve(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(0, 0), ZkGePoint2d(1, 0)));
    open.appendCurve(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(1, 0), ZkGePoint2d(1, 1)));
    TevProfile p;
    EXPECT_EQ(p.addLoop(open), Zkad::eInvalidInput);
    EXPECT_EQ(p.addLoop(TevProfileLoop()), Zkad::eInvalidInput);
    EXPECT_TRUE(p.isEmpty());
    ZkGePoint2d a, b;
    EXPECT_FALSE(p.getExtents(a, b));
    EXPECT_EQ(p.width(), 0.0);

    open.appendCurve(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(1, 1), ZkGePoint2d(0, 0)));
    ASSERT_TRUE(open.isClosed());
    EXPECT_NEAR(open.signedArea(), 0.5, 1e-12);
    open.reverse();
    EXPECT_TRUE(open.isClosed());
    EXPECT_NEAR(open.signedArea(), -0.5, 1e-12);
    ASSERT_EQ(p.addLoop(open), Zkad::eOk);
    expectExtents(p, {0, 0}, {1, 1}, "added ring");
}

TEST(TevProfile, PolylineOutlinesNeedAClosedPolyline) {
    auto outline = [](bool closed, bool repeatFirst) {
        auto pl = std::make_unique<ZkDbPolyline>();
        pl->addVertexAt(0, {0, 0});
        pl->addVertexAt(1, {4, 0}, 1.0);
        pl->addVertexAt(2, {4, 2});
        pl->addVertexAt(3, {4, 2}); // coincident with the one before: skipped
        pl->addVertexAt(4, {0, 2});
        if (repeatFirst) pl->addVertexAt(5, {0, 0});
        pl->setClosed(closed);
        return pl;
    };
    struct Case {
        bool closed, repeatFirst;
        Zkad::ErrorStatus want;
    } cases[] = {{true, false, Zkad::eOk},
                 {false, true, Zkad::eOk},
                 {true, true, Zkad::eOk},
                 {false, false, Zkad::eInvalidInput}};
    for (const Case& c : cases) {
        TevProfile p;
        auto pl = outline(c.closed, c.repeatFirst);
        ASSERT_EQ(p.makeFromPolyline(*pl), c.want) << c.closed << c.repeatFirst;
        if (c.want != Zkad::eOk) {
            EXPECT_TRUE(p.isEmpty());
            continue;
        }
        EXPECT_EQ(p.numCurves(), 4u);
        EXPECT_EQ(p.getLoop()->curveAt(1)->type(), ZkGe::kCircArc2d);
        expectExtents(p, {0, 0}, {5, 2}, "outline");
    }
    ZkDbPolyline one;
    one.addVertexAt(0, {0, 0});
    TevProfile p;
    EXPECT_EQ(p.makeFromPolyline(one), Zkad::eInvalidInput);
}

TEST(TevProfile, FilingRoundTripsEveryCurveKind) {
    TevProfile source(ZkGePoint2d(0.5, -0.5));
    source.makeRoundedRectangle(4.0, 2.0, 0.5, 0.25);
    TevProfile hole;
    hole.makeEllipse(1.0, 0.5);
    hole.scale(1.0, 1.0);
    TevProfileLoop ring = *hole.getLoop();
    ring.reverse();
    ASSERT_EQ(source.addLoop(ring), Zkad::eOk);
    TevProfile circle;
    circle.makeCircle(0.1);
    ASSERT_EQ(source.addLoop(*circle.getLoop()), Zkad::eOk);

    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler filer(type);
        ASSERT_EQ(source.dwgOutFields(&filer), Zkad::eOk);
        filer.rewind();
        TevProfile read;
        ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
        expectSameShape(source, read);
        EXPECT_TRUE(filer.atEnd());
    }
    ZkDbDxfFiler dxf;
    ASSERT_EQ(source.dxfOutFields(&dxf), Zkad::eOk);
    TevProfile read;
    ASSERT_EQ(read.dxfInFields(&dxf), Zkad::eOk);
    expectSameShape(source, read);
    EXPECT_TRUE(dxf.atEndOfObject());
}

TEST(TevProfile, AFailedReadKeepsTheRings) {
    TevProfile source;
    source.makeRectangle(4.0, 2.0);
    ZkDbDwgFiler filer;
    source.dwgOutFields(&filer);
    // Everything but the last item.
    ZkDbDwgFiler cut;
    filer.rewind();
    int16_t version = 0;
    ZkGePoint2d ins;
    uint32_t loops = 0, curves = 0;
    filer.readInt16(&version);
    filer.readPoint2d(&ins);
    filer.readUInt32(&loops);
    filer.readUInt32(&curves);
    cut.writeInt16(version);
    cut.writePoint2d(ins);
    cut.writeUInt32(loops);
    cut.writeUInt32(curves);
    cut.writeInt16(ZkGe::kLineSeg2d);
    cut.writePoint2d({0, 0});
    cut.rewind();
    TevProfile kept;
    kept.makeCircle(1.0);
    EXPECT_NE(kept.dwgInFields(&cut), Zkad::eOk);
    EXPECT_EQ(kept.numCurves(), 1u);

    ZkDbDxfFiler dxf;
    dxf.writeString(100, "TevProfile");
    dxf.writePoint2d(10, {0, 0});
    dxf.writeInt32(90, 1);
    dxf.writeInt32(91, 1);
    dxf.writeInt16(72, 99); // no such curve kind
    EXPECT_EQ(kept.dxfInFields(&dxf), Zkad::eBadDxfSequence);
    EXPECT_EQ(kept.numCurves(), 1u);
}

// Arcs that collapsed to a point in memory hold axes no constructor makes (zero, or the axes
// of a transformed point). Whatever the ring holds, the first save writes what reading makes
// of it, so saving what was read gives the same bytes.
TEST(TevProfile, ArcsWithDegenerateAxesSaveTheSameBytesTwice) {
    ZkGeMatrix2d stretch;
    stretch.setToScaling(2.0);
    ZkGeEllipArc2d point({1, 1}, {1, 0}, {0, 1}, 0.0, 0.0);
    point.transformBy(stretch);
    ZkGeEllipArc2d thin({0, 0}, {1, 0}, {0, 1}, 0.0, 0.0, 0.25, 0.25 + 2.0 * kPi);
    thin.transformBy(stretch);
    ZkGeCircArc2d dot({3, 3}, 0.0, 0.0, 2.0 * kPi);
    dot.transformBy(stretch);
    const struct {
        const char* name;
        const ZkGeCurve2d& curve;
    } cases[] = {{"elliptical arc collapsed to a point", point},
                 {"elliptical arc collapsed with a start angle", thin},
                 {"circular arc collapsed to a point", dot}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TevProfileLoop ring;
        ASSERT_TRUE(ring.appendCurve(c.curve.copy()));
        TevProfile source;
        ASSERT_EQ(source.addLoop(ring), Zkad::eOk);

        for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
            ZkDbDwgFiler first(type);
            ASSERT_EQ(source.dwgOutFields(&first), Zkad::eOk);
            first.rewind();
            TevProfile read;
            ASSERT_EQ(read.dwgInFields(&first), Zkad::eOk);
            ZkDbDwgFiler second(type);
            ASSERT_EQ(read.dwgOutFields(&second), Zkad::eOk);
            EXPECT_EQ(first.bytes(), second.bytes());
            expectSameShape(source, read);
        }
        ZkDbDxfFiler dxf;
        ASSERT_EQ(source.dxfOutFields(&dxf), Zkad::eOk);
        TevProfile read;
        ASSERT_EQ(read.dxfInFields(&dxf), Zkad::eOk);
        ZkDbDwgFiler firstDwg, secondDwg;
        source.dwgOutFields(&firstDwg);
        read.dwgOutFields(&secondDwg);
        EXPECT_EQ(firstDwg.bytes(), secondDwg.bytes());
    }
}

namespace {

// Owns a list of curves and hands it out the way the curve maker takes it.
struct CurveList {
    std::vector<std::unique_ptr<ZkGeCurve2d>> owned;
    CurveList& line(double x0, double y0, double x1, double y1) {
        owned.push_back(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(x0, y0), ZkGePoint2d(x1, y1)));
        return *this;
    }
    CurveList& add(std::unique_ptr<ZkGeCurve2d> c) {
        owned.push_back(std::move(c));
        return *this;
    }
    std::vector<const ZkGeCurve2d*> view() const {
        std::vector<const ZkGeCurve2d*> v;
        for (const auto& c : owned)
            v.push_back(c.get());
        return v;
    }
};

} // namespace

TEST(TevProfile, CurvesInAnyOrderAndDirectionChainIntoClosedRings) {
    // A 4 x 2 rectangle given shuffled, two sides reversed, with a 1 x 1 square hole given
    // counter-clockwise, and a stray line that closes nothing.
    CurveList list;
    list.line(4, 0, 4, 2).line(1, 1, 2, 1).line(0, 0, 4, 0).line(7, 7, 8, 8);
    list.line(0, 2, 4, 2).line(2, 1, 2, 1.5).line(1, 1.5, 1, 1).line(0, 0, 0, 2);
    list.line(2, 1.5, 1, 1.5);

    TevProfile plain;
    ASSERT_EQ(plain.makeFromCurves(list.view(), false), Zkad::eOk);
    ASSERT_EQ(plain.numLoops(), 2u);
    EXPECT_EQ(plain.getLoop(0)->numCurves(), 4u);
    EXPECT_EQ(plain.getLoop(1)->numCurves(), 4u);
    EXPECT_TRUE(plain.getLoop(0)->isClosed());
    EXPECT_NEAR(std::fabs(plain.getLoop(0)->signedArea()), 8.0, 1e-9);

    TevProfile oriented;
    ASSERT_EQ(oriented.makeFromCurves(list.view(), true), Zkad::eOk);
    ASSERT_EQ(oriented.numLoops(), 2u);
    EXPECT_NEAR(oriented.getLoop(0)->signedArea(), 8.0, 1e-9);   // outer, counter-clockwise
    EXPECT_NEAR(oriented.getLoop(1)->signedArea(), -0.5, 1e-9); // hole, clockwise
    expectExtents(oriented, {0, 0}, {4, 2}, "oriented");
}

TEST(TevProfile, CurvesThatCloseNoRingAreRefusedAndTheShapeKept) {
    TevProfile p;
    ASSERT_EQ(p.makeCircle(1.0), Zkad::eOk);
    CurveList open;
    open.line(0, 0, 1, 0).line(1, 0, 1, 1).line(1, 1, 0, 2);
    EXPECT_EQ(p.makeFromCurves(open.view(), true), Zkad::eInvalidInput);
    EXPECT_EQ(p.makeFromCurves({}, true), Zkad::eInvalidInput);
    EXPECT_EQ(p.makeFromCurves({nullptr}, false), Zkad::eInvalidInput);
    ASSERT_EQ(p.numLoops(), 1u);
    expectExtents(p, {-1, -1}, {1, 1}, "kept circle");
}

TEST(TevProfile, ArcsChainWithLinesAndAWholeCircleIsARingOfItsOwn) {
    // A slot: two lines and two half circles, one of them given clockwise; and a lone circle.
    CurveList list;
    list.line(0, -1, 2, -1).line(2, 1, 0, 1);
    list.add(std::make_unique<ZkGeCircArc2d>(ZkGePoint2d(2, 0), 1.0, 0.0, kPi,
                                             ZkGeVector2d(0, 1), true));
    list.add(std::make_unique<ZkGeCircArc2d>(ZkGePoint2d(0, 0), 1.0, 0.5 * kPi, 1.5 * kPi));
    list.add(std::make_unique<ZkGeCircArc2d>(ZkGePoint2d(10, 0), 0.5, 0.0, 2.0 * kPi));
    TevProfile p;
    ASSERT_EQ(p.makeFromCurves(list.view(), true), Zkad::eOk);
    ASSERT_EQ(p.numLoops(), 2u);
    EXPECT_EQ(p.getLoop(0)->numCurves(), 4u);
    EXPECT_NEAR(p.getLoop(0)->signedArea(), 4.0 + kPi, 2e-3); // arcs sampled
    EXPECT_EQ(p.getLoop(1)->numCurves(), 1u);
}

TEST(TevProfile, RingFromPointsClosesBackAndSkipsRepeats) {
    struct Case {
        std::vector<ZkGePoint2d> points;
        size_t curves;
    } cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4},
        {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 4}, // repeat and closing point
        {{{0, 0}, {1, 0}, {0, 0}}, 0},                         // too few
        {{}, 0},
    };
    for (const Case& c : cases) {
        TevProfileLoop loop = TevProfileLoop::fromPoints(c.points);
        EXPECT_EQ(loop.numCurves(), c.curves);
        TevProfile p;
        EXPECT_EQ(p.addLoop(std::move(loop)), c.curves ? Zkad::eOk : Zkad::eInvalidInput);
    }
}

TEST(TevProfile, ReferencePointIsTheCentreOfTheArea) {
    // An L of a 2 x 2 square with the upper-right 1 x 1 square cut away: area 3, centre
    // (5/6, 5/6), where the extents' middle would be (1, 1).
    TevProfile l;
    ASSERT_EQ(l.addLoop(TevProfileLoop::fromPoints(
                  {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})),
              Zkad::eOk);
    ZkGePoint2d c = l.referencePoint(0.01);
    EXPECT_NEAR(c.x, 5.0 / 6.0, 1e-12);
    EXPECT_NEAR(c.y, 5.0 / 6.0, 1e-12);

    // A hole pulls the centre away from itself, whichever way the hole runs.
    TevProfile holed;
    ASSERT_EQ(holed.addLoop(TevProfileLoop::fromPoints({{0, 0}, {4, 0}, {4, 2}, {0, 2}})),
              Zkad::eOk);
    ASSERT_EQ(holed.addLoop(TevProfileLoop::fromPoints({{0, 0}, {1, 0}, {1, 2}, {0, 2}})),
              Zkad::eOk);
    c = holed.referencePoint(0.01);
    EXPECT_NEAR(c.x, 2.5, 1e-12); // 8 at x 2 less 2 at x 0.5, over 6
    EXPECT_NEAR(c.y, 1.0, 1e-12);

    // A circle off the origin: the sampled polygon stays within the tolerance.
    TevProfile circle(ZkGePoint2d(3, -2));
    ASSERT_EQ(circle.makeCircle(5.0), Zkad::eOk);
    c = circle.referencePoint(0.01);
    EXPECT_NEAR(c.x, 3.0, 1e-9);
    EXPECT_NEAR(c.y, -2.0, 1e-9);

    EXPECT_EQ(TevProfile().referencePoint(0.01), ZkGePoint2d::kOrigin);
}

TEST(TevProfile, FreeTransformAndScaleRefuseANullProfile) {
    ZkGeMatrix2d m;
    EXPECT_EQ(tevProfileTransformBy(nullptr, m), Zkad::eNullObjectPointer);
    EXPECT_EQ(tevProfileScale(nullptr, 2, 2), Zkad::eNullObjectPointer);
    TevProfile p;
    ASSERT_EQ(p.makeRectangle(2, 1), Zkad::eOk);
    EXPECT_EQ(tevProfileScale(&p, 0.25, 0.5), Zkad::eOk);
    expectExtents(p, {-0.25, -0.25}, {0.25, 0.25}, "scaled");
    EXPECT_EQ(tevProfileTransformBy(&p, ZkGeMatrix2d::translation(ZkGeVector2d(1, 0))), Zkad::eOk);
    expectExtents(p, {0.75, -0.25}, {1.25, 0.25}, "moved");
}

// A ring of 100,000 lines given in reverse order, every other one reversed, chains by looking
// its curves up by their end points: in about n log n, not a scan of the pool per curve.
TEST(TevProfile, ALargeRingOfCurvesGivenBackwardsChains) {
    constexpr int kCount = 100000;
    CurveList list;
    for (int k = kCount; k-- > 0;) {
        const double a = 2.0 * kPi * k / kCount, b = 2.0 * kPi * (k + 1) / kCount;
        const ZkGePoint2d p(100 * std::cos(a), 100 * std::sin(a));
        const ZkGePoint2d q(100 * std::cos(b), 100 * std::sin(b));
        if (k % 2 == 0)
            list.line(p.x, p.y, q.x, q.y);
        else
            list.line(q.x, q.y, p.x, p.y);
    }
    TevProfile p;
    ASSERT_EQ(p.makeFromCurves(list.view(), true), Zkad::eOk);
    ASSERT_EQ(p.numLoops(), 1u);
    EXPECT_EQ(p.getLoop(0)->numCurves(), static_cast<size_t>(kCount));
    EXPECT_NEAR(p.getLoop(0)->signedArea(), kPi * 100 * 100, 1.0);
}

} // namespace profile_test
