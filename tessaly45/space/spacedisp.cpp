/*
 * Draws engineering spaces and zones, and keeps the display settings (visibility, hatch scale,
 * marker, text) they are drawn with. The property objects hold components in an entity list and a
 * hatch list and address them by position, so constructors, defaults, name listings and accessors
 * must agree on the slots. For a space's plan and for a zone, beginDraw reads the database and
 * leaves points, profiles and flags in the transient data object, draw turns these into
 * primitives, and endDraw drops them, so the three must run in that order. The space's model view
 * gathers nothing beforehand and reads its surfaces while drawing. Positions are kept either in
 * world coordinates, drawn directly, or in an object's own, drawn under a pushed transform.
 */
#include "tessaly45/space/spacedisp.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/ownedlists.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/spacesurface.h"
#include "tevarchbase/space.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/preferences.h"
#include "tevbase/profileops.h"
#include "tevbase/segment2d.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "tevdisplay/stream.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>
#include <array>
#include <cmath>

TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsESpaceModel, TevDbDispPropsSpaceModel,
                         &TevbDbDispPropsESpaceModel::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsESpacePlan, TevDbDispPropsSpacePlan,
                         &TevbDbDispPropsESpacePlan::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsEZone, TevDbDispProps, &TevbDbDispPropsEZone::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepESpaceModel, TevDbDispRepSpaceModel,
                         &TevbDbDispRepESpaceModel::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepESpacePlan, TevDbDispRepSpacePlan,
                         &TevbDbDispRepESpacePlan::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepEZone, TevDbDispRep, &TevbDbDispRepEZone::create)
TEV_RX_DEFINE_FILED(TevbDispRepTDataESpace, TevDispRepTDataSpace,
                    &zkrxCreate<TevbDispRepTDataESpace>)
TEV_RX_DEFINE_FILED(TevbDispRepTDataEZone, TevDispRepTData, &zkrxCreate<TevbDispRepTDataEZone>)

namespace {

// Component names (module strings).
constexpr int kSurfacesName = 437;
constexpr int kOpeningsName = 438;
constexpr int kLinkLinesName = 723;
constexpr int kSpaceBoundaryName = 759;
// Indexed by component number, the same number that componentForWrite and the component array of
// the draw data use, so the order here cannot change on its own.
constexpr int kZoneNames[5] = {429, 470, 473, 472, 430};

// Makes a component named by a module string. The callers append the result to a component list
// straight away and keep no pointer to it.
TevDispComp* makeComponent(int nameId, bool visible) {
    auto* c = new TevDispCompEnt;
    c->setName(tevbText(nameId));
    c->setVisible(visible);
    return c;
}

// The hatches of spaces and zones draw 1.4 times the standard pattern scale (1.0). Set, not
// multiplied, so that defaults given again (a new object's, then a reset) keep it.
constexpr double kWideHatchScale = 1.4;

// An object that is not in a drawing yet falls back to the working database. That can be null as
// well, which is why drawName still tests the result.
ZkDbDatabase* databaseOf(const ZkDbObject* obj) {
    return obj && obj->database() ? obj->database() : zkdbWorkingDatabase();
}

// Every component of the entity list, then of the hatch list.
template <typename Fn> void forEachComponent(TevImpDispProps& imp, Fn fn) {
    // Empty slots are skipped in both lists, so fn can use its reference without a test.
    for (int32_t i = 0; i < imp.getDisplayComponents().count(); ++i)
        if (TevDispComp* c = imp.component(i)) fn(*c);
    for (int32_t i = 0; i < imp.getHatchComponents().count(); ++i)
        if (TevDispCompHatch* c = imp.hatchComponent(i)) fn(*c);
}

// The space's own coordinate system (identity for a space that has none).
ZkGeMatrix3d spaceTransform(const TevDbSpace* space) {
    ZkGeMatrix3d m;
    // When getEcs fails, a fresh matrix is returned instead of m, so nothing a failed call may
    // have left in m reaches the drawing.
    if (space && space->getEcs(m) == Zkad::eOk) return m;
    return ZkGeMatrix3d();
}

// Treats a plan point as lying at height 0 of the system m describes and returns where m puts it.
// With m a move by (10, 0, 3), the point (2, 1) becomes (12, 1, 3).
ZkGePoint3d lifted(const ZkGePoint2d& p, const ZkGeMatrix3d& m) {
    ZkGePoint3d q(p.x, p.y, 0.0);
    return q.transformBy(m);
}

// The middle of a segment: the mean of the ends of a straight one, the point halfway along an
// arc.
ZkGePoint2d middleOf(const TevGeSegment2d& s) {
    if (s.isLine())
        return ZkGePoint2d((s.startPoint().x + s.endPoint().x) / 2,
                           (s.startPoint().y + s.endPoint().y) / 2);
    return s.pointAtDistance(s.length() / 2);
}

// Takes the points by value because it repeats the first one at the end: four corners go out as a
// polyline of five points. An empty list has to leave early, since front() needs an element.
void drawClosed(TevDrawContext* ctx, std::vector<ZkGePoint3d> points) {
    if (points.empty()) return;
    points.push_back(points.front());
    ctx->drawPolyline(points);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Space properties

// Both properties file the lists at their own level, after the version word.
TevbDbDispPropsESpaceModel::TevbDbDispPropsESpaceModel() {
    if (TevImpDispProps* imp = TevImpDispProps::cast(this->imp())) {
        imp->setListsFiledByOwner(true);
        // setDefaults finds these two by position, as slot kBaseComponentCount and the one after
        // it, so they must be appended in this order and behind the base's own components.
        imp->getDisplayComponents().append(makeComponent(kSurfacesName, true));
        imp->getDisplayComponents().append(makeComponent(kOpeningsName, true));
        // The surfaces draw the space: the base's floor outline and floor hatch are off.
        if (TevDispComp* floor = imp->component(0)) floor->setVisible(false);
        if (TevDispCompHatch* hatch = imp->hatchComponent(0)) hatch->setVisible(false);
    }
}

void TevbDbDispPropsESpaceModel::getComponentNames(
    std::vector<std::string>& names, std::vector<const TevDispComp*>& components) const {
    // The two vectors run in step: the name at an index belongs to the component at the same
    // index. Whatever is added must therefore be pushed to both, even when the component is null.
    TevDbDispPropsSpaceModel::getComponentNames(names, components);
    names.push_back(tevbText(kSurfacesName));
    components.push_back(getSurfaceComponent());
    names.push_back(tevbText(kOpeningsName));
    components.push_back(getOpeningComponent());
}

// Resets visibility alone: surfaces and openings on, the base's floor outline and hatch off, the
// same state the constructor sets up. Does nothing when the properties cannot be had for writing.
void TevbDbDispPropsESpaceModel::setDefaults() {
    TevImpDispProps* imp = propsForWrite();
    if (!imp) return;
    for (int i : {kBaseComponentCount, kBaseComponentCount + 1})
        if (TevDispComp* c = imp->component(i)) c->setVisible(true);
    if (TevDispComp* floor = imp->component(0)) floor->setVisible(false);
    if (TevDispCompHatch* hatch = imp->hatchComponent(0)) hatch->setVisible(false);
}

// An object not open for write is left as it is, without an error. The visibility defaults come
// first, then this level's two components take the defaults of the object's database.
void TevbDbDispPropsESpaceModel::setDefaultsIfWritable() {
    if (!isWriteEnabled()) return;
    setDefaults();
    TevImpDispProps* imp = propsForWrite();
    if (!imp) return;
    for (int i : {kBaseComponentCount, kBaseComponentCount + 1})
        if (TevDispComp* c = imp->component(i)) c->setDatabaseDefaults(databaseOf(this));
}

TevbDbDispPropsESpacePlan::TevbDbDispPropsESpacePlan() {
    if (TevImpDispProps* imp = TevImpDispProps::cast(this->imp())) {
        imp->setListsFiledByOwner(true);
        // Link lines take the slot right after the base's components; setDefaults and
        // ensureLinkLineComponent count on finding them there.
        imp->getDisplayComponents().append(makeComponent(kLinkLinesName, true));
        if (TevDispCompHatch* hatch = imp->hatchComponent(0)) {
            hatch->setVisible(false);
            hatch->setPatternScale(kWideHatchScale);
        }
    }
    // Stands outside the block above because it does its own test for a missing implementation.
    keepTagsUpright();
}

void TevbDbDispPropsESpacePlan::getComponentNames(
    std::vector<std::string>& names, std::vector<const TevDispComp*>& components) const {
    // The base must fill the vectors first: the loop below looks for its boundary entry and
    // renames it in place. The entry is found by comparing component pointers, so its position in
    // the base's list does not matter.
    TevDbDispPropsSpacePlan::getComponentNames(names, components);
    // The base's boundary is listed as the space boundary.
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i] && components[i] == getBoundaryComponent())
            names[i] = tevbText(kSpaceBoundaryName);
    names.push_back(tevbText(kLinkLinesName));
    components.push_back(getLinkLineComponent());
}

