/*
 * Checks how an object in a drawing is given a named classification and how that survives use. A
 * manager finds or makes one record per kind and name in the drawing's dictionaries; setting a
 * classification stores a link to that record in the object's extension dictionary, and getting it
 * follows the link back. The tests take this path through save and reopen, undo, and cloning
 * within and between drawings, and they feed it ids, names and filed data that must be refused.
 * Most checks start the output id at a valid value, so that a null afterwards proves the call
 * cleared it.
 */
#include "tevbase/classification.h"

#include "tevbase/layerkey.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/db/idmapping.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace classification_test {

namespace {

// A drawing with a stand-in style (any record will do; this one can be cloned) in a dictionary
// of the named-object dictionary.
struct StyleDrawing {
    // The ids below belong to this database and are of use only while it lives.
    std::unique_ptr<ZkDbDatabase> db = std::make_unique<ZkDbDatabase>();
    ZkDbObjectId styles;
    ZkDbObjectId style;

    StyleDrawing() {
        TevDbClassification::desc();
        TevDbClassificationLink::desc();
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        auto* dict = new ZkDbDictionary;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_EQ(nod->setAt("STYLES", dict, styles), Zkad::eOk);
        auto* record = new TevDbLayerKeyStyle;
        EXPECT_EQ(dict->setAt("Standard", record, style), Zkad::eOk);
        // Both objects are still open after setAt. They are closed here because the tests open the
        // record again by its id, some of them for write.
        record->close();
        dict->close();
    }
};

// Puts a dictionary (no classification record) under the name among the drawing's duct
// classifications, which must exist already.
void putStrayDictionary(const StyleDrawing& d, const char* name) {
    // Walks from the named-object dictionary to TEV_CLASSIFICATIONS, then to the kind's own
    // dictionary, where the names are the keys. A failed step returns from here only, so callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ZkDbObjectId all, kind, stray;
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(d.db->namedObjectsDictionaryId(), ZkDb::kForRead);
        ASSERT_EQ(nod->getAt("TEV_CLASSIFICATIONS", all), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<ZkDbDictionary> a(all, ZkDb::kForRead);
        ASSERT_EQ(a->getAt("Duct Type", kind), Zkad::eOk);
    }
    ZkDbObjectPointer<ZkDbDictionary> k(kind, ZkDb::kForWrite);
    auto* other = new ZkDbDictionary;
    ASSERT_EQ(k->setAt(name, other, stray), Zkad::eOk);
    other->close();
}

// Gives an empty string when the id does not open as a classification, so a comparison with an
// expected name fails instead of crashing.
std::string nameOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevDbClassification> record(id, ZkDb::kForRead);
    std::string name;
    if (record) record->getName(name);
    return name;
}

// Drops the status: a null id stands for every reason there is no classification. Tests that care
// which reason it was call tevGetClassification themselves.
ZkDbObjectId classificationOf(const ZkDbObjectId& obj) {
    ZkDbObjectId id;
    tevGetClassification(obj, id);
    return id;
}

// Opens for write because tevSetClassification refuses an object open only for read. The object is
// closed again on return, so a caller can read the result or undo straight away.
Zkad::ErrorStatus classify(const ZkDbObjectId& obj, const ZkDbObjectId& classification) {
    ZkDbObjectPointer<ZkDbObject> open(obj, ZkDb::kForWrite);
    if (!open) return open.openStatus();
    return tevSetClassification(open.object(), classification);
}

// The two managers differ only in the kind, which is also the key of the dictionary their records
// lie in. That is why Elbow can exist once under each.
const TevClassificationManager kDucts(nullptr, "Duct Type");
const TevClassificationManager kPipes(nullptr, "Pipe Type");

