// What drawing a flexible run leaves: through the references of the block that holds it, every
// primitive of every representation lands where that reference places the run, whatever the
// plan-cache state, the order the references are drawn in, and before or after an edit; after
// an edit the run draws as a fresh one would; and a draw records no change.

#include "tessaly45/graph/graphfixture.h"
#include "support/drawone.h"

#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/blockreference.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace flex_multisegmentdrawn_test {

namespace {

// The run's box in its block: 20 along X, a 10 x 6 profile, insulation up to 1 and the
// pattern's marks, with room to spare.
const ZkGePoint3d kLow(-2.0, -7.0, -5.0);
const ZkGePoint3d kHigh(22.0, 7.0, 5.0);

struct Reference {
    const char* name;
    ZkGePoint3d at;
    double rotation;
    ZkDbObjectId id;
    ZkGeMatrix3d transform() const {
        return ZkGeMatrix3d::translation(at.asVector()) *
               ZkGeMatrix3d::rotation(rotation, ZkGeVector3d::kZAxis, ZkGePoint3d::kOrigin);
    }
};

struct View {
    const char* name;
    int kind;
    ZkRxClass* rep;
    ZkGeVector3d direction;
};

class FlexDrawnTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        services->getDatabaseData(db.get())->openProcessed = true;
        tevDisplayConfigId(db.get(), true);
        ASSERT_EQ(tevbSetSettingsBit14(db.get(), false, false), Zkad::eOk);
        ASSERT_EQ(zkdbCreateBlock(db.get(), "FLEX", ZkGePoint3d::kOrigin, block), Zkad::eOk);
        putInBlock<TevbDbDuctFlex>();
        for (Reference& r : refs) {
            auto* ref = new ZkDbBlockReference(r.at, block);
            // The last is placed as a user inserts it, with no setter called before the append.
            if (&r != &refs[3]) ASSERT_EQ(ref->setRotation(r.rotation), Zkad::eOk);
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            ASSERT_EQ(space->appendZkDbEntity(r.id, ref), Zkad::eOk);
            ref->close();
        }
        services->processMemberUpdates(db.get(), 0);
    }

public:
    // The block's member becomes a new one of the class: along X from the origin, 20 long, a
    // 10 x 6 profile; a flexible run with patterns of code 0.
    template <class Member> void putInBlock() {
        if (!run.isNull()) {
            ZkDbObjectPointer<ZkDbEntity> gone(run, ZkDb::kForWrite);
            ASSERT_EQ(gone->erase(), Zkad::eOk);
        }
        auto* member = new Member;
        std::unique_ptr<ZkGeCurve3d> c =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(20, 0, 0));
        ASSERT_EQ(member->setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        auto p = std::make_unique<TevProfile>();
        ASSERT_EQ(p->makeRectangle(10.0, 6.0), Zkad::eOk);
        TevbImpMultiSegment* imp = member->getImpForWrite();
        ASSERT_EQ(imp->setStartProfile(std::move(p), 0), Zkad::eOk);
        imp->TevbImpBuildingServiceMember::setStyleId(styleId);
        if constexpr (std::is_base_of_v<TevbDbDuctFlex, Member> ||
                      std::is_base_of_v<TevbDbPipeFlex, Member>) {
            ASSERT_EQ(member->setSingleLinePattern(0), Zkad::eOk);
            ASSERT_EQ(member->setDoubleLinePattern(0), Zkad::eOk);
        }
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(block, ZkDb::kForWrite);
            ASSERT_EQ(space->appendZkDbEntity(run, member), Zkad::eOk);
        }
        member->close();
        memberClass = Member::desc()->name();
        services->processMemberUpdates(db.get(), 0);
    }

