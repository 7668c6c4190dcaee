#include "tessaly45/run/runs.h"

#include "support/drawing.h"
#include "support/ducts.h"
#include "support/nearestcarried.h"
#include "support/rigidmotions.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/run/runsupport.h"
#include "tevbase/classification.h"
#include "tevbase/dict.h"
#include "tevbase/impobj.h"
#include "tevbase/layerkey.h"
#include "tevbase/objectcheck.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace run_runs_test {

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
        EXPECT_EQ(run->isA()->name(), f.dbClass()->name());
        EXPECT_EQ(tevbRunFamilyOf(run), &f);
        const ZkDbObjectId runId = d.appendToModelSpace(ZkDbEntity::cast(run));
        const ZkDbObjectId styleId = d.add(kCases[i].makeStyle());
        TevbDbSegment* asRun = nullptr;
        ASSERT_EQ(TevbDbSegment::openAndCast(asRun, runId, ZkDb::kForRead), Zkad::eOk);
        EXPECT_EQ(asRun->getImpForRead()->isA()->name(), f.impClass()->name());
        EXPECT_EQ(asRun->defaultLayerKey(), f.typeWord);
        TevClassId id{};
        EXPECT_EQ(asRun->getClassID(id), Zkad::eOk);
        EXPECT_NE(id, TevClassId{});
        asRun->close();
        EXPECT_EQ(TevbDbSegment::openAndCast(asRun, styleId, ZkDb::kForRead),
                  Zkad::eWrongObjectType);
        TevbDbSegmentStyle* asStyle = nullptr;
        ASSERT_EQ(TevbDbSegmentStyle::openAndCast(asStyle, styleId, ZkDb::kForWrite), Zkad::eOk);
        EXPECT_EQ(asStyle->getImpForRead()->isA()->name(), f.styleImpClass()->name());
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

// The layer-key slot reads each run's type word: applied with no key, a run without a system
// definition goes on the layer its type word gives any entity.
TEST(RunFamilies, TheLayerKeySlotReadsTheTypeWord) {
    TestDrawing d;
    for (size_t i = 0; i < tevbRunFamilyCount(); ++i) {
        const TevbRunFamily& f = tevbRunFamilies()[i];
        SCOPED_TRACE(f.name);
        const ZkDbObjectId id = d.appendToModelSpace(ZkDbEntity::cast(kCases[i].makeRun()));
        ZkDbObjectPointer<ZkDbEntity> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        EXPECT_EQ(tevbApplyLayerKey(run.object(), nullptr), Zkad::eOk);
        TevbDbDuct probe;
        ASSERT_EQ(tevApplyLayerKey(&probe, f.typeWord), Zkad::eOk);
        EXPECT_EQ(run->layer(), probe.layer());
    }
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
        EXPECT_EQ(run->isA()->name(), f.dbClass()->name());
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

// The name of a classification record and of the kind it belongs to (its dictionary's key).
std::pair<std::string, std::string> classificationNames(const ZkDbObjectId& style) {
    ZkDbObjectId id;
    if (tevGetClassification(style, id) != Zkad::eOk) return {};
    std::string name, kind;
    ZkDbObjectId kindId;
    {
        ZkDbObjectPointer<TevDbClassification> record(id, ZkDb::kForRead);
        if (!record) return {};
        record->getName(name);
        kindId = record->ownerId();
    }
    ZkDbObjectPointer<ZkDbDictionary> kindDict(kindId, ZkDb::kForRead);
    if (kindDict) {
        ZkDbObjectPointer<ZkDbDictionary> all(kindDict->ownerId(), ZkDb::kForRead);
        if (all) all->nameAt(kindId, kind);
    }
    return {name, kind};
}

// A style's classification code names a classification of its family's kind, which the style
// keeps: it is there after a save and reopen, and undo takes a change back. Codes 0 and codes
// without a name change nothing.
TEST(RunFamilies, ClassificationIsKeptWithTheStyle) {
    TestDrawing d;
    std::vector<ZkDbObjectId> styles;
    for (size_t i = 0; i < tevbRunFamilyCount(); ++i) {
        const TevbRunFamily& f = tevbRunFamilies()[i];
        SCOPED_TRACE(f.name);
        const ZkDbObjectId id = kCases[i].defaultStyle(d.get());
        styles.push_back(id);
        ZkDbObjectPointer<TevbDbSegmentStyle> style(id, ZkDb::kForWrite);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->setClassification(0), kTevbNoClassification);
        EXPECT_EQ(style->setClassification(999), Zkad::eInvalidInput);
        style.close();
        EXPECT_EQ(classificationNames(id), (std::pair<std::string, std::string>()));
        ZkDbObjectPointer<TevbDbSegmentStyle> again(id, ZkDb::kForWrite);
        ASSERT_EQ(again->setClassification(4), Zkad::eOk);
        again.close();
        EXPECT_EQ(classificationNames(id),
                  std::make_pair(std::string("Tee"), std::string(f.classification)));
    }
    // A change taken back by undo.
    d.db().setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbSegmentStyle> style(styles[0], ZkDb::kForWrite);
        ASSERT_EQ(style->setClassification(3), Zkad::eOk);
    }
    EXPECT_EQ(classificationNames(styles[0]).first, "Elbow");
    ASSERT_EQ(d.db().undo(), Zkad::eOk);
    d.db().setUndoRecording(false);
    EXPECT_EQ(classificationNames(styles[0]).first, "Tee");

    const std::string path = ::testing::TempDir() + "runs_classification.vdwg";
    ASSERT_EQ(zkdbSaveDrawingFile(d.get(), path), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> reopened;
    ASSERT_EQ(zkdbOpenDrawingFile(path, reopened), Zkad::eOk);
    std::remove(path.c_str());
    for (size_t i = 0; i < styles.size(); ++i) {
        SCOPED_TRACE(kCases[i].name);
        const ZkDbObjectId id = reopened->getObjectId(styles[i].handle());
        EXPECT_EQ(
            classificationNames(id),
            std::make_pair(std::string("Tee"), std::string(tevbRunFamilies()[i].classification)));
    }
}

