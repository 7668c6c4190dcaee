#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <string>
#include <vector>

class TevDbDispProps;
class TevDbDispRep;
class TevDbDisplayConfig;
class TevDispComp;
class TevDispRepTData;
class TevDrawContext;
class ZkDbDatabase;
class ZkDbEntity;
class ZkDbObject;
class ZkRxClass;

// The display system: which representation draws an object in a view, with which display
// properties, and the brackets a draw goes through.
//
// A drawing keeps, in its named-object dictionary, its display configuration
// ("TEV_DISPLAY_CONFIGURATION"), its representation objects by class name
// ("TEV_DISPLAY_REPRESENTATIONS") and the default display properties of each representation
// ("TEV_DISPLAY_PROPS", under "DEFAULT|<representation class>"). The override an object, a style
// or a system definition holds is its own: its extension dictionary keeps a dictionary
// "TEV_DISPLAY_PROPS" of display properties by representation class name, so an override is
// erased, un-erased, undone, cloned and saved with its owner. Drawings saved earlier kept the
// overrides beside the defaults under "<handle>|<representation class>";
// tevMoveDisplayPropsOverrides moves them to their owners.

// Makes the display classes known and registers their filing ids; called by the host at start
// and by anything that reads drawings holding display objects. Repeated calls do nothing.
void tevInitDisplayClasses();

// The standard view kinds and their names: 1 "Plan", 2 "Model", 4 "Reflected"; other kinds
// have no standard name (empty).
enum : int { kTevViewKindPlan = 1, kTevViewKindModel = 2, kTevViewKindReflected = 4 };
std::string tevStandardDisplayName(int kind);

// The current view: the direction and kind a draw without a view of its own follows.
struct TevView {
    ZkGeVector3d direction = ZkGeVector3d::kZAxis;
    int kind = kTevViewKindPlan;
};
const TevView& tevCurrentView();
void tevSetCurrentView(const TevView& view);
// Back to the plan looking down.
void tevResetCurrentView();

// The drawing's configuration; with create set a missing one is made (seeded, see below).
// Null without one.
ZkDbObjectId tevDisplayConfigId(ZkDbDatabase* db, bool create);
// The representation class an object class is drawn with in a view kind: the configuration's
// entry for the class or, failing that, for its nearest parent class that has one; without an
// entry, the registered representation list of the class (or its nearest parent with a list)
// seeds the answer: the first representation of the kind's view category
// (TevDbDispRep::getViewCategory), else the first drawable one. Null when none applies, or when the
// configuration's display state is off.
ZkRxClass* tevRepresentationClassFor(ZkDbDatabase* db, const ZkRxClass* objectClass, int kind);
// The representation classes the drawing's configuration draws an object class with, one per
// view kind it lists (as tevRepresentationClassFor answers each; nulls left out). False, with
// nothing collected, when the drawing has no configuration.
bool tevRepresentationClassesUsed(ZkDbDatabase* db, const ZkRxClass* objectClass,
                                  std::vector<ZkRxClass*>& classes);
// Fills the configuration's entries of a kind from the registered representation lists (the
// entries already set stay). 124 without a drawing.
Zkad::ErrorStatus tevSeedDisplayConfig(ZkDbDatabase* db, int kind);
// The representation object of a class in the drawing, made when missing and create is set.
ZkDbObjectId tevRepresentationObjectId(ZkDbDatabase* db, const ZkRxClass* repClass, bool create);

// Display properties. The override an owner (object, style or system definition) holds for a
// representation class: set replaces one held before (the dictionary takes props, a new object;
// it is left open for write for the caller to close); a null props removes it. The owner gets
// its extension dictionary when it has none: it is opened for write for that, and one its caller
// holds open for write gets the dictionary added owned by it; one open for read elsewhere answers
// 83 and nothing changes. 16 for a null owner, 401 for one that names no object, 15 for no class,
// 3 for props already in a drawing.
// The lookup answers null for an erased owner.
Zkad::ErrorStatus tevSetDisplayPropsOverride(const ZkDbObjectId& owner, const ZkRxClass* repClass,
                                             TevDbDispProps* props);
