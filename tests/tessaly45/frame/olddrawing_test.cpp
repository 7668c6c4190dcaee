#include "support/filing.h"
#include "vellum_test_paths.h"
#include "support/recorded.h"

#include "tessaly45/base/settings.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/rules.h"
#include "tessaly45/member/member.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/filer/dwgfiler.h"
#include "zk/rx/dictionary.h"

#include <memory>
#include <string>

namespace frame_olddrawing_test {

namespace {

// tessaly45-populated.vdw was written by the module before its classes became operation tables,
// with the listing beside it (see support/recorded.h) taken from the saved drawing; do not
// regenerate them, they are what drawings of that time hold. The drawing has the settings with
// values of their own, the duct and pipe connector styles (the duct one with a second rule set
// of a test, a never and an ignore rule), the four system definitions with layer-key overrides,
// design data and catalog data, dictionary records (one erased), collection, tags, voltage and
// profile definitions, and two members with connection components, styles, part-catalog data and
// maximum sizes. tessaly45-paths.objects lists path curves and swept paths of that time, which no
// drawing object holds.
const std::string kData = VELLUM_TEST_DATA_DIR;

// Handles in the drawing.
constexpr uint64_t kSettings = 0x8, kDuctStyle = 0xa, kPipeStyle = 0xb, kDuctSystem = 0xd,
                   kElecSystem = 0xf, kPipeSystem = 0x11, kSchematicSystem = 0x13,
                   kFirstMember = 0x22, kSecondMember = 0x23;

std::unique_ptr<ZkDbDatabase> openOldDrawing() {
    std::unique_ptr<ZkDbDatabase> db;
    EXPECT_EQ(zkdbOpenDrawingFile(kData + "/tessaly45-populated.vdw", db), Zkad::eOk);
    return db;
}

TEST(TessalyOldDrawing, EveryObjectOpensWithItsRecordedClassOwnerAndBytes) {
    const std::vector<RecordedObject> recorded =
        readRecordedObjects(kData + "/tessaly45-populated.objects");
    ASSERT_EQ(recorded.size(), 35u);
    std::unique_ptr<ZkDbDatabase> db = openOldDrawing();
    ASSERT_TRUE(db);
    expectRecordedObjects(*db, recorded);
}

TEST(TessalyOldDrawing, SavingAgainKeepsEveryObjectsBytes) {
    const std::vector<RecordedObject> recorded =
        readRecordedObjects(kData + "/tessaly45-populated.objects");
    std::unique_ptr<ZkDbDatabase> db = openOldDrawing();
    ASSERT_TRUE(db);
    ReopenedDrawing again = saveAndReopen(*db);
    ASSERT_EQ(again.status, Zkad::eOk);
    expectRecordedObjects(*again.db, recorded);
}

TEST(TessalyOldDrawing, TheValuesReadBackThroughTheGetters) {
    std::unique_ptr<ZkDbDatabase> db = openOldDrawing();
    ASSERT_TRUE(db);
    {
        ZkDbObjectId id;
        EXPECT_EQ(TevbDbVarsTessaly::findId(id, db.get(), false).handle(), kSettings);
        ZkDbObjectPointer<TevbDbVarsTessaly> v(db->getObjectId(kSettings), ZkDb::kForRead);
        ASSERT_TRUE(v) << v.openStatus();
        EXPECT_TRUE(v->getCollisionDetection());
        EXPECT_EQ(v->getCollisionColor(), 200);
        EXPECT_DOUBLE_EQ(v->getConnectorTolerance(), 0.005);
        EXPECT_EQ(v->getCatalogHvac(), "hvac.catalog");
        EXPECT_EQ(v->getFlexDuctRoutingMode(), 2);
        EXPECT_EQ(v->getElevations(),
                  (std::vector<std::string>{"First|1.5|one", "Second|2.5|two"}));
    }
    const struct {
        uint64_t handle;
        int32_t components;
        uint64_t style;
        double maxSize603;
    } members[] = {{kFirstMember, 3, kDuctStyle, 7.0}, {kSecondMember, 2, kPipeStyle, 8.0}};
    for (const auto& m : members) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(db->getObjectId(m.handle),
                                                              ZkDb::kForRead);
        ASSERT_TRUE(member) << member.openStatus();
        EXPECT_EQ(member->getConnectionComponentCount(), m.components);
        EXPECT_EQ(member->getStyleId().handle(), m.style);
        double v = 0;
        EXPECT_EQ(member->getMaxSize(603, 2, v), Zkad::eOk);
        EXPECT_EQ(v, m.maxSize603);
        EXPECT_EQ(member->getMaxSize(601, 1, v), Zkad::eOk);
        EXPECT_EQ(v, 2.5);
    }
    const struct {
        uint64_t handle;
        const char* key;
        const char* layer;
    } overrides[] = {{kDuctSystem, "duct", "M-DUCT-SUPP"},
                     {kDuctSystem, "Fitting", "M-FITT"},
                     {kElecSystem, "Wire", "E-WIRE"},
                     {kPipeSystem, "Pipe", "P-PIPE-CW"},
                     {kSchematicSystem, "Line", "S-LINE"}};
    for (const auto& o : overrides) {
        ZkDbObjectPointer<TevbDbSystemDef> def(db->getObjectId(o.handle), ZkDb::kForRead);
        ASSERT_TRUE(def) << def.openStatus();
        std::string out;
        EXPECT_EQ(def->getImpForRead()->getLayerOverride(o.key, out), o.layer) << o.key;
    }
    {
        ZkDbObjectPointer<TevbDbDuctSystemDef> duct(db->getObjectId(kDuctSystem), ZkDb::kForRead);
        ASSERT_TRUE(duct);
        std::string text;
        EXPECT_EQ(duct->getAbbreviation(text), Zkad::eOk);
        EXPECT_EQ(text, "SA");
        double v = 0;
        EXPECT_EQ(duct->getValueC(v), Zkad::eOk);
        EXPECT_EQ(v, 3.0);
        EXPECT_EQ(duct->getCatalogDataCount(), 1);
    }
    {
        ZkDbObjectPointer<TevbDbConnectorStyle> style(db->getObjectId(kDuctStyle), ZkDb::kForRead);
        ASSERT_TRUE(style) << style.openStatus();
        std::vector<std::string> names;
        style->getRuleSetNames(names);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[1], "Extra");
        const TevbImpConnectorStyle& imp = *style->getImpForRead();
        ASSERT_EQ(imp.getRuleCount("Extra"), 3);
        const struct {
            const char* cls;
            int32_t mode;
        } rules[] = {{"TevbRlMaterial", 2}, {"TevbRlFlow", 1}, {"TevbRlGauge", 0}};
        for (int32_t i = 0; i < 3; ++i) {
            const TevbRlRule* rule = imp.getRule("Extra", i);
            ASSERT_NE(rule, nullptr);
            EXPECT_EQ(rule->isA()->name(), std::string(rules[i].cls));
            EXPECT_EQ(rule->getMode(), rules[i].mode);
        }
    }
}

