#include "zelcor45/solving/equationparser.h"

#include "zelcor45/solving/fake_parameter_access.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Term = TevbEquationTerm;

// A term as the test expects it: its kind, its value and, for a parameter, its name (an
// unknown name stands for the null id).
struct Expected {
    Term::Type type;
    double value = 0.0;
    const char* name = nullptr;
};

Expected var(const char* name, double coefficient = 0.0) {
    return {Term::kVariable, coefficient, name};
}
Expected num(double value) {
    return {Term::kConstant, value};
}
Expected op(Term::Type type) {
    return {type};
}

class EquationParser : public WithFakeParameters {
protected:
    void SetUp() override {
        WithFakeParameters::SetUp();
        params.add("d2");
        params.add("d3");
        params.add("sinx");
    }

    void expectTerms(const TevbEquationParser& parser, const std::vector<Expected>& expected,
                     const std::string& label) {
        ASSERT_EQ(parser.termCount(), static_cast<int>(expected.size())) << label;
        for (size_t i = 0; i < expected.size(); ++i) {
            Term term = parser.termAt(static_cast<int>(i));
            EXPECT_EQ(term.type(), expected[i].type) << label << " term " << i;
            EXPECT_DOUBLE_EQ(term.value(), expected[i].value) << label << " term " << i;
            ZkDbObjectId id = expected[i].name ? params.idOf(expected[i].name) : ZkDbObjectId();
            EXPECT_EQ(term.variableId(), id) << label << " term " << i;
        }
    }
};

TEST_F(EquationParser, LinearTextsGiveCoefficientTermsAndTheNegatedRightConstant) {
    params.add("d1");
    struct Case {
        const char* expression;
        std::vector<Expected> terms;
        double constant;
    };
    const Case cases[] = {
        {"2*d2 + 3", {var("d1", 1), var("d2", -2)}, -3},
        {"d2/4", {var("d1", 1), var("d2", -0.25)}, 0},
        {"3/4*d2", {var("d1", 1), var("d2", -0.75)}, 0},
        {"-d2", {var("d1", 1), var("d2", 1)}, 0},
        {"d2*3/2", {var("d1", 1), var("d2", -1.5)}, 0},
        {"2*d2/4", {var("d1", 1), var("d2", -0.5)}, 0},
        {"d2*3", {var("d1", 1), var("d2", -3)}, 0},
        {"d2 - 2*d3 + 5 - 1", {var("d1", 1), var("d2", -1), var("d3", 2)}, -4},
        {"5 $", {var("d1", 1)}, -5}, // an unknown character ends the right side
        {"sinx * 2", {var("d1", 1), var("sinx", -2)}, 0}, // a function name only as a whole word
    };
    for (const Case& c : cases) {
        TevbEquationParser parser("d1", c.expression);
        EXPECT_EQ(parser.parse(), Zkad::eOk) << c.expression;
        EXPECT_FALSE(parser.isNonlinear()) << c.expression;
        EXPECT_DOUBLE_EQ(parser.constant(), c.constant) << c.expression;
        expectTerms(parser, c.terms, c.expression);
    }
}

TEST_F(EquationParser, ANewParameterMayNameItselfOnceWithANullId) {
    TevbEquationParser parser("d1", "2*d2 + 3");
    ASSERT_EQ(parser.parse(), Zkad::eOk);
    EXPECT_FALSE(parser.isNonlinear());
    expectTerms(parser, {var("d1", 1), var("d2", -2)}, "d1 = 2*d2 + 3");
    std::vector<double> coefficients = {9.0};
    std::vector<ZkDbObjectId> ids;
    EXPECT_EQ(parser.getCoefficients(coefficients), Zkad::eOk);
    EXPECT_EQ(parser.getVariableIds(ids), Zkad::eOk);
    EXPECT_EQ(coefficients, (std::vector<double>{9.0, 1.0, -2.0}));
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{ZkDbObjectId(), params.idOf("d2")}));
}

