/*
 * Builds a table from reps.def that pairs drawn classes with their representations, and hands the
 * display system the lists of classes that exist and have none yet. Successful registrations are
 * remembered in a static vector, which unregistering walks and then clears, so lists set by others
 * stay.
 */
#include "zelcor45/display/replists.h"

#include "tevbase/registries.h"
#include "zk/rx/dictionary.h"

#include <string>
#include <utility>
#include <vector>

namespace {

struct BuiltInList {
    const char* drawnClass;
    std::vector<std::string> representations;
};

std::vector<BuiltInList>& lists() {
    static std::vector<BuiltInList> all = [] {
        std::vector<BuiltInList> out;
// Adjacent literals join: TYPE Line2d gives "TevbDbDispRepColLine2d".
#define TEVB_DISPREP(TYPE, BASE, PARENT, DATA, DRAWN, COLOURS)                                     \
    out.push_back(BuiltInList{#DRAWN, {"TevbDbDispRepCol" #TYPE}});
#include "zelcor45/display/reps.def"
        return out;
    }();
    return all;
}

// The classes whose lists were registered here.
std::vector<ZkRxClass*>& registered() {
    static std::vector<ZkRxClass*> classes;
    return classes;
}

ZkRxClass* classNamed(const char* name) {
    ZkRxObject* found = zkrxClassDictionary()->at(name);
    return found && found->isKindOf(ZkRxClass::desc()) ? static_cast<ZkRxClass*>(found) : nullptr;
}

} // namespace

void zelcorRegisterBuiltInRepresentations() {
    for (const BuiltInList& list : lists()) {
        ZkRxClass* cls = classNamed(list.drawnClass);
        if (!cls || tevDisplayRepresentationsOf(cls)) continue;
        // The list's address stays valid, since lists() keeps its vector static.
        if (tevRegisterDisplayRepresentations(cls, &list.representations) == Zkad::eOk)
            registered().push_back(cls);
    }
}

void zelcorUnregisterBuiltInRepresentations() {
    for (ZkRxClass* cls : registered())
        tevUnregisterDisplayRepresentations(cls);
    registered().clear();
}
