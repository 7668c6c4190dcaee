#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/vector.h"

#include <string>
#include <vector>

class TevbDbColGeometry;
class ZkRxClass;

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
// vector, a geometry without a node, or without a plane system or session. During the move the
// session answers the geometry's id with the object given, so the solver reads and moves the
// caller's open object (open it for write for the move to land).
void tevbMoveGeometry(TevbDbColGeometry* geometry, const ZkGeVector2d& vector);
// Moves the geometries by their matrices (one each, same order) in one move on the first
// geometry's plane system, inside the session. A geometry that does not open or has no node
// takes no part: no unset slot reaches the solver.
void tevbMoveGeometries(const std::vector<ZkDbObjectId>& ids,
                        const std::vector<ZkGeMatrix2d>& matrices);
// Writes the solver's journal of the plane's system: 3 for a null id or an empty name, else
// the plane's open status.
Zkad::ErrorStatus tevbDebugTransmit(const ZkDbObjectId& planeId, const std::string& fileName);

// The default position, in work-plane coordinates, of a new dimension of the given class
// between one or two geometries: a distance sits beside the middle of what it measures (0.4
// text heights off it), an angle inside the corner its lines make, on the mean distance of the
// lines' midpoints from the corner (where the lines do not meet, `point` is left as it was), a
// radius off the middle of its arc (0.4 text heights out from the centre) or, for a whole
// circle, `point` moved 1.2 text heights at an angle of four text heights (radians). 3
// for a null class, for two null ids and for a class without a placement; else the status of
// the last open (0 when every open succeeded). A set hook answers instead.
using TevbDimensionPlacementHook = Zkad::ErrorStatus (*)(ZkRxClass* dimensionClass,
                                                         double textHeight,
                                                         const ZkDbObjectId& firstId,
                                                         const ZkDbObjectId& secondId,
                                                         ZkGePoint2d& point);
Zkad::ErrorStatus tevbDimensionPlacement(ZkRxClass* dimensionClass, double textHeight,
                                         const ZkDbObjectId& firstId, const ZkDbObjectId& secondId,
                                         ZkGePoint2d& point);
TevbDimensionPlacementHook tevbDimensionPlacementHook();
// Sets the hook (null: the placement above) and answers it.
TevbDimensionPlacementHook tevbSetDimensionPlacementHook(TevbDimensionPlacementHook hook);
