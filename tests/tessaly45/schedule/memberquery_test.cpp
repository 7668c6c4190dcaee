/*
 * Builds styles, systems and members in a temporary drawing, asks schedule queries for properties
 * by numeric id, and compares both the status and the value that come back. The fixture carries
 * the shared state: a test first adds a style, fills its catalog fields or profile, then adds
 * members that refer to it, and ask() runs a fresh query on the stored object. Helpers close what
 * they open for writing before returning, so the query can open the same objects afterwards. Some
 * tests skip ask() and call the static getters, the registries or the connection width function
 * directly.
 */
#include "tessaly45/schedule/familyqueries.h"
#include "tessaly45/schedule/memberquery.h"

#include "support/drawing.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/frame/registration.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "tevbase/collection.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace schedule_memberquery_test {

namespace {

using Field = TevbPartCatalogDataField;

// A style that holds part-catalog data and a profile, as the families' styles do.
class TestImpScheduledStyle : public TevbImpDictRecord {
    ZK_RX_DECLARE_MEMBERS(TestImpScheduledStyle);

public:
    static ZkRxObject* create() { return new TestImpScheduledStyle; }
    // data_ is a plain member of the style, so the returned pointer stays owned by the style:
    // callers must neither delete it nor keep it after the style is gone. The adoption is repeated
    // on every call, before the address is handed out.
    TevbPartCatalogData* getPartCatalogData() override {
        tevAdoptEmbedded(this, &data_);
        return &data_;
    }
    // Succeeds even when no profile was set, so a caller learns of a missing profile from the null
    // id and not from the status.
    Zkad::ErrorStatus getProfileId(ZkDbObjectId& out) const override {
        out = profile;
        return Zkad::eOk;
    }
    // The end profile when one is given, else the record's own answer.
    Zkad::ErrorStatus getEndProfileId(ZkDbObjectId& out) const override {
        if (endProfile.isNull()) return TevbImpDictRecord::getEndProfileId(out);
        out = endProfile;
        return Zkad::eOk;
    }
    using TevbImpDictRecord::getEndProfileId;
    // Public so that the fixture and the connection width test can set both ids straight on the
    // implementation object. Both start null, which means no profile here and, for the end
    // profile, the inherited answer.
    ZkDbObjectId profile;
    ZkDbObjectId endProfile;

private:
    TevbPartCatalogData data_;
};
ZK_RX_DEFINE_MEMBERS(TestImpScheduledStyle, TevbImpDictRecord, &TestImpScheduledStyle::create)

Field* field(int32_t id, int32_t instance) {
    auto* f = new Field;
    // The property id may repeat within one style; the instance number tells the repeats apart, as
    // with field 600 stored under instances 1, 2 and 3.
    f->setPropertyId(id);
    f->setInstance(instance);
    return f;
}
Field* realField(int32_t id, double v, int32_t instance = 0) {
    Field* f = field(id, instance);
    f->setDoubleValue(v);
    return f;
}
Field* textField(int32_t id, const std::string& v, int32_t instance = 0) {
    Field* f = field(id, instance);
    f->setStringValue(v);
    return f;
}

// GoogleTest makes a new fixture for each test, so every test starts with its own drawing and a
// zero counter. Objects are passed between the helpers as ids, not open pointers, because each
// helper opens and closes what it needs.
class MemberQueryTest : public ::testing::Test {
protected:
    // A style named key in the named-object dictionary.
    ZkDbObjectId addStyle(const std::string& key) {
        auto* style = new TevbDbDictRecord;
        // The record gets the test implementation before it enters the dictionary. setProfile
        // relies on this: it casts the implementation back without checking.
        style->attachImp(new TestImpScheduledStyle);
        return d.addToNamedObjects(key, style);
    }
    void addFields(const ZkDbObjectId& styleId, std::initializer_list<Field*> fields) {
        // Held for writing only until the helper returns; a query that reads the style has to run
        // after that. The helper returns void because ASSERT_EQ needs it, and a failed assertion
        // leaves this helper but not the calling test.
        ZkDbObjectPointer<TevbDbDictRecord> style(styleId, ZkDb::kForWrite);
        for (Field* f : fields)
            ASSERT_EQ(style->getPartCatalogData()->addField(f), Zkad::eOk);
    }
    void setProfile(const ZkDbObjectId& styleId, const ZkDbObjectId& profile) {
        ZkDbObjectPointer<TevbDbDictRecord> style(styleId, ZkDb::kForWrite);
        // The unchecked cast holds only for styles made by addStyle; an id of any other record
        // would be read as the wrong type.
        static_cast<TestImpScheduledStyle*>(style->getImpForWrite())->profile = profile;
    }
    ZkDbObjectId addProfile(int32_t shape) {
        auto* profile = new TevbDbProfileDef;
        profile->setShapeType(shape);
        // The counter makes the keys differ, \"P1\" then \"P2\", so several profiles can live in
        // one dictionary. Tests that add styles in a loop draw on the same counter for their \"S\"
        // keys.
        return d.addToNamedObjects("P" + std::to_string(++count), profile);
    }
    ZkDbObjectId addSystem(const std::string& name) {
        auto* system = new TevbDbSystemDef;
        // The abbreviation is just the first letter, \"S\" for \"Supply\", so a query that
        // answered with it instead of the name would be noticed.
        system->setAbbreviation(name.substr(0, 1));
        return d.addToNamedObjects(name, system);
    }
    // A member of the given class in model space, at the location, of the style and system,
    // with one connection component per connector system.
    template <class M = TevbDbBuildingServiceMember>
    ZkDbObjectId addMember(const ZkDbObjectId& style, const ZkGePoint3d& at = ZkGePoint3d(),
                           const ZkDbObjectId& system = ZkDbObjectId(),
                           std::initializer_list<ZkDbObjectId> connectorSystems = {}) {
        auto* m = new M;
        m->setStyleId(style);
        m->setSystemId(system);
        m->getImpForWrite()->setLocation(at);
        // A quarter turn for every member, given in radians; the rotation test expects it back as
        // the text \"90.00\".
        m->getImpForWrite()->setRotation(M_PI / 2);
        int32_t index = 100; // past the components a run or fitting makes itself
        for (const ZkDbObjectId& s : connectorSystems) {
            auto* c = new TevbConnectionComponentMember;
            // The increment comes first, so the first connector gets key and index 101, the second
            // 102.
            c->setKey(++index);
            c->setConnectorIndex(index);
            c->setSystemId(s);
            Zkad::ErrorStatus es = m->addConnectionComponent(c);
            EXPECT_EQ(es, Zkad::eOk);
            // A refused component was not taken over by the member, so it is still this function's
            // to free.
            if (es != Zkad::eOk) delete c;
        }
        // Appending comes last: until then the member is reachable through the plain pointer and
        // can be changed without being opened. Afterwards only the returned id is used.
        return d.appendToModelSpace(m);
    }
    // The answer of a query for the object.
    template <class Q = TevbQueryTevbDbBldSrvMember>
    Zkad::ErrorStatus ask(const ZkDbObjectId& id, int32_t property, TevScheduleValue& v) {
        // A new query for each question, and no call to registerProperties, so answers cannot
        // depend on earlier questions or on the property list having been filled.
        Q q;
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        EXPECT_TRUE(obj);
        return q.getPropertyValue(obj.object(), property, v);
    }
    TestDrawing d;
    int count = 0;
};

} // namespace

