#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/vector.h"

#include <string>
#include <vector>

class TevbDbColGeometry;

// The operations that drive a work plane's solver system for the interface modules and the
// objects. Each opens the work plane by id and works on its system; a plane without one makes
// them do nothing.

// Freedoms of the plane's geometry minus those its constraints, dimensions and fixings take:
// below 0 over-, 0 well-, above 0 under-defined. The plane's open status; the balance is left
// as it was when the plane does not open or has no system.
Zkad::ErrorStatus tevbConstraintBalance(const ZkDbObjectId& planeId, int& balance);
// Proposes the missing distances, radii and angles, then evaluates.
void tevbAutodimension(const ZkDbObjectId& planeId);
// Adds the relations that hold already (coincidences, parallels, perpendiculars, concentric and
// equal circles) as constraints of the plane, then evaluates.
void tevbAutoconstrain(const ZkDbObjectId& planeId);
// Moves the geometries by the vector and solves the rest around them (no session bracket).
void tevbMoveGeometriesByVector(const ZkDbObjectId& planeId, const std::vector<ZkDbObjectId>& ids,
                                const ZkGeVector2d& vector);
// Moves one open geometry by the vector inside its drawing's solve session: nothing for a zero
// vector, a geometry without a node, or without a plane system or session.
void tevbMoveGeometry(TevbDbColGeometry* geometry, const ZkGeVector2d& vector);
// Moves the geometries by their matrices (one each, same order) in one move on the first
// geometry's plane system, inside the session. A geometry that does not open or has no node
// takes no part: no unset slot reaches the solver.
void tevbMoveGeometries(const std::vector<ZkDbObjectId>& ids,
                        const std::vector<ZkGeMatrix2d>& matrices);
// Writes the solver's journal of the plane's system: 3 for a null id or an empty name, else
// the plane's open status.
Zkad::ErrorStatus tevbDebugTransmit(const ZkDbObjectId& planeId, const std::string& fileName);
