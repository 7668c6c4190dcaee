#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>

// A module's table of localized texts, looked up by numeric string id. The wording of the texts
// is each module's own.
struct TevStringEntry {
    int id;
    const char* text;
};

class TevResourceModule {
public:
    TevResourceModule(std::string name, const TevStringEntry* entries, size_t count);

    const std::string& name() const { return name_; }
    bool hasString(int id) const { return strings_.count(id) != 0; }
    // The text of id; empty when the table has no such id.
    std::string loadString(int id) const;

private:
    std::string name_;
    std::map<int, std::string> strings_;
};

// Loads a text from a resource module; empty for a null module or an unknown id.
std::string tevLoadString(const TevResourceModule* module, int id);

// Fills a message's placeholders: "%1" ... "%9" by the arguments of that number (an argument
// that is not given leaves an empty text), "%%" by one "%"; every other character as it stands.
// The arguments are inserted as they are: a "%" inside one is not read again.
std::string tevFormatMessage(const std::string& pattern, std::initializer_list<std::string> args);
// The message of a string id filled in.
std::string tevFormatString(const TevResourceModule* module, int id,
                            std::initializer_list<std::string> args);
