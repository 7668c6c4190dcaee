/*
 * Checks a run segment, TevbImpSegment, from its defaults through filing, validation and joined
 * ends to lengths, extents, style and unit conversion. Most tests use a bare run on the stack;
 * where erasing, auditing or a copy under way matters, the run is attached to an owner entity in
 * model space and reached through that owner. Small helpers in unnamed namespaces fill a drawing
 * with connectors, records and styles. States that the setters refuse, such as fitting definition
 * ids that do not open, are brought in by reading a run's own DXF form with extra groups appended.
 * Filing is mostly judged by comparing whole DWG byte streams, so a field without its own
 * assertion is still compared.
 */
#include "tessaly45/run/segment.h"

#include "support/drawing.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/run/runsupport.h"
#include "tessaly45/run/segmentstyle.h"
#include "tevbase/collection.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/filing.h"
#include "tevbase/framework.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/profile.h"
#include "tevbase/units.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace run_segment_test {

namespace {

// Points and directions share one tolerance. Ends and tangents come out of trigonometry and frame
// transforms, so an exact comparison could fail in the last digits.
const ZkGeTol kTol(1e-9, 1e-9);

// A test class under the cable tray's name: the run tells the families apart by class name.
ZkRxClass* cableTrayClass() {
    // The static makes one descriptor on the first call and gives the same address afterwards. Its
    // parent is the run's descriptor, so a tray still counts as a run to code that asks by class.
    static ZkRxClass cls("TevbImpCableTray", TevbImpSegment::desc(), 0, 0, 0, nullptr, "", "");
    return &cls;
}
class CableTray : public TevbImpSegment {
public:
    // This override is the whole difference between a tray and a plain run: it alone turns the
    // round default profile into the rectangular one in the defaults test.
    ZkRxClass* isA() const override { return cableTrayClass(); }
};

// Has to run before a run takes its defaults, because they are picked by the drawing's unit at
// that moment. A failed ASSERT in a void helper like this one returns from the helper, not from
// the test that called it.
void makeMetric(ZkDbDatabase& db) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->setUnitCode(kTevUnitMillimeters), Zkad::eOk);
}

// Counting the entries also catches a definition added under an unexpected name, which a lookup by
// name would miss.
size_t profileDefCount(ZkDbDatabase& db) {
    return TevbDictProfileDef(&db).entryIds().size();
}

// A run owned by an entity of model space: the owner is a member object whose implementation
// is the run.
ZkDbObjectId addRun(TestDrawing& d, TevbImpSegment* imp = new TevbImpSegment) {
    // The owner is built with the argument 1 because another implementation is attached right
    // after; addRunStyle does the same with its record. addConnectorAt uses the plain constructor
    // instead and works on the implementation that comes with it.
    auto* owner = new TevbDbBuildingServiceMember(1);
    tevAttachImp(owner, imp);
    return d.appendToModelSpace(owner);
}

// A member at location with connector 1 at the origin of its own coordinates.
ZkDbObjectId addConnectorAt(TestDrawing& d, const ZkGePoint3d& location) {
    auto* member = new TevbDbBuildingServiceMember;
    TevbImpBuildingServiceMember* imp = member->getImpForWrite();
    imp->setLocation(location);
    // With the connector at the member's own origin, its place in the drawing is the member's
    // location. Moving the member to (12, 3, 0) therefore puts the connector at (12, 3, 0).
    imp->addConnector(1, ZkGePoint3d::kOrigin);
    return d.appendToModelSpace(member);
}

// Used after a run has been joined, so that the run has a change to follow. The smart pointer
// closes the member on return, which lets the run open it next.
void moveMember(const ZkDbObjectId& id, const ZkGePoint3d& location) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite);
    ASSERT_TRUE(m);
    m->getImpForWrite()->setLocation(location);
}

// Gives an id that resolves to an object which is neither an entity nor a fitting definition. It
// serves both as a plain distinct id in filing tests and as a wrong reference in validation tests.
ZkDbObjectId addDictRecord(TestDrawing& d) {
    return d.add(new TevbDbDictRecord);
}

// A run style in the drawing with the drawing's default tray profile and a start rotation.
ZkDbObjectId addRunStyle(TestDrawing& d, ZkDbObjectId& profileId, double rotation = 0.0) {
    // The checks here are EXPECT because ASSERT needs a function returning void. profileId is
    // filled by this call and handed back to the caller, who compares it with what the connectors
    // report.
    EXPECT_EQ(tevbRunDefaultProfileDef(d.get(), true, profileId), Zkad::eOk);
    auto* record = new TevbDbDictRecord(1);
    auto* style = new TevbImpSegmentStyle;
    EXPECT_EQ(style->setProfileId(profileId), Zkad::eOk);
    EXPECT_EQ(style->setRotation(rotation), Zkad::eOk);
    tevAttachImp(record, style);
    return d.add(record);
}

// The default file filer keeps the joined connections in the stream; a copy or deep clone filer
// would drop them, and two runs differing in their connections could then compare equal.
std::vector<uint8_t> bytesOf(const TevbImpSegment& run, ZkDbDatabase* db,
                             ZkDb::FilerType type = ZkDb::kFileFiler) {
    ZkDbDwgFiler filer(type, db);
    EXPECT_EQ(run.dwgOutFields(&filer), Zkad::eOk);
    return filer.bytes();
}

// Reads a run from a DXF stream: run's own DXF form followed by extra groups.
template <class Extra>
Zkad::ErrorStatus readDxfWith(const TevbImpSegment& from, TevbImpSegment& into, ZkDbDatabase* db,
                              Extra extra) {
    // A copy filer is used since a run refuses a DXF filer of the file type in both directions.
    ZkDbDxfFiler filer(ZkDb::kCopyFiler, db);
    EXPECT_EQ(from.dxfOutFields(&filer), Zkad::eOk);
    // The extra groups come after the run's own, so a group given again replaces the value read
    // before. A plain run writes a null id under 340, for example, and an extra 340 then sets the
    // start connection.
    extra(filer);
    // Writing leaves the filer at its end, so without the rewind the read would find no groups.
    filer.rewind();
    return into.dxfInFields(&filer);
}

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    EXPECT_TRUE(a.isEqualTo(b, kTol)) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                      << ", " << b.y << ", " << b.z << ")";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Defaults

