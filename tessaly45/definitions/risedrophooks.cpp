#include "tessaly45/definitions/risedrophooks.h"

namespace {
// Constant-initialised, so an install from another file's static initialiser always lands.
const TevbRiseDropHooks* gHooks = nullptr;
} // namespace

const TevbRiseDropHooks* tevbRiseDropHooks() {
    return gHooks;
}

void tevbSetRiseDropHooks(const TevbRiseDropHooks* hooks) {
    gHooks = hooks;
}
