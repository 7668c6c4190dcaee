/*
 * Counts the modeller's users, never below zero, and traces each start and end call, even
 * unmatched ones.
 */
#include "zk/solidmodeler.h"

#include "zk/trace.h"

namespace {
int gModelerUsers = 0;
}

void zkdbModelerStart() {
    ++gModelerUsers;
    zkTrace("SolidModeler.start");
}

void zkdbModelerEnd() {
    if (gModelerUsers > 0) --gModelerUsers;
    zkTrace("SolidModeler.end");
}

int zkdbModelerUsers() {
    return gModelerUsers;
}
