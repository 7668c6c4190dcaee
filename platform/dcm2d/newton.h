#pragma once

// Solving a system of equations in unknowns (the variables and equations of a dimension
// system) by blocks. The equation graph is split as mature constraint solvers split it: a
// maximum matching of equations to unknowns separates the over-determined part, the part that
// determines its unknowns exactly and the under-determined part; the exact part falls into
// strongly connected components solved one after the other in dependency order, so that a chain
// becomes substitution. Each block is solved by a damped Newton (Levenberg-Marquardt) iteration
// on a sparse factorisation; derivatives are exact where the problem knows them and forward
// differences of the one equation otherwise. Iterations are bounded.

#include <cstddef>
#include <memory>
#include <vector>

namespace dcm2d {

struct NewtonResult {
    bool converged = false;
    bool failed = false;   // an equation could not be evaluated
    int iterations = 0;    // the most any block took
    int blocks = 0;        // blocks solved
    double residual = 0.0; // the largest absolute residual at the answer
};

class NewtonProblem {
public:
    virtual ~NewtonProblem() = default;
    virtual size_t equations() const = 0;
    virtual size_t unknowns() const = 0;
    // The unknowns the equation depends on (indices below unknowns()): count of them at the
    // answer.
    virtual const int* unknownsOf(size_t equation, size_t& count) const = 0;
    // The count of every equation's unknowns together (each as often as unknownsOf lists it).
    virtual size_t terms() const {
        size_t sum = 0, count = 0;
        for (size_t e = 0; e < equations(); ++e) {
            unknownsOf(e, count);
            sum += count;
        }
        return sum;
    }
    // Whether the residual reads no other unknown than these (then it need not be checked again
    // once later blocks are solved).
    virtual bool readsOnlyItsUnknowns(size_t) const { return false; }
    // Whether every equation does.
    virtual bool everyReadsOnlyItsUnknowns() const {
        for (size_t e = 0; e < equations(); ++e)
            if (!readsOnlyItsUnknowns(e)) return false;
        return true;
    }
    // The current value of an unknown, and setting it: residuals are taken at the current values.
    virtual double value(int unknown) const = 0;
    virtual void setValue(int unknown, double value) = 0;
    // Every unknown's value, into out[0 .. unknowns()).
    virtual void values(double* out) const {
        for (size_t u = 0; u < unknowns(); ++u)
            out[u] = value(static_cast<int>(u));
    }
    // The residual of one equation at the current values; false when it cannot be evaluated.
    virtual bool residual(size_t equation, double& r) = 0;
    // The same once the unknown is set to the value (one call where a block of one equation in
    // one unknown tries a value).
    virtual bool residualAt(size_t equation, int unknown, double value, double& r) {
        setValue(unknown, value);
        return residual(equation, r);
    }
    // The exact derivative of the equation's residual by the unknown at the current values;
    // false when the problem has none (it is then taken numerically).
    virtual bool derivative(size_t equation, int unknown, double& d) = 0;
    // A block of one equation in one unknown solved (scalarnewton.h); a problem of a final class
    // answers iterateScalar(*this, ...) to have the iteration call it directly.
    virtual NewtonResult solveOne(size_t equation, int unknown, double tolerance, int maxIterations,
                                  bool keep);
};

// What a solve works out from the unknowns each equation reads alone: the equation graph and
// its blocks. A caller that solves the same equations again (a sketch evaluated on every drag)
// keeps it: a solve handed the plan of an earlier one reuses it when every equation reads the
// same unknowns as then, and otherwise makes it anew in its place.
class NewtonPlan;
struct NewtonPlanDeleter {
    void operator()(NewtonPlan* plan) const;
};
using NewtonPlanHolder = std::unique_ptr<NewtonPlan, NewtonPlanDeleter>;
// Has the next solve handed the plan work the graph and its blocks out anew, as when the
// equations changed, whether they did or not (in the memory the plan holds).
void forgetPlan(NewtonPlanHolder& plan);

// Solves from the problem's current values; tolerance bounds the largest residual at the answer.
// When it does not converge every unknown is set back to its start value. With `whole`, the
// system is solved as one block (the comparison the benchmark draws).
// With `keepLeastSquares` (and `whole`), a system that does not converge keeps the values where
// the iteration ended, its least-squares answer, for the caller to tell which equations fail.
// With `plan`, the plan kept from an earlier solve (or empty), and the one used left there.
NewtonResult solveNewton(NewtonProblem& problem, double tolerance, int maxIterations = 50,
                         bool whole = false, bool keepLeastSquares = false,
                         NewtonPlanHolder* plan = nullptr);

} // namespace dcm2d
