/*
 * Supplies an object with chosen dependencies that counts its change notices, and helpers that put
 * such objects in a drawing. openComplete runs the event reactor's end-of-open step, touch makes a
 * change, and updatesOf reads the count an object has reached.
 */
#include "objects_support.h"

#include "zelcor45/frame/eventreactor.h"
#include "zelcor45/frame/services.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <algorithm>

ZK_RX_DEFINE_MEMBERS(TestDependent, TevbDbColObject)

Zkad::ErrorStatus TestDependent::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // Ids already in the list are skipped, so refs of {p, p} add p once; the given order is kept,
    // and the base class has its turn last.
    for (const ZkDbObjectId& id : refs_)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return TevbDbColObject::registerDependencies(ids);
}

void TestDependent::dependencyChanged() {
    ++updates_;
    if (changesOnUpdate_) recordModified();
}

ZkDbObjectId ParametricDrawing::add(std::vector<ZkDbObjectId> refs, bool changesOnUpdate) {
    return drawing.appendToModelSpace(new TestDependent(std::move(refs), changesOnUpdate));
}

TevbDatabaseDataZelcor* ParametricDrawing::data() {
    return ZelcorServices::instance()->getDatabaseData(drawing.get());
}

void zelcorOpenComplete(ZkDbDatabase* db) {
    ZelcorServices::instance()->eventReactor()->initialDwgFileOpenComplete(db);
}

void ParametricDrawing::openComplete() {
    zelcorOpenComplete(drawing.get());
}

void ParametricDrawing::touch(const ZkDbObjectId& id) {
    // Shared by every drawing in the process: names run n1, n2, n3, so no call repeats an earlier
    // call's name.
    static int serial = 0;
    ZkDbObjectPointer<TevbDbColObject> obj(id, ZkDb::kForWrite);
    ASSERT_TRUE(obj) << obj.openStatus();
    EXPECT_EQ(obj->setParameterName("n" + std::to_string(++serial)), Zkad::eOk);
}

int ParametricDrawing::updatesOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TestDependent> obj(id, ZkDb::kForRead, true);
    // -1 means the open failed, as distinct from 0 for an object that has heard no notice.
    return obj ? obj->updates() : -1;
}

bool ParametricDrawing::isErased(const ZkDbObjectId& id) {
    return id.isErased();
}
