#pragma once

class ZkDbDatabase;

// The annotation scale of a drawing as the part records read it: the drawing's own setting, or
// the answer of a query installed in its place (a test pins the scale this way); 1.0 without a
// drawing.
using TevbAnnotationScaleQuery = double (*)(const ZkDbDatabase* db);

double tevbAnnotationScaleOf(const ZkDbDatabase* db);
// Installs the query; null goes back to the drawing's own setting.
void tevbSetAnnotationScaleQuery(TevbAnnotationScaleQuery query);

// The drawing the module's services are working in (null without services): the "current
// drawing" whose annotation scale an annotation block's position follows.
ZkDbDatabase* tevbCurrentDrawing();
