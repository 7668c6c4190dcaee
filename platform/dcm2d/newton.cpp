#include "dcm2d/newton.h"

#include "dcm2d/scalarnewton.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace dcm2d {
namespace {

// The equation graph in both directions, compressed: the distinct unknowns of each equation and,
// built only when the under-determined part asks for it, the equations of each unknown. Worked
// out again in the same memory when the equations change.
struct Graph {
    int equations = 0, unknowns = 0;
    int read = 0;                        // unknowns read by some equation
    std::vector<int> eqStart, eqUnknown; // equation e: eqUnknown[eqStart[e] .. eqStart[e + 1])
    std::vector<int> last; // the last equation reading each unknown, -1 when none does
    mutable std::vector<int> unStart, unEquation;

    // Answers whether every equation's unknowns were taken as the problem lists them (none
    // repeated in its equation, none out of range).
    bool make(const NewtonProblem& problem) {
        equations = static_cast<int>(problem.equations());
        unknowns = static_cast<int>(problem.unknowns());
        last.assign(static_cast<size_t>(unknowns), -1);
        unStart.clear();
        read = 0;
        eqStart.resize(static_cast<size_t>(equations) + 1);
        eqUnknown.resize(problem.terms());
        int* out = eqUnknown.data();
        int* const bound = out + eqUnknown.size();
        bool asListed = true;
        eqStart[0] = 0;
        for (int e = 0; e < equations; ++e) {
            size_t count = 0;
            const int* on = problem.unknownsOf(static_cast<size_t>(e), count);
            for (size_t k = 0; k < count; ++k) {
                const int u = on[k];
                if (out == bound || u < 0 || u >= unknowns || last[static_cast<size_t>(u)] == e) {
                    asListed = false;
                    if (out == bound) break;
                    continue;
                }
                read += last[static_cast<size_t>(u)] < 0;
                last[static_cast<size_t>(u)] = e;
                *out++ = u;
            }
            eqStart[static_cast<size_t>(e) + 1] = static_cast<int>(out - eqUnknown.data());
        }
        eqUnknown.resize(static_cast<size_t>(out - eqUnknown.data()));
        return asListed;
    }

    int rowBegin(int e) const { return eqStart[static_cast<size_t>(e)]; }
    int rowEnd(int e) const { return eqStart[static_cast<size_t>(e) + 1]; }
    int unknownAt(int i) const { return eqUnknown[static_cast<size_t>(i)]; }
    bool hasEquations(int u) const { return last[static_cast<size_t>(u)] >= 0; }

    // The equations of each unknown: unknown u in unEquation[unStart[u] .. unStart[u + 1]).
    void transpose() const {
        if (!unStart.empty()) return;
        unStart.assign(static_cast<size_t>(unknowns) + 1, 0);
        for (int u : eqUnknown)
            ++unStart[static_cast<size_t>(u) + 1];
        for (int u = 0; u < unknowns; ++u)
            unStart[static_cast<size_t>(u) + 1] += unStart[static_cast<size_t>(u)];
        unEquation.resize(eqUnknown.size());
        std::vector<int> fill(unStart.begin(), unStart.end() - 1);
        for (int e = 0; e < equations; ++e)
            for (int i = rowBegin(e); i < rowEnd(e); ++i)
                unEquation[static_cast<size_t>(
                    fill[static_cast<size_t>(eqUnknown[static_cast<size_t>(i)])]++)] = e;
    }
};

// Blocks of equations with the unknowns they solve for, in the order they are solved: block b
// is rows[rowStart[b] .. rowStart[b + 1]) with cols[colStart[b] .. colStart[b + 1]).
struct Blocks {
    std::vector<int> rows, rowStart;
    std::vector<int> cols, colStart;
    size_t count = 0, rowCount = 0, colCount = 0;

