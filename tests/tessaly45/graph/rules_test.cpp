/*
 * Checks the rules that decide whether two connectors may join. Each case builds two sides, binds
 * one rule object to the first side's connector and a second of the same class to the other's, and
 * lets the first evaluate against the second. The verdict is the return value; a refusal by a real
 * test also leaves a code in the static TevbLastError record, which therefore has to be reset
 * between evaluations whose record is checked. The last tests file rules to DWG and DXF streams
 * and read them back, also from streams written by hand with other versions and markers.
 */
#include "tessaly45/graph/rules.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <memory>

namespace graph_rules_test {

namespace {

// A member whose bound curves and connector profiles the test chooses.
class FakeMember : public TevbImpBuildingServiceMember {
public:
    // Owned here; getBoundCurve() gives out copies, so a rule can consume its curve without
    // changing the member.
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    // Keyed by connector index, with the profile definition's id and the direction in one pair.
    // Direction tests store a null id and profile tests a zero vector, so each exercises its own
    // half.
    std::map<int32_t, std::pair<ZkDbObjectId, ZkGeVector3d>> profiles;

    int32_t getBoundCurveCount() const override { return static_cast<int32_t>(curves.size()); }
    // The caller owns the copy. An index outside 0 to count - 1 gives null.
    std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t i) const override {
        if (i < 0 || i >= getBoundCurveCount()) return nullptr;
        return curves[i]->copy();
    }
    using TevbImpBuildingServiceMember::getConnectorProfile;
    // An index without an entry fails with eKeyNotFound and leaves both outputs untouched; that is
    // how a side without a profile is made.
    Zkad::ErrorStatus getConnectorProfile(int32_t index, ZkDbObjectId& id,
                                          ZkGeVector3d& direction) const override {
        auto it = profiles.find(index);
        if (it == profiles.end()) return Zkad::eKeyNotFound;
        id = it->second.first;
        direction = it->second.second;
        return Zkad::eOk;
    }
};

// One connector (index 1) of a free-standing member.
struct Side {
    // The one owning pointer of the struct. The two below are plain pointers to objects handed
    // over to the member and are never deleted here, so use them only while the Side lives.
    std::unique_ptr<TevbDbBuildingServiceMember> member;
    FakeMember* imp = nullptr;
    TevbConnectionComponentMember* c = nullptr;

    // Starts with an unbound connector whose index 1 leads to the point given. Without an argument
    // the point is the default one, so two plain Sides lie at the same place.
    explicit Side(const ZkGePoint3d& at = ZkGePoint3d()) {
        member = std::make_unique<TevbDbBuildingServiceMember>(0);
        imp = new FakeMember;
        member->attachImp(imp);
        imp->addConnector(1, at);
        c = new TevbConnectionComponentMember;
        c->setKey(1);
        c->setConnectorIndex(1);
        imp->addConnectionComponent(c);
    }
    // Switches the connector from its point to the member's curves: the lines are added as bound
    // curves, the bound flag is set and the connector index becomes -1. Lines add to those already
    // there, so a second call makes the run longer rather than replacing it.
    Side& bind(std::initializer_list<std::pair<ZkGePoint3d, ZkGePoint3d>> lines) {
        for (const auto& l : lines)
            imp->curves.push_back(std::make_unique<ZkGeLineSeg3d>(l.first, l.second));
        c->setBoundToGeometry(true);
        c->setConnectorIndex(-1);
        return *this;
    }
};

// Evaluates a fresh pair of rules of class R: R bound to mine, Q to theirs.
template <class R> bool evaluate(const Side& mine, const Side& theirs, int32_t mode = 2) {
    R r, q;
    r.setMode(mode);
    r.setComponent(mine.c);
    q.setOtherComponent(theirs.c);
    return r.evaluate(&q);
}

ZkGePoint3d pt(double x, double y = 0, double z = 0) {
    return ZkGePoint3d(x, y, z);
}

class TevbRulesTest : public ::testing::Test {
protected:
    // Puts the last-error record back to success, flag true and code 0. Being static, it would
    // otherwise carry a refusal into the next evaluation, so tests also call this directly inside
    // their loops. The database is left as it is.
    void SetUp() override {
        TevbLastError::setFlag(true);
        TevbLastError::setCode(0);
    }
    // Adds a definition and returns its id. The name "*A" is the same for each call, yet each add
    // has to succeed and give its own entry, since the system test holds six definitions at once.
    // An empty group is not set at all, which leaves the definition with its initial one. The
    // definition is closed so that a rule can open it by id.
    ZkDbObjectId addSystemDef(int32_t type, const std::string& group) {
        auto* def = new TevbDbSystemDef;
        def->setSystemType(type);
        if (!group.empty()) def->setSystemGroup(group);
        ZkDbObjectId id;
        EXPECT_EQ(TevbDictSystemDef(&db).add("*A", def, id), Zkad::eOk);
        def->close();
        return id;
    }
    // In the cases below shape 0 is a rectangle, 1 is round and 2 is an oval.
    ZkDbObjectId addProfileDef(int32_t shape, double w, double h) {
        auto* def = new TevbDbProfileDef;
        def->setShapeType(shape);
        def->setWidth(w);
        def->setHeight(h);
        ZkDbObjectId id;
        EXPECT_EQ(TevbDictProfileDef(&db).add("*A", def, id), Zkad::eOk);
        def->close();
        return id;
    }
    // New for each test, because gtest builds a new fixture object for each; definitions added in
    // one test are not seen by another.
    ZkDbDatabase db;
};

} // namespace

