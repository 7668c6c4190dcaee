/*
 * Gives each equation term its value, its binding strength, its written name and its filed form.
 * One constant table drives precedence and names, and a second table of packed names is built from
 * it at compile time, so a function added to the first becomes recognisable to the parser as well.
 * A constant carries its own number, while a variable holds only an id and fetches its value
 * through the installed parameter access at each evaluation. Filing writes the kind first, because
 * the kind decides what follows.
 */
#include "zelcor45/solving/equationterm.h"

#include "zelcor45/solving/parameteraccess.h"

#include "zk/filer/dwgfiler.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// One row per term kind that has a precedence or a written name. The written names also make
// the parser's keyword table (below).
struct TermKind {
    TevbEquationTerm::Type type;
    int precedence;
    // Null for kinds that functionNamed must not recognise.
    const char* functionName;
};

constexpr TermKind kTermKinds[] = {
    {TevbEquationTerm::kAssign, -1, nullptr},
    {TevbEquationTerm::kPlus, 4, nullptr},
    {TevbEquationTerm::kMinus, 4, nullptr},
    {TevbEquationTerm::kTimes, 5, nullptr},
    {TevbEquationTerm::kDivide, 5, nullptr},
    {TevbEquationTerm::kEqual, 2, nullptr},
    {TevbEquationTerm::kModulo, 5, nullptr},
    {TevbEquationTerm::kPower, 6, nullptr},
    {TevbEquationTerm::kGreaterEqual, 3, nullptr},
    {TevbEquationTerm::kGreater, 3, nullptr},
    {TevbEquationTerm::kLessEqual, 3, nullptr},
    {TevbEquationTerm::kLess, 3, nullptr},
    {TevbEquationTerm::kNotEqual, 2, nullptr},
    {TevbEquationTerm::kSin, 7, "sin"},
    {TevbEquationTerm::kCos, 7, "cos"},
    {TevbEquationTerm::kTan, 7, "tan"},
    {TevbEquationTerm::kAtan, 7, "atn"},
    {TevbEquationTerm::kAsin, 7, nullptr},
    {TevbEquationTerm::kAcos, 7, nullptr},
    {TevbEquationTerm::kSqrt, 7, "sqr"},
    {TevbEquationTerm::kLn, 7, nullptr},
    {TevbEquationTerm::kLog, 7, "log"},
    {TevbEquationTerm::kExp, 7, "exp"},
    // These four bind like "^": int(x)^2 is the integer part of x squared.
    {TevbEquationTerm::kAbs, 6, "abs"},
    {TevbEquationTerm::kSign, 6, "sgn"},
    {TevbEquationTerm::kInt, 6, "int"},
    {TevbEquationTerm::kFrac, 6, "frac"},
    {TevbEquationTerm::kNegate, 8, nullptr},
    {TevbEquationTerm::kQuestion, 1, nullptr},
};

// A name of at most four characters packed into one integer, so that a name is found by
// comparing integers. Names hold no zero byte, so names of different lengths never collide.
constexpr uint32_t packName(const char* text, size_t length) {
    // Each character shifts the earlier ones up by eight bits: "sin" goes 0x73, 0x7369, 0x73696E.
    // A fifth character would push the first one out of the 32 bits.
    uint32_t key = 0;
    for (size_t i = 0; i < length; ++i)
        key = (key << 8) | static_cast<unsigned char>(text[i]);
    return key;
}

constexpr size_t nameLength(const char* text) {
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

struct FunctionKey {
    uint32_t key = 0;
    TevbEquationTerm::Type type = TevbEquationTerm::kNone;
};

constexpr size_t kLongestFunctionName = 4;

// Checked at compile time, since a longer name in the table would be packed with its leading
// characters lost and could never be matched by functionNamed.
constexpr bool functionNamesFitTheKey() {
    for (const TermKind& kind : kTermKinds)
        if (kind.functionName && nameLength(kind.functionName) > kLongestFunctionName) return false;
    return true;
}
static_assert(functionNamesFitTheKey(), "a function name longer than the packed key");

// Gives the array below its exact size; its test for a name must stay the same as the one in the
// filling loop, or entries would be left empty or overrun.
constexpr size_t countFunctionNames() {
    size_t count = 0;
    for (const TermKind& kind : kTermKinds)
        if (kind.functionName) ++count;
    return count;
}

// The keyword table: every written function name of the term table, packed.
constexpr auto kFunctionKeys = [] {
    std::array<FunctionKey, countFunctionNames()> keys{};
    size_t next = 0;
    for (const TermKind& kind : kTermKinds) {
        if (!kind.functionName) continue;
        keys[next].key = packName(kind.functionName, nameLength(kind.functionName));
        keys[next].type = kind.type;
        ++next;
    }
    return keys;
}();
// Null for kinds without a row, such as constants, variables and parentheses; callers turn that
// into their own default.
const TermKind* findKind(TevbEquationTerm::Type type) {
    for (const TermKind& kind : kTermKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

} // namespace

TevbEquationTerm::~TevbEquationTerm() = default;

Zkad::ErrorStatus TevbEquationTerm::copyFrom(const TevbEquationTerm& other) {
    type_ = other.type_;
    value_ = other.value_;
    variableId_ = other.variableId_;
    return Zkad::eOk;
}

double TevbEquationTerm::evaluate(bool useSolverValues) const {
    double value = 0.0;
    // The result can be ignored because read leaves 0.0 in value when it fails.
    read(useSolverValues, value);
    return value;
}

bool TevbEquationTerm::read(bool useSolverValues, double& value) const {
    value = 0.0;
    if (type_ == kConstant) value = value_;
    if (type_ != kVariable) return true;
    const ZelcorParameterAccess* access = zelcorParameterAccess();
    if (!access || !access->parameterValue(variableId_, useSolverValues, value)) {
        // Cleared again because the failed lookup had direct access to value and may have written
        // to it.
        value = 0.0;
        return false;
    }
    return true;
}

int TevbEquationTerm::precedenceOf(Type type) {
    const TermKind* kind = findKind(type);
    // Precedence 0 for a missing row lies between kAssign at -1 and kQuestion at 1.
    return kind ? kind->precedence : 0;
}

const char* TevbEquationTerm::functionName(Type type) {
    const TermKind* kind = findKind(type);
    return kind ? kind->functionName : nullptr;
}

TevbEquationTerm::Type TevbEquationTerm::functionNamed(const char* text, size_t length) {
    // The length is tested before packing, so that a long word cannot lose its leading characters
    // and match a shorter name.
    if (length == 0 || length > kLongestFunctionName) return kNone;
    const uint32_t key = packName(text, length);
    for (const FunctionKey& function : kFunctionKeys)
        if (function.key == key) return function.type;
    return kNone;
}

Zkad::ErrorStatus TevbEquationTerm::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    int16_t type = 0;
    // Read through a 16-bit local because the enum is int-sized, while the filed code takes two
    // bytes.
    filer->readInt16(&type);
    type_ = static_cast<Type>(type);
    // Only the field belonging to the kind is read; the other keeps its earlier content. Order and
    // conditions must mirror dwgOutFields, or all later reads shift.
    if (type_ == kConstant) filer->readDouble(&value_);
    if (type_ == kVariable) filer->readHardPointerId(&variableId_);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbEquationTerm::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    filer->writeInt16(static_cast<int16_t>(type_));
    if (type_ == kConstant) filer->writeDouble(value_);
    if (type_ == kVariable) filer->writeHardPointerId(variableId_);
    return filer->filerStatus();
}
