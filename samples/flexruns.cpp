// The flexible runs sample: a flexible duct joined between two ducts, a flexible pipe and a
// custom duct fitting, all round.

#include "kit.h"
#include "samples.h"

#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/runs.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"

#include <memory>

namespace {

// Gives every segment of the member a round profile of the radius.
void makeRound(TevbImpMultiSegment* imp, double radius) {
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
        auto p = std::make_unique<TevProfile>();
        sampleCheck(p->makeCircle(radius), "round profile");
        sampleCheck(imp->setStartProfile(std::move(p), i), "segment profile");
    }
}

// A round duct of radius 1 with the drawing's defaults from (from, 0, 0), ten long, of the
// style.
ZkDbObjectId addDuct(ZkDbDatabase* db, double from, const ZkDbObjectId& style) {
    auto* run = new TevbDbDuct;
    sampleCheck(run->setDatabaseDefaults(db), "duct defaults");
    sampleCheck(tevSetDefaultsIfWritable(run, db), "duct object defaults");
    run->getImpForWrite()->setStyleId(style);
    run->getImpForWrite()->setLocation(ZkGePoint3d(from, 0, 0));
    sampleCheck(run->setLineLength(10.0), "duct length");
    auto profile = std::make_unique<TevProfile>();
    sampleCheck(profile->makeCircle(1.0), "duct profile");
    sampleCheck(run->getImpForWrite()->setStartProfile(std::move(profile)), "duct profile");
    run->syncConnectionComponents(run->getStyleId(), 0);
    return sampleAppend(db, run);
}

// A member of straight segments through the points with the drawing's defaults, round.
ZkDbObjectId addChain(ZkDbDatabase* db, TevbDbMultiSegment* member,
                      const std::vector<ZkGePoint3d>& points, double radius) {
    member->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(member, db);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(points[i], points[i + 1]);
        sampleCheck(member->setSegmentCurve(c, ZkGeVector3d::kZAxis, static_cast<int32_t>(i)),
                    "segment");
    }
    makeRound(member->getImpForWrite(), radius);
    sampleCheck(member->updateJointCuts(), "joints");
    return sampleAppend(db, member);
}

} // namespace

SampleFlexRuns sampleBuildFlexRuns(ZkDbDatabase* db) {
    SampleFlexRuns out;
    // Ducts ten long, so that the first ends where the flexible duct starts and the second
    // starts where it ends.
    // Their style: round, 2 across, with that size in its catalog record.
    auto* style = new TevbDbDuctStyle;
    style->getImpForWrite()->setProfileId(sampleProfileDef(db, 1, 2, 2));
    sampleSetCatalogSize(style, 2, 0);
    const ZkDbObjectId round = sampleAddTo<TevbDictDuctStyle>(db, "Round duct 2", style);
    out.first = addDuct(db, 0, round);
    out.second = addDuct(db, 20, round);
    {
        // With the drawing's defaults, as any member is made; it leaves and reaches the ducts
        // along their axis, so that its square ends meet theirs flush, and bows out between.
        auto* flex = new TevbDbDuctFlex;
        sampleCheck(flex->setDatabaseDefaults(db), "flexible duct defaults");
        sampleCheck(tevSetDefaultsIfWritable(flex, db), "flexible duct object defaults");
        const ZkGePoint3d p[] = {{10, 0, 0}, {12, 0, 0}, {15, 2, 0}, {18, 0, 0}, {20, 0, 0}};
        for (int32_t i = 0; i < 4; ++i) {
            std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(p[i], p[i + 1]);
            sampleCheck(flex->setSegmentCurve(c, ZkGeVector3d::kZAxis, i), "flexible duct");
        }
        sampleCheck(flex->updateJointCuts(), "flexible duct joints");
        ZkDbObjectId connectorStyle;
        {
            ZkDbObjectPointer<TevbDbDuct> duct(out.first, ZkDb::kForRead);
            if (duct) connectorStyle = duct->getStyleId();
        }
        flex->syncConnectionComponents(connectorStyle, 0);
        sampleCheck(flex->setStartConnection(out.first, 2), "flexible duct start");
        sampleCheck(flex->setEndConnection(out.second, 1), "flexible duct end");
        sampleCheck(flex->setConnected(true), "flexible duct joined");
        out.flex = sampleAppend(db, flex);
    }
    {
        ZkDbObjectPointer<TevbDbDuctFlex> open(out.flex, ZkDb::kForWrite);
        if (open) {
            open->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(
                TevbDictDuctFlexStyle(db).TevDict::getDefaultId());
            makeRound(open->getImpForWrite(), 1.0);
            sampleCheck(open->updateJointCuts(), "flexible duct joints");
            sampleCheck(open->setSingleLineSpacing(1.0), "flexible duct 1-line spacing");
            sampleCheck(open->setDoubleLineSpacing(1.0), "flexible duct 2-line spacing");
        }
    }
    out.pipe =
        addChain(db, new TevbDbPipeFlex, {{0, 10, 0}, {8, 12, 0}, {16, 10, 0}, {24, 12, 0}}, 0.5);
    out.custom =
        addChain(db, new TevbDbDuctCustomFitting, {{0, -12, 0}, {10, -12, 0}, {18, -6, 0}}, 1.5);
    // The duct hatches in light grey (colour 9), so that a picture of the drawing shows the
    // lines and patterns under them.
    for (ZkRxClass* repClass :
         {TevbDbDispRepDuct2Line::desc(), TevbDbDispRepDuctHaloedLine::desc(),
          TevbDbDispRepDuctFlex2Line::desc(), TevbDbDispRepDuctFlexHaloedLine::desc(),
          TevbDbDispRepDuctCustomFitting2Line::desc(),
          TevbDbDispRepDuctCustomFittingHaloedLine::desc()}) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db, repClass, true),
                                            ZkDb::kForRead);
        if (!rep) continue;
        ZkDbObjectPointer<TevDbDispProps> props(tevDefaultDisplayPropsId(db, rep.object(), true),
                                                ZkDb::kForWrite);
        if (!props) continue;
        if (TevDispComp* hatch = props->propsForWrite()->hatchComponent(0))
            sampleCheck(hatch->setColor(9), "hatch colour");
    }
    return out;
}
