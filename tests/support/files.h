#pragma once

// The files a test writes, looked at from outside: what a folder holds and what a file says.

#include <filesystem>
#include <string>
#include <vector>

// The names of the entries of the folder, sorted, so that a list of them compares as expected.
std::vector<std::string> sortedNamesIn(const std::filesystem::path& folder);

// The bytes of the file at path; empty when it does not read.
std::string fileContent(const std::filesystem::path& path);
