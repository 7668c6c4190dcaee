/*
 * Keeps the type, subtype and name of a parametric object's parameter, and files, copies and
 * changes them. The database class is the outward handle: its calls go to the implementation
 * class, where the data lives. The setters share one order: an equal value returns at once, then
 * the object is marked modified, and only then does the field change, so a refused mark leaves the
 * old value in place. Stored dependencies come from the drawing's graph manager.
 */
#include "zelcor45/objects/colobject.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/graphmanager.h"

#include <cctype>

TEV_RX_DEFINE_FILED(TevbImpColObject, TevImpGeo, &TevbImpColObject::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColObject, TevDbGeo, &TevbDbColObject::create)

namespace {

// Names compare without regard to letter case.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The length test above keeps b[i] in range. The casts matter because std::tolower is
    // undefined for a negative char other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

Zkad::ErrorStatus TevbImpColObject::copyFrom(const ZkRxObject* other) {
    TevImpGeo::copyFrom(other);
    const TevbImpColObject* src = TevbImpColObject::cast(other);
    if (!src) return Zkad::eInvalidInput;
    parameterType_ = src->parameterType_;
    parameterSubtype_ = src->parameterSubtype_;
    parameterName_ = src->parameterName_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColObject::walkDwg(Self& self, Io& io) {
    // Only the low 16 bits of the type are filed.
    if constexpr (Io::isReading()) {
        // Read into 16 bits first, so that widening to the 32-bit field keeps the sign: -1 is
        // filed as 0xFFFF and comes back as -1, while 40000 comes back as -25536.
        int16_t type = 0;
        io.int16(type);
        self.parameterType_ = type;
    } else {
        io.int16(static_cast<int16_t>(static_cast<uint16_t>(self.parameterType_ & 0xFFFF)));
    }
    io.int16(self.parameterSubtype_);
    io.text(self.parameterName_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColObject)

Zkad::ErrorStatus TevbImpColObject::transformBy(const ZkGeMatrix3d& /*transform*/) {
    return Zkad::eNotApplicable;
}

int32_t TevbImpColObject::parameterType() const {
    return parameterType_;
}

Zkad::ErrorStatus TevbImpColObject::setParameterType(int32_t type) {
    if (type == parameterType_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    parameterType_ = type;
    return Zkad::eOk;
}

int16_t TevbImpColObject::parameterSubtype() const {
    return parameterSubtype_;
}

Zkad::ErrorStatus TevbImpColObject::setParameterSubtype(int16_t subtype) {
    if (subtype == parameterSubtype_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    parameterSubtype_ = subtype;
    return Zkad::eOk;
}

std::string TevbImpColObject::parameterName() const {
    return parameterName_;
}

// A name that differs only in letter case is not taken.
Zkad::ErrorStatus TevbImpColObject::setParameterName(const std::string& name) {
    if (sameNameIgnoringCase(name, parameterName_)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    parameterName_ = name;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColObject::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // An object outside a drawing, or a drawing without a graph manager, has nothing stored to
    // add. That counts as success and leaves ids untouched.
    ZkDbObject* owner = tevImpDbObject(this);
    ZelcorGraphManager* graph = owner ? tevbGetGraphManager(owner->database()) : nullptr;
    if (!graph) return Zkad::eOk;
    return graph->mergeStoredDependencies(owner->objectId(), ids);
}

Zkad::ErrorStatus TevbDbColObject::transformBy(const ZkGeMatrix3d& transform) {
    TevbImpColObject* imp = getImpForWrite();
    return imp ? imp->transformBy(transform) : Zkad::eNotApplicable;
}

#define TEV_OPS_FILE "zelcor45/objects/colobject.ops"
#define TEV_OPS_DB TevbDbColObject
#define TEV_OPS_IMP TevbImpColObject
#include "tevbase/opsforward.inc"
