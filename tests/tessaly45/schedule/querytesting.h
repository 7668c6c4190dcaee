#pragma once

#include "tevscheduledata/query.h"
#include "zk/db/objectid.h"
#include "zk/db/object.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

// What the query tests share: a query's answer for an object of the drawing and the ids it
// registers.

// The answer of the query for the object (which must open for read).
inline Zkad::ErrorStatus askQuery(TevQuery& query, const ZkDbObjectId& id, int32_t property,
                                  TevScheduleValue& value) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
    EXPECT_TRUE(obj);
    return query.getPropertyValue(obj.object(), property, value);
}

// The ids the query registers, in order.
inline std::vector<int32_t> registeredIds(TevQuery& query) {
    query.registerProperties();
    std::vector<int32_t> ids;
    for (const TevQueryProperty& p : query.properties()) ids.push_back(p.id);
    return ids;
}

// The query refuses each property of the object (of a class it does not answer for) with the
// wrong-type status and leaves the caller's value as it was.
inline void expectWrongObjectRefused(TevQuery& query, const ZkDbObjectId& id,
                                     std::initializer_list<int32_t> properties) {
    for (int32_t property : properties) {
        TevScheduleValue v;
        v.setInteger(7);
        EXPECT_EQ(askQuery(query, id, property, v), Zkad::eWrongObjectType) << property;
        EXPECT_EQ(v.integer(), 7) << property;
    }
}
