/*
 * Copies a module's entries into a map keyed by id, serves texts from it, and fills numbered
 * placeholders in one left-to-right pass. Formatting by id chains the two, so an unknown id yields
 * an empty message, not an error.
 */
#include "tevresmgr/strings.h"

TevResourceModule::TevResourceModule(std::string name, const TevStringEntry* entries, size_t count)
    : name_(std::move(name)) {
    // When an id occurs twice, the later entry's text wins; each text must be non-null to become a
    // string.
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

std::string tevFormatMessage(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            // A single digit is read, so "%12" gives argument 1 followed by "2", while "%0" or a
            // final "%" is copied unchanged.
            if (next >= '1' && next <= '9') {
                const size_t n = static_cast<size_t>(next - '1');
                if (n < args.size()) out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string tevFormatString(const TevResourceModule* module, int id,
                            std::initializer_list<std::string> args) {
    return tevFormatMessage(tevLoadString(module, id), args);
}
