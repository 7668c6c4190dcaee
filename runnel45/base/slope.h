#pragma once

// A pipe slope kept as rise, run and ratio at once, convertible to and from an angle in
// grads. Its owners file only the ratio.
class TevbSlope {
public:
    // Rise 0 over the default run: 1000 in a metric working drawing, else 12 (also without a
    // working drawing or a drawing setup).
    TevbSlope();
    // The default run, the ratio, and the rise that makes it.
    explicit TevbSlope(double ratio);
    virtual ~TevbSlope();

    double getRise() const { return rise_; }
    double getRun() const { return run_; }
    // The ratio, or with asAngle the slope's angle in grads.
    double getRatio(bool asAngle = false) const;
    // rise = x, ratio = x / run.
    void setRise(double x);
    // A positive run is stored, a negative one as its magnitude, and the ratio follows the
    // rise. A run of 0 changes nothing: rise and ratio keep the slope they describe.
    void setRun(double x);
    // The ratio (with asAngle: x in grads, the ratio its tangent); the rise follows.
    void setRatio(double x, bool asAngle = false);

    // The default run of the host's working drawing.
    static double defaultRun();

private:
    double rise_ = 0.0;
    double run_ = 12.0;
    double ratio_ = 0.0;
};
