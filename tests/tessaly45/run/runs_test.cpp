#include "tessaly45/run/runs.h"

#include "support/drawing.h"
#include "tessaly45/definitions/systemdef.h"
#include "tevbase/dict.h"
#include "tevbase/impobj.h"
#include "tevbase/layerkey.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// What a test needs of each family, in the order of the family table.
struct FamilyCase {
    const char* name;
    std::function<ZkDbObject*()> makeRun;
    std::function<ZkDbObject*()> makeStyle;
    std::function<ZkDbObjectId(ZkDbDatabase*)> defaultStyle;
    std::function<ZkDbObjectId(ZkDbDatabase*)> defaultSystem;
};

template <class Dict> ZkDbObjectId defaultOf(ZkDbDatabase* db) {
    Dict dict(db);
    return dict.TevDict::getDefaultId();
}

#define FAMILY_CASE(F, SYSTEM)                                                                     \
    FamilyCase {                                                                                   \
#F, [] { return new TevbDb##F; },                                                          \
                                       [] { return new TevbDb##F##Style; },                        \
                                                                         &defaultOf <              \
                                                                             TevbDict##F##Style>,  \
                                                                         &defaultOf <              \
                                                                             TevbDict##SYSTEM>     \
    }
const FamilyCase kCases[] = {
    FAMILY_CASE(Duct, DuctSystemDef),
    FAMILY_CASE(Pipe, PipeSystemDef),
    FAMILY_CASE(CableTray, ElecSystemDef),
    FAMILY_CASE(Conduit, ElecSystemDef),
};
#undef FAMILY_CASE

TEST(RunFamilies, CasesFollowTheFamilyTable) {
    ASSERT_EQ(tevbRunFamilyCount(), sizeof kCases / sizeof kCases[0]);
    for (size_t i = 0; i < tevbRunFamilyCount(); ++i)
        EXPECT_STREQ(tevbRunFamilies()[i].name, kCases[i].name);
}

// Each family's run and style open as themselves and refuse the other classes with 46; the
// family of each object is found from it.
TEST(RunFamilies, RunsAndStylesOpenAsTheirClassesOnly) {
    TestDrawing d;
    for (size_t i = 0; i < tevbRunFamilyCount(); ++i) {
        const TevbRunFamily& f = tevbRunFamilies()[i];
        SCOPED_TRACE(f.name);
        ZkDbObject* run = kCases[i].makeRun();
        EXPECT_EQ(run->isA()->name(), std::string(f.dbClass));
        EXPECT_EQ(tevbRunFamilyOf(run), &f);
        const ZkDbObjectId runId = d.appendToModelSpace(ZkDbEntity::cast(run));
        const ZkDbObjectId styleId = d.add(kCases[i].makeStyle());
        TevbDbSegment* asRun = nullptr;
        ASSERT_EQ(TevbDbSegment::openAndCast(asRun, runId, ZkDb::kForRead), Zkad::eOk);
        EXPECT_EQ(asRun->getImpForRead()->isA()->name(), std::string(f.impClass));
        EXPECT_EQ(asRun->defaultLayerKey(), f.typeWord);
        TevClassId id{};
        EXPECT_EQ(asRun->getClassID(id), Zkad::eOk);
        EXPECT_NE(id, TevClassId{});
        asRun->close();
        EXPECT_EQ(TevbDbSegment::openAndCast(asRun, styleId, ZkDb::kForRead),
                  Zkad::eWrongObjectType);
        TevbDbSegmentStyle* asStyle = nullptr;
        ASSERT_EQ(TevbDbSegmentStyle::openAndCast(asStyle, styleId, ZkDb::kForWrite), Zkad::eOk);
        EXPECT_EQ(asStyle->getImpForRead()->isA()->name(), std::string(f.styleImpClass));
        EXPECT_EQ(tevbRunFamilyOf(asStyle), &f);
        asStyle->close();
        // Another family's run is refused by this one's open.
        const TevbRunFamily& other = tevbRunFamilies()[(i + 1) % tevbRunFamilyCount()];
        ZkDbObject* obj = nullptr;
        ASSERT_EQ(zkdbOpenObject(obj, runId, ZkDb::kForRead), Zkad::eOk);
        EXPECT_FALSE(tevbRunFamilyOf(obj) == &other);
        obj->close();
    }
    TevbDbDuct* duct = nullptr;
    TevbDbPipe* pipe = nullptr;
    const ZkDbObjectId pipeId = d.appendToModelSpace(new TevbDbPipe);
    EXPECT_EQ(TevbDbDuct::openAndCast(duct, pipeId, ZkDb::kForRead), Zkad::eWrongObjectType);
    EXPECT_EQ(TevbDbPipe::openAndCast(pipe, pipeId, ZkDb::kForWrite), Zkad::eOk);
    pipe->close();
}

// A style's new run: the drawing's defaults, the style itself, the layer of the family's key,
// and not yet in the drawing.
TEST(RunFamilies, StyleMakesARunOfItsFamilyOutsideTheDrawing) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    for (size_t i = 0; i < tevbRunFamilyCount(); ++i) {
        const TevbRunFamily& f = tevbRunFamilies()[i];
        SCOPED_TRACE(f.name);
        const ZkDbObjectId styleId = kCases[i].defaultStyle(db);
        const ZkDbObjectId systemId = kCases[i].defaultSystem(db);
        ASSERT_FALSE(styleId.isNull());
        ASSERT_FALSE(systemId.isNull());
        ZkDbObject* obj = nullptr;
        ASSERT_EQ(zkdbOpenObject(obj, styleId, ZkDb::kForRead), Zkad::eOk);
        std::unique_ptr<TevbDbSegment> run;
        if (auto* s = TevbDbDuctStyle::cast(obj)) run.reset(s->createObject());
        if (auto* s = TevbDbPipeStyle::cast(obj)) run.reset(s->createObject());
        if (auto* s = TevbDbCableTrayStyle::cast(obj)) run.reset(s->createObject());
        if (auto* s = TevbDbConduitStyle::cast(obj)) run.reset(s->createObject());
        obj->close();
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->isA()->name(), std::string(f.dbClass));
        EXPECT_TRUE(run->objectId().isNull());
        EXPECT_EQ(run->getStyleId(), styleId);
        EXPECT_EQ(run->getSystemId(), systemId);
        // The layer is the one the family's key gives any entity.
        TevbDbDuct probe;
        tevApplyLayerKey(&probe, f.typeWord);
        EXPECT_EQ(run->layer(), probe.layer());
    }
}

