/*
 * Models one side of a space as a plan segment with height, thickness, type, style, name and a
 * list of openings, and files, scales, splits, joins and outlines it. Opening offsets run along
 * the segment from its start, so splitting, joining and copying to a partner recompute them. A
 * surface can be linked to a partner by a space id plus a surface id; its own surface id sits in a
 * part-data field, not in a member. Unless the override bit is set, the height is asked of the
 * owning space. A new opening is built apart, in the order defaults, style, measures and name, and
 * then handed to the list.
 */
#include "tessaly45/space/spacesurface.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/storedfield.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tevarchbase/archstyles.h"

#include "tessaly45/base/dxfgroups.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/family/partdata.h"
#include "tessaly45/space/espace.h"
#include "tevbase/dbobject.h"
#include "zk/ge/matrix3d.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/preferences.h"
#include "tevresmgr/strings.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

TEV_RX_DEFINE_FILED(TevbESpaceSurfaceComponent, TevImpObj, &zkrxCreate<TevbESpaceSurfaceComponent>)
TEV_RX_DEFINE_FILED(TevbESpaceSurface, TevGeSegment2d, &zkrxCreate<TevbESpaceSurface>)

namespace {

// String resource numbers. The opening string is a format that takes a running number; the floor
// and ceiling strings are used as they stand.
constexpr int kOpeningNameString = 719;
constexpr int kFloorNameString = 721;
constexpr int kCeilingNameString = 722;
const char* const kOpeningsName = "TEVB_ESPACE_SURFACE_OPENINGS";
// Names are tried up to this number; a surface never holds that many openings.
constexpr int kMaxNameTries = 100000;
// A surface of no length has no area to give a height by.
constexpr Zkad::ErrorStatus kZeroLengthSegment = static_cast<Zkad::ErrorStatus>(404);

// A new surface-id field: property 970 "ESpaceSurfaceId" holding -1, with the attribute values
// 0, 2 and 0 (flag A clear, index 2, flag B clear).
std::unique_ptr<TevbPartCatalogDataField> makeSurfaceIdField() {
    auto field = std::make_unique<TevbPartCatalogDataField>();
    field->setPropertyId(kTevbSurfaceIdProperty);
    field->setName("ESpaceSurfaceId");
    field->setIntValue(-1);
    field->setFlagA(false);
    field->setIndex(2);
    field->setFlagB(false);
    return field;
}

// The defaults of a floor or ceiling surface: the surface's database defaults, then the name of
// the string resource, the drawing's default style of the kind (defaultId) and the type.
Zkad::ErrorStatus setBoundDefaults(TevbESpaceSurface& surface, ZkDbDatabase* db, int nameString,
                                   ZkDbObjectId (*defaultId)(ZkDbDatabase*), uint32_t type) {
    // This has to come first: it sets a name, a type and a style of its own from the preferences,
    // which would otherwise overwrite the three set below.
    Zkad::ErrorStatus es = surface.setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    surface.setName(tevLoadString(tevbResourceModule(), nameString));
    surface.setStyleId(defaultId(db));
    return surface.setType(type);
}

// The answer of ask(space) for the surface's owning space (the one of the id), or fallback when
// it cannot be read. A surface is reached through its space, which is open then, for write too
// while it is edited, when opening it again would be refused: the space holding the surface,
// when it is that one and open, answers itself. Otherwise the space is opened by its id.
template <class T, class Ask>
T askOwnerSpace(const TevbESpaceSurface& surface, const ZkDbObjectId& id, Ask ask, T fallback) {
    if (const TevbDbESpace* held = surface.getOwnerSpace();
        held && held->objectId() == id && held->isReadEnabled())
        return ask(*held);
    // The answer is taken while this pointer holds the space open, so ask should hand back a value
    // and not a pointer into the space.
    ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForRead);
    return space ? ask(*space.object()) : fallback;
}

// What a surface asks of a space: its total height, its normal (false when it cannot be read),
// and the surface with an id in the space opened for write (null when either fails; the space,
// when it opened, is handed back to be closed).
double spaceTotalHeight(const TevbESpaceSurface& surface, const ZkDbObjectId& id) {
    return askOwnerSpace(
        surface, id, [](const TevbDbESpace& space) { return space.getTotalHeight(); }, 0.0);
}

bool spaceNormal(const TevbESpaceSurface& surface, const ZkDbObjectId& id, ZkGeVector3d& out) {
    return askOwnerSpace(
        surface, id,
        [&out](const TevbDbESpace& space) {
            out = space.spaceNormal();
            return true;
        },
        false);
}

TevbESpaceSurface* openSurfaceForWrite(const ZkDbObjectId& id, int32_t surfaceId,
                                       TevbDbESpace*& space) {
    space = nullptr;
    if (TevbDbESpace::openAndCast(space, id, ZkDb::kForWrite) != Zkad::eOk) {
        space = nullptr;
        return nullptr;
    }
    return space->getSurfaceById(surfaceId);
}

// Stands in for a surface that has no database yet, so that a new opening can still look up
// preferences and styles. The result is null when there is no service state.
ZkDbDatabase* currentDatabase() {
    const TevbServiceState* state = tevbFrameAccess().serviceState();
    return state ? state->currentDatabase : nullptr;
}

// The difference is absolute and the limit itself still counts as equal. setOpeningArea uses it
// for areas too, with the same number.
bool sameLength(double a, double b) {
    return std::fabs(a - b) <= kTevbSpaceTolerance;
}

