// A run's solid keeps the takeoff end gap at an end joined to a fitting on its takeoff
// definition.

#include "tessaly45/graph/graphfixture.h"

#include "tessaly45/run/flangedefinitions.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/family/fakelabels.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/run/runbody.h"
#include "tessaly45/run/runs.h"
#include "tevbase/dependents.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"

#include <map>
#include <memory>

namespace run_runbodygap_test {

namespace {

// Stand-in fittings: the members listed here are takeoff fittings with a gap.
std::map<ZkDbObjectId, double>& takeoffGaps() {
    static std::map<ZkDbObjectId, double> gaps;
    return gaps;
}
// The stand-ins are plain members: the kind of their class answers for those registered.
class StandInKind : public TevbMemberKind {
public:
    bool isFitting(const ZkDbObject& object) const override {
        return takeoffGaps().count(object.objectId()) != 0;
    }
    Zkad::ErrorStatus takeoffGap(const ZkDbObject& object, const ZkGePoint3d&, bool& usesTakeoff,
                                 double& gap) const override {
        auto it = takeoffGaps().find(object.objectId());
        if (it == takeoffGaps().end()) return Zkad::eWrongObjectType;
        usesTakeoff = true;
        gap = it->second;
        return Zkad::eOk;
    }
};
const StandInKind kStandInKind;

class RunBodyGapTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        previousKind = tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), &kStandInKind);
    }
    void TearDown() override {
        takeoffGaps().clear();
        tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), previousKind);
        GraphDrawingTest::TearDown();
    }
    const TevbMemberKind* previousKind = nullptr;

    // A duct of model space from (0, 0, 0) to (10, 0, 0) with a w x h rectangle, its end
    // connector taking the whole fitting length (type 2); the null id when it cannot be added.
    ZkDbObjectId addDuct(double w, double h) {
        auto* duct = new TevbDbDuct;
        auto profile = std::make_unique<TevProfile>();
        EXPECT_EQ(profile->makeRectangle(w, h), Zkad::eOk);
        EXPECT_EQ(duct->getImpForWrite()->setStartProfile(std::move(profile)), Zkad::eOk);
        duct->syncConnectionComponents(styleId, 0);
        duct->getImpForWrite()->findConnectionComponent(2)->setConnectionType(2);
        ZkDbObjectId id;
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        if (!space || space->appendZkDbEntity(id, duct) != Zkad::eOk) {
            delete duct;
            return ZkDbObjectId();
        }
        duct->close();
        return id;
    }
};

} // namespace

// Only the solids take the gap; the facet bodies keep the whole path.
TEST_F(RunBodyGapTest, TheSolidKeepsTheGapAtATakeoffFitting) {
    auto* duct = new TevbDbDuct;
    auto profile = std::make_unique<TevProfile>();
    ASSERT_EQ(profile->makeRectangle(2, 2), Zkad::eOk);
    ASSERT_EQ(duct->getImpForWrite()->setStartProfile(std::move(profile)), Zkad::eOk);
    duct->syncConnectionComponents(styleId, 0);
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(id, duct), Zkad::eOk);
        duct->close();
    }
    takeoffGaps()[addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(15, 0, 0)})] = 2.0;
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ASSERT_TRUE(run);
    auto solid = std::make_unique<TevbAcisBody>();
    ASSERT_EQ(run->getRunSolid(solid.get()), Zkad::eOk);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(solid->getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMinPoint().x, 0.0, 1e-6);
    EXPECT_NEAR(box.getMaxPoint().x, 8.0, 1e-6);
    Facetmodeler::Body body;
    ASSERT_EQ(run->getRunBody(body), Zkad::eOk);
    ZkGePoint3d lo, hi;
    ASSERT_TRUE(body.extents(lo, hi));
    EXPECT_NEAR(hi.x, 10.0, 1e-6);
}

namespace {

// Stand-in fitting definitions: dictionaries with the X extent given here.
std::map<ZkDbObjectId, double>& definitionExtents() {
    static std::map<ZkDbObjectId, double> extents;
    return extents;
}
class StandInDefinitionKind : public TevbMemberKind {
public:
    Zkad::ErrorStatus definitionExtent(const ZkDbObject& object, double& extentX) const override {
        auto it = definitionExtents().find(object.objectId());
        if (it == definitionExtents().end()) return Zkad::eWrongObjectType;
        extentX = it->second;
        return Zkad::eOk;
    }
};
const StandInDefinitionKind kStandInDefinitionKind;

} // namespace

