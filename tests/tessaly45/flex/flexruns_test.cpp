/*
 * Tests flexible duct and pipe runs and their styles: default patterns, filing through the DWG and
 * DXF filers, the setters, unit scaling, audit, listing and style samples. Each test sets up a
 * TestDrawing before it makes runs or styles, and the default styles and systems it compares with
 * come from that drawing's dictionaries. Filing tests write a stream, rewind it and read it into a
 * fresh object, so the values checked come from the stream alone. The streams of older versions
 * are put together item by item, in the order the readers take them.
 */
#include "tessaly45/flex/flexruns.h"

#include "support/drawing.h"
#include "support/samplelayer.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/flex/customfittings.h"
#include "tevbase/collection.h"
#include "tevbase/impobj.h"
#include "tevbase/layerkey.h"
#include "tevbase/objectcheck.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flex_flexruns_test {

namespace {

// The qualified call binds to TevDict's own getDefaultId, whatever a class derived from it
// declares under that name.
template <class Dict> ZkDbObjectId defaultOf(ZkDbDatabase* db) {
    Dict dict(db);
    return dict.TevDict::getDefaultId();
}

// Writes the chain's level and a flexible duct's version word into f, then pattern items.
struct HandMadeRun {
    // Left open for the test, which appends its items after the version word and must rewind
    // before reading. The constructor does not rewind.
    ZkDbDwgFiler f;
    explicit HandMadeRun(ZkDbDatabase* db, int16_t version) : f(ZkDb::kFileFiler, db) {
        // A default chain supplies the level that a run's reader takes before its own version
        // word; without it the version would be read from the wrong place.
        TevbImpMultiSegment chain;
        EXPECT_EQ(chain.dwgOutFields(&f), Zkad::eOk);
        f.writeInt16(version);
    }
};

// A flexible duct of one line with both ends open, so that it has connectors (and so
// connection components to hold its system).
TevbDbDuctFlex* ductWithOneSegment() {
    // The caller owns the result: it either deletes the duct or appends it to a drawing.
    auto* duct = new TevbDbDuctFlex;
    std::unique_ptr<ZkGeCurve3d> line =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    EXPECT_EQ(duct->setSegmentCurve(line, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    EXPECT_EQ(duct->updateJointCuts(), Zkad::eOk);
    return duct;
}

} // namespace

TEST(FlexRuns, ANewRunTakesTheDefaultPatternsAndIsNoSolidUnion) {
    TestDrawing d;
    TevbDbDuctFlex duct;
    TevbDbPipeFlex pipe;
    // Both casts lead to the shared base, since a braced list needs one element type for the loop
    // to deduce.
    for (const TevbImpFlexRun* imp : {static_cast<const TevbImpFlexRun*>(duct.getImpForRead()),
                                      static_cast<const TevbImpFlexRun*>(pipe.getImpForRead())}) {
        EXPECT_EQ(imp->getSingleLinePattern(), 5);
        EXPECT_EQ(imp->getDoubleLinePattern(), 4);
        EXPECT_EQ(imp->getSingleLineSpacing(), 0.0);
        EXPECT_EQ(imp->getDoubleLineSpacing(), 0.0);
        EXPECT_FALSE(imp->isSolidUnion());
    }
    EXPECT_EQ(duct.defaultLayerKey(), "DUCTFLEX");
    EXPECT_EQ(pipe.defaultLayerKey(), "PIPEFLEX");
}

TEST(FlexRuns, PatternsRoundTripThroughBothFilersAndNegativeCodesSurvive) {
    TestDrawing d;
    // The codes cover both sides of the filed 16-bit value: 6 is the largest that reads back as
    // itself, while -1 is filed as 65535 and comes back as 65535 - 65536 = -1.
    for (int32_t code : {-1, 0, 6}) {
        SCOPED_TRACE(code);
        TevbDbDuctFlex duct;
        ASSERT_EQ(duct.setDoubleLinePattern(code), Zkad::eOk);
        // One value is set from each pattern and spacing pair, so a reader that swapped the pairs
        // would fail here.
        ASSERT_EQ(duct.setSingleLineSpacing(2.5), Zkad::eOk);
        const TevbImpDuctFlex& imp = *duct.getImpForRead();
        ZkDbDwgFiler dwg(ZkDb::kFileFiler, d.get());
        ASSERT_EQ(imp.dwgOutFields(&dwg), Zkad::eOk);
        dwg.rewind();
        TevbImpDuctFlex back;
        ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
        // Reading must use up exactly what was written; an item left over would put whatever
        // follows in a real stream out of step.
        EXPECT_TRUE(dwg.atEnd());
        EXPECT_EQ(back.getDoubleLinePattern(), code);
        EXPECT_EQ(back.getSingleLineSpacing(), 2.5);
        ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
        ASSERT_EQ(imp.dxfOutFields(&dxf), Zkad::eOk);
        dxf.rewind();
        TevbImpDuctFlex fromDxf;
        ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
        EXPECT_EQ(fromDxf.getDoubleLinePattern(), code);
        EXPECT_EQ(fromDxf.getSingleLineSpacing(), 2.5);
    }
}

// Older and odd streams: a version-30 run keeps the defaults; a filed code of 7 or more reads
// as a negative code; a negative spacing, which no setter stores, reads as 0.
TEST(FlexRuns, HandMadeStreamsReadAsGated) {
    TestDrawing d;
    {
        HandMadeRun s(d.get(), 30);
        // Nothing follows the version word, so this read succeeds only if a version-30 run looks
        // for no pattern items.
        s.f.rewind();
        TevbImpDuctFlex run;
        ASSERT_EQ(run.dwgInFields(&s.f), Zkad::eOk);
        EXPECT_TRUE(s.f.atEnd());
        EXPECT_EQ(run.getSingleLinePattern(), 5);
        EXPECT_EQ(run.getDoubleLinePattern(), 4);
    }
    HandMadeRun s(d.get(), 45);
    // The order is single-line pattern and spacing, then double-line pattern and spacing.
    s.f.writeUInt16(7);
    s.f.writeDouble(-3.0);
    s.f.writeUInt16(65535);
    s.f.writeDouble(1.25);
    s.f.rewind();
    TevbImpPipeFlex run;
    ASSERT_EQ(run.dwgInFields(&s.f), Zkad::eOk);
    // A code of 7 wraps to 7 - 65536 = -65529, and 65535 below wraps to -1.
    EXPECT_EQ(run.getSingleLinePattern(), 7 - 65536);
    EXPECT_EQ(run.getSingleLineSpacing(), 0.0);
    EXPECT_EQ(run.getDoubleLinePattern(), -1);
    EXPECT_EQ(run.getDoubleLineSpacing(), 1.25);
}

TEST(FlexRuns, SpacingsAreNeverNegativeAndUnitsScaleOnlyThem) {
    TestDrawing d;
    TevbDbDuctFlex duct;
    // A negative spacing is not an error: the setter returns eOk and stores 0.
    ASSERT_EQ(duct.setSingleLineSpacing(-2.5), Zkad::eOk);
    EXPECT_EQ(duct.getSingleLineSpacing(), 0.0);
    ASSERT_EQ(duct.setDoubleLineSpacing(2.0), Zkad::eOk);
    // The spacing becomes 2.0 * 25.4 = 50.8, while the pattern codes are not lengths and must stay
    // as they are.
    ASSERT_EQ(duct.getImpForWrite()->convertUnits(TevScaleData(25.4)), Zkad::eOk);
    EXPECT_DOUBLE_EQ(duct.getDoubleLineSpacing(), 50.8);
    EXPECT_EQ(duct.getDoubleLinePattern(), 4);
    EXPECT_EQ(duct.getSingleLinePattern(), 5);
}

TEST(FlexRuns, ARunTakesTheDrawingsDefaultStyleAndSystem) {
    TestDrawing d;
    // The segment has to exist before the defaults are set, because the system is held by the
    // connection components. A run given its defaults first ends up with no system.
    auto* duct = ductWithOneSegment();
    duct->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(duct, d.get());
    EXPECT_EQ(duct->getStyleId(), defaultOf<TevbDictDuctFlexStyle>(d.get()));
    EXPECT_EQ(duct->getSystemId(), defaultOf<TevbDictDuctSystemDef>(d.get()));
    // Rules out a pass in which the run's style and the dictionary's default are both null.
    EXPECT_FALSE(duct->getStyleId().isNull());
    // The duct was never appended to the drawing, so the test still owns it.
    delete duct;
}

TEST(FlexRuns, AuditRepointsAForeignStyle) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    auto* duct = ductWithOneSegment();
    duct->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(duct, db);
    const ZkDbObjectId id = d.appendToModelSpace(duct);
    {
        ZkDbObjectPointer<TevbDbDuctFlex> open(id, ZkDb::kForWrite);
        // Naming the base class runs its setStyleId directly, past any override, which leaves a
        // pipe style on a duct for the audit to find. The enclosing block closes the duct before
        // it is opened for write again.
        ASSERT_EQ(open->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(
                      defaultOf<TevbDictPipeFlexStyle>(db)),
                  Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbDuctFlex> open(id, ZkDb::kForWrite);
    // With true the audit repairs as well as reports, so one foreign style counts as one error and
    // one fix.
    TevAuditInfo info(true);
    ASSERT_EQ(open->getImpForWrite()->audit(&info), Zkad::eOk);
    EXPECT_EQ(info.numErrors(), 1);
    EXPECT_EQ(info.numFixes(), 1);
    EXPECT_EQ(open->getStyleId(), defaultOf<TevbDictDuctFlexStyle>(db));
}

TEST(FlexRuns, AZeroSpacingListsAsTheAnnotationScale) {
    TestDrawing d;
    auto* duct = new TevbDbDuctFlex;
    // Only the single-line spacing is set. The double-line one stays 0, so one listing shows both
    // a spacing of its own and the annotation scale.
    ASSERT_EQ(duct->setSingleLineSpacing(3.0), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(duct);
    ZkDbObjectPointer<TevbDbDuctFlex> open(id, ZkDb::kForRead);
    TevListWriter out;
    open->getImpForRead()->list(out);
    const std::string scale = std::to_string(d.get()->annotationScale());
    std::string text;
    for (const std::string& line : out.lines())
        text += line + "\n";
    EXPECT_NE(text.find(scale), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(3.0)), std::string::npos) << text;
}

// Both spacing lines of a run with zero spacings show the annotation scale of the run's drawing
// (of the working drawing for a run in none), never the drawing's display scale.
TEST(FlexRuns, ZeroSpacingsListTheAnnotationScaleNotTheDisplayScale) {
    TestDrawing d;
    // The two scales differ, 48 against 8, so a listing that took the wrong one would show.
    ASSERT_EQ(d.db().setAnnotationScale(48.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(d.get(), 8.0), Zkad::eOk);
    auto spacingsListed = [](const TevbDbDuctFlex& run) {
        TevListWriter out;
        run.getImpForRead()->list(out);
        // Only lines that start with the spacing label count, and the text after it is kept. A run
        // gives two, single-line and double-line.
        const std::string head = tevbText(kTevbPatternSpacingLabel) + ": ";
        std::vector<std::string> spacings;
        for (const std::string& line : out.lines())
            if (line.compare(0, head.size(), head) == 0)
                spacings.push_back(line.substr(head.size()));
        return spacings;
    };
    const std::vector<std::string> expected{"48.000000", "48.000000"};
    TevbDbDuctFlex free;
    EXPECT_EQ(spacingsListed(free), expected);
    ZkDbObjectPointer<TevbDbDuctFlex> placed(d.appendToModelSpace(new TevbDbDuctFlex),
                                             ZkDb::kForRead);
    ASSERT_TRUE(placed);
    EXPECT_EQ(spacingsListed(*placed.object()), expected);
}

TEST(FlexRunStyles, PartDataIsKeptAndNullIsRefused) {
    TestDrawing d;
    TevbDbDuctFlexStyle style;
    TevbImpDuctFlexStyle* imp = style.getImpForWrite();
    // The pointer is compared again after the refused call, which shows that the same part data
    // object stays in place and is not replaced by a new one.
    TevbPartCatalogData* held = imp->getPartCatalogData();
    ASSERT_TRUE(held);
    EXPECT_EQ(imp->setPartCatalogData(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(imp->getPartCatalogData(), held);
    EXPECT_EQ(imp->setClassification(0), static_cast<Zkad::ErrorStatus>(335));
}

// A version-30 style carries four pattern values after its part data; they are dropped.
TEST(FlexRunStyles, AVersion30StyleDropsItsPatternValues) {
    TestDrawing d;
    struct Case {
        int16_t version;
        bool extraItems;
    } cases[] = {{30, true}, {31, false}, {45, false}};
    // 30 and 31 lie on either side of the change: only the version-30 stream has the four extra
    // items.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TevbImpMultiSegmentStyle base;
        // A marker in the base level: reading 2.0 back at index 1 shows that this level was read
        // in step.
        ASSERT_EQ(base.setDimensionAt(2.0, 1), Zkad::eOk);
        ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
        ASSERT_EQ(base.dwgOutFields(&f), Zkad::eOk);
        f.writeInt16(c.version);
        TevbPartCatalogData data;
        ASSERT_EQ(tevDwgOutEmbedded(&f, data), Zkad::eOk);
        if (c.extraItems) {
            f.writeUInt16(5);
            f.writeDouble(1.0);
            f.writeUInt16(4);
            f.writeDouble(2.0);
        }
        f.rewind();
        TevbImpPipeFlexStyle style;
        ASSERT_EQ(style.dwgInFields(&f), Zkad::eOk);
        // For version 30 this holds only if the four values were read past, not just ignored.
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(style.getDimensionAt(1), 2.0);
    }
}

// A style's sample shows itself in the style's drawing: with another drawing working, the sample
// takes the layer the style's drawing gives its type word, and the working drawing gains
// nothing (no layer, no layer-key styles).
TEST(FlexRunStyles, ASampleTakesItsLayerFromTheStylesDrawing) {
    TestDrawing working;
    TestDrawing other(false);
    using Create = Zkad::ErrorStatus (*)(ZkDbDatabase*, ZkDbObjectId&, const std::string&,
                                         const std::vector<const TevbPartStyleData*>&);
    using Sample = TevDbEntity* (*)(const ZkDbObject*);
    struct Case {
        const char* word;
        Create create;
        Sample sample;
    } cases[] = {
        {"DUCTFLEX", &tevbCreateDuctFlexStyle,
         [](const ZkDbObject* s) -> TevDbEntity* {
             return TevbDbDuctFlexStyle::cast(s)->createSampleEntity();
         }},
        {"PIPEFLEX", &tevbCreatePipeFlexStyle,
         [](const ZkDbObject* s) -> TevDbEntity* {
             return TevbDbPipeFlexStyle::cast(s)->createSampleEntity();
         }},
        {"DUCTCUSTOMFITTING", &tevbCreateDuctCustomFittingStyle,
         [](const ZkDbObject* s) -> TevDbEntity* {
             return TevbDbDuctCustomFittingStyle::cast(s)->createSampleEntity();
         }},
        {"PIPECUSTOMFITTING", &tevbCreatePipeCustomFittingStyle,
         [](const ZkDbObject* s) -> TevDbEntity* {
             return TevbDbPipeCustomFittingStyle::cast(s)->createSampleEntity();
         }},
    };
    for (const Case& c : cases) {
        ZkDbObjectId styleId;
        ASSERT_EQ(c.create(other.get(), styleId, std::string("Sample ") + c.word, {}), Zkad::eOk);
        // The helper gets a callback and not a finished sample, so the sample is made when the
        // helper calls for it. The style is open for read only during that call, and a style that
        // fails to open gives null.
        expectSampleOnItsStylesLayer(working, other, c.word, [&]() -> ZkDbEntity* {
            ZkDbObjectPointer<ZkDbObject> style(styleId, ZkDb::kForRead);
            return style ? c.sample(style.object()) : nullptr;
        });
    }
}

// A style's sample run: in no drawing, the style's own, one line of 30 along X with a round
// profile of 10. Its database defaults come before its segment, so it holds no system.
TEST(FlexRunStyles, TheSampleRunIsOneRoundLineOfTheStyle) {
    TestDrawing d;
    const ZkDbObjectId styleId = defaultOf<TevbDictDuctFlexStyle>(d.get());
    // The drawing does have a default system, so the null system found below comes from the order
    // in which the sample is built.
    ASSERT_FALSE(defaultOf<TevbDictDuctSystemDef>(d.get()).isNull());
    ZkDbObjectPointer<TevbDbDuctFlexStyle> style(styleId, ZkDb::kForRead);
    ASSERT_TRUE(style);
    // The sample is in no drawing, so the test owns it and must free it.
    std::unique_ptr<TevbDbDuctFlex> run(style->createSampleEntity());
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->objectId().isNull());
    EXPECT_EQ(run->getStyleId(), styleId);
    EXPECT_TRUE(run->getSystemId().isNull());
    const TevbImpMultiSegment* imp = run->getImpForRead();
    ASSERT_EQ(imp->getSegmentCount(), 1);
    ZkGePoint3d s, e;
    ASSERT_EQ(run->getStartPoint(s), Zkad::eOk);
    ASSERT_EQ(run->getEndPoint(e), Zkad::eOk);
    EXPECT_NEAR(s.distanceTo(ZkGePoint3d(0, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(e.distanceTo(ZkGePoint3d(30, 0, 0)), 0.0, 1e-9);
    const TevProfile* profile = imp->getStartProfile(0);
    ASSERT_TRUE(profile);
    // For a round profile the width is the diameter, here 10.
    EXPECT_NEAR(profile->width(), 10.0, 1e-9);
}

} // namespace flex_flexruns_test
