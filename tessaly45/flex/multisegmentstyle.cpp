// The multi-segment style: its list of part-style records, one per segment, and its filing.

#include "tessaly45/flex/multisegmentstyle.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevresmgr/strings.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

// Holds a style's ordered part-style records in one named collection and gives access to them by
// index. Each indexed call builds a short-lived list over that collection through list() and
// passes the work to it. Copying, filing, audit, reference collection and unit conversion instead
// work on the collection directly, after the dictionary record's level has been dealt with.
// Records are matched to segments by position, so their order and count are part of the style's
// meaning.
TEV_RX_DEFINE_FILED(TevbImpMultiSegmentStyle, TevbImpDictRecord,
                    &zkrxCreate<TevbImpMultiSegmentStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbMultiSegmentStyle, TevbDbDictRecord,
                         &TevbDbMultiSegmentStyle::create)

#define TEV_OPS_FILE "tessaly45/flex/multisegmentstyle.ops"
#define TEV_OPS_DB TevbDbMultiSegmentStyle
#define TEV_OPS_IMP TevbImpMultiSegmentStyle
#include "tevbase/opsforward.inc"

namespace {

// The string the style's automation identifier is parsed from.

} // namespace

TevbImpMultiSegmentStyle::TevbImpMultiSegmentStyle() : records_("TEVB_MULTISEGMENT_STYLE") {
    records_.setOwner(this);
}

TevbImpMultiSegmentStyle::~TevbImpMultiSegmentStyle() = default;

// Builds a temporary list for a single call. Nothing of it is kept, so an edit made through it has
// to land in records_ to last.
TevbPartStyleList TevbImpMultiSegmentStyle::list() const {
    // The list's reading operations change nothing; its writing ones are reached only through
    // the non-const operations below.
    auto& self = const_cast<TevbImpMultiSegmentStyle&>(*this);
    return TevbPartStyleList(self, self.records_);
}

