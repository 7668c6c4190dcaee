// A kernel solid's body travels through every filer: DWG (file, copy, undo), DXF, the drawing
// file, deep clone and undo, and comes back with its volume and box.

#include "platform/solidkernel/support.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/solid3d.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace solidfiling_test {

namespace {

const BODY* bodyOf(const ZkDb3dSolid& solid) {
    return static_cast<const BODY*>(solid.body());
}

// The solid holds the block (0,0,0)-(1,2,3) moved by `offset`.
void expectBlock(const ZkDb3dSolid& solid, const ZkGePoint3d& offset = {0, 0, 0}) {
    ASSERT_EQ(solid.bodyStatus(), Zkad::eOk);
    ASSERT_NE(bodyOf(solid), nullptr);
    EXPECT_NEAR(volumeOf(bodyOf(solid)), 6.0, 1e-6);
    ZkDbExtents extents;
    ASSERT_EQ(solid.getGeomExtents(extents), Zkad::eOk);
    expectPoint(extents.minPoint, offset, 1e-6);
    expectPoint(extents.maxPoint, offset + ZkGeVector3d(1, 2, 3), 1e-6);
}

std::unique_ptr<ZkDb3dSolid> blockSolid() {
    auto solid = std::make_unique<ZkDb3dSolid>();
    EXPECT_EQ(solid->setBody(makeBlock({0, 0, 0}, {1, 2, 3}).release()), Zkad::eOk);
    solid->setLayer("Solids");
    return solid;
}

std::unique_ptr<ZkDb3dSolid> throughDwg(const ZkDb3dSolid& solid, ZkDb::FilerType type) {
    ZkDbDwgFiler filer(type);
    EXPECT_EQ(solid.dwgOutFields(&filer), Zkad::eOk);
    filer.rewind();
    auto back = std::make_unique<ZkDb3dSolid>();
    EXPECT_EQ(back->dwgInFields(&filer), Zkad::eOk);
    EXPECT_TRUE(filer.atEnd());
    return back;
}

std::unique_ptr<ZkDb3dSolid> throughDxf(const ZkDb3dSolid& solid) {
    ZkDbDxfFiler filer;
    EXPECT_EQ(solid.dxfOutFields(&filer), Zkad::eOk);
    filer.rewind();
    auto back = std::make_unique<ZkDb3dSolid>();
    EXPECT_EQ(back->dxfInFields(&filer), Zkad::eOk);
    EXPECT_TRUE(filer.atEndOfObject());
    return back;
}

std::vector<uint8_t> storedFormOf(const ZkDb3dSolid& solid) {
    ZkDbDwgFiler filer;
    EXPECT_EQ(solid.dwgOutFields(&filer), Zkad::eOk);
    filer.rewind();
    ZkDbEntity entity;
    EXPECT_EQ(entity.ZkDbEntity::dwgInFields(&filer), Zkad::eOk);
    std::vector<uint8_t> form;
    EXPECT_EQ(filer.readBytes(&form), Zkad::eOk);
    return form;
}

// A solid read from a DWG stream whose stored form is `form`.
std::unique_ptr<ZkDb3dSolid> solidWithForm(const std::vector<uint8_t>& form) {
    ZkDbDwgFiler filer;
    ZkDbEntity entity;
    entity.dwgOutFields(&filer);
    filer.writeBytes(form.data(), form.size());
    filer.rewind();
    auto solid = std::make_unique<ZkDb3dSolid>();
    EXPECT_EQ(solid->dwgInFields(&filer), Zkad::eOk);
    return solid;
}

} // namespace

