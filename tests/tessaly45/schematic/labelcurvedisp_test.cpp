#include "tessaly45/schematic/labelcurvedisp.h"

#include "samples.h"

#include "support/childprocess.h"
#include "support/drawing.h"
#include "support/ducts.h"
#include "support/drawone.h"
#include "support/elecschemblockviews.h"
#include "support/turnedviews.h"
#include "support/filing.h"
#include "support/generated.h"
#include "support/hatchlesslists.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/frame/memberedits.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/run/runcreators.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tevbase/dxflevel.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/textdefaults.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/db/xref.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace schematic_labelcurvedisp_test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// One label as drawn: its reading direction (as an angle in the view plane, plan only), its
// centre and its text.
struct DrawnLabel {
    double angle = 0.0;
    ZkGePoint3d centre;
    std::string text;
    double oblique = 0.0;
    double height = 0.0;
};

// The centre of a drawn text line: the recorded start moved back by where the start of the same
// text lies from its own middle.
ZkGePoint3d centreOf(const ZkGiPrimitive& p) {
    const double h = p.radius * p.transform.scale();
    const double width = static_cast<double>(p.string.size()) * h * kZkDbCharWidthFactor;
    ZkGeVector3d dir = p.startVector;
    dir.transformBy(p.transform);
    dir = dir.normal();
    ZkGeVector3d n = p.normal;
    n.transformBy(p.transform);
    const ZkGeVector3d up = n.normal().crossProduct(dir);
    // A slanted text is centred on its sheared box.
    return p.worldCenter() + dir * (width / 2 + std::tan(p.oblique) * h / 2) + up * (h / 2);
}

class LabelCurveDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* s = new TevbDbLabelCurveStyle;
        s->setDatabaseDefaults(d.get());
        style = d.addToNamedObjects("LABEL_STYLE", s);
        editStyle([](TevbDbLabelCurveStyle& st) {
            st.setFlagBit0(0);
            st.setText("AB");
            st.setMargin(0.0);
        });
    }

    template <class Edit> void editStyle(Edit edit) {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        edit(*s.object());
    }

    // A line from `from` along the angle (degrees, in plan) 10 long.
    ZkDbObjectId lineAt(double degrees, const ZkGePoint3d& from = ZkGePoint3d::kOrigin) {
        const ZkGeVector3d dir(std::cos(degrees * kDeg), std::sin(degrees * kDeg), 0);
        return d.appendToModelSpace(new ZkDbLine(from, from + dir * 10));
    }

    ZkDbObjectId addLabel(const ZkDbObjectId& curve, const std::vector<double>& nodes,
                          int mode = TevbImpLabelCurve::kManual) {
        auto* label = new TevbDbLabelCurve;
        const ZkDbObjectId id = d.appendToModelSpace(label);
        ZkDbObjectPointer<TevbDbLabelCurve> open(id, ZkDb::kForWrite);
        EXPECT_EQ(open->setStyleId(style), Zkad::eOk);
        EXPECT_EQ(open->setPathCurve(curve), Zkad::eOk);
        for (double at : nodes)
            EXPECT_EQ(open->addNode(at), Zkad::eOk);
        if (mode != TevbImpLabelCurve::kManual) {
            EXPECT_EQ(open->setSpacing(4.0), Zkad::eOk);
            EXPECT_EQ(open->setLayoutMode(mode), Zkad::eOk);
        }
        return id;
    }

    // Draws the label curve through its representation; the result of draw, or false when
    // begin refused. The label curve is of the fixture's drawing, or of the one given.
    bool draw(const ZkDbObjectId& id, std::vector<ZkGiPrimitive>& out,
              const ZkGeVector3d& view = ZkGeVector3d::kZAxis,
              TevDrawContextClass cls = TevDrawContextClass::kViewportDraw, bool proxy = false,
              ZkDbDatabase* db = nullptr) {
        if (!db) db = d.get();
        ZkGiRecorder recorder;
        bool drawn = false;
        {
            TevDrawContext ctx(&recorder, db, view, cls);
            ctx.setProxyGraphics(proxy);
            ZkDbObjectPointer<TevDbDispRep> rep(
                tevRepresentationObjectId(db, TevbDbDispRepLabelCurve::desc(), true),
                ZkDb::kForRead);
            EXPECT_TRUE(rep);
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
            TevbDispRepTDataLabelCurve data;
            data.entity = entity.object();
            if (rep->beginDraw(&ctx, &data) == Zkad::eOk) drawn = rep->draw(&data);
            EXPECT_EQ(rep->endDraw(&data), Zkad::eOk);
            EXPECT_EQ(data.style, nullptr);
            EXPECT_EQ(data.displayProps, nullptr);
            EXPECT_EQ(ctx.componentDepth(), 0u);
        }
        out = recorder.primitives();
        return drawn;
    }

    std::vector<DrawnLabel> labels(const ZkDbObjectId& id,
                                   const ZkGeVector3d& view = ZkGeVector3d::kZAxis) {
        std::vector<ZkGiPrimitive> prims;
        EXPECT_TRUE(draw(id, prims, view));
        std::vector<DrawnLabel> out;
        for (const ZkGiPrimitive& p : prims) {
            if (p.kind != ZkGiPrimitiveKind::kText) continue;
            ZkGeVector3d dir = p.startVector;
            dir.transformBy(p.transform);
            DrawnLabel l;
            l.angle = std::atan2(dir.y, dir.x);
            l.centre = centreOf(p);
            l.text = p.string;
            l.oblique = p.oblique;
            l.height = p.radius * p.transform.scale();
            out.push_back(l);
        }
        return out;
    }

    void setNode(const ZkDbObjectId& id, int viewIndex, const ZkGeVector3d& offset,
                 double rotation) {
        ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForWrite);
        TevbLayoutCurveNode* node = label->getNodeAt(0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->setDirection(viewIndex, offset), Zkad::eOk);
        EXPECT_EQ(node->setRotation(viewIndex, rotation), Zkad::eOk);
    }

    TestDrawing d;
    ZkDbObjectId style;
};

