/*
 * Answers questions about drawings, service modes and the application through one installed
 * pointer, falling back on do-nothing defaults while it is null. The shorthands look the pointer
 * up afresh on each call, so newly installed answers hold from the next call on. The visiting
 * scope instead looks the state up once and keeps it.
 */
#include "tessaly45/base/frameaccess.h"

namespace {
const TevbFrameAccess kDefaults;
// Not owned: the object must stay alive until another, or null, is installed in its place.
const TevbFrameAccess* gInstalled = nullptr;
} // namespace

TevbFrameAccess::~TevbFrameAccess() = default;

TevDatabaseData* TevbFrameAccess::drawingData(ZkDbDatabase*, bool) const {
    return nullptr;
}

TevbServiceState* TevbFrameAccess::serviceState() const {
    return nullptr;
}

void TevbFrameAccess::noticeObjectEdit(const ZkDbObjectId&) const {}

TevAppZor* TevbFrameAccess::application() const {
    return nullptr;
}

void TevbFrameAccess::updateMemberIndexes(ZkDbDatabase*) const {}

bool TevbFrameAccess::isDrawingOpenPending(ZkDbDatabase*) const {
    return false;
}

void TevbFrameAccess::memberIndexes(ZkDbDatabase*, TevSpatialIndex*& first,
                                    TevSpatialIndex*& second) const {
    first = second = nullptr;
}

const TevbFrameAccess& tevbFrameAccess() {
    return gInstalled ? *gInstalled : kDefaults;
}

void tevbSetFrameAccess(const TevbFrameAccess* access) {
    gInstalled = access;
}

TevbServiceState* tevbServiceState() {
    return tevbFrameAccess().serviceState();
}

bool tevbServiceMode(bool TevbServiceState::*mode) {
    const TevbServiceState* state = tevbServiceState();
    return state && state->*mode;
}

bool tevbHasServices() {
    return tevbServiceState() != nullptr;
}

bool tevbBodyCacheEnabled() {
    return tevbServiceMode(&TevbServiceState::deferringUpdates);
}

void tevbSetHaloedLinesDrawn() {
    if (TevbServiceState* state = tevbServiceState()) state->planCacheInUse = true;
}

void tevbNoticeObjectEdit(const ZkDbObjectId& id) {
    tevbFrameAccess().noticeObjectEdit(id);
}

TevAppZor* tevbApplication() {
    return tevbFrameAccess().application();
}

// The state found here is kept, so the destructor clears the flag on that same state even if other
// answers are installed meanwhile; the state must outlive the scope.
TevbVisitingDependentsScope::TevbVisitingDependentsScope() : state_(tevbServiceState()) {
    if (state_) state_->visitingDependents = true;
}

TevbVisitingDependentsScope::~TevbVisitingDependentsScope() {
    if (state_) state_->visitingDependents = false;
}
