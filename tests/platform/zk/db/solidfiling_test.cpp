// A 3d solid's stored form without a kernel loaded (this test program links none): kept as it
// was read and written back unchanged; bounded before anything is allocated for it; absent from
// data written before solids filed their bodies.

#include "zk/db/solid3d.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace db_solidfiling_test {

namespace {

// The entity part of a solid on layer "Solids", then the stored form when one is given.
ZkDbDwgFiler& solidStream(ZkDbDwgFiler& filer, const std::vector<uint8_t>* form) {
    ZkDbEntity entity;
    entity.setLayer("Solids");
    EXPECT_EQ(entity.ZkDbEntity::dwgOutFields(&filer), Zkad::eOk);
    if (form) filer.writeBytes(form->data(), form->size());
    filer.rewind();
    return filer;
}

std::vector<uint8_t> dwgOf(const ZkDb3dSolid& solid) {
    ZkDbDwgFiler filer;
    EXPECT_EQ(solid.dwgOutFields(&filer), Zkad::eOk);
    return filer.bytes();
}

} // namespace

TEST(ZkDb3dSolidWithoutKernel, KeepsTheStoredFormAndWritesItBackUnchanged) {
    ASSERT_FALSE(ZkDb3dSolid::hasKernelHooks());
    const std::string text = "CASCADE Topology V3, (c) Open Cascade\nLocations 0\n";
    const std::vector<uint8_t> form(text.begin(), text.end());
    ZkDbDwgFiler in;
    solidStream(in, &form);
    const std::vector<uint8_t> stream = in.bytes();
    ZkDb3dSolid solid;
    ASSERT_EQ(solid.dwgInFields(&in), Zkad::eOk);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(solid.layer(), "Solids");
    EXPECT_TRUE(solid.hasUnrestoredForm());
    EXPECT_TRUE(solid.isNull());
    EXPECT_EQ(solid.bodyStatus(), Zkad::eNotApplicable);
    ZkGiRecorder recorder;
    EXPECT_FALSE(solid.worldDraw(&recorder));
    ZkDbExtents extents;
    EXPECT_EQ(solid.getGeomExtents(extents), Zkad::eNotApplicable);
    // A move cannot be applied to bytes: refused, and the bytes stay as they were.
    EXPECT_EQ(solid.transformBy(ZkGeMatrix3d::translation({1, 0, 0})), Zkad::eNotApplicable);
    EXPECT_EQ(dwgOf(solid), stream);

    // Through DXF and back into DWG: the same bytes.
    ZkDbDxfFiler dxf;
    ASSERT_EQ(solid.dxfOutFields(&dxf), Zkad::eOk);
    size_t chunks = 0;
    for (const ZkDbDxfItem& item : dxf.items())
        if (item.groupCode == 310) {
            EXPECT_LE(item.bytes.size(), ZkDb3dSolid::kDxfChunk);
            ++chunks;
        }
    EXPECT_EQ(chunks, (form.size() + ZkDb3dSolid::kDxfChunk - 1) / ZkDb3dSolid::kDxfChunk);
    dxf.rewind();
    ZkDb3dSolid fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(dwgOf(fromDxf), stream);

    // No body can be set without a kernel; the form stays.
    int dummy = 0;
    EXPECT_EQ(solid.setBody(&dummy), Zkad::eNotApplicable);
    EXPECT_EQ(dwgOf(solid), stream);
    // Emptying the solid drops the form.
    EXPECT_EQ(solid.setBody(nullptr), Zkad::eOk);
    EXPECT_FALSE(solid.hasUnrestoredForm());
    EXPECT_EQ(solid.bodyStatus(), Zkad::eOk);
}

