/*
 * Checks connector styles, which hold named sets of rules that decide whether two connectors may
 * meet, from the sets in memory through the drawing's dictionary to the DWG and DXF streams. The
 * implementation object holds the rules, and the database object around it forwards calls after
 * checking how it was opened. Tests that need a stored style get its id from the fixture and open
 * it again by that id; expectations about a set compare its rules' class names in order. Reactor
 * factories and connectivity calls are process-wide, so a test that installs one puts the earlier
 * state back at its end.
 */
#include "tessaly45/graph/connectorstyle.h"

#include "support/filing.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/frame/app.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/member/member.h"
#include "tessaly45/graph/rules.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace graph_connectorstyle_test {

namespace {

// Taken from the dictionary code rather than spelled out. The pinned DXF text further down does
// spell it, as Standard, so changing the name there shows up as a changed stored form.
const std::string kStandard = TevDict::standardName();

// Lists the classes in the set's own order, so a comparison with it pins order as well as content.
// A set the style doesn't have counts zero rules and gives an empty list. It takes the
// implementation because the database object hands out rules only to a writer.
std::vector<std::string> ruleClassNames(const TevbImpConnectorStyle& style,
                                        const std::string& set) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < style.getRuleCount(set); ++i)
        names.push_back(style.getRule(set, i)->isA()->name());
    return names;
}

// A DWG stream as lowercase hex, two digits a byte.
std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        // High half first: byte 0x2d gives index 2 and then 13, written as "2d".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// A DXF item stream as text, one "code=value" a line.
std::string dxfText(const ZkDbDxfFiler& filer) {
    std::string text;
    for (const ZkDbDxfItem& item : filer.items()) {
        text += std::to_string(item.groupCode) + "=";
        // The item's kind picks the field to print, since each kind keeps its value in a different
        // one. Integers of any width fall to the default, so a 16-bit version word prints as
        // "170=45".
        switch (item.kind()) {
        case ZkDb::kDxfString:
            text += item.text;
            break;
        case ZkDb::kDxfDouble:
            // std::to_string prints six decimals, so a smaller difference between two reals would
            // not show in the text.
            text += std::to_string(item.real);
            break;
        case ZkDb::kDxfPoint:
            text += std::to_string(item.point.x) + "," + std::to_string(item.point.y) + "," +
                    std::to_string(item.point.z);
            break;
        case ZkDb::kDxfObjectId:
            text += item.id.asString();
            break;
        case ZkDb::kDxfBinary:
            text += hexOf(item.bytes);
            break;
        default:
            text += std::to_string(item.integer);
            break;
        }
        text += "\n";
    }
    return text;
}

// Googletest makes a new fixture object for each test, so each starts with a database of its own
// and no styles from another test.
class TevbConnectorStyleTest : public ::testing::Test {
protected:
    // A style in the drawing's dictionary whose sets hold new rules of the classes given.
    ZkDbObjectId addStyle(const std::string& name,
                          std::initializer_list<std::pair<std::string, TevbRlRule*>> rules) {
        auto* style = new TevbDbConnectorStyle;
        // A rule that is accepted belongs to the style from here on, which is why callers pass
        // fresh ones and never delete them.
        for (const auto& r : rules)
            EXPECT_EQ(style->addRule(r.first, r.second), Zkad::eOk);
        ZkDbObjectId id;
        EXPECT_EQ(TevbDictConnectorStyle(&db).add(name, style, id), Zkad::eOk);
        // The style is still open after it is added; it has to be closed before a test can open it
        // by its id.
        style->close();
        return id;
    }
    ZkDbDatabase db;
};

// One connector of a free-standing member, with the style given.
struct Side {
    // The member is handed the connector and c stays a plain pointer to it, so a test can set
    // domain, flow or system type but must not delete it or use it after the Side is gone.
    std::unique_ptr<TevbDbBuildingServiceMember> member;
    TevbConnectionComponentMember* c = nullptr;
    // The style is only stored here, not opened, so a null id makes a connector without a style.
    explicit Side(const ZkDbObjectId& style) {
        member = std::make_unique<TevbDbBuildingServiceMember>();
        c = new TevbConnectionComponentMember;
        c->setKey(1);
        c->setStyleId(style);
        member->addConnectionComponent(c);
    }
};

} // namespace

// Pins the identity of the three classes and their place under the dictionary record classes. The
// parent matters for filing: the dictionary record's data precedes the style's own in a stream.
TEST_F(TevbConnectorStyleTest, TheClassesAreRegisteredWithTheirPersistentId) {
    ASSERT_NE(TevbDbConnectorStyle::desc(), nullptr);
    EXPECT_EQ(TevbDbConnectorStyle::desc()->myParent(), TevDbDictRecord::desc());
    EXPECT_EQ(TevbDbConnectorStyle::desc()->dxfName(), "TEVB_CONNECTOR_STYLE");
    EXPECT_EQ(TevbDbConnectorStyle::desc()->proxyFlags(), 129);
    ASSERT_NE(TevbImpConnectorStyle::desc(), nullptr);
    EXPECT_EQ(TevbImpConnectorStyle::desc()->myParent(), TevImpDictRecord::desc());
    EXPECT_EQ(tevPersistentIdOf(TevbImpConnectorStyle::desc()), 10014);
    ASSERT_NE(TevbDictConnectorStyle::desc(), nullptr);
    EXPECT_EQ(TevbDictConnectorStyle(&db).dictionaryName(), "TEVB_CONNECTOR_STYLES");
    EXPECT_FALSE(TevbDictConnectorStyle(&db).keepsDefaultEntry());
    TevbDbConnectorStyle style;
    EXPECT_EQ(style.getFirstVersion(), 30);
    // The filing tests lean on this number: they write 45 as a version that can be read and 46 as
    // one that is too new.
    EXPECT_EQ(style.getCurrentVersion(), 45);
    EXPECT_FALSE(TevbImpConnectorStyle().queryOption());
    TevClassId id{};
    ASSERT_EQ(style.getClassID(id), Zkad::eOk);
    // The id starts zeroed, so a difference proves that getClassID filled it in.
    EXPECT_NE(id, TevClassId{});
    // Constructed with 0 the database object is a bare shell without an implementation; reading a
    // stream into it supplies one, as the DWG filing test shows.
    EXPECT_EQ(TevbDbConnectorStyle(0).imp(), nullptr);
}

