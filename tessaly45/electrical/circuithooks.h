#pragma once

#include "zk/db/objectid.h"

#include <string>
#include <vector>

class ZkDbDatabase;
class ZkDbIdMapping;

// The drawing's circuits as the module frame asks for them: the ids of the circuit
// dictionary's entries, appended in dictionary order (false when the drawing has none).
bool tevbListCircuitIds(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids);

// After drawings are combined: each linked circuit whose second text (exactly) and stored
// handle equal those of an earlier linked circuit folds into the earlier one. Every device or
// member connector whose property 684 names the later circuit is pointed at the earlier one,
// and the later circuit is erased only when no connector names it any more (a member that does
// not open, refuses the write or refuses the value keeps both circuits). Local circuits never
// merge.
void tevbMergeDuplicateCircuits(ZkDbDatabase* db);
// Voltage definitions with equal phase counts and voltages equal within 1e-8: the earliest
// stays and the later ones are erased.
void tevbMergeDuplicateVoltageDefinitions(ZkDbDatabase* db);
// The drawing's electrical project synchronisation, run when the drawing's pending updates
// have been processed (tevbSyncCircuitsWithProjectDatabase).
void tevbSyncProjectCircuits(ZkDbDatabase* db, const std::string& fileName);

// After a deep clone of context 1 (explode) or 8 (objects): each panel cloned takes the circuits
// of the source drawing that its source fed (their panel id becomes the clone's); circuits that
// do not open for write are left.
void tevbRepointCopiedPanelCircuits(ZkDbIdMapping& mapping);
