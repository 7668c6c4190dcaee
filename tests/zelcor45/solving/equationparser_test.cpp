/*
 * Gives the parser the left side of an equation and the text of its right side, then checks the
 * status, the reading chosen, the terms, the constant and the last name looked up. A linear
 * reading yields one coefficient term per parameter and a constant; a general reading yields the
 * whole equation as a flat list of operands and operators. Names are resolved through a parameter
 * access installed globally, so what a text means depends on which fake is installed when it is
 * parsed. Tests that install a fake of their own must put the fixture's one back before theirs is
 * destroyed.
 */
#include "zelcor45/solving/equationparser.h"

#include "zelcor45/solving/fake_parameter_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace solving_equationparser_test {

namespace {

using Term = TevbEquationTerm;

// A term as the test expects it: its kind, its value and, for a parameter, its name (an
// unknown name stands for the null id).
struct Expected {
    Term::Type type;
    // For a variable this is the coefficient of the linear reading, for a constant its number;
    // operators leave it at 0.
    double value = 0.0;
    const char* name = nullptr;
};

// The default of 0 is what a variable carries in the general reading, where a factor is a term of
// its own.
Expected var(const char* name, double coefficient = 0.0) {
    return {Term::kVariable, coefficient, name};
}
Expected num(double value) {
    return {Term::kConstant, value};
}
Expected op(Term::Type type) {
    return {type};
}

// Provides the parameters d2, d3 and sinx. d1, the usual left side, is left out on purpose of the
// set-up, so that each test decides whether it already exists; that changes the id of the first
// term and whether d1 may appear on the right.
class EquationParser : public WithFakeParameters {
protected:
    void SetUp() override {
        WithFakeParameters::SetUp();
        params.add("d2");
        params.add("d3");
        // Begins with the name of a function, so it shows whether function names are matched as
        // whole words.
        params.add("sinx");
    }

    // Compares the parser's terms one by one with the expected ones. A wrong count ends this
    // helper before the loop, but not the calling test, since an ASSERT returns only from the
    // function it stands in.
    void expectTerms(const TevbEquationParser& parser, const std::vector<Expected>& expected,
                     const std::string& label) {
        ASSERT_EQ(parser.termCount(), static_cast<int>(expected.size())) << label;
        for (size_t i = 0; i < expected.size(); ++i) {
            Term term = parser.termAt(static_cast<int>(i));
            EXPECT_EQ(term.type(), expected[i].type) << label << " term " << i;
            EXPECT_DOUBLE_EQ(term.value(), expected[i].value) << label << " term " << i;
            // A name missing from the fake is expected as the null id, and so are numbers and
            // operators, which have no name. This lets var("d1", 1) match both an existing and a
            // new d1.
            ZkDbObjectId id = expected[i].name ? params.idOf(expected[i].name) : ZkDbObjectId();
            EXPECT_EQ(term.variableId(), id) << label << " term " << i;
        }
    }
};

// Everything is brought to the left side, so a right-hand term changes its sign and the left
// parameter gets coefficient 1. For "2*d2 + 3" that is d1 - 2*d2 - 3 = 0: coefficients 1 and -2,
// constant -3.
TEST_F(EquationParser, LinearTextsGiveCoefficientTermsAndTheNegatedRightConstant) {
    params.add("d1");
    struct Case {
        const char* expression;
        std::vector<Expected> terms;
        double constant;
    };
    // Factors and divisors around a parameter fold into one coefficient: "2*d2/4" gives 2/4 = 0.5,
    // filed under d2 as -0.5. Plain numbers are summed before the sign changes: 5 - 1 = 4 gives
    // the constant -4. A minus in the text turns positive, as for "-d2" and "- 2*d3".
    const Case cases[] = {
        {"2*d2 + 3", {var("d1", 1), var("d2", -2)}, -3},
        {"d2/4", {var("d1", 1), var("d2", -0.25)}, 0},
        {"3/4*d2", {var("d1", 1), var("d2", -0.75)}, 0},
        {"-d2", {var("d1", 1), var("d2", 1)}, 0},
        {"d2*3/2", {var("d1", 1), var("d2", -1.5)}, 0},
        {"2*d2/4", {var("d1", 1), var("d2", -0.5)}, 0},
        {"d2*3", {var("d1", 1), var("d2", -3)}, 0},
        {"d2 - 2*d3 + 5 - 1", {var("d1", 1), var("d2", -1), var("d3", 2)}, -4},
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
    // The vector is not empty at the start, which shows that getCoefficients appends: 9.0 stays in
    // front of the parser's 1.0 and -2.0.
    std::vector<double> coefficients = {9.0};
    std::vector<ZkDbObjectId> ids;
    EXPECT_EQ(parser.getCoefficients(coefficients), Zkad::eOk);
    EXPECT_EQ(parser.getVariableIds(ids), Zkad::eOk);
    EXPECT_EQ(coefficients, (std::vector<double>{9.0, 1.0, -2.0}));
    // The ids come in the order of the coefficients, the new d1 first with its null id, so the two
    // lists can be paired by position.
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{ZkDbObjectId(), params.idOf("d2")}));
}