TEST(TevbImpSegment, DefaultsGiveThePathAndProfileOfTheDrawingsUnits) {
    // The metric sizes are 25 times the imperial ones, not 25.4 times: 30 becomes 750, 6 becomes
    // 150 and 12 becomes 300. They are separate round values for each unit system, so a converted
    // imperial default would fail here.
    struct Case {
        bool metric, tray;
        double length, width, height;
        const char* name;
    } cases[] = {
        {false, false, 30, 6, 6, kTevbDefaultRoundProfile},
        {true, false, 750, 150, 150, kTevbDefaultRoundProfile},
        {false, true, 30, 12, 6, kTevbDefaultRectangularProfile},
        {true, true, 750, 300, 150, kTevbDefaultRectangularProfile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.metric ? " metric" : " imperial"));
        TestDrawing d;
        // The unit is set before the run exists, since setDatabaseDefaults reads the drawing and
        // does not look back at a later unit change in this test.
        if (c.metric) makeMetric(d.db());
        std::unique_ptr<TevbImpSegment> run(c.tray ? new CableTray : new TevbImpSegment);
        ASSERT_EQ(run->setDatabaseDefaults(d.get()), Zkad::eOk);
        EXPECT_NEAR(run->getLength(), c.length, 1e-9);
        expectNear(run->getStartPoint(), ZkGePoint3d(0, 0, 0));
        expectNear(run->getEndPoint(), ZkGePoint3d(c.length, 0, 0));
        const TevProfile* profile = run->getStartProfile();
        ASSERT_NE(profile, nullptr);
        EXPECT_NEAR(profile->width(), c.width, 1e-6);
        EXPECT_NEAR(profile->height(), c.height, 1e-6);
        EXPECT_TRUE(TevbDictProfileDef(d.get()).has(c.name));

        // A second run takes the definition that is there and adds none.
        const size_t before = profileDefCount(d.db());
        std::unique_ptr<TevbImpSegment> second(c.tray ? new CableTray : new TevbImpSegment);
        ASSERT_EQ(second->setDatabaseDefaults(d.get()), Zkad::eOk);
        EXPECT_EQ(profileDefCount(d.db()), before);
        ASSERT_NE(second->getStartProfile(), nullptr);
        EXPECT_NEAR(second->getStartProfile()->width(), c.width, 1e-6);
    }
}

// The new state matters to later tests too: they start from a line from (0, 0, 0) to (10, 0, 0)
// and count on extents being stale until they are asked for or updated.
TEST(TevbImpSegment, NewRunIsATenLongLineWithStaleExtents) {
    TevbImpSegment run;
    EXPECT_EQ(run.getPathType(), TevbImpSegment::kLinePath);
    EXPECT_DOUBLE_EQ(run.getLength(), 10.0);
    EXPECT_TRUE(run.extentsStale());
    EXPECT_FALSE(run.isConnected());
    EXPECT_EQ(run.planCacheCount(), -1);
    EXPECT_EQ(run.getOwnProfile(), nullptr);
    for (int i = 0; i < TevbImpSegment::kCellCount; ++i)
        EXPECT_EQ(run.cell(i).get(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Filing

namespace {

// A run with every field set: joined at both ends, thicknesses, flags, an own profile, an
// arc path and fitting definitions brought in through DXF (no fitting definition opens here).
void populate(TestDrawing& d, TevbImpSegment& run) {
    const ZkDbObjectId a = addDictRecord(d), b = addDictRecord(d);
    // The ids go in before setConnected, which answers eInvalidInput while neither end has an id.
    // The indexes 3 and 4 differ so that swapped ends would show in the bytes.
    ASSERT_EQ(run.setStartConnection(a, 3), Zkad::eOk);
    ASSERT_EQ(run.setEndConnection(b, 4), Zkad::eOk);
    ASSERT_EQ(run.setConnected(true), Zkad::eOk);
    ASSERT_EQ(run.setInsulationThickness(1.5), Zkad::eOk);
    ASSERT_EQ(run.setLiningThickness(0.25), Zkad::eOk);
    auto own = std::make_unique<TevProfile>();
    ASSERT_EQ(own->makeRectangle(4, 2), Zkad::eOk);
    // The profile is put in before its flag is raised. Lowering the flag later would delete the
    // profile, so the two calls belong together in this order.
    ASSERT_EQ(run.replaceOwnProfile(std::move(own)), Zkad::eOk);
    ASSERT_EQ(run.setUsesOwnProfile(true), Zkad::eOk);
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 5.0, 0.0, 1.0);
    ASSERT_EQ(run.getCurveSweep()->setPathFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
    std::vector<ZkDbObjectId> defs;
    for (int i = 0; i < 6; ++i)
        defs.push_back(addDictRecord(d));
    // The fitting definition setters open the id and refuse these records with eWrongObjectType. A
    // second run therefore reads this run's DXF form plus groups 343 to 348 and the flags 64 and
    // 65, and is then copied back.
    TevbImpSegment with;
    ASSERT_EQ(readDxfWith(run, with, d.get(),
                          [&](ZkDbDxfFiler& f) {
                              for (int i = 0; i < 6; ++i)
                                  f.writeObjectId(343 + i, defs[static_cast<size_t>(i)]);
                              f.writeUInt16(64, 1);
                              f.writeUInt16(65, 1);
                          }),
              Zkad::eOk);
    // Unlike a copy filer, copyFrom keeps the connections: the copy test still finds this run
    // joined afterwards.
    ASSERT_EQ(run.copyFrom(&with), Zkad::eOk);
    // Comes last because the changes above leave the extents stale, while the round trip expects a
    // run filed with valid extents to come back with valid extents.
    ASSERT_EQ(run.updateExtents(), Zkad::eOk);
}

} // namespace

TEST(TevbImpSegment, EveryFieldRoundTripsThroughDwgAndDxf) {
    TestDrawing d;
    TevbImpSegment run;
    populate(d, run);
    // A failed assertion inside populate does not end this test, so these two lines check that the
    // definitions and flags really arrived. Otherwise two nearly empty runs could compare equal.
    ASSERT_EQ(run.getStartAltFittingDefId().isNull(), false);
    ASSERT_TRUE(run.usesEndAltFittingDef());
    const std::vector<uint8_t> expected = bytesOf(run, d.get());

    ZkDbDwgFiler filer(ZkDb::kFileFiler, d.get());
    ASSERT_EQ(run.dwgOutFields(&filer), Zkad::eOk);
    filer.rewind();
    TevbImpSegment back;
    ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk);
    // Being at the end shows that the reader took as many items as the writer wrote. An item too
    // few on the reading side would go unnoticed by the byte comparison alone if it was the last.
    EXPECT_TRUE(filer.atEnd());
    // Writing the run that was read and comparing the bytes covers each filed item at once,
    // including any added later to both the writer and the reader.
    EXPECT_EQ(bytesOf(back, d.get()), expected);
    EXPECT_TRUE(back.isConnected());
    EXPECT_FALSE(back.extentsStale());
    ASSERT_NE(back.getOwnProfile(), nullptr);
    EXPECT_NEAR(back.getOwnProfile()->width(), 4.0, 1e-9);

    TevbImpSegment fromDxf;
    ASSERT_EQ(readDxfWith(run, fromDxf, d.get(), [](ZkDbDxfFiler&) {}), Zkad::eOk);
    // The DXF form has no stored extents; everything else comes back.
    ASSERT_EQ(fromDxf.updateExtents(), Zkad::eOk);
    EXPECT_EQ(bytesOf(fromDxf, d.get()), expected);
}

TEST(TevbImpSegment, CopyAndCloneFilersWriteAnUnjoinedRun) {
    TestDrawing d;
    TevbImpSegment run;
    populate(d, run);
    // Both filer types are meant to give a copy that is not tied to the neighbours of its source,
    // so the connections are expected to vanish on the way while the other fields stay.
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kDeepCloneFiler}) {
        SCOPED_TRACE(type);
        ZkDbDwgFiler filer(type, d.get());
        ASSERT_EQ(run.dwgOutFields(&filer), Zkad::eOk);
        filer.rewind();
        TevbImpSegment copy;
        ASSERT_EQ(copy.dwgInFields(&filer), Zkad::eOk);
        ZkDbObjectId id;
        // Starts at 7 so that the 0 found below must have been written by getStartConnection and
        // is not a leftover.
        uint32_t index = 7;
        EXPECT_FALSE(copy.isConnected());
        copy.getStartConnection(id, index);
        EXPECT_TRUE(id.isNull());
        EXPECT_EQ(index, 0u);
        copy.getEndConnection(id, index);
        EXPECT_TRUE(id.isNull());
        EXPECT_EQ(index, 0u);
        // The rest is the source's.
        EXPECT_DOUBLE_EQ(copy.getInsulationThickness(), 1.5);
        EXPECT_EQ(copy.getThirdAltFittingDefId(), run.getThirdAltFittingDefId());
    }
    // The source itself stays joined.
    EXPECT_TRUE(run.isConnected());
}

