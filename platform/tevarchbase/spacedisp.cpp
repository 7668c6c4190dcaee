/*
 * Draws spaces: hatch, outline and area tag in plan, a hatch with floor and ceiling outlines in
 * the model view. For a draw, beginDraw puts the space's coordinate system, height and boundary
 * loops into the per-draw data, draw works from it and endDraw empties it, so they run in that
 * order on one data object. The property classes hold the components and find them by fixed
 * position, which ties their constructors and accessors together.
 */
#include "tevarchbase/spacedisp.h"

#include "tevarchbase/space.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/segment2d.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/text.h"
#include "zk/filer/dxffiler.h"

#include <cmath>
#include <cstdio>

ZK_RX_DEFINE_MEMBERS(TevDispCompSpaceTag, TevDispCompEnt, &zkrxCreate<TevDispCompSpaceTag>)
ZK_RX_DEFINE_MEMBERS(TevDbDispPropsSpacePlan, TevDbDispProps, &zkrxCreate<TevDbDispPropsSpacePlan>,
                     129, "TEV_DISP_PROPS_SPACE_PLAN")
ZK_RX_DEFINE_MEMBERS(TevDbDispPropsSpaceModel, TevDbDispProps,
                     &zkrxCreate<TevDbDispPropsSpaceModel>, 129, "TEV_DISP_PROPS_SPACE_MODEL")
ZK_RX_DEFINE_MEMBERS(TevDispRepTDataSpace, TevDispRepTData, &zkrxCreate<TevDispRepTDataSpace>)
ZK_RX_DEFINE_MEMBERS(TevDbDispRepSpacePlan, TevDbDispRep, &zkrxCreate<TevDbDispRepSpacePlan>, 129,
                     "TEV_DISP_REP_SPACE_PLAN")
ZK_RX_DEFINE_MEMBERS(TevDbDispRepSpaceModel, TevDbDispRep, &zkrxCreate<TevDbDispRepSpaceModel>, 129,
                     "TEV_DISP_REP_SPACE_MODEL")

