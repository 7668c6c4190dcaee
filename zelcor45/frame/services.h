#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/databasedata.h"
#include "zk/db/objectid.h"
#include "zk/rx/service.h"

#include <memory>
#include <vector>

class TevDatabaseDataMap;
class ZelcorEventReactor;
class ZelcorGraphManager;
class ZelcorMsgObject;
class ZelcorParameterManager;
class ZelcorSession;
class ZkDbDatabase;

// What Zelcor45 keeps about one open drawing without storing it in the drawing: the drawing's
// solve session, parameter manager, dependency-graph manager and the message object that keeps the
// graph in step, the id of the drawing's variables object and the ids a deep clone in progress
// entered into its id mapping.
class TevbDatabaseDataZelcor : public TevDatabaseData {
    TEV_RX_DECLARE_MEMBERS(TevbDatabaseDataZelcor);

public:
    // A data object with every field null or empty.
    ~TevbDatabaseDataZelcor() override;

    // Makes the session, the parameter manager, the graph manager and the message object, and
    // subscribes the last.
    Zkad::ErrorStatus initialize() override;

    ZelcorSession* session() const { return session_.get(); }
    ZelcorParameterManager* parameterManager() const { return parameterManager_.get(); }
    ZelcorGraphManager* graphManager() const { return graphManager_.get(); }
    ZelcorMsgObject* msgObject() const { return msgObject_.get(); }

    ZkDbObjectId varsObjectId() const { return varsObjectId_; }
    // Keeps the id when it belongs to this data's drawing (0); 35 otherwise, keeping the old id.
    Zkad::ErrorStatus setVarsObjectId(const ZkDbObjectId& id);

    std::vector<ZkDbObjectId>& cloneIds() { return cloneIds_; }
    const std::vector<ZkDbObjectId>& cloneIds() const { return cloneIds_; }

private:
    ZkDbObjectId varsObjectId_;
    // Declared so that the message object goes first (it listens with the other two).
    std::unique_ptr<ZelcorSession> session_;
    std::unique_ptr<ZelcorParameterManager> parameterManager_;
    std::unique_ptr<ZelcorGraphManager> graphManager_;
    std::unique_ptr<ZelcorMsgObject> msgObject_;
    std::vector<ZkDbObjectId> cloneIds_;
};

// The module's one service object for the whole process, entered in the host's
// "ServiceDictionary" as "ZelcorServices": the link to each drawing's data, and the module's
// event reactor. Every part of the module reaches per-drawing state through getDatabaseData.
class ZelcorServices : public ZkRxService {
    TEV_RX_DECLARE_MEMBERS(ZelcorServices);

public:
    // The singleton. Stops the process through the host's abort before it is created and after
    // it was shut down; should the abort return, the answer is null and callers do nothing.
    static ZelcorServices* instance();
    // Creates the singleton on first call and registers it as "ZelcorServices"; every call adds
    // one dependency. A missing service dictionary makes this a no-op. Answers 0.
    static Zkad::ErrorStatus createService();
    // Drops one dependency; the last one takes the singleton out of the dictionary and deletes
    // it, after which every access aborts.
    static void releaseService();

    ~ZelcorServices() override;

    // The drawing's data, made on first request; null for a null drawing, or when the services
    // have no per-drawing data.
    TevbDatabaseDataZelcor* getDatabaseData(ZkDbDatabase* db) const;
    // Hands the drawing to the per-drawing data manager, which makes its data ready; nothing
    // without per-drawing data.
    void passDatabase(ZkDbDatabase* db);

    bool hasDatabaseDataMap() const { return databaseDataMap_ != nullptr; }
    ZelcorEventReactor* eventReactor() const { return eventReactor_.get(); }

private:
    ZelcorServices();

    TevDatabaseDataMap* databaseDataMap_ = nullptr;
    std::unique_ptr<ZelcorEventReactor> eventReactor_;
};

// Names the module's preference key.
class ZelcorPreferences {
public:
    virtual ~ZelcorPreferences();
    static const char* keyName() { return "Preferences"; }
};