// When a text does not fit the linear form, the list starts with the left parameter and the assign
// sign and goes on with every operand and operator as written. Precedence is not resolved here:
// "d2 ? 1 : d3 >= 2" stays flat, its comparison last.
TEST_F(EquationParser, OtherTextsReadAsTheWholeExpressionInWrittenOrder) {
    params.add("d1");
    struct Case {
        const char* expression;
        std::vector<Expected> terms;
    };
    const Term::Type kAssign = Term::kAssign;
    // A sign before an operand becomes kNegate rather than a subtraction, and parentheses are kept
    // as terms, also those after a function name. "sin(30) * d2" thus makes eight terms: d1, the
    // assign sign, the function, the parenthesis, 30, the closing parenthesis, the times sign and
    // d2.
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
        // Numbers stay in the term list in this reading, so none of them may also be added to the
        // constant.
        EXPECT_DOUBLE_EQ(parser.constant(), 0.0) << c.expression;
        expectTerms(parser, c.terms, c.expression);
    }
}

TEST_F(EquationParser, MalformedTextsAnswerTheirStatus) {
    struct Case {
        const char* expression;
        // Whether the left parameter is in the dictionary beforehand; "d1 + 1" answers a repeated
        // variable if it is, and an unknown name if it is not.
        bool d1Exists;
        Zkad::ErrorStatus status;
    };
    // Where two faults meet, the table fixes which one is answered. "(" ends badly because an
    // operand is missing, while "(d2 d3" counts as unbalanced: its operand is complete and the
    // parenthesis still open. "d2) + (d3" has as many opening as closing parentheses, so comparing
    // totals would not be enough.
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
        // An unknown character is no end of a linear text either.
        {"5 $", false, Zkad::eParserBadEnd},
        {"d2 $ + d3", false, Zkad::eParserBadEnd},
        {"d2 ! d3", false, Zkad::eParserBadEnd},
        {"2e3", false, Zkad::eParserBadEnd}, // 2000, then "e3" where an operator belongs
        {"(d2 d3", false, Zkad::eParserUnbalanced},
    };
    for (const Case& c : cases) {
        // A fresh fake for each case keeps a d1 added for one text from being known to the next.
        FakeParameterAccess local;
        local.add("d2");
        local.add("d3");
        if (c.d1Exists) local.add("d1");
        zelcorSetParameterAccess(&local);
        TevbEquationParser parser("d1", c.expression);
        EXPECT_EQ(parser.parse(), c.status) << c.expression << (c.d1Exists ? " (d1 exists)" : "");
        // Must run before the local fake goes out of scope, or the global access would point to a
        // destroyed object. The check above is therefore an EXPECT; a failing ASSERT would return
        // and skip this line.
        zelcorSetParameterAccess(&params);
    }
}

