// The display of multi-view parts: the properties' numbered components, the view index of a view
// direction in a part's axes, the choice of view blocks, mirrored texts, and a small drawing of a
// generic part, a device and a panel drawn through every view kind.

#include "tessaly45/mvpart/mvpartdisp.h"
#include "support/currentdrawing.h"
#include "support/drawone.h"
#include "support/misc_blockviews.h"
#include "support/turnedviews.h"
#include "support/generated.h"

#include "host/edits.h"
#include "samples.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/family/endgap.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevbase/profiledef.h"
#include "tevbase/registries.h"
#include "tevmodeler/body.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tessaly45/base/frameaccess.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "tevdisplay/drawcontext.h"
#include "tevresmgr/strings.h"
#include "zk/db/blockreference.h"
#include "zk/rx/dictionary.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/db/line.h"
#include "zk/db/solid3d.h"
#include "solidkernel/api.h"
#include "solidkernel/outcome.h"
#include <memory>
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "tevbase/filing.h"
#include "zk/gi/recorder.h"
#include "zk/ui/output.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace mvpart_mvpartdisp_test {

namespace fs = std::filesystem;

namespace {

struct ViewRow {
    const char* block;
    std::string rep; // "" applies to every representation
    std::vector<int32_t> views;
};

class MvPartDisplayTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        services->getDatabaseData(db.get())->openProcessed = true;
        tevDisplayConfigId(db.get(), true);
        // A 10 x 6 outline with a label, seen from above; a 10 x 4 one seen from the side.
        top = addBlock("PART_TOP", {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}}, "AHU");
        side = addBlock("PART_SIDE", {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}}, "");
        // The model view: a box drawn by its edges.
        box = addBlock("PART_BOX", {{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}}, "");
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> record(box, ZkDb::kForWrite);
            for (auto [a, b] : {std::pair<ZkGePoint3d, ZkGePoint3d>{{0, 0, 0}, {0, 0, 4}},
                                {{10, 0, 0}, {10, 0, 4}},
                                {{10, 6, 0}, {10, 6, 4}},
                                {{0, 6, 0}, {0, 6, 4}},
                                {{0, 0, 4}, {10, 6, 4}}}) {
                ZkDbObjectId id;
                auto* line = new ZkDbLine(a, b);
                record->appendZkDbEntity(id, line);
                line->close();
            }
        }
    }

    ZkDbObjectId addBlock(const std::string& name, const std::vector<ZkGePoint3d>& loop,
                          const std::string& text) {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName(name);
        ZkDbObjectId block;
        EXPECT_EQ(table->add(block, record), Zkad::eOk);
        ZkDbObjectId id;
        for (size_t i = 0; i < loop.size(); ++i) {
            auto* line = new ZkDbLine(loop[i], loop[(i + 1) % loop.size()]);
            record->appendZkDbEntity(id, line);
            line->close();
        }
        if (!text.empty()) {
            auto* label = new ZkDbText({2, 2, 0}, text, 1.5);
            record->appendZkDbEntity(id, label);
            label->close();
        }
        record->close();
        return block;
    }

    // A block holding one host solid of the body (which the solid takes).
    ZkDbObjectId addSolidBlock(const std::string& name, BODY* body) {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName(name);
        ZkDbObjectId block;
        EXPECT_EQ(table->add(block, record), Zkad::eOk);
        table.close();
        auto* solid = new ZkDb3dSolid;
        EXPECT_EQ(solid->setBody(body), Zkad::eOk);
        ZkDbObjectId solidId;
        EXPECT_EQ(record->appendZkDbEntity(solidId, solid), Zkad::eOk);
        solid->close();
        record->close();
        return block;
    }

    // View definitions and two connectors (at the ends of the long side) on a style.
    // Their texts are kept readable unless told otherwise.
    void fill(TevbDbMvPartBaseDef* style, const std::vector<ViewRow>& rows, bool readable = true) {
        for (const ViewRow& row : rows) {
            auto* view = new TevbMvPartViewDef;
            ZkDbObjectId id;
            zkdbBlockIdByName(db.get(), row.block, id);
            view->setBlockId(id);
            view->setDisplayRepName(row.rep);
            view->setAppliesToAllReps(row.rep.empty() ? 1 : 0);
            for (int32_t v : row.views)
                view->setViewDirection(v, true);
            view->setKeepsTextReadable(readable ? 1 : 0);
            EXPECT_EQ(style->addViewDef(view), Zkad::eOk);
        }
        for (double x : {0.0, 10.0}) {
            auto* c = new TevbMvPartConnector;
            c->setPosition({x, 3, 2});
            c->setDirection({x > 0 ? 1.0 : -1.0, 0, 0});
            style->addConnector(c);
        }
    }

    // View definitions by representation name (a definition for every representation would be
    // taken in every view): the top outline in plan, ceiling plan, 1-line, 2-line and schematic,
    // the side outline seen from the sides in plan, the box in model.
    std::vector<ViewRow> standardViews() const {
        auto name = [](int id) { return tevLoadString(tevbResourceModule(), id); };
        std::vector<ViewRow> rows;
        for (const std::string& rep :
             {tevStandardDisplayName(kTevViewKindPlan),
              tevStandardDisplayName(kTevViewKindReflected), name(620), name(621), name(623)})
            rows.push_back({"PART_TOP", rep, {0, 1}});
        rows.push_back({"PART_SIDE", tevStandardDisplayName(kTevViewKindPlan), {2, 3, 4, 5}});
        rows.push_back({"PART_BOX", tevStandardDisplayName(kTevViewKindModel), {0, 1, 2, 3, 4, 5}});
        return rows;
    }

    template <class Style>
    ZkDbObjectId addStyle(const std::vector<ViewRow>& rows, bool readable = true) {
        auto* style = new Style;
        fill(style, rows, readable);
        return drawing_key(style);
    }
    ZkDbObjectId drawing_key(ZkDbObject* obj) {
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        nod->setAt("STYLE" + std::to_string(++styles_), obj, id);
        obj->close();
        return id;
    }

    // A part of the style at `at`, in model space or in the block given.
    template <class Part>
    ZkDbObjectId addPart(const ZkDbObjectId& style, const ZkGePoint3d& at, double elevation = 0.0,
                         const ZkGeScale3d& scale = ZkGeScale3d(1, 1, 1),
                         const ZkDbObjectId& owner = ZkDbObjectId()) {
        auto* part = new Part;
        TevbImpMvPartBase* imp = part->getImpForWrite();
        imp->setLocation(at);
        imp->setScaleFactor(scale);
        imp->setStyleId(style);
        if constexpr (!std::is_same_v<Part, TevbDbMvPart>) part->setWiringElevation(elevation);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(owner.isNull() ? db->modelSpaceId() : owner,
                                                      ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, part), Zkad::eOk);
        part->close();
        return id;
    }

    void configure(int kind, const char* partClass, const char* repClass) {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db.get(), true),
                                                     ZkDb::kForWrite);
        config->configForWrite()->setRepresentation(kind, partClass, repClass);
    }

    // The world points drawn for one part in a view kind and direction.
    std::vector<ZkGePoint3d> drawn(const ZkDbObjectId& id, int kind,
                                   const ZkGeVector3d& view = ZkGeVector3d::kZAxis,
                                   TevDrawContextClass cls = TevDrawContextClass::kViewportDraw) {
        std::vector<ZkGePoint3d> points;
        for (const ZkGiPrimitive& p :
             drawnPrimitives(db.get(), id, DrawOptions().view(view).drawClass(cls).viewKind(kind)))
            for (const ZkGePoint3d& q : p.worldPoints())
                points.push_back(q);
        return points;
    }

    ZkDbObjectId top, side, box;

private:
    int styles_ = 0;
};

bool hasPoint(const std::vector<ZkGePoint3d>& points, const ZkGePoint3d& p) {
    for (const ZkGePoint3d& q : points)
        if (q.distanceTo(p) < 1e-6) return true;
    return false;
}

} // namespace

TEST(MvPartDisplayProps, NumberTheirComponentsByFamily) {
    TevbDbDispPropsMvPart part;
    TevbDbDispPropsDevice device;
    TevbDbDispPropsPanel panel;
    struct Case {
        TevbDbDispPropsMvPartBase* props;
        int count;
        int firstViewBlock;
        bool partComponent;
    } cases[] = {{&part, 34, 4, true}, {&device, 33, 3, false}, {&panel, 33, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props->isA()->name());
        const TevImpDispProps* imp = TevImpDispProps::cast(c.props->imp());
        ASSERT_NE(imp, nullptr);
        EXPECT_EQ(imp->getDisplayComponents().count(), c.count);
        EXPECT_EQ(c.props->getViewBlockComponentCount(), 30);
        EXPECT_EQ(c.props->getViewBlockComponent(0), imp->component(c.firstViewBlock));
        EXPECT_EQ(c.props->getViewBlockComponent(29), imp->component(c.firstViewBlock + 29));
        EXPECT_EQ(c.props->getViewBlockComponent(30), nullptr);
        EXPECT_EQ(c.props->getViewBlockComponent(-1), nullptr);
        EXPECT_EQ(c.props->getPartComponent() != nullptr, c.partComponent);
        // The view-block components stay off until the display editor lists them.
        EXPECT_FALSE(imp->component(c.firstViewBlock)->isVisible());
        EXPECT_TRUE(imp->component(0)->isVisible());
    }
}