// Walks one style through adding, finding, changing and removing rules. The calls build on each
// other: the set holds domain and flow after the first two, flow alone after the removal by class,
// and nothing at the end.
TEST_F(TevbConnectorStyleTest, RuleSetsHoldOneRuleOfAClassAndFindNamesIgnoringCase) {
    TevbImpConnectorStyle style;
    EXPECT_EQ(style.addRule("Wire", new TevbRlDomain), Zkad::eOk);
    // The other spelling lands in the set made as "Wire", which keeps the spelling it was first
    // given.
    EXPECT_EQ(style.addRule("WIRE", new TevbRlFlow), Zkad::eOk);
    // These two rules live on the stack, so a refused addRule must neither keep nor delete them.
    TevbRlDomain duplicate;
    EXPECT_EQ(style.addRule("wire", &duplicate), Zkad::eDuplicateKey); // stays with the caller
    TevbRlGauge spare;
    EXPECT_EQ(style.addRule("", &spare), Zkad::eInvalidInput);
    EXPECT_EQ(style.addRule("Wire", nullptr), Zkad::eNullObjectPointer);
    std::vector<std::string> names;
    style.getRuleSetNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"Wire"});
    EXPECT_EQ(ruleClassNames(style, "wIRE"),
              (std::vector<std::string>{"TevbRlDomain", "TevbRlFlow"}));

    struct Case {
        const char* set;
        int32_t index;
        bool found;
    } cases[] = {{"Wire", 0, true},
                 {"Wire", 1, true},
                 {"Wire", -1, false},
                 {"Wire", 2, false},
                 {"Pipe", 0, false}};
    // The set holds two rules, so indexes 0 and 1 answer; -1, 2 and an unknown set give null
    // instead of an error.
    for (const Case& c : cases)
        EXPECT_EQ(style.getRule(c.set, c.index) != nullptr, c.found) << c.set << c.index;

    int32_t index = -1;
    EXPECT_TRUE(style.hasRule("wire", TevbRlFlow::desc(), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(style.hasRule("", TevbRlFlow::desc(), index));
    EXPECT_FALSE(style.hasRule("Wire", nullptr, index));
    EXPECT_FALSE(style.hasRule("Wire", TevbRlGauge::desc(), index));
    EXPECT_FALSE(style.hasRule("Wire", TevbRlRule::desc(), index)); // exact class only

    // The flow rule sits at index 1, which is where the new mode is read back. A missing set and a
    // missing rule are reported alike, as eKeyNotFound.
    EXPECT_EQ(style.setRuleMode("Wire", TevbRlFlow::desc(), 1), Zkad::eOk);
    EXPECT_EQ(style.getRule("Wire", 1)->getMode(), 1);
    EXPECT_EQ(style.setRuleMode("Wire", TevbRlGauge::desc(), 1), Zkad::eKeyNotFound);
    EXPECT_EQ(style.setRuleMode("Pipe", TevbRlFlow::desc(), 1), Zkad::eKeyNotFound);
    EXPECT_EQ(style.setRuleMode("Wire", nullptr, 1), Zkad::eNullObjectPointer);

    // removeRule takes either a rule or a class, so a bare nullptr would be ambiguous; the casts
    // choose one overload each.
    EXPECT_EQ(style.removeRule("Wire", static_cast<const TevbRlRule*>(nullptr)),
              Zkad::eNullObjectPointer);
    EXPECT_EQ(style.removeRule("Wire", static_cast<const ZkRxClass*>(nullptr)),
              Zkad::eNullObjectPointer);
    // This object was never in the set, yet the domain rule goes because the classes match. Asking
    // for the class again then finds nothing, and one rule is left.
    EXPECT_EQ(style.removeRule("Wire", &duplicate), Zkad::eOk); // by the rule's class
    EXPECT_EQ(style.removeRule("Wire", TevbRlDomain::desc()), Zkad::eKeyNotFound);
    EXPECT_EQ(style.getRuleCount("Wire"), 1);
    EXPECT_EQ(style.removeAllRules("Wire"), Zkad::eOk);
    EXPECT_EQ(style.getRuleCount("Wire"), 0);
    // An unknown set counts zero just as an emptied one does; only the list of names tells them
    // apart.
    EXPECT_EQ(style.getRuleCount("Pipe"), 0);
    names.clear();
    style.getRuleSetNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"Wire"}); // an emptied set keeps its name
}

// Shows which changes set the modified flag of an open style, clearing it between steps so that
// each result stands for the calls since then.
TEST_F(TevbConnectorStyleTest, OnlyModeChangesAndEmptyingMarkTheStyleModified) {
    ZkDbObjectId id = addStyle("S", {{kStandard, new TevbRlDomain}});
    TevbDbConnectorStyle* style = nullptr;
    ASSERT_EQ(TevbDbConnectorStyle::openAndCast(style, id, ZkDb::kForWrite), Zkad::eOk);
    style->clearModified();
    EXPECT_EQ(style->addRule(kStandard, new TevbRlFlow), Zkad::eOk);
    EXPECT_EQ(style->removeRule(kStandard, TevbRlFlow::desc()), Zkad::eOk);
    EXPECT_FALSE(style->isModified());
    // Emptying a set that isn't there still succeeds and still marks the style, although no rule
    // went away.
    EXPECT_EQ(style->removeAllRules("Not there"), Zkad::eOk);
    EXPECT_TRUE(style->isModified());
    style->clearModified();
    // The mode really changes here: a rule starts with mode 2.
    EXPECT_EQ(style->setRuleMode(kStandard, TevbRlDomain::desc(), 0), Zkad::eOk);
    EXPECT_TRUE(style->isModified());
    EXPECT_EQ(style->getRule(kStandard, 0)->getMode(), 0);
    style->close();

    ASSERT_EQ(TevbDbConnectorStyle::openAndCast(style, id, ZkDb::kForRead), Zkad::eOk);
    EXPECT_EQ(style->getRuleCount(kStandard), 1);
    // The open mode is tested before the argument: the same null rule gives eNullObjectPointer on
    // an implementation, but eWasNotOpen on a style open for read.
    EXPECT_EQ(style->addRule(kStandard, nullptr), Zkad::eWasNotOpen);
    EXPECT_EQ(style->getRule(kStandard, 0), nullptr); // a writer's access
    style->close();
    TevbDbConnectorStyle* wrong = nullptr;
    // The named objects dictionary exists and opens but is no connector style, so the cast is what
    // fails. The null id below fails earlier, with a status of its own.
    EXPECT_EQ(
        TevbDbConnectorStyle::openAndCast(wrong, db.namedObjectsDictionaryId(), ZkDb::kForRead),
        Zkad::eWrongObjectType);
    EXPECT_EQ(TevbDbConnectorStyle::openAndCastInTransaction(wrong, ZkDbObjectId(), ZkDb::kForRead),
              Zkad::eNullObjectId);
}