protected:
    void TearDown() override {
        if (TevbServiceState* state = tevbServiceState()) {
            state->drawModeOverride = false;
            state->planCacheInUse = false;
        }
        GraphDrawingTest::TearDown();
    }

    void drawWith(const View& v) {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db.get(), true),
                                                     ZkDb::kForWrite);
        ASSERT_TRUE(config);
        ASSERT_EQ(config->configForWrite()->setRepresentation(v.kind, memberClass, v.rep->name()),
                  Zkad::eOk);
    }

    // The points a reference draws that lie off the run as that reference places it, both
    // seen on the view plane; empty when every one lands there.
    std::vector<ZkGePoint3d> strays(const Reference& r, const View& v, size_t& drawn) {
        ZkGiRecorder recorder;
        OneDraw draw(recorder, db.get(), DrawOptions().view(v.direction).viewKind(v.kind));
        EXPECT_TRUE(draw.context().drawEntity(r.id));
        EXPECT_EQ(draw.context().transformDepth(), 0u);
        const ZkGeVector3d n = v.direction.normal();
        auto flat = [&n](const ZkGePoint3d& p) { return p - n * n.dotProduct(p.asVector()); };
        // The run's box placed by the reference and laid on the view plane.
        ZkGePoint3d low(1e300, 1e300, 1e300), high(-1e300, -1e300, -1e300);
        for (int i = 0; i < 8; ++i) {
            const ZkGePoint3d corner =
                flat(r.transform() * ZkGePoint3d(i & 1 ? kHigh.x : kLow.x, i & 2 ? kHigh.y : kLow.y,
                                                 i & 4 ? kHigh.z : kLow.z));
            low = ZkGePoint3d(std::min(low.x, corner.x), std::min(low.y, corner.y),
                              std::min(low.z, corner.z));
            high = ZkGePoint3d(std::max(high.x, corner.x), std::max(high.y, corner.y),
                               std::max(high.z, corner.z));
        }
        std::vector<ZkGePoint3d> out;
        drawn = 0;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            ++drawn;
            std::vector<ZkGePoint3d> points =
                p.kind == ZkGiPrimitiveKind::kPolyline || p.kind == ZkGiPrimitiveKind::kPolygon
                    ? p.worldPoints()
                    : p.worldSamples(8);
            for (const ZkGePoint3d& q : points) {
                const ZkGePoint3d f = flat(q);
                if (f.x < low.x - 1e-6 || f.y < low.y - 1e-6 || f.z < low.z - 1e-6 ||
                    f.x > high.x + 1e-6 || f.y > high.y + 1e-6 || f.z > high.z + 1e-6) {
                    out.push_back(q);
                    break;
                }
            }
        }
        return out;
    }

    // A copy of the run appended to the given block; its id.
    ZkDbObjectId copyOfTheRunIn(const ZkDbObjectId& owner) {
        ZkDbObjectId member;
        ZkDbObjectPointer<TevbDbDuctFlex> source(run, ZkDb::kForRead);
        auto* copy = TevbDbDuctFlex::cast(source->clone());
        EXPECT_NE(copy, nullptr);
        if (!copy) return member;
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(owner, ZkDb::kForWrite);
        EXPECT_EQ(space->appendZkDbEntity(member, copy), Zkad::eOk);
        copy->close();
        return member;
    }

    // The 2-line and haloed plan views, where the member keeps plan lines.
    static std::vector<View> planViews() {
        return {{"2-line plan", kTevViewKindPlan, TevbDbDispRepDuctFlex2Line::desc(),
                 ZkGeVector3d::kZAxis},
                {"haloed plan", kTevViewKindPlan, TevbDbDispRepDuctFlexHaloedLine::desc(),
                 ZkGeVector3d::kZAxis}};
    }

    ZkDbObjectId block, run;
    std::string memberClass;
    Reference refs[4] = {{"at the origin", {0, 0, 0}, 0.0, {}},
                         {"at (100,0,0)", {100, 0, 0}, 0.0, {}},
                         {"turned at (0,100,0)", {0, 100, 0}, M_PI / 2, {}},
                         {"inserted plainly at (0,-100,0)", {0, -100, 0}, 0.0, {}}};
};

} // namespace