TEST(MvPartDisplayProps, VersionThirtyThreeGainsThePartComponentAtPositionThree) {
    TevbDbDispPropsMvPart old;
    TevImpDispProps* imp = TevImpDispProps::cast(old.imp());
    imp->getDisplayComponents().removeAt(3);
    imp->component(3)->setName("first view block");
    // Files of that version kept the components in the base library's level.
    imp->setListsFiledByOwner(false);
    ZkDbDwgFiler filer(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(old.TevbDbDispPropsMvPartBase::dwgOutFields(&filer), Zkad::eOk);
    filer.writeInt16(33);
    filer.rewind();
    TevbDbDispPropsMvPart read;
    ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
    const TevImpDispProps* got = TevImpDispProps::cast(read.imp());
    ASSERT_EQ(got->getDisplayComponents().count(), 34);
    EXPECT_EQ(got->component(4)->name(), "first view block");
    EXPECT_NE(got->component(3)->name(), "first view block");
}

// The generic part's, the device's and the panel's display properties file the base level
// (its version word 45), then their own version word 45, then the component list. What they
// stored before (the list in the base library's level, then the two version words) still reads,
// in DWG and in DXF, into the same object, which then files the current layout.
TEST(MvPartDisplayProps, TheComponentsFollowTheOwnVersionWordAndTheEarlierLayoutStillReads) {
    TevbDbDispPropsMvPart part;
    TevbDbDispPropsDevice device;
    TevbDbDispPropsPanel panel;
    TevbDbDispPropsMvPart partBack;
    TevbDbDispPropsDevice deviceBack;
    TevbDbDispPropsPanel panelBack;
    TevbDbDispPropsMvPart partDxf;
    TevbDbDispPropsDevice deviceDxf;
    TevbDbDispPropsPanel panelDxf;
    struct Case {
        TevbDbDispPropsMvPartBase* props;
        TevbDbDispPropsMvPartBase* back;
        TevbDbDispPropsMvPartBase* backDxf;
    } cases[] = {{&part, &partBack, &partDxf},
                 {&device, &deviceBack, &deviceDxf},
                 {&panel, &panelBack, &panelDxf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props->isA()->name());
        TevImpDispProps* imp = TevImpDispProps::cast(c.props->imp());
        ASSERT_NE(imp, nullptr);
        imp->component(1)->setColor(6);
        ZkDbDwgFiler current(ZkDb::kFileFiler, nullptr);
        ASSERT_EQ(c.props->dwgOutFields(&current), Zkad::eOk);
        ZkDbDwgFiler expected(ZkDb::kFileFiler, nullptr);
        ASSERT_EQ(c.props->TevbDbDispPropsMvPartBase::dwgOutFields(&expected), Zkad::eOk);
        expected.writeInt16(45);
        ASSERT_EQ(imp->getDisplayComponents().dwgOutFields(&expected), Zkad::eOk);
        EXPECT_EQ(current.bytes(), expected.bytes());

        imp->setListsFiledByOwner(false);
        ZkDbDwgFiler earlier(ZkDb::kFileFiler, nullptr);
        ASSERT_EQ(c.props->TevbDbDispPropsMvPartBase::dwgOutFields(&earlier), Zkad::eOk);
        earlier.writeInt16(45);
        ZkDbDxfFiler earlierDxf(ZkDb::kCopyFiler, nullptr);
        ASSERT_EQ(c.props->TevbDbDispPropsMvPartBase::dxfOutFields(&earlierDxf), Zkad::eOk);
        ASSERT_EQ(tevDxfOutBegin(&earlierDxf, c.props->isA()), Zkad::eOk);
        imp->setListsFiledByOwner(true);

        earlier.rewind();
        ASSERT_EQ(c.back->dwgInFields(&earlier), Zkad::eOk);
        earlierDxf.rewind();
        ASSERT_EQ(c.backDxf->dxfInFields(&earlierDxf), Zkad::eOk);
        for (TevbDbDispPropsMvPartBase* back : {c.back, c.backDxf}) {
            const TevImpDispProps* got = TevImpDispProps::cast(back->imp());
            EXPECT_EQ(got->getDisplayComponents().count(), imp->getDisplayComponents().count());
            EXPECT_EQ(got->component(1)->color(), 6);
            ZkDbDwgFiler again(ZkDb::kFileFiler, nullptr);
            ASSERT_EQ(back->dwgOutFields(&again), Zkad::eOk);
            EXPECT_EQ(again.bytes(), current.bytes());
        }
    }
}

TEST(MvPartDisplayRep, ClassifiesTheViewInThePartsAxes) {
    const ZkGeVector3d x = ZkGeVector3d::kXAxis, y = ZkGeVector3d::kYAxis, z = ZkGeVector3d::kZAxis;
    struct Case {
        ZkGeVector3d view;
        int index;
    } cases[] = {{z, 0}, {-z, 1}, {-y, 2}, {y, 3}, {-x, 4}, {x, 5}, {{1, 1, 1}, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(TevbDbDispRepMvPartBase::viewIndexInAxes(c.view, x, y, z), c.index);
    EXPECT_EQ(TevbDbDispRepMvPartBase::viewIndexInAxes(z, ZkGeVector3d(), y, z), 6);
}

TEST_F(MvPartDisplayTest, PlanDrawsTheTopBlockAtThePartAndModelFallsBackToPlan) {
    const ZkDbObjectId style =
        addStyle<TevbDbMvPartStyle>({{"PART_TOP", tevStandardDisplayName(kTevViewKindPlan), {0}}});
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {20, 0, 0});
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    configure(kTevViewKindModel, "TevbDbMvPart", "TevbDbDispRepMvPartModel");
    for (int kind : {kTevViewKindPlan, kTevViewKindModel}) {
        SCOPED_TRACE(kind);
        const std::vector<ZkGePoint3d> points = drawn(part, kind);
        EXPECT_TRUE(hasPoint(points, {30, 6, 0}));
    }
}

TEST_F(MvPartDisplayTest, AViewMatchingNoAxisDrawsTheDefaultOrTopView) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0});
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    // Oblique: view index 6, the part has no default view: the top view's outline.
    const std::vector<ZkGePoint3d> points = drawn(part, kTevViewKindPlan, {1, 1, 1});
    EXPECT_TRUE(hasPoint(points, {10, 6, 0}));
    EXPECT_FALSE(hasPoint(points, {10, 4, 0}));
}

TEST_F(MvPartDisplayTest, AMirroredDrawLeavesMirrtextAndUndoAsTheyWere) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0}, 0.0, ZkGeScale3d(-1, 1, 1));
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    // The first draw makes the representation's default properties; the second changes nothing.
    drawn(part, kTevViewKindPlan);
    db->setUndoRecording(true);
    { ZkDbObjectPointer<ZkDbEntity> touched(part, ZkDb::kForWrite); }
    const size_t states = db->numUndoStates();
    ASSERT_EQ(db->mirrText(), 0);
    const std::vector<ZkGePoint3d> points = drawn(part, kTevViewKindPlan);
    EXPECT_TRUE(hasPoint(points, {-10, 6, 0}));
    EXPECT_EQ(db->mirrText(), 0);
    EXPECT_EQ(db->numUndoStates(), states);
    db->setUndoRecording(false);
}

// Drawing a mirrored part between an undo and its redo leaves the redo in place: the draw's
// MIRRTEXT change is made with recording suspended, not by ending it.
TEST_F(MvPartDisplayTest, AMirroredDrawBetweenUndoAndRedoKeepsTheRedo) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0}, 0.0, ZkGeScale3d(-1, 1, 1));
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    drawn(part, kTevViewKindPlan);
    const double before = db->textsize();
    db->setUndoRecording(true);
    ASSERT_EQ(db->setTextsize(before + 4.0), Zkad::eOk);
    ASSERT_EQ(db->undo(), Zkad::eOk);
    ASSERT_EQ(db->textsize(), before);
    EXPECT_TRUE(hasPoint(drawn(part, kTevViewKindPlan), {-10, 6, 0}));
    EXPECT_EQ(db->mirrText(), 0);
    EXPECT_FALSE(db->disableUndoRecording(false)); // recording is no longer suspended
    ASSERT_EQ(db->redo(), Zkad::eOk);
    EXPECT_EQ(db->textsize(), before + 4.0);
    EXPECT_EQ(db->mirrText(), 0);
    db->setUndoRecording(false);
}

TEST_F(MvPartDisplayTest, DevicesRiseByTheirElevationInModelOnly) {
    const ZkDbObjectId style = addStyle<TevbDbDeviceStyle>(standardViews());
    const ZkDbObjectId device = addPart<TevbDbDevice>(style, {0, 0, 0}, 2.0);
    configure(kTevViewKindPlan, "TevbDbDevice", "TevbDbDispRepDevicePlan");
    configure(kTevViewKindModel, "TevbDbDevice", "TevbDbDispRepDeviceModel");
    EXPECT_TRUE(hasPoint(drawn(device, kTevViewKindPlan), {10, 6, 0}));
    const std::vector<ZkGePoint3d> model = drawn(device, kTevViewKindModel);
    EXPECT_TRUE(hasPoint(model, {10, 6, 2}));
    EXPECT_FALSE(hasPoint(model, {10, 6, 0}));
}

// The parts sample (samples/parts.cpp) draws each of its part, device and panel in every view
// kind it configures, and saves.
TEST_F(MvPartDisplayTest, SamplePartsDrawInEveryViewKind) {
    const int refused = sampleRefusedSteps();
    const SampleParts sample = sampleBuildParts(db.get());
    EXPECT_EQ(sampleRefusedSteps(), refused);
    ASSERT_EQ(samplePartsViewKinds().size(), 5u);
    for (const SamplePartViewKind& k : samplePartsViewKinds()) {
        SCOPED_TRACE(k.kind);
        for (const ZkDbObjectId& id : {sample.part, sample.device, sample.panel}) {
            EXPECT_FALSE(drawn(id, k.kind).empty()) << id.handle();
            // Seen along no axis too, each draws its symbol, not only its two connector marks.
            EXPECT_GT(drawn(id, k.kind, ZkGeVector3d(-1, -1, 1).normal()).size(), 8u)
                << id.handle();
        }
    }
    // Each family has a look of its own: seen from above, the three outlines (taken from each
    // part's location, 20 apart) differ.
    std::vector<std::vector<ZkGePoint3d>> plans;
    double x = 0.0;
    for (const ZkDbObjectId& id : {sample.part, sample.device, sample.panel}) {
        std::vector<ZkGePoint3d> points = drawn(id, kTevViewKindPlan);
        for (ZkGePoint3d& p : points)
            p.x -= x;
        plans.push_back(points);
        x += 20.0;
    }
    auto same = [](const std::vector<ZkGePoint3d>& a, const std::vector<ZkGePoint3d>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!a[i].isEqualTo(b[i])) return false;
        return true;
    };
    EXPECT_FALSE(same(plans[0], plans[1]));
    EXPECT_FALSE(same(plans[1], plans[2]));
    EXPECT_FALSE(same(plans[0], plans[2]));
    const fs::path dir = fs::path(::testing::TempDir()) / "mvpart_display_sample";
    const std::string file = (dir / "parts.vdw").string();
    fs::create_directories(dir);
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    fs::remove_all(dir);
}

// The building sample's panel and device (samples/building.cpp) are of catalog styles with
// symbols: each draws in every view kind the building configures, seen as that kind is looked
// at (the model from the south-west, the others from above).
TEST_F(MvPartDisplayTest, TheBuildingsPanelAndDeviceDrawInEveryViewKind) {
    const SampleBuilding building = sampleBuildBuilding(db.get());
    for (const SampleRunViewKind& k : sampleBuildingViewKinds()) {
        const ZkGeVector3d view =
            k.kind == kTevViewKindModel ? ZkGeVector3d(-1, -1, 1).normal() : ZkGeVector3d::kZAxis;
        for (const ZkDbObjectId& id : {building.panel, building.device})
            EXPECT_GT(drawn(id, k.kind, view).size(), 4u) << k.kind << " " << id.handle();
    }
}

// A save checks that every row it wrote reads back, each row alone: the part's close, which
// opens the part's style, has no place in that check. A first save of the parts sample (parts
// whose styles the check has read and let go before) reports nothing, and a second one neither.
TEST_F(MvPartDisplayTest, SavingPartsReportsNoError) {
    const int refused = sampleRefusedSteps();
    sampleBuildParts(db.get());
    ASSERT_EQ(sampleRefusedSteps(), refused);
    const fs::path dir = fs::path(::testing::TempDir()) / "mvpart_save_quiet";
    fs::create_directories(dir);
    const std::string file = (dir / "parts.vdw").string();
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        tevClearReportedError();
        ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
        EXPECT_EQ(tevLastReportedError(), Zkad::eOk);
    }
    fs::remove_all(dir);
}

