#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/versionfiling.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "zk/db/object.h"
#include "zk/db/objectid.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class TevDbDictRecord;
class TevbAcisBody;
class TevbGeCurveSweep;
class TevbImpBuildingServiceMember;
class TevProfile;
class ZkGeCurve3d;
struct TevbCustomSegmentBlockData;
struct ZkGeVector3d;
class ZkDbDatabase;
class ZkDbEntity;

// What every member display shares: the per-draw data that holds the member's style and
// system definition open for read while a draw lasts, and the representation base that runs
// the begin and end of a draw around the family's own steps.
//
// The begin: the representation base's begin (the context, the entity, the display properties
// for the owners); the per-draw data and the member of the representation's classes (3 when
// either is not); then the family's begin (beginMemberDraw), built from the steps below: the
// style, the system definition, the pending-open answer and the display properties of the
// member, its style and its system definition. Whatever a refused begin opened is closed again
// by the refusal itself, whether or not the end follows; the end closes it too.
//
// Neither class is a runtime class of its own: the families' classes name the platform's
// per-draw data and representation as their parents, so the class tree and the filed bytes
// are those of the families.

// The data of one draw of one member, from beginDraw to endDraw. Style and SystemDef are the
// classes the style and the system definition are opened as (an object of another class is
// not opened).
template <class Style = ZkDbObject, class SystemDef = ZkDbObject>
class TevbMemberDrawData : public TevDispRepTData {
public:
    Style* style = nullptr;                // open for read while the draw lasts, or null
    SystemDef* systemDefinition = nullptr; // open for read while the draw lasts, or null

    ~TevbMemberDrawData() override { closeOpened(); }

    // Closes the style, the system definition and the display properties, forgets the context
    // and the member drawn.
    void release() {
        closeOpened();
        drawContext = nullptr;
        forgetMember();
    }

protected:
    TevbMemberDrawData() = default;
    // Clears what the family's data keeps of the member drawn (its member pointers and flags).
    virtual void forgetMember() {}

private:
    void closeOpened() {
        if (style) style->close();
        style = nullptr;
        if (systemDefinition) systemDefinition->close();
        systemDefinition = nullptr;
        if (displayProps) displayProps->close();
        displayProps = nullptr;
    }
};

// A step of a draw inside the bracket of one display component, for the entity drawn: nothing
// without a component or a context; the step runs when the component is shown, and the end
// follows every begin (as the display system requires).
template <class Draw>
void tevbInComponent(TevDrawContext* ctx, const ZkDbEntity* entity, const TevDispComp* component,
                     Draw&& draw) {
    if (!component || !ctx) return;
    if (tevBeginDisplayComponent(ctx, entity, component)) draw();
    tevEndDisplayComponent(ctx, entity, component);
}
// The same in the draw's context, for its entity.
template <class Draw>
void tevbInComponent(const TevDispRepTData* data, const TevDispComp* component, Draw&& draw) {
    tevbInComponent(data->drawContext, data->entity, component, std::forward<Draw>(draw));
}

// The pending-open answer of a begin: 151 while the drawing's open has not completed, 0
// otherwise, once the block-reference changes queued for the drawing are processed (so that a
// member draws with the joins they make).
Zkad::ErrorStatus tevbDrawingOpenPendingAnswer(ZkDbDatabase* db);
// The same for a member drawn as a body, which needs the context's graphics back end (151
// without one) and draws in the context's drawing (the member's when the context has none); db
// is that drawing.
Zkad::ErrorStatus tevbMemberDrawPendingAnswer(const TevDrawContext* ctx, const ZkDbEntity& member,
                                              ZkDbDatabase*& db);