    // Room for every equation and unknown, each in a block of its own at most (the arrays are
    // written in place: a chain is thousands of blocks).
    void clear(size_t equations, size_t unknowns) {
        rows.resize(equations);
        cols.resize(unknowns);
        rowStart.resize(equations + 3);
        colStart.resize(equations + 3);
        rowStart[0] = colStart[0] = 0;
        count = rowCount = colCount = 0;
    }
    void addRow(int e) { rows[rowCount++] = e; }
    void addCol(int u) { cols[colCount++] = u; }
    void close() {
        ++count;
        rowStart[count] = static_cast<int>(rowCount);
        colStart[count] = static_cast<int>(colCount);
    }
    size_t size() const { return count; }
};

// Splits the equation graph into blocks. Its working arrays are kept from one split to the next
// (a sketch's equations are split again whenever they change).
class Splitter {
public:
    // The over-determined part (reached from unmatched equations) first, as one block: its
    // equations hold only its own unknowns. Then the exactly determined part by strongly
    // connected components, each after the components whose unknowns it reads. The
    // under-determined part (reached from unmatched unknowns) last, as one block: nothing else
    // reads its unknowns, and solving it whole keeps the smallest change of its unknowns.
    void split(const Graph& g, Blocks& out) {
        const int matched = maximumMatching(g);
        const size_t ne = static_cast<size_t>(g.equations), nu = static_cast<size_t>(g.unknowns);
        out.clear(ne, nu);
        // Every equation matched to an unknown and every unknown read matched: the whole system
        // is exactly determined (a chain is), and there are no other parts to look for.
        allSquare_ = matched == g.equations && matched == g.read;
        if (allSquare_) {
            components(g, out);
            return;
        }
        partE_.assign(ne, kSquare);
        partU_.assign(nu, kSquare);
        queue_.resize(std::max(ne, nu));
        size_t queued = 0;

        for (int e = 0; e < g.equations; ++e)
            if (matchE_[static_cast<size_t>(e)] < 0) {
                partE_[static_cast<size_t>(e)] = kOver;
                queue_[queued++] = e;
            }
        for (size_t q = 0; q < queued; ++q)
            for (int i = g.rowBegin(queue_[q]); i < g.rowEnd(queue_[q]); ++i) {
                const int u = g.unknownAt(i);
                if (partU_[static_cast<size_t>(u)] == kOver) continue;
                partU_[static_cast<size_t>(u)] = kOver;
                const int e = matchU_[static_cast<size_t>(u)];
                if (e >= 0 && partE_[static_cast<size_t>(e)] != kOver) {
                    partE_[static_cast<size_t>(e)] = kOver;
                    queue_[queued++] = e;
                }
            }
        if (queued > 0) {
            for (size_t q = 0; q < queued; ++q)
                out.addRow(queue_[q]);
            for (int u = 0; u < g.unknowns; ++u)
                if (partU_[static_cast<size_t>(u)] == kOver) out.addCol(u);
            out.close();
        }

        queued = 0;
        for (int u = 0; u < g.unknowns; ++u)
            if (matchU_[static_cast<size_t>(u)] < 0 && g.hasEquations(u) &&
                partU_[static_cast<size_t>(u)] != kOver) {
                partU_[static_cast<size_t>(u)] = kUnder;
                queue_[queued++] = u;
            }
        underRows_.clear();
        if (queued > 0) g.transpose();
        for (size_t q = 0; q < queued; ++q) {
            const int u = queue_[q];
            for (int i = g.unStart[static_cast<size_t>(u)];
                 i < g.unStart[static_cast<size_t>(u) + 1]; ++i) {
                const int e = g.unEquation[static_cast<size_t>(i)];
                if (partE_[static_cast<size_t>(e)] != kSquare) continue;
                partE_[static_cast<size_t>(e)] = kUnder;
                underRows_.push_back(e);
                const int v = matchE_[static_cast<size_t>(e)];
                if (v >= 0 && partU_[static_cast<size_t>(v)] != kUnder) {
                    partU_[static_cast<size_t>(v)] = kUnder;
                    queue_[queued++] = v;
                }
            }
        }

        components(g, out);

        if (!underRows_.empty()) {
            for (int e : underRows_)
                out.addRow(e);
            for (int u = 0; u < g.unknowns; ++u)
                if (partU_[static_cast<size_t>(u)] == kUnder) out.addCol(u);
            out.close();
        }
    }

private:
    // Each equation's and unknown's part: square (exactly determined), over or under.
    enum : char { kSquare = 0, kOver = 1, kUnder = 2 };
    struct Frame {
        int e, next;
    };

