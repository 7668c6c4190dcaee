#include "zelcor45/solving/equationparser.h"

#include "zelcor45/solving/parameteraccess.h"

#include "zk/db/database.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Term = TevbEquationTerm;

// Divisors of a linear term smaller than this count as zero, as they do in evaluation.
constexpr double kTolerance = 1e-11;

// The terms a reading makes room for at the start of a parse.
constexpr size_t kTermRoom = 16;

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isNameChar(char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '_';
}
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters at `text` (which begins with "0x") that a "%lg" scan can take: hex digits and
// points, then a binary exponent with its sign and digits.
size_t hexNumberLength(const char* text) {
    size_t length = 2;
    while (isHexDigit(text[length]) || text[length] == '.')
        ++length;
    if (text[length] == 'p' || text[length] == 'P') {
        ++length;
        if (text[length] == '+' || text[length] == '-') ++length;
        while (text[length] >= '0' && text[length] <= '9')
            ++length;
    }
    return length;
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

// Reads one token at the cursor into token_ (with nameToken_ or number_). An unknown
// character leaves the cursor where it is.
void TevbEquationParser::nextToken() {
    nameLookedUp_ = false;
    const size_t size = text_.size();
    while (cursor_ < size && text_[cursor_] == ' ')
        ++cursor_;
    if (cursor_ >= size) {
        token_ = Term::kEnd;
        return;
    }
    const char c = text_[cursor_];
    const char following = cursor_ + 1 < size ? text_[cursor_ + 1] : '\0';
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

    if (isLetter(c)) {
        size_t end = cursor_ + 1;
        while (end < size && isNameChar(text_[end]))
            ++end;
        const size_t length = end - cursor_;
        // A function name is a keyword only as a whole name spelled exactly: "sinx" and "SIN"
        // are parameter names.
        const Term::Type function = Term::functionNamed(text_.data() + cursor_, length);
        if (function != Term::kNone) return take(function, length);
        nameToken_ = {cursor_, length};
        return take(Term::kVariable, length);
    }

    // The scan takes an exponent into the value, but the cursor passes digits and points only:
    // in 2e3 the value is 2000 and "e3" is read next.
    if (isNumberChar(c) && scanNumber()) {
        size_t end = cursor_;
        while (end < size && isNumberChar(text_[end]))
            ++end;
        return take(Term::kConstant, end - cursor_);
    }
    token_ = Term::kNone;
}

// The number at the cursor as a "%lg" scan of the text reads it. The scan measures the whole
// rest of the text first, so it runs only on a hex number's own characters (it refuses some
// that strtod takes, "0x" alone for one); every other number the scan reads exactly as strtod
// does, in the locale's notation, which this shortcut expects to be the plain one.
bool TevbEquationParser::scanNumber() {
    const char* start = text_.c_str() + cursor_;
    if (!plainDecimalPoint_) return std::sscanf(start, "%lg", &number_) == 1;
    if (start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) {
        const std::string hex(start, hexNumberLength(start));
        return std::sscanf(hex.c_str(), "%lg", &number_) == 1;
    }
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start) return false;
    number_ = value;
    return true;
}

