/*
 * Holds the settings that decide how schematic lines look at their ends, junctions and crossings,
 * and files them. Blocks and plain values are edited through setBlock and setField, which answer
 * with a status, while copyFrom and the DWG walk write the fields directly. One template walks the
 * DWG data in both directions; DXF has a separate writer and reader, and the reader goes back
 * through the setters. audit, collectReferences and list handle the three block ids one by one, so
 * a further block field has to be added to each of them. A small reactor at the end gives new
 * connector styles their clean-up rules.
 */
#include "tessaly45/schematic/schematicstyle.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/samplechain.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/schematic/schematic.h"
#include "tevbase/asciitext.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "tevbase/units.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cstdio>

TEV_RX_DEFINE_FILED(TevbImpSchematicStyle, TevbImpDictRecord, &zkrxCreate<TevbImpSchematicStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicStyle, TevbDbDictRecord, &TevbDbSchematicStyle::create)
TEVB_DEFINE_DICT(TevbDictSchematicStyle, "TEVB_SCHEMATIC_STYLES", TevbDbSchematicStyle, true)

namespace {

// Rounds to two decimals for the listing, so (1, 0.5, 0.125) shows three short numbers and a
// factor of 0.004 shows as 0.00. snprintf cuts the text at the buffer's end instead of writing
// past it.
std::string fixed2(const ZkGeScale3d& s) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.2f, %.2f, %.2f", s.sx, s.sy, s.sz);
    return buffer;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Accessors

Zkad::ErrorStatus TevbImpSchematicStyle::setBlock(ZkDbObjectId& field, const ZkDbObjectId& id) {
    // The three block setters meet here with a reference to their own member, so one check serves
    // them all and a refusal comes back as the status.
    return tevbSetStyleBlock(*this, field, id);
}

ZkDbObjectId TevbImpSchematicStyle::getStartMarkerBlockId() const { return startBlock_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setStartMarkerBlockId(const ZkDbObjectId& id) {
    return setBlock(startBlock_, id);
}
ZkGeScale3d TevbImpSchematicStyle::getStartMarkerScale() const { return startScale_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setStartMarkerScale(const ZkGeScale3d& scale) {
    return setField(startScale_, scale);
}
ZkDbObjectId TevbImpSchematicStyle::getEndMarkerBlockId() const { return endBlock_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setEndMarkerBlockId(const ZkDbObjectId& id) {
    return setBlock(endBlock_, id);
}
ZkGeScale3d TevbImpSchematicStyle::getEndMarkerScale() const { return endScale_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setEndMarkerScale(const ZkGeScale3d& scale) {
    return setField(endScale_, scale);
}
ZkDbObjectId TevbImpSchematicStyle::getJunctionBlockId() const { return junctionBlock_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setJunctionBlockId(const ZkDbObjectId& id) {
    return setBlock(junctionBlock_, id);
}
ZkGeScale3d TevbImpSchematicStyle::getJunctionScale() const { return junctionScale_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setJunctionScale(const ZkGeScale3d& scale) {
    return setField(junctionScale_, scale);
}
int32_t TevbImpSchematicStyle::getCrossingMode() const { return crossingMode_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setCrossingMode(int32_t mode) {
    // The mode is taken without a range check. DXF output narrows it to 16 bits, so a value has to
    // lie in 0 to 65535 to come back unchanged.
    return setField(crossingMode_, mode);
}
double TevbImpSchematicStyle::getCrossingSize() const { return crossingSize_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setCrossingSize(double size) {
    return setField(crossingSize_, size);
}
uint16_t TevbImpSchematicStyle::getCrossingPriority() const { return crossingPriority_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setCrossingPriority(uint16_t priority) {
    return setField(crossingPriority_, priority);
}

// Linear search ignoring ASCII case. The result is a zero-based index, or -1 when nothing matches:
// with "Pipe" and "Duct" stored, "DUCT" gives 1.
int32_t TevbImpSchematicStyle::findName(const std::string& name) const {
    for (size_t k = 0; k < names_.size(); ++k)
        if (tevAsciiCompareNoCase(names_[k], name) == 0) return static_cast<int32_t>(k);
    return -1;
}

std::vector<std::string> TevbImpSchematicStyle::getNames() const { return names_; }
Zkad::ErrorStatus TevbImpSchematicStyle::setNames(const std::vector<std::string>& names) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    names_ = names;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpSchematicStyle::addName(const std::string& name) {
    // The duplicate test comes before the write check, so a known name is reported as a duplicate
    // even when the style is not open for writing.
    if (findName(name) >= 0) return Zkad::eDuplicateRecordName;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    names_.push_back(name);
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpSchematicStyle::removeName(const std::string& name) {
    const int32_t k = findName(name);
    if (k < 0) return Zkad::eKeyNotFound;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Names behind the erased one move down by one, so an index taken earlier from getNames no
    // longer fits.
    names_.erase(names_.begin() + k);
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpSchematicStyle::clearNames() {
    // Clearing an empty list changes nothing and therefore succeeds without write access.
    if (names_.empty()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    names_.clear();
    return Zkad::eOk;
}
int32_t TevbImpSchematicStyle::getNameCount() const {
    return static_cast<int32_t>(names_.size());
}

// ---------------------------------------------------------------------------------------------
// Standard operations

Zkad::ErrorStatus TevbImpSchematicStyle::copyFrom(const ZkRxObject* other) {
    const TevbImpSchematicStyle* src = nullptr;
    // src starts null and is filled by this call, so it may be used only after the status has been
    // checked.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Direct assignment skips the setters' checks; the single write check above covers the whole
    // block of fields. A new field must be added here too, or copies silently lose it.
    startBlock_ = src->startBlock_;
    startScale_ = src->startScale_;
    endBlock_ = src->endBlock_;
    endScale_ = src->endScale_;
    crossingMode_ = src->crossingMode_;
    crossingSize_ = src->crossingSize_;
    junctionBlock_ = src->junctionBlock_;
    junctionScale_ = src->junctionScale_;
    names_ = src->names_;
    crossingPriority_ = src->crossingPriority_;
    return Zkad::eOk;
}

// One body serves reading and writing, which keeps both directions in step. The order of the calls
// is the file format: a new field goes at the end behind a version test, as moving a line would
// make existing drawings unreadable.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpSchematicStyle::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.startBlock_);
    io.scale3d(self.startScale_);
    io.hardPointer(self.endBlock_);
    io.scale3d(self.endScale_);
    io.uint16As(self.crossingMode_);
    io.real(self.crossingSize_);
    io.hardPointer(self.junctionBlock_);
    io.scale3d(self.junctionScale_);
    // Stops before the versioned part, so that after a failed read no name count is taken from a
    // broken stream.
    if (!io.ok()) return io.status();
    if (io.above(32)) {
        // Decided at compile time: the branch not taken is dropped, so the code that changes
        // names_ does not have to compile for a const Self when writing.
        if constexpr (Io::isReading()) {
            // The count drives the loop: a negative count or a failed read ends the object with
            // the filer's error; the list holds only names really read.
            self.names_.clear();
            int32_t n = 0;
            if (io.count(n) != Zkad::eOk) return io.status();
            for (int32_t k = 0; k < n; ++k) {
                std::string name;
                if (io.text(name) != Zkad::eOk || !io.ok()) return io.status();
                self.names_.push_back(std::move(name));
            }
        } else {
            io.count(static_cast<int32_t>(self.names_.size()));
            for (const std::string& name : self.names_) io.text(name);
        }
    }
    // Version 33 has the names but no priority yet. Reading such an object leaves the priority at
    // its present value, which is 1 in a newly made style.
    if (io.above(33)) io.uint16(self.crossingPriority_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpSchematicStyle, TevbImpDictRecord)

Zkad::ErrorStatus TevbImpSchematicStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    // The lambda writes this class's own groups, while the helper is given the class descriptor
    // and the base level. The group codes must match the switch in dxfInFields.
    return tevbDxfOutLevelUnlessFile<TevbImpDictRecord>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            filer->writeObjectId(341, startBlock_);
            filer->writeScale3d(15, startScale_);
            filer->writeObjectId(342, endBlock_);
            filer->writeScale3d(16, endScale_);
            filer->writeUInt16(61, static_cast<uint16_t>(crossingMode_));
            filer->writeDouble(39, crossingSize_);
            filer->writeObjectId(343, junctionBlock_);
            filer->writeScale3d(17, junctionScale_);
            filer->writeInt32(90, static_cast<int32_t>(names_.size()));
            for (const std::string& name : names_)
                filer->writeString(9, name);
            filer->writeUInt16(70, crossingPriority_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpSchematicStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevbImpDictRecord>(this, desc(), filer, [&](int16_t) {
        // Group 9 adds to the list, so names held before the read would otherwise mix with those
        // read.
        names_.clear();
        // A scale is filed as a point group, its three factors standing in x, y and z.
        auto scale = [](const ZkDbDxfItem& g) {
            return ZkGeScale3d(g.point.x, g.point.y, g.point.z);
        };
        Zkad::ErrorStatus es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) {
            switch (g.groupCode) {
            case 9:
                addName(g.text); // a duplicate is let go
                return Zkad::eOk;
            // A failing scale, size, mode or priority setter hands its status to the group reader,
            // unlike the names and blocks, whose refusals are dropped so that the rest can still
            // be read.
            case 15: return setStartMarkerScale(scale(g));
            case 16: return setEndMarkerScale(scale(g));
            case 17: return setJunctionScale(scale(g));
            case 39: return setCrossingSize(g.real);
            case 61: return setCrossingMode(static_cast<int32_t>(g.integer));
            case 70: return setCrossingPriority(static_cast<uint16_t>(g.integer));
            // The count is accepted but not used: each group 9 brings one name by itself.
            case 90: return Zkad::eOk;
            // A refused block leaves the field as it was.
            case 341: setStartMarkerBlockId(g.id); return Zkad::eOk;
            case 342: setEndMarkerBlockId(g.id); return Zkad::eOk;
            case 343: setJunctionBlockId(g.id); return Zkad::eOk;
            // A code unknown to this class is the sign that its own groups are over.
            default: return Zkad::eEndOfObject;
            }
        });
        if (es != Zkad::eOk) return es;
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpSchematicStyle::audit(TevAuditInfo* info) {
    TevbImpDictRecord::audit(info);
    ZkDbObject* owner = ownerObject();
    // The base audit has already run at this point. Without an owner in a drawing there is nothing
    // to check the ids against. Findings travel through info, as the status is eOk on every path.
    if (!info || !owner || !owner->database()) return Zkad::eOk;
    // The repair is handed over as a callback and clears the field through the ordinary setter
    // with a null id, so it takes the same way as a user's edit.
    tevbAuditBlockReference(info, owner, startBlock_,
                            [&] { return setStartMarkerBlockId(ZkDbObjectId()); });
    tevbAuditBlockReference(info, owner, endBlock_,
                            [&] { return setEndMarkerBlockId(ZkDbObjectId()); });
    tevbAuditBlockReference(info, owner, junctionBlock_,
                            [&] { return setJunctionBlockId(ZkDbObjectId()); });
    return Zkad::eOk;
}

// Null ids are pushed as well, so the reader of the list has to expect them.
void TevbImpSchematicStyle::collectReferences(TevReferenceCollector& ids) const {
    TevbImpDictRecord::collectReferences(ids);
    ids.push_back(startBlock_);
    ids.push_back(endBlock_);
    ids.push_back(junctionBlock_);
}

void TevbImpSchematicStyle::list(TevListWriter& out) const {
    TevbImpDictRecord::list(out);
    // A scale has no meaning without its block, so the two are listed together or not at all.
    if (!startBlock_.isNull()) {
        out.item(tevbText(204), startBlock_.asString());
        out.item(tevbText(205), fixed2(startScale_));
    }
    if (!endBlock_.isNull()) {
        out.item(tevbText(202), endBlock_.asString());
        out.item(tevbText(203), fixed2(endScale_));
    }
    if (crossingMode_ != 0) {
        // Mode 1 takes string 198; every other mode but 0 takes 199.
        out.item(tevbText(201), tevbText(crossingMode_ == 1 ? 198 : 199));
        // std::to_string prints six decimals, so a size of 0.1 is listed as 0.100000, unlike the
        // scales with their two.
        out.item(tevbText(200), std::to_string(crossingSize_));
    }
    if (!junctionBlock_.isNull()) {
        out.item(tevbText(196), junctionBlock_.asString());
        out.item(tevbText(197), fixed2(junctionScale_));
    }
}

Zkad::ErrorStatus TevbImpSchematicStyle::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpDictRecord::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    int code = kTevUnitInches;
    // The code is set back to inches on failure, in case the call changed it before giving up.
    if (!db || !tevDrawingUnitCode(db, code)) code = kTevUnitInches;
    double v = 0.0;
    // Turns one tenth of an inch into drawing units: 0.1 in an inch drawing, 2.54 in a millimetre
    // drawing. When the conversion fails, the plain 0.1 is used.
    if (!tevConvertUnitValue(1.0, kTevUnitTenthInch, code, v)) v = 0.1;
    crossingSize_ = v;
    // The same factor goes to all three axes of all three scales, so the markers start out
    // undistorted and as large as the crossing size.
    startScale_ = endScale_ = junctionScale_ = ZkGeScale3d(v);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database class

TevbDbSchematic* TevbDbSchematicStyle::createSampleEntity() const {
    return tevbSampleChainMember<TevbDbSchematic>(
        *this,
        [](TevbDbSchematic& line, std::unique_ptr<ZkGeCurve3d>& path, const ZkGeVector3d& up) {
            TevbGeCurve piece;
            // The path is passed as the unique_ptr itself, not as a raw pointer, so that the piece
            // can take the curve over.
            piece.setPathFromCurve(path, up);
            line.appendPiece(piece);
        });
}

// ---------------------------------------------------------------------------------------------
// The connector-style reactor

TevbSchematicConnectorStyleReactor::~TevbSchematicConnectorStyleReactor() = default;

void TevbSchematicConnectorStyleReactor::onSchematicStyleCreated(ZkDbObjectId& styleId) {
    tevbAddCrossingCleanupRules(styleId, kTevbSchematicCleanupName);
}

// The object is made with new and returned raw, so its ownership passes to the caller.
TevbConnectorStyleReactor* tevbCreateSchematicConnectorStyleReactor() {
    return new TevbSchematicConnectorStyleReactor;
}

// The forwarders of the style's operation table.
#define TEV_OPS_FILE "tessaly45/schematic/schematicstyle.ops"
#define TEV_OPS_DB TevbDbSchematicStyle
#define TEV_OPS_IMP TevbImpSchematicStyle
#include "tevbase/opsforward.inc"