TEST_F(EquationParser, ATextWithoutAnyParameterIsRefused) {
    // The left side is a number as well, so the text is well formed but no parameter occurs in the
    // whole equation.
    TevbEquationParser parser("5", "2*3");
    EXPECT_EQ(parser.parse(), Zkad::eParserNoVariable);
}

TEST_F(EquationParser, WithoutAParametersDictionaryNothingParses) {
    params.setDictionaryOpens(false);
    TevbEquationParser parser("d1", "2*d2");
    EXPECT_EQ(parser.parse(), Zkad::eParserBadEnd);
    // Not even the left side is kept. With a dictionary, a text refused at its start still leaves
    // two terms, d1 and the assign sign.
    EXPECT_EQ(parser.termCount(), 0);
    // The same parser is used again with no access installed at all; that has to end in a status
    // too, just like a dictionary that does not open.
    zelcorSetParameterAccess(nullptr);
    EXPECT_EQ(parser.parse(), Zkad::eParserBadEnd);
}

TEST_F(EquationParser, TheLastNameLookedUpStaysForTheMessage) {
    TevbEquationParser parser("d1", "d2 + d9");
    EXPECT_EQ(parser.parse(), Zkad::eParserBadEnd);
    // The name is recorded although its lookup fails, so a caller can tell which one was unknown.
    EXPECT_EQ(parser.lastName(), "d9");
}

TEST_F(EquationParser, NamesAreCaseSensitiveAndFunctionsNeedTheirExactSpelling) {
    params.add("SIN");
    params.add("d1");
    TevbEquationParser parser("d1", "SIN(d2)");
    // "SIN" is a parameter, so "(" after it is out of place.
    EXPECT_EQ(parser.parse(), Zkad::eParserBadEnd);
    // Parsing stops at the parenthesis, so d2 is never looked up and SIN remains the last name.
    EXPECT_EQ(parser.lastName(), "SIN");
}

// Any bytes at all, zero bytes and bytes above 127 included, read to one of the parser's
// answers, and as deep a nesting as the text holds reads in one pass.
TEST_F(EquationParser, AnyBytesAnswerAStatus) {
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    // The explicit length carries the zero byte into the string; a plain literal would end there.
    // The two long texts hold 100000 nested levels each, which a parser calling itself once per
    // level might not survive.
    std::vector<std::string> texts = {every,
                                      std::string("d2\0 + 1", 6),
                                      "0x",
                                      "0x1p",
                                      ".",
                                      "1e",
                                      std::string(100000, '('),
                                      std::string(100000, '-') + "d2"};
    // Any fixed start value other than zero would do; from zero the shifts below produce nothing
    // but zeros.
    uint32_t seed = 2463534242u;
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        // Lengths run from 0 to 39 and start again, so 2000 texts go through them 50 times and
        // include empty ones.
        const size_t length = i % 40;
        for (size_t j = 0; j < length; ++j) {
            seed ^= seed << 13; // xorshift: the same texts on every run
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // Odd rounds draw from all 256 byte values and mostly fail early. Even rounds draw
            // from 27 characters that occur in expressions, which gets further into the grammar.
            // The modulus must match the length of that literal.
            text += i % 2 ? every[seed % 256] : "d2 3.(-)*^=!<>?:sinfrac0x.e"[seed % 27];
        }
        texts.push_back(text);
    }
    // The complete set of statuses parse() may return for a text; a new parser status has to be
    // added here.
    const Zkad::ErrorStatus answers[] = {Zkad::eOk, Zkad::eParserRepeatedVariable,
                                         Zkad::eParserNoVariable, Zkad::eParserUnbalanced,
                                         Zkad::eParserBadEnd};
    for (const std::string& text : texts) {
        TevbEquationParser parser("d1", text);
        const Zkad::ErrorStatus es = parser.parse();
        // Which answer a random text gets does not matter here, only that it is one of the set.
        EXPECT_NE(std::find(std::begin(answers), std::end(answers), es), std::end(answers)) << es;
    }
    TevbEquationParser deep("d1", std::string(100000, '-') + "d2");
    EXPECT_EQ(deep.parse(), Zkad::eOk);
    // d1, the assign sign, 100000 negations and d2 make 100003 terms, so no level was dropped or
    // merged.
    EXPECT_EQ(deep.termCount(), 100003);
}

