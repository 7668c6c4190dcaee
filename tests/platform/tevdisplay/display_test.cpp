/*
 * Checks the path from a stored object to drawn primitives. An object class and a view kind select
 * a representation, the representation resolves its display properties along a list of owners, and
 * component brackets push their traits around the draw calls. A ZkGiRecorder stands at the end of
 * that path, so the tests compare recorded primitives, their traits and their world points. Where
 * a drawing is needed, DispTestClasses is declared before TestDrawing, so C++ destroys the drawing
 * first and the classes object last. Objects are opened in short blocks, so that each is closed
 * again before the next lookup or draw needs it.
 */
#include "platform/tevdisplay/support.h"

#include "tevbase/registries.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/gi/hatchpattern.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace display_test {

namespace {

// Gives the new member to the drawing and keeps only its id. Nothing here closes or deletes the
// object; the tests reach it through the id alone.
ZkDbObjectId addMember(TestDrawing& drawing) {
    return drawing.appendToModelSpace(new DispTestMember);
}

} // namespace

// Four plain members play the object, the style, the system and an owner without an override. The
// resolver sees nothing but an ordered list of ids, so one class can serve for all of them. The
// colour tells which properties were found: 1 for the object, 2 for the style, 3 for the system
// and 9 for the default.
TEST(TevDisplay, OverridesResolveAlongTheOwnerListElseTheDefault) {
    DispTestClasses classes;
    TestDrawing drawing;
    ZkDbObjectId object = addMember(drawing), style = addMember(drawing),
                 system = addMember(drawing), bare = addMember(drawing);
    ZkDbObjectPointer<DispTestPlanRep> rep(
        tevRepresentationObjectId(drawing.get(), DispTestPlanRep::desc(), true), ZkDb::kForRead);
    ASSERT_TRUE(rep);
    {
        // The block ends the write open of the default properties before the cases below resolve
        // to the same object.
        ZkDbObjectPointer<TevDbDispProps> def(
            tevDefaultDisplayPropsId(drawing.get(), rep.object(), true), ZkDb::kForWrite);
        ASSERT_TRUE(def);
        def->propsForWrite()->getDisplayComponents().append(new TevDispCompEnt);
        def->propsForWrite()->component(0)->setColor(9);
    }
    for (auto [owner, color] : {std::pair{object, 1}, {style, 2}, {system, 3}}) {
        // Once stored as an override the properties are still open in this test, so it closes them
        // itself; the cases below reach them again through the resolver.
        TevDbDispProps* props = propsWithColor(static_cast<std::int16_t>(color));
        ASSERT_EQ(tevSetDisplayPropsOverride(owner, DispTestPlanRep::desc(), props), Zkad::eOk);
        props->close();
    }
    struct Case {
        const char* name;
        std::vector<ZkDbObjectId> owners;
        std::int16_t color;
    };
    // The walk stops at the first owner that has an override. The list of two null ids and the
    // system steps over both nulls and ends at 3, while the list with only the bare member and the
    // empty list run out and give the default's 9.
    const Case cases[] = {
        {"object first", {object, style, system}, 1},
        {"style before system", {style, system}, 2},
        {"null ids skipped", {ZkDbObjectId(), ZkDbObjectId(), system}, 3},
        {"owner without override, then style", {bare, style}, 2},
        {"no override anywhere", {bare}, 9},
        {"empty list", {}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolvedColor(rep.object(), c.owners), c.color);
    }
    // The three-id form is the same list.
    TevDbDispProps* props = tevResolveDisplayProps(rep.object(), bare, ZkDbObjectId(), system);
    // The resolver hands its result back open, so each caller has to close it. Here the bare
    // member has no override and the null id is passed over, which leaves the system's colour 3.
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->component(0)->color(), 3);
    props->close();

    // Replacing an override erases the one before; removing falls back to the default.
    ZkDbObjectId first = tevDisplayPropsOverride(object, DispTestPlanRep::desc());
    // The id of the old override was taken beforehand, because after the replacement the owner
    // leads only to the new properties.
    TevDbDispProps* replacement = propsWithColor(4);
    ASSERT_EQ(tevSetDisplayPropsOverride(object, DispTestPlanRep::desc(), replacement), Zkad::eOk);
    replacement->close();
    EXPECT_TRUE(first.isErased());
    EXPECT_EQ(resolvedColor(rep.object(), {object}), 4);
    // A null pointer in place of properties is the request to remove the override, and it
    // succeeds. The same request for a null owner id is refused with eNullObjectId.
    ASSERT_EQ(tevSetDisplayPropsOverride(object, DispTestPlanRep::desc(), nullptr), Zkad::eOk);
    EXPECT_EQ(resolvedColor(rep.object(), {object}), 9);
    EXPECT_EQ(tevSetDisplayPropsOverride(ZkDbObjectId(), DispTestPlanRep::desc(), nullptr),
              Zkad::eNullObjectId);

    // A representation without a properties class resolves nothing.
    ZkDbObjectPointer<DispTestModelRep> model(
        tevRepresentationObjectId(drawing.get(), DispTestModelRep::desc(), true), ZkDb::kForRead);
    EXPECT_EQ(tevResolveDisplayProps(model.object(), {object}), nullptr);
}

