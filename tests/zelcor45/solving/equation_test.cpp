/*
 * Checks how equations are evaluated, closed, differentiated, listed and registered with the
 * solver. Most tests parse a text into terms, append these to a nonlinear equation and compare the
 * value and status of its residual; functions that have no written form are built term by term.
 * Fake parameters carry two values, a stored one and a solver one, and the flag passed to
 * residual(), evaluate() and derivative() selects the solver's when true. Derivatives are checked
 * against a central difference of the same residual, so those tests rely on evaluation being
 * right.
 */
#include "zelcor45/solving/equation.h"

#include "zelcor45/solving/equationparser.h"
#include "zelcor45/solving/solvernodes.h"
#include "zelcor45/solving/fake_parameter_access.h"

#include "dcm2d/dcm2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace solving_equation_test {

namespace {

using Term = TevbEquationTerm;

class EquationEvaluation : public WithFakeParameters {
protected:
    // The value of an expression: parsed as the general expression "x = <expression>", the
    // terms after "x =" evaluated alone.
    void evaluate(const std::string& expression, double& value, Zkad::ErrorStatus& es) {
        // The result comes back through references because ASSERT needs a void function. If
        // parsing fails, value and es keep what the caller put in them.
        TevbEquationParser parser("x", expression);
        ASSERT_EQ(parser.parse(), Zkad::eOk) << expression;
        ASSERT_TRUE(parser.isNonlinear()) << expression;
        ZelcorEquationNonlinear equation;
        // Terms 0 and 1 are "x" and "=". Without an "=" in the equation, the residual is the plain
        // value of the expression.
        for (int i = 2; i < parser.termCount(); ++i)
            equation.appendTerm(parser.termAt(i));
        es = equation.residual(false, value);
    }
};

TEST_F(EquationEvaluation, OperatorsFunctionsAndPrecedenceGiveTheirValues) {
    params.add("a", 5.0);
    params.add("b", 7.0);
    struct Case {
        const char* expression;
        double value;
    };
    // Some of these only come out right with one grouping: "2^3^2" is 8^2 = 64 and not 2^9 = 512,
    // "12/3/2" is 4/2 = 2, and "-(1 ? 3 : 4)^2" is (-3)^2 = 9. In "0 ? a : b + 1" the sum belongs
    // to the else branch, 7 + 1 = 8. The comparisons carry a tolerance: a difference of 1e-12
    // still counts as equal, one of 1e-4 does not.
    const Case cases[] = {
        {"2^3^2", 64.0},     // "^" is left-associative
        {"-2^2", 4.0},       // the leading minus binds tighter than "^"
        {"int(2.5)^2", 6.0}, // int binds like "^": the integer part of 6.25
        {"sin(30)^2", 0.25}, // sin binds tighter than "^"
        {"sin(30)", 0.5},    // degrees
        {"cos(60)", 0.5},
        {"tan(45)", 1.0},
        {"atn(1)", 45.0},
        {"log(100)", 2.0},
        {"exp(0)", 1.0},
        {"sqr(16)", 4.0},
        {"abs(-3)", 3.0},
        {"sgn(-3)", -1.0},
        {"sgn(0)", 0.0},
        {"int(-2.75)", -2.0},   // toward zero
        {"frac(-2.75)", -0.75}, // same sign as the number
        {"2+3*4", 14.0},
        {"(2+3)*4", 20.0},
        {"2*3^2", 18.0},
        {"12/3/2", 2.0},
        {"7 % 3", 1.0},
        {"(-2)^3", -8.0},
        {"1 == 1.000000000001", 1.0},
        {"1 == 1.0001", 0.0},
        {"2 != 2", 0.0},
        {"3 > 2", 1.0},
        {"2 > 2", 0.0},
        {"2 >= 2", 1.0},
        {"2 < 2", 0.0},
        {"2 <= 2", 1.0},
        {"a * b - 18", 17.0},
        {"1 ? a : b", 5.0},
        {"0 ? a : b", 7.0},
        {"0.000000000001 ? a : b", 7.0}, // not above the tolerance: false
        {"0 ? a : b + 1", 8.0},          // the else branch runs on as usual
        {"1 ? a : 0 ? 2 : 3", 5.0},
        {"2*(1 ? 3 : 4)+1", 7.0}, // the branches leave the ")" to its "("
        {"-(1 ? 3 : 4)^2", 9.0},
    };
    for (const Case& c : cases) {
        // No case expects -99.0 or eNotApplicable, so a result that was never written shows as a
        // failure.
        double value = -99.0;
        Zkad::ErrorStatus es = Zkad::eNotApplicable;
        evaluate(c.expression, value, es);
        EXPECT_NEAR(value, c.value, 1e-12) << c.expression;
        EXPECT_EQ(es, Zkad::eOk) << c.expression;
    }
}

TEST_F(EquationEvaluation, FailingOperatorsAndFunctionsAnswerTheirStandInWithStatus3) {
    struct Case {
        const char* expression;
        double value;
    };
    // Two kinds of bad divisor are told apart: an exact zero answers 0.0, while one of 1e-12
    // answers 1000 with the sign of the numerator, or 0.0 when the numerator is zero. A negative
    // base with a fractional exponent answers 0.0, so "(-8)^(1/3)" is not taken as the cube root
    // -2. In "1/0 + 2" the division counts as 0.0 and the sum is still 2.
    const Case cases[] = {
        {"1/0", 0.0},
        {"7/0", 0.0},
        {"5/0.000000000001", 1000.0},
        {"-5/0.000000000001", -1000.0},
        {"0/0.000000000001", 0.0},
        {"7 % 0", 0.0},
        {"0^2", 0.0},
        {"0^0", 0.0},
        {"(-8)^(1/3)", 0.0},
        {"sqr(-4)", 0.0},
        {"log(0)", -1000.0},
        {"log(-1)", -1000.0},
        {"1/0 + 2", 2.0}, // evaluation goes on after a failure
    };
    for (const Case& c : cases) {
        double value = -99.0;
        // Starts at eOk so that the failure status has to come from the evaluation.
        Zkad::ErrorStatus es = Zkad::eOk;
        evaluate(c.expression, value, es);
        EXPECT_NEAR(value, c.value, 1e-9) << c.expression;
        EXPECT_EQ(es, Zkad::eInvalidInput) << c.expression;
    }
}

TEST_F(EquationEvaluation, FunctionsWithoutTextFormClampOutsideTheirDomain) {
    struct Case {
        Term::Type function;
        double x;
        double value;
        Zkad::ErrorStatus status;
    };
    const double pi = 3.14159265358979323846;
    const Case cases[] = {
        {Term::kAsin, 0.5, 30.0, Zkad::eOk},
        {Term::kAsin, 1.5, pi / 2, Zkad::eInvalidInput},
        {Term::kAsin, -1.5, -pi / 2, Zkad::eInvalidInput},
        {Term::kAcos, 0.5, 60.0, Zkad::eOk},
        {Term::kAcos, -1.5, pi, Zkad::eInvalidInput},
        {Term::kAcos, 1.5, 0.0, Zkad::eInvalidInput},
        {Term::kLn, 1.0, 0.0, Zkad::eOk},
        {Term::kLn, 0.0, -1000.0, Zkad::eInvalidInput},
        {Term::kColon, 1.0, 0.0, Zkad::eOk}, // not a function: an operand of value 0.0
    };
    for (const Case& c : cases) {
        // A function term applies to the operand after it, so two terms without parentheses make
        // f(x).
        ZelcorEquationNonlinear equation;
        equation.appendTerm(Term(c.function, 0.0));
        equation.appendTerm(Term(Term::kConstant, c.x));
        double value = -99.0;
        EXPECT_EQ(equation.residual(false, value), c.status) << c.function << " " << c.x;
        EXPECT_NEAR(value, c.value, 1e-9) << c.function << " " << c.x;
    }
}

TEST_F(EquationEvaluation, ResidualIsLeftSideMinusRightSideWithStoredOrSolverValues) {
    // The last two arguments are the stored and the solver value. For d1 = 3 * d2 the stored
    // values give 6 - 3 * 2 = 0 and the solver's give 9 - 3 * 2 = 3.
    ZkDbObjectId d1 = params.add("d1", 6.0, 9.0);
    ZkDbObjectId d2 = params.add("d2", 2.0, 2.0);
    ZelcorEquationNonlinear equation;
    equation.appendTerm(Term(Term::kVariable, 0.0, d1));
    equation.appendTerm(Term(Term::kAssign, 0.0));
    equation.appendTerm(Term(Term::kConstant, 3.0));
    equation.appendTerm(Term(Term::kTimes, 0.0));
    equation.appendTerm(Term(Term::kVariable, 0.0, d2));
    double value = -99.0;
    EXPECT_EQ(equation.residual(false, value), Zkad::eOk);
    EXPECT_DOUBLE_EQ(value, 0.0);
    EXPECT_EQ(equation.residual(true, value), Zkad::eOk);
    EXPECT_DOUBLE_EQ(value, 3.0);

    // An equation without terms is no error; it has residual 0.0, which must replace the 3.0 left
    // in value.
    ZelcorEquationNonlinear empty;
    EXPECT_EQ(empty.residual(false, value), Zkad::eOk);
    EXPECT_DOUBLE_EQ(value, 0.0);
}

TEST_F(EquationEvaluation, AFailureBeforeTheLastEqualsSignIsStillReported) {
    TevbEquationParser parser("x", "1/0 = 2");
    ASSERT_EQ(parser.parse(), Zkad::eOk);
    ZelcorEquationNonlinear equation;
    // All terms are kept here, "x =" included, so the equation has two "=" signs and the failing
    // division stands between them. Its status has to outlast the evaluation of the final side.
    for (int i = 0; i < parser.termCount(); ++i)
        equation.appendTerm(parser.termAt(i));
    double value = 0.0;
    EXPECT_EQ(equation.residual(false, value), Zkad::eInvalidInput);
    EXPECT_DOUBLE_EQ(value, -2.0); // x (0.0) - 0.0 - 2
}

// Nesting is as deep as the text: parentheses, functions, leading minuses and "?" branches are
// followed on a stack of its own, so a hundred thousand levels evaluate in full, failures
// deep inside included.
TEST_F(EquationEvaluation, DeepNestingEvaluatesInFull) {
    params.add("a", 5.0);
    // An even number, which the sign cases below depend on: this many leading minuses cancel out
    // to 5, and one more gives -5.
    constexpr int kDepth = 100000;
    auto repeat = [](const char* piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    struct Case {
        std::string expression;
        double value;
        Zkad::ErrorStatus status;
    };
    // The "2 * (" case ends in "a * 0" so that the product stays 0; doubling a nonzero value a
    // hundred thousand times would overflow a double. In the last case sqr(-1) fails at the
    // innermost level and counts as 0.0, so adding a still gives 5 while the failure status is
    // kept.
    const Case cases[] = {
        {repeat("(", kDepth) + "a" + repeat(")", kDepth), 5.0, Zkad::eOk},
        {repeat("-", kDepth) + "a", 5.0, Zkad::eOk},
        {repeat("-", kDepth + 1) + "a", -5.0, Zkad::eOk},
        {repeat("abs(", kDepth) + "-a" + repeat(")", kDepth), 5.0, Zkad::eOk},
        {repeat("-(", kDepth) + "a" + repeat(")", kDepth) + " + 1", 6.0, Zkad::eOk},
        {repeat("1 ? ", kDepth) + "a" + repeat(" : 0", kDepth), 5.0, Zkad::eOk},
        {repeat("0 ? 1 : ", kDepth) + "a", 5.0, Zkad::eOk},
        {repeat("2 * (", kDepth) + "a * 0" + repeat(")", kDepth), 0.0, Zkad::eOk},
        {repeat("int(", kDepth) + "sqr(-1)" + repeat(")", kDepth) + " + a", 5.0,
         Zkad::eInvalidInput},
    };
    for (const Case& c : cases) {
        double value = -99.0;
        Zkad::ErrorStatus es = Zkad::eNotApplicable;
        evaluate(c.expression, value, es);
        // The expressions run to hundreds of thousands of characters, so a failure message shows
        // the first 12 and the length.
        const std::string label = c.expression.substr(0, 12) + "... (" +
                                  std::to_string(c.expression.size()) + " characters)";
        EXPECT_DOUBLE_EQ(value, c.value) << label;
        EXPECT_EQ(es, c.status) << label;
    }
}

TEST_F(EquationEvaluation, UnreadableParametersCountAsZero) {
    // The 4.0 held in each term must not come through: a readable parameter answers its own 6.0,
    // and an unreadable one, like an operator, answers 0.0.
    Term known(Term::kVariable, 4.0, params.add("d1", 6.0));
    Term unknown(Term::kVariable, 4.0, ZkDbObjectId(nullptr, 0x999));
    EXPECT_DOUBLE_EQ(known.evaluate(false), 6.0);
    EXPECT_DOUBLE_EQ(unknown.evaluate(false), 0.0);
    EXPECT_DOUBLE_EQ(Term(Term::kPlus, 4.0).evaluate(false), 0.0);
    // With no parameter access installed, even the parameter that was readable a moment ago counts
    // as zero.
    zelcorSetParameterAccess(nullptr);
    EXPECT_DOUBLE_EQ(known.evaluate(false), 0.0);
}

TEST_F(EquationEvaluation, ClosingAnExpressionEquatesItWithItsCurrentValue) {
    // Stored value 3 and solver value 100 are far apart, so the constant shows which was used: 3 *
    // 2 = 6 or 100 * 2 = 200.
    ZkDbObjectId d2 = params.add("d2", 3.0, 100.0);
    ZelcorEquationNonlinear equation;
    equation.appendTerm(Term(Term::kVariable, 0.0, d2));
    equation.appendTerm(Term(Term::kTimes, 0.0));
    equation.appendTerm(Term(Term::kConstant, 2.0));
    EXPECT_EQ(equation.closeAtCurrentValue(), Zkad::eOk);
    // The three terms of the expression plus the added "=" and constant.
    ASSERT_EQ(equation.termCount(), 5);
    EXPECT_EQ(equation.termAt(3).type(), Term::kAssign);
    EXPECT_EQ(equation.termAt(4).type(), Term::kConstant);
    EXPECT_DOUBLE_EQ(equation.termAt(4).value(), 6.0); // stored value, not the solver's
    double value = -99.0;
    EXPECT_EQ(equation.residual(false, value), Zkad::eOk);
    EXPECT_DOUBLE_EQ(value, 0.0);

    // An equation already has its "=": closing changes nothing.
    EXPECT_EQ(equation.closeAtCurrentValue(), Zkad::eOk);
    EXPECT_EQ(equation.termCount(), 5);
}

TEST(EquationTerm, OutOfRangeTermsAreEmptyAndCopiesAreIndependent) {
    ZelcorEquationNonlinear equation;
    Term term(Term::kConstant, 2.5);
    equation.appendTerm(term);
    // appendTerm() took a copy, so changing the original afterwards leaves the equation at 2.5.
    term.setValue(9.0);
    EXPECT_DOUBLE_EQ(equation.termAt(0).value(), 2.5);
    // The equation holds one term, so -1 and 1 are the indexes just outside on either side. Both
    // answer an empty term instead of failing.
    for (int index : {-1, 1}) {
        Term empty = equation.termAt(index);
        EXPECT_EQ(empty.type(), Term::kNone);
        EXPECT_DOUBLE_EQ(empty.value(), 0.0);
        EXPECT_TRUE(empty.variableId().isNull());
    }
    Term copy;
    EXPECT_EQ(copy.copyFrom(Term(Term::kVariable, 1.5, ZkDbObjectId(nullptr, 7))), Zkad::eOk);
    EXPECT_EQ(copy.type(), Term::kVariable);
    EXPECT_DOUBLE_EQ(copy.value(), 1.5);
    EXPECT_EQ(copy.variableId().handle(), 7u);
    EXPECT_EQ(equation.clearTerms(), Zkad::eOk);
    EXPECT_EQ(equation.termCount(), 0);
}

TEST(EquationTerm, PrecedencesFollowTheKindTable) {
    struct Case {
        Term::Type type;
        int precedence;
    };
    // These numbers stand behind the values tested above: kNegate at 8 outranks kPower at 6, which
    // makes "-2^2" equal 4, and kSin at 7 is applied before a following "^". kAbs and kFrac share
    // level 6 with kPower. A type number given by a bare cast, like kColon, answers 0.
    const Case cases[] = {
        {Term::kAssign, -1},  {Term::kConstant, 0}, {Term::kQuestion, 1}, {Term::kEqual, 2},
        {Term::kNotEqual, 2}, {Term::kLess, 3},     {Term::kPlus, 4},     {Term::kModulo, 5},
        {Term::kPower, 6},    {Term::kAbs, 6},      {Term::kFrac, 6},     {Term::kSin, 7},
        {Term::kExp, 7},      {Term::kNegate, 8},   {Term::kColon, 0},    {Term::Type(33), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Term(c.type, 0.0).precedence(), c.precedence) << c.type;
}

TEST(EquationVariables, LinearKeepsRepeatsNonlinearListsEachOnceAfterWhatIsThere) {
    ZkDbObjectId a(nullptr, 1), b(nullptr, 2), c(nullptr, 3);
    ZelcorEquationLinear linear;
    ASSERT_EQ(linear.setTermCount(3), Zkad::eOk);
    linear.setTerm(0, 1.0, a);
    linear.setTerm(1, 2.0, b);
    linear.setTerm(2, 3.0, a);
    std::vector<ZkDbObjectId> ids;
    linear.getVariableIds(ids);
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{a, b, a}));

    ZelcorEquationNonlinear nonlinear;
    // The plus terms carry no id and must add nothing to the list. The equation ends in an
    // operator, which does not matter here because it is listed and not evaluated.
    for (const ZkDbObjectId& id : {a, b, a, c}) {
        nonlinear.appendTerm(Term(Term::kVariable, 0.0, id));
        nonlinear.appendTerm(Term(Term::kPlus, 0.0));
    }
    // The list already holds c, so c is not added again and stays in front; a and b follow in the
    // order they first occur, and the second a is dropped.
    ids = {c};
    nonlinear.getVariableIds(ids);
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{c, a, b}));
}

