#pragma once

// A drawing for the haloed view (view kind 13) set up as the host sets up a new drawing, and the
// members of a field of them: what the haloed-view benchmark (bench/halo) and the tests of the
// haloed view from any direction draw. A drawing made otherwise (without the load the modules
// hear from the host) draws nothing in view kind 13.
//
// Header-only, without the test framework, so that the benchmark includes it too; only the
// programs that link the host and the samples see it.

#include "host/host.h"
#include "kit.h"
#include "samples.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/member/haloroutines.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <map>
#include <memory>

// A new drawing as the host makes one, the modules hearing it loaded (the module linked into a
// test program, which the host has not loaded, hears it directly), holding the building sample,
// whose display configuration shows ducts and duct fittings by their haloed lines in view kind
// 13. The drawing is the working one.
inline std::unique_ptr<ZkDbDatabase> newHaloedDrawing(VhHost& host) {
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    if (!host.findModule("tessaly45")) zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get());
    sampleBuildBuilding(db.get());
    return db;
}

// Closes a drawing of newHaloedDrawing as the host closes one.
inline void closeHaloedDrawing(VhHost& host, std::unique_ptr<ZkDbDatabase>& db) {
    if (!db) return;
    if (!host.findModule("tessaly45")) zkrxEntryPoint(ZkRx::kUnloadDwgMsg, db.get());
    host.closeDrawing(db);
}

// A duct 40 long of an 8 x 4 profile from `at` along `along`, appended to model space as a user
// draws one; the null id when model space refuses it.
inline ZkDbObjectId addHaloedFieldDuct(ZkDbDatabase* db, const ZkGePoint3d& at,
                                       const ZkGeVector3d& along) {
    auto* run = new TevbDbDuct;
    run->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(run, db);
    TevbImpSegment* imp = run->getImpForWrite();
    auto profile = std::make_unique<TevProfile>();
    profile->makeRectangle(8.0, 4.0);
    imp->setStartProfile(std::move(profile));
    imp->setLocation(at);
    imp->setPathDirection(along);
    imp->setLineLength(40.0);
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    if (!space || space->appendZkDbEntity(id, run) != Zkad::eOk) {
        delete run;
        return ZkDbObjectId();
    }
    run->close();
    return id;
}

// A duct fitting of the definition at `at`, with the drawing's defaults; the definition takes
// the fitting's style when it has none.
inline ZkDbObjectId addHaloedFieldFitting(ZkDbDatabase* db, const ZkDbObjectId& def,
                                          const ZkGePoint3d& at) {
    auto* fitting = new TevbDbDuctFitting;
    fitting->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(fitting, db);
    fitting->setFittingDefId(def);
    TevbImpFitting* imp = fitting->getImpForWrite();
    imp->setLocation(at);
    {
        ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
        if (open && open->getImpForRead()->getFittingStyleId().isNull())
            open->getImpForWrite()->setFittingStyleId(imp->getStyleId());
    }
    return sampleAppend(db, fitting);
}

// What a command's end carries out: the pending member updates (the queued block-reference
// events, the pending objects and paths), none left deferred.
inline void endHaloedCommand() {
    TessalyServices::instance()->setDeferredUpdates(false, true);
}

// The members whose haloed lines were made against their neighbours (each making passes through
// the halo routines once), counted while countingHaloMakings stands in the routines: the routines
// installed before it are kept in gHaloRoutinesInstalled and called through.
inline std::map<ZkDbObjectId, int> gHaloMade;
inline TevbMemberHaloRoutines gHaloRoutinesInstalled;
inline Zkad::ErrorStatus countingHaloMakings(TevbHaloedLines& lines, const ZkDbObjectId& id,
                                             const ZkGeVector3d& view, const ZkGeMatrix3d& xform) {
    ++gHaloMade[id];
    return gHaloRoutinesInstalled.haloAgainstNeighbours(lines, id, view, xform);
}