// The view category a representation reports: the base's follows a standard display name
// (any case); the display system seeds a kind with the first representation of its category.
TEST(TevDisplay, ViewKindsAreSeededByTheRepresentationsCategory) {
    DispTestClasses classes;
    TestDrawing drawing;
    // The categories are 1, 2 and 4, and they are not combined: kind 3 could be read as 1 + 2 and
    // kind 7 as 1 + 2 + 4, yet both give 0, as does kind 0.
    struct Case {
        int kind, category;
    } kinds[] = {{kTevViewKindPlan, 1},
                 {kTevViewKindModel, 2},
                 {kTevViewKindReflected, 4},
                 {0, 0},
                 {3, 0},
                 {7, 0}};
    for (const Case& c : kinds)
        EXPECT_EQ(tevViewCategoryOfKind(c.kind), c.category) << c.kind;
    // These representations are temporaries that belong to no drawing, so the category has to come
    // from the class itself and not from stored data.
    EXPECT_EQ(DispTestPlanRep().getViewCategory(), 1);
    EXPECT_EQ(DispTestModelRep().getViewCategory(), 2);
    EXPECT_EQ(DispTestHiddenRep().getViewCategory(), 0);
    EXPECT_EQ(DispTestReflectedRep().getViewCategory(), 4);

    // Named "DispTestReflectedRep", last in the list: the reflected view takes it all the same;
    // the plan and the model keep theirs, and a kind of no category the first drawable one.
    std::vector<std::string> names = DispTestClasses::memberReps();
    names.push_back("DispTestReflectedRep");
    ASSERT_EQ(tevRegisterDisplayRepresentations(DispTestSquare::desc(), &names), Zkad::eOk);
    const ZkRxClass* square = DispTestSquare::desc();
    EXPECT_EQ(tevRepresentationClassFor(drawing.get(), square, kTevViewKindReflected),
              DispTestReflectedRep::desc());
    EXPECT_EQ(tevRepresentationClassFor(drawing.get(), square, kTevViewKindPlan),
              DispTestPlanRep::desc());
    EXPECT_EQ(tevRepresentationClassFor(drawing.get(), square, kTevViewKindModel),
              DispTestModelRep::desc());
    EXPECT_EQ(tevRepresentationClassFor(drawing.get(), square, 7), DispTestModelRep::desc());
    // Takes back the list registered above. The lookup test expects DispTestSquare to have no
    // list, so a registration left behind would change its result.
    tevUnregisterDisplayRepresentations(DispTestSquare::desc());
}

