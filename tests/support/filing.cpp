/*
 * Files objects out, reads them back and compares the bytes, through a filer in memory, a saved
 * drawing file or an undo. The round trips end in dwgBytes, so one comparison, givesBack, serves
 * DWG, DXF and file trips alike. When bytes differ, walkItems decodes both streams item by item to
 * say where; the same walk copies a stream with one Int16 changed, for tests of odd input. Steps
 * that fail are carried in the result as a status and a step name.
 */
#include "support/filing.h"

#include "support/savedrows.h"

#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <unistd.h>

std::vector<uint8_t> dwgBytes(const ZkDbObject& obj, ZkDb::FilerType type) {
    ZkDbDwgFiler filer(type, obj.database());
    // A failed write is reported but does not stop here, so the caller still gets whatever bytes
    // were written.
    EXPECT_EQ(obj.dwgOutFields(&filer), Zkad::eOk) << obj.isA()->name() << " writing its fields";
    return filer.bytes();
}

std::vector<uint8_t> dwgBytesOf(const ZkDbObjectId& id, ZkDb::FilerType type) {
    // Erased objects too: an undo test looks at an object it erased.
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead, true);
    EXPECT_TRUE(obj) << "opening " << id.asString() << ": " << obj.openStatus();
    // EXPECT_TRUE lets the function go on, so a failed open has to leave here, with no bytes,
    // before the object is used.
    if (!obj) return {};
    return dwgBytes(*obj.object(), type);
}

