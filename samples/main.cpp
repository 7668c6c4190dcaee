// vellumsamples: writes the sample drawings and renders them.
//
//   vellumsamples FOLDER
//
// For each sample with view kinds (samples/samples.h) it makes the drawing through the modules,
// saves it as FOLDER/NAME.vdw, opens the file again as `vellumhost render` does and draws its
// model space through each view kind into FOLDER/NAME-KIND.svg (KIND: plan, model, or the view
// kind's number). The modules are loaded from beside the program. It ends by listing what it
// wrote; it fails when a step was refused or a drawing did not save, open or render.
//
// The names it wrote are kept in FOLDER/.vellumsamples. Before a sample is written again, what
// was written for it (its drawing and every NAME-*.svg, views it no longer draws included) is
// removed; any other file is left as it was, and a file of a name it would write that it did not
// write itself fails that sample.

#include "host/host.h"
#include "samples.h"

#include "zk/db/database.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string kindName(int kind) {
    switch (kind) {
    case 1:
        return "plan";
    case 2:
        return "model";
    case 4:
        return "reflected";
    default:
        return std::to_string(kind);
    }
}

constexpr const char* kUsage = "usage: vellumsamples FOLDER\n";
constexpr const char* kWrittenList = ".vellumsamples";

// The names listed in the folder's list of what was written into it.
std::set<std::string> readWritten(const fs::path& folder) {
    std::set<std::string> names;
    std::ifstream in(folder / kWrittenList);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.find('/') == std::string::npos) names.insert(line);
    return names;
}

bool saveWritten(const fs::path& folder, const std::set<std::string>& names) {
    std::ofstream out(folder / kWrittenList, std::ios::trunc);
    for (const std::string& name : names)
        out << name << "\n";
    return static_cast<bool>(out.flush());
}

// Whether a file name is one the sample writes: its drawing, or one of its renders.
bool ofSample(const std::string& file, const std::string& sample) {
    if (file == sample + ".vdw") return true;
    const std::string prefix = sample + "-";
    return file.size() > prefix.size() + 4 && file.compare(0, prefix.size(), prefix) == 0 &&
           file.compare(file.size() - 4, 4, ".svg") == 0;
}

} // namespace

int main(int argc, char** argv) {
    // An option is not a folder: "--help" answers the usage rather than make a folder of it.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    VhHost host;
    int failures = 0;
    for (const std::string& path : vhFindModules(vhExecutableFolder()))
        if (host.loadModule(path) != Zkad::eOk) {
            std::fprintf(stderr, "%s\n", host.lastError().c_str());
            ++failures;
        }
    if (failures) return 1;
    std::vector<std::string> written;
    std::set<std::string> ours = readWritten(folder);
    for (const SampleDrawing& sample : sampleDrawings()) {
        if (sample.views.empty()) continue;
        // What was written for the sample goes; a file of another's is never replaced.
        for (auto it = ours.begin(); it != ours.end();) {
            if (!ofSample(*it, sample.name)) {
                ++it;
                continue;
            }
            fs::remove(folder / *it, ec);
            it = ours.erase(it);
        }
        std::vector<std::string> names{std::string(sample.name) + ".vdw"};
        for (int kind : sample.views)
            names.push_back(std::string(sample.name) + "-" + kindName(kind) + ".svg");
        bool taken = false;
        for (const std::string& name : names) {
            if (!fs::exists(fs::symlink_status(folder / name, ec))) continue;
            std::fprintf(stderr,
                         "%s: exists, and vellumsamples did not write it: left as it was (the "
                         "sample %s is not written)\n",
                         (folder / name).c_str(), sample.name);
            taken = true;
        }
        if (taken) {
            ++failures;
            continue;
        }
        // Listed before they are written, so that a run stopped midway leaves them listed.
        ours.insert(names.begin(), names.end());
        if (!saveWritten(folder, ours)) {
            std::fprintf(stderr, "%s: cannot be written\n", (folder / kWrittenList).c_str());
            return 1;
        }
        const std::string file = (folder / names[0]).string();
        std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
        const int refusedBefore = sampleRefusedSteps();
        sample.build(db.get());
        if (sampleRefusedSteps() != refusedBefore) ++failures;
        Zkad::ErrorStatus es = host.saveDrawing(db.get(), file);
        host.closeDrawing(db);
        if (es != Zkad::eOk) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), host.lastError().c_str());
            ++failures;
            continue;
        }
        written.push_back(std::string(sample.name) + ".vdw  " + sample.title);
        es = host.openDrawing(file, db);
        if (es != Zkad::eOk) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), host.lastError().c_str());
            ++failures;
            continue;
        }
        for (int kind : sample.views) {
            const std::string name = std::string(sample.name) + "-" + kindName(kind) + ".svg";
            std::ofstream svg(folder / name);
            es = svg ? vhRenderDrawing(db.get(), kind, vhDefaultViewDirection(kind), svg)
                     : Zkad::eFileNotFound;
            svg.close();
            if (es == Zkad::eOk && !svg) es = Zkad::eFileNotFound;
            if (es != Zkad::eOk) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), Zkad::errorStatusText(es));
                ++failures;
                continue;
            }
            written.push_back("  " + name);
        }
        host.closeDrawing(db);
    }
    std::printf("The sample drawings and their renders are in %s:\n", folder.c_str());
    for (const std::string& line : written)
        std::printf("  %s\n", line.c_str());
    std::printf("Open one with build/bin/vellumhost (info, render, schedule); view an SVG in a "
                "browser.\n");
    return failures ? 1 : 0;
}