// Fetches each default style by its own function, again by the same function, by kind and by name,
// and expects one id from all four. Only the first fetch may create anything.
TEST_F(TevbConnectorStyleTest, TheDefaultStylesCarryTheirRulesAndAreMadeOnce) {
    using Getter = ZkDbObjectId& (*)(ZkDbObjectId&, ZkDbDatabase*);
    // The rule lists are in set order, which the comparison checks along with their content.
    struct Case {
        int32_t kind;
        Getter get;
        const char* name;
        std::vector<std::string> rules;
    } cases[] = {
        {1,
         &TevbDictConnectorStyle::getDefaultHvacStyle,
         "HVAC Connector Style",
         {"TevbRlConnectionType", "TevbRlDomain", "TevbRlSystem", "TevbRlProfile",
          "TevbRlStandardGeometry", "TevbRlDirection"}},
        {2,
         &TevbDictConnectorStyle::getDefaultPipeStyle,
         "Pipe Connector Style",
         {"TevbRlConnectionType", "TevbRlDomain", "TevbRlSystem", "TevbRlProfile",
          "TevbRlStandardGeometry", "TevbRlDirection", "TevbRlGauge"}},
        {3,
         &tevbDefaultElectricConnectorStyle,
         "Electric Connector Style",
         {"TevbRlDomain", "TevbRlSystemType", "TevbRlStandardGeometry"}},
        {5,
         &TevbDictConnectorStyle::getDefaultCableTrayStyle,
         "Cable Tray Connector Style",
         {"TevbRlConnectionType", "TevbRlDomain", "TevbRlSystem", "TevbRlExtendedGeometry"}},
        {6,
         &TevbDictConnectorStyle::getDefaultConduitStyle,
         "Conduit Connector Style",
         {"TevbRlConnectionType", "TevbRlDomain", "TevbRlSystem", "TevbRlProfile",
          "TevbRlStandardGeometry", "TevbRlDirection"}},
        {7,
         &tevbDefaultSchematicConnectorStyle,
         "Schematic Connector Style",
         {"TevbRlDomain", "TevbRlSystem", "TevbRlStandardGeometry"}},
    };
    TevbDictConnectorStyle dict(&db);
    for (const Case& c : cases) {
        ZkDbObjectId id;
        ASSERT_FALSE(c.get(id, &db).isNull()) << c.name;
        ZkDbObjectId again;
        EXPECT_EQ(c.get(again, &db), id) << c.name;
        ZkDbObjectId byKind;
        EXPECT_EQ(TevbDictConnectorStyle::getDefaultStyleOfKind(byKind, &db, c.kind), id);
        ZkDbObjectId named;
        ASSERT_EQ(dict.getAt(c.name, named), Zkad::eOk);
        EXPECT_EQ(named, id);
        ZkDbObjectPointer<TevbDbConnectorStyle> style(id, ZkDb::kForRead);
        ASSERT_TRUE(style);
        EXPECT_EQ(ruleClassNames(*style->getImpForRead(), kStandard), c.rules) << c.name;
        std::vector<std::string> sets;
        style->getRuleSetNames(sets);
        // Fetching these two kinds lets other code add a second set, so their list of names is
        // longer than that of the remaining kinds.
        if (c.kind == 3 || c.kind == 7) {
            // The wire and schematic reactors add their clean-up sets, the two rules once,
            // however often the style is asked for.
            const char* cleanup = c.kind == 3 ? "TevbWireCleanup" : "TevbSchematicCleanup";
            EXPECT_EQ(sets, (std::vector<std::string>{kStandard, cleanup}));
            EXPECT_EQ(ruleClassNames(*style->getImpForRead(), cleanup),
                      (std::vector<std::string>{"TevbRlDomain", "TevbRlIntersectGeometry"}));
        } else {
            EXPECT_EQ(sets, std::vector<std::string>{kStandard});
        }
        for (int32_t i = 0; i < style->getRuleCount(kStandard); ++i)
            EXPECT_EQ(style->getImpForRead()->getRule(kStandard, i)->getMode(), 2);
    }
    // Six cases, six entries: the repeated fetches and those by kind added none.
    EXPECT_EQ(dict.names().size(), 6u);
    // Kind 4 is a gap between 3 and 5 rather than a value past the end. Such kinds give null and
    // create no entry, unless a reactor supplies a style, as a later test does.
    for (int32_t kind : {0, 4, 8, -1}) {
        ZkDbObjectId id;
        EXPECT_TRUE(TevbDictConnectorStyle::getDefaultStyleOfKind(id, &db, kind).isNull());
    }
    EXPECT_EQ(dict.names().size(), 6u);
    ZkDbObjectId none;
    EXPECT_TRUE(TevbDictConnectorStyle::getDefaultHvacStyle(none, nullptr).isNull());
}

