// The draws of points, lines, arcs, work planes and the tangent constraint, and the colours
// the draw bracket pushes.
#include "display_support.h"
#include "support/placements.h"

#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/solving/solvernodes.h"
#include "zk/db/database.h"
#include "zk/db/transaction.h"
#include "zk/ge/elliparc2d.h"
#include "zk/gi/viewport.h"

#include <gtest/gtest.h>

namespace display_sketchdisplay_test {

namespace {

// Gives each test a drawing with one work plane already in model space. The plane is made in the
// constructor because point and line store its id in what they create.
struct SketchDisplay : ParametricDrawing {
    ZkDbObjectId plane;
    SketchDisplay() {
        data();
        plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    }
    // The position is in the work plane's own coordinates, so the point moves in the world when
    // the plane is placed elsewhere.
    ZkDbObjectId point(const ZkGePoint2d& at) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(at);
        p->setWorkPlaneId(plane);
        return drawing.appendToModelSpace(p);
    }
    // A line from a to b whose end points exist as asked.
    ZkDbObjectId line(const ZkGePoint2d& a, const ZkGePoint2d& b, bool withStart, bool withEnd,
                      bool leader = false) {
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(a, b));
        l->setWorkPlaneId(plane);
        l->setLeader(leader);
        const ZkDbObjectId id = drawing.appendToModelSpace(l);
        // The line is in the drawing before its end points are, so it is opened again to receive
        // their ids. A null id marks an end without a point. C++ does not fix which of the two
        // arguments is evaluated first, so no test may rely on which end point is appended first.
        ZkDbObjectPointer<TevbDbColLine2d> open(id, ZkDb::kForWrite);
        open->setPointIds(withStart ? point(a) : ZkDbObjectId(),
                          withEnd ? point(b) : ZkDbObjectId());
        return id;
    }
};

