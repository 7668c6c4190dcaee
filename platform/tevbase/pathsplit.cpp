/*
 * Cuts drive, folder and extension off a working copy in turn, so the last dot is sought in the
 * file name alone.
 */
#include "tevbase/pathsplit.h"

#include "tevbase/asciitext.h"

TevPathParts tevSplitPath(const std::string& path) {
    TevPathParts parts;
    std::string rest = path;
    if (rest.size() >= 2 && tevAsciiIsLetter(rest[0]) && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    const size_t slash = rest.find_last_of("/\\");
    if (slash != std::string::npos) {
        parts.folder = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    const size_t dot = rest.find_last_of('.');
    // In "a.b/.cfg" the name's dot is at 0, so ".cfg" stays whole.
    if (dot != std::string::npos && dot != 0) {
        parts.extension = rest.substr(dot);
        rest.erase(dot);
    }
    parts.name = rest;
    return parts;
}
