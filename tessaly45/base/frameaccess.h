#pragma once

class TevAppZor;
class TevDatabaseData;
class TevSpatialIndex;
class ZkDbDatabase;
class ZkDbObjectId;

// The module-wide state the services keep (the services own one of these), read by the display
// and update code of every folder: the drawing whose member updates are being collected, and
// twelve modes, each starting clear (a mode nothing reads or writes is not kept).
// Two modes carry a second name where the members read them: deferringUpdates is the body-cache
// mode (while updates are deferred, graphics caches queue the members they affect instead of
// updating them at once), and planCacheInUse records that haloed lines were drawn (from then on
// nested members get their plan caches kept up to date too).
struct TevbServiceState {
    ZkDbDatabase* currentDatabase = nullptr;
    bool visitingDependents = false;
    bool drawModeOverride = false;
    bool spareFlagA = false;
    bool spareFlagB = false;
    bool deferringUpdates = false;
    bool planCacheResetSuppressed = false;
    bool workingDrawingOnly = false;
    bool pendingObjectsSuppressed = false;
    bool openingDrawing = false;
    bool planCacheInUse = false;
    bool copyOperationActive = false;
    bool haloedCacheMode = false;
};

// What the module's lower folders ask of its frame: the drawing's data, the service modes, the
// editor's notices and the application. The frame installs its answers when the library loads;
// until then the answers are those of a module without services: no data, no modes, no
// application, and notices go nowhere.
class TevbFrameAccess {
public:
    virtual ~TevbFrameAccess();
    // The drawing's data: made on first request with create, else only when it exists already;
    // null without a drawing or without per-drawing data.
    virtual TevDatabaseData* drawingData(ZkDbDatabase* db, bool create) const;
    // The services' state; null without services.
    virtual TevbServiceState* serviceState() const;
    // Tells the editor services that an object was edited in place (grip or stretch).
    virtual void noticeObjectEdit(const ZkDbObjectId& id) const;
    // The module's application object; null before the library entry and after detach.
    virtual TevAppZor* application() const;
    // Brings the drawing's member indexes up to date with the block-reference changes queued
    // for them (the services' member updates); nothing when none are queued.
    virtual void updateMemberIndexes(ZkDbDatabase* db) const;
    // Whether the drawing is still being opened: its data exists and neither its initial open
    // nor its DXF reading has been processed. Members draw nothing meanwhile.
    virtual bool isDrawingOpenPending(ZkDbDatabase* db) const;
    // The drawing's two member indexes (its own members, and those seen through external
    // references), each null when the drawing has no such index or no per-drawing data.
    virtual void memberIndexes(ZkDbDatabase* db, TevSpatialIndex*& first,
                               TevSpatialIndex*& second) const;
};

// The installed answers; the defaults while nothing is installed.
const TevbFrameAccess& tevbFrameAccess();
// Installs the answers (not owned); null restores the defaults.
void tevbSetFrameAccess(const TevbFrameAccess* access);

// Shorthands for the installed answers.
TevbServiceState* tevbServiceState();
// Whether the services run in a mode (false without services), as in
// tevbServiceMode(&TevbServiceState::openingDrawing).
bool tevbServiceMode(bool TevbServiceState::*mode);
// Whether the services exist (their state does).
bool tevbHasServices();
// The body-cache mode: the services defer updates (false without services).
bool tevbBodyCacheEnabled();
// Records that a member drew haloed lines: set and never cleared here, so that from then on the
// nested members' plan caches are kept up to date too. Nothing without services.
void tevbSetHaloedLinesDrawn();
void tevbNoticeObjectEdit(const ZkDbObjectId& id);
TevAppZor* tevbApplication();

// Sets the services' visiting-dependents mode while it lives and clears it at its end, on every
// way out of the scope. Nothing without services.
class TevbVisitingDependentsScope {
public:
    TevbVisitingDependentsScope();
    ~TevbVisitingDependentsScope();
    TevbVisitingDependentsScope(const TevbVisitingDependentsScope&) = delete;
    TevbVisitingDependentsScope& operator=(const TevbVisitingDependentsScope&) = delete;

private:
    TevbServiceState* state_;
};
