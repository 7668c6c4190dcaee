/*
 * Tests the variables object that a drawing keeps in its named objects dictionary: a store from
 * one object id to an ordered list of the ids it depends on. The tests change the store, file it
 * through DWG and DXF filers, undo changes, look the object up and carry it through a saved
 * drawing. Helpers turn the store into plain handles by writing it to a copy filer and parsing the
 * stream, which lets stores of different drawings be compared. Tests that go through a drawing
 * must close the object after each open, since a writer left open makes later opens fail.
 */
#include "zelcor45/frame/vars.h"

#include "loaded_module.h"
#include "tevresmgr/strings.h"
#include "zelcor45/frame/app.h"
#include "zelcor45/frame/services.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace frame_vars_test {

namespace {

using IdList = std::vector<ZkDbObjectId>;
// A store as handles, for comparing stores of two drawings.
using HandleStore = std::map<uint64_t, std::vector<uint64_t>>;

ZkDbObjectId idIn(ZkDbDatabase& db, uint64_t handle) {
    return ZkDbObjectId(&db, handle);
}

TevbDatabaseDataZelcor* dataOf(ZkDbDatabase* db) {
    return ZelcorServices::instance()->getDatabaseData(db);
}

size_t namedObjectCount(ZkDbDatabase& db) {
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForRead);
    return nod ? nod->numEntries() : 0;
}

// The list starts empty, so what comes back is the stored list in its stored order. The check is
// EXPECT because gtest's fatal ASSERT returns without a value and cannot stand in a function that
// returns one.
IdList dependenciesOf(const TevbDbVarsZelcor& vars, const ZkDbObjectId& id) {
    IdList out;
    EXPECT_EQ(vars.getDependencies(id, out), Zkad::eOk);
    return out;
}

// The store as it is filed: entry count, then each key and its list, read back from a DWG
// stream written by the object.
struct FiledStore {
    int16_t version = 0;
    HandleStore entries;
    // Differs from 0, the count of a store that was filed empty.
    int32_t count = -1;
};

// Mirrors the field order that dwgOutFields uses for the current version: version, entry count,
// then for each entry a key, a list length and the ids. It knows nothing of the legacy Boolean or
// of versions without a store, so it suits streams the object wrote itself. A change to the filed
// form has to be made here and in writeStream too.
FiledStore readFiledStore(ZkDbDwgFiler& filer) {
    FiledStore filed;
    filer.rewind();
    filer.readInt16(&filed.version);
    filer.readInt32(&filed.count);
    for (int32_t i = 0; i < filed.count && filer.filerStatus() == Zkad::eOk; ++i) {
        ZkDbObjectId key;
        filer.readHardPointerId(&key);
        int32_t n = 0;
        filer.readInt32(&n);
        // Indexing the map creates the key even when n is 0, so an entry with an empty list shows
        // up as {0x40, {}} and is not lost from the comparison.
        std::vector<uint64_t>& ids = filed.entries[key.handle()];
        for (int32_t j = 0; j < n; ++j) {
            ZkDbObjectId id;
            filer.readHardPointerId(&id);
            ids.push_back(id.handle());
        }
    }
    EXPECT_EQ(filer.filerStatus(), Zkad::eOk);
    // Nothing may follow the last list, so a field added at the end of the filed form fails here.
    EXPECT_TRUE(filer.atEnd());
    return filed;
}

// Writes a stream by hand as a drawing of the given class version holds it: the version, the
// legacy Boolean of versions 20 to 29, and the store when the version carries one.
void writeStream(ZkDbDwgFiler& filer, int16_t version, const HandleStore& store) {
    ZkDbDatabase* db = filer.database();
    filer.writeInt16(version);
    if (version >= 20 && version <= 29) filer.writeBoolean(true);
    // Version 33 ends after the version number and 34 goes on with the store. Version 25, for
    // example, is the number and one Boolean, with the given store left out.
    if (version > 33) {
        filer.writeInt32(static_cast<int32_t>(store.size()));
        for (const auto& entry : store) {
            filer.writeHardPointerId(ZkDbObjectId(db, entry.first));
            filer.writeInt32(static_cast<int32_t>(entry.second.size()));
            for (uint64_t h : entry.second)
                filer.writeHardPointerId(ZkDbObjectId(db, h));
        }
    }
    // Back to the start, so that the object's next read begins at the version.
    filer.rewind();
}

