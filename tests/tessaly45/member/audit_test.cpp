/*
 * Plants damage in definitions, catalog fields, curves and members, then checks what an audit
 * reports and what a fixing audit puts back. A table of cases drives the test of numbers that are
 * not finite: each case builds its own damaged object, so the reporting pass and the fixing pass
 * start from the same state. The id tests work in a live database, because whether an id is bad
 * depends on what opens there. The last test damages two connectors of one member and audits them
 * through the member. A TevAuditInfo made with true repairs, and one made with false or with no
 * argument only reports.
 */
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/tagsdef.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include "support/filing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace member_audit_test {

namespace {

// NaN compares unequal to everything, itself included, so a check such as getWidth() == 0.0 fails
// for as long as the NaN is still in the field.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One object holding numbers that are not finite: how it is made, how many of its numbers are
// bad, and whether a repaired object holds the defaults.
struct NonFiniteCase {
    const char* name;
    // Called twice per case, once for the reporting audit and once for the fixing one, so it must
    // build a new damaged object on each call.
    std::function<std::unique_ptr<TevImpObj>()> make;
    // Counts fields, not doubles: a point or vector with one bad coordinate is one error, and a
    // fixing audit must report the same number of fixes.
    int bad;
    // Must be false for the object as made and true after the repair; the test asserts both, so a
    // predicate that ignores the damaged fields fails.
    std::function<bool(const TevImpObj&)> repaired;
};

// The cast is unchecked, so the class named in a case's repaired function must be the one its make
// function builds.
template <class T> const T& as(const TevImpObj& obj) {
    return static_cast<const T&>(obj);
}

std::vector<NonFiniteCase> nonFiniteCases() {
    // Values such as 1357.5 or 1.125 are markers: readWithDoublesSwapped finds them in what source
    // files and puts the paired bad number in their place. They are exact in binary, so they can
    // be matched by equality, and each differs from the other numbers its case sets.
    return {
        {"voltage definition",
         [] {
             auto v = std::make_unique<TevbImpVoltageDefinition>();
             v->setVoltage(kNaN);
             // The finite middle value is the control: the repair must zero its two neighbours and
             // leave 230.0 alone.
             v->setSecondVoltage(230.0);
             v->setThirdVoltage(-kInf);
             return v;
         },
         2,
         [](const TevImpObj& o) {
             const auto& v = as<TevbImpVoltageDefinition>(o);
             return v.getVoltage() == 0.0 && v.getSecondVoltage() == 230.0 &&
                    v.getThirdVoltage() == 0.0;
         }},
        {"duct system definition",
         [] {
             auto d = std::make_unique<TevbImpDuctSystemDef>();
             d->setValueA(kInf);
             d->setValueC(kInf);
             return d;
         },
         2,
         [](const TevImpObj& o) {
             const auto& d = as<TevbImpDuctSystemDef>(o);
             // Both start at 0 so that the -1.0 expected below has to come from the getters. A
             // repaired value counts as unset, which the getter shows by a status other than eOk
             // together with -1.0.
             double a = 0, c = 0;
             return d.getValueA(a) != Zkad::eOk && a == -1.0 && d.getValueC(c) != Zkad::eOk &&
                    c == -1.0;
         }},
        {"pipe system definition",
         [] {
             auto p = std::make_unique<TevbImpPipeSystemDef>();
             p->setValueC(kInf);
             return p;
         },
         1,
         [](const TevImpObj& o) {
             double c = 0;
             return as<TevbImpPipeSystemDef>(o).getValueC(c) != Zkad::eOk && c == -1.0;
         }},
        {"tag reference",
         [] {
             TevbTagReference source;
             // Only the second factor is made bad, yet the repair resets the scale as a whole, so
             // the finite 2.0 is expected to go as well.
             source.setScale(ZkGeScale3d(2.0, 1357.5, 1.0));
             source.setVector(ZkGeVector2d(2468.5, 0.0));
             auto t = std::make_unique<TevbTagReference>();
             readWithDoublesSwapped(source, *t, {{1357.5, kNaN}, {2468.5, kInf}});
             return t;
         },
         2,
         [](const TevImpObj& o) {
             ZkGeScale3d s;
             // Starts away from the default, so a getVector that wrote nothing could not pass for
             // a repaired vector.
             ZkGeVector2d v(5.0, 5.0);
             as<TevbTagReference>(o).getScale(s);
             as<TevbTagReference>(o).getVector(v);
             return s == ZkGeScale3d() && v == ZkGeVector2d();
         }},
        {"part-catalog double field",
         [] {
             TevbPartCatalogDataField source;
             source.setPropertyId(101);
             source.setDoubleValue(7531.5);
             auto f = std::make_unique<TevbPartCatalogDataField>();
             readWithDoublesSwapped(source, *f, {{7531.5, kNaN}});
             return f;
         },
         1,
         [](const TevImpObj& o) {
             double d = 1.0;
             // The field still holds a double after the repair: the getter succeeds and gives 0.0,
             // where an emptied field would have lost its value.
             return as<TevbPartCatalogDataField>(o).getDoubleValue(d) == Zkad::eOk && d == 0.0;
         }},
        {"design variable",
         [] {
             TevbPdVariable source("Width", 8881.5, 2, 101);
             auto v = std::make_unique<TevbPdVariable>();
             readWithDoublesSwapped(source, *v, {{8881.5, -kInf}});
             return v;
         },
         1,
         [](const TevImpObj& o) {
             const auto& v = as<TevbPdVariable>(o);
             // Name, instance and property id went through the same read as the bad value and must
             // come out of the repair unchanged.
             return v.getValue() == 0.0 && v.getName() == "Width" && v.getInstance() == 2 &&
                    v.getPropertyId() == 101;
         }},
        {"part style data",
         [] {
             TevbPartStyleData source;
             source.setStartRotation(1.125);
             source.setEndRotation(1.375);
             source.setDimension(4441.5);
             source.setConnectorDimension(4442.5);
             auto p = std::make_unique<TevbPartStyleData>();
             readWithDoublesSwapped(
                 source, *p, {{1.125, kNaN}, {1.375, kInf}, {4441.5, -kInf}, {4442.5, kNaN}});
             return p;
         },
         4,
         [](const TevImpObj& o) {
             const auto& p = as<TevbPartStyleData>(o);
             // The end rotation has a default of its own, the unset marker, while the start
             // rotation and both dimensions fall back to 0.0.
             return p.getStartRotation() == 0.0 &&
                    p.storedEndRotation() == kTevbPartStyleUnsetRotation &&
                    p.getDimension() == 0.0 && p.getConnectorDimension() == 0.0;
         }},
        {"profile definition",
         [] {
             TevbImpProfileDef source;
             source.setWidth(7771.5);
             source.setHeight(2.0);
             auto d = std::make_unique<TevbImpProfileDef>();
             readWithDoublesSwapped(source, *d, {{7771.5, kInf}});
             return d;
         },
         1,
         [](const TevImpObj& o) {
             const auto& d = as<TevbImpProfileDef>(o);
             return d.getWidth() == 0.0 && d.getHeight() == 2.0;
         }},
        {"connection component",
         [] {
             auto c = std::make_unique<TevbConnectionComponentMember>();
             TevbConnectionComponentMember source;
             source.setDirection(ZkGeVector3d(0.6, 0.0, 0.8));
             // setDirection brings a vector to unit length, which may move the last digits of 0.6,
             // so the marker is read back from source instead of being written as a literal.
             readWithDoublesSwapped(source, *c, {{source.getDirection().x, kNaN}});
             return c;
         },
         1,
         [](const TevImpObj& o) {
             // The whole direction returns to the x axis. Clearing x alone would leave (0, 0,
             // 0.8), which is not of unit length.
             return as<TevbConnectionComponentMember>(o).getDirection() ==
                    ZkGeVector3d(1.0, 0.0, 0.0);
         }},
        {"maximum-size value",
         [] {
             auto m = std::make_unique<TevbImpBuildingServiceMember>();
             m->appendMaxSizeRecord(
                 std::make_unique<TevbImpBuildingServiceMember::MaxSizeInfo>(600, 1, kInf));
             m->appendMaxSizeRecord(
                 std::make_unique<TevbImpBuildingServiceMember::MaxSizeInfo>(601, 1, 4.0));
             return m;
         },
         1,
         [](const TevImpObj& o) {
             const auto& m = as<TevbImpBuildingServiceMember>(o);
             // The damaged record stays in the list with its value at 0.0, so the count is still 2
             // and the second record keeps its place.
             return m.maxSizeRecordCount() == 2 && m.maxSizeRecordAt(0)->value == 0.0 &&
                    m.maxSizeRecordAt(1)->value == 4.0;
         }},
        {"path curve",
         [] {
             TevbGeCurve source;
             source.setPathType(kTevbPathArc);
             source.setCenter(ZkGePoint3d(5551.5, 0.0, 0.0));
             source.setAngle(1.625);
             auto c = std::make_unique<TevbGeCurve>();
             readWithDoublesSwapped(source, *c, {{5551.5, kNaN}, {1.625, kInf}});
             return c;
         },
         2,
         [](const TevImpObj& o) {
             const auto& c = as<TevbGeCurve>(o);
             // The path type must still be an arc: the repair resets the numbers and does not
             // change what kind of curve it is.
             return c.getCenter() == ZkGePoint3d::kOrigin && c.getAngle() == 0.0 &&
                    c.location() == ZkGePoint3d::kOrigin && c.getPathType() == kTevbPathArc;
         }},
        {"swept path",
         [] {
             TevbGeCurveSweep source;
             source.setPathType(kTevbPathLine);
             // Point and offset each get one bad coordinate. With the rotation, the cut offset and
             // the justification size that makes five fields, and the finite 1.0 of the point is
             // lost when the point goes back to the origin.
             source.setStartPoint(ZkGePoint3d(1.0, 6661.5, 0.0));
             source.setStartRotation(1.875);
             source.setStartOffset(ZkGeVector2d(0.0, 6663.5));
             source.setEndCutOffset(6664.5);
             source.setEndJustificationSize(6665.5);
             auto s = std::make_unique<TevbGeCurveSweep>();
             readWithDoublesSwapped(
                 source, *s,
                 {{6661.5, kNaN}, {1.875, kNaN}, {6663.5, -kInf}, {6664.5, kInf}, {6665.5, kNaN}});
             return s;
         },
         5,
         [](const TevImpObj& o) {
             const auto& s = as<TevbGeCurveSweep>(o);
             return s.getStartPoint() == ZkGePoint3d::kOrigin && s.getStartRotation() == 0.0 &&
                    s.getStartOffset() == ZkGeVector2d() && s.getEndCutOffset() == 0.0 &&
                    s.getEndJustificationSize() == 0.0;
         }},
    };
}

// A field of property 930 holding id as a file would carry it: read through its DXF form, which
// takes the id without opening it.
TevbPartCatalogDataField* fieldHolding(ZkDbDatabase& db, const ZkDbObjectId& id) {
    TevbPartCatalogDataField model;
    model.setPropertyId(930);
    // Gives the model an id value, null for now, so that its DXF form has a group 341 for the loop
    // to fill in.
    model.setObjectIdValue(ZkDbObjectId());
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    model.dxfOutFields(&dxf);
    ZkDbDxfFiler edited(ZkDb::kCopyFiler, &db);
    // Items are taken by value, so the edit touches only the copy; the other groups pass on
    // unchanged and in their order, as the read expects them.
    for (ZkDbDxfItem item : dxf.items()) {
        if (item.groupCode == 341) item.id = id;
        edited.writeItem(item);
    }
    auto* f = new TevbPartCatalogDataField;
    // An ASSERT cannot be used here, because it returns without a value and this function has to
    // return the field.
    EXPECT_EQ(f->dxfInFields(&edited), Zkad::eOk);
    return f;
}

} // namespace