// The DXF levels of the two surface records. A DXF file gets nothing of them: writing answers
// eNotImplementedYet, reading is refused (52, carried by the filer). Elsewhere Base's level, the
// record's plain groups, its part data, then rest().
template <class Base, class Record, class Groups, class Rest>
Zkad::ErrorStatus dxfOutSurfaceLevel(const Record* record, ZkDbDxfFiler* filer, Groups groups,
                                     const TevbPartCatalogData& data, Rest rest) {
    return tevbDxfOutLevelUnlessFile<Base>(
        record, Record::desc(), filer, [&]() -> Zkad::ErrorStatus {
            // The order is part of the record: plain groups, part data, then rest(). A failure in
            // the part data ends the level before rest() runs. The reader below takes the parts in
            // the same order, so the two must change together.
            tevbWriteDxfGroups(filer, groups);
            const Zkad::ErrorStatus es = data.dxfOutFields(filer);
            return es != Zkad::eOk ? es : rest();
        });
}

template <class Base, class Record, class Groups, class Rest>
Zkad::ErrorStatus dxfInSurfaceLevel(Record* record, ZkDbDxfFiler* filer, Groups groups,
                                    std::unique_ptr<TevbPartCatalogData>& data, Rest rest) {
    return tevbDxfInLevelUnlessFile<Base>(
        record, Record::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = tevbReadDxfGroups(filer, groups);
            if (es != Zkad::eOk) return es;
            es = tevbDxfInPartData(filer, data, nullptr);
            return es != Zkad::eOk ? es : rest();
        });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TevbESpaceSurfaceComponent

TevbESpaceSurfaceComponent::TevbESpaceSurfaceComponent() = default;

TevbESpaceSurfaceComponent::~TevbESpaceSurfaceComponent() = default;

Zkad::ErrorStatus TevbESpaceSurfaceComponent::copyFrom(const ZkRxObject* other) {
    const auto* src = TevbESpaceSurfaceComponent::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (src == this) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    height_ = src->height_;
    width_ = src->width_;
    baseHeight_ = src->baseHeight_;
    startOffset_ = src->startOffset_;
    name_ = src->name_;
    type_ = src->type_;
    styleId_ = src->styleId_;
    // The two flags follow this step, so when the part data cannot be copied the measures, name,
    // type and style are already new while the flags keep their old values.
    Zkad::ErrorStatus es = data()->copyFrom(src->partData_.get());
    if (es != Zkad::eOk) return es;
    extraFlag_ = src->extraFlag_;
    flags_ = src->flags_;
    return Zkad::eOk;
}

