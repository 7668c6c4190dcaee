#pragma once

// Deep clone, write-block and insert between drawings: `ZkDbDatabase::deepCloneObjects`,
// `ZkDbDatabase::wblockCloneObjects` and `ZkDbDatabase::insert` (declared in database.h).
//
// How a clone runs
// ----------------
// 1. The arguments are checked; a refused call sends no notice and changes nothing.
// 2. The mapping is emptied and names the source, the target and the context, and the event
//    reactors hear `beginDeepClone` (an insert sends `beginInsert` first; a write-block sends
//    its `beginWblock` right after).
// 3. Each object to clone files its fields through a deep-clone filer (a write-block filer for
//    write-blocks and inserts). Its clone, made through its class, enters the target at once
//    (the target's database reactors hear it appended) and stays open for write until the
//    end; the pair (source → clone) enters the mapping, marked cloned and owner-translated,
//    and primary for the objects asked for. An object already in the mapping is not cloned
//    again: a reactor that enters a pair in `beginDeepClone` keeps the object from being
//    cloned.
//    - What an object owns (ids filed as ownership ids, whose object names it as owner) is
//      cloned with it, owned by its clone; erased ones are cloned erased.
//    - Between two drawings, each drawing's named-object dictionary, block table and layer
//      table stand for each other, and what an object refers to through a hard pointer comes
//      along: into the counterpart of its owner, where a record or dictionary entry of the
//      same name stands in for it if there is one (the target's wins), else cloned whole.
//    - A primary object enters its new owner: an entity a block, an entry a dictionary under
//      its key (an anonymous "*A" key when the key is taken), a record a table under its name
//      (a name the table has already fails the clone with 23).
// 4. Insert and write-block send `otherInsert` / `otherWblock`; then `beginDeepCloneXlation`.
// 5. Translation: each clone reads the fields its source filed, with every id passed through
//    the mapping. An id the mapping does not know stays as it is within one drawing and
//    becomes null between two drawings.
// 6. The clones are closed, and then the target's reactors hear of each clone closed, in the
//    order they were made (so that a reactor told of a clone can open every other clone), and
//    `endDeepClone` is sent (then `endInsert` / `endWblock`).
//
// A failure after step 2 sends `abortDeepClone` (then `abortInsert` / `abortWblock`), takes
// every clone out of the target again and puts back every target object that received one,
// so the target holds what it held before. Handles the clones used are not given out again.

#include <cstddef>

// Test hook: the n-th object (counting from 1) that the next clone, insert or write-block
// would make fails to be made, and that clone fails with eFilerError. 0 turns the hook off.
void zkdbFailCloneAt(size_t n);