TEST_F(FlexDrawnTest, EveryReferenceDrawsTheRunWhereItPlacesItInEveryStateAndOrder) {
    struct Family {
        const char* name;
        void (FlexDrawnTest::*put)();
        ZkRxClass* oneLine;
        ZkRxClass* twoLine;
        ZkRxClass* haloed;
        ZkRxClass* model;
    };
    const Family families[] = {
        {"flexible duct", &FlexDrawnTest::putInBlock<TevbDbDuctFlex>,
         TevbDbDispRepDuctFlex1Line::desc(), TevbDbDispRepDuctFlex2Line::desc(),
         TevbDbDispRepDuctFlexHaloedLine::desc(), TevbDbDispRepDuctFlexModel::desc()},
        {"flexible pipe", &FlexDrawnTest::putInBlock<TevbDbPipeFlex>,
         TevbDbDispRepPipeFlex1Line::desc(), TevbDbDispRepPipeFlex2Line::desc(),
         TevbDbDispRepPipeFlexHaloedLine::desc(), TevbDbDispRepPipeFlexModel::desc()},
        {"duct custom fitting", &FlexDrawnTest::putInBlock<TevbDbDuctCustomFitting>,
         TevbDbDispRepDuctCustomFitting1Line::desc(), TevbDbDispRepDuctCustomFitting2Line::desc(),
         TevbDbDispRepDuctCustomFittingHaloedLine::desc(),
         TevbDbDispRepDuctCustomFittingModel::desc()},
        {"pipe custom fitting", &FlexDrawnTest::putInBlock<TevbDbPipeCustomFitting>,
         TevbDbDispRepPipeCustomFitting1Line::desc(), TevbDbDispRepPipeCustomFitting2Line::desc(),
         TevbDbDispRepPipeCustomFittingHaloedLine::desc(),
         TevbDbDispRepPipeCustomFittingModel::desc()},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        if (f.put != families[0].put) (this->*f.put)();
        const View views[] = {
            {"1-line plan", kTevViewKindPlan, f.oneLine, ZkGeVector3d::kZAxis},
            {"2-line plan", kTevViewKindPlan, f.twoLine, ZkGeVector3d::kZAxis},
            {"haloed plan", kTevViewKindPlan, f.haloed, ZkGeVector3d::kZAxis},
            {"haloed oblique", kTevViewKindPlan, f.haloed, ZkGeVector3d(1, -1, 1)},
            {"model oblique", kTevViewKindModel, f.model, ZkGeVector3d(1, -1, 1)},
            {"plan oblique", kTevViewKindPlan, f.twoLine, ZkGeVector3d(1, -1, 1)},
        };
        const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}};
        for (const bool edited : {false, true}) {
            for (const int startState : {-1, 0, 1}) {
                for (const std::vector<int>& order : orders) {
                    for (const View& v : views) {
                        SCOPED_TRACE(std::string(v.name) + (edited ? ", edited" : "") + ", state " +
                                     std::to_string(startState) + ", first " + refs[order[0]].name);
                        drawWith(v);
                        {
                            ZkDbObjectPointer<TevbDbMultiSegment> flex(run, ZkDb::kForWrite);
                            ASSERT_TRUE(flex);
                            TevbImpMultiSegment* imp = flex->getImpForWrite();
                            if (edited)
                                ASSERT_EQ(imp->setInsulationThickness(
                                              imp->getInsulationThickness() > 0.5 ? 0.5 : 1.0),
                                          Zkad::eOk);
                            // Undetermined: what an edit leaves of a plan cache that was on.
                            imp->enablePlanCache();
                            imp->invalidateCache();
                            if (startState == 1) imp->enablePlanCache();
                            if (startState == 0) {
                                // The first draw after the change through an identity transform
                                // turns the plan cache off.
                                ZkGiRecorder r;
                                TevDrawContext ctx(&r, db.get(), v.direction,
                                                   TevDrawContextClass::kViewportDraw);
                                ctx.setViewKind(v.kind);
                                imp->drawOwnHaloedLines(&ctx, false);
                                ASSERT_EQ(imp->planCacheState(), 0);
                            }
                        }
                        for (const int i : order) {
                            SCOPED_TRACE(refs[i].name);
                            size_t drawn = 0;
                            const std::vector<ZkGePoint3d> off = strays(refs[i], v, drawn);
                            EXPECT_GT(drawn, 0u);
                            EXPECT_TRUE(off.empty())
                                << off.size() << " of " << drawn << " off, the first at "
                                << off.front().x << "," << off.front().y << "," << off.front().z;
                        }
                    }
                }
            }
        }
    }
}

