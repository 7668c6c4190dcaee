#pragma once

// The drawing the family display tests (runs' and fittings') draw in: a 20 x 10 rectangular
// profile, duct and cable tray styles on it, the default duct system and a display
// configuration; the default properties of a representation laid out on one layer per
// component, so that a recording tells which bracket each primitive was drawn in.

#include "tessaly45/graph/graphfixture.h"

#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/run/runs.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/disprep.h"
#include "tevdisplay/dispprops.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The layer component `index` of the test's properties is on.
inline std::string familyLayerOf(int index) {
    return "C" + std::to_string(index);
}

class FamilyDisplayTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        services->getDatabaseData(db.get())->openProcessed = true;
        ASSERT_EQ(tevbAddSizedProfileDef(rectId, db.get(), 0, 20, 10, 20, 10), Zkad::eOk);
        ductStyle = addStyle<TevbDbDuctStyle, TevbDictDuctStyle>(rectId);
        trayStyle = addStyle<TevbDbCableTrayStyle, TevbDictCableTrayStyle>(rectId);
        ductSystem = TevbDictDuctSystemDef(db.get()).getDefaultId();
        tevDisplayConfigId(db.get(), true);
    }
    void TearDown() override {
        if (TevbServiceState* state = tevbServiceState()) state->drawModeOverride = false;
        GraphDrawingTest::TearDown();
    }

    // A style of the class on the profile, added to its dictionary under the class's name.
    template <class Style, class Dict> ZkDbObjectId addStyle(const ZkDbObjectId& profile) {
        auto* style = new Style;
        style->getImpForWrite()->setProfileId(profile);
        ZkDbObjectId id;
        EXPECT_EQ(Dict(db.get()).add(Style::desc()->name(), style, id), Zkad::eOk);
        style->close();
        return id;
    }

    // Has the drawing draw members of family ("Duct") in view kind with representation rep
    // ("HaloedLine": TevbDbDispRepDuctHaloedLine).
    void showAs(int kind, const std::string& family, const std::string& rep) {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db.get(), true),
                                                     ZkDb::kForWrite);
        ASSERT_TRUE(config);
        config->configForWrite()->setRepresentation(kind, "TevbDb" + family,
                                                    "TevbDbDispRep" + family + rep);
    }

    // The default properties of a representation class, their components on the layers C0,
    // C1, ... and the hatch on "HATCH".
    ZkDbObjectId layeredProps(ZkRxClass* repClass) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), repClass, true),
                                            ZkDb::kForRead);
        EXPECT_TRUE(rep);
        const ZkDbObjectId id = tevDefaultDisplayPropsId(db.get(), rep.object(), true);
        ZkDbObjectPointer<TevDbDispProps> props(id, ZkDb::kForWrite);
        EXPECT_TRUE(props);
        TevImpDispProps* imp = props->propsForWrite();
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
            imp->component(i)->setLayer(familyLayerOf(i));
        if (imp->hatchComponent(0)) imp->hatchComponent(0)->setLayer("HATCH");
        return id;
    }

    // Sets a component of a representation's default properties visible or not.
    void showComponent(ZkRxClass* repClass, int index, bool shown) {
        ZkDbObjectPointer<TevDbDispProps> props(layeredProps(repClass), ZkDb::kForWrite);
        props->propsForWrite()->component(index)->setVisible(shown);
    }

    // The layers of the recording, each run of equal layers once, in order.
    std::vector<std::string> layers() const {
        std::vector<std::string> out;
        for (const ZkGiPrimitive& p : recorder.primitives())
            if (out.empty() || out.back() != p.traits.layer) out.push_back(p.traits.layer);
        return out;
    }
    // The points of the primitives drawn on the layer, in order.
    std::vector<ZkGePoint3d> pointsOn(const std::string& layer) const {
        std::vector<ZkGePoint3d> points;
        for (const ZkGiPrimitive& p : recorder.primitives())
            if (p.traits.layer == layer)
                for (const ZkGePoint3d& q : p.worldPoints())
                    points.push_back(q);
        return points;
    }
    // How many primitives were drawn on the layer.
    size_t countOn(const std::string& layer) const {
        size_t n = 0;
        for (const ZkGiPrimitive& p : recorder.primitives())
            n += p.traits.layer == layer;
        return n;
    }

    ZkDbObjectId rectId, ductStyle, trayStyle, ductSystem;
    ZkGiRecorder recorder;
};
