// The duct and pipe custom fittings: everything the two families define alike from
// customfittingfamilies.def. (Their display representations and the haloed lines they give
// other displays: flexdisplays.cpp.)

#include "tessaly45/flex/customfittings.h"

#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/samplechain.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/flex/flexsupport.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/member/layerkey.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/profile.h"
#include "tevbenummap/enummap.h"
#include "zk/db/entity.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <climits>
#include <string>

#include "tessaly45/family/familyshell.inc"

// The runtime classes of the families, matching their rows in the module's class list.
#define TEVB_CUSTOM_FITTING_FAMILY(F, DOMAIN, TYPE_WORD, ...)                                      \
    TEVB_DEFINE_CHAIN_FAMILY_CLASSES(F, TYPE_WORD)
#include "tessaly45/flex/customfittingfamilies.def"

namespace {

// One row for each entry of the .def file, in its order; the count label follows the part that the
// family record macro fills.
const TevbCustomFittingFamily kFamilies[] = {
#define TEVB_CUSTOM_FITTING_FAMILY(F, DOMAIN, TYPE_WORD, ID, STYLE_ID, IMP_FIRST, STYLE_IMP_FIRST, \
                                   COUNT_LABEL)                                                    \
    {TEVB_FAMILY_RECORD(CustomFitting, DOMAIN, F, TYPE_WORD, ID, STYLE_ID, IMP_FIRST,              \
                        STYLE_IMP_FIRST, nullptr),                                                 \
     COUNT_LABEL},
#include "tessaly45/flex/customfittingfamilies.def"
};

// Expands the same .def file as kFamilies, so each enumerator is the index of its family's row.
// Both have to keep taking their entries from that file, or a family would read another one's
// record.
enum CustomFittingFamilyRow {
#define TEVB_CUSTOM_FITTING_FAMILY(F, ...) k##F##Row,
#include "tessaly45/flex/customfittingfamilies.def"
};

} // namespace

TEVB_DEFINE_FAMILY_TABLE(TevbCustomFittingFamily, tevbCustomFittingFamilies,
                         tevbCustomFittingFamilyCount, kFamilies)

// ---------------------------------------------------------------------------------------------
// What the custom fittings add to the shells

template <class Self>
Zkad::ErrorStatus TevbCustomFittingImpShell<Self>::copyFrom(const ZkRxObject* other) {
    // The base copies first, whatever family the other object belongs to; the cast only decides
    // the answer. So eInvalidInput does not by itself mean that this object is unchanged.
    TevbImpMultiSegment::copyFrom(other);
    return Self::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}

template <class Self>
TevbHaloedLines* TevbCustomFittingImpShell<Self>::getDisplayHaloedLines(
    const ZkGeVector3d& viewDirection, bool& fromCache, ZkGeMatrix3d xform, int32_t mode) {
    // The families share one routine for multi-segment members; nothing about the lines is decided
    // here.
    return tevbMultiSegmentDisplayHaloedLines(*this, viewDirection, fromCache, xform, mode);
}

template <class Self>
Zkad::ErrorStatus TevbCustomFittingStyleImpShell<Self>::copyFrom(const ZkRxObject* other) {
    TevbImpMultiSegmentStyle::copyFrom(other);
    return Self::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}

template <class Self> void TevbCustomFittingStyleImpShell<Self>::list(TevListWriter& out) const {
    // Calls the dictionary record's listing directly, past the multi-segment style class in
    // between, so whatever that class might list does not appear.
    TevbImpDictRecord::list(out);
    // The style's record is its row of kFamilies, a custom fitting family.
    const auto& family = static_cast<const TevbCustomFittingFamily&>(tevbFamilyRecordOf<Self>());
    // The label comes from the family's row, which lets the duct and pipe styles share this code
    // and still name their count differently.
    out.item(tevbshell::text(family.countLabel), std::to_string(this->getPartStyleDataCount()));
}

template <class Self>
TevClassificationManager* TevbCustomFittingStyleImpShell<Self>::classificationManager() const {
    return &TevbCustomFittingClassificationManager<Self>::instance();
}

