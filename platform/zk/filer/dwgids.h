#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The handles of the ids of every kind (ownership and pointer, hard and soft) a DWG filer's
// stream in its byte form holds, in stream order, null ones left out, appended to `handles`.
// Answers false when the bytes are not a whole stream; the handles before the damage are
// appended all the same. (zkdbDwgOwnershipHandles in dwgfiler.h takes the ownership ids only.)
bool zkdbDwgIdHandles(const uint8_t* bytes, size_t size, std::vector<uint64_t>& handles);