void TevbDbDispPropsESpacePlan::setDefaults() {
    TevImpDispProps* imp = propsForWrite();
    if (!imp) return;
    if (TevDispCompHatch* hatch = imp->hatchComponent(0)) {
        hatch->setVisible(false);
        hatch->setPatternScale(kWideHatchScale);
    }
    // Must come before the next line: a list read from a drawing can end before the link line
    // slot, and there would then be no component to make visible.
    ensureLinkLineComponent();
    if (TevDispComp* c = imp->component(kBaseComponentCount)) c->setVisible(true);
    keepTagsUpright();
}

// Works on the implementation directly instead of through propsForWrite, because it also runs in
// the constructor and after the lists are read from a file. Slot 1 is changed only if it really
// holds a space tag; any other component there is left alone.
void TevbDbDispPropsESpacePlan::keepTagsUpright() {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (auto* tag = imp ? TevDispCompSpaceTag::cast(imp->component(1)) : nullptr)
        tag->setTurnsWithSpace(false);
}

void TevbDbDispPropsESpacePlan::setDefaultsIfWritable() {
    if (!isWriteEnabled()) return;
    // Runs before the loop because it also adds a missing link line component, which then takes
    // the database defaults along with the others.
    setDefaults();
    if (TevImpDispProps* imp = propsForWrite())
        forEachComponent(*imp, [this](TevDispComp& c) { c.setDatabaseDefaults(databaseOf(this)); });
}

// Stops with the base's status when the base level fails, before any component is touched here. A
// missing link line component is added ahead of the loop, so that the loop covers the full list.
Zkad::ErrorStatus TevbDbDispPropsESpacePlan::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevDbDispPropsSpacePlan::convertUnits(data);
    if (es != Zkad::eOk) return es;
    TevImpDispProps* imp = propsForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    ensureLinkLineComponent();
    forEachComponent(*imp, [&data](TevDispComp& c) { c.convertUnits(data); });
    return Zkad::eOk;
}

// Fills the list up to the link line slot. A list holding just the base's components gets one
// more; a list already long enough is not touched, so calling this again is harmless. A component
// made here takes the database defaults at once, since the caller may not set any.
void TevbDbDispPropsESpacePlan::ensureLinkLineComponent() {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (!imp) return;
    while (imp->getDisplayComponents().count() < kBaseComponentCount + 1) {
        TevDispComp* c = makeComponent(kLinkLinesName, true);
        c->setDatabaseDefaults(databaseOf(this));
        imp->getDisplayComponents().append(c);
    }
}

