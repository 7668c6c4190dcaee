// Named parameters: values computed from other parameters through the drawing's parameter
// system, pushed to the dimensions they drive, renamed, saved and read back.
#include "objects_support.h"
#include "dcm2d/dcm2d.h"
#include "tevbase/geo.h"
#include "zelcor45/frame/app.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/objects/parametermanager.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/solving/equation.h"
#include "zelcor45/solving/equationterm.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/filer/dwgfiler.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace objects_parameter_test {

namespace {

// A parameter added to the drawing's dictionary under its name; the expression is set later.
ZkDbObjectId addParameter(ZkDbDatabase* db, const std::string& name, double value = 0.0,
                          int32_t type = 0) {
    TevbDictColParameters dict(db);
    auto* p = new TevbDbColParameter;
    ZkDbObjectId id;
    EXPECT_EQ(dict.add(name, p, id), Zkad::eOk);
    EXPECT_EQ(p->setName(name), Zkad::eOk);
    p->setType(type);
    p->setValue(value);
    p->close();
    return id;
}

Zkad::ErrorStatus setExpression(const ZkDbObjectId& id, const std::string& text) {
    ZkDbObjectPointer<TevbDbColParameter> p(id, ZkDb::kForWrite);
    return p ? p->setExpression(text) : p.openStatus();
}

double valueOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbColParameter> p(id, ZkDb::kForRead);
    return p ? p->value() : NAN;
}

std::string expressionOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbColParameter> p(id, ZkDb::kForRead);
    return p ? p->expression() : "?";
}

void registerAll(std::initializer_list<ZkDbObjectId> ids) {
    for (const ZkDbObjectId& id : ids)
        tevbAddParameterById(id);
}

double dimensionValue(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbColDimension> d(id, ZkDb::kForRead);
    return d ? d->value(false) : NAN;
}

struct NamedParameters : ::testing::Test, ParametricDrawing {};

} // namespace

TEST_F(NamedParameters, AValueFollowsTheParameterItsExpressionUses) {
    const ZkDbObjectId a = addParameter(drawing.get(), "a");
    const ZkDbObjectId b = addParameter(drawing.get(), "b");
    ASSERT_EQ(setExpression(a, "5"), Zkad::eOk);
    ASSERT_EQ(setExpression(b, "2*a"), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbColParameter> pa(a, ZkDb::kForRead);
        EXPECT_TRUE(pa->isConstantExpression()) << "a number alone makes a constant";
        ZkDbObjectPointer<TevbDbColParameter> pb(b, ZkDb::kForRead);
        EXPECT_FALSE(pb->isConstantExpression());
    }
    registerAll({a, b});
    tevbEvaluateParameters(drawing.get());
    EXPECT_NEAR(valueOf(a), 5.0, 1e-9);
    EXPECT_NEAR(valueOf(b), 10.0, 1e-9);
    ASSERT_EQ(setExpression(a, "7"), Zkad::eOk);
    tevbEvaluateParameters(drawing.get());
    EXPECT_NEAR(valueOf(b), 14.0, 1e-9);
    // Unparsable text is refused and leaves the expression as it was.
    EXPECT_NE(setExpression(b, "2*nobody"), Zkad::eOk);
    EXPECT_EQ(expressionOf(b), "2*a");
}

TEST_F(NamedParameters, AnAngleInDegreesReachesItsDimensionInRadians) {
    struct Case {
        int32_t type;
        double value, expected;
    };
    const Case cases[] = {
        {101, 90.0, kTevQuarterTurn}, {400, 180.0, kTevHalfTurn}, {0, 90.0, 90.0}};
    int n = 0;
    for (const Case& c : cases) {
        const ZkDbObjectId dim = drawing.appendToModelSpace(new TevbDbColDimDistance);
        const ZkDbObjectId p =
            addParameter(drawing.get(), "angle" + std::to_string(n++), 0.0, c.type);
        {
            ZkDbObjectPointer<TevbDbColParameter> w(p, ZkDb::kForWrite);
            w->setDrivenObjectId(dim);
            w->setValue(c.value);
        }
        EXPECT_NEAR(dimensionValue(dim), c.expected, 1e-12) << c.type;
        ZkDbObjectPointer<TevbDbColDimension> d(dim, ZkDb::kForRead);
        EXPECT_EQ(d->parameterId(), p);
        EXPECT_EQ(d->parameterType(), c.type);
    }
}

