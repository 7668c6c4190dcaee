#pragma once

// The sample drawings the drawing and object targets are seeded from: each a new drawing made
// through the host, filled through the modules' own API with the objects of a family (runs of
// every run family, fittings joined to runs, plumbing, wiring, a riser, spaces, flexible runs,
// labels and schematic lines, parts, a constrained sketch extruded into a solid, Zelcor45 solids
// of every modifier kind), and one drawing holding them all but the Zelcor45 solids (the slowest
// to draw, kept apart so that no one input takes long). The modules make the styles, definitions
// and display objects the objects need as they would for a user.

#include <functional>
#include <string>

class VhHost;
class ZkDbDatabase;

// Makes each sample drawing in turn, hands it to fn with its name (a file name stem), and
// closes it. Steps the modules refuse are reported on the error output and left out.
void fuzzForEachSample(VhHost& host,
                       const std::function<void(const std::string& name, ZkDbDatabase* db)>& fn);