// The version word, then the lists; objects written before kept the lists in the base
// library's level, where they are still read.
TEVB_OWNED_LISTS_FILING(TevbDbDispPropsESpaceModel, TevDbDispPropsSpaceModel)
TEVB_OWNED_LISTS_FILING_THEN(TevbDbDispPropsESpacePlan, TevDbDispPropsSpacePlan,
                             (ensureLinkLineComponent(), keepTagsUpright()))
TEV_VERSION_WORD_FILING(TevbDbDispRepESpaceModel, TevDbDispRepSpaceModel)
TEV_VERSION_WORD_FILING(TevbDbDispRepESpacePlan, TevDbDispRepSpacePlan)
TEV_VERSION_WORD_FILING(TevbDbDispRepEZone, TevDbDispRep)

// ---------------------------------------------------------------------------------------------
// Space representations

bool TevbDbDispRepESpaceModel::draw(TevDispRepTData* base) {
    TevDbDispRepSpaceModel::draw(base);
    auto* data = TevDispRepTDataSpace::cast(base);
    // A draw without a space, a context or an implementation returns false, but the base has drawn
    // its part by then.
    const TevbDbESpace* space = data ? TevbDbESpace::cast(data->entity) : nullptr;
    if (!space || !data->drawContext) return false;
    const TevbImpESpace* imp = space->getImpForRead();
    if (!imp) return false;
    TevDrawContext* ctx = data->drawContext;
    const auto* props = TevbDbDispPropsESpaceModel::cast(data->displayProps);
    const TevDispComp* faces = props ? props->getSurfaceComponent() : nullptr;
    const TevDispComp* openings = props ? props->getOpeningComponent() : nullptr;
    // Surface and opening points are in the space's own coordinates, so one transform serves the
    // whole loop. Inside the loop surfaces are skipped with continue and never with return; a
    // return there would leave the transform on the context's stack.
    ctx->pushModelTransform(data->spaceTransform);
    for (int32_t i = 0; i < imp->getSurfaceCount(); ++i) {
        const TevbESpaceSurface* surface = imp->getSurfaceAt(i);
        if (!surface) continue;
        std::array<ZkGePoint3d, 4> corners;
        // A surface that gives no outline is skipped together with its openings.
        if (surface->getOutlinePoints(corners) != Zkad::eOk) continue;
        if (surface->getOpeningCount() > 0) {
            // Openings are drawn in a component of their own, so they can be shown or hidden apart
            // from the faces. One whose points cannot be found is left out while the rest are
            // still drawn.
            tevbInComponent(ctx, data->entity, openings, [&] {
                for (int32_t k = 0; k < surface->getOpeningCount(); ++k) {
                    const TevbESpaceSurfaceComponent* opening = surface->getOpening(k);
                    std::array<ZkGePoint3d, 4> p;
                    if (opening && surface->getOpeningPoints(*opening, p) == Zkad::eOk)
                        drawClosed(ctx, {p.begin(), p.end()});
                }
            });
        }
        // The face: one vertical quadrilateral of the space's height, drawn by its edges.
        tevbInComponent(ctx, data->entity, faces, [&] {
            drawClosed(ctx, {corners.begin(), corners.end()});
        });
    }
    ctx->popModelTransform();
    return true;
}

// Works out the link lines of the plan. For each surface linked to a surface of another space it
// stores a pair of world points: one end of its own boundary segment, and the middle of the
// partner surface. Only points are stored, so the neighbouring spaces need not stay open until
// draw.
Zkad::ErrorStatus TevbDbDispRepESpacePlan::beginDraw(TevDrawContext* ctx, TevDispRepTData* base) {
    Zkad::ErrorStatus es = TevDbDispRepSpacePlan::beginDraw(ctx, base);
    if (es != Zkad::eOk) return es;
    auto* data = TevbDispRepTDataESpace::cast(base);
    if (!data) return Zkad::eInvalidInput;
    // Cleared ahead of the early exit for reduced detail, so that a data object used again cannot
    // draw the lines of an earlier pass.
    data->linkLines.clear();
    data->linkStatus = Zkad::eOk;
    if (ctx->isReducedDetail()) return Zkad::eOk;
    const TevbDbESpace* space = TevbDbESpace::cast(data->entity);
    const TevbImpESpace* imp = space ? space->getImpForRead() : nullptr;
    if (!imp) return Zkad::eInvalidInput;
    const TevSegmentProfile* profile = imp->getProfile();
    if (!profile) return Zkad::eOk;
    // Surface i is matched with boundary segment i, and the line starts from the second point of
    // that segment's pair of ends.
    const auto ends = tevSegmentEnds(*profile);
    const ZkGeMatrix3d m = spaceTransform(space);
    Zkad::ErrorStatus result = Zkad::eOk;
    for (int32_t i = 0; i < imp->getSurfaceCount(); ++i) {
        const TevbESpaceSurface* surface = imp->getSurfaceAt(i);
        // With five surfaces on a boundary of four segments, i = 4 has no segment: the status
        // becomes eKeyNotFound and the loop goes on. A later failure overwrites an earlier one, so
        // linkStatus holds the last.
        if (!surface || static_cast<size_t>(i) >= ends.size()) {
            result = Zkad::eKeyNotFound;
            continue;
        }
        ZkDbObjectId otherId;
        int32_t otherSurfaceId = -1;
        surface->getLink(otherId, otherSurfaceId);
        // A null id means the surface is linked to nothing, which is an ordinary case and leaves
        // the status alone.
        if (otherId.isNull()) continue;
        const ZkGePoint3d a = lifted(ends[static_cast<size_t>(i)].second, m);
        ZkDbObjectPointer<TevbDbESpace> other(otherId, ZkDb::kForRead);
        const TevbImpESpace* otherImp = other ? other->getImpForRead() : nullptr;
        if (!otherImp) {
            result = Zkad::eInvalidInput;
            continue;
        }
        const TevbESpaceSurface* partner = nullptr;
        // The link names its partner by surface id, not by position, so the other space's surfaces
        // are searched for it. The search stops at the first match.
        for (int32_t k = 0; k < otherImp->getSurfaceCount() && !partner; ++k) {
            const TevbESpaceSurface* s = otherImp->getSurfaceAt(k);
            if (s && s->getSurfaceId() == otherSurfaceId) partner = s;
        }
        if (!partner) {
            result = Zkad::eInvalidInput;
            continue;
        }
        // The two ends come from different coordinate systems: the first was lifted by this
        // space's transform, the second needs the other space's. Using one transform for both
        // would misplace the line as soon as the spaces are placed differently.
        data->linkLines.emplace_back(a, lifted(middleOf(*partner), spaceTransform(other.object())));
    }
    // A begin that fails is not drawn at all: the space would vanish for a neighbour that is
    // gone. The status is kept beside the lines found, and the space is drawn.
    data->linkStatus = result;
    return Zkad::eOk;
}

