#pragma once

class ZkDbDatabase;

// What a drawing's member index has yet to take up: the module that keeps the index may hold
// changes back (block references inserted, moved or erased wait in a queue until a query of the
// index applies them). Before ZkDbReadRecorder::unchanged compares a read of the member index's
// value or of one of its regions, it asks the settler given, once per drawing, to apply them, so
// that a result made from what a box query found does not stand on an index that has yet to
// change. None by default; the module that installs one takes it back before it unloads.
using ZkDbMemberIndexSettler = void (*)(ZkDbDatabase* db);
void zkdbSetMemberIndexSettler(ZkDbMemberIndexSettler settler);
