#include "zelcor45/frame/eventreactor.h"

#include "zelcor45/frame/services.h"

TEV_RX_DEFINE_TRANSIENT(ZelcorEventReactor, ZkRxEventReactor)

ZelcorEventReactor::ZelcorEventReactor() {
    if (ZkRxEvent* events = zkrxEvent()) events->addReactor(this);
}

ZelcorEventReactor::~ZelcorEventReactor() {
    if (ZkRxEvent* events = zkrxEvent()) events->removeReactor(this);
}

// The opened drawing gets its per-drawing data here, so that everything read from the file finds
// it. Rebuilding the drawing's dependency graph from its parametric objects joins this once the
// graph manager and those objects exist.
void ZelcorEventReactor::initialDwgFileOpenComplete(ZkDbDatabase* db) {
    ZelcorServices* services = ZelcorServices::instance();
    if (!services) return;
    services->getDatabaseData(db);
}