namespace {

// The part's own haloed lines for a view, read through the part open for read; owned tells
// whether the part's plan cache keeps them.
struct OwnLines {
    TevbHaloedLines* lines = nullptr;
    bool owned = false;
    int count = 0;
};

OwnLines ownLines(const ZkDbObjectId& id, const ZkGeVector3d& view) {
    OwnLines out;
    ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
    if (!part) return out;
    auto* imp = const_cast<TevbImpMvPartBase*>(part->getImpForRead());
    out.lines = imp->getDisplayHaloedLines(view, out.owned, ZkGeMatrix3d(), 0);
    out.count = out.lines ? out.lines->lineCount() : 0;
    if (out.lines && !out.owned) {
        delete out.lines;
        out.lines = nullptr;
    }
    return out;
}

} // namespace

TEST_F(MvPartDisplayTest, TwoLinePlanDrawsHaloedLinesKeptInThePlanCacheUntilThePartMoves) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0});
    configure(4, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    // The 2-line plan draws the top outline as haloed lines, and tells the services so.
    ASSERT_FALSE(services->isPlanCacheInUse());
    EXPECT_TRUE(hasPoint(drawn(part, 4), {10, 6, 0}));
    EXPECT_TRUE(services->isPlanCacheInUse());
    // The own lines are the plan cache's, the same set each time.
    const OwnLines first = ownLines(part, ZkGeVector3d::kZAxis);
    const OwnLines again = ownLines(part, ZkGeVector3d::kZAxis);
    ASSERT_TRUE(first.owned);
    EXPECT_EQ(first.lines, again.lines);
    EXPECT_GE(first.count, 4);
    // A move empties the caches: the next draw shows the outline at the new place.
    {
        ZkDbObjectPointer<TevbDbMvPart> moved(part, ZkDb::kForWrite);
        ASSERT_TRUE(moved);
        moved->getImpForWrite()->setLocation({5, 0, 0});
    }
    const std::vector<ZkGePoint3d> after = drawn(part, 4);
    EXPECT_TRUE(hasPoint(after, {15, 6, 0}));
    EXPECT_FALSE(hasPoint(after, {10, 6, 0}));
}

// A part placed by its whole coordinate system (the entity's ECS, which an anchor sets when it
// moves the part) empties its caches as every other placement change does.
TEST_F(MvPartDisplayTest, APartPlacedByItsCoordinateSystemDrawsAtItsNewPlace) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0});
    configure(4, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    ASSERT_TRUE(hasPoint(drawn(part, 4), {10, 6, 0}));
    {
        ZkDbObjectPointer<TevbDbMvPart> moved(part, ZkDb::kForWrite);
        ASSERT_TRUE(moved);
        ZkGeMatrix3d ecs;
        ASSERT_EQ(moved->getEcs(ecs), Zkad::eOk);
        ecs = ZkGeMatrix3d::translation({5, 0, 0}) * ecs;
        ASSERT_EQ(moved->setEcs(ecs), Zkad::eOk);
    }
    const std::vector<ZkGePoint3d> after = drawn(part, 4);
    EXPECT_TRUE(hasPoint(after, {15, 6, 0}));
    EXPECT_FALSE(hasPoint(after, {10, 6, 0}));
}

TEST_F(MvPartDisplayTest, HaloedLinesAreCachedInPlanOnlyAndNeedATwoLineViewBlock) {
    struct Case {
        const char* name;
        bool twoLine;
        ZkGeVector3d view;
        bool lines;
        bool owned;
    } cases[] = {
        {"plan: cached", true, ZkGeVector3d::kZAxis, true, true},
        {"from below: built for the caller", true, -ZkGeVector3d::kZAxis, true, false},
        {"side: no 2-line view block for it", true, ZkGeVector3d::kXAxis, false, false},
        {"no 2-line view block at all", false, ZkGeVector3d::kZAxis, false, false},
    };
    // The drawing has the two-line representation.
    ASSERT_FALSE(
        tevRepresentationObjectId(db.get(), TevbDbDispRepMvPart2Line::desc(), true).isNull());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(
            c.twoLine ? standardViews()
                      : std::vector<ViewRow>{
                            {"PART_TOP", tevStandardDisplayName(kTevViewKindPlan), {0, 1}}});
        const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0});
        const OwnLines got = ownLines(part, c.view);
        EXPECT_EQ(got.count > 0, c.lines);
        EXPECT_EQ(got.owned, c.owned);
    }
}

// A generic part gives haloed lines, to itself and to its neighbours' halos, only when its
// two-line representation shows them: the drawing has that representation, the display
// configuration uses it for generic parts (asked with the body cache on), and the properties it
// takes for the part show their view-block component.
TEST_F(MvPartDisplayTest, AGenericPartsHaloedLinesNeedItsTwoLineRepresentationShowingThem) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0});
    // The representation is not in the drawing yet: the part offers the lines it will draw
    // through it, whichever draws first, and asking makes nothing in the drawing.
    EXPECT_GT(ownLines(part, ZkGeVector3d::kZAxis).count, 0);
    EXPECT_TRUE(
        tevRepresentationObjectId(db.get(), TevbDbDispRepMvPart2Line::desc(), false).isNull());

    const ZkDbObjectId repId =
        tevRepresentationObjectId(db.get(), TevbDbDispRepMvPart2Line::desc(), true);
    ASSERT_FALSE(repId.isNull());
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    EXPECT_GT(ownLines(part, -ZkGeVector3d::kZAxis).count, 0) << "body cache off: not asked";
    tevbServiceState()->deferringUpdates = true;
    EXPECT_EQ(ownLines(part, -ZkGeVector3d::kZAxis).count, 0) << "not in the configuration";
    configure(4, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    EXPECT_GT(ownLines(part, -ZkGeVector3d::kZAxis).count, 0);
    tevbServiceState()->deferringUpdates = false;

    // The view-block component of the properties switched off.
    {
        ZkDbObjectPointer<TevDbDispRep> rep(repId, ZkDb::kForRead);
        ASSERT_TRUE(rep);
        const ZkDbObjectId propsId = tevDefaultDisplayPropsId(db.get(), rep.object(), true);
        ZkDbObjectPointer<TevbDbDispPropsMvPart> props(propsId, ZkDb::kForWrite);
        ASSERT_TRUE(props);
        TevImpDispProps* imp = TevImpDispProps::cast(props->imp());
        ASSERT_EQ(imp->component(0)->setVisible(false), Zkad::eOk);
    }
    EXPECT_EQ(ownLines(part, -ZkGeVector3d::kZAxis).count, 0);
}

// Seen at a slant no view definition matches. Streamed out, a device or panel shows the blocks
// of view index 0 (not its default view); on screen it shows nothing for that view.
TEST_F(MvPartDisplayTest, DevicesAndPanelsSeenAtASlantFallBackToViewZeroOnlyWhenStreamed) {
    // The model shows the box from above and below, the side outline from the sides.
    std::vector<ViewRow> rows = standardViews();
    rows.back().views = {0, 1};
    rows.push_back({"PART_SIDE", tevStandardDisplayName(kTevViewKindModel), {2, 3, 4, 5}});
    struct Case {
        const char* name;
        bool device;
        TevDrawContextClass cls;
        bool box;
    } cases[] = {
        {"device streamed", true, TevDrawContextClass::kStream, true},
        {"panel streamed", false, TevDrawContextClass::kStream, true},
        {"device on screen", true, TevDrawContextClass::kViewportDraw, false},
        {"panel on screen", false, TevDrawContextClass::kViewportDraw, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId style =
            c.device ? addStyle<TevbDbDeviceStyle>(rows) : addStyle<TevbDbPanelStyle>(rows);
        const ZkDbObjectId part = c.device ? addPart<TevbDbDevice>(style, {0, 0, 0}, 2.0)
                                           : addPart<TevbDbPanel>(style, {0, 0, 0}, 2.0);
        {
            ZkDbObjectPointer<TevbDbMvPartBase> open(part, ZkDb::kForWrite);
            ASSERT_EQ(open->getImpForWrite()->setDefaultView(2), Zkad::eOk);
        }
        configure(kTevViewKindModel, c.device ? "TevbDbDevice" : "TevbDbPanel",
                  c.device ? "TevbDbDispRepDeviceModel" : "TevbDbDispRepPanelModel");
        const std::vector<ZkGePoint3d> points = drawn(part, kTevViewKindModel, {1, 1, 1}, c.cls);
        // The box's top corner: streamed in the part's own coordinates, on screen lifted by
        // the elevation of 2.
        EXPECT_EQ(hasPoint(points, {10, 6, 4}) || hasPoint(points, {10, 6, 6}), c.box);
    }
    // A style whose model box is defined for any other direction (view index 6) shows it on
    // screen too.
    std::vector<ViewRow> any = standardViews();
    any.back().views = {0, 1, 2, 3, 4, 5, 6};
    const ZkDbObjectId device =
        addPart<TevbDbDevice>(addStyle<TevbDbDeviceStyle>(any), {0, 0, 0}, 2.0);
    configure(kTevViewKindModel, "TevbDbDevice", "TevbDbDispRepDeviceModel");
    EXPECT_TRUE(hasPoint(drawn(device, kTevViewKindModel, {1, 1, 1}), {10, 6, 6}));
}

TEST_F(MvPartDisplayTest, TheGraphHearsOfPartsDevicesAndPanelsAsTheyAreAdded) {
    const ZkDbObjectId partStyle = addStyle<TevbDbMvPartStyle>(standardViews());
    const ZkDbObjectId deviceStyle = addStyle<TevbDbDeviceStyle>(standardViews());
    const ZkDbObjectId panelStyle = addStyle<TevbDbPanelStyle>(standardViews());
    const ZkDbObjectId ids[] = {addPart<TevbDbMvPart>(partStyle, {0, 0, 0}),
                                addPart<TevbDbDevice>(deviceStyle, {20, 0, 0}),
                                addPart<TevbDbPanel>(panelStyle, {40, 0, 0})};
    TevSpatialIndex* index = data()->getMemberIndex();
    ASSERT_NE(index, nullptr);
    for (const ZkDbObjectId& id : ids)
        EXPECT_TRUE(index->contains(TevObjectPath(id))) << id.handle();
}

TEST_F(MvPartDisplayTest, APartUnderADuctShowsTheDuctsHaloInTheTwoLinePlan) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, -20});
    configure(4, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    // The visible haloed pieces drawn (connector stubs left out): the outline's four sides,
    // each split where a nearer outline crosses it.
    auto pieces = [&] {
        services->processMemberUpdates(db.get(), 0);
        size_t lines = 0;
        for (const ZkGiPrimitive& p : drawnPrimitives(db.get(), part, DrawOptions().viewKind(4)))
            if (p.worldPoints().size() >= 2 &&
                p.worldPoints().front().distanceTo(p.worldPoints().back()) > 0.01)
                ++lines;
        return lines;
    };
    const size_t alone = pieces();
    EXPECT_EQ(alone, 4u);
    // A duct above the part, across it along y, showing its haloed lines: the two long sides
    // are cut where it passes.
    {
        const ZkDbObjectId repId =
            tevRepresentationObjectId(db.get(), TevbDbDispRepDuctHaloedLine::desc(), true);
        ZkDbObjectPointer<TevDbDispRep> rep(repId, ZkDb::kForRead);
        ASSERT_TRUE(rep);
        ZkDbObjectPointer<TevDbDispProps> props(
            tevDefaultDisplayPropsId(db.get(), rep.object(), true), ZkDb::kForWrite);
        ASSERT_TRUE(props);
        TevImpDispProps* imp = props->propsForWrite();
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
            imp->component(i)->setVisible(i == 0);
    }
    configure(4, "TevbDbDuct", "TevbDbDispRepDuctHaloedLine");
    ZkDbObjectId ductId;
    auto* duct = new TevbDbDuct;
    auto profile = std::make_unique<TevProfile>();
    ASSERT_EQ(profile->makeRectangle(4, 2), Zkad::eOk);
    duct->getImpForWrite()->setStartProfile(std::move(profile));
    duct->getImpForWrite()->setLocation({5, -5, 0});
    duct->getImpForWrite()->setRotation(1.5707963267948966);
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(ductId, duct), Zkad::eOk);
        duct->close();
    }
    // The part's cached plan lines were made without the duct: a move refreshes them.
    {
        ZkDbObjectPointer<TevbDbMvPart> moved(part, ZkDb::kForWrite);
        moved->getImpForWrite()->setLocation({0, 0, -20});
    }
    EXPECT_GT(pieces(), alone);
}

