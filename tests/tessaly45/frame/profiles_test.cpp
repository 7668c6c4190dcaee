/*
 * Exercises the helpers that build profile shapes, store them as named definitions in a drawing,
 * and turn stored definitions into part style data and curve sweeps. Most tests make a shape from
 * a width, a height and a kind, add it to the fixture's drawing, and use the resulting id or name
 * to see what was kept. A refusal shows in one of two ways, an error status or eOk with a null id,
 * so status and id are checked together. Notes to the user arrive on standard output and are
 * captured there, and expected wording is loaded by resource id.
 */
#include "tessaly45/frame/profiles.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tevbase/profile.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/line3d.h"

#include "tevbase/registries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace frame_profiles_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Expected wording comes from the same resource module by id, so the tests hold no literal copy of
// the label texts.
std::string text(int id) {
    return tevLoadString(tevbResourceModule(), id);
}

// GoogleTest builds a new fixture object for each test, so each starts with its own drawing, and a
// name taken in one test is free in the next.
class TevbProfiles : public ::testing::Test {
protected:
    // Counted before and after a refused add, to show that the refusal left no entry behind in the
    // dictionary.
    size_t numDefs() { return TevbDictProfileDef(&db).entryIds().size(); }

    // The two flags give the two ways an outline can be closed: the closed flag itself, or a last
    // vertex lying on the first with the flag off. With both false the outline stays open from (4,
    // 2) back to (0, 0).
    ZkDbObjectId addPolyline(bool closed, bool endOnStart) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* pl = new ZkDbPolyline;
        ZkDbObjectId id;
        EXPECT_EQ(ms->appendZkDbEntity(id, pl), Zkad::eOk);
        pl->addVertexAt(0, {0, 0});
        pl->addVertexAt(1, {8, 0});
        // The third argument is the bulge, the tangent of a quarter of the arc's angle: 1.0 is tan
        // 45, so 180 degrees. The chord from (8, 2) to (4, 2) is 4 long, which gives radius 2
        // about (6, 2) and a top at y = 4.
        pl->addVertexAt(2, {8, 2}, 1.0); // a half circle over (6, 4) to the next vertex
        pl->addVertexAt(3, {4, 2});
        if (endOnStart) pl->addVertexAt(4, {0, 0});
        pl->setClosed(closed);
        // Once appended, the polyline belongs to the drawing, so it is closed and not deleted. It
        // has to be closed before a test hands its id to code that opens it.
        pl->close();
        return id;
    }

    ZkDbDatabase db;
};

} // namespace

// Each size that is negative, zero or within tolerance of zero is replaced by 6 on its own,
// leaving the other as given: -1 x 3 becomes 6 x 3, and 3 x 1e-9 becomes 3 x 6.
TEST_F(TevbProfiles, ShapesFollowTheKindAndTheDefaultSize) {
    struct Case {
        double w, h;
        int kind;
        // The curve count tells the two rectangular forms apart: kind 0 has 4 curves and kind 3
        // has 8, though both begin with a line segment and have the same extents.
        size_t curves;
        ZkGe::EntityId firstCurve;
        double wantW, wantH;
    } cases[] = {
        {0, 0, 1, 1, ZkGe::kCircArc2d, 6, 6},    // round of the default size
        {4, 10, 2, 1, ZkGe::kEllipArc2d, 4, 10}, // upright oval
        {10, 4, 2, 1, ZkGe::kEllipArc2d, 10, 4},
        {5, 5 + 1e-9, 2, 1, ZkGe::kCircArc2d, 5, 5}, // an oval of equal sizes is round
        {4, 2, 0, 4, ZkGe::kLineSeg2d, 4, 2},
        {4, 2, 3, 8, ZkGe::kLineSeg2d, 4, 2}, // the second rectangular form
        {4, 2, 9, 4, ZkGe::kLineSeg2d, 4, 2}, // unknown kinds are rectangular
        {-1, 3, 0, 4, ZkGe::kLineSeg2d, 6, 3},
        {3, 1e-9, 0, 4, ZkGe::kLineSeg2d, 3, 6},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(c.w, c.h, c.kind);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->numCurves(), c.curves) << c.w << "x" << c.h << " kind " << c.kind;
        EXPECT_EQ(shape->getLoop()->curveAt(0)->type(), c.firstCurve) << c.kind;
        EXPECT_NEAR(shape->width(), c.wantW, 1e-6) << c.w << "x" << c.h << " kind " << c.kind;
        EXPECT_NEAR(shape->height(), c.wantH, 1e-6) << c.w << "x" << c.h << " kind " << c.kind;
        EXPECT_EQ(shape->insertionPoint(), ZkGePoint2d(0, 0));
    }
    // An oval 4 wide and 10 high is an ellipse of major axis 10 turned a quarter.
    std::unique_ptr<TevProfile> oval = tevbMakeProfileShape(4, 10, 2);
    // The static cast relies on this shape's first curve being an ellipse, which the 4 x 10 case
    // in the table above checks.
    const auto* ell = static_cast<const ZkGeEllipArc2d*>(oval->getLoop()->curveAt(0));
    EXPECT_DOUBLE_EQ(ell->majorRadius(), 5.0);
    EXPECT_TRUE(ell->majorAxis().isParallelTo({0, 1}));
}

