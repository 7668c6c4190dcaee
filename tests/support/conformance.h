#pragma once

// The filing conformance test every persistent class of a module gets from the module's class
// list. A module's test program includes this header once, defines conformanceModuleReady(),
// builds its type list from the class list and instantiates the suite:
//
//   #define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, ...) ...
//           VELLUM_CLASS_LIST_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF)
//   #include "tessaly45/frame/classes.def"
//   #define TEV_PERSISTENT_CLASS(CLASS, ...) , CLASS
//   using Classes = WithoutFirstType<::testing::Types<void
//   #include "tessaly45/frame/classes.def"
//   >>::type;
//   INSTANTIATE_TYPED_TEST_SUITE_P(Tessaly45, PersistentClassConformance, Classes,
//                                  ClassListNames);
//
// A long list is instantiated in slices (ConformanceSlice<Classes, k, n>::type), each in its own
// file; conformanceModuleReady() is then defined in one of them.
//
// Each class is checked with a default object made by its class's creation function and put
// where an object of its kind belongs (an entity in model space, any other object in the
// named-object dictionary). "The same" means the same DWG bytes through a copy filer.

#include "support/drawing.h"
#include "support/filing.h"
#include "support/referrerscan.h"
#include "tevbase/dictrecord.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/object.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

// A persistent class's row in its module's class list.
struct PersistentClassRow {
    const char* name;
    const char* parent;
    int dwgVersion;
    int maintenanceVersion;
    int proxyFlags;
    const char* dxfName;
};

// Specialised for each class by VELLUM_CLASS_LIST_ROW, from the class list.
template <class T> struct ClassListRow;

