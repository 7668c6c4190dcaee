/*
 * Checks that an id leads to a usable object of the right kind, files audit findings, and reads or
 * sets a drawing's scale. Both reference checks share one routine and differ only in whether the
 * target must be an entity. The scale is not stored here: it passes through a replaceable pair of
 * functions, shared by the whole process.
 */
#include "tevbase/objectcheck.h"

#include "tevbase/impobj.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/object.h"

#include <cmath>

namespace {

Zkad::ErrorStatus checkReference(const ZkDbObject* owner, const ZkDbObjectId& id,
                                 const ZkRxClass* expectedClass, bool nullAllowed,
                                 bool entityOnly) {
    if (id.isNull()) return nullAllowed ? Zkad::eOk : Zkad::eNullObjectId;
    // Drawings are compared only when both are known, so an owner not yet in a database skips this
    // test.
    if (owner && owner->database() && id.database() && id.database() != owner->database())
        return Zkad::eWrongDatabase;
    ZkDbObject* obj = nullptr;
    // Erased objects are let in, so that the isErased test below can answer for them.
    Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead, true);
    if (es != Zkad::eOk) return es;
    // The verdict is held back so that each outcome passes the close below.
    Zkad::ErrorStatus problem = Zkad::eOk;
    if (obj->isErased())
        problem = Zkad::eWasErased;
    else if (entityOnly && !ZkDbEntity::cast(obj))
        problem = Zkad::eWrongObjectType;
    else if (expectedClass && !obj->isKindOf(expectedClass))
        problem = Zkad::eWrongObjectType;
    obj->close();
    return problem;
}

TevDrawingScaleKeeper& keeper() {
    // Built on first use, so it can be set during static initialisation of another source file.
    static TevDrawingScaleKeeper k;
    return k;
}

} // namespace

Zkad::ErrorStatus tevCheckObjectReference(const ZkDbObject* owner, const ZkDbObjectId& id,
                                          const ZkRxClass* expectedClass, bool nullAllowed,
                                          int /*flags*/) {
    return checkReference(owner, id, expectedClass, nullAllowed, false);
}

Zkad::ErrorStatus tevCheckEntityReference(const ZkDbObject* owner, const ZkDbObjectId& id,
                                          const ZkRxClass* expectedClass, bool nullAllowed,
                                          int /*flags*/) {
    return checkReference(owner, id, expectedClass, nullAllowed, true);
}

void tevAuditReport(TevAuditInfo* info, const ZkDbObject* obj, const std::string& message,
                    const std::string& problem) {
    if (!info) return;
    std::string name = obj && obj->isA() ? obj->isA()->name() : std::string();
    info->addReport(TevAuditReport{obj ? obj->objectId() : ZkDbObjectId(), message, problem, name});
    info->errorsFound(1);
}

double tevDrawingScale(const ZkDbDatabase* db) {
    if (!db || !keeper().get) return 1.0;
    double scale = keeper().get(db);
    // A kept scale of 0, -2 or NaN reads as 1.0, so callers can divide by the result.
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

Zkad::ErrorStatus tevSetDrawingScale(ZkDbDatabase* db, double scale) {
    // Tested before the database: a scale of 0 with a null db gives eInvalidInput.
    if (!std::isfinite(scale) || scale <= 0.0) return Zkad::eInvalidInput;
    if (!db) return Zkad::eNullObjectPointer;
    if (!keeper().set) return Zkad::eNotApplicable;
    return keeper().set(db, scale);
}

void tevSetDrawingScaleKeeper(const TevDrawingScaleKeeper& k) {
    keeper() = k;
}