namespace {

// Reads one item of the kind given from in, describes it in text (when asked) and writes it to
// out (when given), letting edit change an Int16 on the way. False on a bad item.
bool copyItem(ZkDb::DwgItemType type, ZkDbDwgFiler& in, ZkDbDwgFiler* out, std::string* text,
              const std::function<void(int16_t&)>& edit) {
    std::ostringstream s;
    s << ZkDb::dwgItemTypeName(type) << ' ';
    // The four id kinds share this body. Each passes its own read and write, so a copied id keeps
    // its kind of ownership or reference.
    auto id = [&](Zkad::ErrorStatus (ZkDbDwgFiler::*read)(ZkDbObjectId*),
                  Zkad::ErrorStatus (ZkDbDwgFiler::*write)(const ZkDbObjectId&)) {
        ZkDbObjectId v;
        (in.*read)(&v);
        s << v.asString();
        if (out) (out->*write)(v);
    };
    switch (type) {
    case ZkDb::kDwgInt8: {
        int8_t v = 0;
        in.readInt8(&v);
        s << int(v);
        if (out) out->writeInt8(v);
        break;
    }
    case ZkDb::kDwgInt16: {
        int16_t v = 0;
        in.readInt16(&v);
        // The edit comes before the text and the write, so both show the changed value.
        if (edit) edit(v);
        s << v;
        if (out) out->writeInt16(v);
        break;
    }
    case ZkDb::kDwgInt32: {
        int32_t v = 0;
        in.readInt32(&v);
        s << v;
        if (out) out->writeInt32(v);
        break;
    }
    case ZkDb::kDwgUInt16: {
        uint16_t v = 0;
        in.readUInt16(&v);
        s << v;
        if (out) out->writeUInt16(v);
        break;
    }
    case ZkDb::kDwgUInt32: {
        uint32_t v = 0;
        in.readUInt32(&v);
        s << v;
        if (out) out->writeUInt32(v);
        break;
    }
    case ZkDb::kDwgBool: {
        bool v = false;
        in.readBool(&v);
        s << v;
        if (out) out->writeBool(v);
        break;
    }
    case ZkDb::kDwgBoolean: {
        bool v = false;
        in.readBoolean(&v);
        s << v;
        if (out) out->writeBoolean(v);
        break;
    }
    case ZkDb::kDwgDouble: {
        double v = 0;
        in.readDouble(&v);
        s << v;
        if (out) out->writeDouble(v);
        break;
    }
    case ZkDb::kDwgString: {
        std::string v;
        in.readString(&v);
        s << '"' << v << '"';
        if (out) out->writeString(v);
        break;
    }
    case ZkDb::kDwgPoint2d: {
        ZkGePoint2d v;
        in.readPoint2d(&v);
        s << v.x << ',' << v.y;
        if (out) out->writePoint2d(v);
        break;
    }
    case ZkDb::kDwgPoint3d: {
        ZkGePoint3d v;
        in.readPoint3d(&v);
        s << v.x << ',' << v.y << ',' << v.z;
        if (out) out->writePoint3d(v);
        break;
    }
    case ZkDb::kDwgVector2d: {
        ZkGeVector2d v;
        in.readVector2d(&v);
        s << v.x << ',' << v.y;
        if (out) out->writeVector2d(v);
        break;
    }
    case ZkDb::kDwgVector3d: {
        ZkGeVector3d v;
        in.readVector3d(&v);
        s << v.x << ',' << v.y << ',' << v.z;
        if (out) out->writeVector3d(v);
        break;
    }
    case ZkDb::kDwgScale3d: {
        ZkGeScale3d v;
        in.readScale3d(&v);
        s << v.sx << ',' << v.sy << ',' << v.sz;
        if (out) out->writeScale3d(v);
        break;
    }
    case ZkDb::kDwgHardOwnershipId:
        id(&ZkDbDwgFiler::readHardOwnershipId, &ZkDbDwgFiler::writeHardOwnershipId);
        break;
    case ZkDb::kDwgSoftOwnershipId:
        id(&ZkDbDwgFiler::readSoftOwnershipId, &ZkDbDwgFiler::writeSoftOwnershipId);
        break;
    case ZkDb::kDwgHardPointerId:
        id(&ZkDbDwgFiler::readHardPointerId, &ZkDbDwgFiler::writeHardPointerId);
        break;
    case ZkDb::kDwgSoftPointerId:
        id(&ZkDbDwgFiler::readSoftPointerId, &ZkDbDwgFiler::writeSoftPointerId);
        break;
    case ZkDb::kDwgBytes: {
        std::vector<uint8_t> v;
        in.readBytes(&v);
        // Only the count goes into the text; the bytes themselves are copied to out.
        s << v.size() << " bytes";
        if (out) out->writeBytes(v.data(), v.size());
        break;
    }
    // An item of a type not listed here cannot be read past, so the walk ends at it.
    default:
        return false;
    }
    if (text) *text = s.str();
    // The single reads are not checked; the filer's status is asked once here. By then the item
    // has already been written to out.
    return in.filerStatus() == Zkad::eOk;
}

// Walks the items of a stream: describes them into texts and copies them to out, as asked; the
// Int16 at position editIndex is passed to edit.
void walkItems(const std::vector<uint8_t>& bytes, std::vector<std::string>* texts,
               ZkDbDwgFiler* out, size_t editIndex, const std::function<void(int16_t&)>& edit) {
    ZkDbDwgFiler in;
    if (in.setBytes(bytes) != Zkad::eOk) {
        // A stream the filer refuses gives one "<bad item>" text, which tells it apart from an
        // empty stream, whose list is empty.
        if (texts) texts->push_back("<bad item>");
        return;
    }
    // The index counts items of every type, so editIndex is a position in the whole stream and not
    // among the Int16 items.
    for (size_t index = 0; !in.atEnd(); ++index) {
        ZkDb::DwgItemType type{};
        std::string text;
        // Peeking tells copyItem which read to use. An empty function is passed at every index but
        // editIndex, which leaves those items as they were.
        if (!in.peekItemType(&type) ||
            !copyItem(type, in, out, texts ? &text : nullptr,
                      index == editIndex ? edit : std::function<void(int16_t&)>())) {
            if (texts) texts->push_back("<bad item>");
            return;
        }
        if (texts) texts->push_back(text);
    }
}

// The largest size_t, which no item's index reaches, so a walk given it edits nothing.
constexpr size_t kNoItem = static_cast<size_t>(-1);

// Joins at most four items starting at from. Of six items, from 4 gives items 4 and 5, and from 6
// gives "<end>".
std::string listItems(const std::vector<std::string>& items, size_t from) {
    std::string out;
    for (size_t i = from; i < items.size() && i < from + 4; ++i)
        out += (i == from ? "" : ", ") + items[i];
    return out.empty() ? "<end>" : out;
}

} // namespace