// Non-linear expressions solve to the same values with the module's exact derivatives as with
// the solver's difference quotients (the table without the derivative answer).
TEST_F(NamedParameters, ExactDerivativesSolveToTheSameValuesAsDifferenceQuotients) {
    const ZkDbObjectId a = addParameter(drawing.get(), "a");
    const ZkDbObjectId b = addParameter(drawing.get(), "b");
    const ZkDbObjectId c = addParameter(drawing.get(), "c");
    ASSERT_EQ(setExpression(a, "2.5"), Zkad::eOk);
    ASSERT_EQ(setExpression(b, "sqr(a*a + 5) + sin(a*10)"), Zkad::eOk);
    ASSERT_EQ(setExpression(c, "b^2 / a + exp(a/4) - atn(b)"), Zkad::eOk);
    registerAll({a, b, c});

    const DCM_callbacks* installed = DCM_install_callbacks(nullptr);
    ASSERT_NE(installed, nullptr);
    const DCM_callbacks exact = *installed;
    DCM_install_callbacks(&exact);
    ASSERT_NE(exact.DCM_equation_derivative, nullptr) << "the module answers derivatives";
    tevbEvaluateParameters(drawing.get());
    const double withExact[] = {valueOf(b), valueOf(c)};

    DCM_callbacks numeric = exact;
    numeric.DCM_equation_derivative = nullptr;
    ASSERT_EQ(setExpression(a, "3.5"), Zkad::eOk); // away and back, so that both solve
    tevbEvaluateParameters(drawing.get());
    ASSERT_EQ(setExpression(a, "2.5"), Zkad::eOk);
    DCM_install_callbacks(&numeric);
    tevbEvaluateParameters(drawing.get());
    const double withNumeric[] = {valueOf(b), valueOf(c)};
    DCM_install_callbacks(&exact);

    const double bExpected = std::sqrt(2.5 * 2.5 + 5) + std::sin(25.0 * kTevHalfTurn / 180.0);
    const double cExpected = bExpected * bExpected / 2.5 + std::exp(2.5 / 4) -
                             std::atan(bExpected) * 180.0 / kTevHalfTurn;
    EXPECT_NEAR(withExact[0], bExpected, 1e-9);
    EXPECT_NEAR(withExact[1], cExpected, 1e-9);
    EXPECT_NEAR(withNumeric[0], withExact[0], 1e-9);
    EXPECT_NEAR(withNumeric[1], withExact[1], 1e-9);
}

