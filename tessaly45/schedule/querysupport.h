#pragma once

#include "tessaly45/schedule/memberquery.h"

#include <initializer_list>
#include <string>
#include <type_traits>

// What the family query classes share: their runtime-class definition, registration by name
// resource and catalog code, and getters that answer one value an object's class gives.

// The runtime class, creation and queried class of a query class.
#define TEVB_DEFINE_QUERY(CLASS, PARENT, QUERIED)                                                  \
    TEV_RX_DEFINE_FILED(CLASS, PARENT, &CLASS::create)                                             \
    ZkRxObject* CLASS::create() {                                                                  \
        return new CLASS;                                                                          \
    }                                                                                              \
    ZkRxClass* CLASS::getQueriedClass() const {                                                    \
        return QUERIED::desc();                                                                    \
    }

// A property a query registers under the display name of a string resource.
struct TevbNamedProperty {
    int32_t id;
    int resource;
};

// Registers the rows in the order given.
inline void tevbRegisterNamed(TevbQueryTevbDbBldSrvMember& query,
                              std::initializer_list<TevbNamedProperty> rows) {
    for (const TevbNamedProperty& r : rows)
        query.registerNamed(r.id, r.resource);
}

// Registers base + code for each catalog code in the order given.
inline void tevbRegisterCatalog(TevbQueryTevbDbBldSrvMember& query, int32_t base,
                                std::initializer_list<int32_t> codes) {
    for (int32_t code : codes)
        query.registerCatalogProperty(base, code);
}

// Answers what getter gives for an object of class T: a real for a floating value, an integer
// for an integral one, else a text. Any other object: 46 and the value as it was.
template <class T, class R>
Zkad::ErrorStatus tevbAnswerOf(ZkDbObject* obj, TevScheduleValue& value, R (T::*getter)() const) {
    const T* object = T::cast(obj);
    if (!object) return Zkad::eWrongObjectType;
    using V = std::decay_t<R>;
    if constexpr (std::is_floating_point_v<V>)
        value.setReal((object->*getter)());
    else if constexpr (std::is_integral_v<V>)
        value.setInteger(static_cast<int32_t>((object->*getter)()));
    else
        value.setText(std::string((object->*getter)()));
    return Zkad::eOk;
}
