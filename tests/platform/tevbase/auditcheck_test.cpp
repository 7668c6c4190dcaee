/*
 * Checks how an audit treats numbers that are not finite, from a single value up to a collection
 * of records. Broken profiles are made by writing their fields straight into a DWG filer,
 * rewinding it and reading them back through dwgInFields, so NaN and infinity reach the audit by
 * the way stored data would. Each audit is judged by the error and fix counts in its TevAuditInfo,
 * whose constructor flag decides between reporting and repairing. The last tests follow the same
 * counts through a profile definition and a named collection.
 */
#include "tevbase/auditcheck.h"

#include "tevbase/collection.h"
#include "tevbase/profile.h"
#include "tevbase/profiledef.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/lineseg2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace auditcheck_test {

namespace {

// NaN compares unequal even to itself, so a kept NaN is checked with std::isnan, while a kept
// infinity can be compared with EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A record whose audit fails after counting the call.
class FailingRecord : public TevImpObj {
public:
    explicit FailingRecord(int& calls) : calls_(calls) {}
    Zkad::ErrorStatus audit(TevAuditInfo* info) override {
        ++calls_;
        // Each call adds exactly one error, so the total in the info can be compared with the
        // number of records audited.
        info->errorsFound(1);
        return Zkad::eInvalidInput;
    }

private:
    // Refers to the test's own counter, which all its records share, so the counter must outlive
    // them.
    int& calls_;
};

// The DWG form of a profile with one ring, as a file would hold it (no check of its numbers).
using CurveWriter = std::function<void(ZkDbDwgFiler&)>;
// The order and width of these fields must match what TevProfile::dwgInFields reads. The ring
// count is fixed at 1, and the curve count must equal the number of writers run after it.
void writeProfile(ZkDbDwgFiler& filer, const ZkGePoint2d& insertion,
                  const std::vector<CurveWriter>& curves) {
    filer.writeInt16(45);
    filer.writePoint2d(insertion);
    filer.writeUInt32(1);
    filer.writeUInt32(static_cast<uint32_t>(curves.size()));
    for (const CurveWriter& curve : curves)
        curve(filer);
}

CurveWriter line(const ZkGePoint2d& a, const ZkGePoint2d& b) {
    // Captures by value because the writer runs later, when the temporary points passed to line()
    // are gone.
    return [=](ZkDbDwgFiler& f) {
        f.writeInt16(ZkGe::kLineSeg2d);
        f.writePoint2d(a);
        f.writePoint2d(b);
    };
}

CurveWriter circle(const ZkGePoint2d& center, double radius, double start) {
    return [=](ZkDbDwgFiler& f) {
        f.writeInt16(ZkGe::kCircArc2d);
        f.writePoint2d(center);
        f.writeDouble(radius);
        f.writeDouble(start);
        // The end is derived from the start to give a full turn. With start = kInf the sum is
        // infinite too, so both angles are bad, yet the "arc angle" case expects one error for the
        // ring.
        f.writeDouble(start + 6.283185307179586);
        f.writeVector2d(ZkGeVector2d(1.0, 0.0));
        f.writeBool(false);
    };
}

// Everything but the major vector and minorRadius is a fixed finite number, so a failing case can
// only come from those two.
CurveWriter ellipse(const ZkGeVector2d& major, double minorRadius) {
    return [=](ZkDbDwgFiler& f) {
        f.writeInt16(ZkGe::kEllipArc2d);
        f.writePoint2d(ZkGePoint2d(0.0, 0.0));
        f.writeVector2d(major);
        f.writeVector2d(ZkGeVector2d(0.0, 1.0));
        f.writeDouble(2.0);
        f.writeDouble(minorRadius);
        f.writeDouble(0.0);
        f.writeDouble(6.283185307179586);
    };
}

std::unique_ptr<TevProfile> readProfile(const ZkGePoint2d& insertion,
                                        const std::vector<CurveWriter>& curves) {
    ZkDbDwgFiler filer;
    writeProfile(filer, insertion, curves);
    // Reading has to begin at the first field written; atEnd() below then shows that the reader
    // consumed exactly what was written. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    filer.rewind();
    auto profile = std::make_unique<TevProfile>();
    EXPECT_EQ(profile->dwgInFields(&filer), Zkad::eOk);
    EXPECT_TRUE(filer.atEnd());
    return profile;
}

const ZkGePoint2d kAt(1.0, 2.0);
// Each line starts where the one before ends, and the last returns to (0,0), so the ring is
// closed.
const std::vector<CurveWriter> kSquare = {line({0, 0}, {1, 0}), line({1, 0}, {1, 1}),
                                          line({1, 1}, {0, 1}), line({0, 1}, {0, 0})};

} // namespace

