#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"
#include "zk/rx/object.h"

#include <string>
#include <vector>

class ZkDbDatabase;
class ZkDbIdMapping;
class ZkDbObjectId;

namespace ZkRx {
// What an external-reference item notice reports about the block that stands for the drawing.
enum XrefActivity {
    kXrefItemReleasing = 2, // the block's drawing is about to be let go (unload, reload)
    kXrefItemLoaded = 4,    // the block's drawing is in place (attach, reload)
};
} // namespace ZkRx

// Receives the host's application-wide notices. Every notice does nothing unless overridden.
class ZkRxEventReactor : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkRxEventReactor);

public:
    virtual void databaseConstructed(ZkDbDatabase*) {}
    virtual void databaseToBeDestroyed(ZkDbDatabase*) {}
    virtual void dwgFileOpened(ZkDbDatabase*, const std::string& /*fileName*/) {}
    virtual void initialDwgFileOpenComplete(ZkDbDatabase*) {}
    virtual void dxfInComplete(ZkDbDatabase*) {}
    virtual void beginSave(ZkDbDatabase*, const std::string& /*fileName*/) {}
    virtual void saveComplete(ZkDbDatabase*, const std::string& /*fileName*/) {}

    // Deep clone (zk/db/clone.h). Every clone, whatever started it, sends `beginDeepClone` once
    // the mapping knows both drawings and its context, then enters the clones in the target
    // (each one reaches the target's database reactors as appended), then sends
    // `beginDeepCloneXlation`, translates the references, and ends with `endDeepClone`. A clone
    // that fails after `beginDeepClone` sends `abortDeepClone` and leaves the target as it was.
    // A reactor that sets *status in `beginDeepCloneXlation` to anything but eOk makes the
    // clone fail there.
    virtual void beginDeepClone(ZkDbDatabase* /*to*/, ZkDbIdMapping&) {}
    virtual void beginDeepCloneXlation(ZkDbIdMapping&, Zkad::ErrorStatus* /*status*/) {}
    virtual void abortDeepClone(ZkDbIdMapping&) {}
    virtual void endDeepClone(ZkDbIdMapping&) {}

    // Write-block: objects written into another drawing. The first two beginnings name what is
    // written (a whole drawing with its base point, one block); the third comes after them, and
    // alone for a write-block of objects, always after `beginDeepClone`.
    virtual void beginWblock(ZkDbDatabase* /*to*/, ZkDbDatabase* /*from*/,
                             const ZkGePoint3d& /*insertionPoint*/) {}
    virtual void beginWblock(ZkDbDatabase* /*to*/, ZkDbDatabase* /*from*/,
                             const ZkDbObjectId& /*blockId*/) {}
    virtual void beginWblock(ZkDbDatabase* /*to*/, ZkDbDatabase* /*from*/) {}
    // After the clones are in the target, before `beginDeepCloneXlation`.
    virtual void otherWblock(ZkDbDatabase* /*to*/, ZkDbIdMapping&, ZkDbDatabase* /*from*/) {}
    virtual void abortWblock(ZkDbDatabase* /*to*/) {}
    virtual void endWblock(ZkDbDatabase* /*to*/) {}

    // Insert: a whole drawing merged into another. `beginInsert` comes before `beginDeepClone`,
    // `otherInsert` after the clones are in the target, `endInsert` or `abortInsert` last.
    virtual void beginInsert(ZkDbDatabase* /*to*/, ZkDbDatabase* /*from*/) {}
    virtual void otherInsert(ZkDbDatabase* /*to*/, ZkDbIdMapping&, ZkDbDatabase* /*from*/) {}
    virtual void abortInsert(ZkDbDatabase* /*to*/) {}
    virtual void endInsert(ZkDbDatabase* /*to*/) {}

    // External references (zk/db/xref.h): one notice per block and activity
    // (ZkRx::XrefActivity), with the drawing that holds the block.
    virtual void xrefSubcommandAttachItem(ZkDbDatabase* /*host*/, int /*activity*/,
                                          const ZkDbObjectId& /*blockId*/) {}
    virtual void xrefSubcommandReloadItem(ZkDbDatabase* /*host*/, int /*activity*/,
                                          const ZkDbObjectId& /*blockId*/) {}
    virtual void xrefSubcommandUnloadItem(ZkDbDatabase* /*host*/, int /*activity*/,
                                          const ZkDbObjectId& /*blockId*/) {}
};

// The host's list of event reactors. Notices go to the reactors in the order they were added;
// a reactor removed while a notice runs gets no further notices.
class ZkRxEvent {
public:
    void addReactor(ZkRxEventReactor* reactor);
    void removeReactor(ZkRxEventReactor* reactor);
    bool hasReactor(const ZkRxEventReactor* reactor) const;
    size_t numReactors() const { return reactors_.size(); }

    template <class Fn> void notify(Fn fn) {
        std::vector<ZkRxEventReactor*> snapshot = reactors_;
        for (ZkRxEventReactor* r : snapshot)
            if (hasReactor(r)) fn(r);
    }

private:
    std::vector<ZkRxEventReactor*> reactors_;
};

ZkRxEvent* zkrxEvent();
