/*
 * Keeps a stack of current memos per thread; scopes must end in reverse order of their making.
 */
#include "tevscheduledata/walkmemo.h"

namespace {
thread_local TevScheduleWalkMemo* gCurrent = nullptr;
} // namespace

TevScheduleWalkMemo* TevScheduleWalkMemo::current() {
    return gCurrent;
}

TevScheduleWalkScope::TevScheduleWalkScope() : outer_(gCurrent) {
    gCurrent = &memo_;
}

TevScheduleWalkScope::~TevScheduleWalkScope() {
    gCurrent = outer_;
}