TEST_F(TevbProfiles, ShapeSizeTurnsACopy) {
    std::unique_ptr<TevProfile> rect = tevbMakeProfileShape(4, 2, 0);
    double w = -1, h = -1;
    // The sizes start at -1 so that a refused call can be seen to leave its outputs untouched.
    EXPECT_EQ(tevbGetShapeSize(nullptr, nullptr, w, h), Zkad::eInvalidInput);
    EXPECT_EQ(w, -1);
    ASSERT_EQ(tevbGetShapeSize(rect.get(), nullptr, w, h), Zkad::eOk);
    EXPECT_DOUBLE_EQ(w, 4);
    EXPECT_DOUBLE_EQ(h, 2);
    // The angle is passed by pointer, and null means no turn. A real turn by 1e-9 would widen the
    // 4 x 2 rectangle to about 4 + 2e-9, far outside what EXPECT_DOUBLE_EQ admits, so the exact 4
    // expected below shows that so small an angle is ignored.
    const double quarter = 0.5 * kPi, tiny = 1e-9;
    ASSERT_EQ(tevbGetShapeSize(rect.get(), &quarter, w, h), Zkad::eOk);
    EXPECT_NEAR(w, 2, 1e-9);
    EXPECT_NEAR(h, 4, 1e-9);
    ASSERT_EQ(tevbGetShapeSize(rect.get(), &tiny, w, h), Zkad::eOk);
    EXPECT_DOUBLE_EQ(w, 4);
    EXPECT_DOUBLE_EQ(rect->width(), 4); // the shape itself is not turned
}

TEST_F(TevbProfiles, GeneratedNamesCarryTheKindTextAndTheSizes) {
    struct Case {
        int kind;
        int textId;
    } cases[] = {{0, 233}, {1, 234}, {2, 232}, {3, 235}, {4, 231}, {-1, 231}};
    // Kinds outside 0 to 3, here 4 and -1, share one fallback text, so a name can be made for them
    // too.
    for (const Case& c : cases) {
        std::string name;
        ASSERT_EQ(tevbProfileDefNameOfSize(name, 6, 6, c.kind), Zkad::eOk);
        EXPECT_EQ(name, text(c.textId) + "_6.000_6.000") << c.kind;
    }
    std::string name;
    // The list may hold any number of sizes, each added after an underscore with three decimals:
    // 1.23456 rounds to 1.235. An empty list leaves the kind text alone, with no trailing
    // underscore.
    tevbProfileDefName(name, 0, {1.23456, 0.5, 10});
    EXPECT_EQ(name, text(233) + "_1.235_0.500_10.000");
    tevbProfileDefName(name, 1, {});
    EXPECT_EQ(name, text(234));
}