// Audit replaces a style of another family by the family's default, and counts it.
TEST(RunFamilies, AuditReplacesAnotherFamilysStyleByTheDefault) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    const ZkDbObjectId pipeStyle = kCases[1].defaultStyle(db);
    const ZkDbObjectId ductStyle = kCases[0].defaultStyle(db);
    const ZkDbObjectId ductSystem = kCases[0].defaultSystem(db);
    auto* duct = new TevbDbDuct;
    ASSERT_EQ(duct->setSystemId(ductSystem), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(duct);
    {
        ZkDbObjectPointer<TevbDbDuct> open(id, ZkDb::kForWrite);
        // The member's own setter does not look at the family.
        ASSERT_EQ(open->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(pipeStyle),
                  Zkad::eOk);
    }
    for (bool fix : {false, true}) {
        SCOPED_TRACE(fix);
        ZkDbObjectPointer<TevbDbDuct> open(id, ZkDb::kForWrite);
        TevAuditInfo info(fix);
        ASSERT_EQ(open->getImpForWrite()->audit(&info), Zkad::eOk);
        EXPECT_EQ(info.numErrors(), 1);
        EXPECT_EQ(info.numFixes(), fix ? 1 : 0);
        EXPECT_EQ(open->getStyleId(), fix ? ductStyle : pipeStyle);
    }
    ZkDbObjectPointer<TevbDbDuct> open(id, ZkDb::kForWrite);
    TevAuditInfo clean(true);
    ASSERT_EQ(open->getImpForWrite()->audit(&clean), Zkad::eOk);
    EXPECT_EQ(clean.numErrors(), 0);
}