// An id reaches the catalog through the first threshold it passes, counted from that class.
TEST_F(MemberQueryTest, CatalogIdsFollowEachClassThreshold) {
    ZkDbObjectId style = addStyle("Catalogued");
    // The member query subtracts 10000, the segment query 15000 and the duct query 20000. So 15015
    // means field 15 (1.5) to the segment query but field 5015 (2.5) to the member query. An id
    // below a class's own threshold falls to its parent: the duct query takes 20502 itself and
    // leaves 15502 to the segment threshold, and both end at field 502.
    addFields(style, {realField(15, 1.5), realField(5015, 2.5), realField(801 + 0, 0.0)});
    addFields(style, {textField(502, "Round")});
    ZkDbObjectId member = addMember(style);
    ZkDbObjectId duct = addMember<TevbDbDuct>(style);
    struct Case {
        int which; // 0 member query, 1 segment query, 2 duct query
        ZkDbObjectId object;
        int32_t id;
        TevScheduleValue want;
    } cases[] = {
        {0, member, 10015, {}}, {1, duct, 10015, {}}, {1, duct, 15015, {}},
        {0, member, 15015, {}}, {2, duct, 20502, {}}, {2, duct, 15502, {}},
    };
    cases[0].want.setReal(1.5), cases[1].want.setReal(1.5), cases[2].want.setReal(1.5);
    cases[3].want.setReal(2.5), cases[4].want.setText("Round"), cases[5].want.setText("Round");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TevScheduleValue v;
        // The query class is a template argument and must be known at compile time, so the case's
        // number is turned into one of three calls.
        Zkad::ErrorStatus es = c.which == 0   ? ask(c.object, c.id, v)
                               : c.which == 1 ? ask<TevbQueryTevbDbSegment>(c.object, c.id, v)
                                              : ask<TevbQueryTevbDbDuct>(c.object, c.id, v);
        EXPECT_EQ(es, Zkad::eOk);
        EXPECT_EQ(v, c.want);
    }
}

