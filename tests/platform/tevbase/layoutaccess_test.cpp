/*
 * Exercises the helpers between layout code and the drawing database: turning geometry curves into
 * database curves, building a frame from a normal, marking a drawing as being copied, opening
 * layout tools and filing embedded objects. The curve and frame tests compare points and axes
 * within one small tolerance. The other tests look mainly at what is left behind: the copy mark
 * after a scope ends, an entity's open state after a refused open, and a held object after a
 * failed read.
 */
#include "tevbase/layoutaccess.h"

#include "support/drawing.h"
#include "tevbase/layouttool.h"
#include "tevbase/profile.h"
#include "zk/db/arc.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace layoutaccess_test {

namespace {

const ZkGeTol kTol(1e-9, 1e-9);

// Compares start with start and end with end, so a curve converted with its direction reversed
// fails even though it covers the same points.
void expectEndsOf(const ZkDbCurve& entity, const ZkGeCurve3d& curve) {
    ZkGePoint3d a, b, ea, eb;
    ASSERT_TRUE(curve.hasStartPoint(a));
    ASSERT_TRUE(curve.hasEndPoint(b));
    ASSERT_EQ(entity.getStartPoint(ea), Zkad::eOk);
    ASSERT_EQ(entity.getEndPoint(eb), Zkad::eOk);
    EXPECT_TRUE(ea.isEqualTo(a, kTol));
    EXPECT_TRUE(eb.isEqualTo(b, kTol));
}

} // namespace

TEST(TevMakeDatabaseCurve, LinesAndArcsKeepTheirEnds) {
    const ZkGeLineSeg3d line(ZkGePoint3d(1, 2, 3), ZkGePoint3d(4, 6, 3));
    std::unique_ptr<ZkDbCurve> fromLine = tevMakeDatabaseCurve(&line);
    ASSERT_NE(ZkDbLine::cast(fromLine.get()), nullptr);
    expectEndsOf(*fromLine, line);

    // Arcs whose reference vector is not the X axis of their plane, in several planes.
    const ZkGeVector3d normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {1, 1, 1}};
    for (const ZkGeVector3d& n : normals) {
        SCOPED_TRACE(n.x * 100 + n.y * 10 + n.z);
        ZkGeVector3d ref = n.perpVector();
        // With the reference vector turned 0.7 radians off perpVector, the arc's angles 0.2 and
        // 2.1 are not measured from that default axis; a conversion that ignored the reference
        // vector would misplace both ends.
        ref.rotateBy(0.7, n);
        const ZkGeCircArc3d arc(ZkGePoint3d(5, -1, 2), n, ref, 3.0, 0.2, 2.1);
        std::unique_ptr<ZkDbCurve> fromArc = tevMakeDatabaseCurve(&arc);
        ASSERT_NE(ZkDbArc::cast(fromArc.get()), nullptr);
        expectEndsOf(*fromArc, arc);
    }
    const ZkGeCircArc3d circle(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 2.0);
    EXPECT_NE(ZkDbCircle::cast(tevMakeDatabaseCurve(&circle).get()), nullptr);
    EXPECT_EQ(tevMakeDatabaseCurve(nullptr), nullptr);
}

TEST(TevMatrixFromNormal, GivesTheFrameEveryPlacementOfTheNormalUses) {
    const ZkGeVector3d normals[] = {{0, 0, 1}, {0, 0, -3}, {1, 0, 0}, {0.2, -1, 0.5}};
    for (const ZkGeVector3d& n : normals) {
        const ZkGeMatrix3d m = tevMatrixFromNormal(n, ZkGePoint3d(1, 2, 3));
        ZkGeVector3d unit = n;
        unit.normalize();
        EXPECT_TRUE(m.getCsZAxis().isEqualTo(unit, kTol));
        EXPECT_TRUE(m.getCsXAxis().isEqualTo(n.perpVector(), kTol));
        // A determinant of 1 with unit axes rules out a mirrored or scaled frame, even for the
        // normal of length 3.
        EXPECT_NEAR(m.det(), 1.0, 1e-9);
        EXPECT_TRUE(m.getCsOrigin().isEqualTo(ZkGePoint3d(1, 2, 3), kTol));
    }
    // A zero normal has no direction to build axes from, so the answer is the identity.
    EXPECT_TRUE(tevMatrixFromNormal(ZkGeVector3d()).isEqualTo(ZkGeMatrix3d::kIdentity));
}

