#pragma once

// The constants with which Zelcor45 drives the constraint solver.

// The linear resolution with which the solver's dimension systems are made; also the first
// tolerance of automatic constraining.
double tevbSolverResolution();
// The size with which the solver's dimension systems are made.
double tevbSolverSize();
// The module tolerance: the quotient resolution / size, computed when the module loads; the
// second tolerance of automatic constraining. 0 before the module has loaded.
double tevbSolverTolerance();

// Computes the module tolerance; the module's load runs it once.
void zelcorComputeModuleTolerance();
