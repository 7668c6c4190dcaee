/*
 * Holds the data of a wire style, with its checked accessors, DWG and DXF filing, audit, listing
 * and default values. Database objects are handled through TevbDbWireStyle, while the fields and
 * the work sit in TevbImpWireStyle. Callers number tick groups from 1 and the arrays behind them
 * start at 0, so the group accessors check the number and subtract one. A file older than version
 * 40 is read in two steps: the DWG walk turns the old vectors into scales and rotations and marks
 * a conversion as pending, then convertLegacyData, called with the drawing, supplies the tick
 * blocks and option bits that such a file lacks.
 */
#include "tessaly45/electrical/wirestyle.h"

#include "tessaly45/base/levelfiling.h"
#include "tessaly45/family/partdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/samplechain.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tevbase/collection.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/geo.h"
#include "tevbase/objectcheck.h"
#include "tevbase/units.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cmath>
#include <cstdio>

TEV_RX_DEFINE_FILED(TevbImpWireStyle, TevbImpMultiSegmentStyle, &zkrxCreate<TevbImpWireStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbWireStyle, TevbDbMultiSegmentStyle, &TevbDbWireStyle::create)

namespace {

// Length of the vector (1, 1), which is the scale tickFromVector computes for a tick stored with x
// and y factors of 1.
constexpr double kSqrt2 = 1.41421356237309504880;

// Option bits.
constexpr uint16_t kTicksOnWires = 1u << 0;
// The option word is filed as it stands in DWG, so the bit positions are part of the file format
// and must not be renumbered. The starting value 2 of options_ is this bit alone.
constexpr uint16_t kTicksOnHomeRuns = 1u << 1;
constexpr uint16_t kOneArrowPerCircuit = 1u << 2;
constexpr uint16_t kGroup2SharesTexts = 1u << 3;

// Group numbers are 1-based. The caller passes how many groups its field has: 4 for tick blocks,
// scales, rotations, texts A and B and counts, 3 for default texts and gaps. Testing before the
// subtraction keeps group 0 from becoming index -1.
bool validGroup(int group, int groups) {
    return group >= 1 && group <= groups;
}

// A tick stored by older styles as the vector of the tick line block: its length is the
// scale, its angle the rotation.
void tickFromVector(const ZkGeScale3d& v, double& scale, double& rotation) {
    // Only x and y count; the z factor is ignored. A vector (1, 1) gives scale 1.41421 and
    // rotation pi/4, and (0, 2) gives scale 2 and rotation pi/2.
    scale = std::sqrt(v.sx * v.sx + v.sy * v.sy);
    rotation = std::atan2(v.sy, v.sx);
}

// A tick count written as decimal digits: false for anything else or above 65535.
bool countFromText(const std::string& text, uint16_t& out) {
    // Five digits are enough for 65535 and keep the sum below at 99999 or less, so the 32-bit
    // value cannot overflow.
    if (text.empty() || text.size() > 5) return false;
    uint32_t value = 0;
    for (char c : text) {
        // Signs, blanks and decimal points fail here, so "-1" and " 3" are refused, while leading
        // zeros pass: "007" gives 7.
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    // Without this test the cast below would wrap: "65536" would come out as 0. The output is
    // written only on success, so a refused text leaves the caller's value alone.
    if (value > 65535) return false;
    out = static_cast<uint16_t>(value);
    return true;
}

// A uniform scale of the value as listings show a scale: its three factors with two decimals.
std::string uniformScale2(double value) {
    char buffer[128];
    // A value of 1.5 gives "1.50, 1.50, 1.50". snprintf cuts the text at the buffer size, so a
    // huge scale is shortened instead of written past the end.
    std::snprintf(buffer, sizeof buffer, "%.2f, %.2f, %.2f", value, value, value);
    return buffer;
}

} // namespace

double tevbWireAnnotationSize(ZkDbDatabase* db) {
    if (!db) db = tevbServiceState() ? tevbServiceState()->currentDatabase : nullptr;
    int code = kTevUnitInches;
    // The code is set again on failure, so that whatever a failed lookup left in it is not used.
    if (!db || !tevDrawingUnitCode(db, code)) code = kTevUnitInches;
    double u = 0.0;
    // 0.25 is the same length in inches, used when the unit cannot be converted to.
    if (!tevConvertUnitValue(2.5, kTevUnitTenthInch, code, u)) u = 0.25;
    return u;
}

// The tick scales, rotations, spacing and gaps have no initializers in the class, so they must all
// be set here. They also serve as the values left in place when an older file has no data for
// them. The tick blocks stay null until setDatabaseDefaults, a reader or a setter fills them.
TevbImpWireStyle::TevbImpWireStyle() : partData_(std::make_unique<TevbPartCatalogData>()) {
    tevAdoptEmbedded(this, partData_.get());
    for (int i = 0; i < 4; ++i) {
        tickScale_[i] = kSqrt2;
        tickRotation_[i] = kTevTickVectorAngle;
    }
    // With no drawing at hand the size comes from the current one. In inches u is 0.25, so the
    // spacing and first two gaps are 0.0625 and the third gap is 0.25.
    const double u = tevbWireAnnotationSize(nullptr);
    tickSpacing_ = u * 0.25;
    gapAfter_[0] = u * 0.25;
    gapAfter_[1] = u * 0.25;
    gapAfter_[2] = u;
}

// Defined here because the header only forward-declares TevbPartCatalogData, and the unique_ptr
// needs the complete type to delete the record.
TevbImpWireStyle::~TevbImpWireStyle() = default;

// The record is tied to this style again on each request, before it is handed out. The style keeps
// ownership, so the pointer is good only until the record is replaced by setPartCatalogData or
// copyFrom.
TevbPartCatalogData* TevbImpWireStyle::getPartCatalogData() {
    if (partData_) tevAdoptEmbedded(this, partData_.get());
    return partData_.get();
}

// Ownership passes only once write access is confirmed; on eWasNotOpen the caller still owns the
// record.
Zkad::ErrorStatus TevbImpWireStyle::setPartCatalogData(TevbPartCatalogData* data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Resetting a unique_ptr to the pointer it already holds would delete the record and keep a
    // dangling pointer, so the same record must return early.
    if (data == partData_.get()) return Zkad::eOk;
    partData_.reset(data);
    if (data) tevAdoptEmbedded(this, data);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Accessors

Zkad::ErrorStatus TevbImpWireStyle::setBlock(ZkDbObjectId& field, const ZkDbObjectId& id) {
    return tevbSetStyleBlock(*this, field, id);
}

Zkad::ErrorStatus TevbImpWireStyle::setOption(uint16_t bit, bool on) {
    // Marks modified even when the bit already stands as asked.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The operands are promoted to int, hence the cast back to 16 bits. With options 3, turning
    // bit value 2 off gives 1 and leaves the other bits as they were.
    options_ = static_cast<uint16_t>(on ? (options_ | bit) : (options_ & ~bit));
    return Zkad::eOk;
}

ZkDbObjectId TevbImpWireStyle::getArrowBlockId() const { return arrowBlock_; }
Zkad::ErrorStatus TevbImpWireStyle::setArrowBlockId(const ZkDbObjectId& id) {
    return setBlock(arrowBlock_, id);
}
double TevbImpWireStyle::getArrowScale() const { return arrowScale_; }
Zkad::ErrorStatus TevbImpWireStyle::setArrowScale(double value) {
    return setField(arrowScale_, value);
}
bool TevbImpWireStyle::isOneArrowPerCircuit() const { return (options_ & kOneArrowPerCircuit) != 0; }
Zkad::ErrorStatus TevbImpWireStyle::setOneArrowPerCircuit(bool on) {
    return setOption(kOneArrowPerCircuit, on);
}

// The group getters share one rule: a number out of range gives an empty value (null id, 0 or
// empty text) and no error. A caller that must tell this from a real zero has to check the number
// itself.
ZkDbObjectId TevbImpWireStyle::getTickBlockId(int group) const {
    return validGroup(group, 4) ? tickBlock_[group - 1] : ZkDbObjectId();
}
// The group setters test the number first, so a bad group gives eInvalidIndex and touches no
// field, whether or not the style is open for write.
Zkad::ErrorStatus TevbImpWireStyle::setTickBlockId(int group, const ZkDbObjectId& id) {
    return validGroup(group, 4) ? setBlock(tickBlock_[group - 1], id) : Zkad::eInvalidIndex;
}
double TevbImpWireStyle::getTickScale(int group) const {
    return validGroup(group, 4) ? tickScale_[group - 1] : 0.0;
}
Zkad::ErrorStatus TevbImpWireStyle::setTickScale(int group, double value) {
    return validGroup(group, 4) ? setField(tickScale_[group - 1], value) : Zkad::eInvalidIndex;
}
double TevbImpWireStyle::getTickRotation(int group) const {
    return validGroup(group, 4) ? tickRotation_[group - 1] : 0.0;
}
Zkad::ErrorStatus TevbImpWireStyle::setTickRotation(int group, double value) {
    return validGroup(group, 4) ? setField(tickRotation_[group - 1], value) : Zkad::eInvalidIndex;
}
std::string TevbImpWireStyle::getGroupTextA(int group) const {
    return validGroup(group, 4) ? textA_[group - 1] : std::string();
}
Zkad::ErrorStatus TevbImpWireStyle::setGroupTextA(int group, const std::string& t) {
    return validGroup(group, 4) ? setField(textA_[group - 1], t) : Zkad::eInvalidIndex;
}
std::string TevbImpWireStyle::getGroupTextB(int group) const {
    return validGroup(group, 4) ? textB_[group - 1] : std::string();
}
Zkad::ErrorStatus TevbImpWireStyle::setGroupTextB(int group, const std::string& t) {
    return validGroup(group, 4) ? setField(textB_[group - 1], t) : Zkad::eInvalidIndex;
}
// Groups 1 to 3 have a default text; group 4 has none and reads as empty. The texts are written
// directly by copyFrom and by the DWG and DXF readers.
std::string TevbImpWireStyle::getGroupDefaultText(int group) const {
    return validGroup(group, 3) ? defaultText_[group - 1] : std::string();
}
uint16_t TevbImpWireStyle::getGroupTickCount(int group) const {
    return validGroup(group, 4) ? tickCount_[group - 1] : 0;
}
Zkad::ErrorStatus TevbImpWireStyle::setGroupTickCount(int group, uint16_t count) {
    return validGroup(group, 4) ? setField(tickCount_[group - 1], count) : Zkad::eInvalidIndex;
}
double TevbImpWireStyle::getGroup1Value() const { return group1Value_; }
Zkad::ErrorStatus TevbImpWireStyle::setGroup1Value(double v) { return setField(group1Value_, v); }
double TevbImpWireStyle::getGroup2ValueA() const { return group2ValueA_; }
Zkad::ErrorStatus TevbImpWireStyle::setGroup2ValueA(double v) { return setField(group2ValueA_, v); }
double TevbImpWireStyle::getGroup2ValueB() const { return group2ValueB_; }
Zkad::ErrorStatus TevbImpWireStyle::setGroup2ValueB(double v) { return setField(group2ValueB_, v); }
double TevbImpWireStyle::getGroup3Value() const { return group3Value_; }
Zkad::ErrorStatus TevbImpWireStyle::setGroup3Value(double v) { return setField(group3Value_, v); }
uint16_t TevbImpWireStyle::getOptions() const { return options_; }
bool TevbImpWireStyle::isTicksOnWires() const { return (options_ & kTicksOnWires) != 0; }
Zkad::ErrorStatus TevbImpWireStyle::setTicksOnWires(bool on) { return setOption(kTicksOnWires, on); }
bool TevbImpWireStyle::isTicksOnHomeRuns() const { return (options_ & kTicksOnHomeRuns) != 0; }
Zkad::ErrorStatus TevbImpWireStyle::setTicksOnHomeRuns(bool on) {
    return setOption(kTicksOnHomeRuns, on);
}
bool TevbImpWireStyle::isGroup2SharingGroup1Texts() const {
    return (options_ & kGroup2SharesTexts) != 0;
}
Zkad::ErrorStatus TevbImpWireStyle::setGroup2SharingGroup1Texts(bool on) {
    return setOption(kGroup2SharesTexts, on);
}
double TevbImpWireStyle::getTickSpacing() const { return tickSpacing_; }
Zkad::ErrorStatus TevbImpWireStyle::setTickSpacing(double v) { return setField(tickSpacing_, v); }
double TevbImpWireStyle::getGapAfterGroup(int group) const {
    return validGroup(group, 3) ? gapAfter_[group - 1] : 0.0;
}
Zkad::ErrorStatus TevbImpWireStyle::setGapAfterGroup(int group, double v) {
    return validGroup(group, 3) ? setField(gapAfter_[group - 1], v) : Zkad::eInvalidIndex;
}
int32_t TevbImpWireStyle::getCrossingMode() const { return crossingMode_; }
Zkad::ErrorStatus TevbImpWireStyle::setCrossingMode(int32_t mode) {
    return setField(crossingMode_, mode);
}
double TevbImpWireStyle::getCrossingSize() const { return crossingSize_; }
Zkad::ErrorStatus TevbImpWireStyle::setCrossingSize(double v) { return setField(crossingSize_, v); }
uint16_t TevbImpWireStyle::getCrossingPriority() const { return crossingPriority_; }
Zkad::ErrorStatus TevbImpWireStyle::setCrossingPriority(uint16_t v) {
    return setField(crossingPriority_, v);
}
ZkDbObjectId TevbImpWireStyle::getJunctionBlockId() const { return junctionBlock_; }
Zkad::ErrorStatus TevbImpWireStyle::setJunctionBlockId(const ZkDbObjectId& id) {
    return setBlock(junctionBlock_, id);
}
double TevbImpWireStyle::getJunctionScale() const { return junctionScale_; }
Zkad::ErrorStatus TevbImpWireStyle::setJunctionScale(double v) {
    return setField(junctionScale_, v);
}
// True after an old drawing file was read and until convertLegacyData runs. copyFrom does not
// carry it over, so converting the source first matters if the copy is to have the new blocks and
// options.
bool TevbImpWireStyle::isConversionPending() const { return conversionPending_; }

// ---------------------------------------------------------------------------------------------
// Object protocol

Zkad::ErrorStatus TevbImpWireStyle::copyFrom(const ZkRxObject* other) {
    const TevbImpWireStyle* src = nullptr;
    // The base level is copied first and also yields the typed source, which is used below only
    // after the status has been checked.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpMultiSegmentStyle>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // A source without part data copies as an empty record.
    auto data = std::make_unique<TevbPartCatalogData>();
    tevAdoptEmbedded(this, data.get());
    if (src->partData_) {
        es = data->copyFrom(src->partData_.get());
        // Leaving here keeps the old part data and all of this class's own fields, since the new
        // record is still local. The base level has already been copied by then.
        if (es != Zkad::eOk) return es;
    }
    partData_ = std::move(data);
    arrowBlock_ = src->arrowBlock_;
    arrowScale_ = src->arrowScale_;
    for (int i = 0; i < 4; ++i) {
        tickBlock_[i] = src->tickBlock_[i];
        tickScale_[i] = src->tickScale_[i];
        tickRotation_[i] = src->tickRotation_[i];
        textA_[i] = src->textA_[i];
        textB_[i] = src->textB_[i];
        tickCount_[i] = src->tickCount_[i];
    }
    for (int i = 0; i < 3; ++i) {
        defaultText_[i] = src->defaultText_[i];
        gapAfter_[i] = src->gapAfter_[i];
    }
    group1Value_ = src->group1Value_;
    group2ValueA_ = src->group2ValueA_;
    group2ValueB_ = src->group2ValueB_;
    group3Value_ = src->group3Value_;
    options_ = src->options_;
    tickSpacing_ = src->tickSpacing_;
    crossingMode_ = src->crossingMode_;
    crossingSize_ = src->crossingSize_;
    junctionBlock_ = src->junctionBlock_;
    junctionScale_ = src->junctionScale_;
    crossingPriority_ = src->crossingPriority_;
    return Zkad::eOk;
}

// One walk serves both reading and writing, so the order of the calls is the file layout. Moving,
// adding or dropping a call shifts everything after it; new fields belong at the end behind a new
// version test.
template <class Self, class Io> Zkad::ErrorStatus TevbImpWireStyle::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es = tevbWalkPartData(io, self.partData_, &self);
    if (es != Zkad::eOk) return es;
    io.hardPointer(self.arrowBlock_);
    const int v = io.version();
    // The block is dropped at compile time when writing, so the old layout is only ever read, and
    // the assignments to the fields are compiled only for a reader.
    if constexpr (Io::isReading()) {
        if (v < 40) {
            ZkGeScale3d s;
            io.scale3d(s);
            // The old format kept a full three-factor scale. All three numbers must be read to
            // stay in step with the stream, but only x is kept.
            self.arrowScale_ = s.sx;
            // Old files have three tick vectors, so the scale and rotation of group 4 keep the
            // values they had before the read.
            for (int i = 0; i < 3; ++i) {
                io.scale3d(s);
                tickFromVector(s, self.tickScale_[i], self.tickRotation_[i]);
            }
            // Only reading from a drawing file asks for the conversion. Other filers that pass
            // through here leave the flag as it is.
            if (io.filer()->filerType() == ZkDb::kFileFiler) self.conversionPending_ = true;
        }
    }
    for (int g = 0; g < 3; ++g) {
        io.text(self.textA_[g]);
        io.text(self.textB_[g]);
        io.text(self.defaultText_[g]);
        io.uint16(self.tickCount_[g]);
    }
    io.real(self.group3Value_);
    io.uint16As(self.crossingMode_);
    io.real(self.crossingSize_);
    io.hardPointer(self.junctionBlock_);
    if constexpr (Io::isReading()) {
        // The old junction scale comes after the junction block, not with the other old scales, so
        // it needs a second version test at this point of the stream.
        if (v < 40) {
            ZkGeScale3d s;
            io.scale3d(s);
            self.junctionScale_ = s.sx;
        }
    }
    if (io.above(33)) io.uint16(self.crossingPriority_);
    // When an older file is read, this part is skipped and its fields keep their current values. A
    // version 38 file, for example, supplies the crossing priority above but no options, spacing
    // or gaps.
    if (io.above(39)) {
        io.real(self.arrowScale_);
        io.real(self.junctionScale_);
        for (int i = 0; i < 3; ++i) {
            io.real(self.tickScale_[i]);
            io.real(self.tickRotation_[i]);
        }
        for (int i = 0; i < 3; ++i) io.hardPointer(self.tickBlock_[i]);
        io.uint16(self.options_);
        io.real(self.tickSpacing_);
        io.real(self.gapAfter_[0]);
        io.real(self.gapAfter_[1]);
    }
    // Group 4 is filed apart from groups 1 to 3 because files up to version 44 do not have it. A
    // version 42 file fills the block above and leaves these fields alone.
    if (io.above(44)) {
        io.real(self.group1Value_);
        io.real(self.group2ValueA_);
        io.real(self.group2ValueB_);
        io.text(self.textA_[3]);
        io.text(self.textB_[3]);
        io.uint16(self.tickCount_[3]);
        io.real(self.tickScale_[3]);
        io.real(self.tickRotation_[3]);
        io.hardPointer(self.tickBlock_[3]);
        io.real(self.gapAfter_[2]);
    }
    // The single calls are not checked one by one; an error in the stream shows up here, after
    // fields may already have been changed.
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpWireStyle, TevbImpMultiSegmentStyle)

Zkad::ErrorStatus TevbImpWireStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpMultiSegmentStyle>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        // Stands in for missing part data, so a style without a record still writes that section
        // and dxfInFields can start with it in every case.
        TevbPartCatalogData empty;
        Zkad::ErrorStatus es = (partData_ ? *partData_ : empty).dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeObjectId(342, arrowBlock_);
        // Each row holds the codes for text A, text B and default text of one group. The reader
        // derives the group from these numbers, so the step of 3 between rows must stay.
        static const int kTextGroups[3][3] = {{300, 301, 302}, {303, 304, 305}, {306, 307, 308}};
        for (int g = 0; g < 3; ++g) {
            filer->writeString(kTextGroups[g][0], textA_[g]);
            filer->writeString(kTextGroups[g][1], textB_[g]);
            filer->writeString(kTextGroups[g][2], defaultText_[g]);
            // Codes 170, 171 and 172 carry the counts of groups 1, 2 and 3.
            filer->writeUInt16(170 + g, tickCount_[g]);
        }
        filer->writeDouble(140, group3Value_);
        filer->writeInt16(61, static_cast<int16_t>(crossingMode_));
        filer->writeDouble(141, crossingSize_);
        filer->writeObjectId(343, junctionBlock_);
        filer->writeUInt16(70, crossingPriority_);
        filer->writeDouble(142, group1Value_);
        filer->writeDouble(143, group2ValueA_);
        filer->writeDouble(144, group2ValueB_);
        filer->writeString(1, textA_[3]);
        filer->writeString(2, textB_[3]);
        // Group 4 holds text: the count is written as its decimal digits.
        filer->writeString(4, std::to_string(tickCount_[3]));
        return filer->filerStatus();
    });
}