namespace {

// A box of one unit for every fitting definition a connector names, through the fitting
// answers a part's display asks (the fitting family's own answers come back afterwards).
class BoxDefinitionKind : public TevbMemberKind {
public:
    Zkad::ErrorStatus definitionBody(const ZkDbObject&, Facetmodeler::Body& body) const override {
        body = Facetmodeler::Body::box(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 1, 1));
        return Zkad::eOk;
    }
};
const BoxDefinitionKind kBoxDefinitions;

struct HooksScope {
    HooksScope() : previous(tevbRegisterMemberKind(TevbDbFittingDef::desc(), &kBoxDefinitions)) {}
    ~HooksScope() { tevbRegisterMemberKind(TevbDbFittingDef::desc(), previous); }
    const TevbMemberKind* previous;
};

} // namespace

// Each connector draws what it names: a fitting definition its body, a profile its outline
// across the connector centred on it, nothing else a short stub along its direction.
TEST_F(MvPartDisplayTest, ConnectorsDrawTheirFittingBodyProfileOutlineOrStub) {
    HooksScope hooks;
    ZkDbObjectId profileId;
    {
        auto profile = std::make_unique<TevProfile>();
        ASSERT_EQ(profile->makeRectangle(4.0, 2.0), Zkad::eOk);
        ASSERT_EQ(
            tevbAddProfileDef(profileId, "Connector 4 x 2", profile.get(), db.get(), 0, 4.0, 2.0),
            Zkad::eOk);
    }
    // The drawing's default tee (styled, so that it has a body of its own when drawn outside
    // this test, e.g. from the saved sample).
    const ZkDbObjectId fittingDefId = TevbDictFittingDef(db.get()).getDefaultId();
    ASSERT_FALSE(fittingDefId.isNull());
    {
        ZkDbObjectPointer<TevbDbFittingDef> tee(fittingDefId, ZkDb::kForWrite);
        ASSERT_EQ(tee->setFittingStyleId(drawing_key(new TevbDbFittingStyle)), Zkad::eOk);
    }
    auto* style = new TevbDbMvPartStyle;
    fill(style, {{"PART_TOP", tevStandardDisplayName(kTevViewKindPlan), {0}}});
    style->removeAllConnectors();
    struct Row {
        ZkGePoint3d at;
        ZkGeVector3d direction;
        ZkGeVector3d up;
        bool profile;
        bool fitting;
    } rows[] = {{{0, 3, 2}, {-1, 0, 0}, {0, 0, 1}, true, false},
                {{10, 3, 2}, {1, 0, 0}, {0, 0, 0}, false, true},
                {{5, 0, 2}, {0, -1, 0}, {0, 0, 0}, false, false}};
    for (const Row& r : rows) {
        auto* c = new TevbMvPartConnector;
        c->setPosition(r.at);
        c->setDirection(r.direction);
        if (!r.up.isZeroLength()) {
            EXPECT_EQ(c->setUpVector(r.up), Zkad::eOk);
        }
        if (r.profile) {
            EXPECT_EQ(c->setProfileId(profileId), Zkad::eOk);
        }
        if (r.fitting) {
            EXPECT_EQ(c->setFittingDefId(fittingDefId), Zkad::eOk);
        }
        EXPECT_EQ(style->addConnector(c), Zkad::eOk);
    }
    const ZkDbObjectId part = addPart<TevbDbMvPart>(drawing_key(style), {20, 0, 0});
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    const std::vector<ZkGePoint3d> points = drawn(part, kTevViewKindPlan);
    struct Expect {
        const char* what;
        ZkGePoint3d point;
        bool drawn;
    } expects[] = {
        // The 4 x 2 rectangle: 4 along the up vector (Z), 2 across (Y), centred on (20, 3, 2).
        {"profile corner", {20, 2, 0}, true},
        {"profile corner", {20, 4, 4}, true},
        {"profile not off centre", {20, 3, 4}, false},
        // The unit box from the connector: X = up (a perpendicular, +Y), Y = +Z, Z = direction.
        {"body near corner", {30, 3, 2}, true},
        {"body far corner", {31, 4, 3}, true},
        {"no stub at the body's connector", {30.0001, 3, 2}, false},
        {"stub start", {25, 0, 2}, true},
        {"stub end", {25, -0.0001, 2}, true},
    };
    for (const Expect& e : expects)
        EXPECT_EQ(hasPoint(points, e.point), e.drawn) << e.what;
}

