/*
 * Holds the data of schematic pipe styles and implements how it is edited, copied, filed, listed
 * and converted between units. The fields live in TevbImpSchematicPipeStyle;
 * TevbDbSchematicPipeStyle is the database object over it, tied to it by the operation list
 * included near the end, and TevbDictSchematicPipeStyle reaches the styles of a drawing. The value
 * list is the one field with rules of its own: addValue and removeValue treat its order and
 * equality specially, and DXF reading goes through addValue. A new field has to be carried through
 * copyFrom, walkDwg and both DXF methods, and through convertUnits if it is a length.
 */
#include "runnel45/pipe/pipestyle.h"

#include "runnel45/base/strings.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/formatters.h"
#include "tevbase/units.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>
#include <cmath>

// The database class names TevbDbDictRecord as its runtime parent, although its direct C++ base is
// the TevDbShell template. The dictionary class is registered without a creator function;
// getDefaultStyleId builds one on the stack when it needs it.
TEV_RX_DEFINE_FILED(TevbImpSchematicPipeStyle, TevbImpDictRecord,
                    &zkrxCreate<TevbImpSchematicPipeStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicPipeStyle, TevbDbDictRecord,
                         &TevbDbSchematicPipeStyle::create)
TEV_RX_DEFINE_TRANSIENT(TevbDictSchematicPipeStyle, TevDict)

namespace {

// Used by removeValue only; addValue compares exactly.
constexpr double kValueTolerance = 1e-8;
// The crossing width of a new style: 2.5 of the base library's unit 25.
constexpr double kDefaultCrossingWidth = 2.5;

} // namespace

// ---------------------------------------------------------------------------------------------
// Dictionary

TevbDictSchematicPipeStyle::TevbDictSchematicPipeStyle(ZkDbDatabase* db)
    : TevDict(db, "TEVB_SCHEMATIC_PIPE_STYLES", TevbDbSchematicPipeStyle::desc(), true) {}

TevbDictSchematicPipeStyle::TevbDictSchematicPipeStyle(const ZkDbObject* obj)
    : TevDict(obj, "TEVB_SCHEMATIC_PIPE_STYLES", TevbDbSchematicPipeStyle::desc(), true) {}

ZkDbObjectId TevbDictSchematicPipeStyle::getDefaultStyleId(ZkDbDatabase* db) {
    // The wrapper lives only for this call, and the id is asked for only once the dictionary has
    // proved usable.
    TevbDictSchematicPipeStyle dict(db);
    return dict.isUsable() ? dict.getDefaultId() : ZkDbObjectId();
}

// ---------------------------------------------------------------------------------------------
// Implementation

