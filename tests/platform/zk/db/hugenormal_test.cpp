// Normals whose squared length overflows (about 1e154 and beyond): every entity with a normal
// takes them as the unit normal they point along, and what took one saves to a drawing file that
// opens again.

#include "platform/zk/drawingfile/drawingrows.h"
#include "zk/db/arc.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/hatch.h"
#include "zk/db/point.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace db_hugenormal_test {

namespace fs = std::filesystem;

namespace {

// Puts entities of different classes behind one table of functions, so a test can make an entity,
// set its normal and read it back without naming its class. The first test sets normals through
// setNormal and sends the entities through a drawing file, and the second checks the normals that
// setNormal must refuse. The third overwrites the normal inside a saved file, so the value arrives
// by the reader and not the setter. Tests pick entities by their position in kinds(), and use
// handles to find them again in a reopened drawing.
struct Kind {
    const char* name;
    std::function<ZkDbEntity*()> make;
    std::function<Zkad::ErrorStatus(ZkDbEntity*, const ZkGeVector3d&)> setNormal;
    std::function<ZkGeVector3d(const ZkDbEntity*)> normal;
};

// The casts are unchecked: setNormal and normal may only be given an entity whose class is T, such
// as one from the same Kind's make.
template <class T> Kind kind(const char* name, std::function<T*()> make) {
    return Kind{
        name, [make] { return make(); },
        [](ZkDbEntity* e, const ZkGeVector3d& n) { return static_cast<T*>(e)->setNormal(n); },
        [](const ZkDbEntity* e) { return static_cast<const T*>(e)->normal(); }};
}

// The order is relied on: tests below take 0, 1, 4 and 7 for circle, arc, polyline and block
// reference, so a new kind belongs at the end.
std::vector<Kind> kinds() {
    return {
        kind<ZkDbCircle>(
            "circle", [] { return new ZkDbCircle(ZkGePoint3d(1, 2, 3), ZkGeVector3d::kZAxis, 4); }),
        kind<ZkDbArc>(
            "arc",
            [] { return new ZkDbArc(ZkGePoint3d(1, 2, 3), ZkGeVector3d::kZAxis, 4, 0.5, 2.5); }),
        kind<ZkDbPoint>("point", [] { return new ZkDbPoint(ZkGePoint3d(1, 2, 3)); }),
        kind<ZkDbHatch>("hatch", [] { return new ZkDbHatch; }),
        kind<ZkDbPolyline>("polyline", [] { return new ZkDbPolyline; }),
        kind<ZkDbText>("text", [] { return new ZkDbText; }),
        kind<ZkDbMText>("mtext", [] { return new ZkDbMText; }),
        kind<ZkDbBlockReference>("block reference", [] { return new ZkDbBlockReference; }),
    };
}

// In the first, each square is about 1e308 and still fits a double, but their sum, 2e308, does
// not. In the last even the length itself, about 2.4e308, is out of range, so dividing by a
// computed length cannot work without scaling first.
const ZkGeVector3d kHugeNormals[] = {
    {1e154, 0, 1e154}, {0, -3e200, 0}, {1e300, 1e300, 1e300}, {-1.7e308, 0, 1.7e308}};

bool isUnit(const ZkGeVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) &&
           std::fabs(v.length() - 1.0) < 1e-12;
}

// The process id keeps test processes running at once apart. Within one process the name repeats
// on each pass of a loop, so a pass removes its files at the end.
std::string tempPath(const char* name) {
    return (fs::path(::testing::TempDir()) /
            (std::string("zk_hugenormal_") + std::to_string(::getpid()) + "_" + name))
        .string();
}

} // namespace