// A stored number that is not finite is reported once per field with the module's message and
// status 3; fixing puts the field's default back and leaves the finite fields as they were; a
// repaired object audits clean.
TEST(Audit, NonFiniteNumbersAreReportedAndRepairedToTheirDefaults) {
    for (const NonFiniteCase& c : nonFiniteCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TevImpObj> look = c.make();
        TevAuditInfo report(false);
        EXPECT_EQ(look->audit(&report), Zkad::eOk);
        EXPECT_EQ(report.numErrors(), c.bad);
        EXPECT_EQ(report.numFixes(), 0);
        ASSERT_EQ(report.reports().size(), static_cast<size_t>(c.bad));
        bool moduleMessage = false;
        // Each report must carry the status text, but the module's message is asked of at least
        // one report only.
        for (const TevAuditReport& r : report.reports()) {
            EXPECT_EQ(r.statusText, Zkad::errorStatusText(Zkad::eInvalidInput));
            moduleMessage = moduleMessage || r.message == tevbNonFiniteNumberMessage();
        }
        EXPECT_TRUE(moduleMessage);
        // Also guards the table itself: a predicate that already held for the damaged object would
        // prove nothing after the fix.
        EXPECT_FALSE(c.repaired(*look)) << "reporting alone changed the object";

        std::unique_ptr<TevImpObj> fix = c.make();
        TevAuditInfo fixing(true);
        // The audit returns eOk although it found errors; the findings are in the counts of the
        // audit info.
        EXPECT_EQ(fix->audit(&fixing), Zkad::eOk);
        EXPECT_EQ(fixing.numErrors(), c.bad);
        EXPECT_EQ(fixing.numFixes(), c.bad);
        EXPECT_TRUE(c.repaired(*fix));
        // A second fixing pass with a new info must find nothing, which shows that the defaults
        // put back pass the audit themselves.
        TevAuditInfo again(true);
        EXPECT_EQ(fix->audit(&again), Zkad::eOk);
        EXPECT_EQ(again.numErrors(), 0);
    }
}

