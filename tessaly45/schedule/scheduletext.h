#pragma once

#include <string>
#include <vector>

// The module's text of a string resource (a property's display name or a message).
std::string tevbScheduleString(int resource);
// A format message of the module's resources with its arguments: "%1" ... "%9" in the text are
// replaced by the arguments of those numbers (a number without an argument stays as written).
std::string tevbScheduleMessage(int resource, const std::vector<std::string>& args);
// Texts kept once each, in order of first appearance (exact comparison), joined by a separator.
class TevbDistinctTexts {
public:
    // False when the text is there already.
    bool add(const std::string& text);
    bool empty() const { return texts_.empty(); }
    size_t size() const { return texts_.size(); }
    const std::vector<std::string>& texts() const { return texts_; }
    std::string joined(const std::string& separator) const;

private:
    std::vector<std::string> texts_;
};