TEST_F(TevbRulesTest, TheClassesAreRegisteredInTheirOrderWithTheirNamesAndCodes) {
    ASSERT_NE(TevbRlRule::desc(), nullptr);
    EXPECT_EQ(TevbRlRule::desc()->myParent(), TevImpObj::desc());
    EXPECT_EQ(tevPersistentIdOf(TevbRlRule::desc()), 10015);
    // Rows stand in creation order, as row i is compared with rules[i]. Codes are not unique: the
    // three geometry rules share -1, and the two system rules share -5.
    struct Case {
        const char* name;
        int displayId;
        int32_t code;
    } cases[] = {{"TevbRlConnectionType", 230, -2},   {"TevbRlDomain", 426, -7},
                 {"TevbRlSystem", 617, -5},           {"TevbRlSystemType", 618, -5},
                 {"TevbRlProfile", 475, -4},          {"TevbRlStandardGeometry", 507, -1},
                 {"TevbRlExtendedGeometry", 431, -1}, {"TevbRlIntersectGeometry", 471, -1},
                 {"TevbRlDirection", 236, -3},        {"TevbRlMaterial", 425, -21},
                 {"TevbRlGauge", 424, -22},           {"TevbRlFlow", 435, -6}};
    std::vector<TevbRlRule*> rules;
    tevbCreateAllConnectorRules(rules);
    ASSERT_EQ(rules.size(), std::size(cases));
    for (size_t i = 0; i < rules.size(); ++i) {
        // Takes over the raw pointer from the list, so the rule is freed at the end of its pass.
        std::unique_ptr<TevbRlRule> rule(rules[i]);
        const Case& c = cases[i];
        ASSERT_EQ(rule->isA()->name(), c.name);
        EXPECT_EQ(rule->isA()->myParent(), TevbRlRule::desc()) << c.name;
        EXPECT_EQ(rule->getMode(), 2) << c.name;
        EXPECT_EQ(rule->getFirstVersion(), 30);
        std::string display;
        rule->getDisplayName(display);
        EXPECT_FALSE(display.empty()) << c.name;
        EXPECT_EQ(display, tevLoadString(tevbResourceModule(), c.displayId)) << c.name;
        // A rule of another class is refused with the rule's own failure code.
        Side a, b;
        // A plain base rule is not of the tested rule's class. Both connectors are set, so the
        // refusal comes from the class and not from an absent binding.
        TevbRlRule other;
        rule->setComponent(a.c);
        other.setOtherComponent(b.c);
        // The pass before ended in a refusal and left the flag false; without this the check below
        // would hold even if test() recorded nothing.
        TevbLastError::setFlag(true);
        EXPECT_FALSE(rule->test(&other)) << c.name;
        EXPECT_FALSE(TevbLastError::getFlag());
        EXPECT_EQ(TevbLastError::getCode(), c.code) << c.name;
    }
    // Starts non-empty, so the check shows that the base class clears the text rather than leaving
    // it alone.
    std::string none = "x";
    TevbRlRule().getDisplayName(none);
    EXPECT_EQ(none, "");
}

TEST_F(TevbRulesTest, ModesIgnoreNeverAndTestAndOnlyATestWritesTheFailureRecord) {
    Side a, b;
    b.c->setDomain(4); // the domain rule would refuse
    // Mode 0 accepts without testing, 2 runs the test, and the other values, 3 and -1 included,
    // refuse just as 1 does. A refusal without a test leaves the record at success, which is how a
    // caller can tell the two apart.
    struct Case {
        int32_t mode;
        bool want;
        bool recorded;
    } cases[] = {{0, true, false},
                 {1, false, false},
                 {2, false, true},
                 {3, false, false},
                 {-1, false, false}};
    for (const Case& c : cases) {
        // Mode 2 leaves the flag false and the code at -7; without a reset the pass for mode 3
        // would find them there.
        SetUp();
        EXPECT_EQ(evaluate<TevbRlDomain>(a, b, c.mode), c.want) << c.mode;
        EXPECT_EQ(TevbLastError::getFlag(), !c.recorded) << c.mode;
        EXPECT_EQ(TevbLastError::getCode(), c.recorded ? -7 : 0) << c.mode;
    }
    // Never refuses identical connectors too; ignore accepts even unbound rules.
    EXPECT_FALSE(evaluate<TevbRlDomain>(a, a, 1));
    TevbRlDomain lone;
    lone.setMode(0);
    EXPECT_TRUE(lone.evaluate(nullptr));
}