// A new run takes the layer key of its system definition when that names one, else its
// family's own.
TEST(RunFamilies, NewRunTakesItsSystemsLayerKeyBeforeTheFamilys) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    auto layerOfKey = [](const char* key) {
        TevbDbDuct probe;
        EXPECT_EQ(tevApplyLayerKey(&probe, key), Zkad::eOk);
        return probe.layer();
    };
    auto newRunLayer = [&](size_t family) {
        ZkDbObject* obj = nullptr;
        EXPECT_EQ(zkdbOpenObject(obj, kCases[family].defaultStyle(db), ZkDb::kForRead), Zkad::eOk);
        std::unique_ptr<TevbDbSegment> run;
        if (auto* s = TevbDbDuctStyle::cast(obj)) run.reset(s->createObject());
        if (auto* s = TevbDbPipeStyle::cast(obj)) run.reset(s->createObject());
        if (auto* s = TevbDbCableTrayStyle::cast(obj)) run.reset(s->createObject());
        if (auto* s = TevbDbConduitStyle::cast(obj)) run.reset(s->createObject());
        if (obj) obj->close();
        return run ? run->layer() : std::string("<none>");
    };
    EXPECT_EQ(newRunLayer(0), layerOfKey("DUCT"));
    EXPECT_EQ(newRunLayer(2), layerOfKey("CABLETRAY"));
    {
        ZkDbObjectPointer<TevbDbSystemDef> system(kCases[0].defaultSystem(db), ZkDb::kForWrite);
        ASSERT_TRUE(system);
        ASSERT_EQ(system->setLayerKey("PIPE"), Zkad::eOk);
    }
    EXPECT_NE(layerOfKey("PIPE"), layerOfKey("DUCT"));
    EXPECT_EQ(newRunLayer(0), layerOfKey("PIPE"));
    // The electrical families share their system definition.
    {
        ZkDbObjectPointer<TevbDbSystemDef> system(kCases[2].defaultSystem(db), ZkDb::kForWrite);
        ASSERT_EQ(system->setLayerKey("WIRE"), Zkad::eOk);
    }
    EXPECT_EQ(newRunLayer(2), layerOfKey("WIRE"));
    EXPECT_EQ(newRunLayer(3), layerOfKey("WIRE"));
    EXPECT_EQ(newRunLayer(1), layerOfKey("PIPE"));
}

