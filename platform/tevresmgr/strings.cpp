#include "tevresmgr/strings.h"

TevResourceModule::TevResourceModule(std::string name, const TevStringEntry* entries, size_t count)
    : name_(std::move(name)) {
    for (size_t i = 0; i < count; ++i)
        strings_[entries[i].id] = entries[i].text;
}

std::string TevResourceModule::loadString(int id) const {
    auto it = strings_.find(id);
    return it == strings_.end() ? std::string() : it->second;
}

std::string tevLoadString(const TevResourceModule* module, int id) {
    return module ? module->loadString(id) : std::string();
}
