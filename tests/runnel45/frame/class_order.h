#pragma once

#include <string>
#include <vector>

// Runnel45's classes in the module's registration order, as its class list names them.
inline std::vector<std::string> runnelClassOrder() {
    std::vector<std::string> names;
#define TEV_PERSISTENT_CLASS(CLASS, ...) names.push_back(#CLASS);
#define TEV_FILED_CLASS(CLASS, ...) names.push_back(#CLASS);
#define TEV_TRANSIENT_CLASS(CLASS, ...) names.push_back(#CLASS);
#include "runnel45/frame/classes.def"
    return names;
}
