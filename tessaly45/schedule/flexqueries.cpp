#include "tessaly45/schedule/flexqueries.h"

#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/electrical/wirecircuits.h"
#include "tessaly45/schedule/familyqueries.h"
#include "tessaly45/schedule/wirevalues.h"
#include "tevbenummap/enummap.h"

TEVB_DEFINE_QUERY(TevbQueryTevbDbMultiSegment, TevbQueryTevbDbBldSrvMember, TevbDbMultiSegment)
TEVB_DEFINE_QUERY(TevbQueryTevbDbDuctFlex, TevbQueryTevbDbMultiSegment, TevbDbDuctFlex)
TEVB_DEFINE_QUERY(TevbQueryTevbDbPipeFlex, TevbQueryTevbDbMultiSegment, TevbDbPipeFlex)
TEVB_DEFINE_QUERY(TevbQueryTevbDbDuctCustomFitting, TevbQueryTevbDbBldSrvMember,
                  TevbDbDuctCustomFitting)
TEVB_DEFINE_QUERY(TevbQueryTevbDbPipeCustomFitting, TevbQueryTevbDbBldSrvMember,
                  TevbDbPipeCustomFitting)
TEVB_DEFINE_QUERY(TevbQueryTevbDbWire, TevbQueryTevbDbMultiSegment, TevbDbWire)

TEVB_DEFINE_COMPSPEC(DuctFlex)
TEVB_DEFINE_COMPSPEC(PipeFlex)
TEVB_DEFINE_COMPSPEC(DuctCustomFitting)
TEVB_DEFINE_COMPSPEC(PipeCustomFitting)
TEVB_DEFINE_COMPSPEC(Wire)

namespace {

constexpr int32_t kFamilyThreshold = 15000;
constexpr int32_t kTypeThreshold = 20000;

} // namespace

Zkad::ErrorStatus TevbQueryTevbDbMultiSegment::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                                TevScheduleValue& value) {
    using Q = TevbQueryTevbDbMultiSegment;
    return tevbQueryDispatch<TevbQueryTevbDbBldSrvMember>(
        *this, obj, id, value, kFamilyThreshold,
        {{3000, &Q::getSummedLength}, {3002, &Q::getSystemAbbreviation}});
}

