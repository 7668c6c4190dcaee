/*
 * Keeps the reference to a drawing block that is shown along a segment, with the flags, offset,
 * margins and spacing that place it, as one display component over TevDispCompEnt. Mirroring,
 * fitting, repetition and the three justifications share the 16-bit flags_, which the setters
 * change bit by bit or pair by pair. DWG and DXF filing, copying and drawData all carry the same
 * six fields, so a new field has to be added to each of them. Audit and validate check the block
 * reference, and the free functions at the end file, default and list a whole collection of such
 * blocks.
 */
#include "tessaly45/family/customblock.h"
#include "tessaly45/base/auditedid.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/family/customblockprops.h"
#include "tessaly45/family/drawnfield.h"

#include "tessaly45/base/strings.h"
#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevbase/filing.h"
#include "tevresmgr/strings.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbCustomSegmentBlock, TevDispCompEnt, &zkrxCreate<TevbCustomSegmentBlock>)

namespace {

using Data = TevbCustomSegmentBlockData;

// Whether id opens as a block table record of db.
// How id opens as a block table record of db: 0, the open's own status (16 for a null id, 46
// for an object that is no block, ...), or 35 for a block of another drawing.
Zkad::ErrorStatus openAsBlockOf(const ZkDbObjectId& id, const ZkDbDatabase* db) {
    // A null id skips this test so that it gets the open's own status instead of eWrongDatabase.
    // Without a db to compare with, the test is skipped too.
    if (!id.isNull() && db && id.database() != db) return Zkad::eWrongDatabase;
    ZkDbBlockTableRecord* block = nullptr;
    const Zkad::ErrorStatus es = zkdbOpenObject(block, id, ZkDb::kForRead);
    // The record is opened only to learn the status, so it is closed at once and does not stay
    // open for read.
    if (es == Zkad::eOk) block->close();
    return es;
}

bool isBlockOf(const ZkDbObjectId& id, const ZkDbDatabase* db) {
    return !id.isNull() && openAsBlockOf(id, db) == Zkad::eOk;
}

} // namespace

TevbCustomSegmentBlock::~TevbCustomSegmentBlock() = default;

Zkad::ErrorStatus TevbCustomSegmentBlock::setBlockId(const ZkDbObjectId& id) {
    return tevbSetDrawnReference(*this, blockId_, id);
}

Zkad::ErrorStatus TevbCustomSegmentBlock::setBit(uint16_t bit, bool on) {
    // Write access is asked for before flags_ is touched, even when the bit already has the wanted
    // value. With flags 6 and bit 2, on leaves 6 and off gives 4; the cast brings the result,
    // widened to int by the operators, back to 16 bits.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    flags_ = static_cast<uint16_t>(on ? (flags_ | bit) : (flags_ & ~bit));
    return Zkad::eOk;
}

// The value each bit of the pair stands for, and the value when neither is set.
struct TevbCustomSegmentBlock::ThreeWay {
    // Two bits hold three settings: one for each bit, and a third for both bits clear, so flags of
    // 0 mean the neither value.
    uint16_t firstBit;
    int first;
    uint16_t secondBit;
    int second;
    int neither;
};

const TevbCustomSegmentBlock::ThreeWay TevbCustomSegmentBlock::kAlongRun{
    Data::kAlongMiddle, kAtMiddle, Data::kAlongEnd, kAtEnd, kAtStart};
const TevbCustomSegmentBlock::ThreeWay TevbCustomSegmentBlock::kAcross{
    Data::kAcrossNegative, kLateralNegative, Data::kAcrossPositive, kLateralPositive,
    kLateralCentred};
// The order within a row matters when stored flags have both bits of a pair set, since the first
// one wins: such flags read as up here, but as the negative side in kAcross.
const TevbCustomSegmentBlock::ThreeWay TevbCustomSegmentBlock::kUp{
    Data::kUpPositive, kVerticalUp, Data::kUpNegative, kVerticalDown, kVerticalCentred};

int TevbCustomSegmentBlock::threeWay(const ThreeWay& setting) const {
    // The first bit is tested first and hides the second. Flags read from a file are not
    // normalised, so both may be set.
    if (has(setting.firstBit)) return setting.first;
    if (has(setting.secondBit)) return setting.second;
    return setting.neither;
}

Zkad::ErrorStatus TevbCustomSegmentBlock::setThreeWay(const ThreeWay& setting, int value) {
    // A value that is neither first nor second gives no bit, so an unknown number is not refused
    // but stored as the neither setting.
    const uint16_t bit = value == setting.first    ? setting.firstBit
                         : value == setting.second ? setting.secondBit
                                                   : 0;
    const uint16_t pair = setting.firstBit | setting.secondBit;
    // Both bits of the pair are cleared before the new one is set, so the setter never leaves the
    // two set together and the other flags stay as they were. For example, with pair bits 4 and 8
    // and flags 13, choosing the second gives 1 after clearing and then 9.
    return setField(flags_, static_cast<uint16_t>((flags_ & ~pair) | bit));
}

