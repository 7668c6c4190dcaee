#include "tessaly45/schedule/familyqueries.h"

#include <gtest/gtest.h>

#include <string>

namespace schedule_querydispatch_test {

// The member queries answer ids from their row tables: each query's catalog threshold first,
// then its rows (a getter, or a catalog field of the member's style), then its parent query's
// dispatch down to the library's. The getters are the query's virtual functions, so a query
// derived from one of them answers through its own overrides.

namespace {

// A duct query whose getters answer with their own name, so that a test sees which answered.
class NamingDuctQuery : public TevbQueryTevbDbDuct {
public:
    Zkad::ErrorStatus getCatalogProperty(ZkDbObject*, TevScheduleValue& value,
                                         int32_t code) override {
        return say(value, "catalog " + std::to_string(code));
    }
    Zkad::ErrorStatus getShapeName(ZkDbObject*, TevScheduleValue& value) override {
        return say(value, "shape");
    }
    Zkad::ErrorStatus getLength(ZkDbObject*, TevScheduleValue& value) override {
        return say(value, "length");
    }
    Zkad::ErrorStatus getStyleName(ZkDbObject*, TevScheduleValue& value) override {
        return say(value, "style name");
    }
    Zkad::ErrorStatus getElevationText(ZkDbObject*, TevScheduleValue& value,
                                       bool descriptions) override {
        return say(value, descriptions ? "elevation descriptions" : "elevation names");
    }

private:
    static Zkad::ErrorStatus say(TevScheduleValue& value, const std::string& text) {
        value.setText(text);
        return Zkad::eOk;
    }
};

} // namespace

TEST(QueryDispatch, EachIdReachesItsAnswerThroughTheQueryChain) {
    struct Case {
        int32_t id;
        const char* want;
    };
    const Case cases[] = {
        {20502, "catalog 502"},   // the duct's threshold
        {15801, "catalog 801"},   // below it: the straight run's threshold
        {10005, "catalog 5"},     // below both: the member query's
        {1500, "shape"},          // the duct's own row
        {1000, "length"},         // the run's row, answered by the override
        {1004, "catalog 501"},    // the run's catalog row
        {100, "style name"},      // the member query's row
        {111, "elevation names"}, // the member query's answers beside its rows
        {112, "elevation descriptions"},
    };
    NamingDuctQuery query;
    for (const Case& c : cases) {
        TevScheduleValue value;
        EXPECT_EQ(query.getPropertyValue(nullptr, c.id, value), Zkad::eOk) << c.id;
        EXPECT_EQ(value.text(), c.want) << c.id;
    }
    // An id no query of the chain answers reaches the library's, which asks the object.
    TevScheduleValue value;
    EXPECT_EQ(query.getPropertyValue(nullptr, 999, value), Zkad::eNullObjectPointer);
}

} // namespace schedule_querydispatch_test
