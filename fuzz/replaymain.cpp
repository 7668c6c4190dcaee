// The fuzz targets without libFuzzer: plain programs that feed each file named on the command
// line, or each file of each folder named (in name order), to the target once. The test suite
// runs them over the committed corpora and reproducers under the sanitizers; a failed oracle
// aborts, which fails the test. "--write-seeds DIR" writes the target's seed corpus instead.

#include "fuzzsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// A target without an initialiser gets this one.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

namespace {

// Replays one file; false when it cannot be read.
bool replay(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::printf("%s (%zu bytes)\n", path.string().c_str(), bytes.size());
    std::fflush(stdout);
    // A copy of exactly the input's size, so that reading past its end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        LLVMFuzzerInitialize(&argc, &argv);
        int written = fuzzWriteSeeds(argv[2]);
        std::printf("%d seeds written to %s\n", written, argv[2]);
        fuzzReleaseHost();
        return written > 0 ? 0 : 1;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...  or  %s --write-seeds FOLDER\n", argv[0],
                     argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0, unreadable = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                replay(file) ? ++replayed : ++unreadable;
        } else {
            replay(arg) ? ++replayed : ++unreadable;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    fuzzReleaseHost();
    if (unreadable) std::fprintf(stderr, "%d inputs could not be read\n", unreadable);
    return unreadable == 0 && replayed > 0 ? 0 : 1;
}
