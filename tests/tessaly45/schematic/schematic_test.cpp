#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tessaly45/electrical/wire.h"
#include "tevbase/layerkey.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "support/nearestcarried.h"
#include "support/rigidmotions.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/family/familyrecord.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/db/arc.h"
#include "zk/db/line.h"
#include "zk/db/spline.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace schematic_schematic_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-6) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

std::unique_ptr<ZkGeCurve3d> line(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return std::make_unique<ZkGeLineSeg3d>(a, b);
}

std::unique_ptr<ZkGeCurve3d> arcThrough(const ZkGePoint3d& a, const ZkGePoint3d& m,
                                        const ZkGePoint3d& b) {
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(a, m, b, error);
    EXPECT_EQ(error, ZkGe::kOk);
    return arc;
}

// A line (in no drawing) of the curves in order, about +Z.
std::unique_ptr<TevbDbSchematic> lineOf(std::vector<std::unique_ptr<ZkGeCurve3d>> curves) {
    auto s = std::make_unique<TevbDbSchematic>();
    for (auto& c : curves) EXPECT_EQ(s->appendPieceCurve(c, ZkGeVector3d::kZAxis), Zkad::eOk);
    return s;
}

ZkGePoint3d startOf(const TevbDbSchematic& s, int32_t i) {
    std::unique_ptr<ZkGeCurve3d> c = s.getPieceCurve(i);
    ZkGeInterval iv;
    c->getInterval(iv);
    return c->evalPoint(iv.lowerBound());
}

ZkGePoint3d endOf(const TevbDbSchematic& s, int32_t i) {
    std::unique_ptr<ZkGeCurve3d> c = s.getPieceCurve(i);
    ZkGeInterval iv;
    c->getInterval(iv);
    return c->evalPoint(iv.upperBound());
}

} // namespace

TEST(SchematicLine, PiecesGrowOnlyForCurvesTheyTake) {
    TevbDbSchematic s;
    // A null curve or a curve of another kind is refused before the chain grows.
    std::unique_ptr<ZkGeCurve3d> none;
    EXPECT_EQ(s.setPieceCurve(none, ZkGeVector3d::kZAxis, 2), Zkad::eInvalidInput);
    std::unique_ptr<ZkGeCurve3d> ellipse = std::make_unique<ZkGeEllipArc3d>();
    EXPECT_EQ(s.setPieceCurve(ellipse, ZkGeVector3d::kZAxis, 2), Zkad::eInvalidInput);
    EXPECT_NE(ellipse, nullptr); // still the caller's
    EXPECT_EQ(s.getPieceCount(), 0);

    // Piece 3 of an empty line: pieces 0 to 2 are made empty, the coordinate system stays unset.
    std::unique_ptr<ZkGeCurve3d> c = line({1, 1, 0}, {4, 1, 0});
    ASSERT_EQ(s.setPieceCurve(c, ZkGeVector3d::kZAxis, 3), Zkad::eOk);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(s.getPieceCount(), 4);
    EXPECT_FALSE(s.getImpForRead()->isCoordinateSystemSet());
    EXPECT_EQ(s.getPieceCurve(0), nullptr);
    // The empty pieces are passed over by the curve protocol, end marks and connection points.
    double endParam = 0.0;
    ASSERT_EQ(s.getEndParam(endParam), Zkad::eOk);
    EXPECT_NEAR(endParam, 3.0, 1e-9);
    ZkGePoint3d p;
    ASSERT_EQ(s.getStartPoint(p), Zkad::eOk);
    expectNear(p, {1, 1, 0});
    ASSERT_EQ(s.updateEndMarks(), Zkad::eOk);
    EXPECT_EQ(s.getImpForRead()->getConnectionPointNumbers().size(), 2u);
    std::vector<ZkGePoint3d> ends;
    s.getImpForRead()->getEndPoints(ends);
    EXPECT_EQ(ends.size(), 2u);
    // A refused curve at an existing index leaves that piece as it was.
    std::unique_ptr<ZkGeCurve3d> bad = std::make_unique<ZkGeEllipArc3d>();
    EXPECT_EQ(s.setPieceCurve(bad, ZkGeVector3d::kZAxis, 3), Zkad::eInvalidInput);
    expectNear(endOf(s, 3), {4, 1, 0});
}