// A run's listing is the base listing, then the run's own lines (its length first), then its
// system definition by its handle and its style by its name, each once: the member itself
// lists nothing between, and the style is not listed by its handle.
TEST(RunFamilies, TheListingIsTheBaseListingThenTheRunsOwnLines) {
    TestDrawing d;
    for (const FamilyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId style = c.defaultStyle(d.get());
        const ZkDbObjectId system = c.defaultSystem(d.get());
        ASSERT_FALSE(style.isNull());
        ASSERT_FALSE(system.isNull());
        const ZkDbObjectId id = d.place(c.makeRun(), "");
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        ASSERT_EQ(run->setStyleId(style), Zkad::eOk);
        ASSERT_EQ(run->setSystemId(system), Zkad::eOk);
        TevListWriter out, base;
        run->getImpForRead()->list(out);
        run->getImpForRead()->TevImpLayoutTool::list(base);
        const std::vector<std::string>& lines = out.lines();
        ASSERT_GT(lines.size(), base.lines().size());
        EXPECT_TRUE(std::equal(base.lines().begin(), base.lines().end(), lines.begin()));
        EXPECT_EQ(lines[base.lines().size()].rfind(tevbRunText(kTevbRunLabelLength) + ": ", 0), 0u);
        const std::string styleLabel = tevbText(kTevbStyleLabel) + ": ";
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.rfind(styleLabel, 0) == 0; }),
            1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), styleLabel + style.asString()), 0);
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             tevbText(kTevbSystemLabel) + ": " + system.asString()),
                  1);
    }
}

// A run in the drawing open for read, as it is while it draws, answers its connector queries.
TEST(RunFamilies, ConnectorQueriesAnswerOnAReadOpen) {
    TestDrawing d;
    auto* pipe = new TevbDbPipe;
    pipe->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(pipe, d.get());
    const ZkDbObjectId id = d.appendToModelSpace(pipe);
    std::vector<ZkDbObjectId> writeIds;
    Zkad::ErrorStatus writeStatus;
    {
        ZkDbObjectPointer<TevbDbPipe> open(id, ZkDb::kForWrite);
        writeStatus = open->getObjectsConnectedAtLayoutIndex(1, writeIds);
    }
    ZkDbObjectPointer<TevbDbPipe> run(id, ZkDb::kForRead);
    ASSERT_TRUE(run);
    std::vector<ZkGePoint3d> ends;
    ASSERT_EQ(run->getEndPoints(ends), Zkad::eOk);
    ASSERT_EQ(ends.size(), 2u);
    const ZkGeVector3d along = ends[1] - ends[0];
    ZkGePoint3d point;
    int32_t index = 0;
    ZkDbObjectId systemId, profileId;
    ZkGeVector3d direction, across;
    ASSERT_EQ(run->getNearestConnector(ends[0] + along * 0.9, point, index, systemId, profileId,
                                       direction, across),
              Zkad::eOk);
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(point.isEqualTo(ends[1]));
    EXPECT_EQ(systemId, run->getSystemId());
    index = 0;
    EXPECT_EQ(run->getNearestConnector(ends[0] + along * 0.1, point, index, systemId, profileId,
                                       direction),
              Zkad::eOk);
    EXPECT_EQ(index, 1);
    std::vector<ZkDbObjectId> ids;
    EXPECT_EQ(run->getObjectsConnectedAtLayoutIndex(1, ids), writeStatus);
    EXPECT_EQ(ids, writeIds);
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

// An arc run lists its included angle (label 588) in degrees, as every path lists its angle.
TEST(RunFamilies, AnArcRunListsItsAngleInDegrees) {
    TestDrawing d;
    for (const FamilyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId id = d.place(c.makeRun(), "");
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        TevbImpSegment* imp = run->getImpForWrite();
        ASSERT_EQ(imp->setPathType(2), Zkad::eOk);
        ASSERT_EQ(imp->setArcRadius(10), Zkad::eOk);
        ASSERT_EQ(imp->setArcAngle(1.5707963267948966), Zkad::eOk);
        TevListWriter out;
        imp->list(out);
        const std::vector<std::string>& lines = out.lines();
        EXPECT_EQ(
            std::count(lines.begin(), lines.end(), tevbRunText(kTevbRunLabelAngle) + ": 90.00"), 1);
    }
}

// A cable tray without a pattern spacing lists the drawing's annotation scale as its spacing,
// not the display scale.
TEST(RunFamilies, ATrayWithoutSpacingListsTheAnnotationScale) {
    TestDrawing d;
    ASSERT_EQ(d.db().setAnnotationScale(7.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(d.get(), 3.0), Zkad::eOk);
    const ZkDbObjectId id = d.place(new TevbDbCableTray, "");
    ZkDbObjectPointer<TevbDbCableTray> tray(id, ZkDb::kForRead);
    ASSERT_TRUE(tray);
    TevListWriter out;
    tray->getImpForRead()->list(out);
    const std::vector<std::string>& lines = out.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         tevbText(kTevbPatternSpacingLabel) + ": " + std::to_string(7.0)),
              1);
}

