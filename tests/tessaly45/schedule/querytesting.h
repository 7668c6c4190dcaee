#pragma once

#include "tevscheduledata/query.h"
#include "zk/db/objectid.h"
#include "zk/db/object.h"

#include <gtest/gtest.h>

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
