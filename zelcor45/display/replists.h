#pragma once

// The module's own representation lists: each drawn class is drawn by its representation
// (TevbDbColLine2d by TevbDbDispRepColLine2d, ...). Registering hands the display system the
// list of every class that has none yet (the lists the registry gives come first); unregistering
// takes back exactly those. Both may be called again.
void zelcorRegisterBuiltInRepresentations();
void zelcorUnregisterBuiltInRepresentations();