TEST(Classifications, OneRecordPerKindAndNameFoundOrMade) {
    StyleDrawing d;
    ZkDbObjectId elbow, again, pipeElbow, tee;
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "Elbow", elbow), Zkad::eOk);
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "ELBOW", again), Zkad::eOk);
    ASSERT_EQ(kPipes.findClassification(d.db.get(), "Elbow", pipeElbow), Zkad::eOk);
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "Tee", tee), Zkad::eOk);
    EXPECT_EQ(again, elbow);
    EXPECT_NE(pipeElbow, elbow);
    EXPECT_NE(tee, elbow);
    // The record keeps the spelling it was made with, although ELBOW found it as well: names are
    // matched without regard to case.
    EXPECT_EQ(nameOf(elbow), "Elbow");

    // Set to a real id first, so that the null check below shows the refused call cleared it.
    ZkDbObjectId id = elbow;
    EXPECT_EQ(kDucts.findClassification(d.db.get(), "", id), Zkad::eInvalidInput);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(kDucts.findClassification(nullptr, "Elbow", id), Zkad::eNoDatabase);
    // The base library names no codes.
    id = elbow;
    EXPECT_EQ(kDucts.getClassificationId(d.db.get(), id, 3), Zkad::eInvalidInput);
    EXPECT_TRUE(id.isNull());

    // A drawing whose dictionary holds something else under a name refuses it.
    ASSERT_NO_FATAL_FAILURE(putStrayDictionary(d, "Wye"));
    EXPECT_EQ(kDucts.findClassification(d.db.get(), "Wye", id), Zkad::eWrongObjectType);
    EXPECT_TRUE(id.isNull());
}

// Looking up finds what finding made and never makes a record: a drawing without the name (or
// without any classification yet) answers a null id and keeps its objects as they were.
TEST(Classifications, LookingUpFindsWithoutMaking) {
    StyleDrawing d;
    // Counted before the first lookup, so that a dictionary made on the way would show up as well
    // as a record.
    const size_t objects = d.db->numObjects();
    ZkDbObjectId id = d.style;
    // A name that is absent is no error: the status is eOk and only the null id tells the caller.
    ASSERT_EQ(kDucts.lookUpClassification(d.db.get(), "Elbow", id), Zkad::eOk);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(d.db->numObjects(), objects);

    ZkDbObjectId elbow;
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "Elbow", elbow), Zkad::eOk);
    // Counted again, because finding Elbow has just added objects to the drawing.
    const size_t made = d.db->numObjects();
    struct Case {
        const TevClassificationManager* manager;
        const char* name;
        bool found;
    } cases[] = {{&kDucts, "Elbow", true},
                 {&kDucts, "elbow", true},
                 {&kDucts, "Tee", false},
                 {&kPipes, "Elbow", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back before each row; otherwise the id found by one row could pass for the answer of
        // the next.
        id = d.style;
        ASSERT_EQ(c.manager->lookUpClassification(d.db.get(), c.name, id), Zkad::eOk);
        EXPECT_EQ(id, c.found ? elbow : ZkDbObjectId());
    }
    EXPECT_EQ(d.db->numObjects(), made);

    id = elbow;
    EXPECT_EQ(kDucts.lookUpClassification(d.db.get(), "", id), Zkad::eInvalidInput);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(kDucts.lookUpClassification(nullptr, "Elbow", id), Zkad::eNoDatabase);
    // A name holding something other than a classification is refused.
    ASSERT_NO_FATAL_FAILURE(putStrayDictionary(d, "Wye"));
    EXPECT_EQ(kDucts.lookUpClassification(d.db.get(), "Wye", id), Zkad::eWrongObjectType);
    EXPECT_TRUE(id.isNull());
}

TEST(Classifications, TheObjectKeepsItsClassificationThroughSaveAndReopen) {
    StyleDrawing d;
    ZkDbObjectId elbow, tee;
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "Elbow", elbow), Zkad::eOk);
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "Tee", tee), Zkad::eOk);

    ZkDbObjectId id = elbow;
    // An object without a classification answers eKeyNotFound, unlike a null object id, which
    // answers eNullObjectId.
    EXPECT_EQ(tevGetClassification(d.style, id), Zkad::eKeyNotFound);
    EXPECT_TRUE(id.isNull());
    {
        // The classification is a good one here; it is refused only because the object is open for
        // read.
        ZkDbObjectPointer<ZkDbObject> read(d.style, ZkDb::kForRead);
        EXPECT_EQ(tevSetClassification(read.object(), elbow), Zkad::eWasNotOpen);
    }
    ASSERT_EQ(classify(d.style, elbow), Zkad::eOk);
    EXPECT_EQ(classificationOf(d.style), elbow);
    // Setting a second time replaces the first classification; the object has one at a time.
    ASSERT_EQ(classify(d.style, tee), Zkad::eOk);
    EXPECT_EQ(classificationOf(d.style), tee);

    const std::string path = ::testing::TempDir() + "classification_kept.vdwg";
    ASSERT_EQ(zkdbSaveDrawingFile(d.db.get(), path), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> reopened;
    ASSERT_EQ(zkdbOpenDrawingFile(path, reopened), Zkad::eOk);
    std::remove(path.c_str());
    // An object id belongs to one database, so the style is found in the reopened drawing by its
    // handle, which the file keeps.
    const ZkDbObjectId style = reopened->getObjectId(d.style.handle());
    const ZkDbObjectId back = classificationOf(style);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(nameOf(back), "Tee");
    // The reopened drawing finds the same record rather than making another.
    ZkDbObjectId found;
    ASSERT_EQ(kDucts.findClassification(reopened.get(), "Tee", found), Zkad::eOk);
    EXPECT_EQ(found, back);
}