int TevbImpSchematicPipeStyle::crossingMode() const {
    return crossingMode_;
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::setCrossingMode(int mode) {
    // Checked before the narrowing cast, which would otherwise turn 65536 into 0 and -1 into
    // 65535. Modes without a known meaning are accepted as long as they fit 16 bits.
    if (mode < 0 || mode > 0xFFFF) return Zkad::eIndexOutOfRange;
    return setField(crossingMode_, static_cast<uint16_t>(mode));
}

double TevbImpSchematicPipeStyle::crossingWidth() const {
    return crossingWidth_;
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::setCrossingWidth(double width) {
    return setField(crossingWidth_, width);
}

int32_t TevbImpSchematicPipeStyle::enumCode() const {
    return enumCode_;
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::setEnumCode(int32_t code) {
    return setField(enumCode_, code);
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::getValueList(std::vector<double>& out) const {
    out = values_;
    return Zkad::eOk;
}

// Stores the list as given, with no sorting and no check for duplicates. addValue relies on
// descending order to find its insertion place, so the order passed in matters to later additions.
Zkad::ErrorStatus TevbImpSchematicPipeStyle::setValueList(const std::vector<double>& values) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    values_ = values;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::addValue(double value) {
    // The duplicate test comes before the write check, so a value already held gives
    // kRunnelDuplicateValue even when the style is not open for write.
    if (std::find(values_.begin(), values_.end(), value) != values_.end())
        return kRunnelDuplicateValue;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The first smaller entry marks the place, which keeps a descending list descending: 6 added
    // to {8, 5, 2} goes before 5 and gives {8, 6, 5, 2}. When nothing is smaller the search ends
    // at end() and the value is appended.
    auto smaller =
        std::find_if(values_.begin(), values_.end(), [&](double v) { return v < value; });
    values_.insert(smaller, value);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::removeValue(double value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // A tolerance is used because entries may carry rounding from unit scaling. Only the first
    // entry within it is erased, even if a second one is also close enough.
    auto near = std::find_if(values_.begin(), values_.end(),
                             [&](double v) { return std::fabs(v - value) <= kValueTolerance; });
    if (near == values_.end()) return Zkad::eInvalidInput;
    values_.erase(near);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::clearValues() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    values_.clear();
    return Zkad::eOk;
}

bool TevbImpSchematicPipeStyle::hasValues() const {
    return !values_.empty();
}

uint32_t TevbImpSchematicPipeStyle::styleFlags() const {
    return styleFlags_;
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::setStyleFlags(uint32_t flags) {
    return setField(styleFlags_, flags);
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpDictRecord::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // The cast gives null for an object of another class, which has none of the fields copied
    // below.
    const auto* src = TevbImpSchematicPipeStyle::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    crossingMode_ = src->crossingMode_;
    crossingWidth_ = src->crossingWidth_;
    enumCode_ = src->enumCode_;
    values_ = src->values_;
    styleFlags_ = src->styleFlags_;
    return Zkad::eOk;
}

// Self and Io are template parameters so that one field sequence can serve both reading and
// writing. The order and widths are the DWG layout: moving or retyping a line here makes existing
// drawings read wrongly.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpSchematicPipeStyle::walkDwg(Self& self, Io& io) {
    io.uint16(self.crossingMode_);
    io.real(self.crossingWidth_);
    io.int32(self.enumCode_);
    io.doubleList(self.values_);
    io.uint32(self.styleFlags_);
    return io.status();
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpDictRecord>(this, desc(), filer);
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpDictRecord>(this, filer);
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpDictRecord>(this, desc(), filer, [&](int16_t) {
        // Values held before the read would otherwise be merged with those from the file, since
        // each group 40 adds to the list.
        values_.clear();
        return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
            switch (item.groupCode) {
            case 61:
                return setCrossingMode(static_cast<uint16_t>(item.integer));
            case 39:
                return setCrossingWidth(item.real);
            case 90:
                return setEnumCode(static_cast<int32_t>(item.integer));
            case 40: {
                // A value read twice is kept once.
                Zkad::ErrorStatus es = addValue(item.real);
                return es == kRunnelDuplicateValue ? Zkad::eOk : es;
            }
            case 92:
                // Set directly, unlike the other single fields, which go through their setters.
                styleFlags_ = static_cast<uint32_t>(item.integer);
                return Zkad::eOk;
            default:
                // A group code that is not one of this class's ends its part of the data.
                return Zkad::eEndOfObject;
            }
        });
    });
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpDictRecord>(this, desc(), filer, [&] {
        filer->writeUInt16(61, crossingMode_);
        filer->writeDouble(39, crossingWidth_);
        filer->writeInt32(90, enumCode_);
        // One group 40 per entry, in stored order. The codes here must match the cases in
        // dxfInFields.
        for (double v : values_)
            filer->writeDouble(40, v);
        filer->writeUInt32(92, styleFlags_);
        return filer->filerStatus();
    });
}

void TevbImpSchematicPipeStyle::list(TevListWriter& out) const {
    TevbImpDictRecord::list(out);
    // Mode 0 lists neither mode nor width, as the width has no use without a crossing mode. Mode 1
    // is shown with the hop text and any other non-zero mode with the break text.
    if (crossingMode_ != 0) {
        out.item(
            runnelText(kRunnelCrossingModeLabel),
            runnelText(crossingMode_ == 1 ? kRunnelCrossingHopText : kRunnelCrossingBreakText));
        out.item(runnelText(kRunnelCrossingWidthLabel), tevFormatLengthDefault(crossingWidth_));
    }
    out.item(runnelText(kRunnelEnumCodeLabel), std::to_string(enumCode_));
    for (double v : values_)
        out.item(runnelText(kRunnelValueListLabel), tevFormatLengthDefault(v));
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpDictRecord::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    // Preset because the result of the unit query is not checked; inches stay in force if the call
    // leaves the variable alone.
    int unit = kTevUnitInches;
    tevDrawingUnitCode(db, unit);
    double width = kDefaultCrossingWidth;
    // 2.5 tenths of an inch become 0.25 in an inch drawing and 6.35 in a millimetre one. If the
    // conversion fails, the width is 2.5 * 0.1 = 0.25, the figure in inches.
    if (!tevConvertUnitValue(kDefaultCrossingWidth, kTevUnitTenthInch, unit, width))
        width = kDefaultCrossingWidth * 0.1;
    return setCrossingWidth(width);
}

Zkad::ErrorStatus TevbImpSchematicPipeStyle::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpDictRecord::convertUnits(data);
    // Without a scale this returns the base's success and leaves the lengths as they are.
    if (es != Zkad::eOk || !data.hasScale) return es;
    const double factor = data.lengthFactor();
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    crossingWidth_ *= factor;
    // The list entries are lengths too, so they take the same factor as the width; a positive
    // factor keeps their order. With 25.4, {2, 1} becomes {50.8, 25.4}.
    for (double& v : values_)
        v *= factor;
    return Zkad::eOk;
}

// The header includes this same operation list in both classes, so the two class names defined
// here must be the ones that declare it.
#define TEV_OPS_FILE "runnel45/pipe/pipestyle.ops"
#define TEV_OPS_DB TevbDbSchematicPipeStyle
#define TEV_OPS_IMP TevbImpSchematicPipeStyle
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbSchematicPipeStyle::getClassID(TevClassId& id) const {
    return runnelClassId(kRunnelSchematicPipeStyleClassIdString, id);
}