// Asks the same lookup in four states of one drawing: from the class lists, with the seeded
// configuration, with edited entries, and with the display state off. The steps build on each
// other, so their order matters.
TEST(TevDisplay, RepresentationLookupPerClassAndViewKind) {
    DispTestClasses classes;
    TestDrawing drawing;
    const ZkRxClass* member = DispTestMember::desc();
    const ZkRxClass* child = DispTestMemberChild::desc();
    struct Case {
        const char* name;
        const ZkRxClass* objectClass;
        int kind;
        ZkRxClass* expected;
    };
    // Seeded from the list: the standard name of the kind, else the first drawable entry.
    const Case seeded[] = {
        {"plan by its name", member, kTevViewKindPlan, DispTestPlanRep::desc()},
        {"model by its name", member, kTevViewKindModel, DispTestModelRep::desc()},
        {"reflected: first drawable", member, kTevViewKindReflected, DispTestModelRep::desc()},
        {"a kind without a standard name", member, 7, DispTestModelRep::desc()},
        {"a child takes its parent's list", child, kTevViewKindPlan, DispTestPlanRep::desc()},
        {"a class without a list", DispTestSquare::desc(), kTevViewKindPlan, nullptr},
        {"no class", nullptr, kTevViewKindPlan, nullptr},
    };
    // Runs the table twice, before and after the test has the configuration made. Seeding the
    // configuration must not change a single answer.
    for (bool withConfig : {false, true}) {
        if (withConfig) {
            // True has the configuration made if the drawing has none; with false a missing one
            // comes back as a null id.
            ASSERT_FALSE(tevDisplayConfigId(drawing.get(), true).isNull());
        }
        for (const Case& c : seeded) {
            SCOPED_TRACE(testing::Message() << c.name << (withConfig ? " (configured)" : ""));
            EXPECT_EQ(tevRepresentationClassFor(drawing.get(), c.objectClass, c.kind), c.expected);
        }
    }
    // The seeded configuration holds the standard kinds' choices.
    {
        // Open for write because entries are changed further down. The block closes the
        // configuration before the lookups that follow have to read it.
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(drawing.get(), false),
                                                     ZkDb::kForWrite);
        const TevImpDisplayConfig* imp = config->configForRead();
        EXPECT_EQ(imp->representationOf(kTevViewKindPlan, "DispTestMember"), "DispTestPlanRep");
        EXPECT_EQ(imp->representationOf(kTevViewKindModel, "DispTestMember"), "DispTestModelRep");
        // A configured entry wins over the list; the child's own entry over its parent's.
        config->configForWrite()->setRepresentation(kTevViewKindPlan, "DispTestMemberChild",
                                                    "DispTestRefusingRep");
        config->configForWrite()->setRepresentation(kTevViewKindModel, "DispTestMember",
                                                    "DispTestPlanRep");
        // An entry naming a class that is not drawable is passed over.
        config->configForWrite()->setRepresentation(kTevViewKindReflected, "DispTestMember",
                                                    "DispTestHiddenRep");
    }
    // The child has an entry of its own for the plan only, so for the model kind the search goes
    // on to its parent's changed entry. The reflected entry names DispTestHiddenRep, which cannot
    // be drawn, so the choice falls back to the first drawable one in the list, DispTestModelRep.
    const Case configured[] = {
        {"child's own entry", child, kTevViewKindPlan, DispTestRefusingRep::desc()},
        {"parent keeps its entry", member, kTevViewKindPlan, DispTestPlanRep::desc()},
        {"changed entry", member, kTevViewKindModel, DispTestPlanRep::desc()},
        {"child follows the changed parent", child, kTevViewKindModel, DispTestPlanRep::desc()},
        {"undrawable entry passed over", member, kTevViewKindReflected, DispTestModelRep::desc()},
    };
    for (const Case& c : configured) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tevRepresentationClassFor(drawing.get(), c.objectClass, c.kind), c.expected);
    }
    // The display state off: the display system draws nothing through representations.
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(drawing.get(), false),
                                                     ZkDb::kForWrite);
        config->configForWrite()->setDisplayState(false);
    }
    // The plan entry is still in place, as the case before showed. The null result therefore comes
    // from the display state and not from a missing entry.
    EXPECT_EQ(tevRepresentationClassFor(drawing.get(), member, kTevViewKindPlan), nullptr);
    // The numbers agree with the view categories checked above: 1, 2 and 4 have a name, and 3 is
    // no category of its own and gives an empty text.
    EXPECT_EQ(tevStandardDisplayName(1), "Plan");
    EXPECT_EQ(tevStandardDisplayName(2), "Model");
    EXPECT_EQ(tevStandardDisplayName(4), "Reflected");
    EXPECT_EQ(tevStandardDisplayName(3), "");
}