TEST(Classifications, SettingRefusesWhatIsNoClassificationOfTheDrawing) {
    StyleDrawing d;
    StyleDrawing other;
    // A real record, but of the other drawing. A link to it would point out of the drawing that
    // holds the object.
    ZkDbObjectId elsewhere;
    ASSERT_EQ(kDucts.findClassification(other.db.get(), "Elbow", elsewhere), Zkad::eOk);
    EXPECT_EQ(classify(d.style, ZkDbObjectId()), Zkad::eNullObjectId);
    EXPECT_EQ(classify(d.style, elsewhere), Zkad::eInvalidInput);
    EXPECT_EQ(classify(d.style, d.styles), Zkad::eWrongObjectType);
    EXPECT_EQ(tevSetClassification(nullptr, elsewhere), Zkad::eNullObjectPointer);
    // A record that was never added to a drawing, so there is no database to keep a link in.
    TevDbDictRecord loose(0);
    EXPECT_EQ(tevSetClassification(&loose, elsewhere), Zkad::eNoDatabase);
    // None of the refusals above left a link behind on the style.
    EXPECT_TRUE(classificationOf(d.style).isNull());
    ZkDbObjectId id;
    EXPECT_EQ(tevGetClassification(ZkDbObjectId(), id), Zkad::eNullObjectId);
}

// Undo takes back the first classification and a change of it.
TEST(Classifications, UndoRestoresWhatTheObjectHadBefore) {
    StyleDrawing d;
    ZkDbObjectId elbow, tee;
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "Elbow", elbow), Zkad::eOk);
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "Tee", tee), Zkad::eOk);

    // Recording starts only after both records exist, so the undo takes back the classifying and
    // leaves elbow and tee in place.
    d.db->setUndoRecording(true);
    ASSERT_EQ(classify(d.style, elbow), Zkad::eOk);
    ASSERT_EQ(d.db->undo(), Zkad::eOk);
    EXPECT_TRUE(classificationOf(d.style).isNull());

    ASSERT_EQ(classify(d.style, elbow), Zkad::eOk);
    // Turning recording off and on separates the two settings, so that the undo below takes back
    // the change to tee but not the first classification.
    d.db->setUndoRecording(false);
    d.db->setUndoRecording(true);
    ASSERT_EQ(classify(d.style, tee), Zkad::eOk);
    EXPECT_EQ(classificationOf(d.style), tee);
    ASSERT_EQ(d.db->undo(), Zkad::eOk);
    EXPECT_EQ(classificationOf(d.style), elbow);
}

// A copy in the drawing keeps the record; a copy into another drawing takes the record of the
// same name there, or brings it along.
TEST(Classifications, ClonesKeepTheClassificationByName) {
    StyleDrawing d;
    ZkDbObjectId elbow;
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "Elbow", elbow), Zkad::eOk);
    ASSERT_EQ(classify(d.style, elbow), Zkad::eOk);

    ZkDbIdMapping same;
    ASSERT_EQ(d.db->deepCloneObjects({d.style}, d.styles, same), Zkad::eOk);
    // The pair goes in with the source id as its key; compute() fills in the id of the copy, or
    // answers false if that object was not cloned.
    ZkDbIdPair copy(d.style, ZkDbObjectId(), false);
    ASSERT_TRUE(same.compute(copy));
    EXPECT_EQ(classificationOf(copy.value()), elbow);

    // The first pass copies into a drawing without Elbow, so the record has to come along. The
    // second has its own Elbow, which must be used instead of a duplicate.
    for (bool targetHasIt : {false, true}) {
        SCOPED_TRACE(targetHasIt);
        StyleDrawing target;
        ZkDbObjectId own;
        if (targetHasIt) {
            ASSERT_EQ(kDucts.findClassification(target.db.get(), "Elbow", own), Zkad::eOk);
        }
        ZkDbIdMapping mapping;
        ASSERT_EQ(d.db->wblockCloneObjects({d.style}, target.styles, mapping), Zkad::eOk);
        ZkDbIdPair pair(d.style, ZkDbObjectId(), false);
        ASSERT_TRUE(mapping.compute(pair));
        const ZkDbObjectId there = classificationOf(pair.value());
        ASSERT_FALSE(there.isNull());
        // The link must have been redirected: a copy still pointing at the record in the source
        // drawing would fail here.
        EXPECT_EQ(there.database(), target.db.get());
        EXPECT_EQ(nameOf(there), "Elbow");
        ZkDbObjectId found;
        ASSERT_EQ(kDucts.findClassification(target.db.get(), "Elbow", found), Zkad::eOk);
        // The record that came along is filed under its kind and name, so a later search in the
        // target finds it and makes no second one.
        EXPECT_EQ(found, there);
        if (targetHasIt) {
            EXPECT_EQ(there, own);
        }
    }
}