void expectAngle(double got, double wantDegrees, const std::string& what) {
    const double diff = std::remainder(got - wantDegrees * kDeg, 2 * kPi);
    EXPECT_NEAR(diff, 0.0, 1e-9) << what << ": got " << got / kDeg;
}

void expectPoint(const ZkGePoint3d& got, const ZkGePoint3d& want, const std::string& what) {
    EXPECT_NEAR(got.distanceTo(want), 0.0, 1e-7)
        << what << ": got " << got.x << ", " << got.y << ", " << got.z;
}

// A duct along X whose style's profile has the shape kind and sizes given.
ZkDbObjectId sizedDuct(TestDrawing& d, int kind, double width, double height) {
    ZkDbObjectId profile;
    EXPECT_EQ(tevbAddSizedProfileDef(profile, d.get(), kind, width, height, width, height),
              Zkad::eOk);
    std::string name, description;
    int shape = 0;
    double a = 0, b = 0, c = 0, e = 0;
    EXPECT_EQ(tevbGetProfileDefData(&profile, name, description, shape, a, b, c, e), Zkad::eOk);
    ZkDbObjectId style;
    EXPECT_EQ(tevbCreateDuctStyleUnrotated(style, "Sized" + std::to_string(width), name, d.get()),
              Zkad::eOk);
    auto* duct = new TevbDbDuct;
    duct->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(duct, d.get());
    const ZkDbObjectId run = d.appendToModelSpace(duct);
    EXPECT_EQ(tevbSetRunStyle(run, style), Zkad::eOk);
    return run;
}

} // namespace

// In plan a label turns along its curve and reads from left to right: a curve drawn at 120
// degrees gives a label at -60, one at 270 a label at 90 (reading upwards), one at 90 stays.
// Level labels (bit 7) stay at 0 whatever the node's rotation; a node rotation adds to the
// angle and is turned back to read.
TEST_F(LabelCurveDisplayTest, LabelsTurnAlongTheCurveToRead) {
    struct Case {
        double curve;
        double rotation;
        bool level;
        double want;
    } cases[] = {
        {0, 0, false, 0},     {45, 0, false, 45},  {120, 0, false, -60}, {270, 0, false, 90},
        {90, 0, false, 90},   {200, 0, false, 20}, {300, 0, false, -60}, {0, 30, false, 30},
        {45, 90, false, -45}, {120, 0, true, 0},   {45, 90, true, 0},
    };
    for (const Case& c : cases) {
        const std::string what = "curve " + std::to_string(c.curve) + " rotation " +
                                 std::to_string(c.rotation) + (c.level ? " level" : "");
        editStyle([&](TevbDbLabelCurveStyle& s) { s.setFlagBit7(c.level ? 1 : 0); });
        const ZkDbObjectId id = addLabel(lineAt(c.curve), {5});
        if (c.rotation != 0) setNode(id, 0, ZkGeVector3d(), c.rotation * kDeg);
        const auto got = labels(id);
        ASSERT_EQ(got.size(), 1u) << what;
        expectAngle(got[0].angle, c.want, what);
        // No offset rule is set: the label sits on its node.
        const ZkGeVector3d dir(std::cos(c.curve * kDeg), std::sin(c.curve * kDeg), 0);
        expectPoint(got[0].centre, ZkGePoint3d::kOrigin + dir * 5, what);
        EXPECT_EQ(got[0].text, "AB");
    }
}

// A node's rotation turns the label on from where its curve turned it, and a label that would
// then read backwards is turned back by half a turn whatever the sum comes to: the same line
// drawn from either end, its node turned alike, shows its label alike, reading from left to
// right (or upwards).
TEST_F(LabelCurveDisplayTest, ATurnedNodeReadsAlikeWhicheverEndItsLineStartsFrom) {
    struct Case {
        double curve;
        double rotation;
        double want;
    } cases[] = {
        {120, 200, -40}, {300, 200, -40}, {300, -150, -30}, {120, -150, -30},
        {30, 400, 70},   {210, 400, 70},  {0, -90, 90},     {180, -90, 90},
    };
    for (const Case& c : cases) {
        const std::string what =
            "curve " + std::to_string(c.curve) + " rotation " + std::to_string(c.rotation);
        // A 10-long line at the angle given, ending at (5000, 3000), labelled at its middle.
        const ZkGeVector3d dir(std::cos(c.curve * kDeg), std::sin(c.curve * kDeg), 0);
        const ZkDbObjectId id =
            addLabel(lineAt(c.curve, ZkGePoint3d(5000, 3000, 0) - dir * 10), {5});
        setNode(id, 0, ZkGeVector3d(), c.rotation * kDeg);
        const auto got = labels(id);
        ASSERT_EQ(got.size(), 1u) << what;
        expectAngle(got[0].angle, c.want, what);
        expectPoint(got[0].centre, ZkGePoint3d(5000, 3000, 0) - dir * 5, what);
    }
}

