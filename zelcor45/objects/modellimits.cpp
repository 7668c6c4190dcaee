/*
 * Stores a number with the ids of a parameter and an extrusion, and passes that number on as the
 * extrusion's length. The classes form a chain: an empty base, a level with the value and
 * parameter id, and a last level that adds the extrusion id. Setting a value on the last level
 * goes through the middle level first, then opens the extrusion and writes to it. The value
 * travels one way: no code here reads a length back.
 */
#include "zelcor45/objects/modellimits.h"
#include "tevbase/samevalue.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/objects/modifier.h"
#include "zk/db/database.h"
#include "zk/ge/finite.h"

TEV_RX_DEFINE_FILED(TevbImpColModelLimit, TevbImpColObject, &TevbImpColModelLimit::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModelLimit, TevbDbColObject, &TevbDbColModelLimit::create)
TEV_RX_DEFINE_FILED(TevbImpColModelDimension, TevbImpColModelLimit,
                    &TevbImpColModelDimension::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModelDimension, TevbDbColModelLimit,
                         &TevbDbColModelDimension::create)
TEV_RX_DEFINE_FILED(TevbImpColDimLength, TevbImpColModelDimension, &TevbImpColDimLength::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColDimLength, TevbDbColModelDimension, &TevbDbColDimLength::create)

// ---- model limit ----

Zkad::ErrorStatus TevbImpColModelLimit::copyFrom(const ZkRxObject* other) {
    TevbImpColObject::copyFrom(other);
    // This level has no field of its own, so the cast only tells whether the source is of this
    // class.
    return TevbImpColModelLimit::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}

// ---- model dimension ----

Zkad::ErrorStatus TevbImpColModelDimension::copyFrom(const ZkRxObject* other) {
    TevbImpColModelLimit::copyFrom(other);
    const TevbImpColModelDimension* src = TevbImpColModelDimension::cast(other);
    if (!src) return Zkad::eInvalidInput;
    value_ = src->value_;
    parameterId_ = src->parameterId_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColModelDimension::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    if (!parameterId_.isNull()) ids.push_back(parameterId_);
    return TevbImpColModelLimit::registerDependencies(ids);
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColModelDimension::walkDwg(Self& self, Io& io) {
    // The order of these calls is the field order of the record; swapping them would misread
    // drawings already saved.
    io.real(self.value_);
    io.hardPointer(self.parameterId_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColModelDimension)

double TevbImpColModelDimension::value() const {
    return value_;
}
// As a driving dimension's value: 0 is passed over, a value that is no usable number refused.
Zkad::ErrorStatus TevbImpColModelDimension::setValue(double value) {
    if (!zkgeUsable(value)) return Zkad::eInvalidInput;
    // Zero returns success without being stored: a dimension holding 5.0 still answers 5.0 after
    // setValue(0.0).
    if (value == 0.0 || tevSameValue(value_, value)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    tevNotifyChanged(this);
    value_ = value;
    return Zkad::eOk;
}
ZkDbObjectId TevbImpColModelDimension::parameterId() const {
    return parameterId_;
}
Zkad::ErrorStatus TevbImpColModelDimension::setParameterId(const ZkDbObjectId& id) {
    return TevImpObj::setField(parameterId_, id);
}

// ---- length dimension ----

Zkad::ErrorStatus TevbImpColDimLength::copyFrom(const ZkRxObject* other) {
    TevbImpColModelDimension::copyFrom(other);
    const TevbImpColDimLength* src = TevbImpColDimLength::cast(other);
    if (!src) return Zkad::eInvalidInput;
    // Only the id is taken, so copy and source name the same extrusion, whose length is not
    // touched here.
    extrusionId_ = src->extrusionId_;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColDimLength::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // With both ids set, the extrusion is listed before the parameter; a null id is left out.
    if (!extrusionId_.isNull()) ids.push_back(extrusionId_);
    return TevbImpColModelDimension::registerDependencies(ids);
}
template <class Self, class Io> Zkad::ErrorStatus TevbImpColDimLength::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.extrusionId_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColDimLength)

Zkad::ErrorStatus TevbImpColDimLength::setValue(double value) {
    TevbImpColModelDimension::setValue(value);
    // A value the dimension passes over or refuses never reaches the extrusion.
    if (value == 0.0 || !zkgeUsable(value)) return Zkad::eInvalidInput;
    TevbDbColModExtrusion* extrusion = nullptr;
    const Zkad::ErrorStatus es =
        TevbDbColModExtrusion::openAndCast(extrusion, extrusionId_, ZkDb::kForWrite);
    // A failed open does not undo the value the dimension has already stored.
    if (es != Zkad::eOk) return es;
    // The extrusion uses the magnitude: in extent mode 0, -5.0 reaches 5.0 along the side its
    // direction flag picks. Modes 2 and 3 end at planes and ignore the length.
    extrusion->setLength(value);
    extrusion->close();
    return Zkad::eOk;
}
ZkDbObjectId TevbImpColDimLength::extrusionId() const {
    return extrusionId_;
}
// The dependency graph and the display follow the extrusion, so they hear of a new one.
Zkad::ErrorStatus TevbImpColDimLength::setExtrusionId(const ZkDbObjectId& id) {
    // An unchanged id returns before the drawing check and the modified mark, so setting it again
    // succeeds without write access.
    if (id == extrusionId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    tevNotifyChanged(this);
    extrusionId_ = id;
    return Zkad::eOk;
}

#define TEV_OPS_FILE "zelcor45/objects/modeldimension.ops"
#define TEV_OPS_DB TevbDbColModelDimension
#define TEV_OPS_IMP TevbImpColModelDimension
#include "tevbase/opsforward.inc"
// The three names are defined anew without an #undef between, so the include above must clear
// them.
#define TEV_OPS_FILE "zelcor45/objects/dimlength.ops"
#define TEV_OPS_DB TevbDbColDimLength
#define TEV_OPS_IMP TevbImpColDimLength
#include "tevbase/opsforward.inc"
