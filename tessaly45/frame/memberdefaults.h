#pragma once

#include "zk/errorstatus.h"

#include <cstdint>

class ZkDbDatabase;
class ZkDbEntity;
class ZkDbObject;
class ZkRxClass;

// Gives a new duct, duct fitting or flexible duct the drawing's lining and then its insulation
// thickness, each 0 while its setting is off, and answers the status of the last setter (the
// insulation's: eWasNotOpen for an object not open for write, 3 for a value it refuses). Other
// objects, flexible pipes included, are left as they are, and so is a null object: 0.
Zkad::ErrorStatus tevbApplyDefaultInsulationAndLining(ZkDbObject* member, ZkDbDatabase* db);

// Gives a building-service member's connectors the drawing's default connector style of the
// member's domain: the domain code of its style's part-catalog data; without such data, by its
// class: a schematic line 7, a duct custom fitting 1, a pipe custom fitting 2, a class another
// module registered (tevbSetConnectorDomainOfClass, its nearest registered parent counting),
// else 0; domain 4 (mixed) gives each connector the default style of its own domain. The member
// (open for read or write; db null for the member's own drawing, the working drawing for a
// member in none, so that no connector takes a style of another drawing) has its open upgraded
// in place; on success it is left open for write for the caller to close, on any failure it is
// left as it came. 15 without an entity or a drawing, 87 on a locked layer, 46 for an entity that
// is no member, the status of a failed upgrade.
Zkad::ErrorStatus tevbApplyDefaultConnectorStyles(ZkDbEntity* entity, ZkDbDatabase* db);
// The same, closing the member on success.
Zkad::ErrorStatus tevbApplyDefaultConnectorStylesAndClose(ZkDbEntity* entity, ZkDbDatabase* db);
// The connector domain of another module's member class (its members and those of its
// subclasses without a registration of their own); a negative domain takes the registration
// away. Registered by name, in the order of nothing: one domain per class.
void tevbSetConnectorDomainOfClass(const ZkRxClass* cls, int32_t domain);
