#include "tessaly45/schedule/flexqueries.h"

#include "tessaly45/definitions/systemdef.h"

TEVB_DEFINE_QUERY(TevbQueryTevbDbMultiSegment, TevbQueryTevbDbBldSrvMember, TevbDbMultiSegment)
TEVB_DEFINE_QUERY(TevbQueryTevbDbDuctFlex, TevbQueryTevbDbMultiSegment, TevbDbDuctFlex)
TEVB_DEFINE_QUERY(TevbQueryTevbDbPipeFlex, TevbQueryTevbDbMultiSegment, TevbDbPipeFlex)

#define TEVB_FLEX_COMPSPEC(NAME)                                                                   \
    TEV_RX_DEFINE_FILED(TevbCompSpec##NAME, TevCompSpec, &TevbCompSpec##NAME::create)              \
    ZkRxObject* TevbCompSpec##NAME::create() {                                                     \
        return new TevbCompSpec##NAME;                                                             \
    }
TEVB_FLEX_COMPSPEC(DuctFlex)
TEVB_FLEX_COMPSPEC(PipeFlex)
#undef TEVB_FLEX_COMPSPEC

namespace {

constexpr int32_t kFamilyThreshold = 15000;
constexpr int32_t kTypeThreshold = 20000;

} // namespace

Zkad::ErrorStatus TevbQueryTevbDbMultiSegment::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                                TevScheduleValue& value) {
    if (id >= kFamilyThreshold) return getCatalogProperty(obj, value, id - kFamilyThreshold);
    switch (id) {
    case 3000:
        return getSummedLength(obj, value);
    case 3002:
        return getSystemAbbreviation(obj, value);
    default:
        return TevbQueryTevbDbBldSrvMember::getPropertyValue(obj, id, value);
    }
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

Zkad::ErrorStatus TevbQueryTevbDbDuctFlex::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                            TevScheduleValue& value) {
    if (id >= kTypeThreshold) return getCatalogProperty(obj, value, id - kTypeThreshold);
    if (id == 3001) return getSystemName(obj, value);
    return TevbQueryTevbDbMultiSegment::getPropertyValue(obj, id, value);
}

Zkad::ErrorStatus TevbQueryTevbDbDuctFlex::registerProperties() {
    TevbQueryTevbDbMultiSegment::registerProperties();
    tevbRegisterNamed(*this, {{3001, 702}});
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbPipeFlex::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                            TevScheduleValue& value) {
    if (id >= kTypeThreshold) return getCatalogProperty(obj, value, id - kTypeThreshold);
    if (id == 3001) return getSystemName(obj, value);
    return TevbQueryTevbDbMultiSegment::getPropertyValue(obj, id, value);
}

Zkad::ErrorStatus TevbQueryTevbDbPipeFlex::registerProperties() {
    TevbQueryTevbDbMultiSegment::registerProperties();
    tevbRegisterNamed(*this, {{3001, 702}});
    tevbRegisterCatalog(*this, kTypeThreshold, {601});
    return Zkad::eOk;
}
