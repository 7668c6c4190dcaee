#include "zelcor45/solving/equationparser.h"

#include "zelcor45/solving/parameteraccess.h"

#include "zk/db/database.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using Term = TevbEquationTerm;

// Divisors of a linear term smaller than this count as zero, as they do in evaluation.
constexpr double kTolerance = 1e-11;

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isNameChar(char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '_';
}
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

bool isGeneralOperator(Term::Type type) {
    switch (type) {
    case Term::kAssign:
    case Term::kPlus:
    case Term::kMinus:
    case Term::kTimes:
    case Term::kDivide:
    case Term::kEqual:
    case Term::kModulo:
    case Term::kPower:
    case Term::kGreaterEqual:
    case Term::kGreater:
    case Term::kLessEqual:
    case Term::kLess:
    case Term::kNotEqual:
    case Term::kQuestion:
    case Term::kColon:
        return true;
    default:
        return false;
    }
}

} // namespace

TevbEquationParser::TevbEquationParser(const std::string& name, const std::string& expression,
                                       ZkDbDatabase* db)
    : text_(name + " = " + expression), name_(name), database_(db ? db : zkdbWorkingDatabase()) {}

TevbEquationParser::~TevbEquationParser() = default;

Zkad::ErrorStatus TevbEquationParser::getCoefficients(std::vector<double>& coefficients) const {
    for (const Term& term : terms_)
        coefficients.push_back(term.value());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbEquationParser::getVariableIds(std::vector<ZkDbObjectId>& ids) const {
    for (const Term& term : terms_)
        ids.push_back(term.variableId());
    return Zkad::eOk;
}

TevbEquationTerm TevbEquationParser::termAt(int index) const {
    if (index < 0 || index >= termCount()) return TevbEquationTerm();
    return terms_[static_cast<size_t>(index)];
}

// Reads one token at the cursor into token_ (with identifier_ or number_). An unknown
// character leaves the cursor where it is.
void TevbEquationParser::nextToken() {
    while (cursor_ < text_.size() && text_[cursor_] == ' ')
        ++cursor_;
    if (cursor_ >= text_.size()) {
        token_ = Term::kEnd;
        return;
    }
    const char c = text_[cursor_];
    const char following = cursor_ + 1 < text_.size() ? text_[cursor_ + 1] : '\0';
    auto take = [this](Term::Type type, size_t length) {
        token_ = type;
        cursor_ += length;
    };
    switch (c) {
    case '!':
        if (following == '=') return take(Term::kNotEqual, 2);
        token_ = Term::kNone;
        return;
    case '%':
        return take(Term::kModulo, 1);
    case '(':
        return take(Term::kOpenParen, 1);
    case ')':
        return take(Term::kCloseParen, 1);
    case '*':
        return take(Term::kTimes, 1);
    case '+':
        return take(Term::kPlus, 1);
    case '-':
        return take(Term::kMinus, 1);
    case '/':
        return take(Term::kDivide, 1);
    case ':':
        return take(Term::kColon, 1);
    case '<':
        return following == '=' ? take(Term::kLessEqual, 2) : take(Term::kLess, 1);
    case '=':
        return following == '=' ? take(Term::kEqual, 2) : take(Term::kAssign, 1);
    case '>':
        return following == '=' ? take(Term::kGreaterEqual, 2) : take(Term::kGreater, 1);
    case '?':
        return take(Term::kQuestion, 1);
    case '^':
        return take(Term::kPower, 1);
    default:
        break;
    }

    // Function names match case-sensitively and only as whole names: "sinx" and "SIN" are
    // parameter names.
    for (int code = Term::kSin; code <= Term::kFrac; ++code) {
        const char* function = Term::functionName(static_cast<Term::Type>(code));
        if (!function) continue;
        const size_t length = std::strlen(function);
        if (text_.compare(cursor_, length, function) != 0) continue;
        const size_t after = cursor_ + length;
        if (after < text_.size() && isNameChar(text_[after])) continue;
        return take(static_cast<Term::Type>(code), length);
    }

    if (isLetter(c)) {
        size_t end = cursor_ + 1;
        while (end < text_.size() && isNameChar(text_[end]))
            ++end;
        identifier_ = text_.substr(cursor_, end - cursor_);
        return take(Term::kVariable, end - cursor_);
    }

    // The scan takes an exponent into the value, but the cursor passes digits and points only:
    // in 2e3 the value is 2000 and "e3" is read next.
    if (isNumberChar(c) && std::sscanf(text_.c_str() + cursor_, "%lg", &number_) == 1) {
        size_t end = cursor_;
        while (end < text_.size() && isNumberChar(text_[end]))
            ++end;
        return take(Term::kConstant, end - cursor_);
    }
    token_ = Term::kNone;
}

Zkad::ErrorStatus TevbEquationParser::parse() {
    if (text_.empty()) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = readLinear();
    if (es == Zkad::eOk || es == Zkad::eParserRepeatedVariable) return es;
    return readGeneral();
}

// Both sides as sums of linear terms; the right side enters negated, so the terms and the
// constant read "left minus right = 0".
Zkad::ErrorStatus TevbEquationParser::readLinear() {
    terms_.clear();
    constant_ = 0.0;
    leftNameSeen_ = false;
    nonlinear_ = false;
    cursor_ = 0;
    nextToken();
    Zkad::ErrorStatus es = readLinearTerm(1.0);
    if (es != Zkad::eOk) return es;
    while (token_ != Term::kAssign) {
        double sign = 0.0;
        if (token_ == Term::kPlus)
            sign = 1.0;
        else if (token_ == Term::kMinus)
            sign = -1.0;
        else
            return Zkad::eInvalidInput;
        nextToken();
        es = readLinearTerm(sign);
        if (es != Zkad::eOk) return es;
    }

    nextToken();
    es = readLinearTerm(-1.0);
    if (es != Zkad::eOk) return es;
    while (token_ != Term::kEnd) {
        // An unknown character ends the right side; what follows it is not read.
        if (token_ == Term::kNone) return Zkad::eOk;
        double sign = 0.0;
        if (token_ == Term::kPlus)
            sign = -1.0;
        else if (token_ == Term::kMinus)
            sign = 1.0;
        else
            return Zkad::eInvalidInput;
        nextToken();
        es = readLinearTerm(sign);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

// One of N, N*P, N*P/N2, N1/N2*P, P, P*N, P*N/N2, P/N with an optional sign in front. A zero
// divisor makes the term non-linear, so the general reading takes the text.
Zkad::ErrorStatus TevbEquationParser::readLinearTerm(double sign) {
    auto outOfPlace = [this]() {
        if (token_ == Term::kAssign) nextToken();
        return Zkad::eInvalidInput;
    };
    auto readDivisor = [this](double& divisor) {
        if (token_ != Term::kConstant || std::fabs(number_) < kTolerance) return false;
        divisor = number_;
        nextToken();
        return true;
    };

    if (token_ == Term::kPlus) {
        nextToken();
    } else if (token_ == Term::kMinus) {
        sign = -sign;
        nextToken();
    }

    ZkDbObjectId id;
    if (token_ == Term::kConstant) {
        const double first = number_;
        nextToken();
        if (token_ == Term::kTimes) {
            nextToken();
            if (token_ != Term::kVariable) return outOfPlace();
            Zkad::ErrorStatus es = resolveName(identifier_, id);
            if (es != Zkad::eOk) return es;
            nextToken();
            double coefficient = sign * first;
            if (token_ == Term::kDivide) {
                nextToken();
                double divisor = 1.0;
                if (!readDivisor(divisor)) return outOfPlace();
                coefficient /= divisor;
            }
            terms_.emplace_back(Term::kVariable, coefficient, id);
            return Zkad::eOk;
        }
        if (token_ == Term::kDivide) {
            nextToken();
            double divisor = 1.0;
            if (!readDivisor(divisor)) return outOfPlace();
            if (token_ != Term::kTimes) return outOfPlace();
            nextToken();
            if (token_ != Term::kVariable) return outOfPlace();
            Zkad::ErrorStatus es = resolveName(identifier_, id);
            if (es != Zkad::eOk) return es;
            nextToken();
            terms_.emplace_back(Term::kVariable, sign * first / divisor, id);
            return Zkad::eOk;
        }
        constant_ += sign * first;
        return Zkad::eOk;
    }

    if (token_ != Term::kVariable) return outOfPlace();
    Zkad::ErrorStatus es = resolveName(identifier_, id);
    if (es != Zkad::eOk) return es;
    nextToken();
    double coefficient = sign;
    if (token_ == Term::kTimes) {
        nextToken();
        if (token_ != Term::kConstant) return outOfPlace();
        coefficient *= number_;
        nextToken();
        if (token_ == Term::kDivide) {
            nextToken();
            double divisor = 1.0;
            if (!readDivisor(divisor)) return outOfPlace();
            coefficient /= divisor;
        }
    } else if (token_ == Term::kDivide) {
        nextToken();
        double divisor = 1.0;
        if (!readDivisor(divisor)) return outOfPlace();
        coefficient /= divisor;
    }
    terms_.emplace_back(Term::kVariable, coefficient, id);
    return Zkad::eOk;
}

// The whole text as a flat term list in written order. The reading stops at the first token
// that does not fit; the answer is the structural check of what was collected.
Zkad::ErrorStatus TevbEquationParser::readGeneral() {
    terms_.clear();
    leftNameSeen_ = false;
    nonlinear_ = true;
    constant_ = 0.0;
    cursor_ = 0;
    state_ = State::kExpectOperand;
    nextToken();
    bool wholeTextRead = true;
    while (token_ != Term::kEnd) {
        if (readGeneralStep() != Zkad::eOk) {
            wholeTextRead = false;
            break;
        }
        nextToken();
    }
    return checkStructure(wholeTextRead);
}

Zkad::ErrorStatus TevbEquationParser::readGeneralStep() {
    switch (state_) {
    case State::kExpectOperand:
        if (token_ == Term::kConstant) {
            terms_.emplace_back(Term::kConstant, number_);
            state_ = State::kExpectOperator;
            return Zkad::eOk;
        }
        if (token_ == Term::kVariable) {
            ZkDbObjectId id;
            Zkad::ErrorStatus es = resolveName(identifier_, id);
            if (es != Zkad::eOk) return es;
            terms_.emplace_back(Term::kVariable, 0.0, id);
            state_ = State::kExpectOperator;
            return Zkad::eOk;
        }
        if (token_ == Term::kMinus) {
            terms_.emplace_back(Term::kNegate, 0.0);
            return Zkad::eOk;
        }
        if (token_ == Term::kOpenParen) {
            terms_.emplace_back(Term::kOpenParen, 0.0);
            return Zkad::eOk;
        }
        if (token_ >= Term::kSin && token_ <= Term::kFrac) {
            terms_.emplace_back(token_, 0.0);
            state_ = State::kExpectOpenParen;
            return Zkad::eOk;
        }
        return Zkad::eInvalidInput;
    case State::kExpectOperator:
        if (isGeneralOperator(token_)) {
            terms_.emplace_back(token_, 0.0);
            state_ = State::kExpectOperand;
            return Zkad::eOk;
        }
        if (token_ == Term::kCloseParen) {
            terms_.emplace_back(Term::kCloseParen, 0.0);
            return Zkad::eOk;
        }
        return Zkad::eInvalidInput;
    case State::kExpectOpenParen:
        if (token_ != Term::kOpenParen) return Zkad::eInvalidInput;
        terms_.emplace_back(Term::kOpenParen, 0.0);
        state_ = State::kExpectOperand;
        return Zkad::eOk;
    }
    return Zkad::eInvalidInput;
}

// A ")" with no "(" open before it counts as unbalanced, as does one left open. Text left
// unread after a complete-looking expression (d1 = d2 d3) is refused like an expression that
// ends badly.
Zkad::ErrorStatus TevbEquationParser::checkStructure(bool wholeTextRead) const {
    if (terms_.empty()) return Zkad::eParserBadEnd;
    int variables = 0;
    int depth = 0;
    bool closedUnopened = false;
    for (const Term& term : terms_) {
        switch (term.type()) {
        case Term::kVariable:
            ++variables;
            break;
        case Term::kOpenParen:
            ++depth;
            break;
        case Term::kCloseParen:
            if (--depth < 0) closedUnopened = true;
            break;
        case Term::kAssign:
            if (depth != 0) return Zkad::eParserUnbalanced;
            break;
        default:
            break;
        }
    }
    const Term::Type last = terms_.back().type();
    if (last != Term::kConstant && last != Term::kVariable && last != Term::kCloseParen)
        return Zkad::eParserBadEnd;
    if (variables == 0) return Zkad::eParserNoVariable;
    if (depth != 0 || closedUnopened) return Zkad::eParserUnbalanced;
    if (!wholeTextRead) return Zkad::eParserBadEnd;
    return Zkad::eOk;
}

// The parameter being defined may not exist yet: its own name resolves once to a null id when
// the dictionary does not hold it. In a linear reading a parameter may occur only once.
Zkad::ErrorStatus TevbEquationParser::resolveName(const std::string& name, ZkDbObjectId& id) {
    lastName_ = name;
    const ZelcorParameterAccess* access = zelcorParameterAccess();
    if (!access) return Zkad::eInvalidInput;
    ZkDbObjectId found;
    Zkad::ErrorStatus es = access->lookUpName(database_, name, found);
    if (es == Zkad::eInvalidInput) return es; // no parameters dictionary to look in
    const bool isLeftName = std::strcoll(name.c_str(), name_.c_str()) == 0;
    if (isLeftName && !leftNameSeen_) {
        leftNameSeen_ = true;
        id = es == Zkad::eOk ? found : ZkDbObjectId();
        return Zkad::eOk;
    }
    if (es != Zkad::eOk) return es;
    if (!nonlinear_) {
        for (const Term& term : terms_)
            if (term.variableId() == found) return Zkad::eParserRepeatedVariable;
    }
    id = found;
    return Zkad::eOk;
}