namespace {

// The settings a run is made with or edited to.
struct RunSettings {
    int32_t pattern = 0;
    double spacing = 0.0;
    double insulation = 0.0;
};

// Every primitive's world points (circles and arcs sampled) moved by shift and laid on the view
// plane through the origin (the haloed lines lie there), in drawing order.
std::vector<std::vector<ZkGePoint3d>>
pointsOf(const ZkGiRecorder& recorder, const ZkGeVector3d& view, const ZkGeVector3d& shift) {
    const ZkGeVector3d n = view.normal();
    std::vector<std::vector<ZkGePoint3d>> out;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        std::vector<ZkGePoint3d> points =
            p.kind == ZkGiPrimitiveKind::kPolyline || p.kind == ZkGiPrimitiveKind::kPolygon
                ? p.worldPoints()
                : p.worldSamples(8);
        for (ZkGePoint3d& q : points) {
            q += shift;
            q -= n * n.dotProduct(q.asVector());
        }
        out.push_back(points);
    }
    return out;
}

::testing::AssertionResult samePoints(const std::vector<std::vector<ZkGePoint3d>>& a,
                                      const std::vector<std::vector<ZkGePoint3d>>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " primitives where " << b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return ::testing::AssertionFailure()
                   << "primitive " << i << ": " << a[i].size() << " points where " << b[i].size();
        for (size_t j = 0; j < a[i].size(); ++j)
            if (!a[i][j].isEqualTo(b[i][j], ZkGeTol(1e-6, 1e-6)))
                return ::testing::AssertionFailure()
                       << "primitive " << i << " point " << j << ": " << a[i][j].x << ","
                       << a[i][j].y << "," << a[i][j].z << " where " << b[i][j].x << ","
                       << b[i][j].y << "," << b[i][j].z;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

class FlexEditedTest : public FlexDrawnTest {
protected:
    // A run of the settings in model space along X from `from`, 26 long, 10 x 6.
    ZkDbObjectId addRun(const RunSettings& s, const ZkGePoint3d& from) {
        auto* flex = new TevbDbDuctFlex;
        std::unique_ptr<ZkGeCurve3d> c =
            std::make_unique<ZkGeLineSeg3d>(from, from + ZkGeVector3d(26, 0, 0));
        EXPECT_EQ(flex->setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        auto p = std::make_unique<TevProfile>();
        EXPECT_EQ(p->makeRectangle(10.0, 6.0), Zkad::eOk);
        TevbImpMultiSegment* imp = flex->getImpForWrite();
        EXPECT_EQ(imp->setStartProfile(std::move(p), 0), Zkad::eOk);
        imp->TevbImpBuildingServiceMember::setStyleId(styleId);
        EXPECT_EQ(flex->setDoubleLinePattern(s.pattern), Zkad::eOk);
        EXPECT_EQ(flex->setDoubleLineSpacing(s.spacing), Zkad::eOk);
        EXPECT_EQ(imp->setInsulationThickness(s.insulation), Zkad::eOk);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, flex), Zkad::eOk);
        flex->close();
        return id;
    }
    void edit(const ZkDbObjectId& id, const RunSettings& s) {
        ZkDbObjectPointer<TevbDbDuctFlex> flex(id, ZkDb::kForWrite);
        ASSERT_TRUE(flex);
        EXPECT_EQ(flex->setDoubleLinePattern(s.pattern), Zkad::eOk);
        EXPECT_EQ(flex->setDoubleLineSpacing(s.spacing), Zkad::eOk);
        EXPECT_EQ(flex->getImpForWrite()->setInsulationThickness(s.insulation), Zkad::eOk);
    }
    std::vector<std::vector<ZkGePoint3d>> drawn(const ZkDbObjectId& id, const View& v,
                                                const ZkGeVector3d& shift = ZkGeVector3d()) {
        drawWith(v);
        ZkGiRecorder recorder;
        OneDraw draw(recorder, db.get(), DrawOptions().view(v.direction).viewKind(v.kind));
        EXPECT_TRUE(draw.object(id));
        return pointsOf(recorder, v.direction, shift);
    }
};

