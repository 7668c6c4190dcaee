#include "zelcor45/solving/parameteraccess.h"

namespace {
const ZelcorParameterAccess* gParameterAccess = nullptr;
} // namespace

ZelcorParameterAccess::~ZelcorParameterAccess() = default;

const ZelcorParameterAccess* zelcorParameterAccess() {
    return gParameterAccess;
}

void zelcorSetParameterAccess(const ZelcorParameterAccess* access) {
    gParameterAccess = access;
}
