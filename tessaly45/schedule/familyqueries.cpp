#include "tessaly45/schedule/familyqueries.h"
#include "tessaly45/schedule/querysupport.h"

#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/run/segmentstyle.h"
#include "tevbase/formatters.h"
#include "tevbenummap/enummap.h"
#include "tevscheduledata/walkmemo.h"

TEVB_DEFINE_QUERY(TevbQueryTevbDbSegment, TevbQueryTevbDbBldSrvMember, TevbDbSegment)
TEVB_DEFINE_QUERY(TevbQueryTevbDbDuct, TevbQueryTevbDbSegment, TevbDbDuct)
TEVB_DEFINE_QUERY(TevbQueryTevbDbPipe, TevbQueryTevbDbSegment, TevbDbPipe)
TEVB_DEFINE_QUERY(TevbQueryTevbDbCableTray, TevbQueryTevbDbSegment, TevbDbCableTray)
TEVB_DEFINE_QUERY(TevbQueryTevbDbConduit, TevbQueryTevbDbSegment, TevbDbConduit)
TEVB_DEFINE_QUERY(TevbQueryTevbDbFitting, TevbQueryTevbDbBldSrvMember, TevbDbFitting)
TEVB_DEFINE_QUERY(TevbQueryTevbDbDuctFitting, TevbQueryTevbDbFitting, TevbDbDuctFitting)
TEVB_DEFINE_QUERY(TevbQueryTevbDbPipeFitting, TevbQueryTevbDbFitting, TevbDbPipeFitting)
TEVB_DEFINE_QUERY(TevbQueryTevbDbCableTrayFitting, TevbQueryTevbDbFitting, TevbDbCableTrayFitting)
TEVB_DEFINE_QUERY(TevbQueryTevbDbConduitFitting, TevbQueryTevbDbFitting, TevbDbConduitFitting)

namespace {

constexpr int32_t kFamilyThreshold = 15000;
constexpr int32_t kTypeThreshold = 20000;

// The catalog record and profile of a run's style, for the section getters: the run's style
// opened with the style class S (when that fails: 0 and no value), or a style of class S
// itself. Any other object: 46. A run's answer is worked out once per style in a walk (kind
// tells the answers apart). fn(record, value, profile id) answers.
template <class Run, class S, class Fn>
Zkad::ErrorStatus withRunStyle(ZkDbObject* obj, TevScheduleValue& value, const void* kind, Fn fn) {
    return tevbStyleAnswer<Run, S>(obj, value, kind, 0, Zkad::eOk,
                                   [&fn](S& style, TevScheduleValue& v) -> Zkad::ErrorStatus {
                                       ZkDbObjectId profileId;
                                       Zkad::ErrorStatus es = style.getProfileId(profileId);
                                       if (es != Zkad::eOk) return es;
                                       return fn(style.getPartCatalogData(), v, profileId);
                                   });
}

template <class Run, class S>
Zkad::ErrorStatus styleSizeText(ZkDbObject* obj, TevScheduleValue& value) {
    static char kKind; // its address names the kind of answer (one per instance)
    return withRunStyle<Run, S>(
        obj, value, &kKind,
        [](TevbPartCatalogData* record, TevScheduleValue& v, const ZkDbObjectId& p) {
            return TevbQueryTevbDbBldSrvMember::getSizeText(record, v, p);
        });
}

} // namespace

// Straight runs.