// After each edit the run draws as a fresh run of the edited settings does: its own setters,
// the drawing's annotation scale a zero spacing stands for, and an undo. The run was drawn in
// every view first, so that each view's cells were filled.
TEST_F(FlexEditedTest, AfterAnEditTheRunDrawsAsAFreshRunWould) {
    const View views[] = {
        {"haloed plan", kTevViewKindPlan, TevbDbDispRepDuctFlexHaloedLine::desc(),
         ZkGeVector3d::kZAxis},
        {"haloed oblique", kTevViewKindPlan, TevbDbDispRepDuctFlexHaloedLine::desc(),
         ZkGeVector3d(1, -1, 1)},
        {"2-line plan", kTevViewKindPlan, TevbDbDispRepDuctFlex2Line::desc(), ZkGeVector3d::kZAxis},
        {"1-line plan", kTevViewKindPlan, TevbDbDispRepDuctFlex1Line::desc(), ZkGeVector3d::kZAxis},
    };
    const RunSettings plain{0, 0.0, 0.0};
    struct Case {
        const char* name;
        RunSettings before, after;
        double annotationBefore, annotationAfter;
        bool undone; // the edit to `before` is undone, leaving `after`
    } cases[] = {
        {"pattern code", plain, {2, 0.0, 0.0}, 1.0, 1.0, false},
        {"pattern spacing", plain, {0, 4.0, 0.0}, 1.0, 1.0, false},
        {"insulation", plain, {0, 0.0, 1.0}, 1.0, 1.0, false},
        {"annotation scale of a zero spacing", plain, plain, 1.0, 3.0, false},
        {"undone spacing", {0, 4.0, 0.0}, plain, 1.0, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(db->setAnnotationScale(c.annotationBefore), Zkad::eOk);
        const ZkDbObjectId edited = addRun(c.undone ? c.after : c.before, {0, -200, 0});
        if (c.undone) db->setUndoRecording(true);
        if (c.undone) edit(edited, c.before);
        for (const View& v : views)
            EXPECT_FALSE(drawn(edited, v).empty()) << v.name;
        if (c.undone) {
            ASSERT_EQ(db->undo(), Zkad::eOk);
            db->setUndoRecording(false);
        } else {
            edit(edited, c.after);
        }
        ASSERT_EQ(db->setAnnotationScale(c.annotationAfter), Zkad::eOk);
        // The fresh run lies 1000 further along Y, away from every other run.
        const ZkGeVector3d apart(0, 1000, 0);
        const ZkDbObjectId fresh = addRun(c.after, ZkGePoint3d(0, -200, 0) + apart);
        for (const View& v : views) {
            SCOPED_TRACE(v.name);
            const auto got = drawn(edited, v, apart);
            const auto expected = drawn(fresh, v);
            EXPECT_FALSE(expected.empty());
            EXPECT_TRUE(samePoints(got, expected));
        }
        for (const ZkDbObjectId& id : {edited, fresh}) {
            ZkDbObjectPointer<ZkDbEntity> gone(id, ZkDb::kForWrite);
            ASSERT_EQ(gone->erase(), Zkad::eOk);
        }
    }
}

// A draw of every view and representation, a listing and the extents fill what they need
// without recording a change: redo still brings back what was undone, and no object a draw
// reached is marked modified.
TEST_F(FlexEditedTest, DrawingAndQueryingRecordNoChange) {
    const View views[] = {
        {"1-line plan", kTevViewKindPlan, TevbDbDispRepDuctFlex1Line::desc(), ZkGeVector3d::kZAxis},
        {"2-line plan", kTevViewKindPlan, TevbDbDispRepDuctFlex2Line::desc(), ZkGeVector3d::kZAxis},
        {"2-line oblique", kTevViewKindPlan, TevbDbDispRepDuctFlex2Line::desc(),
         ZkGeVector3d(1, -1, 1)},
        {"model oblique", kTevViewKindModel, TevbDbDispRepDuctFlexModel::desc(),
         ZkGeVector3d(1, -1, 1)},
        {"haloed oblique", kTevViewKindPlan, TevbDbDispRepDuctFlexHaloedLine::desc(),
         ZkGeVector3d(1, -1, 1)},
        {"haloed plan", kTevViewKindPlan, TevbDbDispRepDuctFlexHaloedLine::desc(),
         ZkGeVector3d::kZAxis},
    };
    const ZkDbObjectId direct = addRun({0, 0.0, 0.5}, {0, -200, 0});
    // Every representation drawn once before: the display system makes its representation
    // objects and default properties on a first draw. The plan and model kinds are left
    // drawing the haloed and model representations.
    for (const View& v : views)
        drawn(direct, v);
    auto drawEverything = [&] {
        for (const View& v : views) {
            SCOPED_TRACE(v.name);
            ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), v.rep, false),
                                                ZkDb::kForRead);
            ASSERT_TRUE(rep);
            ZkGiRecorder recorder;
            OneDraw draw(recorder, db.get(), DrawOptions().view(v.direction).viewKind(v.kind));
            TevbDispRepTDataMultiSegment data;
            draw.representation(rep.object(), direct, data);
            for (const Reference& r : refs) {
                OneDraw through(db.get(), DrawOptions().view(v.direction).viewKind(v.kind));
                EXPECT_TRUE(through.context().drawEntity(r.id));
            }
        }
        ZkDbObjectPointer<TevbDbDuctFlex> flex(direct, ZkDb::kForRead);
        TevListWriter out;
        flex->getImpForRead()->list(out);
        ZkDbExtents box;
        EXPECT_EQ(flex->getGeomExtents(box), Zkad::eOk);
        bool cached = false;
        auto* imp = const_cast<TevbImpMultiSegment*>(
            static_cast<const TevbImpMultiSegment*>(flex->getImpForRead()));
        TevbHaloedLines* lines =
            imp->getDisplayHaloedLines(ZkGeVector3d::kZAxis, cached, ZkGeMatrix3d(), 1);
        if (!cached) delete lines;
    };
    db->setUndoRecording(true);
    edit(direct, {2, 3.0, 1.0});
    const ZkDbObjectId added = addRun({0, 0.0, 0.0}, {0, -300, 0});
    {
        ZkDbObjectPointer<TevbDbDuctFlex> inBlock(run, ZkDb::kForWrite);
        ASSERT_EQ(inBlock->getImpForWrite()->setInsulationThickness(1.0), Zkad::eOk);
    }
    ASSERT_EQ(db->undo(), Zkad::eOk);
    const size_t redoable = db->numRedoStates();
    ASSERT_GT(redoable, 0u);
    db->clearModifiedMarks();
    drawEverything();
    EXPECT_EQ(db->numRedoStates(), redoable);
    for (const ZkDbObjectId& id :
         {direct, run, block, refs[0].id, refs[1].id, refs[2].id, refs[3].id}) {
        ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForRead);
        ASSERT_TRUE(object);
        EXPECT_FALSE(object->isModified()) << id.handle();
    }
    ASSERT_EQ(db->redo(), Zkad::eOk);
    db->setUndoRecording(false);
    ZkDbObjectPointer<TevbDbDuctFlex> flex(direct, ZkDb::kForRead);
    EXPECT_EQ(flex->getDoubleLinePattern(), 2);
    EXPECT_DOUBLE_EQ(flex->getDoubleLineSpacing(), 3.0);
    ZkDbObjectPointer<TevbDbDuctFlex> back(added, ZkDb::kForRead);
    EXPECT_TRUE(back);
    ZkDbObjectPointer<TevbDbDuctFlex> inBlock(run, ZkDb::kForRead);
    EXPECT_DOUBLE_EQ(inBlock->getImpForRead()->getInsulationThickness(), 1.0);
}

