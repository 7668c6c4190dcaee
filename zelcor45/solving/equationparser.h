#pragma once

#include "zelcor45/solving/equationterm.h"

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>
#include <vector>

class ZkDbDatabase;

// Turns the expression of a named parameter into equation terms. The text parsed is the
// parameter's name, " = " and the expression. A linear reading (coefficient times parameter
// terms and constants) is tried first; when it fails the text is read as a general expression.
// Names resolve to parameter ids through the installed parameter access.
class TevbEquationParser {
public:
    // `db` is the drawing whose parameters the names refer to; null means the working drawing.
    TevbEquationParser(const std::string& name, const std::string& expression,
                       ZkDbDatabase* db = nullptr);
    virtual ~TevbEquationParser();
    TevbEquationParser(const TevbEquationParser&) = delete;
    TevbEquationParser& operator=(const TevbEquationParser&) = delete;

    // 0 when parsed; -44 one parameter twice in a linear equation; -45 no parameter at all;
    // -46 unbalanced parentheses or "=" inside them; -47 the expression does not end with a
    // number, a parameter or ")", or text is left that is no part of it; 3 an empty text.
    virtual Zkad::ErrorStatus parse();
    // Which reading succeeded: false linear, true general.
    virtual bool isNonlinear() const { return nonlinear_; }
    // Append the value, and the variable id, of every term in order.
    virtual Zkad::ErrorStatus getCoefficients(std::vector<double>& coefficients) const;
    virtual Zkad::ErrorStatus getVariableIds(std::vector<ZkDbObjectId>& ids) const;
    // The linear equation's constant: left side minus right side. 0 after a general reading.
    virtual double constant() const { return constant_; }
    virtual int termCount() const { return static_cast<int>(terms_.size()); }
    // A copy of the term; an empty term out of range.
    virtual TevbEquationTerm termAt(int index) const;

    // The last name looked up, for the caller's message about a name that failed.
    std::string lastName() const { return lastName_; }

private:
    enum class State { kExpectOperand, kExpectOperator, kExpectOpenParen };

    void nextToken();
    Zkad::ErrorStatus readLinear();
    Zkad::ErrorStatus readLinearTerm(double sign);
    Zkad::ErrorStatus readGeneral();
    Zkad::ErrorStatus readGeneralStep();
    Zkad::ErrorStatus checkStructure(bool wholeTextRead) const;
    Zkad::ErrorStatus resolveName(const std::string& name, ZkDbObjectId& id);

    std::string text_;
    std::string name_;
    bool nonlinear_ = false;
    size_t cursor_ = 0;
    ZkDbDatabase* database_ = nullptr;
    std::string identifier_;
    std::string lastName_;
    double number_ = 0.0;
    double constant_ = 0.0;
    TevbEquationTerm::Type token_ = TevbEquationTerm::kEnd;
    State state_ = State::kExpectOperand;
    std::vector<TevbEquationTerm> terms_;
    bool leftNameSeen_ = false;
};
