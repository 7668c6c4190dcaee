/*
 * Checks a tags definition at three levels: the setters of one reference, the index operations on
 * the list, and storage through DWG, DXF, copying and a saved drawing. reference() builds entries
 * in which few values vary, and expectSame() compares two lists entry by entry, so the stream and
 * copy tests share one comparison. Those tests work on the bare TevbImpTagsDef, while the tests of
 * modification marks and of the dictionary put a TevbDbTagsDef into a database.
 */
#include "tessaly45/definitions/tagsdef.h"

#include "support/filing.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace definitions_tagsdef_test {

namespace {

// A flagBit of 1 or 3 picks the setter to call; another value, such as the 0 of the index test,
// leaves the flags as a new reference has them. The raw pointer goes straight into addTagReference
// at the call sites.
TevbTagReference* reference(const char* text, double sx, int32_t flagBit) {
    auto* r = new TevbTagReference;
    r->setText1(text);
    r->setText4("four");
    r->setScale(ZkGeScale3d(sx, 2, 3));
    r->setVector(ZkGeVector2d(0.5, -1));
    if (flagBit == 1) r->setFlag1(true);
    if (flagBit == 3) r->setFlag3(true);
    return r;
}

void expectSame(const TevbImpTagsDef& a, const TevbImpTagsDef& b) {
    // Must stop here when the counts differ, because the loop would then run past the end of b and
    // dereference the null that getTagReferenceAt gives for a bad index.
    ASSERT_EQ(a.getTagReferenceCount(), b.getTagReferenceCount());
    for (int32_t i = 0; i < a.getTagReferenceCount(); ++i) {
        const TevbTagReference* x = a.getTagReferenceAt(i);
        const TevbTagReference* y = b.getTagReferenceAt(i);
        EXPECT_EQ(x->getText1(), y->getText1());
        EXPECT_EQ(x->getText4(), y->getText4());
        ZkGeScale3d s1, s2;
        x->getScale(s1);
        y->getScale(s2);
        EXPECT_EQ(s1, s2);
        ZkGeVector2d v1, v2;
        x->getVector(v1);
        y->getVector(v2);
        EXPECT_EQ(v1, v2);
        EXPECT_EQ(x->flags(), y->flags());
    }
}

} // namespace

TEST(TagReference, ANewReferenceAndItsSetters) {
    EXPECT_EQ(tevPersistentIdOf(TevbTagReference::desc()), 10091);
    EXPECT_EQ(tevPersistentIdOf(TevbImpTagsDef::desc()), 10092);
    EXPECT_EQ(TevbDbTagsDef::desc()->myParent(), TevDbDictRecord::desc());
    ZkDbDatabase db;
    ZkDbObjectId id;
    auto* def = new TevbDbTagsDef;
    db.addZkDbObject(id, def);
    auto* r = new TevbTagReference;
    // r stays usable after it is added, so the setters below act on the entry inside def, and that
    // is how they can mark def as modified.
    ASSERT_EQ(def->addTagReference(r), Zkad::eOk);
    ZkGeScale3d s;
    r->getScale(s);
    EXPECT_EQ(s, ZkGeScale3d(1, 1, 1));
    // Starts at (7, 7) so that the zero vector expected below must have been written by getVector.
    ZkGeVector2d v(7, 7);
    r->getVector(v);
    EXPECT_EQ(v, ZkGeVector2d(0, 0));
    EXPECT_EQ(r->getText2(), "");
    EXPECT_EQ(r->flags(), 0);
    r->setText2("abc");
    // Cleared so that the mark seen below can come only from the change of abc to ABC.
    def->clearModified();
    r->setText2("ABC"); // letter case counts
    EXPECT_EQ(r->getText2(), "ABC");
    EXPECT_TRUE(def->isModified());
    r->setFlag2(true);
    EXPECT_EQ(r->flags(), 4);
    def->clearModified();
    // The flag is already set, so this call changes nothing and must leave the definition
    // unmarked.
    r->setFlag2(true);
    EXPECT_FALSE(def->isModified());
    r->setFlag2(false);
    EXPECT_FALSE(r->getFlag2());
    def->close();
}

