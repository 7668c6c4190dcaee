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
// order of their ids from kZelcorFirstPersistentId. Every class of the family keeps its place
// (and its id) whether or not it is part of the module yet; the application registers the ids
// of those that are.
extern const char* const kZelcorPersistentIdClasses[];
extern const size_t kZelcorPersistentIdCount;
constexpr int kZelcorFirstPersistentId = 20000;
