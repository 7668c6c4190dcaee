#pragma once

#include "tevbase/classtable.h"

#include <cstddef>

// The class registration of Tessaly45: the table of registration records, and the ordered name
// lists that initialisation hands to the base library's registries, each read from the last
// column of the class list (classes.def).

// The module instance handle; zero until the library entry runs.
extern void* gTessalyInstanceHandle;

// Builds the registration record of every class of the module, in the module's order. Runs
// once, before the application object exists.
void tessalyBuildClassRecords();
// Hands the records back in reverse order; each record's class leaves the class dictionary.
void tessalyDestroyClassRecords();
size_t tessalyClassRecordCount();

// The implementation classes that carry persistent class ids, in id order from 10000.
extern const char* const* const kTessalyPersistentIdClasses;
extern const size_t kTessalyPersistentIdCount; // 95
constexpr int kTessalyFirstPersistentId = 10000;

extern const char* const* const kTessalyStyleClasses;
extern const size_t kTessalyStyleClassCount; // 13

extern const TevClassificationEntry* const kTessalyClassifications;
extern const size_t kTessalyClassificationCount; // 12

extern const char* const* const kTessalyQueryClasses;
extern const size_t kTessalyQueryClassCount; // 25
extern const char* const* const kTessalyCompSpecClasses;
extern const size_t kTessalyCompSpecClassCount; // 20
