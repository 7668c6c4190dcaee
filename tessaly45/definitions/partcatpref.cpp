/*
 * Keeps part-catalog preferences in a definition object, finds them by key, by key and text or by
 * name, and carries them through copies, DWG and DXF. Edits go through setters that end in
 * setField, and most text and flag setters then record a graphics change. Searches walk the record
 * collection from the front and hand back a position. For each class one walkDwg fixes the DWG
 * layout, while DXF has a separate writer and reader that must agree on group codes. The domain
 * styles at the end add no fields; they differ in the dictionary they live in and in the defaults
 * they apply after the definition's own.
 */
#include "tessaly45/definitions/partcatpref.h"
#include "tessaly45/base/filedcode.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/recordlist.h"

#include "tevbase/asciitext.h"
#include "tevbase/connectioncomponent.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

// The second argument has to agree with the C++ base class in the header, because the copy and
// filing code below names the same base level again.
TEV_RX_DEFINE_FILED(TevbPartCatPref, TevImpObj, &zkrxCreate<TevbPartCatPref>)
TEV_RX_DEFINE_FILED(TevbImpPartCatPrefDef, TevbImpDictRecord, &zkrxCreate<TevbImpPartCatPrefDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbPartCatPrefDef, TevbDbDictRecord, &TevbDbPartCatPrefDef::create)

namespace {

const char kRecordsName[] = "TEVB_PARTCATPREF_DEFS";

// A code filed as a 16-bit pattern is read back signed, so that -3 stays -3.
int32_t signed16(int64_t filed) {
    // The first cast keeps the low 16 bits, the second reads bit 15 as the sign: 65533 becomes -3
    // and 40000 becomes -25536. Only codes from -32768 to 32767 come back as they were filed.
    return static_cast<int16_t>(static_cast<uint16_t>(filed));
}

} // namespace

// --- The preference record ----------------------------------------------------------------------

int32_t TevbPartCatPref::getCriterion(int k) const {
    // Callers count criteria from 1, the array from 0, so k = 9 reads criteria_[8]. A stored
    // criterion can be 0 too, so a result of 0 does not tell the caller that k was out of range.
    return k >= 1 && k <= 9 ? criteria_[k - 1] : 0;
}

Zkad::ErrorStatus TevbPartCatPref::setCriterion(int k, int32_t value) {
    // The range has to be checked before the array is indexed: k = 0 would reach criteria_[-1].
    if (k < 1 || k > 9) return Zkad::eInvalidInput;
    return setField(criteria_[k - 1], value);
}

