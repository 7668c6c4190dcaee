#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <vector>

class ZkDbDatabase;

// The named parameters of one drawing, in the order they are evaluated: the registered list,
// rebuilt from the drawing's parameters dictionary after the drawing was read, and sorted so
// that every parameter comes after the parameters its equation uses.
//
// A parameter is an object of the class "TevbDbColParameter", looked up by name (no object is
// one while the module has no such class); what it depends on is asked of the installed
// parameter access (zelcor45/solving/parameteraccess.h).
class ZelcorParameterManager {
public:
    explicit ZelcorParameterManager(ZkDbDatabase* db);
    virtual ~ZelcorParameterManager();
    ZelcorParameterManager(const ZelcorParameterManager&) = delete;
    ZelcorParameterManager& operator=(const ZelcorParameterManager&) = delete;

    ZkDbDatabase* database() const { return database_; }

    // Registers every record of the drawing's parameters dictionary "TEVB_COLPARAMETERS";
    // nothing when the drawing has no session or no such dictionary.
    Zkad::ErrorStatus build();
    bool isRegistered(const ZkDbObjectId& id) const;
    void appendRegisteredIds(std::vector<ZkDbObjectId>& ids) const;
    const std::vector<ZkDbObjectId>& registeredIds() const { return registered_; }
    // Opens id for read (its status on failure; 46 when it is no parameter) and appends it
    // once. Answers 0.
    Zkad::ErrorStatus registerParameterId(const ZkDbObjectId& id, bool addNow);
    // Takes id out of the list. Answers 0, also when it was not there.
    Zkad::ErrorStatus unregisterParameterId(const ZkDbObjectId& id);
    bool needsRebuild() const { return needsRebuild_; }
    Zkad::ErrorStatus setNeedsRebuild(bool on) {
        needsRebuild_ = on;
        return Zkad::eOk;
    }
    // Orders the list depth first over the dependencies: a parameter after the parameters it
    // uses. Ids that are no parameters (any more) leave the list. Parameters that use each
    // other are each placed once: an id is marked before its dependencies are walked.
    void sortByDependencies();

private:
    ZkDbDatabase* database_;
    bool needsRebuild_ = false;
    std::vector<ZkDbObjectId> registered_;
};

// Through the parameter manager of the id's (or the given) drawing; nothing without one.
void tevbAddParameterById(const ZkDbObjectId& id);
void tevbRemoveParameterById(const ZkDbObjectId& id);
void tevbGetParameters(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids, bool sortFirst);
void tevbSortParameters(ZkDbDatabase* db);
