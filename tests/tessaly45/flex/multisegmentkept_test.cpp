// What a flexible duct and a duct fitting keep (the outline cut where a label curve lays its
// labels; the duct's pattern lines of a zero spacing and its extents) answers, after an edit of
// something it was made from, as a member made fresh in the edited state: each object edited in
// its own object (the label curve, its style, its text style, the drawing's annotation scale,
// the duct itself), also after an undo and a redo, and in a drawing saved with its cached
// graphics and opened again, edited before anything asks the member and after one ask.

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace flex_multisegmentkept_test {

namespace {

// The objects of a labelled member: the member, 30 long along X, round of radius 1 (a flexible
// duct with the double-line pattern 0 at a zero spacing, the drawing's annotation scale; or a
// duct fitting of one such leg); a label curve on it laying a text label "AB" at 10 along it, 3
// high (its text style's fixed height).
struct Labelled {
    ZkDbObjectId member, label, style, textStyle;

    // The same objects in a drawing read back from the file of this one.
    Labelled in(const ReopenedDrawing& reopened) const {
        return {reopened.idOf(member), reopened.idOf(label), reopened.idOf(style),
                reopened.idOf(textStyle)};
    }
};

std::unique_ptr<ZkGeCurve3d> leg(double x = 30.0, double y = 0.0) {
    return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d::kOrigin, ZkGePoint3d(x, y, 0));
}

std::unique_ptr<TevProfile> roundProfile() {
    auto profile = std::make_unique<TevProfile>();
    EXPECT_EQ(profile->makeCircle(1.0), Zkad::eOk);
    return profile;
}

ZkDbObjectId addFlexDuct(ZkDbDatabase& db) {
    auto* duct = new TevbDbDuctFlex;
    std::unique_ptr<ZkGeCurve3d> path = leg();
    EXPECT_EQ(duct->setSegmentCurve(path, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    EXPECT_EQ(duct->getImpForWrite()->setStartProfile(roundProfile(), 0), Zkad::eOk);
    EXPECT_EQ(duct->setDoubleLinePattern(0), Zkad::eOk);
    EXPECT_EQ(duct->setDoubleLineSpacing(0.0), Zkad::eOk);
    return testAppendToBlock(db.modelSpaceId(), duct);
}

ZkDbObjectId addDuctFitting(ZkDbDatabase& db) {
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId defId;
    EXPECT_EQ(TevbDictFittingDef(&db).add("LEG", def, defId), Zkad::eOk);
    auto* sweep = new TevbGeCurveSweep;
    std::unique_ptr<ZkGeCurve3d> path = leg();
    EXPECT_EQ(sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(sweep->setStartProfile(roundProfile()), Zkad::eOk);
    EXPECT_EQ(def->appendSegment(sweep), Zkad::eOk);
    def->close();
    auto* fitting = new TevbDbDuctFitting;
    EXPECT_EQ(fitting->setDatabaseDefaults(&db), Zkad::eOk);
    EXPECT_EQ(tevSetDefaultsIfWritable(fitting, &db), Zkad::eOk);
    EXPECT_EQ(fitting->setFittingDefId(defId), Zkad::eOk);
    return testAppendToBlock(db.modelSpaceId(), fitting);
}

using Lines = std::vector<std::vector<ZkGePoint3d>>;

// The points of each of the lines a member answered, which must be the ones it keeps (cached);
// the lines are deleted when the member handed them over.
Lines pointsOfKept(TevbHaloedLines* lines, bool cached) {
    EXPECT_TRUE(lines);
    if (!lines) return {};
    EXPECT_TRUE(cached) << "the plan lines are kept";
    Lines out;
    for (int i = 0; i < lines->lineCount(); ++i)
        out.push_back(lines->lineAt(i)->points());
    if (!cached) delete lines;
    return out;
}

// The kept lines of a kind of a flexible duct in the plan view, as it keeps them for the plan
// cache.
Lines keptChainLines(const ZkDbObjectId& duct, int kind) {
    ZkDbObjectPointer<TevbDbDuctFlex> open(duct, ZkDb::kForRead);
    EXPECT_TRUE(open);
    if (!open) return {};
    TevbImpMultiSegment* imp = const_cast<TevbImpDuctFlex*>(open->getImpForRead());
    bool cached = false;
    TevbHaloedLines* lines =
        imp->getNestedHaloedLines(nullptr, ZkGeVector3d::kZAxis, kind, ZkGeMatrix3d(), 0.0, cached);
    return pointsOfKept(lines, cached);
}

// The kept outline lines of a fitting in the plan view (its haloed lines of the outline curves).
Lines keptFittingOutline(const ZkDbObjectId& fitting) {
    ZkDbObjectPointer<TevbDbFitting> open(fitting, ZkDb::kForRead);
    EXPECT_TRUE(open);
    if (!open) return {};
    auto* imp = const_cast<TevbImpFitting*>(open->getImpForRead());
    bool cached = false;
    TevbHaloedLines* lines =
        imp->buildHaloedLineGraphics(nullptr, ZkGeVector3d::kZAxis, 5, ZkGeMatrix3d(), cached, 0.0);
    return pointsOfKept(lines, cached);
}

// A kind of member and how its kept outline is asked.
struct MemberKind {
    const char* name;
    ZkDbObjectId (*add)(ZkDbDatabase&);
    Lines (*outline)(const ZkDbObjectId&);
};

const MemberKind kFlexDuct{"flexible duct", &addFlexDuct, [](const ZkDbObjectId& id) {
                               return keptChainLines(id, TevbImpMultiSegment::kOutlineKind);
                           }};
const MemberKind kDuctFitting{"duct fitting", &addDuctFitting, &keptFittingOutline};

Labelled addLabelled(ZkDbDatabase& db, const MemberKind& kind) {
    Labelled out;
    out.member = kind.add(db);
    EXPECT_EQ(zkdbFindTextStyle(&db, kZkDbStandardTextStyleName, out.textStyle), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbTextStyleTableRecord> text(out.textStyle, ZkDb::kForWrite);
        EXPECT_EQ(text->setTextSize(3.0), Zkad::eOk);
    }
    auto* style = new TevbDbLabelCurveStyle;
    style->setDatabaseDefaults(&db);
    EXPECT_EQ(style->setFlagBit0(0), Zkad::eOk);
    EXPECT_EQ(style->setText("AB"), Zkad::eOk);
    EXPECT_EQ(style->setMargin(0.0), Zkad::eOk);
    EXPECT_EQ(style->setTextStyleId(out.textStyle), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbDictionary> dict(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
        EXPECT_EQ(dict->setAt("LABEL_STYLE", style, out.style), Zkad::eOk);
    }
    style->close();

    out.label = testAppendToBlock(db.modelSpaceId(), new TevbDbLabelCurve);
    ZkDbObjectPointer<TevbDbLabelCurve> label(out.label, ZkDb::kForWrite);
    EXPECT_EQ(label->setStyleId(out.style), Zkad::eOk);
    EXPECT_EQ(label->setPathCurve(out.member), Zkad::eOk);
    EXPECT_EQ(label->addNode(10.0), Zkad::eOk);
    return out;
}

using Answer = std::vector<double>;

// A kept outline (the outline graphics cut at the labels, for the duct with its path): the box
// of each line, the boxes in order of their corners.
Answer outlineOf(const Lines& lines) {
    std::vector<std::array<double, 4>> boxes;
    for (const auto& line : lines) {
        std::array<double, 4> box{1e300, 1e300, -1e300, -1e300};
        for (const ZkGePoint3d& p : line)
            box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x),
                   std::max(box[3], p.y)};
        boxes.push_back(box);
    }
    std::sort(boxes.begin(), boxes.end());
    Answer out;
    for (const auto& box : boxes)
        out.insert(out.end(), box.begin(), box.end());
    return out;
}

// The duct's kept pattern lines' points, one after the other.
Answer patternLines(const Labelled& o) {
    Answer out;
    for (const auto& line : keptChainLines(o.member, TevbImpMultiSegment::kPatternKind))
        for (const ZkGePoint3d& p : line)
            out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

Answer extents(const Labelled& o) {
    ZkDbObjectPointer<TevbDbDuctFlex> open(o.member, ZkDb::kForRead);
    ZkDbExtents box;
    EXPECT_EQ(open->getGeomExtents(box), Zkad::eOk);
    return {box.minPoint.x, box.minPoint.y, box.minPoint.z,
            box.maxPoint.x, box.maxPoint.y, box.maxPoint.z};
}

std::string text(const Answer& a) {
    std::ostringstream out;
    for (size_t i = 0; i < a.size() && i < 12; ++i)
        out << (i ? " " : "") << a[i];
    if (a.size() > 12) out << " ... (" << a.size() << " values)";
    return out.str();
}

::testing::AssertionResult same(const Answer& got, const Answer& fresh) {
    bool equal = got.size() == fresh.size();
    for (size_t i = 0; equal && i < got.size(); ++i)
        equal = std::fabs(got[i] - fresh[i]) < 1e-6;
    if (equal) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << text(got) << " where a fresh member answers " << text(fresh);
}

// One edit of something a member's kept value is made from, made in its own object, and the
// query of that value; the label edits reach both kinds of member, the others the duct only.
struct Edit {
    const char* name;
    std::function<void(const Labelled&)> edit;
    std::function<Answer(const MemberKind&, const Labelled&)> query;
    bool bothKinds = false;
};

Answer outline(const MemberKind& kind, const Labelled& o) {
    return outlineOf(kind.outline(o.member));
}

std::vector<Edit> edits() {
    return {
        {"label node moved",
         [](const Labelled& o) {
             ZkDbObjectPointer<TevbDbLabelCurve> label(o.label, ZkDb::kForWrite);
             EXPECT_EQ(label->moveNodesAtDistance(10.0, 20.0), Zkad::eOk);
         },
         outline, true},
        {"a second label curve laid on it",
         [](const Labelled& o) {
             ZkDbDatabase* db = o.member.database();
             const ZkDbObjectId id = testAppendToBlock(db->modelSpaceId(), new TevbDbLabelCurve);
             ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForWrite);
             EXPECT_EQ(label->setStyleId(o.style), Zkad::eOk);
             EXPECT_EQ(label->setPathCurve(o.member), Zkad::eOk);
             EXPECT_EQ(label->addNode(22.0), Zkad::eOk);
         },
         outline, true},
        {"label style's text",
         [](const Labelled& o) {
             ZkDbObjectPointer<TevbDbLabelCurveStyle> style(o.style, ZkDb::kForWrite);
             EXPECT_EQ(style->setText("ABCD"), Zkad::eOk);
         },
         outline, true},
        {"label style's margin",
         [](const Labelled& o) {
             ZkDbObjectPointer<TevbDbLabelCurveStyle> style(o.style, ZkDb::kForWrite);
             EXPECT_EQ(style->setMargin(1.0), Zkad::eOk);
         },
         outline, true},
        {"text style's height",
         [](const Labelled& o) {
             ZkDbObjectPointer<ZkDbTextStyleTableRecord> text(o.textStyle, ZkDb::kForWrite);
             EXPECT_EQ(text->setTextSize(4.0), Zkad::eOk);
         },
         outline, true},
        {"annotation scale of a zero spacing",
         [](const Labelled& o) {
             EXPECT_EQ(o.member.database()->setAnnotationScale(3.0), Zkad::eOk);
         },
         [](const MemberKind&, const Labelled& o) { return patternLines(o); }},
        {"the duct's path",
         [](const Labelled& o) {
             ZkDbObjectPointer<TevbDbDuctFlex> duct(o.member, ZkDb::kForWrite);
             std::unique_ptr<ZkGeCurve3d> path = leg(40, 5);
             EXPECT_EQ(duct->setSegmentCurve(path, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
         },
         [](const MemberKind&, const Labelled& o) { return extents(o); }},
    };
}

// Calls run(kind, edit) for each kind of member and each edit that reaches it.
template <class Run> void forEachRow(Run run) {
    for (const MemberKind* kind : {&kFlexDuct, &kDuctFitting})
        for (const Edit& e : edits()) {
            if (kind != &kFlexDuct && !e.bothKinds) continue;
            SCOPED_TRACE(std::string(kind->name) + ", " + e.name);
            run(*kind, e);
        }
}

// What a member made fresh and then edited, never asked before the edit, answers.
Answer freshAnswer(const MemberKind& kind, const Edit& e) {
    TestDrawing fresh;
    const Labelled o = addLabelled(fresh.db(), kind);
    e.edit(o);
    return e.query(kind, o);
}

TEST(KeptValuesOfLabelledMembers, AnEditedMemberAnswersAsAFreshOneAlsoAfterAnUndoAndARedo) {
    forEachRow([](const MemberKind& kind, const Edit& e) {
        TestDrawing d;
        const Labelled o = addLabelled(d.db(), kind);
        const Answer before = e.query(kind, o);
        const Answer expected = freshAnswer(kind, e);
        ASSERT_FALSE(same(before, expected)) << "the edit changes nothing the query answers";
        d.db().setUndoRecording(true);
        e.edit(o);
        EXPECT_TRUE(same(e.query(kind, o), expected)) << "edited";
        ASSERT_EQ(d.db().undo(), Zkad::eOk);
        EXPECT_TRUE(same(e.query(kind, o), before)) << "undone";
        ASSERT_EQ(d.db().redo(), Zkad::eOk);
        EXPECT_TRUE(same(e.query(kind, o), expected)) << "redone";
        d.db().setUndoRecording(false);
    });
}

// Saved with its cached graphics and opened by the host (no drawing's reference, so the filed
// plan lines are read back), the member is edited before anything asks it, or after one ask.
TEST(KeptValuesOfLabelledMembers, AReopenedMemberAnswersAsAFreshOneAfterAnEdit) {
    for (bool askedFirst : {false, true})
        forEachRow([askedFirst](const MemberKind& kind, const Edit& e) {
            SCOPED_TRACE(askedFirst ? "asked once first" : "edited first");
            const Answer expected = freshAnswer(kind, e);
            TestDrawing d;
            ASSERT_EQ(tevbSetSaveCachedGraphics(d.get(), true, false), Zkad::eOk);
            const Labelled o = addLabelled(d.db(), kind);
            e.query(kind, o);
            zkdbSetWorkingDatabase(nullptr);
            ReopenedDrawing reopened = saveAndReopen(d.db());
            zkdbSetWorkingDatabase(d.get());
            ASSERT_EQ(reopened.status, Zkad::eOk);
            const Labelled back = o.in(reopened);
            if (askedFirst) e.query(kind, back);
            e.edit(back);
            EXPECT_TRUE(same(e.query(kind, back), expected));
        });
}

} // namespace

} // namespace flex_multisegmentkept_test