// Reads the part data first, as dxfOutFields writes it, then takes the remaining groups in
// whatever order they come. Values go through the setters, so a style not open for write fails
// with their status. Groups that are absent leave their fields unchanged.
Zkad::ErrorStatus TevbImpWireStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpMultiSegmentStyle>(this, desc(), filer, [&](int16_t) {
        Zkad::ErrorStatus es = tevbDxfInPartData(filer, partData_, this);
        if (es != Zkad::eOk) return es;
        es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
            // Converts to the unsigned 16 bits that counts and priority use: a group value
            // delivered as -1 becomes 65535. It is computed for each group but used only by codes
            // 70 and 170 to 172.
            const auto count = static_cast<uint16_t>(g.integer);
            switch (g.groupCode) {
            case 1: return setGroupTextA(4, g.text);
            case 2: return setGroupTextB(4, g.text);
            case 4: {
                uint16_t parsed = 0;
                if (!countFromText(g.text, parsed)) return Zkad::eBadDxfSequence;
                return setGroupTickCount(4, parsed);
            }
            // Codes 13 to 17 are accepted although dxfOutFields does not write them. They hold a
            // scale as a point, of which only x is used; rotations are not set from them.
            case 13: return setJunctionScale(g.point.x);
            case 14: return setArrowScale(g.point.x);
            case 15: return setTickScale(1, g.point.x);
            case 16: return setTickScale(2, g.point.x);
            case 17: return setTickScale(3, g.point.x);
            case 61: return setCrossingMode(static_cast<int16_t>(g.integer));
            case 70: return setCrossingPriority(count);
            case 140: return setGroup3Value(g.real);
            case 141: return setCrossingSize(g.real);
            case 142: return setGroup1Value(g.real);
            case 143: return setGroup2ValueA(g.real);
            case 144: return setGroup2ValueB(g.real);
            // Code 171 gives 171 - 169 = 2, the 1-based group the setter expects.
            case 170: case 171: case 172: return setGroupTickCount(g.groupCode - 169, count);
            // The integer division finds the row: 303 gives (303 - 300) / 3 + 1 = 2, and 306 gives
            // 3.
            case 300: case 303: case 306: return setGroupTextA((g.groupCode - 300) / 3 + 1, g.text);
            case 301: case 304: case 307: return setGroupTextB((g.groupCode - 301) / 3 + 1, g.text);
            case 302: case 305: case 308:
                // There is no setter for default texts, so write access is checked here. The index
                // is 0-based, unlike in the two cases above: 305 gives (305 - 302) / 3 = 1, which
                // is group 2.
                if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
                defaultText_[(g.groupCode - 302) / 3] = g.text;
                return Zkad::eOk;
            case 342: return setArrowBlockId(g.id);
            case 343: return setJunctionBlockId(g.id);
            default: return Zkad::eEndOfObject;
            }
        });
        if (es != Zkad::eOk) return es;
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpWireStyle::audit(TevAuditInfo* info) {
    TevbImpMultiSegmentStyle::audit(info);
    ZkDbObject* owner = ownerObject();
    // The block checks need an owner that is in a drawing; without one only the base audit has
    // run, and the result is still eOk.
    if (!info || !owner || !owner->database()) return Zkad::eOk;
    if (partData_) {
        tevAdoptEmbedded(this, partData_.get());
        partData_->audit(info);
    }
    // The callback clears the reference through the setter instead of writing the field directly,
    // so a repair takes the same path as any other change of the block.
    tevbAuditBlockReference(info, owner, arrowBlock_,
                            [&] { return setArrowBlockId(ZkDbObjectId()); });
    tevbAuditBlockReference(info, owner, junctionBlock_,
                            [&] { return setJunctionBlockId(ZkDbObjectId()); });
    // Counts from 1 because the repair calls setTickBlockId with a group number, while the array
    // access subtracts one.
    for (int g = 1; g <= 4; ++g)
        tevbAuditBlockReference(info, owner, tickBlock_[g - 1],
                                [&] { return setTickBlockId(g, ZkDbObjectId()); });
    return Zkad::eOk;
}

