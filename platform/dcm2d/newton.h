#pragma once

// A small damped Newton (Levenberg-Marquardt) solver for a few equations in a few unknowns:
// the variables and equations of a dimension system. Jacobians are numeric where the caller
// gives no derivative; iterations are bounded.

#include <cstddef>
#include <vector>

namespace dcm2d {

class NewtonProblem {
public:
    virtual ~NewtonProblem() = default;
    // Residuals of every equation at x (one per equation); false when one cannot be evaluated.
    virtual bool residuals(const std::vector<double>& x, std::vector<double>& r) = 0;
    // The unknowns each equation depends on (indices into x); a derivative the caller knows
    // exactly is given through linearCoefficient, else it is taken numerically.
    virtual const std::vector<int>& unknownsOf(size_t equation) const = 0;
    virtual bool linearCoefficient(size_t equation, int unknown, double& coefficient) const = 0;
};

struct NewtonResult {
    bool converged = false;
    bool failed = false; // an equation could not be evaluated
    int iterations = 0;
    double residual = 0.0; // the largest absolute residual at the answer
};

// Solves in place, starting from x; tolerance bounds the largest residual at the answer.
// x keeps the start values when the iteration does not converge.
NewtonResult solveNewton(NewtonProblem& problem, size_t equations, std::vector<double>& x,
                         double tolerance, int maxIterations = 50);

} // namespace dcm2d