TEST(TessalyOldDrawing, PathCurvesAndSweptPathsReadAndFileTheirRecordedBytes) {
    const std::vector<RecordedObject> recorded =
        readRecordedLooseObjects(kData + "/tessaly45-paths.objects");
    ASSERT_EQ(recorded.size(), 4u);
    // Read in the drawing they were written with.
    std::unique_ptr<ZkDbDatabase> db = openOldDrawing();
    ASSERT_TRUE(db);
    for (const RecordedObject& r : recorded) {
        SCOPED_TRACE(r.className + " #" + std::to_string(r.handle));
        const auto* cls = static_cast<const ZkRxClass*>(zkrxClassDictionary()->at(r.className));
        ASSERT_TRUE(cls && cls->constructor());
        std::unique_ptr<ZkRxObject> made(cls->create());
        TevImpObj* obj = TevImpObj::cast(made.get());
        ASSERT_NE(obj, nullptr);
        ZkDbDwgFiler in(ZkDb::kFileFiler, db.get());
        ASSERT_EQ(in.setBytes(r.fileBytes), Zkad::eOk);
        EXPECT_EQ(obj->dwgInFields(&in), Zkad::eOk);
        EXPECT_EQ(in.filerStatus(), Zkad::eOk);
        EXPECT_TRUE(in.atEnd());
        for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kFileFiler}) {
            ZkDbDwgFiler out(type, db.get());
            EXPECT_EQ(obj->dwgOutFields(&out), Zkad::eOk);
            EXPECT_TRUE(
                sameDwgBytes(type == ZkDb::kCopyFiler ? r.copyBytes : r.fileBytes, out.bytes()))
                << "filer " << type;
        }
    }
}

} // namespace

} // namespace frame_olddrawing_test