// A variables object outside any drawing: open for write as a new object is.
struct LooseVars {
    explicit LooseVars(const HandleStore& store = {}) {
        zelcorLoadedApp();
        // Entries go in through addDependency, one pair at a time, so a key with an empty list
        // adds nothing here. A store with such a key has to come from a stream, as writeStream
        // makes it.
        for (const auto& entry : store)
            for (uint64_t h : entry.second)
                EXPECT_EQ(vars.addDependency(idIn(db, entry.first), idIn(db, h)), Zkad::eOk);
    }
    // getDependencies answers for one key at a time, so the whole store is read by filing it out
    // and parsing the result. The outcome holds handles without their database, which is what
    // allows a target's store to be compared with a source's.
    HandleStore handles() {
        ZkDbDwgFiler filer(ZkDb::kCopyFiler, &db);
        EXPECT_EQ(vars.dwgOutFields(&filer), Zkad::eOk);
        return readFiledStore(filer).entries;
    }
    // Declared before vars, so it is built first and destroyed last, and the ids held in vars name
    // a drawing that still exists.
    ZkDbDatabase db;
    TevbDbVarsZelcor vars;
};

ZkDbDxfItem text(int groupCode, const char* value) {
    ZkDbDxfItem item;
    item.groupCode = groupCode;
    item.text = value;
    return item;
}

ZkDbDxfItem version(int16_t value) {
    ZkDbDxfItem item;
    item.groupCode = 170;
    item.integer = value;
    return item;
}

// The 0x40 entry has two ids, to show order and partial removal, while 0x50 has a single one, so
// taking it out empties the entry. 0x40 is both a key and a dependency.
const HandleStore kSample = {{0x40, {0x41, 0x42}}, {0x50, {0x40}}};

// Restores the working drawing a test changed.
struct WorkingDrawing {
    // The old drawing is saved in the initialiser list, before the body sets the new one. In the
    // other order the destructor would put the test's own drawing back.
    explicit WorkingDrawing(ZkDbDatabase* db) : saved(zkdbWorkingDatabase()) {
        zkdbSetWorkingDatabase(db);
    }
    ~WorkingDrawing() { zkdbSetWorkingDatabase(saved); }
    ZkDbDatabase* saved;
};

} // namespace

TEST(TevbDbVarsZelcor, IsAPersistentClassOfTheModuleUnderItsDxfAndApplicationNames) {
    zelcorLoadedApp();
    ZkRxClass* cls = TevbDbVarsZelcor::desc();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(zkrxClassDictionary()->at("TevbDbVarsZelcor"), cls);
    EXPECT_EQ(cls->myParent()->name(), "TevDbVars");
    EXPECT_EQ(cls->dwgVersion(), 23);
    EXPECT_EQ(cls->maintenanceVersion(), 3);
    EXPECT_EQ(cls->proxyFlags(), 129);
    EXPECT_EQ(cls->dxfName(), "TEV_VARS_ZELCOR");
    EXPECT_EQ(cls->appName(), "Zelcor45|Custom Application");
    EXPECT_FALSE(tevLoadString(zelcorResourceTable(), 13051).empty());

    ZkRxObject* made = cls->create();
    TevbDbVarsZelcor* vars = TevbDbVarsZelcor::cast(made);
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(vars->getFirstVersion(), 33);
    EXPECT_EQ(vars->getCurrentVersion(), 45);
    // The object was never added to a drawing, so the test owns it and has to delete it.
    delete made;
}

// ---------------------------------------------------------------------------------------------
// The store

TEST(DependencyStore, AddsAPairOnceAndMarksTheObjectModifiedOnlyOnChange) {
    zelcorLoadedApp();
    ZkDbDatabase db;
    TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForWrite, &db);
    ASSERT_NE(vars, nullptr);
    const ZkDbObjectId a = idIn(db, 0x40), b = idIn(db, 0x41), c = idIn(db, 0x42);
    // The first open makes the object, so the marks are cleared here and the next check shows the
    // effect of addDependency alone.
    db.clearModifiedMarks();

    EXPECT_EQ(vars->addDependency(a, b), Zkad::eOk);
    EXPECT_TRUE(vars->isModified());
    EXPECT_EQ(vars->addDependency(a, c), Zkad::eOk);
    db.clearModifiedMarks();
    EXPECT_EQ(vars->addDependency(a, b), Zkad::eOk);
    EXPECT_FALSE(vars->isModified()) << "a pair already present changes nothing";
    EXPECT_EQ(dependenciesOf(*vars, a), (IdList{b, c}));

    // An unknown dependency under a known key and an unknown key both answer eOk, so the status
    // does not tell a caller whether a pair was removed.
    EXPECT_EQ(vars->removeDependency(a, idIn(db, 0x99)), Zkad::eOk);
    EXPECT_EQ(vars->removeDependency(idIn(db, 0x99), b), Zkad::eOk);
    EXPECT_FALSE(vars->isModified()) << "removing what is absent changes nothing";
    EXPECT_EQ(vars->removeDependency(a, b), Zkad::eOk);
    EXPECT_TRUE(vars->isModified());
    EXPECT_EQ(dependenciesOf(*vars, a), (IdList{c}));

    // Null ids are never stored.
    EXPECT_EQ(vars->addDependency(ZkDbObjectId(), b), Zkad::eNullObjectId);
    EXPECT_EQ(vars->addDependency(a, ZkDbObjectId()), Zkad::eNullObjectId);
    EXPECT_EQ(dependenciesOf(*vars, a), (IdList{c}));
    vars->close();
}

