/*
 * Exercises fitting definitions kept in a drawing's dictionary: how curves become segments, how
 * the first line places the local frame, and how free ends become numbered connections. A test
 * typically adds a definition, closes it, and opens it again by id for read or write. Closing
 * matters, because a close after a change is what numbers the connections, so a test that reads
 * numbers first lets the writing pointer go. The later tests cover reference checks, round trips
 * through the filers, the audit, and the bound block that has to follow edits, undo, redo and
 * reopening.
 */
#include "tessaly45/fitting/fittingdef.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tevbase/impobj.h"
#include "zk/filer/dxffiler.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runsupport.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace fitting_fittingdef_test {

namespace {

// A failed ASSERT here leaves only this helper, not the calling test. The unit has to be set
// before a definition takes its defaults, since the default leg length depends on it.
void makeMetric(ZkDbDatabase& db) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->setUnitCode(kTevUnitMillimeters), Zkad::eOk);
}

// A new definition in the drawing's dictionary, closed; its id.
ZkDbObjectId addDefinition(TestDrawing& d, const std::string& name, bool defaults) {
    // EXPECT is used because ASSERT cannot return from a function that gives a value. The
    // definition is still open after it is added, so the defaults can be set through the same
    // pointer. It is then closed so that callers can open it by id.
    TevbDictFittingDef dict(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId id;
    EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
    if (defaults) def->setDatabaseDefaults(d.get());
    def->close();
    return id;
}

// Returns the base type because the segment setters take a reference to a curve pointer: on
// success they take the curve and leave the pointer null.
std::unique_ptr<ZkGeCurve3d> line(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return std::make_unique<ZkGeLineSeg3d>(a, b);
}

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

void expectNear(const ZkGeVector3d& a, const ZkGeVector3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

} // namespace

// Expects each default leg to run from the origin, 9 long in an imperial drawing and 225 in a
// metric one. A connection's direction points away from the fitting, so leg 0, whose free end is
// its start, answers -X.
TEST(FittingDefinition, DefaultTeeHasOutwardConnectionsStartBeforeEnd) {
    struct Case {
        bool metric;
        double leg;
    };
    for (const Case& c : {Case{false, 9.0}, Case{true, 225.0}}) {
        SCOPED_TRACE(c.metric ? "metric" : "imperial");
        TestDrawing d;
        // Comes before the definition is added, because the defaults read the drawing's unit at
        // that moment.
        if (c.metric) makeMetric(d.db());
        const ZkDbObjectId id = addDefinition(d, "Tee", true);
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForRead);
        ASSERT_TRUE(def);
        ASSERT_EQ(def->getSegmentCount(), 3);
        // The modified close numbered the free ends: leg 0's start, leg 1's end, leg 2's end.
        std::vector<int32_t> numbers;
        ASSERT_EQ(def->getConnectionNumbers(numbers), Zkad::eOk);
        EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3}));
        const ZkGePoint3d points[] = {ZkGePoint3d(-c.leg, 0, 0), ZkGePoint3d(c.leg, 0, 0),
                                      ZkGePoint3d(0, c.leg, 0)};
        const ZkGeVector3d outward[] = {-ZkGeVector3d::kXAxis, ZkGeVector3d::kXAxis,
                                        ZkGeVector3d::kYAxis};
        // Connection numbers begin at 1 while the expected arrays begin at 0, hence the n - 1
        // below.
        for (int32_t n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            ZkGePoint3d p;
            ASSERT_EQ(def->getConnectionPoint(n, p), Zkad::eOk);
            expectNear(p, points[n - 1]);
            ZkGeVector3d direction, x;
            ZkDbObjectId profile;
            // No style: the frame is given, the profile query answers 3.
            EXPECT_EQ(def->getConnectionFrame(n, profile, direction, x), Zkad::eInvalidInput);
            expectNear(direction, outward[n - 1]);
        }
        // The inner ends are joined and no connections.
        const TevbDbFittingDef& read = *def.object();
        EXPECT_FALSE(read.getSegment(0)->isEndConnection());
        EXPECT_FALSE(read.getSegment(1)->isStartConnection());
        EXPECT_FALSE(read.getSegment(2)->isStartConnection());
        // The legs are swept with the drawing's round default profile.
        ZkDbObjectId profileId;
        ASSERT_EQ(tevbRunDefaultProfileDef(d.get(), false, profileId), Zkad::eOk);
        ASSERT_NE(def->getSegmentStartProfile(0), nullptr);
        // The default width is tied to the leg length: 9 / 1.5 gives 6 in the imperial drawing,
        // and 225 / 1.5 gives 150 in the metric one.
        EXPECT_NEAR(def->getSegmentStartProfile(0)->width(), c.leg / 1.5, 1e-9);
        // The box spans the two opposite legs.
        ZkGeBoundBlock3d box;
        ASSERT_EQ(def->getBoundBlock(box), Zkad::eOk);
        // The first direction of the box is its full extent, not half of it: from -9 to 9 gives
        // 18, and from -225 to 225 gives 450.
        EXPECT_NEAR(box.getDirection1().length(), 2 * c.leg, 1e-9);
    }
}

