#pragma once

#include "tessaly45/frame/memberdefaults.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <string>

class ZkDbDatabase;
class ZkDbEntity;

// The default connector styles of a member's connectors are Tessaly45's
// (tevbApplyDefaultConnectorStyles); schematic pipes and their fittings take the pipe domain
// there, registered when the module loads and taken away when it unloads.
void runnelRegisterConnectorDomains();
void runnelUnregisterConnectorDomains();

// The 3D scale a part definition gives its symbols in the display representation named rep
// (ignoring case): from its first view definition of that representation of kind 1 or of no
// kind that scales by the annotation scale (annotationScale over its reference scale, a
// reference scale of 0 counting as 1, times its own scale when it has one) or by its own scale.
// (1, 1, 1) when the definition does not open or no view definition qualifies.
ZkGeScale3d tevbGetViewDefScale(double annotationScale, const std::string& rep,
                                const ZkDbObjectId& definitionId);