// TevbImpMultiSegment::setStyleId compares this count with its segment count. With 3 segments and
// 3 records, segment 2 takes record 2; with 2 records or 4, all three segments take record 0.
int32_t TevbImpMultiSegmentStyle::getPartStyleDataCount() const {
    return list().count();
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::appendPartStyleData(TevbPartStyleData* record) {
    return list().append(record);
}

// Position matters here: a record put in at 0 becomes the one setStyleId applies to every segment
// when the counts differ.
Zkad::ErrorStatus TevbImpMultiSegmentStyle::insertPartStyleDataAt(int32_t index,
                                                                  TevbPartStyleData* record) {
    return list().insertAt(index, record);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::removePartStyleDataAt(int32_t index) {
    return list().removeAt(index);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::removeAllPartStyleData() {
    return list().removeAll();
}

TevbPartStyleData* TevbImpMultiSegmentStyle::getPartStyleDataAt(int32_t index) {
    return list().at(index);
}

const TevbPartStyleData* TevbImpMultiSegmentStyle::getPartStyleDataAt(int32_t index) const {
    return list().at(index);
}

// The id comes back both in the argument and as the result, so a caller can pass the call straight
// on, as setStyleId does. The argument is overwritten even past the records, so no earlier id
// survives in it.
ZkDbObjectId TevbImpMultiSegmentStyle::getStartProfileIdAt(ZkDbObjectId& id, int32_t index) const {
    return id = list().startProfileIdAt(index);
}

ZkDbObjectId TevbImpMultiSegmentStyle::getEndProfileIdAt(ZkDbObjectId& id, int32_t index) const {
    return id = list().endProfileIdAt(index);
}

double TevbImpMultiSegmentStyle::getStartRotationAt(int32_t index) const {
    return list().startRotationAt(index);
}

double TevbImpMultiSegmentStyle::getEndRotationAt(int32_t index) const {
    return list().endRotationAt(index);
}

double TevbImpMultiSegmentStyle::getDimensionAt(int32_t index) const {
    return list().dimensionAt(index);
}

// Setting index 2 on an empty style leaves three records, 0 and 1 being defaults. The count can
// therefore change here, and with it the way setStyleId matches records to segments.
Zkad::ErrorStatus TevbImpMultiSegmentStyle::setStartProfileIdAt(const ZkDbObjectId& id,
                                                                int32_t index) {
    return list().setStartProfileIdAt(id, index);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::setEndProfileIdAt(const ZkDbObjectId& id,
                                                              int32_t index) {
    return list().setEndProfileIdAt(id, index);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::setStartRotationAt(double value, int32_t index) {
    return list().setStartRotationAt(value, index);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::setEndRotationAt(double value, int32_t index) {
    return list().setEndRotationAt(value, index);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::setDimensionAt(double value, int32_t index) {
    return list().setDimensionAt(value, index);
}

// The fallback works per index, unlike in setStyleId: with 2 records, index 1 still gives record 1
// and index 5 gives record 0. TevbImpMultiSegment::getConnectorProfile asks this way with its
// segment number and leaves its profile null on an error.
Zkad::ErrorStatus TevbImpMultiSegmentStyle::getStartProfileId(int32_t index,
                                                              ZkDbObjectId& out) const {
    return list().memberStartProfileId(index, out);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::getEndProfileId(int32_t index,
                                                            ZkDbObjectId& out) const {
    return list().memberEndProfileId(index, out);
}

// ---------------------------------------------------------------------------------------------
// Copy, filing, audit

Zkad::ErrorStatus TevbImpMultiSegmentStyle::copyFrom(const ZkRxObject* other) {
    TevbImpDictRecord::copyFrom(other);
    const auto* src = TevbImpMultiSegmentStyle::cast(other);
    // A source of another class ends the copy here, with records_ untouched.
    if (!src) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = records_.copyFrom(src->records_);
    return es == Zkad::eOk ? Zkad::eOk : es;
}

// One body serves reading and writing, so the two cannot drift apart in field order.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpMultiSegmentStyle::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es = io.fields(self.records_);
    if (es != Zkad::eOk) return es;
    // The clean-up is compiled only into the reading form; the writing form starts from the const
    // dwgOutFields.
    if constexpr (Io::isReading()) {
        // Only records read without error from a drawing file are validated; other kinds of filer
        // get them back just as they were filed.
        if (io.ok() && io.filer()->filerType() == ZkDb::kFileFiler) self.records_.validate(false);
    }
    return io.status();
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpDictRecord>(this, desc(), filer);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpDictRecord>(this, filer);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpDictRecord>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = records_.dxfOutFields(filer);
            // The collection's own error comes first; without one, the filer's status can still
            // report a failure.
            return es != Zkad::eOk ? es : filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevbImpDictRecord>(
        this, desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es =
                zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                    if (!records_.isStartItem(item)) return Zkad::eEndOfObject;
                    // The test has already consumed the collection's opening group, so it is put
                    // back for records_ to read as its own start.
                    filer->pushBackItem();
                    return records_.dxfInFields(filer);
                });
            if (es != Zkad::eOk) return es;
            // Runs once all groups are in, and without the filer type test of walkDwg.
            records_.validate(false);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::audit(TevAuditInfo* info) {
    TevbImpDictRecord::audit(info);
    if (!info || !ownerObject()) return Zkad::eOk;
    records_.audit(info);
    if (info->fixErrors()) {
        // The clean-up follows the records' audit, which thus sees them before any repair. Its
        // failure is the only error this method returns.
        Zkad::ErrorStatus es = records_.validate(true);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

void TevbImpMultiSegmentStyle::collectReferences(TevReferenceCollector& ids) const {
    TevbImpDictRecord::collectReferences(ids);
    // Without this call, a profile named only by a record would be missing from the collected
    // references.
    records_.collectReferences(ids);
}

Zkad::ErrorStatus TevbImpMultiSegmentStyle::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpDictRecord::convertUnits(data);
    // If the base conversion fails, the records keep their old dimensions.
    if (es != Zkad::eOk) return es;
    records_.convertUnits(data);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database object

void TevbDbMultiSegmentStyle::notifyRelated(ZkDbObject* notifier, int kind, int flag) {
    tevbStyleNotifyRelated<TevbDbDictRecord>(*this, notifier, kind, flag);
}
