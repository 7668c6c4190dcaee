/*
 * Routes calls into the connectivity graph and connector styles through one module-wide pointer,
 * with inert base methods to fall back on. The target is chosen each time it is fetched, so an
 * installation takes effect at the next fetch, while a reference obtained earlier still names the
 * former object. The class check at the end does not use that pointer and works on the database
 * directly.
 */
#include "tessaly45/member/connectivity.h"

#include "zk/db/object.h"
#include "zk/rx/dictionary.h"

TevbMemberConnectivity::~TevbMemberConnectivity() = default;

void TevbMemberConnectivity::setNodeComponent(TevbRgNode*, TevbConnectionComponentMember*) {}

void TevbMemberConnectivity::getNeighbours(ZkDbDatabase*, const ZkDbObjectId&,
                                           const TevbConnectionComponentMember*, bool,
                                           std::vector<Neighbour>&) const {}

void TevbMemberConnectivity::removeComponentNodes(ZkDbDatabase*, const ZkDbObjectId&,
                                                  const TevbConnectionComponentMember*) {}

bool TevbMemberConnectivity::hasGraphManager(ZkDbDatabase*) const {
    return false;
}

bool TevbMemberConnectivity::hasMemberGraph(ZkDbDatabase*) const {
    return false;
}

bool TevbMemberConnectivity::getGroupComponents(
    ZkDbDatabase*, const ZkDbObjectId&, std::vector<const TevbConnectionComponentMember*>&) const {
    return false;
}

bool TevbMemberConnectivity::styleMayConnect(const ZkDbObjectId&, const std::string&,
                                             const TevbConnectionComponentMember&,
                                             const TevbConnectionComponentMember&) const {
    return false;
}

Zkad::ErrorStatus TevbMemberConnectivity::getRuleSetNames(const ZkDbObjectId&,
                                                          std::vector<std::string>&) const {
    // names is left as it came, so a caller has to go by the status and not by an empty list.
    return Zkad::eWrongObjectType;
}

bool TevbMemberConnectivity::rulesAgree(const ZkRxClass*, const std::string&,
                                        const TevbConnectionComponentMember&,
                                        const TevbConnectionComponentMember&) const {
    return false;
}

namespace {

// Borrowed: whoever installs an object keeps it alive until another one, or null, replaces it. The
// pointer has no lock, so installing must not overlap with a fetch on another thread.
TevbMemberConnectivity* gInstalled = nullptr;

} // namespace

TevbMemberConnectivity& tevbMemberConnectivity() {
    // An object, not a heap pointer: it goes with the module when the module is unloaded.
    static TevbMemberConnectivity defaults;
    return gInstalled ? *gInstalled : defaults;
}

void tevbSetMemberConnectivity(TevbMemberConnectivity* calls) {
    gInstalled = calls;
}

Zkad::ErrorStatus tevbOpenAsClassStatus(const ZkDbObjectId& id, const char* className,
                                        bool openErased) {
    if (id.isNull()) return Zkad::eNullObjectId;
    ZkDbObject* obj = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead, openErased);
    if (es != Zkad::eOk) return es;
    auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(className));
    const bool kind = cls && obj->isKindOf(cls);
    // The class test is finished before the close, because obj must not be used afterwards. Both
    // outcomes pass through here, so a successful open is matched by one close.
    obj->close();
    return kind ? Zkad::eOk : Zkad::eWrongObjectType;
}
