#include "zelcor45/solving/equation.h"

#include "zk/filer/dwgfiler.h"

#include "dcm2d/dcm2d.h"
#include "tevbase/dwgwalk.h"
#include "zelcor45/solving/parameteraccess.h"
#include "zelcor45/solving/solvernodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

using Type = TevbEquationTerm::Type;

// Values closer than this count as equal, and divisors or bases smaller than it as zero.
constexpr double kTolerance = 1e-11;
// What a failed division or logarithm answers instead of infinity: the solver's resolution over
// the tolerance, about 1000.
constexpr double kLargeValue = 1e-8 / kTolerance;
constexpr double kPi = 3.14159265358979323846;

double signOf(double x) {
    if (x > 0.0) return 1.0;
    if (x < 0.0) return -1.0;
    return 0.0;
}

double degreesToRadians(double degrees) {
    return degrees * kPi / 180.0;
}
double radiansToDegrees(double radians) {
    return radians * 180.0 / kPi;
}

double applyBinary(Type op, double a, double b, Zkad::ErrorStatus& es) {
    switch (op) {
    case TevbEquationTerm::kPlus:
        return a + b;
    case TevbEquationTerm::kMinus:
        return a - b;
    case TevbEquationTerm::kTimes:
        return a * b;
    case TevbEquationTerm::kDivide:
        if (std::fabs(b) < kTolerance) {
            es = Zkad::eInvalidInput;
            return signOf(a) * signOf(b) * kLargeValue;
        }
        return a / b;
    case TevbEquationTerm::kModulo:
        if (std::fabs(b) < kTolerance) {
            es = Zkad::eInvalidInput;
            return 0.0;
        }
        return std::fmod(a, b);
    case TevbEquationTerm::kPower: {
        // Zero to any power is refused, 0^0 included; a negative base only takes whole powers.
        double wholePart = 0.0;
        double fractionalPart = std::modf(b, &wholePart);
        if (std::fabs(a) < kTolerance || (a < 0.0 && std::fabs(fractionalPart) > kTolerance)) {
            es = Zkad::eInvalidInput;
            return 0.0;
        }
        return std::pow(a, b);
    }
    case TevbEquationTerm::kEqual:
        return std::fabs(a - b) < kTolerance ? 1.0 : 0.0;
    case TevbEquationTerm::kNotEqual:
        return std::fabs(a - b) > kTolerance ? 1.0 : 0.0;
    case TevbEquationTerm::kGreaterEqual:
        return a - b > -kTolerance ? 1.0 : 0.0;
    case TevbEquationTerm::kGreater:
        return a - b > kTolerance ? 1.0 : 0.0;
    case TevbEquationTerm::kLessEqual:
        return a - b < kTolerance ? 1.0 : 0.0;
    case TevbEquationTerm::kLess:
        return a - b < -kTolerance ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

// Trigonometric functions take and give degrees.
double applyFunction(Type function, double x, Zkad::ErrorStatus& es) {
    switch (function) {
    case TevbEquationTerm::kSin:
        return std::sin(degreesToRadians(x));
    case TevbEquationTerm::kCos:
        return std::cos(degreesToRadians(x));
    case TevbEquationTerm::kTan:
        return std::tan(degreesToRadians(x));
    case TevbEquationTerm::kAtan:
        return radiansToDegrees(std::atan(x));
    case TevbEquationTerm::kAsin:
        if (x > 1.0) {
            es = Zkad::eInvalidInput;
            return kPi / 2.0;
        }
        if (x < -1.0) {
            es = Zkad::eInvalidInput;
            return -kPi / 2.0;
        }
        return radiansToDegrees(std::asin(x));
    case TevbEquationTerm::kAcos:
        if (x < -1.0) {
            es = Zkad::eInvalidInput;
            return kPi;
        }
        if (x > 1.0) {
            es = Zkad::eInvalidInput;
            return 0.0;
        }
        return radiansToDegrees(std::acos(x));
    case TevbEquationTerm::kSqrt:
        if (x < 0.0) {
            es = Zkad::eInvalidInput;
            return 0.0;
        }
        return std::sqrt(x);
    case TevbEquationTerm::kLn:
    case TevbEquationTerm::kLog:
        if (x <= 0.0) {
            es = Zkad::eInvalidInput;
            return -kLargeValue;
        }
        return function == TevbEquationTerm::kLn ? std::log(x) : std::log10(x);
    case TevbEquationTerm::kExp:
        return std::exp(x);
    case TevbEquationTerm::kAbs:
        return std::fabs(x);
    case TevbEquationTerm::kSign:
        return signOf(x);
    case TevbEquationTerm::kInt:
        return std::trunc(x);
    case TevbEquationTerm::kFrac:
        return x - std::trunc(x);
    case TevbEquationTerm::kNegate:
        return -x;
    default:
        es = Zkad::eInvalidInput;
        return 0.0;
    }
}

// A value with its derivative by the one parameter an evaluation differentiates by.
struct Dual {
    double v = 0.0;
    double d = 0.0;
};

// The derivative of `op` applied to a and b, whose value is `value`. Clears `given` where the
// operator has none: at a jump or a kink that the parameter moves, at a comparison whose sides
// the parameter moves apart, at a power of a negative base with a moving exponent. A failing
// operator is reported by its value's status, so what it answers here does not matter.
double binaryDerivative(Type op, Dual a, Dual b, double value, bool& given) {
    switch (op) {
    case TevbEquationTerm::kPlus:
        return a.d + b.d;
    case TevbEquationTerm::kMinus:
        return a.d - b.d;
    case TevbEquationTerm::kTimes:
        return a.d * b.v + a.v * b.d;
    case TevbEquationTerm::kDivide:
        return std::fabs(b.v) < kTolerance ? 0.0 : (a.d * b.v - a.v * b.d) / (b.v * b.v);
    case TevbEquationTerm::kModulo:
        // a - trunc(a / b) * b, whose whole part jumps where the value wraps to zero.
        if (a.d == 0.0 && b.d == 0.0) return 0.0;
        if (value == 0.0 || std::fabs(b.v) < kTolerance) given = false;
        return given ? a.d - std::trunc(a.v / b.v) * b.d : 0.0;
    case TevbEquationTerm::kPower:
        if (a.d == 0.0 && b.d == 0.0) return 0.0;
        if (std::fabs(a.v) < kTolerance) return 0.0;
        if (b.d == 0.0) return b.v * std::pow(a.v, b.v - 1.0) * a.d;
        if (a.v < 0.0) {
            given = false;
            return 0.0;
        }
        return value * (b.d * std::log(a.v) + b.v * a.d / a.v);
    case TevbEquationTerm::kEqual:
    case TevbEquationTerm::kNotEqual:
    case TevbEquationTerm::kGreaterEqual:
    case TevbEquationTerm::kGreater:
    case TevbEquationTerm::kLessEqual:
    case TevbEquationTerm::kLess:
        if (a.d != b.d) given = false;
        return 0.0;
    default:
        return 0.0;
    }
}

// The derivative of `function` at x, whose value is `value`; `given` as for the operators.
double functionDerivative(Type function, Dual x, double value, bool& given) {
    if (x.d == 0.0) return 0.0;
    constexpr double kDegree = kPi / 180.0;
    const auto none = [&given] {
        given = false;
        return 0.0;
    };
    switch (function) {
    case TevbEquationTerm::kSin:
        return std::cos(degreesToRadians(x.v)) * kDegree * x.d;
    case TevbEquationTerm::kCos:
        return -std::sin(degreesToRadians(x.v)) * kDegree * x.d;
    case TevbEquationTerm::kTan: {
        const double c = std::cos(degreesToRadians(x.v));
        return kDegree * x.d / (c * c);
    }
    case TevbEquationTerm::kAtan:
        return x.d / (1.0 + x.v * x.v) / kDegree;
    case TevbEquationTerm::kAsin:
    case TevbEquationTerm::kAcos: {
        if (!(std::fabs(x.v) < 1.0)) return none();
        const double d = x.d / std::sqrt(1.0 - x.v * x.v) / kDegree;
        return function == TevbEquationTerm::kAsin ? d : -d;
    }
    case TevbEquationTerm::kSqrt:
        if (!(x.v > 0.0)) return none();
        return x.d / (2.0 * value);
    case TevbEquationTerm::kLn:
        return x.v > 0.0 ? x.d / x.v : 0.0;
    case TevbEquationTerm::kLog:
        return x.v > 0.0 ? x.d / (x.v * std::log(10.0)) : 0.0;
    case TevbEquationTerm::kExp:
        return value * x.d;
    case TevbEquationTerm::kAbs:
        return x.v == 0.0 ? none() : signOf(x.v) * x.d;
    case TevbEquationTerm::kSign:
        return x.v == 0.0 ? none() : 0.0;
    case TevbEquationTerm::kInt:
    case TevbEquationTerm::kFrac:
        // Both jump at whole numbers.
        if (x.v == std::trunc(x.v)) return none();
        return function == TevbEquationTerm::kFrac ? x.d : 0.0;
    case TevbEquationTerm::kNegate:
        return -x.d;
    default:
        return none();
    }
}

// Precedence climbing over the flat term list. A failing operator or function does not stop
// the evaluation: its stand-in value is used and the status is kept for the caller.
//
// Each evaluation from a term at a minimum precedence reads an operand, then takes operators
// while they bind at least that tightly. The operand of "(", of a function or of a leading
// minus, the right side of an operator and the branches of "?" are evaluations of their own.
// They are kept on a stack of frames in memory rather than on the call stack, so that any
// nesting a term list can hold (a hundred thousand parentheses, say) evaluates in full.
//
// Given a parameter to differentiate by, each value carries its derivative by that parameter
// along (forward differentiation); `given()` turns false when some term has none there.
class TermEvaluator {
public:
    TermEvaluator(const std::vector<TevbEquationTerm>& terms, bool useSolverValues,
                  const ZkDbObjectId* by = nullptr)
        : terms_(terms), useSolverValues_(useSolverValues), by_(by) {}

    Zkad::ErrorStatus status() const { return status_; }
    bool given() const { return given_; }

    // Evaluates from terms_[pos] while the operators bind at least `minPrecedence`; `pos` ends
    // on the first term not consumed. Only the evaluation opened by "(" consumes its ")":
    // the branches of "?" stop in front of it, so (c ? a : b) * 2 multiplies the chosen value.
    Dual evaluate(size_t& pos, int minPrecedence) {
        frames_.clear();
        frames_.push_back(Frame{minPrecedence, false});
        Dual result;
        bool returning = false; // result holds the value of the frame just finished
        for (;;) {
            Frame& frame = frames_.back();
            Next next = Next::kTakeOperators;
            if (!returning) {
                next = readOperand(frame, pos);
            } else {
                returning = false;
                switch (frame.waitsFor) {
                case Waits::kParenthesis:
                    frame.value = result;
                    break;
                case Waits::kFunctionOperand:
                    frame.value.v = applyFunction(frame.op, result.v, status_);
                    if (by_)
                        frame.value.d = functionDerivative(frame.op, result, frame.value.v, given_);
                    break;
                case Waits::kThenBranch:
                    frame.thenValue = result;
                    if (pos < terms_.size() && terms_[pos].type() == TevbEquationTerm::kColon)
                        ++pos;
                    frame.waitsFor = Waits::kElseBranch;
                    frames_.push_back(Frame{1, false});
                    continue;
                case Waits::kElseBranch:
                    frame.value = std::fabs(frame.value.v) > kTolerance ? frame.thenValue : result;
                    break;
                case Waits::kRightOperand: {
                    const Dual left = frame.value;
                    frame.value.v = applyBinary(frame.op, left.v, result.v, status_);
                    if (by_)
                        frame.value.d =
                            binaryDerivative(frame.op, left, result, frame.value.v, given_);
                    break;
                }
                case Waits::kNothing:
                    break;
                }
            }
            if (next == Next::kRunPushed) continue;
            if (next == Next::kTakeOperators && takeOperator(frame, pos)) continue;
            result = frame.value;
            frames_.pop_back();
            if (frames_.empty()) return result;
            returning = true;
        }
    }

private:
    // What a frame waits for from the evaluation it started.
    enum class Waits {
        kNothing,
        kParenthesis,
        kFunctionOperand,
        kThenBranch,
        kElseBranch,
        kRightOperand,
    };
    struct Frame {
        Frame(int minPrecedence, bool closesParen)
            : minPrecedence(minPrecedence), closesParen(closesParen) {}

        int minPrecedence;
        bool closesParen;
        Waits waitsFor = Waits::kNothing;
        TevbEquationTerm::Type op = TevbEquationTerm::kNone;
        Dual value;
        Dual thenValue;
    };

    // What the loop does after a frame's operand is read.
    enum class Next {
        kRunPushed,     // the operand is an evaluation of its own, pushed to run first
        kTakeOperators, // the operand is there; operators may follow
        kFinish,        // no term left: the frame's value stays 0.0
    };

    // Reads the frame's operand. Pushing a frame leaves `frame` dangling for the caller.
    Next readOperand(Frame& frame, size_t& pos) {
        if (pos >= terms_.size()) return Next::kFinish;
        const TevbEquationTerm& first = terms_[pos++];
        if (first.type() == TevbEquationTerm::kConstant ||
            first.type() == TevbEquationTerm::kVariable) {
            frame.value = Dual{0.0, 0.0};
            const bool read = first.read(useSolverValues_, frame.value.v);
            // An unreadable parameter reads as a constant 0.0, which the solver's value of the
            // parameter does not move: no derivative is offered for it.
            if (by_ && first.type() == TevbEquationTerm::kVariable && first.variableId() == *by_) {
                frame.value.d = 1.0;
                if (!read) given_ = false;
            }
            return Next::kTakeOperators;
        }
        if (first.type() == TevbEquationTerm::kOpenParen) {
            frame.waitsFor = Waits::kParenthesis;
            frames_.push_back(Frame{1, true});
            return Next::kRunPushed;
        }
        if (TevbEquationTerm::isFunction(first.type())) {
            frame.waitsFor = Waits::kFunctionOperand;
            frame.op = first.type();
            frames_.push_back(Frame{first.precedence(), false});
            return Next::kRunPushed;
        }
        return Next::kTakeOperators; // any other term reads as 0.0, its derivative 0.0
    }

    // Takes the next operator that binds at least as tightly as the frame asks, pushing the
    // evaluation of its right side (or of a "?"'s then-branch). False when the frame is done.
    bool takeOperator(Frame& frame, size_t& pos) {
        if (pos >= terms_.size()) return false;
        const TevbEquationTerm& next = terms_[pos];
        if (next.type() == TevbEquationTerm::kCloseParen) {
            if (frame.closesParen) ++pos;
            return false;
        }
        const int precedence = next.precedence();
        if (precedence < frame.minPrecedence) return false;
        ++pos;
        if (next.type() == TevbEquationTerm::kQuestion) {
            frame.waitsFor = Waits::kThenBranch;
            frames_.push_back(Frame{1, false});
            return true;
        }
        // Left-associative throughout, "^" included: 2^3^2 is 64.
        frame.waitsFor = Waits::kRightOperand;
        frame.op = next.type();
        frames_.push_back(Frame{precedence + 1, false});
        return true;
    }

    const std::vector<TevbEquationTerm>& terms_;
    bool useSolverValues_;
    const ZkDbObjectId* by_;
    Zkad::ErrorStatus status_ = Zkad::eOk;
    bool given_ = true;
    std::vector<Frame> frames_;
};

// The left side minus the right side (see ZelcorEquationNonlinear::residual), with its
// derivative when the evaluator differentiates.
Dual evaluateStretches(TermEvaluator& evaluator, const std::vector<TevbEquationTerm>& terms) {
    double sign = 1.0;
    Dual sum;
    size_t pos = 0;
    while (pos < terms.size()) {
        if (terms[pos].type() == TevbEquationTerm::kAssign) {
            sign = -1.0;
            ++pos;
            continue;
        }
        const Dual stretch = evaluator.evaluate(pos, 0);
        sum.v += sign * stretch.v;
        sum.d += sign * stretch.d;
    }
    return sum;
}

} // namespace

// The registry forgets the equation with it: a later equation at the same address must not
// find this one's node.
ZelcorEquation::~ZelcorEquation() {
    tevbSetSolverNodeForKey(this, nullptr);
}

void* ZelcorEquation::solverNode() const {
    return tevbSolverNodeForKey(this);
}

Zkad::ErrorStatus ZelcorEquation::setSolverNode(void* node) {
    tevbSetSolverNodeForKey(this, node);
    return Zkad::eOk;
}

void ZelcorEquation::addToSystem(DCM_dimension_system* system) {
    if (!system) return;
    std::vector<ZkDbObjectId> ids;
    getVariableIds(ids);
    DCM_e_node* e = nullptr;
    if (const auto* linear = dynamic_cast<const ZelcorEquationLinear*>(this)) {
        e = DCM_add_e_pointer_value(system, this, linear->constant());
        for (int i = 0; i < linear->termCount(); ++i) {
            auto* v = static_cast<DCM_v_node*>(tevbSolverNodeForId(linear->variableAt(i)));
            if (v) DCM_add_v_to_e_value(system, e, v, linear->coefficientAt(i));
        }
    } else {
        e = DCM_add_e(system, this);
        for (const ZkDbObjectId& id : ids) {
            auto* v = static_cast<DCM_v_node*>(tevbSolverNodeForId(id));
            if (v) DCM_add_v_to_e(system, e, v);
        }
    }
    setSolverNode(e);
}

// A linear equation's derivative is its coefficient whatever the values, so useSolverValues
// changes nothing here.
Zkad::ErrorStatus ZelcorEquation::derivative(const ZkDbObjectId& id, bool /*useSolverValues*/,
                                             double& value) const {
    value = 0.0;
    if (const auto* linear = dynamic_cast<const ZelcorEquationLinear*>(this)) {
        double sum = 0.0;
        for (int i = 0; i < linear->termCount(); ++i)
            if (linear->variableAt(i) == id) sum += linear->coefficientAt(i);
        value = sum;
        return Zkad::eOk;
    }
    return Zkad::eNotApplicable;
}

Zkad::ErrorStatus ZelcorEquation::setObjectId(const ZkDbObjectId& id) {
    if (objectId_ != id) objectId_ = id;
    return Zkad::eOk;
}

void ZelcorEquation::getVariableIds(std::vector<ZkDbObjectId>&) const {}

void ZelcorEquationLinear::getVariableIds(std::vector<ZkDbObjectId>& ids) const {
    ids.insert(ids.end(), variables_.begin(), variables_.end());
}

Zkad::ErrorStatus ZelcorEquationLinear::setConstant(double constant) {
    if (constant_ != constant) constant_ = constant;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorEquationLinear::setTermCount(int count) {
    if (count < 0) return Zkad::eInvalidInput;
    coefficients_.resize(static_cast<size_t>(count), 0.0);
    variables_.resize(static_cast<size_t>(count), ZkDbObjectId());
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorEquationLinear::setTerm(int index, double coefficient,
                                                const ZkDbObjectId& id) {
    if (index < 0 || id.isNull()) return Zkad::eInvalidInput;
    if (index >= termCount()) return Zkad::eInvalidIndex;
    coefficients_[static_cast<size_t>(index)] = coefficient;
    variables_[static_cast<size_t>(index)] = id;
    return Zkad::eOk;
}

double ZelcorEquationLinear::coefficientOf(const ZkDbObjectId& id) const {
    auto it = std::find(variables_.begin(), variables_.end(), id);
    if (it == variables_.end()) return 0.0;
    return coefficients_[static_cast<size_t>(it - variables_.begin())];
}

double ZelcorEquationLinear::coefficientAt(int index) const {
    if (index < 0 || index >= termCount()) return 0.0;
    return coefficients_[static_cast<size_t>(index)];
}

ZkDbObjectId ZelcorEquationLinear::variableAt(int index) const {
    if (index < 0 || index >= termCount()) return ZkDbObjectId();
    return variables_[static_cast<size_t>(index)];
}

ZelcorEquationNonlinear::~ZelcorEquationNonlinear() {
    clearTerms();
}

void ZelcorEquationNonlinear::getVariableIds(std::vector<ZkDbObjectId>& ids) const {
    for (const TevbEquationTerm& term : terms_) {
        if (term.type() != TevbEquationTerm::kVariable) continue;
        if (std::find(ids.begin(), ids.end(), term.variableId()) == ids.end())
            ids.push_back(term.variableId());
    }
}

Zkad::ErrorStatus ZelcorEquationNonlinear::closeAtCurrentValue() {
    for (const TevbEquationTerm& term : terms_)
        if (term.type() == TevbEquationTerm::kAssign) return Zkad::eOk;
    double current = 0.0;
    residual(false, current);
    terms_.emplace_back(TevbEquationTerm::kAssign, 0.0);
    terms_.emplace_back(TevbEquationTerm::kConstant, current);
    return Zkad::eOk;
}

TevbEquationTerm ZelcorEquationNonlinear::termAt(int index) const {
    if (index < 0 || index >= termCount()) return TevbEquationTerm();
    return terms_[static_cast<size_t>(index)];
}

Zkad::ErrorStatus ZelcorEquationNonlinear::appendTerm(const TevbEquationTerm& term) {
    terms_.push_back(term);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorEquationNonlinear::clearTerms() {
    terms_.clear();
    return Zkad::eOk;
}

// Each stretch between "=" terms is evaluated on its own; the first counts positively, every
// later one negatively. A failure in any stretch is reported, not only one in the last.
Zkad::ErrorStatus ZelcorEquationNonlinear::residual(bool useSolverValues, double& value) const {
    TermEvaluator evaluator(terms_, useSolverValues);
    value = evaluateStretches(evaluator, terms_).v;
    return evaluator.status();
}

Zkad::ErrorStatus ZelcorEquationNonlinear::derivative(const ZkDbObjectId& id, bool useSolverValues,
                                                      double& value) const {
    value = 0.0;
    TermEvaluator evaluator(terms_, useSolverValues, &id);
    const double d = evaluateStretches(evaluator, terms_).d;
    if (evaluator.status() != Zkad::eOk) return evaluator.status();
    if (!evaluator.given() || !std::isfinite(d)) return Zkad::eNotApplicable;
    value = d;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorEquation::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    // The kind is the class's own; the filed one is read past.
    int16_t kind = 0;
    filer->readHardPointerId(&objectId_);
    filer->readInt16(&kind);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZelcorEquation::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    filer->writeHardPointerId(objectId_);
    filer->writeInt16(static_cast<int16_t>(kind_));
    return filer->filerStatus();
}

Zkad::ErrorStatus ZelcorEquationLinear::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZelcorEquation::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    // Each count is checked before it drives a loop: a negative one or one beyond what a file
    // may hold is a filer error. A record refused leaves the equation as it was.
    int32_t count = 0;
    tevDwgInCount(filer, count);
    std::vector<double> coefficients;
    for (int32_t i = 0; i < count && filer->filerStatus() == Zkad::eOk; ++i) {
        double coefficient = 0.0;
        filer->readDouble(&coefficient);
        coefficients.push_back(coefficient);
    }
    if (filer->filerStatus() == Zkad::eOk) tevDwgInCount(filer, count);
    std::vector<ZkDbObjectId> variables;
    for (int32_t i = 0; i < count && filer->filerStatus() == Zkad::eOk; ++i) {
        ZkDbObjectId id;
        filer->readHardPointerId(&id);
        variables.push_back(id);
    }
    double constant = 0.0;
    filer->readDouble(&constant);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    // Every coefficient needs its parameter: a record that disagrees is not taken.
    if (coefficients.size() != variables.size()) {
        filer->setFilerStatus(Zkad::eFilerError);
        return Zkad::eFilerError;
    }
    coefficients_ = std::move(coefficients);
    variables_ = std::move(variables);
    constant_ = constant;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorEquationLinear::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZelcorEquation::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeInt32(static_cast<int32_t>(coefficients_.size()));
    for (double coefficient : coefficients_)
        filer->writeDouble(coefficient);
    filer->writeInt32(static_cast<int32_t>(variables_.size()));
    for (const ZkDbObjectId& id : variables_)
        filer->writeHardPointerId(id);
    filer->writeDouble(constant_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZelcorEquationNonlinear::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZelcorEquation::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    int16_t count = 0;
    filer->readInt16(&count);
    for (int16_t i = 0; i < count && filer->filerStatus() == Zkad::eOk; ++i) {
        TevbEquationTerm term;
        term.dwgInFields(filer);
        if (filer->filerStatus() == Zkad::eOk) terms_.push_back(term);
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZelcorEquationNonlinear::dwgOutFields(ZkDbDwgFiler* filer) const {
    // The term count is filed as an Int16: a longer list could not be read back, so it is
    // refused before anything is written.
    if (terms_.size() > static_cast<size_t>(kMaxFiledTerms)) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = ZelcorEquation::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeInt16(static_cast<int16_t>(terms_.size()));
    for (const TevbEquationTerm& term : terms_)
        term.dwgOutFields(filer);
    return filer->filerStatus();
}