::testing::AssertionResult sameDwgBytes(const std::vector<uint8_t>& expected,
                                        const std::vector<uint8_t>& actual) {
    // The bytes alone decide equality; the texts below are made only to describe a difference.
    if (expected == actual) return ::testing::AssertionSuccess();
    const std::vector<std::string> a = dwgItemTexts(expected), b = dwgItemTexts(actual);
    // Finds the first item whose text differs. When one stream is the start of the other, the
    // count stops at the shorter one's length: with 5 items expected and the first 3 of them
    // actual, it is 3 and the actual side reads "<end>".
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return ::testing::AssertionFailure()
           << "DWG streams differ at item " << i << " (of " << a.size() << " expected, " << b.size()
           << " actual): expected " << listItems(a, i) << "; actual " << listItems(b, i);
}

std::vector<std::string> dwgItemTexts(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> texts;
    walkItems(bytes, &texts, nullptr, kNoItem, {});
    return texts;
}

std::vector<size_t> int16ItemsHolding(const std::vector<uint8_t>& bytes, int16_t value) {
    // Built just as copyItem describes an Int16: the type's name, a space and the decimal value.
    // The name takes part in the match, so the value alone is not enough.
    const std::string wanted =
        std::string(ZkDb::dwgItemTypeName(ZkDb::kDwgInt16)) + ' ' + std::to_string(value);
    std::vector<size_t> found;
    const std::vector<std::string> texts = dwgItemTexts(bytes);
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == wanted) found.push_back(i);
    return found;
}

// Writes the stream anew, item by item, with the Int16 at index replaced. The index is one that
// int16ItemsHolding answers; at an item of another type nothing changes. A bad item ends the copy
// there, so the result holds only the items before it.
std::vector<uint8_t> withInt16Item(const std::vector<uint8_t>& bytes, size_t index, int16_t value) {
    ZkDbDwgFiler out;
    walkItems(bytes, nullptr, &out, index, [value](int16_t& v) { v = value; });
    return out.bytes();
}

std::unique_ptr<ZkDbObject> newObjectOfClass(const ZkRxClass* cls) {
    ZkRxObject* made = cls ? cls->create() : nullptr;
    ZkDbObject* obj = ZkDbObject::cast(made);
    // A class outside ZkDbObject can still make an object; the cast then answers null and the
    // object is freed here, since the returned pointer does not hold it.
    if (!obj) delete made;
    return std::unique_ptr<ZkDbObject>(obj);
}

Zkad::ErrorStatus readDwgBytes(ZkDbObject& obj, const std::vector<uint8_t>& bytes,
                               ZkDb::FilerType type, ZkDbDatabase* db) {
    // Without a db the filer works with the object's own database, so a caller names one for an
    // object that is not in a drawing yet.
    ZkDbDwgFiler filer(type, db ? db : obj.database());
    Zkad::ErrorStatus es = filer.setBytes(bytes);
    if (es != Zkad::eOk) return es;
    es = obj.dwgInFields(&filer);
    if (es != Zkad::eOk) return es;
    // A reader that answers eOk but leaves items unread counts as failed.
    return filer.atEnd() ? Zkad::eOk : Zkad::eFilerError;
}

std::vector<uint8_t> withDoublesSwapped(std::vector<uint8_t> bytes,
                                        const std::vector<std::pair<double, double>>& swaps) {
    for (const auto& [marker, bad] : swaps) {
        // The marker is sought as the eight bytes a double has in memory, at every byte offset and
        // not only where a double item starts. A marker should therefore be a value whose bytes
        // occur nowhere else in the stream; only the first match is replaced.
        uint8_t from[8], to[8];
        std::memcpy(from, &marker, 8);
        std::memcpy(to, &bad, 8);
        const auto at = std::search(bytes.begin(), bytes.end(), from, from + 8);
        if (at == bytes.end()) {
            ADD_FAILURE() << "the stream holds no " << marker;
            continue;
        }
        // Eight bytes replace eight, so the stream keeps its length and every other item its
        // place.
        std::copy(to, to + 8, at);
    }
    return bytes;
}

::testing::AssertionResult givesBack(const RoundTrip& trip, const std::vector<uint8_t>& expected) {
    // A failed trip is told by its step and status first, since its bytes were never filled in.
    if (trip.status != Zkad::eOk)
        return ::testing::AssertionFailure()
               << trip.failedStep << " failed with status " << trip.status;
    return sameDwgBytes(expected, trip.bytes);
}

namespace {

RoundTrip failed(const std::string& step, Zkad::ErrorStatus es) {
    RoundTrip trip;
    // A failed trip must not carry eOk, as givesBack judges success by the status; an eOk passed
    // in becomes eInvalidInput.
    trip.status = es == Zkad::eOk ? Zkad::eInvalidInput : es;
    trip.failedStep = step;
    return trip;
}

} // namespace

