// vellumsamples: writes the sample drawings and renders them.
//
//   vellumsamples FOLDER
//
// For each sample with view kinds (samples/samples.h) it makes the drawing through the modules,
// saves it as FOLDER/NAME.vdw, opens the file again as `vellumhost render` does and draws its
// model space through each view kind into FOLDER/NAME-KIND.svg (KIND: plan, model, or the view
// kind's number). The modules are loaded from beside the program. It ends by listing what it
// wrote; it fails when a step was refused or a drawing did not save, open or render.

#include "host/host.h"
#include "samples.h"

#include "zk/db/database.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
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

} // namespace

int main(int argc, char** argv) {
    // An option is not a folder: "--help" answers the usage rather than make a folder of it.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: vellumsamples FOLDER\n");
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
    for (const SampleDrawing& sample : sampleDrawings()) {
        if (sample.views.empty()) continue;
        const std::string file = (folder / (std::string(sample.name) + ".vdw")).string();
        fs::remove(file, ec);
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
