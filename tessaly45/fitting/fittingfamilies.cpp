/*
 * Gives the duct, pipe, cable tray and conduit fitting families their runtime classes, their
 * family table, their sample fittings and their style creators. The family list in
 * fittingfamilies.def is expanded four times here under different macro bodies: for the runtime
 * classes, the rows of the table, the row indices, and the explicit instantiations at the end.
 * Those instantiations need the template bodies above them, so new shell code has to go before the
 * last include. Between them stand the few things families do differently: the duct fitting's
 * symbol flag with its filing, and the fallback for the cable tray fitting's pattern code. The
 * style creators share one template and differ by a single flag.
 */
#include "tessaly45/fitting/fittingfamilies.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/definitions/stylecreate.h"
#include "tevbase/objectdefaults.h"
#include "zk/ge/finite.h"
#include "tevbase/samevalue.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/patterncodes.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/member/layerkey.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/classification.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/rx/dictionary.h"

#include <cmath>

#include "tessaly45/family/familyshell.inc"

// The runtime classes of the families, matching their rows in the module's class list.
#define TEVB_FITTING_FAMILY(F, TYPE_WORD, ...)                                                     \
    TEV_RX_DEFINE_FILED(TevbImp##F##Fitting, TevbImpFitting, &TevbImp##F##Fitting::create)         \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F##Fitting, TevbDbFitting, &TevbDb##F##Fitting::create)       \
    TEV_RX_DEFINE_FILED(TevbImp##F##FittingStyle, TevbImpFittingStyle,                             \
                        &TevbImp##F##FittingStyle::create)                                         \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F##FittingStyle, TevbDbFittingStyle,                          \
                             &TevbDb##F##FittingStyle::create)                                     \
    TEV_RX_DEFINE_FILED(TevbCompSpec##F##Fitting, TevCompSpec, &TevbCompSpec##F##Fitting::create)  \
    TEVB_DEFINE_DICT(TevbDict##F##FittingStyle, "TEVB_" TYPE_WORD "_STYLES",                       \
                     TevbDb##F##FittingStyle, true)                                                \
    ZkRxObject* TevbCompSpec##F##Fitting::create() {                                               \
        return new TevbCompSpec##F##Fitting;                                                       \
    }
#include "tessaly45/fitting/fittingfamilies.def"

namespace {

// The first version of every fitting style's implementation: the fitting style's.
constexpr int kStyleImpFirstVersion = 30;

// One row per family in the order of the .def file. The style implementation's first version is
// the same for each row, while the fitting implementation's comes from the row itself. The
// description goes in as the address of desc, not its result, so filling the table does not call
// it.
const TevbFittingFamily kFamilies[] = {
#define TEVB_FITTING_FAMILY(D, TYPE_WORD, ID, STYLE_ID, IMP_FIRST)                                 \
    TEVB_FAMILY_RECORD(Fitting, D, D##Fitting, TYPE_WORD, ID, STYLE_ID, IMP_FIRST,                 \
                       kStyleImpFirstVersion, &TevbCompSpec##D##Fitting::desc),
#include "tessaly45/fitting/fittingfamilies.def"
};

// Indices into kFamilies, made from the same list, so a row and its index move together when a
// family is added or reordered. The instantiations at the end pick each family's record through
// them.
enum FittingFamilyRow {
#define TEVB_FITTING_FAMILY(D, ...) k##D##Row,
#include "tessaly45/fitting/fittingfamilies.def"
};

// A sample fitting's definition: the one named like the style, given a quarter-turn arc when
// it has no segment yet. Null when there is none.
ZkDbObjectId sampleDefinition(const TevbDbDictRecord& style) {
    ZkDbDatabase* db = style.database();
    // A style outside a drawing has no dictionary to search; the sample fitting is then left
    // without a definition from here.
    if (!db) return ZkDbObjectId();
    TevbDictFittingDef dict(db);
    std::string name;
    style.getName(name);
    ZkDbObjectId id;
    if (!dict.isUsable() || dict.getAt(name, id) != Zkad::eOk) return ZkDbObjectId();
    TevbDbFittingDef* def = nullptr;
    // A definition that is found but cannot be opened still counts: its id goes back as it is,
    // without a check for segments.
    if (TevbDbFittingDef::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk) return id;
    // Opened for read first and upgraded only when there is no segment, so a definition that has
    // its own shape is never written. When the upgrade fails the definition stays empty and its id
    // is still returned. Note that making a sample can therefore change the drawing's definition
    // itself, not a copy.
    if (def->getSegmentCount() == 0 && def->upgradeOpen() == Zkad::eOk) {
        // In the XY plane around the origin with radius 18, from angle 0 to a quarter turn: it
        // starts at (18, 0, 0) and ends at (0, 18, 0), about 28.27 long.
        std::unique_ptr<ZkGeCurve3d> arc =
            std::make_unique<ZkGeCircArc3d>(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis,
                                            ZkGeVector3d::kXAxis, 18.0, 0.0, M_PI / 2.0);
        def->setSegmentFromCurve(arc, ZkGeVector3d::kZAxis, 0);
        def->downgradeOpen();
    }
    def->close();
    return id;
}

} // namespace

// Stands outside the unnamed namespace because the header declares the table's accessors for other
// files, while the array itself stays private to this one.
TEVB_DEFINE_FAMILY_TABLE(TevbFittingFamily, tevbFittingFamilies, tevbFittingFamilyCount, kFamilies)

const TevbFittingFamily* tevbFittingFamilyOf(const ZkRxObject* obj) {
    return tevbFamilyInTable(kFamilies, obj);
}

// ---------------------------------------------------------------------------------------------
// What the fitting families add to the shells

template <class Self, class Base, class Own>
Zkad::ErrorStatus TevbFittingImpShell<Self, Base, Own>::dxfInFields(ZkDbDxfFiler* filer) {
    // Only DXF files are turned away; any other DXF filer takes the shared path below.
    // dxfOutFields makes the same test, and the two have to agree so that what one writes the
    // other can read.
    if (tevbIsDxfFile(filer)) return tevbDxfFileRefused(filer, Self::desc());
    return TevbFamilyMemberImp<Self, Base, Own>::dxfInFields(filer);
}

template <class Self, class Base, class Own>
Zkad::ErrorStatus TevbFittingImpShell<Self, Base, Own>::dxfOutFields(ZkDbDxfFiler* filer) const {
    // Returns before the base call, so neither this level nor its parents put anything into the
    // file.
    if (tevbIsDxfFile(filer)) return Zkad::eNotImplementedYet;
    return TevbFamilyMemberImp<Self, Base, Own>::dxfOutFields(filer);
}

// The steps take the style's drawing explicitly, since the new fitting is not in one. The
// definition comes last and is set only when one was found; otherwise the fitting keeps what the
// earlier steps left it.
template <class Fitting> Fitting* tevbSampleFitting(const TevbDbDictRecord& style) {
    auto* fitting = new Fitting;
    ZkDbDatabase* db = style.database();
    fitting->setDatabaseDefaults(db);
    fitting->setStyleId(style.objectId());
    tevSetDefaultsIfWritable(fitting, db);
    // No key of our own: the system definition's layer key wins over the family's.
    tevbApplyLayerKey(fitting, nullptr, db);
    const ZkDbObjectId def = sampleDefinition(style);
    if (!def.isNull()) fitting->setFittingDefId(def);
    return fitting;
}

// ---------------------------------------------------------------------------------------------
// Duct fittings

Zkad::ErrorStatus TevbImpDuctFitting::setSymbolShown(bool on) {
    return setField(symbolShown_, on);
}

// The header expands the same ops file inside the class, so an entry changed there affects both
// the declarations and this expansion.
#define TEV_OPS_FILE "tessaly45/fitting/ductfitting.ops"
#define TEV_OPS_DB TevbDbDuctFitting
#define TEV_OPS_IMP TevbImpDuctFitting
#include "tevbase/opsforward.inc"

// Assigns the field directly rather than through the setter. A new field of the duct fitting needs
// a line here as well as in walkOwn and the two DXF methods.
Zkad::ErrorStatus TevbImpDuctFitting::copyOwn(const TevbImpDuctFitting& src) {
    symbolShown_ = src.symbolShown_;
    return Zkad::eOk;
}

// One walk serves both directions, so the order of reading and writing cannot drift apart. Version
// 40 data carries the flag and returns early; version 39 data goes on to the fallback.
template <class S, class Io> Zkad::ErrorStatus TevbImpDuctFitting::walkOwn(S& self, Io& io) {
    if (io.above(39)) {
        io.flag(self.symbolShown_);
        return io.status();
    }
    // Compiled for readers only, as the fallback assigns to self.
    if constexpr (Io::isReading()) {
        // Older data has no flag: a drawing read from a file shows the symbol its definition
        // has; any other filer keeps what the fitting shows.
        if (io.filer()->filerType() == ZkDb::kFileFiler) {
            // Relies on the fitting's definition id having been read already. The flag is only
            // ever raised here: a definition that does not open or has no symbol leaves it as it
            // was.
            TevbDbFittingDef* def = nullptr;
            if (TevbDbFittingDef::openAndCast(def, self.getFittingDefId(), ZkDb::kForRead) ==
                Zkad::eOk) {
                if (!def->getSymbolId().isNull()) self.symbolShown_ = true;
                def->close();
            }
        }
    }
    return io.status();
}

Zkad::ErrorStatus TevbImpDuctFitting::dxfInOwn(ZkDbDxfFiler* filer) {
    return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
        // The first group with another code ends this family's data.
        if (g.groupCode != 65) return Zkad::eEndOfObject;
        setSymbolShown(g.integer == 1);
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbImpDuctFitting::dxfOutOwn(ZkDbDxfFiler* filer) const {
    // Written whether shown or not, so a reader gets an explicit 0 instead of keeping its earlier
    // value.
    filer->writeUInt16(65, symbolShown_ ? 1 : 0);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Cable tray fittings

int32_t TevbDbCableTrayFitting::getPatternCode() const {
    // Written by hand because, without an implementation to read, the answer must be the default
    // pattern code: 0 would count as a code for cross rungs.
    const TevbImpCableTrayFitting* imp = getImpForRead();
    return imp ? imp->getPatternCode() : TevbImpCableTrayFitting::kDefaultPatternCode;
}

#define TEV_OPS_FILE "tessaly45/fitting/cabletrayfitting.ops"
#define TEV_OPS_DB TevbDbCableTrayFitting
#define TEV_OPS_IMP TevbImpCableTrayFitting
#include "tevbase/opsforward.inc"

// ---------------------------------------------------------------------------------------------
// Fitting-style creators

namespace {

// Shared body of the four creators. nameExisting decides whether a taken name hands out the id of
// the style already there.
template <class Style, class Dict>
Zkad::ErrorStatus
createFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                   uint16_t fittingType, const std::vector<const TevbPartStyleData*>& records,
                   double angle, const double (&dimensions)[4], bool nameExisting = false) {
    return tevbAddNewStyle<Style, Dict>(db, id, name, nameExisting, [&](Style& style) {
        style.setFittingType(fittingType);
        style.setAngle(angle);
        Zkad::ErrorStatus (Style::*setters[4])(double) = {
            &Style::setDimension1, &Style::setDimension2, &Style::setDimension3,
            &Style::setDimension4};
        // A dimension within 1e-8 of zero is skipped, so its setter is not called. With {12, 0, 6,
        // 0} only dimensions 1 and 3 are set, and 2 and 4 then fall back to 12 and 6. The test is
        // on the absolute value, so a negative dimension does reach its setter.
        for (int i = 0; i < 4; ++i)
            if (std::fabs(dimensions[i]) > 1e-8) (style.*setters[i])(dimensions[i]);
        // The style receives copies; the caller's records are left unchanged.
        tevbAddPartStyleCopies(
            records, [&](TevbPartStyleData* copy) { return style.addPartStyleData(copy); });
        return Zkad::eOk;
    });
}

} // namespace

// The four domains' creators. The duct and pipe ones work in the working drawing without one
// given and hand back the id of a style of the name that exists already (with eDuplicateKey);
// the cable tray and conduit ones work in the services' current drawing.
#define TEVB_FITTING_STYLE_CREATOR(D, DUCT_OR_PIPE)                                                \
    Zkad::ErrorStatus tevbCreate##D##FittingStyle(                                                 \
        ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name, uint16_t fittingType,         \
        const std::vector<const TevbPartStyleData*>& records, double angle, double dimension1,     \
        double dimension2, double dimension3, double dimension4) {                                 \
        return createFittingStyle<TevbDb##D##FittingStyle, TevbDict##D##FittingStyle>(             \
            DUCT_OR_PIPE ? tevbDuctOrPipeCreatorDrawing(db) : tevbTrayOrConduitCreatorDrawing(db), \
            id, name, fittingType, records, angle,                                                 \
            {dimension1, dimension2, dimension3, dimension4}, DUCT_OR_PIPE);                       \
    }
// The flag is used twice in the macro, to pick the drawing and as nameExisting, so a family cannot
// take one behaviour without the other.
TEVB_FITTING_STYLE_CREATOR(CableTray, false)
TEVB_FITTING_STYLE_CREATOR(Conduit, false)
TEVB_FITTING_STYLE_CREATOR(Duct, true)
TEVB_FITTING_STYLE_CREATOR(Pipe, true)
#undef TEVB_FITTING_STYLE_CREATOR

// ---------------------------------------------------------------------------------------------
// Each family's shells, and the record they read.
#define TEVB_FITTING_FAMILY(D, ...)                                                                \
    TEVB_DEFINE_FAMILY_RECORD_OF(D##Fitting, kFamilies[k##D##Row])                                 \
    TEVB_FAMILY_SHELLS(template, D##Fitting);                                                      \
    template class TevbFittingImpShell<TevbImp##D##Fitting, TevbImp##D##Fitting::FamilyBase,       \
                                       TevbImp##D##Fitting::FamilyOwn>;                            \
    template TevbDb##D##Fitting* tevbSampleFitting(const TevbDbDictRecord&);
#include "tessaly45/fitting/fittingfamilies.def"