// The link files its version and the record; a newer version and a link naming something that
// is no classification are refused.
TEST(Classifications, TheLinkFilesItsRecordAndRefusesWhatItCannotUse) {
    StyleDrawing d;
    ZkDbObjectId elbow;
    ASSERT_EQ(kDucts.findClassification(d.db.get(), "Elbow", elbow), Zkad::eOk);
    TevDbClassificationLink link;
    ASSERT_EQ(link.setClassificationId(elbow), Zkad::eOk);

    ZkDbDwgFiler dwg(ZkDb::kCopyFiler, d.db.get());
    ASSERT_EQ(link.dwgOutFields(&dwg), Zkad::eOk);
    // The filer is read back from the start; without the rewind the read would begin behind what
    // was just written.
    dwg.rewind();
    TevDbClassificationLink back;
    ASSERT_EQ(back.dwgInFields(&dwg), Zkad::eOk);
    EXPECT_EQ(back.classificationId(), elbow);

    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.db.get());
    ASSERT_EQ(link.dxfOutFields(&dxf), Zkad::eOk);
    TevDbClassificationLink fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(fromDxf.classificationId(), elbow);

    // A version below the filed one is refused just like one above it, which is why 0 stands
    // beside 2.
    for (int16_t version : {int16_t(2), int16_t(0)}) {
        ZkDbDwgFiler newer(ZkDb::kCopyFiler, d.db.get());
        newer.writeInt16(version);
        newer.writeHardPointerId(elbow);
        newer.rewind();
        TevDbClassificationLink refused;
        EXPECT_EQ(refused.dwgInFields(&newer), Zkad::eMakeMeProxy) << version;
        // A valid pointer followed the version, yet the link holds nothing: refused data must not
        // leave a half-read link.
        EXPECT_TRUE(refused.classificationId().isNull());
        ZkDbDwgFiler record(ZkDb::kCopyFiler, d.db.get());
        record.writeInt16(version);
        record.rewind();
        TevDbClassification classification;
        EXPECT_EQ(classification.dwgInFields(&record), Zkad::eMakeMeProxy) << version;
    }

    // A stored link that names the style dictionary: the object keeps no classification.
    ASSERT_EQ(classify(d.style, elbow), Zkad::eOk);
    // The link lies in the style's extension dictionary under TEV_CLASSIFICATION. Each step below
    // closes what it opened before the next begins.
    ZkDbObjectId xdict, linkId;
    {
        ZkDbObjectPointer<ZkDbObject> style(d.style, ZkDb::kForRead);
        xdict = style->extensionDictionary();
    }
    {
        ZkDbObjectPointer<ZkDbDictionary> x(xdict, ZkDb::kForRead);
        ASSERT_EQ(x->getAt("TEV_CLASSIFICATION", linkId), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevDbClassificationLink> stored(linkId, ZkDb::kForWrite);
        // The link itself takes any id without checking its type, so it is the reading side that
        // has to notice that this one names a dictionary.
        ASSERT_EQ(stored->setClassificationId(d.styles), Zkad::eOk);
    }
    ZkDbObjectId id = elbow;
    EXPECT_EQ(tevGetClassification(d.style, id), Zkad::eKeyNotFound);
    EXPECT_TRUE(id.isNull());
    // Setting again mends it.
    ASSERT_EQ(classify(d.style, elbow), Zkad::eOk);
    EXPECT_EQ(classificationOf(d.style), elbow);
}

} // namespace

} // namespace classification_test