namespace {

const bool kEntered = (tevInitArchDisplayClasses(), true);

// The new component belongs to the caller until a component list takes it over.
TevDispComp* entityComponent(const char* name, bool visible) {
    auto* c = new TevDispCompEnt;
    c->setName(name);
    c->setVisible(visible);
    return c;
}

TevDispCompHatch* hatchComponent(const char* name, bool visible) {
    auto* c = new TevDispCompHatch;
    c->setName(name);
    c->setVisible(visible);
    return c;
}

// The chord tolerance arcs of a boundary are drawn with.
constexpr double kSampling = 0.01;

// Fills the per-draw data of a space: its coordinate system, height and boundary loops.
Zkad::ErrorStatus fillSpaceData(TevDispRepTData* base) {
    // Casting to the space's own data class guards against a data object made for another
    // representation. The loops are cleared before anything else can fail, so a failed fill leaves
    // no outline from an earlier draw.
    auto* data = TevDispRepTDataSpace::cast(base);
    if (!data) return Zkad::eInvalidInput;
    data->space = TevDbSpace::cast(data->entity);
    data->loops.clear();
    if (!data->space) return Zkad::eInvalidInput;
    const TevImpSpace* imp = TevImpSpace::cast(data->space->imp());
    if (!imp) return Zkad::eInvalidInput;
    ZkGeMatrix3d ecs;
    // If the coordinate system cannot be had, the space is drawn with the identity transform.
    data->spaceTransform = data->space->getEcs(ecs) == Zkad::eOk ? ecs : ZkGeMatrix3d();
    data->height = imp->getHeight();
    if (const TevSegmentProfile* profile = imp->getProfile()) {
        for (size_t r = 0; r < profile->numRings(); ++r) {
            std::vector<ZkGePoint3d> loop;
            // The points stay in the space's own coordinates at z 0; the draw methods push
            // spaceTransform to place them. Arcs are already broken into chords here.
            for (const ZkGePoint2d& p : profile->ring(r)->outline(kSampling))
                loop.emplace_back(p.x, p.y, 0.0);
            // A loop of fewer than two points has no line to draw.
            if (loop.size() >= 2) data->loops.push_back(std::move(loop));
        }
    }
    return Zkad::eOk;
}

void drawLoops(TevDrawContext* ctx, const std::vector<std::vector<ZkGePoint3d>>& loops, double z) {
    // Each loop is copied on purpose: z and the closing point are changed for this call alone, and
    // the model view draws the same loops again at another height.
    for (std::vector<ZkGePoint3d> loop : loops) {
        for (ZkGePoint3d& p : loop)
            p.z = z;
        // A loop that does not end where it began gets its first point again, so a rectangle given
        // by four corners is drawn with five points.
        if (!loop.empty() && !(loop.front() == loop.back())) loop.push_back(loop.front());
        ctx->drawPolyline(loop);
    }
}

void drawHatch(TevDrawContext* ctx, const ZkDbEntity* entity, const TevDispComp* hatch,
               const std::vector<std::vector<ZkGePoint3d>>& loops) {
    if (!hatch) return;
    // The rings go to the hatch in a single call, unlike outlines, which are drawn ring by ring.
    // The end call is made whether or not begin allowed drawing.
    if (tevBeginDisplayComponent(ctx, entity, hatch)) ctx->drawHatch(loops);
    tevEndDisplayComponent(ctx, entity, hatch);
}

// A missing component draws nothing and is no error. z is a height in the space's own coordinates,
// since the caller has pushed the space's transform.
void drawOutline(TevDrawContext* ctx, const ZkDbEntity* entity, const TevDispComp* component,
                 const std::vector<std::vector<ZkGePoint3d>>& loops, double z) {
    if (!component) return;
    if (tevBeginDisplayComponent(ctx, entity, component)) drawLoops(ctx, loops, z);
    tevEndDisplayComponent(ctx, entity, component);
}

const TevDispCompHatch* hatchOf(const TevDbDispProps* props, int index) {
    const TevImpDispProps* imp = props ? props->propsForRead() : nullptr;
    return imp ? imp->hatchComponent(index) : nullptr;
}

std::string areaText(double area) {
    char buffer[64];
    // Two decimals are always written, so 12.5 gives "12.50". A number too long for the buffer is
    // cut off, still terminated.
    std::snprintf(buffer, sizeof buffer, "%.2f", area);
    return buffer;
}

// The tag of a space: its area in the drawing's area unit (square feet or square metres, as the
// space schedules give it; square drawing units in a drawing without a setup), centred on the
// centre of that area, turned with the space or read along the world x axis (drawn with the
// context's transform, a block reference's for a space seen through one, taken off).
void drawTag(TevDrawContext* ctx, const TevDispRepTDataSpace& data,
             const TevDispCompSpaceTag* tag) {
    const TevImpSpace* imp = data.space ? TevImpSpace::cast(data.space->imp()) : nullptr;
    const TevSegmentProfile* profile = imp ? imp->getProfile() : nullptr;
    if (!tag || !profile || data.loops.empty()) return;
    ZkDbDatabase* db = data.space->database();
    // Without a database, or with a text size that is not positive, the tag falls back to a height
    // of 0.2 drawing units.
    const double h = db && db->textsize() > 0 ? db->textsize() : 0.2;
    // The area is worked out in drawing units and multiplied by the drawing's conversion. Without
    // a database the factor is 1 and the number stays in square drawing units.
    const std::string text = areaText(imp->getArea(1) * (db ? tevDrawingAreaConversion(db) : 1.0));
    const ZkGePoint2d centre = profile->centroid();
    ZkGePoint3d middle(centre.x, centre.y, 0.0);
    const bool turns = tag->turnsWithSpace();
    // A tag that does not turn needs its centre in world coordinates, so the point goes through
    // the space's transform and then the context's. A turning tag keeps the centre in space
    // coordinates, and the transform pushed below carries it.
    if (!turns) middle.transformBy(ctx->modelTransform() * data.spaceTransform);
    // The width is estimated from the number of characters, not measured. The text starts at its
    // lower left, so the start lies half a width left of the centre and half a height below it:
    // "12.50" at height 0.2 starts 0.1 lower and half of five character widths to the left.
    const double halfWidth = static_cast<double>(text.size()) * kZkDbCharWidthFactor * h / 2.0;
    const ZkGePoint3d start =
        middle - ZkGeVector3d::kXAxis * halfWidth - ZkGeVector3d::kYAxis * (h / 2.0);
    if (tevBeginDisplayComponent(ctx, data.entity, tag)) {
        // For a tag that does not turn, the inverse cancels the context's transform, so the world
        // point found above is used as it is and the text reads along the world x axis.
        ctx->pushModelTransform(turns ? data.spaceTransform : ctx->modelTransform().inverse());
        ctx->drawText(start, ZkGeVector3d::kXAxis, h, text);
        ctx->popModelTransform();
    }
    tevEndDisplayComponent(ctx, data.entity, tag);
}

} // namespace