// One body serves reading and writing, with Self and Io chosen by the direction. The sequence of
// calls is therefore the layout of the record: moving, adding or dropping one changes what can be
// read back from existing drawings.
template <class Self, class Io>
Zkad::ErrorStatus TevbESpaceSurfaceComponent::walkDwg(Self& self, Io& io) {
    io.real(self.height_);
    io.real(self.width_);
    io.real(self.baseHeight_);
    io.real(self.startOffset_);
    io.text(self.name_);
    io.uint32(self.type_);
    io.hardPointer(self.styleId_);
    // The part data is walked only while the filer is still good; after a failed step its status
    // goes back to the caller here.
    if (!io.ok()) return io.status();
    const Zkad::ErrorStatus es = tevbWalkPartData(io, self.partData_.held(), nullptr);
    if (es != Zkad::eOk) return es;
    io.boolean(self.extraFlag_);
    io.int8(self.flags_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbESpaceSurfaceComponent, TevImpObj)

template <class Self, class Visit>
void TevbESpaceSurfaceComponent::dxfGroups(Self& self, Visit&& visit) {
    // One list serves both directions. DXF ties the range of a group code to the kind of value, so
    // a code has to suit its field: 40 to 43 are reals, 1 is text, 90 is a 32-bit integer, 290 a
    // boolean and 340 a hard pointer.
    visit(40, self.height_);
    visit(41, self.width_);
    visit(42, self.baseHeight_);
    visit(43, self.startOffset_);
    visit(1, self.name_);
    visit(90, self.type_);
    visit(340, self.styleId_);
    visit(290, self.extraFlag_);
    visit(280, self.flags_);
}

Zkad::ErrorStatus TevbESpaceSurfaceComponent::dxfOutFields(ZkDbDxfFiler* filer) const {
    return dxfOutSurfaceLevel<TevImpObj>(
        this, filer, [&](auto&& visit) { dxfGroups(*this, visit); }, *data(),
        [] { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbESpaceSurfaceComponent::dxfInFields(ZkDbDxfFiler* filer) {
    return dxfInSurfaceLevel<TevImpObj>(
        this, filer, [&](auto&& visit) { dxfGroups(*this, visit); }, partData_.held(),
        [] { return Zkad::eOk; });
}

// The answer is the base level's status. The part data is given the same info object, but its
// outcome does not change what is returned.
Zkad::ErrorStatus TevbESpaceSurfaceComponent::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpObj::audit(info);
    data()->audit(info);
    return es;
}

void TevbESpaceSurfaceComponent::collectReferences(TevReferenceCollector& ids) const {
    if (!styleId_.isNull()) ids.push_back(styleId_);
}

// The type has to be set before this call, because it decides between the door and the window
// measures. With no stored preferences in an imperial drawing, type 200 gets 80 high, 30 wide and
// base 0, while type 1 gets 48, 24 and base 24. A type that is neither door nor window gets the
// window measures as well.
Zkad::ErrorStatus TevbESpaceSurfaceComponent::setDatabaseDefaults(ZkDbDatabase* db) {
    data()->setDatabaseDefaults(db);
    TevPreferenceReader reader(db, tevbApplication(), "ESpaceSurfaceComponent", 0, 1);
    const bool imperial = reader.isImperial();
    auto pick = [&](double inches, double millimetres) { return imperial ? inches : millimetres; };
    double height, width, base;
    if (isDoorType()) {
        height = reader.readDouble("DoorHeight", pick(80.0, 2000.0));
        width = reader.readDouble("DoorWidth", pick(30.0, 1000.0));
        base = reader.readDouble("DoorBaseHeight", 0.0);
    } else {
        height = reader.readDouble("WindowHeight", pick(48.0, 1000.0));
        width = reader.readDouble("WindowWidth", pick(24.0, 500.0));
        base = reader.readDouble("WindowBaseHeight", pick(24.0, 500.0));
    }
    const double offset = reader.readDouble("StartOffset", pick(24.0, 500.0));
    setName(reader.readString("Name", std::string()));
    // The style is cleared here, so setDefaultStyle has to run after this method; run before it,
    // its choice would be lost.
    setStyleId(ZkDbObjectId());
    setHeight(height);
    setWidth(width);
    setBaseHeight(base);
    setStartOffset(offset);
    return Zkad::eOk;
}

// Heights follow the Z scale, measures along the wall the X scale. The absolute value keeps them
// positive when a scale mirrors: a width of 30 with a factor of -25.4 becomes 762. The fields are
// changed in place, so a second call scales them again.
Zkad::ErrorStatus TevbESpaceSurfaceComponent::convertUnits(const TevScaleData& scale) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    height_ = std::fabs(height_ * scale.scale.sz);
    baseHeight_ = std::fabs(baseHeight_ * scale.scale.sz);
    width_ = std::fabs(width_ * scale.scale.sx);
    startOffset_ = std::fabs(startOffset_ * scale.scale.sx);
    return data()->convertUnits(scale);
}

// std::decay_t turns a parameter type such as const std::string& into the plain type of the field,
// which lets one macro serve setters taking values and setters taking references.
#define TEVB_OPENING_SETTER(NAME, FIELD, TYPE)                                                     \
    Zkad::ErrorStatus TevbESpaceSurfaceComponent::NAME(TYPE v) {                                   \
        return tevbStoreField<std::decay_t<TYPE>>(*this, FIELD, v);                                \
    }
TEVB_OPENING_SETTER(setHeight, height_, double)
TEVB_OPENING_SETTER(setWidth, width_, double)
TEVB_OPENING_SETTER(setBaseHeight, baseHeight_, double)
TEVB_OPENING_SETTER(setStartOffset, startOffset_, double)
TEVB_OPENING_SETTER(setType, type_, uint32_t)
TEVB_OPENING_SETTER(setName, name_, const std::string&)
TEVB_OPENING_SETTER(setStyleId, styleId_, const ZkDbObjectId&)
#undef TEVB_OPENING_SETTER

Zkad::ErrorStatus TevbESpaceSurfaceComponent::setOpeningArea(double area) {
    // An area within the tolerance of zero is refused, since scaling to it would leave an opening
    // whose shape could not be scaled back.
    if (std::fabs(area) <= kTevbSpaceTolerance) return Zkad::eInvalidInput;
    const double current = width_ * height_;
    if (sameLength(current, area)) return Zkad::eOk;
    // An opening without area has no shape to scale: the factor would be infinite.
    if (std::fabs(current) <= kTevbSpaceTolerance || area / current < 0.0)
        return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Width and height share one factor, which keeps their proportion. It is the square root
    // because both are multiplied by it: 2 by 3 has area 6, and asking for 24 gives a factor of 2
    // and an opening of 4 by 6.
    const double f = std::sqrt(area / current);
    width_ *= f;
    height_ *= f;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbESpaceSurfaceComponent::setDefaultStyle(ZkDbDatabase* db, int flag) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // A type that is neither door nor window has no default style here. That counts as success,
    // and the present style stays.
    if (!isDoorType() && !isWindowType()) return Zkad::eOk;
    const TevArchStyleKind kind =
        isDoorType() ? TevArchStyleKind::kDoor : TevArchStyleKind::kWindow;
    // The dictionary of the kind is asked for before the default id is looked up. Without it, or
    // when the id found is null, the answer is eNullObjectPointer and the style is unchanged.
    if (!tevArchStyleDictionaryAvailable(db, kind, flag)) return Zkad::eNullObjectPointer;
    const ZkDbObjectId style = tevArchDefaultStyleId(db, kind);
    if (style.isNull()) return Zkad::eNullObjectPointer;
    // The default of another drawing than the opening's is none of its styles.
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(style); es != Zkad::eOk) return es;
    styleId_ = style;
    return Zkad::eOk;
}

// Together with isWindowType this sorts the type numbers for the default measures and the default
// style. The two sets do not overlap, and a number in neither is accepted by the setter, so a new
// type has to be added to one of them to get a style.
bool TevbESpaceSurfaceComponent::isDoorType() const {
    return type_ == 200 || type_ == 201;
}

bool TevbESpaceSurfaceComponent::isWindowType() const {
    return type_ == 1 || type_ == 2 || type_ == 100 || type_ == 101;
}

// ---------------------------------------------------------------------------------------------
// TevbESpaceSurface

// A new surface holds its id field from the start (id -1), so that what it files is what it
// reads back: every read leaves the field present.
TevbESpaceSurface::TevbESpaceSurface() : openings_(kOpeningsName) {
    openings_.setOwner(this);
    ensureSurfaceIdField();
}

TevbESpaceSurface::TevbESpaceSurface(const ZkGePoint2d& start, const ZkGePoint2d& end, double bulge)
    : TevGeSegment2d(start, end, bulge), openings_(kOpeningsName) {
    openings_.setOwner(this);
    ensureSurfaceIdField();
}

TevbESpaceSurface::~TevbESpaceSurface() = default;

// The base level is copied first and hands back the source already cast in src, on which the rest
// depends. The openings and the part data come before the plain fields, so a failure in either
// leaves those fields, link and owner included, as they were.
Zkad::ErrorStatus TevbESpaceSurface::copyFrom(const ZkRxObject* other) {
    const TevbESpaceSurface* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevGeSegment2d>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (src == this) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    es = openings_.copyFrom(src->openings_);
    if (es != Zkad::eOk) return es;
    es = data()->copyFrom(src->partData_.get());
    if (es != Zkad::eOk) return es;
    height_ = src->height_;
    linkedSpaceId_ = src->linkedSpaceId_;
    linkedSurfaceId_ = src->linkedSurfaceId_;
    name_ = src->name_;
    type_ = src->type_;
    styleId_ = src->styleId_;
    thickness_ = src->thickness_;
    flags_ = src->flags_;
    // The copy keeps the source's owner id, so without a height of its own it takes its height
    // from the same space.
    ownerSpaceId_ = src->ownerSpaceId_;
    return Zkad::eOk;
}

// As with the opening's walk, this sequence is the record layout for both directions. The openings
// and the part data lie between the height and the remaining fields, and a failure in either ends
// the walk. The owning space's id is not part of the record.
template <class Self, class Io> Zkad::ErrorStatus TevbESpaceSurface::walkDwg(Self& self, Io& io) {
    io.real(self.height_);
    if (!io.ok()) return io.status();
    Zkad::ErrorStatus es = io.fields(self.openings_);
    if (es != Zkad::eOk) return es;
    es = tevbWalkPartData(io, self.partData_.held(), nullptr);
    if (es != Zkad::eOk) return es;
    io.softPointer(self.linkedSpaceId_);
    io.int32(self.linkedSurfaceId_);
    io.text(self.name_);
    io.uint32(self.type_);
    io.hardPointer(self.styleId_);
    io.real(self.thickness_);
    // This real takes a place in the record but belongs to no field. Dropping the call would shift
    // the flags that follow it.
    io.legacyReal();
    io.int8(self.flags_);
    if constexpr (Io::isReading()) {
        if (io.ok()) {
            // The id field is there after every read; the record is not the drawing's yet, so
            // the field is added without a write notice.
            TevbPartCatalogDataField* field = nullptr;
            TevbPartCatalogData* data = self.partData_.held().get();
            if (!data->findField(kTevbSurfaceIdProperty, field))
                data->addField(makeSurfaceIdField().release());
        }
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbESpaceSurface, TevGeSegment2d)

template <class Self, class Visit> void TevbESpaceSurface::dxfGroups(Self& self, Visit&& visit) {
    // The pointer codes mirror the DWG walk: 330 lies in DXF's soft pointer range, as the link to
    // another space is, and 340 in the hard pointer range, as the style is.
    visit(40, self.height_);
    visit(330, self.linkedSpaceId_);
    visit(91, self.linkedSurfaceId_);
    visit(1, self.name_);
    visit(90, self.type_);
    visit(340, self.styleId_);
    visit(41, self.thickness_);
    visit(280, self.flags_);
}

Zkad::ErrorStatus TevbESpaceSurface::dxfOutFields(ZkDbDxfFiler* filer) const {
    return dxfOutSurfaceLevel<TevGeSegment2d>(
        this, filer, [&](auto&& visit) { dxfGroups(*this, visit); }, *data(),
        [&] { return openings_.dxfOutFields(filer); });
}

Zkad::ErrorStatus TevbESpaceSurface::dxfInFields(ZkDbDxfFiler* filer) {
    return dxfInSurfaceLevel<TevGeSegment2d>(
        this, filer, [&](auto&& visit) { dxfGroups(*this, visit); }, partData_.held(),
        [&] { return openings_.dxfInFields(filer); });
}

Zkad::ErrorStatus TevbESpaceSurface::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevGeSegment2d::audit(info);
    openings_.audit(info);
    data()->audit(info);
    return es;
}

// Null ids are left out. The owning space is not reported; the linked space, the style and
// whatever the openings refer to are.
void TevbESpaceSurface::collectReferences(TevReferenceCollector& ids) const {
    if (!linkedSpaceId_.isNull()) ids.push_back(linkedSpaceId_);
    if (!styleId_.isNull()) ids.push_back(styleId_);
    openings_.collectReferences(ids);
}

// Resets the surface to the preferences, its existing openings included. The link is cleared
// before the type is set, and the type comes from the preferences with 1 as the fallback.
Zkad::ErrorStatus TevbESpaceSurface::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevGeSegment2d::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    TevPreferenceReader reader(db, tevbApplication(), "SpaceEdge", 0, 1);
    const double thicknessDefault = reader.isImperial() ? 12.0 : 250.0;
    // Clearing the override also sets the stored height to 0, so the surface goes back to the
    // height of its space.
    setHeightOverridden(false);
    for (int32_t i = 0; i < openings_.count(); ++i)
        if (TevImpObj* o = openings_.at(i)) o->setDatabaseDefaults(db);
    data()->setDatabaseDefaults(db);
    setLink(ZkDbObjectId(), -1);
    setName(reader.readString("Name", std::string()));
    setType(static_cast<uint32_t>(reader.readInt("Type", 1)));
    setStyleId(tevArchSurfaceDefaultId(db));
    return setThickness(reader.readDouble("Thickness", thicknessDefault));
}