// Recorder and context work here without a drawing, so the brackets are tested apart from any
// representation.
TEST(TevDisplay, ComponentBracketsPushTraitsAndHiddenOnesStayEmpty) {
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, nullptr);
    ZkGiTraits entity;
    entity.color = 5;
    entity.layer = "E";
    // These traits play the part of the entity being drawn: a component's traits are laid over
    // them, and each end has to bring them back unchanged.
    ctx.pushTraits(entity);
    TevDispComp shown;
    shown.setColor(2);
    TevDispComp hidden;
    hidden.setVisible(false);
    struct Case {
        const char* name;
        const TevDispComp* component;
        bool drawn;
        std::int16_t color;
    };
    const Case cases[] = {
        {"shown", &shown, true, 2},
        {"hidden", &hidden, false, 0},
        {"missing", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count below covers the three draw calls of this case
        // alone.
        rec.clear();
        EXPECT_EQ(tevBeginDisplayComponent(&ctx, nullptr, c.component), c.drawn);
        bool anyDrawn = ctx.drawPolyline({ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0)});
        // The draw call stands to the left of || so that it runs even when anyDrawn is already
        // true. The other way round, short-circuiting would skip it and the shown case would
        // record one primitive instead of three.
        anyDrawn = ctx.drawCircle(ZkGePoint3d(0, 0, 0), 1.0) || anyDrawn;
        anyDrawn = ctx.drawText(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kXAxis, 1.0, "t") || anyDrawn;
        EXPECT_EQ(anyDrawn, c.drawn);
        ASSERT_EQ(rec.primitives().size(), c.drawn ? 3u : 0u);
        if (c.drawn) {
            EXPECT_EQ(rec.primitives()[0].traits.color, c.color);
            EXPECT_EQ(rec.primitives()[0].traits.layer, "E"); // layer "0" keeps the entity's
        }
        // A begin that returned false has still opened a bracket, so it needs its end like any
        // other. Without it the depth would stay at 1, and whatever is drawn next would fall
        // inside the hidden part.
        EXPECT_TRUE(tevEndDisplayComponent(&ctx));
        EXPECT_EQ(ctx.traits(), entity);
        EXPECT_EQ(ctx.componentDepth(), 0u);
    }
    // A hidden bracket inside a shown one hides only its own part.
    rec.clear();
    tevBeginDisplayComponent(&ctx, nullptr, &shown);
    tevBeginDisplayComponent(&ctx, nullptr, &hidden);
    EXPECT_FALSE(ctx.drawCircle(ZkGePoint3d(0, 0, 0), 1.0));
    tevEndDisplayComponent(&ctx);
    EXPECT_TRUE(ctx.drawCircle(ZkGePoint3d(0, 0, 0), 1.0));
    tevEndDisplayComponent(&ctx);
    // The one primitive is the circle drawn after the inner end; the circle inside the hidden
    // bracket left nothing behind.
    EXPECT_EQ(rec.primitives().size(), 1u);
    EXPECT_FALSE(tevEndDisplayComponent(&ctx)); // no begin left
    // Without a context there is no bracket to open, so the begin only reports false, even for a
    // visible component.
    EXPECT_FALSE(tevBeginDisplayComponent(nullptr, nullptr, &shown));
}