TEST(DependencyStore, RemovingTheLastDependencyDropsTheEntryFromTheNextWrite) {
    LooseVars loose(kSample);
    const ZkDbObjectId key = idIn(loose.db, 0x50);
    // This takes the one id under 0x50, and the key must go with it: the count filed below is 1,
    // not 2 with an empty list. An empty list that was read from a drawing is treated differently
    // and stays.
    EXPECT_EQ(loose.vars.removeDependency(key, idIn(loose.db, 0x40)), Zkad::eOk);
    EXPECT_TRUE(dependenciesOf(loose.vars, key).empty());

    ZkDbDwgFiler filer(ZkDb::kCopyFiler, &loose.db);
    ASSERT_EQ(loose.vars.dwgOutFields(&filer), Zkad::eOk);
    FiledStore filed = readFiledStore(filer);
    EXPECT_EQ(filed.count, 1);
    EXPECT_EQ(filed.entries, (HandleStore{{0x40, {0x41, 0x42}}}));
}

TEST(DependencyStore, GetDependenciesAppendsOnlyWhatTheListLacks) {
    LooseVars loose(kSample);
    ZkDbDatabase& db = loose.db;
    // The caller's own entries keep their places. The stored list is 0x41, 0x42: 0x42 is present
    // already and is skipped, and 0x41 goes to the end, giving 0x42, 0x77, 0x41.
    IdList out{idIn(db, 0x42), idIn(db, 0x77)};
    EXPECT_EQ(loose.vars.getDependencies(idIn(db, 0x40), out), Zkad::eOk);
    EXPECT_EQ(out, (IdList{idIn(db, 0x42), idIn(db, 0x77), idIn(db, 0x41)}));

    IdList untouched{idIn(db, 0x77)};
    // A null id and an unknown key are not errors; the list is just left alone.
    EXPECT_EQ(loose.vars.getDependencies(ZkDbObjectId(), untouched), Zkad::eOk);
    EXPECT_EQ(loose.vars.getDependencies(idIn(db, 0x99), untouched), Zkad::eOk);
    EXPECT_EQ(untouched, IdList{idIn(db, 0x77)});
}

TEST(DependencyStore, ChangesNeedWriteAndQueriesNeedRead) {
    zelcorLoadedApp();
    ZkDbDatabase db;
    const ZkDbObjectId a = idIn(db, 0x40), b = idIn(db, 0x41);
    TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForWrite, &db);
    ASSERT_NE(vars, nullptr);
    ASSERT_EQ(vars->addDependency(a, b), Zkad::eOk);
    vars->close();

    // The object stays in the drawing after it is closed; calls through the stale pointer are
    // refused.
    IdList out;
    EXPECT_EQ(vars->addDependency(b, a), Zkad::eWasNotOpen);
    EXPECT_EQ(vars->removeDependency(a, b), Zkad::eWasNotOpen);
    EXPECT_EQ(vars->getDependencies(a, out), Zkad::eWasNotOpen);
    EXPECT_TRUE(out.empty());

    vars = TevbDbVarsZelcor::open(ZkDb::kForRead, &db);
    ASSERT_NE(vars, nullptr);
    // Being open for read is not enough for a change, and the status is the same as for a closed
    // object.
    EXPECT_EQ(vars->addDependency(b, a), Zkad::eWasNotOpen);
    EXPECT_EQ(vars->removeDependency(a, b), Zkad::eWasNotOpen);
    EXPECT_EQ(dependenciesOf(*vars, a), IdList{b});
    vars->close();
}

