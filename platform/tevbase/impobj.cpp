/*
 * Ties implementation data to the database object that owns it and passes each change through that
 * owner. The setters here share one path: weed out bad and unchanged values, ask the owner for
 * write access, then store. The filing, audit, listing and defaults methods are neutral ends of
 * the class chain that report success and touch nothing. Data without an owner can be changed
 * freely and belongs to no drawing.
 */
#include "tevbase/impobj.h"

#include "tevbase/dbobject.h"
#include "tevbase/filing.h"
#include "zk/db/object.h"
#include "zk/db/objectpool.h"

#include <cmath>

ZK_RX_DEFINE_MEMBERS(TevImpObj, ZkRxObject)

void TevAuditInfo::printError(const ZkDbObjectId& id, const std::string& message,
                              Zkad::ErrorStatus es, const std::string& name) {
    // Only the report is kept here; the error count moves when errorsFound is called as well.
    reports_.push_back(TevAuditReport{id, message, Zkad::errorStatusText(es), name});
}

TevImpObj::~TevImpObj() = default;

void* TevImpObj::operator new(size_t size) {
    return ZkDbPoolAllocator<unsigned char>().allocate(size);
}

void TevImpObj::operator delete(void* p, size_t size) {
    // The size has to match the one allocated. The virtual destructor makes a delete through a
    // base pointer pass the size of the most derived class.
    ZkDbPoolAllocator<unsigned char>().deallocate(static_cast<unsigned char*>(p), size);
}

ZkDbDatabase* TevImpObj::database() const {
    return owner_ ? owner_->database() : nullptr;
}

ZkDbObjectId TevImpObj::ownerId() const {
    return owner_ ? owner_->objectId() : ZkDbObjectId();
}

Zkad::ErrorStatus TevImpObj::copyFrom(const ZkRxObject* other) {
    // The source must be of this object's runtime class or one derived from it. The owner is not
    // copied, so the target stays with its own database object.
    if (!other || !other->isKindOf(isA())) return Zkad::eInvalidInput;
    version_ = static_cast<const TevImpObj*>(other)->version_;
    return Zkad::eOk;
}

// The base part of an implementation object files nothing of its own: each level of a class
// chain files its version word and its fields.
Zkad::ErrorStatus TevImpObj::dwgInFields(ZkDbDwgFiler*) {
    return Zkad::eOk;
}
Zkad::ErrorStatus TevImpObj::dwgOutFields(ZkDbDwgFiler*) const {
    return Zkad::eOk;
}
Zkad::ErrorStatus TevImpObj::dxfInFields(ZkDbDxfFiler*) {
    return Zkad::eOk;
}
Zkad::ErrorStatus TevImpObj::dxfOutFields(ZkDbDxfFiler*) const {
    return Zkad::eOk;
}
Zkad::ErrorStatus TevImpObj::audit(TevAuditInfo*) {
    return Zkad::eOk;
}
void TevImpObj::collectReferences(TevReferenceCollector&) const {}
Zkad::ErrorStatus TevImpObj::validate(bool) const {
    return Zkad::eOk;
}
void TevImpObj::list(TevListWriter&) const {}
Zkad::ErrorStatus TevImpObj::setObjectDefaults(ZkDbObject*) {
    return Zkad::eOk;
}
Zkad::ErrorStatus TevImpObj::setDatabaseDefaults(ZkDbDatabase*) {
    return Zkad::eOk;
}
Zkad::ErrorStatus TevImpObj::convertUnits(const TevScaleData&) {
    return Zkad::eOk;
}

bool TevImpObj::assertWriteEnabled() {
    if (!owner_) return true;
    if (!owner_->assertWriteEnabled()) return false;
    owner_->recordModified();
    return true;
}

bool TevImpObj::isReadEnabled() const {
    return !owner_ || owner_->assertReadEnabled();
}

void TevImpObj::recordGraphicsModified() {
    if (TevDbEntity* entity = TevDbEntity::cast(owner_)) entity->recordGraphicsModified();
}

Zkad::ErrorStatus TevImpObj::setDouble(double& field, double value, double tolerance) {
    // Tested first because a NaN fails every comparison and would get past the tolerance test into
    // the field. With 10.0 stored and a tolerance of 0.01, a value of 10.005 answers eOk and
    // leaves 10.0 in place.
    if (!zkgeUsable(value)) return Zkad::eInvalidInput;
    if (std::fabs(field - value) <= tolerance) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = value;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpObj::setField(ZkDbObjectId& field, const ZkDbObjectId& value) {
    // An id that is already stored is accepted without the drawing check.
    if (field == value) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(value); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = value;
    return Zkad::eOk;
}

Zkad::ErrorStatus tevCheckIdOfDrawing(const ZkDbDatabase* own, const ZkDbObjectId& id) {
    if (id.isNull() || !own || !id.database()) return Zkad::eOk;
    return id.database() == own ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevImpObj::checkIdOfThisDrawing(const ZkDbObjectId& id) const {
    return tevCheckIdOfDrawing(database(), id);
}

Zkad::ErrorStatus TevImpObj::dwgInVersion(ZkDbDwgFiler* filer) {
    return tevDwgInVersion(filer, &version_);
}
