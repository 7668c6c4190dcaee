/*
 * Asks the dynamic linker which loaded module contains an address.
 */
#include "tevbase/moduleentry.h"

#include <dlfcn.h>

void* tevModuleLoadAddress(const void* symbol) {
    Dl_info info{};
    if (!symbol || dladdr(symbol, &info) == 0) return nullptr;
    return info.dli_fbase;
}