// Wherever a line lies in plan and however its node is turned, its label reads from left to
// right (or upwards when it stands), and the line drawn from its other end shows it alike.
RC_GTEST_FIXTURE_PROP(LabelCurveDisplayTest, ATurnedNodesLabelReadsWhicheverWayItsLineRuns, ()) {
    const double curve = *roundOr({0, 30, 45, 90, 120, 180, 210, 270, 300}, between(0, 360));
    const double rotation =
        *roundOr({-270, -180, -150, -90, 90, 150, 180, 200, 270, 400}, between(-720, 720));
    const ZkGePoint3d from(*coordinate(), *coordinate(), 0);
    const ZkGeVector3d dir(std::cos(curve * kDeg), std::sin(curve * kDeg), 0);
    std::vector<double> angles;
    for (bool reversed : {false, true}) {
        const ZkGePoint3d start = reversed ? from + dir * 10 : from;
        const ZkDbObjectId line =
            d.appendToModelSpace(new ZkDbLine(start, reversed ? from : from + dir * 10));
        const ZkDbObjectId id = addLabel(line, {5});
        setNode(id, 0, ZkGeVector3d(), rotation * kDeg);
        const auto got = labels(id);
        RC_ASSERT(got.size() == 1u);
        RC_ASSERT(got[0].centre.distanceTo(from + dir * 5) <=
                  1e-9 * (1.0 + from.asVector().length()));
        const double c = std::cos(got[0].angle), s = std::sin(got[0].angle);
        // Read from left to right, or upwards.
        RC_ASSERT(c > -1e-9);
        if (std::fabs(c) <= 1e-9) RC_ASSERT(s > 0.0);
        angles.push_back(got[0].angle);
    }
    RC_ASSERT(std::fabs(std::remainder(angles[0] - angles[1], 2 * kPi)) <= 1e-9);
}

// In a view of index 6 (no axis) the labels stay level unless bit 8 turns them there too.
TEST_F(LabelCurveDisplayTest, LabelsInOtherViewsTurnOnlyWithBit8) {
    const ZkDbObjectId id = addLabel(lineAt(30), {5});
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    const ZkGeVector3d xView = view.perpVector();
    for (bool turn : {false, true}) {
        editStyle([&](TevbDbLabelCurveStyle& s) { s.setFlagBit8(turn ? 1 : 0); });
        std::vector<ZkGiPrimitive> prims;
        ASSERT_TRUE(draw(id, prims, view));
        ASSERT_EQ(prims.size(), 1u);
        ZkGeVector3d dir = prims[0].startVector;
        dir.transformBy(prims[0].transform);
        if (turn)
            EXPECT_FALSE(dir.normal().isEqualTo(xView)) << "turned";
        else
            EXPECT_TRUE(dir.normal().isEqualTo(xView)) << "level";
    }
}

// Offsets: off the curve (bit 11) by half the text height and the gap (the style's offset, or
// the text height for an offset of 0), across the label; a node offset vector replaces the
// computed offset and its rotation still turns the label.
TEST_F(LabelCurveDisplayTest, LabelsMoveOffTheCurve) {
    const double h = d.get()->annotationScale();
    struct Case {
        const char* name;
        double curve;
        double styleOffset;
        ZkGeVector3d nodeOffset;
        double rotation;
        double wantAngle;
        ZkGePoint3d want;
    } cases[] = {
        {"gap of the text height", 0, 0.0, {}, 0, 0, {5, 1.5 * h, 0}},
        {"gap of the style", 0, 2.0, {}, 0, 0, {5, 0.5 * h + 2.0, 0}},
        {"across a turned label", 90, 0.0, {}, 0, 90, {-1.5 * h, 5, 0}},
        {"node offset", 0, 2.0, {1, -3, 0}, 0, 0, {6, -3, 0}},
        {"node offset and rotation", 0, 2.0, {1, -3, 0}, 45 * kDeg, 45, {6, -3, 0}},
    };
    editStyle([](TevbDbLabelCurveStyle& s) { s.setFlagBit11(1); });
    for (const Case& c : cases) {
        editStyle([&](TevbDbLabelCurveStyle& s) { s.setOffset(c.styleOffset); });
        const ZkDbObjectId id = addLabel(lineAt(c.curve), {5});
        if (!c.nodeOffset.isZeroLength() || c.rotation != 0)
            setNode(id, 0, c.nodeOffset, c.rotation);
        const auto got = labels(id);
        ASSERT_EQ(got.size(), 1u) << c.name;
        expectAngle(got[0].angle, c.wantAngle, c.name);
        expectPoint(got[0].centre, c.want, c.name);
    }
}

// Beside the member when the label does not fit in it (bit 9, no block): a text lower than the
// member's visible size stays on the curve; a higher one moves beside it by half the size, half
// the text height and the gap.
TEST_F(LabelCurveDisplayTest, LabelsMoveBesideAMemberTheyDoNotFit) {
    const ZkDbObjectId duct = sizedDuct(d, 0, 300, 200);
    ZkGePoint3d start, end;
    {
        ZkDbObjectPointer<TevbDbDuct> r(duct, ZkDb::kForRead);
        ASSERT_EQ(r->getStartPoint(start), Zkad::eOk);
        ASSERT_EQ(r->getEndPoint(end), Zkad::eOk);
    }
    const double length = start.distanceTo(end);
    ASSERT_GT(length, 1.0);
    const ZkGeVector3d along = (end - start).normal();
    const ZkGeVector3d across = ZkGeVector3d::kZAxis.crossProduct(along);
    editStyle([](TevbDbLabelCurveStyle& s) { s.setFlagBit9(1); });
    for (double height : {250.0, 350.0}) {
        auto* ts = new ZkDbTextStyleTableRecord;
        ts->setName("H" + std::to_string(height));
        ts->setTextSize(height);
        const ZkDbObjectId textStyle = d.add(ts);
        editStyle([&](TevbDbLabelCurveStyle& s) { s.setTextStyleId(textStyle); });
        const ZkDbObjectId id = addLabel(duct, {length / 2});
        const auto got = labels(id);
        ASSERT_EQ(got.size(), 1u) << height;
        EXPECT_DOUBLE_EQ(got[0].height, height);
        ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
        ZkGePoint3d node;
        const TevbDbLabelCurve& read = *label.object();
        ASSERT_NE(read.getNodeAt(0), nullptr);
        ASSERT_EQ(read.getImpForRead()->getNodePosition(read.getNodeAt(0)->getId(), node),
                  Zkad::eOk);
        const double moved = (got[0].centre - node).dotProduct(across);
        const double want = height < 300 ? 0.0 : 300 / 2.0 + height / 2 + height;
        EXPECT_NEAR(std::fabs(moved), want, 1e-6) << height;
    }
}

