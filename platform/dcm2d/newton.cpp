#include "dcm2d/newton.h"

#include <algorithm>
#include <cmath>

namespace dcm2d {
namespace {

double largest(const std::vector<double>& r) {
    double m = 0.0;
    for (double v : r)
        m = std::max(m, std::fabs(v));
    return m;
}

double sumSquares(const std::vector<double>& r) {
    double s = 0.0;
    for (double v : r)
        s += v * v;
    return s;
}

// Solves the symmetric positive system a x = b (n by n, row-major) by Gaussian elimination
// with partial pivoting; false when it is singular.
bool solveDense(std::vector<double> a, std::vector<double> b, size_t n, std::vector<double>& x) {
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < n; ++row)
            if (std::fabs(a[row * n + col]) > std::fabs(a[pivot * n + col])) pivot = row;
        if (std::fabs(a[pivot * n + col]) < 1e-300) return false;
        if (pivot != col) {
            for (size_t k = 0; k < n; ++k)
                std::swap(a[col * n + k], a[pivot * n + k]);
            std::swap(b[col], b[pivot]);
        }
        for (size_t row = col + 1; row < n; ++row) {
            const double f = a[row * n + col] / a[col * n + col];
            if (f == 0.0) continue;
            for (size_t k = col; k < n; ++k)
                a[row * n + k] -= f * a[col * n + k];
            b[row] -= f * b[col];
        }
    }
    x.assign(n, 0.0);
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t k = i + 1; k < n; ++k)
            s -= a[i * n + k] * x[k];
        x[i] = s / a[i * n + i];
    }
    return true;
}

} // namespace

NewtonResult solveNewton(NewtonProblem& problem, size_t equations, std::vector<double>& x,
                         double tolerance, int maxIterations) {
    NewtonResult out;
    const size_t n = x.size();
    std::vector<double> r(equations, 0.0);
    if (!problem.residuals(x, r)) {
        out.failed = true;
        return out;
    }
    out.residual = largest(r);
    // Iterate on to well below the tolerance: the damping leaves a little behind each step.
    const double polish = tolerance * 1e-4;
    if (out.residual <= polish || n == 0) {
        out.converged = out.residual <= tolerance;
        return out;
    }

    const std::vector<double> start = x;
    double lambda = 1e-9;
    std::vector<double> jac(equations * n, 0.0), trial, rTrial(equations, 0.0), step;
    for (int it = 0; it < maxIterations; ++it) {
        out.iterations = it + 1;
        // Jacobian: exact for linear terms, forward differences for the rest.
        std::fill(jac.begin(), jac.end(), 0.0);
        for (size_t e = 0; e < equations; ++e) {
            for (int u : problem.unknownsOf(e)) {
                if (u < 0 || static_cast<size_t>(u) >= n) continue;
                double c = 0.0;
                if (problem.linearCoefficient(e, u, c)) {
                    jac[e * n + static_cast<size_t>(u)] = c;
                    continue;
                }
                const double h = 1e-7 * std::max(1.0, std::fabs(x[static_cast<size_t>(u)]));
                trial = x;
                trial[static_cast<size_t>(u)] += h;
                if (!problem.residuals(trial, rTrial)) {
                    out.failed = true;
                    x = start;
                    return out;
                }
                jac[e * n + static_cast<size_t>(u)] = (rTrial[e] - r[e]) / h;
            }
        }
        // (J^T J + lambda I) step = -J^T r; lambda grows until the step lowers the residual.
        std::vector<double> jtj(n * n, 0.0), jtr(n, 0.0);
        for (size_t e = 0; e < equations; ++e)
            for (size_t i = 0; i < n; ++i) {
                const double ji = jac[e * n + i];
                if (ji == 0.0) continue;
                jtr[i] -= ji * r[e];
                for (size_t k = 0; k < n; ++k)
                    jtj[i * n + k] += ji * jac[e * n + k];
            }
        bool improved = false;
        for (int tries = 0; tries < 20 && !improved; ++tries) {
            std::vector<double> a = jtj;
            for (size_t i = 0; i < n; ++i)
                a[i * n + i] += lambda * (1.0 + jtj[i * n + i]);
            if (solveDense(a, jtr, n, step)) {
                trial = x;
                for (size_t i = 0; i < n; ++i)
                    trial[i] += step[i];
                if (problem.residuals(trial, rTrial) && sumSquares(rTrial) < sumSquares(r)) {
                    x = trial;
                    r = rTrial;
                    improved = true;
                    lambda = std::max(lambda * 0.1, 1e-12);
                    break;
                }
            }
            lambda *= 10.0;
        }
        out.residual = largest(r);
        if (out.residual <= polish || !improved) break;
    }
    out.converged = out.residual <= tolerance;
    if (!out.converged) x = start;
    return out;
}

} // namespace dcm2d