TEST(ParameterNames, RenamingRewritesWholeWordsOnly) {
    struct Case {
        const char* text;
        const char* expected;
        bool replaced;
    };
    const Case cases[] = {{"2*d1", "2*len", true},    {"d10 + d1", "d10 + len", true},
                          {"d1*3", "len*3", true},    {"d10+_d1+d1_", "d10+_d1+d1_", false},
                          {"d1+d1", "len+len", true}, {"xd1", "xd1", false}};
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(tevbReplaceWholeWord(text, "d1", "len"), c.replaced) << c.text;
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(NamedParameters, RenamingAParameterRewritesTheExpressionsThatUseIt) {
    const ZkDbObjectId a = addParameter(drawing.get(), "d1");
    const ZkDbObjectId a10 = addParameter(drawing.get(), "d10");
    const ZkDbObjectId b = addParameter(drawing.get(), "b");
    ASSERT_EQ(setExpression(a, "3"), Zkad::eOk);
    ASSERT_EQ(setExpression(a10, "4"), Zkad::eOk);
    ASSERT_EQ(setExpression(b, "d10 + d1"), Zkad::eOk);
    TevbDictColParameters dict(drawing.get());
    EXPECT_TRUE(dict.renameParameter("d1", "len", 0, -1, ""));
    EXPECT_EQ(expressionOf(b), "d10 + len");
    ZkDbObjectId found;
    EXPECT_EQ(dict.getAt("len", found), Zkad::eOk);
    EXPECT_EQ(found, a);
    registerAll({a, a10, b});
    tevbEvaluateParameters(drawing.get());
    EXPECT_NEAR(valueOf(b), 7.0, 1e-9) << "the rewritten expression still resolves";
}

// A parameter read as held has no fixing equation; fixing it makes one, so that evaluating the
// parameters that use it does not move it.
TEST_F(NamedParameters, FixingAParameterHeldWithoutAnEquationMakesOne) {
    const ZkDbObjectId a = addParameter(drawing.get(), "a", 4.0);
    const ZkDbObjectId b = addParameter(drawing.get(), "b", 1.0);
    ASSERT_EQ(setExpression(a, "b*b"), Zkad::eOk);
    ASSERT_EQ(setExpression(b, "a/2"), Zkad::eOk);
    registerAll({a, b});
    ZkDbObjectPointer<TevbDbColParameter> p(a, ZkDb::kForWrite);
    EXPECT_EQ(p->fixNode(), nullptr);
    ASSERT_EQ(p->fix(), Zkad::eOk);
    EXPECT_TRUE(p->isFixed());
    EXPECT_NE(p->fixNode(), nullptr) << "held again through a fixing equation";
}

// Saved parameters come back with their equations, the dimension they drive solved: even an
// expression read before the parameter it names (which cannot parse then) keeps its text and
// is parsed once every parameter is there.
TEST(ParametersReopen, SavedParametersRebuildAndDriveTheirDimension) {
    zelcorLoadedApp();
    const std::string path =
        ::testing::TempDir() + "zelcor_parameters_" + std::to_string(getpid()) + ".drw";
    ZkDbObjectId a, b, plane, p0, p1, dim;
    {
        TestDrawing drawing(false);
        b = addParameter(drawing.get(), "b"); // filed before a, which its expression names
        a = addParameter(drawing.get(), "a", 3.0);
        ASSERT_EQ(setExpression(a, "3"), Zkad::eOk);
        ASSERT_EQ(setExpression(b, "2*a"), Zkad::eOk);
        plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
        auto* q0 = new TevbDbColPoint2d;
        q0->setFixed(true);
        p0 = drawing.appendToModelSpace(q0);
        auto* q1 = new TevbDbColPoint2d;
        q1->setPoint(ZkGePoint2d(1, 0));
        p1 = drawing.appendToModelSpace(q1);
        auto* d = new TevbDbColDimDistance;
        d->setGeometry1(p0);
        d->setGeometry2(p1);
        d->setValue(1.0);
        dim = drawing.appendToModelSpace(d);
        ASSERT_EQ(tevbAssignToWorkPlane({p0, p1, dim}, plane), Zkad::eOk);
        {
            ZkDbObjectPointer<TevbDbColParameter> w(b, ZkDb::kForWrite);
            w->setDrivenObjectId(dim);
        }
        // Evaluated once: b is held at its value when saved (the fixing equation is not filed).
        tevbAddParameterById(a);
        tevbAddParameterById(b);
        tevbEvaluateParameters(drawing.get());
        {
            ZkDbObjectPointer<TevbDbColParameter> held(b, ZkDb::kForRead);
            ASSERT_TRUE(held->isFixed());
        }
        ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), path), Zkad::eOk);
    }
    std::unique_ptr<ZkDbDatabase> db;
    ASSERT_EQ(zkdbOpenDrawingFile(path, db), Zkad::eOk);
    std::remove(path.c_str());
    ZkDbDatabase* raw = db.get();
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, "parameters.drw"); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
    const ZkDbObjectId rb = raw->getObjectId(b.handle());
    EXPECT_EQ(expressionOf(rb), "2*a") << "the text read is kept though it did not parse then";
    ZkDbDatabase* before = zkdbWorkingDatabase();
    zkdbSetWorkingDatabase(raw);
    zelcorLoadedApp()->onDatabaseLoaded();
    zkdbSetWorkingDatabase(before);
    EXPECT_NEAR(valueOf(rb), 6.0, 1e-9);
    {
        ZkDbObjectPointer<TevbDbColParameter> held(rb, ZkDb::kForRead);
        EXPECT_TRUE(held->isFixed());
        EXPECT_NE(held->fixNode(), nullptr) << "read as held, and held again by an equation";
    }
    const ZkDbObjectId rdim = raw->getObjectId(dim.handle());
    EXPECT_NEAR(dimensionValue(rdim), 6.0, 1e-9);
    ZkDbObjectPointer<TevbDbColPoint2d> q(raw->getObjectId(p1.handle()), ZkDb::kForRead);
    ASSERT_TRUE(q);
    EXPECT_NEAR(q->point().distanceTo(ZkGePoint2d(0, 0)), 6.0, 1e-6)
        << "the driven dimension's plane solved to the new value";
}

