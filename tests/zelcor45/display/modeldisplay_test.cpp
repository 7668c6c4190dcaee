// A solved sketch, its dimensions and its extrusion drawn through the display system: as a
// saved drawing rendered to SVG, and the modifier, cut-plane, layout and connector draws.
#include "display_support.h"

#include "../objects/structure_support.h"
#include "host/host.h"
#include "support/filing.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/block.h"
#include "zelcor45/objects/connector.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/layoutdata.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/workplaneref.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/drawingfile.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace display_modeldisplay_test {

namespace {

// Uses EXPECT rather than ASSERT because googletest's fatal assertions need a function returning
// void. After a failed render the caller still gets whatever text was written, so its own searches
// fail as well. The count must be above zero, so an SVG with a frame but nothing drawn in it does
// not pass.
std::string renderOf(ZkDbDatabase* db, int kind, const ZkGeVector3d& direction) {
    std::ostringstream svg;
    std::size_t count = 0;
    EXPECT_EQ(vhRenderDrawing(db, kind, direction, svg, &count), Zkad::eOk);
    EXPECT_GT(count, 0u);
    return svg.str();
}

// The drawing is rendered from a second database read back from the file, not from the one it was
// built in, so the sketch, the dimension names and values and the plane's name must all survive
// saving and loading to be found in the text.
TEST(ModelDisplay, ASavedSolvedSketchRendersItsGeometryDimensionsAndSolid) {
    ParametricDrawing d;
    d.data();
    addSolvedBox(d.drawing);
    // Kept beside the test's other files for a look with vellumhost render.
    const std::string path = ::testing::TempDir() + "ModelDisplay.solved_box.vdw";
    // Both file steps are fatal on failure, since everything after them works on the reopened
    // database.
    ASSERT_EQ(zkdbSaveDrawingFile(d.drawing.get(), path), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> db;
    ASSERT_EQ(zkdbOpenDrawingFile(path, db), Zkad::eOk);
    // The work plane's outline runs from y -3 to y 6, so it is 9 high. A fortieth of that is
    // 0.225, and a marker centred on the origin reaches half of it, 0.1125, each way, which is the
    // figure in the path segments searched for below.
    const std::string plan = renderOf(db.get(), 1, ZkGeVector3d::kZAxis);
    EXPECT_NE(plan.find("width=6"), std::string::npos);
    EXPECT_NE(plan.find("height=4"), std::string::npos);
    EXPECT_NE(plan.find(">Base<"), std::string::npos);
    // The render's viewport sizes the point markers: the marker of the corner at the origin is
    // a plus and a cross a fortieth of the picture high (9 units: the plane's outline), no dot.
    for (const char* segment : {"M0 0.1125 L0 -0.1125", "M-0.1125 0 L0.1125 0",
                                "M-0.1125 -0.1125 L0.1125 0.1125",
                                "M-0.1125 0.1125 L0.1125 -0.1125"})
        EXPECT_NE(plan.find(std::string("d=\"") + segment + "\""), std::string::npos) << segment;
    // The same database seen obliquely in view kind 2. The dimension's text has to appear here
    // too, not just in the plan.
    const std::string model = renderOf(db.get(), 2, ZkGeVector3d(-1, -1, 1));
    EXPECT_NE(model.find("width=6"), std::string::npos);
}

TEST(ModelDisplay, AModifierDrawsItsBodyInColour9AsASolidInDrawModeOne) {
    ParametricDrawing d;
    d.data();
    const SolvedBox box = addSolvedBox(d.drawing);
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, d.drawing.get(), ZkGeVector3d::kZAxis,
                       TevDrawContextClass::kStream);
    // Together with the context class given above, this puts the stream in draw mode 1. The test
    // stops if the mode differs, because the expectations on the log depend on it.
    ctx.setProxyGraphics(true);
    RecordingStream<TevStreamZkad> s(&ctx);
    ASSERT_EQ(s.drawMode(), 1);
    TevbDbDispRepColModExtrusion rep;
    EXPECT_TRUE(drawThrough(rep, s, box.extrusion).drew);
    // The whole list of entity lines is compared, so the body must arrive as exactly one solid,
    // already carrying colour 9, and not as a solid plus loose edges.
    EXPECT_EQ(linesStarting(s.log, "entity"),
              std::vector<std::string>{"entity ZkDb3dSolid colour 9"});
    EXPECT_EQ(linesStarting(s.log, "color"), (std::vector<std::string>{"color+ 9", "color-"}));

    // Otherwise the body draws its edges into the stream.
    ZkGiRecorder edges;
    TevDrawContext world(&edges, d.drawing.get());
    RecordingStream<TevStreamZkGi> g(&world);
    EXPECT_TRUE(drawThrough(rep, g, box.extrusion).drew);
    // A box has 12 edges: 4 around the bottom, 4 around the top and 4 upright. The check is a
    // lower bound, so extra polylines do not fail it.
    EXPECT_GE(linesStarting(g.log, "polyline").size(), 12u);
}

// For each cut mode this checks that three things agree: the normals drawn, the grips offered, and
// the normal that a drag of grip 0 changes. One cut plane object serves all the cases.
TEST(ModelDisplay, ACutPlaneShowsItsNormalsWithGripsThatChangeThem) {
    ParametricDrawing d;
    d.data();
    const SolvedBox box = addSolvedBox(d.drawing);
    auto* cut = new TevbDbColModCutPlane;
    cut->setCutModifierId(box.extrusion);
    const ZkDbObjectId id = d.drawing.appendToModelSpace(cut);
    TevbDbDispRepColModCutPlane rep;
    // Mode 2 shows the start and the end normal, mode 0 the start's, every other mode (no cut,
    // or a mode that builds no body) the end's alone; grip 0 is the first tip shown.
    struct Case {
        // The mode to set, followed by which of the two normals should be shown in it.
        int mode;
        bool start, end;
    } cases[] = {{0, true, false},  {1, false, true}, {2, true, true},
                 {-1, false, true}, {3, false, true}, {7, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<ZkGeLineSeg3d> axis;
        {
            ZkDbObjectPointer<TevbDbColModCutPlane> open(id, ZkDb::kForWrite);
            ASSERT_TRUE(open);
            open->setCutMode(c.mode);
            // Both normals are set again in every round because the drag at the end of the
            // previous one altered one of them. After mode 0, for example, the start normal is
            // left at (1,0,-1).
            open->setStartNormal(ZkGeVector3d(0, 0, -1));
            open->setEndNormal(ZkGeVector3d(0, 0, 1));
            // The axis is kept beyond this block, both to work out the expected tips and to
            // compare with the axis after the drag. The block itself ends the write open before
            // drawThrough opens the same object for read.
            axis = open->axisLine();
            ASSERT_TRUE(axis);
        }
        // A tip is the axis end plus the normal as stored. With these unit normals it lies one
        // unit from the axis end.
        const ZkGePoint3d startTip = axis->startPoint() + ZkGeVector3d(0, 0, -1);
        const ZkGePoint3d endTip = axis->endPoint() + ZkGeVector3d(0, 0, 1);
        std::vector<std::string> expected;
        auto seg = [](const ZkGePoint3d& from, const ZkGePoint3d& to) {
            return "seg3d " + GiStream::pt(from) + "-" + GiStream::pt(to);
        };
        std::vector<ZkGePoint3d> tips;
        // The start goes in before the end, in the segments and in the tips alike, since both
        // lists are compared in order. Mode 2 thus expects two of each, with the start's tip as
        // grip 0.
        if (c.start) {
            expected.push_back(seg(axis->startPoint(), startTip));
            tips.push_back(startTip);
        }
        if (c.end) {
            expected.push_back(seg(axis->endPoint(), endTip));
            tips.push_back(endTip);
        }
        GiStream s(static_cast<TevDrawContext*>(nullptr));
        EXPECT_TRUE(drawThrough(rep, s, id).drew);
        EXPECT_EQ(linesStarting(s.log, "seg3d"), expected);
        EXPECT_EQ(s.colorDepth(), 0u);

        // Opened for write this time, because moving a grip changes the stored normal.
        ZkDbObjectPointer<TevbDbColModCutPlane> open(id, ZkDb::kForWrite);
        std::vector<ZkGePoint3d> grips;
        EXPECT_EQ(rep.getGripPoints(open.object(), grips), Zkad::eOk);
        ASSERT_EQ(grips.size(), tips.size());
        for (size_t i = 0; i < tips.size(); ++i)
            EXPECT_TRUE(grips[i].isEqualTo(tips[i])) << i;
        // Moving grip 0 moves the tip it shows.
        ASSERT_EQ(rep.moveGripPointsAt(open.object(), {0}, ZkGeVector3d(1, 0, 0)), Zkad::eOk);
        // The drag is added to the normal without rescaling it: (0,0,-1) plus (1,0,0) gives
        // (1,0,-1), which is longer than a unit. The normal that grip 0 does not stand for must
        // keep its value.
        if (c.start) {
            EXPECT_TRUE(open->startNormal().isEqualTo(ZkGeVector3d(1, 0, -1)));
            EXPECT_TRUE(open->endNormal().isEqualTo(ZkGeVector3d(0, 0, 1)));
        } else {
            EXPECT_TRUE(open->endNormal().isEqualTo(ZkGeVector3d(1, 0, 1)));
            EXPECT_TRUE(open->startNormal().isEqualTo(ZkGeVector3d(0, 0, -1)));
        }
        // Dragging a tip turns the normal but leaves the axis start where it was.
        std::unique_ptr<ZkGeLineSeg3d> after = open->axisLine();
        EXPECT_TRUE(after->startPoint().isEqualTo(axis->startPoint()));
    }
}

TEST(ModelDisplay, AFreeLayoutPointIsOneCircleOfThePointDisplaySize) {
    ParametricDrawing d;
    d.data();
    // The point display size is used directly as the circle's radius, so 0.2 here becomes r0.2 in
    // the log.
    d.drawing.db().setPdsize(0.2);
    auto* layout = new TevbDbColLayoutData;
    const ZkDbObjectId id = d.drawing.appendToModelSpace(layout);
    {
        ZkDbObjectPointer<TevbDbColLayoutData> open(id, ZkDb::kForWrite);
        open->setFree(true);
        open->setFreePoint(ZkGePoint3d(1, 2, 3));
    }
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    TevbDbDispRepColLayoutData rep;
    EXPECT_TRUE(drawThrough(rep, s, id).drew);
    EXPECT_EQ(linesStarting(s.log, "circle"), std::vector<std::string>{"circle (1,2,3) r0.2"});
    // A free point is drawn without any marker around it, while its colour is still pushed and
    // popped as a pair.
    EXPECT_TRUE(linesStarting(s.log, "marker").empty());
    EXPECT_EQ(linesStarting(s.log, "color"), (std::vector<std::string>{"color+ 4", "color-"}));
}

TEST(ModelDisplay, AConnectorShowsItsProfileAtAQuarterSizeAndItsDirection) {
    ParametricDrawing d;
    d.data();
    const SolvedBox box = addSolvedBox(d.drawing);
    auto* connector = new TevbDbColConnector;
    const ZkDbObjectId id = d.drawing.appendToModelSpace(connector);
    {
        ZkDbObjectPointer<TevbDbColConnector> open(id, ZkDb::kForWrite);
        open->setModifierId(box.extrusion);
        // Set after the modifier, and the log below shows this direction drawn as a unit line from
        // the connector's location at the origin.
        open->setDirection(ZkGeVector3d(0, 0, -1));
    }
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, d.drawing.get());
    RecordingStream<TevStreamZkGi> s(&ctx);
    TevbDbDispRepColConnector rep;
    EXPECT_TRUE(drawThrough(rep, s, id).drew);
    // The order matters: the outline is drawn inside the pushed transform, and the transform is
    // popped before the direction line, whose ends are given in world coordinates. The outline has
    // 5 points because the rectangle's first corner is repeated to close it.
    EXPECT_EQ(s.log, (std::vector<std::string>{"xform+", "polyline 5", "xform-",
                                               "line3d (0,0,0)-(0,0,-1)", "polyline 2"}));
    // The profile (6 x 4 about its centre) at a quarter: 1.5 x 1 about the connector.
    ASSERT_GE(recorder.primitives().size(), 1u);
    // These are the points as given, before the pushed transform is applied, so x can be measured
    // directly whatever the connector's frame.
    const auto& outline = recorder.primitives().front().points;
    // Holds the largest distance from the centre in x, which is half the width: 6 / 4 = 1.5, and
    // half of that is 0.75.
    double width = 0.0;
    for (const ZkGePoint3d& p : outline)
        width = std::max(width, std::fabs(p.x));
    EXPECT_NEAR(width, 0.75, 1e-6);
}

TEST(ModelDisplay, ABlockDrawsItsEntitiesAndMovesAndSnapsAtItsLocation) {
    ParametricDrawing d;
    d.data();
    const ZkDbObjectId line =
        d.drawing.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 0, 0)));
    const ZkDbObjectId id = d.drawing.appendToModelSpace(new TevbDbColBlock);
    {
        ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
        ASSERT_EQ(b->setBlockEntities({line}, false), Zkad::eOk);
    }
    TevbDbDispRepColBlock rep;
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, d.drawing.get());
    RecordingStream<TevStreamZkGi> s(&ctx);
    EXPECT_TRUE(drawThrough(rep, s, id).drew);
    // The stream sees one block call and no separate line, while the recorder behind it receives
    // the block's contents.
    EXPECT_EQ(s.log, std::vector<std::string>{"block"});
    EXPECT_EQ(recorder.primitives().size(), 1u) << "the copied line";

    ZkDbObjectPointer<TevbDbColBlock> b(id, ZkDb::kForWrite);
    // A zero move is refused with a status of its own rather than accepted as a change of nothing.
    EXPECT_EQ(rep.moveGripPointsAt(b.object(), {0}, ZkGeVector3d(0, 0, 0)),
              Zkad::eDegenerateGeometry);
    ASSERT_EQ(rep.moveGripPointsAt(b.object(), {0}, ZkGeVector3d(1, 2, 0)), Zkad::eOk);
    std::vector<ZkGePoint3d> grips;
    EXPECT_EQ(rep.getGripPoints(b.object(), grips), Zkad::eOk);
    ASSERT_EQ(grips.size(), 1u);
    EXPECT_TRUE(grips[0].isEqualTo(ZkGePoint3d(1, 2, 0)));
    std::vector<ZkGePoint3d> snaps;
    // Both snap modes add to the same vector, so the single point expected is the total over the
    // two calls.
    rep.getOsnapPoints(b.object(), 0, snaps);
    rep.getOsnapPoints(b.object(), 1, snaps);
    EXPECT_EQ(snaps.size(), 1u) << "its location is listed once";
    // A block whose record is gone draws nothing and still answers true.
    {
        ZkDbObjectPointer<ZkDbObject> record(b->blockId(), ZkDb::kForWrite);
        ASSERT_TRUE(record);
        ASSERT_EQ(record->erase(), Zkad::eOk);
    }
    // Ends the write open held since the grip checks, before drawThrough opens the block for read.
    b.close();
    // A fresh stream is needed because the first one's log already holds a block line. The
    // recorder is shared and still has the earlier line, so the log is what gets checked.
    RecordingStream<TevStreamZkGi> after(&ctx);
    EXPECT_TRUE(drawThrough(rep, after, id).drew);
    EXPECT_TRUE(after.log.empty());
}