// What a member drawn as a body takes from the view in its begin, the same for runs, fittings
// and multi-segment members: whether interference is highlighted (the drawing alerts on it and
// no copy is under way), the draw mode (tevbMemberDrawMode), the view direction's index, and
// whether a view straight down draws through the member's cached plan graphics (lying flat to
// the view outside draw mode 3, or in draw mode 0 when the drawing saves cached graphics).
// orientation is how the member lies to the view (0 its normal along the view).
struct TevbBodyDrawView {
    bool showInterference = false;
    int drawMode = 0;
    int viewIndex = 0;
    bool usePlanGraphics = false;
};
TevbBodyDrawView tevbBodyDrawView(const TevDrawContext& ctx, ZkDbDatabase* db, int orientation);
// True when the context's view direction, in the frame of what is drawn (a block's, seen through
// its reference), is +Z (within the host's tolerance): where a member's flat draw modes draw its
// curves flat.
bool tevbViewAlongZ(const TevDrawContext& ctx);
// A direction of the world (the view, the world's +Z) in the frame of what the context draws now,
// carried on by frame: the identity for the member's own frame, a block reference's matrix for
// lines a member builds in that matrix (the world's direction then when it is the context's
// whole model transform). Unit length; the world's direction when it cannot be carried.
ZkGeVector3d tevbWorldDirectionIn(const TevDrawContext& ctx, const ZkGeVector3d& world,
                                  const ZkGeMatrix3d& frame = ZkGeMatrix3d::kIdentity);
// Whether a representation's display name is the display system's standard name of the model
// view (ignoring case).
bool tevbIsModelDisplayName(const std::string& name);
// Where the member meets the objects around it (tevbHighlightInterferences), drawn in the
// drawing's collision colour.
void tevbDrawMemberInterferences(TevDrawContext* ctx, const ZkDbObject* member);

// The drawing steps straight runs and fittings take in one order, each a member function of the
// representation (Rep) over its per-draw data: custom segment blocks, the member's own two steps
// (its path, then what sits at its ends or the fitting's body), its outline, its symbols, its
// hatch and its pattern.
template <class Rep, class Data> struct TevbMemberDrawSteps {
    using Step = void (Rep::*)(Data*);
    Step customBlocks, first, second, outline, symbols, hatch, pattern;
};
// Runs the steps for a draw in draw mode mode, the outline and the pattern not in draw mode 3;
// true when the draw ends with them (draw mode 1).
template <class Rep, class Data>
bool tevbDrawMemberSteps(Rep& rep, Data* data, int mode,
                         const TevbMemberDrawSteps<Rep, Data>& steps) {
    (rep.*steps.customBlocks)(data);
    (rep.*steps.first)(data);
    (rep.*steps.second)(data);
    if (mode != 3) (rep.*steps.outline)(data);
    (rep.*steps.symbols)(data);
    (rep.*steps.hatch)(data);
    if (mode != 3) (rep.*steps.pattern)(data);
    return mode == 1;
}

// The width and height a custom segment block takes from a segment's start profile: the
// profile's when it has a shape, else 1 by 1.
void tevbSegmentBlockSize(const TevProfile* profile, double& width, double& height);
// Draws one custom segment block along path (given in the coordinates inner places in the
// member's frame; member coordinates for the identity), sized width by height and turned by the
// member's normal up: seen along +Z in draw mode 1 the frame rises by half the height, in draw
// mode 2 it lies at zero elevation. Moves path into the world.
void tevbDrawSegmentBlockAlong(TevDrawContext* ctx, const TevbCustomSegmentBlockData& block,
                               ZkGeCurve3d& path, ZkGeMatrix3d frame, const ZkGeMatrix3d& inner,
                               int drawMode, const ZkGeVector3d& up, double width, double height);

// The start profile of a segment marked (flag bit 3) to show its start in plan: null for no
// segment, an unmarked one, or a profile that cannot be built or is empty.
std::unique_ptr<TevProfile> tevbMarkedStartProfile(const TevbGeCurveSweep* sweep);
// Draws the mark at a segment's start: the outline (its points' x and y, in the profile's
// plane) swept a hair's breadth (0.0001) from start along dir, both placed by frame; nothing
// for a direction of no length or an empty body.
void tevbDrawStartMark(TevDrawContext* ctx, const std::vector<ZkGePoint3d>& outline,
                       const ZkGeMatrix3d& frame, const ZkGePoint3d& start,
                       const ZkGeVector3d& dir);

