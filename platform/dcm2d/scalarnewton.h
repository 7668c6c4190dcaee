#pragma once

// One equation in one unknown, solved by the damped Newton iteration of a block (newton.h) on
// numbers, step for step as a block of one equation is solved. Written once for every problem:
// a problem of a final class has it compiled against its own residual and derivative (a chain is
// thousands of such blocks, and the calls through the problem's table cost more than the
// arithmetic).

#include "dcm2d/newton.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace dcm2d {

template <class Problem>
NewtonResult iterateScalar(Problem& p, size_t e, int u, double tolerance, int maxIterations,
                           bool keep) {
    NewtonResult out;
    out.blocks = 1;
    double r = 0.0;
    if (!p.residual(e, r) || !std::isfinite(r)) {
        out.failed = true;
        return out;
    }
    out.residual = std::fabs(r);
    const double polish = tolerance * 1e-4;
    if (out.residual <= polish) {
        out.converged = out.residual <= tolerance;
        return out;
    }
    const double start = p.value(u);
    double x = start, d = 0.0, lambda = 1e-9;
    const auto tryStep = [&](double step) {
        const double trial = x + step;
        double rt = 0.0;
        if (p.residualAt(e, u, trial, rt) && std::isfinite(rt) && rt * rt < r * r) {
            x = trial;
            r = rt;
            return true;
        }
        p.setValue(u, x);
        return false;
    };
    bool chord = false, differenced = false;
    for (int it = 0; it < maxIterations; ++it) {
        out.iterations = it + 1;
        const double before = out.residual;
        double jtj = d * d, jtr = 0.0 - d * r;
        bool improved = chord && jtj > 0.0 && tryStep(jtr / jtj);
        if (!improved) {
            differenced = !p.derivative(e, u, d);
            if (differenced) {
                const double h = 1e-7 * std::max(1.0, std::fabs(x));
                double moved = 0.0;
                const bool ok = p.residualAt(e, u, x + h, moved);
                p.setValue(u, x);
                if (!ok || !std::isfinite(moved)) {
                    out.failed = true;
                    p.setValue(u, start);
                    return out;
                }
                d = (moved - r) / h;
            }
            if (!std::isfinite(d)) d = 0.0;
            jtj = d * d, jtr = 0.0 - d * r;
            improved = jtj > 0.0 && tryStep(jtr / jtj);
        }
        for (int tries = 0; tries < 20 && !improved; ++tries) {
            const double a = jtj + lambda * (1.0 + jtj);
            if (std::fabs(a) >= 1e-300 && tryStep(jtr / a)) {
                improved = true;
                lambda = std::max(lambda * 0.1, 1e-12);
                break;
            }
            lambda *= 10.0;
        }
        out.residual = std::fabs(r);
        if (out.residual <= polish || !improved) break;
        chord = differenced && out.residual <= 1e-3 * before;
    }
    out.converged = out.residual <= tolerance;
    if (!out.converged && !keep) p.setValue(u, start);
    return out;
}

} // namespace dcm2d
