#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <string>

class ZkDbDatabase;
class ZkDbEntity;

// Gives a building-service member's connectors the drawing's default connector style of the
// member's domain: the domain code of its style's part-catalog data, else the pipe kind (2) for
// schematic pipes and fittings and pipe custom fittings, the duct kind (1) for duct custom
// fittings, else 0; kind 4 (mixed) gives each connector the default style
// of its own domain. The member (open for read or write, db null for the working drawing) has
// its open upgraded in place; on success it is left open for write for the caller to close, on
// any failure it is left as it came. 15 without an entity or a drawing, 87 on a locked layer,
// 46 for an entity that is no member, the status of a failed upgrade.
Zkad::ErrorStatus tevbApplyDefaultConnectorStyles(ZkDbEntity* entity, ZkDbDatabase* db);
// The same, closing the member on success.
Zkad::ErrorStatus tevbApplyDefaultConnectorStylesAndClose(ZkDbEntity* entity, ZkDbDatabase* db);

// The 3D scale a part definition gives its symbols in the display representation named rep
// (ignoring case): from its first view definition of that representation of kind 1 or of no
// kind that scales by the annotation scale (annotationScale over its reference scale, a
// reference scale of 0 counting as 1, times its own scale when it has one) or by its own scale.
// (1, 1, 1) when the definition does not open or no view definition qualifies.
ZkGeScale3d tevbGetViewDefScale(double annotationScale, const std::string& rep,
                                const ZkDbObjectId& definitionId);