// The data of one draw of a member drawn as a body (runs, fittings, multi-segment members):
// beside the style, system definition and display properties, the member's placement, how the
// member lies to the view and what the begin takes from the view (the view's answers,
// TevbBodyDrawView).
class TevbBodyDrawData : public TevbMemberDrawData<>, public TevbBodyDrawView {
public:
    // The member's coordinate system (its own coordinates to the world), and back.
    ZkGeMatrix3d placement;
    ZkGeMatrix3d inversePlacement;
    // How the member lies to the view: 0 its normal along the view, 1 its path along the view,
    // 2 its normal across the view, 3 any other way (or a path without tangent).
    int orientation = 0;

protected:
    TevbBodyDrawData() = default;
};

// Draws a kernel solid of a member drawn as a body: in draw mode 1 the solid itself; in draw
// mode 3 its silhouettes and the solid in colour 255 (with setBack, first moved back along the
// view by twice the drawing's offset distance, behind its own silhouettes); otherwise its
// silhouettes when the member lies obliquely to the view (orientation 3) or silhouetteOnly,
// else its visible lines (flattened in draw mode 2 seen along +Z). Takes the solid.
void tevbDrawBodySolid(TevbBodyDrawData* data, std::unique_ptr<TevbAcisBody> solid,
                       bool silhouetteOnly, bool setBack);
// The same of a solid that lies in the member's own frame (the data's placement carries it into
// the frame drawn). Its visible lines are found there, the view taken into that frame, and
// carried out: the hidden-line pass sees the same body along the same direction wherever the
// member stands and however it is turned, so that where edges lie over one another in the view
// it keeps the same of them (it otherwise followed the last digits of the placed coordinates).
// Its silhouettes are found there alike. The solid is placed first only to be drawn as a body.
void tevbDrawOwnFrameSolid(TevbBodyDrawData* data, std::unique_ptr<TevbAcisBody> solid,
                           bool silhouetteOnly, bool setBack);

// The end of the begin of a member drawn as a body, after its style, system definition and
// display properties (openMemberDraw): the context, the member's (imp's) placement, how the
// member lies to the view (3 for a member without a path) and what the view asks in the drawing
// db.
Zkad::ErrorStatus tevbBeginBodyView(TevDrawContext* ctx, ZkDbDatabase* db,
                                    const TevbImpBuildingServiceMember& imp,
                                    TevbBodyDrawData& data);

// The display-properties owners of a family whose members (Member) have a style of class Style
// and, unless SystemDef is void, a system definition of class SystemDef: a member gives its id and
// its style's; a style or a system definition of the family gives its own; anything else
// nothing.
template <class Member, class Style, class SystemDef = void>
void tevbCollectStyledOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                             std::vector<std::string>& names) {
    if (const Member* member = Member::cast(obj)) {
        ids.push_back(member->objectId());
        names.push_back(Member::desc()->name());
        ids.push_back(member->getStyleId());
        names.push_back(Style::desc()->name());
        return;
    }
    const ZkRxClass* own = nullptr;
    if (Style::cast(obj))
        own = Style::desc();
    else if constexpr (!std::is_void_v<SystemDef>)
        if (SystemDef::cast(obj)) own = SystemDef::desc();
    if (!own) return;
    ids.push_back(obj->objectId());
    names.push_back(own->name());
}

// The six view kinds every member family draws in. Their display names are the same for every
// family: "1 Line" (620), the 2-line (621), haloed-line (622) and schematic (623) names of the
// resource module, and the display system's standard model and plan names. kNone is a family's
// own representation base, which draws as no kind (its display name is empty).
enum class TevbViewKind { kOneLine, kTwoLine, kHaloedLine, kModel, kPlan, kSchematic, kNone };
std::string tevbViewKindDisplayName(TevbViewKind kind);