TEST_F(TevbRulesTest, SetModeMarksOnlyAChangeAndCopyTakesTheModeButNotTheBindings) {
    Side a;
    TevbDbBuildingServiceMember& owner = *a.member;
    TevbRlDomain rule;
    // The rule passes a change on to its owner, so the owner's modified mark shows whether
    // setMode() saw one.
    rule.setOwnerObject(&owner);
    // Building the Side may already have marked the member, so the mark is cleared before it is
    // used as evidence.
    owner.clearModified();
    // A new rule already has mode 2, so this sets what is there and must not mark the owner.
    EXPECT_EQ(rule.setMode(2), Zkad::eOk);
    EXPECT_FALSE(owner.isModified());
    EXPECT_EQ(rule.setMode(17), Zkad::eOk); // no range test
    EXPECT_TRUE(owner.isModified());
    // Bound just before the copy, so the null component in the copy shows that bindings stay
    // behind.
    rule.setComponent(a.c);

    TevbRlDomain copy;
    ASSERT_EQ(copy.copyFrom(&rule), Zkad::eOk);
    EXPECT_EQ(copy.getMode(), 17);
    EXPECT_EQ(copy.getComponent(), nullptr);
    TevbRlFlow flow;
    // A rule of another class is refused as a source, and the target keeps its initial mode 2
    // instead of taking 17.
    EXPECT_EQ(flow.copyFrom(&rule), Zkad::eInvalidInput);
    EXPECT_EQ(flow.getMode(), 2);
}

TEST_F(TevbRulesTest, FlowPassesOnlyBetweenOppositeOrUnsetFlows) {
    // Flows 1 and 2 fit each other, and either accepts an unset 0. The rule looks at its own side
    // first: an own 0 accepts even the unknown 5, while an own 3 or -1 refuses even 0. So the
    // order of the two sides matters for values outside 0 to 2.
    struct Case {
        int32_t mine, theirs;
        bool want;
    } cases[] = {{1, 2, true},  {1, 1, false},  {1, 0, true}, {2, 1, true},
                 {2, 2, false}, {2, 0, true},   {0, 5, true}, {0, 0, true},
                 {3, 0, false}, {-1, 0, false}, {1, 3, false}};
    for (const Case& c : cases) {
        Side a, b;
        a.c->setFlowDirection(c.mine);
        b.c->setFlowDirection(c.theirs);
        // Passing and failing cases alternate: after 1 against 1 the code is -6, and the next
        // case, 1 against 0, expects 0.
        SetUp();
        EXPECT_EQ(evaluate<TevbRlFlow>(a, b), c.want) << c.mine << " " << c.theirs;
        EXPECT_EQ(TevbLastError::getCode(), c.want ? 0 : -6);
    }
}

TEST_F(TevbRulesTest, ConnectionTypePairsEndsThenNeedsEqualOrUnsetTypes) {
    // The end pairing is judged first: 1 goes with 2 in either order, 0 goes with 1, but 1 with 1
    // fails although the types are equal, and 5 fails even against 0. With the ends accepted, the
    // types have to be equal or one of them 0, so 3 against 4 fails and 0 against 4 passes.
    struct Case {
        int32_t endA, endB, typeA, typeB;
        bool want;
    } cases[] = {
        {1, 2, 3, 3, true},  {1, 2, 3, 4, false}, {1, 2, 0, 4, true},  {2, 1, 4, 0, true},
        {1, 1, 3, 3, false}, {0, 1, 3, 3, true},  {5, 0, 3, 3, false},
    };
    for (const Case& c : cases) {
        Side a, b;
        a.c->setEndPairing(c.endA);
        b.c->setEndPairing(c.endB);
        a.c->setConnectionType(c.typeA);
        b.c->setConnectionType(c.typeB);
        EXPECT_EQ(evaluate<TevbRlConnectionType>(a, b), c.want)
            << c.endA << c.endB << c.typeA << c.typeB;
    }
}

TEST_F(TevbRulesTest, DomainAndSystemTypeCompareTheirCodes) {
    // The same two numbers serve as domains and as system types, to show the difference. Domains
    // have to be equal, so 0 against 6 fails. System types also pass when either side is 0 or 100,
    // so 0 against 6 and 100 against 7 are accepted and only 5 against 6 is refused.
    struct Case {
        int32_t a, b;
        bool domain, systemType;
    } cases[] = {{5, 100, false, true}, {5, 6, false, false},  {0, 6, false, true},
                 {6, 6, true, true},    {100, 7, false, true}, {7, 0, false, true}};
    for (const Case& c : cases) {
        Side x, y;
        x.c->setDomain(c.a);
        y.c->setDomain(c.b);
        x.c->setSystemType(c.a);
        y.c->setSystemType(c.b);
        EXPECT_EQ(evaluate<TevbRlDomain>(x, y), c.domain) << c.a << " " << c.b;
        EXPECT_EQ(evaluate<TevbRlSystemType>(x, y), c.systemType) << c.a << " " << c.b;
        EXPECT_EQ(evaluate<TevbRlSystemType>(y, x), c.systemType) << c.b << " " << c.a;
    }
}