// The display library's classes come first, because the classes entered after them derive from
// them.
void tevInitArchDisplayClasses() {
    tevInitDisplayClasses();
    TevDispCompSpaceTag::desc();
    TevDbDispPropsSpacePlan::desc();
    TevDbDispPropsSpaceModel::desc();
    TevDispRepTDataSpace::desc();
    TevDbDispRepSpacePlan::desc();
    TevDbDispRepSpaceModel::desc();
}

// Gives one pair per segment, ring after ring, each in the ring's own order. An arc gives just its
// two ends, so its bulge cannot be had from the result.
std::vector<std::pair<ZkGePoint2d, ZkGePoint2d>> tevSegmentEnds(const TevSegmentProfile& profile) {
    std::vector<std::pair<ZkGePoint2d, ZkGePoint2d>> ends;
    for (size_t r = 0; r < profile.numRings(); ++r) {
        const TevSegmentRing* ring = profile.ring(r);
        for (size_t s = 0; s < ring->size(); ++s)
            ends.emplace_back(ring->at(s)->startPoint(), ring->at(s)->endPoint());
    }
    return ends;
}

// ---------------------------------------------------------------------------------------------
// The tag component

Zkad::ErrorStatus TevDispCompSpaceTag::copyFrom(const ZkRxObject* other) {
    const auto* src = TevDispCompSpaceTag::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevDispCompEnt::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // The base data is copied first, and the flag goes through its setter, whose status becomes
    // the result of the copy.
    return setTurnsWithSpace(src->turnsWithSpace_);
}

template <class Self, class Io> Zkad::ErrorStatus TevDispCompSpaceTag::walkDwg(Self& self, Io& io) {
    // The flag is the whole of this level's data; the component's common data is filed by the base
    // level.
    io.flag(self.turnsWithSpace_);
    return io.status();
}

Zkad::ErrorStatus TevDispCompSpaceTag::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevDispCompEnt>(this, TevDispCompSpaceTag::desc(), filer);
}

Zkad::ErrorStatus TevDispCompSpaceTag::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDispCompEnt>(this, filer);
}

Zkad::ErrorStatus TevDispCompSpaceTag::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevDispCompEnt>(
        this, TevDispCompSpaceTag::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                // Any group other than 290 ends this level. If 290 is absent the flag keeps the
                // value it had.
                if (item.groupCode != 290) return Zkad::eEndOfObject;
                return setTurnsWithSpace(item.integer != 0);
            });
        });
}

Zkad::ErrorStatus TevDispCompSpaceTag::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevDispCompEnt>(this, TevDispCompSpaceTag::desc(), filer, [&]() {
        filer->writeBool(290, turnsWithSpace_);
        return filer->filerStatus();
    });
}

// ---------------------------------------------------------------------------------------------
// Properties

TevDbDispPropsSpacePlan::TevDbDispPropsSpacePlan() {
    if (TevImpDispProps* imp = TevImpDispProps::cast(this->imp())) {
        // The order of these appends is a contract: the accessors look for the boundary at 0 and
        // the tag at 1. The hatch is in a list of its own, so its index starts at 0 again.
        imp->getDisplayComponents().append(entityComponent("Boundary", true));
        auto* tag = new TevDispCompSpaceTag;
        tag->setName("Tag");
        imp->getDisplayComponents().append(tag);
        imp->getHatchComponents().append(hatchComponent("Hatch", true));
    }
}

const TevDispCompSpaceTag* TevDbDispPropsSpacePlan::getTagComponent() const {
    // The cast gives null when position 1 holds another kind of component, and callers have to
    // allow for that.
    return TevDispCompSpaceTag::cast(component(1));
}

TevDispCompSpaceTag* TevDbDispPropsSpacePlan::tagComponentForWrite() {
    TevImpDispProps* imp = propsForWrite();
    return imp ? TevDispCompSpaceTag::cast(imp->component(1)) : nullptr;
}

