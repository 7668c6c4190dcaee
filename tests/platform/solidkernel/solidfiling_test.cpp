// A kernel solid's body travels through every filer: DWG (file, copy, undo), DXF, the drawing
// file, deep clone and undo, and comes back with its volume and box.

#include "platform/solidkernel/support.h"

#include "solidkernel/transf.h"
#include "support/drawing.h"
#include "support/generated.h"
#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/solid3d.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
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

// The corners of the body's facets and the ends of its edges, in the kernel's order: the
// facets' corners on the faces' outlines are their vertices' points.
std::vector<ZkGePoint3d> cornersOf(const BODY* body) {
    std::vector<ZkGePoint3d> corners;
    std::vector<int> triangles;
    EXPECT_TRUE(api_facet_body(body, 0.01, corners, triangles).ok());
    ENTITY_LIST edges;
    EXPECT_TRUE(api_get_edges(const_cast<BODY*>(body), edges).ok());
    for (int i = 0; i < edges.count(); ++i) {
        const EDGE* edge = static_cast<const EDGE*>(edges[i]);
        corners.push_back(edge->start_pos());
        corners.push_back(edge->end_pos());
    }
    return corners;
}

// Whether the body, carried by `placed` and filed through the drawing file's filer, comes back
// with every corner where it was, to the rounding of its coordinates; what differs otherwise.
::testing::AssertionResult comesBackWhereItWas(BodyPtr body, const transf& placed) {
    if (!api_apply_transf(body.get(), placed).ok())
        return ::testing::AssertionFailure() << "not placed";
    ZkDb3dSolid solid;
    if (solid.setBody(body.get()) != Zkad::eOk) return ::testing::AssertionFailure() << "not set";
    body.release();
    const std::vector<ZkGePoint3d> before = cornersOf(bodyOf(solid));
    std::unique_ptr<ZkDb3dSolid> back = throughDwg(solid, ZkDb::kFileFiler);
    if (back->bodyStatus() != Zkad::eOk || !bodyOf(*back))
        return ::testing::AssertionFailure() << "not restored";
    const std::vector<ZkGePoint3d> after = cornersOf(bodyOf(*back));
    if (before.empty() || after.size() != before.size())
        return ::testing::AssertionFailure() << after.size() << " corners where " << before.size();
    // A direction read back is made unit again, which may move a point by a unit or two in the
    // last place of its coordinates; 15 digits moved a corner 1e7 out by up to 5e-8.
    double worst = 0, magnitude = 1;
    for (size_t i = 0; i < before.size(); ++i) {
        worst = std::max(worst, before[i].distanceTo(after[i]));
        magnitude = std::max(
            {magnitude, std::fabs(before[i].x), std::fabs(before[i].y), std::fabs(before[i].z)});
    }
    if (worst > 4 * std::numeric_limits<double>::epsilon() * magnitude)
        return ::testing::AssertionFailure() << "a corner came back " << worst << " off";
    return ::testing::AssertionSuccess();
}

} // namespace

// A block and a cylinder turned and moved far out come back from the drawing file where they
// were: with a vertex's point written at 15 digits, this block's corner 1e7 out came back 6.7e-8
// from where it was, off its edges' curves.
TEST(ZkDb3dSolidFiling, ABodyFarOutComesBackWhereItWas) {
    const transf placed = rotate_transf(0.7, ZkGeVector3d(1, 2, 3).normal()) *
                          translate_transf({1e7 + 1.0 / 3, -1e7 - 2.0 / 3, 12345678.123456789});
    EXPECT_TRUE(comesBackWhereItWas(makeBlock({0, 0, 0}, {1.0 / 7, 2.0 / 3, 5.0 / 9}), placed));
    BODY* cylinder = nullptr;
    ASSERT_TRUE(
        api_solid_cylinder_cone({0, 0, 0}, {1.0 / 3, 0, 2}, 1.0 / 7, 1.0 / 7, 1, nullptr, cylinder)
            .ok());
    EXPECT_TRUE(comesBackWhereItWas(BodyPtr(cylinder), placed));
}

// Any block, of any proportions, turned about any axis and moved anywhere out to 1e7, comes back
// from the drawing file with its corners where they were, to their rounding. (A curved face's
// facets may take a point more or less when a direction read back is a unit in its last place
// off, so the generated bodies are flat-faced: their facets' corners are their vertices.)
RC_GTEST_PROP(ZkDb3dSolidFiling, ABodyAnywhereComesBackWhereItWas, ()) {
    const double a = *roundOr({1.0, 0.5}, between(0.1, 1e4, true));
    const double b = *roundOr({1.0, 2.0}, between(0.1, 1e4, true));
    const double c = *roundOr({1.0, 1.0 / 3}, between(0.1, 1e4, true));
    const ZkGeVector3d axis = *planeNormal();
    const double angle = *roundOr({0.0, M_PI / 2, M_PI}, between(-M_PI, M_PI));
    const auto far = [] { return *roundOr({0.0, -1e7, 1e7}, between(-1e7, 1e7)); };
    const ZkGeVector3d move(far(), far(), far());
    RC_LOG() << "block " << a << " x " << b << " x " << c << ", turned " << angle << " about ("
             << axis.x << ", " << axis.y << ", " << axis.z << "), moved (" << move.x << ", "
             << move.y << ", " << move.z << ")\n";
    const ::testing::AssertionResult same = comesBackWhereItWas(
        makeBlock({0, 0, 0}, {a, b, c}), rotate_transf(angle, axis) * translate_transf(move));
    if (!same) RC_FAIL(same.message());
}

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