TEST(AuditChecks, FiniteValuesOfEveryKind) {
    EXPECT_TRUE(tevIsFinite(1e308));
    EXPECT_FALSE(tevIsFinite(kNaN));
    EXPECT_FALSE(tevIsFinite(-kInf));
    EXPECT_TRUE(tevIsFinite(ZkGePoint2d(1, 2)));
    EXPECT_FALSE(tevIsFinite(ZkGePoint2d(1, kNaN)));
    EXPECT_FALSE(tevIsFinite(ZkGeVector2d(kInf, 0)));
    EXPECT_FALSE(tevIsFinite(ZkGePoint3d(0, 0, kNaN)));
    EXPECT_FALSE(tevIsFinite(ZkGeVector3d(0, kInf, 0)));
    EXPECT_FALSE(tevIsFinite(ZkGeScale3d(1, 1, kNaN)));
    EXPECT_TRUE(tevIsFinite(ZkGeScale3d()));
}

// Without audit info nothing is checked or changed; reporting alone counts and keeps the value;
// fixing counts and puts the fallback in.
TEST(AuditChecks, ReportCountAndRepair) {
    TevImpObj obj;
    double value = kNaN;
    TevAuditChecks none(obj, nullptr, "bad");
    // True here means only that nothing was reported: the value is still NaN.
    EXPECT_TRUE(none.finite(value, 0.0));
    EXPECT_TRUE(std::isnan(value));

    TevAuditInfo look(false);
    TevAuditChecks report(obj, &look, "bad");
    EXPECT_FALSE(report.finite(value, 0.0));
    // The assignment runs first, so this call checks 3.0 and adds nothing to the count, which is
    // why found() is 2 after three calls.
    EXPECT_TRUE(report.finite(value = 3.0, 0.0));
    value = kInf;
    // The third argument replaces the default message for this one report.
    EXPECT_FALSE(report.finite(value, 0.0, "very bad"));
    EXPECT_EQ(value, kInf);
    EXPECT_EQ(report.found(), 2);
    EXPECT_EQ(report.repaired(), 0);
    EXPECT_EQ(look.numErrors(), 2);
    EXPECT_EQ(look.numFixes(), 0);
    ASSERT_EQ(look.reports().size(), 2u);
    EXPECT_EQ(look.reports()[0].message, "bad");
    EXPECT_EQ(look.reports()[1].message, "very bad");
    EXPECT_EQ(look.reports()[0].statusText, Zkad::errorStatusText(Zkad::eInvalidInput));
    EXPECT_EQ(look.reports()[0].name, TevImpObj::desc()->name());

    TevAuditInfo fix(true);
    TevAuditChecks repair(obj, &fix, "bad");
    // The value is still the infinity that the reporting pass left in place, so there is something
    // to repair.
    EXPECT_FALSE(repair.finite(value, -1.0));
    EXPECT_EQ(value, -1.0);
    EXPECT_EQ(repair.repaired(), 1);
    EXPECT_EQ(fix.numFixes(), 1);
}

