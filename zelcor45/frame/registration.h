#pragma once

#include <cstddef>

// The class registration of Zelcor45: the table of registration records and the module globals
// built with them, in the module's load order.

// The module instance handle; null until the library entry runs. Every record keeps the address
// of this global, because the records exist before the handle is known.
extern void* gZelcorInstanceHandle;

// Builds the registration records and the module globals, in the module's order. Runs once,
// before the application object exists.
void zelcorBuildClassRecords();
// Undoes every step of the build in reverse order: each record's class leaves the class
// dictionary, each global is freed.
void zelcorDestroyClassRecords();
size_t zelcorClassRecordCount();

// The implementation classes whose objects a drawing names by a persistent class id, in the
// order of their ids from kZelcorFirstPersistentId, read from the facts column of the class
// list; the application registers the ids of those that are loaded.
extern const char* const* const kZelcorPersistentIdClasses;
extern const size_t kZelcorPersistentIdCount; // 43
constexpr int kZelcorFirstPersistentId = 20000;