// Hands over every block id this class holds, unset ones included, so whoever uses the list has to
// expect null ids. A new block field must be added here and in audit.
void TevbImpWireStyle::collectReferences(TevReferenceCollector& ids) const {
    TevbImpMultiSegmentStyle::collectReferences(ids);
    ids.push_back(arrowBlock_);
    ids.push_back(junctionBlock_);
    for (const ZkDbObjectId& id : tickBlock_) ids.push_back(id);
}

void TevbImpWireStyle::list(TevListWriter& out) const {
    // The multi-segment style lists nothing of its own.
    TevbImpDictRecord::list(out);
    // Text numbers for each group's labels, in the order text A, text B, tick count, value. The 0
    // marks that group 4 has no value to list, so the matching 0.0 in the next table is a filler
    // that is not printed.
    const int labels[4][4] = {{564, 563, 580, 566}, {576, 575, 583, 579}, {569, 568, 581, 567},
                              {572, 571, 582, 0}};
    const double values[4] = {group1Value_, group2ValueA_, group3Value_, 0.0};
    for (int g = 0; g < 4; ++g) {
        out.item(tevbText(labels[g][0]), textA_[g]);
        out.item(tevbText(labels[g][1]), textB_[g]);
        out.item(tevbText(labels[g][2]), std::to_string(tickCount_[g]));
        if (labels[g][3]) out.item(tevbText(labels[g][3]), std::to_string(values[g]));
        // Group 2 has a second value, which does not fit the table and is listed right after its
        // first.
        if (g == 1) out.item(tevbText(578), std::to_string(group2ValueB_));
    }
    if (crossingMode_ != 0) {
        // Mode 1 has its own text; any other nonzero mode is listed with the text for mode 2. With
        // mode 0 neither the mode nor the size appears.
        out.item(tevbText(210), tevbText(crossingMode_ == 1 ? 208 : 209));
        out.item(tevbText(211), std::to_string(crossingSize_));
    }
    // The junction scale means nothing without a block, so both lines are left out when no block
    // is set.
    if (!junctionBlock_.isNull()) {
        out.item(tevbText(206), junctionBlock_.asString());
        out.item(tevbText(207), uniformScale2(junctionScale_));
    }
}