// A hatch component's bracket fills with its pattern (the user's lines and a solid fill by their
// kind, the others by the pattern's name) at its scale and angle; its end puts the entity's
// traits back.
TEST(TevDisplay, AHatchComponentFillsWithItsPattern) {
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, nullptr);
    // Taken before the first bracket, as the state that each case has to return to.
    const ZkGiTraits entity = ctx.traits();
    struct Case {
        std::int16_t kind;
        const char* name;
        const char* pattern;
    };
    // The last two cases also store ANSI31 as their name. A fill that looked at the name before
    // the kind would record ANSI31 there and fail the comparison.
    const Case cases[] = {
        {kTevHatchPredefined, "ANSI31", "ANSI31"},
        {kTevHatchCustom, "INSUL", "INSUL"},
        {kTevHatchUserLines, "ANSI31", kZkGiUserLinesHatch},
        {kTevHatchSolidFill, "ANSI31", kZkGiSolidHatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        TevDispCompHatch hatch;
        ASSERT_EQ(hatch.setKind(c.kind), Zkad::eOk);
        ASSERT_EQ(hatch.setPatternName(c.name), Zkad::eOk);
        ASSERT_EQ(hatch.setPatternScale(4.0), Zkad::eOk);
        ASSERT_EQ(hatch.setPatternAngle(0.5), Zkad::eOk);
        rec.clear();
        ASSERT_TRUE(tevBeginDisplayComponent(&ctx, nullptr, &hatch));
        ASSERT_TRUE(ctx.drawHatch({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
        ASSERT_EQ(rec.primitives().size(), 1u);
        const ZkGiTraits& t = rec.primitives()[0].traits;
        EXPECT_TRUE(rec.primitives()[0].isFilled());
        EXPECT_EQ(t.fillPattern, c.pattern);
        // Comparing the doubles exactly is sound: 4.0 and 0.5 have exact binary forms and have to
        // reach the traits without being converted.
        EXPECT_EQ(t.fillPatternScale, 4.0);
        EXPECT_EQ(t.fillPatternAngle, 0.5);
        EXPECT_TRUE(tevEndDisplayComponent(&ctx));
        EXPECT_EQ(ctx.traits(), entity);
    }
}

TEST(TevDisplay, EveryBeginIsEndedARefusedOneToo) {
    DispTestClasses classes;
    TestDrawing drawing;
    ZkDbObjectId member = addMember(drawing);
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(drawing.get(), true),
                                                     ZkDb::kForWrite);
        config->configForWrite()->setRepresentation(kTevViewKindPlan, "DispTestMember",
                                                    "DispTestRefusingRep");
    }
    // The counters are static and so shared by all tests in the process; without the reset, draws
    // made earlier would be counted too.
    DispTestRefusingRep::begins = DispTestRefusingRep::draws = DispTestRefusingRep::ends = 0;
    DispTestRefusingRep::endsWithPropsOpen = 0;
    ZkGiRecorder rec;
    {
        // No view kind is set on this context, so the test counts on the plan being its default:
        // the refusing representation is configured for the plan only.
        TevDrawContext ctx(&rec, drawing.get());
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(ctx.drawEntity(member));
        // Asked while the context is still alive: each drawEntity must have closed its
        // representation before returning, and not left that to the context's destructor.
        EXPECT_EQ(tevOpenDisplayRepCount(), 0);
    }
    EXPECT_EQ(DispTestRefusingRep::begins, 3);
    EXPECT_EQ(DispTestRefusingRep::draws, 0);
    EXPECT_EQ(DispTestRefusingRep::ends, 3);
    // Begin had opened the display properties; each end found them open and closed them.
    EXPECT_EQ(DispTestRefusingRep::endsWithPropsOpen, 3);
    ZkDbObjectId propsId;
    {
        // The lookups pass false because the draws above have already made the representation
        // object and its default properties. The block keeps only the id, so that the test's own
        // open of the representation is gone before the check below.
        ZkDbObjectPointer<DispTestRefusingRep> rep(
            tevRepresentationObjectId(drawing.get(), DispTestRefusingRep::desc(), false),
            ZkDb::kForRead);
        ASSERT_TRUE(rep);
        propsId = tevDefaultDisplayPropsId(drawing.get(), rep.object(), false);
    }
    // Opening for write is the stricter request: it would be refused while a reader still had the
    // properties open, so it shows an open left behind by any of the three refused draws.
    ZkDbObjectPointer<TevDbDispProps> props(propsId, ZkDb::kForWrite);
    EXPECT_EQ(props.openStatus(), Zkad::eOk); // nobody still holds it
}

namespace {

// The part of a recorded primitive that the tests compare, copied out so that it outlives the
// recorder. The points are world points, with the transforms in force at the draw call already
// applied.
struct Drawn {
    ZkGiPrimitiveKind kind;
    std::int16_t color;
    bool filled;
    std::vector<ZkGePoint3d> points;
};

// Draws one member in the plan view with a recorder and context of its own, so that results from
// two drawings can be compared. Both stack depths must be back at 0 afterwards; a push without its
// pop would distort whatever the same context drew next.
std::vector<Drawn> drawMember(ZkDbDatabase* db, const ZkDbObjectId& member) {
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, db);
    ctx.setViewKind(kTevViewKindPlan);
    EXPECT_TRUE(ctx.drawEntity(member));
    EXPECT_EQ(ctx.transformDepth(), 0u);
    EXPECT_EQ(ctx.traitsDepth(), 0u);
    std::vector<Drawn> out;
    for (const ZkGiPrimitive& p : rec.primitives())
        out.push_back({p.kind, p.traits.color, p.isFilled(), p.worldPoints()});
    return out;
}

// Compares with a tolerance because a rotation goes through sine and cosine: the cosine of a
// quarter turn comes out as a tiny number and not as exactly 0.
void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

} // namespace