    // A maximum matching of equations to unknowns: greedy first, then augmenting paths searched
    // depth first without recursion (a chain of thousands of equations is one long path).
    // Answers the count of equations matched.
    int maximumMatching(const Graph& g) {
        int matched = 0;
        matchE_.assign(static_cast<size_t>(g.equations), -1);
        matchU_.assign(static_cast<size_t>(g.unknowns), -1);
        for (int e = 0; e < g.equations; ++e)
            for (int i = g.rowBegin(e); i < g.rowEnd(e); ++i) {
                const int u = g.unknownAt(i);
                if (matchU_[static_cast<size_t>(u)] < 0) {
                    matchE_[static_cast<size_t>(e)] = u;
                    matchU_[static_cast<size_t>(u)] = e;
                    ++matched;
                    break;
                }
            }
        bool visitedSet = false;
        for (int start = 0; start < g.equations; ++start) {
            if (matchE_[static_cast<size_t>(start)] >= 0) continue;
            if (!visitedSet) visited_.assign(static_cast<size_t>(g.unknowns), -1);
            visitedSet = true;
            frames_.assign(1, {start, g.rowBegin(start)});
            while (!frames_.empty()) {
                Frame& f = frames_.back();
                if (f.next >= g.rowEnd(f.e)) {
                    frames_.pop_back();
                    continue;
                }
                const int u = g.unknownAt(f.next++);
                if (visited_[static_cast<size_t>(u)] == start) continue;
                visited_[static_cast<size_t>(u)] = start;
                const int owner = matchU_[static_cast<size_t>(u)];
                if (owner >= 0) {
                    frames_.push_back({owner, g.rowBegin(owner)});
                    continue;
                }
                // A free unknown: each equation on the path takes the unknown it went through.
                for (size_t k = frames_.size(); k-- > 0;) {
                    const int taken = g.unknownAt(frames_[k].next - 1);
                    matchE_[static_cast<size_t>(frames_[k].e)] = taken;
                    matchU_[static_cast<size_t>(taken)] = frames_[k].e;
                }
                ++matched;
                break;
            }
        }
        return matched;
    }