namespace {

// Counts the notices, and adds a "Wire" set to the electric style as the wires do.
struct Notices {
    int electric = 0, hvac = 0, byKind = 0;
    std::vector<ZkDbObjectId> seen;
    // The style the reactor hands out for kind 4, which has no default of its own. It stays null
    // until a test sets it.
    ZkDbObjectId replacement;
};
// Shared through a global because a factory is a plain function without arguments, so the reactors
// it makes cannot be given a test's local object.
Notices gNotices;

// Stands in for code that extends a default style when it is fetched. Its notices can come more
// than once for one style, so adding the rules again has to be harmless.
class WireLikeReactor : public TevbConnectorStyleReactor {
public:
    void onElectricStyleCreated(ZkDbObjectId& id) override {
        ++gNotices.electric;
        // Recorded before the style is opened, so a null id is seen too; the return below then
        // skips the rules.
        gNotices.seen.push_back(id);
        ZkDbObjectPointer<TevbDbConnectorStyle> style(id, ZkDb::kForWrite);
        if (!style) return;
        // The casts give the list one element type. From the second notice on both classes are
        // already in the set, addRule refuses the new rules, and they are deleted here because a
        // refused rule stays with the caller.
        for (TevbRlRule* rule : {static_cast<TevbRlRule*>(new TevbRlDomain),
                                 static_cast<TevbRlRule*>(new TevbRlIntersectGeometry)})
            if (style->addRule("Wire", rule) != Zkad::eOk) delete rule;
    }
    void onHvacStyleCreated(ZkDbObjectId&) override { ++gNotices.hvac; }
    void onDefaultStyle(ZkDbObjectId& id, int32_t kind) override {
        ++gNotices.byKind;
        // The id comes by reference, so writing to it changes what the fetch by kind returns.
        if (kind == 4) id = gNotices.replacement;
    }
};

TevbConnectorStyleReactor* makeWireLike() {
    return new WireLikeReactor;
}
// A factory may decline by returning null; the notices must then go on to the next factory.
TevbConnectorStyleReactor* makeNothing() {
    return nullptr;
}

} // namespace

// Follows the factory list from registration to removal: how often the reactors are told, what
// their repeated additions leave behind, and that a removed one no longer affects a fetch.
TEST_F(TevbConnectorStyleTest, ReactorsHearOfEveryFetchAndTheirSetsStayAsTheFirstLeftThem) {
    // The counters outlive a test, so they are reset before the first notice.
    gNotices = Notices();
    // Registered first, so the reactors behind it are reached only if a null one is passed over.
    tevbAddConnectorStyleReactorFactory(&makeNothing);
    tevbAddConnectorStyleReactorFactory(&makeWireLike);
    tevbAddConnectorStyleReactorFactory(&makeWireLike); // listed once
    ZkDbObjectId id;
    for (int i = 0; i < 3; ++i)
        tevbDefaultElectricConnectorStyle(id, &db);
    // One notice for each of the three fetches, though the style is created once. A factory listed
    // twice would have made it six.
    EXPECT_EQ(gNotices.electric, 3);
    {
        ZkDbObjectPointer<TevbDbConnectorStyle> style(id, ZkDb::kForRead);
        // Three notices offered six rules and the set holds two, in the order the first notice
        // added them.
        EXPECT_EQ(ruleClassNames(*style->getImpForRead(), "wire"),
                  (std::vector<std::string>{"TevbRlDomain", "TevbRlIntersectGeometry"}));
    }
    // By kind: the kind's notice and then onDefaultStyle, each from a reactor of its own.
    ZkDbObjectId byKind;
    TevbDictConnectorStyle::getDefaultStyleOfKind(byKind, &db, 1);
    EXPECT_EQ(gNotices.hvac, 1);
    EXPECT_EQ(gNotices.byKind, 1);
    // Any existing style will do; the electric one is at hand.
    gNotices.replacement = id;
    EXPECT_EQ(TevbDictConnectorStyle::getDefaultStyleOfKind(byKind, &db, 4), id);
    // Without a drawing the reactors still hear of the null id.
    ZkDbObjectId none;
    tevbDefaultElectricConnectorStyle(none, nullptr);
    EXPECT_TRUE(gNotices.seen.back().isNull());

    EXPECT_TRUE(tevbRemoveConnectorStyleReactorFactory(&makeWireLike));
    // The second removal finds nothing, which also confirms that registering the factory twice
    // listed it once.
    EXPECT_FALSE(tevbRemoveConnectorStyleReactorFactory(&makeWireLike));
    EXPECT_TRUE(tevbRemoveConnectorStyleReactorFactory(&makeNothing));
    // The replacement is still set, so the null below comes from the reactor being gone and not
    // from an empty answer.
    gNotices.replacement = id;
    EXPECT_TRUE(TevbDictConnectorStyle::getDefaultStyleOfKind(byKind, &db, 4).isNull());
}

// Compares two styles whose shared set holds the same classes in different order and with
// different modes. The style asked supplies the order and the modes; the other style only decides
// which classes take part.
TEST_F(TevbConnectorStyleTest, MayConnectEvaluatesOnlyRulesOfBothSetsInThisSetsOrder) {
    // Mine: domain, then flow ignored. Theirs: flow tested, system type; no domain rule.
    auto* ignoredFlow = new TevbRlFlow;
    // Mode 0 switches the test off while the rule stays in the set.
    ignoredFlow->setMode(0);
    ZkDbObjectId mineStyle = addStyle(
        "Mine",
        {{kStandard, new TevbRlSystemType}, {kStandard, ignoredFlow}, {"Other", new TevbRlDomain}});
    ZkDbObjectId theirStyle = addStyle("Theirs", {{kStandard, new TevbRlFlow},
                                                  {kStandard, new TevbRlSystemType},
                                                  {"Other", new TevbRlDomain}});
    Side mine(mineStyle), theirs(theirStyle);
    mine.c->setFlowDirection(1);
    theirs.c->setFlowDirection(1); // refused by a flow test
    mine.c->setDomain(1);
    theirs.c->setDomain(2);
    // Opens the first side's style and asks it, so swapping the arguments changes whose modes and
    // order apply.
    auto mayConnect = [](const Side& a, const Side& b, const std::string& set) {
        ZkDbObjectPointer<TevbDbConnectorStyle> style(a.c->getStyleId(), ZkDb::kForRead);
        return style->mayConnect(set, a.c, b.c);
    };
    EXPECT_TRUE(mayConnect(mine, theirs, kStandard));  // mine's flow rule ignores
    EXPECT_FALSE(mayConnect(theirs, mine, kStandard)); // theirs tests: not symmetric
    EXPECT_FALSE(mayConnect(mine, theirs, "other"));   // domains differ
    // Neither style has this set, so no rule is evaluated and nothing can refuse.
    EXPECT_TRUE(mayConnect(mine, theirs, "No such set"));
    mine.c->setSystemType(5);
    theirs.c->setSystemType(6);
    TevbLastError::setFlag(true);
    // Both styles hold a system type rule, so 5 against 6 now refuses the pair that passed above
    // while neither value had been set.
    EXPECT_FALSE(mayConnect(mine, theirs, kStandard)); // stops at the system type
    EXPECT_EQ(TevbLastError::getCode(), -5);

    // A rule only the other side holds is never evaluated; a style that does not open lets
    // everything through.
    ZkDbObjectId domainOnly = addStyle("DomainOnly", {{kStandard, new TevbRlDomain}});
    // Braces, because with parentheses this line would declare a function instead of a Side.
    Side lone{ZkDbObjectId()};
    lone.c->setDomain(9);
    Side onlyDomain(domainOnly);
    // mine's standard set has no domain rule, so the one in the other style has no counterpart and
    // is skipped.
    EXPECT_TRUE(mayConnect(mine, onlyDomain, kStandard));
    // The other side has no style at all. Its domain 9 would fail a domain test, so the pass shows
    // that none was made.
    EXPECT_TRUE(mayConnect(onlyDomain, lone, kStandard));
    // An object that opens but is no connector style counts as a style that could not be opened.
    theirs.c->setStyleId(db.namedObjectsDictionaryId());
    EXPECT_TRUE(mayConnect(onlyDomain, theirs, kStandard));

    // The same style on both sides opens once, even while it is open for write.
    Side a(domainOnly), b(domainOnly);
    b.c->setDomain(3);
    ZkDbObjectPointer<TevbDbConnectorStyle> writing(domainOnly, ZkDb::kForWrite);
    // The refusal is the proof: had the style been opened a second time and failed, the other side
    // would have counted as without a style and the pair would have passed.
    EXPECT_FALSE(writing->getImpForRead()->mayConnect(kStandard, a.c, b.c));
    // A rule refers to a connector only while it is being evaluated; afterwards it must not keep a
    // pointer to one that may be deleted.
    EXPECT_EQ(writing->getImpForRead()->getRule(kStandard, 0)->getComponent(), nullptr);
}

