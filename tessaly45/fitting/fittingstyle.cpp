/*
 * Holds a fitting style's data and moves it through copying, DWG and DXF filing, audit and unit
 * conversion. The implementation class keeps a part data record, a list of part style records,
 * four dimensions, an angle and a type number, while the database class forwards to it and handles
 * notices. The dimension getters read an unset value from an earlier dimension and at last from
 * the records, so what a getter returns can differ from what is stored. A new stored field has to
 * be added to the copy, the DWG walk and both DXF directions, and to the unit conversion if it is
 * a length.
 */
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/styledxf.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/family/partdata.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/geo.h"
#include "tevresmgr/strings.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpFittingStyle, TevbImpDictRecord, &zkrxCreate<TevbImpFittingStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbFittingStyle, TevbDbDictRecord, &TevbDbFittingStyle::create)

namespace {

constexpr const char* kRecordsName = "TEVB_FITTING_STYLE";

// Dimension n (1 to 4) of a style's stored dimensions: the stored value unless it is 0, then the
// one before it; dimension 1 falls back to the style's record 0.
double dimensionOf(const TevbImpFittingStyle& style, const double (&dimensions)[4], int n) {
    // With stored values 2, 0, 0, 5, dimension 4 is 5, while dimensions 3 and 2 both walk back to
    // 2. With 0, 0, 3, 0, dimension 4 gives 3, but dimension 2 finds nothing before it and falls
    // through to record 0.
    for (int i = n - 1; i >= 0; --i)
        if (!tevbIsZero(dimensions[i])) return dimensions[i];
    return style.getDimensionAt(0);
}

} // namespace

// A new style starts with an angle of a quarter turn. The list is told its owner in the body,
// before any record can be added.
TevbImpFittingStyle::TevbImpFittingStyle() : records_(kRecordsName), angle_(kTevHalfTurn / 2) {
    records_.setOwner(this);
}

TevbImpFittingStyle::~TevbImpFittingStyle() = default;

// The one way to the part data for both getters below. Callers in this class use the result
// without a null test, so it must always yield a record.
TevbPartCatalogData* TevbImpFittingStyle::data() const {
    return partData_.of(this);
}

const TevbPartCatalogData* TevbImpFittingStyle::partCatalogData() const {
    return data();
}

TevbPartCatalogData* TevbImpFittingStyle::getPartCatalogData() {
    return data();
}

Zkad::ErrorStatus TevbImpFittingStyle::setPartCatalogData(TevbPartCatalogData* record) {
    // A null record is refused, so this call cannot leave the style without part data.
    if (!record) return Zkad::eNullObjectPointer;
    return partData_.replace(this, record);
}

Zkad::ErrorStatus TevbImpFittingStyle::setFittingType(uint16_t type) {
    return setField(type_, type);
}

double TevbImpFittingStyle::getDimension1() const {
    return dimensionOf(*this, dimensions_, 1);
}

double TevbImpFittingStyle::getDimension2() const {
    return dimensionOf(*this, dimensions_, 2);
}

double TevbImpFittingStyle::getDimension3() const {
    return dimensionOf(*this, dimensions_, 3);
}

double TevbImpFittingStyle::getDimension4() const {
    return dimensionOf(*this, dimensions_, 4);
}

// Storing 0 means "not set": getDimension1 then answers from record 0, and the later dimensions
// that are 0 follow it.
Zkad::ErrorStatus TevbImpFittingStyle::setDimension1(double value) {
    return setField(dimensions_[0], value);
}

Zkad::ErrorStatus TevbImpFittingStyle::setDimension2(double value) {
    return setField(dimensions_[1], value);
}

Zkad::ErrorStatus TevbImpFittingStyle::setDimension3(double value) {
    return setField(dimensions_[2], value);
}

Zkad::ErrorStatus TevbImpFittingStyle::setDimension4(double value) {
    return setField(dimensions_[3], value);
}

Zkad::ErrorStatus TevbImpFittingStyle::setAngle(double value) {
    return setField(angle_, value);
}

