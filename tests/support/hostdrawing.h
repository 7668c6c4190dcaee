#pragma once

// A drawing as the host makes one, with Tessaly45 linked into the test program, and runs drawn
// in it as a user draws them.

#include "host/host.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/run/runs.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/curve3d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace hostdrawing {

// A drawing as the host makes one, with the module linked into this program: made the working
// drawing, and the module hears it loaded; closed again as the host closes one.
struct HostDrawing {
    VhHost host;
    std::unique_ptr<ZkDbDatabase> db;
    HostDrawing() {
        db = host.newDrawing();
        zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get());
    }
    ~HostDrawing() {
        zkrxEntryPoint(ZkRx::kUnloadDwgMsg, db.get());
        host.closeDrawing(db);
    }
};

// A run of the kind given (a pipe, a duct) drawn on the curve about the up direction, appended
// to model space as a user draws one; `what` names it in the failure.
template <class Run>
ZkDbObjectId addRun(ZkDbDatabase* db, std::unique_ptr<ZkGeCurve3d> path, const ZkGeVector3d& up,
                    const std::string& what) {
    auto* run = new Run;
    run->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(run, db);
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    if (!space || space->appendZkDbEntity(id, run) != Zkad::eOk) {
        delete run;
        ADD_FAILURE() << "model space refused the " << what;
        return ZkDbObjectId();
    }
    EXPECT_EQ(run->rebuildOnCurve(std::move(path), up), Zkad::eOk);
    run->close();
    return id;
}

// A pipe drawn on the curve about the up direction, in model space.
inline ZkDbObjectId addPipe(ZkDbDatabase* db, std::unique_ptr<ZkGeCurve3d> path,
                            const ZkGeVector3d& up) {
    return addRun<TevbDbPipe>(db, std::move(path), up, "pipe");
}

// A duct drawn on the curve about the up direction, in model space.
inline ZkDbObjectId addDuct(ZkDbDatabase* db, std::unique_ptr<ZkGeCurve3d> path,
                            const ZkGeVector3d& up) {
    return addRun<TevbDbDuct>(db, std::move(path), up, "duct");
}

} // namespace hostdrawing