Zkad::ErrorStatus TevbQueryTevbDbSegment::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                           TevScheduleValue& value) {
    using Q = TevbQueryTevbDbSegment;
    static constexpr TevbQueryRow<Q> kRows[] = {
        {1000, &Q::getLength},
        {1001, &Q::getNetLength},
        {1002, &Q::getSystemName},
        {1003, 901},
        {1004, 501},
        {1005, 902},
        {1006, &Q::getInsulationThickness},
        {1007, &Q::getLiningThickness},
        {1008, &Q::getSystemAbbreviation},
        {1009, &Q::getStyleText804},
        {1011, &Q::getStyleDimensionA},
        {1012, &Q::getStyleDimensionB},
    };
    return tevbQueryDispatch<TevbQueryTevbDbBldSrvMember>(*this, obj, id, value, kFamilyThreshold,
                                                          kRows);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::registerProperties() {
    TevbQueryTevbDbBldSrvMember::registerProperties();
    tevbRegisterNamed(*this, {{1000, 667}, {1008, 703}, {1011, 655}, {1012, 706}});
    tevbRegisterCatalog(*this, kFamilyThreshold, {801});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getLength(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbSegment::getLength);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getNetLength(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbSegment::getNetLength);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getInsulationThickness(ZkDbObject* obj,
                                                                 TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbSegment::getInsulationThickness);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getLiningThickness(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbSegment::getLiningThickness);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getSystemAbbreviation(ZkDbObject* obj,
                                                                TevScheduleValue& value) {
    return getFamilySystemAbbreviation(obj, TevbDbSegment::desc(), value);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getStyleText804(ZkDbObject* obj,
                                                          TevScheduleValue& value) {
    if (TevbDbSegment* run = TevbDbSegment::cast(obj)) {
        static char kKind; // its address names the kind of answer
        const ZkDbObjectId styleId = run->getStyleId();
        return tevScheduleSharedValue(&kKind, styleId, 0, value, [&styleId](TevScheduleValue& v) {
            ZkDbObjectPointer<TevbDbDictRecord> style(styleId, ZkDb::kForRead);
            if (!style) return Zkad::eInvalidInput;
            TevbPartCatalogData* record = style->getPartCatalogData();
            if (!record) return Zkad::eInvalidInput;
            std::string text;
            record->getText804(text);
            v.setText(text);
            return Zkad::eOk;
        });
    }
    if (TevbDbDictRecord* style = TevbDbDictRecord::cast(obj)) {
        TevbPartCatalogData* record = style->getPartCatalogData();
        if (!record) return Zkad::eOk;
        std::string text;
        record->getText804(text);
        value.setText(text);
        return Zkad::eOk;
    }
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getStyleDimensionA(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    static char kKind; // its address names the kind of answer
    return withRunStyle<TevbDbSegment, TevbDbSegmentStyle>(
        obj, value, &kKind,
        [](TevbPartCatalogData* record, TevScheduleValue& v, const ZkDbObjectId& profileId) {
            return getDimensionA(record, v, profileId);
        });
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getStyleDimensionB(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    static char kKind; // its address names the kind of answer
    return withRunStyle<TevbDbSegment, TevbDbSegmentStyle>(
        obj, value, &kKind,
        [](TevbPartCatalogData* record, TevScheduleValue& v, const ZkDbObjectId& profileId) {
            return getDimensionB(record, v, profileId);
        });
}

// Ducts.

Zkad::ErrorStatus TevbQueryTevbDbDuct::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                        TevScheduleValue& value) {
    using Q = TevbQueryTevbDbDuct;
    return tevbQueryDispatch<TevbQueryTevbDbSegment>(
        *this, obj, id, value, kTypeThreshold,
        {{1010, &Q::getStyleSizeText}, {1500, &Q::getShapeName}});
}

Zkad::ErrorStatus TevbQueryTevbDbDuct::registerProperties() {
    TevbQueryTevbDbSegment::registerProperties();
    tevbRegisterNamed(*this, {{1006, 662}, {1007, 668}, {1001, 642}, {1500, 626}, {1010, 695}});
    tevbRegisterCatalog(*this, kTypeThreshold, {502, 501});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbDuct::getShapeName(ZkDbObject* obj, TevScheduleValue& value) {
    TevbDbSegment* run = TevbDbSegment::cast(obj);
    if (!run) return Zkad::eWrongObjectType;
    ZkGePoint3d point;
    int32_t connector = 0;
    ZkDbObjectId systemId, profileId;
    ZkGeVector3d direction;
    if (run->getNearestConnector(ZkGePoint3d(0, 0, 0), point, connector, systemId, profileId,
                                 direction) != Zkad::eOk)
        return Zkad::eWrongObjectType;
    if (profileId.isNull()) return Zkad::eInvalidInput;
    static char kKind; // its address names the kind of answer
    return tevScheduleSharedValue(&kKind, profileId, 0, value, [&profileId](TevScheduleValue& v) {
        ZkDbObjectPointer<TevbDbProfileDef> profile(profileId, ZkDb::kForRead);
        if (!profile) return Zkad::eInvalidInput;
        v.setText(tevbProfileShapeName(profile->getShapeType()));
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbQueryTevbDbDuct::getStyleSizeText(ZkDbObject* obj, TevScheduleValue& value) {
    return styleSizeText<TevbDbDuct, TevbDbDuctStyle>(obj, value);
}

// Pipes.

Zkad::ErrorStatus TevbQueryTevbDbPipe::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                        TevScheduleValue& value) {
    using Q = TevbQueryTevbDbPipe;
    return tevbQueryDispatch<TevbQueryTevbDbSegment>(*this, obj, id, value, kTypeThreshold,
                                                     {{1200, &Q::getFittingDefinitionName}});
}

Zkad::ErrorStatus TevbQueryTevbDbPipe::registerProperties() {
    TevbQueryTevbDbSegment::registerProperties();
    tevbRegisterNamed(*this, {{1006, 662}, {1001, 642}, {1200, 624}, {1009, 625}});
    tevbRegisterCatalog(*this, kTypeThreshold, {501, 601, 901, 902});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbPipe::getFittingDefinitionName(ZkDbObject* obj,
                                                                TevScheduleValue& value) {
    value.setText(std::string());
    TevbDbPipe* pipe = TevbDbPipe::cast(obj);
    if (!pipe) return Zkad::eWrongObjectType;
    ZkDbObjectId defId = pipe->getThirdFittingDefId();
    if (defId.isNull()) return Zkad::eOk;
    ZkDbObjectPointer<TevbDbFittingDef> def(defId, ZkDb::kForRead);
    if (!def) return Zkad::eOk;
    std::string name;
    def->getName(name);
    value.setText(name);
    return Zkad::eOk;
}

// Cable trays and conduits answer alike: their threshold, the style's section size at 1010, then
// the straight runs' dispatch.
#define TEVB_SIZED_RUN_QUERY(KIND)                                                                 \
    Zkad::ErrorStatus TevbQueryTevbDb##KIND::getPropertyValue(ZkDbObject* obj, int32_t id,         \
                                                              TevScheduleValue& value) {           \
        using Q = TevbQueryTevbDb##KIND;                                                           \
        static constexpr TevbQueryRow<Q> kRows[] = {{1010, &Q::getStyleSizeText}};                 \
        return tevbQueryDispatch<TevbQueryTevbDbSegment>(*this, obj, id, value, kTypeThreshold,    \
                                                         kRows);                                   \
    }                                                                                              \
    Zkad::ErrorStatus TevbQueryTevbDb##KIND::getStyleSizeText(ZkDbObject* obj,                     \
                                                              TevScheduleValue& value) {           \
        return styleSizeText<TevbDb##KIND, TevbDb##KIND##Style>(obj, value);                       \
    }
TEVB_SIZED_RUN_QUERY(CableTray)
TEVB_SIZED_RUN_QUERY(Conduit)
#undef TEVB_SIZED_RUN_QUERY

Zkad::ErrorStatus TevbQueryTevbDbCableTray::registerProperties() {
    TevbQueryTevbDbSegment::registerProperties();
    tevbRegisterNamed(*this, {{1010, 695}});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbConduit::registerProperties() {
    TevbQueryTevbDbSegment::registerProperties();
    tevbRegisterNamed(*this, {{1010, 695}});
    tevbRegisterCatalog(*this, kTypeThreshold, {600});
    return Zkad::eOk;
}

// Fittings.

Zkad::ErrorStatus TevbQueryTevbDbFitting::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                           TevScheduleValue& value) {
    using Q = TevbQueryTevbDbFitting;
    static constexpr TevbQueryRow<Q> kRows[] = {
        {4000, &Q::getSystemName},
        {4001, 901},
        {4002, 902},
        {4003, &Q::getFirstThickness},
        {4004, &Q::getSecondThickness},
        {4005, &Q::getSystemAbbreviation},
    };
    return tevbQueryDispatch<TevbQueryTevbDbBldSrvMember>(*this, obj, id, value, kFamilyThreshold,
                                                          kRows);
}

Zkad::ErrorStatus TevbQueryTevbDbFitting::registerProperties() {
    TevbQueryTevbDbBldSrvMember::registerProperties();
    tevbRegisterNamed(*this, {{4005, 703}});
    tevbRegisterCatalog(*this, kFamilyThreshold, {801, 802});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbFitting::getFirstThickness(ZkDbObject* obj,
                                                            TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbFitting::getShellThickness);
}

Zkad::ErrorStatus TevbQueryTevbDbFitting::getSecondThickness(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbFitting::getLiningThickness);
}

Zkad::ErrorStatus TevbQueryTevbDbFitting::getSystemAbbreviation(ZkDbObject* obj,
                                                                TevScheduleValue& value) {
    return getFamilySystemAbbreviation(obj, TevbDbFitting::desc(), value);
}

// The fitting families: their threshold, then the fitting's dispatch.
#define TEVB_FITTING_QUERY_DISPATCH(CLASS)                                                         \
    Zkad::ErrorStatus CLASS::getPropertyValue(ZkDbObject* obj, int32_t id,                         \
                                              TevScheduleValue& value) {                           \
        if (id >= kTypeThreshold) return getCatalogProperty(obj, value, id - kTypeThreshold);      \
        return TevbQueryTevbDbFitting::getPropertyValue(obj, id, value);                           \
    }
TEVB_FITTING_QUERY_DISPATCH(TevbQueryTevbDbPipeFitting)
TEVB_FITTING_QUERY_DISPATCH(TevbQueryTevbDbCableTrayFitting)
TEVB_FITTING_QUERY_DISPATCH(TevbQueryTevbDbConduitFitting)
#undef TEVB_FITTING_QUERY_DISPATCH

Zkad::ErrorStatus TevbQueryTevbDbDuctFitting::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                               TevScheduleValue& value) {
    using Q = TevbQueryTevbDbDuctFitting;
    return tevbQueryDispatch<TevbQueryTevbDbFitting>(*this, obj, id, value, kTypeThreshold,
                                                     {{4006, &Q::getFittingFlag}});
}

Zkad::ErrorStatus TevbQueryTevbDbDuctFitting::getFittingFlag(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    const TevbDbDuctFitting* fitting = TevbDbDuctFitting::cast(obj);
    if (!fitting) return Zkad::eWrongObjectType;
    value.setBoolean(fitting->isSymbolShown());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbDuctFitting::registerProperties() {
    TevbQueryTevbDbFitting::registerProperties();
    tevbRegisterNamed(*this, {{4003, 662}, {4004, 668}, {4006, 644}});
    tevbRegisterCatalog(*this, kTypeThreshold, {502, 501});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbPipeFitting::registerProperties() {
    TevbQueryTevbDbFitting::registerProperties();
    tevbRegisterNamed(*this, {{4003, 662}});
    tevbRegisterCatalog(*this, kTypeThreshold, {501, 601, 901, 902});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbCableTrayFitting::registerProperties() {
    return TevbQueryTevbDbFitting::registerProperties();
}

Zkad::ErrorStatus TevbQueryTevbDbConduitFitting::registerProperties() {
    TevbQueryTevbDbFitting::registerProperties();
    tevbRegisterCatalog(*this, kTypeThreshold, {600});
    return Zkad::eOk;
}

// Custom fittings.

Zkad::ErrorStatus tevbScheduleConnectionWidths(const TevbDbBuildingServiceMember* member,
                                               TevScheduleValue& value) {
    if (!member) return Zkad::eWrongObjectType;
    std::string text;
    const int32_t count = member->getConnectionComponentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbConnectionComponentMember* component = member->getConnectionComponent(i);
        if (component && !component->isBoundToGeometry()) {
            const ZkDbObjectId profileId = component->getProfileId();
            ZkDbObjectPointer<TevbDbProfileDef> profile(profileId, ZkDb::kForRead);
            if (!profileId.isNull() && profile) {
                if (!text.empty()) text += ";";
                text += tevFormatLengthDefault(profile->getWidth());
            }
        }
        value.setText(text);
    }
    return Zkad::eOk;
}
