#include "tessaly45/family/cachedmember.h"

#include "support/drawing.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/run/segment.h"
#include "tevbase/profile.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <memory>

namespace family_cachedmember_test {

namespace {

// Puts a value into every cell of member.
template <class Member> void fillCells(Member& member) {
    for (int i = 0; i < Member::kCellCount; ++i) {
        TevCacheKey key;
        key.values = {TevCacheKeyValue::of(static_cast<long long>(i))};
        member.cell(i).reset(key);
        member.cell(i).store(new TevProfile);
    }
}

template <class Member> int filledCells(const Member& member) {
    int filled = 0;
    for (int i = 0; i < Member::kCellCount; ++i)
        if (member.cell(i).get()) ++filled;
    return filled;
}

// What reading a member back left: the read's status and the cells still filled.
struct ReadBack {
    Zkad::ErrorStatus status;
    int kept;
};

// A member of class Member written by a copy filer and read back by a filer of type into a member
// whose cells are all filled.
template <class Member> ReadBack readBack(ZkDbDatabase* db, ZkDb::FilerType type) {
    const Member source;
    ZkDbDxfFiler filer(ZkDb::kCopyFiler, db);
    EXPECT_EQ(source.dxfOutFields(&filer), Zkad::eOk);
    filer.rewind();
    filer.setFilerType(type);
    Member read;
    fillCells(read);
    const Zkad::ErrorStatus es = read.dxfInFields(&filer);
    return {es, filledCells(read)};
}

} // namespace

// The DXF reader of a member with cache cells (runs, chains): a DXF file is refused before
// anything else, with the standard error and every cell as it was; any other reader empties
// every cell before the level reads.
TEST(TevbCachedMemberImp, ADxfFileIsRefusedBeforeTheCellsAreEmptied) {
    TestDrawing d;
    struct Case {
        const char* name;
        int cells;
        ReadBack (*read)(ZkDbDatabase*, ZkDb::FilerType);
    };
    const Case cases[] = {
        {"straight run", TevbImpSegment::kCellCount, readBack<TevbImpSegment>},
        {"multi-segment chain", TevbImpMultiSegment::kCellCount, readBack<TevbImpMultiSegment>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadBack file = c.read(d.get(), ZkDb::kFileFiler);
        EXPECT_EQ(file.status, Zkad::eWrongSubclassMarker);
        EXPECT_EQ(file.kept, c.cells);
        const ReadBack copy = c.read(d.get(), ZkDb::kCopyFiler);
        EXPECT_EQ(copy.status, Zkad::eOk);
        EXPECT_EQ(copy.kept, 0);
    }
}

} // namespace family_cachedmember_test
