/*
 * Checks a wire's data rather than its drawing: tick storage, filing, upgrade of older records,
 * validation, unit conversion, listings and default style. Tests that need older data build a byte
 * stream with writeOlderWire, rewind the filer and read it into a wire or directly into a
 * TevbImpWire. Reading can mark conversions as pending, and convertLegacyData or
 * tevbUpgradeWireObjects then clears them from the wire's style. Wires go through the public
 * TevbDbWire, while getImpForRead and getImpForWrite reach the fields, filing and validation
 * behind it. Tests that need a style or an object id create their own TestDrawing.
 */
#include "tessaly45/electrical/wire.h"

#include "support/drawing.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/frame/lifecycle.h"
#include "tessaly45/graph/rules.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <cmath>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace electrical_wire_test {

namespace {

// A wire along the points given, one line segment between each two.
std::unique_ptr<TevbDbWire> wireThrough(const std::vector<ZkGePoint3d>& points) {
    auto wire = std::make_unique<TevbDbWire>();
    // Comparing i + 1 with the size keeps the unsigned arithmetic from wrapping: no points or a
    // single point gives a wire without segments, and three points give segments 0 and 1.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(points[i], points[i + 1]);
        EXPECT_EQ(wire->setSegmentCurve(c, ZkGeVector3d::kZAxis, static_cast<int32_t>(i)),
                  Zkad::eOk);
    }
    return wire;
}

// Adds a new wire style under the key and returns its id. The style is still open after the add,
// so it is closed here before callers open it again by that id.
ZkDbObjectId placeStyle(TestDrawing& d, const std::string& key) {
    TevbDictWireStyle dict(d.get());
    ZkDbObjectId id;
    auto* style = new TevbDbWireStyle;
    EXPECT_EQ(dict.add(key, style, id), Zkad::eOk);
    style->close();
    return id;
}

} // namespace