    // Tarjan's strongly connected components over the exactly determined equations, without
    // recursion: equation e leads to the equation matched to each unknown it reads. A component
    // is complete once everything it leads to is, which is the order of solving. `low` of an
    // equation taken off the stack is set to -1 (no longer on it).
    void components(const Graph& g, Blocks& out) {
        const size_t ne = static_cast<size_t>(g.equations);
        // Where each of an equation's unknowns leads, worked out before the search (which then
        // follows one load per step): the equation matched to it, or -1 when that is no
        // exactly determined equation.
        const int* const eqUnknown = g.eqUnknown.data();
        const int* const matchU = matchU_.data();
        succ_.resize(g.eqUnknown.size());
        int* const succ = succ_.data();
        for (size_t k = 0; k < g.eqUnknown.size(); ++k) {
            const int to = matchU[eqUnknown[k]];
            succ[k] =
                to >= 0 && (allSquare_ || partE_[static_cast<size_t>(to)] == kSquare) ? to : -1;
        }
        marks_.assign(ne, Mark{-1, 0});
        stack_.resize(ne);
        calls_.resize(ne);
        Mark* const mark = marks_.data();
        int* const stack = stack_.data();
        Call* const calls = calls_.data();
        const int* const eqStart = g.eqStart.data();
        const int* const matchE = matchE_.data();
        size_t stackTop = 0, depth = 0;
        int counter = 0;
        for (int root = 0; root < g.equations; ++root) {
            if (mark[root].index >= 0 ||
                (!allSquare_ && partE_[static_cast<size_t>(root)] != kSquare))
                continue;
            // The equation being visited is held in e, next and end; the ones it was reached
            // through wait in calls.
            int e = root, next = eqStart[root], end = eqStart[root + 1];
            mark[e] = {counter, counter};
            ++counter;
            stack[stackTop++] = e;
            for (;;) {
                if (next < end) {
                    const int to = succ[next++];
                    if (to < 0 || to == e) continue;
                    if (mark[to].index < 0) {
                        calls[depth++] = {e, next, end};
                        e = to;
                        next = eqStart[to];
                        end = eqStart[to + 1];
                        mark[e] = {counter, counter};
                        ++counter;
                        stack[stackTop++] = e;
                    } else if (mark[to].low >= 0) {
                        mark[e].low = std::min(mark[e].low, mark[to].index);
                    }
                    continue;
                }
                const int doneLow = mark[e].low;
                if (doneLow == mark[e].index) {
                    int member;
                    do {
                        member = stack[--stackTop];
                        mark[member].low = -1;
                        out.addRow(member);
                        out.addCol(matchE[member]);
                    } while (member != e);
                    out.close();
                }
                if (depth == 0) break;
                const Call& back = calls[--depth];
                e = back.e;
                next = back.next;
                end = back.end;
                mark[e].low = std::min(mark[e].low, doneLow);
            }
        }
    }

    std::vector<int> matchE_, matchU_, visited_;
    std::vector<char> partE_, partU_;
    std::vector<int> queue_, underRows_;
    std::vector<Frame> frames_;
    // An equation's place in the search and the lowest place it reaches (-1 once its
    // component is complete).
    struct Mark {
        int index, low;
    };
    // An equation being visited: the next of its unknowns to follow, and the end of them.
    struct Call {
        int e, next, end;
    };
    std::vector<int> succ_, stack_;
    std::vector<Mark> marks_;
    std::vector<Call> calls_;
    bool allSquare_ = false; // no over- or under-determined part
};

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

// One block: the equations `rows` solved for the unknowns `cols`, every other unknown held.
class BlockSolver {
public:
    // The problem and graph of the solves that follow (the solver's arrays are kept from one
    // solve to the next).
    void bind(NewtonProblem& problem, const Graph& graph, double tolerance, int maxIterations,
              bool keep) {
        p_ = &problem;
        g_ = &graph;
        tolerance_ = tolerance;
        maxIterations_ = maxIterations;
        keep_ = keep;
    }
    // Forgets the pattern the sparse factorisation was last analysed for.
    void forgetOrdering() { normal_.forget(); }

    NewtonResult solve(const int* rows, size_t m, const int* cols, size_t n) {
        rows_ = rows;
        m_ = m;
        cols_ = cols;
        n_ = n;
        // One equation in one unknown: the iteration below on numbers, step for step the same.
        if (m == 1 && n == 1)
            return p_->solveOne(static_cast<size_t>(rows[0]), cols[0], tolerance_, maxIterations_,
                                keep_);
        if (local_.size() != static_cast<size_t>(g_->unknowns))
            local_.assign(static_cast<size_t>(g_->unknowns), -1);
        for (size_t j = 0; j < n; ++j)
            local_[static_cast<size_t>(cols[j])] = static_cast<int>(j);
        NewtonResult out = iterate();
        for (size_t j = 0; j < n; ++j)
            local_[static_cast<size_t>(cols[j])] = -1;
        return out;
    }

private:
    bool residuals(std::vector<double>& r) {
        r.resize(m_);
        for (size_t i = 0; i < m_; ++i)
            if (!p_->residual(static_cast<size_t>(rows_[i]), r[i]) || !std::isfinite(r[i]))
                return false;
        return true;
    }

