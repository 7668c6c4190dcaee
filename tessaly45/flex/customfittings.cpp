// The duct and pipe custom fittings: everything the two families define alike from
// customfittingfamilies.def. (Their display representations and the haloed lines they give
// other displays: flexdisplays.cpp.)

#include "tessaly45/flex/customfittings.h"

#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/family/familysupport.h"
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
#include "zk/ge/line3d.h"

#include <climits>
#include <string>

// The runtime classes of the families, matching their rows in the module's class list.
#define TEVB_CUSTOM_FITTING_FAMILY(F, DXF, STYLE_DXF, TYPE_WORD, STYLE_DICTIONARY, ...)            \
    TEV_RX_DEFINE_FILED(TevbImp##F, TevbImpMultiSegment, &TevbImp##F::create)                      \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F, TevbDbMultiSegment, &TevbDb##F::create)                    \
    TEV_RX_DEFINE_FILED(TevbImp##F##Style, TevbImpMultiSegmentStyle, &TevbImp##F##Style::create)   \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##F##Style, TevbDbMultiSegmentStyle, &TevbDb##F##Style::create) \
    TEVB_DEFINE_DICT(TevbDict##F##Style, STYLE_DICTIONARY, TevbDb##F##Style, true)
#include "tessaly45/flex/customfittingfamilies.def"

namespace {

using namespace tevbflex;
using namespace tevbfamily;

// Labels of the listing lines.
constexpr int kLabelStyle = 615;
constexpr int kLabelSystem = 616;
// The answer of a style's classification setter for classification 0.
constexpr Zkad::ErrorStatus kNoClassification = static_cast<Zkad::ErrorStatus>(335);

std::string text(int id) {
    return tevLoadString(tevbResourceModule(), id);
}

// The listing of a member's system definition and style.
void listSystemAndStyle(const TevbImpMultiSegment& member, TevListWriter& out) {
    const ZkDbObjectId system = member.getSystemId();
    if (!system.isNull()) out.item(text(kLabelSystem), system.asString());
    const ZkDbObjectId style = member.getStyleId();
    if (!style.isNull()) tevbListStyleLine(out, text(kLabelStyle), style);
}

} // namespace

#define TEVB_CUSTOM_FITTING_FAMILY(F, DXF, STYLE_DXF, TYPE_WORD, STYLE_DICTIONARY, CLASSIFICATION, \
                                   ID, STYLE_ID, COUNT_LABEL, IMP_ID, STYLE_IMP_ID, SYSTEM)        \
    ZkRxObject* TevbImp##F::create() {                                                             \
        return new TevbImp##F;                                                                     \
    }                                                                                              \
    template <class Self, class Io> Zkad::ErrorStatus TevbImp##F::walkDwg(Self&, Io& io) {         \
        return io.status();                                                                        \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F::dwgInFields(ZkDbDwgFiler* filer) {                               \
        return tevDwgInLevel<TevbImpMultiSegment>(this, TevbImp##F::desc(), filer);                \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F::dwgOutFields(ZkDbDwgFiler* filer) const {                        \
        return tevDwgOutLevel<TevbImpMultiSegment>(this, filer);                                   \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F::dxfInFields(ZkDbDxfFiler* filer) {                               \
        return tevDxfInLevel<TevbImpMultiSegment>(this, TevbImp##F::desc(), filer,                 \
                                                  [filer](int16_t) { return filer->filerStatus(); }); \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F::dxfOutFields(ZkDbDxfFiler* filer) const {                        \
        return tevDxfOutLevel<TevbImpMultiSegment>(this, TevbImp##F::desc(), filer,                \
                                                   [filer] { return filer->filerStatus(); });      \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F::copyFrom(const ZkRxObject* other) {                              \
        TevbImpMultiSegment::copyFrom(other);                                                      \
        return TevbImp##F::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;                          \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F::audit(TevAuditInfo* info) {                                      \
        TevbImpMultiSegment::audit(info);                                                          \
        auditStyleAndSystem<TevbDb##F##Style, TevbDict##F##Style, TevbDb##SYSTEM,                  \
                            TevbDict##SYSTEM>(*this, info);                                        \
        return Zkad::eOk;                                                                          \
    }                                                                                              \
    void TevbImp##F::list(TevListWriter& out) const {                                              \
        TevbImpMultiSegment::list(out);                                                            \
        listSystemAndStyle(*this, out);                                                            \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F::setDatabaseDefaults(ZkDbDatabase* db) {                          \
        Zkad::ErrorStatus es = TevbImpMultiSegment::setDatabaseDefaults(db);                       \
        if (es != Zkad::eOk) return es;                                                            \
        defaultStyleAndSystem<TevbDict##F##Style, TevbDict##SYSTEM>(*this, db);                    \
        return Zkad::eOk;                                                                          \
    }                                                                                              \
    TEVB_FLEX_MEMBER_ANSWERS(F, ID, TYPE_WORD)                                                     \
    ZkRxObject* TevbImp##F##Style::create() {                                                      \
        return new TevbImp##F##Style;                                                              \
    }                                                                                              \
    template <class Self, class Io>                                                                \
    Zkad::ErrorStatus TevbImp##F##Style::walkDwg(Self&, Io& io) {                                  \
        return io.status();                                                                        \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Style::dwgInFields(ZkDbDwgFiler* filer) {                        \
        return tevDwgInLevel<TevbImpMultiSegmentStyle>(this, TevbImp##F##Style::desc(), filer);    \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Style::dwgOutFields(ZkDbDwgFiler* filer) const {                 \
        return tevDwgOutLevel<TevbImpMultiSegmentStyle>(this, filer);                              \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Style::dxfInFields(ZkDbDxfFiler* filer) {                        \
        return tevDxfInLevel<TevbImpMultiSegmentStyle>(                                            \
            this, TevbImp##F##Style::desc(), filer,                                                \
            [filer](int16_t) { return filer->filerStatus(); });                                    \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Style::dxfOutFields(ZkDbDxfFiler* filer) const {                 \
        return tevDxfOutLevel<TevbImpMultiSegmentStyle>(this, TevbImp##F##Style::desc(), filer,    \
                                                        [filer] { return filer->filerStatus(); }); \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Style::copyFrom(const ZkRxObject* other) {                       \
        TevbImpMultiSegmentStyle::copyFrom(other);                                                 \
        return TevbImp##F##Style::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;                   \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Style::audit(TevAuditInfo* info) {                               \
        TevbImpMultiSegmentStyle::audit(info);                                                     \
        return Zkad::eOk;                                                                          \
    }                                                                                              \
    void TevbImp##F##Style::list(TevListWriter& out) const {                                       \
        TevbImpDictRecord::list(out);                                                              \
        out.item(text(COUNT_LABEL), std::to_string(getPartStyleDataCount()));                      \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##F##Style::setClassification(uint32_t value) {                       \
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;                                       \
        if (value == 0) return kNoClassification;                                                  \
        ZkDbObject* owner = ownerObject();                                                         \
        if (!owner) return Zkad::eInvalidInput;                                                    \
        ZkDbObjectId classification;                                                               \
        Zkad::ErrorStatus es = TevbClassificationManager##F##Style::instance().getClassificationId( \
            owner->database(), classification, value);                                             \
        if (es != Zkad::eOk) return es;                                                            \
        return tevSetClassification(owner, classification);                                        \
    }                                                                                              \
    Zkad::ErrorStatus TevbDb##F##Style::getClassID(TevClassId& id) const {                         \
        return tevbCachedClassId(g##F##StyleClassId, STYLE_ID, id);                                    \
    }                                                                                              \
    TevbDb##F* TevbDb##F##Style::createSampleEntity() const {                                      \
        auto* fitting = new TevbDb##F;                                                             \
        fitting->setDatabaseDefaults(database());                                                  \
        fitting->setStyleId(objectId());                                                           \
        /* No key named: the family's type word. */                                                \
        tevbApplyLayerKey(fitting, nullptr);                                                       \
        const ZkGePoint3d points[] = {{0, 0, 0}, {30, 0, 0}, {60, 30, 0}};                         \
        for (int i = 0; i < 2; ++i) {                                                              \
            auto sweep = std::make_unique<TevbGeCurveSweep>();                                     \
            std::unique_ptr<ZkGeCurve3d> path =                                                    \
                std::make_unique<ZkGeLineSeg3d>(points[i], points[i + 1]);                         \
            sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis);                                   \
            auto profile = std::make_unique<TevProfile>(ZkGePoint2d(0, 0));                        \
            profile->makeCircle(5.0);                                                              \
            sweep->setStartProfile(std::move(profile));                                            \
            if (i == 0)                                                                            \
                sweep->setEndMitre(true);                                                          \
            else                                                                                   \
                sweep->setStartMitre(true);                                                        \
            fitting->appendSegment(std::move(sweep));                                              \
        }                                                                                          \
        return fitting;                                                                            \
    }                                                                                              \
    TevbClassificationManager##F##Style::TevbClassificationManager##F##Style()                     \
        : TevClassificationManager(TevbDb##F##Style::desc(), CLASSIFICATION) {}                    \
    TevbClassificationManager##F##Style& TevbClassificationManager##F##Style::instance() {         \
        static TevbClassificationManager##F##Style manager;                                        \
        return manager;                                                                            \
    }                                                                                              \
    Zkad::ErrorStatus TevbClassificationManager##F##Style::getClassificationId(                    \
        ZkDbDatabase* db, ZkDbObjectId& id, uint32_t value) const {                                \
        id = ZkDbObjectId();                                                                       \
        const std::string name =                                                                   \
            value > INT32_MAX ? std::string()                                                      \
                              : tevbClassificationName(static_cast<int32_t>(value));               \
        if (name.empty()) return Zkad::eInvalidInput;                                              \
        return findClassification(db, name, id);                                                   \
    }
#include "tessaly45/flex/customfittingfamilies.def"

Zkad::ErrorStatus
tevbCreateDuctCustomFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                                 const std::vector<const TevbPartStyleData*>& records) {
    return createMultiSegmentStyle<TevbDbDuctCustomFittingStyle, TevbDictDuctCustomFittingStyle>(
        db, id, name, records);
}

Zkad::ErrorStatus
tevbCreatePipeCustomFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                                 const std::vector<const TevbPartStyleData*>& records) {
    return createMultiSegmentStyle<TevbDbPipeCustomFittingStyle, TevbDictPipeCustomFittingStyle>(
        db, id, name, records);
}