#define VELLUM_CLASS_LIST_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF)                         \
    template <> struct ClassListRow<CLASS> {                                                       \
        static constexpr PersistentClassRow row{#CLASS, #PARENT, DWGVER, MAINTVER, PROXY, DXF};    \
    };

// ::testing::Types<void, A, B> as ::testing::Types<A, B>: a list built from X-macro rows that
// each begin with a comma starts with a placeholder.
template <class List> struct WithoutFirstType;
template <class First, class... Rest> struct WithoutFirstType<::testing::Types<First, Rest...>> {
    using type = ::testing::Types<Rest...>;
};

// Every n-th type of a list, from the k-th on. A module with many classes instantiates its list
// in slices, one translation unit each, so that no single unit compiles every class's tests and
// the units build side by side.
template <size_t I, size_t K, size_t N, class Taken, class... Rest> struct ConformanceSliceOf {
    using type = Taken;
};
template <size_t I, size_t K, size_t N, class... Taken, class First, class... Rest>
struct ConformanceSliceOf<I, K, N, ::testing::Types<Taken...>, First, Rest...> {
    using type = typename ConformanceSliceOf<
        I + 1, K, N,
        std::conditional_t<I % N == K, ::testing::Types<Taken..., First>,
                           ::testing::Types<Taken...>>,
        Rest...>::type;
};
template <class List, size_t K, size_t N> struct ConformanceSlice;
template <class... Ts, size_t K, size_t N> struct ConformanceSlice<::testing::Types<Ts...>, K, N> {
    using type = typename ConformanceSliceOf<0, K, N, ::testing::Types<>, Ts...>::type;
};

// Names the instantiated tests after the classes ("Tessaly45/...Conformance/TevbDbTagsDef.").
struct ClassListNames {
    template <class T> static std::string GetName(int) { return ClassListRow<T>::row.name; }
};

// Defined by each test program: brings its module to the state its classes need (initialised).
void conformanceModuleReady();

// The change the undo check makes to an object open for write, besides erasing it: a change of
// a field every object of its family files. A module specialises it for a class outside these
// families so that the check covers a field of its own.
template <class T> struct ConformanceChange {
    static void apply(T* obj) {
        if (ZkDbEntity* entity = ZkDbEntity::cast(obj)) {
            EXPECT_EQ(entity->setLayer("CONFORMANCE"), Zkad::eOk);
            return;
        }
        if (TevDbDictRecord* record = TevDbDictRecord::cast(obj))
            record->setDescription("Changed by the conformance test");
    }
};

template <class T> class PersistentClassConformance : public ::testing::Test {
protected:
    void SetUp() override { conformanceModuleReady(); }

    const PersistentClassRow& row() const { return ClassListRow<T>::row; }

    // A default object of the class, made through its descriptor and put where it belongs (in
    // the named-object dictionary under the class name and a number).
    ZkDbObjectId placeDefaultObject() {
        std::unique_ptr<ZkDbObject> obj = newObjectOfClass(T::desc());
        EXPECT_NE(obj, nullptr) << row().name << " makes no database object";
        if (!obj) return ZkDbObjectId();
        return drawing.place(obj.release(), row().name + std::to_string(++placed_));
    }
    // The same, with the field ConformanceChange sets changed when asked; null on a failure.
    ZkDbObjectId placeObject(bool changed) {
        const ZkDbObjectId id = placeDefaultObject();
        if (id.isNull() || !changed) return id;
        ZkDbObjectPointer<T> obj(id, ZkDb::kForWrite);
        EXPECT_TRUE(obj);
        if (!obj) return ZkDbObjectId();
        ConformanceChange<T>::apply(obj.object());
        return id;
    }

    TestDrawing drawing;

private:
    int placed_ = 0;
};

TYPED_TEST_SUITE_P(PersistentClassConformance);

TYPED_TEST_P(PersistentClassConformance, IsMadeThroughItsDescriptorAsItsRowSays) {
    const PersistentClassRow& row = this->row();
    ZkRxClass* cls = TypeParam::desc();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->name(), row.name);
    ASSERT_NE(cls->myParent(), nullptr);
    EXPECT_EQ(cls->myParent()->name(), row.parent);
    EXPECT_EQ(cls->dwgVersion(), row.dwgVersion);
    EXPECT_EQ(cls->maintenanceVersion(), row.maintenanceVersion);
    EXPECT_EQ(cls->proxyFlags(), row.proxyFlags);
    EXPECT_NE(cls->proxyFlags(), 0);
    EXPECT_EQ(cls->dxfName(), row.dxfName);
    EXPECT_FALSE(cls->dxfName().empty());
    EXPECT_FALSE(cls->appName().empty());
    ASSERT_NE(cls->constructor(), nullptr);
    std::unique_ptr<ZkDbObject> obj = newObjectOfClass(cls);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->isA(), cls);
    EXPECT_EQ(TypeParam::cast(obj.get()), obj.get());
}

TYPED_TEST_P(PersistentClassConformance, FilersAndTheDrawingFileGiveBackTheSameDwgBytes) {
    // A default object, and one with the field ConformanceChange sets: DXF leaves some fields
    // out by design, so only the default object is held to give back every byte through it.
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a changed object" : "a default object");
        const ZkDbObjectId id = this->placeObject(changed);
        ASSERT_FALSE(id.isNull());
        const std::vector<uint8_t> bytes = dwgBytesOf(id);
        ASSERT_FALSE(bytes.empty());
        {
            ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
            ASSERT_TRUE(obj);
            for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler, ZkDb::kUndoFiler})
                EXPECT_TRUE(givesBack(dwgRoundTrip(*obj.object(), type), bytes))
                    << "DWG filer of type " << type;
            if (!changed) {
                EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*obj.object()), bytes)) << "DXF copy filer";
            }
        }
        EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), bytes)) << "drawing file";
    }
}

// A drawing read from a file builds its reference index from the ids its objects' reads met
// (the test build checks each taken so against the object's walk): the index of the reopened
// drawing answers as the scan does.
TYPED_TEST_P(PersistentClassConformance, TheReopenedDrawingsReferenceIndexAnswersAsTheScan) {
    for (bool changed : {false, true}) {
        const ZkDbObjectId id = this->placeObject(changed);
        ASSERT_FALSE(id.isNull());
        ReopenedDrawing reopened = saveAndReopen(*id.database());
        ASSERT_EQ(reopened.status, Zkad::eOk);
        expectReferrersAsScanned(*reopened.db, changed ? "a changed object" : "a default object");
    }
}

