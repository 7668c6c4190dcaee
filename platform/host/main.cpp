#include "host/host.h"
#include "tevbase/registries.h"
#include "zk/rx/dictionary.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace {

// Loads the modules of a folder and lists each with its classes, persistent ids and services.
int listModules(const std::string& folder) {
    VhHost host;
    std::vector<std::string> paths = vhFindModules(folder);
    if (paths.empty()) {
        std::fprintf(stderr, "no modules in %s\n", folder.c_str());
        return 1;
    }
    int failures = 0;
    for (const std::string& path : paths) {
        if (host.loadModule(path) != Zkad::eOk) {
            std::fprintf(stderr, "%s\n", host.lastError().c_str());
            ++failures;
        }
    }
    for (const VhModule& m : host.modules()) {
        std::printf("%s  %s\n", m.name.c_str(), m.path.c_str());
        std::printf("  classes (%zu):\n", m.classes.size());
        for (const std::string& name : m.classes) {
            auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
            std::string parent = cls && cls->myParent() ? cls->myParent()->name() : "";
            int id = cls ? tevPersistentIdOf(cls) : -1;
            std::printf("    %s : %s", name.c_str(), parent.c_str());
            if (cls && !cls->dxfName().empty()) std::printf("  \"%s\"", cls->dxfName().c_str());
            if (id >= 0) std::printf("  persistent id %d", id);
            std::printf("\n");
        }
        std::printf("  services (%zu):\n", m.services.size());
        for (const std::string& name : m.services) std::printf("    %s\n", name.c_str());
    }
    host.unloadAll();
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"vellumhost: the stand-in host for the Tessaly45, Runnel45 and Zelcor45 modules"};
    app.require_subcommand(1);

    std::string folder = vhExecutableFolder();
    CLI::App* modules = app.add_subcommand("modules", "load the built modules and list them");
    modules->add_option("--dir", folder, "folder to load the modules from");

    CLI11_PARSE(app, argc, argv);
    if (modules->parsed()) return listModules(folder);
    return 0;
}