namespace {

// A hand-made stream of a run at the version given: the member part of a new member, the
// version word (and the legacy Boolean of versions 20 to 29), then the run's items; from
// version 33 a stored extents block at (100, 100, 100) and the cached-graphics flag 0.
void writeRunOfVersion(ZkDbDwgFiler& f, int16_t version) {
    // The items follow the order in which dwgInFields takes them, and nothing in the stream names
    // them. Moving or dropping one write shifts every item after it.
    TevbImpBuildingServiceMember member;
    ASSERT_EQ(member.dwgOutFields(&f), Zkad::eOk);
    f.writeInt16(version);
    // Of the versions tried by the test below, 25 alone falls in this range, so it is the case
    // that proves the reader skips the extra value.
    if (version >= 20 && version <= 29) f.writeBoolean(true);
    TevbGeCurveSweep sweep;
    // The line is 8 long, not the 10 of a new run, so that a length of 8 after reading shows the
    // path came from the stream.
    std::unique_ptr<ZkGeCurve3d> line =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(8, 0, 0));
    ASSERT_EQ(sweep.setPathFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
    ASSERT_EQ(tevWriteEmbeddedObject(&f, &sweep), Zkad::eOk);
    // A null is written for the absent embedded object, so the items after it keep their places.
    ASSERT_EQ(tevWriteEmbeddedObject(&f, nullptr), Zkad::eOk);
    f.writeBool(false);
    f.writeHardPointerId(ZkDbObjectId());
    f.writeHardPointerId(ZkDbObjectId());
    f.writeUInt32(0);
    f.writeUInt32(0);
    f.writeDouble(2.0);
    f.writeDouble(0.5);
    // Each pass files two definition ids and then the flag that belongs to them, three
    // ids-and-flag groups in all. In DWG the flags are thus mixed in among the ids and are not
    // gathered at the end.
    for (int pair = 0; pair < 3; ++pair) {
        f.writeHardPointerId(ZkDbObjectId());
        f.writeHardPointerId(ZkDbObjectId());
        f.writeBool(false);
    }
    if (version >= 33) {
        // The block is filed as a base point and three side vectors. It lies far from the path,
        // which spans x from 0 to 8, so filed extents and computed ones cannot be confused.
        f.writePoint3d(ZkGePoint3d(100, 100, 100));
        f.writeVector3d(ZkGeVector3d(1, 0, 0));
        f.writeVector3d(ZkGeVector3d(0, 1, 0));
        f.writeVector3d(ZkGeVector3d(0, 0, 1));
        f.writeInt32(0);
    }
}

} // namespace

