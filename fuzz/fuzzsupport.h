#pragma once

// Shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput (and may define
// LLVMFuzzerInitialize); built with libFuzzer it runs fuzzing sessions, built without it the
// same function is driven by replaymain.cpp over the files of a corpus.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VhHost;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The host with every module beside the program loaded, as vellumhost loads them; made on first
// use. It is kept to the end of the process: unloading modules while libFuzzer still reads
// their coverage counters would take the session down.
VhHost& fuzzHost();
// Unloads the modules and drops the host (the replay program calls it before it returns, so
// that leak checking sees a clean exit).
void fuzzReleaseHost();

// A path in the temporary folder, unique to this process: name + pid + suffix.
std::string fuzzTempPath(const std::string& name, const std::string& suffix);

// The oracle failed: prints what was expected and aborts, which libFuzzer reports as a crash
// (and saves the input) and the replay reports as a failed test.
[[noreturn]] void fuzzFail(const char* what);
inline void fuzzCheck(bool holds, const char* what) {
    if (!holds) fuzzFail(what);
}

// Writes a seed file into dir (made when missing), for the targets' seed writers.
bool fuzzWriteSeed(const std::string& dir, const std::string& name,
                   const std::vector<uint8_t>& bytes);

// Defined by each target: writes its seed corpus into dir; answers the number of files written.
int fuzzWriteSeeds(const std::string& dir);