// The representation of one member class (Member) drawn with per-draw data of class Data (a
// TevbMemberDrawData). The family derives from it, names TevDbDispRep as its runtime parent,
// and fills its data in beginMemberDraw.
template <class Member, class Data> class TevbMemberDispRep : public TevDbDispRep {
public:
    using TevDbDispRep::TevDbDispRep;

    ZkRxClass* getObjectClass() const override { return Member::desc(); }
    ZkRxClass* getDrawDataClass() const override { return Data::desc(); }
    // The member alone owns display properties: its id and class name; nothing for other
    // objects.
    void collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                   std::vector<std::string>& names) const override {
        if (!Member::cast(obj)) return;
        ids.push_back(obj->objectId());
        names.push_back(Member::desc()->name());
    }

    // Whether this representation is the model kind (tevbIsModelDisplayName).
    bool isModelRepresentation() const { return tevbIsModelDisplayName(this->getDisplayName()); }
    // The view kind this representation draws as: a generic kind's (TevbMemberViewKind), which
    // the classes derived from it keep; kNone for the family's own base. A family's drawing
    // steps draw what their kind asks.
    virtual TevbViewKind viewKind() const { return TevbViewKind::kNone; }

    // Node snaps (mode 4): the member's (nodeSnapPoints); other modes add nothing; 3 for an
    // object of another class.
    Zkad::ErrorStatus getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                     std::vector<ZkGePoint3d>& points) const override {
        const Member* member = Member::cast(obj);
        if (!member) return Zkad::eInvalidInput;
        return snapMode == 4 ? nodeSnapPoints(*member, points) : Zkad::eOk;
    }
    // The node snap points of a member of the class (none by default): 0, or a refusal.
    virtual Zkad::ErrorStatus nodeSnapPoints(const Member&, std::vector<ZkGePoint3d>&) const {
        return Zkad::eOk;
    }

    // 0; 3 without per-draw data of the class or a member; else the family's begin, after which
    // nothing stays open on a refusal.
    Zkad::ErrorStatus beginDraw(TevDrawContext* ctx, TevDispRepTData* base) override {
        Zkad::ErrorStatus es = TevDbDispRep::beginDraw(ctx, base);
        if (es != Zkad::eOk) return es;
        Data* data = Data::cast(base);
        if (!data) return Zkad::eInvalidInput;
        Member* member = Member::cast(const_cast<ZkDbEntity*>(data->entity));
        es = member ? beginMemberDraw(ctx, *data, *member) : Zkad::eInvalidInput;
        if (es != Zkad::eOk) data->release();
        return es;
    }
    // Closes what the begin opened, then the base's end.
    Zkad::ErrorStatus endDraw(TevDispRepTData* base) override {
        if (Data* data = Data::cast(base)) data->release();
        return TevDbDispRep::endDraw(base);
    }

protected:
    // The family's begin for a member of the class: fills the data (0), or refuses.
    virtual Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, Data& data, Member& member) = 0;

    // The style opened for read (one open before is closed): 3 (left null) when it cannot be
    // opened as the data's class.
    static Zkad::ErrorStatus openStyle(Data& data, const ZkDbObjectId& id) {
        if (data.style) data.style->close();
        if (zkdbOpenObject(data.style, id, ZkDb::kForRead) == Zkad::eOk) return Zkad::eOk;
        data.style = nullptr;
        return Zkad::eInvalidInput;
    }
    // The system definition opened for read, or left null when it cannot be (or the id is null).
    static void openSystemDefinition(Data& data, const ZkDbObjectId& id) {
        if (data.systemDefinition) data.systemDefinition->close();
        if (id.isNull() || zkdbOpenObject(data.systemDefinition, id, ZkDb::kForRead) != Zkad::eOk)
            data.systemDefinition = nullptr;
    }
    // The display properties in force for the member, its style and its system definition
    // (null ids skipped); those the base's begin chose are closed first.
    void resolveDisplayProps(Data& data, const ZkDbObjectId& member, const ZkDbObjectId& style,
                             const ZkDbObjectId& system) const {
        if (data.displayProps) data.displayProps->close();
        data.displayProps = tevResolveDisplayProps(this, member, style, system);
    }
    // The begin of a member drawn as a body: its style (3 when it cannot be opened), its system
    // definition, the pending-open answer with graphics, then the display properties (the
    // system definition's only when it opened). db is the drawing the member draws in.
    Zkad::ErrorStatus openMemberDraw(TevDrawContext* ctx, Data& data, const Member& member,
                                     const ZkDbObjectId& styleId, const ZkDbObjectId& systemId,
                                     ZkDbDatabase*& db) const {
        Zkad::ErrorStatus es = openStyle(data, styleId);
        if (es != Zkad::eOk) return es;
        openSystemDefinition(data, systemId);
        es = tevbMemberDrawPendingAnswer(ctx, member, db);
        if (es != Zkad::eOk) return es;
        resolveDisplayProps(data, member.objectId(), styleId,
                            data.systemDefinition ? systemId : ZkDbObjectId());
        return Zkad::eOk;
    }
};

