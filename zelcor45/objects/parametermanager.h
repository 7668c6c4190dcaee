#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <vector>

class TevbDbColParameter;
class ZkDbDatabase;
struct DCM_dimension_system;

// The named parameters of one drawing, in the order they are evaluated: the registered list,
// rebuilt from the drawing's parameters dictionary after the drawing was read, and sorted so
// that every parameter comes after the parameters its equation uses.
//
// It owns the solver system in which the parameters live as variables, their equations and
// their fixing equations; what a parameter depends on is asked of the installed parameter
// access (zelcor45/solving/parameteraccess.h).
class ZelcorParameterManager {
public:
    explicit ZelcorParameterManager(ZkDbDatabase* db);
    virtual ~ZelcorParameterManager();
    ZelcorParameterManager(const ZelcorParameterManager&) = delete;
    ZelcorParameterManager& operator=(const ZelcorParameterManager&) = delete;

    ZkDbDatabase* database() const { return database_; }

    // Registers every record of the drawing's parameters dictionary "TEVB_COLPARAMETERS" and
    // builds the system from them: all variables first, then the equations (an expression that
    // did not parse when read is parsed again first). Nothing when the system exists, or the
    // drawing has no session or no such dictionary.
    Zkad::ErrorStatus build();
    DCM_dimension_system* system() const { return system_; }
    // Appends the parameter once; with addNow, also to the system (made when missing). 15 for
    // no parameter.
    Zkad::ErrorStatus registerParameter(TevbDbColParameter* parameter, bool addNow);
    // Takes it out of the list and its equation, fixing equation and variable out of the
    // system. 15 for no parameter.
    Zkad::ErrorStatus unregisterParameter(TevbDbColParameter* parameter);
    // For each parameter in order: it and the parameters using it are released, the system is
    // evaluated (new values reach the parameters and the objects they drive), and they are held
    // again at their new values. Nothing while an evaluation runs. Answers 0.
    Zkad::ErrorStatus evaluate();
    bool isRegistered(const ZkDbObjectId& id) const;
    void appendRegisteredIds(std::vector<ZkDbObjectId>& ids) const;
    const std::vector<ZkDbObjectId>& registeredIds() const { return registered_; }
    // Opens id for read (its status on failure; 46 when it is no parameter) and appends it
    // once. Answers 0.
    Zkad::ErrorStatus registerParameterId(const ZkDbObjectId& id, bool addNow);
    // Opens id for write and unregisters it; an id that does not open stays registered (its
    // nodes stay with it). Answers 0, also when it was not there or did not open.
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
    DCM_dimension_system* system_ = nullptr;
    bool needsRebuild_ = false;
    bool busy_ = false;
    std::vector<ZkDbObjectId> registered_;
};

// Through the parameter manager of the id's (or the given) drawing; nothing without one.
void tevbAddParameterById(const ZkDbObjectId& id);
void tevbRemoveParameterById(const ZkDbObjectId& id);
void tevbGetParameters(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids, bool sortFirst);
void tevbSortParameters(ZkDbDatabase* db);