// Under the connector editing mode the grips and stretch points are the connector polyline's:
// each connector point and its unit stub along X; otherwise the layout tool's, starting with
// the location. A part without style answers the origin and its stub. A device answers its
// axis line instead, whose two ends are its grips.
TEST_F(MvPartDisplayTest, ConnectorEditingGripsAreTheConnectorPolylinesPoints) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    struct Case {
        const char* name;
        bool styled;
        bool device;
        std::vector<ZkGePoint3d> grips;
    } cases[] = {
        {"two connectors", true, false, {{20, 3, 2}, {21, 3, 2}, {30, 3, 2}, {31, 3, 2}}},
        {"no style", false, false, {{0, 0, 0}, {1, 0, 0}}},
        {"a device's axis line", true, true, {{20, 0, 0}, {21, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId styleId = c.styled ? style : ZkDbObjectId();
        const ZkDbObjectId id = c.device ? addPart<TevbDbDevice>(styleId, {20, 0, 0})
                                         : addPart<TevbDbMvPart>(styleId, {20, 0, 0});
        ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
        ASSERT_TRUE(part);
        std::vector<ZkGePoint3d> plain;
        ASSERT_EQ(part->getGripPoints(plain), Zkad::eOk);
        ASSERT_FALSE(plain.empty());
        EXPECT_TRUE(plain.front().isEqualTo({20, 0, 0}));
        TevEditingModeScope mode(kTevConnectorEditingMode);
        std::vector<ZkGePoint3d> grips, stretch;
        ASSERT_EQ(part->getGripPoints(grips), Zkad::eOk);
        ASSERT_EQ(part->getStretchPoints(stretch), Zkad::eOk);
        ASSERT_EQ(grips.size(), c.grips.size());
        for (size_t i = 0; i < grips.size(); ++i)
            EXPECT_TRUE(grips[i].isEqualTo(c.grips[i])) << i;
        EXPECT_EQ(stretch, grips);
    }
    EXPECT_EQ(tevFrameworkManager()->editingMode(), 0);
}

// A part is never split: one whole copy, with a hint under BREAK and TRIM only.
TEST_F(MvPartDisplayTest, SplittingAPartGivesOneWholeCopyWithAHintUnderBreakAndTrim) {
    const ZkDbObjectId id =
        addPart<TevbDbMvPart>(addStyle<TevbDbMvPartStyle>(standardViews()), {20, 0, 0});
    struct Case {
        const char* command;
        int hint; // string id printed, 0 for none
    } cases[] = {{"break", 468}, {"TRIM", 469}, {"MOVE", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TevCommandScope command(c.command);
        zkuiOutput()->clear();
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        std::vector<std::unique_ptr<ZkDbEntity>> pieces;
        ASSERT_EQ(part->getSplitCurvesAtParams({0.5}, pieces), Zkad::eOk);
        ASSERT_EQ(part->getSplitCurvesAtPoints({{25, 0, 0}}, pieces), Zkad::eOk);
        ASSERT_EQ(pieces.size(), 2u);
        for (const auto& piece : pieces) {
            const TevbDbMvPart* copy = TevbDbMvPart::cast(piece.get());
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(copy->getImpForRead()->location().isEqualTo({20, 0, 0}));
        }
        const std::string printed = zkuiOutput()->commandLine();
        if (c.hint) {
            EXPECT_NE(printed.find(tevLoadString(tevbResourceModule(), c.hint)), std::string::npos);
        } else {
            EXPECT_TRUE(printed.empty()) << printed;
        }
    }
}

// The host's break and trim ask a part the split above: it answers one whole copy, so the part
// stays itself (its handle and joints with it) and nothing is added to the drawing.
TEST_F(MvPartDisplayTest, TheHostsBreakAndTrimLeaveAPartItself) {
    const ZkDbObjectId id =
        addPart<TevbDbMvPart>(addStyle<TevbDbMvPartStyle>(standardViews()), {20, 0, 0});
    const size_t before = db->numObjects();
    std::vector<ZkDbObjectId> made;
    ASSERT_EQ(vhBreakEntity(id, {25, 0, 0}, {26, 0, 0}, &made), Zkad::eOk);
    ASSERT_EQ(vhTrimEntity(id, {{25, 0, 0}}, {21, 0, 0}, &made), Zkad::eOk);
    EXPECT_EQ(made, (std::vector<ZkDbObjectId>{id, id}));
    EXPECT_EQ(db->numObjects(), before);
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
    ASSERT_TRUE(part);
}

// A view-block component coloured by layer draws its block (by-block lines) in the colour of
// the layer in force; colour 1 when that layer is unknown.
TEST_F(MvPartDisplayTest, AByLayerViewBlockComponentTakesTheLayersColour) {
    ZkDbObjectId block;
    {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName("BYBLOCK_TOP");
        ASSERT_EQ(table->add(block, record), Zkad::eOk);
        auto* line = new ZkDbLine({0, 0, 0}, {10, 0, 0});
        line->setColorIndex(0);
        ZkDbObjectId id;
        record->appendZkDbEntity(id, line);
        line->close();
        record->close();
    }
    {
        ZkDbObjectPointer<ZkDbLayerTable> layers(db->layerTableId(), ZkDb::kForWrite);
        auto* layer = new ZkDbLayerTableRecord;
        layer->setName("HVAC");
        ASSERT_EQ(layer->setColorIndex(3), Zkad::eOk);
        EXPECT_EQ(layer->setColorIndex(256), Zkad::eInvalidInput);
        ZkDbObjectId id;
        ASSERT_EQ(layers->add(id, layer), Zkad::eOk);
        layer->close();
    }
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(
        {{"BYBLOCK_TOP", tevStandardDisplayName(kTevViewKindPlan), {0}}});
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    struct Case {
        const char* layer;       // the view-block component's layer
        std::int16_t colour;     // the view-block component's colour
        std::int16_t lineColour; // what the block's line is drawn in
    } cases[] = {{"HVAC", 256, 3}, {"NO_SUCH_LAYER", 256, 1}, {"HVAC", 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + std::to_string(c.colour));
        const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0});
        drawn(part, kTevViewKindPlan); // makes the representation's default properties
        TevbDbDispRepMvPartPlan rep;
        const ZkDbObjectId propsId = tevDefaultDisplayPropsId(db.get(), &rep, false);
        {
            ZkDbObjectPointer<TevDbDispProps> props(propsId, ZkDb::kForWrite);
            ASSERT_TRUE(props);
            TevDispComp* own = props->propsForWrite()->component(4);
            ASSERT_NE(own, nullptr);
            own->setVisible(true);
            ASSERT_EQ(own->setColor(c.colour), Zkad::eOk);
            own->setLayer(c.layer);
        }
        OneDraw draw(db.get(), DrawOptions().viewKind(kTevViewKindPlan));
        draw.object(part);
        bool found = false;
        for (const ZkGiPrimitive& p : draw.primitives()) {
            const std::vector<ZkGePoint3d> w = p.worldPoints();
            if (w.size() == 2 && w.front().isEqualTo({0, 0, 0}) && w.back().isEqualTo({10, 0, 0})) {
                found = true;
                EXPECT_EQ(p.traits.color, c.lineColour);
            }
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(draw.context().traitsDepth(), 0u);
    }
}

// The host moves a part's grips and stretch points through the representation's own slots:
// all the points move the whole part, a zero offset or a part without style answers 157.
TEST_F(MvPartDisplayTest, TheHostsGripAndStretchMovesReachThePartsRepresentation) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    TevbDbDispRepMvPartPlan plan;
    TevDbDispRep& rep = plan; // as the host holds it
    struct Case {
        const char* what;
        bool styled;
        bool grips;
        ZkGeVector3d offset;
        Zkad::ErrorStatus status;
        ZkGePoint3d at;
    } cases[] = {
        {"stretch", true, false, {1, 2, 0}, Zkad::eOk, {1, 2, 0}},
        {"grips", true, true, {0, 3, 0}, Zkad::eOk, {0, 3, 0}},
        {"zero offset", true, true, {0, 0, 0}, Zkad::eDegenerateGeometry, {0, 0, 0}},
        {"no style", false, false, {1, 0, 0}, Zkad::eDegenerateGeometry, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId id = addPart<TevbDbMvPart>(c.styled ? style : ZkDbObjectId(), {0, 0, 0});
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        const std::vector<int> all{0, 1};
        EXPECT_EQ(c.grips ? rep.moveGripPointsAt(part.object(), all, c.offset)
                          : rep.moveStretchPointsAt(part.object(), all, c.offset),
                  c.status);
        EXPECT_TRUE(part->getImpForRead()->location().isEqualTo(c.at));
    }
}

// A part's haloed lines from a solid are faceted at its own drawing's tolerance (centimetres
// here, ten times finer than the default), whichever drawing the host works in: another one of
// the default units, or none. Each case measures a new part.
TEST_F(MvPartDisplayTest, HaloedLinesOfASolidAreFacetedInThePartsOwnDrawing) {
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db.get(), true),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(24);
    }
    BODY* body = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({3, 3, 0}, {3, 3, 2}, 3.0, 3.0, 3.0, nullptr, body).ok());
    addSolidBlock("PART_CYLINDER", body);
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>({{"PART_CYLINDER", "", {0}}});
    configure(4, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    TestDrawing other(false);
    ScopedWorkingDrawing working;
    auto pointsSeenFromAbove = [&](ZkDbDatabase* drawing) {
        working.set(drawing);
        const ZkDbObjectId id = addPart<TevbDbMvPart>(style, {0, 0, 0});
        drawn(id, 4); // makes the representation's properties, which show the view blocks
        ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpMvPartBase*>(part->getImpForRead());
        bool owned = false;
        TevbHaloedLines* lines =
            imp->getDisplayHaloedLines(ZkGeVector3d::kZAxis, owned, ZkGeMatrix3d(), 0);
        int points = 0;
        for (int i = 0; lines && i < lines->lineCount(); ++i)
            points += lines->lineAt(i)->pointCount();
        for (int i = 0; lines && i < lines->otherLineCount(); ++i)
            points += lines->otherLineAt(i)->pointCount();
        if (!owned) delete lines;
        return points;
    };
    const int own = pointsSeenFromAbove(db.get());
    EXPECT_GT(own, 0);
    EXPECT_EQ(pointsSeenFromAbove(other.get()), own) << "another drawing working";
    EXPECT_EQ(pointsSeenFromAbove(nullptr), own) << "no working drawing";
}

// Under the draw-mode override a model draw shows the part's united solids even when the model
// representation selects no view block for the view.
TEST_F(MvPartDisplayTest, TheUnitedSolidsNeedNoViewBlockSelectedForTheView) {
    BODY* body = nullptr;
    ASSERT_TRUE(api_solid_block({0, 0, 0}, {2, 2, 2}, body).ok());
    addSolidBlock("PART_SOLID", body);
    // The solid's block serves the plan representation in every direction: the model
    // representation selects nothing.
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(
        {{"PART_SOLID", tevStandardDisplayName(kTevViewKindPlan), {6}}});
    const ZkDbObjectId id = addPart<TevbDbMvPart>(style, {0, 0, 0});
    configure(kTevViewKindModel, "TevbDbMvPart", "TevbDbDispRepMvPartModel");
    OneDraw draw(db.get(), DrawOptions()
                               .view(ZkGeVector3d::kXAxis)
                               .drawClass(TevDrawContextClass::kStream)
                               .proxy()
                               .viewKind(kTevViewKindModel));
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepMvPartModel::desc(), true),
        ZkDb::kForRead);
    ASSERT_TRUE(rep);
    TevbDispRepTDataMvPartBase data;
    // Set only around the draw, so that no early return leaves it set for the tests after.
    tevbServiceState()->drawModeOverride = true;
    const Zkad::ErrorStatus begun = draw.representation(rep.object(), id, data);
    tevbServiceState()->drawModeOverride = false;
    ASSERT_EQ(begun, Zkad::eOk);
    bool in255 = false;
    for (const ZkGiPrimitive& p : draw.primitives())
        in255 = in255 || p.traits.color == 255;
    EXPECT_TRUE(in255);
}