// Once the base has drawn the space, missing link data or properties of another class still count
// as success, because only the link lines are lost. Their points are already in world coordinates,
// so no model transform is pushed.
bool TevbDbDispRepESpacePlan::draw(TevDispRepTData* base) {
    if (!TevDbDispRepSpacePlan::draw(base)) return false;
    auto* data = TevbDispRepTDataESpace::cast(base);
    if (!data) return true;
    const auto* props = TevbDbDispPropsESpacePlan::cast(data->displayProps);
    if (!props) return true;
    TevDrawContext* ctx = data->drawContext;
    tevbInComponent(ctx, data->entity, props->getLinkLineComponent(), [&] {
        for (const auto& line : data->linkLines)
            ctx->drawPolyline({line.first, line.second});
    });
    return true;
}

// At reduced detail beginDraw has left the lines empty, so there is nothing to drop. The context
// is looked at before the base's end runs.
Zkad::ErrorStatus TevbDbDispRepESpacePlan::endDraw(TevDispRepTData* base) {
    auto* data = TevbDispRepTDataESpace::cast(base);
    if (data && !(data->drawContext && data->drawContext->isReducedDetail()))
        data->linkLines.clear();
    return TevDbDispRepSpacePlan::endDraw(base);
}

// ---------------------------------------------------------------------------------------------
// Zone properties

ZkGePoint3d tevbZoneMarkerDefaults(ZkDbDatabase* db) {
    // Without a database the sizes come from the drawing the service state names as current, and
    // failing that from the working database.
    if (!db) {
        const TevbServiceState* state = tevbFrameAccess().serviceState();
        db = state && state->currentDatabase ? state->currentDatabase : zkdbWorkingDatabase();
    }
    TevPreferenceReader reader(db, tevbApplication(), "EZone", 0, 1);
    // The units decide the fallback sizes used where the drawing has no preference of its own: 40
    // by 20 for an imperial drawing, 200 by 100 for a metric one, and height 0 for both.
    const bool imperial = reader.isImperial();
    return ZkGePoint3d(reader.readDouble("MarkerWidth", imperial ? 40.0 : 200.0),
                       reader.readDouble("MarkerDepth", imperial ? 20.0 : 100.0),
                       reader.readDouble("MarkerHeight", 0.0));
}

TevbDbDispPropsEZone::TevbDbDispPropsEZone() {
    if (TevImpDispProps* imp = TevImpDispProps::cast(this->imp())) {
        // Entity components 0, 2, 3, 4 in the entity list; component 1 is the hatch list's.
        for (int i : {0, 2, 3, 4})
            imp->getDisplayComponents().append(makeComponent(kZoneNames[i], true));
        auto* hatch = new TevDispCompHatch;
        hatch->setName(tevbText(kZoneNames[1]));
        hatch->setVisible(false);
        hatch->setPatternScale(kWideHatchScale);
        // This becomes slot 0 of the hatch list, where getComponent1, componentForWrite,
        // setDefaults and convertUnits look for it.
        imp->getHatchComponents().append(hatch);
        // The lists are filed at the zone's own level, after its version word.
        imp->setListsFiledByOwner(true);
    }
    // The object belongs to no drawing while it is being constructed, so the size comes from the
    // current one. setDefaults computes it again once a database is given.
    marker_.size = tevbZoneMarkerDefaults(nullptr);
}

// Component 1 is read from the hatch list, not from slot 1 of the entity list, which holds
// component 2. Null when the properties cannot be read.
const TevDispComp* TevbDbDispPropsEZone::getComponent1() const {
    const TevImpDispProps* imp = propsForRead();
    return imp ? imp->hatchComponent(0) : nullptr;
}

// Gives the component of that number for changing, or null for a number outside 0 to 4 or when the
// properties cannot be written.
TevDispComp* TevbDbDispPropsEZone::componentForWrite(int index) {
    TevImpDispProps* imp = propsForWrite();
    if (!imp || index < 0 || index > 4) return nullptr;
    if (index == 1) return imp->hatchComponent(0);
    // The entity list has no place for number 1, so the numbers above it move down by one:
    // component 0 is slot 0, 2 is slot 1, 3 is slot 2 and 4 is slot 3.
    return imp->component(index == 0 ? 0 : index - 1);
}

// The record may be changed while the object is open for write, or while it has no id yet and so
// is not in a drawing; otherwise the result is null and callers must test it. The pointer leads
// into this object and lives no longer than it does.
TevAreaMarkerRecord* TevbDbDispPropsEZone::markerForWrite() {
    return isWriteEnabled() || objectId().isNull() ? &marker_ : nullptr;
}

// Follows the same rule as markerForWrite.
TevAreaTextRecord* TevbDbDispPropsEZone::textRecordForWrite() {
    return isWriteEnabled() || objectId().isNull() ? &text_ : nullptr;
}

void TevbDbDispPropsEZone::getComponentNames(std::vector<std::string>& names,
                                             std::vector<const TevDispComp*>& components) const {
    const TevDispComp* list[5] = {getComponent0(), getComponent1(), getComponent2(),
                                  getComponent3(), getComponent4()};
    // Goes by component number, so the hatch comes second although it is stored in another list. A
    // missing component is still listed, as null, so that index and number stay equal.
    for (int i = 0; i < 5; ++i) {
        names.push_back(tevbText(kZoneNames[i]));
        components.push_back(list[i]);
    }
}

