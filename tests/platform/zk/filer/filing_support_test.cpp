// The shared filing helpers of the tests: they decide whether every conformance check passes,
// so a helper that compared too little would hide faults.
#include "support/drawing.h"
#include "support/filing.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

namespace filer_filing_support_test {

namespace {

// The value 45 is filed twice, as items 0 and 3, so a test can patch one and see that the equal
// word elsewhere stays. The items between them differ in kind, which shows that items are counted
// across kinds.
std::vector<uint8_t> sampleStream() {
    ZkDbDwgFiler filer;
    filer.writeInt16(45);
    filer.writeString("Duct");
    filer.writeHardPointerId(ZkDbObjectId(nullptr, 0x1F));
    filer.writeInt16(45);
    filer.writeDouble(2.5);
    return filer.bytes();
}

} // namespace

TEST(FilingSupport, ItemsAreDescribedAndOneVersionWordIsPatchedAlone) {
    const std::vector<uint8_t> bytes = sampleStream();
    EXPECT_EQ(dwgItemTexts(bytes),
              (std::vector<std::string>{"Int16 45", "String \"Duct\"", "HardPointerId 1F",
                                        "Int16 45", "Double 2.5"}));
    // The answers are positions among the items of the stream, not among its Int16 items: the
    // second 45 is item 3, and withInt16Item takes the same kind of index.
    EXPECT_EQ(int16ItemsHolding(bytes, 45), (std::vector<size_t>{0, 3}));
    const std::vector<uint8_t> patched = withInt16Item(bytes, 3, 46);
    EXPECT_EQ(dwgItemTexts(patched),
              (std::vector<std::string>{"Int16 45", "String \"Duct\"", "HardPointerId 1F",
                                        "Int16 46", "Double 2.5"}));
    // An item that is no Int16 is left as it was; the copy of the rest is byte for byte.
    EXPECT_EQ(withInt16Item(bytes, 1, 46), bytes);
    // Bytes that cannot be read as an item end up as a visible text instead of an empty list, so a
    // broken stream cannot pass for an empty one.
    EXPECT_EQ(dwgItemTexts({0xFF}), std::vector<std::string>{"<bad item>"});
}

TEST(FilingSupport, TheComparisonNamesTheFirstItemThatDiffers) {
    const std::vector<uint8_t> bytes = sampleStream();
    EXPECT_TRUE(sameDwgBytes(bytes, bytes));
    // Item 3 goes from 45 to 30 while items 0 to 2 stay equal, so the message has to name item 3
    // and show the value found there.
    const ::testing::AssertionResult differ = sameDwgBytes(bytes, withInt16Item(bytes, 3, 30));
    ASSERT_FALSE(differ);
    EXPECT_NE(std::string(differ.message()).find("item 3"), std::string::npos) << differ.message();
    EXPECT_NE(std::string(differ.message()).find("Int16 30"), std::string::npos)
        << differ.message();
    // A trip that ended with an error must not count as giving the bytes back, whatever bytes it
    // carries.
    RoundTrip failed;
    failed.status = Zkad::eFilerError;
    failed.failedStep = "reading";
    EXPECT_FALSE(givesBack(failed, bytes));
}

TEST(FilingSupport, RoundTripsOfADictionaryInATestDrawing) {
    TestDrawing drawing;
    EXPECT_EQ(zkdbWorkingDatabase(), drawing.get());
    const ZkDbObjectId block = drawing.addBlock("Door");
    const ZkDbObjectId dict = drawing.addToNamedObjects("SUPPORT", new ZkDbDictionary);
    ASSERT_FALSE(block.isNull());
    ASSERT_FALSE(dict.isNull());
    const ZkDbObjectId inner = drawing.addToDictionary(dict, "Inner", new ZkDbDictionary);
    ASSERT_FALSE(inner.isNull());
    // Taken after "Inner" is added, so the bytes that the trips are compared with include an
    // entry.
    const std::vector<uint8_t> bytes = dwgBytesOf(dict);
    ASSERT_FALSE(bytes.empty());
    {
        // The inner scope ends this read-open before the trips below take the id; the last of them
        // changes the object.
        ZkDbObjectPointer<ZkDbDictionary> obj(dict, ZkDb::kForRead);
        for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler, ZkDb::kUndoFiler})
            EXPECT_TRUE(givesBack(dwgRoundTrip(*obj.object(), type), bytes)) << type;
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*obj.object()), bytes));
    }
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(dict), bytes));

    // Two changes are made in one step, an entry removed and the object erased, so undo has to
    // restore the contents as well as the erased state.
    const UndoRoundTrip trip = undoRoundTrip(dict, [](ZkDbObject* obj) {
        EXPECT_EQ(ZkDbDictionary::cast(obj)->remove("Inner"), Zkad::eOk);
        EXPECT_EQ(obj->erase(), Zkad::eOk);
    });
    ASSERT_EQ(trip.status, Zkad::eOk) << trip.failedStep;
    // Without a visible change here, the equality of before and after on the next line would prove
    // nothing.
    EXPECT_FALSE(sameDwgBytes(trip.before, trip.changed));
    EXPECT_TRUE(sameDwgBytes(trip.before, trip.after));
    EXPECT_FALSE(trip.erasedAfterUndo);
    EXPECT_FALSE(drawing.db().undoRecordingOn());
}

TEST(FilingSupport, TheWorkingDrawingIsRestoredAfterTheFixture) {
    ZkDbDatabase* before = zkdbWorkingDatabase();
    {
        TestDrawing drawing;
        EXPECT_EQ(zkdbWorkingDatabase(), drawing.get());
        // Built with false, this drawing must leave the working one alone. It is also destroyed
        // first, before the drawing that has to put the earlier one back.
        TestDrawing notWorking(false);
        EXPECT_EQ(zkdbWorkingDatabase(), drawing.get());
    }
    EXPECT_EQ(zkdbWorkingDatabase(), before);
}

} // namespace filer_filing_support_test