TEST(SketchDisplay, PointMarkersAreSizedFromThePointDisplaySize) {
    struct Case {
        const char* what;
        double pdsize;
        int kind; // 0 graphics, 1 plain, 2 no markers
        bool viewport;
        const char* firstSegment; // empty: nothing drawn
    } cases[] = {
        {"positive size", 0.5, 0, false, "seg2d (1,1.5)-(1,2.5)"},
        {"negative size with a viewport 200 high", -5, 0, true, "seg2d (1,-0.5)-(1,4.5)"},
        {"zero size without a viewport", 0, 0, false, "seg2d (1,2)-(1,2)"},
        {"negative size, not a graphics stream", -5, 1, false, "seg2d (1,-3)-(1,7)"},
        {"a stream that wants no markers", 0.5, 2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SketchDisplay d;
        ASSERT_EQ(d.drawing.db().setPdsize(c.pdsize), Zkad::eOk);
        const ZkDbObjectId p = d.point(ZkGePoint2d(1, 2));
        // Declared before the stream that is given its address, so that it is destroyed after the
        // stream.
        const ZkGiViewport vp(ZkGePoint2d(0, 0), ZkGePoint2d(300, 200), ZkGeMatrix3d::kIdentity);
        std::unique_ptr<TevStreamZkad> stream;
        // The stream is held by its common base type, so the log is reached through a pointer
        // taken while the concrete type is still known. It points into the stream and is valid
        // only as long as that lives.
        std::vector<std::string>* log = nullptr;
        if (c.kind == 0) {
            // The cast gives the null a type and so selects the constructor that takes a draw
            // context. With no context, the log is all that the test looks at.
            auto* s = new GiStream(static_cast<TevDrawContext*>(nullptr));
            if (c.viewport) s->setViewport(&vp);
            log = &s->log;
            stream.reset(s);
        } else if (c.kind == 1) {
            auto* s = new PlainStream(nullptr);
            log = &s->log;
            stream.reset(s);
        } else {
            auto* s = new NoMarkerStream(nullptr);
            log = &s->log;
            stream.reset(s);
        }
        TevbDbDispRepColPoint2d rep;
        // The draw must report success in every case, also on the stream that wants no markers:
        // drawing nothing there is not a failure.
        EXPECT_TRUE(drawThrough(rep, *stream, p).drew);
        const auto segments = linesStarting(*log, "seg2d");
        if (!*c.firstSegment) {
            EXPECT_TRUE(segments.empty());
            continue;
        }
        // Must be fatal, since the next line indexes the first segment.
        ASSERT_EQ(segments.size(), 4u);
        EXPECT_EQ(segments[0], c.firstSegment);
    }
}

// With size 0.5 all four strokes stay within 0.5 of (1,2) in x and y: upright, level, then the two
// diagonals. The order is part of the expectation. A transform depth of zero at the end shows that
// each transform pushed for the draw was popped again.
TEST(SketchDisplay, APointDrawsAPlusAndACrossInItsWorkPlane) {
    SketchDisplay d;
    d.drawing.db().setPdsize(0.5);
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    TevbDbDispRepColPoint2d rep;
    drawThrough(rep, s, d.point(ZkGePoint2d(1, 2)));
    EXPECT_EQ(linesStarting(s.log, "seg2d"),
              (std::vector<std::string>{"seg2d (1,1.5)-(1,2.5)", "seg2d (0.5,2)-(1.5,2)",
                                        "seg2d (0.5,2.5)-(1.5,1.5)", "seg2d (0.5,1.5)-(1.5,2.5)"}));
    EXPECT_EQ(s.transformDepth(), 0u);
}

// The start is always (1,0). With both points the line is a segment; with one it is a ray from
// that point towards the other end, so a lone end point at (4,0) gives direction (-1,0,0). With
// neither it is a construction line through the start, along (4,0)-(1,0) made unit length. A
// leader runs from end to start. Ends at one place give no direction, and the draw succeeds
// without drawing.
TEST(SketchDisplay, ALineIsASegmentRayConstructionLineOrLeaderByItsEnds) {
    struct Case {
        const char* what;
        bool start, end, leader;
        ZkGePoint2d b;
        const char* drawn; // empty: nothing
    } cases[] = {
        {"both ends", true, true, false, {4, 0}, "seg2d (1,0)-(4,0)"},
        {"no end point", false, false, false, {4, 0}, "entity xline (1,0,0) (1,0,0)"},
        {"only the end point", false, true, false, {4, 0}, "entity ray (4,0,0) (-1,0,0)"},
        {"only the start point", true, false, false, {4, 0}, "entity ray (1,0,0) (1,0,0)"},
        {"a leader", true, true, true, {4, 0}, "entity leader (4,0,0) (1,0,0)"},
        {"ends at one place", true, true, false, {1, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SketchDisplay d;
        const ZkDbObjectId l = d.line(ZkGePoint2d(1, 0), c.b, c.start, c.end, c.leader);
        GiStream s(static_cast<TevDrawContext*>(nullptr));
        TevbDbDispRepColLine2d rep;
        EXPECT_TRUE(drawThrough(rep, s, l).drew);
        std::vector<std::string> drawn;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        // Both kinds are gathered into one list, so a line drawn as a segment and as an entity as
        // well would fail the comparison below.
        for (const std::string& line : s.log)
            if (line.rfind("seg2d", 0) == 0 || line.rfind("entity", 0) == 0) drawn.push_back(line);
        if (!*c.drawn) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        EXPECT_EQ(drawn, std::vector<std::string>{c.drawn});
    }
}

// The arc covers only the half from 0 to pi, yet the logged ellipse runs from 0 to 6.28319. The
// leader starts at the end of the major axis, centre (1,1) plus 3 along x, which is (4,1), and
// ends at the centre.
TEST(SketchDisplay, AnEllipseIsDrawnWholeWithALeaderToItsCentre) {
    SketchDisplay d;
    auto* e = new TevbDbColEllipArc2d;
    e->setEllipse(ZkGeEllipArc2d(ZkGePoint2d(1, 1), ZkGeVector2d(1, 0), ZkGeVector2d(0, 1), 3, 2,
                                 0.0, 3.141592653589793));
    e->setWorkPlaneId(d.plane);
    const ZkDbObjectId id = d.drawing.appendToModelSpace(e);
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    TevbDbDispRepColEllipArc2d rep;
    EXPECT_TRUE(drawThrough(rep, s, id).drew);
    EXPECT_EQ(linesStarting(s.log, "ellipse"),
              std::vector<std::string>{"ellipse (1,1,0) R3 r2 0..6.28319"});
    EXPECT_EQ(linesStarting(s.log, "entity"),
              std::vector<std::string>{"entity leader (4,1,0) (1,1,0)"});
}

TEST(SketchDisplay, AWorkPlaneDrawsItsNameAndOutline) {
    SketchDisplay d;
    {
        // The inner braces end this write access before the draw, which is handed only the plane's
        // id and has to reach the object itself.
        ZkDbObjectPointer<TevbDbColWorkPlane> p(d.plane, ZkDb::kForWrite);
        p->setParameterName("Base");
        p->setCorners({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}});
    }
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    TevbDbDispRepColWorkPlane rep;
    EXPECT_TRUE(drawThrough(rep, s, d.plane).drew);
    EXPECT_EQ(linesStarting(s.log, "entity"),
              std::vector<std::string>{"entity mtext 'Base' at (0,0,0) along (1,0,0)"});
    // Four corners give four sides, the last one leading back to the first corner. The name sits
    // at that first corner as well.
    EXPECT_EQ(linesStarting(s.log, "seg3d"),
              (std::vector<std::string>{"seg3d (0,0,0)-(2,0,0)", "seg3d (2,0,0)-(2,1,0)",
                                        "seg3d (2,1,0)-(0,1,0)", "seg3d (0,1,0)-(0,0,0)"}));
}

// The name runs along the plane's own first axis, not one chosen from its normal.
TEST(SketchDisplay, AWorkPlanesNameRunsAlongItsFirstAxis) {
    // The axes (0,1,0) and (-1,0,0) have the normal (0,0,1), the same as an unturned plane. A
    // direction worked out from the normal alone could not tell the two apart, while the plane's
    // first axis gives (0,1,0).
    SketchDisplay d;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(d.plane, ZkDb::kForWrite);
        p->setParameterName("Turned");
        p->setPlane(ZkGePlane(ZkGePoint3d(0, 0, 0), ZkGeVector3d(0, 1, 0), ZkGeVector3d(-1, 0, 0)));
    }
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    TevbDbDispRepColWorkPlane rep;
    EXPECT_TRUE(drawThrough(rep, s, d.plane).drew);
    EXPECT_EQ(linesStarting(s.log, "entity"),
              std::vector<std::string>{"entity mtext 'Turned' at (0,0,0) along (0,1,0)"});
}

// A work plane placed anywhere by a matrix or by a plane draws its name where its outline
// starts, at the plane's origin, as the plane at the world's origin does.
TEST(SketchDisplay, APlacedWorkPlaneDrawsItsNameAtItsOrigin) {
    // The text after `key` up to the closing bracket, bracket included.
    auto placeAfter = [](const std::string& line, const std::string& key) {
        // In "seg3d (0,0,0)-(2,0,0)" with the key "seg3d ", the key is at 0 and 6 long and the
        // first closing bracket is at 12, so 12-0-6+1 = 7 characters are taken: "(0,0,0)". The
        // bracket is searched from the key onwards, so one that stands earlier in the line does
        // not matter.
        const size_t at = line.find(key);
        if (at == std::string::npos) return std::string();
        return line.substr(at + key.size(), line.find(')', at) - at - key.size() + 1);
    };
    // Each call builds its own drawing, so no placement carries over to the next. The result is a
    // pair of texts, the place of the name and the first corner of the outline; a part that was
    // not drawn comes back as an empty text rather than stopping the test.
    auto nameAndFirstCorner = [&](const ZkGeMatrix3d& m, bool byMatrix) {
        SketchDisplay d;
        {
            ZkDbObjectPointer<TevbDbColWorkPlane> p(d.plane, ZkDb::kForWrite);
            p->setParameterName("Placed");
            // Both ways describe the same placement: the plane is built from the images of the
            // world's origin, x axis and y axis under m.
            if (byMatrix)
                EXPECT_EQ(p->setMatrix(m), Zkad::eOk);
            else
                EXPECT_EQ(p->setPlane(ZkGePlane(m * ZkGePoint3d::kOrigin, m * ZkGeVector3d::kXAxis,
                                                m * ZkGeVector3d::kYAxis)),
                          Zkad::eOk);
        }
        GiStream s(static_cast<TevDrawContext*>(nullptr));
        TevbDbDispRepColWorkPlane rep;
        EXPECT_TRUE(drawThrough(rep, s, d.plane).drew);
        const std::vector<std::string> name = linesStarting(s.log, "entity");
        const std::vector<std::string> sides = linesStarting(s.log, "seg3d");
        EXPECT_EQ(name.size(), 1u);
        EXPECT_EQ(sides.size(), 4u);
        return std::make_pair(name.empty() ? "" : placeAfter(name[0], " at "),
                              sides.empty() ? "" : placeAfter(sides[0], "seg3d "));
    };
    const auto reference = nameAndFirstCorner(ZkGeMatrix3d(), true);
    ASSERT_EQ(reference.first, "(0,0,0)"); // the reference draws its name and its outline
    ASSERT_EQ(reference.second, "(0,0,0)");
    for (const Placement& p : placements())
        for (bool byMatrix : {true, false}) {
            SCOPED_TRACE(std::string(p.name) + (byMatrix ? " by matrix" : " by plane"));
            const auto placed = nameAndFirstCorner(p.xform, byMatrix);
            // Without this check a plane that drew neither name nor outline would pass, because
            // two empty texts are equal.
            EXPECT_FALSE(placed.second.empty());
            EXPECT_EQ(placed.first, placed.second);
        }
}

// The line runs along y = 1 and the circle has radius 1 about the origin, so they touch at (0,1),
// which is also the line's start. The mark is a circle of radius 0.15 there, whichever of the two
// is entered as the first geometry.
TEST(SketchDisplay, TheTangentMarkSitsWhereTheCurvesTouchInEitherOrder) {
    for (bool circleFirst : {false, true}) {
        SCOPED_TRACE(circleFirst ? "circle first" : "line first");
        SketchDisplay d;
        const ZkDbObjectId line = d.line(ZkGePoint2d(0, 1), ZkGePoint2d(4, 1), true, true);
        auto* arc = new TevbDbColCircArc2d;
        arc->setArc(ZkGeCircArc2d(ZkGePoint2d(0, 0), 1.0, 0.0, 6.283185307179586));
        arc->setWorkPlaneId(d.plane);
        const ZkDbObjectId circle = d.drawing.appendToModelSpace(arc);
        auto* tangent = new TevbDbColConTangent;
        tangent->setGeometry1(circleFirst ? circle : line);
        tangent->setGeometry2(circleFirst ? line : circle);
        tangent->setWorkPlaneId(d.plane);
        const ZkDbObjectId id = d.drawing.appendToModelSpace(tangent);
        GiStream s(static_cast<TevDrawContext*>(nullptr));
        TevbDbDispRepColConTangent rep;
        EXPECT_TRUE(drawThrough(rep, s, id).drew);
        EXPECT_EQ(linesStarting(s.log, "circle"), std::vector<std::string>{"circle (0,1,0) r0.15"});
        // Colour 4, and 1 for a constraint outside the solver, pushed and popped in balance.
        EXPECT_EQ(linesStarting(s.log, "color"),
                  (std::vector<std::string>{"color+ 4", "color+ 1", "color-", "color-"}));
    }
}

// Runs the draw bracket by hand instead of through drawThrough, so that the point's state can
// change between beginDraw and endDraw. If the end worked out the number of colours anew, it would
// find the point in the solver and pop one too few.
TEST(SketchDisplay, ColoursArePushedByKindAndPoppedAsPushedEvenWhenTheNodeChanges) {
    SketchDisplay d;
    const ZkDbObjectId p = d.point(ZkGePoint2d(0, 0));
    {
        ZkDbObjectPointer<TevbDbColPoint2d> open(p, ZkDb::kForWrite);
        open->setFixed(true);
    }
    TevbDbDispRepColPoint2d rep;
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    ZkDbObject* obj = nullptr;
    ASSERT_EQ(zkdbOpenObject(obj, p, ZkDb::kForRead), Zkad::eOk);
    // Must come before beginDraw, which picks the colours from the state of the drawn object.
    s.setDrawnObject(obj);
    // The representation names the class of its draw data, so the data is created through that
    // class. The unique_ptr owns it, and begin and end must be given the same data.
    std::unique_ptr<ZkRxObject> made(rep.getDrawDataClass()->create());
    auto* data = static_cast<TevDispRepTData*>(made.get());
    ASSERT_EQ(rep.beginDraw(&s, data), Zkad::eOk);
    EXPECT_EQ(s.colorDepth(), 2u) << "fixed: 3, outside the solver: 1";
    // The point enters the solver during the draw: end still pops both colours.
    int node = 0;
    // Any address that is not null puts the point in the solver for this purpose. It belongs to a
    // local variable, so the entry is set back to null before the test returns.
    tevbSetSolverNodeForId(p, &node);
    rep.endDraw(&s, data);
    tevbSetSolverNodeForId(p, nullptr);
    obj->close();
    EXPECT_EQ(s.colorDepth(), 0u);
    EXPECT_EQ(linesStarting(s.log, "color"),
              (std::vector<std::string>{"color+ 3", "color+ 1", "color-", "color-"}));
}

// The refusal comes from beginDraw, before anything is pushed. The empty log shows that there is
// no colour or transform left to pop.
TEST(SketchDisplay, ARepresentationRefusesAnObjectOfAnotherClass) {
    SketchDisplay d;
    const ZkDbObjectId l = d.line(ZkGePoint2d(0, 0), ZkGePoint2d(1, 0), true, true);
    TevbDbDispRepColPoint2d rep;
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    const Bracket b = drawThrough(rep, s, l);
    EXPECT_EQ(b.begin, Zkad::eInvalidInput);
    EXPECT_FALSE(b.drew);
    EXPECT_TRUE(s.log.empty());
}

// A representation kept in the drawing opens as its own class: one of another class is
// refused with 46 (and closed again), a derived one opens as its parent's class; through the
// transaction manager a null id answers 16 and a drawing without a manager 3.
TEST(SketchDisplay, ARepresentationOpensByIdAsItsOwnClassOnly) {
    SketchDisplay d;
    const ZkDbObjectId point =
        d.drawing.addToNamedObjects("POINT_REP", new TevbDbDispRepColPoint2d);
    const ZkDbObjectId diameter =
        d.drawing.addToNamedObjects("DIAMETER_REP", new TevbDbDispRepColDimDiameter);
    {
        TevbDbDispRepColPoint2d* rep = nullptr;
        ASSERT_EQ(TevbDbDispRepColPoint2d::openAndCast(rep, point, ZkDb::kForRead), Zkad::eOk);
        ASSERT_NE(rep, nullptr);
        rep->close();
    }
    {
        TevbDbDispRepColLine2d* rep = nullptr;
        EXPECT_EQ(TevbDbDispRepColLine2d::openAndCast(rep, point, ZkDb::kForRead),
                  Zkad::eWrongObjectType);
        EXPECT_EQ(rep, nullptr);
        ZkDbObjectPointer<ZkDbObject> again(point, ZkDb::kForWrite);
        EXPECT_TRUE(again) << "closed again after the refusal: " << again.openStatus();
    }
    {
        // The stored object is a diameter representation asked for as a radius one. This succeeds
        // because the diameter class derives from the radius class.
        TevbDbDispRepColDimRadius* rep = nullptr;
        ASSERT_EQ(TevbDbDispRepColDimRadius::openAndCast(rep, diameter, ZkDb::kForRead), Zkad::eOk);
        rep->close();
    }
    TevbDbDispRepColPoint2d* rep = nullptr;
    EXPECT_EQ(TevbDbDispRepColPoint2d::openInTransaction(rep, ZkDbObjectId(), ZkDb::kForRead),
              Zkad::eNullObjectId);
    // Has to run before createTransactionManager below, since afterwards the drawing has a manager
    // and this answer can no longer be provoked.
    if (!d.drawing.db().transactionManager())
        EXPECT_EQ(TevbDbDispRepColPoint2d::openInTransaction(rep, point, ZkDb::kForRead),
                  Zkad::eInvalidInput);
    ZkDbTransactionManager* manager = d.drawing.db().createTransactionManager();
    ASSERT_EQ(manager->startTransaction(), Zkad::eOk);
    EXPECT_EQ(TevbDbDispRepColPoint2d::openInTransaction(rep, point, ZkDb::kForRead), Zkad::eOk);
    EXPECT_NE(rep, nullptr);
    // Starts as null and must still be null after the refusal, so a caller never gets a pointer of
    // the wrong class.
    TevbDbDispRepColLine2d* line = nullptr;
    EXPECT_EQ(TevbDbDispRepColLine2d::openInTransaction(line, point, ZkDb::kForRead),
              Zkad::eWrongObjectType);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(manager->endTransaction(), Zkad::eOk);
}

// The matrix turns first and moves second: (1,0) becomes (0,1) after the quarter turn and (10,1)
// after the shift. The other order would give (0,11), so the test also fixes the order of the two.
TEST(SketchDisplay, APointSnapsAtItsWorldPosition) {
    SketchDisplay d;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(d.plane, ZkDb::kForWrite);
        ZkGeMatrix3d m = ZkGeMatrix3d::translation(ZkGeVector3d(10, 0, 0)) *
                         ZkGeMatrix3d::rotation(1.5707963267948966, ZkGeVector3d::kZAxis);
        p->setMatrix(m);
    }
    const ZkDbObjectId p = d.point(ZkGePoint2d(1, 0));
    ZkDbObjectPointer<ZkDbEntity> open(p, ZkDb::kForRead);
    std::vector<ZkGePoint3d> snaps;
    TevbDbDispRepColPoint2d rep;
    EXPECT_EQ(rep.getOsnapPoints(open.object(), 0, snaps), Zkad::eOk);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_TRUE(snaps[0].isEqualTo(ZkGePoint3d(10, 1, 0)));
}