    void setValues(const std::vector<double>& x) {
        for (size_t j = 0; j < n_; ++j)
            p_->setValue(cols_[j], x[j]);
    }

    // The block's Jacobian as (row, column, value) entries, in the same pattern every time:
    // exact where the problem knows it, else a forward difference of the one equation.
    bool jacobian(const std::vector<double>& r) {
        entries_.clear();
        differenced_ = false;
        for (size_t i = 0; i < m_; ++i) {
            const size_t e = static_cast<size_t>(rows_[i]);
            for (int k = g_->rowBegin(rows_[i]); k < g_->rowEnd(rows_[i]); ++k) {
                const int u = g_->unknownAt(k);
                const int j = local_[static_cast<size_t>(u)];
                if (j < 0) continue;
                double d = 0.0;
                if (!p_->derivative(e, u, d)) {
                    const double x = p_->value(u);
                    const double h = 1e-7 * std::max(1.0, std::fabs(x));
                    double moved = 0.0;
                    p_->setValue(u, x + h);
                    const bool ok = p_->residual(e, moved);
                    p_->setValue(u, x);
                    if (!ok || !std::isfinite(moved)) return false;
                    d = (moved - r[i]) / h;
                    differenced_ = true;
                }
                if (!std::isfinite(d)) d = 0.0;
                entries_.emplace_back(static_cast<int>(i), j, d);
            }
        }
        return true;
    }

    // (J^T J + lambda (1 + diag J^T J)) step = -J^T r, factored sparse; false when singular.
    class Normal {
    public:
        void form(const std::vector<Eigen::Triplet<double>>& entries, const std::vector<double>& r,
                  size_t m, size_t n) {
            Eigen::SparseMatrix<double> jac(static_cast<Eigen::Index>(m),
                                            static_cast<Eigen::Index>(n));
            jac.setFromTriplets(entries.begin(), entries.end());
            const Eigen::Map<const Eigen::VectorXd> res(r.data(), static_cast<Eigen::Index>(m));
            jtr_ = -(jac.transpose() * res);
            jtj_ = Eigen::SparseMatrix<double>(jac.transpose() * jac);
            Eigen::SparseMatrix<double> unit(static_cast<Eigen::Index>(n),
                                             static_cast<Eigen::Index>(n));
            unit.setIdentity();
            // The pattern of every damped matrix: J^T J with its whole diagonal.
            jtj_ = jtj_ + 0.0 * unit;
            jtj_.makeCompressed();
            // The ordering is worked out from the pattern alone: a pattern analysed before (the
            // Jacobian of each iteration of a block has the same) keeps it.
            const Eigen::Index outer = jtj_.outerSize() + 1, nonZeros = jtj_.nonZeros();
            const bool same =
                analysed_ && static_cast<Eigen::Index>(outer_.size()) == outer &&
                static_cast<Eigen::Index>(inner_.size()) == nonZeros &&
                std::equal(outer_.begin(), outer_.end(), jtj_.outerIndexPtr()) &&
                std::equal(inner_.begin(), inner_.end(), jtj_.innerIndexPtr());
            if (same) return;
            ldlt_.analyzePattern(jtj_);
            outer_.assign(jtj_.outerIndexPtr(), jtj_.outerIndexPtr() + outer);
            inner_.assign(jtj_.innerIndexPtr(), jtj_.innerIndexPtr() + nonZeros);
            analysed_ = true;
        }