// Invalidating the plan graphics records a graphics change and resets the plan cache for the
// current view's direction: a side view leaves the plan lines alone, a plan view resets them.
TEST_F(MvPartDisplayTest, InvalidatingThePlanGraphicsTakesTheCurrentView) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    configure(4, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    struct Case {
        const char* what;
        ZkGeVector3d view;
        bool planReset;
    } cases[] = {{"side view", ZkGeVector3d::kXAxis, false},
                 {"plan view", ZkGeVector3d::kZAxis, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId id = addPart<TevbDbMvPart>(style, {0, 0, 0});
        // The 2-line plan computes the displayed lines and refreshes the neighbours.
        ASSERT_TRUE(hasPoint(drawn(id, 4), {10, 6, 0}));
        {
            ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
            ASSERT_FALSE(part->getImpForRead()->getPlanGraphicsFlag());
            ASSERT_FALSE(part->getImpForRead()->isGraphicsChanged());
        }
        TevView view;
        view.direction = c.view;
        tevSetCurrentView(view);
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        EXPECT_EQ(part->invalidatePlanGraphics(), Zkad::eOk);
        tevResetCurrentView();
        EXPECT_FALSE(part->isWriteEnabled());
        EXPECT_EQ(part->getImpForRead()->getPlanGraphicsFlag(), c.planReset);
        EXPECT_TRUE(part->getImpForRead()->isGraphicsChanged());
    }
}

// A tag that follows the annotation scale is gripped where it is drawn (its position as the
// scale in force places it); stretching or gripping it moves it from there by the offset, so the
// grip lands exactly the offset away, whatever the scale was when the tag took the flag. The
// display scale is set apart from the annotation scale so that a step reading the wrong one
// shows.
TEST_F(MvPartDisplayTest, AStretchedTagFollowingTheAnnotationScaleMovesFromWhereItIsDrawn) {
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    current.set(db.get());
    ASSERT_EQ(tevSetDrawingScale(db.get(), 5.0), Zkad::eOk);
    ASSERT_EQ(db->setAnnotationScale(1.0), Zkad::eOk);
    addBlock("TAG", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "");
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    TevbDbDispRepMvPartPlan plan;
    TevDbDispRep& rep = plan; // as the host holds it
    const ZkGeVector3d offset(1, 1, 0);
    for (bool grips : {false, true}) {
        SCOPED_TRACE(grips ? "grips" : "stretch");
        ASSERT_EQ(db->setAnnotationScale(1.0), Zkad::eOk);
        const ZkDbObjectId id = addPart<TevbDbMvPart>(style, {100, 50, 0});
        {
            ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
            ASSERT_TRUE(part);
            TevbImpMvPartBase* imp = part->getImpForWrite();
            ASSERT_EQ(imp->setRotation(0.5), Zkad::eOk);
            auto* tag = new TevbMvPartAnnotationBlock;
            ZkDbObjectId block;
            ASSERT_EQ(zkdbBlockIdByName(db.get(), "TAG", block), Zkad::eOk);
            ASSERT_EQ(tag->setBlockId(block), Zkad::eOk);
            ASSERT_EQ(tag->setPosition({3, 2, 0}), Zkad::eOk);
            ASSERT_EQ(tag->setShown(1), Zkad::eOk);
            ASSERT_EQ(imp->addAnnotationBlock(tag), Zkad::eOk);
            ASSERT_EQ(imp->getAnnotationBlockAt(0)->setFollowsAnnotationScale(1), Zkad::eOk);
        }
        ASSERT_EQ(db->setAnnotationScale(2.0), Zkad::eOk);
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        std::vector<ZkGePoint3d> before;
        ASSERT_EQ(rep.getGripPoints(part.object(), before), Zkad::eOk);
        ASSERT_EQ(before.size(), 3u); // two connectors, then the tag
        const std::vector<int> tagOnly{2};
        EXPECT_EQ(grips ? rep.moveGripPointsAt(part.object(), tagOnly, offset)
                        : rep.moveStretchPointsAt(part.object(), tagOnly, offset),
                  Zkad::eOk);
        std::vector<ZkGePoint3d> after;
        ASSERT_EQ(rep.getGripPoints(part.object(), after), Zkad::eOk);
        ASSERT_EQ(after.size(), 3u);
        EXPECT_TRUE(after[2].isEqualTo(before[2] + offset))
            << after[2].x << ", " << after[2].y << " from " << before[2].x << ", " << before[2].y;
        // The part itself stays.
        EXPECT_TRUE(after[0].isEqualTo(before[0]));
    }
}

// A tag that follows the annotation scale is placed by its own drawing's scale, whatever drawing
// the services hold as current: none (as between commands), another one at another scale, or its
// own. Set at (4,4) at scale 2 it gives (4,4) back and is gripped there; stretched by (1,1) it is
// stored at (5,5) at that scale, and reads (5,5) back.
TEST_F(MvPartDisplayTest, ATagFollowingTheAnnotationScaleReadsItsOwnDrawingsScale) {
    TestDrawing other(false);
    ASSERT_EQ(other.db().setAnnotationScale(48.0), Zkad::eOk);
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    addBlock("TAG", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "");
    ZkDbObjectId block;
    ASSERT_EQ(zkdbBlockIdByName(db.get(), "TAG", block), Zkad::eOk);
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    TevbDbDispRepMvPartPlan plan;
    TevDbDispRep& rep = plan; // as the host holds it
    for (const DrawingInForce& c : currentDrawingCases(db.get(), other.get())) {
        SCOPED_TRACE(c.what);
        current.set(c.drawing);
        ASSERT_EQ(db->setAnnotationScale(1.0), Zkad::eOk);
        const ZkDbObjectId id = addPart<TevbDbMvPart>(style, {100, 50, 0});
        {
            ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
            ASSERT_TRUE(part);
            TevbImpMvPartBase* imp = part->getImpForWrite();
            auto* tag = new TevbMvPartAnnotationBlock;
            ASSERT_EQ(tag->setBlockId(block), Zkad::eOk);
            ASSERT_EQ(tag->setShown(1), Zkad::eOk);
            ASSERT_EQ(imp->addAnnotationBlock(tag), Zkad::eOk);
            ASSERT_EQ(imp->getAnnotationBlockAt(0)->setFollowsAnnotationScale(1), Zkad::eOk);
        }
        ASSERT_EQ(db->setAnnotationScale(2.0), Zkad::eOk);
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        TevbMvPartAnnotationBlock* tag = part->getImpForWrite()->getAnnotationBlockAt(0);
        ASSERT_EQ(tag->setPosition({4, 4, 0}), Zkad::eOk);
        EXPECT_TRUE(tag->getStoredPosition().isEqualTo({2, 2, 0}));
        EXPECT_TRUE(tag->getPosition().isEqualTo({4, 4, 0}));
        std::vector<ZkGePoint3d> grips;
        ASSERT_EQ(rep.getGripPoints(part.object(), grips), Zkad::eOk);
        ASSERT_EQ(grips.size(), 3u); // two connectors, then the tag
        EXPECT_TRUE(grips[2].isEqualTo({104, 54, 0})) << grips[2].x << ", " << grips[2].y;
        ASSERT_EQ(rep.moveStretchPointsAt(part.object(), {2}, ZkGeVector3d(1, 1, 0)), Zkad::eOk);
        EXPECT_TRUE(tag->getStoredPosition().isEqualTo({2.5, 2.5, 0}))
            << tag->getStoredPosition().x << ", " << tag->getStoredPosition().y;
        EXPECT_TRUE(tag->getPosition().isEqualTo({5, 5, 0}));
    }
}

// A tag that follows the annotation scale, shown at (4,4) at scale 2 while stored at (2,2), is
// moved back onto the point it is stored at: set there, or stretched there by (-2,-2). It is
// shown there afterwards, stored at (1,1), and gripped there.
TEST_F(MvPartDisplayTest, ATagMovedOntoItsStoredPointIsShownThere) {
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    current.set(db.get());
    addBlock("TAG", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "");
    ZkDbObjectId block;
    ASSERT_EQ(zkdbBlockIdByName(db.get(), "TAG", block), Zkad::eOk);
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    TevbDbDispRepMvPartPlan plan;
    TevDbDispRep& rep = plan; // as the host holds it
    for (bool stretch : {false, true}) {
        SCOPED_TRACE(stretch ? "stretched by (-2,-2)" : "set to (2,2)");
        ASSERT_EQ(db->setAnnotationScale(1.0), Zkad::eOk);
        const ZkDbObjectId id = addPart<TevbDbMvPart>(style, {100, 50, 0});
        {
            ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
            ASSERT_TRUE(part);
            TevbImpMvPartBase* imp = part->getImpForWrite();
            auto* tag = new TevbMvPartAnnotationBlock;
            ASSERT_EQ(tag->setBlockId(block), Zkad::eOk);
            ASSERT_EQ(tag->setPosition({2, 2, 0}), Zkad::eOk);
            ASSERT_EQ(tag->setShown(1), Zkad::eOk);
            ASSERT_EQ(imp->addAnnotationBlock(tag), Zkad::eOk);
            ASSERT_EQ(imp->getAnnotationBlockAt(0)->setFollowsAnnotationScale(1), Zkad::eOk);
        }
        ASSERT_EQ(db->setAnnotationScale(2.0), Zkad::eOk);
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        TevbMvPartAnnotationBlock* tag = part->getImpForWrite()->getAnnotationBlockAt(0);
        ASSERT_TRUE(tag->getStoredPosition().isEqualTo({2, 2, 0}));
        ASSERT_TRUE(tag->getPosition().isEqualTo({4, 4, 0}));
        if (stretch)
            ASSERT_EQ(rep.moveStretchPointsAt(part.object(), {2}, ZkGeVector3d(-2, -2, 0)),
                      Zkad::eOk);
        else
            ASSERT_EQ(tag->setPosition({2, 2, 0}), Zkad::eOk);
        EXPECT_TRUE(tag->getPosition().isEqualTo({2, 2, 0}))
            << tag->getPosition().x << ", " << tag->getPosition().y;
        EXPECT_TRUE(tag->getStoredPosition().isEqualTo({1, 1, 0}));
        std::vector<ZkGePoint3d> grips;
        ASSERT_EQ(rep.getGripPoints(part.object(), grips), Zkad::eOk);
        ASSERT_EQ(grips.size(), 3u); // two connectors, then the tag
        EXPECT_TRUE(grips[2].isEqualTo({102, 52, 0})) << grips[2].x << ", " << grips[2].y;
    }
}

namespace {

// The points a draw shows (polyline points, arc and circle samples, text positions), taken by
// toBlock and sorted, so that two draws of one part through different placements compare.
std::vector<ZkGePoint3d> shownPoints(const std::vector<ZkGiPrimitive>& primitives,
                                     const ZkGeMatrix3d& toBlock) {
    std::vector<ZkGePoint3d> points;
    for (const ZkGiPrimitive& p : primitives) {
        std::vector<ZkGePoint3d> world;
        switch (p.kind) {
        case ZkGiPrimitiveKind::kText:
            world.push_back(p.worldCenter());
            break;
        case ZkGiPrimitiveKind::kCircle:
        case ZkGiPrimitiveKind::kCircularArc:
            world = p.worldSamples(8);
            break;
        default:
            world = p.worldPoints();
        }
        for (const ZkGePoint3d& q : world)
            points.push_back(toBlock * q);
    }
    auto key = [](const ZkGePoint3d& q) {
        return std::make_tuple(std::lround(q.x * 1e4), std::lround(q.y * 1e4),
                               std::lround(q.z * 1e4));
    };
    std::sort(points.begin(), points.end(),
              [&](const ZkGePoint3d& a, const ZkGePoint3d& b) { return key(a) < key(b); });
    return points;
}

// What an entity draws as the host draws it: a block reference draws its block's entities
// under its transform.
std::vector<ZkGiPrimitive> drawnAsHost(ZkDbDatabase* db, const ZkDbObjectId& id,
                                       const DrawOptions& options) {
    OneDraw draw(db, options);
    draw.context().drawEntity(id);
    return draw.primitives();
}

// The text positions of a draw, in world coordinates.
std::vector<ZkGePoint3d> textPositions(const std::vector<ZkGiPrimitive>& primitives) {
    std::vector<ZkGePoint3d> points;
    for (const ZkGiPrimitive& p : primitives)
        if (p.kind == ZkGiPrimitiveKind::kText) points.push_back(p.worldCenter());
    return points;
}

bool samePoints(const std::vector<ZkGePoint3d>& a, const std::vector<ZkGePoint3d>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].distanceTo(b[i]) > 1e-4) return false;
    return true;
}

// A block reference a test shows a part's block through: where, and turned by how much.
const std::vector<ViewedReference> kPlacements = viewedReferences();

} // namespace

// A part's 2-line plan draws its view block's texts where its outline is, through a block
// reference away from the origin or turned as at the origin: where the plan representation
// draws them.
TEST_F(MvPartDisplayTest, TwoLineTextsThroughABlockReferenceLandWhereThePlanDrawsThem) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    configure(kTevViewKindReflected, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    int n = 0;
    for (const ViewedReference& c : kPlacements) {
        SCOPED_TRACE(c.name);
        ZkDbObjectId block;
        ASSERT_EQ(
            zkdbCreateBlock(db.get(), "TEXTS" + std::to_string(++n), ZkGePoint3d::kOrigin, block),
            Zkad::eOk);
        auto* part = new TevbDbMvPart;
        ASSERT_EQ(part->setStyleId(style), Zkad::eOk);
        testAppendToBlock(block, part);
        auto* ref = new ZkDbBlockReference(c.at, block);
        ASSERT_EQ(ref->setRotation(c.rotation), Zkad::eOk);
        const ZkDbObjectId refId = testAppendToBlock(db->modelSpaceId(), ref);
        services->processMemberUpdates(db.get(), 0);
        const ZkGePoint3d expected = c.transform() * ZkGePoint3d(2, 2, 0);
        for (int round = 0; round < 2; ++round) { // the lines built, then from the cache
            SCOPED_TRACE(round);
            const std::vector<ZkGiPrimitive> haloed =
                drawnAsHost(db.get(), refId, DrawOptions().viewKind(kTevViewKindReflected));
            const std::vector<ZkGiPrimitive> planned =
                drawnAsHost(db.get(), refId, DrawOptions().viewKind(kTevViewKindPlan));
            ASSERT_EQ(textPositions(planned).size(), 1u);
            EXPECT_TRUE(textPositions(planned)[0].isEqualTo(expected));
            ASSERT_EQ(textPositions(haloed).size(), 1u);
            EXPECT_TRUE(textPositions(haloed)[0].isEqualTo(expected))
                << textPositions(haloed)[0].x << ", " << textPositions(haloed)[0].y;
            EXPECT_TRUE(hasPoint(shownPoints(haloed, ZkGeMatrix3d()),
                                 c.transform() * ZkGePoint3d(10, 6, 0)));
        }
    }
}