// Both readings run side by side over one pass of the text. The linear one answers when it
// finishes or meets a parameter twice; otherwise the general one answers with its structural
// check. Each reading keeps its own left-name flag, terms and last name, so the answer is the
// one the linear reading followed by a fresh general reading would give.
Zkad::ErrorStatus TevbEquationParser::parse() {
    if (text_.empty()) return Zkad::eInvalidInput;
    terms_.clear();
    linearTerms_.clear();
    // Each reading makes a term per token at most: room for a usual equation is made once, not
    // grown term by term (that growth was a good part of a parse).
    const size_t room = std::min(text_.size(), kTermRoom);
    terms_.reserve(room);
    linearTerms_.reserve(room);
    constant_ = 0.0;
    nonlinear_ = false;
    leftNameSeen_ = false;
    linearLeftNameSeen_ = false;
    hasLastName_ = false;
    hasLinearLastName_ = false;
    state_ = State::kExpectOperand;
    linearState_ = LinearState::kTermStart;
    linearRightSide_ = false;
    linearSign_ = 1.0;
    linearConstant_ = 0.0;
    const std::lconv* conventions = std::localeconv();
    plainDecimalPoint_ = conventions && std::strcmp(conventions->decimal_point, ".") == 0;
    cursor_ = 0;
    nextToken();

    Progress linear = Progress::kReading;
    Progress general = Progress::kReading;
    Zkad::ErrorStatus linearStatus = Zkad::eOk;
    for (;;) {
        if (linear == Progress::kReading) {
            linear = stepLinear(linearStatus);
            if (linearStatus == Zkad::eParserRepeatedVariable) break;
        }
        if (general == Progress::kReading) {
            if (token_ == Term::kEnd)
                general = Progress::kFinished;
            else if (stepGeneral() != Zkad::eOk)
                general = Progress::kStopped;
        }
        // The end of the text and an unknown character end both readings.
        if (linear != Progress::kReading && general != Progress::kReading) break;
        nextToken();
    }

    auto nameAt = [this](const NameSpan& span) { return text_.substr(span.start, span.length); };
    if (linear == Progress::kFinished || linearStatus == Zkad::eParserRepeatedVariable) {
        terms_.swap(linearTerms_);
        constant_ = linearConstant_;
        if (hasLinearLastName_) lastName_ = nameAt(linearLastNameSpan_);
        return linear == Progress::kFinished ? Zkad::eOk : linearStatus;
    }
    nonlinear_ = true;
    if (hasLastName_)
        lastName_ = nameAt(lastNameSpan_);
    else if (hasLinearLastName_)
        lastName_ = nameAt(linearLastNameSpan_);
    return checkStructure(general == Progress::kFinished);
}

// One token of the linear reading: both sides as sums of N, N*P, N*P/N2, N1/N2*P, P, P*N,
// P*N/N2 or P/N, each with an optional sign in front. The right side enters negated, so the
// terms and the constant read "left minus right = 0". A zero divisor makes the term
// non-linear, so the general reading takes the text.
TevbEquationParser::Progress TevbEquationParser::stepLinear(Zkad::ErrorStatus& es) {
    auto stop = [&es](Zkad::ErrorStatus status) {
        es = status;
        return Progress::kStopped;
    };
    auto isDivisor = [this] {
        return token_ == Term::kConstant && !(std::fabs(number_) < kTolerance);
    };
    auto reading = [this](LinearState next) {
        linearState_ = next;
        return Progress::kReading;
    };
    Zkad::ErrorStatus status = Zkad::eOk;

    switch (linearState_) {
    case LinearState::kTermStart:
        if (token_ == Term::kPlus) return reading(LinearState::kOperand);
        if (token_ == Term::kMinus) {
            linearSign_ = -linearSign_;
            return reading(LinearState::kOperand);
        }
        [[fallthrough]];
    case LinearState::kOperand:
        if (token_ == Term::kConstant) {
            linearFirst_ = number_;
            return reading(LinearState::kAfterNumber);
        }
        if (token_ != Term::kVariable) return stop(Zkad::eInvalidInput);
        status = resolveName(true, linearId_);
        if (status != Zkad::eOk) return stop(status);
        linearCoefficient_ = linearSign_;
        return reading(LinearState::kAfterName);
    case LinearState::kAfterNumber:
        if (token_ == Term::kTimes) return reading(LinearState::kNumberTimes);
        if (token_ == Term::kDivide) return reading(LinearState::kNumberOver);
        linearConstant_ += linearSign_ * linearFirst_;
        break;
    case LinearState::kNumberTimes:
        if (token_ != Term::kVariable) return stop(Zkad::eInvalidInput);
        status = resolveName(true, linearId_);
        if (status != Zkad::eOk) return stop(status);
        linearCoefficient_ = linearSign_ * linearFirst_;
        return reading(LinearState::kNumberTimesName);
    case LinearState::kNumberTimesName:
    case LinearState::kNameTimesNumber:
        if (token_ == Term::kDivide) return reading(LinearState::kDivisor);
        appendLinearTerm(linearId_);
        break;
    case LinearState::kDivisor:
        if (!isDivisor()) return stop(Zkad::eInvalidInput);
        linearCoefficient_ /= number_;
        appendLinearTerm(linearId_);
        return reading(LinearState::kAfterTerm);
    case LinearState::kNumberOver:
        if (!isDivisor()) return stop(Zkad::eInvalidInput);
        linearCoefficient_ = linearSign_ * linearFirst_ / number_;
        return reading(LinearState::kNumberOverNumber);
    case LinearState::kNumberOverNumber:
        if (token_ != Term::kTimes) return stop(Zkad::eInvalidInput);
        return reading(LinearState::kNumberOverNumberTimes);
    case LinearState::kNumberOverNumberTimes:
        if (token_ != Term::kVariable) return stop(Zkad::eInvalidInput);
        status = resolveName(true, linearId_);
        if (status != Zkad::eOk) return stop(status);
        appendLinearTerm(linearId_);
        return reading(LinearState::kAfterTerm);
    case LinearState::kAfterName:
        if (token_ == Term::kTimes) return reading(LinearState::kNameTimes);
        if (token_ == Term::kDivide) return reading(LinearState::kDivisor);
        appendLinearTerm(linearId_);
        break;
    case LinearState::kNameTimes:
        if (token_ != Term::kConstant) return stop(Zkad::eInvalidInput);
        linearCoefficient_ *= number_;
        return reading(LinearState::kNameTimesNumber);
    case LinearState::kAfterTerm:
        break;
    }

    // Between two terms: the token that ended the term joins the next one or ends a side.
    linearState_ = LinearState::kAfterTerm;
    if (!linearRightSide_) {
        if (token_ == Term::kAssign) {
            linearRightSide_ = true;
            linearSign_ = -1.0;
            return reading(LinearState::kTermStart);
        }
        if (token_ == Term::kPlus) {
            linearSign_ = 1.0;
            return reading(LinearState::kTermStart);
        }
        if (token_ == Term::kMinus) {
            linearSign_ = -1.0;
            return reading(LinearState::kTermStart);
        }
        return stop(Zkad::eInvalidInput);
    }
    // Only the end of the text ends the right side: an unknown character is refused here as
    // in the general reading, not taken as the end of what was meant (d1 = d2 $ + d3 is no
    // d1 = d2).
    if (token_ == Term::kEnd) return Progress::kFinished;
    if (token_ == Term::kPlus) {
        linearSign_ = -1.0;
        return reading(LinearState::kTermStart);
    }
    if (token_ == Term::kMinus) {
        linearSign_ = 1.0;
        return reading(LinearState::kTermStart);
    }
    return stop(Zkad::eInvalidInput);
}

