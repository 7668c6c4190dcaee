#pragma once

class TevDrawContext;
struct ZkGePoint3d;

// The marker of a connector that nothing is connected to: a circle of radius *size about the
// point, drawn as two half circles of a wide polyline, and a slash through it from lower right
// to upper left, both in red (colour 1) at the point's elevation, their width a quarter of the
// slash's half-length size·cos 45°. Nothing without a context or size, or for a size below the
// point tolerance.
void tevbDrawConnectionMarker(TevDrawContext* ctx, const ZkGePoint3d& point, const double* size);