// A profile read with numbers that are not finite: the insertion point goes back to the origin;
// a ring with such a curve empties the profile (the shape of a new one). A sound profile audits
// clean.
TEST(AuditChecks, ProfilesWithNonFiniteNumbers) {
    // bad counts one error for the insertion point and one for the ring, so "both" expects 2.
    // ringsKept matters only when fixing a case that has errors.
    struct Case {
        const char* name;
        ZkGePoint2d insertion;
        std::vector<CurveWriter> curves;
        int bad;
        bool ringsKept;
    };
    const Case cases[] = {
        {"sound", kAt, kSquare, 0, true},
        {"sound circle", kAt, {circle({0, 0}, 1.0, 0.0)}, 0, true},
        {"insertion point", ZkGePoint2d(kNaN, 0.0), kSquare, 1, true},
        {"line end",
         kAt,
         {line({0, 0}, {kInf, 0}), line({1, 0}, {1, 1}), line({1, 1}, {0, 0})},
         1,
         false},
        {"arc radius", kAt, {circle({0, 0}, kNaN, 0.0)}, 1, false},
        {"arc angle", kAt, {circle({0, 0}, 1.0, kInf)}, 1, false},
        {"ellipse axis", kAt, {ellipse({kNaN, 0.0}, 1.0)}, 1, false},
        {"ellipse radius", kAt, {ellipse({1.0, 0.0}, -kInf)}, 1, false},
        {"both", ZkGePoint2d(0.0, kInf), {circle({kNaN, 0}, 1.0, 0.0)}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool fixing : {false, true}) {
            // Read afresh for each mode, since a fixing audit changes the profile.
            std::unique_ptr<TevProfile> p = readProfile(c.insertion, c.curves);
            const size_t curves = p->numCurves();
            TevAuditInfo info(fixing);
            // The audit answers eOk even when it finds errors; they show only in the info's
            // counts.
            EXPECT_EQ(p->audit(&info), Zkad::eOk);
            EXPECT_EQ(info.numErrors(), c.bad);
            EXPECT_EQ(info.numFixes(), fixing ? c.bad : 0);
            if (!fixing || c.bad == 0) {
                EXPECT_EQ(p->numCurves(), curves);
                continue;
            }
            EXPECT_TRUE(tevIsFinite(p->insertionPoint()));
            EXPECT_EQ(p->numCurves(), c.ringsKept ? curves : 0u);
            // A second audit finding nothing shows that the repair was stored in the profile and
            // not merely counted.
            TevAuditInfo again(true);
            p->audit(&again);
            EXPECT_EQ(again.numErrors(), 0);
        }
    }
}

// A profile definition audits its profile.
TEST(AuditChecks, AProfileDefinitionAuditsItsProfile) {
    std::unique_ptr<TevProfile> bad = readProfile(kAt, {circle({0, 0}, kNaN, 0.0)});
    TevImpProfileDef def;
    ASSERT_EQ(def.setProfile(bad.get(), kAt), Zkad::eOk);
    TevAuditInfo fix(true);
    EXPECT_EQ(def.audit(&fix), Zkad::eOk);
    EXPECT_EQ(fix.numErrors(), 1);
    EXPECT_EQ(fix.numFixes(), 1);
    ASSERT_NE(def.getProfile(), nullptr);
    EXPECT_TRUE(def.getProfile()->isEmpty());
    // A definition that was never given a profile must audit without errors.
    TevImpProfileDef none;
    TevAuditInfo clean(true);
    EXPECT_EQ(none.audit(&clean), Zkad::eOk);
    EXPECT_EQ(clean.numErrors(), 0);
}

// A record whose audit fails does not hide the records after it: each is audited and the first
// failure is answered.
TEST(AuditChecks, ACollectionAuditsEveryRecord) {
    // Declared before the collection, so it is destroyed after it and the records' references stay
    // valid.
    int calls = 0;
    TevNamedCollection records("RECORDS");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(records.append(new FailingRecord(calls)), Zkad::eOk);
    TevAuditInfo info;
    // The failure is answered only after the loop over the records is complete: three calls, each
    // adding one error, give 3 and 3 below.
    EXPECT_EQ(records.audit(&info), Zkad::eInvalidInput);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(info.numErrors(), 3);
}

} // namespace auditcheck_test
