// The equation parser against a plain one-pass reader of the same grammar.
//
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target parser_bench && build-rel/bench/parser_bench
//
// Each case is a parameter name and an expression as a user types them. Both readers build the
// text "name = expression", read it token by token, resolve every name through the same
// parameter access (a hash map here) and hand back the same terms; the parser also decides
// between the linear and the general reading. The figures are the median time of one parse.

#include "zelcor45/solving/equationparser.h"
#include "zelcor45/solving/parameteraccess.h"

#include "benchutil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Term = TevbEquationTerm;

// Resolves names from a hash map in memory, ignoring the database argument, so that a lookup costs
// both readers the same. Handles are handed out in rising order, which gives each added name an id
// of its own.
class MapParameterAccess : public ZelcorParameterAccess {
public:
    void add(const std::string& name) { ids_[name] = ZkDbObjectId(nullptr, nextHandle_++); }
    Zkad::ErrorStatus lookUpName(ZkDbDatabase*, const std::string& name,
                                 ZkDbObjectId& id) const override {
        auto it = ids_.find(name);
        // `id` is left untouched on a miss, so callers must go by the status.
        if (it == ids_.end()) return Zkad::eKeyNotFound;
        id = it->second;
        return Zkad::eOk;
    }
    bool parameterValue(const ZkDbObjectId&, bool, double& value) const override {
        value = 1.0;
        return true;
    }

private:
    std::unordered_map<std::string, ZkDbObjectId> ids_;
    uint64_t nextHandle_ = 0x100;
};

// The reference: one pass over the text with a switch per character, names and numbers read
// as runs, a name looked up once, the general reading's states and its closing check. The
// linear coefficients come from a walk over the few terms collected, not from the text.
class ReferenceReader {
public:
    // The name is put into the text and also kept apart, because read() has to recognise its first
    // occurrence there.
    ReferenceReader(const std::string& name, const std::string& expression)
        : text_(name + " = " + expression), name_(name) {}

