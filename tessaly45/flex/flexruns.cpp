// The flexible ducts and pipes: the pattern settings both families add to the chain, the part
// data of their styles, and everything the two families define alike from flexfamilies.def.

#include "tessaly45/flex/flexruns.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/flex/flexsupport.h"

#include "tessaly45/base/filedcode.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/patterncodes.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/family/partdata.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/member/layerkey.h"
#include "tevbase/classification.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/line3d.h"

#include <cmath>
#include <string>

#include "tessaly45/family/familyshell.inc"

// The runtime classes of the families, matching their rows in the module's class list.
#define TEVB_FLEX_FAMILY(F, DOMAIN, TYPE_WORD, ...) TEVB_DEFINE_CHAIN_FAMILY_CLASSES(F, TYPE_WORD)
#include "tessaly45/flex/flexfamilies.def"

namespace {

// Including the definitions file inside the braces expands each of its rows into one family
// record, so a family added there lands in the table without an edit here.
const TevbFlexFamily kFamilies[] = {
#define TEVB_FLEX_FAMILY(F, DOMAIN, TYPE_WORD, ID, STYLE_ID, IMP_FIRST, STYLE_IMP_FIRST)           \
    TEVB_FAMILY_RECORD(FlexRun, DOMAIN, F, TYPE_WORD, ID, STYLE_ID, IMP_FIRST, STYLE_IMP_FIRST,    \
                       nullptr),
#include "tessaly45/flex/flexfamilies.def"
};

// Generated from the same rows in the same order as kFamilies, so each enumerator is the index of
// its family's record. The shells at the end of the file pick their record by this index; the two
// expansions must keep reading the same definitions.
enum FlexFamilyRow {
#define TEVB_FLEX_FAMILY(F, ...) k##F##Row,
#include "tessaly45/flex/flexfamilies.def"
};

// Labels of the listing lines.
constexpr int kLabelSinglePattern = 605;
constexpr int kLabelDoublePattern = 606;

// The spacing a listing shows: a zero spacing stands for the drawing's annotation scale.
double listedSpacing(double spacing, const ZkDbDatabase* db) {
    // Anything within the tolerance counts as zero. With an annotation scale of 48, a stored
    // spacing of 6 lists as 6 and a stored 0 lists as 48; the stored value itself does not change.
    if (std::fabs(spacing) > kTevbTolerance) return spacing;
    // A run that is in no drawing yet has no database, so the working one supplies the scale; with
    // neither, the factor is 1.
    if (!db) db = zkdbWorkingDatabase();
    return db ? db->annotationScale() : 1.0;
}

} // namespace

TEVB_DEFINE_FAMILY_TABLE(TevbFlexFamily, tevbFlexFamilies, tevbFlexFamilyCount, kFamilies)

// ---------------------------------------------------------------------------------------------
// The pattern settings

TevbImpFlexRun::TevbImpFlexRun() {
    // Flexible runs gather their segment bodies as lumps and cut their joints as plain mitres.
    setSolidUnion(false);
}

TevbImpFlexRun::~TevbImpFlexRun() = default;

// No pattern cells are dropped here, unlike in the double-line setter: haloedPattern never reads
// the single-line values, so the kept haloed lines stay valid.
Zkad::ErrorStatus TevbImpFlexRun::setSingleLinePattern(const int32_t& code) {
    return setField(singlePattern_, code);
}

Zkad::ErrorStatus TevbImpFlexRun::setDoubleLinePattern(const int32_t& code) {
    // The double-line pattern is the one the haloed lines lay: their pattern goes stale.
    const int32_t was = doublePattern_;
    // The field is compared before and after instead of trusting the status, so a refused write or
    // an unchanged code leaves the kept cells alone and only a real change costs a rebuild.
    const Zkad::ErrorStatus es = setField(doublePattern_, code);
    if (doublePattern_ != was) resetPatternCells();
    return es;
}

Zkad::ErrorStatus TevbImpFlexRun::setSingleLineSpacing(double spacing) {
    // A negative value becomes 0, which switches the spacing to the annotation scale: setting -2
    // lists the same as setting 0.
    return setField(singleSpacing_, spacing < 0.0 ? 0.0 : spacing);
}

// Answers the code as its result and the spacing through the reference. The spacing goes out as
// stored, so a caller may get 0 and has to resolve the annotation scale itself. Both values come
// from fields whose setters drop the pattern cells; a further field read here would need the same
// reset.
int32_t TevbImpFlexRun::haloedPattern(double& spacing) const {
    spacing = doubleSpacing_;
    return doublePattern_;
}

Zkad::ErrorStatus TevbImpFlexRun::setDoubleLineSpacing(double spacing) {
    const double was = doubleSpacing_;
    // The comparison below sees the clamped value: setting -3 on a run that holds 0 stores 0 again
    // and keeps the cells.
    const Zkad::ErrorStatus es = setField(doubleSpacing_, spacing < 0.0 ? 0.0 : spacing);
    if (doubleSpacing_ != was) resetPatternCells();
    return es;
}

