#include "support/drawing.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/member/member.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tevbase/dict.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace member_reportingaudit_test {

namespace {

// A member and the dictionaries whose default entry fixes its style and its system definition.
struct AuditCase {
    const char* name;
    std::function<ZkDbEntity*()> make;
    std::function<std::unique_ptr<TevDict>(ZkDbDatabase*)> styles;
    std::function<std::unique_ptr<TevDict>(ZkDbDatabase*)> systems;
};

template <class Dict> std::unique_ptr<TevDict> dictOf(ZkDbDatabase* db) {
    return std::make_unique<Dict>(db);
}

// The same with the dictionary made (empty): the wire styles' default entry is made only in a
// drawing that has their dictionary.
template <class Dict> std::unique_ptr<TevDict> madeDictOf(ZkDbDatabase* db) {
    auto dict = std::make_unique<Dict>(db);
    dict->dictionaryId(true);
    return dict;
}

bool hasDefault(const TevDict& dict) {
    ZkDbObjectId id;
    return dict.getAt(TevDict::standardName(), id) == Zkad::eOk;
}

} // namespace

// An audit that only reports leaves the drawing as it is: a member whose style is of another
// class is reported, and neither its style dictionary nor its system definitions' dictionary
// gets its default entry. An audit that fixes makes the default and takes it.
TEST(ReportingAudit, AddsNoDefaultEntryToTheDrawing) {
    const AuditCase cases[] = {
        {"duct", [] { return new TevbDbDuct; }, &dictOf<TevbDictDuctStyle>,
         &dictOf<TevbDictDuctSystemDef>},
        {"part", [] { return new TevbDbMvPart; }, &dictOf<TevbDictMvPartStyle>, nullptr},
        {"device", [] { return new TevbDbDevice; }, &dictOf<TevbDictDeviceStyle>,
         &dictOf<TevbDictElecSystemDef>},
        {"panel", [] { return new TevbDbPanel; }, &dictOf<TevbDictPanelStyle>, nullptr},
        {"schematic symbol", [] { return new TevbDbSchematicSymbol; },
         &dictOf<TevbDictSchematicSymbolStyle>, nullptr},
        {"wire", [] { return new TevbDbWire; }, &madeDictOf<TevbDictWireStyle>,
         &dictOf<TevbDictElecSystemDef>},
        {"schematic line", [] { return new TevbDbSchematic; }, &dictOf<TevbDictSchematicStyle>,
         &dictOf<TevbDictSchematicSystemDef>},
    };
    for (const AuditCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        const ZkDbObjectId notAStyle = d.addToNamedObjects("NOT A STYLE", new TevbDbDictRecord);
        const ZkDbObjectId id = d.appendToModelSpace(c.make());
        {
            ZkDbObjectPointer<TevbDbBuildingServiceMember> open(id, ZkDb::kForWrite);
            ASSERT_TRUE(open);
            // The base setter does not look at the style's class.
            ASSERT_EQ(open->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(notAStyle),
                      Zkad::eOk);
        }
        const std::unique_ptr<TevDict> styles = c.styles(d.get());
        const std::unique_ptr<TevDict> systems = c.systems ? c.systems(d.get()) : nullptr;
        ASSERT_FALSE(hasDefault(*styles));
        if (systems) ASSERT_FALSE(hasDefault(*systems));
        {
            ZkDbObjectPointer<TevbDbBuildingServiceMember> open(id, ZkDb::kForWrite);
            TevAuditInfo reporting(false);
            ASSERT_EQ(open->getImpForWrite()->audit(&reporting), Zkad::eOk);
            EXPECT_GE(reporting.numErrors(), 1);
            EXPECT_EQ(reporting.numFixes(), 0);
            EXPECT_EQ(open->getStyleId(), notAStyle);
        }
        EXPECT_FALSE(hasDefault(*styles));
        if (systems) EXPECT_FALSE(hasDefault(*systems));

        ZkDbObjectPointer<TevbDbBuildingServiceMember> open(id, ZkDb::kForWrite);
        TevAuditInfo fixing(true);
        ASSERT_EQ(open->getImpForWrite()->audit(&fixing), Zkad::eOk);
        EXPECT_GE(fixing.numFixes(), 1);
        ZkDbObjectId standard;
        ASSERT_EQ(styles->getAt(TevDict::standardName(), standard), Zkad::eOk);
        EXPECT_EQ(open->getStyleId(), standard);
    }
}

} // namespace member_reportingaudit_test
