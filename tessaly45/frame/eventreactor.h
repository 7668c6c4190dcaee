#pragma once

#include "tevbase/classrecord.h"
#include "zk/db/objectid.h"
#include "zk/rx/event.h"
#include "zk/rx/service.h"

#include <vector>

// The module's reactor on the host's events. It joins the host's event list when made and
// leaves it when deleted; it keeps each opened drawing's file name in the drawing's data.
class TessalyEventReactor : public ZkRxEventReactor {
    TEV_RX_DECLARE_MEMBERS(TessalyEventReactor);

public:
    TessalyEventReactor();
    ~TessalyEventReactor() override;

    // A new drawing is heard for the modified-object notices from the start (graphevents.h).
    void databaseConstructed(ZkDbDatabase* db) override;
    // The services forget a drawing that is about to be destroyed.
    void databaseToBeDestroyed(ZkDbDatabase* db) override;
    void dwgFileOpened(ZkDbDatabase* db, const std::string& fileName) override;
    // The after-reading processing (lifecycle.h), once per drawing: a drawing the working-drawing
    // set-up has processed already is left alone.
    void initialDwgFileOpenComplete(ZkDbDatabase* db) override;
    void dxfInComplete(ZkDbDatabase* db) override;
    // A panel copied as an object (clone contexts 1 and 8) takes the circuits its source fed.
    void endDeepClone(ZkDbIdMapping& mapping) override;
};

// The hook through which the product's editing side tells the module about objects it edits.
// The module's own one answers nothing; one that another module registers in the
// "ServiceDictionary" under serviceName() is preferred.
class TevbAppEditorServices : public ZkRxService {
    TEV_RX_DECLARE_MEMBERS(TevbAppEditorServices);

public:
    ~TevbAppEditorServices() override;
    static const char* serviceName() { return "TevbAppEditorServices"; }

    virtual std::vector<ZkDbObjectId>* getIdListA(ZkDbDatabase*) { return nullptr; }
    virtual std::vector<ZkDbObjectId>* getIdListB(ZkDbDatabase*) { return nullptr; }
    virtual std::vector<ZkDbObjectId>* getIdListC(ZkDbDatabase*) { return nullptr; }
    virtual void noticeObjectEdit(const ZkDbObjectId&) {}
};
