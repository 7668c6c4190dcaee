/*
 * Helpers for runs: texts from the resource module, default sizes and profile definitions, class
 * tests by name, and read access to fitting definitions. Fitting definitions are reached through
 * the class dictionary by name, and whoever receives an open one must close it, which
 * TevbOpenFittingDef does by itself.
 */
#include "tessaly45/run/runsupport.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/profiledef.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/profile.h"
#include "tevbase/registries.h"
#include "tevbase/units.h"
#include "tevresmgr/strings.h"
#include "zk/db/object.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/object.h"

#include <memory>

std::string tevbRunText(int id) {
    const TevResourceModule* module = tevbResourceModule();
    return module ? module->loadString(id) : std::string();
}

double tevbRunDefaultSize(ZkDbDatabase* db) {
    // Inches stand as the starting value until the drawing's own unit code is read.
    int code = kTevUnitInches;
    tevDrawingUnitCode(db, code);
    return tevIsImperialUnitCode(code) ? 6.0 : 150.0;
}

bool tevbIsKindOfNamed(const ZkRxObject* obj, const char* className) {
    if (!obj || !className) return false;
    for (const ZkRxClass* c = obj->isA(); c; c = c->myParent())
        if (c->name() == className) return true;
    return false;
}

Zkad::ErrorStatus tevbRunDefaultProfileDef(ZkDbDatabase* db, bool rectangular, ZkDbObjectId& id) {
    id = ZkDbObjectId();
    if (!db) return Zkad::eInvalidInput;
    TevbDictProfileDef dict(db);
    if (!dict.isUsable()) return Zkad::eInvalidInput;
    const std::string name =
        rectangular ? kTevbDefaultRectangularProfile : kTevbDefaultRoundProfile;
    // A definition already filed under the default name is used as it is. Otherwise one is made
    // from the default size: at 150, a rectangle of 300 by 150 or a circle of radius 75.
    if (dict.getAt(name, id) == Zkad::eOk && !id.isNull()) return Zkad::eOk;
    id = ZkDbObjectId();
    const double s = tevbRunDefaultSize(db);
    TevProfile shape;
    Zkad::ErrorStatus es =
        rectangular ? shape.makeRectangle(2.0 * s, s) : shape.makeCircle(s / 2.0);
    if (es != Zkad::eOk) return Zkad::eInvalidInput;
    es = tevbAddProfileDef(id, name, &shape, db, rectangular ? 0 : 1, rectangular ? 2.0 * s : s, s);
    return es == Zkad::eOk ? Zkad::eOk : Zkad::eInvalidInput;
}

namespace {

// The id opened for read as a fitting definition; the open's status (46 for another class).
Zkad::ErrorStatus openFittingDef(const ZkDbObjectId& id, ZkDbObject*& def) {
    def = nullptr;
    ZkDbObject* obj = nullptr;
    const Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDbFittingDef"));
    // The object is open but of no use to the caller, who gets null and could not close it, so it
    // is closed here.
    if (!cls || !obj->isKindOf(cls)) {
        obj->close();
        return Zkad::eWrongObjectType;
    }
    def = obj;
    return Zkad::eOk;
}

} // namespace

ZkDbObject* tevbOpenFittingDefForRead(const ZkDbObjectId& id, const char* what) {
    if (id.isNull()) return nullptr;
    ZkDbObject* def = nullptr;
    const Zkad::ErrorStatus es = openFittingDef(id, def);
    // An erased definition is an ordinary case and yields null without a report; other failures
    // are reported under the caller's text.
    if (es != Zkad::eOk && es != Zkad::eWasErased && es != Zkad::eWasOpenedForUndo)
        tevReportError(es, what);
    return def;
}

TevbOpenFittingDef::TevbOpenFittingDef(const ZkDbObjectId& id) {
    // The status is dropped: on failure obj_ is null and the destructor has nothing to close.
    if (!id.isNull()) openFittingDef(id, obj_);
}

TevbOpenFittingDef::~TevbOpenFittingDef() {
    if (obj_) obj_->close();
}