TEST(TevDisplay, RepresentationDrawsComponentsUnderTransformsAndAgainAfterReopen) {
    DispTestClasses classes;
    TestDrawing drawing;
    ZkDbObjectId member = addMember(drawing);
    {
        ZkDbObjectPointer<DispTestPlanRep> rep(
            tevRepresentationObjectId(drawing.get(), DispTestPlanRep::desc(), true),
            ZkDb::kForRead);
        ZkDbObjectPointer<TevDbDispProps> def(
            tevDefaultDisplayPropsId(drawing.get(), rep.object(), true), ZkDb::kForWrite);
        ASSERT_TRUE(def);
        // The position in the list ties a component to its part of the drawing: component 0,
        // colour 1, goes with the polyline, and component 1, colour 3, with the filled polygon.
        for (std::int16_t color : {1, 3}) {
            auto* comp = new TevDispCompEnt;
            comp->setColor(color);
            def->propsForWrite()->getDisplayComponents().append(comp);
        }
    }
    std::vector<Drawn> before = drawMember(drawing.get(), member);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].kind, ZkGiPrimitiveKind::kPolyline);
    EXPECT_EQ(before[0].color, 1);
    EXPECT_FALSE(before[0].filled);
    ASSERT_EQ(before[0].points.size(), 2u);
    expectNear(before[0].points[0], ZkGePoint3d(10, 0, 0));
    expectNear(before[0].points[1], ZkGePoint3d(12, 0, 0));
    EXPECT_EQ(before[1].kind, ZkGiPrimitiveKind::kPolygon);
    EXPECT_EQ(before[1].color, 3);
    EXPECT_TRUE(before[1].filled);
    ASSERT_EQ(before[1].points.size(), 3u);
    expectNear(before[1].points[0], ZkGePoint3d(0, 1, 0)); // turned a quarter about Z
    // A quarter turn takes (x, y) to (-y, x), so this point comes from (1, 1, 0) and the first one
    // from (1, 0, 0).
    expectNear(before[1].points[2], ZkGePoint3d(-1, 1, 0));

    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    // An id is valid only in its own database, so idOf finds the member's counterpart in the
    // reopened drawing.
    std::vector<Drawn> after = drawMember(reopened.db.get(), reopened.idOf(member));
    // Has to stop the test on a difference, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].kind, before[i].kind);
        EXPECT_EQ(after[i].color, before[i].color);
        EXPECT_EQ(after[i].filled, before[i].filled);
        ASSERT_EQ(after[i].points.size(), before[i].points.size());
        for (std::size_t k = 0; k < after[i].points.size(); ++k)
            expectNear(after[i].points[k], before[i].points[k]);
    }
}

// The member that gives a polyline and a polygon in the plan gives a single circle here. No
// components are prepared for it, because DispTestModelRep has no properties class.
TEST(TevDisplay, ModelKindDrawsThroughItsOwnRepresentation) {
    DispTestClasses classes;
    TestDrawing drawing;
    ZkDbObjectId member = addMember(drawing);
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, drawing.get(), ZkGeVector3d(1, 1, 1));
    ctx.setViewKind(kTevViewKindModel);
    EXPECT_TRUE(ctx.drawEntity(member));
    ASSERT_EQ(rec.primitives().size(), 1u);
    EXPECT_EQ(rec.primitives()[0].kind, ZkGiPrimitiveKind::kCircle);
}

} // namespace display_test