TYPED_TEST_P(PersistentClassConformance, UndoRestoresTheObjectAsItWasBeforeAChange) {
    const ZkDbObjectId id = this->placeDefaultObject();
    ASSERT_FALSE(id.isNull());
    const UndoRoundTrip trip = undoRoundTrip(id, [](ZkDbObject* obj) {
        TypeParam* typed = TypeParam::cast(obj);
        ASSERT_NE(typed, nullptr);
        ConformanceChange<TypeParam>::apply(typed);
        EXPECT_EQ(obj->erase(), Zkad::eOk);
    });
    ASSERT_EQ(trip.status, Zkad::eOk) << trip.failedStep;
    EXPECT_FALSE(trip.erasedAfterUndo);
    EXPECT_FALSE(sameDwgBytes(trip.before, trip.changed))
        << "the change leaves the filed bytes as they were; specialise ConformanceChange";
    EXPECT_TRUE(sameDwgBytes(trip.before, trip.after));
}

TYPED_TEST_P(PersistentClassConformance, ANewerVersionWordAtAnyLevelIsRefusedWith301) {
    const ZkDbObjectId id = this->placeDefaultObject();
    ASSERT_FALSE(id.isNull());
    const std::vector<uint8_t> bytes = dwgBytesOf(id, ZkDb::kFileFiler);
    // Every level of a class writes its version word, 45, as an Int16.
    const std::vector<size_t> versionWords = int16ItemsHolding(bytes, 45);
    ASSERT_FALSE(versionWords.empty());
    struct Case {
        size_t item; // the version word patched; none for the stream as written
        int16_t version;
        Zkad::ErrorStatus status;
    };
    std::vector<Case> cases{{0, 0, Zkad::eOk}};
    for (size_t item : versionWords) {
        cases.push_back({item, 46, Zkad::eMakeMeProxy});
        cases.push_back({item, 301, Zkad::eMakeMeProxy});
    }
    for (const Case& c : cases) {
        const std::vector<uint8_t> stream =
            c.version ? withInt16Item(bytes, c.item, c.version) : bytes;
        std::unique_ptr<ZkDbObject> obj = newObjectOfClass(TypeParam::desc());
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(readDwgBytes(*obj, stream, ZkDb::kFileFiler, &this->drawing.db()), c.status)
            << "version " << c.version << " in item " << c.item << " of "
            << ::testing::PrintToString(dwgItemTexts(bytes));
    }
}

// A DXF read changes the object's fields as a setter does: every level chains to the root
// reader first, which refuses an object not open for write (through a pointer kept from an
// earlier open, or open for read), so that it is left as it was; open for write, the object
// reads and is marked modified.
TYPED_TEST_P(PersistentClassConformance, ADxfReadChangesOnlyAnObjectOpenForWrite) {
    const ZkDbObjectId id = this->placeDefaultObject();
    const ZkDbObjectId changedId = this->placeObject(true);
    ASSERT_FALSE(id.isNull());
    ASSERT_FALSE(changedId.isNull());
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &this->drawing.db());
    {
        ZkDbObjectPointer<ZkDbObject> changed(changedId, ZkDb::kForRead);
        ASSERT_TRUE(changed);
        ASSERT_EQ(changed->dxfOutFields(&dxf), Zkad::eOk);
    }
    ZkDbObject* kept = nullptr;
    {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        ASSERT_TRUE(obj);
        kept = obj.object();
    }
    const std::vector<uint8_t> before = dwgBytesOf(id);
    this->drawing.db().clearModifiedMarks();
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open for read" : "a pointer kept from an earlier open");
        ZkDbObject* obj = kept;
        if (open) ASSERT_EQ(zkdbOpenObject(obj, id, ZkDb::kForRead), Zkad::eOk);
        dxf.rewind();
        dxf.resetFilerStatus();
        EXPECT_EQ(obj->dxfInFields(&dxf), Zkad::eWasNotOpen);
        EXPECT_FALSE(obj->isModified());
        if (open) obj->close();
        EXPECT_TRUE(sameDwgBytes(before, dwgBytesOf(id)));
    }
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForWrite);
    ASSERT_TRUE(obj);
    dxf.rewind();
    dxf.resetFilerStatus();
    EXPECT_EQ(obj->dxfInFields(&dxf), Zkad::eOk);
    EXPECT_TRUE(obj->isModified());
}