Zkad::ErrorStatus TevbESpaceSurface::setFloorDefaults(ZkDbDatabase* db) {
    return setBoundDefaults(*this, db, kFloorNameString, &tevArchFloorDefaultId,
                            kTevbSurfaceTypeFloor);
}

Zkad::ErrorStatus TevbESpaceSurface::setCeilingDefaults(ZkDbDatabase* db) {
    return setBoundDefaults(*this, db, kCeilingNameString, &tevArchCeilingDefaultId,
                            kTevbSurfaceTypeCeiling);
}

Zkad::ErrorStatus TevbESpaceSurface::convertUnits(const TevScaleData& scale) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Without the override the stored height is not in use: the height comes from the space, which
    // has its own units to convert.
    if (isHeightOverridden()) height_ = std::fabs(height_ * scale.scale.sz);
    Zkad::ErrorStatus es = data()->convertUnits(scale);
    if (es != Zkad::eOk) return es;
    return openings_.convertUnits(scale);
}

// There are three cases: the stored height when the override bit is set, 0 for a surface without
// an owning space, and otherwise the space's total height, which is 0 as well when the space
// cannot be read.
double TevbESpaceSurface::getEffectiveHeight() const {
    if (isHeightOverridden()) return height_;
    if (ownerSpaceId_.isNull()) return 0.0;
    return spaceTotalHeight(*this, ownerSpaceId_);
}