// ---------------------------------------------------------------------------------------------
// DWG filing

TEST(VarsDwgFiling, WritesTheVersionThenEveryEntryInIdOrderAndReadsThemBack) {
    LooseVars source(kSample);
    ZkDbDwgFiler filer(ZkDb::kCopyFiler, &source.db);
    ASSERT_EQ(source.vars.dwgOutFields(&filer), Zkad::eOk);
    FiledStore filed = readFiledStore(filer);
    EXPECT_EQ(filed.version, 45);
    EXPECT_EQ(filed.count, 2);
    EXPECT_EQ(filed.entries, kSample);

    filer.rewind();
    LooseVars target;
    // The filer was made for the source's drawing and is moved to the target's before the read, so
    // that the ids are read for the drawing that will hold them.
    filer.setDatabase(&target.db);
    ASSERT_EQ(target.vars.dwgInFields(&filer), Zkad::eOk);
    EXPECT_TRUE(filer.atEnd());
    EXPECT_EQ(target.vars.objectVersion(), 45);
    EXPECT_EQ(target.handles(), kSample);
}

TEST(VarsDwgFiling, OnlyVersionsAbove33CarryTheStore) {
    zelcorLoadedApp();
    // Shares no key with kSample, so a read that merged instead of replacing would leave 0x60
    // beside 0x40 and 0x50 and fail the comparison.
    const HandleStore earlier = {{0x60, {0x61}}};
    struct Case {
        int16_t version;
        bool storeRead;
    } cases[] = {{20, false}, {25, false}, {29, false}, {30, false},
                 {33, false}, {34, true},  {44, true},  {45, true}};
    for (const Case& c : cases) {
        // Into a fresh object, and into one that holds entries already: an older drawing leaves
        // what the object holds, a newer one replaces it.
        for (bool holdsEntries : {false, true}) {
            LooseVars loose(holdsEntries ? earlier : HandleStore{});
            ZkDbDwgFiler filer(ZkDb::kFileFiler, &loose.db);
            writeStream(filer, c.version, kSample);
            EXPECT_EQ(loose.vars.dwgInFields(&filer), Zkad::eOk) << c.version;
            // Shows that the legacy Boolean of versions 20, 25 and 29 was consumed, and that
            // nothing was left over for 30 and 33, which have neither Boolean nor store.
            EXPECT_TRUE(filer.atEnd()) << c.version;
            EXPECT_EQ(loose.vars.objectVersion(), c.version);
            HandleStore expected = c.storeRead ? kSample : holdsEntries ? earlier : HandleStore{};
            EXPECT_EQ(loose.handles(), expected) << c.version << " " << holdsEntries;
        }
    }
}

TEST(VarsDwgFiling, ANewerClassVersionIsRefusedWith301AndTheStoreIsKept) {
    zelcorLoadedApp();
    // 46 is the first version above the current 45, so it tests the edge of the refusal; 301 lies
    // far beyond it.
    for (int16_t version : {46, 301}) {
        LooseVars loose(kSample);
        ZkDbDwgFiler filer(ZkDb::kFileFiler, &loose.db);
        writeStream(filer, version, {{0x70, {0x71}}});
        EXPECT_EQ(loose.vars.dwgInFields(&filer), Zkad::eMakeMeProxy) << version;
        EXPECT_EQ(loose.handles(), kSample) << version;
    }
}

TEST(VarsDwgFiling, AnEmptyListReadFromADrawingStaysAndANullKeyIsDropped) {
    zelcorLoadedApp();
    LooseVars loose;
    ZkDbDwgFiler filer(ZkDb::kFileFiler, &loose.db);
    // The map puts key 0 first, so the null entry comes ahead of the good ones. Its list of one id
    // must still be read though the entry is dropped, or the reads of 0x40 and 0x50 would start at
    // the wrong place. Three entries go in and two come out.
    writeStream(filer, 45, {{0, {0x41}}, {0x40, {}}, {0x50, {0x51}}});
    ASSERT_EQ(loose.vars.dwgInFields(&filer), Zkad::eOk);
    EXPECT_TRUE(filer.atEnd());

    ZkDbDwgFiler out(ZkDb::kCopyFiler, &loose.db);
    ASSERT_EQ(loose.vars.dwgOutFields(&out), Zkad::eOk);
    FiledStore filed = readFiledStore(out);
    EXPECT_EQ(filed.count, 2);
    EXPECT_EQ(filed.entries, (HandleStore{{0x40, {}}, {0x50, {0x51}}}));
}