TEST(TevbImpSegment, OlderStreamsReadAsTheirVersionSaysAndNewerAreRefused) {
    // The versions sit on the borders: 45 is the newest that is read and 46 the first refused, 33
    // is the first with stored extents and 32 the last without, and 25 carries the legacy Boolean.
    struct Case {
        int16_t version;
        Zkad::ErrorStatus want;
        bool storedExtents;
    } cases[] = {
        {45, Zkad::eOk, true},  {33, Zkad::eOk, true},           {32, Zkad::eOk, false},
        {25, Zkad::eOk, false}, {46, Zkad::eMakeMeProxy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ZkDbDwgFiler f(ZkDb::kFileFiler);
        writeRunOfVersion(f, c.version);
        f.rewind();
        TevbImpSegment run;
        ASSERT_EQ(run.dwgInFields(&f), c.want);
        // A refused stream was not read into the run, so there are no values to compare.
        if (c.want != Zkad::eOk) continue;
        EXPECT_TRUE(f.atEnd());
        EXPECT_DOUBLE_EQ(run.getLength(), 8.0);
        EXPECT_DOUBLE_EQ(run.getInsulationThickness(), 2.0);
        // Extents that came with the stream count as valid. Streams before version 33 have none,
        // so the run stays stale until getExtents works them out.
        EXPECT_EQ(run.extentsStale(), !c.storedExtents);
        ZkGeBoundBlock3d block;
        ASSERT_EQ(run.getExtents(block), Zkad::eOk);
        // Stored extents are taken as filed; without them they are computed from the path.
        EXPECT_DOUBLE_EQ(block.getMinPoint().x, c.storedExtents ? 100.0 : 0.0);
        if (!c.storedExtents) {
            EXPECT_NEAR(block.getMaxPoint().x, 8.0, 1e-9);
        }
    }
}

TEST(TevbImpSegment, DxfGroupsReadInAnyOrderAndAnUnknownGroupEndsThem) {
    TestDrawing d;
    const ZkDbObjectId a = addDictRecord(d), b = addDictRecord(d);
    TevbImpSegment plain, run;
    ZkDbDxfFiler head(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(plain.dxfOutFields(&head), Zkad::eOk);
    // The run's own sixteen groups close its output; the ones before them are kept as they are
    // and the run's are given in another order.
    ASSERT_GT(head.items().size(), 16u);
    // The subtraction is unsigned and would wrap round with fewer than 16 items; the assertion
    // above rules that out.
    const size_t firstOwn = head.items().size() - 16;
    // Checks that the count of sixteen still fits. If the run gains or loses a DXF group, the
    // first of its own groups moves, and the number has to change in both places.
    ASSERT_EQ(head.items()[firstOwn].groupCode, 63);
    ZkDbDxfFiler shuffled(ZkDb::kCopyFiler, d.get());
    for (size_t i = 0; i < firstOwn; ++i)
        shuffled.writeItem(head.items()[i]);
    // Each value differs from its neighbour's: the start gets a with index 2 and the end b with
    // index 5. A reader that mixed up two groups, or relied on their order, would give a wrong
    // pair.
    shuffled.writeDouble(44, 0.75);
    shuffled.writeUInt32(91, 5);
    shuffled.writeObjectId(341, b);
    shuffled.writeUInt16(63, 1);
    shuffled.writeDouble(43, 2.5);
    shuffled.writeObjectId(340, a);
    shuffled.writeUInt32(90, 2);
    // A cleared flag that is clear already leaves the alternative definition as read.
    shuffled.writeObjectId(344, b);
    shuffled.writeUInt16(64, 0);
    shuffled.writeInt16(62, 3); // not the run's: ends its data
    // A second insulation value placed behind the foreign group. If the reader carried on past
    // group 62, the thickness would end up as 9.0 and not 2.5.
    shuffled.writeDouble(43, 9.0);
    shuffled.rewind();
    ASSERT_EQ(run.dxfInFields(&shuffled), Zkad::eOk);
    EXPECT_DOUBLE_EQ(run.getLiningThickness(), 0.75);
    EXPECT_DOUBLE_EQ(run.getInsulationThickness(), 2.5);
    EXPECT_TRUE(run.isConnected());
    ZkDbObjectId id;
    uint32_t index = 0;
    run.getStartConnection(id, index);
    EXPECT_EQ(id, a);
    EXPECT_EQ(index, 2u);
    run.getEndConnection(id, index);
    EXPECT_EQ(id, b);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(run.getStartAltFittingDefId(), b);
    EXPECT_FALSE(run.usesStartAltFittingDef());
    // The unknown group is left for the next reader.
    ZkDbDxfItem next;
    // The reader had to take group 62 to see that it was foreign, so it must also put it back.
    // Without that the next read would give the 43 behind it.
    ASSERT_EQ(shuffled.readItem(&next), Zkad::eOk);
    EXPECT_EQ(next.groupCode, 62);
}

TEST(TevbImpSegment, DxfFileFilerIsRefusedBothWays) {
    TevbImpSegment run;
    ZkDbDxfFiler out(ZkDb::kFileFiler);
    EXPECT_EQ(run.dxfOutFields(&out), Zkad::eNotImplementedYet);
    // The refusal has to come before any output, so that no half-written run is left in the filer.
    EXPECT_TRUE(out.items().empty());
    ZkDbDxfFiler in(ZkDb::kFileFiler);
    EXPECT_EQ(run.dxfInFields(&in), Zkad::eWrongSubclassMarker);
    // The refusal is reported twice, as the return value and as the filer's status, so a caller
    // that looks at the filer alone sees it as well.
    EXPECT_EQ(in.filerStatus(), Zkad::eWrongSubclassMarker);
}

// ---------------------------------------------------------------------------------------------
// References, validation and audit

TEST(TevbImpSegment, DanglingReferencesAreNulledAndCounted) {
    TestDrawing d;
    const ZkDbObjectId notAnEntity = addDictRecord(d);
    // This member is erased just below. Its id stays non-null but no longer leads to a live
    // object, which makes it a different kind of bad reference from the record that is no entity.
    const ZkDbObjectId gone = addConnectorAt(d, ZkGePoint3d(1, 0, 0));
    {
        ZkDbObjectPointer<ZkDbObject> g(gone, ZkDb::kForWrite);
        ASSERT_EQ(g->erase(true), Zkad::eOk);
    }
    const ZkDbObjectId defA = addDictRecord(d), defB = addDictRecord(d);
    const ZkDbObjectId style = addDictRecord(d);
    // Each pass gets a run of its own, since the first one is repaired by the time its checks are
    // done.
    for (bool viaAudit : {false, true}) {
        SCOPED_TRACE(viaAudit ? "audit" : "validate");
        const ZkDbObjectId runId = addRun(d);
        ZkDbObjectPointer<TevbDbBuildingServiceMember> owner(runId, ZkDb::kForWrite);
        auto* run = TevbImpSegment::cast(owner->getImpForWrite());
        ASSERT_NE(run, nullptr);
        TevbImpSegment source;
        // Reading through DXF stores the ids unopened. The fitting definition setters would refuse
        // defA and defB before there was anything to repair.
        ASSERT_EQ(readDxfWith(source, *run, d.get(),
                              [&](ZkDbDxfFiler& f) {
                                  f.writeObjectId(340, notAnEntity);
                                  f.writeObjectId(341, gone);
                                  f.writeObjectId(343, defA);
                                  f.writeObjectId(348, defB);
                              }),
                  Zkad::eOk);
        // The member's own check needs a style.
        ASSERT_EQ(run->setStyleId(style), Zkad::eOk);
        // This form reports the bad references without mending them: the calls below still find
        // them all to fix.
        EXPECT_EQ(run->validate(true), Zkad::eReferenceInvalid);
        if (!viaAudit) {
            int fixes = 0;
            ASSERT_EQ(run->validate(fixes, true), Zkad::eOk);
            // The two fixes are the start connection, which is no entity, and the end connection,
            // which is erased.
            EXPECT_EQ(fixes, 2);
            // Validation leaves the fitting definitions to the audit.
            EXPECT_EQ(run->getStartFittingDefId(), defA);
        } else {
            // With fixing switched on, the audit mends the same two connections and also the
            // fitting definitions from groups 343 and 348, which makes 4. The errors are checked
            // as at least 4, since an error need not come with a fix.
            TevAuditInfo info(true);
            ASSERT_EQ(run->audit(&info), Zkad::eOk);
            EXPECT_EQ(info.numFixes(), 4);
            EXPECT_GE(info.numErrors(), 4);
            EXPECT_TRUE(run->getStartFittingDefId().isNull());
            EXPECT_TRUE(run->getThirdAltFittingDefId().isNull());
        }
        ZkDbObjectId id;
        uint32_t index = 0;
        run->getStartConnection(id, index);
        EXPECT_TRUE(id.isNull());
        run->getEndConnection(id, index);
        EXPECT_TRUE(id.isNull());
    }
}

TEST(TevbImpSegment, ReferencesAreReportedOnceEach) {
    TestDrawing d;
    std::vector<ZkDbObjectId> ids;
    // The eight ids are distinct objects: two for the connections and six for the definitions,
    // with ids[2] going to group 343 and ids[7] to group 348. A count of 0 means a missed
    // reference, a count of 2 one reported twice.
    for (int i = 0; i < 8; ++i)
        ids.push_back(addDictRecord(d));
    TevbImpSegment source, run;
    ASSERT_EQ(readDxfWith(source, run, d.get(),
                          [&](ZkDbDxfFiler& f) {
                              f.writeObjectId(340, ids[0]);
                              f.writeObjectId(341, ids[1]);
                              for (int i = 0; i < 6; ++i)
                                  f.writeObjectId(343 + i, ids[static_cast<size_t>(2 + i)]);
                          }),
              Zkad::eOk);
    TevReferenceCollector refs;
    run.collectReferences(refs);
    for (const ZkDbObjectId& id : ids)
        EXPECT_EQ(std::count(refs.begin(), refs.end(), id), 1) << id.asString();
}

// ---------------------------------------------------------------------------------------------
// Ends

TEST(TevbImpSegment, EndsFollowTheJoinedConnectors) {
    // With one end joined, the other becomes whichever current end lies farther from the joined
    // point. For the end at (12, 3, 0), (0, 0, 0) is about 12.4 away and (10, 0, 0) about 3.6, so
    // the start is (0, 0, 0). For the start at (2, 3, 0) the distances are about 3.6 and 8.5, so
    // the end is (10, 0, 0).
    struct Case {
        const char* name;
        bool joinStart, joinEnd, eraseStart;
        ZkGePoint3d start, end;
    } cases[] = {
        {"both", true, true, false, {2, 3, 0}, {12, 3, 0}},
        // Only the end is joined: the start is the current end farther from it.
        {"end only", false, true, false, {0, 0, 0}, {12, 3, 0}},
        {"start gone", true, true, true, {0, 0, 0}, {12, 3, 0}},
        {"start only", true, false, false, {2, 3, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        // The members first stand elsewhere and are moved after joining. The expected ends can
        // then be reached only by asking for the connectors' present positions, not by remembering
        // those at the time of joining.
        const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(-5, 0, 0));
        const ZkDbObjectId b = addConnectorAt(d, ZkGePoint3d(20, 0, 0));
        TevbImpSegment run;
        if (c.joinStart) {
            ASSERT_EQ(run.setStartConnection(a, 1), Zkad::eOk);
        }
        if (c.joinEnd) {
            ASSERT_EQ(run.setEndConnection(b, 1), Zkad::eOk);
        }
        EXPECT_TRUE(run.connectionsChanged());
        moveMember(a, ZkGePoint3d(2, 3, 0));
        moveMember(b, ZkGePoint3d(12, 3, 0));
        // The run keeps the id of the erased member, but it no longer opens. That end is then
        // treated as unjoined, and the result equals the case with only the end joined.
        if (c.eraseStart) {
            ZkDbObjectPointer<ZkDbObject> g(a, ZkDb::kForWrite);
            ASSERT_EQ(g->erase(true), Zkad::eOk);
        }
        ASSERT_EQ(run.updateFromConnections(), Zkad::eOk);
        expectNear(run.getStartPoint(), c.start);
        expectNear(run.getEndPoint(), c.end);
        // Joining raised this mark and a finished update lowers it, while the moved path leaves
        // the extents stale for the next caller.
        EXPECT_FALSE(run.connectionsChanged());
        EXPECT_TRUE(run.extentsStale());
        EXPECT_NEAR(run.getLength(), c.start.distanceTo(c.end), 1e-9);
    }
}

TEST(TevbImpSegment, NothingJoinedOrACopyUnderWayChangesNothing) {
    TestDrawing d;
    const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(-5, 0, 0));
    TevbImpSegment lone;
    // Having no connection is not an error: the call answers eOk and leaves the path alone.
    ASSERT_EQ(lone.updateFromConnections(), Zkad::eOk);
    expectNear(lone.getStartPoint(), ZkGePoint3d(0, 0, 0));
    expectNear(lone.getEndPoint(), ZkGePoint3d(10, 0, 0));

    TevbServiceState* state = tevbServiceState();
    ASSERT_NE(state, nullptr);
    const ZkDbObjectId runId = addRun(d);
    ZkDbObjectPointer<TevbDbBuildingServiceMember> owner(runId, ZkDb::kForWrite);
    auto* run = TevbImpSegment::cast(owner->getImpForWrite());
    ASSERT_EQ(run->setStartConnection(a, 1), Zkad::eOk);
    // A copy under way is shown in two ways, by this flag in the service state and by the scope
    // object naming the drawing. The connector stands at (-5, 0, 0), so a run that followed during
    // the copy would be seen to move its start.
    state->copyOperationActive = true;
    {
        TevDatabaseCopyScope copying(d.get());
        ASSERT_EQ(run->updateFromConnections(), Zkad::eOk);
    }
    // The scope object ended with the block above, and clearing the flag removes the other sign of
    // a copy, so the next update is an ordinary one.
    state->copyOperationActive = false;
    expectNear(run->getStartPoint(), ZkGePoint3d(0, 0, 0));
    // Once the copy is over the run follows.
    ASSERT_EQ(run->updateFromConnections(), Zkad::eOk);
    expectNear(run->getStartPoint(), ZkGePoint3d(-5, 0, 0));
}

TEST(TevbImpSegment, RunIsErasedWhenBothJoinedObjectsRefuseTheirConnectors) {
    TestDrawing d;
    const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(-5, 0, 0));
    const ZkDbObjectId b = addConnectorAt(d, ZkGePoint3d(20, 0, 0));
    // The members have connector 1 alone, so index 9 asks for one they do not have. The run goes
    // when both ends are refused; with index 1 at the start, one good end is enough to keep it. An
    // erased neighbour, as in the test of the ends, does not count as such a refusal.
    struct Case {
        uint32_t startIndex, endIndex;
        bool erased;
    } cases[] = {{9, 9, true}, {1, 9, false}};
    for (const Case& c : cases) {
        const ZkDbObjectId runId = addRun(d);
        {
            ZkDbObjectPointer<TevbDbBuildingServiceMember> owner(runId, ZkDb::kForWrite);
            auto* run = TevbImpSegment::cast(owner->getImpForWrite());
            ASSERT_EQ(run->setStartConnection(a, c.startIndex), Zkad::eOk);
            ASSERT_EQ(run->setEndConnection(b, c.endIndex), Zkad::eOk);
            // The update answers eOk even when it erases the run, so a caller has to look at the
            // owner to learn of it.
            ASSERT_EQ(run->updateFromConnections(), Zkad::eOk);
            EXPECT_EQ(owner->isErased(), c.erased) << c.startIndex << " " << c.endIndex;
        }
    }
}

TEST(TevbImpSegment, ArcRunStaysAnArcThroughItsThreePoints) {
    TestDrawing d;
    TevbImpSegment run;
    // A quarter circle of radius 10 about the origin, from (10, 0) to (0, 10).
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 10.0, 0.0, M_PI / 2);
    ASSERT_EQ(run.getCurveSweep()->setPathFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
    // Taken before the update, because afterwards the run would answer with the middle of its new
    // arc. Here it is about (7.07, 7.07, 0).
    const ZkGePoint3d mid = run.getMidPoint();
    const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(10, -2, 0));
    const ZkDbObjectId b = addConnectorAt(d, ZkGePoint3d(-2, 10, 0));
    ASSERT_EQ(run.setStartConnection(a, 1), Zkad::eOk);
    ASSERT_EQ(run.setEndConnection(b, 1), Zkad::eOk);
    ASSERT_EQ(run.updateFromConnections(), Zkad::eOk);
    EXPECT_EQ(run.getPathType(), TevbImpSegment::kArcPath);
    expectNear(run.getStartPoint(), ZkGePoint3d(10, -2, 0));
    expectNear(run.getEndPoint(), ZkGePoint3d(-2, 10, 0));
    // The old middle point lies on the new arc.
    ZkGeCircArc3d through;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    // Works out the expected circle independently from the two new ends and the old middle. Its
    // centre comes to about (-0.33, -0.33) and its radius to about 10.46, so a run that kept
    // radius 10 would fail.
    through.set(ZkGePoint3d(10, -2, 0), mid, ZkGePoint3d(-2, 10, 0), error);
    ASSERT_EQ(error, ZkGe::kOk);
    EXPECT_NEAR(run.getArcRadius(), through.radius(), 1e-9);
    std::unique_ptr<ZkGeCurve3d> world = run.getPathCurve();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->isOn(mid, kTol));
    // The run's up direction is kept.
    ZkGeVector3d up = run.getPathNormal();
    // The path normal is given in the run's own coordinates and has to pass through the run's
    // frame before it can be compared with the drawing's Z axis.
    up.transformBy(run.coordSystem());
    EXPECT_TRUE(up.isEqualTo(ZkGeVector3d::kZAxis, kTol));
    // The frame: X the arc's tangent line at its start (against the arc), Y from the centre to
    // the start, as a rebuild on the arc places the run.
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    run.coordSystem().getCoordSystem(origin, x, y, z);
    ZkGeInterval range;
    world->getInterval(range);
    // The new arc turns counterclockwise, so at its start it heads about (0.16, 0.99). X is the
    // reverse, about (-0.16, -0.99), and Y is about (0.99, -0.16); X cross Y then gives +Z, which
    // would come out as -Z without the reversal.
    const ZkGeVector3d running = world->firstDeriv(range.lowerBound()).normal();
    EXPECT_TRUE(x.isEqualTo(-running, kTol));
    EXPECT_TRUE(y.isEqualTo((ZkGePoint3d(10, -2, 0) - through.center()).normal(), kTol));
    EXPECT_TRUE(z.isEqualTo(ZkGeVector3d::kZAxis, kTol));
}

