#pragma once

#include "zk/db/objectid.h"

#include <cstddef>

// The module's solver-node registry: which constraint-solver node each parametric object added
// to a dimension system. Objects with an id are keyed by the id; equation objects, which have
// none, by their address. A null key or a null node is never stored.

// The constraint solver's handle of a node; the solver owns what it points to.
using TevbSolverNode = void*;

// The node recorded for the id; null for a null id or when there is none.
TevbSolverNode tevbSolverNodeForId(const ZkDbObjectId& id);
// The node recorded for a raw key; null for a null key or when there is none.
TevbSolverNode tevbSolverNodeForKey(const void* key);
// Records node for the id, replacing an earlier one; a null node removes the entry. A null id
// does nothing.
void tevbSetSolverNodeForId(const ZkDbObjectId& id, TevbSolverNode node);
// The same for a raw key.
void tevbSetSolverNodeForKey(const void* key, TevbSolverNode node);

// The registry lives from the module's load to its unload; outside that, lookups answer null
// and nothing is recorded.
void zelcorCreateSolverNodeRegistry();
void zelcorDestroySolverNodeRegistry();
// The number of recorded nodes.
size_t zelcorSolverNodeCount();

// The application pointer a solver node carries for an object: one stable handle per id for
// the registry's lifetime (null for a null id or outside it), and the id behind a handle (the
// null id for a pointer the registry never gave out).
void* tevbSolverHandle(const ZkDbObjectId& id);
ZkDbObjectId tevbIdOfSolverHandle(const void* handle);