TEST(TagsDef, IndexOperationsAndNullReferences) {
    TevbDbTagsDef def;
    EXPECT_EQ(def.removeTagReferenceAt(0), Zkad::eInvalidIndex);
    EXPECT_EQ(def.addTagReference(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(def.getTagReferenceAt(0), nullptr);
    def.addTagReference(reference("a", 1, 0));
    def.addTagReference(reference("b", 1, 0));
    EXPECT_EQ(def.getTagReferenceAt(-1), nullptr);
    // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(def.getTagReferenceForWrite(2), nullptr);
    // Later entries move down after a removal: b goes from index 1 to index 0.
    EXPECT_EQ(def.removeTagReferenceAt(0), Zkad::eOk);
    EXPECT_EQ(def.getTagReferenceAt(0)->getText1(), "b");
    EXPECT_EQ(def.removeAllTagReferences(), Zkad::eOk);
    EXPECT_EQ(def.getTagReferenceCount(), 0);
}

TEST(TagsDef, ReferencesKeepTheirOrderAndValuesThroughDwgDxfAndCopy) {
    TevbImpTagsDef def;
    def.addTagReference(reference("first", 1.5, 1));
    def.addTagReference(reference("second", 2.5, 3));
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler dwg(type);
        ASSERT_EQ(def.dwgOutFields(&dwg), Zkad::eOk);
        dwg.rewind();
        TevbImpTagsDef back;
        ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
        expectSame(def, back);
    }
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kBagFiler}) {
        ZkDbDxfFiler dxf(type);
        ASSERT_EQ(def.dxfOutFields(&dxf), Zkad::eOk);
        TevbImpTagsDef back;
        ASSERT_EQ(back.dxfInFields(&dxf), Zkad::eOk);
        expectSame(def, back);
    }
    TevbImpTagsDef copy;
    ASSERT_EQ(copy.copyFrom(&def), Zkad::eOk);
    expectSame(def, copy);
    TevImpDictRecord other;
    EXPECT_EQ(copy.copyFrom(&other), Zkad::eInvalidInput);
    ZkDbDxfFiler newer;
    // A record written by hand with 46 as its 170 value; the reader answers eMakeMeProxy instead
    // of taking it in.
    newer.writeString(100, "TevImpDictRecord");
    newer.writeString(100, "TevbImpTagsDef");
    newer.writeInt16(170, 46);
    TevbImpTagsDef refused;
    EXPECT_EQ(refused.dxfInFields(&newer), Zkad::eMakeMeProxy);
}

TEST(TagsDef, TheDictionaryKeepsDefinitionsThroughTheDrawingFile) {
    ZkDbDatabase db;
    TevbDictTagsDef dict(&db);
    EXPECT_EQ(dict.dictionaryName(), "TEVB_TAGSDEFS");
    EXPECT_FALSE(dict.keepsDefaultEntry());
    auto* def = new TevbDbTagsDef;
    ZkDbObjectId id;
    ASSERT_EQ(dict.add("Equipment", def, id), Zkad::eOk);
    // add() leaves def open, so it can still be filled before close().
    def->addTagReference(reference("tag", 4, 1));
    def->close();
    ReopenedDrawing reopened = saveAndReopen(db);
    ASSERT_EQ(reopened.status, Zkad::eOk);
    TevbDictTagsDef again(reopened.db.get());
    ZkDbObjectId backId;
    // Looked up in lower case although stored as Equipment: the dictionary finds names regardless
    // of case.
    ASSERT_EQ(again.getAt("equipment", backId), Zkad::eOk);
    TevbDbTagsDef* back = nullptr;
    ASSERT_EQ(TevbDbTagsDef::openAndCast(back, backId, ZkDb::kForRead), Zkad::eOk);
    ASSERT_EQ(back->getTagReferenceCount(), 1);
    EXPECT_TRUE(back->getTagReferenceAt(0)->getFlag1());
    ZkGeScale3d s;
    back->getTagReferenceAt(0)->getScale(s);
    EXPECT_EQ(s, ZkGeScale3d(4, 2, 3));
    back->close();
}

} // namespace definitions_tagsdef_test