// Gives properties that were read without a tag the component the accessors expect at position 1.
// If a tag is already there nothing changes, so it may run after every read. Without a boundary at
// position 0 it does nothing, because the tag could not then take its place at 1.
void TevDbDispPropsSpacePlan::ensureTagComponent() {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (!imp || imp->getDisplayComponents().count() < 1) return;
    if (TevDispCompSpaceTag::cast(imp->component(1))) return;
    auto* tag = new TevDispCompSpaceTag;
    tag->setName("Tag");
    if (ZkDbDatabase* db = database()) tag->setDatabaseDefaults(db);
    // Inserting moves later components up by one. If the list refuses the tag, it still belongs to
    // this method and is deleted.
    if (imp->getDisplayComponents().insertAt(1, tag) != Zkad::eOk) delete tag;
}

Zkad::ErrorStatus TevDbDispPropsSpacePlan::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = TevDbDispProps::dwgInFields(filer);
    // Reading fills the component list from the file, so the check for the tag has to come after
    // it, and only a successful read is worth completing.
    if (es == Zkad::eOk) ensureTagComponent();
    return es;
}

Zkad::ErrorStatus TevDbDispPropsSpacePlan::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = TevDbDispProps::dxfInFields(filer);
    if (es == Zkad::eOk) ensureTagComponent();
    return es;
}

const TevDispCompHatch* TevDbDispPropsSpacePlan::getHatchComponent() const {
    return hatchOf(this, 0);
}

TevDispComp* TevDbDispPropsSpacePlan::boundaryComponentForWrite() {
    TevImpDispProps* imp = propsForWrite();
    return imp ? imp->component(0) : nullptr;
}

TevDispCompHatch* TevDbDispPropsSpacePlan::hatchComponentForWrite() {
    TevImpDispProps* imp = propsForWrite();
    return imp ? imp->hatchComponent(0) : nullptr;
}

// Appends to both lists without clearing them, and keeps them in step: a name and its component
// have the same index. Missing components are skipped, so a position in the result is not a
// component index; without a tag the hatch comes second.
void TevDbDispPropsSpacePlan::getComponentNames(std::vector<std::string>& names,
                                                std::vector<const TevDispComp*>& components) const {
    for (const TevDispComp* c :
         {getBoundaryComponent(), static_cast<const TevDispComp*>(getTagComponent()),
          static_cast<const TevDispComp*>(getHatchComponent())}) {
        if (!c) continue;
        names.push_back(c->name());
        components.push_back(c);
    }
}

TevDbDispPropsSpaceModel::TevDbDispPropsSpaceModel() {
    if (TevImpDispProps* imp = TevImpDispProps::cast(this->imp())) {
        // Floor is found at 0 and ceiling at 1, so the order must stay. The hatch starts out
        // hidden, unlike the plan's.
        imp->getDisplayComponents().append(entityComponent("Floor outline", true));
        imp->getDisplayComponents().append(entityComponent("Ceiling outline", true));
        imp->getHatchComponents().append(hatchComponent("Floor hatch", false));
    }
}

const TevDispCompHatch* TevDbDispPropsSpaceModel::getHatchComponent(int index) const {
    return hatchOf(this, index);
}

TevDispComp* TevDbDispPropsSpaceModel::floorComponentForWrite() {
    TevImpDispProps* imp = propsForWrite();
    return imp ? imp->component(0) : nullptr;
}

TevDispCompHatch* TevDbDispPropsSpaceModel::hatchComponentForWrite(int index) {
    TevImpDispProps* imp = propsForWrite();
    return imp ? imp->hatchComponent(index) : nullptr;
}

void TevDbDispPropsSpaceModel::getComponentNames(
    std::vector<std::string>& names, std::vector<const TevDispComp*>& components) const {
    for (const TevDispComp* c : {getFloorComponent(), getCeilingComponent(),
                                 static_cast<const TevDispComp*>(getHatchComponent(0))}) {
        if (!c) continue;
        names.push_back(c->name());
        components.push_back(c);
    }
}

// ---------------------------------------------------------------------------------------------
// Per-draw data and representations