    // Scans the text into terms_, then checks the whole and tries the linear reading. `state`
    // holds what may come next: an operand, an operator, or the parenthesis after a function name.
    // A token that does not fit ends the scan early, and the checks after the loop choose the
    // status. Terms are appended to members that are not cleared, so each reader object is good
    // for one call.
    int read() {
        const ZelcorParameterAccess* access = zelcorParameterAccess();
        const char* p = text_.c_str();
        enum { kOperand, kOperator, kOpenParen } state = kOperand;
        bool leftSeen = false;
        int depth = 0;
        int variables = 0;
        bool assignInParens = false;
        for (;;) {
            while (*p == ' ')
                ++p;
            if (!*p) break;
            Term::Type type = Term::kNone;
            const char c = *p;
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                const char* start = p;
                while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ||
                       (*p >= '0' && *p <= '9') || *p == '_')
                    ++p;
                identifier_.assign(start, static_cast<size_t>(p - start));
                // Function names are tried before the parameter lookup, so a parameter called
                // "sin" could not be reached from an expression.
                type = keyword(identifier_);
                if (type == Term::kNone) {
                    if (state != kOperand || !access) break;
                    ZkDbObjectId id;
                    Zkad::ErrorStatus es = access->lookUpName(nullptr, identifier_, id);
                    // The equation's own name may be unknown the first time it appears, and then
                    // gets a null id. Any later occurrence must resolve: with d1 unknown, "d1 = d1
                    // + 2" stops at the second d1, leaves the assignment as the last term and ends
                    // in eParserBadEnd.
                    if (!leftSeen && std::strcoll(identifier_.c_str(), name_.c_str()) == 0) {
                        leftSeen = true;
                        if (es != Zkad::eOk) id = ZkDbObjectId();
                    } else if (es != Zkad::eOk) {
                        break;
                    }
                    terms_.emplace_back(Term::kVariable, 0.0, id);
                    ++variables;
                    state = kOperator;
                    continue;
                }
                if (state != kOperand) break;
                terms_.emplace_back(type, 0.0);
                // The function is stored as a term of its own, and the state lets nothing but "("
                // follow it.
                state = kOpenParen;
                continue;
            }
            if ((c >= '0' && c <= '9') || c == '.') {
                char* end = nullptr;
                const double value = std::strtod(p, &end);
                if (end == p || state != kOperand) break;
                while ((*p >= '0' && *p <= '9') || *p == '.')
                    ++p;
                terms_.emplace_back(Term::kConstant, value);
                state = kOperator;
                continue;
            }
            const char next = p[1];
            switch (c) {
            case '(':
                type = Term::kOpenParen;
                break;
            case ')':
                type = Term::kCloseParen;
                break;
            case '+':
                type = Term::kPlus;
                break;
            case '-':
                type = Term::kMinus;
                break;
            case '*':
                type = Term::kTimes;
                break;
            case '/':
                type = Term::kDivide;
                break;
            case '%':
                type = Term::kModulo;
                break;
            case '^':
                type = Term::kPower;
                break;
            case '?':
                type = Term::kQuestion;
                break;
            case ':':
                type = Term::kColon;
                break;
            case '=':
                // One character of lookahead separates "=" from "==", and likewise "<", ">" and
                // "!" from their two-character forms. A "!" on its own stays kNone and ends the
                // scan.
                type = next == '=' ? Term::kEqual : Term::kAssign;
                break;
            case '<':
                type = next == '=' ? Term::kLessEqual : Term::kLess;
                break;
            case '>':
                type = next == '=' ? Term::kGreaterEqual : Term::kGreater;
                break;
            case '!':
                type = next == '=' ? Term::kNotEqual : Term::kNone;
                break;
            default:
                break;
            }
            if (type == Term::kNone) break;
            // Has to step over the same characters the switch used: two for "<=", one for "<".
            p += (next == '=' && (c == '=' || c == '<' || c == '>' || c == '!')) ? 2 : 1;
            if (state == kOpenParen) {
                if (type != Term::kOpenParen) break;
                state = kOperand;
            } else if (state == kOperand) {
                // A minus where an operand is due is a sign, and the state stays kOperand because
                // its operand is still to come. "2 * -d2" becomes constant, times, negate,
                // variable.
                if (type == Term::kMinus)
                    type = Term::kNegate;
                else if (type != Term::kOpenParen)
                    break;
            } else if (type != Term::kCloseParen) {
                state = kOperand;
            }
            if (type == Term::kOpenParen) ++depth;
            if (type == Term::kCloseParen) --depth;
            // Only noted here and reported after the loop, where it takes precedence over the
            // checks on the last term, the variables and the depth.
            if (type == Term::kAssign && depth != 0) assignInParens = true;
            terms_.emplace_back(type, 0.0);
        }
        if (terms_.empty()) return Zkad::eParserBadEnd;
        const Term::Type last = terms_.back().type();
        if (assignInParens) return Zkad::eParserUnbalanced;
        // The order of these checks decides the status of a text with several faults, and main()
        // compares statuses. "d1 = (d2 +" gives eParserBadEnd for its trailing plus, while "d1 =
        // (d2 + 3" passes this check and gives eParserUnbalanced for its open parenthesis.
        if (last != Term::kConstant && last != Term::kVariable && last != Term::kCloseParen)
            return Zkad::eParserBadEnd;
        if (variables == 0) return Zkad::eParserNoVariable;
        if (depth != 0) return Zkad::eParserUnbalanced;
        // Unread text means the scan broke off before the end.
        if (*p) return Zkad::eParserBadEnd;
        collectLinear();
        return Zkad::eOk;
    }

    bool isLinear() const { return linear_; }
    // A linear equation counts its coefficients and leaves the constant out: "d1 = 2*d2 + 3" has 2
    // terms here, though the general reading of it holds 7.
    size_t termCount() const { return linear_ ? coefficients_.size() : terms_.size(); }
    // Meaningful only when isLinear() is true, as is constant(): a linear reading given up halfway
    // leaves what it had gathered so far.
    const std::vector<double>& coefficients() const { return coefficients_; }
    double constant() const { return constant_; }