TEST(ModelDisplay, EachParametricClassIsDrawnByItsOwnRepresentation) {
    ParametricDrawing d;
    struct Case {
        ZkRxClass* drawn;
        ZkRxClass* representation;
    } cases[] = {
        {TevbDbColLine2d::desc(), TevbDbDispRepColLine2d::desc()},
        {TevbDbColWorkPlaneRef::desc(), TevbDbDispRepColWorkPlaneRef::desc()},
        {TevbDbColDimDiameter::desc(), TevbDbDispRepColDimDiameter::desc()},
        {TevbDbColModExtrusion::desc(), TevbDbDispRepColModExtrusion::desc()},
    };
    for (const Case& c : cases)
        for (int kind : {1, 2})
            EXPECT_EQ(tevRepresentationClassFor(d.drawing.get(), c.drawn, kind), c.representation)
                << c.drawn->name() << " in view kind " << kind;
    // The per-view data of a derived representation is its parent's.
    EXPECT_EQ(TevbDbDispRepColDimMajorRadius().getDrawDataClass(),
              TevbDispRepTDataColDimRadius::desc());
    // drawThrough creates its data object from this class and passes it to beginDraw, draw and
    // endDraw, so a derived representation works on its parent's data type.
    EXPECT_EQ(TevbDbDispRepColModCutPlane().getDrawDataClass(), TevbDispRepTDataColModifier::desc());
}

