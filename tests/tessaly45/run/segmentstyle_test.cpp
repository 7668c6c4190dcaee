/*
 * Checks the run segment style record: what it writes and reads through drawing and DXF filers,
 * its single profile reference, its part data, its drawing defaults, and the repair of a bad
 * reference. A shared helper fills a style with a profile and a few values, and another turns a
 * style into bytes, so two styles count as equal when their written bytes match. Each test builds
 * its own drawing or style, so none depends on another having run.
 */
#include "tessaly45/run/segmentstyle.h"

#include "support/drawing.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/run/runsupport.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/framework.h"
#include "tevbase/impobj.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <memory>

namespace run_segmentstyle_test {

namespace {

// The static is built on the first call and the same address is returned from then on, so class
// comparisons by pointer hold.
ZkRxClass* cableTrayStyleClass() {
    static ZkRxClass cls("TevbImpCableTrayStyle", TevbImpSegmentStyle::desc(), 0, 0, 0, nullptr, "",
                         "");
    return &cls;
}
// Differs from its base only in the class it reports, which is enough for the defaults test to get
// the tray's rectangular profile.
class CableTrayStyle : public TevbImpSegmentStyle {
public:
    ZkRxClass* isA() const override { return cableTrayStyleClass(); }
};

// Uses EXPECT because an ASSERT cannot return from a function with a result; after a failed write
// the caller still gets whatever bytes were written.
std::vector<uint8_t> bytesOf(const TevbImpSegmentStyle& style, ZkDbDatabase* db) {
    ZkDbDwgFiler filer(ZkDb::kFileFiler, db);
    EXPECT_EQ(style.dwgOutFields(&filer), Zkad::eOk);
    return filer.bytes();
}

// A failed ASSERT here leaves only this helper, so the calling test carries on with a partly
// filled style.
void filled(TestDrawing& d, TevbImpSegmentStyle& style) {
    ZkDbObjectId profileId;
    ASSERT_EQ(tevbRunDefaultProfileDef(d.get(), false, profileId), Zkad::eOk);
    ASSERT_EQ(style.setProfileId(profileId), Zkad::eOk);
    ASSERT_EQ(style.setRotation(0.25), Zkad::eOk);
    // 0xBEEF is 48879, above the signed 16-bit limit of 32767, so a sign-extended read would not
    // compare equal after the round trip.
    ASSERT_EQ(style.setStyleCode(0xBEEF), Zkad::eOk);
    ASSERT_EQ(style.setFlag(true), Zkad::eOk);
}

} // namespace

TEST(TevbImpSegmentStyle, RoundTripsThroughDwgAndDxf) {
    TestDrawing d;
    TevbImpSegmentStyle style;
    filled(d, style);
    const std::vector<uint8_t> expected = bytesOf(style, d.get());

    ZkDbDwgFiler dwg(ZkDb::kFileFiler, d.get());
    ASSERT_EQ(style.dwgOutFields(&dwg), Zkad::eOk);
    dwg.rewind();
    TevbImpSegmentStyle back;
    ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
    // The reader must consume exactly what the writer produced; a skipped field would leave bytes
    // behind.
    EXPECT_TRUE(dwg.atEnd());
    EXPECT_EQ(bytesOf(back, d.get()), expected);
    EXPECT_EQ(back.getStyleCode(), 0xBEEF);

    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(style.dxfOutFields(&dxf), Zkad::eOk);
    dxf.writeInt16(62, 1); // the next object's: ends the style's data
    dxf.rewind();
    TevbImpSegmentStyle fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(bytesOf(fromDxf, d.get()), expected);
    // Group 62 must still be readable, which shows that the style stopped at the foreign item
    // without swallowing it.
    ZkDbDxfItem next;
    ASSERT_EQ(dxf.readItem(&next), Zkad::eOk);
    EXPECT_EQ(next.groupCode, 62);

    // Newer data is refused.
    ZkDbDwgFiler newer(ZkDb::kFileFiler, d.get());
    // The base record's fields go first so that the reader gets past them and meets 46 where the
    // style's own data begins.
    TevbImpDictRecord record;
    ASSERT_EQ(record.dwgOutFields(&newer), Zkad::eOk);
    newer.writeInt16(46);
    newer.rewind();
    EXPECT_EQ(TevbImpSegmentStyle().dwgInFields(&newer), Zkad::eMakeMeProxy);

    // With a file filer the style refuses to write and leaves no items, so the read that follows
    // meets an empty filer; its error is both returned and kept as the filer's status.
    ZkDbDxfFiler file(ZkDb::kFileFiler, d.get());
    EXPECT_EQ(style.dxfOutFields(&file), Zkad::eNotImplementedYet);
    EXPECT_TRUE(file.items().empty());
    EXPECT_EQ(fromDxf.dxfInFields(&file), Zkad::eWrongSubclassMarker);
    EXPECT_EQ(file.filerStatus(), Zkad::eWrongSubclassMarker);
}

TEST(TevbImpSegmentStyle, OneProfileAnswersBothEnds) {
    TestDrawing d;
    TevbImpSegmentStyle style;
    filled(d, style);
    ZkDbObjectId stored, got;
    ASSERT_EQ(style.getProfileId(stored), Zkad::eOk);
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(style.getEndProfileId(got), Zkad::eOk);
    EXPECT_EQ(got, stored);
    // The per-connector queries keep the record's answer.
    EXPECT_EQ(style.getStartProfileId(1, got), Zkad::eInvalidInput);
    EXPECT_EQ(style.getEndProfileId(2, got), Zkad::eInvalidInput);
}

TEST(TevbImpSegmentStyle, PartDataIsNeverLeftNull) {
    TevbImpSegmentStyle style;
    TevbPartCatalogData* held = style.getPartCatalogData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(style.setPartCatalogData(nullptr), Zkad::eNullObjectPointer);
    // The rejected null must leave the earlier object in place, not merely some non-null one.
    EXPECT_EQ(style.getPartCatalogData(), held);
    auto* replacement = new TevbPartCatalogData;
    ASSERT_EQ(style.setPartCatalogData(replacement), Zkad::eOk);
    // The same pointer comes back, so the style holds this object itself and not a copy; the test
    // does not delete it.
    EXPECT_EQ(style.getPartCatalogData(), replacement);
    TevbImpSegmentStyle copy;
    ASSERT_EQ(copy.copyFrom(&style), Zkad::eOk);
    EXPECT_NE(copy.getPartCatalogData(), nullptr);
    // The temporary record lives until the full expression ends, so the pointer stays valid during
    // the call. A plain record is not a style and is refused as a source.
    EXPECT_EQ(copy.copyFrom(&*std::make_unique<TevbImpDictRecord>()), Zkad::eInvalidInput);
}

TEST(TevbImpSegmentStyle, DefaultsTakeTheDrawingsProfileDefinition) {
    struct Case {
        bool metric, tray;
        const char* name;
        double width, height;
    } cases[] = {
        {false, false, kTevbDefaultRoundProfile, 6, 6},
        {true, true, kTevbDefaultRectangularProfile, 300, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        // The unit has to be set before the defaults are taken, and the block ends the write
        // access to the setup first. The tray case then expects 300 by 150, the other 6 by 6.
        if (c.metric) {
            ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(d.get(), true),
                                                       ZkDb::kForWrite);
            ASSERT_EQ(setup->setUnitCode(kTevUnitMillimeters), Zkad::eOk);
        }
        std::unique_ptr<TevbImpSegmentStyle> style(c.tray ? new CableTrayStyle
                                                          : new TevbImpSegmentStyle);
        ASSERT_EQ(style->setDatabaseDefaults(d.get()), Zkad::eOk);
        ZkDbObjectId id, named;
        ASSERT_EQ(style->getProfileId(id), Zkad::eOk);
        ASSERT_EQ(TevbDictProfileDef(d.get()).getAt(c.name, named), Zkad::eOk);
        EXPECT_EQ(id, named);
        ZkDbObjectPointer<TevbDbProfileDef> def(id, ZkDb::kForRead);
        ASSERT_TRUE(def);
        ASSERT_NE(def->getProfile(), nullptr);
        EXPECT_NEAR(def->getProfile()->width(), c.width, 1e-6);
        EXPECT_NEAR(def->getProfile()->height(), c.height, 1e-6);
    }
}

TEST(TevbImpSegmentStyle, BrokenProfileReferenceIsFoundAndFixed) {
    TestDrawing d;
    auto* record = new TevbDbDictRecord(1);
    auto* style = new TevbImpSegmentStyle;
    // Another record: no profile definition.
    const ZkDbObjectId notAProfile = d.add(new TevbDbDictRecord);
    // The setter accepts an id of the wrong kind, so the mistake only shows up in validation.
    ASSERT_EQ(style->setProfileId(notAProfile), Zkad::eOk);
    tevAttachImp(record, style);
    const ZkDbObjectId id = d.add(record);
    ZkDbObjectPointer<TevbDbDictRecord> open(id, ZkDb::kForWrite);
    auto* imp = TevbImpSegmentStyle::cast(open->impForWrite());
    ASSERT_NE(imp, nullptr);
    // Validation reports the bad id but leaves it there, so the audit below still has one fix to
    // make: it clears the id to null, which then validates.
    EXPECT_EQ(imp->validate(true), Zkad::eReferenceInvalid);
    TevAuditInfo info(true);
    ASSERT_EQ(imp->audit(&info), Zkad::eOk);
    EXPECT_EQ(info.numFixes(), 1);
    ZkDbObjectId after;
    imp->getProfileId(after);
    EXPECT_TRUE(after.isNull());
    EXPECT_EQ(imp->validate(true), Zkad::eOk);
    TevReferenceCollector refs;
    // The audit cleared the id, so it is put back; the collector must list it once even though it
    // is no profile definition.
    ASSERT_EQ(imp->setProfileId(notAProfile), Zkad::eOk);
    imp->collectReferences(refs);
    EXPECT_EQ(std::count(refs.begin(), refs.end(), notAProfile), 1);
}

} // namespace run_segmentstyle_test