// Records of class versions below 34 carry a constant-expression flag and the parameter's two
// equations; they are read past, and the equation is made again from the expression text.
// Versions 20 to 29 have one more Boolean after the version word.
TEST_F(NamedParameters, OldRecordsAreReadPastTheirFiledEquations) {
    const ZkDbObjectId driven = addParameter(drawing.get(), "driven");
    for (int16_t version : {25, 33, 34, 45}) {
        SCOPED_TRACE(version);
        const bool old = version < 34;
        TevbImpColParameter read;
        ZkDbDwgFiler filer(ZkDb::kCopyFiler, drawing.get());
        // What the levels below write, then this level by hand.
        ASSERT_EQ(read.TevImpDictRecord::dwgOutFields(&filer), Zkad::eOk);
        filer.writeInt16(version);
        if (version >= 20 && version <= 29) filer.writeBoolean(true);
        filer.writeHardPointerId(driven);
        filer.writeDouble(7.5);
        filer.writeBool(true);
        if (old) filer.writeBool(false);
        filer.writeInt16(101);
        filer.writeInt16(3);
        filer.writeString("w");
        filer.writeString("driven + 1");
        filer.writeString("a note");
        if (old) {
            ZelcorEquationLinear fixing;
            fixing.setTermCount(1);
            fixing.setTerm(0, 1.0, driven);
            fixing.setConstant(-7.5);
            filer.writeBool(true);
            ASSERT_EQ(fixing.dwgOutFields(&filer), Zkad::eOk);
            ZelcorEquationNonlinear filed;
            filed.appendTerm(TevbEquationTerm(TevbEquationTerm::kVariable, 0.0, driven));
            filed.appendTerm(TevbEquationTerm(TevbEquationTerm::kAssign, 0.0));
            filed.appendTerm(TevbEquationTerm(TevbEquationTerm::kConstant, 9.0));
            filer.writeBool(true);
            filer.writeInt16(1);
            ASSERT_EQ(filed.dwgOutFields(&filer), Zkad::eOk);
        }
        filer.rewind();
        ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
        EXPECT_TRUE(filer.atEnd()) << "every filed item read";
        EXPECT_EQ(read.drivenObjectId(), driven);
        EXPECT_EQ(read.value(), 7.5);
        EXPECT_TRUE(read.isFixed());
        EXPECT_EQ(read.type(), 101);
        EXPECT_EQ(read.subtype(), 3);
        EXPECT_EQ(read.name(), "w");
        EXPECT_EQ(read.expression(), "driven + 1");
        EXPECT_EQ(read.note(), "a note");
        ASSERT_NE(read.equation(), nullptr);
        EXPECT_EQ(read.equation()->kind(), 0) << "made again from the text, not the filed one";
        EXPECT_EQ(read.fixNode(), nullptr);
    }
}

// An expression that can give no usable number is refused, and so is such a value from the
// solver or a caller: the parameter keeps what it had, and so does the dimension it drives.
TEST_F(NamedParameters, AnExpressionOrAValueThatIsNoNumberIsRefused) {
    const ZkDbObjectId a = addParameter(drawing.get(), "a", 3.0);
    const ZkDbObjectId b = addParameter(drawing.get(), "b");
    ASSERT_EQ(setExpression(a, "3"), Zkad::eOk);
    ASSERT_EQ(setExpression(b, "2*a"), Zkad::eOk);
    const std::string huge = "1" + std::string(400, '0'); // beyond the doubles
    for (const std::string& text :
         {std::string("1/0"), std::string("10^400"), std::string("sqr(0-4)"), huge, huge + "*a"}) {
        EXPECT_EQ(setExpression(b, text), Zkad::eInvalidInput) << text;
        EXPECT_EQ(expressionOf(b), "2*a") << text;
    }
    // A parameter divided by 0 is taken (what the parameters read is known when they are
    // solved), but the solver's answer is no value of the parameter's.
    ASSERT_EQ(setExpression(b, "a/0"), Zkad::eOk);
    registerAll({a, b});
    tevbEvaluateParameters(drawing.get());
    EXPECT_TRUE(std::isfinite(valueOf(b)));

    const ZkDbObjectId dim = drawing.appendToModelSpace(new TevbDbColDimDistance);
    {
        ZkDbObjectPointer<TevbDbColParameter> p(a, ZkDb::kForWrite);
        ASSERT_EQ(p->setDrivenObjectId(dim), Zkad::eOk);
        for (double v : {double(NAN), double(INFINITY), 1e300}) {
            EXPECT_EQ(p->setValue(v), Zkad::eInvalidInput) << v;
            EXPECT_EQ(p->value(), 3.0) << v;
        }
    }
    EXPECT_EQ(dimensionValue(dim), 3.0);
}