// A run with a fitting definition 2 long at its end, joined there to a takeoff fitting with a
// gap of 2: its own solid ends 2 + 2 before its path's end, not 2 + 2 + 2 (the fitting length
// is in the trimmed path once).
TEST_F(RunBodyGapTest, ATakeoffEndIsShortenedByItsFittingLengthOnce) {
    const TevbMemberKind* previous =
        tevbRegisterMemberKind(ZkDbDictionary::desc(), &kStandInDefinitionKind);
    const ZkDbObjectId definition = db->namedObjectsDictionaryId();
    definitionExtents()[definition] = 2.0;
    const ZkDbObjectId id = addDuct(2, 2);
    ASSERT_FALSE(id.isNull());
    {
        // The run keeps a definition id only when it opens as a fitting definition; the
        // stand-in is given through the run's DXF form.
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        TevbImpSegment* imp = run->getImpForWrite();
        ZkDbDxfFiler out(ZkDb::kCopyFiler, db.get());
        ASSERT_EQ(imp->dxfOutFields(&out), Zkad::eOk);
        ZkDbDxfFiler in(ZkDb::kCopyFiler, db.get());
        for (ZkDbDxfItem item : out.items()) {
            if (item.groupCode == 345) item.id = definition;
            in.writeItem(item);
        }
        in.rewind();
        ASSERT_EQ(imp->dxfInFields(&in), Zkad::eOk);
        ASSERT_EQ(imp->getEndFittingDefId(), definition);
    }
    takeoffGaps()[addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(15, 0, 0)})] = 2.0;
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        ASSERT_NEAR(run->getImpForRead()->getEndFittingLength(true), 2.0, 1e-12);
        auto solid = std::make_unique<TevbAcisBody>();
        ASSERT_EQ(run->getRunSolid(solid.get()), Zkad::eOk);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(solid->getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(box.getMinPoint().x, 0.0, 1e-6);
        EXPECT_NEAR(box.getMaxPoint().x, 6.0, 1e-6);
    }
    definitionExtents().clear();
    tevbRegisterMemberKind(ZkDbDictionary::desc(), previous);
}

// In the label gaps' end-gap variant a run stands for its path with the takeoff gap applied;
// otherwise for its whole path. No label touches it here, so the curve comes back whole.
TEST_F(RunBodyGapTest, LabelGapsTakeTheGappedPathInTheEndGapVariant) {
    auto* duct = new TevbDbDuct;
    duct->syncConnectionComponents(styleId, 0);
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(id, duct), Zkad::eOk);
        duct->close();
    }
    takeoffGaps()[addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(15, 0, 0)})] = 2.0;
    // A dependent that is no label curve (none are installed): passed over.
    const ZkDbObjectId other = addMember({ZkGePoint3d(0, 5, 0)});
    ASSERT_EQ(tevbDrawingPart<TevDependencyService>(db.get())->addDependent(id, other), Zkad::eOk);
    const TevbLabelCurveAccess* previous = tevbLabelCurveAccess();
    tevbSetLabelCurveAccess(nullptr);
    ZkDbObjectPointer<ZkDbObject> run(id, ZkDb::kForRead);
    for (bool endGap : {true, false}) {
        std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
        ASSERT_EQ(tevbCutCurvesAtLabels(nullptr, run.object(), pieces, false, endGap, false),
                  Zkad::eOk);
        ASSERT_EQ(pieces.size(), 1u);
        ZkGePoint3d end;
        ASSERT_TRUE(pieces[0]->hasEndPoint(end));
        EXPECT_NEAR(end.x, endGap ? 8.0 : 10.0, 1e-9) << endGap;
    }
    tevbSetLabelCurveAccess(previous);
}

