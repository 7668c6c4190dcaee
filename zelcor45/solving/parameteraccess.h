#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>
#include <vector>

class ZkDbDatabase;

// What equations and the equation parser need to know about named parameters: the id behind a
// name and the value behind an id. The module installs one access object for the drawings'
// parameters; equations and the parser reach parameters only through it, so that they work on
// ids and numbers alone.
class ZelcorParameterAccess {
public:
    virtual ~ZelcorParameterAccess();

    // The id of the parameter called `name` in the parameters dictionary of `db`: 3 when that
    // dictionary cannot be opened, 22 (or the lookup's own status) when the name is not in it.
    virtual Zkad::ErrorStatus lookUpName(ZkDbDatabase* db, const std::string& name,
                                         ZkDbObjectId& id) const = 0;

    // The value of the parameter `id`: its stored value, or with `useSolverValues` the solver's
    // current value of its variable. False when the parameter cannot be opened or has no value
    // of that kind.
    virtual bool parameterValue(const ZkDbObjectId& id, bool useSolverValues,
                                double& value) const = 0;

    // Appends the ids the parameter `id` depends on: the parameters its equation uses, the
    // object it drives and what the drawing's store holds for it. False, and nothing appended,
    // when the id is no parameter that opens; so without parameters every id answers false.
    virtual bool parameterDependencies(const ZkDbObjectId& id,
                                       std::vector<ZkDbObjectId>& ids) const;
};

// The installed access, null when none is. Without one every name lookup answers 3 and every
// parameter value reads as 0.0. The access object stays the caller's.
const ZelcorParameterAccess* zelcorParameterAccess();
void zelcorSetParameterAccess(const ZelcorParameterAccess* access);