TEST(FittingDefinition, DefaultsTwiceAddSixSegments) {
    TestDrawing d;
    const ZkDbObjectId id = addDefinition(d, "Tee", true);
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
    ASSERT_TRUE(def);
    // Setting the defaults appends a tee without clearing what is there, so a second call on the
    // same definition doubles the three legs.
    def->setDatabaseDefaults(d.get());
    EXPECT_EQ(def->getSegmentCount(), 6);
}

TEST(FittingDefinition, DictionaryDefaultIsTheTee) {
    TestDrawing d;
    TevbDictFittingDef dict(d.get());
    // The test adds nothing to the dictionary itself; asking for the default id is enough to get a
    // definition with three connections.
    const ZkDbObjectId id = dict.getDefaultId();
    ASSERT_FALSE(id.isNull());
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForRead);
    ASSERT_TRUE(def);
    std::vector<ZkGePoint3d> points;
    ASSERT_EQ(def->getConnectionPoints(points), Zkad::eOk);
    EXPECT_EQ(points.size(), 3u);
}

TEST(FittingDefinition, FirstLinePlacesTheFrame) {
    TestDrawing d;
    const ZkDbObjectId id = addDefinition(d, "Elbow", false);
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
    ASSERT_TRUE(def);
    // The line starts at (10, 0, 0) and runs 5 along +Y. The frame takes its origin from the
    // start, its X axis from the line's direction and its Z axis from the up vector, so in local
    // coordinates the segment runs from the origin to (5, 0, 0).
    auto curve = line(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 5, 0));
    ASSERT_EQ(def->appendSegmentFromCurve(curve, ZkGeVector3d::kZAxis), Zkad::eOk);
    // A null pointer shows that the definition took ownership of the curve.
    EXPECT_EQ(curve, nullptr);
    EXPECT_TRUE(def->isFramePlaced());
    expectNear(def->getOrigin(), ZkGePoint3d(10, 0, 0));
    expectNear(def->getXAxis(), ZkGeVector3d::kYAxis);
    expectNear(def->getZAxis(), ZkGeVector3d::kZAxis);
    const TevbGeCurveSweep* s = def->getSegment(0);
    expectNear(s->getCurveStartPoint(), ZkGePoint3d::kOrigin);
    expectNear(s->getCurveEndPoint(), ZkGePoint3d(5, 0, 0));
    // The drawing curve comes back where it was given.
    std::unique_ptr<ZkDbCurve> host = def->getSegmentDbCurve(0);
    ASSERT_TRUE(host);
    ZkGePoint3d end;
    host->getEndPoint(end);
    expectNear(end, ZkGePoint3d(10, 5, 0));
    // A later curve does not move the frame.
    auto second = line(ZkGePoint3d(10, 5, 0), ZkGePoint3d(20, 5, 0));
    ASSERT_EQ(def->appendSegmentFromCurve(second, ZkGeVector3d::kZAxis), Zkad::eOk);
    expectNear(def->getOrigin(), ZkGePoint3d(10, 0, 0));
}