TEST_F(EquationParser, OtherTextsReadAsTheWholeExpressionInWrittenOrder) {
    params.add("d1");
    struct Case {
        const char* expression;
        std::vector<Expected> terms;
    };
    const Term::Type kAssign = Term::kAssign;
    const Case cases[] = {
        {"d2*d3", {var("d1"), op(kAssign), var("d2"), op(Term::kTimes), var("d3")}},
        {"sin(30) * d2",
         {var("d1"), op(kAssign), op(Term::kSin), op(Term::kOpenParen), num(30),
          op(Term::kCloseParen), op(Term::kTimes), var("d2")}},
        {"-(d2)",
         {var("d1"), op(kAssign), op(Term::kNegate), op(Term::kOpenParen), var("d2"),
          op(Term::kCloseParen)}},
        {"d2 ? 1 : d3 >= 2",
         {var("d1"), op(kAssign), var("d2"), op(Term::kQuestion), num(1), op(Term::kColon),
          var("d3"), op(Term::kGreaterEqual), num(2)}},
        {"d2 == 1 != d3 <= 0 < 1 > 2 % 3 ^ 4",
         {var("d1"), op(kAssign), var("d2"), op(Term::kEqual), num(1), op(Term::kNotEqual),
          var("d3"), op(Term::kLessEqual), num(0), op(Term::kLess), num(1), op(Term::kGreater),
          num(2), op(Term::kModulo), num(3), op(Term::kPower), num(4)}},
        // A zero divisor is no linear coefficient; evaluation deals with it.
        {"d2/0", {var("d1"), op(kAssign), var("d2"), op(Term::kDivide), num(0)}},
    };
    for (const Case& c : cases) {
        TevbEquationParser parser("d1", c.expression);
        EXPECT_EQ(parser.parse(), Zkad::eOk) << c.expression;
        EXPECT_TRUE(parser.isNonlinear()) << c.expression;
        EXPECT_DOUBLE_EQ(parser.constant(), 0.0) << c.expression;
        expectTerms(parser, c.terms, c.expression);
    }
}

TEST_F(EquationParser, MalformedTextsAnswerTheirStatus) {
    struct Case {
        const char* expression;
        bool d1Exists;
        Zkad::ErrorStatus status;
    };
    const Case cases[] = {
        {"d1 + 1", true, Zkad::eParserRepeatedVariable},
        {"d2 + d2", false, Zkad::eParserRepeatedVariable},
        {"d2 + d2*d3", false, Zkad::eParserRepeatedVariable}, // final: no general reading
        {"d1 + 1", false, Zkad::eParserBadEnd}, // the second d1 is unknown; "=" ends the terms
        {"(d2 + 1", false, Zkad::eParserUnbalanced},
        {"(d2 = 1)", false, Zkad::eParserUnbalanced},
        {"d2) + (d3", false, Zkad::eParserUnbalanced}, // closed before it was opened
        {"d2 +", false, Zkad::eParserBadEnd},
        {"sin", false, Zkad::eParserBadEnd},
        {"sin 30", false, Zkad::eParserBadEnd},
        {"(", false, Zkad::eParserBadEnd},
        {"", false, Zkad::eParserBadEnd},
        {"d9 * 2", false, Zkad::eParserBadEnd}, // unknown name
        // Text left over after a complete-looking expression is refused.
        {"d2 d3", false, Zkad::eParserBadEnd},
        {"d2 * d3 $", false, Zkad::eParserBadEnd},
        {"2e3", false, Zkad::eParserBadEnd}, // 2000, then "e3" where an operator belongs
        {"(d2 d3", false, Zkad::eParserUnbalanced},
    };
    for (const Case& c : cases) {
        FakeParameterAccess local;
        local.add("d2");
        local.add("d3");
        if (c.d1Exists) local.add("d1");
        zelcorSetParameterAccess(&local);
        TevbEquationParser parser("d1", c.expression);
        EXPECT_EQ(parser.parse(), c.status) << c.expression << (c.d1Exists ? " (d1 exists)" : "");
        zelcorSetParameterAccess(&params);
    }
}

TEST_F(EquationParser, ATextWithoutAnyParameterIsRefused) {
    TevbEquationParser parser("5", "2*3");
    EXPECT_EQ(parser.parse(), Zkad::eParserNoVariable);
}

TEST_F(EquationParser, WithoutAParametersDictionaryNothingParses) {
    params.setDictionaryOpens(false);
    TevbEquationParser parser("d1", "2*d2");
    EXPECT_EQ(parser.parse(), Zkad::eParserBadEnd);
    EXPECT_EQ(parser.termCount(), 0);
    zelcorSetParameterAccess(nullptr);
    EXPECT_EQ(parser.parse(), Zkad::eParserBadEnd);
}

TEST_F(EquationParser, TheLastNameLookedUpStaysForTheMessage) {
    TevbEquationParser parser("d1", "d2 + d9");
    EXPECT_EQ(parser.parse(), Zkad::eParserBadEnd);
    EXPECT_EQ(parser.lastName(), "d9");
}

TEST_F(EquationParser, NamesAreCaseSensitiveAndFunctionsNeedTheirExactSpelling) {
    params.add("SIN");
    params.add("d1");
    TevbEquationParser parser("d1", "SIN(d2)");
    // "SIN" is a parameter, so "(" after it is out of place.
    EXPECT_EQ(parser.parse(), Zkad::eParserBadEnd);
    EXPECT_EQ(parser.lastName(), "SIN");
}

TEST_F(EquationParser, TermsOutOfRangeAreEmpty) {
    TevbEquationParser parser("d1", "d2*d3");
    ASSERT_EQ(parser.parse(), Zkad::eOk);
    EXPECT_EQ(parser.termAt(-1).type(), Term::kNone);
    EXPECT_EQ(parser.termAt(parser.termCount()).type(), Term::kNone);
}

} // namespace
