// The chain's two flags that decide what its bodies are: its segments united into one solid or
// gathered as lumps, and its path smooth (swept along the spline through its vertices) or along
// its segments. Set through their own setters after the bodies were kept, the chain answers as
// the same chain with nothing kept.

#include "tessaly45/flex/multisegment.h"

#include "support/profileshapes.h"
#include "support/drawing.h"
#include "tessaly45/geometry/acisbody.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "zk/ge/line3d.h"
#include "zk/ge/spline3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace flex_smoothandunionflags_test {

namespace {

// Two straight pieces at a right angle (60 along X, 40 along Y), round of radius 5, in model
// space; the union flag as given.
ZkDbObjectId appendBentChain(TestDrawing& d, bool unite) {
    auto* member = new TevbDbMultiSegment;
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(60, 0, 0)));
    curves.push_back(
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(60, 0, 0), ZkGePoint3d(60, 40, 0)));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(member->setSegmentCurve(curves[i], ZkGeVector3d::kZAxis, i), Zkad::eOk);
        EXPECT_EQ(member->getImpForWrite()->setStartProfile(circleProfile(5.0), i), Zkad::eOk);
    }
    EXPECT_EQ(member->setSolidUnion(unite), Zkad::eOk);
    EXPECT_EQ(member->updateJointCuts(), Zkad::eOk);
    return d.appendToModelSpace(member);
}

// A smooth chain through the fit points (tangents along the first and last legs), round of
// radius r, in model space.
ZkDbObjectId appendSmoothChain(TestDrawing& d, const std::vector<ZkGePoint3d>& fit, double r) {
    auto* member = new TevbDbMultiSegment;
    std::unique_ptr<ZkGeCurve3d> spline =
        std::make_unique<ZkGeNurbCurve3d>(fit, fit[1] - fit[0], fit.back() - fit[fit.size() - 2]);
    EXPECT_EQ(member->setSmoothPath(spline, ZkGeVector3d::kZAxis), Zkad::eOk);
    TevbImpMultiSegment* imp = member->getImpForWrite();
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i)
        EXPECT_EQ(imp->setStartProfile(circleProfile(r), i), Zkad::eOk);
    return d.appendToModelSpace(member);
}

void withChain(const ZkDbObjectId& id, const std::function<void(TevbDbMultiSegment&)>& f) {
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
    ASSERT_TRUE(m);
    f(*m.object());
}

// What the united body of the unflagged segments (the body display's) is made of.
struct United {
    bool solid = false, facet = false;
};
United unitedOf(const ZkDbObjectId& id) {
    United u;
    withChain(id, [&](TevbDbMultiSegment& m) {
        TevbAcisBody solid;
        Facetmodeler::Body facet;
        m.getImpForWrite()->buildUnitedBody(solid, u.solid, facet, u.facet, 1, 0.0);
    });
    return u;
}

// The chain's kept bodies emptied: what it answers next is built from what it now holds.
void dropKept(const ZkDbObjectId& id) {
    withChain(id, [](TevbDbMultiSegment& m) { m.getImpForWrite()->invalidateCache(); });
}

double solidVolume(const ZkDbObjectId& id) {
    double v = -1;
    withChain(id, [&](TevbDbMultiSegment& m) {
        TevbAcisBody body;
        if (m.getSolid(body) == Zkad::eOk) v = body.getVolume();
    });
    return v;
}

double facetVolume(const ZkDbObjectId& id) {
    double v = -1;
    withChain(id, [&](TevbDbMultiSegment& m) {
        Facetmodeler::Body body;
        if (m.getImpForWrite()->getFacetBody(body, 0) == Zkad::eOk) v = body.volume();
    });
    return v;
}

} // namespace

// United, the straight pieces lying in the chain's plane are seen flat from above as sheets (a
// facet body); gathered as lumps they are all solid. A chain whose union is turned off after
// its united body was kept answers as the chain made without it, and turned on again as before.
TEST(ChainFlags, TheUnionFlagSetLaterAnswersAsTheChainMadeSo) {
    TestDrawing d;
    const ZkDbObjectId lumps = appendBentChain(d, false);
    const ZkDbObjectId id = appendBentChain(d, true);
    const United gathered = unitedOf(lumps);
    const United united = unitedOf(id);
    // The two answers differ: the comparison below can tell them apart.
    ASSERT_TRUE(united.facet);
    ASSERT_TRUE(gathered.solid);
    ASSERT_FALSE(gathered.facet);

    withChain(id, [](TevbDbMultiSegment& m) { ASSERT_EQ(m.setSolidUnion(false), Zkad::eOk); });
    const United off = unitedOf(id);
    EXPECT_EQ(off.solid, gathered.solid);
    EXPECT_EQ(off.facet, gathered.facet);
    withChain(id, [](TevbDbMultiSegment& m) { ASSERT_EQ(m.setSolidUnion(true), Zkad::eOk); });
    const United on = unitedOf(id);
    EXPECT_EQ(on.solid, united.solid);
    EXPECT_EQ(on.facet, united.facet);
}

// A smooth chain's solid and facet body are swept along its spline; with the smooth flag
// turned off they are its segments' (the reference: the same chain with nothing kept). Turned
// on again, the swept bodies come back.
TEST(ChainFlags, TheSmoothFlagSetLaterAnswersAsTheChainWithNothingKept) {
    struct Case {
        const char* body;
        double (*volume)(const ZkDbObjectId&);
    } cases[] = {{"solid", &solidVolume}, {"facet body", &facetVolume}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TestDrawing d;
        const ZkDbObjectId id = appendSmoothChain(d, {{0, 0, 0}, {20, 15, 0}, {40, 0, 0}}, 3.0);
        const double swept = c.volume(id);
        ASSERT_GT(swept, 0.0);
        withChain(id, [](TevbDbMultiSegment& m) { ASSERT_EQ(m.setSmoothPath(false), Zkad::eOk); });
        const double kept = c.volume(id);
        dropKept(id);
        const double segments = c.volume(id);
        ASSERT_GT(segments, 0.0);
        // The reference differs from the swept body.
        ASSERT_GT(std::fabs(segments - swept), 1e-6 * swept);
        EXPECT_NEAR(kept, segments, 1e-9 * segments);
        withChain(id, [](TevbDbMultiSegment& m) { ASSERT_EQ(m.setSmoothPath(true), Zkad::eOk); });
        EXPECT_NEAR(c.volume(id), swept, 1e-9 * swept);
    }
}

} // namespace flex_smoothandunionflags_test
