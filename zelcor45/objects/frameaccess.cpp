/*
 * Holds the one installed access object for the whole module and answers through it, with null or
 * the host's working drawing when none is installed.
 */
#include "zelcor45/objects/frameaccess.h"

#include "zk/db/database.h"

namespace {
const ZelcorFrameAccess* gAccess = nullptr;
}

ZelcorFrameAccess::~ZelcorFrameAccess() = default;

ZkDbDatabase* ZelcorFrameAccess::currentDatabase() const {
    return zkdbWorkingDatabase();
}

const ZelcorFrameAccess* zelcorFrameAccess() {
    return gAccess;
}

void zelcorSetFrameAccess(const ZelcorFrameAccess* access) {
    // Only the pointer is kept, so the object must outlive its installation; passing null
    // uninstalls it.
    gAccess = access;
}

ZelcorSession* tevbGetSession(ZkDbDatabase* db) {
    return db && gAccess ? gAccess->session(db) : nullptr;
}

ZelcorGraphManager* tevbGetGraphManager(ZkDbDatabase* db) {
    return db && gAccess ? gAccess->graphManager(db) : nullptr;
}

ZkDbDatabase* tevbCurrentDatabase() {
    return gAccess ? gAccess->currentDatabase() : zkdbWorkingDatabase();
}
