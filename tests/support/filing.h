#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/filertype.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ZkDbDatabase;
class ZkDbObject;
class ZkRxClass;

// Filing helpers for tests. Two objects are equal when they write the same DWG bytes through a
// copy filer: that covers every field a class files, in its order, without a hand-written
// comparison per class.

// The bytes obj writes through a DWG filer of the type given; the filer works in obj's drawing.
std::vector<uint8_t> dwgBytes(const ZkDbObject& obj, ZkDb::FilerType type = ZkDb::kCopyFiler);
// The same for the object behind id, opened for read meanwhile; empty (and a test failure) when
// it does not open.
std::vector<uint8_t> dwgBytesOf(const ZkDbObjectId& id, ZkDb::FilerType type = ZkDb::kCopyFiler);

// Passes when both streams are the same; otherwise names the first item that differs.
::testing::AssertionResult sameDwgBytes(const std::vector<uint8_t>& expected,
                                        const std::vector<uint8_t>& actual);

// The items of a DWG stream as text ("Int16 45", "String \"Duct\"", "HardPointerId 1F"), for
// messages; a stream that does not decode ends with "<bad item>".
std::vector<std::string> dwgItemTexts(const std::vector<uint8_t>& bytes);
// The positions (item indexes) of the Int16 items holding value.
std::vector<size_t> int16ItemsHolding(const std::vector<uint8_t>& bytes, int16_t value);
// The stream with the Int16 item at position index replaced by value (a version word patched,
// for instance); the stream unchanged when that item is no Int16.
std::vector<uint8_t> withInt16Item(const std::vector<uint8_t>& bytes, size_t index, int16_t value);
// The stream with the first 8 bytes spelling each marker double replaced by its bad value; a
// marker the stream does not hold fails the test. The setters refuse NaN, infinity and huge
// numbers, a file can still hold them: this is how a test plants them.
std::vector<uint8_t> withDoublesSwapped(std::vector<uint8_t> bytes,
                                        const std::vector<std::pair<double, double>>& swaps);
// Reads into obj what source writes through a copy filer, with the doubles swapped as above.
template <class T>
void readWithDoublesSwapped(const T& source, T& obj,
                            const std::vector<std::pair<double, double>>& swaps) {
    ZkDbDwgFiler out(ZkDb::kCopyFiler);
    ASSERT_EQ(source.dwgOutFields(&out), Zkad::eOk);
    ZkDbDwgFiler in(ZkDb::kCopyFiler);
    ASSERT_EQ(in.setBytes(withDoublesSwapped(out.bytes(), swaps)), Zkad::eOk);
    ASSERT_EQ(obj.dwgInFields(&in), Zkad::eOk);
}

// A new object of the class, made by the class's creation function through its descriptor;
// null when the class has none or it makes no database object.
std::unique_ptr<ZkDbObject> newObjectOfClass(const ZkRxClass* cls);

// Reads bytes into obj through a DWG filer of the type given, in obj's drawing (or db when
// given); eFilerError when the reader leaves items unread.
Zkad::ErrorStatus readDwgBytes(ZkDbObject& obj, const std::vector<uint8_t>& bytes,
                               ZkDb::FilerType type = ZkDb::kFileFiler, ZkDbDatabase* db = nullptr);

// The outcome of a round trip: the first step that failed with its status, or the DWG bytes
// (copy filer) of the object that came back.
struct RoundTrip {
    Zkad::ErrorStatus status = Zkad::eOk;
    std::string failedStep;
    std::vector<uint8_t> bytes;
};
// Passes when the round trip succeeded and gave back the bytes expected.
::testing::AssertionResult givesBack(const RoundTrip& trip, const std::vector<uint8_t>& expected);

// Writes obj through a DWG filer of the type given and reads the stream into a new object of
// obj's class; the reader must take the whole stream.
RoundTrip dwgRoundTrip(const ZkDbObject& obj, ZkDb::FilerType type);
// The same through a DXF copy filer.
RoundTrip dxfCopyRoundTrip(const ZkDbObject& obj);

// A drawing saved to a temporary drawing file and opened again (the file is removed at once).
struct ReopenedDrawing {
    Zkad::ErrorStatus status = Zkad::eOk;
    std::unique_ptr<ZkDbDatabase> db;
    // The object of the reopened drawing with the handle of id.
    ZkDbObjectId idOf(const ZkDbObjectId& id) const;
};
ReopenedDrawing saveAndReopen(ZkDbDatabase& db);
// The same, the file read as the host reads a drawing it opens: while no drawing is working (the
// drawing saved is saved as it stands, working or not; the working drawing is put back after).
ReopenedDrawing saveAndReopenAsTheHostOpens(ZkDbDatabase& db);
// The drawing as a file saved before every drawing held the standard text style holds it: saved
// to a temporary drawing file, the row of its standard text style taken out, opened again (the
// file is removed at once). A test failure when the drawing has no such style.
ReopenedDrawing saveWithoutStandardTextStyleAndReopen(ZkDbDatabase& db);
// Saves id's drawing, opens it again and finds the object by its handle.
RoundTrip drawingFileRoundTrip(const ZkDbObjectId& id);

// Open for write with undo recording on, change, close, undo: the bytes before the change,
// after it and after the undo, and whether the object is erased after the undo. The drawing's
// undo recording is off again afterwards.
struct UndoRoundTrip {
    Zkad::ErrorStatus status = Zkad::eOk;
    std::string failedStep;
    std::vector<uint8_t> before, changed, after;
    bool erasedAfterUndo = false;
};
// Everything a drawing holds, object by object in handle order: the next handle and the roots,
// then per object its handle, class (a proxy's stored class), owner, erased mark and fields
// through a copy filer. Ids are filed as handles, so two drawings with the same content describe
// alike.
std::string describeDrawing(const ZkDbDatabase& db);

UndoRoundTrip undoRoundTrip(const ZkDbObjectId& id, const std::function<void(ZkDbObject*)>& change);