// Tick positions are distances given and taken; stored as chain parameters where a whole
// segment counts as the upper bound of its path's parameter interval.
TEST(Wire, TickDistancesAreStoredAsChainParameters) {
    TestDrawing d;
    // Two lines (parameter intervals ending at 1.0) or two arcs of 2 radians (ending at 2.0).
    struct Case {
        bool arcs;
        // Distances run in the units of the curves' own parameters, not in length: a 5-long line
        // uses up 1.0 and a 2-radian arc 2.0. On the arcs, 3.0 leaves 1.0 after the first arc,
        // which is half of the second, so the stored parameter is 1 + 0.5 = 1.5.
        double distance;
        double parameter;
        // Differs from the distance put in only past the end of the chain, where the position is
        // clamped: 9.0 on the arcs is stored as 2.0 and reads back as 4.0.
        double readBack;
    } cases[] = {
        {false, 1.5, 1.5, 1.5}, // inside the second segment
        {true, 1.5, 0.75, 1.5}, // inside the first
        {true, 3.0, 1.5, 3.0},
        {true, 0.0, 0.0, 0.0},
        {true, 4.0, 2.0, 4.0},  // the end of the chain
        {true, 9.0, 2.0, 4.0},  // beyond the chain: every full segment counts 1
        {false, 5.0, 2.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        std::unique_ptr<TevbDbWire> wire;
        if (c.arcs) {
            wire = std::make_unique<TevbDbWire>();
            const ZkGePoint3d end1(std::cos(2.0), std::sin(2.0), 0.0);
            // An arc of radius 1 starts one unit along X from its centre, so placing the second
            // centre one unit before end1 makes that arc start exactly where the first one ends.
            const ZkGePoint3d centres[] = {{0, 0, 0}, end1 - ZkGeVector3d(1, 0, 0)};
            for (int32_t i = 0; i < 2; ++i) {
                std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
                    centres[i], ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 1.0, 0.0, 2.0);
                ASSERT_EQ(wire->setSegmentCurve(arc, ZkGeVector3d::kZAxis, i), Zkad::eOk);
            }
        } else {
            wire = wireThrough({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
        }
        // The raw pointer stays usable after addTick, which rewrites this same object's position
        // from a distance to a chain parameter. The tick must therefore not be deleted here.
        auto* tick = new TevbWireAnnotationTick(c.distance);
        ASSERT_EQ(wire->addTick(tick), Zkad::eOk);
        EXPECT_NEAR(tick->getPosition(), c.parameter, 1e-12);
        // getTick hands the caller an object of its own with the position turned back into a
        // distance. The stored tick still holds the parameter, as the getTickPositions call below
        // depends on it.
        std::unique_ptr<TevbWireAnnotationTick> back(wire->getTick(0));
        ASSERT_NE(back, nullptr);
        EXPECT_NEAR(back->getPosition(), c.readBack, 1e-12);
        // The leading -1.0 shows that getTickPositions appends to the list: one tick makes two
        // entries, and the tick's distance is at index 1.
        std::vector<double> positions{-1.0};
        ASSERT_EQ(wire->getTickPositions(positions), Zkad::eOk);
        ASSERT_EQ(positions.size(), 2u);
        EXPECT_NEAR(positions[1], c.readBack, 1e-12);
    }
    // A wire without segments stores and reads every distance as 0.
    TevbDbWire empty;
    // With no segment to measure along, the distance 3.0 has no place on the chain and becomes 0
    // as soon as the tick is added.
    auto* tick = new TevbWireAnnotationTick(3.0);
    ASSERT_EQ(empty.addTick(tick), Zkad::eOk);
    EXPECT_EQ(tick->getPosition(), 0.0);
}

TEST(Wire, TickListEdges) {
    std::unique_ptr<TevbDbWire> wire = wireThrough({{0, 0, 0}, {10, 0, 0}});
    // The 7.0 is there to show that a wire without ticks answers with an error and leaves the
    // caller's list as it was.
    std::vector<double> positions{7.0};
    EXPECT_EQ(wire->getTickPositions(positions), Zkad::eInvalidInput);
    EXPECT_EQ(positions, std::vector<double>{7.0});
    EXPECT_EQ(wire->getTick(0), nullptr);
    // On a single line the parameter runs from 0 to 1, so these distances are stored unchanged and
    // can be compared exactly further down.
    for (double at : {0.25, 0.5, 0.75}) wire->addTick(new TevbWireAnnotationTick(at));
    // An index outside the ticks changes nothing.
    for (int32_t index : {-1, 3, 100}) {
        EXPECT_EQ(wire->removeTick(index), Zkad::eNotApplicable) << index;
        EXPECT_EQ(wire->getTickCount(), 3);
    }
    EXPECT_EQ(wire->getTick(3), nullptr);
    EXPECT_EQ(wire->removeTick(1), Zkad::eOk);
    // The list still holds 7.0 and getTickPositions appends, so without clearing it the comparison
    // would see three values.
    positions.clear();
    wire->getTickPositions(positions);
    EXPECT_EQ(positions, (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(wire->removeAllTicks(), Zkad::eOk);
    EXPECT_EQ(wire->getTickCount(), 0);
}

TEST(Wire, FilingKeepsTicksTextsAndFlags) {
    TestDrawing d;
    std::unique_ptr<TevbDbWire> wire = wireThrough({{0, 0, 0}, {10, 0, 0}});
    wire->addTick(new TevbWireAnnotationTick(2.5));
    wire->setWiringElevation(3.0);
    wire->setTicksShown(false);
    wire->setHomeRun(true);
    for (int g = 1; g <= 4; ++g) wire->setGroupText(g, "t" + std::to_string(g));
    // This refers to the wire's own implementation object, so the wire has to outlive every use of
    // imp below.
    const TevbImpWire& imp = *wire->getImpForRead();
    // The same fields go through a drawing-file filer and a copy filer, since reading treats older
    // records differently by filer type; a record of the current version must leave nothing
    // pending in either.
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler f(type, d.get());
        ASSERT_EQ(imp.dwgOutFields(&f), Zkad::eOk);
        f.rewind();
        TevbImpWire back;
        ASSERT_EQ(back.dwgInFields(&f), Zkad::eOk);
        // Being at the end proves that the reader took exactly what the writer put out. A field
        // added to only one of the two would leave data over or shift the fields after it.
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(back.getTickCount(), 1);
        EXPECT_EQ(back.getWiringElevation(), 3.0);
        EXPECT_FALSE(back.isTicksShown());
        EXPECT_TRUE(back.isHomeRun());
        EXPECT_EQ(back.getGroupText(4), "t4");
        EXPECT_FALSE(back.isCircuitConversionPending());
        EXPECT_FALSE(back.isGroupTextsPending());
    }
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(imp.dxfOutFields(&dxf), Zkad::eOk);
    dxf.rewind();
    TevbImpWire back;
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(back.getTickCount(), 1);
    EXPECT_EQ(back.getGroupText(2), "t2");
    EXPECT_TRUE(back.isHomeRun());
    EXPECT_FALSE(back.isTicksShown());
}

// Writes a wire of an older class version as a drawing file holds it.
void writeOlderWire(ZkDbDwgFiler& f, int16_t version, const ZkDbObjectId& panel,
                    const std::string& circuit) {
    // The chain's own fields come first, then the wire's version and fields. The order and widths
    // have to match what dwgInFields expects for that version, because the stream carries no field
    // names.
    TevbImpMultiSegment chain;
    ASSERT_EQ(chain.dwgOutFields(&f), Zkad::eOk);
    f.writeInt16(version);
    f.writeInt32(0); // no ticks
    f.writeDouble(1.25);
    // Versions below 33 hold a panel id and a circuit name here; later ones go straight from the
    // elevation to the two flags. No group texts are written for any version, which is what leaves
    // them to be converted.
    if (version < 33) {
        f.writeHardPointerId(panel);
        f.writeString(circuit);
    }
    f.writeBool(true);
    f.writeBool(false);
}

TEST(Wire, OlderDrawingFilesLeaveWorkForTheConversionAndDxfLeavesNone) {
    TestDrawing d;
    struct Case {
        int16_t version;
        ZkDb::FilerType type;
        // Pending work depends on both version and filer: version 32 from a drawing file leaves
        // the circuit and the texts, version 40 only the texts, and version 32 from a copy filer
        // neither.
        bool circuitPending;
        bool textsPending;
    } cases[] = {{32, ZkDb::kFileFiler, true, true},
                 {40, ZkDb::kFileFiler, false, true},
                 {32, ZkDb::kCopyFiler, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ZkDbDwgFiler f(c.type, d.get());
        writeOlderWire(f, c.version, ZkDbObjectId(), "C1");
        f.rewind();
        TevbImpWire back;
        ASSERT_EQ(back.dwgInFields(&f), Zkad::eOk);
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(back.isCircuitConversionPending(), c.circuitPending);
        EXPECT_EQ(back.isGroupTextsPending(), c.textsPending);
        EXPECT_EQ(back.getWiringElevation(), 1.25);
        // The name "C1" is passed for version 40 as well, but writeOlderWire drops it from version
        // 33 on, so the wire reads back an empty name.
        EXPECT_EQ(back.getLegacyCircuitName(), c.version < 33 ? "C1" : "");
    }
    // DXF carries older circuit data too, but never leaves a conversion pending.
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
    TevbImpWire plain;
    ASSERT_EQ(plain.dxfOutFields(&dxf), Zkad::eOk);
    dxf.rewind();
    TevbImpWire back;
    ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_FALSE(back.isCircuitConversionPending());
    EXPECT_FALSE(back.isGroupTextsPending());
}

TEST(Wire, AVersion40WireTakesItsStylesDefaultTexts) {
    TestDrawing d;
    const ZkDbObjectId styleId = placeStyle(d, "W");
    {
        // Default texts come only through DXF input and copying.
        ZkDbObjectPointer<TevbDbWireStyle> style(styleId, ZkDb::kForWrite);
        ZkDbDxfFiler f(ZkDb::kCopyFiler, d.get());
        ASSERT_EQ(style->dxfOutFields(&f), Zkad::eOk);
        ZkDbDxfFiler g(ZkDb::kCopyFiler, d.get());
        f.rewind();
        ZkDbDxfItem item;
        // Copies the style's DXF item by item and replaces the text of three group codes.
        // Everything else keeps its value and order, so dxfInFields still meets the layout that it
        // wrote.
        while (f.readItem(&item) == Zkad::eOk) {
            if (item.groupCode == 302) item.text = "one";
            if (item.groupCode == 305) item.text = "two";
            if (item.groupCode == 308) item.text = "three";
            g.writeItem(item);
        }
        g.rewind();
        ASSERT_EQ(style->dxfInFields(&g), Zkad::eOk);
    }
    ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
    writeOlderWire(f, 40, ZkDbObjectId(), "");
    f.rewind();
    auto* wire = new TevbDbWire;
    ASSERT_EQ(wire->getImpForWrite()->dwgInFields(&f), Zkad::eOk);
    wire->setStyleId(styleId);
    // Setting a text does not clear the pending mark left by reading version 40. The conversion
    // still runs, fills groups 1 to 3 from the style and leaves this fourth text alone.
    wire->setGroupText(4, "own");
    const ZkDbObjectId id = d.appendToModelSpace(wire);
    ZkDbObjectPointer<TevbDbWire> open(id, ZkDb::kForWrite);
    ASSERT_EQ(open->convertLegacyData(d.get()), Zkad::eOk);
    EXPECT_EQ(open->getGroupText1(), "one");
    EXPECT_EQ(open->getGroupText2(), "two");
    EXPECT_EQ(open->getGroupText3(), "three");
    EXPECT_EQ(open->getGroupText4(), "own");
    EXPECT_FALSE(open->getImpForRead()->isGroupTextsPending());
}

TEST(Wire, OnlyASetPanelThatIsNoPanelFailsValidation) {
    TestDrawing d;
    const ZkDbObjectId styleId = placeStyle(d, "W");
    struct Case {
        ZkDbObjectId panel;
        // A null panel counts as no panel and passes. The wire style's id is not null but names an
        // object of another class, so it is reported as an invalid reference.
        Zkad::ErrorStatus expected;
    } cases[] = {{ZkDbObjectId(), Zkad::eOk}, {styleId, Zkad::eReferenceInvalid}};
    for (const Case& c : cases) {
        ZkDbDwgFiler f(ZkDb::kCopyFiler, d.get());
        writeOlderWire(f, 32, c.panel, "C");
        f.rewind();
        auto* wire = new TevbDbWire;
        ASSERT_EQ(wire->getImpForWrite()->dwgInFields(&f), Zkad::eOk);
        // The wire gets a style that exists, so the panel is the one reference in which the two
        // cases differ.
        wire->setStyleId(styleId);
        const ZkDbObjectId id = d.appendToModelSpace(wire);
        ZkDbObjectPointer<TevbDbWire> open(id, ZkDb::kForWrite);
        EXPECT_EQ(open->getImpForRead()->validate(false), c.expected);
        // Fixing empties the bad panel and counts it.
        int fixes = 0;
        // This overload repairs and counts, while the one taking a single flag only reports. For
        // the style posing as a panel, fixes goes from 0 to 1 and the report afterwards is clean;
        // for the null panel it stays 0.
        EXPECT_EQ(open->getImpForWrite()->validate(fixes, false), Zkad::eOk);
        EXPECT_EQ(fixes, c.panel.isNull() ? 0 : 1);
        EXPECT_TRUE(open->getImpForRead()->getLegacyPanelId().isNull());
        EXPECT_EQ(open->getImpForRead()->validate(false), Zkad::eOk);
    }
}

TEST(Wire, TheCleanupReactorAddsItsTwoRulesOnce) {
    TestDrawing d;
    ZkDbObjectId style;
    // Each pass makes a new reactor, so no reactor object can remember an earlier pass. If the
    // rules were added without looking at what the style already holds, three passes would give
    // six instead of two.
    for (int i = 0; i < 3; ++i) {
        tevbDefaultElectricConnectorStyle(style, d.get());
        std::unique_ptr<TevbConnectorStyleReactor> reactor(tevbCreateWireConnectorStyleReactor());
        reactor->onElectricStyleCreated(style);
    }
    ZkDbObjectPointer<TevbDbConnectorStyle> open(style, ZkDb::kForRead);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->getRuleCount(kTevbWireCleanupName), 2);
    int32_t index = -1;
    EXPECT_TRUE(open->hasRule(kTevbWireCleanupName, TevbRlDomain::desc(), index));
    EXPECT_TRUE(open->hasRule(kTevbWireCleanupName, TevbRlIntersectGeometry::desc(), index));
}

// The frame's upgrade after opening converts every wire style, then every wire.
TEST(Wire, TheUpgradeAfterOpeningConvertsStylesThenWires) {
    TestDrawing d;
    const ZkDbObjectId styleId = placeStyle(d, "W");
    ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
    writeOlderWire(f, 40, ZkDbObjectId(), "");
    f.rewind();
    auto* wire = new TevbDbWire;
    ASSERT_EQ(wire->getImpForWrite()->dwgInFields(&f), Zkad::eOk);
    wire->setStyleId(styleId);
    // Unlike a fourth group text, a first one set before the conversion does not survive: it is
    // replaced by the style's default even when that default is empty.
    wire->setGroupText(1, "stale");
    const ZkDbObjectId id = d.appendToModelSpace(wire);
    // The upgrade receives just the drawing and has to find the style and the wire itself, so the
    // wire must already be in model space.
    tevbUpgradeWireObjects(d.get());
    ZkDbObjectPointer<TevbDbWire> open(id, ZkDb::kForRead);
    EXPECT_FALSE(open->getImpForRead()->isGroupTextsPending());
    EXPECT_EQ(open->getGroupText1(), ""); // the style's default text
}

// The wiring elevation is a length: it follows a conversion that carries a scale (by its X
// factor) and stays under one that does not.
TEST(Wire, TheWiringElevationFollowsOnlyAConversionThatCarriesAScale) {
    struct Case {
        bool hasScale;
        double factor, elevation;
    } cases[] = {{true, 2.0, 6.0}, {false, 2.0, 3.0}, {true, 1.0, 3.0}, {false, 0.5, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + (c.hasScale ? " with a scale" : " without"));
        TevbImpWire wire;
        ASSERT_EQ(wire.setWiringElevation(3.0), Zkad::eOk);
        TevScaleData data(c.factor);
        // Set apart from the factor so that a factor other than 1 can come without a scale: 3.0
        // becomes 6.0 at factor 2 with the flag, and stays 3.0 at factor 2 or 0.5 without it.
        data.hasScale = c.hasScale;
        ASSERT_EQ(wire.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(wire.getWiringElevation(), c.elevation);
    }
}

namespace {

// The value of the listing line labelled with string `label` ("" when there is none).
std::string listed(const TevListWriter& out, int label) {
    // Including the colon and space in the prefix keeps a label from matching a longer label that
    // begins with the same words. A line with an empty value gives the same result as a missing
    // line.
    const std::string head = tevbText(label) + ": ";
    for (const std::string& line : out.lines())
        if (line.compare(0, head.size(), head) == 0) return line.substr(head.size());
    return {};
}

} // namespace

// The wire lists its style's group-3 value as a decimal length (four decimals); the style lists
// its junction scale as a uniform scale with two decimals.
TEST(Wire, ListingsShowTheGroup3ValueAsALengthAndTheJunctionScaleAsAScale) {
    TestDrawing d;
    const ZkDbObjectId styleId = placeStyle(d, "Listed");
    {
        // The inner scope ends this write access before the wire, which reads the group-3 value
        // from the style, is listed.
        ZkDbObjectPointer<TevbDbWireStyle> style(styleId, ZkDb::kForWrite);
        ASSERT_EQ(style->setGroup3Value(2.5), Zkad::eOk);
        ASSERT_EQ(style->setJunctionScale(0.5), Zkad::eOk);
        ZkDbObjectId block;
        ASSERT_EQ(tevbEnsureTickMarkLineBlock(block, d.get()), Zkad::eOk);
        ASSERT_EQ(style->setJunctionBlockId(block), Zkad::eOk);
        TevListWriter out;
        style->getImpForRead()->list(out);
        EXPECT_EQ(listed(out, 207), "0.50, 0.50, 0.50");
    }
    std::unique_ptr<TevbDbWire> wire = wireThrough({{0, 0, 0}, {10, 0, 0}});
    ASSERT_EQ(wire->setStyleId(styleId), Zkad::eOk);
    // Ownership passes from the unique_ptr to the drawing here; from now on the wire is reached
    // through its id.
    const ZkDbObjectId id = d.appendToModelSpace(wire.release());
    ZkDbObjectPointer<TevbDbWire> open(id, ZkDb::kForRead);
    TevListWriter out;
    open->getImpForRead()->list(out);
    EXPECT_EQ(listed(out, 567), "2.5000");
}

// A wire lists an arc segment's centre and radius as the segment keeps them and its included
// angle in degrees (two decimals), as every member lists an angle; a line segment its two ends.
TEST(Wire, AnArcSegmentListsItsAngleInDegrees) {
    TestDrawing d;
    auto wire = std::make_unique<TevbDbWire>();
    // A quarter circle of radius 5 about (1, 2) from angle 0 ends at (1, 7), which is where the
    // straight segment begins, so the two form one connected chain.
    std::unique_ptr<ZkGeCurve3d> quarter = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(1, 2, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 5.0, 0.0, M_PI / 2.0);
    ASSERT_EQ(wire->setSegmentCurve(quarter, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    std::unique_ptr<ZkGeCurve3d> straight =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(1, 7, 0), ZkGePoint3d(-9, 7, 0));
    ASSERT_EQ(wire->setSegmentCurve(straight, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(wire.release());
    ZkDbObjectPointer<TevbDbWire> open(id, ZkDb::kForRead);
    TevListWriter out;
    open->getImpForRead()->list(out);
    EXPECT_EQ(listed(out, 588), "90.00");
    // The radius is expected with the six decimals of std::to_string, "5.000000", and not with the
    // two decimals of the angle.
    EXPECT_EQ(listed(out, 601), std::to_string(5.0));
    // For these three labels the test checks that a value is listed, not what it is.
    EXPECT_FALSE(listed(out, 589).empty());
    EXPECT_FALSE(listed(out, 602).empty());
    EXPECT_FALSE(listed(out, 591).empty());
}

// A wire made outside any drawing takes the default wire style of the drawing its defaults are
// set for; with no drawing given it takes none.
TEST(Wire, AWireInNoDrawingTakesTheDefaultStyleOfTheDrawingGiven) {
    TestDrawing d;
    placeStyle(d, "Feeders");
    const ZkDbObjectId standard = TevbDictWireStyle::getDefaultId(d.get());
    // Without a default style in the drawing, both cases below would expect a null id and could
    // not be told apart.
    ASSERT_FALSE(standard.isNull());
    for (bool given : {true, false}) {
        SCOPED_TRACE(given);
        std::unique_ptr<TevbDbWire> wire = wireThrough({{0, 0, 0}, {10, 0, 0}});
        // The wire is never added to a drawing, so the drawing passed here is its one source for a
        // default style; with a null pointer the style id stays null and the call still succeeds.
        ASSERT_EQ(tevSetDefaultsIfWritable(wire.get(), given ? d.get() : nullptr), Zkad::eOk);
        EXPECT_EQ(wire->getStyleId(), given ? standard : ZkDbObjectId());
    }
}

} // namespace electrical_wire_test