// The visible size of a member: a rectangular duct shows its first size in plan and its second
// from the side; a round one its diameter both ways; a curve that is no member leaves it.
TEST_F(LabelCurveDisplayTest, MemberSizeAsSeen) {
    struct Case {
        const char* name;
        int kind;
        ZkGeVector3d view;
        double want;
    } cases[] = {
        {"rectangular in plan", 0, ZkGeVector3d::kZAxis, 300},
        {"rectangular from the side", 0, ZkGeVector3d(0, -1, 0), 200},
        {"round from the side", 1, ZkGeVector3d(0, -1, 0), 150},
    };
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(d.get(), TevbDbDispRepLabelCurve::desc(), true), ZkDb::kForRead);
    const auto* labelRep = TevbDbDispRepLabelCurve::cast(rep.object());
    ASSERT_NE(labelRep, nullptr);
    const ZkDbObjectId round = sizedDuct(d, 1, 150, 150);
    const ZkDbObjectId rectangular = sizedDuct(d, 0, 300, 200);
    for (const Case& c : cases) {
        const ZkDbObjectId duct = c.kind == 1 ? round : rectangular;
        const ZkDbObjectId id = addLabel(duct, {1});
        ZkGiRecorder recorder;
        TevDrawContext ctx(&recorder, d.get(), c.view);
        ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
        TevbDispRepTDataLabelCurve data;
        data.drawContext = &ctx;
        data.labelCurve = label.object();
        double size = -1;
        EXPECT_EQ(labelRep->getMemberSize(&data, size), Zkad::eOk) << c.name;
        EXPECT_DOUBLE_EQ(size, c.want) << c.name;
    }
    const ZkDbObjectId id = addLabel(lineAt(0), {1});
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, d.get());
    ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
    TevbDispRepTDataLabelCurve data;
    data.drawContext = &ctx;
    data.labelCurve = label.object();
    double size = -1;
    EXPECT_EQ(labelRep->getMemberSize(&data, size), Zkad::eOk);
    EXPECT_EQ(size, -1);
}

