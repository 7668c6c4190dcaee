/*
 * Checks the schedule queries that read values from schematic pipes and pipe fittings by numeric
 * property id. The fixture fills a drawing with a system definition, a pipe style, a pipe, a
 * fitting style and a fitting, and links them by object id. The tests then open those objects, ask
 * a query for a value and compare the status and the answer with what the fixture stored. Some
 * answers come from the object itself, others from the style or system it refers to.
 */
#include "runnel45/schedule/plumbingqueries.h"

#include "runnel45/base/slope.h"
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"

#include "../frame/loaded_module.h"
#include "support/drawing.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace schedule_plumbingqueries_test {

namespace {

// Unit Z, perpendicular to the fixture's pipe segment, which runs along X.
const ZkGeVector3d kUp(0.0, 0.0, 1.0);

// Gives the ids a query adds to those of its base. It skips as many entries as the base registers,
// so it relies on the derived query registering the base's properties first; with another order
// the wrong ids would come back and the comparison would fail.
std::vector<int32_t> ownIds(TevQuery& query, TevQuery& base) {
    query.registerProperties();
    base.registerProperties();
    std::vector<int32_t> ids;
    for (size_t i = base.properties().size(); i < query.properties().size(); ++i)
        ids.push_back(query.properties()[i].id);
    return ids;
}

class PlumbingQueriesTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on ids that were not
    // set.
    void SetUp() override {
        ASSERT_NE(runnelLoadedApp(), nullptr);
        auto* system = new TevbDbPlumbingSystemDef;
        system->setAbbreviation("SAN");
        system->setSystemType(7);
        systemId = drawing.addToNamedObjects("SAN", system);
        auto* pipeStyle = new TevbDbSchematicPipeStyle;
        pipeStyle->setEnumCode(12);
        pipeStyleId = drawing.addToNamedObjects("PS", pipeStyle);
        auto* pipe = new TevbDbSchematicPipe;
        // Declared as a pointer to the base curve because it is passed as an lvalue, and a
        // unique_ptr to the line segment class would not convert there.
        std::unique_ptr<ZkGeCurve3d> seg =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(40, 0, 0));
        EXPECT_EQ(pipe->appendSegment(seg, kUp), Zkad::eOk);
        pipe->setStyleId(pipeStyleId);
        pipe->setSlope(0.02);
        pipe->setElevation(-3.0);
        pipe->setAnnotationValue(4.0);
        pipe->setRate1(1.5);
        pipeId = drawing.appendToModelSpace(pipe);
        // The system is set once the pipe is in the drawing. The pointer goes out of scope when
        // SetUp returns, which closes the pipe so that the tests can open it for read.
        ZkDbObjectPointer<TevbDbSchematicPipe> open(pipeId, ZkDb::kForWrite);
        open->setSystemId(systemId);

        auto* fittingStyle = new TevbDbSchematicPipeFittingStyle;
        fittingStyle->setTypeCode(303);
        fittingStyle->setTextValue("style text");
        fittingStyleId = drawing.addToNamedObjects("FS", fittingStyle);
        auto* fitting = new TevbDbSchematicPipeFitting;
        fitting->setStyleId(fittingStyleId);
        fitting->setLengthValue(2.5);
        fitting->setTextValue("WYE");
        fittingId = drawing.appendToModelSpace(fitting);
    }

    TestDrawing drawing;
    // Ids are kept rather than pointers, so each test opens an object in the mode it needs.
    ZkDbObjectId systemId, pipeStyleId, pipeId, fittingStyleId, fittingId;
};

} // namespace

// Both queries number their own properties from 200, so an id has a meaning only together with its
// query. The fitting query lists 200 to 202 here, while another test shows that it answers 203 as
// well.
TEST_F(PlumbingQueriesTest, QueriesRegisterTheirPropertiesAfterTheBases) {
    TevbQueryTevbDbSchematicPipe pipe;
    TevbQueryTevbDbBldSrvMember member;
    EXPECT_EQ(ownIds(pipe, member),
              (std::vector<int32_t>{200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210}));
    TevbQueryTevbDbSchematicPipeFitting fitting;
    TevbQueryTevbDbMvPartBase part;
    EXPECT_EQ(ownIds(fitting, part), (std::vector<int32_t>{200, 201, 202}));
    EXPECT_EQ(pipe.getQueriedClass(), TevbDbSchematicPipe::desc());
    EXPECT_EQ(fitting.getQueriedClass(), TevbDbSchematicPipeFitting::desc());
    // The module registered both queries and both component descriptions.
    ASSERT_NE(tevScheduleQueryRegistry(), nullptr);
    EXPECT_TRUE(tevScheduleQueryRegistry()->isRegistered(TevbQueryTevbDbSchematicPipe::desc()));
    EXPECT_TRUE(
        tevScheduleCompSpecRegistry()->isRegistered(TevbCompSpecSchematicPipeFitting::desc()));
}