TEST(FittingDefinition, UpAlongTheLineGivesARightHandedFrame) {
    TestDrawing d;
    const ZkDbObjectId id = addDefinition(d, "Riser", false);
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
    ASSERT_TRUE(def);
    // The line is parallel to the up vector, so up cannot serve as the frame's Z axis while X
    // follows the line; another axis has to be chosen.
    auto curve = line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 0, 4));
    ASSERT_EQ(def->setSegmentFromCurve(curve, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    ZkGeMatrix3d frame;
    def->getFrame(frame);
    expectNear(frame.getCsXAxis(), ZkGeVector3d::kZAxis);
    // A determinant of 1 means unscaled, perpendicular axes of the right hand; a mirrored frame
    // would give -1.
    EXPECT_NEAR(frame.det(), 1.0, 1e-9);
}

TEST(FittingDefinition, SetterAppendsUpToTheIndexAndRefusesOtherCurves) {
    struct Case {
        int32_t index;
        int32_t count;
    };
    // The definition already holds one segment. Index 0 replaces it and the count stays 1, index 1
    // appends and gives 2, and index 3 also fills places 1 and 2, which gives 4.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{3, 4}}) {
        SCOPED_TRACE(c.index);
        TestDrawing d;
        const ZkDbObjectId id = addDefinition(d, "Def", false);
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
        auto first = line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0));
        ASSERT_EQ(def->appendSegmentFromCurve(first, ZkGeVector3d::kZAxis), Zkad::eOk);
        auto curve = line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 0, 0));
        ASSERT_EQ(def->setSegmentFromCurve(curve, ZkGeVector3d::kZAxis, c.index), Zkad::eOk);
        EXPECT_EQ(def->getSegmentCount(), c.count);
    }
    TestDrawing d;
    const ZkDbObjectId id = addDefinition(d, "Def", false);
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
    // An unbounded line has no ends to make a segment from. The refusal leaves the pointer set, so
    // the caller still owns the curve.
    std::unique_ptr<ZkGeCurve3d> ray =
        std::make_unique<ZkGeLine3d>(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis);
    EXPECT_EQ(def->setSegmentFromCurve(ray, ZkGeVector3d::kZAxis, 0), Zkad::eInvalidInput);
    EXPECT_NE(ray, nullptr);
}

TEST(FittingDefinition, ArcAgainstTheUpVectorIsStoredReversed) {
    for (bool against : {false, true}) {
        SCOPED_TRACE(against);
        TestDrawing d;
        const ZkDbObjectId id = addDefinition(d, "Bend", false);
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
        // The up vector given below is +Z in both rounds, so only the arc's own normal decides
        // whether it is stored reversed.
        const ZkGeVector3d normal = against ? -ZkGeVector3d::kZAxis : ZkGeVector3d::kZAxis;
        std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
            ZkGePoint3d(0, 0, 0), normal, ZkGeVector3d::kXAxis, 2.0, 0.0, 1.5707963267948966);
        ASSERT_EQ(def->appendSegmentFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
        EXPECT_EQ(def->getSegment(0)->isReversed(), against);
        // The drawing curve passes through the arc's own ends either way.
        std::unique_ptr<ZkDbCurve> host = def->getSegmentDbCurve(0);
        ASSERT_TRUE(host);
        ZkGePoint3d a, b;
        host->getStartPoint(a);
        host->getEndPoint(b);
        // The quarter arc of radius 2 starts at (2, 0, 0). About +Z it ends at (0, 2, 0), and
        // about -Z at (0, -2, 0).
        const ZkGePoint3d other = against ? ZkGePoint3d(0, -2, 0) : ZkGePoint3d(0, 2, 0);
        // The ends are accepted in either order, because the test fixes which points the curve
        // passes through and not its direction.
        const bool ends = (a.isEqualTo(ZkGePoint3d(2, 0, 0), ZkGeTol(1e-9, 1e-9)) &&
                           b.isEqualTo(other, ZkGeTol(1e-9, 1e-9))) ||
                          (b.isEqualTo(ZkGePoint3d(2, 0, 0), ZkGeTol(1e-9, 1e-9)) &&
                           a.isEqualTo(other, ZkGeTol(1e-9, 1e-9)));
        EXPECT_TRUE(ends);
    }
}