// Grips only in manual layout, snap points always; a grip move slides the node along the
// curve, a zero move is refused and moves nothing.
TEST_F(LabelCurveDisplayTest, GripsInManualLayoutSnapsAlways) {
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(d.get(), TevbDbDispRepLabelCurve::desc(), true), ZkDb::kForWrite);
    const ZkDbObjectId line = lineAt(0);
    const ZkDbObjectId manual = addLabel(line, {2, 7});
    const ZkDbObjectId spaced = addLabel(line, {}, TevbImpLabelCurve::kBySpacing);
    {
        ZkDbObjectPointer<ZkDbEntity> e(manual, ZkDb::kForRead);
        std::vector<ZkGePoint3d> grips, snaps, stretch;
        EXPECT_EQ(rep->getGripPoints(e.object(), grips), Zkad::eOk);
        EXPECT_EQ(rep->getStretchPoints(e.object(), stretch), Zkad::eOk);
        EXPECT_EQ(rep->getOsnapPoints(e.object(), 4, snaps), Zkad::eOk);
        ASSERT_EQ(grips.size(), 2u);
        expectPoint(grips[1], {7, 0, 0}, "grip");
        EXPECT_EQ(stretch.size(), 2u);
        EXPECT_EQ(snaps.size(), 2u);
    }
    {
        ZkDbObjectPointer<ZkDbEntity> e(spaced, ZkDb::kForRead);
        std::vector<ZkGePoint3d> grips, snaps;
        EXPECT_EQ(rep->getGripPoints(e.object(), grips), Zkad::eOk);
        EXPECT_EQ(rep->getOsnapPoints(e.object(), 0, snaps), Zkad::eOk);
        EXPECT_TRUE(grips.empty());
        EXPECT_GE(snaps.size(), 2u);
    }
    {
        ZkDbObjectPointer<ZkDbEntity> e(manual, ZkDb::kForWrite);
        EXPECT_EQ(rep->moveGripPointsAt(e.object(), {1}, ZkGeVector3d()),
                  Zkad::eDegenerateGeometry);
        EXPECT_EQ(rep->moveGripPointsAt(e.object(), {1, 5, -1}, ZkGeVector3d(1, 3, 0)), Zkad::eOk);
        EXPECT_EQ(rep->moveStretchPointsAt(e.object(), {0}, ZkGeVector3d(-1, 0, 0)), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbLabelCurve> label(manual, ZkDb::kForRead);
    EXPECT_NEAR(label->getNodeDistance(0), 1.0, 1e-9);
    EXPECT_NEAR(label->getNodeDistance(1), 8.0, 1e-9);
    // Another object has neither grips nor snaps.
    ZkDbObjectPointer<ZkDbEntity> other(line, ZkDb::kForRead);
    std::vector<ZkGePoint3d> points;
    EXPECT_EQ(rep->getGripPoints(other.object(), points), Zkad::eOk);
    EXPECT_EQ(rep->getOsnapPoints(other.object(), 4, points), Zkad::eOk);
    EXPECT_TRUE(points.empty());
}

// In a new drawing, and in a drawing saved before every drawing held the standard text style and
// opened again, a label that carries a text draws the text, in the drawing's standard text
// style, and its label block with it.
TEST_F(LabelCurveDisplayTest, TextLabelsAndTheirBlocksDrawInNewAndOldDrawings) {
    const ZkDbObjectId arrow = d.addBlock("LABEL_ARROW");
    d.appendToBlock(arrow, new ZkDbLine(ZkGePoint3d::kOrigin, ZkGePoint3d(2, 0, 0)));
    editStyle([&](TevbDbLabelCurveStyle& s) { ASSERT_EQ(s.setBlockId(arrow), Zkad::eOk); });
    const ZkDbObjectId id = addLabel(lineAt(0), {5});
    ReopenedDrawing old = saveWithoutStandardTextStyleAndReopen(d.db());
    ASSERT_EQ(old.status, Zkad::eOk);
    const struct {
        const char* what;
        ZkDbDatabase* db;
        ZkDbObjectId label;
    } cases[] = {{"new drawing", d.get(), id}, {"old drawing", old.db.get(), old.idOf(id)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZkGiPrimitive> prims;
        ASSERT_TRUE(draw(c.label, prims, ZkGeVector3d::kZAxis, TevDrawContextClass::kViewportDraw,
                         false, c.db));
        std::vector<std::string> texts;
        size_t strokes = 0;
        for (const ZkGiPrimitive& p : prims) {
            if (p.kind == ZkGiPrimitiveKind::kText)
                texts.push_back(p.string);
            else
                ++strokes;
        }
        EXPECT_EQ(texts, std::vector<std::string>{"AB"});
        EXPECT_EQ(strokes, 1u);
    }
}

// Begin refuses what it cannot draw; a text without any text style in the drawing is not
// drawn; a failed flow read (bit 12 on a curve that is no member) shows the default text.
TEST_F(LabelCurveDisplayTest, RefusalsAndFallBacks) {
    std::vector<ZkGiPrimitive> prims;
    const ZkDbObjectId line = lineAt(0);
    EXPECT_FALSE(draw(line, prims)) << "no label curve";
    const ZkDbObjectId id = addLabel(line, {5});
    editStyle([](TevbDbLabelCurveStyle& s) { s.setFlagBit12(1); });
    auto got = labels(id);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, kTevDefaultLabelText);
    {
        ZkDbObjectPointer<ZkDbObject> l(line, ZkDb::kForWrite);
        ASSERT_EQ(l->erase(), Zkad::eOk);
    }
    EXPECT_FALSE(draw(id, prims)) << "followed curve erased";
    EXPECT_TRUE(prims.empty());
    const ZkDbObjectId line2 = lineAt(0);
    const ZkDbObjectId other = addLabel(line2, {5});
    testEraseStandardTextStyle(d.get());
    EXPECT_FALSE(draw(other, prims)) << "no text style";
    EXPECT_TRUE(prims.empty());
}

// On an isometric schematic line seen in plan the text slants to the plane of the piece under
// it: along a vertical piece of the left plane by 30 degrees, along any other by 330 (-30); the
// top plane slants its 30-degree pieces by 330 and others by 30; the right plane its vertical
// pieces by 330 and others by 30. Level labels do not slant.
TEST_F(LabelCurveDisplayTest, TextsSlantToTheIsometricPlaneOfTheirPiece) {
    struct Case {
        double piece;
        int code;
        bool level;
        double want;
    } cases[] = {
        {90, 0, false, 30},  {0, 0, false, -30}, {30, 1, false, -30}, {0, 1, false, 30},
        {90, 2, false, -30}, {0, 2, false, 30},  {90, 0, true, 0},
    };
    for (const Case& c : cases) {
        const std::string what = "piece " + std::to_string(c.piece) + " code " +
                                 std::to_string(c.code) + (c.level ? " level" : "");
        auto* line = new TevbDbSchematic;
        const ZkGeVector3d dir(std::cos(c.piece * kDeg), std::sin(c.piece * kDeg), 0);
        std::unique_ptr<ZkGeCurve3d> piece =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d::kOrigin, ZkGePoint3d::kOrigin + dir * 10);
        ASSERT_EQ(line->appendPieceCurve(piece, ZkGeVector3d::kZAxis), Zkad::eOk) << what;
        ASSERT_EQ(line->getImpForWrite()->getPiece(0)->setTypeCode(c.code), Zkad::eOk) << what;
        const ZkDbObjectId lineId = d.appendToModelSpace(line);
        editStyle([&](TevbDbLabelCurveStyle& s) { s.setFlagBit7(c.level ? 1 : 0); });
        const ZkDbObjectId id = addLabel(lineId, {5});
        const auto got = labels(id);
        ASSERT_EQ(got.size(), 1u) << what;
        EXPECT_NEAR(got[0].oblique, c.want * kDeg, 1e-9) << what;
        // Slanted or not, the label stays centred on its node.
        expectPoint(got[0].centre, ZkGePoint3d::kOrigin + dir * 5, what);
    }
}

// The labelling sample (samples/labelling.cpp): size labels spaced beside a duct, labels along
// lines at 120 and 270 degrees, labels off a line (bit 11) and slanted texts on an isometric
// schematic line; each label curve draws, and so does the schematic line under the slanted ones.
TEST_F(LabelCurveDisplayTest, SampleLabelsDrawAndAreKept) {
    const int refused = sampleRefusedSteps();
    const SampleLabelling sample = sampleBuildLabelling(d.get());
    EXPECT_EQ(sampleRefusedSteps(), refused);
    for (const ZkDbObjectId& id :
         {sample.ductLabels, sample.steep, sample.down, sample.off, sample.iso}) {
        ASSERT_FALSE(id.isNull());
        std::vector<ZkGiPrimitive> prims;
        EXPECT_TRUE(draw(id, prims));
        EXPECT_FALSE(prims.empty()) << id.handle();
    }
    // The schematic line under the slanted labels has a line style: without one it draws nothing.
    ZkDbObjectPointer<TevbDbSchematic> line(sample.isoLine, ZkDb::kForRead);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->getStyleId().isNull());
}