TEST(VarsDwgFiling, ADamagedStreamFailsAndLeavesTheStoreAsItWas) {
    zelcorLoadedApp();
    struct Case {
        const char* what;
        int32_t claimedEntries;
        int32_t claimedIds;
    } cases[] = {
        {"more entries than written", 3, 1},
        {"a list longer than written", 1, 5},
        {"an entry count near the limit", 0x7fffffff, 1},
        {"a list length near the limit", 1, 0x7fffffff},
        {"a negative entry count", -1, 1},
        {"a negative list length", 1, -1},
    };
    // One entry with one id is what the stream really holds, so counts of 1 and 1 would read
    // cleanly, and each case spoils one of the two. With 3 claimed entries the first reads whole
    // before the data runs out; a reader that filled the store as it went would leave 0x90 behind,
    // so the new entries must not replace the old until the read has succeeded.
    for (const Case& c : cases) {
        LooseVars loose(kSample);
        ZkDbDwgFiler filer(ZkDb::kFileFiler, &loose.db);
        filer.writeInt16(45);
        filer.writeInt32(c.claimedEntries);
        filer.writeHardPointerId(idIn(loose.db, 0x90));
        filer.writeInt32(c.claimedIds);
        filer.writeHardPointerId(idIn(loose.db, 0x91));
        filer.rewind();
        EXPECT_EQ(loose.vars.dwgInFields(&filer), Zkad::eFilerError) << c.what;
        EXPECT_EQ(loose.handles(), kSample) << c.what;
    }
}

TEST(VarsDwgFiling, UndoRestoresTheStoreAsItWasBeforeTheChange) {
    zelcorLoadedApp();
    ZkDbDatabase db;
    const ZkDbObjectId a = idIn(db, 0x40), b = idIn(db, 0x41), c = idIn(db, 0x42);
    TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForWrite, &db);
    ASSERT_NE(vars, nullptr);
    ASSERT_EQ(vars->addDependency(a, b), Zkad::eOk);
    vars->close();

    // Recording starts after the first pair is stored and the object closed, so that pair is the
    // state the undo has to return to.
    db.setUndoRecording(true);
    vars = TevbDbVarsZelcor::open(ZkDb::kForWrite, &db);
    ASSERT_NE(vars, nullptr);
    ASSERT_EQ(vars->removeDependency(a, b), Zkad::eOk);
    ASSERT_EQ(vars->addDependency(c, a), Zkad::eOk);
    vars->close();
    // A single undo takes back both changes made during the one open: the removed pair returns and
    // the added one goes.
    ASSERT_EQ(db.undo(), Zkad::eOk);
    db.setUndoRecording(false);

    vars = TevbDbVarsZelcor::open(ZkDb::kForRead, &db);
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(dependenciesOf(*vars, a), IdList{b});
    EXPECT_TRUE(dependenciesOf(*vars, c).empty());
    vars->close();
}

// ---------------------------------------------------------------------------------------------
// DXF filing

TEST(VarsDxfFiling, WritesOnlyTheMarkerAndTheVersionAndRefusesTheFileFiler) {
    LooseVars loose(kSample);
    struct Case {
        ZkDb::FilerType type;
        Zkad::ErrorStatus status;
        std::vector<int> groups;
    } cases[] = {
        {ZkDb::kFileFiler, Zkad::eNotImplementedYet, {}},
        {ZkDb::kCopyFiler, Zkad::eOk, {100, 170}},
        {ZkDb::kBagFiler, Zkad::eOk, {100}},
        {ZkDb::kDeepCloneFiler, Zkad::eOk, {100, 170}},
    };
    for (const Case& c : cases) {
        ZkDbDxfFiler filer(c.type, &loose.db);
        EXPECT_EQ(loose.vars.dxfOutFields(&filer), c.status) << c.type;
        std::vector<int> groups;
        for (const ZkDbDxfItem& item : filer.items())
            groups.push_back(item.groupCode);
        EXPECT_EQ(groups, c.groups) << c.type;
        // The refused file filer has written no items, so there is no first item to look at.
        if (groups.empty()) continue;
        EXPECT_EQ(filer.items()[0].text, "TevbDbVarsZelcor");
        if (groups.size() > 1) {
            EXPECT_EQ(filer.items()[1].integer, 45);
        }
    }
}