// The representation of a member drawn as a body (Data a TevbBodyDrawData): its grips and their
// move are the member's (bodyGripPoints, moveBodyGrips), its stretch points are its grips, and
// its begin ends with the view (openBodyDraw).
template <class Member, class Data> class TevbBodyDispRep : public TevbMemberDispRep<Member, Data> {
public:
    using TevbMemberDispRep<Member, Data>::TevbMemberDispRep;

    // The member's grips; 0 (nothing for an object of another class).
    Zkad::ErrorStatus getGripPoints(const ZkDbEntity* obj,
                                    std::vector<ZkGePoint3d>& points) const override {
        if (const Member* member = Member::cast(obj)) bodyGripPoints(*member, points);
        return Zkad::eOk;
    }
    // As the grips; 3 for an object of another class.
    Zkad::ErrorStatus getStretchPoints(const ZkDbEntity* obj,
                                       std::vector<ZkGePoint3d>& points) const override {
        if (!Member::cast(obj)) return Zkad::eInvalidInput;
        return this->getGripPoints(obj, points);
    }
    // 157 for an offset of no length; else the member's grips the indices name move by the
    // offset (nothing for an object of another class). 0. A stretch moves the same way.
    Zkad::ErrorStatus moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                       const ZkGeVector3d& offset) override {
        if (offset.isZeroLength()) return Zkad::eDegenerateGeometry;
        if (Member* member = Member::cast(obj)) moveBodyGrips(*member, indices, offset);
        return Zkad::eOk;
    }
    // The grips of a member of the class, and their move by an offset of some length.
    virtual void bodyGripPoints(const Member& member, std::vector<ZkGePoint3d>& points) const = 0;
    virtual void moveBodyGrips(Member& member, const std::vector<int>& indices,
                               const ZkGeVector3d& offset) = 0;

protected:
    // The begin of a member (imp its implementation) drawn as a body: its style (3 when it
    // cannot be opened), system definition, the pending-open answer with graphics and display
    // properties (openMemberDraw), then the view (tevbBeginBodyView).
    Zkad::ErrorStatus openBodyDraw(TevDrawContext* ctx, Data& data, const Member& member,
                                   const TevbImpBuildingServiceMember& imp,
                                   const ZkDbObjectId& styleId,
                                   const ZkDbObjectId& systemId) const {
        ZkDbDatabase* db = nullptr;
        Zkad::ErrorStatus es = this->openMemberDraw(ctx, data, member, styleId, systemId, db);
        if (es != Zkad::eOk) return es;
        return tevbBeginBodyView(ctx, db, imp, data);
    }
};

// The arc a grip move re-fits a segment to, through its start, middle and end as moved; up
// becomes the arc's normal unless it is parallel to it already. Null, up untouched, when the
// three points give no arc (they lie on one line).
std::unique_ptr<ZkGeCurve3d> tevbArcThroughMovedPoints(const ZkGePoint3d& start,
                                                       const ZkGePoint3d& middle,
                                                       const ZkGePoint3d& end, ZkGeVector3d& up);
// The point an arc (its curve) is re-fitted through when only one of its ends is dragged: the
// point at 0.0001 along its parameter from the end that stays (from the start when endMoved).
// False, middle untouched, when the arc's interval is no longer than that.
bool tevbArcPointNearKeptEnd(const ZkGeCurve3d& arc, bool endMoved, ZkGePoint3d& middle);

