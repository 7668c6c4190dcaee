/*
 * Checks that what is written into a drawing's definitions survives a clone into another drawing,
 * an undo followed by a redo, and a save followed by a reopen. Each test sends the load message
 * for its source drawing, writes inside a block so that the smart pointers close at its end, moves
 * the data, and reads it back through new opens. An object id belongs to one drawing, so after a
 * clone or a reopen the old id is translated, through the id mapping or the reopened drawing's
 * lookup, before it is opened.
 */
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/tagsdef.h"

#include "support/drawing.h"
#include "support/ducts.h"
#include "support/filing.h"
#include "tessaly45/member/member.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "tevbenummap/enummap.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "tessaly45/frame/entry.h"

#include <gtest/gtest.h>

namespace definitions_definitionsbeside_test {

namespace {

// Gives a null id when the member does not open, so callers assert on the result before they open
// a definition with it.
ZkDbObjectId systemOf(const ZkDbObjectId& member) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(member, ZkDb::kForRead);
    return m ? m->getSystemId() : ZkDbObjectId();
}

// The status check is not fatal: when the property cannot be read the test goes on with whatever v
// holds, which starts at 0, and the caller's comparison with 9.0 is made on that.
double design961(TevbDbSystemDef* def) {
    double v = 0;
    std::string units;
    EXPECT_EQ(def->getDesignDouble(tevbPropertyName(961), v, units), Zkad::eOk);
    return v;
}

} // namespace

// A duct written into another drawing takes its system definition along: the copy holds the
// definition's texts, overrides, values and design data, and its rise and drop styles are
// objects of the drawing it was written to.
TEST(DefinitionsBeside, ADuctsSystemWrittenIntoAnotherDrawingKeepsItsDataAndItsMembersThere) {
    TestDrawing here;
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, here.get()), ZkRx::kRetOK);
    const ZkDbObjectId duct = addDuct(here, ZkGePoint3d(5000, 3000, 0));
    const ZkDbObjectId system = systemOf(duct);
    ASSERT_FALSE(system.isNull());
    int32_t members = 0;
    {
        // The block ends the write open before the clone below reads the same definition.
        ZkDbObjectPointer<TevbDbDuctSystemDef> def(system, ZkDb::kForWrite);
        ASSERT_TRUE(def);
        members = def->getMemberCount();
        ASSERT_GT(members, 0) << "the drawing's duct system lists its rise and drop styles";
        def->setAbbreviation("SA");
        def->setLayerOverride("Duct", "M-DUCT");
        def->setValueA(2.5);
        def->setDesignDouble(tevbPropertyName(961), 9.0, "");
    }
    TestDrawing there(false);
    ZkDbIdMapping mapping;
    ASSERT_EQ(here.db().wblockCloneObjects({duct}, there.db().modelSpaceId(), mapping), Zkad::eOk);
    // The pair starts with the source id alone; compute looks it up in the mapping and fills in
    // the id of the clone, or returns false if the duct was not cloned.
    ZkDbIdPair pair(duct, ZkDbObjectId(), false);
    ASSERT_TRUE(mapping.compute(pair));
    const ZkDbObjectId copied = systemOf(pair.value());
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.database(), there.get());
    ZkDbObjectPointer<TevbDbDuctSystemDef> def(copied, ZkDb::kForWrite);
    ASSERT_TRUE(def);
    std::string text;
    EXPECT_EQ(def->getAbbreviation(text), Zkad::eOk);
    EXPECT_EQ(text, "SA");
    std::string out;
    // The override was set under "Duct" and is asked for as "DUCT", so the lookup by layer key
    // ignores case.
    EXPECT_EQ(def->getLayerOverride("DUCT", out), "M-DUCT");
    double v = 0;
    EXPECT_EQ(def->getValueA(v), Zkad::eOk);
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(design961(def.object()), 9.0);
    // A fatal check, because the loop below uses the source's count to index the copy's members.
    ASSERT_EQ(def->getMemberCount(), members);
    for (int32_t i = 0; i < members; ++i) {
        const ZkDbObjectId id = def->getMemberAt(i);
        EXPECT_EQ(id.database(), there.get()) << i;
        ZkDbObjectPointer<TevDbDictRecord> style(id, ZkDb::kForRead);
        EXPECT_TRUE(style) << i;
    }
}