// Undo reads an earlier state of a parameter over the current one: the equation read replaces
// the one in the parameter system, whose solver nodes must not outlive it.
TEST_F(NamedParameters, UndoingAnExpressionLeavesNoSolverNodeOfTheReplacedEquation) {
    const ZkDbObjectId a = addParameter(drawing.get(), "a");
    const ZkDbObjectId b = addParameter(drawing.get(), "b");
    ASSERT_EQ(setExpression(a, "3"), Zkad::eOk);
    ASSERT_EQ(setExpression(b, "a*a"), Zkad::eOk);
    registerAll({a, b});
    tevbEvaluateParameters(drawing.get());
    EXPECT_NEAR(valueOf(b), 9.0, 1e-9);
    drawing.db().setUndoRecording(true);
    ASSERT_EQ(setExpression(b, "a*a*a"), Zkad::eOk);
    tevbEvaluateParameters(drawing.get());
    EXPECT_NEAR(valueOf(b), 27.0, 1e-9);
    ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
    drawing.db().setUndoRecording(false);
    EXPECT_EQ(expressionOf(b), "a*a");
    tevbEvaluateParameters(drawing.get());
    EXPECT_NEAR(valueOf(b), 9.0, 1e-9);
}

// An undo or redo that erases or brings back a parameter takes it out of the parameter system
// or puts it back, as erasing and un-erasing do: with a = 5 and b = 2*a, setting a to 7 then
// gives what it gives in a drawing that reached the same state without undo.
TEST_F(NamedParameters, UndoAndRedoTakeAParameterOutOfTheSystemAndPutItBack) {
    enum class Step { kEraseB, kAddC };
    struct Case {
        const char* name;
        Step recorded;
        bool redo;
        bool bIn, cIn; // whether b and c are in the drawing at the end
    } cases[] = {
        {"b erased, undone", Step::kEraseB, false, true, false},
        {"b erased, undone, redone", Step::kEraseB, true, false, false},
        {"c added, undone", Step::kAddC, false, true, false},
        {"c added, undone, redone", Step::kAddC, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing fresh;
        ZkDbDatabase* db = fresh.get();
        ZelcorParameterManager* manager = zelcorFrameAccess()->parameterManager(db);
        ASSERT_NE(manager, nullptr);
        const ZkDbObjectId a = addParameter(db, "a");
        const ZkDbObjectId b = addParameter(db, "b");
        ASSERT_EQ(setExpression(a, "5"), Zkad::eOk);
        ASSERT_EQ(setExpression(b, "2*a"), Zkad::eOk);
        registerAll({a, b});
        tevbEvaluateParameters(db);
        ASSERT_NEAR(valueOf(b), 10.0, 1e-9);
        db->setUndoRecording(true);
        ZkDbObjectId added;
        if (c.recorded == Step::kEraseB) {
            ZkDbObjectPointer<TevbDbColParameter> p(b, ZkDb::kForWrite);
            ASSERT_EQ(p->erase(), Zkad::eOk);
        } else {
            added = addParameter(db, "c");
            ASSERT_EQ(setExpression(added, "a+1"), Zkad::eOk);
            registerAll({added});
            tevbEvaluateParameters(db);
        }
        ASSERT_EQ(db->undo(), Zkad::eOk);
        if (c.redo) ASSERT_EQ(db->redo(), Zkad::eOk);
        db->setUndoRecording(false);
        EXPECT_EQ(manager->isRegistered(b), c.bIn);
        if (!added.isNull()) EXPECT_EQ(manager->isRegistered(added), c.cIn);

        ASSERT_EQ(setExpression(a, "7"), Zkad::eOk);
        tevbEvaluateParameters(db);
        EXPECT_NEAR(valueOf(a), 7.0, 1e-9);
        if (c.bIn) EXPECT_NEAR(valueOf(b), 14.0, 1e-9);
        if (c.cIn) EXPECT_NEAR(valueOf(added), 8.0, 1e-9);
    }
}

} // namespace objects_parameter_test
