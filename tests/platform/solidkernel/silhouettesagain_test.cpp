// The silhouettes of a face asked for again: a face equal to one seen before (the same body, or
// one built again the same) shows exactly what it showed, and a body changed since (moved in
// place) shows its own silhouettes, never those it had.

#include "support.h"

#include "solidkernel/transf.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <vector>

namespace silhouettesagain_test {

namespace {

// Every point of the silhouette pieces of every face of a body seen along view, piece by piece.
std::vector<std::vector<ZkGePoint3d>> silhouettesAlong(BODY* body, const ZkGeVector3d& view) {
    std::vector<std::vector<ZkGePoint3d>> pieces;
    forEachSilhouettePiece(body, view,
                           [&](const std::vector<ZkGePoint3d>& points) { pieces.push_back(points); });
    return pieces;
}

size_t pointCount(const std::vector<std::vector<ZkGePoint3d>>& pieces) {
    size_t n = 0;
    for (const auto& p : pieces)
        n += p.size();
    return n;
}

// The worst distance from perpendicular of the normal at the pieces' points.
double worstOff(const std::vector<std::vector<ZkGePoint3d>>& pieces, const ArcTube& tube,
                const transf& more, const ZkGeVector3d& view) {
    double worst = 0;
    for (const auto& piece : pieces)
        for (const ZkGePoint3d& p : piece)
            worst = std::max(worst, std::fabs(tube.normalAt(p, more).dotProduct(view)));
    return worst;
}

bool same(const std::vector<std::vector<ZkGePoint3d>>& a,
          const std::vector<std::vector<ZkGePoint3d>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (size_t k = 0; k < a[i].size(); ++k)
            if (a[i][k].x != b[i][k].x || a[i][k].y != b[i][k].y || a[i][k].z != b[i][k].z)
                return false;
    }
    return true;
}

} // namespace

// A run along an arc seen from (1,-1,1), then moved in place and seen along the view carried with
// it, then along another view: each time its own silhouettes, where its normal is perpendicular
// to the view, never the ones it showed before.
TEST(SilhouettesAgain, ABodyMovedInPlaceShowsItsOwnSilhouettes) {
    const ZkGeVector3d view = ZkGeVector3d(-1, 1, -1).normal();
    const ArcTube tube;
    BodyPtr body = tube.make();
    const auto before = silhouettesAlong(body.get(), view);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_LT(worstOff(before, tube, transf(), view), 2e-3);
    // Asked again, exactly what it showed.
    EXPECT_TRUE(same(silhouettesAlong(body.get(), view), before));

    const transf moved = rotate_transf(0.7, {0, 0, 1}) * translate_transf({40, -25, 3});
    ASSERT_TRUE(api_apply_transf(body.get(), moved).ok());
    const ZkGeVector3d carried = moved.apply(view);
    const auto after = silhouettesAlong(body.get(), carried);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_FALSE(same(after, before));
    EXPECT_LT(worstOff(after, tube, moved, carried), 2e-3);
    // Seen along the view it had before the move, the moved tube's silhouettes lie elsewhere.
    const auto turned = silhouettesAlong(body.get(), view);
    ASSERT_FALSE(turned.empty());
    EXPECT_LT(worstOff(turned, tube, moved, view), 2e-3);
}

// Over generated runs along arcs and views: a body built again the same shows exactly what the
// first showed, and moved in place it shows the silhouettes of where it stands.
RC_GTEST_PROP(SilhouettesAgain, AnEqualBodyShowsTheSameAndAMovedOneItsOwn, ()) {
    ArcTube tube;
    tube.major = *between(1, 50);
    tube.minor = tube.major * *between(0.02, 0.9);
    tube.angle = *roundOr({M_PI / 2, M_PI, 2 * M_PI}, between(0.1, 2 * M_PI));
    const ZkGeVector3d axis = *roundOrAnyDirection({{0, 0, 1}, {1, 0, 0}});
    tube.placed = rotate_transf(*between(-M_PI, M_PI), axis) *
                  translate_transf({*coordinate(1e4), *coordinate(1e4), *coordinate(1e4)});
    const ZkGeVector3d view = *roundOrAnyDirection({{0, 0, -1}, {-1, 1, -1}, {0, 1, 0}});

    BodyPtr first = tube.make();
    const auto seen = silhouettesAlong(first.get(), view);
    RC_PRE(pointCount(seen) > 0);
    BodyPtr again = tube.make();
    RC_ASSERT(same(silhouettesAlong(again.get(), view), seen));

    const transf moved =
        rotate_transf(*between(0.2, 3.0), *roundOrAnyDirection({{0, 0, 1}, {0, 1, 0}})) *
        translate_transf({*between(1, 1e3), *between(-1e3, 1e3), *between(-1e3, 1e3)});
    RC_ASSERT(api_apply_transf(again.get(), moved).ok());
    const ZkGeVector3d carried = moved.apply(view);
    const auto after = silhouettesAlong(again.get(), carried);
    RC_ASSERT(!same(after, seen));
    RC_ASSERT(worstOff(after, tube, moved, carried) < 2e-3);
}

} // namespace silhouettesagain_test
