#pragma once

class ZkDbDatabase;

// The annotation scale of a drawing as the part records read it. The host's drawing keeps no
// annotation scale of its own yet, so the answer comes from a query installed by whoever knows
// it (the frame, a test); without one every drawing answers 1.0.
using TevbAnnotationScaleQuery = double (*)(const ZkDbDatabase* db);

double tevbAnnotationScaleOf(const ZkDbDatabase* db);
// Installs the query; null restores the answer 1.0.
void tevbSetAnnotationScaleQuery(TevbAnnotationScaleQuery query);

// The drawing the module's services are working in (null without services): the "current
// drawing" whose annotation scale an annotation block's position follows.
ZkDbDatabase* tevbCurrentDrawing();