// Reaches the same rules from the connector's side, through the installed connectivity calls.
// Domains 1 and 2 fail the Duct set while flow directions 1 and 2 pass the Pipe set, so each
// answer shows which set was used.
TEST_F(TevbConnectorStyleTest, TheMembersReachTheStylesThroughTheConnectivityCalls) {
    ZkDbObjectId style = addStyle("S", {{"Duct", new TevbRlDomain}, {"Pipe", new TevbRlFlow}});
    Side a(style), b(style);
    a.c->setDomain(1);
    b.c->setDomain(2);
    a.c->setFlowDirection(1);
    b.c->setFlowDirection(2);
    // Other tests install calls of their own: make sure the styles answer here.
    TevbMemberConnectivity* previous = &tevbMemberConnectivity();
    tevbSetMemberConnectivity(tevbConnectorStyleCalls());
    TevbMemberConnectivity& calls = tevbMemberConnectivity();
    EXPECT_FALSE(calls.styleMayConnect(style, "duct", *a.c, *b.c));
    EXPECT_TRUE(calls.styleMayConnect(style, "pipe", *a.c, *b.c));
    // A null style of the connector's own refuses, whereas an unopenable style on the other side
    // lets everything through.
    EXPECT_FALSE(calls.styleMayConnect(ZkDbObjectId(), "pipe", *a.c, *b.c));
    EXPECT_FALSE(a.c->mayConnect("Duct", b.c));
    EXPECT_TRUE(a.c->mayConnect("Pipe", b.c));
    EXPECT_TRUE(calls.rulesAgree(TevbRlFlow::desc(), "Pipe", *a.c, *b.c));
    EXPECT_FALSE(calls.rulesAgree(TevbRlDomain::desc(), "Duct", *a.c, *b.c));
    // A class the set doesn't hold counts as no agreement, although the same absence never refuses
    // a connection.
    EXPECT_FALSE(calls.rulesAgree(TevbRlGauge::desc(), "Pipe", *a.c, *b.c));
    // The entry already there shows that names are appended and the list is not cleared.
    std::vector<std::string> names{"first"};
    EXPECT_EQ(calls.getRuleSetNames(style, names), Zkad::eOk);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "Duct", "Pipe"}));
    EXPECT_EQ(calls.getRuleSetNames(db.namedObjectsDictionaryId(), names), Zkad::eWrongObjectType);
    tevbSetMemberConnectivity(previous);
}

// The connectors go on naming a style that is erased (an undo brings it back): it answers for
// them as before, its rule sets and its rules, also as the other connector's style.
TEST_F(TevbConnectorStyleTest, AnErasedStyleAnswersForTheConnectorsThatNameIt) {
    // Two styles instead of one, so that the other connector's style also has to be opened after
    // its erase.
    const ZkDbObjectId style = addStyle("S", {{"Pipe", new TevbRlFlow}});
    const ZkDbObjectId other = addStyle("T", {{"Pipe", new TevbRlFlow}});
    Side a(style), b(other);
    a.c->setFlowDirection(1);
    b.c->setFlowDirection(1);
    TevbMemberConnectivity* previous = &tevbMemberConnectivity();
    tevbSetMemberConnectivity(tevbConnectorStyleCalls());
    TevbMemberConnectivity& calls = tevbMemberConnectivity();
    // Each style is closed again at the end of its turn, so the queries below open erased styles
    // that nobody holds.
    for (const ZkDbObjectId& id : {style, other}) {
        ZkDbObjectPointer<TevbDbConnectorStyle> erasing(id, ZkDb::kForWrite);
        ASSERT_EQ(erasing->erase(), Zkad::eOk);
    }
    std::vector<std::string> names;
    EXPECT_EQ(calls.getRuleSetNames(style, names), Zkad::eOk);
    EXPECT_EQ(names, std::vector<std::string>{"Pipe"});
    // Two connectors of one flow direction do not meet under the flow rule, erased or not.
    EXPECT_FALSE(calls.styleMayConnect(style, "Pipe", *a.c, *b.c));
    // Refusing needs both styles: if the other one failed to open, its rules would not count and
    // the pair would pass.
    EXPECT_FALSE(a.c->mayConnect("Pipe", b.c));
    EXPECT_FALSE(calls.rulesAgree(TevbRlFlow::desc(), "Pipe", *a.c, *b.c));
    // Opposite directions satisfy the flow rule. The change from refused to allowed shows that the
    // rule is really evaluated, since a style that failed to open would give one fixed answer.
    b.c->setFlowDirection(2);
    EXPECT_TRUE(calls.styleMayConnect(style, "Pipe", *a.c, *b.c));
    EXPECT_TRUE(a.c->mayConnect("Pipe", b.c));
    EXPECT_TRUE(calls.rulesAgree(TevbRlFlow::desc(), "Pipe", *a.c, *b.c));
    tevbSetMemberConnectivity(previous);
}