TEST(ZkDb3dSolidFiling, TheBodyComesBackThroughEveryFiler) {
    const std::unique_ptr<ZkDb3dSolid> solid = blockSolid();
    struct Way {
        const char* name;
        std::function<std::unique_ptr<ZkDb3dSolid>(const ZkDb3dSolid&)> carry;
    };
    const Way ways[] = {
        {"DWG file filer", [](const ZkDb3dSolid& s) { return throughDwg(s, ZkDb::kFileFiler); }},
        {"DWG copy filer", [](const ZkDb3dSolid& s) { return throughDwg(s, ZkDb::kCopyFiler); }},
        {"DWG undo filer", [](const ZkDb3dSolid& s) { return throughDwg(s, ZkDb::kUndoFiler); }},
        {"DXF copy filer", [](const ZkDb3dSolid& s) { return throughDxf(s); }},
        // A solid that has not restored its body yet writes the bytes it read.
        {"twice, unrestored between",
         [](const ZkDb3dSolid& s) { return throughDxf(*throughDwg(s, ZkDb::kCopyFiler)); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        std::unique_ptr<ZkDb3dSolid> back = way.carry(*solid);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->hasUnrestoredForm()); // nothing restored until the body is needed
        EXPECT_EQ(back->layer(), "Solids");
        expectBlock(*back);
        EXPECT_FALSE(back->hasUnrestoredForm());
        ZkGiRecorder recorder;
        EXPECT_TRUE(back->worldDraw(&recorder));
        EXPECT_EQ(recorder.primitives().size(), 12u);
        // Moved after restoring, the body keeps the move through the next filing.
        ASSERT_EQ(back->transformBy(ZkGeMatrix3d::translation({5, 0, 0})), Zkad::eOk);
        expectBlock(*throughDwg(*back, ZkDb::kCopyFiler), {5, 0, 0});
    }
    // An empty solid stays empty.
    ZkDb3dSolid empty;
    std::unique_ptr<ZkDb3dSolid> back = throughDxf(*throughDwg(empty, ZkDb::kFileFiler));
    EXPECT_TRUE(back->isNull());
    EXPECT_FALSE(back->hasUnrestoredForm());
    EXPECT_EQ(back->bodyStatus(), Zkad::eOk);
}

TEST(ZkDb3dSolidFiling, BodiesOfEveryKindComeBackWithTheirVolume) {
    BODY* cylinder = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 2}, 1, 1, 1, nullptr, cylinder).ok());
    struct Case {
        const char* name;
        BodyPtr body;
        double volume; // < 0: a wire body, compared by its box only
    };
    Case cases[] = {
        {"cylinder", BodyPtr(cylinder), 2 * M_PI},
        {"block", makeBlock({-1, -1, -1}, {1, 1, 1}), 8.0},
        {"wire", rectangleWire(0, 0, 4, 3), -1.0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDb3dSolid solid;
        ASSERT_EQ(solid.setBody(c.body.get()), Zkad::eOk);
        c.body.release();
        ZkDbExtents before;
        ASSERT_EQ(solid.getGeomExtents(before), Zkad::eOk);
        std::unique_ptr<ZkDb3dSolid> back = throughDwg(solid, ZkDb::kFileFiler);
        ASSERT_EQ(back->bodyStatus(), Zkad::eOk);
        if (c.volume > 0) {
            EXPECT_NEAR(volumeOf(bodyOf(*back)), volumeOf(bodyOf(solid)), 1e-9);
            EXPECT_NEAR(volumeOf(bodyOf(*back)), c.volume, 0.05);
        }
        ZkDbExtents after;
        ASSERT_EQ(back->getGeomExtents(after), Zkad::eOk);
        expectPoint(after.minPoint, before.minPoint, 1e-9);
        expectPoint(after.maxPoint, before.maxPoint, 1e-9);
    }
}

