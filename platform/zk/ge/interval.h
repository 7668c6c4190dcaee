#pragma once

// A parameter interval of a curve. Each end may be unbounded (an infinite line has neither).
// The tolerance is used by `contains` and `isSingleton`; the default is 1e-12.
class ZkGeInterval {
public:
    ZkGeInterval() = default;
    explicit ZkGeInterval(double tol) : tol_(tol) {}
    ZkGeInterval(double lower, double upper, double tol = 1e-12) : tol_(tol) { set(lower, upper); }

    // Sets a bounded interval; the ends are put in order.
    ZkGeInterval& set(double lower, double upper);
    ZkGeInterval& setUnbounded();
    double lowerBound() const { return lower_; }
    double upperBound() const { return upper_; }
    void getBounds(double& lower, double& upper) const { lower = lower_, upper = upper_; }
    bool isBoundedBelow() const { return boundedBelow_; }
    bool isBoundedAbove() const { return boundedAbove_; }
    bool isBounded() const { return boundedBelow_ && boundedAbove_; }
    // upper - lower; 0 for an interval unbounded at either end.
    double length() const { return isBounded() ? upper_ - lower_ : 0.0; }
    double element() const { return lower_; }
    bool contains(double val) const;
    bool isSingleton() const { return isBounded() && length() <= tol_; }
    double tolerance() const { return tol_; }
    ZkGeInterval& setTolerance(double tol) {
        tol_ = tol;
        return *this;
    }

private:
    double lower_ = 0.0;
    double upper_ = 0.0;
    double tol_ = 1e-12;
    bool boundedBelow_ = true;
    bool boundedAbove_ = true;
};
