#pragma once

// Counts of strides along a length: how many pattern stations, rungs, ticks or copies a length
// takes. A length is measured from placed geometry, so the same member placed turned or far from
// the origin measures a few units of the last place longer or shorter; a count that changes at
// an exact whole or half stride must be decided with a tolerance, or it changes with where the
// member stands.

// The tolerance of a decision on a measured length: the module tolerance, grown with the length
// (1e-8 of it from 1 on) and with the magnitude of the coordinates the length was measured
// between (a few units of the last place of each; 0 when it was measured in the member's own
// frame).
double tevbLengthTolerance(double length, double magnitude = 0.0);

// The whole strides in length, truncated: a length short of a whole number of strides by at most
// tolerance counts as reaching it. NaN for a stride of no size or values that are not finite;
// a negative length gives a negative count. The result is a whole number in a double, so that
// callers bound it before it sizes anything.
double tevbWholeStrides(double length, double stride, double tolerance);

// The nearest whole number of strides: the whole strides, one more when the rest is over half a
// stride by more than tolerance (an exact half, within the tolerance, rounds down). NaN as
// tevbWholeStrides.
double tevbNearestStrides(double length, double stride, double tolerance);