TEST(ZkDb3dSolidFiling, TheBodyComesBackFromTheDrawingFileACloneAndAnUndo) {
    TestDrawing drawing;
    const ZkDbObjectId id = drawing.appendToModelSpace(blockSolid().release());
    ASSERT_FALSE(id.isNull());

    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDb3dSolid> solid(reopened.idOf(id), ZkDb::kForRead);
        ASSERT_TRUE(solid);
        EXPECT_EQ(solid->layer(), "Solids");
        expectBlock(*solid.object());
    }

    ZkDbIdMapping mapping;
    ASSERT_EQ(drawing.db().deepCloneObjects({id}, drawing.db().modelSpaceId(), mapping), Zkad::eOk);
    ZkDbIdPair pair(id, ZkDbObjectId(), false);
    ASSERT_TRUE(mapping.compute(pair));
    {
        ZkDbObjectPointer<ZkDb3dSolid> clone(pair.value(), ZkDb::kForWrite);
        ASSERT_TRUE(clone);
        expectBlock(*clone.object());
        // The clone has its own body: moving it leaves the original where it was.
        ASSERT_EQ(clone->transformBy(ZkGeMatrix3d::translation({0, 0, 7})), Zkad::eOk);
    }

    const UndoRoundTrip undo = undoRoundTrip(id, [](ZkDbObject* obj) {
        ASSERT_EQ(ZkDb3dSolid::cast(obj)->transformBy(ZkGeMatrix3d::translation({3, 0, 0})),
                  Zkad::eOk);
    });
    ASSERT_EQ(undo.status, Zkad::eOk) << undo.failedStep;
    EXPECT_NE(undo.changed, undo.before);
    EXPECT_TRUE(sameDwgBytes(undo.before, undo.after));
    ZkDbObjectPointer<ZkDb3dSolid> solid(id, ZkDb::kForRead);
    ASSERT_TRUE(solid);
    expectBlock(*solid.object());
}

// Bytes that do not make a body: the solid draws nothing, says why, refuses a move and writes
// the bytes back unchanged.
TEST(ZkDb3dSolidFiling, AStoredFormThatDoesNotRestoreIsKeptAndRefusedCleanly) {
    const std::vector<uint8_t> good = storedFormOf(*blockSolid());
    ASSERT_GT(good.size(), 100u);
    const std::string text(good.begin(), good.end());
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::string flipped = text;
    for (size_t at = text.size() / 3; at < text.size(); at += 7)
        if (flipped[at] >= '0' && flipped[at] <= '9') flipped[at] = '9';
    std::string huge = text;
    const size_t count = huge.find("TShapes ");
    ASSERT_NE(count, std::string::npos);
    huge.insert(count + 8, "999999");
    const std::vector<uint8_t> forms[] = {
        bytes("not a body at all"),
        bytes("CASCADE Topology V1, (c) Matra-Datavision\n"),
        bytes(text.substr(0, text.size() / 2)),
        bytes(text.substr(0, text.size() - 20)),
        bytes(flipped),
        bytes(huge),
        std::vector<uint8_t>{0, 1, 2, 0xff, 0},
    };
    for (const std::vector<uint8_t>& form : forms) {
        SCOPED_TRACE(std::string(form.begin(), form.begin() + std::min<size_t>(form.size(), 40)));
        std::unique_ptr<ZkDb3dSolid> solid = solidWithForm(form);
        EXPECT_EQ(solid->bodyStatus(), Zkad::eKernelFailure);
        EXPECT_TRUE(solid->isNull());
        EXPECT_TRUE(solid->hasUnrestoredForm());
        ZkGiRecorder recorder;
        EXPECT_FALSE(solid->worldDraw(&recorder));
        EXPECT_TRUE(recorder.primitives().empty());
        ZkDbExtents extents;
        EXPECT_EQ(solid->getGeomExtents(extents), Zkad::eNotApplicable);
        EXPECT_EQ(solid->transformBy(ZkGeMatrix3d::translation({1, 0, 0})), Zkad::eKernelFailure);
        EXPECT_EQ(storedFormOf(*solid), form);
        EXPECT_EQ(storedFormOf(*throughDxf(*solid)), form);
        // A new body replaces the form.
        ASSERT_EQ(solid->setBody(makeBlock({0, 0, 0}, {1, 2, 3}).release()), Zkad::eOk);
        expectBlock(*solid);
    }
}

} // namespace solidfiling_test