// The node an equation has in the solver is kept in the module's registry under the equation:
// adding it to a system records it there, and a null node takes the entry out again.
TEST(EquationSolverNode, AddingRecordsTheNodeUnderTheEquationAndANullNodeRemovesIt) {
    DCM_dimension_system* system = DCM_create_dimension_system(1e-8, 1000.0);
    ZelcorEquationLinear linear;
    linear.setConstant(2.0);
    ZelcorEquationNonlinear nonlinear;
    nonlinear.appendTerm(Term(Term::kConstant, 1.0));
    // Both kinds go through the same steps by way of the base class pointer.
    for (ZelcorEquation* equation :
         {static_cast<ZelcorEquation*>(&linear), static_cast<ZelcorEquation*>(&nonlinear)}) {
        SCOPED_TRACE(equation->kind());
        EXPECT_EQ(equation->solverNode(), nullptr) << "in no system yet";
        equation->addToSystem(system);
        void* node = equation->solverNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(tevbSolverNodeForKey(equation), node);
        EXPECT_EQ(equation->setSolverNode(nullptr), Zkad::eOk);
        EXPECT_EQ(equation->solverNode(), nullptr);
        EXPECT_EQ(tevbSolverNodeForKey(equation), nullptr);
        // Putting the same node back restores the entry, so setSolverNode() works in both
        // directions and not only for removal.
        EXPECT_EQ(equation->setSolverNode(node), Zkad::eOk);
        EXPECT_EQ(tevbSolverNodeForKey(equation), node);
        // The entry is keyed by the address of a local equation, so it is taken out before the
        // system is deleted and the equation goes out of scope.
        EXPECT_EQ(equation->setSolverNode(nullptr), Zkad::eOk);
    }
    DCM_delete_dimension_system(system);
}