Zkad::ErrorStatus TevbCustomSegmentBlock::setFitToLength(bool on) {
    return setBit(Data::kFitToLength, on);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setFitToWidth(bool on) {
    return setBit(Data::kFitToWidth, on);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setFitToHeight(bool on) {
    return setBit(Data::kFitToHeight, on);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setMirroredX(bool on) {
    return setBit(Data::kMirrorX, on);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setMirroredY(bool on) {
    return setBit(Data::kMirrorY, on);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setMirroredZ(bool on) {
    return setBit(Data::kMirrorZ, on);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setProportional(bool on) {
    return setBit(Data::kProportional, on);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setRepeated(bool on) {
    return setBit(Data::kRepeat, on);
}

int TevbCustomSegmentBlock::getPositionAlongRun() const {
    return threeWay(kAlongRun);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setPositionAlongRun(int position) {
    return setThreeWay(kAlongRun, position);
}
int TevbCustomSegmentBlock::getLateralJustification() const {
    return threeWay(kAcross);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setLateralJustification(int justification) {
    return setThreeWay(kAcross, justification);
}
int TevbCustomSegmentBlock::getVerticalJustification() const {
    return threeWay(kUp);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setVerticalJustification(int justification) {
    return setThreeWay(kUp, justification);
}

Zkad::ErrorStatus TevbCustomSegmentBlock::setOffset(const ZkGeVector3d& offset) {
    return setField(offset_, offset);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setStartMargin(double margin) {
    return setField(startMargin_, margin);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setEndMargin(double margin) {
    return setField(endMargin_, margin);
}
Zkad::ErrorStatus TevbCustomSegmentBlock::setSpacing(double spacing) {
    return setField(spacing_, spacing);
}

TevbCustomSegmentBlockData TevbCustomSegmentBlock::drawData() const {
    // The drawing code gets a copy of the values, so later changes to this component do not reach
    // it. The margins go in as the insets, and the colour comes from the component's own color().
    TevbCustomSegmentBlockData data;
    data.blockId = blockId_;
    data.flags = flags_;
    data.offset = offset_;
    data.startInset = startMargin_;
    data.endInset = endMargin_;
    data.spacing = spacing_;
    data.colorIndex = color();
    return data;
}

Zkad::ErrorStatus TevbCustomSegmentBlock::copyFrom(const ZkRxObject* other) {
    const TevbCustomSegmentBlock* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevDispCompEnt>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // The braced list is evaluated in full before the loop starts, so all six fields are
    // attempted, and the first failure in list order is answered. The block id goes through
    // setField here, not through setBlockId.
    for (Zkad::ErrorStatus s :
         {setField(blockId_, src->blockId_), setField(flags_, src->flags_),
          setField(offset_, src->offset_), setField(startMargin_, src->startMargin_),
          setField(endMargin_, src->endMargin_), setField(spacing_, src->spacing_)})
        if (s != Zkad::eOk) return s;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

template <class Self, class Io>
Zkad::ErrorStatus TevbCustomSegmentBlock::walkDwg(Self& self, Io& io) {
    // One walk serves both directions: Self is const when writing, and io reads or writes
    // accordingly. The order and types of these items are the file layout, so moving or inserting
    // one would make existing drawings read wrongly.
    io.hardPointer(self.blockId_);
    io.uint16(self.flags_);
    io.vector3d(self.offset_);
    io.real(self.startMargin_);
    io.real(self.endMargin_);
    io.real(self.spacing_);
    return io.status();
}

Zkad::ErrorStatus TevbCustomSegmentBlock::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevDispCompEnt>(this, desc(), filer);
}

Zkad::ErrorStatus TevbCustomSegmentBlock::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDispCompEnt>(this, filer);
}

Zkad::ErrorStatus TevbCustomSegmentBlock::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevDispCompEnt>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        // These codes must stay matched with the cases in dxfInFields, which finds the values by
        // code and not by position.
        filer->writeUInt16(71, flags_);
        filer->writeObjectId(341, blockId_);
        filer->writeVector3d(15, offset_);
        filer->writeDouble(40, startMargin_);
        filer->writeDouble(41, endMargin_);
        filer->writeDouble(42, spacing_);
        return filer->filerStatus();
    });
}

// The groups come in any order until one of another record; the offset is stored at the end.
Zkad::ErrorStatus TevbCustomSegmentBlock::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevDispCompEnt>(this, desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
        // Starts from the present offset, so a record without group 15 keeps it.
        ZkGeVector3d offset = offset_;
        Zkad::ErrorStatus es =
            zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                switch (item.groupCode) {
                case 15:
                    offset = item.point.asVector();
                    return Zkad::eOk;
                case 40:
                    return setStartMargin(item.real);
                case 41:
                    return setEndMargin(item.real);
                case 42:
                    return setSpacing(item.real);
                case 71:
                    // The cast keeps the low 16 bits, so a group value that arrives as -1 becomes
                    // 65535, the same bits as an unsigned number.
                    return setField(flags_, static_cast<uint16_t>(item.integer));
                case 341:
                    // A null block is refused by the setter and leaves the record's as it was.
                    setBlockId(item.id);
                    return Zkad::eOk;
                default:
                    // A code not handled here belongs to another record, and this status ends the
                    // reading of the groups.
                    return Zkad::eEndOfObject;
                }
            });
        // The offset is stored even when reading the groups failed, but the read's status is
        // answered before the setter's.
        const Zkad::ErrorStatus set = setOffset(offset);
        if (es != Zkad::eOk) return es;
        return set != Zkad::eOk ? set : filer->filerStatus();
    });
}

// ---------------------------------------------------------------------------------------------
// Checks

Zkad::ErrorStatus TevbCustomSegmentBlock::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevDispCompEnt::audit(info);
    if (es != Zkad::eOk) return es;
    // Without an info to report to, or an owner, the block is not examined and the audit passes. A
    // deep validate, by contrast, fails a component that has no owner.
    if (!info || !ownerObject()) return Zkad::eOk;
    // The block is reported with why it does not open, and that is the answer.
    const Zkad::ErrorStatus check = openAsBlockOf(blockId_, database());
    if (check == Zkad::eOk) return Zkad::eOk;
    tevbAuditClearedId(*this, *info, blockId_, tevLoadString(tevbResourceModule(), 224), check,
                       isA()->name(), true);
    return check;
}

void TevbCustomSegmentBlock::collectReferences(TevReferenceCollector& ids) const {
    TevDispCompEnt::collectReferences(ids);
    // The id is added as it stands, null included.
    ids.push_back(blockId_);
}

Zkad::ErrorStatus TevbCustomSegmentBlock::validate(bool deep) const {
    Zkad::ErrorStatus es = TevDispCompEnt::validate(deep);
    if (es != Zkad::eOk) return es;
    // The shallow check asks only that a block is named. The deep one also needs an owner and a
    // block that opens in this component's own drawing; each of these failures gives the same
    // status, while audit answers with the particular reason.
    if (blockId_.isNull()) return Zkad::eReferenceInvalid;
    if (deep && (!ownerObject() || !isBlockOf(blockId_, database())))
        return Zkad::eReferenceInvalid;
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbDwgOutCustomBlocks(ZkDbDwgFiler* filer, const TevNamedCollection& blocks) {
    // The version goes before the collection, so a reader has to take them in the same order.
    Zkad::ErrorStatus es = tevDwgOutVersion(filer);
    if (es != Zkad::eOk) return es;
    es = blocks.dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    return filer->filerStatus();
}

Zkad::ErrorStatus tevbDxfOutCustomBlocks(ZkDbDxfFiler* filer, const ZkRxClass* cls,
                                         const TevNamedCollection& blocks) {
    // The start of the class's DXF level has to come before the collection's groups.
    Zkad::ErrorStatus es = tevDxfOutBegin(filer, cls);
    if (es != Zkad::eOk) return es;
    es = blocks.dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    return filer->filerStatus();
}

Zkad::ErrorStatus tevbCustomBlocksDefaults(TevNamedCollection& blocks, ZkDbDatabase* db) {
    for (int32_t i = 0; i < blocks.count(); ++i) {
        Zkad::ErrorStatus es = blocks.at(i)->setDatabaseDefaults(db);
        // Stops at the first failure; the blocks before it keep the defaults they were given.
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

void tevbListCustomBlockComponents(const TevDbDispProps& props, const int* nameIds, int count,
                                   const TevNamedCollection& blocks,
                                   std::vector<std::string>& names,
                                   std::vector<const TevDispComp*>& components) {
    // Without readable properties nothing is added, not even the custom blocks.
    if (!props.propsForRead()) return;
    for (int i = 0; i < count; ++i) {
        // Both vectors are appended to in step, so equal indices name the same component. nameIds
        // must hold at least count ids, in the order of the components of props.
        names.push_back(tevLoadString(tevbResourceModule(), nameIds[i]));
        components.push_back(props.component(i));
    }
    for (int32_t i = 0; i < blocks.count(); ++i) {
        const TevbCustomSegmentBlock* block = TevbCustomSegmentBlock::cast(blocks.at(i));
        // An entry of another class is left out of both lists, so positions may differ from those
        // in the collection. With count 3 and a second entry of another class, the first and third
        // blocks land at 3 and 4.
        if (!block) continue;
        // The component's own name is the fallback; the block table record's name replaces it when
        // the record opens for read.
        std::string name = block->name();
        if (!block->getBlockId().isNull())
            if (ZkDbObjectPointer<ZkDbBlockTableRecord> table(block->getBlockId(), ZkDb::kForRead);
                table)
                name = table->getName();
        names.push_back(name);
        // The list borrows this pointer, so it must not be used after the collection has let go of
        // the block.
        components.push_back(block);
    }
}