TEST(FittingDefinition, ConnectionsAreNumberedInSegmentOrder) {
    TestDrawing d;
    const ZkDbObjectId id = addDefinition(d, "Chain", false);
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
        // An arc free at both ends, then a line free at its end only, then a line free at both.
        std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
            ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 2.0, 0.0, 1.0);
        ASSERT_EQ(def->appendSegmentFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
        // Lines a and b share their start point, which joins them there and leaves one free end
        // each. The arc takes numbers 1 and 2, a's end 3, b's end 4, and both ends of c take 5 and
        // 6.
        auto a = line(ZkGePoint3d(10, 0, 0), ZkGePoint3d(14, 0, 0));
        auto b = line(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 5, 0));
        auto c = line(ZkGePoint3d(20, 0, 0), ZkGePoint3d(24, 0, 0));
        ASSERT_EQ(def->appendSegmentFromCurve(a, ZkGeVector3d::kZAxis), Zkad::eOk);
        ASSERT_EQ(def->appendSegmentFromCurve(b, ZkGeVector3d::kZAxis), Zkad::eOk);
        ASSERT_EQ(def->appendSegmentFromCurve(c, ZkGeVector3d::kZAxis), Zkad::eOk);
    }
    // The writing pointer went out of scope above, and that close gave the numbers read here.
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForRead);
    std::vector<int32_t> numbers;
    ASSERT_EQ(def->getConnectionNumbers(numbers), Zkad::eOk);
    ASSERT_EQ(numbers.size(), 6u);
    const TevbDbFittingDef& read = *def.object();
    EXPECT_EQ(read.getConnectionSegment(1), read.getSegment(0));
    EXPECT_EQ(read.getConnectionSegment(2), read.getSegment(0));
    EXPECT_EQ(read.getConnectionSegment(3), read.getSegment(1));
    EXPECT_EQ(read.getConnectionSegment(4), read.getSegment(2));
    EXPECT_EQ(read.getConnectionSegment(5), read.getSegment(3));
    EXPECT_EQ(read.getConnectionSegment(6), read.getSegment(3));
    // A number past the last connection gives null, so callers have to check before using the
    // segment.
    EXPECT_EQ(read.getConnectionSegment(7), nullptr);
    int32_t n = 0;
    // Ties keep the lower number; a point near connection 4 finds it.
    ZkGePoint3d p4;
    ASSERT_EQ(def->getConnectionPoint(4, p4), Zkad::eOk);
    ASSERT_EQ(def->findNearestConnection(p4 + ZkGeVector3d(0.1, 0, 0), n), Zkad::eOk);
    EXPECT_EQ(n, 4);
}

TEST(FittingDefinition, WithoutConnectionsTheNearestIsOne) {
    TestDrawing d;
    const ZkDbObjectId id = addDefinition(d, "Empty", false);
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForRead);
    // Starts at 0 so that the 1 expected below can only have been written by the call. The status
    // is eOk even without connections, so an answer of 1 does not prove that connection 1 exists.
    int32_t n = 0;
    EXPECT_EQ(def->findNearestConnection(ZkGePoint3d(1, 2, 3), n), Zkad::eOk);
    EXPECT_EQ(n, 1);
}

TEST(FittingDefinition, ReferenceSettersCheckTheKind) {
    TestDrawing d;
    const ZkDbObjectId id = addDefinition(d, "Refs", false);
    const ZkDbObjectId block = d.addBlock("PART");
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
    EXPECT_EQ(def->setBlockId(block), Zkad::eOk);
    EXPECT_EQ(def->getBlockId(), block);
    // A definition is neither a block nor a part definition.
    EXPECT_EQ(def->setSymbolId(id), Zkad::eNotABodyWrapper);
    EXPECT_TRUE(def->getSymbolId().isNull());
    EXPECT_EQ(def->setSymbolId(block), Zkad::eOk);
    // This setter refuses a null id, so it cannot be used to clear the style.
    EXPECT_EQ(def->setFittingStyleId(ZkDbObjectId()), Zkad::eNullObjectId);
}

TEST(FittingDefinition, APopulatedDefinitionRoundTripsThroughEveryFiler) {
    TestDrawing d;
    const ZkDbObjectId styleId = d.addToNamedObjects("Style", new TevbDbFittingStyle);
    const ZkDbObjectId block = d.addBlock("BODY");
    const ZkDbObjectId id = addDefinition(d, "Tee", true);
    {
        // Fills the style, the block, the anchor and a segment flag, so that the round trips carry
        // more than default values.
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
        ASSERT_EQ(def->setFittingStyleId(styleId), Zkad::eOk);
        ASSERT_EQ(def->setBlockId(block), Zkad::eOk);
        ASSERT_EQ(def->setAnchorPoint(ZkGePoint3d(1, 2, 3)), Zkad::eOk);
        def->getSegment(1)->setFlagBit3(true);
    }
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForRead);
    // These bytes are the reference for all three round trips: a field lost or altered on the way
    // would make the comparison differ.
    const std::vector<uint8_t> bytes = dwgBytes(*def.object());
    EXPECT_TRUE(givesBack(dwgRoundTrip(*def.object(), ZkDb::kFileFiler), bytes));
    EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*def.object()), bytes));
    // The drawing file round trip takes the id and not the open object, so the read pointer is let
    // go first.
    def.close();
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), bytes));
}