Zkad::ErrorStatus TevbImpFittingStyle::getDimension(int32_t code, double& out) const {
    // Code 0 has no connection (and a negative code none either); a code past 4 answers
    // dimension 1.
    if (code <= 0) return Zkad::eInvalidInput;
    // Uses the same fallback as the numbered getters. With stored values 2, 0, 0, 5, code 3 gives
    // 2, code 4 gives 5 and code 7 gives 2. On the error return above, out is left untouched.
    out = dimensionOf(*this, dimensions_, code <= 4 ? code : 1);
    return Zkad::eOk;
}

// --- Records ------------------------------------------------------------------------------------

TevbPartStyleList TevbImpFittingStyle::list() const {
    // The list's reading operations change nothing; the writing ones run on a style open for
    // write through the non-const operations below.
    auto& self = const_cast<TevbImpFittingStyle&>(*this);
    // The list object works on this style's own records, so the callers below use it as a
    // temporary within one expression and keep none.
    return TevbPartStyleList(self, self.records_);
}

int32_t TevbImpFittingStyle::getPartStyleDataCount() const {
    return list().count();
}

Zkad::ErrorStatus TevbImpFittingStyle::addPartStyleData(TevbPartStyleData* record) {
    return list().append(record);
}

TevbPartStyleData* TevbImpFittingStyle::getPartStyleDataAt(int32_t index) {
    return list().at(index);
}

const TevbPartStyleData* TevbImpFittingStyle::getPartStyleDataAt(int32_t index) const {
    return list().at(index);
}

Zkad::ErrorStatus TevbImpFittingStyle::removePartStyleDataAt(int32_t index) {
    return list().removeAt(index);
}

Zkad::ErrorStatus TevbImpFittingStyle::removeAllPartStyleData() {
    return list().removeAll();
}

int32_t TevbImpFittingStyle::getPartSubtype() const {
    // The subtype is the part type from the part data. It has nothing to do with type_, which
    // setFittingType stores.
    return data()->getPartType();
}

Zkad::ErrorStatus TevbImpFittingStyle::getStartProfileId(int32_t connector,
                                                         ZkDbObjectId& out) const {
    return list().memberStartProfileId(connector, out);
}

Zkad::ErrorStatus TevbImpFittingStyle::getEndProfileId(int32_t connector, ZkDbObjectId& out) const {
    return list().memberEndProfileId(connector, out);
}

Zkad::ErrorStatus TevbImpFittingStyle::getConnectorDimension(int32_t connector, double& out) const {
    // The number selects a record here, whereas in getDimension it selects one of the four stored
    // dimensions. Without a record the result is eInvalidInput and out is not written.
    const TevbPartStyleData* r = list().atOrFirst(connector);
    if (!r) return Zkad::eInvalidInput;
    out = r->getConnectorDimension();
    return Zkad::eOk;
}

// --- Copy, filing, audit ------------------------------------------------------------------------

Zkad::ErrorStatus TevbImpFittingStyle::copyFrom(const ZkRxObject* other) {
    const TevbImpFittingStyle* src = nullptr;
    // The base level is copied first and also yields src, the other object as a fitting style,
    // which the lines below rely on.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The contents are copied into this style's own part data record, so the two styles do not
    // share one.
    es = data()->copyFrom(src->partData_.get());
    if (es != Zkad::eOk) return es;
    es = records_.copyFrom(src->records_);
    if (es != Zkad::eOk) return es;
    // The stored values are copied as they are, zeros included, and not through the getters.
    // Otherwise a fallback value would be fixed in the copy and no longer follow its source
    // dimension. An error above returns before these fields change, though the base level is
    // copied by then.
    for (int i = 0; i < 4; ++i)
        dimensions_[i] = src->dimensions_[i];
    angle_ = src->angle_;
    type_ = src->type_;
    return Zkad::eOk;
}

// One walk serves both reading and writing, so the two cannot drift apart. The order is the stored
// layout: part data, records, four dimensions, angle, type. Moving a field or changing its width
// would make drawings already saved unreadable.
template <class Self, class Io> Zkad::ErrorStatus TevbImpFittingStyle::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es = tevbWalkPartData(io, self.partData_.held(), &self);
    if (es != Zkad::eOk) return es;
    es = io.fields(self.records_);
    if (es != Zkad::eOk) return es;
    for (auto& d : self.dimensions_)
        io.real(d);
    io.real(self.angle_);
    io.uint16(self.type_);
    // Records are validated only after a read that went well, since a broken stream leaves nothing
    // worth checking. The writing walk contains no call that changes the records.
    if constexpr (Io::isReading()) {
        if (io.ok()) self.records_.validate(false);
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpFittingStyle, TevbImpDictRecord)