        bool step(double lambda, std::vector<double>& out) {
            a_ = jtj_;
            for (Eigen::Index i = 0; i < a_.rows(); ++i) {
                double& d = a_.coeffRef(i, i);
                d += lambda * (1.0 + d);
            }
            ldlt_.factorize(a_);
            if (ldlt_.info() != Eigen::Success) return false;
            const Eigen::VectorXd d = ldlt_.vectorD();
            for (Eigen::Index i = 0; i < d.size(); ++i)
                if (!(d[i] > 1e-300)) return false;
            const Eigen::VectorXd s = ldlt_.solve(jtr_);
            if (ldlt_.info() != Eigen::Success) return false;
            out.assign(s.data(), s.data() + s.size());
            return true;
        }

        void forget() { analysed_ = false; }

    private:
        Eigen::SparseMatrix<double> jtj_, a_;
        Eigen::VectorXd jtr_;
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt_;
        bool analysed_ = false;
        std::vector<int> outer_, inner_; // the pattern ldlt_ was analysed for
    };

    // Takes x + step when it lowers the residuals, else keeps x.
    bool tryStep() {
        trial_ = x_;
        for (size_t j = 0; j < n_; ++j)
            trial_[j] += step_[j];
        setValues(trial_);
        if (residuals(rTrial_) && sumSquares(rTrial_) < sumSquares(r_)) {
            x_.swap(trial_);
            r_.swap(rTrial_);
            return true;
        }
        setValues(x_);
        return false;
    }
    // One unknown: the same on numbers (a chain is thousands of such blocks).
    bool tryStep(double step) {
        if (m_ != 1) {
            step_.assign(1, step);
            return tryStep();
        }
        const double x = x_[0] + step;
        p_->setValue(cols_[0], x);
        double r = 0.0;
        if (p_->residual(static_cast<size_t>(rows_[0]), r) && std::isfinite(r) &&
            r * r < r_[0] * r_[0]) {
            x_[0] = x;
            r_[0] = r;
            return true;
        }
        p_->setValue(cols_[0], x_[0]);
        return false;
    }

    NewtonResult iterate() {
        NewtonResult out;
        out.blocks = 1;
        if (!residuals(r_)) {
            out.failed = true;
            return out;
        }
        out.residual = largest(r_);
        // Iterate on to well below the tolerance: the damping leaves a little behind each step.
        const double polish = tolerance_ * 1e-4;
        if (out.residual <= polish || n_ == 0) {
            out.converged = out.residual <= tolerance_;
            return out;
        }
        x_.resize(n_);
        for (size_t j = 0; j < n_; ++j)
            x_[j] = p_->value(cols_[j]);
        start_ = x_;
        double lambda = 1e-9;
        // One unknown whose derivative was taken by difference: once a step has cut the
        // residual a thousandfold the equation is as good as linear there, and the next step
        // reuses the derivative (a chord step) instead of evaluating the equation again for it.
        // A chord step that does not lower the residual takes the derivative afresh.
        bool chord = false;
        for (int it = 0; it < maxIterations_; ++it) {
            out.iterations = it + 1;
            const double before = out.residual;
            double jtj1 = 0.0, jtr1 = 0.0;
            const auto scalarNormal = [&] {
                jtj1 = jtr1 = 0.0;
                for (const auto& t : entries_) {
                    jtj1 += t.value() * t.value();
                    jtr1 -= t.value() * r_[static_cast<size_t>(t.row())];
                }
            };
            bool improved = false;
            if (chord) {
                scalarNormal();
                improved = jtj1 > 0.0 && tryStep(jtr1 / jtj1);
            }
            if (!improved) {
                if (!jacobian(r_)) {
                    out.failed = true;
                    setValues(start_);
                    return out;
                }
                // One unknown: the normal equation is a number.
                if (n_ == 1)
                    scalarNormal();
                else
                    normal_.form(entries_, r_, m_, n_);
                // One unknown: the undamped step first, which lands a linear equation exactly.
                improved = n_ == 1 && jtj1 > 0.0 && tryStep(jtr1 / jtj1);
            }
            for (int tries = 0; tries < 20 && !improved; ++tries) {
                bool moved;
                if (n_ == 1) {
                    const double a = jtj1 + lambda * (1.0 + jtj1);
                    moved = std::fabs(a) >= 1e-300 && tryStep(jtr1 / a);
                } else {
                    moved = normal_.step(lambda, step_) && tryStep();
                }
                if (moved) {
                    improved = true;
                    lambda = std::max(lambda * 0.1, 1e-12);
                    break;
                }
                lambda *= 10.0;
            }
            out.residual = largest(r_);
            if (out.residual <= polish || !improved) break;
            chord = n_ == 1 && differenced_ && out.residual <= 1e-3 * before;
        }
        out.converged = out.residual <= tolerance_;
        if (!out.converged && !keep_) setValues(start_);
        return out;
    }

