// The equation parser: the input is the expression of the parameter "d1" (the parser reads
// "d1 = " and the expression). A few parameter names resolve (d1 to d4, sinx, width, height);
// any other name is unknown. After a successful parse the terms become an equation as the
// module makes them: a general one is evaluated with stored and solver values and closed at its
// current value, a linear one takes its coefficients. The oracle: the equation's DWG record
// reads back whole and writes the same bytes again.

#include "fuzzsupport.h"

#include "zelcor45/solving/equation.h"
#include "zelcor45/solving/equationparser.h"
#include "zelcor45/solving/parameteraccess.h"
#include "zk/filer/dwgfiler.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

struct NamedParameter {
    const char* name;
    double stored;
    double solver;
};
const NamedParameter kParameters[] = {
    {"d1", 1.0, 1.5},    {"d2", 2.0, -2.0},      {"d3", 0.0, 0.0},         {"d4", -4.0, 4.5},
    {"sinx", 0.5, 0.25}, {"width", 100.0, 99.0}, {"height", 1e-300, 1e300}};
constexpr uint64_t kFirstHandle = 0x100;

class Parameters : public ZelcorParameterAccess {
public:
    Zkad::ErrorStatus lookUpName(ZkDbDatabase*, const std::string& name,
                                 ZkDbObjectId& id) const override {
        for (size_t i = 0; i < sizeof(kParameters) / sizeof(kParameters[0]); ++i) {
            if (name == kParameters[i].name) {
                id = ZkDbObjectId(nullptr, kFirstHandle + i);
                return Zkad::eOk;
            }
        }
        return Zkad::eKeyNotFound;
    }
    bool parameterValue(const ZkDbObjectId& id, bool useSolverValues,
                        double& value) const override {
        const uint64_t i = id.handle() - kFirstHandle;
        if (id.handle() < kFirstHandle || i >= sizeof(kParameters) / sizeof(kParameters[0]))
            return false;
        value = useSolverValues ? kParameters[i].solver : kParameters[i].stored;
        return true;
    }
};

template <class Equation> void checkRecord(const Equation& written) {
    ZkDbDwgFiler first;
    const Zkad::ErrorStatus es = written.dwgOutFields(&first);
    // A general equation too long for its record's Int16 count is refused, not filed.
    if constexpr (std::is_same_v<Equation, ZelcorEquationNonlinear>) {
        if (written.termCount() > ZelcorEquationNonlinear::kMaxFiledTerms) {
            fuzzCheck(es == Zkad::eInvalidInput, "an equation too long to file is refused");
            return;
        }
    }
    fuzzCheck(es == Zkad::eOk, "an equation writes its record");
    first.rewind();
    Equation read;
    fuzzCheck(read.dwgInFields(&first) == Zkad::eOk, "an equation's record reads back");
    fuzzCheck(first.atEnd(), "an equation's record reads back whole");
    ZkDbDwgFiler second;
    fuzzCheck(read.dwgOutFields(&second) == Zkad::eOk, "an equation read back writes");
    fuzzCheck(first.bytes() == second.bytes(), "an equation read back writes the same record");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static Parameters parameters;
    zelcorSetParameterAccess(&parameters);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string expression(reinterpret_cast<const char*>(data), size);
    TevbEquationParser parser("d1", expression);
    if (parser.parse() != Zkad::eOk) return 0;
    std::vector<double> coefficients;
    std::vector<ZkDbObjectId> ids;
    parser.getCoefficients(coefficients);
    parser.getVariableIds(ids);
    fuzzCheck(coefficients.size() == static_cast<size_t>(parser.termCount()) &&
                  ids.size() == coefficients.size(),
              "one coefficient and one id per term");

    if (parser.isNonlinear()) {
        ZelcorEquationNonlinear equation;
        for (int i = 0; i < parser.termCount(); ++i)
            equation.appendTerm(parser.termAt(i));
        double value = 0.0;
        equation.residual(false, value);
        equation.residual(true, value);
        checkRecord(equation);
        equation.closeAtCurrentValue();
        equation.residual(false, value);
        checkRecord(equation);
    } else {
        ZelcorEquationLinear equation;
        equation.setTermCount(parser.termCount());
        for (int i = 0; i < parser.termCount(); ++i)
            equation.setTerm(i, coefficients[i], ids[i]);
        equation.setConstant(parser.constant());
        checkRecord(equation);
    }
    return 0;
}

// Seeds: linear and general expressions, functions, comparisons and the conditional.
int fuzzWriteSeeds(const std::string& dir) {
    const char* const seeds[][2] = {
        {"linear", "2*d2 + 3"},
        {"linear-chain", "d2 - 2*d3 + 5 - 1"},
        {"division", "3/4*d2"},
        {"general", "d2*d3 + sin(d4) / 2"},
        {"functions", "sqrt(abs(d2)) + ln(width) - exp(-height) + atan(d3) ^ 2"},
        {"nested", "((d2 + (d3 * (d4 - 1))) / (width % 7))"},
        {"conditional", "d2 >= d3 ? width : -height"},
        {"comparison", "(d2 != d3) + (d4 < 1) + (sinx <= 0.5)"},
        {"unknown-name", "d9 * 2"},
    };
    int written = 0;
    for (const auto& s : seeds)
        if (fuzzWriteSeed(dir, std::string(s[0]) + ".txt",
                          std::vector<uint8_t>(s[1], s[1] + std::strlen(s[1]))))
            ++written;
    return written;
}