// Parts shown through block references (at the origin, away from it, turned), each reference
// drawn in every view kind of the generic part, in the order given, before and after an edit of
// the parts, twice each (built, then from whatever the part keeps): what each reference shows,
// taken back into the block, is what a part of the same style drawn straight in model space
// shows. A shared block shows one part through all three references; otherwise each reference
// has a block of its own.
class MvPartReferenceTest : public MvPartDisplayTest {
public:
    void run(bool shared, bool originLast) {
        const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
        std::vector<ZkDbObjectId> parts;
        std::vector<ZkDbObjectId> refs;
        ZkDbObjectId block;
        for (size_t i = 0; i < std::size(kPlacements); ++i) {
            if (!shared || i == 0) {
                ASSERT_EQ(zkdbCreateBlock(db.get(), "SHOWN" + std::to_string(i),
                                          ZkGePoint3d::kOrigin, block),
                          Zkad::eOk);
                auto* part = new TevbDbMvPart;
                ASSERT_EQ(part->setStyleId(style), Zkad::eOk);
                parts.push_back(testAppendToBlock(block, part));
            }
            auto* ref = new ZkDbBlockReference(kPlacements[i].at, block);
            ASSERT_EQ(ref->setRotation(kPlacements[i].rotation), Zkad::eOk);
            refs.push_back(testAppendToBlock(db->modelSpaceId(), ref));
        }
        // The part drawn straight, far from the others.
        const ZkGeVector3d far(1000, 0, 0);
        const ZkDbObjectId twin = addPart<TevbDbMvPart>(style, ZkGePoint3d::kOrigin + far);
        parts.push_back(twin);
        services->processMemberUpdates(db.get(), 0);

        struct View {
            const char* rep;
            int kind;
            ZkGeVector3d direction;
        } views[] = {
            {"TevbDbDispRepMvPartPlan", kTevViewKindPlan, ZkGeVector3d::kZAxis},
            {"TevbDbDispRepMvPart2Line", kTevViewKindReflected, ZkGeVector3d::kZAxis},
            {"TevbDbDispRepMvPart2Line", kTevViewKindReflected, ZkGeVector3d(1, -1, 1)},
            {"TevbDbDispRepMvPartModel", kTevViewKindModel, ZkGeVector3d(1, -1, 1)},
            {"TevbDbDispRepMvPartModel", kTevViewKindModel, ZkGeVector3d::kZAxis},
            {"TevbDbDispRepMvPart1Line", kTevViewKindPlan, ZkGeVector3d::kZAxis},
            {"TevbDbDispRepMvPartSchematic", kTevViewKindPlan, ZkGeVector3d::kZAxis},
        };
        std::vector<size_t> order{0, 1, 2};
        if (originLast) order = {1, 2, 0};
        for (int state = 0; state < 4; ++state) {
            SCOPED_TRACE(state < 2 ? "before the edit" : "after the edit");
            if (state == 2) {
                for (const ZkDbObjectId& id : parts) {
                    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
                    ASSERT_TRUE(part);
                    TevbImpMvPartBase* imp = part->getImpForWrite();
                    ASSERT_EQ(imp->setLocation(imp->location() + ZkGeVector3d(5, 0, 0)), Zkad::eOk);
                }
            }
            for (const View& v : views) {
                SCOPED_TRACE(std::string(v.rep) + " kind " + std::to_string(v.kind));
                configure(v.kind, "TevbDbMvPart", v.rep);
                const DrawOptions options = DrawOptions().viewKind(v.kind).view(v.direction);
                const std::vector<ZkGePoint3d> expected = shownPoints(
                    drawnPrimitives(db.get(), twin, options), ZkGeMatrix3d::translation(-far));
                ASSERT_FALSE(expected.empty());
                for (size_t i : order) {
                    SCOPED_TRACE(kPlacements[i].name);
                    const std::vector<ZkGePoint3d> got =
                        shownPoints(drawnAsHost(db.get(), refs[i], options),
                                    kPlacements[i].transform().inverse());
                    EXPECT_TRUE(samePoints(got, expected))
                        << got.size() << " points where " << expected.size() << " were";
                }
            }
        }
    }
};

TEST_F(MvPartReferenceTest, EachBlockOwnReferenceOriginFirst) {
    run(false, false);
}
TEST_F(MvPartReferenceTest, EachBlockOwnReferenceOriginLast) {
    run(false, true);
}
TEST_F(MvPartReferenceTest, OneBlockThreeReferencesOriginFirst) {
    run(true, false);
}
TEST_F(MvPartReferenceTest, OneBlockThreeReferencesOriginLast) {
    run(true, true);
}

// A draw records no change: two overlapping parts in the 2-line plan, one moved and the move
// undone; drawing it then (which refreshes the neighbours its lines took into account) leaves
// the redo in place, and the redo moves it again.
TEST_F(MvPartDisplayTest, ADrawBetweenUndoAndRedoKeepsTheRedo) {
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0});
    const ZkDbObjectId other = addPart<TevbDbMvPart>(style, {5, 3, 0});
    configure(kTevViewKindReflected, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    const DrawOptions twoLine = DrawOptions().viewKind(kTevViewKindReflected);
    drawnPrimitives(db.get(), part, twoLine);
    drawnPrimitives(db.get(), other, twoLine);
    db->setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbMvPart> moved(part, ZkDb::kForWrite);
        ASSERT_TRUE(moved);
        ASSERT_EQ(moved->getImpForWrite()->setLocation({2, 0, 0}), Zkad::eOk);
    }
    ASSERT_EQ(db->undo(), Zkad::eOk);
    const size_t redo = db->numRedoStates();
    ASSERT_GT(redo, 0u);
    EXPECT_TRUE(hasPoint(shownPoints(drawnPrimitives(db.get(), part, twoLine), ZkGeMatrix3d()),
                         {10, 6, 0}));
    drawnPrimitives(db.get(), other, twoLine);
    EXPECT_EQ(db->numRedoStates(), redo);
    ASSERT_EQ(db->redo(), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbMvPart> redone(part, ZkDb::kForRead);
        ASSERT_TRUE(redone);
        EXPECT_TRUE(redone->getImpForRead()->location().isEqualTo({2, 0, 0}));
    }
    db->setUndoRecording(false);
}

// A part drawn and measured at one annotation scale draws (its plan and its cached 2-line plan)
// and measures as a new part does once its drawing's annotation scale changes. The display scale
// is set apart.
TEST_F(MvPartDisplayTest, AChangedAnnotationScaleDrawsAndMeasuresAPartAsANewOne) {
    ASSERT_EQ(tevSetDrawingScale(db.get(), 3.0), Zkad::eOk);
    ASSERT_EQ(db->setAnnotationScale(1.0), Zkad::eOk);
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    {
        ZkDbObjectPointer<TevbDbMvPartStyle> def(style, ZkDb::kForWrite);
        ASSERT_TRUE(def);
        for (int32_t i = 0; i < def->getViewDefCount(); ++i) {
            ASSERT_EQ(def->getViewDef(i)->setUsesAnnotationScale(1), Zkad::eOk);
            ASSERT_EQ(def->getViewDef(i)->setReferenceScale(1.0), Zkad::eOk);
        }
    }
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    configure(kTevViewKindReflected, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0});
    auto worldMax = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbMvPart> p(id, ZkDb::kForRead);
        ZkGeBoundBlock3d box;
        EXPECT_EQ(p->getWorldExtents(box), Zkad::eOk);
        return box.getMaxPoint();
    };
    for (int kind : {kTevViewKindPlan, kTevViewKindReflected, kTevViewKindReflected})
        ASSERT_TRUE(hasPoint(drawn(part, kind), {10, 6, 0}));
    EXPECT_EQ(worldMax(part).x, 10.0);
    ASSERT_EQ(db->setAnnotationScale(2.0), Zkad::eOk);
    const ZkGeVector3d far(1000, 0, 0);
    const ZkDbObjectId fresh = addPart<TevbDbMvPart>(style, ZkGePoint3d::kOrigin + far);
    for (int kind : {kTevViewKindPlan, kTevViewKindReflected, kTevViewKindReflected}) {
        SCOPED_TRACE(kind);
        const DrawOptions options = DrawOptions().viewKind(kind);
        const std::vector<ZkGePoint3d> got =
            shownPoints(drawnPrimitives(db.get(), part, options), ZkGeMatrix3d());
        const std::vector<ZkGePoint3d> expected =
            shownPoints(drawnPrimitives(db.get(), fresh, options), ZkGeMatrix3d::translation(-far));
        EXPECT_TRUE(hasPoint(got, {20, 12, 0}));
        EXPECT_TRUE(samePoints(got, expected)) << got.size() << " where " << expected.size();
    }
    EXPECT_TRUE(worldMax(part).isEqualTo(worldMax(fresh) - far));
    EXPECT_EQ(worldMax(part).x, 20.0);
}

