#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <vector>

class ZkDbDatabase;
class ZkDbObject;
class ZkRxClass;

// Edits and queries of members as a whole, for the interface modules and the schedule queries.

// Gives a run another style. A style id that is null or the run's own changes nothing and opens
// no style. Otherwise the style is opened for read (its open status answered on failure); when
// it names a profile definition the run takes that profile; the style id is set either way.
// The run's open status when it does not open for write as a run; else the style's profile
// query's status (the style id is set all the same).
Zkad::ErrorStatus tevbSetRunStyle(const ZkDbObjectId& runId, const ZkDbObjectId& styleId);

// Puts a fitting on another definition and style; the runs joined to it follow its connectors.
// The fitting moves by the difference of the definitions' reference offsets (their reference
// points, X negated, when the current definition's first segment is no line), turned by the
// fitting's rotation. Each run joined at a connector that the new definition also has then ends
// at that connector's new point (the run's end nearer to it moves; a line stays a line, an arc
// becomes the arc through its start, middle and end with that end replaced). Runs joined at a
// connector the new definition lacks stay where they are; runs that do not open are skipped.
// 0; 3 (nothing changed) when the fitting, either definition or the current definition's
// connection list cannot be had.
Zkad::ErrorStatus tevbReplaceFittingDefinition(const ZkDbObjectId& fittingId,
                                               const ZkDbObjectId& newDefinitionId,
                                               const ZkDbObjectId& newStyleId);

// Refits the takeoff fittings anchored to a member after its size changed: each fitting's
// first takeoff segment is cut to the member's half width at the fitting's nearest connector,
// divided by |sin a| for a fitting anchored at an angle a about Z (either way round); the
// fitting moves back by the shift of that segment's start. The member's open status when it
// does not open; else 0 (fittings that do not open for write are skipped).
Zkad::ErrorStatus tevbRefitTakeoffFittings(const ZkDbObjectId& memberId);

// A run's data for the schedule queries: the connector nearest to the origin gives the
// connector index and the profile definition; the point is the run's start, the direction the
// unit vector from start to end (left as it is when zero) and the style the run's. 3 for a null
// or non-run id; otherwise the connector query's status (outputs other than its own set only
// when it succeeds).
Zkad::ErrorStatus tevbGetRunQueryData(const ZkDbObjectId* runId, ZkGePoint3d& point,
                                      ZkGeVector3d& direction, int32_t& connectorIndex,
                                      ZkDbObjectId& profileId, ZkDbObjectId& styleId);

// Copies a system definition's display-property overrides of the representations of one object
// class to the representations of the same name (ignoring case) of other object classes: a
// target representation the definition already overrides takes a copy of the properties; one it
// does not gets a new override of its own properties class with a copy, when that class is
// requiredPropsClass or derives from it. 3 when the source class has no representations; else 0.
Zkad::ErrorStatus tevbCopySystemDisplayOverrides(const ZkRxClass* sourceClass,
                                                 const ZkRxClass* requiredPropsClass,
                                                 const std::vector<const ZkRxClass*>& targets,
                                                 const ZkDbObjectId& systemDefId, ZkDbDatabase* db);

// The label curves that depend on a member, appended to ids. Label curves come with a later
// family, so none is found yet. 3 for a null object, one without a drawing, or (when anything
// depends on it) one that is no building-service member; else 0.
Zkad::ErrorStatus tevbCollectLabelCurves(const ZkDbObject* member, std::vector<ZkDbObjectId>& ids);