// The labelling sample's lines stop at their labels, in plan and seen along no axis: no line
// drawn for the labelled lines passes within the label's half height of a label's node.
TEST_F(LabelCurveDisplayTest, TheSampleLinesStopAtTheirLabelsInEveryView) {
    const SampleLabelling sample = sampleBuildLabelling(d.get());
    TessalyServices::instance()->getDatabaseData(d.get())->openProcessed = true;
    const std::vector<std::pair<ZkDbObjectId, ZkDbObjectId>> labelled = {
        {sample.steepLine, sample.steep},
        {sample.downLine, sample.down},
        {sample.isoLine, sample.iso}};
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(-1, -1, 1).normal()})
        for (const auto& [lineId, labelId] : labelled) {
            std::vector<ZkGePoint3d> nodes;
            {
                ZkDbObjectPointer<TevbDbLabelCurve> label(labelId, ZkDb::kForRead);
                ASSERT_TRUE(label);
                std::vector<int32_t> ids;
                ASSERT_EQ(label->getImpForRead()->getNodeIds(ids), Zkad::eOk);
                for (int32_t node : ids) {
                    ZkGePoint3d at;
                    ASSERT_EQ(label->getImpForRead()->getNodePosition(node, at), Zkad::eOk);
                    nodes.push_back(at);
                }
            }
            ASSERT_FALSE(nodes.empty());
            OneDraw draw(d.get(), DrawOptions().view(view));
            ASSERT_TRUE(draw.object(lineId));
            size_t lines = 0;
            for (const ZkGiPrimitive& p : draw.primitives()) {
                if (p.kind != ZkGiPrimitiveKind::kPolyline) continue;
                const std::vector<ZkGePoint3d> points = p.worldPoints();
                for (size_t k = 0; k + 1 < points.size(); ++k, ++lines)
                    for (const ZkGePoint3d& node : nodes)
                        EXPECT_GT(ZkGeLineSeg3d(points[k], points[k + 1])
                                      .closestPointTo(node)
                                      .distanceTo(node),
                                  0.3)
                            << view.z << " " << lineId.handle();
            }
            EXPECT_GT(lines, 0u);
        }
}

// Seen from above, an exploded label lies at elevation 0 and a label drawn for proxy graphics
// at the top of the drawing's extents; a drawing whose extents were never measured keeps the
// label at its node (not at the "no extents" marker far below everything).
TEST_F(LabelCurveDisplayTest, ElevationOfExplodedAndProxyLabels) {
    const ZkDbObjectId id = addLabel(lineAt(0, ZkGePoint3d(0, 0, 5)), {5});
    auto elevation = [&](TevDrawContextClass cls, bool proxy) {
        std::vector<ZkGiPrimitive> prims;
        EXPECT_TRUE(draw(id, prims, ZkGeVector3d::kZAxis, cls, proxy));
        EXPECT_EQ(prims.size(), 1u);
        return prims.empty() ? -1.0 : prims[0].worldCenter().z;
    };
    EXPECT_NEAR(elevation(TevDrawContextClass::kViewportDraw, false), 5.0, 1e-9);
    EXPECT_NEAR(elevation(TevDrawContextClass::kExplode, false), 0.0, 1e-9);
    EXPECT_NEAR(elevation(TevDrawContextClass::kStream, true), 5.0, 1e-9) << "no extents";
    ASSERT_EQ(d.get()->setExtmax(ZkGePoint3d(100, 100, 12)), Zkad::eOk);
    EXPECT_NEAR(elevation(TevDrawContextClass::kStream, true), 12.0, 1e-9);
    EXPECT_NEAR(elevation(TevDrawContextClass::kStream, false), 5.0, 1e-9);
}

// A label block is drawn at its node turned along the curve: as the part definition's view
// block (scaled to the label frame's unit sizes) or, for a plain block, by the node's axes and
// the style's block scale. With bit 12 a member whose flow runs against its curve turns the
// block by a half turn; one whose flow runs along it does not.
TEST_F(LabelCurveDisplayTest, LabelBlocksDrawAlongTheCurveAndTurnAgainstTheFlow) {
    // An arrow from its base point 2 along X, with a stroke 1 along Y: 2 x 1 in size.
    auto* record = new ZkDbBlockTableRecord;
    record->setName("LABEL_ARROW");
    const ZkDbObjectId arrow = d.add(record);
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> open(arrow, ZkDb::kForWrite);
        ZkDbObjectId id;
        for (const ZkGePoint3d& to : {ZkGePoint3d(2, 0, 0), ZkGePoint3d(0, 1, 0)}) {
            auto* stroke = new ZkDbLine(ZkGePoint3d::kOrigin, to);
            ASSERT_EQ(open->appendZkDbEntity(id, stroke), Zkad::eOk);
            stroke->close();
        }
    }
    auto* def = new TevbDbSchematicSymbolStyle;
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(arrow);
    view->setViewDirection(0, true);
    view->setAppliesToAllReps(1);
    ASSERT_EQ(def->addViewDef(view), Zkad::eOk);
    const ZkDbObjectId partDef = d.addToNamedObjects("LABEL_PART", def);

    const ZkDbObjectId slanted = lineAt(30);
    const ZkDbObjectId duct = sizedDuct(d, 0, 300, 200);
    double ductAngle = 0.0, ductLength = 0.0;
    {
        ZkDbObjectPointer<TevbDbDuct> r(duct, ZkDb::kForRead);
        ZkGePoint3d start, end;
        ASSERT_EQ(r->getStartPoint(start), Zkad::eOk);
        ASSERT_EQ(r->getEndPoint(end), Zkad::eOk);
        ductAngle = std::atan2(end.y - start.y, end.x - start.x) / kDeg;
        ductLength = start.distanceTo(end);
    }
    ASSERT_GT(ductLength, 1.0);
    auto setFlow = [&](int32_t flow) {
        ZkDbObjectPointer<TevbDbDuct> r(duct, ZkDb::kForWrite);
        TevbConnectionComponentMember* c = r->findConnectionComponentByKey(1);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->setFlowDirection(flow), Zkad::eOk);
    };

    struct Case {
        const char* what;
        bool onDuct;
        bool viewBlock;
        int32_t flow;  // 0: bit 12 clear; else bit 12 and the duct's flow direction
        double angle;  // of the arrow, degrees in plan (the duct's direction added on the duct)
        double length; // of the arrow
    };
    const Case cases[] = {
        {"plain block on a slanted line", false, false, 0, 30, 4},
        {"view block on a slanted line", false, true, 0, 30, 1},
        {"plain block, flow along", true, false, 1, 0, 4},
        {"plain block, flow against", true, false, 2, 180, 4},
        {"view block, flow against", true, true, 2, 180, 1},
    };
    for (const Case& c : cases) {
        editStyle([&](TevbDbLabelCurveStyle& s) {
            ASSERT_EQ(s.setBlockId(c.viewBlock ? partDef : arrow), Zkad::eOk);
            s.setScale(ZkGeScale3d(2, 2, 2));
            s.setFlagBit1(0);
            s.setFlagBit12(c.flow != 0 ? 1 : 0);
        });
        if (c.onDuct) setFlow(c.flow);
        const ZkDbObjectId id =
            c.onDuct ? addLabel(duct, {ductLength / 2}) : addLabel(slanted, {5});
        ZkGePoint3d node;
        {
            ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
            const TevbDbLabelCurve& read = *label.object();
            ASSERT_NE(read.getNodeAt(0), nullptr);
            ASSERT_EQ(read.getImpForRead()->getNodePosition(read.getNodeAt(0)->getId(), node),
                      Zkad::eOk);
        }
        std::vector<ZkGiPrimitive> prims;
        ASSERT_TRUE(draw(id, prims)) << c.what;
        // The arrow's tip: the end of its first stroke farthest from the node.
        ZkGePoint3d tip = node;
        int lines = 0;
        for (const ZkGiPrimitive& p : prims) {
            if (p.kind == ZkGiPrimitiveKind::kText) continue;
            if (lines++ == 0)
                for (const ZkGePoint3d& q : p.worldPoints())
                    if (q.distanceTo(node) > tip.distanceTo(node)) tip = q;
        }
        EXPECT_EQ(lines, 2) << c.what;
        const ZkGeVector3d arm = tip - node;
        EXPECT_NEAR(arm.length(), c.length, 1e-7) << c.what;
        expectAngle(std::atan2(arm.y, arm.x), c.angle + (c.onDuct ? ductAngle : 0.0), c.what);
    }
}

