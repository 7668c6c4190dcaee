/*
 * Reads folders and files straight from disk with the standard library.
 */
#include "support/files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

std::vector<std::string> sortedNamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order, so sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