TEST_F(EquationParser, TermsOutOfRangeAreEmpty) {
    TevbEquationParser parser("d1", "d2*d3");
    ASSERT_EQ(parser.parse(), Zkad::eOk);
    // Both neighbours of the valid range 0 to termCount() - 1 are asked for; a caller gets an
    // empty term and no failure.
    EXPECT_EQ(parser.termAt(-1).type(), Term::kNone);
    EXPECT_EQ(parser.termAt(parser.termCount()).type(), Term::kNone);
}

// Every text below keeps the answer it had when the parser read linear texts and general ones
// in two separate passes and tried each function name in turn: status, reading, term count,
// constant and the last name looked up. Texts of each kind: linear forms with their signs and
// divisors, numbers the scan reads oddly, function names as whole words, parentheses,
// operators, unknown characters, repeated and unknown names; each with and without "d1" in
// the dictionary.
TEST_F(EquationParser, EveryTextKeepsItsAnswer) {
    struct Case {
        const char* expression;
        bool d1Exists;
        // In the rows below 0 stands for success and -47 for a bad end; -44 goes with a repeated
        // name and -46 with parentheses that do not pair up.
        int status;
        bool nonlinear;
        // For a refused text this counts the terms read before the stop: "d2 + d9" leaves 4,
        // namely d1, the assign sign, d2 and the plus sign.
        int termCount;
        double constant;
        const char* lastName;
    };
    // The second half repeats the texts of the first without d1 in the dictionary; only "d1" and
    // "d1 + d1" answer differently. With d1 known they are a repeated variable found in the linear
    // reading, which leaves one term. Otherwise the name is unknown and the general reading stops
    // after two. The long row of functions has 41 terms: eight calls of 4, seven plus signs, d1
    // and the assign sign. A factor of 0 stays linear, a divisor of 0 does not.
    const Case cases[] = {
        {"2*d2 + 3", true, 0, false, 2, -3, "d2"},
        {"+d2", true, 0, false, 2, 0, "d2"},
        {"--d2", true, 0, true, 5, 0, "d2"},
        {"- -d2", true, 0, true, 5, 0, "d2"},
        {"d2 - -3", true, 0, false, 2, -3, "d2"},
        {"2/0*d2", true, 0, true, 7, 0, "d2"},
        {"d2/0", true, 0, true, 5, 0, "d2"},
        {"d2*0", true, 0, false, 2, 0, "d2"},
        {"0*d2", true, 0, false, 2, 0, "d2"},
        {"d2/1e-12", true, -47, true, 5, 0, "d2"},
        {"d2 * 2 / 0", true, 0, true, 7, 0, "d2"},
        {"3/4*d2/2", true, 0, true, 9, 0, "d2"},
        {"1/2", true, 0, true, 5, 0, "d1"},
        {"5 $", true, -47, true, 3, 0, "d1"},
        {"5 $ d2", true, -47, true, 3, 0, "d1"},
        {"d2 ! d3", true, -47, true, 3, 0, "d2"},
        {"d2 != d3", true, 0, true, 5, 0, "d3"},
        {"2e", true, -47, true, 3, 0, "d1"},
        {"2e3", true, -47, true, 3, 0, "d1"},
        {"2e3*d2", true, -47, true, 3, 0, "d1"},
        {"0x1A", true, -47, true, 3, 0, "d1"},
        {"0x", true, -47, true, 2, 0, "d1"},
        {"0x*d2", true, -47, true, 2, 0, "d1"},
        {"0x1p3*d2", true, -47, true, 3, 0, "d1"},
        {". * d2", true, -47, true, 2, 0, "d1"},
        {"1..2*d2", true, 0, false, 2, 0, "d2"},
        {".5*d2", true, 0, false, 2, 0, "d2"},
        {"7.*d2", true, 0, false, 2, 0, "d2"},
        {"d2 = 3", true, 0, true, 5, 0, "d2"},
        {"d2 = d3", true, 0, true, 5, 0, "d3"},
        {"= d2", true, -47, true, 2, 0, "d1"},
        {"d2 + = 3", true, -47, true, 4, 0, "d2"},
        {"sin(d2)", true, 0, true, 6, 0, "d2"},
        {"sin (d2)", true, 0, true, 6, 0, "d2"},
        {"sin d2", true, -47, true, 3, 0, "d1"},
        {"sinx", true, 0, false, 2, 0, "sinx"},
        {"sinx(2)", true, -47, true, 3, 0, "sinx"},
        {"frac(d2)^2", true, 0, true, 8, 0, "d2"},
        {"fra(d2)", true, -47, true, 2, 0, "fra"},
        {"abs(-d2)", true, 0, true, 7, 0, "d2"},
        {"(((d2)))", true, 0, true, 9, 0, "d2"},
        {"((d2)", true, -46, true, 6, 0, "d2"},
        {"d2))", true, -46, true, 5, 0, "d2"},
        {")d2(", true, -47, true, 2, 0, "d1"},
        {"d2 ? d3 : 1", true, 0, true, 7, 0, "d3"},
        {"d2 ? : 1", true, -47, true, 4, 0, "d2"},
        {"d2 :", true, -47, true, 4, 0, "d2"},
        {"d1", true, -44, false, 1, 0, "d1"},
        {"d1 + d1", true, -44, false, 1, 0, "d1"},
        {"d2 + 2*d2", true, -44, false, 2, 0, "d2"},
        {"d3 - d2 + d3", true, -44, false, 3, 0, "d3"},
        {"d9", true, -47, true, 2, 0, "d9"},
        {"d2 + d9", true, -47, true, 4, 0, "d9"},
        {"d9 * d2", true, -47, true, 2, 0, "d9"},
        {"", true, -47, true, 2, 0, "d1"},
        {"   ", true, -47, true, 2, 0, "d1"},
        {"$", true, -47, true, 2, 0, "d1"},
        {"d2 $ + d3", true, -47, true, 3, 0, "d2"},
        {"d2 +$", true, -47, true, 4, 0, "d2"},
        {"1e400*d2", true, -47, true, 3, 0, "d1"},
        {"d2/1e400", true, -47, true, 5, 0, "d2"},
        {"x_1 + d2", true, -47, true, 2, 0, "x_1"},
        {"d2_", true, -47, true, 2, 0, "d2_"},
        {"_d2", true, -47, true, 2, 0, "d1"},
        {"\xc3\xa9", true, -47, true, 2, 0, "d1"},
        {"d2\td3", true, -47, true, 3, 0, "d2"},
        {"d2 * d3 * d9", true, -47, true, 6, 0, "d9"},
        {"2*d2*3", true, 0, true, 7, 0, "d2"},
        {"d2*3*d3", true, 0, true, 7, 0, "d3"},
        {"2 3", true, -47, true, 3, 0, "d1"},
        {"d2 d2", true, -47, true, 3, 0, "d2"},
        {"-(d2+d3)*-2", true, 0, true, 11, 0, "d3"},
        {"1 == 1 ? d2 : d3", true, 0, true, 9, 0, "d3"},
        {"d2 = = d3", true, -47, true, 4, 0, "d2"},
        {"d2==d3", true, 0, true, 5, 0, "d3"},
        {"d2 <= 3 >= 4 < 5 > 6", true, 0, true, 11, 0, "d2"},
        {"2 % d2", true, 0, true, 5, 0, "d2"},
        {"d2 ^ 0.5", true, 0, true, 5, 0, "d2"},
        {"sqr(d2) + atn(1) + log(d3) + exp(0) + sgn(d2) + int(d3) + tan(45) + cos(0)", true, 0,
         true, 41, 0, "d3"},
        {"2*d2 + 3", false, 0, false, 2, -3, "d2"},
        {"+d2", false, 0, false, 2, 0, "d2"},
        {"--d2", false, 0, true, 5, 0, "d2"},
        {"- -d2", false, 0, true, 5, 0, "d2"},
        {"d2 - -3", false, 0, false, 2, -3, "d2"},
        {"2/0*d2", false, 0, true, 7, 0, "d2"},
        {"d2/0", false, 0, true, 5, 0, "d2"},
        {"d2*0", false, 0, false, 2, 0, "d2"},
        {"0*d2", false, 0, false, 2, 0, "d2"},
        {"d2/1e-12", false, -47, true, 5, 0, "d2"},
        {"d2 * 2 / 0", false, 0, true, 7, 0, "d2"},
        {"3/4*d2/2", false, 0, true, 9, 0, "d2"},
        {"1/2", false, 0, true, 5, 0, "d1"},
        {"5 $", false, -47, true, 3, 0, "d1"},
        {"5 $ d2", false, -47, true, 3, 0, "d1"},
        {"d2 ! d3", false, -47, true, 3, 0, "d2"},
        {"d2 != d3", false, 0, true, 5, 0, "d3"},
        {"2e", false, -47, true, 3, 0, "d1"},
        {"2e3", false, -47, true, 3, 0, "d1"},
        {"2e3*d2", false, -47, true, 3, 0, "d1"},
        {"0x1A", false, -47, true, 3, 0, "d1"},
        {"0x", false, -47, true, 2, 0, "d1"},
        {"0x*d2", false, -47, true, 2, 0, "d1"},
        {"0x1p3*d2", false, -47, true, 3, 0, "d1"},
        {". * d2", false, -47, true, 2, 0, "d1"},
        {"1..2*d2", false, 0, false, 2, 0, "d2"},
        {".5*d2", false, 0, false, 2, 0, "d2"},
        {"7.*d2", false, 0, false, 2, 0, "d2"},
        {"d2 = 3", false, 0, true, 5, 0, "d2"},
        {"d2 = d3", false, 0, true, 5, 0, "d3"},
        {"= d2", false, -47, true, 2, 0, "d1"},
        {"d2 + = 3", false, -47, true, 4, 0, "d2"},
        {"sin(d2)", false, 0, true, 6, 0, "d2"},
        {"sin (d2)", false, 0, true, 6, 0, "d2"},
        {"sin d2", false, -47, true, 3, 0, "d1"},
        {"sinx", false, 0, false, 2, 0, "sinx"},
        {"sinx(2)", false, -47, true, 3, 0, "sinx"},
        {"frac(d2)^2", false, 0, true, 8, 0, "d2"},
        {"fra(d2)", false, -47, true, 2, 0, "fra"},
        {"abs(-d2)", false, 0, true, 7, 0, "d2"},
        {"(((d2)))", false, 0, true, 9, 0, "d2"},
        {"((d2)", false, -46, true, 6, 0, "d2"},
        {"d2))", false, -46, true, 5, 0, "d2"},
        {")d2(", false, -47, true, 2, 0, "d1"},
        {"d2 ? d3 : 1", false, 0, true, 7, 0, "d3"},
        {"d2 ? : 1", false, -47, true, 4, 0, "d2"},
        {"d2 :", false, -47, true, 4, 0, "d2"},
        {"d1", false, -47, true, 2, 0, "d1"},
        {"d1 + d1", false, -47, true, 2, 0, "d1"},
        {"d2 + 2*d2", false, -44, false, 2, 0, "d2"},
        {"d3 - d2 + d3", false, -44, false, 3, 0, "d3"},
        {"d9", false, -47, true, 2, 0, "d9"},
        {"d2 + d9", false, -47, true, 4, 0, "d9"},
        {"d9 * d2", false, -47, true, 2, 0, "d9"},
        {"", false, -47, true, 2, 0, "d1"},
        {"   ", false, -47, true, 2, 0, "d1"},
        {"$", false, -47, true, 2, 0, "d1"},
        {"d2 $ + d3", false, -47, true, 3, 0, "d2"},
        {"d2 +$", false, -47, true, 4, 0, "d2"},
        {"1e400*d2", false, -47, true, 3, 0, "d1"},
        {"d2/1e400", false, -47, true, 5, 0, "d2"},
        {"x_1 + d2", false, -47, true, 2, 0, "x_1"},
        {"d2_", false, -47, true, 2, 0, "d2_"},
        {"_d2", false, -47, true, 2, 0, "d1"},
        {"\xc3\xa9", false, -47, true, 2, 0, "d1"},
        {"d2\td3", false, -47, true, 3, 0, "d2"},
        {"d2 * d3 * d9", false, -47, true, 6, 0, "d9"},
        {"2*d2*3", false, 0, true, 7, 0, "d2"},
        {"d2*3*d3", false, 0, true, 7, 0, "d3"},
        {"2 3", false, -47, true, 3, 0, "d1"},
        {"d2 d2", false, -47, true, 3, 0, "d2"},
        {"-(d2+d3)*-2", false, 0, true, 11, 0, "d3"},
        {"1 == 1 ? d2 : d3", false, 0, true, 9, 0, "d3"},
        {"d2 = = d3", false, -47, true, 4, 0, "d2"},
        {"d2==d3", false, 0, true, 5, 0, "d3"},
        {"d2 <= 3 >= 4 < 5 > 6", false, 0, true, 11, 0, "d2"},
        {"2 % d2", false, 0, true, 5, 0, "d2"},
        {"d2 ^ 0.5", false, 0, true, 5, 0, "d2"},
        {"sqr(d2) + atn(1) + log(d3) + exp(0) + sgn(d2) + int(d3) + tan(45) + cos(0)", false, 0,
         true, 41, 0, "d3"},
    };
    for (const Case& c : cases) {
        // Built anew for each row, with sinx as in the fixture, so that d1 exists only where the
        // row asks for it.
        FakeParameterAccess local;
        local.add("d2");
        local.add("d3");
        local.add("sinx");
        if (c.d1Exists) local.add("d1");
        zelcorSetParameterAccess(&local);
        TevbEquationParser parser("d1", c.expression);
        const std::string label =
            std::string("d1 = ") + c.expression + (c.d1Exists ? " (d1 exists)" : "");
        EXPECT_EQ(parser.parse(), static_cast<Zkad::ErrorStatus>(c.status)) << label;
        EXPECT_EQ(parser.isNonlinear(), c.nonlinear) << label;
        EXPECT_EQ(parser.termCount(), c.termCount) << label;
        EXPECT_DOUBLE_EQ(parser.constant(), c.constant) << label;
        // Shows how far the lookup got: "_d2" leaves d1 because a name cannot start with an
        // underscore, whereas "x_1" is looked up and found unknown.
        EXPECT_EQ(parser.lastName(), c.lastName) << label;
        // A second parse of the same text answers the same.
        EXPECT_EQ(parser.parse(), static_cast<Zkad::ErrorStatus>(c.status)) << label;
        // The count proves that parse() starts from an empty list each time; if it appended, "2*d2
        // + 3" would now have 4 terms instead of 2.
        EXPECT_EQ(parser.termCount(), c.termCount) << label;
        // The parser is not used after this point, and the local fake is destroyed at the end of
        // the round, so the fixture's access has to be back by then.
        zelcorSetParameterAccess(&params);
    }
}

} // namespace

} // namespace solving_equationparser_test