private:
    static Term::Type keyword(const std::string& word) {
        static const struct {
            const char* text;
            Term::Type type;
        } kKeywords[] = {{"sin", Term::kSin},  {"cos", Term::kCos},  {"tan", Term::kTan},
                         {"atn", Term::kAtan}, {"sqr", Term::kSqrt}, {"log", Term::kLog},
                         {"exp", Term::kExp},  {"abs", Term::kAbs},  {"sgn", Term::kSign},
                         {"int", Term::kInt},  {"frac", Term::kFrac}};
        // The keywords have three or four letters, so other lengths such as "d2" or "width" skip
        // the string comparisons.
        if (word.size() != 3 && word.size() != 4) return Term::kNone;
        for (const auto& k : kKeywords)
            if (word == k.text) return k.type;
        return Term::kNone;
    }

    // The linear forms N, N*P, N*P/N, N/N*P, P, P*N, P*N/N and P/N, each with an optional
    // leading minus, joined by "+" and "-" on both sides of the one "=". Anything else keeps the
    // general terms.
    void collectLinear() {
        const size_t n = terms_.size();
        // The bounds check is built in, so the lookahead below can ask for terms past the end and
        // simply gets false.
        auto is = [&](size_t i, Term::Type type) { return i < n && terms_[i].type() == type; };
        auto divisor = [&](size_t i) {
            // A divisor closer to zero than 1e-11 is refused, which leaves the equation to the
            // general reading instead of producing a huge coefficient.
            return is(i, Term::kConstant) && std::fabs(terms_[i].value()) >= 1e-11;
        };
        // Everything is moved to the left of the "=": `side` turns to -1 after it, and `joint`
        // carries the "+" or "-" before the current form. "d1 = d2 - 2*d3 + 5 - 1" gives the
        // coefficients 1, -1 and 2 and the constant -5 + 1 = -4.
        double side = 1.0;
        double joint = 1.0;
        size_t i = 0;
        for (;;) {
            double sign = side * joint;
            if (is(i, Term::kNegate)) {
                sign = -sign;
                ++i;
            }
            if (is(i, Term::kConstant)) {
                const double first = terms_[i].value();
                if (is(i + 1, Term::kTimes) && is(i + 2, Term::kVariable)) {
                    double coefficient = sign * first;
                    i += 3;
                    if (is(i, Term::kDivide)) {
                        if (!divisor(i + 1)) return;
                        // Multiplies first and divides after: "3*d2/4" on the right side gives -3
                        // / 4 = -0.75. main() compares coefficients exactly, so a change in the
                        // order of operations could show up as a disagreement through rounding.
                        coefficient /= terms_[i + 1].value();
                        i += 2;
                    }
                    coefficients_.push_back(coefficient);
                } else if (is(i + 1, Term::kDivide)) {
                    // A quotient of two numbers counts only as the factor of a variable: "6/4*d2"
                    // is linear, a bare "6/4" is not.
                    if (!divisor(i + 2) || !is(i + 3, Term::kTimes) || !is(i + 4, Term::kVariable))
                        return;
                    coefficients_.push_back(sign * first / terms_[i + 2].value());
                    i += 5;
                } else {
                    // Also reached for "2*3*d2". The 2 is added, then the "*" that follows matches
                    // no joint and the linear reading is dropped.
                    constant_ += sign * first;
                    ++i;
                }
            } else if (is(i, Term::kVariable)) {
                double coefficient = sign;
                ++i;
                if (is(i, Term::kTimes)) {
                    if (!is(i + 1, Term::kConstant)) return;
                    coefficient *= terms_[i + 1].value();
                    i += 2;
                    if (is(i, Term::kDivide)) {
                        if (!divisor(i + 1)) return;
                        coefficient /= terms_[i + 1].value();
                        i += 2;
                    }
                } else if (is(i, Term::kDivide)) {
                    if (!divisor(i + 1)) return;
                    coefficient /= terms_[i + 1].value();
                    i += 2;
                }
                coefficients_.push_back(coefficient);
            } else {
                return;
            }
            // Success is possible only here, right after a complete form with no terms left.
            if (i == n) break;
            joint = 1.0;
            // Requiring a positive `side` admits one "=" only; a second one falls through to the
            // return.
            if (is(i, Term::kAssign) && side > 0)
                side = -1.0;
            else if (is(i, Term::kMinus))
                joint = -1.0;
            else if (!is(i, Term::kPlus))
                return;
            ++i;
        }
        linear_ = true;
    }

    std::string text_;
    std::string name_;
    std::string identifier_;
    std::vector<Term> terms_;
    std::vector<double> coefficients_;
    double constant_ = 0.0;
    bool linear_ = false;
};

struct Case {
    const char* label;
    const char* name;
    const char* expression;
};

