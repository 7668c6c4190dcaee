/*
 * Defines project circuit sync as a call that ignores its arguments and changes nothing.
 */
#include "tessaly45/circuit/circuithooks.h"

void tevbSyncProjectCircuits(ZkDbDatabase*, const std::string&) {}