// A duct of the drawing's defaults from the origin along X, carried by m as a user's move carries
// it; its nearest connector to the point at, carried: the index and the point.
std::pair<int32_t, ZkGePoint3d> nearestOfCarriedDuct(const ZkGeMatrix3d& m, const ZkGePoint3d& at) {
    TestDrawing d;
    const ZkDbObjectId id = addDuct(d);
    return nearestConnectorCarried<TevbDbDuct>(id, m, at);
}

// The middle of that duct at the origin, between its connectors 1 at the origin and 2 on X.
ZkGePoint3d ductMiddle() {
    TestDrawing d;
    ZkDbObjectPointer<TevbDbDuct> duct(addDuct(d), ZkDb::kForRead);
    ZkGePoint3d start, end;
    EXPECT_EQ(duct->getImpForRead()->getConnectorPoint(1, start), Zkad::eOk);
    EXPECT_EQ(duct->getImpForRead()->getConnectorPoint(2, end), Zkad::eOk);
    EXPECT_TRUE(start.isEqualTo(ZkGePoint3d::kOrigin));
    EXPECT_GT(end.x, 1.0);
    return start + (end - start) * 0.5;
}

// Asked at a point equally near both ends, a run answers its first connector, at the origin as
// turned about a slant and placed a million out, where the two distances come out of the
// rounding of the carried points a few units in the last place apart.
TEST(RunFamilies, TheFirstOfEquallyNearEndsIsTheNearestConnectorWhereverTheRunStands) {
    const std::vector<NamedPlacement> cases = originAndTwoSlantedFarOut();
    // The run's middle and other points of the plane across it there.
    const ZkGePoint3d middle = ductMiddle();
    const ZkGePoint3d end = middle + (middle - ZkGePoint3d::kOrigin);
    const ZkGeVector3d across[] = {{0, 0, 0}, {0, 3, 0}, {0, -2, 4}, {0, 7.25, -0.5}};
    for (const NamedPlacement& c : cases) {
        for (const ZkGeVector3d& v : across) {
            const ZkGePoint3d at = middle + v;
            SCOPED_TRACE(::testing::Message()
                         << c.what << ", asked at (" << at.x << "," << at.y << "," << at.z << ")");
            ASSERT_EQ(at.distanceTo(ZkGePoint3d::kOrigin), at.distanceTo(end));
            const auto [index, point] = nearestOfCarriedDuct(c.m, at);
            EXPECT_EQ(index, 1);
            EXPECT_LT(point.distanceTo(c.m * ZkGePoint3d::kOrigin), 1e-6)
                << point.x << " " << point.y << " " << point.z;
        }
    }
}

// A run carried anywhere out to a million: asked at a point equally near its ends (carried), it
// answers its first connector as at the origin; a point nearer the end by a thousandth or more
// answers the end's.
RC_GTEST_PROP(RunFamilies, TheNearestConnectorIsTheOneAtTheOriginCarried, ()) {
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    RC_LOG() << describeMatrix(m);
    const double off = *rc::gen::elementOf(std::vector<double>{0.0, 0.0, 1e-3, -1e-3, 2.5});
    const ZkGePoint3d at = ductMiddle() + ZkGeVector3d(off, *roundOrBetween({0.0, 3.0}, -20, 20),
                                                       *roundOrBetween({0.0, -2.0}, -20, 20));
    RC_TAG(off);
    const auto [atOrigin, originPoint] = nearestOfCarriedDuct(ZkGeMatrix3d::kIdentity, at);
    RC_ASSERT(atOrigin == (off > 0 ? 2 : 1));
    const auto [index, point] = nearestOfCarriedDuct(m, at);
    RC_ASSERT(index == atOrigin);
    RC_ASSERT(point.distanceTo(m * originPoint) < 1e-6);
}

} // namespace

} // namespace run_runs_test