// The body is in this source file, so other files can link only against the fitting types
// instantiated explicitly at its end from the .def file. The same holds for the class templates
// here.
template <class Fitting> Fitting* tevbSampleCustomFitting(const TevbDbDictRecord& style) {
    // Each piece a round profile of diameter 10, mitred where the two meet.
    bool first = true;
    return tevbSampleChainMember<Fitting>(
        style,
        [&first](Fitting& fitting, std::unique_ptr<ZkGeCurve3d>& path, const ZkGeVector3d& up) {
            auto sweep = std::make_unique<TevbGeCurveSweep>();
            sweep->setPathFromCurve(path, up);
            auto profile = std::make_unique<TevProfile>(ZkGePoint2d(0, 0));
            profile->makeCircle(5.0);
            sweep->setStartProfile(std::move(profile));
            // The first piece is mitred at its end and the second at its start, which are the two
            // sides of one joint. This fits a chain of exactly two pieces; in a longer one a
            // middle piece would need both mitres.
            if (first)
                sweep->setEndMitre(true);
            else
                sweep->setStartMitre(true);
            first = false;
            // The fitting takes ownership and sweep is empty afterwards, so the path, profile and
            // mitre have to be set before this.
            fitting.appendSegment(std::move(sweep));
        });
}

// The style class and the classification both come from the family's record, so the manager needs
// no code of its own for each family.
template <class Style>
TevbCustomFittingClassificationManager<Style>::TevbCustomFittingClassificationManager()
    : TevClassificationManager(tevbFamilyRecordOf<Style>().styleClass(),
                               tevbFamilyRecordOf<Style>().classification) {}

template <class Style>
TevbCustomFittingClassificationManager<Style>&
TevbCustomFittingClassificationManager<Style>::instance() {
    // Each style type has its own manager, built on the first call, which is also when the family
    // record is read.
    static TevbCustomFittingClassificationManager manager;
    return manager;
}

template <class Style>
Zkad::ErrorStatus TevbCustomFittingClassificationManager<Style>::getClassificationId(
    ZkDbDatabase* db, ZkDbObjectId& id, uint32_t value) const {
    // Cleared first, so a call that fails on the name leaves a null id and not the caller's old
    // one.
    id = ZkDbObjectId();
    // The name lookup takes a signed number. A value above INT32_MAX, such as 2147483648, would
    // become negative in the cast, so it is given an empty name and refused below.
    const std::string name =
        value > INT32_MAX ? std::string() : tevbClassificationName(static_cast<int32_t>(value));
    if (name.empty()) return Zkad::eInvalidInput;
    return findClassification(db, name, id);
}

// The style class and the dictionary must belong to the same family, because each dictionary is
// defined for one style class.
Zkad::ErrorStatus
tevbCreateDuctCustomFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                                 const std::vector<const TevbPartStyleData*>& records) {
    return tevbflex::createMultiSegmentStyle<TevbDbDuctCustomFittingStyle,
                                             TevbDictDuctCustomFittingStyle>(db, id, name, records);
}

// These two creators are written out by hand, unlike the shells below, so a family added to the
// .def file gets no such function by itself.
Zkad::ErrorStatus
tevbCreatePipeCustomFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                                 const std::vector<const TevbPartStyleData*>& records) {
    return tevbflex::createMultiSegmentStyle<TevbDbPipeCustomFittingStyle,
                                             TevbDictPipeCustomFittingStyle>(db, id, name, records);
}

// ---------------------------------------------------------------------------------------------
// Each family's shells, and the record they read.
#define TEVB_CUSTOM_FITTING_FAMILY(F, ...)                                                         \
    TEVB_DEFINE_FAMILY_RECORD_OF(F, kFamilies[k##F##Row])                                          \
    TEVB_FAMILY_SHELLS(template, F);                                                               \
    template class TevbCustomFittingImpShell<TevbImp##F>;                                          \
    template class TevbCustomFittingStyleImpShell<TevbImp##F##Style>;                              \
    template TevbDb##F* tevbSampleCustomFitting(const TevbDbDictRecord&);                          \
    template class TevbCustomFittingClassificationManager<TevbImp##F##Style>;
#include "tessaly45/flex/customfittingfamilies.def"