// Plain assignment, without the write request or the cell reset of the setters;
// TevbImpMultiSegment::copyFrom does both of these for the chain's data. A new setting has to be
// added here as well as to the filing walks.
Zkad::ErrorStatus TevbImpFlexRun::copyOwn(const TevbImpFlexRun& src) {
    singlePattern_ = src.singlePattern_;
    singleSpacing_ = src.singleSpacing_;
    doublePattern_ = src.doublePattern_;
    doubleSpacing_ = src.doubleSpacing_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFlexRun::convertUnits(const TevScaleData& data) {
    // The chain is converted while the arguments are evaluated, so the helper starts with the
    // chain's status in hand. A spacing of 2 scaled by 25.4 becomes 50.8, while 0 stays 0 and
    // keeps its meaning.
    return tevbScalePatternSpacings(*this, TevbImpMultiSegment::convertUnits(data), data,
                                    {&singleSpacing_, &doubleSpacing_});
}

void TevbImpFlexRun::listOwn(TevListWriter& out) const {
    const ZkDbDatabase* db = database();
    // The double-line pair is listed first, the reverse of the filing order. Both spacing lines
    // carry the same label, so only their place after a pattern line tells which pattern they
    // belong to.
    out.item(tevbText(kLabelDoublePattern), tevbText(tevbPatternNameString(doublePattern_)));
    out.item(tevbText(kTevbPatternSpacingLabel), std::to_string(listedSpacing(doubleSpacing_, db)));
    out.item(tevbText(kLabelSinglePattern), tevbText(tevbPatternNameString(singlePattern_)));
    out.item(tevbText(kTevbPatternSpacingLabel), std::to_string(listedSpacing(singleSpacing_, db)));
}

// One body serves reading and writing, so the two cannot drift apart in layout.
template <class S, class Io> Zkad::ErrorStatus TevbImpFlexRun::walkOwn(S& self, Io& io) {
    if (!io.above(30)) return io.status(); // older runs keep the defaults
    // The order of the pairs is the file layout, single-line before double-line and each code
    // before its spacing. Swapping them would misread filed drawings.
    for (auto [code, spacing] : {std::pair{&self.singlePattern_, &self.singleSpacing_},
                                 std::pair{&self.doublePattern_, &self.doubleSpacing_}}) {
        tevbWalkFiledCode(io, *code, tevbPatternCodeFromFiled);
        io.real(*spacing);
        if constexpr (Io::isReading()) {
            // A failed read leaves before its spacing is judged and before the next pair is tried.
            // The negated comparison below also turns a NaN into 0, which a plain test for less
            // than zero would let through.
            if (!io.ok()) return io.status();
            // No setter stores a negative spacing and no pattern can step by one.
            if (!(*spacing >= 0.0)) *spacing = 0.0;
        }
    }
    return io.status();
}

Zkad::ErrorStatus TevbImpFlexRun::dxfInOwn(ZkDbDxfFiler* filer) {
    return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
        switch (g.groupCode) {
        case 63:
            // The cast to 16 signed bits brings back negative codes: a group read as 65535 becomes
            // -1, no pattern.
            return setSingleLinePattern(static_cast<int16_t>(g.integer));
        case 40:
            return setSingleLineSpacing(g.real);
        case 64:
            return setDoubleLinePattern(static_cast<int16_t>(g.integer));
        case 41:
            return setDoubleLineSpacing(g.real);
        default:
            // A group code other than these four is reported as not belonging to the run instead
            // of being taken as handled.
            return Zkad::eEndOfObject;
        }
    });
}

Zkad::ErrorStatus TevbImpFlexRun::dxfOutOwn(ZkDbDxfFiler* filer) const {
    // The counterpart of the signed cast in dxfInOwn: -1 is written as 65535. Codes within the
    // signed 16-bit range come back unchanged.
    filer->writeUInt16(63, static_cast<uint16_t>(singlePattern_));
    filer->writeDouble(40, singleSpacing_);
    filer->writeUInt16(64, static_cast<uint16_t>(doublePattern_));
    filer->writeDouble(41, doubleSpacing_);
    // The writes are not checked one by one; the filer's status answers for all four.
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// The styles' part data

TevbImpFlexRunStyle::TevbImpFlexRunStyle() = default;

TevbImpFlexRunStyle::~TevbImpFlexRunStyle() = default;

TevbPartCatalogData* TevbImpFlexRunStyle::getPartCatalogData() {
    return partData_.of(this);
}

Zkad::ErrorStatus TevbImpFlexRunStyle::setPartCatalogData(TevbPartCatalogData* data) {
    // Filing, copy and audit read the record unchecked: a null one is refused.
    if (!data) return Zkad::eNullObjectPointer;
    return partData_.replace(this, data);
}

Zkad::ErrorStatus TevbImpFlexRunStyle::auditOwn(TevAuditInfo* info) {
    // The status of the base audit is dropped; the result is the part data's alone, or eOk when
    // there is no audit info or no owner.
    TevbImpMultiSegmentStyle::audit(info);
    if (!info || !ownerObject()) return Zkad::eOk;
    return partData_.of(this)->audit(info);
}

Zkad::ErrorStatus TevbImpFlexRunStyle::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpMultiSegmentStyle::setObjectDefaults(owner);
    // When the base defaults fail, the part data is left as it was.
    if (es != Zkad::eOk) return es;
    return partData_.of(this)->setObjectDefaults(owner);
}

