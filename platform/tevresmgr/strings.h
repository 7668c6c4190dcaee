#pragma once

#include <cstddef>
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