TEST_F(TevbRulesTest, SystemRuleComparesTypesThenDefinitionsThenGroups) {
    // The digit in each name is the definition's system type. "Supply" and "supply" differ only in
    // case, which the group comparison has to ignore.
    const ZkDbObjectId supply6 = addSystemDef(6, "Supply");
    const ZkDbObjectId return7 = addSystemDef(7, "");
    const ZkDbObjectId other3 = addSystemDef(3, "");
    const ZkDbObjectId plain5 = addSystemDef(5, "supply");
    const ZkDbObjectId plain4 = addSystemDef(4, "Exhaust");
    const ZkDbObjectId empty5 = addSystemDef(5, "");
    // The rows follow the order of the decision. Types 9 and 9 pass with plain4 and empty5, a pair
    // of definitions refused in a later row, so equal connector types settle it before definitions
    // are looked at. Next a null id on a side or one id on both passes. After that the
    // definitions' own types count: connector types 6 and 7 do not help when the definitions hold
    // 4 and 5. Groups decide last, and an empty one never matches here.
    struct Case {
        const char* name;
        int32_t typeA, typeB;
        ZkDbObjectId idA, idB;
        bool want;
    } cases[] = {
        {"equal non-zero types", 9, 9, plain4, empty5, true},
        {"a side without definition", 1, 2, ZkDbObjectId(), plain4, true},
        {"one definition", 1, 2, plain4, plain4, true},
        {"6 feeds 7", 0, 0, supply6, return7, true},
        {"7 is fed by 6", 0, 0, return7, supply6, true},
        {"6 feeds 3", 0, 0, supply6, other3, true},
        {"groups equal ignoring case", 0, 0, supply6, plain5, true},
        {"groups differ", 0, 0, plain4, plain5, false},
        {"an empty group", 0, 0, empty5, plain5, false},
        {"definition types replace the connectors'", 6, 7, plain4, empty5, false},
        {"a definition that does not open", 0, 0, plain4, db.namedObjectsDictionaryId(), false},
    };
    for (const Case& c : cases) {
        Side a, b;
        a.c->setSystemType(c.typeA);
        b.c->setSystemType(c.typeB);
        a.c->setSystemId(c.idA);
        b.c->setSystemId(c.idB);
        // Clears the refusal of the row before, so a passing row can expect code 0.
        SetUp();
        EXPECT_EQ(evaluate<TevbRlSystem>(a, b), c.want) << c.name;
        EXPECT_EQ(TevbLastError::getCode(), c.want ? 0 : -5) << c.name;
    }
}

TEST_F(TevbRulesTest, ProfileRuleComparesSizesBothWaysRoundForRectanglesAndOvals) {
    // Width and height may be swapped for shapes 0 and 2 only: 10 by 20 fits 20 by 10 there, but
    // not for shapes 1 and 3. Equal sizes do not help when the shapes differ. A difference of
    // 0.0005 is within the tolerance and one of 0.01 is not, so the two last rows fix its size
    // only to between those values.
    struct Case {
        const char* name;
        int32_t shapeA;
        double wA, hA;
        int32_t shapeB;
        double wB, hB;
        bool want;
    } cases[] = {
        {"two round of one size", 1, 10, 10, 1, 10, 10, true},
        {"rectangles turned", 0, 10, 20, 0, 20, 10, true},
        {"ovals turned", 2, 10, 20, 2, 20, 10, true},
        {"shape 3 turned", 3, 10, 20, 3, 20, 10, false},
        {"round turned is not round", 1, 10, 20, 1, 20, 10, false},
        {"shapes differ", 0, 10, 10, 1, 10, 10, false},
        {"within the connector tolerance", 0, 10, 20, 0, 10.0005, 20, true},
        {"beyond it", 0, 10, 20, 0, 10.01, 20, false},
    };
    for (const Case& c : cases) {
        const ZkDbObjectId a = addProfileDef(c.shapeA, c.wA, c.hA);
        const ZkDbObjectId b = addProfileDef(c.shapeB, c.wB, c.hB);
        Side x, y;
        // Key 1 is the connector index that Side gives its connector; under another key the rule
        // would find no profile and accept.
        x.imp->profiles[1] = {a, ZkGeVector3d()};
        y.imp->profiles[1] = {b, ZkGeVector3d()};
        EXPECT_EQ(evaluate<TevbRlProfile>(x, y), c.want) << c.name;
        EXPECT_EQ(evaluate<TevbRlProfile>(y, x), c.want) << c.name << " (other way round)";
    }
    // No profile on a side, one definition on both, or a definition that does not open.
    Side x, y;
    const ZkDbObjectId a = addProfileDef(0, 1, 2);
    x.imp->profiles[1] = {a, ZkGeVector3d()};
    // y has no entry yet, so its profile lookup fails, and a side without a profile accepts.
    EXPECT_TRUE(evaluate<TevbRlProfile>(x, y));
    y.imp->profiles[1] = {a, ZkGeVector3d()};
    EXPECT_TRUE(evaluate<TevbRlProfile>(x, y));
    // A valid id of an object that is not a profile definition. It is refused, whereas having no
    // profile at all is accepted.
    y.imp->profiles[1] = {db.namedObjectsDictionaryId(), ZkGeVector3d()};
    EXPECT_FALSE(evaluate<TevbRlProfile>(x, y));
    EXPECT_EQ(TevbLastError::getCode(), -4);
}