TEST(FittingDefinition, AuditNullsReferencesOfTheWrongKind) {
    TestDrawing d;
    const ZkDbObjectId id = addDefinition(d, "Tee", true);
    const ZkDbObjectId other = addDefinition(d, "Other", false);
    // Written past the setters' checks, as a damaged file would give them.
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
        // The fields are written to one filer and copied item by item into a second, with the ids
        // in groups 341 to 343 replaced by the other definition's. Reading them back puts in ids
        // that the setters would refuse.
        ZkDbDxfFiler filer(ZkDb::kCopyFiler, d.get());
        ASSERT_EQ(def->dxfOutFields(&filer), Zkad::eOk);
        ZkDbDxfFiler reader(ZkDb::kCopyFiler, d.get());
        for (ZkDbDxfItem item : filer.items()) {
            if (item.groupCode == 341 || item.groupCode == 342 || item.groupCode == 343)
                item.id = other;
            reader.writeItem(item);
        }
        // Reading has to start again at the first item, since the writing left the filer at its
        // end.
        reader.rewind();
        ASSERT_EQ(def->dxfInFields(&reader), Zkad::eOk);
        // Confirms that the wrong id really got in; otherwise the counts below would say nothing
        // about the audit.
        ASSERT_EQ(def->getBlockId(), other);
    }
    ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
    // The first audit only counts and the second repairs. Finding 2 to repair the second time also
    // shows that the first changed nothing.
    TevAuditInfo check(false);
    def->audit(&check);
    EXPECT_EQ(check.numErrors(),
              2); // the block and the symbol; a definition is a dictionary record
    TevAuditInfo fix(true);
    def->audit(&fix);
    EXPECT_EQ(fix.numFixes(), 2);
    EXPECT_TRUE(def->getBlockId().isNull());
    EXPECT_TRUE(def->getSymbolId().isNull());
    // The style reference holds the same wrong definition but is kept, so this audit does not
    // prove that a style id leads to a style.
    EXPECT_EQ(def->getFittingStyleId(), other);
}

// The definition's kept bound block follows a leg lengthened in the definition: at once, after
// an undo and a redo, and in a drawing saved and opened again, edited before anything asks the
// box and after one ask; each time as a definition made with the leg does.
TEST(FittingDefinition, TheKeptBoundBlockFollowsAnEditedLeg) {
    // Opens and closes the definition for each question, so every box is asked of a closed
    // definition and no pointer stays open across an edit, an undo or a save.
    auto boxOf = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForRead);
        ZkGeBoundBlock3d box;
        EXPECT_EQ(def->getBoundBlock(box), Zkad::eOk);
        return std::make_pair(box.getMinPoint(), box.getMaxPoint());
    };
    auto setLeg = [](const ZkDbObjectId& id, double length) {
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> leg = line(ZkGePoint3d::kOrigin, {length, 0, 0});
        // Index 0 appends the leg on the first call and replaces it on later ones, so the
        // definition keeps exactly one segment.
        EXPECT_EQ(def->setSegmentFromCurve(leg, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    };
    auto expectBox = [&](const ZkDbObjectId& id, double length) {
        const auto box = boxOf(id);
        // The leg starts at the origin and runs along +X, so its local box reaches from x = 0 to x
        // = length.
        EXPECT_NEAR(box.first.x, 0.0, 1e-9);
        EXPECT_NEAR(box.second.x, length, 1e-9);
    };
    TestDrawing d;
    const ZkDbObjectId id = addDefinition(d, "LEG", false);
    setLeg(id, 10);
    expectBox(id, 10);
    // Recording begins after the first leg is set, so the change from 10 to 25 is the one step
    // that undo takes back and redo brings again.
    d.db().setUndoRecording(true);
    setLeg(id, 25);
    expectBox(id, 25);
    ASSERT_EQ(d.db().undo(), Zkad::eOk);
    expectBox(id, 10);
    ASSERT_EQ(d.db().redo(), Zkad::eOk);
    expectBox(id, 25);
    d.db().setUndoRecording(false);
    for (bool askedFirst : {false, true}) {
        SCOPED_TRACE(askedFirst ? "asked once first" : "edited first");
        // Both rounds save the same source drawing, whose leg is still 25; the edit to 40 touches
        // only the reopened copy.
        ReopenedDrawing reopened = saveAndReopen(d.db());
        ASSERT_EQ(reopened.status, Zkad::eOk);
        const ZkDbObjectId back = reopened.idOf(id);
        // Asking first gives the reopened definition a box of 25 to keep, which the edit to 40
        // then has to displace.
        if (askedFirst) expectBox(back, 25);
        setLeg(back, 40);
        expectBox(back, 40);
    }
}

} // namespace fitting_fittingdef_test