// A part in a drawing that is not the working one draws its 2-line plan at its own drawing's
// annotation scale, as its plan draws its view blocks, whatever the working drawing's is.
TEST_F(MvPartDisplayTest, APartOutsideTheWorkingDrawingDrawsItsTwoLinePlanAtItsDrawingsScale) {
    ASSERT_EQ(db->setAnnotationScale(1.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(db.get(), 3.0), Zkad::eOk);
    const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(standardViews());
    {
        ZkDbObjectPointer<TevbDbMvPartStyle> def(style, ZkDb::kForWrite);
        ASSERT_TRUE(def);
        for (int32_t i = 0; i < def->getViewDefCount(); ++i)
            ASSERT_EQ(def->getViewDef(i)->setUsesAnnotationScale(1), Zkad::eOk);
    }
    configure(kTevViewKindPlan, "TevbDbMvPart", "TevbDbDispRepMvPartPlan");
    configure(kTevViewKindReflected, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
    const ZkDbObjectId part = addPart<TevbDbMvPart>(style, {0, 0, 0});
    ZkDbDatabase working;
    ASSERT_EQ(working.setAnnotationScale(4.0), Zkad::eOk);
    zkdbSetWorkingDatabase(&working);
    const std::vector<ZkGePoint3d> plan = drawn(part, kTevViewKindPlan);
    const std::vector<ZkGePoint3d> haloed = drawn(part, kTevViewKindReflected);
    zkdbSetWorkingDatabase(db.get());
    EXPECT_TRUE(hasPoint(plan, {10, 6, 0}));
    EXPECT_TRUE(hasPoint(haloed, {10, 6, 0}));
    EXPECT_FALSE(hasPoint(haloed, {40, 24, 0}));
}

// Parts, devices and panels seen through block references moved, turned, tilted and mirrored,
// from five directions, in plan and in model: each draws what the same part placed in model space
// with the reference's transform draws. The view is classified in the part's own axes: from +X
// through a reference turned a quarter the part is seen from its -Y side, which its style has no
// plan block for, and shows none, as in model space; its side block is for its +X side only.
// Texts kept readable are turned as the viewer sees them (a reference turned a half turns them
// back), and the device's and panel's connector marks leave their ends as the part is turned.
TEST_F(MvPartDisplayTest, PartsThroughTurnedReferencesDrawAsPlacedInModelSpace) {
    // The side outline only from +X in plan.
    std::vector<ViewRow> views = standardViews();
    views[5].views = {5};
    const ZkGePoint3d at(5, 3, 1);
    const ZkGeScale3d unit(1, 1, 1);
    struct Case {
        const char* name;
        const char* partClass;
        const char* plan;
        const char* model;
        std::function<void(const ZkDbObjectId&)> add; // into the block given
    } cases[] = {
        {"part", "TevbDbMvPart", "TevbDbDispRepMvPartPlan", "TevbDbDispRepMvPartModel",
         [&, style = addStyle<TevbDbMvPartStyle>(views)](const ZkDbObjectId& block) {
             addPart<TevbDbMvPart>(style, at, 0.0, unit, block);
         }},
        {"device", "TevbDbDevice", "TevbDbDispRepDevicePlan", "TevbDbDispRepDeviceModel",
         [&, style = addStyle<TevbDbDeviceStyle>(views)](const ZkDbObjectId& block) {
             addPart<TevbDbDevice>(style, at, 2.0, unit, block);
         }},
        {"panel", "TevbDbPanel", "TevbDbDispRepPanelPlan", "TevbDbDispRepPanelModel",
         [&, style = addStyle<TevbDbPanelStyle>(views)](const ZkDbObjectId& block) {
             addPart<TevbDbPanel>(style, at, 2.0, unit, block);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(kTevViewKindPlan, c.partClass, c.plan);
        configure(kTevViewKindModel, c.partClass, c.model);
        ZkDbObjectId block;
        ASSERT_EQ(
            zkdbCreateBlock(db.get(), std::string("TURNED_") + c.name, ZkGePoint3d::kOrigin, block),
            Zkad::eOk);
        c.add(block);
        services->processMemberUpdates(db.get(), 0);
        for (int kind : {kTevViewKindPlan, kTevViewKindModel}) {
            SCOPED_TRACE(kind);
            expectTurnedReferencesDrawAsPlacedCopies(db.get(), block, DrawOptions().viewKind(kind));
        }
    }
}

namespace {
template <class T> struct TypeTag { using type = T; };
} // namespace

// The display editor's list of a device's or a panel's plan override: the three fixed
// components, then the plan view definitions of the style only, each with the component the plan
// draw brackets it with (a model definition listed first in the style takes no place). The list is
// the same before the first plan draw (no representation object in the drawing yet) and after it.
TEST_F(MvPartDisplayTest, APlanOverrideListsThePlanViewsWithTheirComponentsBeforeAndAfterADraw) {
    const std::string plan = tevStandardDisplayName(kTevViewKindPlan);
    auto check = [&](auto styleTag, auto partTag, auto propsTag, const ZkRxClass* repClass,
                     const char* partName) {
        using Style = typename decltype(styleTag)::type;
        using Part = typename decltype(partTag)::type;
        using Props = typename decltype(propsTag)::type;
        SCOPED_TRACE(partName);
        const ZkDbObjectId style = this->template addStyle<Style>(
            {{"PART_BOX", tevStandardDisplayName(kTevViewKindModel), {0}},
             {"PART_TOP", plan, {0, 1}},
             {"PART_SIDE", plan, {2, 3, 4, 5}}});
        const ZkDbObjectId part = this->template addPart<Part>(style, {0, 0, 0});
        configure(kTevViewKindPlan, partName, repClass->name().c_str());
        for (bool afterDraw : {false, true}) {
            SCOPED_TRACE(afterDraw ? "after a plan draw" : "before any draw");
            if (afterDraw) ASSERT_FALSE(drawn(part, kTevViewKindPlan).empty());
            // The representation is in the drawing once it has drawn, not before.
            ASSERT_EQ(tevRepresentationObjectId(db.get(), repClass, false).isNull(), !afterDraw);
            struct Case {
                const char* name;
                ZkDbObjectId owner;
            } cases[] = {{"the part's override", part}, {"the style's override", style}};
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                auto* made = new Props;
                ASSERT_EQ(tevSetDisplayPropsOverride(c.owner, repClass, made), Zkad::eOk);
                const ZkDbObjectId propsId = made->objectId();
                made->close();
                ZkDbObjectPointer<Props> props(propsId, ZkDb::kForRead);
                ASSERT_TRUE(props);
                std::vector<std::string> names;
                std::vector<const TevDispComp*> components;
                props->listComponents(names, components);
                ASSERT_EQ(names.size(), 5u);
                ASSERT_EQ(components.size(), 5u);
                EXPECT_EQ(names[3], "PART_TOP");
                EXPECT_EQ(names[4], "PART_SIDE");
                // The plan draw brackets the i-th plan definition with view-block component i.
                EXPECT_EQ(components[3], props->getViewBlockComponent(0));
                EXPECT_EQ(components[4], props->getViewBlockComponent(1));
                EXPECT_EQ(components[4], props->component(4));
                EXPECT_TRUE(components[4]->isVisible());
                EXPECT_FALSE(props->component(5)->isVisible());
            }
        }
    };
    check(TypeTag<TevbDbDeviceStyle>(), TypeTag<TevbDbDevice>(), TypeTag<TevbDbDispPropsDevice>(),
          TevbDbDispRepDevicePlan::desc(), "TevbDbDevice");
    check(TypeTag<TevbDbPanelStyle>(), TypeTag<TevbDbPanel>(), TypeTag<TevbDbDispPropsPanel>(),
          TevbDbDispRepPanelPlan::desc(), "TevbDbPanel");
}

namespace {

// A part's 2-line plan drawn through a reference and drawn as the part's placed copy.
struct TwoLinePlans {
    std::vector<ZkGiPrimitive> placed, seen;
};

// Whether a draw holds a line of some length (an outline, not only marks).
bool drawsALine(const std::vector<ZkGiPrimitive>& primitives) {
    for (const ZkGiPrimitive& p : primitives) {
        const std::vector<ZkGePoint3d> points = p.worldPoints();
        for (size_t i = 1; i < points.size(); ++i)
            if (points[i].distanceTo(points[0]) > 1e-3) return true;
    }
    return false;
}

} // namespace

// Seen from above, a part's 2-line view is the view block for the view as the part sees it, its
// texts laid on the view plane through the origin where its haloed lines lie; through a block
// reference, wherever the reference stands and however it is turned or tilted, it is what the
// part's copy placed by the reference's transform draws. (Through a tilted reference the lines
// were those of the block chosen for the world's view against the part's axes in the block, and
// the texts took the reference's height.) The top outline, with its label, is the 2-line view
// from above and below; the side outline every other.
class MvPartTwoLineTextTest : public MvPartDisplayTest {
protected:
    TwoLinePlans plans(const TurnedReference& where) {
        auto name = [](int id) { return tevLoadString(tevbResourceModule(), id); };
        const ZkDbObjectId style = addStyle<TevbDbMvPartStyle>(
            {{"PART_TOP", name(621), {0, 1}},
             {"PART_SIDE", name(621), {2, 3, 4, 5, 6}},
             {"PART_TOP", tevStandardDisplayName(kTevViewKindPlan), {0, 1, 2, 3, 4, 5, 6}}});
        configure(kTevViewKindReflected, "TevbDbMvPart", "TevbDbDispRepMvPart2Line");
        ZkDbObjectId block;
        EXPECT_EQ(zkdbCreateBlock(db.get(), "TWO_LINE_PLAN" + std::to_string(++blocks_),
                                  ZkGePoint3d::kOrigin, block),
                  Zkad::eOk);
        addPart<TevbDbMvPart>(style, {5, 3, 1}, 0.0, ZkGeScale3d(1, 1, 1), block);
        services->processMemberUpdates(db.get(), 0);
        const ZkDbObjectId ref = appendTurnedReference(db.get(), block, where);
        const ZkGeMatrix3d m = referenceTransform(ref);
        setErased({ref}, true);
        const std::vector<ZkDbObjectId> copies = placeCopiesInModelSpace(db.get(), block, m);
        const DrawOptions plan = DrawOptions().viewKind(kTevViewKindReflected);
        TwoLinePlans out;
        out.placed = drawnObjects(db.get(), copies, plan);
        setErased(copies, true);
        setErased({ref}, false);
        out.seen = drawnThroughReference(db.get(), ref, plan);
        // Out of the way of the next case's draws.
        setErased({ref}, true);
        return out;
    }

private:
    int blocks_ = 0;
};

TEST_F(MvPartTwoLineTextTest, ThePlanThroughLiftedAndTiltedReferencesIsThatOfThePlacedCopy) {
    const ZkGeScale3d unit(1, 1, 1);
    struct Case {
        TurnedReference where;
        bool labelled; // the placed copy shows the top outline and its label
    } cases[] = {
        {{"lifted", {300, 200, 10}, 0.0, ZkGeVector3d::kZAxis, unit}, true},
        {{"lifted and turned, far out", {5000, 3000, 250}, 0.7, ZkGeVector3d::kZAxis, unit}, true},
        {{"lowered a million out", {1e6, -5e5, -40}, -2.1, ZkGeVector3d::kZAxis, unit}, true},
        {{"upside down", {300, 200, 10}, 0.4, -ZkGeVector3d::kZAxis, unit}, true},
        {{"tilted on its side", {300, 200, 10}, 0.3, ZkGeVector3d(0, -1, 0), unit}, false},
        {{"tilted", {5000, 3000, 10}, 0.3, ZkGeVector3d(1, 1, 1).normal(), unit}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where.name);
        const TwoLinePlans p = plans(c.where);
        // What the case is about: the placed copy draws its outline, and its label on the view
        // plane.
        ASSERT_TRUE(drawsALine(p.placed));
        const std::vector<ZkGePoint3d> placedTexts = textPositions(p.placed);
        ASSERT_EQ(placedTexts.size(), c.labelled ? 1u : 0u);
        if (c.labelled) EXPECT_NEAR(placedTexts[0].z, 0.0, 1e-9);
        EXPECT_TRUE(sameShapes(p.placed, p.seen, 1e-6, ZkGeVector3d()));
    }
}

RC_GTEST_FIXTURE_PROP(MvPartTwoLineTextTest, ThePlanThroughAReferenceIsThatOfThePlacedCopyWherever,
                      ()) {
    const TurnedReference where{"generated",
                                ZkGePoint3d(*coordinate(1e7), *coordinate(1e7), *coordinate(1e4)),
                                *between(-M_PI, M_PI), *planeNormal(), ZkGeScale3d(1, 1, 1)};
    RC_LOG() << "at (" << where.at.x << ", " << where.at.y << ", " << where.at.z << "), turned "
             << where.rotation << ", normal (" << where.normal.x << ", " << where.normal.y << ", "
             << where.normal.z << ")";
    const TwoLinePlans p = plans(where);
    RC_ASSERT(drawsALine(p.placed));
    for (const ZkGePoint3d& text : textPositions(p.placed))
        RC_ASSERT(std::fabs(text.z) <= 1e-6);
    const double reach = std::max({std::fabs(where.at.x), std::fabs(where.at.y), 1.0});
    const ::testing::AssertionResult same =
        sameShapes(p.placed, p.seen, 1e-6 + 1e-12 * reach, ZkGeVector3d());
    RC_ASSERT(static_cast<bool>(same));
}

} // namespace mvpart_mvpartdisp_test