TEST_F(TevbProfiles, AddingADefinitionStoresShapeSizesAndKind) {
    std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(4, 2, 0);
    ZkDbObjectId id;
    ASSERT_EQ(tevbAddProfileDef(id, "R4x2", shape.get(), &db, 0, 0.0, 0.0), Zkad::eOk);
    ASSERT_FALSE(id.isNull());
    std::string name, description;
    int type = -1;
    double nw = 0, nh = 0, sw = 0, sh = 0;
    ASSERT_EQ(tevbGetProfileDefData(&id, name, description, type, nw, nh, sw, sh), Zkad::eOk);
    EXPECT_EQ(name, "R4x2");
    EXPECT_EQ(type, 0);
    // Both nominal sizes zero: the shape's extents.
    EXPECT_DOUBLE_EQ(nw, 4);
    EXPECT_DOUBLE_EQ(nh, 2);
    EXPECT_DOUBLE_EQ(sw, 4);
    EXPECT_DOUBLE_EQ(sh, 2);

    // Only one nominal size zero: both are kept as given.
    ZkDbObjectId second;
    // The kind is stored as passed and not worked out from the shape: this one was made as kind 0
    // and reads back as 3.
    ASSERT_EQ(tevbAddProfileDef(second, "R4x2 nominal", shape.get(), &db, 3, 0.0, 1.5), Zkad::eOk);
    tevbGetProfileDefData(&second, name, description, type, nw, nh, sw, sh);
    EXPECT_EQ(nw, 0.0);
    EXPECT_EQ(nh, 1.5);
    EXPECT_EQ(type, 3);
}

TEST_F(TevbProfiles, AddRefusalsArePassedOnWithANullId) {
    std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(4, 2, 0);
    ZkDbObjectId id;
    ASSERT_EQ(tevbAddProfileDef(id, "Taken", shape.get(), &db, 0, 0, 0), Zkad::eOk);
    size_t before = numDefs();
    ZkDbObjectId again;
    // Names are compared without regard to case, so "taken" collides with "Taken". The different
    // kind passed here does not make it a separate definition.
    EXPECT_EQ(tevbAddProfileDef(again, "taken", shape.get(), &db, 1, 0, 0), Zkad::eDuplicateKey);
    EXPECT_TRUE(again.isNull());
    EXPECT_EQ(numDefs(), before);
    EXPECT_EQ(tevbAddProfileDef(again, "Other", nullptr, &db, 0, 0, 0), Zkad::eInvalidInput);
    EXPECT_EQ(tevbAddProfileDef(again, "Other", shape.get(), &db, 0, -1, 2), Zkad::eInvalidInput);
    EXPECT_TRUE(again.isNull());
    EXPECT_EQ(numDefs(), before);

    // The named and sized adds answer 0 whatever the add gives; a taken name leaves the id null.
    std::string name;
    ASSERT_EQ(tevbAddNamedProfileDef(name, id, &db, 1, 6, 6, 0, 0), Zkad::eOk);
    EXPECT_EQ(name, text(234) + "_6.000_6.000");
    ZkDbObjectId dup;
    // The generated name is still handed back when it is already taken, so the null id is what
    // tells the caller that nothing was added.
    EXPECT_EQ(tevbAddNamedProfileDef(name, dup, &db, 1, 6, 6, 0, 0), Zkad::eOk);
    EXPECT_EQ(name, text(234) + "_6.000_6.000");
    EXPECT_TRUE(dup.isNull());
    // The sized add generates the same name from the same kind and sizes, and so meets the
    // definition added above.
    EXPECT_EQ(tevbAddSizedProfileDef(dup, &db, 1, 6, 6, 0, 0), Zkad::eOk);
    EXPECT_TRUE(dup.isNull());
    ASSERT_EQ(tevbAddSizedProfileDef(dup, &db, 2, 4, 10, 0, 0), Zkad::eOk);
    std::string description;
    int type = 0;
    double nw = 0, nh = 0, sw = 0, sh = 0;
    tevbGetProfileDefData(&dup, name, description, type, nw, nh, sw, sh);
    EXPECT_EQ(name, text(232) + "_4.000_10.000");
    EXPECT_DOUBLE_EQ(nw, 4); // zero nominal sizes take the width and height
    EXPECT_DOUBLE_EQ(nh, 10);
}

