// The tray pattern both cable tray families keep (family/traypatternimp.h): the run and the
// fitting file, refuse and scale it alike.

#include "tessaly45/family/traypatternimp.h"

#include "support/drawing.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/run/runs.h"
#include "tevbase/objectcheck.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace family_traypatternimp_test {

namespace {

// Runs a check on a fresh implementation of either tray family.
template <class Check> void forEachTray(Check check) {
    {
        SCOPED_TRACE("cable tray run");
        TevbImpCableTray run;
        check(run, static_cast<TevbImpSegment&>(run));
    }
    {
        SCOPED_TRACE("cable tray fitting");
        TevbImpCableTrayFitting fitting;
        check(fitting, static_cast<TevbImpFitting&>(fitting));
    }
}

} // namespace

// Data of version 31 that ends after the level's version word is refused, and the pattern code
// the tray had stays: no code is made of an item that was not read.
TEST(TrayPatternImp, ATruncatedPatternKeepsTheCodeTheTrayHad) {
    TestDrawing d;
    forEachTray([&](auto& tray, auto& kindLevel) {
        using Kind = std::remove_reference_t<decltype(kindLevel)>;
        Kind base;
        ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
        ASSERT_EQ(base.dwgOutFields(&f), Zkad::eOk);
        f.writeInt16(31);
        f.rewind();
        ASSERT_EQ(tray.setPatternCode(2), Zkad::eOk);
        ASSERT_EQ(tray.setPatternSpacing(4.0), Zkad::eOk);
        EXPECT_NE(tray.dwgInFields(&f), Zkad::eOk);
        EXPECT_EQ(tray.getPatternCode(), 2);
    });
}

// A spacing that is no finite number is refused with 5 and the held one stays; a unit
// conversion scales the spacing by its X factor and leaves the code.
TEST(TrayPatternImp, SpacingIsCheckedAndScaled) {
    forEachTray([](auto& tray, auto&) {
        EXPECT_EQ(tray.getPatternCode(), 6);
        ASSERT_EQ(tray.setPatternSpacing(1.5), Zkad::eOk);
        for (double bad :
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            EXPECT_EQ(tray.setPatternSpacing(bad), Zkad::eInvalidInput);
            EXPECT_EQ(tray.getPatternSpacing(), 1.5);
        }
        ASSERT_EQ(tray.convertUnits(TevScaleData(4.0)), Zkad::eOk);
        EXPECT_EQ(tray.getPatternSpacing(), 6.0);
        EXPECT_EQ(tray.getPatternCode(), 6);
    });
}

// A zero spacing is listed as what it stands for in the member's drawing: a run lists the
// drawing's annotation scale, a fitting the drawing's scale factor as a length. A spacing of its
// own is listed as it is.
TEST(TrayPatternImp, AZeroSpacingIsListedAsWhatItStandsFor) {
    TestDrawing d;
    ASSERT_EQ(d.db().setAnnotationScale(48.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(d.get(), 8.0), Zkad::eOk);
    struct Case {
        const char* what;
        ZkDbEntity* member;
        double spacing;
        std::string listed;
    } cases[] = {
        {"run, zero spacing", new TevbDbCableTray, 0.0, "48.000000"},
        {"run, own spacing", new TevbDbCableTray, 2.5, "2.500000"},
        {"fitting, zero spacing", new TevbDbCableTrayFitting, 0.0, "8.0000"},
        {"fitting, own spacing", new TevbDbCableTrayFitting, 2.5, "2.5000"},
    };
    const std::string label = tevbText(kTevbPatternSpacingLabel) + ": ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId id = d.appendToModelSpace(c.member);
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForWrite);
        ASSERT_TRUE(member);
        TevbImpBuildingServiceMember* imp = member->getImpForWrite();
        if (auto* run = dynamic_cast<TevbImpCableTray*>(imp))
            ASSERT_EQ(run->setPatternSpacing(c.spacing), Zkad::eOk);
        else if (auto* fitting = dynamic_cast<TevbImpCableTrayFitting*>(imp))
            ASSERT_EQ(fitting->setPatternSpacing(c.spacing), Zkad::eOk);
        TevListWriter out;
        imp->list(out);
        std::vector<std::string> spacings;
        for (const std::string& line : out.lines())
            if (line.rfind(label, 0) == 0) spacings.push_back(line.substr(label.size()));
        EXPECT_EQ(spacings, std::vector<std::string>{c.listed});
    }
}

} // namespace family_traypatternimp_test