void TevbEquationParser::appendLinearTerm(const ZkDbObjectId& id) {
    linearTerms_.emplace_back(Term::kVariable, linearCoefficient_, id);
}

// One token of the general reading: the whole text as a flat term list in written order. The
// reading stops at the first token that does not fit.
Zkad::ErrorStatus TevbEquationParser::stepGeneral() {
    switch (state_) {
    case State::kExpectOperand:
        if (token_ == Term::kConstant) {
            terms_.emplace_back(Term::kConstant, number_);
            state_ = State::kExpectOperator;
            return Zkad::eOk;
        }
        if (token_ == Term::kVariable) {
            ZkDbObjectId id;
            Zkad::ErrorStatus es = resolveName(false, id);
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
// the dictionary does not hold it. In a linear reading a parameter may occur only once. The
// name at the cursor is looked up once, for whichever reading asks first.
Zkad::ErrorStatus TevbEquationParser::resolveName(bool linear, ZkDbObjectId& id) {
    if (linear) {
        hasLinearLastName_ = true;
        linearLastNameSpan_ = nameToken_;
    } else {
        hasLastName_ = true;
        lastNameSpan_ = nameToken_;
    }
    if (!nameLookedUp_) {
        nameLookedUp_ = true;
        identifier_.assign(text_, nameToken_.start, nameToken_.length);
        const ZelcorParameterAccess* access = zelcorParameterAccess();
        nameId_ = ZkDbObjectId();
        nameStatus_ =
            access ? access->lookUpName(database_, identifier_, nameId_) : Zkad::eInvalidInput;
        nameIsLeftName_ = std::strcoll(identifier_.c_str(), name_.c_str()) == 0;
    }
    // No parameters dictionary to look in.
    if (nameStatus_ == Zkad::eInvalidInput) return nameStatus_;
    bool& leftNameSeen = linear ? linearLeftNameSeen_ : leftNameSeen_;
    if (nameIsLeftName_ && !leftNameSeen) {
        leftNameSeen = true;
        id = nameStatus_ == Zkad::eOk ? nameId_ : ZkDbObjectId();
        return Zkad::eOk;
    }
    if (nameStatus_ != Zkad::eOk) return nameStatus_;
    if (linear) {
        for (const Term& term : linearTerms_)
            if (term.variableId() == nameId_) return Zkad::eParserRepeatedVariable;
    }
    id = nameId_;
    return Zkad::eOk;
}