TEST_F(TevbRulesTest, DirectionRuleAcceptsParallelDirectionsEitherSense) {
    // Only the line of the direction counts: length is ignored, as 2 against 1 along y shows, and
    // so is the sense. A zero vector stands for no direction and accepts whatever the other side
    // has.
    struct Case {
        const char* name;
        ZkGeVector3d a, b;
        bool want;
    } cases[] = {
        {"antiparallel", {1, 0, 0}, {-1, 0, 0}, true},
        {"same", {0, 2, 0}, {0, 1, 0}, true},
        {"perpendicular", {1, 0, 0}, {0, 1, 0}, false},
        {"a side without direction", {0, 0, 0}, {0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        Side x, y;
        x.imp->profiles[1] = {ZkDbObjectId(), c.a};
        y.imp->profiles[1] = {ZkDbObjectId(), c.b};
        EXPECT_EQ(evaluate<TevbRlDirection>(x, y), c.want) << c.name;
    }
    // A bound connector has no direction; a side that asks nothing either.
    Side x, y;
    // These directions are perpendicular, which the table above shows refused. Binding y's
    // connector to geometry is the one difference, and it turns the answer into a pass.
    x.imp->profiles[1] = {ZkDbObjectId(), {1, 0, 0}};
    y.imp->profiles[1] = {ZkDbObjectId(), {0, 1, 0}};
    y.c->setBoundToGeometry(true);
    EXPECT_TRUE(evaluate<TevbRlDirection>(x, y));
    // Both owners must be members.
    TevbConnectionComponentMember loose;
    // Bound by hand because the loose connector belongs to no member and so has no Side to give to
    // evaluate().
    TevbRlDirection r, q;
    r.setComponent(x.c);
    q.setOtherComponent(&loose);
    EXPECT_FALSE(r.evaluate(&q));
    EXPECT_EQ(TevbLastError::getCode(), -3);
}

namespace {

// Supplies the two texts that the material and gauge rules compare; each getter overwrites the
// string it is given.
class FakeCatalogData : public TevbPartCatalogData {
public:
    std::string material, gauge;
    void getMaterial(std::string& out) const override { out = material; }
    void getGauge(std::string& out) const override { out = gauge; }
};

// Makes a style record lead to chosen texts: a member holds the style's id, and the opened
// record's implementation gives the catalog data.
class FakeStyle : public TevbImpDictRecord {
public:
    FakeCatalogData data;
    // Points into this object, so the result lives only as long as the style's implementation and
    // is not the caller's to delete.
    TevbPartCatalogData* getPartCatalogData() override { return &data; }
};

} // namespace

TEST_F(TevbRulesTest, MaterialAndGaugeCompareTheStylesTextsIgnoringCase) {
    // Builds a style around a FakeStyle and adds it straight to the database, without a
    // dictionary. It is closed before its id is returned, so that a rule can open it.
    auto addStyle = [&](const std::string& material, const std::string& gauge) {
        auto* style = new TevbDbDictRecord(0);
        auto* imp = new FakeStyle;
        imp->data.material = material;
        imp->data.gauge = gauge;
        style->attachImp(imp);
        ZkDbObjectId id;
        EXPECT_EQ(db.addZkDbObject(id, style), Zkad::eOk);
        style->close();
        return id;
    };
    // An empty text on either side accepts, and case is ignored.
    struct Case {
        const char *materialA, *materialB;
        bool want;
    } cases[] = {{"Copper", "copper", true},
                 {"Copper", "Steel", false},
                 {"", "Steel", true},
                 {"Steel", "", true}};
    for (const Case& c : cases) {
        Side x, y;
        // Material and gauge are crossed between the two styles: x has A and B, y has B and A. One
        // row so tests material as A against B and gauge as B against A. In the third row x has no
        // material but gauge "Steel", and y the reverse.
        x.imp->setStyleId(addStyle(c.materialA, c.materialB));
        y.imp->setStyleId(addStyle(c.materialB, c.materialA));
        SetUp();
        EXPECT_EQ(evaluate<TevbRlMaterial>(x, y), c.want) << c.materialA << c.materialB;
        EXPECT_EQ(TevbLastError::getCode(), c.want ? 0 : -21);
        // A refused material leaves -21 in the record, which has to go before the gauge's code is
        // read.
        SetUp();
        EXPECT_EQ(evaluate<TevbRlGauge>(x, y), c.want) << c.materialA << c.materialB;
        EXPECT_EQ(TevbLastError::getCode(), c.want ? 0 : -22);
    }
    // A style that does not open has no text.
    Side x, y;
    // Only x gets a style; y has none to open and counts as a side without text.
    x.imp->setStyleId(addStyle("Copper", "18"));
    EXPECT_TRUE(evaluate<TevbRlMaterial>(x, y));
    TevbConnectionComponentMember loose;
    // The loose connector has no member, hence no style to ask for, and is refused. That differs
    // from a member whose style does not open, which passes.
    TevbRlGauge r, q;
    r.setComponent(x.c);
    q.setOtherComponent(&loose);
    EXPECT_FALSE(r.evaluate(&q));
}

TEST_F(TevbRulesTest, StandardGeometryRefusesOnlyTheRunsOuterEnds) {
    // A run of two lines, 0 to 10 to 20 along x.
    struct Case {
        // A point passes anywhere on the run except at its outer ends 0 and 20. The joint at 10 is
        // an end of both lines but lies inside the run, so it passes; (5, 1) is beside the line
        // and 25 past its end.
        ZkGePoint3d at;
        bool want;
    } cases[] = {{pt(0), false}, {pt(10), true},    {pt(20), false}, {pt(5), true},
                 {pt(15), true}, {pt(5, 1), false}, {pt(25), false}};
    for (const Case& c : cases) {
        Side run, free(c.at);
        run.bind({{pt(0), pt(10)}, {pt(10), pt(20)}});
        // Asked from both sides, since either the bound or the free connector can be the rule's
        // own.
        EXPECT_EQ(evaluate<TevbRlStandardGeometry>(run, free), c.want) << c.at.x << "," << c.at.y;
        EXPECT_EQ(evaluate<TevbRlStandardGeometry>(free, run), c.want) << c.at.x << "," << c.at.y;
    }
    // Two unbound connectors are compared by their points alone: 1 against 1 passes, 1 against 2
    // does not.
    Side a(pt(1)), b(pt(1)), c(pt(2));
    EXPECT_TRUE(evaluate<TevbRlStandardGeometry>(a, b));
    EXPECT_FALSE(evaluate<TevbRlStandardGeometry>(a, c));
    // With both sides bound there is no point to place on a curve, so the rule refuses even though
    // the two lines coincide.
    Side r1, r2;
    r1.bind({{pt(0), pt(10)}});
    r2.bind({{pt(0), pt(10)}});
    EXPECT_FALSE(evaluate<TevbRlStandardGeometry>(r1, r2));
    EXPECT_EQ(TevbLastError::getCode(), -1);
}

namespace {

// A real part class (generic part or device) whose implementation binds its connector to
// chosen curves, as a part's connector bound to its geometry is.
template <class Imp> class BoundPartImp : public Imp {
public:
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    int32_t getBoundCurveCount() const override { return static_cast<int32_t>(curves.size()); }
    // Works as in FakeMember, with the copy going to the caller and null for an index out of
    // range, but on top of the part's own implementation class, so that the rule meets an owner of
    // that kind.
    std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t i) const override {
        if (i < 0 || i >= getBoundCurveCount()) return nullptr;
        return curves[i]->copy();
    }
};

// The counterpart of Side for parts: Db is the object and Imp the implementation it is given. The
// connector is bound from the start and no point connector is added. Again only the object is
// owned here, the implementation and the connector being handed over to it.
template <class Db, class Imp> struct BoundPartSide {
    std::unique_ptr<Db> part = std::make_unique<Db>(0);
    BoundPartImp<Imp>* imp = new BoundPartImp<Imp>;
    TevbConnectionComponentMember* c = new TevbConnectionComponentMember;

    explicit BoundPartSide(std::initializer_list<std::pair<ZkGePoint3d, ZkGePoint3d>> lines) {
        part->attachImp(imp);
        for (const auto& l : lines)
            imp->curves.push_back(std::make_unique<ZkGeLineSeg3d>(l.first, l.second));
        c->setKey(1);
        c->setConnectorIndex(-1);
        c->setBoundToGeometry(true);
        imp->addConnectionComponent(c);
    }
};

} // namespace

// A generic part or a device bound to its geometry takes a connector only inside one of its
// curves: unlike a run, not where two of its curves meet either.
TEST_F(TevbRulesTest, StandardGeometryOnAPartRefusesEveryCurveEnd) {
    // The parts and the run share these lines, so a different answer can come only from the kind
    // of owner.
    const std::initializer_list<std::pair<ZkGePoint3d, ZkGePoint3d>> lines = {{pt(0), pt(10)},
                                                                              {pt(10), pt(20)}};
    BoundPartSide<TevbDbMvPart, TevbImpMvPart> part(lines);
    BoundPartSide<TevbDbDevice, TevbImpDevice> device(lines);
    Side run;
    run.bind(lines);
    // The two columns differ only at x 10, where the lines meet: the run accepts its inner joint,
    // the part refuses it as an end of a curve.
    struct Case {
        ZkGePoint3d at;
        bool onPart;
        bool onRun;
    } cases[] = {{pt(0), false, false}, {pt(10), false, true}, {pt(20), false, false},
                 {pt(5), true, true},   {pt(15), true, true},  {pt(5, 1), false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        Side free(c.at);
        // The two sides are of different template types, but their connectors share one type, so
        // the loop runs over those and binds the rules by hand.
        for (TevbConnectionComponentMember* bound : {part.c, device.c}) {
            TevbRlStandardGeometry r, q;
            r.setMode(2);
            r.setComponent(bound);
            q.setOtherComponent(free.c);
            EXPECT_EQ(r.evaluate(&q), c.onPart);
            // The same question with the free connector as the rule's own; the answer must not
            // change.
            TevbRlStandardGeometry r2, q2;
            r2.setMode(2);
            r2.setComponent(free.c);
            q2.setOtherComponent(bound);
            EXPECT_EQ(r2.evaluate(&q2), c.onPart);
        }
        EXPECT_EQ(evaluate<TevbRlStandardGeometry>(run, free), c.onRun);
    }
}

TEST_F(TevbRulesTest, ExtendedGeometryNeedsAFittingOrRunOnTheUnboundSide) {
    // With both connectors unbound the points alone decide, without regard to the kind of owner: 3
    // meets 3, but not 4.
    Side a(pt(3)), b(pt(3)), c(pt(4));
    EXPECT_TRUE(evaluate<TevbRlExtendedGeometry>(a, b));
    EXPECT_FALSE(evaluate<TevbRlExtendedGeometry>(a, c));
    Side run, r2;
    run.bind({{pt(0), pt(10)}});
    r2.bind({{pt(0), pt(10)}});
    // Two bound connectors are refused although their lines coincide.
    EXPECT_FALSE(evaluate<TevbRlExtendedGeometry>(run, r2));
    // The unbound side's owner here is a plain member: neither a fitting nor a straight run.
    Side onRun(pt(5));
    EXPECT_FALSE(evaluate<TevbRlExtendedGeometry>(run, onRun));
    EXPECT_FALSE(evaluate<TevbRlExtendedGeometry>(onRun, run));
}

TEST_F(TevbRulesTest, IntersectGeometryAcceptsCrossingCurvesAndPointsOnThem) {
    // One degree in radians: atan(1) is a quarter of pi, or 45 degrees.
    const double kDegree = std::atan(1.0) / 45.0;
    // The line a0 to a1 goes to one side and b0 to b1 to the other. The skew lines would cross at
    // (5, 0) in plan but lie 1 apart in z, and the line at x 12 misses the end at 10. In the
    // small-angle rows the second line is turned about the first one's middle: at 0.2 degrees and
    // 10,000 long its ends are only about 17.5 off the first line, yet the crossing has to be
    // found.
    struct Case {
        const char* name;
        ZkGePoint3d a0, a1, b0, b1;
        bool want;
    } cases[] = {
        {"crossing", pt(0), pt(10), pt(5, -5), pt(5, 5), true},
        {"touching ends", pt(0), pt(10), pt(10), pt(10, 5), true},
        {"parallel apart", pt(0), pt(10), pt(0, 1), pt(10, 1), false},
        {"skew", pt(0), pt(10), pt(5, -5, 1), pt(5, 5, 1), false},
        {"would cross beyond the end", pt(0), pt(10), pt(12, -5), pt(12, 5), false},
        // 10 long, crossing at their middles at 5 degrees: found whichever side asks.
        {"crossing at a small angle", pt(0), pt(10),
         pt(5 - 5 * std::cos(5 * kDegree), -5 * std::sin(5 * kDegree)),
         pt(5 + 5 * std::cos(5 * kDegree), 5 * std::sin(5 * kDegree)), true},
        // 10,000 long, crossing at their middles at half a degree and a fifth of one.
        {"long lines crossing at half a degree", pt(0), pt(10000),
         pt(5000 - 5000 * std::cos(0.5 * kDegree), -5000 * std::sin(0.5 * kDegree)),
         pt(5000 + 5000 * std::cos(0.5 * kDegree), 5000 * std::sin(0.5 * kDegree)), true},
        {"long lines crossing at a fifth of a degree", pt(0), pt(10000),
         pt(5000 - 5000 * std::cos(0.2 * kDegree), -5000 * std::sin(0.2 * kDegree)),
         pt(5000 + 5000 * std::cos(0.2 * kDegree), 5000 * std::sin(0.2 * kDegree)), true},
    };
    for (const Case& c : cases) {
        Side a, b;
        a.bind({{c.a0, c.a1}});
        b.bind({{c.b0, c.b1}});
        EXPECT_EQ(evaluate<TevbRlIntersectGeometry>(a, b), c.want) << c.name;
        EXPECT_EQ(evaluate<TevbRlIntersectGeometry>(b, a), c.want) << c.name;
    }
    // An arc through a line.
    Side arc, line;
    // Added by hand, flags included, because bind() makes straight segments only. The radius is 5,
    // so the line at y 3 cuts the curve at x -4 and 4.
    arc.imp->curves.push_back(std::make_unique<ZkGeCircArc3d>(pt(0), ZkGeVector3d::kZAxis, 5.0));
    arc.c->setBoundToGeometry(true);
    arc.c->setConnectorIndex(-1);
    line.bind({{pt(-10, 3), pt(10, 3)}});
    EXPECT_TRUE(evaluate<TevbRlIntersectGeometry>(arc, line));

    // Unlike the standard geometry rule, this one accepts a point at the very end of the curve,
    // here x 10. The second point is 2 away from the line and is refused.
    Side run, on(pt(10)), off(pt(5, 2));
    run.bind({{pt(0), pt(10)}});
    EXPECT_TRUE(evaluate<TevbRlIntersectGeometry>(run, on));
    EXPECT_FALSE(evaluate<TevbRlIntersectGeometry>(off, run));
    Side p(pt(1, 1)), q(pt(1, 1));
    EXPECT_TRUE(evaluate<TevbRlIntersectGeometry>(p, q));
}

TEST_F(TevbRulesTest, AGeometryRuleIgnoresTheCurvesOfAnUnboundConnector) {
    Side a(pt(0)), b(pt(0));
    // The curve is there, but the connector is never bound to it. Were it used, the other
    // connector at 0 would lie on an outer end and be refused; as it is, two equal points are
    // compared and pass.
    a.imp->curves.push_back(std::make_unique<ZkGeLineSeg3d>(pt(0), pt(10)));
    EXPECT_TRUE(evaluate<TevbRlStandardGeometry>(a, b));
}

TEST_F(TevbRulesTest, DwgFilingWritesTwoVersionLevelsAndRefusesANewerOne) {
    TevbRlGauge rule;
    rule.setMode(1);
    ZkDbDwgFiler filer;
    ASSERT_EQ(rule.dwgOutFields(&filer), Zkad::eOk);
    filer.rewind();
    int16_t v1 = 0, v2 = 0;
    int32_t mode = 0;
    // The fields have to be read in the order written: the base level's version and the mode, then
    // the rule class's version, which is all that this level adds.
    filer.readInt16(&v1);
    filer.readInt32(&mode);
    filer.readInt16(&v2);
    EXPECT_EQ(v1, 45);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(v2, 45);
    EXPECT_TRUE(filer.atEnd());
    // Reading the fields one by one used up the stream, so it is rewound for the rule itself.
    filer.rewind();
    TevbRlGauge read;
    ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
    EXPECT_EQ(read.getMode(), 1);

    // The outer version belongs to the base level and the inner to the rule class. Anything above
    // 45 on either level gives eMakeMeProxy, while lower numbers are read, even 19 on the inner
    // level.
    struct Case {
        int16_t outer, inner;
        bool legacy;
        Zkad::ErrorStatus want;
    } cases[] = {{45, 45, false, Zkad::eOk},
                 {46, 45, false, Zkad::eMakeMeProxy},
                 {45, 46, false, Zkad::eMakeMeProxy},
                 {25, 45, true, Zkad::eOk},
                 {30, 19, false, Zkad::eOk}};
    for (const Case& c : cases) {
        ZkDbDwgFiler crafted;
        crafted.writeInt16(c.outer);
        // The stream of version 25 has one more boolean between the version and the mode; that of
        // version 30 does not.
        if (c.legacy) crafted.writeBoolean(true);
        crafted.writeInt32(0);
        crafted.writeInt16(c.inner);
        crafted.rewind();
        TevbRlGauge r;
        EXPECT_EQ(r.dwgInFields(&crafted), c.want) << c.outer << " " << c.inner;
        // A newer outer version stops the read before the mode, so the initial 2 stays. A newer
        // inner one is met after the mode has been read, so the rule already has 0 although the
        // read fails.
        EXPECT_EQ(r.getMode(), c.outer > 45 ? 2 : 0) << c.outer << " " << c.inner;
    }
}

TEST_F(TevbRulesTest, DxfFilingHasAMarkerPerLevelAndTheBaseLevelStopsAtTheRuleClass) {
    TevbRlDirection rule;
    rule.setMode(0);
    ZkDbDxfFiler out;
    ASSERT_EQ(rule.dxfOutFields(&out), Zkad::eOk);
    // Three items for the base level, ending with the mode in group 90, and two for the rule
    // class.
    ASSERT_EQ(out.items().size(), 5u);
    EXPECT_EQ(out.items()[0].text, "TevbRlRule");
    EXPECT_EQ(out.items()[2].groupCode, 90);
    EXPECT_EQ(out.items()[3].text, "TevbRlDirection");
    TevbRlDirection read;
    ASSERT_EQ(read.dxfInFields(&out), Zkad::eOk);
    EXPECT_EQ(read.getMode(), 0);

    ZkDbDxfFiler bag(ZkDb::kBagFiler);
    ASSERT_EQ(rule.dxfOutFields(&bag), Zkad::eOk);
    EXPECT_EQ(bag.items().size(), 3u); // no group 170 on either level
    TevbRlDirection fromBag;
    // The levels have to be readable without a version, as the bag holds only the two markers and
    // the mode.
    EXPECT_EQ(fromBag.dxfInFields(&bag), Zkad::eOk);
    EXPECT_EQ(fromBag.getMode(), 0);

    ZkDbDxfFiler file(ZkDb::kFileFiler);
    // Refused before anything is written, as the empty item list shows.
    EXPECT_EQ(rule.dxfOutFields(&file), Zkad::eNotImplementedYet);
    EXPECT_TRUE(file.items().empty());

    // Without group 170 and with the mode given twice; the rule class's marker wrong or newer.
    struct Case {
        // The mode is 1 in each row, even where the read fails: the base level is finished before
        // the rule class's marker and version are judged.
        const char* name;
        const char* classMarker;
        int16_t classVersion;
        Zkad::ErrorStatus want;
        int32_t mode;
    } cases[] = {
        {"ok", "TevbRlDirection", 45, Zkad::eOk, 1},
        {"another class's marker", "TevbRlDomain", 45, Zkad::eWrongSubclassMarker, 1},
        {"newer rule class", "TevbRlDirection", 46, Zkad::eMakeMeProxy, 1},
    };
    for (const Case& c : cases) {
        ZkDbDxfFiler in;
        in.writeString(100, "TevbRlRule");
        // Group 90 comes twice, and the later value wins: 0 is replaced by 1.
        in.writeInt32(90, 0);
        in.writeInt32(90, 1);
        in.writeString(100, c.classMarker);
        in.writeInt16(170, c.classVersion);
        TevbRlDirection r;
        EXPECT_EQ(r.dxfInFields(&in), c.want) << c.name;
        EXPECT_EQ(r.getMode(), c.mode) << c.name;
    }
    // Without the base class's marker in front, the read is refused although the mode group itself
    // is well formed.
    ZkDbDxfFiler noMarker;
    noMarker.writeInt32(90, 1);
    TevbRlDirection r;
    EXPECT_EQ(r.dxfInFields(&noMarker), Zkad::eWrongSubclassMarker);
}

} // namespace graph_rules_test