TEST(VarsDxfFiling, ACopyRoundTripCarriesNoStore) {
    LooseVars source(kSample);
    ZkDbDxfFiler filer(ZkDb::kCopyFiler, &source.db);
    ASSERT_EQ(source.vars.dxfOutFields(&filer), Zkad::eOk);
    filer.rewind();
    LooseVars target;
    EXPECT_EQ(target.vars.dxfInFields(&filer), Zkad::eOk);
    EXPECT_TRUE(filer.atEndOfObject());
    // The copy filer's DXF form holds just the marker and the version, so the dependencies are
    // lost on this path; a copy that must keep them has to go through the DWG fields.
    EXPECT_TRUE(target.handles().empty());
}

TEST(VarsDxfFiling, ReadingChecksFilerMarkerAndVersion) {
    LooseVars loose;
    // The file filer is refused before anything is read, with the reason on the filer.
    {
        ZkDbDxfFiler filer(ZkDb::kFileFiler, &loose.db);
        // The marker is the right one, so the refusal comes from the filer's type, although the
        // status names the marker.
        filer.writeString(100, "TevbDbVarsZelcor");
        filer.rewind();
        EXPECT_EQ(loose.vars.dxfInFields(&filer), Zkad::eWrongSubclassMarker);
        EXPECT_EQ(filer.filerStatus(), Zkad::eWrongSubclassMarker);
        EXPECT_FALSE(filer.errorMessage().empty());
    }
    const ZkDbDxfItem marker = text(100, "TevbDbVarsZelcor");
    struct Case {
        const char* what;
        std::vector<ZkDbDxfItem> items;
        Zkad::ErrorStatus status;
        int nextGroup; // the group left for the next reader; 0 when none
        int16_t kept;  // the object's version afterwards; 0: the one it held before
    } cases[] = {
        {"another class's marker",
         {text(100, "TevbDbVarsTessaly")},
         Zkad::eWrongSubclassMarker,
         0,
         0},
        {"no marker", {}, Zkad::eWrongSubclassMarker, 0, 0},
        {"the current version", {marker, version(45)}, Zkad::eOk, 0, 45},
        {"an older version", {marker, version(33)}, Zkad::eOk, 0, 33},
        {"a newer version", {marker, version(46)}, Zkad::eMakeMeProxy, 0, 0},
        {"no version", {marker, text(5, "next")}, Zkad::eOk, 5, 45},
        {"only the marker", {marker}, Zkad::eOk, 0, 45},
    };
    for (const Case& c : cases) {
        ZkDbDxfFiler filer(ZkDb::kCopyFiler, &loose.db);
        for (const ZkDbDxfItem& item : c.items)
            ASSERT_EQ(filer.writeItem(item), Zkad::eOk) << c.what;
        filer.rewind();
        // A version no case reads, so that the one a read keeps shows.
        loose.vars.setObjectVersion(21);
        EXPECT_EQ(loose.vars.dxfInFields(&filer), c.status) << c.what;
        // 21 stays when the marker is wrong or missing and when the version is too new. With the
        // right marker and no group 170, the object takes the current version, 45.
        EXPECT_EQ(loose.vars.objectVersion(), c.kept ? c.kept : 21) << c.what;
        if (!c.nextGroup) continue;
        ZkDbDxfItem next;
        // Looking for the version means reading group 5, which belongs to someone else. It has to
        // be put back on the filer, and reading it again here proves that it was.
        ASSERT_EQ(filer.readItem(&next), Zkad::eOk) << c.what;
        EXPECT_EQ(next.groupCode, c.nextGroup) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Finding and opening

TEST(VarsLookup, IsMadeOnceUnderItsKeyAndItsIdCachedInTheDrawingsData) {
    zelcorLoadedApp();
    ZkDbDatabase db;
    // A new drawing may have entries of its own in the dictionary, so the tests count from this
    // number.
    const size_t before = namedObjectCount(db);
    TevbDatabaseDataZelcor* data = dataOf(&db);
    ASSERT_NE(data, nullptr);

    TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForWrite, &db);
    ASSERT_NE(vars, nullptr);
    const ZkDbObjectId id = vars->objectId();
    EXPECT_TRUE(vars->isWriteEnabled());
    EXPECT_EQ(vars->ownerId(), db.namedObjectsDictionaryId());
    vars->close();
    EXPECT_EQ(data->varsObjectId(), id);
    EXPECT_EQ(namedObjectCount(db), before + 1);
    {
        // The block ends the dictionary's open before the loop below opens the variables object
        // again.
        ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForRead);
        ZkDbObjectId underKey;
        // The key is spelled out because saved drawings hold the object under it: with another
        // key, an object saved earlier would not be found.
        ASSERT_EQ(nod->getAt("TEVB_VARS_COLE", underKey), Zkad::eOk);
        EXPECT_EQ(underKey, id);
    }

    for (ZkDb::OpenMode mode : {ZkDb::kForRead, ZkDb::kForWrite, ZkDb::kForNotify}) {
        vars = TevbDbVarsZelcor::open(mode, &db);
        ASSERT_NE(vars, nullptr) << mode;
        EXPECT_EQ(vars->objectId(), id);
        vars->close();
    }
    EXPECT_EQ(TevbDbVarsZelcor::idFor(&db), id);
    EXPECT_EQ(namedObjectCount(db), before + 1);
}

