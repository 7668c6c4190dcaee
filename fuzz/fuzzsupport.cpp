/*
 * Keeps one host for the whole process behind a bare pointer, and gives the targets their failure,
 * temporary path and seed helpers. A host that cannot load its modules aborts like a failed
 * oracle, while a failed seed write only answers false.
 */
#include "fuzzsupport.h"

#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
VhHost* gHost = nullptr;
} // namespace

VhHost& fuzzHost() {
    if (!gHost) {
        gHost = new VhHost;
        const std::string folder = vhExecutableFolder();
        std::vector<std::string> modules = vhFindModules(folder);
        // An empty list would skip the loop below and leave a host with nothing loaded.
        if (modules.empty()) {
            std::fprintf(stderr, "fuzz: no modules in %s\n", folder.c_str());
            std::abort();
        }
        for (const std::string& path : modules) {
            if (gHost->loadModule(path) != Zkad::eOk) {
                std::fprintf(stderr, "fuzz: %s\n", gHost->lastError().c_str());
                std::abort();
            }
        }
    }
    return *gHost;
}

// Does nothing if no host was made; references from fuzzHost() dangle afterwards, and its next
// call builds a new host.
void fuzzReleaseHost() {
    if (!gHost) return;
    gHost->unloadAll();
    delete gHost;
    gHost = nullptr;
}

std::string fuzzTempPath(const std::string& name, const std::string& suffix) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    // Name "a", pid 42 and suffix ".vdw" give "a.42.vdw".
    return (dir / (name + "." + std::to_string(getpid()) + suffix)).string();
}

void fuzzFail(const char* what) {
    std::fprintf(stderr, "fuzz: the oracle failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

bool fuzzWriteSeed(const std::string& dir, const std::string& name,
                   const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    // The error is not read: without the folder the stream fails to open and the result is false.
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