TEST(TevbImpSegment, SettersAnswerAsTheirFlagsSay) {
    TestDrawing d;
    const ZkDbObjectId a = addDictRecord(d), b = addDictRecord(d);
    TevbImpSegment run;
    // Joining needs something to join.
    EXPECT_EQ(run.setConnected(true), Zkad::eInvalidInput);
    ASSERT_EQ(run.setStartConnection(a, 3), Zkad::eOk);
    // The stored id with another index changes nothing.
    ASSERT_EQ(run.setStartConnection(a, 8), Zkad::eOk);
    ZkDbObjectId id;
    uint32_t index = 0;
    run.getStartConnection(id, index);
    EXPECT_EQ(index, 3u);
    ASSERT_EQ(run.setConnected(true), Zkad::eOk);
    // Clearing the joined state drops the stored ids and also lowers the changed mark, so a later
    // update has nothing left to follow.
    ASSERT_EQ(run.setConnected(false), Zkad::eOk);
    run.getStartConnection(id, index);
    EXPECT_TRUE(id.isNull());
    EXPECT_FALSE(run.connectionsChanged());

    // Flags answer 3 for the stored value.
    EXPECT_EQ(run.setUsesStartAltFittingDef(false), Zkad::eInvalidInput);
    EXPECT_EQ(run.setUsesEndAltFittingDef(false), Zkad::eInvalidInput);
    EXPECT_EQ(run.setUsesOwnProfile(false), Zkad::eInvalidInput);

    // A fitting-definition id that does not open as one is refused with the open's status.
    EXPECT_EQ(run.setStartFittingDefId(b), Zkad::eWrongObjectType);
    EXPECT_TRUE(run.getStartFittingDefId().isNull());
    // A null id is accepted, since it clears the definition and there is nothing to open.
    // setStyleId differs and refuses a null id.
    EXPECT_EQ(run.setEndFittingDefId(ZkDbObjectId()), Zkad::eOk);

    // Clearing the alternative flag nulls its id; setting it again leaves the id null.
    TevbImpSegment withAlt;
    // Brings in an alternative id with its flag raised, so that lowering the flag is a real change
    // and not a repeat of the stored value.
    ASSERT_EQ(readDxfWith(run, withAlt, d.get(),
                          [&](ZkDbDxfFiler& f) {
                              f.writeObjectId(344, b);
                              f.writeUInt16(64, 1);
                          }),
              Zkad::eOk);
    ASSERT_EQ(withAlt.getStartAltFittingDefId(), b);
    ASSERT_EQ(withAlt.setUsesStartAltFittingDef(false), Zkad::eOk);
    EXPECT_TRUE(withAlt.getStartAltFittingDefId().isNull());
    ASSERT_EQ(withAlt.setUsesStartAltFittingDef(true), Zkad::eOk);
    EXPECT_TRUE(withAlt.getStartAltFittingDefId().isNull());
    EXPECT_TRUE(withAlt.connectionsChanged());

    // Clearing the own-profile flag deletes the own profile.
    auto own = std::make_unique<TevProfile>();
    ASSERT_EQ(own->makeCircle(1), Zkad::eOk);
    ASSERT_EQ(run.replaceOwnProfile(std::move(own)), Zkad::eOk);
    ASSERT_EQ(run.setUsesOwnProfile(true), Zkad::eOk);
    ASSERT_EQ(run.setUsesOwnProfile(false), Zkad::eOk);
    EXPECT_EQ(run.getOwnProfile(), nullptr);
}