    NewtonProblem* p_ = nullptr;
    const Graph* g_ = nullptr;
    double tolerance_ = 0.0;
    int maxIterations_ = 0;
    bool keep_ = false;
    std::vector<int> local_; // an unknown's column in the block, else -1 (between solves, -1)
    const int* rows_ = nullptr;
    const int* cols_ = nullptr;
    size_t m_ = 0, n_ = 0;
    std::vector<double> x_, start_, r_, rTrial_, trial_, step_;
    std::vector<Eigen::Triplet<double>> entries_;
    bool differenced_ = false; // some derivative of the last Jacobian taken by difference
    Normal normal_;
};

} // namespace

class NewtonPlan {
public:
    virtual ~NewtonPlan() = default;
};

namespace {
// The graph and, once asked for, its blocks, with the unknowns each equation read as the
// problem listed them (to tell whether a later problem has the same equations); and the arrays
// a solve works in. When the equations change, all of it is worked out anew in the memory it
// holds.
class Plan final : public NewtonPlan {
public:
    void make(const NewtonProblem& problem) {
        stale_ = false;
        blocksMade_ = false;
        solver.forgetOrdering();
        // The listing is the graph's own unless the graph dropped an unknown from it.
        listedApart_ = !graph.make(problem);
        if (!listedApart_) return;
        const size_t ne = static_cast<size_t>(graph.equations);
        listedStart_.resize(ne + 1);
        listedStart_[0] = 0;
        listed_.clear();
        for (size_t e = 0; e < ne; ++e) {
            size_t count = 0;
            const int* on = problem.unknownsOf(e, count);
            listed_.insert(listed_.end(), on, on + count);
            listedStart_[e + 1] = listed_.size();
        }
    }

    // Whether every equation of the problem reads the unknowns it read when the plan was made.
    bool fits(const NewtonProblem& problem) const {
        if (stale_ || problem.equations() != static_cast<size_t>(graph.equations) ||
            problem.unknowns() != static_cast<size_t>(graph.unknowns))
            return false;
        for (size_t e = 0; e < static_cast<size_t>(graph.equations); ++e) {
            size_t count = 0;
            const int* on = problem.unknownsOf(e, count);
            const size_t first = listedApart_ ? listedStart_[e] : size_t(graph.eqStart[e]);
            const size_t end = listedApart_ ? listedStart_[e + 1] : size_t(graph.eqStart[e + 1]);
            const int* was = (listedApart_ ? listed_.data() : graph.eqUnknown.data()) + first;
            if (count != end - first ||
                (count > 0 && std::memcmp(on, was, count * sizeof(int)) != 0))
                return false;
        }
        return true;
    }

    // The next solve works everything out anew.
    void forget() { stale_ = true; }

    const Blocks& blocks() {
        if (!blocksMade_) splitter_.split(graph, blocks_);
        blocksMade_ = true;
        return blocks_;
    }

    Graph graph;
    BlockSolver solver;
    std::vector<double> start; // the unknowns' values where the solve began

private:
    bool stale_ = false;
    bool listedApart_ = false;
    std::vector<int> listed_;
    std::vector<size_t> listedStart_;
    Blocks blocks_;
    bool blocksMade_ = false;
    Splitter splitter_;
};
} // namespace