Zkad::ErrorStatus TevbImpFittingStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutStyle(this, *data(), filer, [&]() -> Zkad::ErrorStatus {
        const Zkad::ErrorStatus es = records_.dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        // Dimension n goes out under group code 39 + n, so dimension 3 is under 42. The stored
        // value is written, zeros included, and the cases in dxfInFields must match these codes.
        for (int i = 0; i < 4; ++i)
            filer->writeDouble(40 + i, dimensions_[i]);
        filer->writeDouble(50, angle_);
        filer->writeUInt16(63, type_);
        // The single writes are not checked one by one. The filer's status reports a failure among
        // them.
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpFittingStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInStyle(
        this, partData_.held(), filer,
        [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            // The style's own codes may come in any order, and each goes through its setter. They
            // are tested before the records' start item.
            switch (item.groupCode) {
            case 40:
                return setDimension1(item.real);
            case 41:
                return setDimension2(item.real);
            case 42:
                return setDimension3(item.real);
            case 43:
                return setDimension4(item.real);
            case 50:
                return setAngle(item.real);
            case 63:
                return setFittingType(static_cast<uint16_t>(item.integer));
            default:
                break;
            }
            // An item that is neither a field nor the start of the records ends this part with
            // eEndOfObject.
            if (!records_.isStartItem(item)) return Zkad::eEndOfObject;
            // The start item has already been taken from the filer. It is pushed back so that the
            // records' reader finds it as its first item.
            filer->pushBackItem();
            return records_.dxfInFields(filer);
        },
        [&] { records_.validate(false); });
}

Zkad::ErrorStatus TevbImpFittingStyle::audit(TevAuditInfo* info) {
    TevbImpDictRecord::audit(info);
    // Without audit info or an owner, only the base level is audited, and the result is eOk.
    if (!info || !ownerObject()) return Zkad::eOk;
    Zkad::ErrorStatus es = data()->audit(info);
    if (es != Zkad::eOk) return es;
    records_.audit(info);
    // The records are repaired only when the audit is allowed to fix. A plain check reports and
    // leaves them as they are.
    if (info->fixErrors()) records_.validate(true);
    return Zkad::eOk;
}

void TevbImpFittingStyle::collectReferences(TevReferenceCollector& ids) const {
    TevbImpDictRecord::collectReferences(ids);
    records_.collectReferences(ids);
}

Zkad::ErrorStatus TevbImpFittingStyle::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpDictRecord::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    // The part data gets the same owner as the style, and only after the base level has accepted
    // it.
    return data()->setObjectDefaults(owner);
}

Zkad::ErrorStatus TevbImpFittingStyle::convertUnits(const TevScaleData& scale) {
    Zkad::ErrorStatus es = TevbImpDictRecord::convertUnits(scale);
    if (es != Zkad::eOk) return es;
    // A scale of 1 changes no length: the records and the part data are not touched either.
    const double factor = scale.lengthFactor();
    if (factor == 1.0) return Zkad::eOk;
    records_.convertUnits(scale);
    data()->convertUnits(scale);
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // With a factor of 25.4, a dimension of 2 becomes 50.8. A 0 stays 0, so an unset dimension
    // still falls back after the conversion. The angle and the type are no lengths and keep their
    // values.
    for (double& d : dimensions_)
        d *= factor;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database object

#define TEV_OPS_FILE "tessaly45/fitting/fittingstyle.ops"
// These names are the inputs of opsforward.inc and have to be defined before it is included.
#define TEV_OPS_DB TevbDbFittingStyle
#define TEV_OPS_IMP TevbImpFittingStyle
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbFittingStyle::onReferenceNotice(const ZkDbObject* notifier, int kind) {
    return tevbStyleNotice(this, notifier, kind);
}

void TevbDbFittingStyle::notifyRelated(ZkDbObject* notifier, int kind, int flag) {
    tevbStyleNotifyRelated<TevbDbDictRecord>(*this, notifier, kind, flag);
}