// The message of a non-finite number is the module's own text.
TEST(Audit, TheNonFiniteMessageIsAString) {
    EXPECT_FALSE(tevbNonFiniteNumberMessage().empty());
    EXPECT_NE(tevbNonFiniteNumberMessage().find("finite"), std::string::npos);
}

// An object-id field of part-catalog data that no longer opens (missing, erased) is reported
// and, when fixing, nulled; the null id is "none" and passes. An id that opens as another class
// is left to the deep validation (192), not cleared by the audit.
TEST(Audit, PartDataIdsThatDoNotOpenAreReportedAndCleared) {
    ZkDbDatabase db;
    ZkDbObjectId recordId, dictId, erasedId, holderId;
    auto* record = new TevbDbDictRecord;
    db.addZkDbObject(recordId, record);
    record->close();
    auto* dict = new ZkDbDictionary;
    db.addZkDbObject(dictId, dict);
    dict->close();
    auto* erased = new TevbDbDictRecord;
    db.addZkDbObject(erasedId, erased);
    // Erased while still open, so the id remains known to the database but no longer opens in the
    // normal way.
    erased->erase();
    erased->close();
    // Stays open until the end of the test, since each data object below has it as its owner.
    auto* holder = new TevbDbDictRecord;
    db.addZkDbObject(holderId, holder);

    struct Case {
        const char* name;
        ZkDbObjectId id;
        bool bad;
    };
    const Case cases[] = {
        {"null", ZkDbObjectId(), false},
        {"a style", recordId, false},
        {"a plain dictionary", dictId, false},
        {"an erased style", erasedId, true},
        {"a handle the drawing lacks", ZkDbObjectId(&db, 987654), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bad id gives 1 error and 0 fixes when reporting, 1 and 1 when fixing; a good one gives
        // 0 and 0 in both modes. The data is built anew each time so that no repair carries over.
        for (bool fixing : {false, true}) {
            TevbPartCatalogData data;
            data.setOwnerObject(holder);
            TevbPartCatalogDataField* f = fieldHolding(db, c.id);
            data.addField(f);
            TevAuditInfo info(fixing);
            EXPECT_EQ(data.audit(&info), Zkad::eOk);
            EXPECT_EQ(info.numErrors(), c.bad ? 1 : 0);
            EXPECT_EQ(info.numFixes(), c.bad && fixing ? 1 : 0);
            ZkDbObjectId after;
            // Repairing nulls the id but keeps the field and its kind of value: the getter still
            // succeeds, now with the null id.
            ASSERT_EQ(f->getObjectIdValue(after), Zkad::eOk);
            EXPECT_EQ(after, c.bad && fixing ? ZkDbObjectId() : c.id);
        }
    }
    // The report of a missing object says why; a foreign one is the deep validation's finding.
    TevbPartCatalogData data;
    data.setOwnerObject(holder);
    data.addField(fieldHolding(db, ZkDbObjectId(&db, 987654)));
    TevAuditInfo info;
    data.audit(&info);
    ASSERT_EQ(info.reports().size(), 1u);
    // The report names the owner, so the object given to setOwnerObject is what leads a user from
    // the finding to the drawing.
    EXPECT_EQ(info.reports()[0].objectId, holderId);
    TevbPartCatalogData foreign;
    foreign.setOwnerObject(holder);
    foreign.addField(fieldHolding(db, dictId));
    // The same dictionary id passed the audit in the table above; only the deep check looks at the
    // class of what opens.
    EXPECT_EQ(foreign.validate(true), Zkad::eReferenceInvalid);
    holder->close();
}

// Every connector of a member is audited, also those after one whose check fails: both bad
// system-definition ids of two connectors are reported and repaired in one pass.
TEST(Audit, EveryConnectorIsAuditedAfterOneThatFails) {
    ZkDbDatabase db;
    ZkDbObjectId recordId, memberId;
    auto* record = new TevbDbDictRecord;
    db.addZkDbObject(recordId, record);
    record->close();
    auto* member = new TevbDbBuildingServiceMember;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(memberId, member), Zkad::eOk);
    }
    TevbConnectionComponentMember* components[2] = {new TevbConnectionComponentMember,
                                                    new TevbConnectionComponentMember};
    for (int key : {1, 2}) {
        TevbConnectionComponentMember* c = components[key - 1];
        // An infinite direction, as a file may hold it.
        TevbConnectionComponentMember source;
        source.setDirection(ZkGeVector3d(0.6, 0.8, 0.0));
        const double marker = source.getDirection().x;
        readWithDoublesSwapped(source, *c, {{marker, kInf}});
        // The key is set after the read, because reading source's fields into c would overwrite
        // it.
        c->setKey(key);
        ASSERT_EQ(member->addConnectionComponent(c), Zkad::eOk);
        c->setSystemId(recordId); // a style record is no system definition
    }
    TevAuditInfo fixing(true);
    EXPECT_EQ(member->audit(&fixing), Zkad::eOk);
    // Two connectors with two errors each, the direction and the system id. Their style ids are
    // null, which the audit does not count.
    EXPECT_EQ(fixing.numErrors(), 4);
    EXPECT_EQ(fixing.numFixes(), 4);
    for (TevbConnectionComponentMember* c : components) {
        EXPECT_TRUE(c->getSystemId().isNull());
        EXPECT_EQ(c->getDirection(), ZkGeVector3d(1.0, 0.0, 0.0));
    }
    member->close();
}

} // namespace member_audit_test