// Resets the marker size and the hatch. The marker's flag and the text record keep their values;
// the text record is reset by setDefaultsIfWritable.
void TevbDbDispPropsEZone::setDefaults(ZkDbDatabase* db) {
    if (!assertWriteEnabled()) return;
    marker_.size = tevbZoneMarkerDefaults(db);
    if (TevImpDispProps* imp = propsForWrite())
        if (TevDispCompHatch* hatch = imp->hatchComponent(0)) {
            hatch->setVisible(false);
            hatch->setPatternScale(kWideHatchScale);
        }
}

void TevbDbDispPropsEZone::setDefaultsIfWritable() {
    if (!isWriteEnabled()) return;
    ZkDbDatabase* db = databaseOf(this);
    // The database may still be null here, in which case tevbZoneMarkerDefaults looks for one
    // itself.
    setDefaults(db);
    text_.setDatabaseDefaults();
    if (TevImpDispProps* imp = propsForWrite())
        forEachComponent(*imp, [db](TevDispComp& c) { c.setDatabaseDefaults(db); });
}

// The base is converted first, so eWasNotOpen can come back after the base level has already done
// its work. The hatch takes the scale data itself, the text and marker records only its length
// factor.
Zkad::ErrorStatus TevbDbDispPropsEZone::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevDbDispProps::convertUnits(data);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (TevImpDispProps* imp = propsForWrite())
        if (TevDispCompHatch* hatch = imp->hatchComponent(0)) hatch->convertUnits(data);
    text_.convertUnits(data.lengthFactor());
    marker_.convertUnits(data.lengthFactor());
    return Zkad::eOk;
}

void TevbDbDispPropsEZone::collectReferences(TevReferenceCollector& ids) const {
    TevDbDispProps::collectReferences(ids);
    // The text style is the one object id that walkDwg files. A null id means no style was chosen
    // and is not reported.
    if (!text_.textStyleId.isNull()) ids.push_back(text_.textStyleId);
}

Zkad::ErrorStatus TevbDbDispPropsEZone::copyFrom(const ZkRxObject* other) {
    const TevbDbDispPropsEZone* src = nullptr;
    // Copies the base level and sets src to the other object as this class. src is used only after
    // eOk, since it is still null if the call fails before setting it.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevDbDispProps>(*this, other, src);
    if (es != Zkad::eOk) return es;
    marker_ = src->marker_;
    text_ = src->text_;
    return Zkad::eOk;
}

// One body serves reading and writing: io is the reader or the writer, and Self is const when
// writing. The order and the widths are the stored format, so changing either would misread
// drawings already saved.
template <class Self, class Io>
Zkad::ErrorStatus TevbDbDispPropsEZone::walkDwg(Self& self, Io& io) {
    io.point3d(self.marker_.size);
    io.int32(self.marker_.flag);
    io.hardPointer(self.text_.textStyleId);
    io.real(self.text_.textHeight);
    // Fills a place in the stream: written as 0, and read and ignored. Dropping it would shift
    // whatever is read after it by one integer.
    int32_t unused = 0;
    io.int32(unused);
    return io.status();
}

// Takes one group at a time with no order assumed, so a group that comes twice keeps its last
// value. The codes must stay the same as in dxfOutGroups. eEndOfObject is not a failure here but
// the sign that the group is not one of these.
Zkad::ErrorStatus TevbDbDispPropsEZone::dxfInGroup(const ZkDbDxfItem& item) {
    switch (item.groupCode) {
    case 10:
        marker_.size = item.point;
        return Zkad::eOk;
    case 90:
        marker_.flag = static_cast<int32_t>(item.integer);
        return Zkad::eOk;
    case 340:
        text_.textStyleId = item.id;
        return Zkad::eOk;
    case 40:
        text_.textHeight = item.real;
        return Zkad::eOk;
    default:
        return Zkad::eEndOfObject;
    }
}

// Writes the same four values as walkDwg; the integer that only fills a place in DWG has no group
// here.
Zkad::ErrorStatus TevbDbDispPropsEZone::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writePoint3d(10, marker_.size);
    filer->writeInt32(90, marker_.flag);
    filer->writeObjectId(340, text_.textStyleId);
    filer->writeDouble(40, text_.textHeight);
    return filer->filerStatus();
}

// The version word, the lists, then the marker and the text record; objects written before
// kept the lists in the base library's level, where they are still read.
Zkad::ErrorStatus TevbDbDispPropsEZone::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevDbDispProps>(
        this, TevbDbDispPropsEZone::desc(), filer, [this, filer](TevDwgReader& io) {
            const Zkad::ErrorStatus es =
                tevbDwgInOwnedLists(TevImpDispProps::cast(this->imp()), filer);
            // After a failure in the lists the stream no longer stands where the marker begins, so
            // nothing more is read and the marker and text keep their values.
            if (es != Zkad::eOk) return es;
            return walkDwg(*this, io);
        });
}

Zkad::ErrorStatus TevbDbDispPropsEZone::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDbDispProps>(this, filer, [this, filer](TevDwgWriter& io) {
        const Zkad::ErrorStatus es =
            tevbDwgOutOwnedLists(TevImpDispProps::cast(this->imp()), filer);
        // Stops before the marker when the lists fail, and hands their status on to the caller.
        if (es != Zkad::eOk) return es;
        return walkDwg(*this, io);
    });
}

// DXF: the marker and version group, the lists' groups, then the zone's own groups, read in any
// order; the first group that is neither ends the level.
Zkad::ErrorStatus TevbDbDispPropsEZone::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevDbDispProps>(
        this, TevbDbDispPropsEZone::desc(), filer, [this, filer](int16_t) {
            return tevbDxfInOwnedLists(
                TevImpDispProps::cast(this->imp()), filer, nullptr,
                [this](const ZkDbDxfItem& item) { return dxfInGroup(item); });
        });
}