// In the end-gap variant a run cut by a label keeps its takeoff gap on its last piece: a label
// at 4 cuts the run into 0..3 and 5..8 (not 5..10).
TEST_F(RunBodyGapTest, TheLastPieceOfACutRunKeepsItsTakeoffGap) {
    auto* duct = new TevbDbDuct;
    duct->syncConnectionComponents(styleId, 0);
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(id, duct), Zkad::eOk);
        duct->close();
    }
    takeoffGaps()[addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(15, 0, 0)})] = 2.0;
    FakeLabelCurves fake;
    const ZkDbObjectId label = addMember({ZkGePoint3d(4, 5, 0)});
    fake.labels[label] = fakeTextLabelAt(ZkGePoint3d(4, 0, 0));
    ASSERT_EQ(tevbDrawingPart<TevDependencyService>(db.get())->addDependent(id, label), Zkad::eOk);
    const TevbLabelCurveAccess* previous = tevbLabelCurveAccess();
    tevbSetLabelCurveAccess(&fake);
    struct Case {
        bool endGap;
        double lastEnd;
    };
    for (const Case& c : {Case{true, 8.0}, Case{false, 10.0}}) {
        SCOPED_TRACE(c.endGap ? "end-gap variant" : "plain");
        ZkDbObjectPointer<ZkDbObject> run(id, ZkDb::kForRead);
        std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
        ASSERT_EQ(tevbCutCurvesAtLabels(nullptr, run.object(), pieces, false, c.endGap, false),
                  Zkad::eOk);
        ASSERT_EQ(pieces.size(), 2u);
        ZkGePoint3d start, end;
        ASSERT_TRUE(pieces[0]->hasStartPoint(start) && pieces[0]->hasEndPoint(end));
        EXPECT_NEAR(start.x, 0.0, 1e-9);
        EXPECT_NEAR(end.x, 3.0, 1e-9);
        ASSERT_TRUE(pieces[1]->hasStartPoint(start) && pieces[1]->hasEndPoint(end));
        EXPECT_NEAR(start.x, 5.0, 1e-9);
        EXPECT_NEAR(end.x, c.lastEnd, 1e-9);
    }
    tevbSetLabelCurveAccess(previous);
}

// The plan view's bodies place the end part on the path moved by the takeoff gap, as the solid
// does: a run 10 long with a definition 2 long at its end, joined there to a takeoff fitting
// with a gap of 2, shows its flange from 6 to 8 and its own piece up to 6 (as its solid ends
// at 8), not the flange off the run at 8 to 10.
TEST_F(RunBodyGapTest, ViewBodiesPlaceTheEndPartOnTheGappedPath) {
    FlangeDefinitions flanges;
    const ZkDbObjectId definition = TevbDictFittingDef(db.get()).getDefaultId();
    ASSERT_FALSE(definition.isNull());
    const ZkDbObjectId id = addDuct(4, 2);
    ASSERT_FALSE(id.isNull());
    takeoffGaps()[addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(15, 0, 0)})] = 2.0;
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        TevbImpSegment* imp = run->getImpForWrite();
        ASSERT_EQ(imp->setEndFittingDefId(definition), Zkad::eOk);
        ASSERT_NEAR(imp->getEndFittingLength(true), 2.0, 1e-12);

        auto reference = std::make_unique<TevbAcisBody>();
        ASSERT_EQ(run->getSolid(reference.get()), Zkad::eOk);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(reference->getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(box.getMaxPoint().x, 8.0, 1e-6);

        std::unique_ptr<TevbAcisBody> solid;
        Facetmodeler::Body facet;
        bool solidMade = false, facetMade = false;
        ASSERT_EQ(
            imp->buildViewBodies(solid, solidMade, facet, facetMade, kTevbRunBodyWhole, 0.0, false),
            Zkad::eOk);
        ASSERT_TRUE(solidMade);
        ASSERT_EQ(solid->getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(box.getMinPoint().x, 0.0, 1e-6);
        EXPECT_NEAR(box.getMaxPoint().x, 8.0, 1e-6);
        EXPECT_NEAR(box.getMaxPoint().y, 3.0, 1e-6);
        // The run's own piece, seen from above, is its plan sheet; the flange is whole.
        EXPECT_NEAR(solid->getVolume(), 6 * 4 * kTevbSheetThickness + 2 * 6 * 3, 1e-6);
    }
}