Zkad::ErrorStatus TevbImpWireStyle::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpMultiSegmentStyle::setObjectDefaults(owner);
    // A style without part data ends here with the base level's status, which is eOk when nothing
    // failed.
    if (es != Zkad::eOk || !partData_) return es;
    tevAdoptEmbedded(this, partData_.get());
    return partData_->setObjectDefaults(owner);
}

// Resets blocks, scales, rotations, options, spacing and gaps, and leaves texts, counts, group
// values, crossing mode and priority as they are. With a null drawing the blocks also stay, while
// the sizes come from the current drawing.
Zkad::ErrorStatus TevbImpWireStyle::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpMultiSegmentStyle::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const double u = tevbWireAnnotationSize(db);
    ZkDbObjectId tick;
    // If the tick block cannot be provided, the groups keep the blocks they had and the method
    // goes on without reporting an error. The arrow block below is treated the same way.
    if (db && tevbEnsureTickMarkLineBlock(tick, db) == Zkad::eOk)
        for (ZkDbObjectId& id : tickBlock_) id = tick;
    ZkDbObjectId arrow;
    if (db && tevbEnsureClosedBlankArrowBlock(arrow, db) == Zkad::eOk) arrowBlock_ = arrow;
    for (int i = 0; i < 4; ++i) {
        tickScale_[i] = u;
        // Groups 1 and 2 lean forward, groups 3 and 4 back.
        tickRotation_[i] = i < 2 ? kTevTickForwardAngle : kTevTickBackAngle;
    }
    arrowScale_ = u;
    crossingSize_ = u;
    junctionScale_ = u;
    // Assigns the whole word, so ticks on ordinary wires, one arrow per circuit and the sharing of
    // texts are all switched off.
    options_ = kTicksOnHomeRuns;
    tickSpacing_ = u * 0.25;
    gapAfter_[0] = u * 0.25;
    gapAfter_[1] = u * 0.25;
    gapAfter_[2] = u;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpWireStyle::convertLegacyData(ZkDbDatabase* db) {
    if (!conversionPending_) return Zkad::eOk;
    // Tested before the flag is cleared, so a style not open for write stays pending and can be
    // converted later.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Cleared at once, so a second call returns at the top and does not overwrite blocks or
    // options that were changed after the conversion.
    conversionPending_ = false;
    ZkDbObjectId tick;
    if (db && tevbEnsureTickMarkLineBlock(tick, db) == Zkad::eOk)
        for (int g = 1; g <= 4; ++g) setTickBlockId(g, tick);
    // Files older than version 40 have no option word, so these bits are set explicitly. From the
    // starting value 2 the three calls lead to 2, 2 and 3. The bit for sharing texts is not
    // touched.
    setOneArrowPerCircuit(false);
    setTicksOnHomeRuns(true);
    setTicksOnWires(true);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database class and the dictionary

Zkad::ErrorStatus TevbDbWireStyle::convertLegacyData(ZkDbDatabase* db) {
    TevbImpWireStyle* imp = getImpForWrite();
    // A null implementation has two meanings, told apart by the write state: if the object is open
    // for write there is nothing to convert and the result is eOk, otherwise it is eWasNotOpen.
    if (!imp) return isWriteEnabled() ? Zkad::eOk : Zkad::eWasNotOpen;
    return imp->convertLegacyData(db);
}

TevbDbWire* TevbDbWireStyle::createSampleEntity() const {
    return tevbSampleChainMember<TevbDbWire>(
        *this, [](TevbDbWire& wire, std::unique_ptr<ZkGeCurve3d>& path, const ZkGeVector3d& up) {
            // Each call turns one path curve into one sweep segment, using the given up direction,
            // and moves it into the wire, so the wire owns its segments.
            auto sweep = std::make_unique<TevbGeCurveSweep>();
            sweep->setPathFromCurve(path, up);
            wire.appendSegment(std::move(sweep));
        });
}

TEVB_DEFINE_DRAWING_DICT(TevbDictWireStyle, "TEVB_WIRE_STYLES", TevbDbWireStyle, true)

// The forwarders of the style's operation table.
#define TEV_OPS_FILE "tessaly45/electrical/wirestyle.ops"
#define TEV_OPS_DB TevbDbWireStyle
#define TEV_OPS_IMP TevbImpWireStyle
#include "tevbase/opsforward.inc"