// Takes one style through DWG, DXF and copyFrom and holds each result to the same check. One rule
// has mode 1, so a reader that fell back to the starting mode 2 would be caught.
TEST_F(TevbConnectorStyleTest, DwgAndDxfFilingKeepSetsRulesAndModes) {
    auto* never = new TevbRlGauge;
    never->setMode(1);
    ZkDbObjectId id = addStyle(
        "S",
        {{kStandard, new TevbRlDomain}, {kStandard, never}, {"Wire", new TevbRlIntersectGeometry}});
    auto check = [](const TevbImpConnectorStyle& s) {
        std::vector<std::string> names;
        s.getRuleSetNames(names);
        EXPECT_EQ(names, (std::vector<std::string>{kStandard, "Wire"}));
        EXPECT_EQ(ruleClassNames(s, kStandard),
                  (std::vector<std::string>{"TevbRlDomain", "TevbRlGauge"}));
        EXPECT_EQ(ruleClassNames(s, "Wire"), std::vector<std::string>{"TevbRlIntersectGeometry"});
        // Stops the check before the next line follows a null pointer. Inside a lambda ASSERT
        // leaves only the lambda, so the test itself goes on.
        ASSERT_NE(s.getRule(kStandard, 1), nullptr);
        EXPECT_EQ(s.getRule(kStandard, 1)->getMode(), 1);
    };
    ZkDbObjectPointer<TevbDbConnectorStyle> style(id, ZkDb::kForRead);
    const TevbImpConnectorStyle& source = *style->getImpForRead();

    ZkDbDwgFiler dwg(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(style->dwgOutFields(&dwg), Zkad::eOk);
    dwg.rewind();
    TevbDbConnectorStyle shell(0);
    ASSERT_EQ(shell.dwgInFields(&dwg), Zkad::eOk);
    ASSERT_NE(TevbImpConnectorStyle::cast(shell.imp()), nullptr);
    check(*TevbImpConnectorStyle::cast(shell.imp()));

    ZkDbDxfFiler dxf;
    ASSERT_EQ(source.dxfOutFields(&dxf), Zkad::eOk);
    // Placed behind the style's data to see where its reader stops: it must end at its own last
    // item and leave this one to be read next.
    dxf.writeInt16(70, 1); // the next reader's group
    TevbImpConnectorStyle fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    check(fromDxf);
    ZkDbDxfItem next;
    ASSERT_EQ(dxf.readItem(&next), Zkad::eOk);
    EXPECT_EQ(next.groupCode, 70);

    TevbImpConnectorStyle copy;
    ASSERT_EQ(copy.copyFrom(&source), Zkad::eOk);
    check(copy);
    // The copy has rules of its own, so changing or deleting one style leaves the other's rules
    // alone.
    EXPECT_NE(copy.getRule(kStandard, 0), source.getRule(kStandard, 0));
    TevbImpDictRecord other;
    // A plain dictionary record has no rule sets to copy, so the class is checked and refused.
    EXPECT_EQ(copy.copyFrom(&other), Zkad::eInvalidInput);
}

// Feeds the readers streams that the writer would not produce, by writing the dictionary record's
// part normally and the style's part by hand.
TEST_F(TevbConnectorStyleTest, ReadingRefusesNewerDataAndDropsDuplicateNamesWithTheirSets) {
    TevbImpConnectorStyle source;
    source.addRule("A", new TevbRlDomain);
    source.addRule("B", new TevbRlFlow);

    // The style's version word follows the dictionary record's data.
    TevImpDictRecord base;
    ZkDbDwgFiler dwg;
    base.dwgOutFields(&dwg);
    // One above the current version 45, so the reader gives up and asks for a proxy. The two zeros
    // are the counts of sets and of names, which an empty style would have.
    dwg.writeInt16(46);
    dwg.writeInt32(0);
    dwg.writeInt32(0);
    dwg.rewind();
    TevbImpConnectorStyle newer;
    EXPECT_EQ(newer.dwgInFields(&dwg), Zkad::eMakeMeProxy);
    // A name count that differs from the set count is a filer error.
    {
        ZkDbDwgFiler twoNames;
        base.dwgOutFields(&twoNames);
        twoNames.writeInt16(45);
        // No sets but one name: the two lists are matched by position, so unequal counts leave a
        // name without its set.
        twoNames.writeInt32(0);
        twoNames.writeInt32(1);
        twoNames.writeString("A");
        twoNames.rewind();
        TevbImpConnectorStyle read;
        EXPECT_EQ(read.dwgInFields(&twoNames), Zkad::eFilerError);
    }

    // The source always has two sets, A with a domain rule and B with a flow rule; only the names
    // that follow them vary. With "A" and "a" the second name repeats the first ignoring case, so
    // it goes together with the flow rule's set.
    struct Case {
        const char* name;
        std::vector<std::string> names;
        Zkad::ErrorStatus want;
        std::vector<std::string> kept;
        std::vector<std::string> firstRules;
    } cases[] = {
        {"as written", {"A", "B"}, Zkad::eOk, {"A", "B"}, {"TevbRlDomain"}},
        {"a duplicate", {"A", "a"}, Zkad::eOk, {"A"}, {"TevbRlDomain"}},
        {"one name short", {"A"}, Zkad::eBadDxfSequence, {}, {}},
    };
    for (const Case& c : cases) {
        ZkDbDxfFiler out;
        source.dxfOutFields(&out);
        // Everything up to the end of the rule sets, then the names of the case.
        ZkDbDxfFiler crafted;
        // Rule arrays and the sets as a whole close with the same 102 "}" item, so the last one is
        // the end of the sets. The count and the names come after it.
        size_t end = 0;
        for (size_t i = 0; i < out.items().size(); ++i)
            if (out.items()[i].groupCode == 102 && out.items()[i].text == "}") end = i;
        for (size_t i = 0; i <= end; ++i)
            crafted.writeItem(out.items()[i]);
        crafted.writeInt32(90, static_cast<int32_t>(c.names.size()));
        for (const std::string& n : c.names)
            crafted.writeString(9, n);
        TevbImpConnectorStyle read;
        EXPECT_EQ(read.dxfInFields(&crafted), c.want) << c.name;
        std::vector<std::string> names;
        read.getRuleSetNames(names);
        // After the failed read no names are expected, so the sets read before the error do not
        // stay behind half named.
        EXPECT_EQ(names, c.kept) << c.name;
        if (!c.kept.empty()) {
            EXPECT_EQ(ruleClassNames(read, c.kept[0]), c.firstRules) << c.name;
        }
        // Only the undisturbed case keeps two names, so only there does B still lead to its one
        // rule.
        EXPECT_EQ(read.getRuleCount("B"), c.kept.size() == 2 ? 1 : 0) << c.name;
    }
    ZkDbDxfFiler newerDxf;
    base.dxfOutFields(&newerDxf);
    // The subclass marker and version word are all the reader needs to refuse; no sets follow.
    newerDxf.writeString(100, "TevbImpConnectorStyle");
    newerDxf.writeInt16(170, 46);
    TevbImpConnectorStyle r;
    EXPECT_EQ(r.dxfInFields(&newerDxf), Zkad::eMakeMeProxy);
}

// Uses one rule of each mode, 2 for the domain rule, 1 for flow and 0 for gauge, so the listing
// has to tell all three apart.
TEST_F(TevbConnectorStyleTest, ListingNamesTheStandardSetsRulesAndModes) {
    TevbImpConnectorStyle style;
    auto* never = new TevbRlFlow;
    never->setMode(1);
    auto* ignore = new TevbRlGauge;
    ignore->setMode(0);
    style.addRule(kStandard, new TevbRlDomain);
    style.addRule(kStandard, never);
    style.addRule(kStandard, ignore);
    style.addRule("Wire", new TevbRlSystem);
    TevListWriter out;
    style.list(out);
    auto text = [](int id) { return tevLoadString(tevbResourceModule(), id); };
    // Two lines a rule, first the rule and then its mode, in set order. The mode texts are 521 for
    // mode 2, 520 for mode 1 and 517 for mode 0. The Wire set adds no lines.
    const std::vector<std::string> want = {
        text(518) + ": " + text(426), text(519) + ": " + text(521), text(518) + ": " + text(435),
        text(519) + ": " + text(520), text(518) + ": " + text(424), text(519) + ": " + text(517),
    };
    EXPECT_EQ(out.lines(), want);
}

// Changes a default style, saves and reopens the drawing, and expects the changed style back, not
// a fresh default.
TEST_F(TevbConnectorStyleTest, ADrawingKeepsItsConnectorStyles) {
    ZkDbObjectId pipe;
    TevbDictConnectorStyle::getDefaultPipeStyle(pipe, &db);
    {
        // In a scope of its own, so the style is closed before the drawing is saved.
        ZkDbObjectPointer<TevbDbConnectorStyle> style(pipe, ZkDb::kForWrite);
        style->setRuleMode(kStandard, TevbRlGauge::desc(), 0);
        style->addRule("Extra", new TevbRlMaterial);
    }
    ReopenedDrawing read = saveAndReopen(db);
    ASSERT_EQ(read.status, Zkad::eOk);
    ZkDbObjectId again;
    // Looked up in lower case on purpose: dictionary names also ignore case.
    ASSERT_EQ(TevbDictConnectorStyle(read.db.get()).getAt("pipe connector style", again),
              Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbConnectorStyle> style(again, ZkDb::kForRead);
        ASSERT_TRUE(style) << style.openStatus();
        const TevbImpConnectorStyle& imp = *style->getImpForRead();
        EXPECT_EQ(imp.getRuleCount(kStandard), 7);
        // The gauge rule is the last of the pipe style's seven, hence index 6; mode 0 is the
        // change made before saving.
        EXPECT_EQ(imp.getRule(kStandard, 6)->getMode(), 0);
        EXPECT_EQ(ruleClassNames(imp, "extra"), std::vector<std::string>{"TevbRlMaterial"});
    }
    ZkDbObjectId fetched;
    // The default is found by name in the reopened drawing, so no second style is made and the
    // user's changes remain in force.
    EXPECT_EQ(TevbDictConnectorStyle::getDefaultPipeStyle(fetched, read.db.get()), again);
}

// The stored form of a style, pinned: a style in a drawing with a display name, a description
// and two rule sets (one rule of mode 1) writes exactly these DWG bytes and DXF items at the
// database level, and a style read from those bytes writes them again unchanged.
TEST_F(TevbConnectorStyleTest, TheStoredFormIsPinnedByteForByte) {
    auto* never = new TevbRlGauge;
    never->setMode(1);
    ZkDbObjectId id = addStyle(
        "Pinned", {{kStandard, new TevbRlDomain}, {kStandard, never}, {"Wire", new TevbRlSystem}});
    {
        ZkDbObjectPointer<TevbDbConnectorStyle> style(id, ZkDb::kForWrite);
        ASSERT_EQ(style->setDisplayName("Shown"), Zkad::eOk);
        ASSERT_EQ(style->setDescription("Told"), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbConnectorStyle> style(id, ZkDb::kForRead);
    ASSERT_TRUE(style) << style.openStatus();

    // The bytes as hexOf prints them, without separators.
    const std::string wantDwg =
        "031e270000022d00090500000053686f776e0904000000546f6c64022d0003020000000302000000"
        "090c00000054657662526c446f6d61696e022d000302000000022d00090b00000054657662526c47"
        "61756765022d000301000000022d000301000000090c00000054657662526c53797374656d022d00"
        "0302000000022d00030200000009080000005374616e64617264090400000057697265022d00";
    // The order matters to readers: the dictionary record's items, the rule sets with each rule's
    // version and mode, the count and names of the sets, and last the database class's own marker
    // and version.
    const std::string wantDxf =
        "100=TevImpDictRecord\n170=45\n3=Shown\n4=Told\n100=TevbImpConnectorStyle\n"
        "170=45\n102={TEVB_CONNECTOR_RULE_SET\n102={TEVB_CONNECTOR_RULE_ARRAY\n"
        "102=TevbRlDomain\n100=TevbRlRule\n170=45\n90=2\n100=TevbRlDomain\n170=45\n"
        "102=TevbRlGauge\n100=TevbRlRule\n170=45\n90=1\n100=TevbRlGauge\n170=45\n102=}\n"
        "102={TEVB_CONNECTOR_RULE_ARRAY\n102=TevbRlSystem\n100=TevbRlRule\n170=45\n90=2\n"
        "100=TevbRlSystem\n170=45\n102=}\n102=}\n90=2\n9=Standard\n9=Wire\n"
        "100=TevbDbConnectorStyle\n170=45\n";
    ZkDbDwgFiler dwg(ZkDb::kFileFiler, &db);
    ASSERT_EQ(style->dwgOutFields(&dwg), Zkad::eOk);
    EXPECT_EQ(hexOf(dwg.bytes()), wantDwg);
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    ASSERT_EQ(style->dxfOutFields(&dxf), Zkad::eOk);
    EXPECT_EQ(dxfText(dxf), wantDxf);

    ZkDbDwgFiler in(ZkDb::kFileFiler, &db);
    ASSERT_EQ(in.setBytes(dwg.bytes()), Zkad::eOk);
    TevbDbConnectorStyle read;
    ASSERT_EQ(read.dwgInFields(&in), Zkad::eOk);
    ZkDbDwgFiler again(ZkDb::kFileFiler, &db);
    ASSERT_EQ(read.dwgOutFields(&again), Zkad::eOk);
    // Compared with the fixed text again, so the style that was read must carry everything the
    // first one wrote.
    EXPECT_EQ(hexOf(again.bytes()), wantDwg);
}

// Every operation of the database class reaches the implementation in its own form: a style open
// for read answers every query as its implementation does, and refuses every change (eWasNotOpen,
// or null for the writer's rule access) without touching the rules.
TEST_F(TevbConnectorStyleTest, TheDatabaseClassForwardsQueriesForReadAndChangesForWrite) {
    ZkDbObjectId id = addStyle("Forwarded", {{"Wire", new TevbRlDomain}, {"Wire", new TevbRlFlow}});
    ZkDbObjectPointer<TevbDbConnectorStyle> style(id, ZkDb::kForRead);
    ASSERT_TRUE(style) << style.openStatus();
    const TevbImpConnectorStyle& imp = *style->getImpForRead();
    TevbConnectionComponentMember mine, other;

    // Two functions because the database and implementation classes are separate types; the
    // generic lambdas let the same body serve for either.
    struct Query {
        const char* name;
        std::function<std::string(const TevbDbConnectorStyle&)> viaDb;
        std::function<std::string(const TevbImpConnectorStyle&)> viaImp;
    };
    const Query queries[] = {
        {"getRuleCount", [](auto& s) { return std::to_string(s.getRuleCount("wire")); },
         [](auto& s) { return std::to_string(s.getRuleCount("wire")); }},
        {"hasRule",
         [](auto& s) {
             int32_t index = -1;
             const bool found = s.hasRule("Wire", TevbRlFlow::desc(), index);
             return std::to_string(found) + "@" + std::to_string(index);
         },
         [](auto& s) {
             int32_t index = -1;
             const bool found = s.hasRule("Wire", TevbRlFlow::desc(), index);
             return std::to_string(found) + "@" + std::to_string(index);
         }},
        {"getRuleSetNames",
         [](auto& s) {
             // The entry put in beforehand makes a difference in appending or clearing visible
             // too.
             std::vector<std::string> names{"kept"};
             s.getRuleSetNames(names);
             return ::testing::PrintToString(names);
         },
         [](auto& s) {
             std::vector<std::string> names{"kept"};
             s.getRuleSetNames(names);
             return ::testing::PrintToString(names);
         }},
        {"mayConnect", [&](auto& s) { return std::to_string(s.mayConnect("Wire", &mine, &other)); },
         [&](auto& s) { return std::to_string(s.mayConnect("Wire", &mine, &other)); }},
    };
    for (const Query& q : queries)
        EXPECT_EQ(q.viaDb(*style.object()), q.viaImp(imp)) << q.name;
    // Fixed answers as well, since two wrong results could agree. "1@1" reads as found, at index
    // 1, the flow rule's place behind the domain rule.
    EXPECT_EQ(queries[0].viaDb(*style.object()), "2");
    EXPECT_EQ(queries[1].viaDb(*style.object()), "1@1");

    auto* rule = new TevbRlGauge;
    // Each entry would succeed on a style open for write, so eWasNotOpen can only come from the
    // open mode.
    struct Change {
        const char* name;
        std::function<Zkad::ErrorStatus(TevbDbConnectorStyle&)> call;
    } changes[] = {
        {"addRule", [&](auto& s) { return s.addRule("Wire", rule); }},
        {"removeRule(rule)", [&](auto& s) { return s.removeRule("Wire", imp.getRule("Wire", 0)); }},
        {"removeAllRules", [](auto& s) { return s.removeAllRules("Wire"); }},
        {"removeRule(class)", [](auto& s) { return s.removeRule("Wire", TevbRlFlow::desc()); }},
        {"setRuleMode", [](auto& s) { return s.setRuleMode("Wire", TevbRlFlow::desc(), 1); }},
    };
    for (const Change& c : changes)
        EXPECT_EQ(c.call(*style.object()), Zkad::eWasNotOpen) << c.name;
    EXPECT_EQ(style->getRule("Wire", 0), nullptr);
    delete rule; // refused, so still the caller's
    EXPECT_EQ(imp.getRuleCount("Wire"), 2);
    // The refused setRuleMode asked for 1; the mode is still the 2 a rule starts with.
    EXPECT_EQ(imp.getRule("Wire", 1)->getMode(), 2);
}

// Covers both ends of a two-entry list: 0 and 1 are inside, 2 is just past it, and negative values
// down to the smallest integer count as outside.
TEST(TevbStringArrayAt, AnIndexOutsideTheListGivesTheSharedEmptyString) {
    const std::vector<std::string> list{"a", "b"};
    struct Case {
        int32_t index;
        const char* want;
    } cases[] = {{0, "a"}, {1, "b"}, {2, ""}, {-1, ""}, {INT32_MIN, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(tevbStringArrayAt(list, c.index), c.want) << c.index;
    // The addresses are compared, not the texts: one string serves all lists. It does not belong
    // to the list passed in, so the reference outlives the temporary list on the right.
    EXPECT_EQ(&tevbStringArrayAt(list, 5), &tevbStringArrayAt({}, 0));
}

} // namespace graph_connectorstyle_test