// A size that is no number makes no shape and no definition: a NaN once slipped past the makers'
// "size <= tolerance" tests and was saved into the definition and the fittings made from it.
TEST_F(TevbProfiles, SizesThatAreNoNumbersMakeNoShapeAndNoDefinition) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        double w, h;
        int kind;
    } cases[] = {{nan, 2, 0}, {4, nan, 3}, {nan, nan, 1}, {inf, 4, 2}, {4, 1e300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " kind " << c.kind);
        EXPECT_EQ(tevbMakeProfileShape(c.w, c.h, c.kind), nullptr);
        const size_t before = numDefs();
        ZkDbObjectId id;
        // The status is eOk even here, which leaves the null id and the unchanged count as the
        // evidence of a refusal.
        EXPECT_EQ(tevbAddSizedProfileDef(id, &db, c.kind, c.w, c.h, 0, 0), Zkad::eOk);
        EXPECT_TRUE(id.isNull());
        EXPECT_EQ(numDefs(), before);
    }
}

TEST_F(TevbProfiles, ANullDrawingIsTheWorkingDrawing) {
    std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(4, 2, 0);
    // The working drawing is global state that outlives this test. It is put back at the end so
    // that it does not keep pointing at the fixture's drawing after that is destroyed.
    ZkDbDatabase* previous = zkdbWorkingDatabase();
    zkdbSetWorkingDatabase(nullptr);
    ZkDbObjectId id;
    // With no working drawing to fall back on, a null drawing is an error.
    EXPECT_EQ(tevbAddProfileDef(id, "W", shape.get(), nullptr, 0, 0, 0), Zkad::eInvalidInput);
    zkdbSetWorkingDatabase(&db);
    EXPECT_EQ(tevbAddProfileDef(id, "W", shape.get(), nullptr, 0, 0, 0), Zkad::eOk);
    zkdbSetWorkingDatabase(previous);
    EXPECT_EQ(id.database(), &db);
}

TEST_F(TevbProfiles, PolylineDefinitionsNeedAClosedPolyline) {
    ZkDbObjectId closed = addPolyline(true, false);
    ZkDbObjectId endsOnStart = addPolyline(false, true);
    ZkDbObjectId open = addPolyline(false, false);
    ZkDbObjectId id;
    ASSERT_EQ(tevbAddProfileDefFromPolyline(id, "Outline", closed, &db, 0, 0, 0), Zkad::eOk);
    std::string name, description;
    int type = 0;
    double nw = 0, nh = 0, sw = 0, sh = 0;
    tevbGetProfileDefData(&id, name, description, type, nw, nh, sw, sh);
    EXPECT_NEAR(sw, 8, 1e-9);
    EXPECT_NEAR(sh, 4, 1e-9); // the half circle rises to y = 4
    // This also leaves a valid id in the variable, so the null check after the open polyline shows
    // that the call resets it.
    EXPECT_EQ(tevbAddProfileDefFromPolyline(id, "Outline 2", endsOnStart, &db, 0, 0, 0), Zkad::eOk);

    testing::internal::CaptureStdout();
    const size_t before = numDefs();
    // An open outline is answered with eOk, a printed note and a null id, not with an error
    // status.
    EXPECT_EQ(tevbAddProfileDefFromPolyline(id, "Open", open, &db, 0, 0, 0), Zkad::eOk);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), text(220) + "\n");
    EXPECT_TRUE(id.isNull());

    // Something else than a polyline, and an id that does not open.
    ZkDbObjectId entity;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* e = new ZkDbEntity;
        ms->appendZkDbEntity(entity, e);
        e->close();
    }
    // An entity of another class is likewise answered with eOk and a null id.
    EXPECT_EQ(tevbAddProfileDefFromPolyline(id, "Entity", entity, &db, 0, 0, 0), Zkad::eOk);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(numDefs(), before); // neither unusable entity added a definition
    // An id that does not open is reported through the error report as well as answered.
    tevClearReportedError();
    EXPECT_EQ(tevbAddProfileDefFromPolyline(id, "None", ZkDbObjectId(), &db, 0, 0, 0),
              Zkad::eNullObjectId);
    EXPECT_EQ(tevLastReportedError(), Zkad::eNullObjectId);
    tevClearReportedError();
    // Unlike an unusable outline, a taken name does come back as an error status from this
    // function.
    EXPECT_EQ(tevbAddProfileDefFromPolyline(id, "Outline", closed, &db, 0, 0, 0),
              Zkad::eDuplicateKey);
    // The entities are all closed again.
    ZkDbObjectPointer<ZkDbPolyline> check(closed, ZkDb::kForWrite);
    EXPECT_TRUE(check);
}

