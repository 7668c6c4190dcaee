/*
 * Holds the one process-wide pointer through which equations reach parameter values.
 */
#include "zelcor45/solving/parameteraccess.h"

namespace {
const ZelcorParameterAccess* gParameterAccess = nullptr;
} // namespace

ZelcorParameterAccess::~ZelcorParameterAccess() = default;

bool ZelcorParameterAccess::parameterDependencies(const ZkDbObjectId& /*id*/,
                                                  std::vector<ZkDbObjectId>& /*ids*/) const {
    return false;
}

const ZelcorParameterAccess* zelcorParameterAccess() {
    return gParameterAccess;
}

// Replaces the earlier pointer without deleting it; the object must outlive its installation, and
// null uninstalls it.
void zelcorSetParameterAccess(const ZelcorParameterAccess* access) {
    gParameterAccess = access;
}
