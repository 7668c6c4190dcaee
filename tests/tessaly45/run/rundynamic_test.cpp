#include "tessaly45/member/dynamicproperties.h"

#include "support/drawing.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/run/runs.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <memory>

namespace run_rundynamic_test {

namespace {

using Field = TevbPartCatalogDataField;

Field* doubleField(int32_t id, double value, bool overridable) {
    auto* f = new Field;
    f->setPropertyId(id);
    f->setDoubleValue(value);
    f->setOverridable(overridable);
    return f;
}

// A run of each family whose style (a real style of the family, in its dictionary) holds two
// catalog fields: 682 locked at 9, 683 overridable at 4.
struct StyledRun {
    ZkDbObjectId styleId;
    ZkDbObjectId runId;
};

template <class Run, class Style, class Dict> StyledRun addStyledRun(TestDrawing& d) {
    StyledRun out;
    auto* style = new Style;
    Dict dict(d.get());
    EXPECT_EQ(dict.add("Catalog", style, out.styleId), Zkad::eOk);
    TevbPartCatalogData* data = style->getPartCatalogData();
    EXPECT_NE(data, nullptr);
    if (data) {
        EXPECT_EQ(data->addField(doubleField(682, 9.0, false)), Zkad::eOk);
        EXPECT_EQ(data->addField(doubleField(683, 4.0, true)), Zkad::eOk);
    }
    style->close();
    auto* run = new Run;
    EXPECT_EQ(run->setStyleId(out.styleId), Zkad::eOk);
    out.runId = d.appendToModelSpace(run);
    return out;
}

} // namespace

// Dynamic properties of a real run read the catalog data of its real style: a locked field
// counts as the style has it and refuses a change; an overridable one gives way to the run's.
TEST(RunDynamicProperties, ReadTheCatalogDataOfTheRunsStyle) {
    TestDrawing d;
    const StyledRun runs[] = {
        addStyledRun<TevbDbDuct, TevbDbDuctStyle, TevbDictDuctStyle>(d),
        addStyledRun<TevbDbPipe, TevbDbPipeStyle, TevbDictPipeStyle>(d),
        addStyledRun<TevbDbCableTray, TevbDbCableTrayStyle, TevbDictCableTrayStyle>(d),
        addStyledRun<TevbDbConduit, TevbDbConduitStyle, TevbDictConduitStyle>(d),
    };
    for (const StyledRun& r : runs) {
        ZkDbObjectPointer<TevbDbSegment> run(r.runId, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        SCOPED_TRACE(run->isA()->name());
        ASSERT_EQ(run->getStyleId(), r.styleId);
        TevbDynamicProperties props(run.object());
        double value = 0.0;
        EXPECT_TRUE(props.isLockedByStyle(682));
        EXPECT_EQ(props.getDoubleValue(682, value), Zkad::eOk);
        EXPECT_EQ(value, 9.0);
        EXPECT_EQ(props.setDoubleValue(682, 1.0), Zkad::ePropertyLockedByStyle);
        EXPECT_FALSE(props.isLockedByStyle(683));
        EXPECT_EQ(props.getDoubleValue(683, value), Zkad::eOk);
        EXPECT_EQ(value, 4.0);
        EXPECT_EQ(props.setDoubleValue(683, 7.5), Zkad::eOk);
        EXPECT_EQ(props.getDoubleValue(683, value), Zkad::eOk);
        EXPECT_EQ(value, 7.5);
    }
}

} // namespace run_rundynamic_test