TEST(VarsLookup, IdForFindsOrMakesTheObjectOnceWithoutOpeningIt) {
    zelcorLoadedApp();
    ZkDbDatabase db;
    const size_t before = namedObjectCount(db);
    const ZkDbObjectId id = TevbDbVarsZelcor::idFor(&db);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(TevbDbVarsZelcor::idFor(&db), id);
    EXPECT_EQ(namedObjectCount(db), before + 1);
    // An open for write fails while another writer is open, so success shows that idFor closed
    // what it made.
    ZkDbObjectPointer<TevbDbVarsZelcor> vars(id, ZkDb::kForWrite);
    EXPECT_TRUE(vars) << "the object is closed again";
}

TEST(VarsLookup, ANullDrawingMeansTheWorkingDrawing) {
    zelcorLoadedApp();
    {
        WorkingDrawing none(nullptr);
        EXPECT_EQ(TevbDbVarsZelcor::open(ZkDb::kForRead, nullptr), nullptr);
        EXPECT_TRUE(TevbDbVarsZelcor::idFor(nullptr).isNull());
    }
    ZkDbDatabase db;
    // Declared after db, so it is destroyed first and the former working drawing is back before db
    // goes away.
    WorkingDrawing working(&db);
    const ZkDbObjectId id = TevbDbVarsZelcor::idFor(nullptr);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(id.database(), &db);
    TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForRead, nullptr);
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(vars->objectId(), id);
    vars->close();
    EXPECT_EQ(dataOf(&db)->varsObjectId(), id);
}

TEST(VarsLookup, AReadRefusedBecauseOfAWriterIsRetriedForNotifyOnlyWhenAsked) {
    zelcorLoadedApp();
    ZkDbDatabase db;
    TevbDbVarsZelcor* writer = TevbDbVarsZelcor::open(ZkDb::kForWrite, &db);
    ASSERT_NE(writer, nullptr);

    // The open that succeeds comes last: the host's close of an object open both ways ends the
    // write open first.
    struct Case {
        ZkDb::OpenMode mode;
        bool retry;
        bool opens;
    } cases[] = {
        {ZkDb::kForRead, false, false},
        {ZkDb::kForWrite, true, false},
        {ZkDb::kForRead, true, true},
    };
    // With a writer open, a plain read is refused, and the retry flag does not help a second
    // write. A read with the flag falls back to an open for notify and gets the writer's own
    // object, not a copy.
    for (const Case& c : cases) {
        TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(c.mode, &db, c.retry);
        EXPECT_EQ(vars != nullptr, c.opens) << c.mode << c.retry;
        if (!vars) continue;
        EXPECT_EQ(vars, writer);
        EXPECT_TRUE(vars->isNotifyEnabled());
        // Ends one of the two opens now held on the object; the close after the loop ends the
        // other.
        vars->close();
    }
    writer->close();
}