Zkad::ErrorStatus TevbPartCatPref::setName(const std::string& name) {
    // Equality is tested here because an eOk from setField does not show whether anything changed,
    // and an unchanged name must not record a graphics change.
    if (name == name_) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(name_, name);
    // Recorded only after the field was really stored, so a refused write leaves the graphics
    // state alone. setText and setFlag keep the same order.
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevbPartCatPref::setText(const std::string& text) {
    if (text == text_) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(text_, text);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevbPartCatPref::setFlag(bool on) {
    if (on == flag_) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(flag_, on);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

// All nine criteria and the flag must be equal; name and text play no part. The default -3 is
// compared like any other number and is no wildcard: a key with -3 as its first criterion does not
// match a record that holds 2 there.
bool TevbPartCatPref::matches(const TevbPartCatPrefKey& key) const {
    for (int i = 0; i < 9; ++i)
        if (criteria_[i] != key.criteria[i]) return false;
    return flag_ == key.flag;
}

Zkad::ErrorStatus TevbPartCatPref::copyFrom(const ZkRxObject* other) {
    const TevbPartCatPref* src = nullptr;
    // The helper copies the base level and sets src; after a failure src may still be null, so the
    // return below must come before its first use.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // The fields are assigned directly and not through the setters, so no graphics change is
    // recorded here. A field added to the class has to be added here as well as to walkDwg and
    // both DXF methods.
    for (int i = 0; i < 9; ++i)
        criteria_[i] = src->criteria_[i];
    name_ = src->name_;
    flag_ = src->flag_;
    text_ = src->text_;
    return Zkad::eOk;
}

// The order of the calls is the order of the values in the file. Moving one, or adding one without
// a version test, would make existing drawings read wrongly from that point on.
template <class Self, class Io> Zkad::ErrorStatus TevbPartCatPref::walkDwg(Self& self, Io& io) {
    for (auto& c : self.criteria_)
        io.int32(c);
    io.text(self.name_);
    io.flag(self.flag_);
    // Records from before version 31 carry no text: it stays empty.
    if (io.above(30)) io.text(self.text_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbPartCatPref, TevImpObj)

Zkad::ErrorStatus TevbPartCatPref::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevImpObj>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        // Criterion k goes out in group 89 + k: criterion 1 in 90, criterion 9 in 98. dxfInFields
        // undoes the same offset, so the two must change together.
        for (int i = 0; i < 9; ++i)
            filer->writeInt32(90 + i, criteria_[i]);
        filer->writeString(3, name_);
        filer->writeInt16(63, flag_ ? 1 : 0);
        filer->writeString(7, text_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbPartCatPref::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInGroupsUnlessFile<TevImpObj>(
        this, desc(), filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            // Group 93 gives 93 - 89 = 4 and sets criterion 4. Reading goes through the setters,
            // so a failed store is returned to the group reader, and a group that does not appear
            // leaves its field as it was.
            if (item.groupCode >= 90 && item.groupCode <= 98)
                return setCriterion(item.groupCode - 89, static_cast<int32_t>(item.integer));
            switch (item.groupCode) {
            case 3:
                return setName(item.text);
            case 7:
                return setText(item.text);
            case 63:
                // Any non-zero number sets the flag, though dxfOutFields writes only 0 or 1.
                return setFlag(item.integer != 0);
            default:
                return Zkad::eEndOfObject;
            }
        });
}

// The result of the base audit is not passed on; this level has no checks of its own.
Zkad::ErrorStatus TevbPartCatPref::audit(TevAuditInfo* info) {
    TevImpObj::audit(info);
    return Zkad::eOk;
}

// --- The definition -----------------------------------------------------------------------------

TevbImpPartCatPrefDef::TevbImpPartCatPrefDef() : records_(kRecordsName) {
    // The collection is a member, so the owner it is given here lives as long as the collection
    // itself does.
    records_.setOwner(this);
}

TevbImpPartCatPrefDef::~TevbImpPartCatPrefDef() = default;

std::string TevbImpPartCatPrefDef::getText1() const {
    return text1_;
}
std::string TevbImpPartCatPrefDef::getText2() const {
    return text2_;
}
std::string TevbImpPartCatPrefDef::getText3() const {
    return text3_;
}
std::string TevbImpPartCatPrefDef::getText4() const {
    return text4_;
}

// Shared by the four text setters. The field is passed by reference, and graphics says whether a
// change of that text also counts as a change of the drawing's graphics.
Zkad::ErrorStatus TevbImpPartCatPrefDef::setText(std::string& field, const std::string& text,
                                                 bool graphics) {
    if (field == text) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(field, text);
    if (es == Zkad::eOk && graphics) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevbImpPartCatPrefDef::setText1(const std::string& text) {
    // Text 1 is the one text whose change is stored without recording a graphics change.
    return setText(text1_, text, false);
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setText2(const std::string& text) {
    return setText(text2_, text, true);
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setText3(const std::string& text) {
    return setText(text3_, text, true);
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setText4(const std::string& text) {
    return setText(text4_, text, true);
}

int32_t TevbImpPartCatPrefDef::getDomain() const {
    return domain_;
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setDomain(int32_t code) {
    // The full 32-bit value is kept in memory and no range is checked, but filing keeps only the
    // low 16 bits: 70000 would come back as 4464. The same holds for the first and second code.
    return setField(domain_, code);
}
int32_t TevbImpPartCatPrefDef::getFirstCode() const {
    return firstCode_;
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setFirstCode(int32_t code) {
    return setField(firstCode_, code);
}
int32_t TevbImpPartCatPrefDef::getSecondCode() const {
    return secondCode_;
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setSecondCode(int32_t code) {
    return setField(secondCode_, code);
}

uint32_t TevbImpPartCatPrefDef::getFlags() const {
    return flags_;
}

Zkad::ErrorStatus TevbImpPartCatPrefDef::setBit(int b, bool on) {
    // b must be from 0 to 31 for the shift to be defined; the callers here pass 0 to 5. The other
    // bits keep their state: with flags 0x07, setting bit 4 gives 0x17 and clearing bit 0 gives
    // 0x06. The new word is stored as a whole through setField.
    const uint32_t mask = 1u << b;
    return setField(flags_, on ? (flags_ | mask) : (flags_ & ~mask));
}

bool TevbImpPartCatPrefDef::getFlag0() const {
    return bit(0);
}
bool TevbImpPartCatPrefDef::getFlag1() const {
    return bit(1);
}
bool TevbImpPartCatPrefDef::getFlag2() const {
    return bit(2);
}
bool TevbImpPartCatPrefDef::getFlag3() const {
    return bit(3);
}
bool TevbImpPartCatPrefDef::getFlag4() const {
    return bit(4);
}
bool TevbImpPartCatPrefDef::getFlag5() const {
    return bit(5);
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setFlag0(bool on) {
    return setBit(0, on);
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setFlag1(bool on) {
    return setBit(1, on);
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setFlag2(bool on) {
    return setBit(2, on);
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setFlag3(bool on) {
    return setBit(3, on);
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setFlag4(bool on) {
    return setBit(4, on);
}
Zkad::ErrorStatus TevbImpPartCatPrefDef::setFlag5(bool on) {
    return setBit(5, on);
}

Zkad::ErrorStatus TevbImpPartCatPrefDef::appendPartCatPref(TevbPartCatPref* record) {
    // The helpers for adding, inserting and removing take the definition as well as its
    // collection, so edits should come through these methods and not go to records_ directly.
    return tevbAddRecord(*this, records_, record);
}

Zkad::ErrorStatus TevbImpPartCatPrefDef::insertPartCatPref(int32_t index, TevbPartCatPref* record) {
    return tevbInsertRecord(*this, records_, index, record);
}

Zkad::ErrorStatus TevbImpPartCatPrefDef::removePartCatPref(int32_t index) {
    return tevbRemoveRecord(*this, records_, index);
}

Zkad::ErrorStatus TevbImpPartCatPrefDef::removeAllPartCatPrefs() {
    return tevbRemoveAllRecords(*this, records_);
}

TevbPartCatPref* TevbImpPartCatPrefDef::getPartCatPref(int32_t index) {
    // The cast can yield null, which is why the searches below test the pointer before they use
    // the record.
    return TevbPartCatPref::cast(records_.at(index));
}

const TevbPartCatPref* TevbImpPartCatPrefDef::getPartCatPref(int32_t index) const {
    return TevbPartCatPref::cast(records_.at(index));
}

int32_t TevbImpPartCatPrefDef::partCatPrefCount() const {
    return records_.count();
}

// Scans from the front and stops at the first match: if the records at 2 and 5 both have this key,
// index becomes 2. The index is a position, so it should not be kept across an insertion or
// removal.
bool TevbImpPartCatPrefDef::findPartCatPref(const TevbPartCatPrefKey& key, int32_t& index) const {
    for (int32_t i = 0; i < records_.count(); ++i) {
        const TevbPartCatPref* r = getPartCatPref(i);
        if (r && r->matches(key)) {
            index = i;
            return true;
        }
    }
    // The index is overwritten on failure too, so a caller that reuses its variable cannot mistake
    // an earlier hit for a new one. The other two searches do the same.
    index = -1;
    return false;
}

bool TevbImpPartCatPrefDef::findPartCatPrefWithText(const TevbPartCatPrefKey& key,
                                                    const std::string& text, int32_t& index) const {
    for (int32_t i = 0; i < records_.count(); ++i) {
        const TevbPartCatPref* r = getPartCatPref(i);
        // The text is compared without regard to case and must match in the same record as the
        // key. With two records of equal key, "A" at 2 and "B" at 5, a search for "b" passes over
        // 2 and gives 5.
        if (r && r->matches(key) && tevAsciiCompareNoCase(r->getText(), text) == 0) {
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}

bool TevbImpPartCatPrefDef::findPartCatPrefByName(const std::string& name, int32_t& index) const {
    for (int32_t i = 0; i < records_.count(); ++i) {
        const TevbPartCatPref* r = getPartCatPref(i);
        // Names are compared exactly, unlike the texts above: "pipe" does not find "Pipe".
        if (r && r->getName() == name) {
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}

// The setters' results are not looked at here, so the caller has to make sure of write access
// first, as setObjectDefaults in the domain styles does. Bits above 5 are left alone. From a flag
// word of 0 the result is 0x07, or 0x17 when flag4 is true.
void TevbImpPartCatPrefDef::applyDomainDefaults(bool keepFirst, int32_t firstCode, bool flag4) {
    // With keepFirst the firstCode argument is ignored; a newly built definition then still has
    // its initial -3 unless an earlier step changed it.
    if (!keepFirst) setFirstCode(firstCode);
    setFlag0(true);
    setFlag1(true);
    setFlag2(true);
    setFlag3(false);
    setFlag4(flag4);
    setFlag5(false);
}

Zkad::ErrorStatus TevbImpPartCatPrefDef::copyFrom(const ZkRxObject* other) {
    const TevbImpPartCatPrefDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // The assignments below bypass setField, so write access is checked once here, before the
    // records or any field of this level are touched.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The records come first because their copy can fail; the codes, texts and flags of this
    // definition then still hold their old values, although the base level has already been
    // copied.
    es = records_.copyFrom(src->records_);
    if (es != Zkad::eOk) return es;
    domain_ = src->domain_;
    firstCode_ = src->firstCode_;
    secondCode_ = src->secondCode_;
    text2_ = src->text2_;
    text3_ = src->text3_;
    text4_ = src->text4_;
    flags_ = src->flags_;
    text1_ = src->text1_;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpPartCatPrefDef::walkDwg(Self& self, Io& io) {
    // Definitions from before version 31 carry no first text: it stays empty.
    if (io.above(30)) io.text(self.text1_);
    // The collection sits between text 1 and the codes. If it fails, the position in the file can
    // no longer be relied on, so nothing after it is walked.
    Zkad::ErrorStatus es = io.fields(self.records_);
    if (es != Zkad::eOk) return es;
    // The three codes are filed as 16-bit patterns and all read back signed, so a negative
    // code survives a save and reopen.
    for (auto* code : {&self.domain_, &self.firstCode_, &self.secondCode_})
        tevbWalkFiledCode(io, *code, signed16);
    io.text(self.text2_);
    io.text(self.text3_);
    io.text(self.text4_);
    // The whole word is filed, so bits above the six named flags are kept as well.
    io.uint32(self.flags_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpPartCatPrefDef, TevbImpDictRecord)

Zkad::ErrorStatus TevbImpPartCatPrefDef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpDictRecord>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            // Text 1 has to go out before everything else of this level, because dxfInFields
            // fetches it at that fixed place before it starts its loop over the groups.
            Zkad::ErrorStatus es = tevDxfOutStringItem(filer, text1_);
            if (es != Zkad::eOk) return es;
            es = records_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            // The cast keeps the low 16 bits, so -3 is written as 65533 and signed16 turns it back
            // into -3 on reading.
            filer->writeUInt16(91, static_cast<uint16_t>(domain_));
            // Shares group 91 with the domain, so only the order tells the two apart; swapping
            // these lines would swap the codes on reading.
            filer->writeUInt16(91, static_cast<uint16_t>(firstCode_));
            filer->writeUInt16(92, static_cast<uint16_t>(secondCode_));
            filer->writeString(4, text2_);
            filer->writeString(7, text3_);
            filer->writeString(9, text4_);
            filer->writeUInt32(90, flags_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpPartCatPrefDef::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevbImpDictRecord>(
        this, desc(), filer, [&](int16_t version) -> Zkad::ErrorStatus {
            // Older data has no such item, and trying to read one would consume the first group
            // that belongs to the loop below. Text 1 then keeps the value it had.
            if (version > 30) {
                std::string text;
                Zkad::ErrorStatus es = tevDxfInStringItem(filer, text);
                if (es != Zkad::eOk) return es;
                setText1(text);
            }
            // Declared outside the lambda and captured by reference, so that the count lasts from
            // one group to the next; it starts again at 0 for every read.
            int codes91 = 0;
            Zkad::ErrorStatus es =
                zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                    switch (item.groupCode) {
                    case 4:
                        return setText2(item.text);
                    case 7:
                        return setText3(item.text);
                    case 9:
                        return setText4(item.text);
                    case 90:
                        // Replaces the whole flag word at once, whereas the single flag setters
                        // change one bit each.
                        return setField(flags_, static_cast<uint32_t>(item.integer));
                    case 91:
                        // The first 91 is the domain, the next the first code.
                        return codes91++ == 0 ? setDomain(signed16(item.integer))
                                              : setFirstCode(signed16(item.integer));
                    case 92:
                        return setSecondCode(signed16(item.integer));
                    default:
                        // An unknown group is not yet the end: it may open the record collection,
                        // which is tested after the switch.
                        break;
                    }
                    if (!records_.isStartItem(item)) return Zkad::eEndOfObject;
                    // The collection reads its own start item, but the loop has already taken that
                    // item from the filer, so it is put back first. Afterwards the loop goes on
                    // with the groups that follow the collection.
                    filer->pushBackItem();
                    return records_.dxfInFields(filer);
                });
            if (es != Zkad::eOk) return es;
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpPartCatPrefDef::audit(TevAuditInfo* info) {
    TevbImpDictRecord::audit(info);
    // Without an owner object the records are not audited and the answer is eOk. The base audit
    // has run by then, but its result is not used.
    if (!ownerObject()) return Zkad::eOk;
    return records_.audit(info);
}

// --- The four domain styles ---------------------------------------------------------------------

#define TEVB_PARTCATPREF_DOMAIN(D, DICTIONARY, KEEP_FIRST, FIRST, FLAG4)                           \
    TEV_RX_DEFINE_FILED(TevbImp##D##PartCatPrefStyle, TevbImpPartCatPrefDef,                       \
                        &TevbImp##D##PartCatPrefStyle::create)                                     \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##D##PartCatPrefStyle, TevbDbPartCatPrefDef,                    \
                             &TevbDb##D##PartCatPrefStyle::create)                                 \
    TEV_RX_DEFINE_TRANSIENT(TevbDict##D##PartCatPrefStyle, TevDict)                                \
    ZkRxObject* TevbImp##D##PartCatPrefStyle::create() {                                           \
        return new TevbImp##D##PartCatPrefStyle;                                                   \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##D##PartCatPrefStyle::copyFrom(const ZkRxObject* other) {            \
        const TevbImp##D##PartCatPrefStyle* src = nullptr;                                         \
        return tevbCopyBaseLevel<TevbImpPartCatPrefDef>(*this, other, src);                        \
    }                                                                                              \
    template <class Self, class Io>                                                                \
    Zkad::ErrorStatus TevbImp##D##PartCatPrefStyle::walkDwg(Self&, Io& io) {                       \
        return io.status();                                                                        \
    }                                                                                              \
    TEVB_DEFINE_DWG_LEVEL(TevbImp##D##PartCatPrefStyle, TevbImpPartCatPrefDef)                     \
    Zkad::ErrorStatus TevbImp##D##PartCatPrefStyle::dxfOutFields(ZkDbDxfFiler* filer) const {      \
        return tevbDxfOutLevelUnlessFile<TevbImpPartCatPrefDef>(                                   \
            this, desc(), filer, [&] { return filer->filerStatus(); });                            \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##D##PartCatPrefStyle::dxfInFields(ZkDbDxfFiler* filer) {             \
        return tevbDxfInLevelUnlessFile<TevbImpPartCatPrefDef>(                                    \
            this, desc(), filer, [&](int16_t) { return filer->filerStatus(); });                   \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##D##PartCatPrefStyle::audit(TevAuditInfo* info) {                    \
        TevbImpPartCatPrefDef::audit(info);                                                        \
        return Zkad::eOk;                                                                          \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##D##PartCatPrefStyle::setObjectDefaults(ZkDbObject* owner) {         \
        Zkad::ErrorStatus es = TevbImpPartCatPrefDef::setObjectDefaults(owner);                    \
        if (es != Zkad::eOk) return es;                                                            \
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;                                       \
        applyDomainDefaults(KEEP_FIRST, FIRST, FLAG4);                                             \
        return Zkad::eOk;                                                                          \
    }                                                                                              \
    TevbDict##D##PartCatPrefStyle::TevbDict##D##PartCatPrefStyle(ZkDbDatabase* db)                 \
        : TevDict(db, DICTIONARY, TevbDb##D##PartCatPrefStyle::desc(), true) {}                    \
    Zkad::ErrorStatus TevbDict##D##PartCatPrefStyle::getDefaultId(ZkDbObjectId& id,                \
                                                                  ZkDbDatabase* db) {              \
        TevbDict##D##PartCatPrefStyle dict(db);                                                    \
        id = dict.isUsable() ? dict.TevDict::getDefaultId() : ZkDbObjectId();                      \
        return dict.isUsable() ? Zkad::eOk : Zkad::eInvalidInput;                                  \
    }

// After the dictionary name come keepFirst, the first code and flag 4. Conduit sets its first code
// to 1; for Duct and Pipe the 0 has no effect because keepFirst is true. Each style's
// setObjectDefaults runs the definition's defaults first, then checks write access, then applies
// these values, so the domain's choices win. The domain code is not part of this step. A new
// domain needs a line here and one in the header's list.
TEVB_PARTCATPREF_DOMAIN(CableTray, "TEVB_CABLETRAY_PARTCATPREF_STYLES", false, 0, false)
TEVB_PARTCATPREF_DOMAIN(Conduit, "TEVB_CONDUIT_PARTCATPREF_STYLES", false, 1, false)
TEVB_PARTCATPREF_DOMAIN(Duct, "TEVB_DUCT_PARTCATPREF_STYLES", true, 0, false)
TEVB_PARTCATPREF_DOMAIN(Pipe, "TEVB_PIPE_PARTCATPREF_STYLES", true, 0, true)
#undef TEVB_PARTCATPREF_DOMAIN

// The forwarders of the definition's operation table.
#define TEV_OPS_FILE "tessaly45/definitions/partcatpref.ops"
#define TEV_OPS_DB TevbDbPartCatPrefDef
#define TEV_OPS_IMP TevbImpPartCatPrefDef
#include "tevbase/opsforward.inc"