// The facet end part stands where the solid's does, before the takeoff gap: a run 10 long with a
// definition 2 long at its end, joined there to a takeoff fitting with a gap of 2, has its
// flange from 6 to 8 in its end-part body as in its end-part solid, not in the gap at 8 to 10.
TEST_F(RunBodyGapTest, TheFacetEndPartStandsBeforeTheTakeoffGapAsInTheSolid) {
    FlangeDefinitions flanges;
    const ZkDbObjectId definition = TevbDictFittingDef(db.get()).getDefaultId();
    ASSERT_FALSE(definition.isNull());
    const ZkDbObjectId id = addDuct(4, 2);
    ASSERT_FALSE(id.isNull());
    takeoffGaps()[addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(15, 0, 0)})] = 2.0;
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->getImpForWrite()->setEndFittingDefId(definition), Zkad::eOk);
    // The reference: the solid's flange, 2 x 6 x 3, from 6 to 8.
    TevbAcisBody solid;
    ASSERT_EQ(run->getEndFittingSolid(&solid), Zkad::eOk);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(solid.getBoundingBox(box), Zkad::eOk);
    ASSERT_NEAR(solid.getVolume(), 2 * 6 * 3, 1e-9);
    ASSERT_NEAR(box.getMinPoint().x, 6.0, 1e-9);
    ASSERT_NEAR(box.getMaxPoint().x, 8.0, 1e-9);
    Facetmodeler::Body body;
    ASSERT_EQ(run->getEndFittingBody(body), Zkad::eOk);
    ZkGePoint3d lo, hi;
    ASSERT_TRUE(body.extents(lo, hi)) << "no facet end part";
    EXPECT_NEAR(body.volume(), 2 * 6 * 3, 1e-9);
    EXPECT_TRUE(lo.isEqualTo(box.getMinPoint(), ZkGeTol(1e-9, 1e-9)) &&
                hi.isEqualTo(box.getMaxPoint(), ZkGeTol(1e-9, 1e-9)))
        << "the facet flange spans x " << lo.x << ".." << hi.x << " where the solid's spans "
        << box.getMinPoint().x << ".." << box.getMaxPoint().x;
}

namespace {

// The pieces' ends along X, in order.
std::vector<std::pair<double, double>>
piecesAlongX(const std::vector<std::unique_ptr<ZkGeCurve3d>>& pieces) {
    std::vector<std::pair<double, double>> ends;
    for (const auto& piece : pieces) {
        ZkGePoint3d start, end;
        EXPECT_TRUE(piece->hasStartPoint(start) && piece->hasEndPoint(end));
        ends.emplace_back(start.x, end.x);
    }
    return ends;
}

} // namespace

// The run's own split takes the takeoff gap off first: a run 0..10 whose end is joined to a
// takeoff fitting with a gap of 2 splits at 4 into 0..4 and 4..8; a point in the gap lies on
// no part of the gapped path, so the whole path comes back.
TEST_F(RunBodyGapTest, TheRunsOwnSplitTakesTheTakeoffGapOff) {
    const ZkDbObjectId id = addDuct(2, 2);
    ASSERT_FALSE(id.isNull());
    takeoffGaps()[addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(15, 0, 0)})] = 2.0;
    using Ends = std::vector<std::pair<double, double>>;
    struct Case {
        const char* what;
        std::vector<ZkGePoint3d> points;
        Ends pieces;
    } cases[] = {
        {"at 4", {{4, 0, 0}}, {{0, 4}, {4, 8}}},
        {"at 6 and 2, in path order", {{6, 0, 0}, {2, 0, 0}}, {{0, 2}, {2, 6}, {6, 8}}},
        {"at 9, inside the gap: the whole path", {{9, 0, 0}}, {{0, 10}}},
        {"at 3 and 9: the point in the gap passed over", {{3, 0, 0}, {9, 0, 0}}, {{0, 3}, {3, 8}}},
        {"off the path: the whole path", {{4, 1, 0}}, {{0, 10}}},
    };
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ASSERT_TRUE(run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
        ASSERT_EQ(run->splitCurveAtPoints(c.points, pieces), Zkad::eOk);
        const Ends got = piecesAlongX(pieces);
        ASSERT_EQ(got.size(), c.pieces.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.pieces[i].first, 1e-9) << i;
            EXPECT_NEAR(got[i].second, c.pieces[i].second, 1e-9) << i;
        }
    }
    std::vector<std::unique_ptr<ZkGeCurve3d>> none;
    EXPECT_EQ(run->splitCurveAtPoints({}, none), Zkad::eInvalidInput);
}

} // namespace run_runbodygap_test
