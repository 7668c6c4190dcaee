/*
 * Builds the rise and drop symbol styles of the duct, cable tray, conduit and pipe families, and
 * finds the style and symbol scale a member draws with. Constant shape tables drive the making: a
 * creator puts a style in its family's dictionary, and appendViews turns table rows into views on
 * it. Member kinds, registered per system definition class, offer the same families by index. At
 * draw time tevbDefaultRiseDropStyle tries the system definition's own list first, then the
 * dictionary, which it fills with defaults if nothing is found. tevbRiseDropSymbolScale builds on
 * that answer and falls back to a scale of 1.
 */
#include "tessaly45/family/risedrop.h"

#include "tessaly45/base/levelfiling.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/versionfiling.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familyrecord.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/definitions/partrecords.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zk/filer/dxffiler.h"
#include "zk/trace.h"

#include <cmath>
#include <memory>
#include <vector>

const char* const kTevbFailedAddingDefinition = "Failed adding new definition to table.";

namespace {

using Ensure = Zkad::ErrorStatus (*)(ZkDbObjectId&, ZkDbDatabase*);

// One view of a shape's set: the block, the view index, the name's string id, the
// representation's string id (620 "1 Line", 621 "2 Line").
struct ViewRow {
    Ensure ensure;
    int32_t viewIndex;
    int nameString;
    int repString;
};

// A shape's views in their order: drop 2-line, rise 2-line, drop 1-line, rise 1-line, drop tee
// 1-line; and the drop block with edges, ensured but shown by no view.
struct ShapeRows {
    // The shape number handed to each view made from these rows: 0, 1 and 2 for the three tables
    // below. tevbRiseDropSymbolScale compares a view's kind with the connector profile's shape
    // type, and defaultStyleName chooses among the duct styles by the same numbers, so the three
    // places must agree.
    int32_t kind;
    Ensure withEdges;
    // The order carries meaning: createDefault takes the first four rows and so leaves out the
    // tee, while the database defaults take all five. A new row put before the tee would shift
    // what the default styles get.
    ViewRow views[5];
};

const ShapeRows kRect = {0,
                         tevbEnsureRectDrop2LineWithEdgesBlock,
                         {{tevbEnsureRectDrop2LineBlock, 1, 504, kTevbTwoLineName},
                          {tevbEnsureRectRise2LineBlock, 0, 506, kTevbTwoLineName},
                          {tevbEnsureRectDrop1LineBlock, 1, 502, kTevbOneLineName},
                          {tevbEnsureRectRise1LineBlock, 0, 505, kTevbOneLineName},
                          {tevbEnsureRectDrop1LineTeeBlock, 5, 503, kTevbOneLineName}}};
const ShapeRows kRound = {1,
                          tevbEnsureCircDrop2LineWithEdgesBlock,
                          {{tevbEnsureCircDrop2LineBlock, 1, 494, kTevbTwoLineName},
                           {tevbEnsureCircRise2LineBlock, 0, 496, kTevbTwoLineName},
                           {tevbEnsureCircDrop1LineBlock, 1, 492, kTevbOneLineName},
                           {tevbEnsureCircRise1LineBlock, 0, 495, kTevbOneLineName},
                           {tevbEnsureCircDrop1LineTeeBlock, 5, 493, kTevbOneLineName}}};
const ShapeRows kOval = {2,
                         tevbEnsureOvalDrop2LineWithEdgesBlock,
                         {{tevbEnsureOvalDrop2LineBlock, 1, 499, kTevbTwoLineName},
                          {tevbEnsureOvalRise2LineBlock, 0, 501, kTevbTwoLineName},
                          {tevbEnsureOvalDrop1LineBlock, 1, 497, kTevbOneLineName},
                          {tevbEnsureOvalRise1LineBlock, 0, 500, kTevbOneLineName},
                          {tevbEnsureOvalDrop1LineTeeBlock, 5, 498, kTevbOneLineName}}};

// Appends the first count views of a shape through add (a failing block or record leaves its
// view out).
template <class Add>
void appendViews(const ShapeRows& shape, int count, ZkDbDatabase* db, Add&& add) {
    for (int i = 0; i < count; ++i) {
        const ViewRow& row = shape.views[i];
        ZkDbObjectId block;
        // A failure skips this row and not the rest, so a style may end up with fewer views than
        // count and the caller is not told.
        if (row.ensure(block, db) != Zkad::eOk) continue;
        TevbMvPartViewDef* view = nullptr;
        if (tevbCreateBlockViewDef(view, block, row.viewIndex, tevbText(row.nameString),
                                   tevbText(row.repString), shape.kind, db) != Zkad::eOk ||
            !view)
            continue;
        // The style owns the view once add accepts it. A refused view has no owner, so it is
        // deleted here.
        if (add(view) != Zkad::eOk) delete view;
    }
}

// The database defaults of a family's style: the part definition's, then the five views of
// each of its shapes.
Zkad::ErrorStatus riseDropDatabaseDefaults(TevbImpMvPartBaseDef* style, ZkDbDatabase* db,
                                           std::initializer_list<const ShapeRows*> shapes) {
    // The qualified name runs the part definition's level directly. The family's own
    // setDatabaseDefaults calls this function, so a virtual call would come straight back here
    // without end.
    style->TevbImpMvPartBaseDef::setDatabaseDefaults(db);
    for (const ShapeRows* shape : shapes) {
        // The call is made for its effect on the drawing, which should hold the block with edges;
        // neither the id nor the status is used.
        ZkDbObjectId unused;
        shape->withEdges(unused, db);
        // Views pile up across the shapes in the order given: a duct style gets up to 15,
        // rectangular, then round, then oval, and a pipe style up to 5.
        appendViews(*shape, 5, db, [style](TevbMvPartViewDef* v) { return style->addViewDef(v); });
    }
    return Zkad::eOk;
}

// A default style of a family: made under name when the dictionary lacks it.
template <class DbStyle, class Dict>
Zkad::ErrorStatus createDefault(Dict& dict, const char* name, const ShapeRows& shape,
                                ZkDbDatabase* db) {
    // A style already under this name is left as it is, edited or not, so the creators can be
    // called again without replacing or doubling anything.
    if (dict.has(name)) return Zkad::eOk;
    auto* style = new DbStyle;
    tevSetDefaultsIfWritable(style, db);
    ZkDbObjectId id;
    // Until the dictionary takes the style it belongs to this function, which deletes it on
    // failure. After a successful add the drawing owns it, and it must be closed instead.
    if (dict.add(name, style, id) != Zkad::eOk) {
        delete style;
        zkTrace(kTevbFailedAddingDefinition);
        return Zkad::eInvalidInput;
    }
    // The style is still open from the add, so views can go straight onto it. The count of 4 stops
    // before the drop tee row.
    appendViews(shape, 4, db, [style](TevbMvPartViewDef* v) { return style->addViewDef(v); });
    style->close();
    return Zkad::eOk;
}

// The drawing a creator works in without one given.
using FallbackDrawing = ZkDbDatabase* (*)();

// Whether the drawing has a usable dictionary of type Dict. A null db is replaced through the
// reference, so the caller goes on with the fallback drawing; with no drawing at all the answer is
// false and no dictionary is built.
template <class Dict>
bool openDict(ZkDbDatabase*& db, FallbackDrawing fallback = &zkdbWorkingDatabase) {
    if (!db) db = fallback();
    return db && Dict(db).isUsable();
}

// The one default style of a family of one shape, in its dictionary Dict (without a drawing, in
// the fallback's).
template <class DbStyle, class Dict>
Zkad::ErrorStatus createOnlyDefault(ZkDbDatabase* db, const char* name, const ShapeRows& shape,
                                    FallbackDrawing fallback) {
    // Must come before dict is constructed, because this call is what fills in a null db.
    if (!openDict<Dict>(db, fallback)) return Zkad::eInvalidInput;
    Dict dict(db);
    return createDefault<DbStyle>(dict, name, shape, db);
}

} // namespace

