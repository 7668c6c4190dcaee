#pragma once

#include "tevbase/impobj.h"
#include "zk/ge/vector.h"

#include <string>

// Whether every number of a value is finite (neither NaN nor infinite).
bool tevIsFinite(double value);
bool tevIsFinite(const ZkGePoint2d& point);
bool tevIsFinite(const ZkGeVector2d& vector);
bool tevIsFinite(const ZkGePoint3d& point);
bool tevIsFinite(const ZkGeVector3d& vector);
bool tevIsFinite(const ZkGeScale3d& scale);

// The checks an audit makes of one object's own values, reported the way every audit reports:
// the owning database object, a message, the text of status 3 (invalid input) and the class
// name of the object checked; one error counted per problem and, when the audit fixes errors
// and the object may be written (its owner is marked modified then), one fix counted per
// repair. Without audit info nothing is checked.
class TevAuditChecks {
public:
    // message: the text of the reports that give none of their own.
    TevAuditChecks(TevImpObj& object, TevAuditInfo* info, std::string message);

    // Reports a problem; answers whether the caller is to repair it now, which then counts as
    // fixed.
    bool report(const std::string& message);
    bool report() { return report(message_); }

    // A non-finite value is reported and, when fixing, replaced by fallback. Answers whether
    // the value was finite.
    template <class T> bool finite(T& value, const T& fallback, const std::string& message) {
        if (!info_ || tevIsFinite(value)) return true;
        if (report(message)) value = fallback;
        return false;
    }
    template <class T> bool finite(T& value, const T& fallback) {
        return finite(value, fallback, message_);
    }

    // How many problems were found and repaired through these checks.
    int found() const { return found_; }
    int repaired() const { return repaired_; }

private:
    TevImpObj& object_;
    TevAuditInfo* info_;
    std::string message_;
    int found_ = 0;
    int repaired_ = 0;
};