TEST(TevbImpSegment, ThicknessChangesEmptyTheCaches) {
    TevbImpSegment run;
    // A new run is stale already. Without this update the last check would pass even if the
    // thickness setter did nothing.
    ASSERT_EQ(run.updateExtents(), Zkad::eOk);
    ASSERT_FALSE(run.extentsStale());
    TevCacheKey key;
    key.values = {TevCacheKeyValue::of(1LL)};
    // The cell is given its key before a value is stored in it. One filled cell is enough to tell
    // whether the caches were emptied.
    run.cell(5).reset(key);
    run.cell(5).store(new TevProfile);
    ASSERT_NE(run.cell(5).get(), nullptr);
    // Setting the thickness the run already has must leave the cache in place; the change to 1.0
    // after it is what empties the cell.
    ASSERT_EQ(run.setInsulationThickness(0.0), Zkad::eOk);
    EXPECT_NE(run.cell(5).get(), nullptr);
    ASSERT_EQ(run.setInsulationThickness(1.0), Zkad::eOk);
    EXPECT_EQ(run.cell(5).get(), nullptr);
    EXPECT_TRUE(run.extentsStale());
}

// ---------------------------------------------------------------------------------------------
// Lengths, connectors and extents

TEST(TevbImpSegment, WithoutFittingDefinitionsTheWholePathCounts) {
    TevbImpSegment run;
    // The run is moved away from the origin so that the two coordinate systems differ: the trimmed
    // curve must start at (0, 0, 0), where a curve in drawing coordinates would start at (1, 2,
    // 3).
    ASSERT_EQ(run.setLocation(ZkGePoint3d(1, 2, 3)), Zkad::eOk);
    EXPECT_DOUBLE_EQ(run.getNetLength(), run.getLength());
    EXPECT_DOUBLE_EQ(run.getStartFittingLength(true), 0.0);
    EXPECT_DOUBLE_EQ(run.getEndFittingEngagement(false), 0.0);
    std::unique_ptr<ZkGeCurve3d> trimmed = run.getTrimmedCurve(false);
    ASSERT_NE(trimmed, nullptr);
    ZkGePoint3d s, e;
    ASSERT_TRUE(trimmed->hasStartPoint(s));
    ASSERT_TRUE(trimmed->hasEndPoint(e));
    // In the run's own coordinates.
    expectNear(s, ZkGePoint3d(0, 0, 0));
    expectNear(e, ZkGePoint3d(10, 0, 0));
    std::unique_ptr<ZkDbCurve> entity = run.getBoundCurveEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(run.getBoundCurveCount(), 1);
    // Curves are counted from 0, so with one curve index 1 is just past the end and answers null.
    EXPECT_EQ(run.getBoundCurve(1), nullptr);
}

