#include "tessaly45/geometry/chaincurve.h"

#include "tessaly45/geometry/curve.h"
#include "zk/db/curve.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace geometry_chaincurve_test {

namespace {

// A line 10 long along +X, then a quarter arc of radius 5 turning up to (15, 5): the same chain
// with the host curves' parameters (a line runs 0 to its length) or the geometric curves' (a
// line runs 0 to 1).
class TwoPieces : public TevbCurveChain {
public:
    explicit TwoPieces(bool geometric) : geometric_(geometric) {}
    int32_t pieceCount() const override { return 2; }
    std::unique_ptr<ZkDbCurve> pieceCurve(int32_t i) const override {
        std::unique_ptr<ZkGeCurve3d> c = pieceGeometry(i);
        return c ? tevbMakeDatabaseCurve(*c) : nullptr;
    }
    std::unique_ptr<ZkGeCurve3d> pieceGeometry(int32_t i) const override {
        if (i == 0)
            return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        if (i == 1)
            return std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d(0, 0, 1),
                                                   ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
        return nullptr;
    }
    bool hasGeometricParams() const override { return geometric_; }

private:
    bool geometric_;
};

} // namespace

// Whichever curves the parameters come from, points and distances agree; only the parameters
// differ, and a joint belongs to the earlier piece in both.
TEST(ChainCurve, GeometricParametersRunThroughTheGeometricCurves) {
    const double arcLength = 5.0 * M_PI / 2;
    for (const bool geometric : {false, true}) {
        SCOPED_TRACE(geometric ? "geometric" : "host");
        const TwoPieces chain(geometric);
        const double lineEnd = geometric ? 1.0 : 10.0;
        std::vector<TevbChainPlace> places;
        ASSERT_EQ(tevbChainPlaces(chain, places), Zkad::eOk);
        ASSERT_EQ(places.size(), 2u);
        EXPECT_NEAR(places[0].end, lineEnd, 1e-9);
        EXPECT_NEAR(places[1].offset, lineEnd, 1e-9);
        EXPECT_NEAR(places[1].end - places[1].start, M_PI / 2, 1e-9);
        EXPECT_NEAR(places[1].before, 10.0, 1e-9);
        EXPECT_NEAR(places[1].length, arcLength, 1e-9);
        double end = 0.0;
        ASSERT_EQ(tevbChainEndParam(chain, end), Zkad::eOk);
        EXPECT_NEAR(end, places[1].offset + places[1].end, 1e-9);

        // Half way along the line: the point, its distance and back.
        ZkGePoint3d point;
        ASSERT_EQ(tevbChainPointAtParam(chain, lineEnd / 2, point), Zkad::eOk);
        EXPECT_TRUE(point.isEqualTo(ZkGePoint3d(5, 0, 0)));
        double dist = -1.0, param = -1.0;
        ASSERT_EQ(tevbChainDistAtParam(chain, lineEnd / 2, dist), Zkad::eOk);
        EXPECT_NEAR(dist, 5.0, 1e-9);
        ASSERT_EQ(tevbChainParamAtDist(chain, 5.0, param), Zkad::eOk);
        EXPECT_NEAR(param, lineEnd / 2, 1e-9);
        ASSERT_EQ(tevbChainParamAtPoint(chain, ZkGePoint3d(15, 5, 0), param), Zkad::eOk);
        EXPECT_NEAR(param, end, 1e-9);

        // The joint is the line's end.
        int32_t index = -1;
        double local = -1.0;
        ASSERT_EQ(tevbChainPieceAtParam(chain, lineEnd, index, local), Zkad::eOk);
        EXPECT_EQ(index, 0);
        EXPECT_NEAR(local, lineEnd, 1e-12);
        const double onArc = places[1].offset + places[1].start + 0.5;
        ASSERT_EQ(tevbChainPieceAtParam(chain, onArc, index, local), Zkad::eOk);
        EXPECT_EQ(index, 1);
        EXPECT_NEAR(local, places[1].start + 0.5, 1e-9);
        // Before the start and past the end no piece holds the parameter.
        EXPECT_EQ(tevbChainPieceAtParam(chain, -0.5, index, local), Zkad::eInvalidInput);
        EXPECT_EQ(tevbChainPieceAtParam(chain, end + 0.5, index, local), Zkad::eInvalidInput);

        // A line's first derivative is its unit direction in both.
        ZkGeVector3d deriv;
        ASSERT_EQ(tevbChainFirstDeriv(chain, lineEnd / 4, deriv), Zkad::eOk);
        EXPECT_TRUE(deriv.isEqualTo(ZkGeVector3d(1, 0, 0)));
    }
}

// A chain that cannot make a piece answers 3 and leaves no places behind.
TEST(ChainCurve, PlacesOfABrokenChainAreEmpty) {
    class Broken : public TwoPieces {
    public:
        Broken() : TwoPieces(true) {}
        int32_t pieceCount() const override { return 3; }
    };
    std::vector<TevbChainPlace> places(4);
    EXPECT_EQ(tevbChainPlaces(Broken(), places), Zkad::eInvalidInput);
    EXPECT_TRUE(places.empty());
}

} // namespace geometry_chaincurve_test