// Both calls answer false, so only the log and the number of copies tell them apart. The call for
// the other point leaves the copy in place; the call for the dragged object draws it and empties
// the store, which is why exactly one entity is logged.
TEST(SketchDisplay, TheDraggedObjectsDrawDrawsTheSessionsCopiesOnce) {
    SketchDisplay d;
    const ZkDbObjectId dragged = d.point(ZkGePoint2d(0, 0));
    const ZkDbObjectId moved = d.point(ZkGePoint2d(1, 1));
    ZelcorSession session(d.drawing.get());
    session.setDeferringUpdates(true);
    session.setDragObjectId(dragged);
    auto copy = std::make_unique<TevbDbColPoint2d>();
    copy->setPoint(ZkGePoint2d(5, 5));
    // The session takes over the copy, filed under the id of the object it was made for. The copy
    // itself is never added to the drawing.
    session.keepCopy(moved, std::move(copy));
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    EXPECT_FALSE(session.drawDeferredObjects(&s, moved)) << "not the dragged object";
    EXPECT_EQ(session.numCopies(), 1u);
    EXPECT_FALSE(session.drawDeferredObjects(&s, dragged));
    EXPECT_EQ(linesStarting(s.log, "entity").size(), 1u);
    EXPECT_EQ(session.numCopies(), 0u);
}

} // namespace

} // namespace display_sketchdisplay_test
