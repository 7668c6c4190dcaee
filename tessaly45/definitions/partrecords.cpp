/*
 * Implements the records that give a part its views, its joints and its annotation. View
 * definitions and annotation blocks each hold a block reference and share its checks, audit and
 * validation through one macro. A connector that names a fitting definition asks that definition
 * for its position and profile whenever they are read, and falls back on its stored values. An
 * annotation block stores its position together with the annotation scale it belongs to, so
 * getting and setting convert in opposite directions. Each record files its fields in one fixed
 * DWG order with version tests, and by group code in DXF.
 */
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/base/readrecord.h"
#include "tessaly45/base/auditedid.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/family/memberkind.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevresmgr/strings.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/rx/dictionary.h"

#include <cmath>
#include <sstream>

TEV_RX_DEFINE_FILED(TevbMvPartViewDef, TevImpObj, &zkrxCreate<TevbMvPartViewDef>)
TEV_RX_DEFINE_FILED(TevbMvPartConnector, TevImpObj, &zkrxCreate<TevbMvPartConnector>)
TEV_RX_DEFINE_FILED(TevbMvPartAnnotationBlock, TevImpObj, &zkrxCreate<TevbMvPartAnnotationBlock>)

namespace {

// A reference of another class than the one required.
constexpr Zkad::ErrorStatus kOtherClass = Zkad::eNotABodyWrapper;

// Labels of the listings and messages of the audits (resource strings).
constexpr int kLabelConnectorName = 212;
constexpr int kLabelConnectorPosition = 213;
constexpr int kLabelAnnotationScaled = 214;
constexpr int kLabelBlock = 215;
constexpr int kLabelScale = 216;
constexpr int kLabelViewDefName = 217;
constexpr int kLabelViewDefTitle = 218;

// The bit of each view index 0 to 6 in a direction mask.
constexpr uint32_t kViewDirectionBits[7] = {0x01, 0x02, 0x10, 0x20, 0x04, 0x08, 0x40};
// The OR of the seven bits above. They do not follow the index order: index 2 is 0x10 and index 4
// is 0x04, so a mask of 0x14 holds the directions 2 and 4, and shifting 1 by the index would test
// the wrong bit.
constexpr uint32_t kAllViewDirections = 0x7f;
// Symbol shapes 0, 1, 2 and -1, in the order getKind tests them.
constexpr uint32_t kShapeBits[4] = {0x40, 0x80, 0x100, 0x200};
// Paired with kShapeBits by position, so 0x200 stands for shape -1. A new shape needs an entry at
// the same place in both arrays, its bit in kAllShapeBits and a higher loop limit in the three
// kind methods.
constexpr int32_t kShapes[4] = {0, 1, 2, -1};
constexpr uint32_t kAllShapeBits = 0x3c0;
// This cannot be -1, which is a shape with a bit of its own.
constexpr int32_t kNoShape = -3;
// The position in the array is the view kind: kind 1 is 0x800. These bits share flags_ with the
// shape bits, which end at 0x200, so the two groups do not overlap.
constexpr uint32_t kViewKindBits[3] = {0x400, 0x800, 0x1000};
constexpr uint32_t kAllViewKindBits = 0x1c00;

// The stream keeps its default of six significant digits: 1234567.0 comes out as 1.23457e+06. That
// suits a listing but not a value to be read back.
std::string pointText(double x, double y, double z) {
    std::ostringstream out;
    out << x << ", " << y << ", " << z;
    return out.str();
}

// Opens id for read as a block: its open status, 35 for a block of an external reference or an
// overlay.
Zkad::ErrorStatus checkBlock(const ZkDbObjectId& id) {
    ZkDbBlockTableRecord* block = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(block, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    // Both questions are asked while the block is open and the answer is kept in a local, since
    // the pointer must not be used after close.
    const bool external = block->isFromExternalReference() || block->isFromOverlayReference();
    block->close();
    return external ? Zkad::eWrongDatabase : Zkad::eOk;
}

// Whether id is a block of db that opens.
bool isBlockOf(const ZkDbObjectId& id, const ZkDbDatabase* db) {
    // The drawing is compared before anything is opened, so a block of another drawing fails even
    // if it would open.
    if (id.isNull() || id.database() != db) return false;
    ZkDbBlockTableRecord* block = nullptr;
    if (zkdbOpenObject(block, id, ZkDb::kForRead) != Zkad::eOk) return false;
    block->close();
    return true;
}

// Whether id opens as a kind of the class named, which need not be loaded: a class that does not
// exist has no objects.
bool opensAsClassNamed(const ZkDbObjectId& id, const char* className) {
    // The lookup gives null while no class of that name is registered. Each id then fails, so
    // setFittingDefId refuses a new non-null id and the connector's audit reports the one held.
    const auto* cls = static_cast<const ZkRxClass*>(zkrxClassDictionary()->at(className));
    if (!cls || id.isNull()) return false;
    ZkDbObject* obj = nullptr;
    if (zkdbOpenObject(obj, id, ZkDb::kForRead) != Zkad::eOk) return false;
    // isKindOf also accepts objects of classes derived from the one named.
    const bool kind = obj->isKindOf(cls);
    obj->close();
    return kind;
}

bool opensAsFittingDef(const ZkDbObjectId& id) {
    return opensAsClassNamed(id, "TevbDbFittingDef");
}

// Opening into a TevbDbProfileDef pointer is the whole test here; unlike the fitting definition,
// the class is known at compile time and needs no lookup by name.
bool opensAsProfileDef(const ZkDbObjectId& id) {
    if (id.isNull()) return false;
    TevbDbProfileDef* def = nullptr;
    if (zkdbOpenObject(def, id, ZkDb::kForRead) != Zkad::eOk) return false;
    def->close();
    return true;
}

// The other bits keep their values: 0x0c with bit 0x08 turned off gives 0x04.
uint32_t withBit(uint32_t word, uint32_t bit, bool on) {
    return on ? (word | bit) : (word & ~bit);
}

ZkGePoint3d scaledAboutOrigin(const ZkGePoint3d& p, double factor) {
    return {p.x * factor, p.y * factor, p.z * factor};
}

// Each axis takes its own factor: (1, 2, 3) scaled by (2, 2, 1) gives (2, 4, 3).
ZkGePoint3d scaledBy(const ZkGePoint3d& p, const ZkGeScale3d& s) {
    return {p.x * s.sx, p.y * s.sy, p.z * s.sz};
}

// Reports a block reference that is not a block of the record's drawing and, when fixing,
// nulls it; a record outside a drawing is not checked.
void auditBlock(TevImpObj& record, ZkDbObjectId& blockId, TevAuditInfo* info) {
    if (!info || !record.ownerObject()) return;
    // isBlockOf answers false for a null id, so a record without a block is reported too. The
    // connector's audit differs in this and leaves null ids alone.
    if (isBlockOf(blockId, record.database())) return;
    tevbAuditClearedId(record, *info, blockId, ZkDbBlockTableRecord::desc()->name(),
                       Zkad::eReferenceInvalid, record.isA()->name(), false);
}

Zkad::ErrorStatus validateBlock(const TevImpObj& record, const ZkDbObjectId& blockId, bool deep) {
    // The shallow check looks at the id alone and opens nothing, which lets the part definition
    // run it in the middle of reading a drawing. A non-null id that names no block passes here and
    // fails the deep check.
    if (!deep) return blockId.isNull() ? Zkad::eReferenceInvalid : Zkad::eOk;
    if (!record.ownerObject() || !isBlockOf(blockId, record.database()))
        return Zkad::eReferenceInvalid;
    return Zkad::eOk;
}

} // namespace

// What the two records that hold a block (blockId_) share: the block's setter (a non-null id
// must open as a block, its failure answered, that is not of an external reference or overlay,
// 35; a change marks the graphics modified), the block's audit and validation after the base's,
// and the block as the record's one reference.
#define TEVB_BLOCK_RECORD(CLASS)                                                                   \
    Zkad::ErrorStatus CLASS::setBlockId(const ZkDbObjectId& id) {                                  \
        if (id == blockId_) return Zkad::eOk;                                                      \
        if (!id.isNull()) {                                                                        \
            Zkad::ErrorStatus es = checkBlock(id);                                                 \
            if (es != Zkad::eOk) return es;                                                        \
        }                                                                                          \
        Zkad::ErrorStatus es = setField(blockId_, id);                                             \
        if (es == Zkad::eOk) recordGraphicsModified();                                             \
        return es;                                                                                 \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::audit(TevAuditInfo* info) {                                           \
        Zkad::ErrorStatus es = TevImpObj::audit(info);                                             \
        if (es != Zkad::eOk) return es;                                                            \
        auditBlock(*this, blockId_, info);                                                         \
        return Zkad::eOk;                                                                          \
    }                                                                                              \
    void CLASS::collectReferences(TevReferenceCollector& ids) const {                              \
        TevImpObj::collectReferences(ids);                                                         \
        ids.push_back(blockId_);                                                                   \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::validate(bool deep) const {                                           \
        Zkad::ErrorStatus es = TevImpObj::validate(deep);                                          \
        if (es != Zkad::eOk) return es;                                                            \
        return validateBlock(*this, blockId_, deep);                                               \
    }
// Setting the id already held succeeds at once without opening the block, and a null id skips the
// block test, so a reference can be cleared after its block has gone. An edit to the macro changes
// both classes.
TEVB_BLOCK_RECORD(TevbMvPartViewDef)
TEVB_BLOCK_RECORD(TevbMvPartAnnotationBlock)
#undef TEVB_BLOCK_RECORD

// ---------------------------------------------------------------------------------------------
// TevbMvPartViewDef

TevbMvPartViewDef::~TevbMvPartViewDef() = default;

// An index outside 0 to 6 is answered false, which also keeps the array access in range.
bool TevbMvPartViewDef::hasViewDirection(int32_t viewIndex) const {
    if (viewIndex < 0 || viewIndex > 6) return false;
    return (mask_ & kViewDirectionBits[viewIndex]) != 0;
}

Zkad::ErrorStatus TevbMvPartViewDef::setViewDirection(int32_t viewIndex, bool on) {
    if (viewIndex < 0 || viewIndex > 6) return Zkad::eInvalidInput;
    const uint32_t bit = kViewDirectionBits[viewIndex];
    // Turning on a direction that is already on needs no write access. Turning one off goes on to
    // the write test even when it is off already.
    if (on && (mask_ & bit)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    mask_ = withBit(mask_, bit, on);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbMvPartViewDef::setAllViewDirections(bool on) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The value replaces the whole mask, so a bit outside 0x7f that came in from a file is dropped
    // as well.
    mask_ = on ? kAllViewDirections : 0u;
    return Zkad::eOk;
}

// A null id and a block that does not open both give eInvalidInput, whatever the open's own status
// was, and out is then left untouched.
Zkad::ErrorStatus TevbMvPartViewDef::getBlockOrigin(ZkGePoint3d& out) const {
    if (blockId_.isNull()) return Zkad::eInvalidInput;
    ZkDbBlockTableRecord* block = nullptr;
    if (zkdbOpenObject(block, blockId_, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
    out = block->origin();
    block->close();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbMvPartViewDef::setBlockOrigin(const ZkGePoint3d& origin) {
    if (blockId_.isNull()) return Zkad::eInvalidInput;
    ZkDbBlockTableRecord* block = nullptr;
    // The origin belongs to the block and not to this record, hence the open for write; whatever
    // else uses the same block sees the new origin too.
    if (zkdbOpenObject(block, blockId_, ZkDb::kForWrite) != Zkad::eOk) return Zkad::eInvalidInput;
    const Zkad::ErrorStatus es = block->setOrigin(origin);
    block->close();
    return es;
}

// The record's own name wins, and the block's name stands in while it is empty: with the block
// "Valve" the answer is "Valve" until setName gives another. On failure out keeps the caller's
// text.
Zkad::ErrorStatus TevbMvPartViewDef::getName(std::string& out) const {
    if (!name_.empty()) {
        out = name_;
        return Zkad::eOk;
    }
    if (blockId_.isNull()) return Zkad::eInvalidInput;
    ZkDbBlockTableRecord* block = nullptr;
    if (zkdbOpenObject(block, blockId_, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
    out = block->getName();
    block->close();
    return Zkad::eOk;
}

// The texts tell the owner too, since a change of name shows in listings and labels.
Zkad::ErrorStatus TevbMvPartViewDef::setName(const std::string& name) {
    // An equal text returns early, so setting the same value again does not mark the graphics
    // modified. The two text setters that follow do likewise.
    if (name == name_) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(name_, name);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevbMvPartViewDef::setDisplayRepName(const std::string& name) {
    if (name == repName_) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(repName_, name);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevbMvPartViewDef::setDescription(const std::string& text) {
    if (text == description_) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(description_, text);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevbMvPartViewDef::setScale(const ZkGeScale3d& scale) {
    return setField(scale_, scale);
}

Zkad::ErrorStatus TevbMvPartViewDef::setReferenceScale(double scale) {
    return setField(referenceScale_, scale);
}

Zkad::ErrorStatus TevbMvPartViewDef::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    // Only the reference scale is a length here: a value of 2 with a length factor of 25.4 becomes
    // 50.8. When data carries no scale, the base's status is returned and the field stays; scale_
    // is not touched in either case.
    if (es != Zkad::eOk || !data.hasScale) return es;
    return setReferenceScale(referenceScale_ * data.lengthFactor());
}

// Only the value 1 turns the bit on; 0 and any other number turn it off.
Zkad::ErrorStatus TevbMvPartViewDef::setFlag(uint32_t bit, int32_t on) {
    return setField(flags_, withBit(flags_, bit, on == 1));
}

// The first bit in table order decides when several are set: flags of 0x140 hold 0x40 and 0x100,
// and the answer is shape 0.
int32_t TevbMvPartViewDef::getKind() const {
    for (int i = 0; i < 4; ++i)
        if (flags_ & kShapeBits[i]) return kShapes[i];
    return kNoShape;
}

// Tests the shape's own bit, so with flags of 0x140 isKind(2) is true although getKind answers 0.
// The no-shape value -3 is not in the table and gives false even for a record without a shape.
bool TevbMvPartViewDef::isKind(int32_t shape) const {
    for (int i = 0; i < 4; ++i)
        if (kShapes[i] == shape) return (flags_ & kShapeBits[i]) != 0;
    return false;
}

Zkad::ErrorStatus TevbMvPartViewDef::setKind(int32_t shape) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Clearing the whole group first leaves at most one shape bit set. Flags of 0x441 with shape 1
    // become 0x401 and then 0x481. A shape that is not in the table, -3 for one, simply removes
    // the shape.
    flags_ &= ~kAllShapeBits;
    for (int i = 0; i < 4; ++i)
        if (kShapes[i] == shape) flags_ |= kShapeBits[i];
    return Zkad::eOk;
}

// out is written only when a kind bit is set; eNotApplicable means that the record has none, which
// is a normal state after clearViewKind.
Zkad::ErrorStatus TevbMvPartViewDef::getViewKind(int32_t& out) const {
    for (int32_t kind = 0; kind < 3; ++kind)
        if (flags_ & kViewKindBits[kind]) {
            out = kind;
            return Zkad::eOk;
        }
    return Zkad::eNotApplicable;
}

bool TevbMvPartViewDef::hasViewKind() const {
    return (flags_ & kAllViewKindBits) != 0;
}

Zkad::ErrorStatus TevbMvPartViewDef::setViewKind(int32_t kind) {
    if (kind < 0 || kind > 2) return Zkad::eInvalidInput;
    if (flags_ & kViewKindBits[kind]) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The old kind is cleared and the new one set in one assignment, and the other flags stay:
    // 0x440 with kind 2 becomes 0x1040.
    flags_ = (flags_ & ~kAllViewKindBits) | kViewKindBits[kind];
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbMvPartViewDef::clearViewKind() {
    // With no kind to clear there is nothing to write, so this succeeds on a record open for read.
    if (!hasViewKind()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    flags_ &= ~kAllViewKindBits;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbMvPartViewDef::copyFrom(const ZkRxObject* other) {
    const TevbMvPartViewDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (src == this) return Zkad::eOk;
    // The block goes through its setter, which can refuse it, before any other field of this class
    // is assigned. A refusal thus leaves the mask, names, flags and scales as they were.
    es = setBlockId(src->blockId_);
    if (es != Zkad::eOk) return es;
    mask_ = src->mask_;
    name_ = src->name_;
    repName_ = src->repName_;
    flags_ = src->flags_;
    scale_ = src->scale_;
    description_ = src->description_;
    referenceScale_ = src->referenceScale_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbMvPartViewDef::walkDwg(Self& self, Io& io) {
    // The same walk reads and writes, so the order of these calls is the stored layout. A new
    // field belongs after the last one behind its own version test; placed earlier, it would make
    // older data read out of step.
    io.hardPointer(self.blockId_);
    io.uint32(self.mask_);
    io.text(self.name_);
    io.text(self.repName_);
    io.uint32(self.flags_);
    io.scale3d(self.scale_);
    // Data from before version 31 has no description, before 32 no reference scale: the
    // fields keep their defaults.
    if (io.above(30)) io.text(self.description_);
    if (io.above(31)) io.real(self.referenceScale_);
    return io.status();
}

TEVB_DEFINE_FILED_LEVEL(TevbMvPartViewDef, TevImpObj)

Zkad::ErrorStatus TevbMvPartViewDef::dxfOutGroups(ZkDbDxfFiler* filer) const {
    // dxfInGroup picks the field by its code, so for this record the order of the groups does not
    // matter, but each code must agree with the case that reads it.
    filer->writeObjectId(341, blockId_);
    filer->writeUInt32(90, mask_);
    filer->writeString(2, name_);
    filer->writeString(3, repName_);
    filer->writeUInt32(91, flags_);
    filer->writeScale3d(15, scale_);
    filer->writeString(4, description_);
    filer->writeDouble(40, referenceScale_);
    return filer->filerStatus();
}

// Groups go through the setters, whose refusals are ignored; the mask and the flags are stored
// as read.
Zkad::ErrorStatus TevbMvPartViewDef::dxfInGroup(const ZkDbDxfItem& item) {
    switch (item.groupCode) {
    case 341:
        setBlockId(item.id);
        return Zkad::eOk;
    case 90:
        mask_ = static_cast<uint32_t>(item.integer);
        return Zkad::eOk;
    case 2:
        setName(item.text);
        return Zkad::eOk;
    case 3:
        setDisplayRepName(item.text);
        return Zkad::eOk;
    case 91:
        flags_ = static_cast<uint32_t>(item.integer);
        return Zkad::eOk;
    case 15:
        // The scale travels as a point whose x, y and z are the three factors.
        setScale(ZkGeScale3d(item.point.x, item.point.y, item.point.z));
        return Zkad::eOk;
    case 4:
        setDescription(item.text);
        return Zkad::eOk;
    case 40:
        setReferenceScale(item.real);
        return Zkad::eOk;
    default:
        return Zkad::eEndOfObject;
    }
}

void TevbMvPartViewDef::list(TevListWriter& out) const {
    TevImpObj::list(out);
    std::string name;
    // The status is not looked at: with neither a name of its own nor a block that opens, name
    // stays empty and both lines are written all the same.
    getName(name);
    out.item(tevbText(kLabelViewDefTitle), name);
    out.item(tevbText(kLabelViewDefName), name);
    if (blockId_.isNull()) return;
    std::string blockName;
    ZkDbBlockTableRecord* block = nullptr;
    // The block is opened only for its name. If it does not open, the block line still appears,
    // with an empty text.
    if (zkdbOpenObject(block, blockId_, ZkDb::kForRead) == Zkad::eOk) {
        blockName = block->getName();
        block->close();
    }
    out.item(tevbText(kLabelBlock), blockName);
    out.item(tevbText(kLabelScale), pointText(scale_.sx, scale_.sy, scale_.sz));
    if (usesAnnotationScale()) out.item(tevbText(kLabelAnnotationScaled), "true");
}

// ---------------------------------------------------------------------------------------------
// TevbMvPartConnector

TevbMvPartConnector::~TevbMvPartConnector() = default;

Zkad::ErrorStatus TevbMvPartConnector::setPosition(const ZkGePoint3d& point) {
    return setField(position_, point);
}

Zkad::ErrorStatus TevbMvPartConnector::setDirection(const ZkGeVector3d& direction) {
    return setField(direction_, direction);
}

// A zero vector means that no up vector was set, and findNearestConnector tests for it, so it is
// passed on unchanged. setDirection does not look at the up vector, so the two can become
// parallel; a perpendicular of the direction then stands in, and the stored vector is kept.
ZkGeVector3d TevbMvPartConnector::getUpVector() const {
    if (upVector_.isZeroLength()) return upVector_;
    if (upVector_.isParallelTo(direction_)) return direction_.perpVector();
    return upVector_;
}

namespace {
// Asks the fitting definition id names (through its class's member kind) and answers the
// query's status, or the open's.
template <class Ask> Zkad::ErrorStatus askFittingDefinition(const ZkDbObjectId& id, Ask ask) {
    if (id.isNull()) return Zkad::eNullObjectId;
    ZkDbObject* definition = nullptr;
    const Zkad::ErrorStatus es = zkdbOpenObject(definition, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    // The query runs while the definition is open, so ask has to put what it needs into the
    // caller's own variables before the close.
    const Zkad::ErrorStatus answer = ask(*definition, tevbMemberKindOf(*definition));
    definition->close();
    return answer;
}
} // namespace

ZkGePoint3d TevbMvPartConnector::getPosition() const {
    std::vector<ZkGePoint3d> points;
    const Zkad::ErrorStatus es =
        askFittingDefinition(fittingDefId_, [&](const ZkDbObject& def, const TevbMemberKind& kind) {
            return kind.definitionConnectionPoints(def, points);
        });
    // Only a definition that answers with exactly two points moves the connector. A null fitting
    // id, a failed open or query and any other number of points leave the stored position.
    if (es != Zkad::eOk || points.size() != 2) return position_;
    const double d = points[0].distanceTo(points[1]);
    // Points that coincide within the tolerance give no length to lay off.
    if (d <= ZkGeContext::gTol.equalPoint()) return position_;
    // The distance between the two points is laid off from the stored position along the
    // direction: points 5 apart, a position of (1, 0, 0) and a direction of (0, 0, 1) give (1, 0,
    // 5). The vector is used as stored, so the offset equals d when the direction has unit length.
    return position_ + direction_ * d;
}

ZkDbObjectId TevbMvPartConnector::getProfileId() const {
    // The position is worked out first because it is part of the question to the definition.
    // getPosition has closed the definition by the time the query below opens it, so the two opens
    // do not nest.
    const ZkGePoint3d at = getPosition();
    ZkDbObjectId refined;
    const Zkad::ErrorStatus es =
        askFittingDefinition(fittingDefId_, [&](const ZkDbObject& def, const TevbMemberKind& kind) {
            return kind.definitionConnectionProfileAt(def, at, refined);
        });
    // The definition's profile wins only when the query succeeds with a non-null id. A connector
    // without a fitting definition therefore gives its stored profile.
    return es == Zkad::eOk && !refined.isNull() ? refined : profileId_;
}

Zkad::ErrorStatus TevbMvPartConnector::setUpVector(const ZkGeVector3d& up) {
    if (up == upVector_) return Zkad::eOk;
    // The test is against the direction held at this moment, so a caller that changes both sets
    // the direction first. With a direction of (0, 0, 1), an up vector of (0, 0, 3) is refused.
    if (up.isParallelTo(direction_)) return Zkad::eInvalidInput;
    return setField(upVector_, up);
}

Zkad::ErrorStatus TevbMvPartConnector::setRotation(double rotation) {
    return setField(rotation_, rotation);
}

// No equal-id shortcut is taken, so setting the same id still needs write access. The class test
// that setFittingDefId makes is not made here; audit and deep validation apply it through
// opensAsProfileDef.
Zkad::ErrorStatus TevbMvPartConnector::setProfileId(const ZkDbObjectId& id) {
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    profileId_ = id;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbMvPartConnector::setFittingDefId(const ZkDbObjectId& id) {
    if (id == fittingDefId_) return Zkad::eOk;
    // A null id needs no class test, which is how audit clears a broken reference through this
    // setter. A change is announced as a graphics change, since the definition takes part in the
    // position and profile answered.
    if (!id.isNull() && !opensAsFittingDef(id)) return kOtherClass;
    Zkad::ErrorStatus es = setField(fittingDefId_, id);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevbMvPartConnector::setName(const std::string& name) {
    return setField(name_, name);
}

Zkad::ErrorStatus TevbMvPartConnector::setDomain(uint16_t domain) {
    return setField(domain_, domain);
}

Zkad::ErrorStatus TevbMvPartConnector::setSystemType(uint16_t type) {
    return setField(systemType_, type);
}

Zkad::ErrorStatus TevbMvPartConnector::copyFrom(const ZkRxObject* other) {
    const TevbMvPartConnector* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // The fields are assigned directly and not through the setters, so the ids are not opened or
    // checked and the up vector is not compared with the direction: the copy matches the source as
    // it stands.
    profileId_ = src->profileId_;
    rotation_ = src->rotation_;
    position_ = src->position_;
    direction_ = src->direction_;
    fittingDefId_ = src->fittingDefId_;
    name_ = src->name_;
    domain_ = src->domain_;
    upVector_ = src->upVector_;
    systemType_ = src->systemType_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbMvPartConnector::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.profileId_);
    io.real(self.rotation_);
    // The stored position is filed, here and in DXF, and not the answer of getPosition. That
    // answer includes the fitting definition's offset, which would be added once more each time
    // the drawing was written and read.
    io.point3d(self.position_);
    io.vector3d(self.direction_);
    io.hardPointer(self.fittingDefId_);
    io.text(self.name_);
    io.uint16(self.domain_);
    // Data from before version 33 has neither: the up vector stays unset, the type 0.
    if (io.above(32)) {
        io.vector3d(self.upVector_);
        io.uint16(self.systemType_);
    }
    return io.status();
}

TEVB_DEFINE_FILED_LEVEL(TevbMvPartConnector, TevImpObj)

Zkad::ErrorStatus TevbMvPartConnector::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writeObjectId(341, profileId_);
    filer->writeDouble(50, rotation_);
    filer->writePoint3d(10, position_);
    filer->writeVector3d(11, direction_);
    filer->writeObjectId(342, fittingDefId_);
    filer->writeString(3, name_);
    filer->writeUInt16(63, domain_);
    filer->writeVector3d(12, upVector_);
    filer->writeUInt16(64, systemType_);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbMvPartConnector::dxfInGroup(const ZkDbDxfItem& item) {
    const ZkGeVector3d vector = item.point.asVector();
    switch (item.groupCode) {
    case 341:
        // The setters' refusals are dropped in this switch: a refused value leaves its field as it
        // was and the reading goes on with the next group.
        setProfileId(item.id);
        return Zkad::eOk;
    case 50:
        setRotation(item.real);
        return Zkad::eOk;
    case 10:
        setPosition(item.point);
        return Zkad::eOk;
    case 11:
        setDirection(vector);
        return Zkad::eOk;
    case 342:
        setFittingDefId(item.id);
        return Zkad::eOk;
    case 3:
        setName(item.text);
        return Zkad::eOk;
    case 63:
        setDomain(static_cast<uint16_t>(item.integer));
        return Zkad::eOk;
    case 12:
        // setUpVector compares with the direction read so far. dxfOutGroups writes group 11 before
        // 12, so the comparison uses the direction from the same record; with the groups swapped
        // it would use the one held before.
        setUpVector(vector);
        return Zkad::eOk;
    case 64:
        setSystemType(static_cast<uint16_t>(item.integer));
        return Zkad::eOk;
    default:
        return Zkad::eEndOfObject;
    }
}

// A null profile or fitting id is not reported: a connector without a profile or a fitting
// definition is the common case, not a broken reference, and clearing it again would change
// nothing at every audit.
Zkad::ErrorStatus TevbMvPartConnector::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpObj::audit(info);
    if (es != Zkad::eOk) return es;
    if (!info) return Zkad::eOk;
    if (!profileId_.isNull() && !opensAsProfileDef(profileId_)) {
        tevbAuditClearedId(*this, *info, profileId_, tevbText(kTevbBadProfileDefMessage),
                           Zkad::eReferenceInvalid, desc()->name(), false);
    }
    if (!fittingDefId_.isNull() && !opensAsFittingDef(fittingDefId_)) {
        info->printError(ownerId(), tevbText(kTevbBadReferenceMessage), Zkad::eReferenceInvalid,
                         desc()->name());
        info->errorsFound(1);
        // The error counts as fixed only when the setter has really cleared the id, so the numbers
        // of errors found and fixed can differ.
        if (info->fixErrors() && setFittingDefId(ZkDbObjectId()) == Zkad::eOk) info->errorsFixed(1);
    }
    return Zkad::eOk;
}

void TevbMvPartConnector::collectReferences(TevReferenceCollector& ids) const {
    TevImpObj::collectReferences(ids);
    // The stored ids are handed over, null ones included, and not the profile that getProfileId
    // may take from the fitting definition.
    ids.push_back(profileId_);
    ids.push_back(fittingDefId_);
}

Zkad::ErrorStatus TevbMvPartConnector::validate(bool deep) const {
    Zkad::ErrorStatus es = TevImpObj::validate(deep);
    if (es != Zkad::eOk) return es;
    // Both ids are required here, although audit leaves null ones alone: a connector without a
    // fitting definition fails validation but is not reported by the audit.
    if (!deep)
        return profileId_.isNull() || fittingDefId_.isNull() ? Zkad::eReferenceInvalid : Zkad::eOk;
    // The deep check opens both definitions one after the other and also requires an owner object,
    // so a connector that has not been added to anything fails it.
    if (!ownerObject() || !opensAsProfileDef(profileId_) || !opensAsFittingDef(fittingDefId_))
        return Zkad::eReferenceInvalid;
    return Zkad::eOk;
}

void TevbMvPartConnector::list(TevListWriter& out) const {
    TevImpObj::list(out);
    out.item(tevbText(kLabelConnectorName), name_);
    // The listing shows the derived position, with the fitting definition's offset in it, which
    // can differ from the value stored and filed.
    const ZkGePoint3d p = getPosition();
    out.item(tevbText(kLabelConnectorPosition), pointText(p.x, p.y, p.z));
    // The size of the connector's profile, when its definition opens.
    tevbReadRecordById<TevbDbProfileDef>(&profileId_, [&](TevbDbProfileDef& def) {
        tevbAddShapeSizeLines(out, def.getProfile());
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbMvPartConnector::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // The stored position is scaled, not the answer of getPosition; writing that back would put
    // the fitting definition's offset into position_, and the next reading would add it a second
    // time.
    return setPosition(scaledBy(position_, data.scale));
}

// ---------------------------------------------------------------------------------------------
// TevbMvPartAnnotationBlock

TevbMvPartAnnotationBlock::~TevbMvPartAnnotationBlock() = default;

namespace {
// The annotation scale the record's own drawing has; for a record in none, that of the drawing
// it is made for when one is given, else the current drawing's.
double ownAnnotationScale(const TevImpObj& record, const ZkDbDatabase* madeFor = nullptr) {
    const ZkDbDatabase* db = record.database();
    if (!db) db = madeFor;
    return tevbAnnotationScaleOf(db ? db : tevbCurrentDrawing());
}
} // namespace

// The position is scaled by the annotation scale of the drawing the record lies in, the one
// setPosition takes it back with: the services' current drawing is null between commands and may
// be another drawing, and a tag read there would be placed, drawn and stretched at a scale its
// own drawing does not have.
ZkGePoint3d TevbMvPartAnnotationBlock::getPosition() const {
    if (!followsAnnotationScale()) return position_;
    const double current = ownAnnotationScale(*this);
    double factor = 1.0;
    // With a stored position of (1, 2, 0), a stored scale of 50 and a drawing scale of 100, the
    // factor is 2 and the answer is (2, 4, 0). If either scale is zero the factor stays 1, which
    // also avoids the division by zero.
    if (!tevbIsZero(current) && !tevbIsZero(annotationScale_)) factor = current / annotationScale_;
    // The ratio of two usable scales can itself lie within the tolerance of zero. Applying it
    // would draw the position onto the origin, so the stored one is answered.
    if (tevbIsZero(factor)) return position_;
    return scaledAboutOrigin(position_, factor);
}

// The point is compared with the stored position once it is scaled as it would be stored: a
// point that only equals the unscaled stored position (a tag shown at twice its stored place,
// set back onto that place) is a move all the same.
Zkad::ErrorStatus TevbMvPartAnnotationBlock::setPosition(const ZkGePoint3d& point) {
    ZkGePoint3d stored = point;
    if (followsAnnotationScale()) {
        const double scale = ownAnnotationScale(*this);
        // The inverse of the factor in getPosition: with a stored scale of 50 and a drawing scale
        // of 100, the point (2, 4, 0) is stored as (1, 2, 0) and reads back as (2, 4, 0).
        if (!tevbIsZero(scale) && !tevbIsZero(annotationScale_))
            stored = scaledAboutOrigin(point, annotationScale_ / scale);
    }
    if (stored == position_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    position_ = stored;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbMvPartAnnotationBlock::setNormal(const ZkGeVector3d& normal) {
    if (normal == normal_) return Zkad::eOk;
    ZkGeVector3d unit;
    // The unit vector is what gets stored, so (0, 0, 2) becomes (0, 0, 1). A vector that yields no
    // direction is refused and the old normal stays.
    if (!zkgeUnitDirectionOrNone(normal, unit)) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    normal_ = unit;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbMvPartAnnotationBlock::setRotation(double rotation) {
    return setField(rotation_, rotation);
}

Zkad::ErrorStatus TevbMvPartAnnotationBlock::setReferenceScale(double scale) {
    return setField(referenceScale_, scale);
}

Zkad::ErrorStatus TevbMvPartAnnotationBlock::setFlag(uint32_t bit, int32_t on) {
    // As for the view definition, only the value 1 sets the bit.
    return setField(flags_, withBit(flags_, bit, on == 1));
}

Zkad::ErrorStatus
TevbMvPartAnnotationBlock::setFollowsAnnotationScale(int32_t on, const ZkDbDatabase* drawing) {
    // The scale is recorded before the flag changes. For a record lying in a drawing, the factor
    // in getPosition is then 1 at first, so switching the flag on does not move a position that
    // was shown unscaled. If the scale cannot be stored, the flag is left alone.
    Zkad::ErrorStatus es = setField(annotationScale_, ownAnnotationScale(*this, drawing));
    if (es != Zkad::eOk) return es;
    return setFlag(0x20u, on);
}

Zkad::ErrorStatus TevbMvPartAnnotationBlock::clearFlags() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Drops all flags at once, 0x20 included; annotationScale_ keeps its value.
    flags_ = 0;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbMvPartAnnotationBlock::copyFrom(const ZkRxObject* other) {
    const TevbMvPartAnnotationBlock* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (src == this) return Zkad::eOk;
    // The block comes first because its setter can refuse; the placement and scales are then still
    // those of this record.
    es = setBlockId(src->blockId_);
    if (es != Zkad::eOk) return es;
    // The position is copied as stored, together with annotationScale_ further down. The two
    // belong together: going through setPosition would convert the point with this record's old
    // scale and flags.
    position_ = src->position_;
    normal_ = src->normal_;
    rotation_ = src->rotation_;
    flags_ = src->flags_;
    referenceScale_ = src->referenceScale_;
    annotationScale_ = src->annotationScale_;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbMvPartAnnotationBlock::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.blockId_);
    // The stored position is filed without the annotation factor. The scale it belongs to is filed
    // as the last field, so the pair can be put together again on reading.
    io.point3d(self.position_);
    io.vector3d(self.normal_);
    io.real(self.rotation_);
    io.uint32(self.flags_);
    // Data from before version 31 has neither scale: both keep their defaults.
    if (io.above(30)) {
        io.real(self.referenceScale_);
        io.real(self.annotationScale_);
    }
    return io.status();
}

TEVB_DEFINE_FILED_LEVEL(TevbMvPartAnnotationBlock, TevImpObj)

Zkad::ErrorStatus TevbMvPartAnnotationBlock::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writeObjectId(341, blockId_);
    filer->writePoint3d(10, position_);
    filer->writeVector3d(11, normal_);
    filer->writeDouble(50, rotation_);
    filer->writeUInt32(90, flags_);
    filer->writeDouble(40, referenceScale_);
    filer->writeDouble(41, annotationScale_);
    return filer->filerStatus();
}

// The flags and the stored annotation scale are stored as read, so the position (group 10,
// through setPosition) is scaled by whatever of them came before it; the groups are written in
// an order that puts the position before both.
Zkad::ErrorStatus TevbMvPartAnnotationBlock::dxfInGroup(const ZkDbDxfItem& item) {
    switch (item.groupCode) {
    case 341:
        setBlockId(item.id);
        return Zkad::eOk;
    case 10:
        setPosition(item.point);
        return Zkad::eOk;
    case 11:
        setNormal(item.point.asVector());
        return Zkad::eOk;
    case 50:
        setRotation(item.real);
        return Zkad::eOk;
    case 90:
        flags_ = static_cast<uint32_t>(item.integer);
        return Zkad::eOk;
    case 40:
        setReferenceScale(item.real);
        return Zkad::eOk;
    case 41:
        // Assigned directly because setFollowsAnnotationScale would record the drawing's present
        // scale in place of the one the file gives for this position.
        annotationScale_ = item.real;
        return Zkad::eOk;
    default:
        return Zkad::eEndOfObject;
    }
}

Zkad::ErrorStatus TevbMvPartAnnotationBlock::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    if (es != Zkad::eOk) return es;
    const ZkGePoint3d scaled = scaledBy(position_, data.scale);
    // setField is used and not setPosition, which would take the point for a shown position and
    // divide the annotation factor out of it. This step runs even when data reports no scale; the
    // two scales below are left alone then.
    es = setField(position_, scaled);
    if (es != Zkad::eOk || !data.hasScale) return es;
    // Taking the drawing's scale anew brings the factor in getPosition back to 1, so the converted
    // position is shown as stored until the drawing's annotation scale changes again.
    es = setField(annotationScale_, ownAnnotationScale(*this));
    if (es != Zkad::eOk) return es;
    // The reference scale follows the unit of length as in the view definition: 2 with a length
    // factor of 25.4 becomes 50.8.
    return setReferenceScale(referenceScale_ * data.lengthFactor());
}