TEST_F(MemberQueryTest, SystemNamesAreListedOnceInOrderOfFirstAppearance) {
    ZkDbObjectId supply = addSystem("Supply"), ret = addSystem("Return");
    // Supply is both the member's own system and its first connector's, yet it is expected once,
    // ahead of Return.
    ZkDbObjectId member = addMember(addStyle("S"), ZkGePoint3d(), supply, {supply, ret});
    TevScheduleValue v;
    EXPECT_EQ(ask(member, 105, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "Supply;Return");
    // The system definition itself is passed in place of a member and answers with its own name.
    EXPECT_EQ(ask(supply, 105, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "Supply");
    // No system at all is still a success with an empty text. As v held \"Supply\" before, this
    // also shows that the old answer is replaced.
    EXPECT_EQ(ask(addMember(addStyle("T")), 105, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "");
}

TEST_F(MemberQueryTest, ElevationsMatchTheMemberZ) {
    // Entries are name, height and description split by bars. \"Short\" has no description part
    // and is expected in neither answer, although its height of 10.0 would match the first case.
    ASSERT_EQ(
        tevbSetElevations(d.get(), {"L1|10.0|D1", "M|10.0|D2", "L2|20.0|D3", "Short|10.0"}, false),
        Zkad::eOk);
    ZkDbObjectId style = addStyle("S");
    struct Case {
        double z;
        Zkad::ErrorStatus status;
        const char* names;
        const char* descriptions;
    } cases[] = {{10.0, Zkad::eOk, "L1;M", "D1;D2"},
                 {20.0, Zkad::eOk, "L2", "D3"},
                 {15.0, Zkad::eNotApplicable, "", ""}};
    // Both lists keep the order of the entries, so the first name belongs to the first
    // description: at 10.0, L1 goes with D1 and M with D2. No match at 15.0 gives empty texts and
    // a status other than success.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        ZkDbObjectId member = addMember(style, ZkGePoint3d(1, 2, c.z));
        TevScheduleValue names, descriptions;
        EXPECT_EQ(ask(member, 111, names), c.status);
        EXPECT_EQ(ask(member, 112, descriptions), c.status);
        EXPECT_EQ(names.text(), c.names);
        EXPECT_EQ(descriptions.text(), c.descriptions);
    }
}

// A new drawing names the elevation 0.0 "UCS"; a drawing without elevations answers 2.
TEST_F(MemberQueryTest, ElevationsOfTheDefaultListAndOfNoneAtAll) {
    ZkDbObjectId member = addMember(addStyle("S"), ZkGePoint3d(0, 0, 0));
    TevScheduleValue v;
    EXPECT_EQ(ask(member, 111, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "UCS");
    ASSERT_EQ(tevbSetElevations(d.get(), {}, false), Zkad::eOk);
    EXPECT_EQ(ask(member, 111, v), Zkad::eNotApplicable);
}

// The kind of the answer depends on the data: three equal values collapse into one real, while 12,
// 10, 12 becomes a text with the second 12 dropped and four decimals each. A reader must check the
// kind before taking the real.
TEST_F(MemberQueryTest, RepeatedCatalogFieldsGiveOneRealOrTheDistinctTexts) {
    struct Case {
        double values[3];
        TevScheduleValue::Kind kind;
        const char* text;
    } cases[] = {{{12, 12, 12}, TevScheduleValue::kReal, ""},
                 {{12, 10, 12}, TevScheduleValue::kText, "12.0000;10.0000"}};
    for (const Case& c : cases) {
        // Each case needs its own style, since fields added to a shared one would pile up and mix
        // the two sets of values.
        ZkDbObjectId style = addStyle("S" + std::to_string(++count));
        addFields(style, {realField(600, c.values[0], 1), realField(600, c.values[1], 2),
                          realField(600, c.values[2], 3)});
        TevScheduleValue v;
        EXPECT_EQ(ask(addMember(style), 10600, v), Zkad::eOk);
        EXPECT_EQ(v.kind(), c.kind);
        if (c.kind == TevScheduleValue::kReal) {
            EXPECT_DOUBLE_EQ(v.real(), 12.0);
        } else {
            EXPECT_EQ(v.text(), c.text);
        }
    }
}

// Stored keys are turned into words for display, \"CableTray\" into \"Cable Tray\". Repeated
// fields are translated one by one and then joined, so the two instances of 501 give \"Slip
// Joint;Welded\".
TEST_F(MemberQueryTest, EnumeratedKeysShowTheirDisplayTexts) {
    ZkDbObjectId style = addStyle("S");
    addFields(style, {textField(801, "CableTray"), textField(501, "SlipJoint", 1),
                      textField(501, "Welded", 2), textField(803, "Elbow")});
    struct Case {
        int32_t id;
        const char* text;
    } cases[] = {{10801, "Cable Tray"}, {10501, "Slip Joint;Welded"}, {10803, "Elbow"}};
    ZkDbObjectId member = addMember(style);
    for (const Case& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(ask(member, c.id, v), Zkad::eOk);
        EXPECT_EQ(v.text(), c.text);
    }
    TevScheduleValue v;
    // 10999 passes the threshold and becomes field 999, which this style does not hold: a missing
    // field is reported by the status, with an empty text.
    EXPECT_EQ(ask(member, 10999, v), Zkad::eNotApplicable);
    EXPECT_EQ(v.text(), "");
}

// A style passed instead of a member answers from itself; other objects answer 46.
TEST_F(MemberQueryTest, AStyleAnswersItsNameFlagAndCatalogItself) {
    ZkDbObjectId style = addStyle("Low Pressure");
    addFields(style, {realField(15, 4.0)});
    {
        // The inner block closes the style before the loop below opens the same object for
        // reading.
        ZkDbObjectPointer<TevbDbDictRecord> s(style, ZkDb::kForWrite);
        s->setFlag(true);
    }
    ZkDbObjectId member = addMember(style);
    for (const ZkDbObjectId& id : {style, member}) {
        TevScheduleValue name, flag, catalog;
        EXPECT_EQ(ask(id, 100, name), Zkad::eOk);
        EXPECT_EQ(name.text(), "Low Pressure");
        EXPECT_EQ(ask(id, 104, flag), Zkad::eOk);
        EXPECT_TRUE(flag.boolean());
        EXPECT_EQ(ask(id, 10015, catalog), Zkad::eOk);
        EXPECT_DOUBLE_EQ(catalog.real(), 4.0);
    }
    TevScheduleValue v;
    // The dictionary is neither a member nor a style, so it stands for any object these getters
    // cannot serve.
    ZkDbObjectId other = d.db().namedObjectsDictionaryId();
    for (int32_t id : {100, 101, 104, 105, 106, 107, 110, 111, 10015})
        EXPECT_EQ(ask(other, id, v), Zkad::eWrongObjectType) << id;
    // A member whose style does not open: an empty catalog text, status 0; 46 for the flag.
    ZkDbObjectId orphan = addMember(ZkDbObjectId());
    EXPECT_EQ(ask(orphan, 10015, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "");
    EXPECT_EQ(ask(orphan, 104, v), Zkad::eWrongObjectType);
}

TEST_F(MemberQueryTest, LocationAndRotationAreFormatted) {
    ZkDbObjectId member = addMember(addStyle("S"), ZkGePoint3d(1, 2.5, -3));
    struct Case {
        int32_t id;
        TevScheduleValue want;
    } cases[5];
    // The point as a whole and the rotation are texts with fixed decimals, four and two; the
    // single coordinates stay reals, so they can still be calculated with.
    cases[0].id = 106, cases[0].want.setText("1.0000, 2.5000, -3.0000");
    cases[1].id = 107, cases[1].want.setReal(1.0);
    cases[2].id = 108, cases[2].want.setReal(2.5);
    cases[3].id = 109, cases[3].want.setReal(-3.0);
    cases[4].id = 110, cases[4].want.setText("90.00");
    for (const Case& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(ask(member, c.id, v), Zkad::eOk);
        EXPECT_EQ(v, c.want) << c.id;
    }
}

TEST_F(MemberQueryTest, SectionSizesFollowTheProfileShape) {
    struct Case {
        int32_t shape; // -1: no profile
        Zkad::ErrorStatus status = Zkad::eOk;
        TevScheduleValue size, a, b;
    } cases[4];
    // Shape 0 reads fields 603 and 604, shape 1 field 600 alone, shape 2 fields 605 and 606. The
    // size text puts B before A: with A = 6 and B = 8 it is \"8.0000 x 6.0000\". Shape 1 has one
    // measure, so size, A and B are the same real.
    cases[0].shape = 0, cases[0].size.setText("8.0000 x 6.0000");
    cases[0].a.setReal(6.0), cases[0].b.setReal(8.0);
    cases[1].shape = 1, cases[1].size.setReal(10.0), cases[1].a.setReal(10.0);
    cases[1].b.setReal(10.0);
    cases[2].shape = 2, cases[2].size.setText("14.0000 x 12.0000");
    cases[2].a.setReal(12.0), cases[2].b.setReal(14.0);
    cases[3].shape = -1, cases[3].status = Zkad::eInvalidInput;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ZkDbObjectId style = addStyle("S" + std::to_string(++count));
        // Every style holds the fields of all three shapes, so only the profile can decide which
        // are used.
        addFields(style, {realField(600, 10), realField(603, 6), realField(604, 8),
                          realField(605, 12), realField(606, 14)});
        // For -1 the style's profile id stays null; the getters then refuse and leave the values
        // as newly made.
        if (c.shape >= 0) setProfile(style, addProfile(c.shape));
        ZkDbObjectPointer<TevbDbDictRecord> s(style, ZkDb::kForWrite);
        ZkDbObjectId profile;
        s->getProfileId(profile);
        TevScheduleValue size, a, b;
        EXPECT_EQ(TevbQueryTevbDbBldSrvMember::getSizeText(s->getPartCatalogData(), size, profile),
                  c.status);
        EXPECT_EQ(TevbQueryTevbDbBldSrvMember::getDimensionA(s->getPartCatalogData(), a, profile),
                  c.status);
        EXPECT_EQ(TevbQueryTevbDbBldSrvMember::getDimensionB(s->getPartCatalogData(), b, profile),
                  c.status);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST_F(MemberQueryTest, RegistrationListsParentIdsFirstThenOwn) {
    TevbQueryTevbDbDuct duct;
    // The list is filled by this call, parents first, so the order checked below is part of the
    // contract: inserting an id in a parent class shifts everything after it. 15801 and 20502 are
    // catalog fields 801 and 502 written with the segment and duct thresholds.
    duct.registerProperties();
    std::vector<int32_t> ids;
    for (const TevQueryProperty& p : duct.properties())
        ids.push_back(p.id);
    std::vector<int32_t> want = {1,    2,     100,  101,  102,  103,  104,  105,   106,
                                 107,  108,   109,  110,  111,  112,  1000, 1008,  1011,
                                 1012, 15801, 1006, 1007, 1001, 1500, 1010, 20502, 20501};
    EXPECT_EQ(ids, want);
    EXPECT_EQ(duct.properties()[2].name, "Style");
    EXPECT_EQ(duct.properties().back().name, "Connection Type");
}

TEST_F(MemberQueryTest, UnregisteredSegmentAndFittingIdsAreStillAnswered) {
    ZkDbObjectId supply = addSystem("Supply");
    ZkDbObjectId style = addStyle("S");
    // Fields 901 and 902 back two ids in each family: 1003 and 1005 for the duct, 4001 and 4002
    // for the fitting. 1002, 1003 and 1005 do not appear in the duct's registered list, so
    // answering an id does not require listing it.
    addFields(style, {textField(901, "G26"), textField(902, "Steel")});
    ZkDbObjectId duct = addMember<TevbDbDuct>(style, ZkGePoint3d(), supply, {supply});
    ZkDbObjectId fitting = addMember<TevbDbDuctFitting>(style, ZkGePoint3d(), supply, {supply});
    struct Case {
        bool fitting;
        int32_t id;
        const char* text;
    } cases[] = {{false, 1002, "Supply"}, {false, 1003, "G26"},   {false, 1005, "Steel"},
                 {false, 1008, "S"},      {true, 4000, "Supply"}, {true, 4001, "G26"},
                 {true, 4002, "Steel"},   {true, 4005, "S"}};
    for (const Case& c : cases) {
        TevScheduleValue v;
        Zkad::ErrorStatus es = c.fitting ? ask<TevbQueryTevbDbDuctFitting>(fitting, c.id, v)
                                         : ask<TevbQueryTevbDbDuct>(duct, c.id, v);
        EXPECT_EQ(es, Zkad::eOk) << c.id;
        EXPECT_EQ(v.text(), c.text) << c.id;
    }
    TevScheduleValue v;
    // Two different refusals: an id the query knows, asked of the wrong class, gives
    // eWrongObjectType, while 4003 is a fitting id that the duct query does not know at all and
    // gives eKeyNotFound.
    EXPECT_EQ(ask<TevbQueryTevbDbDuct>(fitting, 1000, v), Zkad::eWrongObjectType);
    EXPECT_EQ(ask<TevbQueryTevbDbDuctFitting>(duct, 4003, v), Zkad::eWrongObjectType);
    EXPECT_EQ(ask<TevbQueryTevbDbDuct>(duct, 4003, v), Zkad::eKeyNotFound);
}

// A duct description asked about a pipe collects the pipe alone; a duct whose style id is
// null passes the null id on.
TEST_F(MemberQueryTest, ComponentDescriptionsCollectTheStyleOfTheirOwnClass) {
    ZkDbObjectId style = addStyle("S");
    ZkDbObjectId pipe = addMember<TevbDbPipe>(style);
    ZkDbObjectId duct = addMember<TevbDbDuct>(style);
    ZkDbObjectId bare = addMember<TevbDbDuct>(ZkDbObjectId());
    TevbCompSpecDuct components;
    std::vector<ZkRxClass*> classes;
    components.appendStyleClass(classes);
    EXPECT_EQ(classes, std::vector<ZkRxClass*>{TevbDbDuctStyle::desc()});
    TevComponentIds ids;
    // The three calls add to the same lists. Each object is listed, but the pipe brings no style;
    // the duct brings the shared style and the bare duct a null id, so styles ends with two
    // entries.
    for (const ZkDbObjectId& id : {pipe, duct, bare}) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        components.collectComponentIds(obj.object(), ids, 0);
    }
    EXPECT_EQ(ids.objects, (std::vector<ZkDbObjectId>{pipe, duct, bare}));
    EXPECT_EQ(ids.styles, (std::vector<ZkDbObjectId>{style, ZkDbObjectId()}));
}

// The module registers the query classes that exist in the order of its list.
TEST(ScheduleRegistration, TheBuiltQueriesAreRegisteredInTheModuleOrder) {
    TevClassListRegistry* queries = tevScheduleQueryRegistry();
    ASSERT_NE(queries, nullptr);
    std::vector<std::string> names;
    for (ZkRxClass* cls : queries->classes())
        names.push_back(cls->name());
    // The expected list is the module's list reduced to the names that are registered. A wrong
    // order, a duplicate or an unlisted class breaks the comparison, but a class missing from the
    // registry does not, hence the explicit names checked next.
    std::vector<std::string> want;
    for (size_t i = 0; i < kTessalyQueryClassCount; ++i)
        if (std::find(names.begin(), names.end(), kTessalyQueryClasses[i]) != names.end())
            want.push_back(kTessalyQueryClasses[i]);
    EXPECT_EQ(names, want);
    for (const char* built :
         {"TevbQueryTevbDbDuct", "TevbQueryTevbDbPipe", "TevbQueryTevbDbDuctFitting",
          "TevbQueryTevbDbPipeFitting", "TevbQueryTevbDbConduit", "TevbQueryTevbDbConduitFitting",
          "TevbQueryTevbDbCableTray", "TevbQueryTevbDbCableTrayFitting"})
        EXPECT_NE(std::find(names.begin(), names.end(), built), names.end()) << built;
    // The bases are runtime classes only.
    for (const char* base :
         {"TevbQueryTevbDbBldSrvMember", "TevbQueryTevbDbSegment", "TevbQueryTevbDbFitting"})
        EXPECT_EQ(std::find(names.begin(), names.end(), base), names.end()) << base;
}

// The unit texts follow the unit system of the object's drawing; without a unit setup: 15.
TEST_F(MemberQueryTest, UnitTextsFollowTheDrawingsUnitSystem) {
    ZkDbObjectId member = addMember(addStyle("S"));
    ZkDbObjectPointer<ZkDbObject> obj(member, ZkDb::kForRead);
    TevScheduleValue v;
    // Asked before any unit setup exists in the drawing, so this has to stay ahead of the loop
    // that sets one.
    EXPECT_EQ(TevbQueryTevbDbBldSrvMember::getUnitText(obj.object(), 0, v),
              Zkad::eNullObjectPointer);
    EXPECT_EQ(v.text(), "");
    obj.close();
    struct Case {
        int unitCode;
        const char* texts[5];
    } cases[] = {{kTevUnitFeet, {"ft", "sq ft", "cfm", "ACH", "cfm/sf"}},
                 {kTevUnitMeters, {"m", "sq m", "L/s", "ACH", "L/s/m2"}},
                 // Areas are converted to the unit system's area unit, which the text names.
                 {kTevUnitInches, {"in", "sq ft", "cfm", "ACH", "cfm/sf"}},
                 {kTevUnitMillimeters, {"mm", "sq m", "L/s", "ACH", "L/s/m2"}}};
    for (const Case& c : cases) {
        {
            // The block ends the write access before the unit texts are read, so the getter can
            // open the setup with the new code.
            ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(d.get(), true),
                                                       ZkDb::kForWrite);
            ASSERT_TRUE(setup);
            setup->setUnitCode(c.unitCode);
        }
        ZkDbObjectPointer<ZkDbObject> m(member, ZkDb::kForRead);
        for (int32_t kind = 0; kind < 5; ++kind) {
            EXPECT_EQ(TevbQueryTevbDbBldSrvMember::getUnitText(m.object(), kind, v), Zkad::eOk);
            EXPECT_EQ(v.text(), c.texts[kind]) << c.unitCode << " " << kind;
        }
        // Kind 5 lies just past the five known kinds: it succeeds with an empty text, and the text
        // left in v by kind 4 is cleared.
        EXPECT_EQ(TevbQueryTevbDbBldSrvMember::getUnitText(m.object(), 5, v), Zkad::eOk);
        EXPECT_EQ(v.text(), "");
    }
}

// A custom fitting's connection widths leave out connections bound to the member's geometry
// and connections without a profile.
TEST_F(MemberQueryTest, ConnectionWidthsOfTheFreeConnections) {
    const ZkDbObjectId style = addStyle("S");
    const ZkDbObjectId narrow = addProfile(0), wide = addProfile(0);
    for (auto [id, width] : {std::pair{narrow, 2.0}, std::pair{wide, 3.0}}) {
        ZkDbObjectPointer<TevbDbProfileDef> p(id, ZkDb::kForWrite);
        ASSERT_EQ(p->setWidth(width), Zkad::eOk);
    }
    // The style gives the narrow profile as its ordinary one and the wide one as its end profile,
    // so the two connections can be told apart by width, 2.0 and 3.0.
    setProfile(style, narrow);
    {
        ZkDbObjectPointer<TevbDbDictRecord> s(style, ZkDb::kForWrite);
        static_cast<TestImpScheduledStyle*>(s->getImpForWrite())->endProfile = wide;
    }
    const ZkDbObjectId duct = addMember<TevbDbDuct>(style);
    {
        ZkDbObjectPointer<TevbDbDuct> m(duct, ZkDb::kForWrite);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->getImpForWrite()->setLineLength(10.0), Zkad::eOk);
        for (int32_t index : {1, 2}) {
            // Added by hand with keys 1 and 2, because addMember would number them from 101.
            auto* c = new TevbConnectionComponentMember;
            c->setKey(index);
            c->setConnectorIndex(index);
            ASSERT_EQ(m->addConnectionComponent(c), Zkad::eOk);
        }
    }
    auto widths = [](const ZkDbObjectId& id, TevScheduleValue& v) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForRead);
        // EXPECT and not ASSERT, since this lambda returns a status and ASSERT works only in
        // functions returning void; bindFirst returns nothing and can use it.
        EXPECT_TRUE(m);
        return tevbScheduleConnectionWidths(m.object(), v);
    };
    auto bindFirst = [](const ZkDbObjectId& id, bool bound) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite);
        ASSERT_TRUE(m);
        ASSERT_GT(m->getConnectionComponentCount(), 0);
        m->getConnectionComponent(0)->setBoundToGeometry(bound);
    };
    const struct {
        bool firstBound;
        const char* want;
    } cases[] = {{false, "2.0000;3.0000"}, {true, "3.0000"}};
    for (const auto& c : cases) {
        // The flag is set again in each case on the same duct. Binding the first component removes
        // its 2.0000 from the list and leaves 3.0000.
        bindFirst(duct, c.firstBound);
        TevScheduleValue v;
        EXPECT_EQ(widths(duct, v), Zkad::eOk);
        EXPECT_EQ(v.text(), c.want) << c.firstBound;
    }
    // Without components the value is left as it was.
    TevScheduleValue kept;
    // A value other than the default is put in first, so that an untouched value can be told from
    // one that was reset.
    kept.setReal(1.0);
    EXPECT_EQ(widths(addMember(style), kept), Zkad::eOk);
    EXPECT_EQ(kept.real(), 1.0);
    EXPECT_EQ(tevbScheduleConnectionWidths(nullptr, kept), Zkad::eWrongObjectType);
}

} // namespace schedule_memberquery_test
