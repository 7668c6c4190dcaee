#include "zelcor45/frame/solverconstants.h"

namespace {
double gModuleTolerance = 0.0;
} // namespace

double tevbSolverResolution() {
    return 1e-8;
}

double tevbSolverSize() {
    return 1000.0;
}

double tevbSolverTolerance() {
    return gModuleTolerance;
}

// The quotient, not a typed-in 1e-11: the two differ in the last place, and the solver's
// automatic constraining is tuned to the quotient.
void zelcorComputeModuleTolerance() {
    gModuleTolerance = tevbSolverResolution() / tevbSolverSize();
}