// The words "linear" and "general" in the labels are for the printout and are not checked. Names
// used in a new case must also be added to the map in main().
const Case kCases[] = {
    {"linear: 2*d2 + 3", "d1", "2*d2 + 3"},
    {"linear: d2/4", "d1", "d2/4"},
    {"linear: four terms", "d1", "d2 - 2*d3 + 5 - 1"},
    {"linear: width*2 + height/2 + 10", "length", "width*2 + height/2 + 10"},
    {"general: d2*d3", "d1", "d2*d3"},
    {"general: sin(30) * d2 + cos(d3)", "d1", "sin(30) * d2 + cos(d3)"},
    {"general: (d2 + d3) * 2 ^ 2 / sqr(d4)", "d1", "(d2 + d3) * 2 ^ 2 / sqr(d4)"},
    {"general: d2 > 10 ? d3 : d4 * 2", "d1", "d2 > 10 ? d3 : d4 * 2"},
    {"general: abs, int, frac", "d1", "abs(d2 - d3) + int(d4 / 3) + frac(d5)"},
    {"general: long", "total",
     "width*height + length*width + height*length + d2*d3 + d4*d5 + d6*d7 + d8*d9 + "
     "sqr(width^2 + height^2) * 0.5 + abs(d2 - d3) * 1.25 + (d4 + d5) * (d6 - d7) / 3.5"},
};

// The timed loops and the divisions that bring a run back to one parse must both use this count.
constexpr int kParsesPerRun = 2000;

} // namespace

// Installs the parameter access, then for each case checks that the readers agree before timing
// them. Returns 1 at the first disagreement, and 2 if the timed loops added nothing to `sink`.
int main() {
    MapParameterAccess access;
    for (const char* name : {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "width",
                             "height", "length", "total"})
        access.add(name);
    zelcorSetParameterAccess(&access);

    std::printf("One parse of each equation (median over runs of %d parses, the two sides by "
                "turns)\n",
                kParsesPerRun);
    std::printf("%-40s %14s | %14s | %7s\n", "case", "parser", "reference", "ratio");
    double parserTotal = 0.0;
    double referenceTotal = 0.0;
    // Collects a value from each timed parse and feeds the exit code, so that the compiler cannot
    // drop the work as unused.
    size_t sink = 0;
    for (const Case& c : kCases) {
        // Both readers must agree on the result before their times mean anything.
        TevbEquationParser check(c.name, c.expression);
        ReferenceReader checkReference(c.name, c.expression);
        const int status = check.parse();
        const int referenceStatus = checkReference.read();
        std::vector<double> coefficients;
        check.getCoefficients(coefficients);
        const bool agree = status == referenceStatus &&
                           check.isNonlinear() != checkReference.isLinear() &&
                           static_cast<size_t>(check.termCount()) == checkReference.termCount() &&
                           (check.isNonlinear() || (coefficients == checkReference.coefficients() &&
                                                    check.constant() == checkReference.constant()));
        if (!agree) {
            std::printf("%s: the readers disagree (%d/%d, %d/%zu terms)\n", c.label, status,
                        referenceStatus, check.termCount(), checkReference.termCount());
            return 1;
        }
        // The two sides are timed by turns, one run of each per round, so that a busy
        // machine's bursts fall on both alike and the ratio holds.
        const std::vector<double> times = bench::medianSecondsByTurns(
            {[&] {
                 for (int i = 0; i < kParsesPerRun; ++i) {
                     // Construction is inside the loop on both sides, so building the text is part
                     // of the time measured.
                     TevbEquationParser parser(c.name, c.expression);
                     sink += static_cast<size_t>(parser.parse()) + parser.termCount();
                 }
             },
             [&] {
                 for (int i = 0; i < kParsesPerRun; ++i) {
                     ReferenceReader reader(c.name, c.expression);
                     sink += static_cast<size_t>(reader.read()) + reader.termCount();
                 }
             }});
        // The times come in the order of the two functions passed above: the parser first, then
        // the reference.
        const double parser = times[0] / kParsesPerRun;
        const double reference = times[1] / kParsesPerRun;
        // The totals add up times per parse, so slow equations weigh more in the final ratio than
        // quick ones.
        parserTotal += parser;
        referenceTotal += reference;
        bench::printRatio(c.label, parser, reference);
    }
    bench::printRatio("all cases", parserTotal, referenceTotal);
    // `access` is a local of main(), so the global pointer to it is cleared before it goes out of
    // scope.
    zelcorSetParameterAccess(nullptr);
    return sink == 0 ? 2 : 0;
}