// A representation derived from another of the module begins a draw of any object of its
// parent's drawn class: the diameter and major-radius representations take a radius dimension,
// the work-plane-reference one a work plane, the add and cut-plane ones an extrusion. One that
// derives from no other still takes only its own class.
TEST(ModelDisplay, ADerivedRepresentationBeginsADrawOfItsParentsClass) {
    ParametricDrawing d;
    d.data();
    const SolvedBox box = addSolvedBox(d.drawing);
    auto* circle = new TevbDbColCircArc2d;
    // A full turn of radius 3, matching the dimension's value. The placement point at (5, 0) lies
    // outside the circle.
    circle->setArc(ZkGeCircArc2d(ZkGePoint2d(0, 0), 3.0, 0.0, 6.283185307179586));
    circle->setWorkPlaneId(box.plane);
    auto* radius = new TevbDbColDimRadius;
    radius->setGeometryId(d.drawing.appendToModelSpace(circle));
    radius->setValue(3.0);
    radius->setPlacementPoint({5, 0});
    radius->setWorkPlaneId(box.plane);
    const ZkDbObjectId radiusId = d.drawing.appendToModelSpace(radius);
    // The representations are declared outside the table because its rows hold plain pointers to
    // them.
    TevbDbDispRepColDimDiameter diameterRep;
    TevbDbDispRepColDimMajorRadius majorRep;
    TevbDbDispRepColWorkPlaneRef planeRefRep;
    TevbDbDispRepColModAdd addRep;
    TevbDbDispRepColModCutPlane cutRep;
    TevbDbDispRepColDimRadius radiusRep;
    TevbDbDispRepColModifier modifierRep;
    struct Case {
        const char* what;
        TevbColDispRep* rep;
        ZkDbObjectId object;
        Zkad::ErrorStatus begin;
    } cases[] = {
        {"diameter, a radius dimension", &diameterRep, radiusId, Zkad::eOk},
        {"major radius, a radius dimension", &majorRep, radiusId, Zkad::eOk},
        {"work-plane reference, a work plane", &planeRefRep, box.plane, Zkad::eOk},
        {"add, an extrusion", &addRep, box.extrusion, Zkad::eOk},
        {"cut plane, an extrusion", &cutRep, box.extrusion, Zkad::eOk},
        {"modifier, an extrusion", &modifierRep, box.extrusion, Zkad::eOk},
        {"add, a work plane", &addRep, box.plane, Zkad::eInvalidInput},
        {"radius, a distance dimension", &radiusRep, box.width, Zkad::eInvalidInput},
        {"diameter, a distance dimension", &diameterRep, box.width, Zkad::eInvalidInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GiStream s(static_cast<TevDrawContext*>(nullptr));
        const Bracket b = drawThrough(*c.rep, s, c.object);
        EXPECT_EQ(b.begin, c.begin);
        // drawThrough calls draw and endDraw even when beginDraw has refused, so draw itself must
        // answer false and leave the log empty.
        if (c.begin != Zkad::eOk) {
            EXPECT_FALSE(b.drew);
            EXPECT_TRUE(s.log.empty());
        }
        EXPECT_EQ(s.colorDepth(), 0u) << "the colours begin pushed are popped";
    }
    // The radius dimension drawn through the diameter representation is the radial dimension
    // the radius representation draws, in the radius colours.
    GiStream viaDiameter(static_cast<TevDrawContext*>(nullptr));
    GiStream viaRadius(static_cast<TevDrawContext*>(nullptr));
    EXPECT_TRUE(drawThrough(radiusRep, viaRadius, radiusId).drew);
    // Checked before the comparison so that two logs without a dimension in them cannot pass as
    // equal.
    ASSERT_EQ(linesStarting(viaRadius.log, "entity ZkDbRadialDimension").size(), 1u);
    EXPECT_TRUE(drawThrough(diameterRep, viaDiameter, radiusId).drew);
    EXPECT_EQ(viaDiameter.log, viaRadius.log);
}

} // namespace

} // namespace display_modeldisplay_test