Zkad::ErrorStatus TevbDbDispPropsEZone::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevDbDispProps>(
        this, TevbDbDispPropsEZone::desc(), filer, [this, filer]() {
            const Zkad::ErrorStatus es =
                tevbDxfOutOwnedLists(TevImpDispProps::cast(this->imp()), filer);
            if (es != Zkad::eOk) return es;
            return dxfOutGroups(filer);
        });
}

// ---------------------------------------------------------------------------------------------
// Zone representation

TevbDispRepTDataEZone::TevbDispRepTDataEZone() = default;
TevbDispRepTDataEZone::~TevbDispRepTDataEZone() = default;

int TevbDbDispRepEZone::getViewCategory() const {
    return tevViewCategoryOfKind(kTevViewKindPlan);
}

namespace {
// A missing component counts as hidden, so callers can pass a null pointer.
bool visible(const TevDispComp* c) {
    return c && c->isVisible();
}
} // namespace

// Gathers what the zone's draw needs. The visible components decide what is collected, so members
// are not opened for parts that will not be shown. The component pointers and the reduced flag
// must be set before the collecting calls at the end, which read them.
Zkad::ErrorStatus TevbDbDispRepEZone::beginDraw(TevDrawContext* ctx, TevDispRepTData* base) {
    Zkad::ErrorStatus es = TevDbDispRep::beginDraw(ctx, base);
    if (es != Zkad::eOk) return es;
    auto* data = TevbDispRepTDataEZone::cast(base);
    const TevbDbEZone* zone = data ? TevbDbEZone::cast(data->entity) : nullptr;
    // Not an error: the data object is left without a zone, and draw then returns false. Missing
    // properties further down end the same way.
    if (!zone) return Zkad::eOk;
    data->zone = zone;
    data->context = ctx;
    // Kept in the data so that draw and endDraw take the same branch as the collecting done here.
    data->reducedDraw = ctx->isReducedDetail();
    data->bitmapStream = ctx->isClass("TevStreamBitmapFilled");
    data->zoneTransform = tevbZoneTransform(zone);
    const auto* props = TevbDbDispPropsEZone::cast(data->displayProps);
    data->props = props;
    if (!props) return Zkad::eOk;
    data->component[0] = props->getComponent0();
    data->component[1] = props->getComponent1();
    data->component[2] = props->getComponent2();
    data->component[3] = props->getComponent3();
    data->component[4] = props->getComponent4();
    if (visible(data->component[3])) data->markerSize = props->getMarker().size;
    data->zoneLocation = zone->location();
    // Collects the far ends of the member lines, in world coordinates. An engineering space gives
    // its zone connection point, another geometric object its location, and a layout tool the
    // origin of its coordinate system. Any other member gets no line.
    if (visible(data->component[4])) {
        const TevbImpEZone* imp = zone->getImpForRead();
        // The conditional yields a vector of its own, empty without an implementation, and the
        // loop keeps it alive until it ends.
        for (const ZkDbObjectId& id : imp ? imp->getMemberIds() : std::vector<ZkDbObjectId>()) {
            if (id.isNull() || id.isErased()) continue;
            ZkDbObjectPointer<ZkDbEntity> member(id, ZkDb::kForRead);
            if (!member) continue;
            if (const TevbDbESpace* space = TevbDbESpace::cast(member.object())) {
                const TevbImpESpace* spaceImp = space->getImpForRead();
                if (spaceImp) data->memberPoints.push_back(spaceImp->getZoneConnectionPoint());
            } else if (const TevDbGeo* geo = TevDbGeo::cast(member.object())) {
                data->memberPoints.push_back(geo->location());
            } else if (const TevDbLayoutTool* tool = TevDbLayoutTool::cast(member.object())) {
                ZkGeMatrix3d m;
                if (tool->getEcs(m) == Zkad::eOk) data->memberPoints.push_back(m.getCsOrigin());
            }
        }
    }
    return data->reducedDraw ? collectGeometryReduced(data) : collectGeometry(data);
}

Zkad::ErrorStatus TevbDbDispRepEZone::collectGeometry(TevbDispRepTDataEZone* data) {
    const TevbImpEZone* imp = data->zone ? data->zone->getImpForRead() : nullptr;
    if (!imp) return Zkad::eOk;
    // Both the united outline and the area hatch are built from the member boundaries, so the
    // members are opened if either of them shows.
    if (visible(data->component[0]) || visible(data->component[1])) {
        for (const ZkDbObjectId& id : imp->getMemberIds()) {
            if (id.isNull() || id.isErased()) continue;
            ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForRead);
            const TevbImpESpace* spaceImp = space ? space->getImpForRead() : nullptr;
            if (!spaceImp || !spaceImp->getProfile()) continue;
            // The profile belongs to the space, which stays open only for this pass, so a copy is
            // kept. Profiles and transforms are matched by index, which is why both are added
            // together and only after the tests above.
            data->memberProfiles.push_back(spaceImp->getProfile()->copy());
            data->memberTransforms.push_back(spaceTransform(space.object()));
        }
    }
    if (visible(data->component[2])) {
        // A transform that mirrors without scaling has the determinant -1, which gives 0 here; an
        // ordinary placement has +1, which gives 2 and fails the test. drawName turns the text
        // round by this flag.
        data->mirrored = std::fabs(data->zoneTransform.det() + 1.0) <= 1e-8;
        data->zoneName = imp->getName();
        if (data->props) {
            data->textStyleId = data->props->getTextRecord().textStyleId;
            data->textHeight = data->props->getTextRecord().textHeight;
        }
        data->layerKey = data->zone->getLayerKey();
    }
    return Zkad::eOk;
}

