#pragma once

#include <cstddef>

class ZkDbDatabase;

// The member index's regions renew their change stamps only for those who may hold them
// (zk/db/readrecorder.h: zkdbDrawingRegionId, zkdbNoteDrawingRegionChanged). A region's stamp is
// renewed by a member entering, moving in or leaving it only if zkdbChangeStamp was asked for the
// region since its last renewal (or since the drawing was born or read from its file): a record
// that holds the stamp then sees it change, as with any object. A region nobody has read since
// keeps its stamp, for the next read to take as it is; no record holds it, so no kept value
// stands on it. So an open, which places every member of the drawing in the index, and a drawing
// built and not yet viewed keep no stamp for each region their members pass into.

// Whether a read may hold the stamp of any region of db: while none may, the member index places,
// moves and removes members without naming their regions.
bool zkdbDrawingRegionsWatched(const ZkDbDatabase* db);
// How many stamps db keeps apart from its birth stamp: its objects and values changed since they
// were entered (or since the drawing was read from its file), and the regions a read asked for.
// 0 for a drawing that has gone. A test counts them.
size_t zkdbKeptStampCount(const ZkDbDatabase* db);