// This does not set the override bit. A height stored without it has no effect on
// getEffectiveHeight, so a caller wanting a height of its own also calls
// setHeightOverridden(true).
Zkad::ErrorStatus TevbESpaceSurface::setHeight(double height) {
    return tevbStoreUnlessWithin(*this, height_, height, kTevbSpaceTolerance);
}

// Only the one bit changes; the other bits of flags_ are kept. Switching the override on leaves
// the stored height alone, which is 0 after an earlier switching off until setHeight is called.
Zkad::ErrorStatus TevbESpaceSurface::setHeightOverridden(bool on) {
    const uint8_t flags = on ? static_cast<uint8_t>(flags_ | kHeightOverrideBit)
                             : static_cast<uint8_t>(flags_ & ~kHeightOverrideBit);
    Zkad::ErrorStatus es = setField(flags_, flags);
    if (es != Zkad::eOk) return es;
    return on ? Zkad::eOk : setField(height_, 0.0);
}

// An area can be set only through a height of the surface's own, so without the override it is
// refused. The length stays and the height follows: an area of 300 on a length of 100 gives a
// height of 3.
Zkad::ErrorStatus TevbESpaceSurface::setSurfaceArea(double area) {
    if (!isHeightOverridden()) return Zkad::eInvalidInput;
    const double len = length();
    if (std::fabs(len) <= kTevbSpaceTolerance) return kZeroLengthSegment;
    return setHeight(area / len);
}

Zkad::ErrorStatus TevbESpaceSurface::setThickness(double thickness) {
    return tevbStoreUnlessWithin(*this, thickness_, thickness, kTevbSpaceTolerance);
}

