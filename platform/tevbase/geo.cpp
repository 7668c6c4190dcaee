/*
 * Stores, copies and files an entity's placement and passes changes and erasures on to dependants.
 * The implementation object holds the values, while the database entity reads them through it and
 * falls back to defaults when it has none. The free functions at the end are used around a
 * setter's store: write permission first, then notice to listeners.
 */
#include "tevbase/geo.h"

#include "tevbase/dbrecord.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zk/db/database.h"

ZK_RX_DEFINE_MEMBERS(TevImpGeo, TevImpObj)
ZK_RX_DEFINE_MEMBERS(TevDbGeo, TevDbEntity)

Zkad::ErrorStatus TevImpGeo::copyFrom(const ZkRxObject* other) {
    TevImpObj::copyFrom(other);
    const TevImpGeo* src = TevImpGeo::cast(other);
    if (!src) return Zkad::eInvalidInput;
    location_ = src->location_;
    normal_ = src->normal_;
    rotation_ = src->rotation_;
    return Zkad::eOk;
}

// Self and Io are template parameters so that one field list can serve both reading and writing.
// The order here is the filed layout: point, normal, rotation.
template <class Self, class Io> Zkad::ErrorStatus TevImpGeo::walkDwg(Self& self, Io& io) {
    io.point3d(self.location_);
    io.vector3d(self.normal_);
    io.real(self.rotation_);
    return io.status();
}

Zkad::ErrorStatus TevImpGeo::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpObj>(this, TevImpGeo::desc(), filer);
}

Zkad::ErrorStatus TevImpGeo::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpObj>(this, filer);
}

// The placement is not in DXF: the level is its marker and version.
Zkad::ErrorStatus TevImpGeo::dxfInFields(ZkDbDxfFiler* filer) {
    // Every group code is accepted without storing anything, so the placement keeps the values it
    // had.
    return tevDxfInLevel<TevImpObj>(this, TevImpGeo::desc(), filer,
                                    [](int16_t) { return Zkad::eOk; });
}

Zkad::ErrorStatus TevImpGeo::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpObj>(this, TevImpGeo::desc(), filer, [] { return Zkad::eOk; });
}

ZkGePoint3d TevDbGeo::location() const {
    const TevImpGeo* imp = impForRead<TevImpGeo>();
    // The call is virtual, so a kind that derives its point from other data answers that one here.
    return imp ? imp->location() : ZkGePoint3d();
}

ZkGeVector3d TevDbGeo::normal() const {
    const TevImpGeo* imp = impForRead<TevImpGeo>();
    return imp ? imp->normal() : ZkGeVector3d(0.0, 0.0, 1.0);
}

double TevDbGeo::rotation() const {
    const TevImpGeo* imp = impForRead<TevImpGeo>();
    return imp ? imp->rotation() : 0.0;
}

Zkad::ErrorStatus TevDbGeo::update() {
    dependencyChanged();
    return Zkad::eOk;
}

void TevDbGeo::ownerErased(ZkDbObject* owner, bool erasing, Zkad::ErrorStatus& result) {
    result = Zkad::eOk;
    // An undo or redo restores the owner and this object each from its own kept state:
    // following the owner here would erase again what the step itself puts back or erases.
    if (owner && owner->database() && owner->database()->isUndoing()) return;
    // An owner coming back leaves this object as it is, and one already erased is not erased
    // twice; both answer eOk.
    if (erasing && !isErased()) result = erase(true);
}

bool tevMarkModified(TevImpObj* imp) {
    return imp && imp->assertWriteEnabled();
}

void tevNotifyChanged(TevImpObj* imp) {
    ZkDbObject* owner = imp ? imp->ownerObject() : nullptr;
    if (!owner) return;
    // A free-standing implementation has no owner to report, and a drawing without a record has
    // nobody to tell; both end quietly.
    if (TevDbRecord* record = tevDbRecordOf(owner->database())) record->notifyChanged(owner);
}

ZkDbObject* tevImpDbObject(const TevImpObj* imp) {
    return imp ? imp->ownerObject() : nullptr;
}
