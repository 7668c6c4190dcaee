#include "tessaly45/schedule/flexqueries.h"

#include "support/drawing.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/frame/registration.h"
#include "tessaly45/schedule/familyqueries.h"
#include "tessaly45/schedule/querytesting.h"
#include "tessaly45/run/runs.h"
#include "tevscheduledata/registries.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace schedule_flexqueries_test {

namespace {

// A run of the class in model space whose chain is lines of the given lengths along X, with
// the drawing's default style and system (abbreviation "D" for ducts).
template <class Run> ZkDbObjectId addRun(TestDrawing& d, std::initializer_list<double> lengths) {
    auto* run = new Run;
    double x = 0.0;
    int32_t i = 0;
    for (double length : lengths) {
        std::unique_ptr<ZkGeCurve3d> line =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(x, 0, 0), ZkGePoint3d(x + length, 0, 0));
        EXPECT_EQ(run->setSegmentCurve(line, ZkGeVector3d::kZAxis, i++), Zkad::eOk);
        x += length;
    }
    run->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(run, d.get());
    return d.appendToModelSpace(run);
}

} // namespace

// 3000 sums the swept segments' lengths; 3001 is the system names, 3002 the abbreviation; an
// object of another class answers 46 to each.
TEST(FlexQueries, SummedLengthAndSystemOfFlexibleRuns) {
    TestDrawing d;
    const ZkDbObjectId duct = addRun<TevbDbDuctFlex>(d, {1.0, 2.0, 3.0});
    const ZkDbObjectId pipe = addRun<TevbDbPipeFlex>(d, {4.5});
    const ZkDbObjectId empty = addRun<TevbDbPipeFlex>(d, {});
    TevbQueryTevbDbDuctFlex ducts;
    TevbQueryTevbDbPipeFlex pipes;
    TevScheduleValue v;
    const struct {
        TevQuery* query;
        ZkDbObjectId id;
        double length;
    } lengths[] = {{&ducts, duct, 6.0}, {&pipes, pipe, 4.5}, {&pipes, empty, 0.0}};
    for (const auto& c : lengths) {
        EXPECT_EQ(askQuery(*c.query, c.id, 3000, v), Zkad::eOk);
        EXPECT_EQ(v.kind(), TevScheduleValue::kReal);
        EXPECT_NEAR(v.real(), c.length, 1e-9);
    }
    // The system names through the multi-segment's own getter: the same as the member query's.
    TevbQueryTevbDbBldSrvMember members;
    TevScheduleValue want;
    ASSERT_EQ(askQuery(members, duct, 105, want), Zkad::eOk);
    EXPECT_EQ(askQuery(ducts, duct, 3001, v), Zkad::eOk);
    EXPECT_EQ(v, want);
    EXPECT_EQ(v.kind(), TevScheduleValue::kText);
    EXPECT_EQ(askQuery(ducts, duct, 105, v), Zkad::eOk);
    EXPECT_EQ(v, want);
    EXPECT_EQ(askQuery(ducts, duct, 3002, v), Zkad::eOk);
    EXPECT_EQ(v.kind(), TevScheduleValue::kText);

    // Another member: 46 for the multi-segment getters, the library's answer elsewhere.
    auto* other = new TevbDbDuct;
    other->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(other, d.get());
    const ZkDbObjectId run = d.appendToModelSpace(other);
    for (int32_t id : {3000, 3001, 3002, 105})
        EXPECT_EQ(askQuery(ducts, run, id, v), Zkad::eWrongObjectType) << id;
    TevbQueryTevbDbSegment segments;
    ASSERT_EQ(askQuery(segments, run, 105, want), Zkad::eOk) << "the member query takes any member";
}

// Registration: the member query's ids, then 3000, 3002, then 3001 (and the pipe's catalog
// field 601 at 20601); catalog thresholds 20000 for the flexible types, 15000 for the base.
TEST(FlexQueries, RegistrationAndThresholds) {
    TevbQueryTevbDbMultiSegment chains;
    TevbQueryTevbDbDuctFlex ducts;
    TevbQueryTevbDbPipeFlex pipes;
    TevbQueryTevbDbBldSrvMember members;
    std::vector<int32_t> base = registeredIds(members);
    std::vector<int32_t> chain = base, duct, pipe;
    chain.insert(chain.end(), {3000, 3002});
    duct = chain;
    duct.push_back(3001);
    pipe = duct;
    pipe.push_back(20601);
    EXPECT_EQ(registeredIds(chains), chain);
    EXPECT_EQ(registeredIds(ducts), duct);
    EXPECT_EQ(registeredIds(pipes), pipe);

    // Catalog ids through the threshold: 20601 and 15601 ask field 601 alike of a flexible
    // run, as the member query's catalog getter answers it.
    TestDrawing d;
    const ZkDbObjectId id = addRun<TevbDbPipeFlex>(d, {2.0});
    TevScheduleValue want, v;
    const Zkad::ErrorStatus es = [&] {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        return members.getCatalogProperty(obj.object(), want, 601);
    }();
    for (int32_t asked : {20601, 15601}) {
        EXPECT_EQ(askQuery(pipes, id, asked, v), es) << asked;
        EXPECT_EQ(v, want) << asked;
    }
    EXPECT_EQ(askQuery(chains, id, 15601, v), es);
}

