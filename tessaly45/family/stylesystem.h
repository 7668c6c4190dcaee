#pragma once

// The audit and defaults of a member's style and system definition, which every member family
// (runs, fittings, flexible runs, custom fittings) answers the same way.

#include "tessaly45/family/familysupport.h"
#include "tevbase/objectcheck.h"
#include "zk/db/database.h"
#include "zk/db/object.h"

namespace tevbfamily {

// A setter that takes no null id: a drawing without a default replaces nothing (and counts no
// fix).
template <class Setter> auto unlessNull(Setter set) {
    return [set](const ZkDbObjectId& id) { return id.isNull() ? Zkad::eNullObjectId : set(id); };
}

// The default entry of a dictionary of the drawing; the null id without one.
template <class Dict> ZkDbObjectId defaultOf(ZkDbDatabase* db) {
    Dict dict(db);
    return dict.isUsable() ? dict.TevDict::getDefaultId() : ZkDbObjectId();
}

// The audit of a member's style and system definition (Imp the member's half): each must open
// as its class, else when fixing the drawing's default of its dictionary replaces it (none
// there: nothing replaced, nothing counted). Nothing without audit information or owner.
template <class Style, class StyleDict, class System, class SystemDict, class Imp>
void auditStyleAndSystem(Imp& imp, TevAuditInfo* info) {
    ZkDbObject* owner = imp.ownerObject();
    if (!info || !owner) return;
    ZkDbDatabase* db = owner->database();
    tevbAuditReference(info, owner, imp.getStyleId(), Style::desc(), defaultOf<StyleDict>(db),
                       unlessNull([&](const ZkDbObjectId& id) { return imp.setStyleId(id); }));
    tevbAuditReference(info, owner, imp.getSystemId(), System::desc(), defaultOf<SystemDict>(db),
                       unlessNull([&](const ZkDbObjectId& id) { return imp.setSystemId(id); }));
}

// A member without style or system definition takes the drawing's defaults (a missing
// dictionary gives the null id, which the setters refuse); nothing for no drawing.
template <class StyleDict, class SystemDict, class Imp>
void defaultStyleAndSystem(Imp& imp, ZkDbDatabase* db) {
    if (!db) return;
    if (imp.getStyleId().isNull()) imp.setStyleId(defaultOf<StyleDict>(db));
    if (imp.getSystemId().isNull()) imp.setSystemId(defaultOf<SystemDict>(db));
}

} // namespace tevbfamily
