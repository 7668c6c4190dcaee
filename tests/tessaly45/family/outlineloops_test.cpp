// Hatch outlines traced from line work: every piece whose ends lie apart joins the line work,
// however finely it is sampled, so that the loop a body's outline closes is the one it covers
// wherever the body stands.

#include "tessaly45/family/familyreps.h"

#include "zk/ge/lineseg2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace family_outlineloops_test {

namespace {

double areaOf(const std::vector<ZkGePoint3d>& loop) {
    double sum = 0.0;
    for (size_t k = 0; k < loop.size(); ++k) {
        const ZkGePoint3d& p = loop[k];
        const ZkGePoint3d& q = loop[(k + 1) % loop.size()];
        sum += p.x * q.y - p.y * q.x;
    }
    return std::fabs(sum) / 2.0;
}

} // namespace

// A 10 x 2 outline with an inner edge across it (so that the line work is traced, as a mitred
// duct's is) and one side closed by a short piece, as a body's outline bridges the gap between a
// flattened end circle and a side: at the origin and far from it the loop covers all 20 units².
TEST(OutlineLoops, AShortPieceClosingASideKeepsTheLoopWhereverTheOutlineStands) {
    for (const ZkGeVector2d& at : {ZkGeVector2d(0, 0), ZkGeVector2d(256, 128),
                                   ZkGeVector2d(5000, 3000), ZkGeVector2d(-40000, 25000)}) {
        SCOPED_TRACE(at.x);
        auto line = [&](double ax, double ay, double bx, double by) {
            return std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(ax, ay) + at,
                                                   ZkGePoint2d(bx, by) + at);
        };
        std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
        curves.push_back(line(0, 0, 10, 0));
        curves.push_back(line(10, 0, 10, 1.998));
        curves.push_back(line(10, 1.998, 10, 2)); // the short piece: 0.002 long
        curves.push_back(line(10, 2, 0, 2));
        curves.push_back(line(0, 2, 0, 0));
        curves.push_back(line(4, 0, 6, 2)); // an inner edge
        const std::vector<std::vector<ZkGePoint3d>> loops = tevbOutlineLoops(curves);
        ASSERT_EQ(loops.size(), 1u);
        EXPECT_NEAR(areaOf(loops.front()), 20.0, 1e-6 * 20.0);
    }
}

} // namespace family_outlineloops_test