TEST(ZkDb3dSolidWithoutKernel, DataOfTheSecondFormatReadsAsBefore) {
    ZkDbDwgFiler old;
    solidStream(old, nullptr);
    old.setDataFormat(2);
    ZkDb3dSolid solid;
    ASSERT_EQ(solid.dwgInFields(&old), Zkad::eOk);
    EXPECT_TRUE(old.atEnd());
    EXPECT_EQ(solid.layer(), "Solids");
    EXPECT_FALSE(solid.hasUnrestoredForm());
    EXPECT_EQ(solid.bodyStatus(), Zkad::eOk);

    // The same bytes taken for the current format lack the stored form.
    old.setDataFormat(ZkDb::kCurrentDataFormat);
    old.rewind();
    ZkDb3dSolid strict;
    EXPECT_EQ(strict.dwgInFields(&old), Zkad::eFilerError);

    // A DXF solid without the body's groups is a solid without a body.
    ZkDbDxfFiler dxf;
    ZkDbEntity entity;
    ASSERT_EQ(entity.ZkDbEntity::dxfOutFields(&dxf), Zkad::eOk);
    dxf.writeString(100, "ZkDb3dSolid");
    dxf.rewind();
    ZkDb3dSolid fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_FALSE(fromDxf.hasUnrestoredForm());
}

TEST(ZkDb3dSolidWithoutKernel, OversizedAndDamagedStoredFormsAreRefused) {
    // DWG: one byte over the limit is a filer error, and the solid keeps what it held.
    const std::vector<uint8_t> big(ZkDb3dSolid::kMaxStoredForm + 1, 'x');
    ZkDbDwgFiler in;
    solidStream(in, &big);
    const std::vector<uint8_t> small{'a', 'b'};
    ZkDbDwgFiler first;
    ZkDb3dSolid solid;
    ASSERT_EQ(solid.dwgInFields(&solidStream(first, &small)), Zkad::eOk);
    EXPECT_EQ(solid.dwgInFields(&in), Zkad::eFilerError);
    EXPECT_EQ(in.filerStatus(), Zkad::eFilerError);
    ZkDbDwgFiler kept;
    EXPECT_EQ(dwgOf(solid), solidStream(kept, &small).bytes());

    // DXF: the size first, within the limit; chunks of the chunk size at most, none empty,
    // adding up to exactly the size.
    struct Case {
        const char* name;
        std::vector<ZkDbDxfItem> groups;
    };
    auto size = [](int64_t n) {
        ZkDbDxfItem item;
        item.groupCode = 90;
        item.integer = n;
        return item;
    };
    auto chunk = [](size_t n) {
        ZkDbDxfItem item;
        item.groupCode = 310;
        item.bytes.assign(n, 'c');
        return item;
    };
    const int64_t over = static_cast<int64_t>(ZkDb3dSolid::kMaxStoredForm) + 1;
    const Case cases[] = {
        {"size over the limit", {size(over), chunk(10)}},
        {"negative size", {size(-5), chunk(10)}},
        {"zero size", {size(0)}},
        {"size twice", {size(10), size(10), chunk(10)}},
        {"chunk before the size", {chunk(10), size(10)}},
        {"chunk over the chunk size", {size(200), chunk(ZkDb3dSolid::kDxfChunk + 1)}},
        {"empty chunk", {size(10), chunk(0), chunk(10)}},
        {"chunks past the size", {size(10), chunk(8), chunk(8)}},
        {"chunks short of the size", {size(10), chunk(8)}},
        {"size without chunks", {size(10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDxfFiler dxf;
        ZkDbEntity entity;
        entity.setLayer("Solids");
        ASSERT_EQ(entity.ZkDbEntity::dxfOutFields(&dxf), Zkad::eOk);
        dxf.writeString(100, "ZkDb3dSolid");
        for (const ZkDbDxfItem& item : c.groups)
            ASSERT_EQ(dxf.writeItem(item), Zkad::eOk);
        dxf.rewind();
        ZkDb3dSolid target;
        ZkDbDwgFiler held;
        ASSERT_EQ(target.dwgInFields(&solidStream(held, &small)), Zkad::eOk);
        EXPECT_EQ(target.dxfInFields(&dxf), Zkad::eBadDxfSequence);
        EXPECT_EQ(dwgOf(target), dwgOf(solid)); // what it held before
    }
}

} // namespace db_solidfiling_test