TEST(TevDatabaseCopyScope, MarksItsDrawingWhileItLives) {
    TestDrawing a;
    TestDrawing b(false);
    EXPECT_FALSE(tevIsDatabaseBeingCopied(a.get()));
    {
        TevDatabaseCopyScope outer(a.get());
        {
            TevDatabaseCopyScope inner(a.get());
            EXPECT_TRUE(tevIsDatabaseBeingCopied(a.get()));
        }
        // Scopes nest: the outer one still holds.
        EXPECT_TRUE(tevIsDatabaseBeingCopied(a.get()));
        EXPECT_FALSE(tevIsDatabaseBeingCopied(b.get()));
    }
    EXPECT_FALSE(tevIsDatabaseBeingCopied(a.get()));
    EXPECT_FALSE(tevIsDatabaseBeingCopied(nullptr));
    // A scope on null is allowed and marks nothing.
    TevDatabaseCopyScope none(nullptr);
    EXPECT_FALSE(tevIsDatabaseBeingCopied(nullptr));
}

TEST(TevOpenLayoutTool, OpensLayoutToolsOnlyAndAsksTheirConnectors) {
    TestDrawing d;
    const ZkDbObjectId tool = d.appendToModelSpace(new TevDbLayoutTool);
    const ZkDbObjectId line =
        d.appendToModelSpace(new ZkDbLine(ZkGePoint3d(), ZkGePoint3d(1, 0, 0)));
    TevDbLayoutTool* open = nullptr;
    ASSERT_EQ(tevOpenLayoutTool(open, tool, ZkDb::kForRead), Zkad::eOk);
    ASSERT_NE(open, nullptr);
    ZkGePoint3d p;
    // The base entity has no layout implementation to ask (members answer their connectors:
    // see the straight run's tests).
    EXPECT_EQ(tevGetLayoutPoint(open, 1, p), Zkad::eNotApplicable);
    open->close();
    EXPECT_EQ(tevGetLayoutPoint(nullptr, 1, p), Zkad::eNullObjectPointer);

    // The pointer still holds the address of the tool closed above, so the null afterwards shows
    // that a refused open resets it.
    EXPECT_EQ(tevOpenLayoutTool(open, line, ZkDb::kForRead), Zkad::eWrongObjectType);
    EXPECT_EQ(open, nullptr);
    // The line was closed again.
    ZkDbObjectPointer<ZkDbObject> again(line, ZkDb::kForWrite);
    // Opening for write would be refused if the failed call had left the line open for read.
    EXPECT_TRUE(again);
    EXPECT_EQ(tevOpenLayoutTool(open, ZkDbObjectId(), ZkDb::kForRead), Zkad::eNullObjectId);
    // Outside an undo the object manager has nothing in hand.
    EXPECT_EQ(tevObjectManagerEntity(d.get()), nullptr);
    EXPECT_EQ(tevObjectManagerEntity(nullptr), nullptr);
}

TEST(TevEmbeddedObject, AbsentAndPresentObjectsRoundTrip) {
    TevProfile square;
    ASSERT_EQ(square.makeRectangle(2, 3), Zkad::eOk);
    ZkDbDwgFiler filer;
    ASSERT_EQ(tevWriteEmbeddedObject(&filer, &square), Zkad::eOk);
    ASSERT_EQ(tevWriteEmbeddedObject(&filer, nullptr), Zkad::eOk);
    filer.rewind();
    auto make = [] { return std::make_unique<TevProfile>(); };
    // The second holder starts out with a profile, so its null result shows that reading an absent
    // object clears it.
    std::unique_ptr<TevProfile> first, second = make();
    ASSERT_EQ(tevReadEmbeddedObject(&filer, first, make), Zkad::eOk);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->height(), 3.0, 1e-9);
    ASSERT_EQ(tevReadEmbeddedObject(&filer, second, make), Zkad::eOk);
    EXPECT_EQ(second, nullptr);
    // Both reads together must consume exactly what both writes filed.
    EXPECT_TRUE(filer.atEnd());

    // A failed read leaves what was held.
    ZkDbDwgFiler truncated;
    // The stream says that an object follows and then ends, so the read fails after the flag; the
    // holder must keep the very same pointer, not a replacement.
    truncated.writeBool(true);
    truncated.rewind();
    std::unique_ptr<TevProfile> kept = make();
    TevProfile* before = kept.get();
    EXPECT_NE(tevReadEmbeddedObject(&truncated, kept, make), Zkad::eOk);
    EXPECT_EQ(kept.get(), before);
}

} // namespace layoutaccess_test
