#pragma once

#include <string>

// A file path in its four parts: drive ("C:" when the path starts with a letter and a colon,
// else empty), folder (everything up to and including the last '/' or '\'), file name, and
// extension (from the file name's last '.', the dot included; a name that starts with its only
// dot has none). Joining the four gives the path back.
struct TevPathParts {
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
};
TevPathParts tevSplitPath(const std::string& path);
