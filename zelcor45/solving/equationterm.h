#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstddef>

class ZkDbDwgFiler;

// One term of an equation: a number, a parameter, an operator, a parenthesis or a function,
// in the written order of the expression. Value class; copies are independent.
class TevbEquationTerm {
public:
    // The codes are filed; 32 to 34 are no term kinds.
    enum Type : int {
        kEnd = -1, // end of text (tokenizer only)
        kNone = 0, // unknown character (tokenizer only)
        kConstant = 1,
        kVariable = 2,
        kAssign = 3,
        kPlus = 4,
        kMinus = 5,
        kTimes = 6,
        kDivide = 7,
        kEqual = 8,
        kModulo = 9,
        kPower = 10,
        kOpenParen = 11,
        kCloseParen = 12,
        kGreaterEqual = 13,
        kGreater = 14,
        kLessEqual = 15,
        kLess = 16,
        kNotEqual = 17,
        kSin = 18,
        kCos = 19,
        kTan = 20,
        kAtan = 21,
        kAsin = 22,
        kAcos = 23,
        kSqrt = 24,
        kLn = 25,
        kLog = 26,
        kExp = 27,
        kAbs = 28,
        kSign = 29,
        kInt = 30,
        kFrac = 31,
        kNegate = 35, // "-" in front of an operand
        kQuestion = 36,
        kColon = 37,
    };

    TevbEquationTerm() = default;
    TevbEquationTerm(Type type, double value, const ZkDbObjectId& variableId = ZkDbObjectId())
        : variableId_(variableId), value_(value), type_(type) {}
    TevbEquationTerm(const TevbEquationTerm&) = default;
    TevbEquationTerm& operator=(const TevbEquationTerm&) = default;
    virtual ~TevbEquationTerm();

    Zkad::ErrorStatus copyFrom(const TevbEquationTerm& other);

    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    // The number of a constant term; in a linear parse the coefficient of a variable term.
    double value() const { return value_; }
    void setValue(double value) { value_ = value; }
    const ZkDbObjectId& variableId() const { return variableId_; }
    void setVariableId(const ZkDbObjectId& id) { variableId_ = id; }

    // A constant answers its number, a variable its parameter's value (stored, or the solver's
    // with `useSolverValues`); a parameter that cannot be read and every other kind answer 0.0.
    double evaluate(bool useSolverValues) const;
    // The same into `value`; false where evaluate answers 0.0 for a parameter it cannot read.
    bool read(bool useSolverValues, double& value) const;

    // How tightly the term binds; 0 for operands, parentheses and unknown codes.
    int precedence() const { return precedenceOf(type_); }
    static int precedenceOf(Type type);
    // The written name of a function term ("sin", "sqr", ...), null for kinds without one.
    static const char* functionName(Type type);
    // The function written as the `length` characters at `text` (exactly, case-sensitively);
    // kNone when they spell none.
    static Type functionNamed(const char* text, size_t length);
    static bool isFunction(Type type) { return (type >= kSin && type <= kFrac) || type == kNegate; }

    // The kind, then the number of a constant or the id of a parameter; 15 for a null filer.
    // Reading answers 0 whatever the filer says: the equation that reads its terms answers the
    // filer's status.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer);
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const;

private:
    ZkDbObjectId variableId_;
    double value_ = 0.0;
    Type type_ = kNone;
};