// Returns false when beginDraw found no zone or no properties, and again after endDraw has cleared
// those pointers.
bool TevbDbDispRepEZone::draw(TevDispRepTData* base) {
    auto* data = TevbDispRepTDataEZone::cast(base);
    if (!data || !data->zone || !data->context || !data->props) return false;
    return data->reducedDraw ? drawReduced(data) : drawFull(data);
}

namespace {

// The zone's area loops in the zone's own plane: every member's boundary taken there by its
// transform followed by the world-to-zone transform. A zone and its spaces placed anywhere, in a
// wall's plane or tilted too, unite their outline where a zone in plan unites it in plan.
TevPointLoops zoneLoops(const TevSegmentProfile& profile, const ZkGeMatrix3d& m) {
    TevPointLoops loops = tevProfileLoops(profile, 0.01);
    for (auto& loop : loops)
        for (ZkGePoint2d& p : loop) {
            // The height over the zone's plane is dropped: a corner that comes out at (2, 1, 3) is
            // taken as (2, 1). Members at different heights can therefore be united in one plane.
            const ZkGePoint3d q = lifted(p, m);
            p = ZkGePoint2d(q.x, q.y);
        }
    // A transform that turns the plane over turns the loops' sense: put it right again.
    for (size_t i = 0; i < loops.size(); ++i)
        if ((tevLoopDoubleArea(loops[i]) > 0) != (i == 0))
            std::reverse(loops[i].begin(), loops[i].end());
    return loops;
}

// The marker: its component-1 hatch when that component shows and its bracket opens, then the
// rectangle, under the zone's selection marker.
void drawMarker(TevbDispRepTDataEZone* data) {
    TevDrawContext* ctx = data->context;
    // The marker is centred on the zone's origin, so half sizes are used: 200 by 100 gives corners
    // at x = -100 and 100, y = -50 and 50. They are in the zone's coordinates, hence the pushed
    // transform.
    const double w = data->markerSize.x / 2, d = data->markerSize.y / 2;
    const std::vector<ZkGePoint3d> corners{{-w, -d, 0}, {w, -d, 0}, {w, d, 0}, {-w, d, 0}};
    std::unique_ptr<TevStreamZkad> stream = tevMakeStream(ctx, data->zone);
    stream->pushMarker(TevbDbDispRepEZone::kMarkerSelection);
    ctx->pushModelTransform(data->zoneTransform);
    if (visible(data->component[1]))
        tevbInComponent(ctx, data->zone, data->component[1], [&] { ctx->drawHatch({corners}); });
    drawClosed(ctx, corners);
    // The transform and the selection marker are taken off in the reverse order of their pushing,
    // so the context is handed back as it was found.
    ctx->popModelTransform();
    stream->popMarker();
}

// Both ends are world points, so no transform is pushed here, unlike for the marker and the name.
void drawMemberLines(TevbDispRepTDataEZone* data) {
    for (const ZkGePoint3d& p : data->memberPoints)
        data->context->drawPolyline({data->zoneLocation, p});
}

void drawName(TevbDispRepTDataEZone* data) {
    TevDrawContext* ctx = data->context;
    ZkDbDatabase* db = databaseOf(data->zone);
    // A text height of 0 or less means none was set: the drawing's text size is used then, or 0.2
    // without a database.
    const double h = data->textHeight > 0 ? data->textHeight : (db ? db->textsize() : 0.2);
    const double m = data->markerSize.x;
    // Starts the name half a text height to the right of the marker, with its lower edge half a
    // height below the middle. For a marker 200 wide and text 10 high that is x = 105, y = -5: the
    // marker ends at 100, and the letters reach from -5 to 5.
    ZkGePoint3d p((h + m) / 2, -h / 2, 0.0);
    ZkGeVector3d direction = ZkGeVector3d::kXAxis;
    ZkGeVector3d normal = ZkGeVector3d::kZAxis;
    if (data->mirrored) {
        normal = -ZkGeVector3d::kZAxis;
        direction = -ZkGeVector3d::kXAxis;
        // Moves the start to the marker's other side, from where the reversed direction leads away
        // from it: 105 - 210 = -105 in the example above.
        p.x -= h + m;
    }
    if (ctx->contextClass() == TevDrawContextClass::kExplode) {
        // The entity-collecting context takes the name as a multiline text entity.
        ZkDbMText mtext;
        mtext.setLayer(data->zone->layer());
        mtext.setWidth(0.0);
        mtext.setTextHeight(data->textHeight > 0 ? data->textHeight : h);
        mtext.setAttachment(ZkDbMText::kBottomLeft);
        mtext.setNormal(normal);
        mtext.setLocation(p);
        mtext.setDirection(direction);
        mtext.setContents(data->zoneName);
        // The zone's layer: applying the layer key here could add a layer to the drawing
        // while it is drawn.
        ctx->pushModelTransform(data->zoneTransform);
        ctx->drawEntity(&mtext);
        ctx->popModelTransform();
        return;
    }
    // A text style named that does not open (erased, say) draws nothing; without one the name
    // is drawn plainly, as the host's texts carry no text style.
    if (!data->textStyleId.isNull()) {
        ZkDbObjectPointer<ZkDbObject> style(data->textStyleId, ZkDb::kForRead);
        if (!style) return;
    }
    // The position and both vectors are in the zone's coordinates, so the text is placed by the
    // zone's transform.
    ctx->pushModelTransform(data->zoneTransform);
    ctx->drawText(p, direction, h, data->zoneName, normal);
    ctx->popModelTransform();
}

} // namespace