// The descriptions collect the run and its style; another run only itself. Both queries and
// both descriptions are registered in the module's order; the multi-segment query is a base.
TEST(FlexQueries, ComponentDescriptionsAndRegistries) {
    TestDrawing d;
    const ZkDbObjectId duct = addRun<TevbDbDuctFlex>(d, {1.0});
    const ZkDbObjectId pipe = addRun<TevbDbPipeFlex>(d, {1.0});
    TevbCompSpecDuctFlex description;
    TevComponentIds ids;
    ZkDbObjectId style;
    for (const ZkDbObjectId& id : {duct, pipe}) {
        ZkDbObjectPointer<TevbDbMultiSegment> run(id, ZkDb::kForRead);
        if (id == duct) style = run->getStyleId();
        description.collectComponentIds(run.object(), ids, 1);
    }
    EXPECT_FALSE(style.isNull());
    EXPECT_EQ(ids.objects, (std::vector<ZkDbObjectId>{duct, pipe}));
    EXPECT_EQ(ids.styles, (std::vector<ZkDbObjectId>{style}));
    std::vector<ZkRxClass*> styles;
    TevbCompSpecPipeFlex().appendStyleClass(styles);
    EXPECT_EQ(styles, (std::vector<ZkRxClass*>{TevbDbPipeFlexStyle::desc()}));

    std::vector<std::string> queries, specs;
    for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes()) queries.push_back(cls->name());
    for (ZkRxClass* cls : tevScheduleCompSpecRegistry()->classes()) specs.push_back(cls->name());
    auto at = [](const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_EQ(at(queries, "TevbQueryTevbDbDuctFlex"), at(queries, "TevbQueryTevbDbPipe") + 1);
    EXPECT_EQ(at(queries, "TevbQueryTevbDbPipeFlex"), at(queries, "TevbQueryTevbDbDuctFlex") + 1);
    EXPECT_EQ(at(queries, "TevbQueryTevbDbMultiSegment"), static_cast<long>(queries.size()));
    EXPECT_LT(at(specs, "TevbCompSpecDuctFlex"), at(specs, "TevbCompSpecDuct"));
    EXPECT_LT(at(specs, "TevbCompSpecPipeFlex"), at(specs, "TevbCompSpecPipe"));
    EXPECT_LT(at(specs, "TevbCompSpecPipeFlex"), static_cast<long>(specs.size()));
}

// The custom fittings' queries stand straight under the member query: no summed length or
// abbreviation column of the multi-segment query; the pipe's adds only 1250; both hand ids from
// 15000 to the catalog.
TEST(FlexQueries, CustomFittingQueriesDeriveFromTheMemberQuery) {
    TevbQueryTevbDbBldSrvMember members;
    TevbQueryTevbDbDuctCustomFitting ducts;
    TevbQueryTevbDbPipeCustomFitting pipes;
    EXPECT_EQ(TevbQueryTevbDbDuctCustomFitting::desc()->myParent(),
              TevbQueryTevbDbBldSrvMember::desc());
    EXPECT_EQ(TevbQueryTevbDbPipeCustomFitting::desc()->myParent(),
              TevbQueryTevbDbBldSrvMember::desc());
    std::vector<int32_t> base = registeredIds(members), pipe = base;
    pipe.push_back(1250);
    EXPECT_EQ(registeredIds(ducts), base);
    EXPECT_EQ(registeredIds(pipes), pipe);

    TestDrawing d;
    const ZkDbObjectId id = addRun<TevbDbDuctCustomFitting>(d, {2.0});
    TevScheduleValue want, v;
    const Zkad::ErrorStatus es = [&] {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        return members.getCatalogProperty(obj.object(), want, 601);
    }();
    EXPECT_EQ(askQuery(ducts, id, 15601, v), es);
    EXPECT_EQ(v, want);
}

// The pipe custom fitting's connection widths are a getter of its own (1250 dispatches to it,
// so a query derived from it answers 1250 its own way); another object answers 46.
TEST(FlexQueries, ThePipeCustomFittingsConnectionWidthsHaveTheirOwnGetter) {
    struct Counting : TevbQueryTevbDbPipeCustomFitting {
        int calls = 0;
        Zkad::ErrorStatus getConnectionWidths(ZkDbObject* obj, TevScheduleValue& value) override {
            ++calls;
            return TevbQueryTevbDbPipeCustomFitting::getConnectionWidths(obj, value);
        }
    } query;
    TestDrawing d;
    const ZkDbObjectId fitting = addRun<TevbDbPipeCustomFitting>(d, {2.0});
    const ZkDbObjectId duct = addRun<TevbDbDuctCustomFitting>(d, {2.0});
    TevScheduleValue v;
    EXPECT_EQ(askQuery(query, fitting, 1250, v), Zkad::eOk);
    EXPECT_EQ(query.calls, 1);
    EXPECT_EQ(askQuery(query, duct, 1250, v), Zkad::eWrongObjectType);
    EXPECT_EQ(query.calls, 2);
}

} // namespace schedule_flexqueries_test
