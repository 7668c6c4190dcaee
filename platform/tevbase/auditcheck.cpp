/*
 * Tests values for finiteness and turns each problem an audit meets into a printed error and
 * matching counts. The point, vector and scale tests all come down to the one for a double. report
 * answers whether the caller is to repair, so a repair is counted before the caller makes it.
 */
#include "tevbase/auditcheck.h"

#include <cmath>

bool tevIsFinite(double value) {
    return std::isfinite(value);
}
bool tevIsFinite(const ZkGePoint2d& point) {
    return tevIsFinite(point.x) && tevIsFinite(point.y);
}
bool tevIsFinite(const ZkGeVector2d& vector) {
    return tevIsFinite(vector.x) && tevIsFinite(vector.y);
}
bool tevIsFinite(const ZkGePoint3d& point) {
    return tevIsFinite(point.x) && tevIsFinite(point.y) && tevIsFinite(point.z);
}
bool tevIsFinite(const ZkGeVector3d& vector) {
    return tevIsFinite(vector.x) && tevIsFinite(vector.y) && tevIsFinite(vector.z);
}
bool tevIsFinite(const ZkGeScale3d& scale) {
    return tevIsFinite(scale.sx) && tevIsFinite(scale.sy) && tevIsFinite(scale.sz);
}

TevAuditChecks::TevAuditChecks(TevImpObj& object, TevAuditInfo* info, std::string message)
    : object_(object), info_(info), message_(std::move(message)) {}

bool TevAuditChecks::report(const std::string& message) {
    if (!info_) return false;
    info_->printError(object_.ownerId(), message, Zkad::eInvalidInput, object_.isA()->name());
    info_->errorsFound(1);
    ++found_;
    // An audit that only checks stops at fixErrors and never reaches assertWriteEnabled, so it
    // does not mark the owner modified.
    if (!info_->fixErrors() || !object_.assertWriteEnabled()) return false;
    info_->errorsFixed(1);
    ++repaired_;
    return true;
}