// Draws the member hatches, the united outline, the marker, the member lines and the name, in that
// order. It works on what beginDraw collected and goes back to the zone itself for the boundary
// offset and for the layer and database the name needs.
bool TevbDbDispRepEZone::drawFull(TevbDispRepTDataEZone* data) {
    TevDrawContext* ctx = data->context;
    const ZkDbEntity* zone = data->zone;
    // The members' areas.
    if (visible(data->component[1])) {
        tevbInComponent(ctx, zone, data->component[1], [&] {
            for (size_t i = 0; i < data->memberProfiles.size(); ++i) {
                // The rings of one member go into a single hatch call, so inner rings belong to
                // the same hatch as the outer one. They stay in the member's own plane at height 0
                // and are placed by that member's transform.
                std::vector<std::vector<ZkGePoint3d>> loops;
                for (size_t r = 0; r < data->memberProfiles[i]->numRings(); ++r) {
                    std::vector<ZkGePoint3d> loop;
                    for (const ZkGePoint2d& p : data->memberProfiles[i]->ring(r)->outline(0.01))
                        loop.emplace_back(p.x, p.y, 0.0);
                    loops.push_back(std::move(loop));
                }
                ctx->pushModelTransform(data->memberTransforms[i]);
                ctx->drawHatch(loops);
                ctx->popModelTransform();
            }
        });
    }
    // The united outline grown by the boundary offset.
    if (visible(data->component[0]) && !data->memberProfiles.empty()) {
        // United in the zone's own plane, then carried back into the world: the outline lies in
        // the zone's plane wherever the zone stands. A zone seen from below (mirrored) keeps its
        // loops running the way they run in the world's plan.
        const ZkGeMatrix3d toWorld = data->zoneTransform;
        // Multiplied in front of a member's transform below, so the member's placement acts first
        // and the way back into the zone's plane second. A member at (10, 0) in a zone at (4, 0),
        // neither of them rotated, has its origin at (6, 0) there.
        const ZkGeMatrix3d toZone = toWorld.inverse();
        const bool turnedOver = toWorld.det() < 0.0;
        TevPointLoops united;
        for (size_t i = 0; i < data->memberProfiles.size(); ++i) {
            // Members are added one at a time to the outline so far. The result goes to a separate
            // variable, so a union that fails loses that one member and not the outline already
            // built.
            TevPointLoops next;
            if (tevUniteLoops(
                    united, zoneLoops(*data->memberProfiles[i], toZone * data->memberTransforms[i]),
                    TevGeSegment2d::kPointTolerance * 1000, next) == Zkad::eOk)
                united = std::move(next);
        }
        const TevbImpEZone* imp = data->zone->getImpForRead();
        TevPointLoops grown;
        // The offset is applied after uniting, so edges between joined members are already gone
        // and are not moved. If it fails, the outline is drawn without the offset.
        if (imp && tevOffsetLoops(united, imp->getBoundaryOffset(), grown) == Zkad::eOk)
            united = std::move(grown);
        tevCleanUpLoops(united, 1e-9);
        tevbInComponent(ctx, zone, data->component[0], [&] {
            for (const auto& loop : united) {
                std::vector<ZkGePoint3d> points;
                for (const ZkGePoint2d& p : loop)
                    points.push_back(toWorld * ZkGePoint3d(p.x, p.y, 0.0));
                if (turnedOver) std::reverse(points.begin(), points.end());
                drawClosed(ctx, std::move(points));
            }
        });
    }
    // This kind of stream gets the hatched areas and the outline only; the marker, the lines and
    // the name are left out.
    if (data->bitmapStream) return true;
    if (visible(data->component[3]))
        tevbInComponent(ctx, zone, data->component[3], [&] { drawMarker(data); });
    // With component 4 hidden, beginDraw has collected no points, so there is no line to draw.
    tevbInComponent(ctx, zone, data->component[4], [&] { drawMemberLines(data); });
    tevbInComponent(ctx, zone, data->component[2], [&] { drawName(data); });
    return true;
}

// The short form for reduced detail draws the marker and the member lines, with no areas, outline
// or name. They are not wrapped in their components here, so visibility has to be tested directly.
bool TevbDbDispRepEZone::drawReduced(TevbDispRepTDataEZone* data) {
    if (visible(data->component[3])) drawMarker(data);
    if (visible(data->component[4])) drawMemberLines(data);
    return true;
}

// Empties what was collected for a full draw. The vectors are filled by appending, so without this
// a second draw with the same data would show every member twice. Profiles and transforms must be
// emptied together because they share their index.
void TevbDbDispRepEZone::clearGeometry(TevbDispRepTDataEZone* data) {
    data->memberPoints.clear();
    data->memberProfiles.clear();
    data->memberTransforms.clear();
    data->mirrored = false;
    data->zoneName.clear();
    data->textStyleId = ZkDbObjectId();
    data->textHeight = 0.0;
}

Zkad::ErrorStatus TevbDbDispRepEZone::endDraw(TevDispRepTData* base) {
    if (auto* data = TevbDispRepTDataEZone::cast(base)) {
        data->context = nullptr;
        data->zone = nullptr;
        // Reads the flag beginDraw stored, because the context pointer it came from has just been
        // dropped.
        if (data->reducedDraw)
            clearGeometryReduced(data);
        else
            clearGeometry(data);
        data->props = nullptr; // closed with the display properties by the base's end
    }
    return TevDbDispRep::endDraw(base);
}

// Adds one id and one name for a zone, keeping the two vectors in step. Null and objects of other
// classes add nothing.
void TevbDbDispRepEZone::listObject(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                    std::vector<std::string>& names) const {
    if (!obj || !TevbDbEZone::cast(obj)) return;
    ids.push_back(obj->objectId());
    names.push_back(tevbText(717));
}

// Maps an entity class name to the names of its representation classes; they are plain strings and
// must match the class names registered above. The table is built on the first call and lives
// until the program ends, so the reference may be kept.
const std::vector<TevbRepresentationList>& tevbSpaceRepresentationLists() {
    static const std::vector<TevbRepresentationList> kLists{
        {"TevbDbESpace", {"TevbDbDispRepESpacePlan", "TevbDbDispRepESpaceModel"}},
        {"TevbDbEZone", {"TevbDbDispRepEZone"}},
    };
    return kLists;
}
