/*
 * Loads the module's string resources, fills numbered placeholders in them, and collects distinct
 * texts for joining into one.
 */
#include "tessaly45/schedule/scheduletext.h"

#include "tessaly45/base/strings.h"
#include "tevresmgr/strings.h"

#include <algorithm>

std::string tevbScheduleString(int resource) {
    return tevLoadString(tevbResourceModule(), resource);
}

std::string tevbScheduleMessage(int resource, const std::vector<std::string>& args) {
    const std::string format = tevbScheduleString(resource);
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char next = i + 1 < format.size() ? format[i + 1] : '\0';
        // Inserted arguments are not scanned again, so a "%2" inside an argument stays as text.
        // With the single argument "A", "%1 of %2" becomes "A of %2".
        if (format[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<size_t>(next - '1') < args.size()) {
            out += args[static_cast<size_t>(next - '1')];
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

// The linear search keeps first-appearance order: adding "b", "a", "b" and joining with "," gives
// "b,a".
bool TevbDistinctTexts::add(const std::string& text) {
    if (std::find(texts_.begin(), texts_.end(), text) != texts_.end()) return false;
    texts_.push_back(text);
    return true;
}

std::string TevbDistinctTexts::joined(const std::string& separator) const {
    std::string out;
    for (size_t i = 0; i < texts_.size(); ++i) {
        if (i) out += separator;
        out += texts_[i];
    }
    return out;
}