// The properties file the base level, their own version word 45, then the component list, and
// no hatch list; objects stored with the component list and an empty hatch list inside the base
// library's level still read.
TEST(LabelCurveDisplayProps, TheComponentFollowsTheOwnVersionWordAndTheStoredLayoutReads) {
    // A second component (coloured 6) shows that every stored component is read.
    TevbDbDispPropsLabelCurve props;
    auto* second = new TevDispCompEnt;
    TevImpDispProps::cast(props.imp())->getDisplayComponents().append(second);
    second->setColor(6);
    hatchless::expectNoHatchListAndTheStoredLayoutsRead<TevDbDispProps>(
        props, [] { return std::make_unique<TevbDbDispPropsLabelCurve>(); },
        [](ZkDbDwgFiler& f) { f.writeInt16(45); },
        [&props](ZkDbDxfFiler& f) { ASSERT_EQ(tevDxfOutBegin(&f, props.isA()), Zkad::eOk); },
        false);
}

// A label curve following a line in a block, seen through references at the origin, away from
// it and turned, from above and from aside, in either order: each reference draws the line and
// its label where that reference shows them, before and after the line is moved in the block.
TEST_F(LabelCurveDisplayTest, ALabelInABlockDrawsWhereEachReferenceShowsIt) {
    const ZkDbObjectId block = d.addBlock("LABELLED");
    const ZkDbObjectId line =
        d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    auto* label = new TevbDbLabelCurve;
    const ZkDbObjectId labelId = d.appendToBlock(block, label);
    {
        ZkDbObjectPointer<TevbDbLabelCurve> open(labelId, ZkDb::kForWrite);
        ASSERT_EQ(open->setStyleId(style), Zkad::eOk);
        ASSERT_EQ(open->setPathCurve(line), Zkad::eOk);
        ASSERT_EQ(open->addNode(5.0), Zkad::eOk);
    }
    std::vector<ZkDbObjectId> references;
    for (const ZkGePoint3d& at :
         {ZkGePoint3d(0, 0, 0), ZkGePoint3d(100, 0, 0), ZkGePoint3d(0, 100, 0)})
        references.push_back(d.appendToModelSpace(new ZkDbBlockReference(at, block)));
    {
        ZkDbObjectPointer<ZkDbBlockReference> turned(references[2], ZkDb::kForWrite);
        ASSERT_EQ(turned->setRotation(kPi / 2), Zkad::eOk);
    }
    const std::vector<ZkGeVector3d> views{ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1)};
    for (double shift : {0.0, 5.0}) {
        SCOPED_TRACE(shift);
        if (shift != 0.0) {
            ZkDbObjectPointer<ZkDbLine> open(line, ZkDb::kForWrite);
            ASSERT_EQ(open->transformBy(ZkGeMatrix3d::translation({0, shift, 0})), Zkad::eOk);
        }
        std::vector<ZkDbObjectId> order = references;
        for (int round = 0; round < 2; ++round) {
            expectEveryReferenceDrawsInPlace(d.get(), order, views, {0, shift, 0}, {10, shift, 0},
                                             2.0);
            std::reverse(order.begin(), order.end());
        }
        // The label itself, text included, stands at the line's middle in every reference.
        for (const ZkDbObjectId& ref : references) {
            const std::vector<ZkGePoint3d> seen = pointsSeenInBlock(d.get(), ref, views[0]);
            EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const ZkGePoint3d& p) {
                return p.distanceTo({5, shift, 0}) < 1.0;
            }));
        }
    }
}

