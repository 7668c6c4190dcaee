#include "zk/solidmodeler.h"

#include "zk/trace.h"

namespace {
int gModelerUsers = 0;
}

void zkStartSolidModeler() {
    ++gModelerUsers;
    zkTrace("SolidModeler.start");
}

void zkEndSolidModeler() {
    if (gModelerUsers > 0) --gModelerUsers;
    zkTrace("SolidModeler.end");
}

int zkSolidModelerUsers() { return gModelerUsers; }
