#pragma once

#include <cstddef>

// The class registration of Runnel45: the table of registration records built from the class
// list, in the module's load order.

// The module instance handle; null until the library entry runs.
extern void* gRunnelInstanceHandle;

void runnelBuildClassRecords();
void runnelDestroyClassRecords();
size_t runnelClassRecordCount();

// The implementation classes a drawing names by persistent class id, in the order of their ids
// from kRunnelFirstPersistentId. Every class keeps its place (and id) whether or not it is part
// of the module yet; the application registers the ids of those that are.
extern const char* const kRunnelPersistentIdClasses[];
extern const size_t kRunnelPersistentIdCount;
constexpr int kRunnelFirstPersistentId = 15000;
