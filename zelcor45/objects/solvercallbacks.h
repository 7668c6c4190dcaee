#pragma once

// The answers the module gives the constraint solver while it evaluates a work plane's system:
// positions and directions of the geometry, types and values of the dimensions, and the moved
// geometry written back. Each node's application pointer is the solver handle of the object's
// id (zelcor45/solving/solvernodes.h); objects are opened through the drawing's solve session.
// Installed while the module is loaded.
void zelcorInstallSolverCallbacks();
void zelcorRemoveSolverCallbacks();
