/*
 * Answers scale and current-drawing lookups; one module-wide query pointer, null at start,
 * overrides the drawing's own setting.
 */
#include "tessaly45/definitions/annotationscale.h"

#include "tessaly45/base/frameaccess.h"
#include "zk/db/database.h"

namespace {
TevbAnnotationScaleQuery gQuery = nullptr;
}

double tevbAnnotationScaleOf(const ZkDbDatabase* db) {
    // The query receives db unchecked, so it must cope with null itself.
    if (gQuery) return gQuery(db);
    return db ? db->annotationScale() : 1.0;
}

void tevbSetAnnotationScaleQuery(TevbAnnotationScaleQuery query) {
    gQuery = query;
}

ZkDbDatabase* tevbCurrentDrawing() {
    const TevbServiceState* state = tevbServiceState();
    return state ? state->currentDatabase : nullptr;
}