ZkDbObjectId tevDisplayPropsOverride(const ZkDbObjectId& owner, const ZkRxClass* repClass);
// Moves the overrides a drawing saved earlier keeps under "<handle>|<representation class>" of
// its "TEV_DISPLAY_PROPS" to their owners' extension dictionaries (an erased owner's go into its
// erased one and come back with it). An entry whose owner is gone (its handle names nothing, or
// the owner is owned by the properties themselves), or whose owner already holds an override for
// the class, is dropped: taken out and its properties erased. Keys that name no override are
// left. An entry whose owner cannot be opened to take it stays (and is still found by the
// lookup); the first such status is answered. A reader may call it once a drawing is read; the
// lookup and set above call it when they meet an old entry. Answers the counts in moves when
// given.
struct TevDisplayPropsMoves {
    int moved = 0;
    int dropped = 0;
    int kept = 0;
};
Zkad::ErrorStatus tevMoveDisplayPropsOverrides(ZkDbDatabase* db,
                                               TevDisplayPropsMoves* moves = nullptr);
// The representation class display properties are kept for: the class their key names in the
// dictionary that holds them (an owner's overrides, or the drawing's defaults and the overrides
// saved beside them). Null for properties kept anywhere else.
ZkRxClass* tevDisplayPropsRepresentationClass(const ZkDbObjectId& props);
// The default properties of a representation class: made (of its properties class) when missing
// and create is set; null when the class has no properties class.
ZkDbObjectId tevDefaultDisplayPropsId(ZkDbDatabase* db, const TevDbDispRep* rep, bool create);
// The display properties that apply: the first override along the caller's owner list (null
// ids are skipped), else the representation's default. Answered open for read (the caller
// closes it), or null when the representation has no properties class or nothing opens.
TevDbDispProps* tevResolveDisplayProps(const TevDbDispRep* rep,
                                       const std::vector<ZkDbObjectId>& owners);
// The same for an object, its style and its system definition (null ids skipped).
TevDbDispProps* tevResolveDisplayProps(const TevDbDispRep* rep, const ZkDbObjectId& object,
                                       const ZkDbObjectId& style, const ZkDbObjectId& systemDef);

// The draw brackets. Begin runs the representation's begin and answers it (non-zero: draw is
// not to be called); end runs its end and answers that. tevDrawObject pairs them for every
// begin, a refused one too.
Zkad::ErrorStatus tevBeginDisplayRep(TevDbDispRep* rep, TevDrawContext* ctx, TevDispRepTData* data);
Zkad::ErrorStatus tevEndDisplayRep(TevDbDispRep* rep, TevDrawContext* ctx, TevDispRepTData* data);
// The number of representation draws begun and not yet ended, in this process: 0 whenever no
// draw is running.
int tevOpenDisplayRepCount();

// Whether the display system draws the entity (a base-library entity) rather than the entity
// drawing itself.
bool tevIsDisplayedObject(const ZkDbEntity* entity);
// Draws a base-library entity through the representation of its class in the context's view
// kind; without one the entity draws itself. False when nothing drew.
bool tevDrawObject(TevDrawContext* ctx, const ZkDbEntity* entity);

// The bracket of one display component: false, with nothing pushed and every primitive refused
// until the matching end, when the component is hidden (or missing); otherwise the component's
// traits over the entity's are pushed. Every begin is ended, hidden or not; an end without a
// begin answers false.
bool tevBeginDisplayComponent(TevDrawContext* ctx, const ZkDbEntity* entity,
                              const TevDispComp* component, const void* reserved = nullptr,
                              int flags = 0);
bool tevEndDisplayComponent(TevDrawContext* ctx, const ZkDbEntity* entity = nullptr,
                            const TevDispComp* component = nullptr, const void* reserved = nullptr,
                            int flags = 0);