RoundTrip dwgRoundTrip(const ZkDbObject& obj, ZkDb::FilerType type) {
    ZkDbDwgFiler filer(type, obj.database());
    Zkad::ErrorStatus es = obj.dwgOutFields(&filer);
    if (es != Zkad::eOk) return failed("writing", es);
    std::unique_ptr<ZkDbObject> back = newObjectOfClass(obj.isA());
    if (!back) return failed("making an object of the class", Zkad::eNotApplicable);
    // The filer that took the writing is read from its start, so no bytes are copied between two
    // filers.
    filer.rewind();
    es = back->dwgInFields(&filer);
    if (es != Zkad::eOk) return failed("reading", es);
    if (!filer.atEnd()) return failed("reading the whole stream", Zkad::eFilerError);
    RoundTrip trip;
    // The object read back is filed with dwgBytes' default type, whatever type the trip itself
    // used.
    trip.bytes = dwgBytes(*back);
    return trip;
}

RoundTrip dxfCopyRoundTrip(const ZkDbObject& obj) {
    ZkDbDxfFiler filer(ZkDb::kCopyFiler, obj.database());
    Zkad::ErrorStatus es = obj.dxfOutFields(&filer);
    if (es != Zkad::eOk) return failed("writing DXF", es);
    std::unique_ptr<ZkDbObject> back = newObjectOfClass(obj.isA());
    if (!back) return failed("making an object of the class", Zkad::eNotApplicable);
    filer.rewind();
    es = back->dxfInFields(&filer);
    if (es != Zkad::eOk) return failed("reading DXF", es);
    // Groups left over mean that the reader stopped before the end of what the writer wrote.
    if (!filer.atEndOfObject()) return failed("reading every DXF group", Zkad::eFilerError);
    RoundTrip trip;
    // The result is filed as DWG, so it compares with the original's DWG bytes and not with DXF
    // groups.
    trip.bytes = dwgBytes(*back);
    return trip;
}

ZkDbObjectId ReopenedDrawing::idOf(const ZkDbObjectId& id) const {
    // An id belongs to one database, while the handle is kept in the file, so the handle finds the
    // same object in the reopened drawing. The id is null when the drawing did not open.
    return db ? db->getObjectId(id.handle()) : ZkDbObjectId();
}

namespace {

// A drawing file of the running test, one per test process: ctest runs tests side by side.
std::string testDrawingPath() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "test";
    // Names of parameterized tests hold slashes, which would read as folders: "Sizes/Duct.Files/0"
    // becomes "Sizes_Duct.Files_0".
    for (char& c : name)
        if (c == '/') c = '_';
    return ::testing::TempDir() + name + "." + std::to_string(getpid()) + ".vdw";
}

} // namespace

ReopenedDrawing saveAndReopen(ZkDbDatabase& db) {
    const std::string path = testDrawingPath();
    ReopenedDrawing out;
    out.status = zkdbSaveDrawingFile(&db, path);
    if (out.status == Zkad::eOk) out.status = zkdbOpenDrawingFile(path, out.db);
    // The file goes whether or not saving and opening worked; what was read lives on in out.db.
    std::remove(path.c_str());
    return out;
}

ReopenedDrawing saveAndReopenAsTheHostOpens(ZkDbDatabase& db) {
    const std::string path = testDrawingPath();
    ReopenedDrawing out;
    out.status = zkdbSaveDrawingFile(&db, path);
    if (out.status == Zkad::eOk) {
        // The file is read with no working drawing set, so code that runs during the read cannot
        // lean on one. The former one is put back whatever the opening answered.
        ZkDbDatabase* working = zkdbWorkingDatabase();
        zkdbSetWorkingDatabase(nullptr);
        out.status = zkdbOpenDrawingFile(path, out.db);
        zkdbSetWorkingDatabase(working);
    }
    std::remove(path.c_str());
    return out;
}