// Defines a family's implementation class, database class and dictionary together. The trailing
// arguments are pointers to its shape tables, in the order the database defaults append their
// views. copyFrom copies just the base level, so a field added to one of these classes would need
// copying of its own.
#define TEVB_DEFINE_RISEDROP_STYLE(FAMILY, DICTNAME, ...)                                          \
    TEV_RX_DEFINE_FILED(TevbImp##FAMILY##RiseDropStyle, TevbImpMvPartBaseDef,                      \
                        &TevbImp##FAMILY##RiseDropStyle::create)                                   \
    TEV_RX_DEFINE_PERSISTENT(TevbDb##FAMILY##RiseDropStyle, TevbDbMvPartBaseDef,                   \
                             &TevbDb##FAMILY##RiseDropStyle::create)                               \
    TEVB_DEFINE_DICT(TevbDict##FAMILY##RiseDropStyle, DICTNAME, TevbDb##FAMILY##RiseDropStyle,     \
                     true)                                                                         \
    ZkRxObject* TevbImp##FAMILY##RiseDropStyle::create() {                                         \
        return new TevbImp##FAMILY##RiseDropStyle;                                                 \
    }                                                                                              \
    Zkad::ErrorStatus TevbImp##FAMILY##RiseDropStyle::copyFrom(const ZkRxObject* other) {          \
        const TevbImp##FAMILY##RiseDropStyle* src = nullptr;                                       \
        return tevbCopyBaseLevel<TevbImpMvPartBaseDef>(*this, other, src);                         \
    }                                                                                              \
    TEV_VERSION_WORD_FILING(TevbImp##FAMILY##RiseDropStyle, TevbImpMvPartBaseDef)                  \
    Zkad::ErrorStatus TevbImp##FAMILY##RiseDropStyle::setDatabaseDefaults(ZkDbDatabase* db) {      \
        return riseDropDatabaseDefaults(this, db, {__VA_ARGS__});                                  \
    }

