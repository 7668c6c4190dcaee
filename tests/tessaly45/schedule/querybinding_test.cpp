#include "tessaly45/schedule/mvpartqueries.h"

#include "support/drawing.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/schedule/querytesting.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace schedule_querybinding_test {

// A query of another module derives from the exported part-query base the way the plumbing
// module's fitting query does: this test program binds to the module's exported base just as
// that module does.
namespace {

class OutsidePartQuery : public TevbQueryTevbDbMvPartBase {
public:
    Zkad::ErrorStatus getPropertyValue(ZkDbObject* obj, int32_t id,
                                       TevScheduleValue& value) override {
        if (id == 200) return getOwnText(obj, value);
        if (id == 201) return getFlowRate(obj, value);
        if (id == 202) return getProperty958(obj, value);
        return TevbQueryTevbDbMvPartBase::getPropertyValue(obj, id, value);
    }
    Zkad::ErrorStatus registerProperties() override {
        TevbQueryTevbDbMvPartBase::registerProperties();
        registerProperty(200, "Own Text");
        return Zkad::eOk;
    }
    // A getter added after getProperty958.
    virtual Zkad::ErrorStatus getOwnText(ZkDbObject* obj, TevScheduleValue& value) {
        if (!TevbDbMvPart::cast(obj)) return Zkad::eWrongObjectType;
        value.setText("own");
        return Zkad::eOk;
    }
};

} // namespace

TEST(QueryBinding, DerivedQueryRegistersAfterTheBaseAndHandsOtherIdsOn) {
    OutsidePartQuery outside;
    TevbQueryTevbDbMvPartBase base;
    std::vector<int32_t> want = registeredIds(base);
    want.push_back(200);
    TevQuery& asLibrarySeesIt = outside;
    EXPECT_EQ(registeredIds(asLibrarySeesIt), want);
    EXPECT_EQ(asLibrarySeesIt.getQueriedClass(), TevbDbMvPartBase::desc());

    TestDrawing d;
    auto* part = new TevbDbMvPart;
    part->setStyleId(d.addToNamedObjects("Style", new TevbDbDictRecord));
    const ZkDbObjectId id = d.appendToModelSpace(part);
    {
        ZkDbObjectPointer<TevbDbMvPart> open(id, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        for (int32_t property : {955, 958}) {
            auto* f = new TevbPartCatalogDataField;
            f->setPropertyId(property);
            f->setDoubleValue(0.05);
            ASSERT_EQ(open->getPartCatalogData()->addField(f), Zkad::eOk);
        }
    }
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
    ASSERT_TRUE(obj);
    struct Case {
        int32_t id;
        Zkad::ErrorStatus status;
        TevScheduleValue::Kind kind;
    } cases[] = {
        {200, Zkad::eOk, TevScheduleValue::kText},              // its own getter
        {201, Zkad::eOk, TevScheduleValue::kReal},              // the base's exported flow
        {202, Zkad::eOk, TevScheduleValue::kReal},              // the base's exported 958
        {107, Zkad::eOk, TevScheduleValue::kReal},              // a member property of the root
        {15001, Zkad::eNotApplicable, TevScheduleValue::kText}, // catalog field 1: none held
        {300, Zkad::eKeyNotFound, TevScheduleValue::kEmpty},    // nobody's: the library's
    };
    for (const Case& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(asLibrarySeesIt.getPropertyValue(obj.object(), c.id, v), c.status) << c.id;
        EXPECT_EQ(v.kind(), c.kind) << c.id;
    }
    TevScheduleValue v;
    ASSERT_EQ(asLibrarySeesIt.getPropertyValue(obj.object(), 202, v), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.real(), 0.05);
}

} // namespace schedule_querybinding_test
