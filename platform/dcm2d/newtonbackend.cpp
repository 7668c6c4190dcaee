// The backend over the kit's own Newton iteration: the problem's free parameters are the
// unknowns, each relation's residuals (as the kit checks them) the equations. It solves what
// libslvs cannot hold, ellipses first of all; a sketch that holds one is solved here whole, so
// that every relation of it is one system and converges as one.

#include "dcm2d/backend.h"
#include "dcm2d/geometry.h"
#include "dcm2d/newton.h"

#include <algorithm>
#include <cmath>

namespace dcm2d {
namespace {

class GeometryEquations final : public NewtonProblem {
public:
    explicit GeometryEquations(const Problem& pb) : pb_(pb), x_() {
        x_.reserve(pb.params.size());
        for (const auto& p : pb.params)
            x_.push_back(p.value);
        std::vector<int> unknownOf(pb.params.size(), -1);
        for (size_t i = 0; i < pb.params.size(); ++i)
            if (!pb.params[i].fixed) {
                unknownOf[i] = static_cast<int>(param_.size());
                param_.push_back(static_cast<int>(i));
            }
        std::vector<int> ps;
        std::vector<double> r;
        for (size_t k = 0; k < pb.relations.size(); ++k) {
            ps.clear();
            relationParams(pb, pb.relations[k], ps);
            std::sort(ps.begin(), ps.end());
            ps.erase(std::unique(ps.begin(), ps.end()), ps.end());
            const size_t first = on_.size();
            for (int p : ps)
                if (unknownOf[static_cast<size_t>(p)] >= 0)
                    on_.push_back(unknownOf[static_cast<size_t>(p)]);
            relationResiduals(pb, pb.relations[k], x_, r);
            for (size_t e = 0; e < r.size(); ++e)
                rows_.push_back(
                    {static_cast<int>(k), static_cast<int>(e), first, on_.size() - first});
        }
    }

    size_t equations() const override { return rows_.size(); }
    size_t unknowns() const override { return param_.size(); }
    const int* unknownsOf(size_t equation, size_t& count) const override {
        count = rows_[equation].count;
        return on_.data() + rows_[equation].first;
    }
    bool readsOnlyItsUnknowns(size_t) const override { return true; }
    double value(int unknown) const override {
        return x_[static_cast<size_t>(param_[static_cast<size_t>(unknown)])];
    }
    void setValue(int unknown, double value) override {
        x_[static_cast<size_t>(param_[static_cast<size_t>(unknown)])] = value;
    }
    bool residual(size_t equation, double& r) override {
        const Row& row = rows_[equation];
        relationResiduals(pb_, pb_.relations[static_cast<size_t>(row.relation)], x_, scratch_);
        if (static_cast<size_t>(row.component) >= scratch_.size()) return false;
        r = scratch_[static_cast<size_t>(row.component)];
        return std::isfinite(r);
    }
    bool derivative(size_t, int, double&) override { return false; }

    // The solver's copy of every value stays the base's; this one hands out the unknowns held.
    using NewtonProblem::values;
    const std::vector<double>& values() const { return x_; }

private:
    struct Row {
        int relation, component;
        size_t first, count; // its unknowns in on_
    };
    const Problem& pb_;
    std::vector<double> x_;
    std::vector<int> param_; // unknown -> parameter
    std::vector<int> on_;
    std::vector<Row> rows_;
    std::vector<double> scratch_;
};

class NewtonBackend final : public Backend {
public:
    explicit NewtonBackend(double tolerance) : tolerance_(tolerance) {}
    const char* name() const override { return "kit Newton"; }

    Result solve(const Problem& pb) override {
        GeometryEquations eqs(pb);
        Result out;
        const NewtonResult res = solveNewton(eqs, tolerance_, 100);
        out.params = eqs.values();
        out.freedoms = static_cast<int>(eqs.unknowns()) - static_cast<int>(eqs.equations());
        if (res.converged) return out;
        out.status = Result::Status::NotConverged;
        // Blamed: the relations that still do not hold where a least-squares iteration over the
        // whole system ends (the rest of them can then be solved without those).
        GeometryEquations again(pb);
        solveNewton(again, tolerance_, 100, true, true);
        std::vector<double> r;
        for (size_t k = 0; k < pb.relations.size(); ++k) {
            relationResiduals(pb, pb.relations[k], again.values(), r);
            for (double v : r)
                if (!(std::fabs(v) <= tolerance_)) {
                    out.failed.push_back(static_cast<int>(k));
                    break;
                }
        }
        return out;
    }

private:
    double tolerance_;
};

} // namespace

std::unique_ptr<Backend> makeNewtonBackend(double tolerance) {
    return std::make_unique<NewtonBackend>(tolerance);
}

} // namespace dcm2d