// Far from the origin a polyline drawn to end on its start carries the rounding of its
// coordinates: a last vertex a few units of the last place off its start still closes it, where a
// real gap is refused as near the origin.
TEST_F(TevbProfiles, APolylineEndingOnItsStartFarFromTheOriginIsClosed) {
    struct Case {
        double gap;
        bool accepted;
    } cases[] = {{0.0, true}, {1.2e-10, true}, {1e-6, false}, {0.01, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap);
        const ZkGePoint2d start(1e6, 1e6);
        ZkDbObjectId polyline;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
            auto* pl = new ZkDbPolyline;
            ASSERT_EQ(ms->appendZkDbEntity(polyline, pl), Zkad::eOk);
            pl->addVertexAt(0, start);
            pl->addVertexAt(1, {start.x + 8, start.y});
            pl->addVertexAt(2, {start.x + 8, start.y + 2});
            // The closed flag is not set, so acceptance rests on how near this vertex lies to the
            // start.
            pl->addVertexAt(3, {start.x + c.gap, start.y});
            pl->close();
        }
        ZkDbObjectId id;
        testing::internal::CaptureStdout();
        // The counter gives each case its own name, so that no case can be refused for a
        // duplicate.
        EXPECT_EQ(tevbAddProfileDefFromPolyline(id, "Far " + std::to_string(n++), polyline, &db, 0,
                                                0, 0),
                  Zkad::eOk);
        const std::string said = testing::internal::GetCapturedStdout();
        // Since both outcomes answer eOk, they are told apart by the id and the output: accepted
        // means an id and silence, refused means a null id and a note.
        EXPECT_EQ(!id.isNull(), c.accepted);
        EXPECT_EQ(said.empty(), c.accepted) << said;
    }
}

TEST_F(TevbProfiles, DefinitionDataNeedsADefinitionWithAShape) {
    std::string name, description;
    int type = 0;
    double nw = 0, nh = 0, sw = 0, sh = 0;
    EXPECT_EQ(tevbGetProfileDefData(nullptr, name, description, type, nw, nh, sw, sh),
              Zkad::eInvalidInput);
    ZkDbObjectId nullId;
    EXPECT_EQ(tevbGetProfileDefData(&nullId, name, description, type, nw, nh, sw, sh),
              Zkad::eInvalidInput);
    // A valid id of an object of another class, as opposed to the null pointer and null id above.
    ZkDbObjectId ms = db.modelSpaceId();
    EXPECT_EQ(tevbGetProfileDefData(&ms, name, description, type, nw, nh, sw, sh),
              Zkad::eInvalidInput);
    // A definition without a shape answers its data and 3.
    TevbDictProfileDef dict(&db);
    // The definition is still open after the add, so its fields can be set directly, and it must
    // be closed before it is read through its id.
    auto* def = new TevbDbProfileDef;
    ZkDbObjectId id;
    ASSERT_EQ(dict.add("Empty", def, id), Zkad::eOk);
    def->setDescription("no shape");
    def->setWidth(2.5);
    def->close();
    // The error status covers only the missing shape. Name, description and nominal width are
    // filled in all the same, so a caller may not assume the outputs are unchanged on failure.
    EXPECT_EQ(tevbGetProfileDefData(&id, name, description, type, nw, nh, sw, sh),
              Zkad::eInvalidInput);
    EXPECT_EQ(name, "Empty");
    EXPECT_EQ(description, "no shape");
    EXPECT_EQ(nw, 2.5);
    ZkDbObjectPointer<TevbDbProfileDef> reopened(id, ZkDb::kForWrite);
    EXPECT_TRUE(reopened); // closed again
}