Zkad::ErrorStatus TevbQueryTevbDbMultiSegment::registerProperties() {
    TevbQueryTevbDbBldSrvMember::registerProperties();
    tevbRegisterNamed(*this, {{3000, 667}, {3002, 703}});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbMultiSegment::getSystemName(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    if (!TevbDbSystemDef::cast(obj) && !TevbDbMultiSegment::cast(obj))
        return Zkad::eWrongObjectType;
    return TevbQueryTevbDbBldSrvMember::getSystemName(obj, value);
}

Zkad::ErrorStatus TevbQueryTevbDbMultiSegment::getSummedLength(ZkDbObject* obj,
                                                               TevScheduleValue& value) {
    // The chain's length: each swept segment's path over its whole interval; a missing
    // segment adds nothing.
    return tevbAnswerOf(obj, value, &TevbDbMultiSegment::getChainLength);
}

Zkad::ErrorStatus TevbQueryTevbDbMultiSegment::getSystemAbbreviation(ZkDbObject* obj,
                                                                     TevScheduleValue& value) {
    return getFamilySystemAbbreviation(obj, TevbDbMultiSegment::desc(), value);
}

// Flexible ducts and pipes answer alike: their threshold, the system names at 3001, then the
// multi-segment dispatch.
#define TEVB_FLEX_QUERY_DISPATCH(CLASS)                                                            \
    Zkad::ErrorStatus CLASS::getPropertyValue(ZkDbObject* obj, int32_t id,                         \
                                              TevScheduleValue& value) {                           \
        static constexpr TevbQueryRow<CLASS> kRows[] = {{3001, &CLASS::getSystemName}};            \
        return tevbQueryDispatch<TevbQueryTevbDbMultiSegment>(*this, obj, id, value,               \
                                                              kTypeThreshold, kRows);              \
    }
TEVB_FLEX_QUERY_DISPATCH(TevbQueryTevbDbDuctFlex)
TEVB_FLEX_QUERY_DISPATCH(TevbQueryTevbDbPipeFlex)
#undef TEVB_FLEX_QUERY_DISPATCH

Zkad::ErrorStatus TevbQueryTevbDbDuctFlex::registerProperties() {
    TevbQueryTevbDbMultiSegment::registerProperties();
    tevbRegisterNamed(*this, {{3001, 702}});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbPipeFlex::registerProperties() {
    TevbQueryTevbDbMultiSegment::registerProperties();
    tevbRegisterNamed(*this, {{3001, 702}});
    tevbRegisterCatalog(*this, kTypeThreshold, {601});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbDuctCustomFitting::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                                     TevScheduleValue& value) {
    if (id >= kFamilyThreshold) return getCatalogProperty(obj, value, id - kFamilyThreshold);
    return TevbQueryTevbDbBldSrvMember::getPropertyValue(obj, id, value);
}

Zkad::ErrorStatus TevbQueryTevbDbDuctCustomFitting::registerProperties() {
    return TevbQueryTevbDbBldSrvMember::registerProperties();
}

Zkad::ErrorStatus TevbQueryTevbDbPipeCustomFitting::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                                     TevScheduleValue& value) {
    if (id >= kFamilyThreshold) return getCatalogProperty(obj, value, id - kFamilyThreshold);
    if (id == 1250) {
        const TevbDbPipeCustomFitting* fitting = TevbDbPipeCustomFitting::cast(obj);
        if (!fitting) return Zkad::eWrongObjectType;
        return tevbScheduleConnectionWidths(fitting, value);
    }
    return TevbQueryTevbDbBldSrvMember::getPropertyValue(obj, id, value);
}

Zkad::ErrorStatus TevbQueryTevbDbPipeCustomFitting::registerProperties() {
    TevbQueryTevbDbBldSrvMember::registerProperties();
    registerProperty(1250, tevbPropertyDisplayName(601));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                        TevScheduleValue& value) {
    if (id >= kTypeThreshold) return getCatalogProperty(obj, value, id - kTypeThreshold);
    switch (id) {
    case 8000:
    case 8017:
        return getCircuitTrace(id, obj, value);
    case 8015:
        return getDeviceCircuitNames(obj, value);
    case 8016:
        return getWireValue(obj, value);
    case 8018:
        return getFirstCircuitRunLength(obj, value);
    case 8011:
        break;
    default:
        if (id > 8000 && id <= 8022) return getWireOrStyleValue(obj, id, value);
        break;
    }
    return TevbQueryTevbDbMultiSegment::getPropertyValue(obj, id, value);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::registerProperties() {
    TevbQueryTevbDbMultiSegment::registerProperties();
    tevbRegisterNamed(*this, {{8000, 629}, {8018, 707}, {8017, 708}, {8001, 640}, {8002, 639},
                              {8003, 641}, {8004, 677}, {8005, 675}, {8006, 674}, {8007, 676},
                              {8008, 680}, {8009, 653}, {8010, 652}, {8012, 654}, {8013, 678},
                              {8014, 681}, {8015, 682}, {8016, 645}, {8019, 664}, {8020, 663},
                              {8021, 665}, {8022, 679}});
    return Zkad::eOk;
}

namespace {

// The members a wire reaches, with the connector index each is reached at.
std::vector<TevbWireConnectedMember> connectedMembers(const TevbDbWire& wire) {
    std::vector<ZkDbObjectId> ids;
    std::vector<int32_t> indices;
    std::vector<TevbWireConnectedMember> members;
    if (wire.getConnectedMembers(ids, indices) != Zkad::eOk) return members;
    for (size_t i = 0; i < ids.size() && i < indices.size(); ++i)
        members.push_back({ids[i], indices[i]});
    return members;
}

} // namespace

Zkad::ErrorStatus TevbQueryTevbDbWire::getCircuitTrace(int32_t id, ZkDbObject* obj,
                                                       TevScheduleValue& value) {
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    if (!wire) return Zkad::eWrongObjectType;
    std::vector<ZkDbObjectId> circuits;
    double load = 0.0, length = 0.0;
    const Zkad::ErrorStatus traced = tevbCollectWireCircuitsByIds({wire->objectId()}, circuits,
                                                                  load, length, wire->database());
    return tevbScheduleCircuitTrace(id, traced, circuits, length, value);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getDeviceCircuitNames(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    if (!wire) return Zkad::eWrongObjectType;
    return tevbScheduleDeviceCircuitNames(connectedMembers(*wire), value);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getWireValue(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbWire::getWiringElevation);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getFirstCircuitRunLength(ZkDbObject* obj,
                                                                TevScheduleValue& value) {
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    if (!wire) return Zkad::eWrongObjectType;
    return tevbScheduleFirstCircuitRunLength(connectedMembers(*wire), wire->database(), value);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getWireOrStyleValue(ZkDbObject* obj, int32_t id,
                                                           TevScheduleValue& value) {
    if (const TevbDbWireStyle* style = TevbDbWireStyle::cast(obj))
        return tevbWireStyleValue(*style, id, value);
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    if (!wire) return Zkad::eInvalidInput;
    if (id < 8001 || id > 8022) return Zkad::eWrongObjectType;
    if (tevbWireGroupText(*wire, id, value)) return Zkad::eOk;
    if (id == 8011 || (id >= 8015 && id <= 8018)) return Zkad::eWrongObjectType;
    ZkDbObjectPointer<TevbDbWireStyle> style(wire->getStyleId(), ZkDb::kForRead);
    if (!style) return Zkad::eOk;
    return tevbWireStyleValue(*style.object(), id, value);
}