TEST(VarsLookup, OpenAndCastRefusesAnotherClassAndClosesIt) {
    zelcorLoadedApp();
    ZkDbDatabase db;
    TevbDbVarsZelcor* vars = nullptr;
    // The dictionary is a real object that opens for write, so the failure comes from the cast and
    // not from the open.
    EXPECT_EQ(TevbDbVarsZelcor::openAndCast(vars, db.namedObjectsDictionaryId(), ZkDb::kForWrite),
              Zkad::eWrongObjectType);
    EXPECT_EQ(vars, nullptr);
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
        EXPECT_TRUE(nod) << "the refused object was closed";
    }

    const ZkDbObjectId id = TevbDbVarsZelcor::idFor(&db);
    EXPECT_EQ(TevbDbVarsZelcor::openAndCast(vars, id, ZkDb::kForRead), Zkad::eOk);
    ASSERT_NE(vars, nullptr);
    vars->close();

    // The host's drawings have no transaction manager.
    EXPECT_EQ(TevbDbVarsZelcor::openInTransaction(vars, ZkDbObjectId(), ZkDb::kForRead),
              Zkad::eNullObjectId);
    EXPECT_EQ(TevbDbVarsZelcor::openInTransaction(vars, id, ZkDb::kForRead), Zkad::eInvalidInput);
    // vars still held the pointer from the successful open above, so null here shows that the
    // failed calls clear the caller's pointer.
    EXPECT_EQ(vars, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The drawing file

TEST(VarsDrawingFile, TheStoreSurvivesSavingAndReopeningTheDrawing) {
    zelcorLoadedApp();
    const std::string path = ::testing::TempDir() + "zelcor_vars_test.drw";
    std::remove(path.c_str());

    // Kept as handles outside the block, because the first drawing and its ids are gone by the
    // time the file is read back.
    HandleStore saved;
    {
        ZkDbDatabase db;
        const ZkDbObjectId model = db.modelSpaceId(), paper = db.paperSpaceId();
        const ZkDbObjectId layers = db.layerTableId(), blocks = db.blockTableId();
        TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForWrite, &db);
        ASSERT_NE(vars, nullptr);
        ASSERT_EQ(vars->addDependency(model, paper), Zkad::eOk);
        ASSERT_EQ(vars->addDependency(model, layers), Zkad::eOk);
        ASSERT_EQ(vars->addDependency(blocks, model), Zkad::eOk);
        // Added and taken out again before saving, so the layer table must come back without
        // dependencies.
        ASSERT_EQ(vars->addDependency(layers, blocks), Zkad::eOk);
        ASSERT_EQ(vars->removeDependency(layers, blocks), Zkad::eOk);
        vars->close();
        saved = {{model.handle(), {paper.handle(), layers.handle()}},
                 {blocks.handle(), {model.handle()}}};
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path), Zkad::eOk);
    }

    std::unique_ptr<ZkDbDatabase> opened;
    ASSERT_EQ(zkdbOpenDrawingFile(path, opened), Zkad::eOk);
    ASSERT_TRUE(opened);
    ZkDbDatabase& db = *opened;
    const size_t objects = db.numObjects();
    // The cached id belongs to the session and not to the file: it is null after reopening, and
    // the open below finds the object in the dictionary and fills it in.
    EXPECT_TRUE(dataOf(&db)->varsObjectId().isNull());
    TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForRead, &db);
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(db.numObjects(), objects) << "the saved object is found, not made again";
    EXPECT_EQ(vars->objectVersion(), 45);
    EXPECT_EQ(dataOf(&db)->varsObjectId(), vars->objectId());
    HandleStore read;
    // Asks for the saved keys alone. A key whose list came back empty is never created in read, so
    // the comparison below fails for it.
    for (const auto& entry : saved) {
        for (const ZkDbObjectId& id : dependenciesOf(*vars, idIn(db, entry.first))) {
            EXPECT_EQ(id.database(), &db);
            read[entry.first].push_back(id.handle());
        }
    }
    EXPECT_EQ(read, saved);
    EXPECT_TRUE(dependenciesOf(*vars, db.layerTableId()).empty());
    vars->close();
    std::remove(path.c_str());
}

// The store files both ids of a pair by handle: a pair naming an object of another drawing is
// refused (3) and the store stays as it was.
TEST(DependencyStore, RefusesAPairNamingAnotherDrawingsObject) {
    zelcorLoadedApp();
    ZkDbDatabase db, other;
    TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForWrite, &db);
    ASSERT_NE(vars, nullptr);
    // foreign has the same handle as b, 0x41, and differs in its database alone. Filed by handle
    // it would read back as b, so the check has to compare databases. It applies to either side of
    // the pair, as the two refused calls show.
    const ZkDbObjectId a = idIn(db, 0x40), b = idIn(db, 0x41), foreign = idIn(other, 0x41);
    EXPECT_EQ(vars->addDependency(a, foreign), Zkad::eInvalidInput);
    EXPECT_EQ(vars->addDependency(foreign, b), Zkad::eInvalidInput);
    std::vector<ZkDbObjectId> out;
    EXPECT_EQ(vars->getDependencies(a, out), Zkad::eOk);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(vars->addDependency(a, b), Zkad::eOk);
    EXPECT_EQ(vars->getDependencies(a, out), Zkad::eOk);
    EXPECT_EQ(out, std::vector<ZkDbObjectId>{b});
    vars->close();
}

} // namespace frame_vars_test
