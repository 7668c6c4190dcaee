#include "host/host.h"
#include "vellum_test_paths.h"

#include "zk/db/database.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace drawing_lifetime_test {

namespace {

const std::string kTessaly = std::string(VELLUM_BIN_DIR) + "/tessaly45.qmx";

// A drawing file whose model space holds one entity: opening it makes the module register the
// drawing's members, which makes the drawing the services' current one.
void writeDrawingWithEntity(VhHost& host, const std::string& path) {
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ASSERT_TRUE(space);
    auto* line = new ZkDbPolyline;
    line->addVertexAt(0, ZkGePoint2d(0.0, 0.0));
    line->addVertexAt(1, ZkGePoint2d(1.0, 0.0));
    ZkDbObjectId id;
    ASSERT_EQ(space->appendZkDbEntity(id, line), Zkad::eOk);
    line->close();
    space.close();
    ASSERT_EQ(host.saveDrawing(db.get(), path), Zkad::eOk) << host.lastError();
    host.closeDrawing(db);
}

std::string uniqueTempPath(const char* stem) {
    return ::testing::TempDir() + stem + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vdwg";
}

} // namespace

// Each drawing is freed when it closes; the module must forget it everywhere (its services'
// current drawing, its per-drawing data, the reactors it put on the drawing), or the next
// drawing's notices reach freed memory. The sanitizer reports any such access.
TEST(HostDrawingLifetime, DrawingsOpenedAndClosedInTurnLeaveNothingOfTheClosedOnes) {
    enum Step { kOpen, kNew };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"opened then new", {kOpen, kNew}},
        {"opened, new, opened", {kOpen, kNew, kOpen}},
        {"opened twice then new", {kOpen, kOpen, kNew}},
        {"new, opened, new", {kNew, kOpen, kNew}},
    };
    const std::string path = uniqueTempPath("lifetime");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VhHost host;
        ASSERT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
        writeDrawingWithEntity(host, path);
        for (Step step : c.steps) {
            std::unique_ptr<ZkDbDatabase> db;
            if (step == kOpen)
                ASSERT_EQ(host.openDrawing(path, db), Zkad::eOk) << host.lastError();
            else
                db = host.newDrawing();
            ASSERT_TRUE(db);
            EXPECT_EQ(zkdbWorkingDatabase(), db.get());
            host.closeDrawing(db);
            EXPECT_EQ(zkdbWorkingDatabase(), nullptr);
        }
        ASSERT_EQ(host.unloadModule("tessaly45"), Zkad::eOk);
    }
    std::remove(path.c_str());
}

// Drawings open side by side and closed in another order than they were opened.
TEST(HostDrawingLifetime, DrawingsOpenTogetherCloseInAnyOrder) {
    const std::string path = uniqueTempPath("lifetime_together");
    VhHost host;
    ASSERT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
    writeDrawingWithEntity(host, path);
    std::unique_ptr<ZkDbDatabase> first, second;
    ASSERT_EQ(host.openDrawing(path, first), Zkad::eOk) << host.lastError();
    ASSERT_EQ(host.openDrawing(path, second), Zkad::eOk) << host.lastError();
    host.closeDrawing(first);
    std::unique_ptr<ZkDbDatabase> third = host.newDrawing();
    host.closeDrawing(second);
    host.closeDrawing(third);
    std::unique_ptr<ZkDbDatabase> fourth = host.newDrawing();
    host.closeDrawing(fourth);
    ASSERT_EQ(host.unloadModule("tessaly45"), Zkad::eOk);
    std::remove(path.c_str());
}

} // namespace drawing_lifetime_test