TEST(LinearEquation, SetTermRefusesBadIndexesAndNullIds) {
    ZkDbObjectId id(nullptr, 5);
    ZelcorEquationLinear equation;
    ASSERT_EQ(equation.setTermCount(2), Zkad::eOk);
    struct Case {
        int index;
        ZkDbObjectId id;
        Zkad::ErrorStatus status;
    };
    // A negative index and a null id are invalid input, while an index past the end has a status
    // of its own. Only the last case is accepted, and it fills slot 1.
    const Case cases[] = {
        {-1, id, Zkad::eInvalidInput},
        {0, ZkDbObjectId(), Zkad::eInvalidInput},
        {2, id, Zkad::eInvalidIndex}, // index equal to the term count
        {1, id, Zkad::eOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(equation.setTerm(c.index, 4.0, c.id), c.status) << c.index;
    // The refused call with a null id must leave slot 0 untouched, its coefficient of 4.0
    // included.
    EXPECT_TRUE(equation.variableAt(0).isNull());
    EXPECT_DOUBLE_EQ(equation.coefficientAt(0), 0.0);
    EXPECT_EQ(equation.variableAt(1), id);
    // A refused count keeps the existing terms.
    EXPECT_EQ(equation.setTermCount(-1), Zkad::eInvalidInput);
    EXPECT_EQ(equation.termCount(), 2);
}

TEST(LinearEquation, LookupsAnswerTheFirstTermAndZeroOutside) {
    ZkDbObjectId a(nullptr, 1), b(nullptr, 2);
    ZelcorEquationLinear equation;
    equation.setTermCount(3);
    equation.setTerm(0, 1.5, a);
    equation.setTerm(1, -2.0, b);
    equation.setTerm(2, 7.0, a);
    // a stands in slots 0 and 2. The answer is the first coefficient, not the last (7.0) and not
    // the sum (8.5).
    EXPECT_DOUBLE_EQ(equation.coefficientOf(a), 1.5);
    EXPECT_DOUBLE_EQ(equation.coefficientOf(ZkDbObjectId(nullptr, 3)), 0.0);
    EXPECT_DOUBLE_EQ(equation.coefficientAt(1), -2.0);
    EXPECT_DOUBLE_EQ(equation.coefficientAt(3), 0.0);
    EXPECT_TRUE(equation.variableAt(-1).isNull());
    EXPECT_EQ(equation.setConstant(-3.0), Zkad::eOk);
    EXPECT_DOUBLE_EQ(equation.constant(), -3.0);
    EXPECT_EQ(equation.kind(), ZelcorEquation::kLinear);
    EXPECT_EQ(ZelcorEquationNonlinear().kind(), ZelcorEquation::kNonlinear);
}

} // namespace

namespace {

// Equations "x = <expression>" over the parameters x, a and b, differentiated at the solver's
// values of the parameters (a and b are exact binary fractions, so the kinks below sit exactly
// on them).
class EquationDerivative : public WithFakeParameters {
protected:
    void SetUp() override {
        // The base SetUp runs before any parameter is added. The stored values are all 0.0 and
        // differ from the solver's, so a derivative taken at the wrong set of values is likely to
        // show.
        WithFakeParameters::SetUp();
        x = params.add("x", 0.0, 0.4);
        a = params.add("a", 0.0, 1.5);
        b = params.add("b", 0.0, 0.75);
    }

    // Unlike evaluate() above, this keeps the terms "x =", so the residual is x minus the
    // expression. For "(a + b)" the derivative by a is therefore -1, not 1.
    void parse(const std::string& expression, ZelcorEquationNonlinear& equation) {
        TevbEquationParser parser("x", expression);
        ASSERT_EQ(parser.parse(), Zkad::eOk) << expression;
        ASSERT_TRUE(parser.isNonlinear()) << expression;
        for (int i = 0; i < parser.termCount(); ++i)
            equation.appendTerm(parser.termAt(i));
    }

    // The residual's central difference by the parameter at the solver's values.
    double centralDifference(const ZelcorEquationNonlinear& equation, const ZkDbObjectId& id) {
        const double at = params.solverValue(id);
        // The step grows with the parameter but never falls below 1e-6: a at 1.5 moves by 1.5e-6,
        // x at 0.4 by 1e-6.
        const double h = 1e-6 * std::max(1.0, std::fabs(at));
        double up = 0.0, down = 0.0;
        params.setSolverValue(id, at + h);
        EXPECT_EQ(equation.residual(true, up), Zkad::eOk);
        params.setSolverValue(id, at - h);
        EXPECT_EQ(equation.residual(true, down), Zkad::eOk);
        // The value is put back because the parameters are shared by the differences and
        // derivatives that follow.
        params.setSolverValue(id, at);
        return (up - down) / (2.0 * h);
    }

    ZkDbObjectId x, a, b;
};

} // namespace

TEST_F(EquationDerivative, EachRuleMatchesTheCentralDifference) {
    // At a = 1.5 and b = 0.75 these stay clear of jumps and kinks, since a difference taken across
    // one would match no derivative. For example, a*b is 1.125, away from a whole number for int
    // and frac, and "a % (b - 0.1)" is 1.5 % 0.65 = 0.2 with quotient 2. New expressions need the
    // same check.
    const char* const expressions[] = {
        "(a + b)",
        "(a - 2*b)",
        "a*b*a",
        "a/b",
        "b/(a*a)",
        "a^3",
        "a^b",
        "2^a",
        "b^a",
        "(a*b)^2.5",
        "(-a)^3",
        "sin(a*30)",
        "cos(a*b*40)",
        "tan(a*20)",
        "atn(a*b)",
        "sqr(a + b)",
        "log(a*b)",
        "exp(a - b)",
        "abs(b - a)",
        "-a^2",
        "frac(a*b) * b",
        "int(a*b) + b",
        "sgn(b - a) * a",
        "a % (b - 0.1)",
        "(a + b) % 2",
        "1 ? a*b : b",
        "0 ? a : b*b",
        "a*x",
        "a = b*b",
        "2*(a - b)^2 = a",
        "a*a = b = a*b",
    };
    for (const char* expression : expressions) {
        ZelcorEquationNonlinear equation;
        parse(expression, equation);
        // x is included because it can occur on both sides: "a*x" gives the residual x - a*x,
        // whose derivative by x is 1 - 1.5 = -0.5.
        for (const ZkDbObjectId& id : {x, a, b}) {
            double exact = -99.0;
            ASSERT_EQ(equation.derivative(id, true, exact), Zkad::eOk) << expression;
            const double numeric = centralDifference(equation, id);
            // The tolerance is relative for slopes steeper than 1 and an absolute 1e-6 for flatter
            // ones, as the difference quotient loses digits with size.
            EXPECT_NEAR(exact, numeric, 1e-6 * std::max(1.0, std::fabs(numeric))) << expression;
        }
    }
}

// The functions without a written name: "x = f(b)", built term by term.
TEST_F(EquationDerivative, FunctionsWithoutTextFormMatchTheCentralDifference) {
    // b is used because 0.75 lies inside the domain of all three functions; a at 1.5 would be
    // outside that of arcsine and arccosine.
    for (Term::Type function : {Term::kAsin, Term::kAcos, Term::kLn}) {
        ZelcorEquationNonlinear equation;
        equation.appendTerm(Term(Term::kVariable, 0.0, x));
        equation.appendTerm(Term(Term::kAssign, 0.0));
        equation.appendTerm(Term(function, 0.0));
        equation.appendTerm(Term(Term::kVariable, 0.0, b));
        double exact = -99.0;
        ASSERT_EQ(equation.derivative(b, true, exact), Zkad::eOk) << function;
        EXPECT_NEAR(exact, centralDifference(equation, b), 1e-6) << function;
    }
}

// Where a term has no derivative the equation answers 2 and the solver takes a difference
// quotient; where the residual fails it answers the failure. A parameter the equation does not
// use has derivative 0.
TEST_F(EquationDerivative, JumpsKinksComparisonsAndFailuresGiveNoDerivative) {
    struct Case {
        const char* expression;
        bool byB; // differentiated by b, else by a
        Zkad::ErrorStatus status;
    };
    // Each refused case sits exactly on its critical point: 2*a and 4*b are both 3.0, a % 0.5 has
    // just wrapped to 0, and (a - 2.5)^(b + 1.25) is (-1)^2 with an exponent that moves. In "a ==
    // a" both sides move by the same amount, so the comparison cannot flip and the branch 3*a is
    // differentiated as usual.
    const Case cases[] = {
        {"abs(a - 1.5)", false, Zkad::eNotApplicable},        // the kink of abs
        {"sgn(b - 0.75) * 3", true, Zkad::eNotApplicable},    // the jump of sgn
        {"int(2*a)", false, Zkad::eNotApplicable},            // int and frac jump at whole numbers
        {"frac(4*b) + a", true, Zkad::eNotApplicable},        //
        {"a % 0.5", false, Zkad::eNotApplicable},             // the wrap of the remainder
        {"sqr(a - 1.5)", false, Zkad::eNotApplicable},        // the root at zero
        {"a > b ? a : b", false, Zkad::eNotApplicable},       // a comparison of moving sides
        {"(a - 2.5)^(b + 1.25)", true, Zkad::eNotApplicable}, // a negative base, moving exponent
        {"1/(a - 1.5)", false, Zkad::eInvalidInput},          // the residual itself fails
        {"a == a ? 3*a : b", false, Zkad::eOk},               // sides moving together
    };
    for (const Case& c : cases) {
        ZelcorEquationNonlinear equation;
        parse(c.expression, equation);
        double value = -99.0;
        EXPECT_EQ(equation.derivative(c.byB ? b : a, true, value), c.status) << c.expression;
        // A refused derivative must also overwrite value with 0.0 and not leave the -99.0 in
        // place.
        if (c.status != Zkad::eOk) EXPECT_EQ(value, 0.0) << c.expression;
    }
    ZelcorEquationNonlinear unrelated;
    parse("a*a", unrelated);
    double value = -99.0;
    EXPECT_EQ(unrelated.derivative(b, true, value), Zkad::eOk);
    EXPECT_EQ(value, 0.0);
    // An unreadable parameter reads as the constant 0.0 whatever the solver holds.
    ZelcorEquationNonlinear unreadable;
    const ZkDbObjectId nobody(nullptr, 0x999);
    unreadable.appendTerm(Term(Term::kVariable, 0.0, nobody));
    unreadable.appendTerm(Term(Term::kAssign, 0.0));
    unreadable.appendTerm(Term(Term::kConstant, 2.0));
    // The term does name this id, so the answer is eNotApplicable and not the plain 0.0 with eOk
    // of an unused parameter.
    EXPECT_EQ(unreadable.derivative(nobody, true, value), Zkad::eNotApplicable);
}

} // namespace solving_equation_test