TEST_F(PlumbingQueriesTest, PipesAnswerTheirValues) {
    TevbQueryTevbDbSchematicPipe query;
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(pipeId, ZkDb::kForRead);
    ASSERT_TRUE(pipe);
    double trueLength = 0.0;
    // The length is asked of the pipe, so the check of 203 compares two ways to the same value
    // instead of a number worked out here.
    ASSERT_EQ(pipe->getTrueLength(trueLength), Zkad::eOk);
    struct Real {
        int32_t id;
        double want;
    };
    // 205 is expected as the ratio TevbSlope makes of the stored slope, not as the raw 0.02.
    const Real reals[] = {{200, 4.0},        {203, trueLength}, {204, -3.0},
                          {205, TevbSlope(0.02).getRatio(true)}, {209, 1.5}};
    for (const Real& r : reals) {
        TevScheduleValue value;
        ASSERT_EQ(query.getPropertyValue(pipe.object(), r.id, value), Zkad::eOk) << r.id;
        EXPECT_DOUBLE_EQ(value.real(), r.want) << r.id;
    }
    // The segment spans 40 along X, so the slope must make the true length greater. Without this
    // check, 203 could pass while the slope was ignored.
    EXPECT_GT(trueLength, 40.0);
    struct Text {
        int32_t id;
        std::string want;
    };
    // The pipe type and the system type 7 have no enumeration names: their codes, numbers
    // written out.
    const Text texts[] = {{202, "12"}, {206, "SAN"}, {207, "7"}};
    for (const Text& t : texts) {
        TevScheduleValue value;
        ASSERT_EQ(query.getPropertyValue(pipe.object(), t.id, value), Zkad::eOk) << t.id;
        EXPECT_EQ(value.text(), t.want) << t.id;
        // Only 206, the abbreviation, is real text; the other two are codes, and the value is
        // marked as a number written as text.
        EXPECT_EQ(value.isNumberText(), t.id != 206) << t.id;
    }
    // Other ids go to the member query, which knows 100 but not 211 or 150.
    TevbQueryTevbDbBldSrvMember base;
    // Comparing with the base query's own answer, rather than with fixed statuses, checks the
    // handing on itself. 211 is the first id past the pipe query's last, 210.
    for (int32_t id : {100, 150, 211}) {
        TevScheduleValue mine, theirs;
        EXPECT_EQ(query.getPropertyValue(pipe.object(), id, mine),
                  base.getPropertyValue(pipe.object(), id, theirs))
            << id;
        EXPECT_EQ(mine.kind(), theirs.kind()) << id;
    }
}

// A system type the enumeration library names is answered by its name.
TEST_F(PlumbingQueriesTest, TheSystemTypeIsAnsweredByItsName) {
    {
        // The definition is changed on its own and closed by the end of the block. The query then
        // reaches it through the system id held by the pipe, so the pipe needs no change.
        ZkDbObjectPointer<TevbDbPlumbingSystemDef> system(systemId, ZkDb::kForWrite);
        ASSERT_TRUE(system);
        ASSERT_EQ(system->setSystemType(102), Zkad::eOk);
    }
    TevbQueryTevbDbSchematicPipe query;
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(pipeId, ZkDb::kForRead);
    TevScheduleValue value;
    ASSERT_EQ(query.getPropertyValue(pipe.object(), 207, value), Zkad::eOk);
    EXPECT_EQ(value.text(), "Power");
    EXPECT_FALSE(value.isNumberText());
}

// 206 can be asked of a pipe, which leads to its system, or of the system definition directly. A
// fitting is refused for the system ids and for the pipe's own values alike.
TEST_F(PlumbingQueriesTest, SystemValuesTakeADefinitionItselfAndRefuseOtherObjects) {
    TevbQueryTevbDbSchematicPipe query;
    ZkDbObjectPointer<TevbDbPlumbingSystemDef> system(systemId, ZkDb::kForRead);
    TevScheduleValue value;
    EXPECT_EQ(query.getPropertyValue(system.object(), 206, value), Zkad::eOk);
    EXPECT_EQ(value.text(), "SAN");
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(fittingId, ZkDb::kForRead);
    TevScheduleValue untouched;
    // A preset text shows that a refused query leaves the caller's value as it was.
    untouched.setText("kept");
    for (int32_t id : {200, 203, 205, 206, 207})
        EXPECT_EQ(query.getPropertyValue(fitting.object(), id, untouched), Zkad::eWrongObjectType)
            << id;
    EXPECT_EQ(untouched.text(), "kept");
}

// The fixture gives the fitting no type code of its own: 303 is set on the style and found through
// the style id. 202 reads the fitting's text and 203 the style's, so the two must differ here.
TEST_F(PlumbingQueriesTest, FittingsAnswerTypeLengthAndText) {
    TevbQueryTevbDbSchematicPipeFitting query;
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(fittingId, ZkDb::kForRead);
    ASSERT_TRUE(fitting);
    TevScheduleValue type, length, text, styleText;
    // The enumeration library names no plumbing fitting type: the code, a number written out.
    EXPECT_EQ(query.getPropertyValue(fitting.object(), 200, type), Zkad::eOk);
    EXPECT_EQ(type.text(), "303");
    EXPECT_TRUE(type.isNumberText());
    EXPECT_EQ(query.getPropertyValue(fitting.object(), 201, length), Zkad::eOk);
    EXPECT_DOUBLE_EQ(length.real(), 2.5);
    EXPECT_EQ(query.getPropertyValue(fitting.object(), 202, text), Zkad::eOk);
    EXPECT_EQ(text.text(), "WYE");
    EXPECT_EQ(query.getPropertyValue(fitting.object(), 203, styleText), Zkad::eOk);
    EXPECT_EQ(styleText.text(), "style text");
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(pipeId, ZkDb::kForRead);
    TevScheduleValue none;
    // The pipe query registers an id 201 too, but the fitting query checks the object's class and
    // refuses a pipe.
    EXPECT_EQ(query.getPropertyValue(pipe.object(), 201, none), Zkad::eWrongObjectType);
    // The style itself answers the type.
    ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(fittingStyleId, ZkDb::kForRead);
    TevScheduleValue own;
    EXPECT_EQ(query.getPropertyValue(style.object(), 200, own), Zkad::eOk);
    EXPECT_EQ(own.text(), "303");
}

} // namespace schedule_plumbingqueries_test