ReopenedDrawing saveWithoutStandardTextStyleAndReopen(ZkDbDatabase& db) {
    ReopenedDrawing out;
    ZkDbObjectId standard;
    // The style is looked up before saving because its handle names the row to delete. The drawing
    // in memory keeps its style; only the file loses it.
    out.status = zkdbFindTextStyle(&db, kZkDbStandardTextStyleName, standard);
    EXPECT_EQ(out.status, Zkad::eOk) << "the drawing has no standard text style";
    if (out.status != Zkad::eOk) return out;
    const std::string path = testDrawingPath();
    out.status = zkdbSaveDrawingFile(&db, path);
    if (out.status == Zkad::eOk) {
        // Deleting the row and lowering the stored object count by one go together, so that the
        // count still agrees with the rows when the file is opened.
        runSqlOn(path, deleteSql(ZkDbDrawingLayout::kObjects, rowOf(standard.handle())) + "; " +
                           addToObjectCountSql(-1));
        out.status = zkdbOpenDrawingFile(path, out.db);
    }
    std::remove(path.c_str());
    return out;
}

RoundTrip drawingFileRoundTrip(const ZkDbObjectId& id) {
    if (!id.database()) return failed("finding the drawing", Zkad::eNoDatabase);
    ReopenedDrawing reopened = saveAndReopen(*id.database());
    if (reopened.status != Zkad::eOk) return failed("saving and opening", reopened.status);
    const ZkRxClass* cls = nullptr;
    {
        // Only the class is taken from the original, which is closed again at the end of this
        // block.
        ZkDbObjectPointer<ZkDbObject> original(id, ZkDb::kForRead);
        if (!original) return failed("opening the object", original.openStatus());
        cls = original->isA();
    }
    ZkDbObjectPointer<ZkDbObject> back(reopened.idOf(id), ZkDb::kForRead);
    if (!back) return failed("opening the object again", back.openStatus());
    // An object can come back under its handle as another class, such as a proxy, and its bytes
    // would then not be comparable.
    if (back->isA() != cls)
        return failed("finding an object of the same class", Zkad::eWrongObjectType);
    RoundTrip trip;
    trip.bytes = dwgBytes(*back.object());
    return trip;
}

UndoRoundTrip undoRoundTrip(const ZkDbObjectId& id,
                            const std::function<void(ZkDbObject*)>& change) {
    UndoRoundTrip trip;
    ZkDbDatabase* db = id.database();
    if (!db) {
        trip.status = Zkad::eNoDatabase;
        trip.failedStep = "finding the drawing";
        return trip;
    }
    trip.before = dwgBytesOf(id);
    // Recording starts before the object is opened for write, so the change falls within what undo
    // takes back. Each way out from here turns it off again.
    db->setUndoRecording(true);
    {
        // The inner block closes the object before its changed bytes are read and before the undo
        // runs.
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForWrite);
        if (!obj) {
            trip.status = obj.openStatus();
            trip.failedStep = "opening for write";
            db->setUndoRecording(false);
            return trip;
        }
        change(obj.object());
    }
    trip.changed = dwgBytesOf(id);
    trip.status = db->undo();
    if (trip.status != Zkad::eOk) trip.failedStep = "undoing";
    db->setUndoRecording(false);
    // Read even when the undo failed, so a test can see what state was left.
    trip.after = dwgBytesOf(id);
    trip.erasedAfterUndo = id.isErased();
    return trip;
}

std::string describeDrawing(const ZkDbDatabase& db) {
    std::ostringstream out;
    out << "next " << db.nextHandle() << " roots " << db.namedObjectsDictionaryId().handle() << " "
        << db.blockTableId().handle() << " " << db.layerTableId().handle() << "\n";
    for (const ZkDbObjectId& id : db.objectIds()) {
        // Objects are reached by handle without being opened, erased ones included, which are
        // marked as such in the text.
        const ZkDbObject* obj = db.objectAt(id.handle());
        const auto* proxy = ZkDbProxyObject::cast(obj);
        out << id.asString() << " "
            << (proxy ? proxy->originalClassName() + " (proxy)" : obj->isA()->name()) << " owner "
            << obj->ownerId().asString() << (obj->isErased() ? " erased" : "") << " [";
        // The filer takes a database it may change, hence the cast; here it is only written to
        // from the object's fields.
        ZkDbDwgFiler f(ZkDb::kCopyFiler, const_cast<ZkDbDatabase*>(&db));
        obj->dwgOutFields(&f);
        // Each byte prints as a number and not as a character: 10 and 255 give "10,255,".
        for (uint8_t b : f.bytes())
            out << int(b) << ",";
        out << "]\n";
    }
    return out.str();
}