ZkRxClass* TevDbDispRepSpacePlan::getObjectClass() const {
    return TevDbSpace::desc();
}
ZkRxClass* TevDbDispRepSpacePlan::getDisplayPropsClass() const {
    return TevDbDispPropsSpacePlan::desc();
}
ZkRxClass* TevDbDispRepSpacePlan::getDrawDataClass() const {
    return TevDispRepTDataSpace::desc();
}

Zkad::ErrorStatus TevDbDispRepSpacePlan::beginDraw(TevDrawContext* ctx, TevDispRepTData* data) {
    Zkad::ErrorStatus es = TevDbDispRep::beginDraw(ctx, data);
    if (es != Zkad::eOk) return es;
    // The base class goes first, since filling reads the entity held in the same data object.
    return fillSpaceData(data);
}

bool TevDbDispRepSpacePlan::draw(TevDispRepTData* base) {
    auto* data = TevDispRepTDataSpace::cast(base);
    // All early returns come before the transform is pushed, so pushes and pops stay balanced.
    if (!data || !data->space || !data->drawContext) return false;
    TevDrawContext* ctx = data->drawContext;
    const auto* props = TevDbDispPropsSpacePlan::cast(data->displayProps);
    ctx->pushModelTransform(data->spaceTransform);
    if (props) {
        // The hatch is drawn before the outline, so the boundary line comes on top of the filling.
        drawHatch(ctx, data->entity, props->getHatchComponent(), data->loops);
        drawOutline(ctx, data->entity, props->getBoundaryComponent(), data->loops, 0.0);
    } else {
        // Without plan properties the bare outline is still drawn, with no hatch and no tag.
        drawLoops(ctx, data->loops, 0.0);
    }
    ctx->popModelTransform();
    // The tag comes after the pop because it pushes a transform of its own; inside the space's
    // transform it would be placed twice.
    if (props) drawTag(ctx, *data, props->getTagComponent());
    return true;
}

// Drops the space pointer and the loops before the base class ends the draw, so the data object
// keeps no pointer to a space that may be closed afterwards.
Zkad::ErrorStatus TevDbDispRepSpacePlan::endDraw(TevDispRepTData* base) {
    if (auto* data = TevDispRepTDataSpace::cast(base)) {
        data->space = nullptr;
        data->loops.clear();
    }
    return TevDbDispRep::endDraw(base);
}

ZkRxClass* TevDbDispRepSpaceModel::getObjectClass() const {
    return TevDbSpace::desc();
}
ZkRxClass* TevDbDispRepSpaceModel::getDisplayPropsClass() const {
    return TevDbDispPropsSpaceModel::desc();
}
ZkRxClass* TevDbDispRepSpaceModel::getDrawDataClass() const {
    return TevDispRepTDataSpace::desc();
}

Zkad::ErrorStatus TevDbDispRepSpaceModel::beginDraw(TevDrawContext* ctx, TevDispRepTData* data) {
    Zkad::ErrorStatus es = TevDbDispRep::beginDraw(ctx, data);
    if (es != Zkad::eOk) return es;
    return fillSpaceData(data);
}

bool TevDbDispRepSpaceModel::draw(TevDispRepTData* base) {
    auto* data = TevDispRepTDataSpace::cast(base);
    if (!data || !data->space || !data->drawContext) return false;
    TevDrawContext* ctx = data->drawContext;
    const auto* props = TevDbDispPropsSpaceModel::cast(data->displayProps);
    ctx->pushModelTransform(data->spaceTransform);
    if (props) {
        drawHatch(ctx, data->entity, props->getHatchComponent(0), data->loops);
        drawOutline(ctx, data->entity, props->getFloorComponent(), data->loops, 0.0);
        // The ceiling reuses the floor's loops, raised by the height along the space's own z axis:
        // with a height of 3 the outlines lie at z 0 and z 3 before the space's transform is
        // applied.
        drawOutline(ctx, data->entity, props->getCeilingComponent(), data->loops, data->height);
    } else {
        // Without model properties just the floor outline is drawn, and the height does not show.
        drawLoops(ctx, data->loops, 0.0);
    }
    ctx->popModelTransform();
    return true;
}

Zkad::ErrorStatus TevDbDispRepSpaceModel::endDraw(TevDispRepTData* base) {
    if (auto* data = TevDispRepTDataSpace::cast(base)) {
        data->space = nullptr;
        data->loops.clear();
    }
    return TevDbDispRep::endDraw(base);
}