namespace {

// The world normal of each text a draw made, in drawing order.
std::vector<ZkGeVector3d> textNormals(const std::vector<ZkGiPrimitive>& prims) {
    std::vector<ZkGeVector3d> out;
    for (const ZkGiPrimitive& p : prims) {
        if (p.kind != ZkGiPrimitiveKind::kText) continue;
        ZkGeVector3d n = p.normal;
        n.transformBy(p.transform);
        out.push_back(n.normal());
    }
    return out;
}

} // namespace

// A label curve with its text, following a line in a block, seen through references moved,
// turned about Z, tilted and mirrored, from five directions: it draws what the line and a label
// of it placed in model space with the reference's transform draw, its text at the same place,
// reading the same way and facing the viewer as that text does. The label's view index is that
// of the view the world is seen in, as the copy's is, whatever the reference's turn.
TEST_F(LabelCurveDisplayTest, ALabelThroughTurnedReferencesDrawsAsPlacedInModelSpace) {
    tevDisplayConfigId(d.get(), true);
    const ZkDbObjectId block = d.addBlock("TURNED LABEL");
    const ZkDbObjectId line =
        d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(2, 1, 1), ZkGePoint3d(12, 4, 1)));
    // A label of the style along the curve, with one node 3 along it.
    auto label = [&](const ZkDbObjectId& owner, const ZkDbObjectId& curve) {
        const ZkDbObjectId id = d.appendToBlock(owner, new TevbDbLabelCurve);
        ZkDbObjectPointer<TevbDbLabelCurve> open(id, ZkDb::kForWrite);
        EXPECT_EQ(open->setStyleId(style), Zkad::eOk);
        EXPECT_EQ(open->setPathCurve(curve), Zkad::eOk);
        EXPECT_EQ(open->addNode(3.0), Zkad::eOk);
        return id;
    };
    label(block, line);
    for (const TurnedReference& where : turnedReferences()) {
        SCOPED_TRACE(where.name);
        const ZkDbObjectId ref = appendTurnedReference(d.get(), block, where);
        // The line copied to where the reference shows it, and a label made on the copy: a
        // label follows its curve, so it is not moved itself.
        ZkDbObjectId copiedLine;
        {
            ZkDbObjectPointer<ZkDbLine> source(line, ZkDb::kForRead);
            auto* copy = static_cast<ZkDbLine*>(source->clone());
            ASSERT_EQ(copy->transformBy(referenceTransform(ref)), Zkad::eOk);
            copiedLine = d.appendToModelSpace(copy);
        }
        const std::vector<ZkDbObjectId> copies{copiedLine,
                                               label(d.get()->modelSpaceId(), copiedLine)};
        for (const ZkGeVector3d& view : turnedViewDirections()) {
            SCOPED_TRACE(describeDirection(view));
            const DrawOptions options = DrawOptions().view(view);
            const std::vector<ZkGiPrimitive> placed = drawnObjects(d.get(), copies, options);
            const std::vector<ZkGiPrimitive> seen = drawnThroughReference(d.get(), ref, options);
            EXPECT_TRUE(sameShapes(placed, seen));
            const std::vector<ZkGeVector3d> want = textNormals(placed);
            const std::vector<ZkGeVector3d> got = textNormals(seen);
            ASSERT_EQ(want.size(), 1u);
            ASSERT_EQ(got.size(), want.size());
            EXPECT_TRUE(got[0].isEqualTo(want[0]))
                << "text facing " << describeDirection(got[0]) << " where "
                << describeDirection(want[0]) << " was expected";
        }
        for (const ZkDbObjectId& id : {copies[1], copies[0], ref}) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            if (e) e->erase();
        }
    }
}

// A label curve lies on a curve of its own drawing only: a duct of an external reference's
// drawing is refused (3) and the label curve keeps its curve and its labels. Taken, the duct was
// freed under the label curve by a reload of the reference (the next draw read freed memory),
// and a save filed its handle, which names an object of this drawing. In a child process with
// freed memory filled, so that a read of it fails the case.
TEST_F(LabelCurveDisplayTest, ADuctOfAnExternalReferenceIsRefusedAsTheCurve) {
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) /
        ("labelcurve_xref_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".vdw");
    {
        TestDrawing referenced(false);
        ASSERT_FALSE(addDuct(referenced).isNull());
        ASSERT_EQ(zkdbSaveDrawingFile(referenced.get(), file.string()), Zkad::eOk);
    }
    ZkDbObjectId block;
    ASSERT_EQ(zkdbAttachXref(block, d.get(), file.string(), "DUCTS"), Zkad::eOk);
    d.appendToModelSpace(new ZkDbBlockReference(ZkGePoint3d::kOrigin, block));
    ZkDbDatabase* referenced = zkdbXrefDatabase(block);
    ASSERT_NE(referenced, nullptr);
    std::vector<ZkDbObjectId> ducts;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(referenced->modelSpaceId(), ZkDb::kForRead);
        ducts = space->entityIds();
    }
    ASSERT_EQ(ducts.size(), 1u);
    const ZkDbObjectId line = lineAt(0);
    const ZkDbObjectId label = addLabel(line, {2, 5});
    ASSERT_EQ(labels(label).size(), 2u);

    const ChildEnd end = runInChildWithFilledFreedMemory([&] {
        {
            ZkDbObjectPointer<TevbDbLabelCurve> open(label, ZkDb::kForWrite);
            EXPECT_EQ(open->setPathCurve(ducts[0]), Zkad::eInvalidInput);
            EXPECT_EQ(open->getPathCurveId(), line);
        }
        ASSERT_EQ(zkdbReloadXref(block), Zkad::eOk);
        EXPECT_EQ(labels(label).size(), 2u);
    });
    EXPECT_TRUE(end.clean()) << "the child " << end;
    std::filesystem::remove(file);
}

} // namespace schematic_labelcurvedisp_test
