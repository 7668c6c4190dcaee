// The booleans and silhouettes the facade keeps stay within their bound in bytes, keys and
// answers counted, however many are worked out; and what they answer, kept or dropped, is what
// the kernel works out.

#include "support.h"

#include "solidkernel/contentmemo.h"
#include "solidkernel/transf.h"

#include <gtest/gtest.h>

#include <string>

namespace keptbound_test {

namespace {

// Bounds the facade's stores to `bytes` while it lives, emptied before and after.
struct KeptBound {
    explicit KeptBound(std::size_t bytes) {
        sk_forget_kept();
        sk_bound_kept_bytes(bytes);
    }
    ~KeptBound() {
        sk_bound_kept_bytes(0);
        sk_forget_kept();
    }
};

// The volume of the 10 x 10 x 10 block at (x, 0, 0) less a 4 x 4 x 20 bar through its corner.
double blockLessBar(double x) {
    BodyPtr blank = makeBlock({x, 0, 0}, {x + 10, 10, 10});
    BodyPtr bar = makeBlock({x - 2, -2, -5}, {x + 2, 2, 15});
    EXPECT_TRUE(api_subtract(bar.release(), blank.get()).ok());
    return volumeOf(blank.get());
}

// The points of the silhouettes of a cylinder of radius 2 from (x, 0, 0) up 5, seen along +Y.
size_t silhouettePoints(double x) {
    BODY* body = nullptr;
    EXPECT_TRUE(api_solid_cylinder_cone({x, 0, 0}, {x, 0, 5}, 2, 2, 2, nullptr, body).ok());
    BodyPtr cylinder(body);
    size_t points = 0;
    forEachSilhouettePiece(cylinder.get(), ZkGeVector3d(0, 1, 0),
                           [&](const std::vector<ZkGePoint3d>& piece) { points += piece.size(); });
    return points;
}

} // namespace

// A store of 1,000 bytes fed 60 entries of 30-byte keys and 70-byte answers keeps at most 1,000
// bytes after each, the last ten answering exactly what they were given, the first not at all;
// an entry larger than the whole bound is not kept, and the bound lowered drops the oldest.
TEST(KeptAnswers, AStoreFedBeyondItsBoundStaysWithinIt) {
    SkContentMemo memo(256, 1000);
    const auto keyOf = [](int i) { return "key " + std::to_string(i) + std::string(24, 'k'); };
    const auto answerOf = [](int i) { return std::to_string(i) + std::string(68, 'a'); };
    for (int i = 0; i < 60; ++i) {
        memo.keep(keyOf(i).substr(0, 30), answerOf(i).substr(0, 70));
        EXPECT_LE(memo.bytes(), 1000u) << "after entry " << i;
    }
    EXPECT_EQ(memo.bytes(), 1000u);
    std::string answer;
    EXPECT_FALSE(memo.find(keyOf(0).substr(0, 30), answer));
    for (int i = 50; i < 60; ++i) {
        ASSERT_TRUE(memo.find(keyOf(i).substr(0, 30), answer)) << i;
        EXPECT_EQ(answer, answerOf(i).substr(0, 70));
    }
    memo.keep("large", std::string(1000, 'x'));
    EXPECT_FALSE(memo.find("large", answer));
    EXPECT_LE(memo.bytes(), 1000u);
    memo.setMaxBytes(250);
    EXPECT_LE(memo.bytes(), 250u);
    EXPECT_TRUE(memo.find(keyOf(59).substr(0, 30), answer));
    EXPECT_FALSE(memo.find(keyOf(57).substr(0, 30), answer));
}

// The facade's stores bounded to 64 KB: thirty booleans and thirty cylinders' silhouettes, each
// of other shapes, keep at most 64 KB a store after each; each boolean asked again (kept or
// dropped) answers the volume it answered first, each silhouette the points it showed.
TEST(KeptAnswers, TheFacadesStoresStayWithinTheirBoundAndAnswerAsWorkedOut) {
    constexpr std::size_t kBound = 64 * 1024;
    const KeptBound bound(kBound);
    // The reference: one boolean and one silhouette, kept, hold some of the bound.
    ASSERT_NEAR(blockLessBar(0), 1000 - 40, 1e-6);
    ASSERT_EQ(silhouettePoints(0), silhouettePoints(0));
    ASSERT_GT(silhouettePoints(0), 0u);
    const std::size_t one = sk_kept_bytes();
    ASSERT_GT(one, 0u);
    ASSERT_GT(one * 30, 2 * kBound) << "thirty of each pass the bound";

    const size_t points = silhouettePoints(0);
    for (int i = 0; i < 30; ++i) {
        const double x = 100.0 * (i + 1);
        EXPECT_NEAR(blockLessBar(x), 1000 - 40, 1e-6) << i;
        EXPECT_EQ(silhouettePoints(x), points) << i;
        EXPECT_LE(sk_kept_bytes(), 2 * kBound) << "after " << i;
    }
    // Asked again, the latest (kept) and the first (dropped) answer as they did.
    for (const double x : {3000.0, 2900.0, 100.0, 0.0}) {
        EXPECT_NEAR(blockLessBar(x), 1000 - 40, 1e-6) << x;
        EXPECT_EQ(silhouettePoints(x), points) << x;
    }
    EXPECT_LE(sk_kept_bytes(), 2 * kBound);
}

} // namespace keptbound_test