// DXF filing goes through a copy or undo filer only: a DXF file filer is refused at the first
// level, before any base level files anything. Writing answers 1 and leaves the filer empty;
// reading answers 52, sets it on the filer, and leaves the object as it was.
TYPED_TEST_P(PersistentClassConformance, ADxfFileFilerIsRefusedBeforeAnyLevelFiles) {
    const ZkDbObjectId id = this->placeDefaultObject();
    const ZkDbObjectId changedId = this->placeObject(true);
    ASSERT_FALSE(id.isNull());
    ASSERT_FALSE(changedId.isNull());
    ZkDbDxfFiler copy(ZkDb::kCopyFiler, &this->drawing.db());
    ZkDbDxfFiler file(ZkDb::kFileFiler, &this->drawing.db());
    {
        ZkDbObjectPointer<ZkDbObject> changed(changedId, ZkDb::kForRead);
        ASSERT_TRUE(changed);
        ASSERT_EQ(changed->dxfOutFields(&copy), Zkad::eOk);
        ASSERT_FALSE(copy.items().empty());
        EXPECT_EQ(changed->dxfOutFields(&file), Zkad::eNotImplementedYet);
        std::string written;
        for (const ZkDbDxfItem& item : file.items())
            written += " " + std::to_string(item.groupCode);
        EXPECT_TRUE(file.items().empty()) << "groups written:" << written;
    }
    // Where the items the copy filer wrote change a default object read through a copy filer
    // (the field ConformanceChange sets is in them; some classes leave it out of DXF), a file
    // filer read must take nothing of them.
    const std::vector<uint8_t> before = dwgBytesOf(id);
    bool readChanges = false;
    {
        const ZkDbObjectId readId = this->placeDefaultObject();
        ASSERT_FALSE(readId.isNull());
        ASSERT_TRUE(sameDwgBytes(before, dwgBytesOf(readId)));
        {
            ZkDbObjectPointer<ZkDbObject> obj(readId, ZkDb::kForWrite);
            ASSERT_TRUE(obj);
            copy.rewind();
            copy.resetFilerStatus();
            ASSERT_EQ(obj->dxfInFields(&copy), Zkad::eOk);
        }
        readChanges = !sameDwgBytes(before, dwgBytesOf(readId));
    }
    file.clear();
    for (const ZkDbDxfItem& item : copy.items())
        ASSERT_EQ(file.writeItem(item), Zkad::eOk);
    file.rewind();
    {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForWrite);
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->dxfInFields(&file), Zkad::eWrongSubclassMarker);
        EXPECT_EQ(file.filerStatus(), Zkad::eWrongSubclassMarker);
    }
    if (readChanges) EXPECT_TRUE(sameDwgBytes(before, dwgBytesOf(id)));
}

REGISTER_TYPED_TEST_SUITE_P(PersistentClassConformance, IsMadeThroughItsDescriptorAsItsRowSays,
                            FilersAndTheDrawingFileGiveBackTheSameDwgBytes,
                            TheReopenedDrawingsReferenceIndexAnswersAsTheScan,
                            UndoRestoresTheObjectAsItWasBeforeAChange,
                            ANewerVersionWordAtAnyLevelIsRefusedWith301,
                            ADxfReadChangesOnlyAnObjectOpenForWrite,
                            ADxfFileFilerIsRefusedBeforeAnyLevelFiles);