TEVB_DEFINE_RISEDROP_STYLE(Duct, "TEVB_DUCT_RISEDROP_STYLES", &kRect, &kRound, &kOval)
// The cable tray dictionary is spelled so in drawings.
TEVB_DEFINE_RISEDROP_STYLE(CableTray, "TEVB_CABLETARY_RISEDROP_STYLES", &kRect)
TEVB_DEFINE_RISEDROP_STYLE(Conduit, "TEVB_CONDUIT_RISEDROP_STYLES", &kRound)
TEVB_DEFINE_RISEDROP_STYLE(Pipe, "TEVB_PIPE_RISEDROP_STYLES", &kRound)

#undef TEVB_DEFINE_RISEDROP_STYLE

Zkad::ErrorStatus tevbCreateDefaultDuctRiseDropStyles(ZkDbDatabase* db) {
    if (!openDict<TevbDictDuctRiseDropStyle>(db)) return Zkad::eInvalidInput;
    TevbDictDuctRiseDropStyle dict(db);
    // Each duct shape gets a style of its own, unlike the database defaults, which put all three
    // shapes on one style. The first failure ends the loop: if the round style fails, the
    // rectangular one stays and the oval one is not tried. A later call passes over the names
    // already there and resumes with the missing ones.
    for (const auto& entry :
         {std::make_pair("DUCTRECTRISEDROP", &kRect), std::make_pair("DUCTROUNDRISEDROP", &kRound),
          std::make_pair("DUCTOVALRISEDROP", &kOval)}) {
        Zkad::ErrorStatus es =
            createDefault<TevbDbDuctRiseDropStyle>(dict, entry.first, *entry.second, db);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

// With a null db this works in tevbCurrentDrawing's drawing, as the conduit's creator does; the
// duct's and pipe's use the working database. Callers that care which drawing receives the style
// should pass one.
Zkad::ErrorStatus tevbCreateDefaultCableTrayRiseDropStyle(ZkDbDatabase* db) {
    return createOnlyDefault<TevbDbCableTrayRiseDropStyle, TevbDictCableTrayRiseDropStyle>(
        db, "CABLETRAYRECTRISEDROP", kRect, &tevbCurrentDrawing);
}

Zkad::ErrorStatus tevbCreateDefaultConduitRiseDropStyle(ZkDbDatabase* db) {
    return createOnlyDefault<TevbDbConduitRiseDropStyle, TevbDictConduitRiseDropStyle>(
        db, "CONDUITROUNDRISEDROP", kRound, &tevbCurrentDrawing);
}

Zkad::ErrorStatus tevbCreateDefaultPipeRiseDropStyle(ZkDbDatabase* db) {
    return createOnlyDefault<TevbDbPipeRiseDropStyle, TevbDictPipeRiseDropStyle>(
        db, "PIPEROUNDRISEDROP", kRound, &zkdbWorkingDatabase);
}

// ---------------------------------------------------------------------------------------------
// The system definitions' kinds: the rise and drop families each domain lists, in the order
// their styles are added (the duct's; the conduit's, then the cable tray's; the pipe's).

namespace {

// The class that marks a style as belonging to a family. The member kinds answer with it, and
// tevbDefaultRiseDropStyle uses it to pick the family's styles out of a system definition's list.
const ZkRxClass* styleClass(TevbDomain family) {
    switch (family) {
    case TevbDomain::Duct:
        return TevbDbDuctRiseDropStyle::desc();
    case TevbDomain::CableTray:
        return TevbDbCableTrayRiseDropStyle::desc();
    case TevbDomain::Conduit:
        return TevbDbConduitRiseDropStyle::desc();
    case TevbDomain::Pipe:
        return TevbDbPipeRiseDropStyle::desc();
    }
    return nullptr;
}

ZkDbObjectId defaultId(TevbDomain family, ZkDbDatabase* db) {
    switch (family) {
    case TevbDomain::Duct:
        return TevbDictDuctRiseDropStyle(db).getDefaultId();
    case TevbDomain::CableTray:
        return TevbDictCableTrayRiseDropStyle(db).getDefaultId();
    case TevbDomain::Conduit:
        return TevbDictConduitRiseDropStyle(db).getDefaultId();
    case TevbDomain::Pipe:
        return TevbDictPipeRiseDropStyle(db).getDefaultId();
    }
    return ZkDbObjectId();
}

// Hands db on unchanged, so a null one is resolved by the fallback of the creator chosen.
Zkad::ErrorStatus createDefaults(TevbDomain family, ZkDbDatabase* db) {
    switch (family) {
    case TevbDomain::Duct:
        return tevbCreateDefaultDuctRiseDropStyles(db);
    case TevbDomain::CableTray:
        return tevbCreateDefaultCableTrayRiseDropStyle(db);
    case TevbDomain::Conduit:
        return tevbCreateDefaultConduitRiseDropStyle(db);
    case TevbDomain::Pipe:
        return tevbCreateDefaultPipeRiseDropStyle(db);
    }
    return Zkad::eInvalidInput;
}

// The kind of the system definitions of one domain: up to two rise and drop families.
class SystemDefKind : public TevbMemberKind {
public:
    // The array has two slots, so a single family fills both; count_ is 1, and valid keeps the
    // second slot from being reached.
    constexpr SystemDefKind(TevbDomain first) : families_{first, first}, count_(1) {}
    constexpr SystemDefKind(TevbDomain first, TevbDomain second)
        : families_{first, second}, count_(2) {}
    int riseDropFamilyCount() const override { return count_; }
    const ZkRxClass* riseDropStyleClass(int family) const override {
        return valid(family) ? styleClass(families_[family]) : nullptr;
    }
    ZkDbObjectId riseDropDefaultId(int family, ZkDbDatabase* db) const override {
        return valid(family) ? defaultId(families_[family], db) : ZkDbObjectId();
    }
    Zkad::ErrorStatus createRiseDropDefaults(int family, ZkDbDatabase* db) const override {
        // A family index out of range is an error here, while the two queries above answer it with
        // null.
        return valid(family) ? createDefaults(families_[family], db) : Zkad::eInvalidInput;
    }

private:
    // Guards the array access in the three methods above. The index is a position in this kind's
    // own list, not a TevbDomain value.
    bool valid(int family) const { return family >= 0 && family < count_; }
    TevbDomain families_[2];
    int count_;
};

const SystemDefKind kDuctSystemKind{TevbDomain::Duct};
// The order fixes the indexes callers use: family 0 is the conduit and family 1 the cable tray.
// For the duct and pipe kinds, index 1 is out of range and gives a null class.
const SystemDefKind kElecSystemKind{TevbDomain::Conduit, TevbDomain::CableTray};
const SystemDefKind kPipeSystemKind{TevbDomain::Pipe};
// Holds the address of each desc function, not its result, so building the table does not ask for
// a class descriptor.
const TevbMemberKindRow kSystemDefKinds[] = {
    {&TevbImpDuctSystemDef::desc, &kDuctSystemKind},
    {&TevbImpElecSystemDef::desc, &kElecSystemKind},
    {&TevbImpPipeSystemDef::desc, &kPipeSystemKind},
};

} // namespace

// Registering and unregistering pass the same static table, so both cover the same classes and the
// kinds it points to outlive the registration.
void tevbRegisterRiseDropKinds() {
    tevbRegisterMemberKinds(kSystemDefKinds);
}

void tevbUnregisterRiseDropKinds() {
    tevbUnregisterMemberKinds(kSystemDefKinds);
}

// ---------------------------------------------------------------------------------------------
// The style and the symbol scale a member draws with.

namespace {

// The family of a run or fitting, told by the names of its class and its parents (the run and
// fitting families sit in folders beside this one).
bool familyOf(const ZkDbObject* object, TevbDomain& family) {
    static const struct {
        const char* run;
        const char* fitting;
        TevbDomain family;
    } kFamilies[] = {
        {"TevbDbDuct", "TevbDbDuctFitting", TevbDomain::Duct},
        {"TevbDbPipe", "TevbDbPipeFitting", TevbDomain::Pipe},
        {"TevbDbCableTray", "TevbDbCableTrayFitting", TevbDomain::CableTray},
        {"TevbDbConduit", "TevbDbConduitFitting", TevbDomain::Conduit},
    };
    // Climbs from the object's own class to its ancestors, so a class derived from a run or
    // fitting gets its parent's family. With no match, family is left unset and the caller must go
    // by the result.
    for (const ZkRxClass* c = object->isA(); c; c = c->myParent())
        for (const auto& row : kFamilies)
            if (c->name() == row.run || c->name() == row.fitting) {
                family = row.family;
                return true;
            }
    return false;
}

// The family's default style name for a shape kind; null when it looks up none.
const char* defaultStyleName(TevbDomain family, int kind) {
    // Only the duct has a style per shape, so kind is ignored for the other families. A duct kind
    // such as 3 has no name, and lookUpDefault then goes on without one.
    switch (family) {
    case TevbDomain::Duct:
        return kind == 0   ? "DUCTRECTRISEDROP"
               : kind == 1 ? "DUCTROUNDRISEDROP"
               : kind == 2 ? "DUCTOVALRISEDROP"
                           : nullptr;
    case TevbDomain::Pipe:
        return "PIPEROUNDRISEDROP";
    case TevbDomain::CableTray:
        return "CABLETRAYRECTRISEDROP";
    case TevbDomain::Conduit:
        return "CONDUITROUNDRISEDROP";
    }
    return nullptr;
}

template <class Dict>
Zkad::ErrorStatus lookUpDefault(ZkDbObjectId& out, ZkDbDatabase* db, const char* name,
                                TevbDomain family) {
    if (!db) db = zkdbWorkingDatabase();
    Dict dict(db);
    if (!db || !dict.isUsable()) return Zkad::eInvalidInput;
    // A name that is not found leaves out as the caller passed it, so an id already in it survives
    // and the step below is skipped.
    if (name) {
        ZkDbObjectId found;
        if (dict.getAt(name, found) == Zkad::eOk) out = found;
    }
    if (out.isNull()) {
        // The status is ignored on purpose of the next line: whatever the creating managed, the
        // dictionary's default id is the answer. It may still be null although eOk is returned.
        createDefaults(family, db);
        out = dict.getDefaultId();
    }
    return Zkad::eOk;
}

} // namespace

// Finds the style in three steps: the first of the family's styles listed by the system
// definition, then the dictionary's style named for the family and kind, then the dictionary's
// default after the standard styles are made. It returns eOk and leaves out untouched for an
// object of no known family, or when the definition's list cannot be read, so callers must test
// the id as well as the status. The last step can add styles to the drawing.
Zkad::ErrorStatus tevbDefaultRiseDropStyle(ZkDbObjectId& out, const ZkDbObject* object,
                                           const ZkDbObject* system, int kind, ZkDbDatabase* db) {
    const auto* def = TevbDbSystemDef::cast(system);
    if (!object || !def) return Zkad::eInvalidInput;
    TevbDomain family;
    if (!familyOf(object, family)) return Zkad::eOk;
    const TevbImpSystemDef* imp = def->getImpForRead();
    if (!imp) return Zkad::eOk;
    std::vector<ZkDbObjectId> listed;
    if (imp->getMembersOfClass(styleClass(family), listed) != Zkad::eOk) return Zkad::eOk;
    if (!listed.empty()) {
        // The first listed style wins whatever kind was asked for; kind matters only for the
        // dictionary lookup below.
        out = listed.front();
        return Zkad::eOk;
    }
    const char* name = defaultStyleName(family, kind);
    // The member's own drawing holds its styles: seen through an external reference, the
    // drawing drawn is another, whose dictionaries neither name the member's styles nor are to
    // be given defaults by the draw.
    if (ZkDbDatabase* home = object->database()) db = home;
    switch (family) {
    case TevbDomain::Duct:
        return lookUpDefault<TevbDictDuctRiseDropStyle>(out, db, name, family);
    case TevbDomain::CableTray:
        return lookUpDefault<TevbDictCableTrayRiseDropStyle>(out, db, name, family);
    case TevbDomain::Conduit:
        return lookUpDefault<TevbDictConduitRiseDropStyle>(out, db, name, family);
    case TevbDomain::Pipe:
        return lookUpDefault<TevbDictPipeRiseDropStyle>(out, db, name, family);
    }
    return Zkad::eOk;
}

// Gives the scale for the symbol of representation rep. The first view that fits the connector's
// shape and asks for scaling decides; whatever prevents an answer, from a missing member to a
// style that does not open, gives 1, 1, 1.
ZkGeScale3d tevbRiseDropSymbolScale(const double* size, const std::string& rep,
                                    const TevbDbBuildingServiceMember* member,
                                    const ZkDbObject* system, ZkDbDatabase* db) {
    const ZkGeScale3d none(1.0, 1.0, 1.0);
    if (!member || !system) return none;
    // The shape of the connector nearest to the origin. The question changes nothing, so it is
    // put to the implementation of a member that is open for read, as it is while it draws.
    int32_t shape = -3;
    if (const TevbImpBuildingServiceMember* imp = member->getImpForRead()) {
        ZkGePoint3d point;
        int32_t connector = 0;
        ZkDbObjectId systemId, profileId;
        ZkGeVector3d direction;
        if (imp->getNearestConnector(ZkGePoint3d::kOrigin, point, connector, systemId, profileId,
                                     direction) == Zkad::eOk &&
            !profileId.isNull()) {
            // If the profile does not open, shape keeps its starting value of -3, just as when no
            // connector or profile is found.
            ZkDbObjectPointer<TevbDbProfileDef> profile(profileId, ZkDb::kForRead);
            if (profile) shape = profile->getShapeType();
        }
    }
    ZkDbObjectId styleId;
    // The 1 matters only for a duct whose system lists no style, where it asks for
    // DUCTROUNDRISEDROP. The shape found above plays no part here; it picks among the style's
    // views further down.
    if (tevbDefaultRiseDropStyle(styleId, member, system, 1, db) != Zkad::eOk) return none;
    ZkDbObjectPointer<TevbDbMvPartBaseDef> style(styleId, ZkDb::kForRead);
    // Needed even after eOk, since the lookup can succeed and leave the id null.
    if (!style || rep.empty()) return none;
    // Read through the definition as it is open: for read.
    const TevbDbMvPartBaseDef& definition = *style.object();
    TevbViewBlockMap blocks;
    if (definition.collectRepViewBlocks(rep, blocks) != Zkad::eOk) return none;
    for (const auto& entry : blocks) {
        const TevbMvPartViewDef* view = definition.getViewDef(entry.first);
        if (!view) continue;
        const int32_t kind = view->getKind();
        // A view of kind -3 fits every shape. When the member's shape is unknown, shape is itself
        // -3, so those are the only views that pass.
        if (kind != shape && kind != -3) continue;
        if (view->usesAnnotationScale()) {
            // The drawn size over the view's reference size: 96 against a reference of 48 gives 2,
            // and an own scale of 1, 2, 1 then makes 2, 4, 2. A null size counts as 1.
            const double s = size ? *size : 1.0;
            const double reference = view->getReferenceScale();
            // A reference of practically zero would blow up the division, so the size is then used
            // by itself: 96 with reference 0 gives 96.
            const double f = std::fabs(reference) <= 1e-8 ? s : s / reference;
            ZkGeScale3d scale(f, f, f);
            if (view->usesOwnScale()) {
                const ZkGeScale3d& own = view->getScale();
                scale = ZkGeScale3d(f * own.sx, f * own.sy, f * own.sz);
            }
            return scale;
        }
        // Without annotation scaling the size has no effect and the view's own scale is returned
        // as it stands. A fitting view with neither setting does not end the search; the loop goes
        // on to the next one.
        if (view->usesOwnScale()) return view->getScale();
    }
    return none;
}
