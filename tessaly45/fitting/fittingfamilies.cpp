#include "tessaly45/fitting/fittingfamilies.h"
#include "zk/ge/finite.h"
#include "tevbase/samevalue.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/patterncodes.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/classification.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/layerkey.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/rx/dictionary.h"

#include <cmath>

// The runtime classes of the families, matching their rows in the module's class list.
#define TEVB_FITTING_FAMILY(F, ...)                                                                \
    TEV_RX_DEFINE_FILED(TevbImp##F##Fitting, TevbImpFitting, &TevbImp##F##Fitting::create)         \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F##Fitting, TevbDbFitting, &TevbDb##F##Fitting::create)       \
    TEV_RX_DEFINE_FILED(TevbImp##F##FittingStyle, TevbImpFittingStyle,                             \
                        &TevbImp##F##FittingStyle::create)                                         \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F##FittingStyle, TevbDbFittingStyle,                          \
                             &TevbDb##F##FittingStyle::create)                                     \
    TEV_RX_DEFINE_FILED(TevbCompSpec##F##Fitting, TevCompSpec, &TevbCompSpec##F##Fitting::create)
#include "tessaly45/fitting/fittingfamilies.def"

#define TEVB_FITTING_FAMILY(F, DXF, STYLE_DXF, LAYER_KEY, STYLE_DICTIONARY, ...)                   \
    TEVB_DEFINE_DICT(TevbDict##F##FittingStyle, STYLE_DICTIONARY, TevbDb##F##FittingStyle, true)
#include "tessaly45/fitting/fittingfamilies.def"

namespace {

const TevbFittingFamily kFamilies[] = {
#define TEVB_FITTING_FAMILY(F, DXF, STYLE_DXF, LAYER_KEY, STYLE_DICTIONARY, CLASSIFICATION, ID,    \
                            STYLE_ID, IMP_ID, STYLE_IMP_ID, IMP_FIRST, SYSTEM)                     \
    {#F,                                                                                           \
     "TevbDb" #F "Fitting",                                                                        \
     "TevbImp" #F "Fitting",                                                                       \
     "TevbDb" #F "FittingStyle",                                                                   \
     "TevbImp" #F "FittingStyle",                                                                  \
     "TevbDict" #F "FittingStyle",                                                                 \
     "TevbCompSpec" #F "Fitting",                                                                  \
     DXF,                                                                                          \
     STYLE_DXF,                                                                                    \
     LAYER_KEY,                                                                                    \
     STYLE_DICTIONARY,                                                                             \
     CLASSIFICATION,                                                                               \
     ID,                                                                                           \
     STYLE_ID,                                                                                     \
     IMP_ID,                                                                                       \
     STYLE_IMP_ID,                                                                                 \
     IMP_FIRST,                                                                                    \
     "TevbDb" #SYSTEM},
#include "tessaly45/fitting/fittingfamilies.def"
};

// Labels of the families' listing lines.
constexpr int kLabelPattern = 604;
constexpr int kLabelPatternSpacing = 614;
constexpr int kLabelStyle = 615;
constexpr int kLabelSystem = 616;

std::string text(int id) {
    return tevLoadString(tevbResourceModule(), id);
}

bool isKindOfNamed(const ZkRxObject* obj, const char* className) {
    const auto* cls = static_cast<const ZkRxClass*>(zkrxClassDictionary()->at(className));
    return obj && cls && obj->isKindOf(cls);
}

template <class Dict, class System> struct FittingDefaults {
    static ZkDbObjectId style(ZkDbDatabase* db) {
        Dict dict(db);
        return dict.isUsable() ? dict.TevDict::getDefaultId() : ZkDbObjectId();
    }
    static ZkDbObjectId system(ZkDbDatabase* db) {
        System dict(db);
        return dict.isUsable() ? dict.TevDict::getDefaultId() : ZkDbObjectId();
    }
};

// A sample fitting's definition: the one named like the style, given a quarter-turn arc when
// it has no segment yet. Null when there is none.
ZkDbObjectId sampleDefinition(const TevbDbDictRecord& style) {
    ZkDbDatabase* db = style.database();
    if (!db) return ZkDbObjectId();
    TevbDictFittingDef dict(db);
    std::string name;
    style.getName(name);
    ZkDbObjectId id;
    if (!dict.isUsable() || dict.getAt(name, id) != Zkad::eOk) return ZkDbObjectId();
    TevbDbFittingDef* def = nullptr;
    if (TevbDbFittingDef::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk) return id;
    if (def->getSegmentCount() == 0 && def->upgradeOpen() == Zkad::eOk) {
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

const TevbFittingFamily* tevbFittingFamilies() {
    return kFamilies;
}

size_t tevbFittingFamilyCount() {
    return sizeof kFamilies / sizeof kFamilies[0];
}

const TevbFittingFamily* tevbFittingFamilyOf(const ZkRxObject* obj) {
    if (!obj) return nullptr;
    for (const TevbFittingFamily& f : kFamilies)
        for (const char* cls : {f.dbClass, f.impClass, f.styleClass, f.styleImpClass})
            if (isKindOfNamed(obj, cls)) return &f;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// What every family defines alike

#define TEVB_FITTING_FAMILY(F, DXF, STYLE_DXF, LAYER_KEY, STYLE_DICTIONARY, CLASSIFICATION, ID,    \
                            STYLE_ID, IMP_ID, STYLE_IMP_ID, IMP_FIRST, SYSTEM)                     \
    ZkRxObject* TevbImp##F##Fitting::create() {                                                    \
        return new TevbImp##F##Fitting;                                                            \
    }                                                                                              \
    int TevbImp##F##Fitting::getFirstVersion() const {                                             \
        return IMP_FIRST;                                                                          \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Fitting::dwgInFields(ZkDbDwgFiler* filer) {                      \
        return tevDwgInLevel<TevbImpFitting>(this, TevbImp##F##Fitting::desc(), filer);            \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Fitting::dwgOutFields(ZkDbDwgFiler* filer) const {               \
        return tevDwgOutLevel<TevbImpFitting>(this, filer);                                        \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Fitting::audit(TevAuditInfo* info) {                             \
        TevbImpFitting::audit(info);                                                               \
        ZkDbObject* owner = ownerObject();                                                         \
        if (!info || !owner) return Zkad::eOk;                                                     \
        using Defaults = FittingDefaults<TevbDict##F##FittingStyle, TevbDict##SYSTEM>;             \
        tevbAuditReference(info, owner, getStyleId(), TevbDb##F##FittingStyle::desc(),             \
                           Defaults::style(owner->database()),                                     \
                           [&](const ZkDbObjectId& id) { return setStyleId(id); });                \
        tevbAuditReference(info, owner, getSystemId(), TevbDb##SYSTEM::desc(),                     \
                           Defaults::system(owner->database()),                                    \
                           [&](const ZkDbObjectId& id) { return setSystemId(id); });               \
        return Zkad::eOk;                                                                          \
    }                                                                                              \
    void TevbImp##F##Fitting::list(TevListWriter& out) const {                                     \
        TevbImpFitting::list(out);                                                                 \
        const ZkDbObjectId system = getSystemId();                                                 \
        if (!system.isNull()) out.item(text(kLabelSystem), system.asString());                     \
        const ZkDbObjectId style = getStyleId();                                                   \
        if (!style.isNull()) tevbListStyleLine(out, text(kLabelStyle), style);                     \
        listOwn(out);                                                                              \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Fitting::setDatabaseDefaults(ZkDbDatabase* db) {                 \
        Zkad::ErrorStatus es = TevbImpFitting::setDatabaseDefaults(db);                            \
        if (es != Zkad::eOk) return es;                                                            \
        using Defaults = FittingDefaults<TevbDict##F##FittingStyle, TevbDict##SYSTEM>;             \
        /* A missing dictionary gives the null id, which the setters refuse. */                    \
        if (getStyleId().isNull()) setStyleId(Defaults::style(db));                                \
        if (getSystemId().isNull()) setSystemId(Defaults::system(db));                             \
        return Zkad::eOk;                                                                          \
    }                                                                                              \
    namespace {                                                                                    \
    TevClassId g##F##FittingClassId{};                                                             \
    TevClassId g##F##FittingStyleClassId{};                                                        \
    }                                                                                              \
    Zkad::ErrorStatus TevbDb##F##Fitting::getClassID(TevClassId& id) const {                       \
        return tevbCachedClassId(g##F##FittingClassId, ID, id);                                    \
    }                                                                                              \
    std::string TevbDb##F##Fitting::defaultLayerKey() const {                                      \
        return LAYER_KEY;                                                                          \
    }                                                                                              \
    std::string TevbDb##F##Fitting::getLayerKey() const {                                          \
        return LAYER_KEY;                                                                          \
    }                                                                                              \
    ZkRxObject* TevbImp##F##FittingStyle::create() {                                               \
        return new TevbImp##F##FittingStyle;                                                       \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##FittingStyle::copyFrom(const ZkRxObject* other) {                \
        Zkad::ErrorStatus es = TevbImpFittingStyle::copyFrom(other);                               \
        if (es != Zkad::eOk) return es;                                                            \
        return TevbImp##F##FittingStyle::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;            \
    }                                                                                              \
    template <class Self, class Io>                                                                \
    Zkad::ErrorStatus TevbImp##F##FittingStyle::walkDwg(Self&, Io& io) {                           \
        return io.status();                                                                        \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##FittingStyle::dwgInFields(ZkDbDwgFiler* filer) {                 \
        return tevDwgInLevel<TevbImpFittingStyle>(this, TevbImp##F##FittingStyle::desc(), filer);  \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##FittingStyle::dwgOutFields(ZkDbDwgFiler* filer) const {          \
        return tevDwgOutLevel<TevbImpFittingStyle>(this, filer);                                   \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##FittingStyle::dxfInFields(ZkDbDxfFiler* filer) {                 \
        return tevDxfInLevel<TevbImpFittingStyle>(this, TevbImp##F##FittingStyle::desc(), filer,   \
                                                  [&](int16_t) { return filer->filerStatus(); });  \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##FittingStyle::dxfOutFields(ZkDbDxfFiler* filer) const {          \
        return tevDxfOutLevel<TevbImpFittingStyle>(this, TevbImp##F##FittingStyle::desc(), filer,  \
                                                   [&] { return filer->filerStatus(); });          \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##FittingStyle::audit(TevAuditInfo* info) {                        \
        TevbImpFittingStyle::audit(info);                                                          \
        return Zkad::eOk;                                                                          \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##FittingStyle::setClassification(uint32_t value) {                \
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;                                       \
        if (value == 0) return kTevbNoFittingClassification;                                       \
        TevClassificationManager* manager =                                                        \
            tevbClassificationManagerOf(TevbDb##F##FittingStyle::desc());                          \
        ZkDbObject* owner = ownerObject();                                                         \
        if (!manager || !owner) return Zkad::eInvalidInput;                                        \
        ZkDbObjectId classification;                                                               \
        Zkad::ErrorStatus es =                                                                     \
            manager->getClassificationId(owner->database(), classification, value);                \
        if (es != Zkad::eOk) return es;                                                            \
        return tevSetClassification(owner, classification);                                        \
    }                                                                                              \
    Zkad::ErrorStatus TevbDb##F##FittingStyle::getClassID(TevClassId& id) const {                  \
        return tevbCachedClassId(g##F##FittingStyleClassId, STYLE_ID, id);                         \
    }                                                                                              \
    TevbDb##F##Fitting* TevbDb##F##FittingStyle::createSampleEntity() const {                      \
        auto* fitting = new TevbDb##F##Fitting;                                                    \
        ZkDbDatabase* db = database();                                                             \
        fitting->setDatabaseDefaults(db);                                                          \
        fitting->setStyleId(objectId());                                                           \
        fitting->setObjectDefaults();                                                              \
        tevApplyLayerKey(fitting, fitting->defaultLayerKey());                                     \
        const ZkDbObjectId def = sampleDefinition(*this);                                          \
        if (!def.isNull()) fitting->setFittingDefId(def);                                          \
        return fitting;                                                                            \
    }                                                                                              \
    ZkRxObject* TevbCompSpec##F##Fitting::create() {                                               \
        return new TevbCompSpec##F##Fitting;                                                       \
    }
#include "tessaly45/fitting/fittingfamilies.def"

// ---------------------------------------------------------------------------------------------
// The families without data of their own

#define TEVB_PLAIN_FITTING(F)                                                                      \
    Zkad::ErrorStatus TevbImp##F##Fitting::copyFrom(const ZkRxObject* other) {                     \
        Zkad::ErrorStatus es = TevbImpFitting::copyFrom(other);                                    \
        if (es != Zkad::eOk) return es;                                                            \
        return TevbImp##F##Fitting::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;                 \
    }                                                                                              \
    template <class Self, class Io>                                                                \
    Zkad::ErrorStatus TevbImp##F##Fitting::walkDwg(Self&, Io& io) {                                \
        return io.status();                                                                        \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Fitting::dxfInFields(ZkDbDxfFiler* filer) {                      \
        if (filer->filerType() == ZkDb::kFileFiler) {                                              \
            int16_t version = 0;                                                                   \
            return tevDxfInBegin(filer, desc(), &version);                                         \
        }                                                                                          \
        return tevDxfInLevel<TevbImpFitting>(this, TevbImp##F##Fitting::desc(), filer,             \
                                             [&](int16_t) { return filer->filerStatus(); });       \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Fitting::dxfOutFields(ZkDbDxfFiler* filer) const {               \
        if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;               \
        return tevDxfOutLevel<TevbImpFitting>(this, TevbImp##F##Fitting::desc(), filer,            \
                                              [&] { return filer->filerStatus(); });               \
    }                                                                                              \
    void TevbImp##F##Fitting::listOwn(TevListWriter&) const {}
TEVB_PLAIN_FITTING(Pipe)
TEVB_PLAIN_FITTING(Conduit)
#undef TEVB_PLAIN_FITTING

// ---------------------------------------------------------------------------------------------
// Duct fittings

Zkad::ErrorStatus TevbImpDuctFitting::setSymbolShown(bool on) {
    return setField(symbolShown_, on);
}

bool TevbDbDuctFitting::isSymbolShown() const {
    const TevbImpDuctFitting* imp = getImpForRead();
    return imp && imp->isSymbolShown();
}

Zkad::ErrorStatus TevbDbDuctFitting::setSymbolShown(bool on) {
    TevbImpDuctFitting* imp = getImpForWrite();
    return imp ? imp->setSymbolShown(on) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevbImpDuctFitting::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpFitting::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevbImpDuctFitting::cast(other);
    if (!src) return Zkad::eInvalidInput;
    symbolShown_ = src->symbolShown_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpDuctFitting::walkDwg(Self& self, Io& io) {
    if (io.above(39)) {
        io.flag(self.symbolShown_);
        return io.status();
    }
    if constexpr (Io::isReading()) {
        // Older data has no flag: a drawing read from a file shows the symbol its definition
        // has; any other filer keeps what the fitting shows.
        if (io.filer()->filerType() == ZkDb::kFileFiler) {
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

Zkad::ErrorStatus TevbImpDuctFitting::dxfInFields(ZkDbDxfFiler* filer) {
    if (filer->filerType() == ZkDb::kFileFiler) {
        int16_t version = 0;
        return tevDxfInBegin(filer, desc(), &version);
    }
    return tevDxfInLevel<TevbImpFitting>(
        this, TevbImpDuctFitting::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
                if (g.groupCode != 65) return Zkad::eEndOfObject;
                setSymbolShown(g.integer == 1);
                return Zkad::eOk;
            });
        });
}

Zkad::ErrorStatus TevbImpDuctFitting::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;
    return tevDxfOutLevel<TevbImpFitting>(this, TevbImpDuctFitting::desc(), filer, [&] {
        filer->writeUInt16(65, symbolShown_ ? 1 : 0);
        return filer->filerStatus();
    });
}

void TevbImpDuctFitting::listOwn(TevListWriter&) const {}

// ---------------------------------------------------------------------------------------------
// Cable tray fittings

Zkad::ErrorStatus TevbImpCableTrayFitting::setPatternCode(int32_t code) {
    if (code == patternCode_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    patternCode_ = code;
    recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpCableTrayFitting::setPatternSpacing(double spacing) {
    if (!zkgeUsable(spacing)) return Zkad::eInvalidInput;
    if (tevSameValue(patternSpacing_, spacing)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    patternSpacing_ = spacing;
    recordGraphicsModified();
    return Zkad::eOk;
}

int32_t TevbDbCableTrayFitting::getPatternCode() const {
    const TevbImpCableTrayFitting* imp = getImpForRead();
    return imp ? imp->getPatternCode() : TevbImpCableTrayFitting::kDefaultPatternCode;
}

Zkad::ErrorStatus TevbDbCableTrayFitting::setPatternCode(int32_t code) {
    TevbImpCableTrayFitting* imp = getImpForWrite();
    return imp ? imp->setPatternCode(code) : Zkad::eWasNotOpen;
}

double TevbDbCableTrayFitting::getPatternSpacing() const {
    const TevbImpCableTrayFitting* imp = getImpForRead();
    return imp ? imp->getPatternSpacing() : 0.0;
}

Zkad::ErrorStatus TevbDbCableTrayFitting::setPatternSpacing(double spacing) {
    TevbImpCableTrayFitting* imp = getImpForWrite();
    return imp ? imp->setPatternSpacing(spacing) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevbImpCableTrayFitting::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpFitting::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevbImpCableTrayFitting::cast(other);
    if (!src) return Zkad::eInvalidInput;
    patternCode_ = src->patternCode_;
    patternSpacing_ = src->patternSpacing_;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpCableTrayFitting::walkDwg(Self& self, Io& io) {
    if (!io.above(30)) return io.status(); // older data keeps what the fitting has
    if constexpr (Io::isReading()) {
        uint16_t filed = 0;
        io.uint16(filed);
        if (io.ok()) self.patternCode_ = tevbPatternCodeFromFiled(filed);
    } else {
        uint16_t filed = static_cast<uint16_t>(self.patternCode_);
        io.uint16(filed);
    }
    io.real(self.patternSpacing_);
    return io.status();
}

Zkad::ErrorStatus TevbImpCableTrayFitting::dxfInFields(ZkDbDxfFiler* filer) {
    if (filer->filerType() == ZkDb::kFileFiler) {
        int16_t version = 0;
        return tevDxfInBegin(filer, desc(), &version);
    }
    return tevDxfInLevel<TevbImpFitting>(
        this, TevbImpCableTrayFitting::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
                switch (g.groupCode) {
                case 63:
                    setPatternCode(static_cast<int16_t>(g.integer));
                    return Zkad::eOk;
                case 40:
                    setPatternSpacing(g.real);
                    return Zkad::eOk;
                default:
                    return Zkad::eEndOfObject;
                }
            });
        });
}

Zkad::ErrorStatus TevbImpCableTrayFitting::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;
    return tevDxfOutLevel<TevbImpFitting>(this, TevbImpCableTrayFitting::desc(), filer, [&] {
        filer->writeUInt16(63, static_cast<uint16_t>(patternCode_));
        filer->writeDouble(40, patternSpacing_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpCableTrayFitting::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpFitting::convertUnits(data);
    if (es != Zkad::eOk) return es;
    if (data.scale.sx == 1.0) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    patternSpacing_ *= data.scale.sx;
    return Zkad::eOk;
}

void TevbImpCableTrayFitting::listOwn(TevListWriter& out) const {
    out.item(text(kLabelPattern), text(tevbPatternNameString(patternCode_)));
    // A spacing of zero is listed as the drawing's scale, which it stands for.
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const double spacing =
        std::fabs(patternSpacing_) < 1e-8 ? tevDrawingScale(db) : patternSpacing_;
    out.item(text(kLabelPatternSpacing), std::to_string(spacing));
}

// ---------------------------------------------------------------------------------------------
// Fitting-style creators

namespace {

template <class Style, class Dict>
Zkad::ErrorStatus
createFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                   uint16_t fittingType, const std::vector<const TevbPartStyleData*>& records,
                   double angle, const double (&dimensions)[4], bool nameExisting = false) {
    if (!db) {
        const TevbServiceState* state = tevbServiceState();
        db = state && state->currentDatabase ? state->currentDatabase : zkdbWorkingDatabase();
    }
    Dict dict(db);
    if (!db || !dict.isUsable()) return Zkad::eInvalidInput;
    if (dict.has(name)) {
        if (nameExisting) dict.getAt(name, id);
        return Zkad::eDuplicateKey;
    }
    auto style = std::make_unique<Style>();
    style->setObjectDefaults();
    style->setFittingType(fittingType);
    style->setAngle(angle);
    Zkad::ErrorStatus (Style::*setters[4])(double) = {&Style::setDimension1, &Style::setDimension2,
                                                      &Style::setDimension3, &Style::setDimension4};
    for (int i = 0; i < 4; ++i)
        if (std::fabs(dimensions[i]) > 1e-8) (style.get()->*setters[i])(dimensions[i]);
    for (const TevbPartStyleData* record : records) {
        if (!record) continue;
        auto copy = std::make_unique<TevbPartStyleData>();
        if (copy->copyFrom(record) == Zkad::eOk && style->addPartStyleData(copy.get()) == Zkad::eOk)
            copy.release();
    }
    ZkDbObjectId added;
    const Zkad::ErrorStatus es = dict.add(name, style.get(), added);
    if (es != Zkad::eOk) return es;
    style.release()->close();
    id = added;
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus tevbCreateCableTrayFittingStyle(
    ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name, uint16_t fittingType,
    const std::vector<const TevbPartStyleData*>& records, double angle, double dimension1,
    double dimension2, double dimension3, double dimension4) {
    return createFittingStyle<TevbDbCableTrayFittingStyle, TevbDictCableTrayFittingStyle>(
        db, id, name, fittingType, records, angle,
        {dimension1, dimension2, dimension3, dimension4});
}

Zkad::ErrorStatus tevbCreateConduitFittingStyle(
    ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name, uint16_t fittingType,
    const std::vector<const TevbPartStyleData*>& records, double angle, double dimension1,
    double dimension2, double dimension3, double dimension4) {
    return createFittingStyle<TevbDbConduitFittingStyle, TevbDictConduitFittingStyle>(
        db, id, name, fittingType, records, angle,
        {dimension1, dimension2, dimension3, dimension4});
}

Zkad::ErrorStatus tevbCreateDuctFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                             const std::string& name, uint16_t fittingType,
                                             const std::vector<const TevbPartStyleData*>& records,
                                             double angle, double dimension1, double dimension2,
                                             double dimension3, double dimension4) {
    return createFittingStyle<TevbDbDuctFittingStyle, TevbDictDuctFittingStyle>(
        db, id, name, fittingType, records, angle, {dimension1, dimension2, dimension3, dimension4},
        true);
}

Zkad::ErrorStatus tevbCreatePipeFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                             const std::string& name, uint16_t fittingType,
                                             const std::vector<const TevbPartStyleData*>& records,
                                             double angle, double dimension1, double dimension2,
                                             double dimension3, double dimension4) {
    return createFittingStyle<TevbDbPipeFittingStyle, TevbDictPipeFittingStyle>(
        db, id, name, fittingType, records, angle, {dimension1, dimension2, dimension3, dimension4},
        true);
}