TEST(TevbImpSegment, FittingLengthFollowsTheConnectionType) {
    // With an extent of 8, types 2, 4 and 6 give the whole 8 and types 1, 7, 8 and 9 give 0. There
    // is nothing in between: the type decides whether the extent counts at all.
    struct Case {
        int32_t type;
        double want;
    } cases[] = {{1, 0.0}, {2, 8.0}, {4, 8.0}, {6, 8.0}, {7, 0.0}, {8, 0.0}, {9, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TevbImpSegment run;
        auto* component = new TevbConnectionComponentMember;
        component->setConnectorIndex(1);
        component->setKey(1);
        component->setConnectionType(c.type);
        // The component made with new is handed to the run here, and the test does not delete it.
        ASSERT_EQ(run.addConnectionComponent(component), Zkad::eOk);
        // Starts at a value that is no valid length, so that a 0.0 below must come from the call.
        double length = -1.0;
        ASSERT_EQ(run.fittingLengthAt(8.0, 1, length), Zkad::eOk);
        EXPECT_DOUBLE_EQ(length, c.want);
        // Connector 0 takes the whole extent whatever the type.
        ASSERT_EQ(run.fittingLengthAt(8.0, 0, length), Zkad::eOk);
        EXPECT_DOUBLE_EQ(length, 8.0);
        // A connector without a component answers the failed question.
        EXPECT_EQ(run.fittingLengthAt(8.0, 2, length), Zkad::eKeyNotFound);
    }
}

// The frame of a connector needs its profile: a run without a style answers the profile's
// failure and leaves the frame alone; with a style it gets the frame.
TEST(TevbImpSegment, ConnectorsSitAtTheEndsAndLookOutOfTheRun) {
    TestDrawing d;
    ZkDbObjectId profileId;
    const ZkDbObjectId styleId = addRunStyle(d, profileId);
    TevbImpSegment run;
    ASSERT_EQ(run.setLocation(ZkGePoint3d(5, 5, 0)), Zkad::eOk);
    // A quarter turn takes +X to +Y, so the 10 long path runs from (5, 5, 0) to (5, 15, 0).
    // Looking out of the run is then -Y at connector 1 and +Y at connector 2.
    ASSERT_EQ(run.setRotation(M_PI / 2), Zkad::eOk); // the path runs along +Y
    struct Case {
        int32_t index;
        ZkGePoint3d point;
        ZkGeVector3d out;
    } cases[] = {{1, {5, 5, 0}, {0, -1, 0}}, {2, {5, 15, 0}, {0, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ZkDbObjectId profile;
        ZkGeVector3d dir, x;
        ASSERT_EQ(run.getConnectorProfile(c.index, profile, dir, x), Zkad::eInvalidInput);
        // A recognisable matrix, not the identity, so that a failing call that resets its output
        // would be noticed.
        const ZkGeMatrix3d untouched = ZkGeMatrix3d::translation(ZkGeVector3d(1, 2, 3));
        ZkGeMatrix3d unstyled = untouched;
        EXPECT_EQ(run.getConnectorMatrix(c.index, unstyled), Zkad::eInvalidInput);
        EXPECT_TRUE(unstyled.isEqualTo(untouched));
    }
    ASSERT_EQ(run.setStyleId(styleId), Zkad::eOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ZkGePoint3d p;
        ASSERT_EQ(run.getConnectorPoint(c.index, p), Zkad::eOk);
        expectNear(p, c.point);
        ZkGeMatrix3d frame;
        ASSERT_EQ(run.getConnectorMatrix(c.index, frame), Zkad::eOk);
        expectNear(frame.getCsOrigin(), c.point);
        EXPECT_TRUE(frame.getCsXAxis().isEqualTo(c.out, kTol));
        // A right-handed frame with its second axis across the path.
        EXPECT_TRUE(frame.getCsYAxis().isPerpendicularTo(c.out, kTol));
        // A determinant of 1 means right-handed and unscaled; a mirrored frame would give -1.
        EXPECT_NEAR(frame.det(), 1.0, 1e-9);
    }
    // 0 and 3 are the values just outside the valid 1 and 2. The style is set by now, so these
    // refusals come from the index and not from a missing profile.
    for (int32_t bad : {0, 3}) {
        ZkGePoint3d p;
        ZkDbObjectId profile;
        ZkGeVector3d dir, x;
        ZkGeMatrix3d frame;
        EXPECT_EQ(run.getConnectorPoint(bad, p), Zkad::eInvalidInput);
        EXPECT_EQ(run.getConnectorProfile(bad, profile, dir, x), Zkad::eInvalidInput);
        EXPECT_EQ(run.getConnectorMatrix(bad, frame), Zkad::eInvalidInput);
    }
    std::vector<ZkGePoint3d> ends;
    ASSERT_EQ(run.getEndPoints(ends), Zkad::eOk);
    ASSERT_EQ(ends.size(), 2u);
    expectNear(ends[1], ZkGePoint3d(5, 15, 0));
}

// An arc run's connectors look out of the run as a line's do: along the arc's tangent line at
// the start (a tangent line of an arc runs against it), the tangent line turned round at the
// end.
TEST(TevbImpSegment, AnArcsConnectorsLookOutOfTheRun) {
    TevbImpSegment run;
    // A quarter circle of radius 10 about the origin, from (10, 0) to (0, 10).
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 10.0, 0.0, M_PI / 2);
    ASSERT_EQ(run.getCurveSweep()->setPathFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
    struct Case {
        int32_t index;
        // The arc runs counterclockwise. At (10, 0) it heads along +Y, so out of the run is -Y; at
        // (0, 10) it heads along -X, and that is already the way out.
        ZkGeVector3d direction;
    } cases[] = {{1, {0, -1, 0}}, {2, {-1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ZkDbObjectId profile;
        ZkGeVector3d direction, x;
        // The status is left unchecked because this run has no style and so no profile to report.
        // The direction is filled in all the same, and it is what this test is about.
        run.getConnectorProfile(c.index, profile, direction, x);
        EXPECT_TRUE(direction.isEqualTo(c.direction, kTol))
            << direction.x << ", " << direction.y << ", " << direction.z;
    }
}

TEST(TevbImpSegment, ExtentsHaveSizeOneOnAFlatAxisAndGrowByTheInsulation) {
    TevbImpSegment run; // a path without a profile is flat across
    ZkGeBoundBlock3d block;
    ASSERT_EQ(run.getExtents(block), Zkad::eOk);
    EXPECT_NEAR(block.getDirection1().x, 10.0, 1e-4);
    // An axis without any size would make a block with no volume, so the two flat directions must
    // still have a length above zero.
    EXPECT_GT(block.getDirection2().y, 0.0);
    EXPECT_GT(block.getDirection3().z, 0.0);

    auto square = std::make_unique<TevProfile>();
    ASSERT_EQ(square->makeRectangle(2, 2), Zkad::eOk);
    ASSERT_EQ(run.setStartProfile(std::move(square)), Zkad::eOk);
    // Insulation of 0.5 lies on both sides of the section. Width and height each grow by 1.0 and
    // the smallest y drops by 0.5, while the length along the path stays as it was.
    ASSERT_EQ(run.setInsulationThickness(0.5), Zkad::eOk);
    ZkGeBoundBlock3d inner, outer;
    ASSERT_EQ(run.getTransformedExtents(inner), Zkad::eOk);
    ASSERT_EQ(run.getOuterExtents(outer), Zkad::eOk);
    EXPECT_NEAR(outer.getDirection1().length(), inner.getDirection1().length(), 1e-9);
    EXPECT_NEAR(outer.getDirection2().length(), inner.getDirection2().length() + 1.0, 1e-9);
    EXPECT_NEAR(outer.getDirection3().length(), inner.getDirection3().length() + 1.0, 1e-9);
    EXPECT_NEAR(outer.getMinPoint().y, inner.getMinPoint().y - 0.5, 1e-9);

    // Stored extents serve until something makes them stale.
    ASSERT_EQ(run.updateExtents(), Zkad::eOk);
    EXPECT_FALSE(run.extentsStale());
    // Changing the length marks the stored block stale, and getExtents then answers with the new
    // 20 and not the 10 that was stored.
    ASSERT_EQ(run.setLineLength(20.0), Zkad::eOk);
    EXPECT_TRUE(run.extentsStale());
    ASSERT_EQ(run.getExtents(block), Zkad::eOk);
    EXPECT_NEAR(block.getMaxPoint().x - block.getMinPoint().x, 20.0, 1e-4);
}

// ---------------------------------------------------------------------------------------------
// The run and its style

TEST(TevbImpSegment, StyleGivesProfileRotationAndConnectorProfiles) {
    TestDrawing d;
    ZkDbObjectId profileId;
    const ZkDbObjectId styleId = addRunStyle(d, profileId, 0.5);

    TevbImpSegment run;
    ASSERT_EQ(run.setStyleId(styleId), Zkad::eOk);
    EXPECT_EQ(run.getStyleId(), styleId);
    EXPECT_DOUBLE_EQ(run.getStartRotation(), 0.5);
    ASSERT_NE(run.getStartProfile(), nullptr);
    // A width of 12 can come only from the style's tray profile: the default of a plain run in an
    // imperial drawing is round and 6 wide.
    EXPECT_NEAR(run.getStartProfile()->width(), 12.0, 1e-6);
    for (int32_t index : {1, 2}) {
        ZkDbObjectId got;
        ZkGeVector3d dir;
        EXPECT_EQ(run.getConnectorProfile(index, got, dir), Zkad::eOk);
        EXPECT_EQ(got, profileId);
    }
    // The run is not allowed to lose its style this way; a null id is refused with its own status.
    EXPECT_EQ(run.setStyleId(ZkDbObjectId()), Zkad::eNullObjectId);
}

// ---------------------------------------------------------------------------------------------
// Unit conversion

// The thicknesses and the run's own profile are sizes: a conversion that carries a scale
// scales them (a factor of 1 along X included: the profile still takes the Y factor), one that
// carries none leaves them as they were, whatever its factor.
TEST(TevbImpSegment, ConversionScalesThicknessesAndOwnProfileOnlyWhenItCarriesAScale) {
    // With a factor of 2 the insulation goes from 1 to 2, the lining from 0.5 to 1 and the 4 by 2
    // profile to 8 by 4. A factor of -2 gives the same sizes, as a mirror must not make them
    // negative. With (1, 3, 1) the thicknesses follow X and stay, while the height takes Y and
    // goes from 2 to 6.
    struct Case {
        const char* what;
        ZkGeScale3d scale;
        bool hasScale;
        double insulation, lining, width, height;
    } cases[] = {
        {"a scale of 2", {2, 2, 2}, true, 2.0, 1.0, 8.0, 4.0},
        {"a mirrored scale of 2", {-2, 2, 2}, true, 2.0, 1.0, 8.0, 4.0},
        {"no scale, factor 2", {2, 2, 2}, false, 1.0, 0.5, 4.0, 2.0},
        {"a scale of 1 along X, 3 along Y", {1, 3, 1}, true, 1.0, 0.5, 4.0, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TevbImpSegment run;
        ASSERT_EQ(run.setInsulationThickness(1.0), Zkad::eOk);
        ASSERT_EQ(run.setLiningThickness(0.5), Zkad::eOk);
        auto own = std::make_unique<TevProfile>();
        ASSERT_EQ(own->makeRectangle(4.0, 2.0), Zkad::eOk);
        // The flag for using the own profile is left down on purpose in this setup, and the
        // profile is expected to be scaled nonetheless.
        ASSERT_EQ(run.replaceOwnProfile(std::move(own)), Zkad::eOk);
        TevScaleData data;
        data.scale = c.scale;
        // The factor is filled in even when hasScale is false. That case would give doubled sizes
        // if the conversion looked at the factor without asking the flag.
        data.hasScale = c.hasScale;
        ASSERT_EQ(run.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(run.getInsulationThickness(), c.insulation);
        EXPECT_DOUBLE_EQ(run.getLiningThickness(), c.lining);
        ASSERT_NE(run.getOwnProfile(), nullptr);
        EXPECT_NEAR(run.getOwnProfile()->width(), c.width, 1e-9);
        EXPECT_NEAR(run.getOwnProfile()->height(), c.height, 1e-9);
    }
}

} // namespace run_segment_test