// Classification 0 answers 335; every family's setter needs the style open for write (a duct
// style's change too, so that it is undone like any other).
TEST(RunFamilies, ClassificationNeedsWriteAccessAndRefusesZero) {
    TestDrawing d;
    for (size_t i = 0; i < tevbRunFamilyCount(); ++i) {
        SCOPED_TRACE(kCases[i].name);
        const ZkDbObjectId id = d.add(kCases[i].makeStyle());
        {
            ZkDbObjectPointer<TevbDbSegmentStyle> style(id, ZkDb::kForRead);
            auto* imp = const_cast<TevbImpSegmentStyle*>(style->getImpForRead());
            EXPECT_EQ(imp->setClassification(4), Zkad::eWasNotOpen);
        }
        ZkDbObjectPointer<TevbDbSegmentStyle> style(id, ZkDb::kForWrite);
        EXPECT_EQ(style->setClassification(0), kTevbNoClassification);
        EXPECT_EQ(style->setClassification(4), Zkad::eOk);
    }
}

// The tray's pattern files both ways; -1 is filed as 65535 and read back as -1.
TEST(RunFamilies, TrayPatternRoundTripsAndNegativeKindsSurvive) {
    TestDrawing d;
    for (int32_t kind : {-1, 0, 3, 6}) {
        SCOPED_TRACE(kind);
        auto* tray = new TevbDbCableTray;
        ASSERT_EQ(tray->setPatternKind(kind), Zkad::eOk);
        ASSERT_EQ(tray->setPatternSpacing(2.5), Zkad::eOk);
        const TevbImpCableTray& imp = *tray->getImpForRead();
        ZkDbDwgFiler dwg(ZkDb::kFileFiler, d.get());
        ASSERT_EQ(imp.dwgOutFields(&dwg), Zkad::eOk);
        dwg.rewind();
        TevbImpCableTray back;
        ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
        EXPECT_TRUE(dwg.atEnd());
        EXPECT_EQ(back.getPatternKind(), kind);
        EXPECT_EQ(back.getPatternSpacing(), 2.5);
        ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
        ASSERT_EQ(imp.dxfOutFields(&dxf), Zkad::eOk);
        dxf.rewind();
        TevbImpCableTray fromDxf;
        ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
        EXPECT_EQ(fromDxf.getPatternKind(), kind);
        EXPECT_EQ(fromDxf.getPatternSpacing(), 2.5);
        delete tray;
    }
}

// A tray of version 30 has no pattern: the defaults stay. A tray style of version 30 carries
// two items after its version word, which are read and dropped; later ones carry none.
TEST(RunFamilies, OlderTraysAndTrayStylesRead) {
    TestDrawing d;
    {
        TevbImpSegment segment;
        ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
        ASSERT_EQ(segment.dwgOutFields(&f), Zkad::eOk);
        f.writeInt16(30);
        f.rewind();
        TevbImpCableTray tray;
        ASSERT_EQ(tray.dwgInFields(&f), Zkad::eOk);
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(tray.getPatternKind(), TevbImpCableTray::kDefaultPatternKind);
        EXPECT_EQ(tray.getPatternSpacing(), 0.0);
    }
    struct Case {
        int16_t version;
        bool extraItems;
    } cases[] = {{30, true}, {31, false}, {45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TevbImpSegmentStyle base;
        ASSERT_EQ(base.setRotation(0.25), Zkad::eOk);
        ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
        ASSERT_EQ(base.dwgOutFields(&f), Zkad::eOk);
        f.writeInt16(c.version);
        if (c.extraItems) {
            f.writeUInt16(7);
            f.writeDouble(1.5);
        }
        f.rewind();
        TevbImpCableTrayStyle style;
        ASSERT_EQ(style.dwgInFields(&f), Zkad::eOk);
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(style.getRotation(), 0.25);
    }
}

} // namespace