// The representations one class of a family is drawn with, by class name, in the order the
// display configuration takes them from: a view kind takes the first whose display name is the
// kind's standard name ("Plan", "Model"), else the first. The module hands each family's lists
// to the display system beside what the registry lists.
struct TevbRepresentationList {
    const char* objectClass;
    std::vector<std::string> representations;
};

// One view kind (Kind) of a family's representation (Base), as the class Derived: its creation,
// its display name, its kind (viewKind), and its level, which files its version word only (DWG:
// the level below, Int16 45; DXF: the level below, 100 the class name, 170 45). Derived declares
// its runtime members only: what a kind draws is the family base's drawing steps for that kind.
template <class Derived, class Base, TevbViewKind Kind> class TevbMemberViewKind : public Base {
public:
    using Base::Base;

    static ZkRxObject* create() { return new Derived; }
    std::string getDisplayName() const override { return tevbViewKindDisplayName(Kind); }
    TevbViewKind viewKind() const override { return Kind; }

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        return tevDwgInLevel<Base>(this, Derived::desc(), filer, TevNoItems{});
    }
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        return tevDwgOutLevel<Base>(this, filer, TevNoItems{});
    }
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override {
        return tevDxfInLevel<Base>(this, Derived::desc(), filer,
                                   [filer](int16_t) { return filer->filerStatus(); });
    }
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override {
        return tevDxfOutLevel<Base>(this, Derived::desc(), filer,
                                    [filer]() { return filer->filerStatus(); });
    }
};

// The six generic view kinds of a family over its representation base BASE, named after it:
// BASE1Line, BASE2Line, BASEHaloedLine, BASEModel, BASEPlan and BASESchematic, each a
// TevbMemberViewKind with its runtime members. The header declares them with
// TEVB_VIEW_KINDS_DECLARE(BASE), the source defines their runtime classes (persistent, the
// parent BASE) with TEVB_VIEW_KINDS_DEFINE(BASE).
#define TEVB_VIEW_KIND_DECLARE(CLASS, BASE, KIND)                                                  \
    class CLASS : public TevbMemberViewKind<CLASS, BASE, TevbViewKind::KIND> {                     \
        TEV_RX_DECLARE_MEMBERS(CLASS);                                                             \
                                                                                                   \
    public:                                                                                        \
        using TevbMemberViewKind<CLASS, BASE, TevbViewKind::KIND>::TevbMemberViewKind;             \
    };
#define TEVB_VIEW_KINDS_DECLARE(BASE)                                                              \
    TEVB_VIEW_KIND_DECLARE(BASE##1Line, BASE, kOneLine)                                            \
    TEVB_VIEW_KIND_DECLARE(BASE##2Line, BASE, kTwoLine)                                            \
    TEVB_VIEW_KIND_DECLARE(BASE##HaloedLine, BASE, kHaloedLine)                                    \
    TEVB_VIEW_KIND_DECLARE(BASE##Model, BASE, kModel)                                              \
    TEVB_VIEW_KIND_DECLARE(BASE##Plan, BASE, kPlan)                                                \
    TEVB_VIEW_KIND_DECLARE(BASE##Schematic, BASE, kSchematic)
// clang-format off
#define TEVB_VIEW_KINDS_DEFINE(BASE)                                                               \
    TEV_RX_DEFINE_PERSISTENT(BASE##1Line, BASE, &BASE##1Line::create)                              \
    TEV_RX_DEFINE_PERSISTENT(BASE##2Line, BASE, &BASE##2Line::create)                              \
    TEV_RX_DEFINE_PERSISTENT(BASE##HaloedLine, BASE, &BASE##HaloedLine::create)                    \
    TEV_RX_DEFINE_PERSISTENT(BASE##Model, BASE, &BASE##Model::create)                              \
    TEV_RX_DEFINE_PERSISTENT(BASE##Plan, BASE, &BASE##Plan::create)                                \
    TEV_RX_DEFINE_PERSISTENT(BASE##Schematic, BASE, &BASE##Schematic::create)
// clang-format on