TEST(SchematicLine, TheFirstPiecePlacesTheCoordinateSystem) {
    struct Case {
        const char* name;
        std::unique_ptr<ZkGeCurve3d> (*make)();
        ZkGeVector3d normal;
        ZkGeVector3d wantZ;
    } cases[] = {
        {"a line across the normal", [] { return line({0, 0, 0}, {5, 0, 0}); },
         ZkGeVector3d::kZAxis, ZkGeVector3d::kZAxis},
        {"a line along the normal: Z runs along the line",
         [] { return line({0, 0, 0}, {0, 0, 5}); }, ZkGeVector3d::kZAxis, ZkGeVector3d::kZAxis},
        {"a line slanting to the normal: Z runs along the line",
         [] { return line({0, 0, 0}, {3, 0, 4}); }, ZkGeVector3d::kZAxis,
         ZkGeVector3d(0.6, 0, 0.8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbDbSchematic s;
        std::unique_ptr<ZkGeCurve3d> curve = c.make();
        ASSERT_EQ(s.setPieceCurve(curve, c.normal, 0), Zkad::eOk);
        EXPECT_TRUE(s.getImpForRead()->isCoordinateSystemSet());
        ZkGeVector3d z = ZkGeVector3d::kZAxis;
        z.transformBy(s.getImpForRead()->placement());
        EXPECT_NEAR((z.normal() - c.wantZ).length(), 0.0, 1e-9);
        expectNear(startOf(s, 0), c.make()->evalPoint(0.0));
    }
}

TEST(SchematicLine, AnArcAgainstTheNormalIsStoredReversedAndGivesTheSameGeometry) {
    TevbDbSchematic s;
    auto arc = std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 0, 0), -ZkGeVector3d::kZAxis,
                                               ZkGeVector3d::kXAxis, 5.0, 0.0, M_PI / 2);
    const ZkGePoint3d a = arc->startPoint(), b = arc->endPoint();
    std::unique_ptr<ZkGeCurve3d> curve = std::move(arc);
    ASSERT_EQ(s.setPieceCurve(curve, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    EXPECT_TRUE(s.getPiece(0)->isReversed());
    expectNear(startOf(s, 0), a);
    expectNear(endOf(s, 0), b);
    // The arc is reversed before it places the line: X is the tangent at its new start
    // (0, -5, 0) about +Z, which is +X, not the tangent -Y at its given start.
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    s.getImpForRead()->placement().getCoordSystem(o, x, y, z);
    expectNear(o, ZkGePoint3d(0, 0, 0));
    EXPECT_NEAR((x.normal() - ZkGeVector3d::kXAxis).length(), 0.0, 1e-9);
    EXPECT_NEAR((z.normal() - ZkGeVector3d::kZAxis).length(), 0.0, 1e-9);

    // A line begun by appending the same arc as a piece places itself the same way.
    TevbDbSchematic appended;
    ASSERT_EQ(appended.appendPiece(*s.getPiece(0)), Zkad::eOk);
    ZkGePoint3d o2;
    ZkGeVector3d x2, y2, z2;
    appended.getImpForRead()->placement().getCoordSystem(o2, x2, y2, z2);
    EXPECT_NEAR((x2.normal() - x.normal()).length(), 0.0, 1e-9);
    expectNear(startOf(appended, 0), startOf(s, 0));
    expectNear(endOf(appended, 0), endOf(s, 0));
}

// The type words are the layer keys: a schematic line, a schematic symbol and a label curve
// each land on the layer of their key when applied without one.
TEST(SchematicLine, TypeWordsAreTheDefaultLayerKeys) {
    EXPECT_EQ(TevbDbSchematic().defaultLayerKey(), "SCHEMATIC");
    EXPECT_EQ(TevbDbSchematicSymbol().defaultLayerKey(), "SCHEMATICSYMBOL");
    EXPECT_EQ(TevbDbSchematicSymbol().getTypeName(), "SCHEMATICSYMBOL");
    EXPECT_EQ(TevbDbLabelCurve().defaultLayerKey(), "LABEL");

    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbSchematic);
    ZkDbObjectPointer<TevbDbSchematic> line(id, ZkDb::kForWrite);
    EXPECT_EQ(tevbApplyLayerKey(line.object(), nullptr), Zkad::eOk);
    EXPECT_EQ(line->layer(), "M-Schematic");
}

// Applied without a key, each entity of the wire and schematic families answers its type word
// to the layer-key slot and lands on the layer the drawing's key style gives that word (words
// the standard style lacks are added to it first).
TEST(SchematicLine, EveryTypeWordOfTheFamiliesAnswersTheLayerKeySlot) {
    TestDrawing d;
    {
        ZkDbObjectPointer<TevDbLayerKeyStyle> keys(tevCurrentLayerKeyStyleId(d.get()),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(keys);
        ASSERT_EQ(keys->setLayerKey("SCHEMATICSYMBOL", "M-Symbol"), Zkad::eOk);
        ASSERT_EQ(keys->setLayerKey("LABEL", "M-Label"), Zkad::eOk);
    }
    struct Case {
        ZkDbEntity* entity;
        const char* layer;
    } cases[] = {
        {new TevbDbSchematic, "M-Schematic"},
        {new TevbDbWire, "E-Wire"},
        {new TevbDbSchematicSymbol, "M-Symbol"},
        {new TevbDbLabelCurve, "M-Label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        const ZkDbObjectId id = d.appendToModelSpace(c.entity);
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
        ASSERT_TRUE(entity);
        EXPECT_EQ(tevbApplyLayerKey(entity.object(), nullptr), Zkad::eOk);
        EXPECT_EQ(entity->layer(), c.layer);
    }
}

TEST(SchematicLine, EndMarksAndConnectionPoints) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> two;
    two.push_back(line({0, 0, 0}, {3, 0, 0}));
    two.push_back(line({3, 0, 0}, {3, 4, 0}));
    std::unique_ptr<TevbDbSchematic> s = lineOf(std::move(two));
    ASSERT_EQ(s->updateEndMarks(), Zkad::eOk);
    EXPECT_TRUE(s->getPiece(0)->hasStartFlag());
    EXPECT_FALSE(s->getPiece(0)->hasEndFlag());
    EXPECT_FALSE(s->getPiece(1)->hasStartFlag());
    EXPECT_TRUE(s->getPiece(1)->hasEndFlag());
    const TevbImpSchematic* imp = s->getImpForRead();
    EXPECT_EQ(imp->getConnectionPointNumbers(), (std::vector<uint32_t>{1, 2}));
    ZkGePoint3d p;
    imp->getConnectionPoint(1, p);
    expectNear(p, {0, 0, 0});
    imp->getConnectionPoint(2, p);
    expectNear(p, {3, 4, 0});
    // A number that matches no free end gives the origin of the line's coordinate system.
    imp->getConnectionPoint(7, p);
    expectNear(p, {0, 0, 0});

    std::vector<std::unique_ptr<ZkGeCurve3d>> one;
    one.push_back(line({0, 0, 0}, {3, 0, 0}));
    std::unique_ptr<TevbDbSchematic> single = lineOf(std::move(one));
    single->updateEndMarks();
    EXPECT_TRUE(single->getPiece(0)->hasStartFlag());
    EXPECT_TRUE(single->getPiece(0)->hasEndFlag());

    // Pieces by index: the count gives the last, a larger or negative index the first.
    struct Case {
        int32_t index;
        ZkGePoint3d start;
    } cases[] = {{0, {0, 0, 0}}, {1, {3, 0, 0}}, {2, {3, 0, 0}}, {5, {0, 0, 0}}, {-1, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::unique_ptr<ZkGeCurve3d> b = imp->getBoundCurve(c.index);
        ASSERT_NE(b, nullptr);
        ZkGeInterval iv;
        b->getInterval(iv);
        expectNear(b->evalPoint(iv.lowerBound()), c.start);
    }
    TevbDbSchematic empty;
    EXPECT_EQ(empty.getImpForRead()->getBoundCurve(-1), nullptr);
    EXPECT_EQ(s->getPiece(-1), nullptr);
    EXPECT_EQ(s->getPieceIsoPlane(2, *std::make_unique<int>()), Zkad::eIndexOutOfRange);
}

TEST(SchematicLine, TheCurveProtocolWalksThePieces) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> two;
    two.push_back(line({0, 0, 0}, {3, 0, 0}));
    two.push_back(line({3, 0, 0}, {3, 4, 0}));
    std::unique_ptr<TevbDbSchematic> s = lineOf(std::move(two));
    double t = 0.0;
    ASSERT_EQ(s->getEndParam(t), Zkad::eOk);
    EXPECT_NEAR(t, 7.0, 1e-9);
    ZkGePoint3d p;
    ASSERT_EQ(s->getPointAtParam(5.0, p), Zkad::eOk);
    expectNear(p, {3, 2, 0});
    // Extending to a parameter past the end moves only the last piece.
    ASSERT_EQ(s->extend(9.0), Zkad::eOk);
    expectNear(endOf(*s, 0), {3, 0, 0});
    expectNear(endOf(*s, 1), {3, 6, 0});
    EXPECT_EQ(s->extend(2.0), Zkad::eInvalidInput);
    expectNear(startOf(*s, 0), {0, 0, 0});
}

TEST(SchematicLine, AJoinedEndFollowsTheMovedMemberAndArcsKeepTheirBulge) {
    struct Case {
        const char* name;
        std::unique_ptr<ZkGeCurve3d> (*make)();
        double sagitta; // of the piece before and after
    } cases[] = {
        {"a line", [] { return line({0, 0, 0}, {10, 0, 0}); }, 0.0},
        {"a minor arc", [] { return arcThrough({0, 0, 0}, {5, 2, 0}, {10, 0, 0}); }, 2.0},
        {"a major arc", [] { return arcThrough({0, 0, 0}, {5, 8, 0}, {10, 0, 0}); }, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        // The member joined at the start: another line whose second connection point is its end.
        std::vector<std::unique_ptr<ZkGeCurve3d>> feed;
        feed.push_back(line({-5, 0, 0}, {0, 0, 0}));
        const ZkDbObjectId feedId = d.appendToModelSpace(lineOf(std::move(feed)).release());
        std::vector<std::unique_ptr<ZkGeCurve3d>> own;
        own.push_back(c.make());
        const ZkDbObjectId id = d.appendToModelSpace(lineOf(std::move(own)).release());
        {
            ZkDbObjectPointer<TevbDbSchematic> s(id, ZkDb::kForWrite);
            ASSERT_TRUE(s);
            ASSERT_EQ(s->setStartConnection(feedId, 2), Zkad::eOk);
            ASSERT_EQ(s->setJoined(true), Zkad::eOk);
        }
        {
            ZkDbObjectPointer<TevbDbSchematic> f(feedId, ZkDb::kForWrite);
            ASSERT_TRUE(f);
            std::unique_ptr<ZkGeCurve3d> moved = line({-5, 0, 0}, {0, -1, 0});
            ASSERT_EQ(f->setPieceCurve(moved, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        }
        {
            ZkDbObjectPointer<TevbDbSchematic> s(id, ZkDb::kForWrite);
            ASSERT_TRUE(s);
            s->setAnnotationText("changed"); // a change, so the close follows the joins
        }
        ZkDbObjectPointer<TevbDbSchematic> s(id, ZkDb::kForRead);
        ASSERT_TRUE(s);
        expectNear(startOf(*s.object(), 0), {0, -1, 0});
        expectNear(endOf(*s.object(), 0), {10, 0, 0});
        std::unique_ptr<ZkGeCurve3d> after = s->getPieceCurve(0);
        ZkGeInterval iv;
        after->getInterval(iv);
        const ZkGePoint3d a = after->evalPoint(iv.lowerBound()), b = after->evalPoint(iv.upperBound());
        const ZkGePoint3d mid = after->evalPoint(0.5 * (iv.lowerBound() + iv.upperBound()));
        EXPECT_NEAR(mid.distanceTo(a + (b - a) / 2.0), c.sagitta, 1e-6);
        if (c.sagitta > 0.0) {
            EXPECT_GT(mid.y, 0.0); // still bulging to +Y
        }
    }
}

TEST(SchematicLine, ACopyIsUnjoinedAFileWriteKeepsTheJoint) {
    TestDrawing d;
    std::vector<std::unique_ptr<ZkGeCurve3d>> feed;
    feed.push_back(line({-5, 0, 0}, {0, 0, 0}));
    const ZkDbObjectId feedId = d.appendToModelSpace(lineOf(std::move(feed)).release());
    std::vector<std::unique_ptr<ZkGeCurve3d>> own;
    own.push_back(line({0, 0, 0}, {10, 0, 0}));
    std::unique_ptr<TevbDbSchematic> s = lineOf(std::move(own));
    s->setStartConnection(feedId, 2);
    ASSERT_EQ(s->setJoined(true), Zkad::eOk);
    s->setSystemName("Riser");
    struct Case {
        ZkDb::FilerType type;
        bool joined;
    } cases[] = {{ZkDb::kCopyFiler, false}, {ZkDb::kDeepCloneFiler, false}, {ZkDb::kFileFiler, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ZkDbDwgFiler f(c.type, d.get());
        ASSERT_EQ(s->getImpForRead()->dwgOutFields(&f), Zkad::eOk);
        f.rewind();
        TevbImpSchematic back;
        ASSERT_EQ(back.dwgInFields(&f), Zkad::eOk);
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(back.isJoined(), c.joined);
        ZkDbObjectId id;
        uint32_t number = 0;
        back.getStartConnection(id, number);
        EXPECT_EQ(id == feedId, c.joined);
        EXPECT_EQ(back.getSystemName(), "Riser");
        EXPECT_EQ(back.getPieceCount(), 1);
    }
    ZkDbDxfFiler file(ZkDb::kFileFiler, d.get());
    EXPECT_EQ(s->getImpForRead()->dxfOutFields(&file), Zkad::eNotImplementedYet);
    TevbImpSchematic read;
    EXPECT_EQ(read.dxfInFields(&file), Zkad::eWrongSubclassMarker);
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(s->getImpForRead()->dxfOutFields(&dxf), Zkad::eOk);
    dxf.rewind();
    ASSERT_EQ(read.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_TRUE(read.isJoined());
    EXPECT_EQ(read.getPieceCount(), 1);
}

// A line others hold open as well cannot be raised to write: its refresh answers so and
// records nothing.
TEST(SchematicLine, TheRefreshOfALineHeldOpenElsewhereChangesNothing) {
    TestDrawing d;
    std::vector<std::unique_ptr<ZkGeCurve3d>> own;
    own.push_back(line({0, 0, 0}, {10, 0, 0}));
    const ZkDbObjectId id = d.appendToModelSpace(lineOf(std::move(own)).release());
    ZkDbObjectPointer<TevbDbSchematic> held(id, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbSchematic> s(id, ZkDb::kForRead);
    ASSERT_TRUE(held);
    ASSERT_TRUE(s);
    const unsigned before = s->graphicsChangeCount();
    EXPECT_EQ(s->refreshGraphics(), Zkad::eWasNotOpen);
    EXPECT_FALSE(s->isWriteEnabled());
    EXPECT_TRUE(s->isReadEnabled());
    EXPECT_EQ(s->graphicsChangeCount(), before);
    held.close();
    // Open once, it is raised, recorded and lowered again.
    EXPECT_EQ(s->refreshGraphics(), Zkad::eOk);
    EXPECT_FALSE(s->isWriteEnabled());
    EXPECT_GT(s->graphicsChangeCount(), before);
}

TEST(SchematicLine, AnUnjoinedLineIsValid) {
    TestDrawing d;
    std::vector<std::unique_ptr<ZkGeCurve3d>> own;
    own.push_back(line({0, 0, 0}, {10, 0, 0}));
    const ZkDbObjectId id = d.appendToModelSpace(lineOf(std::move(own)).release());
    TevbDictSchematicStyle dict(d.get());
    ZkDbObjectId styleId;
    auto* style = new TevbDbSchematicStyle;
    ASSERT_EQ(dict.add("Risers", style, styleId), Zkad::eOk);
    style->close();
    ZkDbObjectPointer<TevbDbSchematic> s(id, ZkDb::kForWrite);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->setStyleId(styleId), Zkad::eOk);
    // Not joined, or joined at one end only: sound.
    EXPECT_EQ(s->getImpForRead()->validate(true), Zkad::eOk);
    const ZkDbObjectId other = d.appendToModelSpace(lineOf({}).release());
    s->setEndConnection(other, 1);
    EXPECT_EQ(s->getImpForRead()->validate(true), Zkad::eOk);
    EXPECT_EQ(s->setJoined(false), Zkad::eOk);
    EXPECT_EQ(s->setJoined(true), Zkad::eInvalidInput); // no end object left
}

// A line's extents (as the member index takes them) hold an arc piece that rises out of the
// line's plane: a level run from its start, then an arc standing up from its end, 100 high. Its
// piece was boxed flat at its lowest point, so the line's extents were 1e-5 high.
TEST(SchematicLine, ItsExtentsHoldAnArcPieceThatRises) {
    for (const ZkGeVector3d& at : {ZkGeVector3d(5000, 3000, 0), ZkGeVector3d(1e6, -7e5, 30)}) {
        SCOPED_TRACE(at.x);
        const ZkGePoint3d from = ZkGePoint3d::kOrigin + at;
        std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
        pieces.push_back(line(from, from + ZkGeVector3d(100, 0, 0)));
        pieces.push_back(arcThrough(from + ZkGeVector3d(100, 0, 0), from + ZkGeVector3d(150, 0, 50),
                                    from + ZkGeVector3d(100, 0, 100)));
        std::unique_ptr<TevbDbSchematic> s = lineOf(std::move(pieces));
        ASSERT_EQ(s->getPieceCount(), 2);
        ZkDbExtents box;
        ASSERT_EQ(s->getGeomExtents(box), Zkad::eOk);
        std::unique_ptr<ZkGeCurve3d> arc = s->getPieceCurve(1);
        ASSERT_TRUE(arc);
        ZkGeInterval range;
        arc->getInterval(range);
        std::vector<ZkGePoint3d> points;
        double high = -HUGE_VAL;
        for (int i = 0; i <= 32; ++i) {
            points.push_back(arc->evalPoint(range.lowerBound() + range.length() * i / 32));
            high = std::max(high, points.back().z);
        }
        // The reference: the piece rises 100 above the line's plane.
        ASSERT_NEAR(high - from.z, 100.0, 1e-6);
        const double tol = 1e-9 * (1.0 + at.length());
        for (const ZkGePoint3d& p : points)
            EXPECT_TRUE(p.x >= box.minPoint.x - tol && p.y >= box.minPoint.y - tol &&
                        p.z >= box.minPoint.z - tol && p.x <= box.maxPoint.x + tol &&
                        p.y <= box.maxPoint.y + tol && p.z <= box.maxPoint.z + tol)
                << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    }
}

TEST(SchematicLine, BoundBlockNearestPieceAndIsometricPlanes) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> two;
    two.push_back(line({0, 0, 0}, {3, 0, 0}));
    two.push_back(line({3, 0, 0}, {3, 4, 0}));
    std::unique_ptr<TevbDbSchematic> s = lineOf(std::move(two));
    // The union of the pieces' own (thin) boxes.
    ZkGeBoundBlock3d block;
    ASSERT_EQ(s->getImpForRead()->getWorldBoundBlock(block), Zkad::eOk);
    block.setToBox(true);
    EXPECT_NEAR(block.getMinPoint().x, 0.0, 1e-4);
    EXPECT_NEAR(block.getMinPoint().y, 0.0, 1e-4);
    EXPECT_NEAR(block.getMaxPoint().x, 3.0, 1e-4);
    EXPECT_NEAR(block.getMaxPoint().y, 4.0, 1e-4);
    EXPECT_LT(block.getMaxPoint().z - block.getMinPoint().z, 1e-3);
    // Without pieces every extent is 0 and becomes 1.0.
    TevbDbSchematic empty;
    ASSERT_EQ(empty.getImpForRead()->getLocalBoundBlock(block), Zkad::eOk);
    block.setToBox(true);
    expectNear(block.getMaxPoint(), block.getMinPoint() + ZkGeVector3d(1, 1, 1));

    struct Case {
        ZkGePoint3d pick;
        int32_t piece;
    } cases[] = {{{1, -1, 0}, 0}, {{4, 3, 0}, 1}, {{3, 0, 0}, 0}}; // a tie keeps the earlier
    for (const Case& c : cases)
        EXPECT_EQ(s->getPieceNearestPoint(c.pick), s->getPiece(c.piece)) << c.piece;
    EXPECT_EQ(TevbDbSchematic().getPieceNearestPoint({0, 0, 0}), nullptr);

    int code = -1;
    EXPECT_FALSE(s->hasPieceIsoPlane(1));
    ASSERT_EQ(s->setPieceIsoPlane(1, 2), Zkad::eOk);
    EXPECT_TRUE(s->hasPieceIsoPlane(1));
    ASSERT_EQ(s->getPieceIsoPlane(1, code), Zkad::eOk);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(s->clearPieceIsoPlane(1), Zkad::eOk);
    EXPECT_FALSE(s->hasPieceIsoPlane(1));
    EXPECT_EQ(s->setPieceIsoPlane(2, 0), Zkad::eIndexOutOfRange);
}

TEST(SchematicLine, TheHostIntersectionRunsOverThePieces) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> two;
    two.push_back(line({0, 0, 0}, {10, 0, 0}));
    two.push_back(line({10, 0, 0}, {10, 10, 0}));
    std::unique_ptr<TevbDbSchematic> s = lineOf(std::move(two));
    ZkDbLine across({2, -2, 0}, {14, 10, 0});
    std::vector<ZkGePoint3d> points;
    ASSERT_EQ(s->intersectWith(&across, points), Zkad::eOk);
    ASSERT_EQ(points.size(), 2u);
    expectNear(points[0], {4, 0, 0});
    expectNear(points[1], {10, 6, 0});
}

namespace {

// A line of 3 along X, then a quarter arc of radius 2 about (3,2,0) up to (5,2,0); in no
// drawing.
std::unique_ptr<TevbDbSchematic> lineAndArc() {
    std::vector<std::unique_ptr<ZkGeCurve3d>> c;
    c.push_back(line({0, 0, 0}, {3, 0, 0}));
    c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(3, 2, 0), ZkGeVector3d::kZAxis,
                                                ZkGeVector3d(0, -1, 0), 2.0, 0.0, M_PI / 2));
    return lineOf(std::move(c));
}

} // namespace

// Distances and derivatives run through the pieces; a point answers through the piece nearest
// to it; a line without pieces, a point off the line and a distance past its end answer 3.
TEST(SchematicLine, DistancesAndDerivativesWalkThePieces) {
    std::unique_ptr<TevbDbSchematic> s = lineAndArc();
    const double r2 = std::sqrt(2.0);
    double dist = 0.0;
    ASSERT_EQ(s->getDistAtPoint({5, 2, 0}, dist), Zkad::eOk);
    EXPECT_NEAR(dist, 3.0 + M_PI, 1e-9);
    ASSERT_EQ(s->getDistAtPoint({1, 0, 0}, dist), Zkad::eOk);
    EXPECT_NEAR(dist, 1.0, 1e-9);
    ZkGePoint3d p;
    ASSERT_EQ(s->getPointAtDist(3.0 + M_PI / 2, p), Zkad::eOk);
    expectNear(p, {3 + r2, 2 - r2, 0});

    ZkGeVector3d d;
    // Near the line: its direction; a line's second derivative is a vector across it.
    ASSERT_EQ(s->getFirstDerivAt({1, 0.5, 0}, d), Zkad::eOk);
    EXPECT_TRUE(d.normal().isEqualTo(ZkGeVector3d::kXAxis));
    ASSERT_EQ(s->getSecondDerivAt({1, 0.5, 0}, d), Zkad::eOk);
    EXPECT_FALSE(d.isZeroLength());
    EXPECT_NEAR(d.dotProduct(ZkGeVector3d::kXAxis), 0.0, 1e-9);
    ASSERT_EQ(s->getSecondDeriv(1.0, d), Zkad::eOk);
    EXPECT_NEAR(d.dotProduct(ZkGeVector3d::kXAxis), 0.0, 1e-9);
    // Near the arc's end: the tangent there runs along +Y and the curvature points inward.
    ASSERT_EQ(s->getFirstDerivAt({6, 2, 0}, d), Zkad::eOk);
    EXPECT_TRUE(d.normal().isEqualTo(ZkGeVector3d::kYAxis));
    ASSERT_EQ(s->getSecondDerivAt({6, 2, 0}, d), Zkad::eOk);
    EXPECT_TRUE(d.normal().isEqualTo(-ZkGeVector3d::kXAxis));

    TevbDbSchematic empty;
    const ZkGePoint3d kept(7, 7, 7);
    struct Case {
        const char* name;
        const TevbDbSchematic* line;
        Zkad::ErrorStatus (*ask)(const TevbDbSchematic&, ZkGePoint3d&, ZkGeVector3d&, double&);
    } cases[] = {
        {"a point off the line", s.get(),
         [](const TevbDbSchematic& l, ZkGePoint3d&, ZkGeVector3d&, double& v) {
             return l.getDistAtPoint({1, 1, 0}, v);
         }},
        {"a distance past the end", s.get(),
         [](const TevbDbSchematic& l, ZkGePoint3d& q, ZkGeVector3d&, double&) {
             return l.getPointAtDist(3.0 + M_PI + 0.5, q);
         }},
        {"a negative distance", s.get(),
         [](const TevbDbSchematic& l, ZkGePoint3d& q, ZkGeVector3d&, double&) {
             return l.getPointAtDist(-0.5, q);
         }},
        {"distance, no pieces", &empty,
         [](const TevbDbSchematic& l, ZkGePoint3d& q, ZkGeVector3d&, double&) {
             return l.getPointAtDist(0.0, q);
         }},
        {"first derivative, no pieces", &empty,
         [](const TevbDbSchematic& l, ZkGePoint3d&, ZkGeVector3d& v, double&) {
             return l.getFirstDerivAt({0, 0, 0}, v);
         }},
        {"second derivative, no pieces", &empty,
         [](const TevbDbSchematic& l, ZkGePoint3d&, ZkGeVector3d& v, double&) {
             return l.getSecondDerivAt({0, 0, 0}, v);
         }},
        {"second derivative past the end", s.get(),
         [](const TevbDbSchematic& l, ZkGePoint3d&, ZkGeVector3d& v, double&) {
             return l.getSecondDeriv(50.0, v);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGePoint3d q = kept;
        ZkGeVector3d v(7, 7, 7);
        double value = 7.0;
        EXPECT_EQ(c.ask(*c.line, q, v, value), Zkad::eInvalidInput);
        EXPECT_TRUE(q.isEqualTo(kept));
        EXPECT_TRUE(v.isEqualTo(ZkGeVector3d(7, 7, 7)));
        EXPECT_EQ(value, 7.0);
    }
    // A parameter no piece holds has no distance, before the start as past the end.
    for (double param : {-5.0, -0.5, 50.0}) {
        SCOPED_TRACE(param);
        double dist = 7.0;
        EXPECT_EQ(s->getDistAtParam(param, dist), Zkad::eInvalidInput);
        EXPECT_EQ(dist, 0.0);
    }
    double end = 0.0;
    ASSERT_EQ(s->getEndParam(end), Zkad::eOk);
    ASSERT_EQ(s->getDistAtParam(end, dist), Zkad::eOk);
    EXPECT_NEAR(dist, 3.0 + M_PI, 1e-9);
}

// The whole line projects and turns into a spline as its first piece does, with the line's
// traits; each piece projects on its own; refused projections leave the caller's curve alone.
TEST(SchematicLine, ProjectionsAndSplineFollowThePieces) {
    TestDrawing d;
    std::vector<std::unique_ptr<ZkGeCurve3d>> c;
    c.push_back(line({0, 0, 0}, {4, 0, 3}));
    c.push_back(arcThrough({4, 0, 3}, {6, 2, 3}, {4, 4, 3}));
    std::unique_ptr<TevbDbSchematic> s = lineOf(std::move(c));
    s->setColorIndex(4);
    s->setLinetypeScale(2.0);
    const ZkGePlane ground(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis);
    const ZkGePlane side(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kXAxis);
    struct Case {
        const char* name;
        int32_t piece; // -1: the whole line
        const ZkGePlane* plane;
        ZkGeVector3d direction; // zero: orthogonally
        Zkad::ErrorStatus status;
        std::vector<ZkGePoint3d> ends; // start, end (and centre of an arc)
    } cases[] = {
        {"the line onto the ground", -1, &ground, {}, Zkad::eOk, {{0, 0, 0}, {4, 0, 0}}},
        {"the line along a slant", -1, &ground, {1, 0, 1}, Zkad::eOk, {{0, 0, 0}, {1, 0, 0}}},
        {"piece 0 along a slant", 0, &ground, {1, 0, 1}, Zkad::eOk, {{0, 0, 0}, {1, 0, 0}}},
        {"the arc onto the ground", 1, &ground, {}, Zkad::eOk, {{4, 0, 0}, {4, 4, 0}, {4, 2, 0}}},
        {"the arc seen edge-on", 1, &side, {}, Zkad::eOk, {{0, 0, 3}, {0, 4, 3}}},
        {"the arc along a slant", 1, &ground, {1, 0, 1}, Zkad::eOk, {{1, 0, 0}, {1, 4, 0}, {1, 2, 0}}},
        {"the arc slanting onto the side", 1, &side, {1, 0, 1}, Zkad::eNotApplicable, {}},
        {"along the plane", 0, &ground, {1, 0, 0}, Zkad::eInvalidInput, {}},
        {"past the last piece", 2, &ground, {}, Zkad::eInvalidInput, {}},
        {"a negative index", -2, &ground, {}, Zkad::eInvalidInput, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto marker = std::make_unique<ZkDbLine>(ZkGePoint3d(9, 9, 9), ZkGePoint3d(9, 9, 10));
        ZkDbCurve* const before = marker.get();
        std::unique_ptr<ZkDbCurve> out = std::move(marker);
        Zkad::ErrorStatus es;
        const bool ortho = k.direction.isZeroLength();
        if (k.piece == -1)
            es = ortho ? s->getOrthoProjectedCurve(*k.plane, out)
                       : s->getProjectedCurve(*k.plane, k.direction, out);
        else
            es = ortho ? s->getPieceOrthoProjectedCurve(*k.plane, out, k.piece)
                       : s->getPieceProjectedCurve(*k.plane, k.direction, out, k.piece);
        ASSERT_EQ(es, k.status);
        if (es != Zkad::eOk) {
            EXPECT_EQ(out.get(), before);
            continue;
        }
        ZkGePoint3d a, b;
        ASSERT_EQ(out->getStartPoint(a), Zkad::eOk);
        ASSERT_EQ(out->getEndPoint(b), Zkad::eOk);
        // An arc may run either way round.
        if (a.distanceTo(k.ends[0]) > 1e-6) std::swap(a, b);
        expectNear(a, k.ends[0]);
        expectNear(b, k.ends[1]);
        if (k.ends.size() == 3) {
            std::unique_ptr<ZkGeCurve3d> ge = out->getGeCurve();
            ASSERT_EQ(ge->type(), ZkGe::kCircArc3d);
            expectNear(static_cast<const ZkGeCircArc3d&>(*ge).center(), k.ends[2]);
        }
        EXPECT_EQ(out->colorIndex(), 4);
        EXPECT_EQ(out->linetypeScale(), 2.0);
    }

    ZkDbSpline spline;
    ASSERT_EQ(s->getSpline(spline), Zkad::eOk);
    ZkGePoint3d a, b;
    ASSERT_EQ(spline.getStartPoint(a), Zkad::eOk);
    ASSERT_EQ(spline.getEndPoint(b), Zkad::eOk);
    expectNear(a, {0, 0, 0});
    expectNear(b, {4, 0, 3});
    EXPECT_EQ(spline.colorIndex(), 4);
    ZkDbSpline untouched;
    EXPECT_EQ(TevbDbSchematic().getSpline(untouched), Zkad::eInvalidInput);
}

// A line whose first piece was left empty answers through its first set piece; without pieces
// it has no layout geometry and no spline. Every line lies in a plane and has no area.
TEST(SchematicLine, LayoutGeometryPlanarityAndArea) {
    TevbDbSchematic gap;
    std::unique_ptr<ZkGeCurve3d> c = line({1, 1, 0}, {4, 5, 0});
    ASSERT_EQ(gap.setPieceCurve(c, ZkGeVector3d::kZAxis, 2), Zkad::eOk);
    ASSERT_EQ(gap.getPieceCount(), 3);
    std::unique_ptr<TevbDbSchematic> bent = lineAndArc();
    TevbDbSchematic empty;
    struct Case {
        const char* name;
        const TevbDbSchematic* line;
        bool geometry;
        ZkGePoint3d start, end;
    } cases[] = {
        {"first pieces empty", &gap, true, {1, 1, 0}, {4, 5, 0}},
        {"a line and an arc", bent.get(), true, {0, 0, 0}, {3, 0, 0}},
        {"no pieces", &empty, false, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(k.line->hasLayoutToolGeometry());
        EXPECT_TRUE(k.line->isPlanar());
        double area = 5.0;
        EXPECT_EQ(k.line->getArea(area), Zkad::eNotImplementedYet);
        EXPECT_EQ(area, 5.0);
        std::unique_ptr<ZkDbCurve> g = k.line->getLayoutToolGeometry();
        ASSERT_EQ(g != nullptr, k.geometry);
        if (!g) continue;
        ZkGePoint3d a, b;
        ASSERT_EQ(g->getStartPoint(a), Zkad::eOk);
        ASSERT_EQ(g->getEndPoint(b), Zkad::eOk);
        expectNear(a, k.start);
        expectNear(b, k.end);
    }
}

// Without a style id new connectors take the style of the first own connector of the domain;
// a line without one (or with connectors of another domain only) gives them the drawing's
// schematic connector style. Domain 0 stands for the schematic domain 7.
TEST(SchematicLine, ConnectorsKeepTheirOwnStyleBeforeTheDrawingsDefault) {
    TestDrawing d;
    ZkDbObjectId own;
    {
        auto* record = new TevbDbDictRecord;
        d.db().addZkDbObject(own, record);
        record->close();
    }
    ZkDbObjectId fallback;
    tevbDefaultSchematicConnectorStyle(fallback, d.get());
    ASSERT_FALSE(fallback.isNull());
    ASSERT_NE(fallback, own);
    struct Case {
        const char* name;
        int32_t firstDomain; // -1: never synchronised before
        ZkDbObjectId expected;
    } cases[] = {
        {"an own connector of the domain", 7, own},
        {"own connectors of another domain", 2, fallback},
        {"no own connectors", -1, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ZkGeCurve3d>> one;
        one.push_back(line({0, 0, 0}, {10, 0, 0}));
        const ZkDbObjectId id = d.appendToModelSpace(lineOf(std::move(one)).release());
        ZkDbObjectPointer<TevbDbSchematic> s(id, ZkDb::kForWrite);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->updateEndMarks(), Zkad::eOk);
        if (c.firstDomain >= 0) {
            ASSERT_EQ(s->syncConnectionComponents(own, c.firstDomain), Zkad::eOk);
        }
        // A second, separate piece brings connection points 3 and 4 without connectors yet.
        std::unique_ptr<ZkGeCurve3d> more = line({20, 0, 0}, {30, 0, 0});
        ASSERT_EQ(s->appendPieceCurve(more, ZkGeVector3d::kZAxis), Zkad::eOk);
        ASSERT_EQ(s->updateEndMarks(), Zkad::eOk);
        ASSERT_EQ(s->syncConnectionComponents(ZkDbObjectId(), 0), Zkad::eOk);
        const TevbConnectionComponentMember* added = s->findConnectionComponent(4);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->getDomain(), 7);
        EXPECT_EQ(added->getStyleId(), c.expected);
    }
}

// A connection point's frame: the point with the line's own axes (an unknown number: the
// origin of the line's coordinate system).
TEST(SchematicLine, ConnectionPointFramesCarryTheLinesAxes) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> two;
    two.push_back(line({1, 1, 0}, {1, 5, 0}));
    two.push_back(line({1, 5, 0}, {4, 5, 0}));
    std::unique_ptr<TevbDbSchematic> s = lineOf(std::move(two));
    s->updateEndMarks();
    const TevbImpSchematic* imp = s->getImpForRead();
    const struct {
        uint32_t number;
        ZkGePoint3d origin;
    } cases[] = {{1, {1, 1, 0}}, {2, {4, 5, 0}}, {9, {1, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ZkGeMatrix3d m;
        ASSERT_EQ(imp->getConnectionPointMatrix(c.number, m), Zkad::eOk);
        expectNear(m.getCsOrigin(), c.origin);
        // The first piece runs along +Y about +Z: X = +Y, Y = -X, Z = +Z.
        EXPECT_TRUE(m.getCsXAxis().isEqualTo(ZkGeVector3d::kYAxis));
        EXPECT_TRUE(m.getCsYAxis().isEqualTo(-ZkGeVector3d::kXAxis));
        EXPECT_TRUE(m.getCsZAxis().isEqualTo(ZkGeVector3d::kZAxis));
    }
}

// Seen along a plane's normal, the line meets curves it never touches in space: every piece is
// asked in turn, the points lie on the line; the other curve is extended as the mode says.
TEST(SchematicLine, SeenAlongAPlaneItMeetsSkewLines) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> two;
    two.push_back(line({0, 0, 0}, {10, 0, 0}));
    two.push_back(line({10, 0, 0}, {10, 10, 0}));
    std::unique_ptr<TevbDbSchematic> s = lineOf(std::move(two));
    const ZkGePlane ground(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis);
    ZkDbLine skew({4, -2, 3}, {12, 6, 7});  // above piece 0 at x 6, above piece 1 at y 4
    ZkDbLine shortOne({5, -5, 3}, {5, -1, 3}); // reaches piece 0 only when extended
    struct Case {
        const char* name;
        const ZkDbLine* other;
        ZkDb::Intersect type;
        std::vector<ZkGePoint3d> points;
    } cases[] = {
        {"a skew line", &skew, ZkDb::kOnBothOperands, {{6, 0, 0}, {10, 4, 0}}},
        {"a short line", &shortOne, ZkDb::kOnBothOperands, {}},
        {"a short line extended", &shortOne, ZkDb::kExtendArg, {{5, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZkGePoint3d> points;
        ASSERT_EQ(s->intersectWith(c.other, c.type, ground, points), Zkad::eOk);
        ASSERT_EQ(points.size(), c.points.size());
        for (size_t i = 0; i < points.size(); ++i) expectNear(points[i], c.points[i]);
        // In space they do not meet.
        std::vector<ZkGePoint3d> inSpace;
        ASSERT_EQ(s->intersectWith(c.other, inSpace), Zkad::eOk);
        EXPECT_TRUE(inSpace.empty());
    }
    std::vector<ZkGePoint3d> none;
    EXPECT_EQ(TevbDbSchematic().intersectWith(&skew, ZkDb::kOnBothOperands, ground, none),
              Zkad::eInvalidInput);
    EXPECT_EQ(s->intersectWith(static_cast<const ZkDbEntity*>(nullptr), ZkDb::kOnBothOperands,
                               ground, none),
              Zkad::eInvalidInput);
    EXPECT_TRUE(none.empty());
}

// Seen along a direction, the piece whose closest point is seen nearest answers (a later piece
// only when strictly nearer); a piece that cannot be seen so (an arc at a slant) leaves the
// answer unknown.
TEST(SchematicLine, TheClosestPointSeenAlongADirection) {
    std::unique_ptr<TevbDbSchematic> s = lineAndArc(); // (0,0,0)-(3,0,0), then to (5,2,0)
    const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
    const ZkGeVector3d z = ZkGeVector3d::kZAxis;
    struct Case {
        const char* name;
        ZkGePoint3d given;
        ZkGeVector3d direction;
        bool extend;
        ZkGePoint3d want;
    } cases[] = {
        {"from high above, the arc is nearer", {4, 1, 50}, z, false, {3 + r2, 2 - r2, 0}},
        {"from below, the line piece", {1, -3, -8}, z, false, {1, 0, 0}},
        {"along Y the arc is seen edge-on", {4, -20, 1}, {0, 1, 0}, false, {4, 2 - r3, 0}},
        {"along Y, beside the line piece", {1, -20, 1}, {0, 1, 0}, false, {1, 0, 0}},
        {"before the start", {-2, 1, 0}, z, false, {0, 0, 0}},
        {"before the start, extended", {-2, 1, 0}, z, true, {-2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGePoint3d got(99, 99, 99);
        ASSERT_EQ(s->getClosestPointTo(c.given, c.direction, got, c.extend), Zkad::eOk);
        expectNear(got, c.want);
    }
    ZkGePoint3d untouched(99, 99, 99);
    // At a slant the arc cannot be seen (an ellipse): the answer is unknown.
    EXPECT_EQ(s->getClosestPointTo({2, 7, 7}, {0, 1, 1}, untouched, false), Zkad::eNotApplicable);
    EXPECT_EQ(TevbDbSchematic().getClosestPointTo({1, 1, 1}, z, untouched), Zkad::eInvalidInput);
    EXPECT_EQ(s->getClosestPointTo({1, 1, 1}, ZkGeVector3d(0, 0, 0), untouched),
              Zkad::eInvalidInput);
    EXPECT_TRUE(untouched.isEqualTo(ZkGePoint3d(99, 99, 99)));
}

// Piece i as a temporary host curve; none for an empty piece or an index outside the chain.
TEST(SchematicLine, LayoutGeometryByIndex) {
    std::unique_ptr<TevbDbSchematic> bent = lineAndArc();
    TevbDbSchematic gap;
    std::unique_ptr<ZkGeCurve3d> c = line({1, 1, 0}, {4, 5, 0});
    ASSERT_EQ(gap.setPieceCurve(c, ZkGeVector3d::kZAxis, 2), Zkad::eOk);
    struct Case {
        const char* name;
        const TevbDbSchematic* line;
        int32_t index;
        bool arc;
        ZkGePoint3d start, end;
    } cases[] = {
        {"the line piece", bent.get(), 0, false, {0, 0, 0}, {3, 0, 0}},
        {"the arc piece", bent.get(), 1, true, {3, 0, 0}, {5, 2, 0}},
        {"past the end", bent.get(), 2, false, {}, {}},
        {"a negative index", bent.get(), -1, false, {}, {}},
        {"an empty piece", &gap, 0, false, {}, {}},
        {"a piece after empty ones", &gap, 2, false, {1, 1, 0}, {4, 5, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<ZkDbCurve> g = k.line->getLayoutGeometry(k.index);
        const bool present = k.start.distanceTo(k.end) > 0;
        ASSERT_EQ(g != nullptr, present);
        if (!g) continue;
        EXPECT_EQ(ZkDbArc::cast(g.get()) != nullptr, k.arc);
        ZkGePoint3d a, b;
        ASSERT_EQ(g->getStartPoint(a), Zkad::eOk);
        ASSERT_EQ(g->getEndPoint(b), Zkad::eOk);
        expectNear(a, k.start);
        expectNear(b, k.end);
    }
}

// The listing shows the style by its display text: its name and, in brackets, its description.
TEST(SchematicLine, TheListingShowsTheStylesNameAndDescription) {
    TestDrawing d;
    auto* style = new TevbDbSchematicStyle;
    style->setDescription("Riser lines");
    const ZkDbObjectId styleId = d.addToNamedObjects("RISER", style);
    std::vector<std::unique_ptr<ZkGeCurve3d>> one;
    one.push_back(line({0, 0, 0}, {10, 0, 0}));
    const ZkDbObjectId id = d.appendToModelSpace(lineOf(std::move(one)).release());
    ZkDbObjectPointer<TevbDbSchematic> s(id, ZkDb::kForWrite);
    ASSERT_EQ(s->setStyleId(styleId), Zkad::eOk);
    TevListWriter out;
    s->getImpForRead()->list(out);
    const std::vector<std::string>& lines = out.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Style: RISER (Riser lines)"), 1);
}

// A line made outside any drawing takes the default schematic style of the drawing its
// defaults are set for; with no drawing given it takes none.
TEST(SchematicLine, ALineInNoDrawingTakesTheDefaultStyleOfTheDrawingGiven) {
    TestDrawing d;
    ZkDbObjectId risers;
    auto* style = new TevbDbSchematicStyle;
    ASSERT_EQ(TevbDictSchematicStyle(d.get()).add("Risers", style, risers), Zkad::eOk);
    style->close();
    const ZkDbObjectId standard = tevbDictionaryDefault<TevbDictSchematicStyle>(d.get());
    ASSERT_FALSE(standard.isNull());
    for (bool given : {true, false}) {
        SCOPED_TRACE(given);
        auto loose = std::make_unique<TevbDbSchematic>();
        ASSERT_EQ(tevSetDefaultsIfWritable(loose.get(), given ? d.get() : nullptr), Zkad::eOk);
        EXPECT_EQ(loose->getStyleId(), given ? standard : ZkDbObjectId());
    }
}

namespace {

// A line from the origin 10 along X with the drawing's defaults (style and system) as a user
// draws one, carried by m as a user's move carries it; its nearest connector to the point at,
// carried: the number and the point.
std::pair<int32_t, ZkGePoint3d> nearestOfCarriedLine(const ZkGeMatrix3d& m, const ZkGePoint3d& at) {
    TestDrawing d;
    std::vector<std::unique_ptr<ZkGeCurve3d>> one;
    one.push_back(line({0, 0, 0}, {10, 0, 0}));
    std::unique_ptr<TevbDbSchematic> drawn = lineOf(std::move(one));
    EXPECT_EQ(tevSetDefaultsIfWritable(drawn.get(), d.get()), Zkad::eOk);
    EXPECT_EQ(drawn->updateEndMarks(), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(drawn.release());
    return nearestConnectorCarried<TevbDbSchematic>(id, m, at);
}

} // namespace

// Asked at a point equally near both ends, a line answers its first connection point, at the
// origin as turned about a slant and placed a million out, where the two distances come out of
// the rounding of the carried points a few units in the last place apart.
TEST(SchematicLine, TheFirstOfEquallyNearEndsIsTheNearestConnectorWhereverTheLineStands) {
    const std::vector<NamedPlacement> cases = originAndTwoSlantedFarOut();
    // The line's middle and other points of the plane across it there.
    const ZkGePoint3d across[] = {{5, 0, 0}, {5, 3, 0}, {5, -2, 4}, {5, 7.25, -0.5}};
    for (const NamedPlacement& c : cases) {
        for (const ZkGePoint3d& at : across) {
            SCOPED_TRACE(::testing::Message()
                         << c.what << ", asked at (" << at.x << "," << at.y << "," << at.z << ")");
            ASSERT_EQ(at.distanceTo({0, 0, 0}), at.distanceTo({10, 0, 0}));
            const auto [number, point] = nearestOfCarriedLine(c.m, at);
            EXPECT_EQ(number, 1);
            expectNear(point, c.m * ZkGePoint3d::kOrigin);
        }
    }
}

// A line carried anywhere out to a million: asked at a point equally near its ends (carried), it
// answers its first connection point as at the origin; a point nearer the end by a thousandth or
// more answers the end's.
RC_GTEST_PROP(SchematicLine, TheNearestConnectorIsTheOneAtTheOriginCarried, ()) {
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    RC_LOG() << describeMatrix(m);
    const double off = *rc::gen::elementOf(std::vector<double>{0.0, 0.0, 1e-3, -1e-3, 2.5});
    RC_TAG(off);
    const ZkGePoint3d at(5 + off, *roundOrBetween({0.0, 3.0}, -20, 20),
                         *roundOrBetween({0.0, -2.0}, -20, 20));
    const auto [atOrigin, originPoint] = nearestOfCarriedLine(ZkGeMatrix3d::kIdentity, at);
    RC_ASSERT(atOrigin == (off > 0 ? 2 : 1));
    const auto [number, point] = nearestOfCarriedLine(m, at);
    RC_ASSERT(number == atOrigin);
    RC_ASSERT(point.distanceTo(m * originPoint) < 1e-6);
}

} // namespace schematic_schematic_test