void TevbImpFlexRunStyle::collectReferences(TevReferenceCollector& ids) const {
    TevbImpMultiSegmentStyle::collectReferences(ids);
    partData_.get()->collectReferences(ids);
}

Zkad::ErrorStatus TevbImpFlexRunStyle::copyOwn(const TevbImpFlexRunStyle& other) {
    // The other style's record is copied into the one this style holds, so the two styles do not
    // share a record.
    return partData_.of(this)->copyFrom(other.partData_.get());
}

template <class S, class Io> Zkad::ErrorStatus TevbImpFlexRunStyle::walkOwn(S& self, Io& io) {
    const Zkad::ErrorStatus es = tevbWalkPartData(io, self.partData_.held(), &self);
    if (es != Zkad::eOk) return es;
    // Version-30 styles carried the flex pattern values that now belong to each run.
    if constexpr (Io::isReading()) {
        // The values are dropped but still have to be consumed, UInt16 and Double twice, or
        // whatever is read next would start in the middle of them. Only version 30 has them, and
        // writing never produces them.
        if (io.version() == 30) {
            uint16_t pattern = 0;
            double spacing = 0.0;
            io.uint16(pattern);
            io.real(spacing);
            io.uint16(pattern);
            io.real(spacing);
        }
    }
    return io.status();
}

Zkad::ErrorStatus TevbImpFlexRunStyle::dxfInOwn(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = tevbDxfInPartData(filer, partData_.held(), this);
    if (es != Zkad::eOk) return es;
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbImpFlexRunStyle::dxfOutOwn(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = partData_.get()->dxfOutFields(filer);
    return es != Zkad::eOk ? es : filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// What the flexible runs add to the shells

template <class Run> Run* tevbSampleFlexRun(const TevbDbDictRecord& style) {
    // A raw pointer because the run goes to the caller, who must delete it or hand it on.
    auto* run = new Run;
    ZkDbDatabase* db = style.database();
    run->setStyleId(style.objectId());
    run->setDatabaseDefaults(db);
    // No key named: the family's type word, in the style's drawing (the run is in none yet).
    tevbApplyLayerKey(run, nullptr, db);
    auto sweep = std::make_unique<TevbGeCurveSweep>();
    std::unique_ptr<ZkGeCurve3d> path =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(30, 0, 0));
    sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis);
    auto profile = std::make_unique<TevProfile>(ZkGePoint2d(0, 0));
    // The 5 is the radius, which gives the section 10 across.
    profile->makeCircle(5.0);
    sweep->setStartProfile(std::move(profile));
    // The sweep already has its path and profile when the chain takes it over. Only a start
    // profile is set; the joint cuts are worked out afterwards, once the chain has its segment.
    run->appendSegment(std::move(sweep));
    run->updateJointCuts();
    return run;
}

Zkad::ErrorStatus tevbCreateDuctFlexStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                          const std::string& name,
                                          const std::vector<const TevbPartStyleData*>& records) {
    // The two type arguments alone choose the family. Style and dictionary must belong to the same
    // one, or duct styles would be filed among the pipe styles.
    return tevbflex::createMultiSegmentStyle<TevbDbDuctFlexStyle, TevbDictDuctFlexStyle>(db, id, name, records);
}

Zkad::ErrorStatus tevbCreatePipeFlexStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                          const std::string& name,
                                          const std::vector<const TevbPartStyleData*>& records) {
    return tevbflex::createMultiSegmentStyle<TevbDbPipeFlexStyle, TevbDictPipeFlexStyle>(db, id, name, records);
}

// ---------------------------------------------------------------------------------------------
// Each family's shells, and the record they read.
#define TEVB_FLEX_FAMILY(F, ...)                                                                   \
    TEVB_DEFINE_FAMILY_RECORD_OF(F, kFamilies[k##F##Row])                                          \
    TEVB_FAMILY_SHELLS(template, F);                                                               \
    template class TevbFlexRunDbShell<TevbDb##F, TevbImp##F>;                                      \
    template TevbDb##F* tevbSampleFlexRun(const TevbDbDictRecord&);
#include "tessaly45/flex/flexfamilies.def"
