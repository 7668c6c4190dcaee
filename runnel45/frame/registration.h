#pragma once

#include <cstddef>

// The class registration of Runnel45: the table of registration records built from the class
// list, in the module's load order, and the ordered name lists initialisation hands to the base
// library's registries, each read from the last column of the class list (classes.def).

// The module instance handle; null until the library entry runs.
extern void* gRunnelInstanceHandle;

void runnelBuildClassRecords();
void runnelDestroyClassRecords();
size_t runnelClassRecordCount();

// The implementation classes a drawing names by persistent class id, in the order of their ids
// from kRunnelFirstPersistentId; the application registers the ids of those that are loaded.
// Read from the facts column of the class list, as the two lists after it.
extern const char* const* const kRunnelPersistentIdClasses;
extern const size_t kRunnelPersistentIdCount; // 10
constexpr int kRunnelFirstPersistentId = 15000;

// The query and component-description classes in their registration order.
extern const char* const* const kRunnelQueryClasses;
extern const size_t kRunnelQueryClassCount; // 2
extern const char* const* const kRunnelCompSpecClasses;
extern const size_t kRunnelCompSpecClassCount; // 2