Zkad::ErrorStatus TevbESpaceSurface::setType(uint32_t type) {
    if (type == type_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    type_ = type;
    // Types 2 to 5 take no link. Changing to one of them drops the link on this side, and setLink
    // refuses a new one while the type lasts. The partner is not opened here, so its link back is
    // left to the caller.
    if (type >= 2 && type <= 5) {
        linkedSpaceId_ = ZkDbObjectId();
        linkedSurfaceId_ = -1;
        recordGraphicsModified();
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbESpaceSurface::setName(const std::string& name) {
    return setField(name_, name);
}

Zkad::ErrorStatus TevbESpaceSurface::setStyleId(const ZkDbObjectId& id) {
    return setField(styleId_, id);
}

Zkad::ErrorStatus TevbESpaceSurface::getLink(ZkDbObjectId& spaceId, int32_t& surfaceId) const {
    spaceId = linkedSpaceId_;
    surfaceId = linkedSurfaceId_;
    return Zkad::eOk;
}

// A link is a pair: a null space goes with surface id -1, and a space with an id other than -1. A
// null space turns whatever id was passed into -1, while a space given with -1 is refused.
Zkad::ErrorStatus TevbESpaceSurface::setLink(const ZkDbObjectId& spaceId, int32_t surfaceId) {
    if (type_ >= 2 && type_ <= 5) return Zkad::eInvalidInput;
    if (spaceId.isNull())
        surfaceId = -1;
    else if (surfaceId == -1)
        return Zkad::eInvalidInput;
    // Compared after the id has been put right, so clearing a link that is already clear succeeds
    // without write access.
    if (spaceId == linkedSpaceId_ && surfaceId == linkedSurfaceId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(spaceId); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    linkedSpaceId_ = spaceId;
    linkedSurfaceId_ = surfaceId;
    return Zkad::eOk;
}

TevbDbESpace* TevbESpaceSurface::getOwnerSpace() const {
    return TevbDbESpace::cast(ownerObject());
}

// -1 means no id. It is returned alike for a missing field, for a field that does not hold an
// integer and for a new surface not yet numbered.
int32_t TevbESpaceSurface::getSurfaceId() const {
    TevbPartCatalogDataField* field = nullptr;
    int32_t id = -1;
    if (!data()->findField(kTevbSurfaceIdProperty, field) || !field) return -1;
    return field->getIntValue(id) == Zkad::eOk ? id : -1;
}

// Adds the field only when it is absent, so an id already stored is kept. The check for write
// access comes after the search, and a surface that has the field can be asked while open for
// reading.
Zkad::ErrorStatus TevbESpaceSurface::ensureSurfaceIdField() {
    TevbPartCatalogDataField* field = nullptr;
    if (data()->findField(kTevbSurfaceIdProperty, field)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The field is released to the part data, which holds it from here on.
    return data()->addField(makeSurfaceIdField().release());
}

Zkad::ErrorStatus TevbESpaceSurface::setSurfaceId(int32_t id) {
    Zkad::ErrorStatus es = ensureSurfaceIdField();
    if (es != Zkad::eOk) return es;
    TevbPartCatalogDataField* field = nullptr;
    data()->findField(kTevbSurfaceIdProperty, field);
    int32_t stored = -1;
    // The stored value is read before it is replaced. That confirms the field holds an integer,
    // and it lets an unchanged id pass without write access.
    if (!field || field->getIntValue(stored) != Zkad::eOk) return Zkad::eInvalidInput;
    if (stored == id) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    return field->setIntValue(id);
}

TevbESpaceSurfaceComponent* TevbESpaceSurface::getOpening(int32_t i) {
    return TevbESpaceSurfaceComponent::cast(openings_.at(i));
}

const TevbESpaceSurfaceComponent* TevbESpaceSurface::getOpening(int32_t i) const {
    return TevbESpaceSurfaceComponent::cast(openings_.at(i));
}

// Takes over the opening whatever happens: it goes into the list or, when the surface cannot be
// written, is deleted. The caller must not use the pointer after a result of -1.
int32_t TevbESpaceSurface::insertOpening(TevbESpaceSurfaceComponent* opening) {
    if (!opening) return -1;
    if (!assertWriteEnabled()) {
        delete opening;
        return -1;
    }
    for (int32_t i = 0; i < openings_.count(); ++i) {
        const TevbESpaceSurfaceComponent* o = getOpening(i);
        // The comparison is strict, so an opening with an equal offset goes behind those already
        // there. With offsets 10, 20, 20 and 30, a new one at 20 gets index 3. The method counts
        // on the list being in order of offset.
        if (o && o->getStartOffset() > opening->getStartOffset()) {
            openings_.insertAt(i, opening);
            return i;
        }
    }
    openings_.append(opening);
    return openings_.count() - 1;
}

// Gives the first free number, so gaps are filled again: with the names for 1 and 3 in use, the
// one for 2 is returned. The new opening must not be in the list yet, or its own name would count
// as taken. An empty string means that no number up to the limit was free.
std::string TevbESpaceSurface::makeUniqueOpeningName() const {
    for (int k = 1; k <= kMaxNameTries; ++k) {
        const std::string name =
            tevFormatString(tevbResourceModule(), kOpeningNameString, {std::to_string(k)});
        bool taken = false;
        for (int32_t i = 0; i < openings_.count() && !taken; ++i) {
            const TevbESpaceSurfaceComponent* o = getOpening(i);
            taken = o && o->getName() == name;
        }
        if (!taken) return name;
    }
    return std::string();
}

// The type is set first because both the default measures and the default style depend on it, and
// the style follows the defaults because those clear it. The unique_ptr owns the opening until the
// list takes it over at the end.
Zkad::ErrorStatus TevbESpaceSurface::addOpening(uint32_t type) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    auto opening = std::make_unique<TevbESpaceSurfaceComponent>();
    opening->setType(type);
    ZkDbDatabase* db = database() ? database() : currentDatabase();
    opening->setDatabaseDefaults(db);
    opening->setDefaultStyle(db, 1);
    const int32_t n = openings_.count();
    if (n == 1) {
        const TevbESpaceSurfaceComponent* first = getOpening(0);
        // The distance before the first opening is repeated behind it. With the first at 24 and 30
        // wide, it ends at 54 and the new one starts at 30 + 2 * 24 = 78, again 24 further on.
        opening->setStartOffset(first->getWidth() + 2.0 * first->getStartOffset());
    } else if (n >= 2) {
        const TevbESpaceSurfaceComponent* last = getOpening(n - 1);
        const TevbESpaceSurfaceComponent* previous = getOpening(n - 2);
        // From two openings on, the gap between the last two is repeated. With one at 20 and one
        // at 100, both 30 wide, the gap is 100 - 20 - 30 = 50 and the new one starts at 130 + 50 =
        // 180.
        opening->setStartOffset(
            (last->getStartOffset() + last->getWidth()) +
            (last->getStartOffset() - previous->getStartOffset() - previous->getWidth()));
    }
    if (n >= 1) {
        const TevbESpaceSurfaceComponent* last = getOpening(n - 1);
        // An opening of the same type as its neighbour takes over that one's measures in place of
        // the preferences, so a row of equal doors or windows continues evenly.
        if (last->getType() == type) {
            opening->setWidth(last->getWidth());
            opening->setHeight(last->getHeight());
            opening->setBaseHeight(last->getBaseHeight());
        }
    }
    opening->setName(makeUniqueOpeningName());
    return openings_.append(opening.release());
}

// The measures given are set after the defaults, which would overwrite them. The opening goes in
// by its start offset, not at the end, so index can lie anywhere in the list, and openings from
// there on move up by one.
Zkad::ErrorStatus TevbESpaceSurface::addOpeningAt(double height, double width, double baseHeight,
                                                  double startOffset, int32_t& index) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    auto opening = std::make_unique<TevbESpaceSurfaceComponent>();
    ZkDbDatabase* db = database() ? database() : currentDatabase();
    opening->setDatabaseDefaults(db);
    opening->setDefaultStyle(db, 1);
    opening->setHeight(height);
    opening->setWidth(width);
    opening->setBaseHeight(baseHeight);
    opening->setStartOffset(startOffset);
    opening->setName(makeUniqueOpeningName());
    index = insertOpening(opening.release());
    return Zkad::eOk;
}

// On success the caller owns the opening in out. An entry of another class is taken out and
// deleted, which gives eOk with a null out, so callers have to test the pointer as well as the
// status.
Zkad::ErrorStatus TevbESpaceSurface::detachOpening(int32_t i, TevbESpaceSurfaceComponent*& out) {
    out = nullptr;
    if (i < 0 || i >= openings_.count()) return Zkad::eInvalidIndex;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    out = TevbESpaceSurfaceComponent::cast(openings_.at(i));
    TevImpObj* taken = openings_.detachAt(i);
    if (!out) delete taken;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbESpaceSurface::removeOpening(int32_t i) {
    if (i < 0 || i >= openings_.count()) return Zkad::eInvalidIndex;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    return openings_.removeAt(i);
}

// The base class cuts the segment, and this method shares out what belongs to the surface. This
// part keeps link, id and name. The new piece starts without them, because two surfaces with one
// id could not be told apart by getSurfaceById.
std::unique_ptr<TevGeSegment2d> TevbESpaceSurface::split(double d) {
    std::unique_ptr<TevGeSegment2d> made = TevGeSegment2d::split(d);
    if (!made) return nullptr;
    auto* piece = TevbESpaceSurface::cast(made.get());
    if (!piece) return nullptr;
    piece->linkedSpaceId_ = ZkDbObjectId();
    piece->linkedSurfaceId_ = -1;
    piece->setSurfaceId(-1);
    piece->name_.clear();
    // Read after the cut, so it is the length left to this part. It is the straight distance
    // between the end points, the same measure join and the opening points use.
    const double len = startPoint().distanceTo(endPoint());
    // Both parts start with the same openings, so index i means one opening in both lists. With
    // differing counts that no longer holds and the lists are left alone.
    if (piece->openings_.count() == openings_.count()) {
        // Going from last to first, a removal shifts only entries already dealt with, and both
        // lists keep matching at the lower indexes.
        for (int32_t i = openings_.count() - 1; i >= 0; --i) {
            TevbESpaceSurfaceComponent* mine = getOpening(i);
            TevbESpaceSurfaceComponent* theirs = piece->getOpening(i);
            if (!mine || !theirs) continue;
            // The start of an opening decides where it goes, not its width. With 60 left to this
            // part, one starting at 50 stays here, and one starting at 80 goes to the new piece,
            // where it starts at 20.
            if (mine->getStartOffset() < len) {
                piece->openings_.removeAt(i);
            } else {
                openings_.removeAt(i);
                theirs->setStartOffset(theirs->getStartOffset() - len);
            }
        }
    }
    return made;
}

// The other surface is left as it is, since its openings are copied and not moved. When the base
// join fails, links and openings are untouched; when other is a plain segment, joining the
// geometry is all there is to do.
Zkad::ErrorStatus TevbESpaceSurface::join(const TevGeSegment2d& other) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Has to be read before the base join, which moves the end point. An opening at 10 on the
    // other surface lands at 110 when this one was 100 long.
    const double len = startPoint().distanceTo(endPoint());
    Zkad::ErrorStatus es = TevGeSegment2d::join(other);
    const auto* surface = TevbESpaceSurface::cast(&other);
    if (es != Zkad::eOk || !surface) return es;
    mergeLinksOnJoin(*surface);
    // The other surface's openings are copied over (the caller keeps the other surface and
    // deletes it with its ring entry), last first, behind this surface's former length.
    for (int32_t i = surface->getOpeningCount() - 1; i >= 0; --i) {
        const TevbESpaceSurfaceComponent* o = surface->getOpening(i);
        if (!o) continue;
        auto moved = std::make_unique<TevbESpaceSurfaceComponent>();
        moved->copyFrom(o);
        moved->setStartOffset(o->getStartOffset() + len);
        insertOpening(moved.release());
    }
    return es;
}

// The joined surface can hold one link. Without one of its own it takes over the other's, and the
// partner is pointed back at this surface. If it already has one, that stays and the other
// surface's partner is unlinked, so that it does not refer to a surface that has been absorbed.
void TevbESpaceSurface::mergeLinksOnJoin(const TevbESpaceSurface& other) {
    if (other.linkedSpaceId_.isNull()) return;
    TevbDbESpace* space = nullptr;
    TevbESpaceSurface* partner = nullptr;
    // A link into this surface's own space is not followed, because that space may already be open
    // for the edit. Then partner and space stay null and no partner is changed.
    const bool ownSpace = other.linkedSpaceId_ == ownerSpaceId_;
    if (!ownSpace)
        partner = openSurfaceForWrite(other.linkedSpaceId_, other.linkedSurfaceId_, space);
    if (linkedSpaceId_.isNull()) {
        setLink(other.linkedSpaceId_, other.linkedSurfaceId_);
        if (partner && !ownerSpaceId_.isNull()) partner->setLink(ownerSpaceId_, getSurfaceId());
    } else if (partner) {
        partner->setLink(ZkDbObjectId(), -1);
    }
    // The partner belongs to the opened space, so it is not used after this point. The space is
    // closed even when it held no surface with the linked id.
    if (space) space->close();
}

namespace {

// The coordinate system of the space a surface lies in (its owning database object).
bool spaceFrameOf(const TevbESpaceSurface& surface, ZkGeMatrix3d& out) {
    const TevDbEntity* space = TevDbEntity::cast(surface.ownerObject());
    return space && space->getEcs(out) == Zkad::eOk;
}

// Openings copied from one side of a wall onto the other keep their place in the wall: each
// copy's start offset is measured along the partner from where the opening's two ends lie in the
// drawing (a partner running the other way, as the common wall of two neighbours does, sees
// them mirrored). Without both spaces' coordinate systems the offsets stay as copied.
void placeCopiedOpenings(const TevbESpaceSurface& from, TevbESpaceSurface& to) {
    ZkGeMatrix3d mine, theirs;
    // Both spaces are asked before an opening is touched, so a missing frame leaves the copied
    // offsets whole.
    if (!spaceFrameOf(from, mine) || !spaceFrameOf(to, theirs)) return;
    auto world = [](const ZkGePoint2d& p, const ZkGeMatrix3d& m) {
        return ZkGePoint3d(p.x, p.y, 0.0).transformBy(m);
    };
    const ZkGePoint3d fromStart = world(from.startPoint(), mine);
    const ZkGeVector3d fromChord = world(from.endPoint(), mine) - fromStart;
    const ZkGePoint3d toStart = world(to.startPoint(), theirs);
    const ZkGeVector3d toChord = world(to.endPoint(), theirs) - toStart;
    const double fromLength = fromChord.length();
    const double toLength = toChord.length();
    if (fromLength <= 0.0 || toLength <= 0.0) return;
    const ZkGeVector3d d = fromChord / fromLength;
    const ZkGeVector3d e = toChord / toLength;
    // The openings are taken out first and put back in afterwards. The partner may run the other
    // way, which reverses their order, and insertOpening sorts them by the new offsets.
    std::vector<TevbESpaceSurfaceComponent*> moved;
    while (to.getOpeningCount() > 0) {
        TevbESpaceSurfaceComponent* o = nullptr;
        if (to.detachOpening(to.getOpeningCount() - 1, o) != Zkad::eOk) break;
        if (!o) continue;
        const ZkGePoint3d a = fromStart + d * o->getStartOffset();
        const ZkGePoint3d b = a + d * o->getWidth();
        // Both ends are projected because on a reversed partner the far end comes first. With this
        // wall from 0 to 100 and the partner from 100 to 0, an opening at 10 with width 30 spans
        // 10 to 40; its ends project to 90 and 60, so it starts at 60 there.
        o->setStartOffset(std::min((a - toStart).dotProduct(e), (b - toStart).dotProduct(e)));
        moved.push_back(o);
    }
    for (TevbESpaceSurfaceComponent* o : moved)
        to.insertOpening(o);
}

} // namespace

// Brings the partner into line with this surface in type, style, height, thickness, openings and
// part data. The name, the flags and the link of the partner are not touched. The answer is eOk as
// well when there is no link or no partner can be opened.
Zkad::ErrorStatus TevbESpaceSurface::copyToLinkedSurface() {
    if (linkedSpaceId_.isNull()) return Zkad::eOk;
    TevbDbESpace* space = nullptr;
    TevbESpaceSurface* partner = openSurfaceForWrite(linkedSpaceId_, linkedSurfaceId_, space);
    // A link that leads back to this same surface is passed over; copying its lists and part data
    // onto themselves would be pointless.
    if (partner && partner != this) {
        // The partner keeps its own surface id: the part data copied over carries this
        // surface's id, which would make two surfaces of the partner's space share one.
        const int32_t partnerId = partner->getSurfaceId();
        partner->type_ = type_;
        partner->styleId_ = styleId_;
        partner->height_ = height_;
        partner->thickness_ = thickness_;
        // The openings arrive with offsets measured along this surface, so they have to be copied
        // before placeCopiedOpenings converts them to the partner's direction.
        partner->openings_.copyFrom(openings_);
        placeCopiedOpenings(*this, *partner);
        partner->data()->copyFrom(partData_.get());
        partner->setSurfaceId(partnerId);
        partner->recordGraphicsModified();
    }
    if (space) space->close();
    return Zkad::eOk;
}

// The corners go round the face: start and end at the bottom, then end and start at the top. They
// lie in the space's own coordinates, with its floor at Z 0. An unknown height is 0, and the top
// corners then fall on the bottom ones.
Zkad::ErrorStatus TevbESpaceSurface::getOutlinePoints(std::array<ZkGePoint3d, 4>& out) const {
    const double h = getEffectiveHeight();
    const ZkGePoint2d& s = startPoint();
    const ZkGePoint2d& e = endPoint();
    out = {ZkGePoint3d(s.x, s.y, 0.0), ZkGePoint3d(e.x, e.y, 0.0), ZkGePoint3d(e.x, e.y, h),
           ZkGePoint3d(s.x, s.y, h)};
    return Zkad::eOk;
}

// Gives the corners in the same order as the outline. For a surface from (0, 0) to (100, 0), an
// opening with offset 24, base height 24, width 30 and height 48 has its lower corners at X 24 and
// 54 with Z 24, and its upper ones at Z 72.
Zkad::ErrorStatus TevbESpaceSurface::getOpeningPoints(const TevbESpaceSurfaceComponent& opening,
                                                      std::array<ZkGePoint3d, 4>& out) const {
    ZkGeVector3d worldNormal;
    if (ownerSpaceId_.isNull() || !spaceNormal(*this, ownerSpaceId_, worldNormal))
        return Zkad::eNullObjectPointer;
    // The points are in the space's own coordinates, as the outline's are, so the openings rise
    // along the space's normal as that system sees it: its Z axis. The display carries both into
    // the world with the space's transform.
    const ZkGeVector3d up = ZkGeVector3d::kZAxis;
    const ZkGeVector2d chord = endPoint() - startPoint();
    // A segment without length has no direction. The X axis is used then, which avoids a division
    // by zero and still gives the opening its full width.
    const double len = chord.length();
    const ZkGeVector3d d =
        len > 0.0 ? ZkGeVector3d(chord.x / len, chord.y / len, 0.0) : ZkGeVector3d(1.0, 0.0, 0.0);
    const ZkGePoint3d start(startPoint().x, startPoint().y, 0.0);
    const ZkGePoint3d p0 = start + d * opening.getStartOffset() + up * opening.getBaseHeight();
    const ZkGePoint3d p1 = p0 + d * opening.getWidth();
    out = {p0, p1, p1 + up * opening.getHeight(), p0 + up * opening.getHeight()};
    return Zkad::eOk;
}