TEST(HugeNormals, EveryEntityTakesTheUnitNormalAndWhatItSavesOpensAgain) {
    for (const ZkGeVector3d& huge : kHugeNormals) {
        ZkDbDatabase db;
        std::vector<std::pair<const char*, ZkDbObjectId>> made;
        {
            // The inner block closes the model space record before the drawing is saved.
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
            for (const Kind& k : kinds()) {
                SCOPED_TRACE(k.name);
                ZkDbEntity* ent = k.make();
                ZkDbObjectId id;
                ASSERT_EQ(space->appendZkDbEntity(id, ent), Zkad::eOk);
                EXPECT_EQ(k.setNormal(ent, huge), Zkad::eOk);
                const ZkGeVector3d n = k.normal(ent);
                EXPECT_TRUE(isUnit(n)) << n.x << " " << n.y << " " << n.z;
                // Dividing by the largest component gives a vector that can be compared without
                // overflow: (-1.7e308, 0, 1.7e308) becomes (-1, 0, 1).
                const double largest =
                    std::max({std::fabs(huge.x), std::fabs(huge.y), std::fabs(huge.z)});
                EXPECT_TRUE(n.isCodirectionalTo(huge / largest)) << huge.x;
                ent->close();
                made.emplace_back(k.name, id);
            }
        }
        const std::string file = tempPath("a.vdwg");
        ASSERT_EQ(zkdbSaveDrawingFile(&db, file), Zkad::eOk);
        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(file, read), Zkad::eOk);
        // made was filled in the order of kinds(), so entry i of both lists has the same class and
        // the cast inside normal holds.
        const std::vector<Kind> ks = kinds();
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(made[i].first);
            // An object id belongs to one database. The handle is what the file keeps, so it is
            // used to find the entity's counterpart in the reopened one.
            ZkDbObjectPointer<ZkDbEntity> ent(read->getObjectId(made[i].second.handle()),
                                              ZkDb::kForRead);
            ASSERT_TRUE(ent);
            EXPECT_TRUE(isUnit(ks[i].normal(ent.object())));
        }
        fs::remove(file);
    }
}

TEST(HugeNormals, NormalsThatGiveNoDirectionAreRefused) {
    // The last one is not zero, but its squared length, 1e-600, underflows to zero.
    const ZkGeVector3d bad[] = {{0, 0, 0}, {NAN, 0, 1}, {INFINITY, 0, 0}, {1e-300, 0, 0}};
    // Circle, arc, polyline and block reference (an infinite normal normalised to NaN).
    for (const Kind& k : {kinds()[0], kinds()[1], kinds()[4], kinds()[7]}) {
        SCOPED_TRACE(k.name);
        // This entity is never added to a database, so the test owns it and must delete it.
        std::unique_ptr<ZkDbEntity> ent(k.make());
        for (const ZkGeVector3d& n : bad) {
            EXPECT_EQ(k.setNormal(ent.get(), n), Zkad::eInvalidInput) << n.x;
            // One entity takes all the bad normals in turn, so a refusal that still altered the
            // normal would show here.
            EXPECT_EQ(k.normal(ent.get()), ZkGeVector3d::kZAxis);
        }
    }
}

TEST(HugeNormals, ACircleOrArcReadWithAHugeNormalOpensAndSavesToAFileThatOpensAgain) {
    // The braces copy both Kinds, so they outlive the temporary lists that kinds() returns.
    for (const Kind& k : {kinds()[0], kinds()[1]}) {
        SCOPED_TRACE(k.name);
        ZkDbDatabase db;
        ZkDbObjectId id;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
            ZkDbEntity* ent = k.make();
            ASSERT_EQ(space->appendZkDbEntity(id, ent), Zkad::eOk);
            ent->close();
        }
        const std::string file = tempPath("b.vdwg"), resaved = tempPath("c.vdwg");
        ASSERT_EQ(zkdbSaveDrawingFile(&db, file), Zkad::eOk);
        // The disc's normal, (0, 0, 1), is the Vector3d just before the end (a circle) or before
        // the two angles (an arc): its z is the only 1.0 at that place. Made (1e154, 0, 1e154).
        std::vector<uint8_t> data = rowDataOf(file, id.handle());
        ASSERT_FALSE(data.empty());
        // The search compares raw bytes, so it needs the row to hold doubles in the machine's own
        // layout.
        const double zAxis[3] = {0.0, 0.0, 1.0};
        auto at = std::search(data.begin(), data.end(), reinterpret_cast<const uint8_t*>(zAxis),
                              reinterpret_cast<const uint8_t*>(zAxis) + sizeof zAxis);
        ASSERT_NE(at, data.end());
        const double huge[3] = {1e154, 0.0, 1e154};
        // Old and new normal are both 24 bytes, so the row keeps its length and the fields after
        // the normal stay where they were.
        std::memcpy(&*at, huge, sizeof huge);
        setRowDataOf(file, id.handle(), data);

        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(file, read), Zkad::eOk);
        {
            ZkDbObjectPointer<ZkDbEntity> ent(read->getObjectId(id.handle()), ZkDb::kForRead);
            ASSERT_TRUE(ent);
            EXPECT_TRUE(isUnit(k.normal(ent.object())));
        }
        // The drawing as read, not the first one, is saved, so this file shows what the reader
        // made of the huge normal.
        ASSERT_EQ(zkdbSaveDrawingFile(read.get(), resaved), Zkad::eOk);
        std::unique_ptr<ZkDbDatabase> again;
        ASSERT_EQ(zkdbOpenDrawingFile(resaved, again), Zkad::eOk);
        fs::remove(file);
        fs::remove(resaved);
    }
}

} // namespace db_hugenormal_test