// A block shown through two references, one placed as a user inserts it (no setter called
// before its append): with the plan cache on, the plan lines built for one reference are not
// handed to the other, in either order, in the 2-line and haloed plan views.
TEST_F(FlexDrawnTest, PlanLinesBuiltForOneReferenceAreNotDrawnForAnother) {
    ZkDbObjectId second;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "FLEX2", ZkGePoint3d::kOrigin, second), Zkad::eOk);
    const ZkDbObjectId member = copyOfTheRunIn(second);
    ASSERT_FALSE(member.isNull());
    Reference pair[2] = {{"at the origin, inserted plainly", {0, 0, 0}, 0.0, {}},
                         {"at (100,0,0)", {100, 0, 0}, 0.0, {}}};
    for (Reference& r : pair) {
        auto* ref = new ZkDbBlockReference(r.at, second);
        if (&r == &pair[1]) ASSERT_EQ(ref->setRotation(0.0), Zkad::eOk);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(r.id, ref), Zkad::eOk);
        ref->close();
    }
    services->processMemberUpdates(db.get(), 0);
    const std::vector<View> views = planViews();
    for (const View& v : views) {
        for (const bool originFirst : {true, false}) {
            SCOPED_TRACE(std::string(v.name) + (originFirst ? ", origin first" : ", moved first"));
            drawWith(v);
            {
                ZkDbObjectPointer<TevbDbDuctFlex> flex(member, ZkDb::kForWrite);
                flex->getImpForWrite()->invalidateCache();
                flex->getImpForWrite()->enablePlanCache();
            }
            for (const int i :
                 originFirst ? std::vector<int>{0, 1, 0, 1} : std::vector<int>{1, 0, 1, 0}) {
                SCOPED_TRACE(pair[i].name);
                size_t drawn = 0;
                const std::vector<ZkGePoint3d> off = strays(pair[i], v, drawn);
                EXPECT_GT(drawn, 0u);
                EXPECT_TRUE(off.empty())
                    << off.size() << " of " << drawn << " off, the first at " << off.front().x
                    << "," << off.front().y << "," << off.front().z;
            }
            // Both references counted: the member keeps no plan lines of its own.
            ZkDbObjectPointer<TevbDbDuctFlex> flex(member, ZkDb::kForRead);
            EXPECT_EQ(flex->getImpForRead()->planCacheState(), 2);
        }
    }
}

