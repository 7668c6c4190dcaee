#include "tessaly45/family/memberkind.h"

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "tevmodeler/body.h"
#include "zk/db/objectid.h"
#include "zk/db/solid3d.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

namespace family_memberkind_test {

namespace {

// A kind that answers one question with a mark of its own.
class MarkedKind : public TevbMemberKind {
public:
    explicit MarkedKind(double mark) : mark_(mark) {}
    double outerThickness(const ZkDbObject&) const override { return mark_; }

private:
    double mark_;
};

// A question about an object goes to the kind of the nearest class of its chain that has one;
// a class of no chain with a kind answers nothing.
TEST(TevbMemberKind, TheNearestClassWithAKindAnswers) {
    const MarkedKind base(1.0), duct(2.0);
    const TevbMemberKind* before =
        tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), &base);
    const TevbMemberKind* beforeDuct = tevbRegisterMemberKind(TevbDbDuct::desc(), &duct);
    struct Case {
        const char* what;
        const ZkRxClass* cls;
        const TevbMemberKind* want;
    } cases[] = {
        {"the class itself", TevbDbDuct::desc(), &duct},
        {"a parent's (a pipe is a run, the runs' kind is the module's)", TevbDbPipe::desc(),
         tevbFindMemberKind(TevbDbSegment::desc())},
        {"the base class's for a member of no other kind", TevbDbBuildingServiceMember::desc(),
         &base},
        {"none outside every chain", ZkDb3dSolid::desc(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tevbFindMemberKind(c.cls), c.want);
    }
    TevbDbDuct object;
    EXPECT_EQ(tevbMemberKindOf(object).outerThickness(object), 2.0);
    tevbRegisterMemberKind(TevbDbDuct::desc(), beforeDuct);
    tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), before);
    EXPECT_EQ(tevbFindMemberKind(TevbDbDuct::desc()), tevbFindMemberKind(TevbDbSegment::desc()));
}

// Registering answers the kind the class had, so that a stand-in puts it back; a family takes
// away only its own kind.
TEST(TevbMemberKind, RegisteringAnswersThePreviousKindAndUnregisteringOnlyTheOwnOne) {
    const MarkedKind first(1.0), second(2.0);
    const ZkRxClass* cls = ZkDb3dSolid::desc();
    ASSERT_EQ(tevbFindMemberKind(cls), nullptr);
    EXPECT_EQ(tevbRegisterMemberKind(cls, &first), nullptr);
    EXPECT_EQ(tevbRegisterMemberKind(cls, &second), &first);
    tevbUnregisterMemberKind(cls, &first);
    EXPECT_EQ(tevbFindMemberKind(cls), &second);
    tevbUnregisterMemberKind(cls, &second);
    EXPECT_EQ(tevbFindMemberKind(cls), nullptr);
    EXPECT_EQ(tevbRegisterMemberKind(nullptr, &first), nullptr);
    EXPECT_EQ(tevbFindMemberKind(nullptr), nullptr);
}

// The kind of no family answers nothing: no body family, no bodies, no fitting, no end parts,
// no label curves, no rise and drop families, no symbol; the extents are the entity's own.
TEST(TevbMemberKind, TheDefaultAnswersAreNothing) {
    const TevbMemberKind& kind = tevbMemberKindOf(ZkDb3dSolid::desc());
    ZkDb3dSolid solid;
    EXPECT_EQ(kind.bodyFamily(), TevbMemberFamily::kNone);
    EXPECT_TRUE(kind.coordSystem(solid).isEqualTo(ZkGeMatrix3d::kIdentity));
    ZkDbObjectId first, second;
    EXPECT_FALSE(kind.endConnections(solid, first, second));
    EXPECT_EQ(kind.outerThickness(solid), 0.0);
    Facetmodeler::Body body = Facetmodeler::Body::box({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(kind.endPartBody(solid, 0.0, body), Zkad::eInvalidInput);
    EXPECT_TRUE(body.isEmpty());
    EXPECT_EQ(kind.dependentBody(&solid, nullptr, body, false), Zkad::eNotApplicable);
    EXPECT_FALSE(kind.isFitting(solid));
    bool usesTakeoff = true;
    double gap = 0.0;
    EXPECT_EQ(kind.takeoffGap(solid, ZkGePoint3d::kOrigin, usesTakeoff, gap),
              Zkad::eWrongObjectType);
    EXPECT_EQ(kind.riseDropFamilyCount(), 0);
    int plane = -1;
    EXPECT_EQ(kind.symbolPlacement(solid, plane), 0);
    EXPECT_EQ(kind.circuitRunLength(solid, nullptr), 0.0);
    ZkGeBoundBlock3d box;
    EXPECT_NE(kind.extents(solid, box), Zkad::eWrongObjectType); // an entity: its own extents
}

} // namespace

} // namespace family_memberkind_test
