#pragma once

#include "zelcor45/solving/equationterm.h"

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>
#include <vector>

class ZkDbDatabase;

// Turns the expression of a named parameter into equation terms. The text parsed is the
// parameter's name, " = " and the expression. A linear reading (coefficient times parameter
// terms and constants) answers when it succeeds; when it fails the text's general reading as an
// expression does. Both readings go side by side over one pass of the text, each name looked
// up once. Names resolve to parameter ids through the installed parameter access. Any bytes
// may be given, of any length: the parser does not recurse.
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
    // Where the linear reading stands inside one term (N, N*P, N*P/N2, N1/N2*P, P, P*N,
    // P*N/N2, P/N) or between two terms.
    enum class LinearState {
        kTermStart,
        kOperand,
        kAfterNumber,
        kNumberTimes,
        kNumberTimesName,
        kNumberOver,
        kNumberOverNumber,
        kNumberOverNumberTimes,
        kAfterName,
        kNameTimes,
        kNameTimesNumber,
        kDivisor,
        kAfterTerm,
    };
    // A reading still going, finished (the linear one only: it may end before the text does),
    // or stopped by a token it could not take.
    enum class Progress { kReading, kFinished, kStopped };
    // The text of a name read, as its place in the text.
    struct NameSpan {
        size_t start = 0;
        size_t length = 0;
    };

    void nextToken();
    bool scanNumber();
    Progress stepLinear(Zkad::ErrorStatus& es);
    Zkad::ErrorStatus stepGeneral();
    void appendLinearTerm(const ZkDbObjectId& id);
    Zkad::ErrorStatus checkStructure(bool wholeTextRead) const;
    Zkad::ErrorStatus resolveName(bool linear, ZkDbObjectId& id);

    std::string text_;
    std::string name_;
    bool nonlinear_ = false;
    size_t cursor_ = 0;
    ZkDbDatabase* database_ = nullptr;
    std::string identifier_; // the name handed to the lookup
    std::string lastName_;
    double number_ = 0.0;
    double constant_ = 0.0;
    TevbEquationTerm::Type token_ = TevbEquationTerm::kEnd;
    State state_ = State::kExpectOperand;
    std::vector<TevbEquationTerm> terms_;

    // The name token at the cursor: where it stands, and its lookup once one reading asked.
    NameSpan nameToken_;
    bool nameLookedUp_ = false;
    Zkad::ErrorStatus nameStatus_ = Zkad::eOk;
    ZkDbObjectId nameId_;
    bool nameIsLeftName_ = false;
    // False when the locale writes numbers with another decimal point than ".".
    bool plainDecimalPoint_ = true;

    // Each reading keeps its own left-name flag and last name; the linear one its own terms.
    bool leftNameSeen_ = false;
    bool linearLeftNameSeen_ = false;
    bool hasLastName_ = false;
    bool hasLinearLastName_ = false;
    NameSpan lastNameSpan_;
    NameSpan linearLastNameSpan_;
    LinearState linearState_ = LinearState::kTermStart;
    bool linearRightSide_ = false;
    double linearSign_ = 1.0;
    double linearFirst_ = 0.0;
    double linearCoefficient_ = 0.0;
    ZkDbObjectId linearId_;
    double linearConstant_ = 0.0;
    std::vector<TevbEquationTerm> linearTerms_;
};