// A block shown through one reference, so that the member keeps plan lines of its own for it
// (plan-cache state 1): drawn in the 2-line or haloed plan view, then the reference moved, every
// later draw puts every line where the reference now places the run, none where it was.
TEST_F(FlexDrawnTest, AMovedReferenceDrawsTheKeptPlanLinesAtItsNewPlace) {
    ZkDbObjectId single;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "FLEX1", ZkGePoint3d::kOrigin, single), Zkad::eOk);
    const ZkDbObjectId member = copyOfTheRunIn(single);
    ASSERT_FALSE(member.isNull());
    const std::vector<View> views = planViews();
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        Reference ref{"at the origin", {0, 0, 0}, 0.0, {}};
        {
            auto* inserted = new ZkDbBlockReference(ref.at, single);
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            ASSERT_EQ(space->appendZkDbEntity(ref.id, inserted), Zkad::eOk);
            inserted->close();
        }
        services->processMemberUpdates(db.get(), 0);
        drawWith(v);
        {
            ZkDbObjectPointer<TevbDbDuctFlex> flex(member, ZkDb::kForWrite);
            flex->getImpForWrite()->invalidateCache();
            flex->getImpForWrite()->enablePlanCache();
        }
        size_t drawn = 0;
        EXPECT_TRUE(strays(ref, v, drawn).empty());
        {
            ZkDbObjectPointer<TevbDbDuctFlex> flex(member, ZkDb::kForRead);
            ASSERT_EQ(flex->getImpForRead()->planCacheState(), 1);
        }
        ref.at = ZkGePoint3d(100, 0, 0);
        {
            ZkDbObjectPointer<ZkDbBlockReference> moved(ref.id, ZkDb::kForWrite);
            ASSERT_EQ(moved->setPosition(ref.at), Zkad::eOk);
        }
        services->processMemberUpdates(db.get(), 0);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(::testing::Message() << "draw " << pass << " after the move");
            const std::vector<ZkGePoint3d> off = strays(ref, v, drawn);
            EXPECT_GT(drawn, 0u);
            EXPECT_TRUE(off.empty())
                << off.size() << " of " << drawn << " off, the first at " << off.front().x << ","
                << off.front().y << "," << off.front().z;
        }
        ZkDbObjectPointer<ZkDbEntity> gone(ref.id, ZkDb::kForWrite);
        ASSERT_EQ(gone->erase(), Zkad::eOk);
    }
}

} // namespace flex_multisegmentdrawn_test