// What a definition of the drawing is given is taken back by undo and put back by redo, and
// kept through the drawing file read as the host opens one.
TEST(DefinitionsBeside, UndoRedoAndReopeningKeepWhatADefinitionHolds) {
    TestDrawing d;
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, d.get()), ZkRx::kRetOK);
    ZkDbObjectId systemId;
    ASSERT_EQ(TevbDictDuctSystemDef::getDefaultId(systemId, d.get()), Zkad::eOk);
    auto* tags = new TevbDbTagsDef;
    ZkDbObjectId tagsId;
    ASSERT_EQ(TevbDictTagsDef(d.get()).add("Equipment", tags, tagsId), Zkad::eOk);
    tags->close();

    // Recording starts after the tags definition has been added, so the undo below takes back the
    // values given to the two definitions and leaves the objects themselves in place for state to
    // open.
    d.db().setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbDuctSystemDef> def(systemId, ZkDb::kForWrite);
        ASSERT_TRUE(def);
        def->setLayerOverride("Duct", "M-DUCT");
        def->setValueB(4.0);
        ZkDbObjectPointer<TevbDbTagsDef> t(tagsId, ZkDb::kForWrite);
        ASSERT_TRUE(t);
        auto* r = new TevbTagReference;
        r->setText2("Tag");
        r->setFlag2(true);
        r->setScale(ZkGeScale3d(2, 3, -4));
        ASSERT_EQ(t->addTagReference(r), Zkad::eOk);
    }
    // Read only: an open for write while recording is a change, which forgets what redo would
    // put back.
    auto state = [&](int32_t& overrides, double& valueB, int32_t& references) {
        ZkDbObjectPointer<TevbDbDuctSystemDef> def(systemId, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbTagsDef> t(tagsId, ZkDb::kForRead);
        ASSERT_TRUE(def && t);
        overrides = def->getLayerOverrideCount();
        valueB = 0;
        // The status is not checked here. The 0 set just before is overwritten on success, which
        // is how the -1.0 expected after the undo is known to come from the definition.
        def->getValueB(valueB);
        references = t->getTagReferenceCount();
    };
    int32_t overrides = 0, references = 0;
    double valueB = 0;
    state(overrides, valueB, references);
    ASSERT_EQ(overrides, 1);
    ASSERT_EQ(references, 1);
    ASSERT_EQ(d.db().undo(), Zkad::eOk);
    state(overrides, valueB, references);
    EXPECT_EQ(overrides, 0);
    EXPECT_EQ(valueB, -1.0);
    EXPECT_EQ(references, 0);
    ASSERT_EQ(d.db().redo(), Zkad::eOk);
    state(overrides, valueB, references);
    EXPECT_EQ(overrides, 1);
    EXPECT_EQ(valueB, 4.0);
    EXPECT_EQ(references, 1);
    d.db().setUndoRecording(false);

    ReopenedDrawing reopened = saveAndReopenAsTheHostOpens(d.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    ZkDbObjectPointer<TevbDbTagsDef> t(reopened.idOf(tagsId), ZkDb::kForRead);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->getTagReferenceCount(), 1);
    const TevbTagReference* r = t->getTagReferenceAt(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getText2(), "Tag");
    // Flag 2 is bit 2 of the word, so setting it alone gives 1 << 2 = 4.
    EXPECT_EQ(r->flags(), 4);
    ZkGeScale3d s;
    r->getScale(s);
    EXPECT_EQ(s, ZkGeScale3d(2, 3, -4));
    // The reopened drawing has its own ids, so the old systemId has to go through idOf first.
    ZkDbObjectPointer<TevbDbDuctSystemDef> def(reopened.idOf(systemId), ZkDb::kForWrite);
    ASSERT_TRUE(def);
    std::string out;
    EXPECT_EQ(def->getLayerOverride("duct", out), "M-DUCT");
    EXPECT_EQ(def->getValueB(valueB), Zkad::eOk);
    EXPECT_EQ(valueB, 4.0);
}

} // namespace definitions_definitionsbeside_test