// The expected lines carry four decimals. For kind 1 the 6 x 3 request gives a circle of the
// width, 6, and the height plays no part.
TEST_F(TevbProfiles, SizeLinesListADiameterOnlyForASingleCircle) {
    struct Case {
        int kind;
        std::vector<std::string> want;
    } cases[] = {
        {1, {text(509) + ": 6.0000"}},
        {0, {text(510) + ": 6.0000", text(508) + ": 3.0000"}},
        {2, {text(510) + ": 6.0000", text(508) + ": 3.0000"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(6, 3, c.kind);
        TevListWriter list;
        tevbAddShapeSizeLines(list, shape.get());
        EXPECT_EQ(list.lines(), c.want) << c.kind;
    }
    TevListWriter list;
    // Neither a null shape nor a profile without curves adds a line, so one writer can serve both
    // calls.
    tevbAddShapeSizeLines(list, nullptr);
    TevProfile empty;
    tevbAddShapeSizeLines(list, &empty);
    EXPECT_TRUE(list.lines().empty());
}

TEST_F(TevbProfiles, PartStyleDataRefersToDefinitionsByName) {
    std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(4, 2, 0);
    ZkDbObjectId a, b;
    ASSERT_EQ(tevbAddProfileDef(a, "A", shape.get(), &db, 0, 0, 0), Zkad::eOk);
    ASSERT_EQ(tevbAddProfileDef(b, "B", shape.get(), &db, 0, 0, 0), Zkad::eOk);

    std::unique_ptr<TevbPartStyleData> data;
    ASSERT_EQ(tevbCreatePartStyleDataStart(data, 2.5, "A", &db), Zkad::eOk);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->getStartProfileId(), a);
    EXPECT_EQ(data->getEndProfileId(), a); // an empty end name takes the start profile
    EXPECT_EQ(data->getDimension(), 2.5);
    EXPECT_EQ(data->getStartRotation(), 0.0);
    EXPECT_EQ(data->getEndRotation(), 0.0);

    // The end name "b" finds definition "B", as the lookup ignores case too.
    ASSERT_EQ(tevbCreatePartStyleDataFull(data, 1.0, "A", 0.25, "b", 0.5, &db), Zkad::eOk);
    EXPECT_EQ(data->getEndProfileId(), b);
    EXPECT_EQ(data->getStartRotation(), 0.25);
    EXPECT_EQ(data->getEndRotation(), 0.5);
    // No end profile is named here, so the end takes the start's profile, now B.
    ASSERT_EQ(tevbCreatePartStyleDataStartRotation(data, 1.0, "B", 0.75, &db), Zkad::eOk);
    EXPECT_EQ(data->getStartRotation(), 0.75);
    EXPECT_EQ(data->getEndProfileId(), b);
    ASSERT_EQ(tevbCreatePartStyleDataStartEnd(data, 1.0, "B", "A", &db), Zkad::eOk);
    EXPECT_EQ(data->getEndProfileId(), a);

    std::unique_ptr<TevbPartStyleData> kept;
    // An unknown name at either end refuses the whole request and leaves the caller's pointer
    // null.
    EXPECT_EQ(tevbCreatePartStyleDataStart(kept, 1.0, "Missing", &db), Zkad::eInvalidInput);
    EXPECT_EQ(tevbCreatePartStyleDataStartEnd(kept, 1.0, "A", "Missing", &db), Zkad::eInvalidInput);
    EXPECT_FALSE(kept);
}

TEST_F(TevbProfiles, SweepsTakeTheCurveTheProfilesAndTheRotations) {
    std::unique_ptr<TevProfile> rect = tevbMakeProfileShape(4, 2, 0);
    std::unique_ptr<TevProfile> round = tevbMakeProfileShape(3, 3, 1);
    ZkDbObjectId a, b;
    ASSERT_EQ(tevbAddProfileDef(a, "A", rect.get(), &db, 0, 0, 0), Zkad::eOk);
    ASSERT_EQ(tevbAddProfileDef(b, "B", round.get(), &db, 1, 0, 0), Zkad::eOk);

    ZkGeLineSeg3d seg({0, 0, 0}, {10, 0, 0});
    std::unique_ptr<TevbGeCurveSweep> sweep;
    // The normal is given with length 5 and is expected back with length 1, so callers need not
    // normalize it.
    ASSERT_EQ(tevbCreateCurveSweep(sweep, &seg, {0, 0, 5}, &a, 0.25, &b, 0.5), Zkad::eOk);
    ASSERT_TRUE(sweep);
    EXPECT_NEAR(sweep->getLength(), 10.0, 1e-12);
    EXPECT_TRUE(sweep->getNormal().isEqualTo({0, 0, 1}));
    ASSERT_NE(sweep->getStartProfile(), nullptr);
    EXPECT_DOUBLE_EQ(sweep->getStartProfile()->width(), 4.0);
    ASSERT_TRUE(sweep->hasEndProfile());
    // One curve identifies the round profile B, since the rectangle A has four.
    EXPECT_EQ(sweep->getEndProfile()->numCurves(), 1u);
    EXPECT_EQ(sweep->getStartRotation(), 0.25);
    EXPECT_EQ(sweep->getEndRotation(), 0.5);

    // The pointer already holds a sweep, and a successful call replaces it. Without an end profile
    // the sweep reports none, rather than repeating the start as part style data does.
    ASSERT_EQ(tevbCreateCurveSweepStart(sweep, &seg, {0, 1, 0}, &a, 0.0, 0.0), Zkad::eOk);
    EXPECT_FALSE(sweep->hasEndProfile());
    // Null profile ids are accepted and give a sweep without profiles, whereas a missing or
    // unbounded curve is refused below.
    ASSERT_EQ(tevbCreateCurveSweep(sweep, &seg, {0, 0, 1}, nullptr, 0.0, nullptr, 0.0), Zkad::eOk);
    EXPECT_EQ(sweep->getStartProfile(), nullptr);

    std::unique_ptr<TevbGeCurveSweep> kept;
    EXPECT_EQ(tevbCreateCurveSweep(kept, nullptr, {0, 0, 1}, &a, 0, nullptr, 0),
              Zkad::eInvalidInput);
    // An infinite line has no ends and so no length to sweep along.
    ZkGeLine3d infinite(ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(tevbCreateCurveSweep(kept, &infinite, {0, 0, 1}, &a, 0, nullptr, 0),
              Zkad::eInvalidInput);
    EXPECT_FALSE(kept);
}

TEST_F(TevbProfiles, PlanSweepsAreNormalToZAndNoteArcPaths) {
    std::unique_ptr<TevProfile> rect = tevbMakeProfileShape(4, 2, 0);
    ZkDbObjectId a;
    ASSERT_EQ(tevbAddProfileDef(a, "A", rect.get(), &db, 0, 0, 0), Zkad::eOk);
    ZkGeLineSeg3d seg({0, 0, 0}, {0, 10, 0});
    std::unique_ptr<TevbGeCurveSweep> sweep;
    testing::internal::CaptureStdout();
    ASSERT_EQ(tevbCreatePlanCurveSweep(sweep, &seg, &a, 0.0, 0.0), Zkad::eOk);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(sweep->getNormal().isEqualTo({0, 0, 1}));
    EXPECT_FALSE(sweep->hasEndProfile());

    // A half circle of radius 5 in the XY plane, from angle 0 to pi, so its own normal agrees with
    // the Z normal of a plan sweep.
    ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 5.0, 0.0, kPi);
    testing::internal::CaptureStdout();
    // The printed note does not stop the work: the call answers eOk and the sweep is made with its
    // end profile and arc radius.
    ASSERT_EQ(tevbCreatePlanCurveSweepStartEnd(sweep, &arc, &a, 0.0, &a, 0.0), Zkad::eOk);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), text(221) + "\n");
    EXPECT_TRUE(sweep->hasEndProfile());
    EXPECT_NEAR(sweep->getArcRadius(), 5.0, 1e-12);
}

} // namespace frame_profiles_test
