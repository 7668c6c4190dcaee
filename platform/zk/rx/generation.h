#pragma once

#include <cstdint>

// Internal to the runtime: a number that changes whenever any runtime dictionary enters or
// takes out an entry, so that a cache of look-ups can tell that it may be stale.
uint64_t zkrxDictionaryGeneration();
void zkrxDictionaryChanged();