NewtonResult NewtonProblem::solveOne(size_t equation, int unknown, double tolerance,
                                     int maxIterations, bool keep) {
    return iterateScalar(*this, equation, unknown, tolerance, maxIterations, keep);
}

void NewtonPlanDeleter::operator()(NewtonPlan* plan) const {
    delete plan;
}

void forgetPlan(NewtonPlanHolder& plan) {
    // Every plan is a Plan: only this file makes them.
    if (plan) static_cast<Plan*>(plan.get())->forget();
}

NewtonResult solveNewton(NewtonProblem& problem, double tolerance, int maxIterations, bool whole,
                         bool keepLeastSquares, NewtonPlanHolder* kept) {
    NewtonPlanHolder made;
    Plan* plan = kept && *kept ? static_cast<Plan*>(kept->get()) : nullptr;
    if (!plan) {
        plan = new Plan;
        made.reset(plan);
        plan->make(problem);
    } else if (!plan->fits(problem)) {
        plan->make(problem);
    }
    // The plan in use stays with the caller whatever the solve answers.
    struct Keep {
        NewtonPlanHolder* kept;
        NewtonPlanHolder& made;
        ~Keep() {
            if (kept && made) *kept = std::move(made);
        }
    } keep{kept, made};
    const Graph& graph = plan->graph;
    std::vector<double>& start = plan->start;
    start.resize(static_cast<size_t>(graph.unknowns));
    problem.values(start.data());
    const auto restart = [&] {
        for (int u = 0; u < graph.unknowns; ++u)
            problem.setValue(u, start[static_cast<size_t>(u)]);
    };
    BlockSolver& solver = plan->solver;
    solver.bind(problem, graph, tolerance, maxIterations, whole && keepLeastSquares);

    const auto solveWhole = [&] {
        std::vector<int> rows(static_cast<size_t>(graph.equations)), cols;
        for (int e = 0; e < graph.equations; ++e)
            rows[static_cast<size_t>(e)] = e;
        for (int u = 0; u < graph.unknowns; ++u)
            if (graph.hasEquations(u)) cols.push_back(u);
        return solver.solve(rows.data(), rows.size(), cols.data(), cols.size());
    };
    if (whole || graph.equations == 0) return solveWhole();

    const Blocks& blocks = plan->blocks();
    NewtonResult out;
    out.converged = true;
    for (size_t b = 0; b < blocks.size() && out.converged; ++b) {
        const int r0 = blocks.rowStart[b], c0 = blocks.colStart[b];
        const NewtonResult part =
            solver.solve(blocks.rows.data() + r0, static_cast<size_t>(blocks.rowStart[b + 1] - r0),
                         blocks.cols.data() + c0, static_cast<size_t>(blocks.colStart[b + 1] - c0));
        ++out.blocks;
        out.iterations = std::max(out.iterations, part.iterations);
        out.failed = part.failed;
        out.converged = part.converged;
        out.residual = part.residual;
    }
    if (!out.converged) {
        restart();
        return out;
    }
    // Every equation that may read an unknown it did not name once more at the answer: a later
    // block can have changed that unknown. Then the system is solved as one block after all.
    // (The others held within their blocks' tolerance and read nothing solved since.)
    bool evaluated = true;
    out.residual = 0.0;
    if (problem.everyReadsOnlyItsUnknowns()) return out;
    for (int e = 0; e < graph.equations && evaluated; ++e)
        if (!problem.readsOnlyItsUnknowns(static_cast<size_t>(e))) {
            double r = 0.0;
            evaluated = problem.residual(static_cast<size_t>(e), r) && std::isfinite(r);
            if (evaluated) out.residual = std::max(out.residual, std::fabs(r));
        }
    if (evaluated && out.residual <= tolerance) return out;
    restart();
    return solveWhole();
}

} // namespace dcm2d
