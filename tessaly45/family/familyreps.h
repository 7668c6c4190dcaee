#pragma once

#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/member/memberstyleid.h"
#include "tevbase/versionfiling.h"
#include "tevdisplay/display.h"
#include "zk/db/objectid.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TevbAcisBody;
class TevbCustomSegmentBlock;
class TevbDbDispPropsRun;
class TevDbDispProps;
class TevDbDispRep;
class TevDispComp;
class TevDispCompHatch;
class TevDrawContext;
class ZkDbDatabase;
class ZkDbEntity;
class ZkDbObject;
class ZkGeCurve2d;
class ZkGeMatrix3d;
struct ZkGePoint3d;
struct ZkGeVector3d;
class ZkRxClass;
class ZkRxObject;

// What the family representations of runs (rundisplays.h) and of fittings (fittingdisplays.h)
// share: the tables' compatible-representation lists, the class and properties look-ups, the
// display-properties owners of a family, the
// duct hatch of a body outline, and the definition of each table row's class.

// The representations a family's plan and model kinds are compatible with (';'-separated).
inline constexpr const char* kTevbPlanCompatibleReps =
    "TevDbDispRepWallPlan;TevDbDispRepWallRcp;TevDbDispRepSpacePlan;TevDbDispRepSpaceRcp;"
    "TevDbDispRepMemberPlanDesign;TevDbDispRepWallPlan100;TevDbDispRepWallPlan50";
inline constexpr const char* kTevbModelCompatibleReps =
    "TevDbDispRepWallModel;TevDbDispRepSpaceModel;TevDbDispRepMemberModelDesign";
// The representations schematic lines, label curves and schematic symbols are compatible with.
inline constexpr const char* kTevbSchematicCompatibleReps =
    "TevDbDispRepWallPlan;TevDbDispRepSpacePlan;TevDbDispRepMemberPlanDesign;"
    "TevDbDispRepWallPlan100;TevDbDispRepWallPlan50";

// The registered class of that name (null for none, or no name).
ZkRxClass* tevbRepClassNamed(const char* name);
// The names of a ';'-separated list, empty ones kept (none for no list).
std::vector<std::string> tevbSplitRepList(const char* list);
// Sets the representations rep is compatible with from a ';'-separated list (nothing for no
// list, or a representation without its implementation).
void tevbSetCompatibleReps(TevDbDispRep& rep, const char* list);

// The drawing a member's haloed lines are chosen in: its owner's (the working drawing for an
// owner outside any); null without an owner, a drawing, or a display configuration in it.
ZkDbDatabase* tevbHaloedDrawingOf(const ZkDbObject* owner);

// The haloed-line representation class repClass when another object's display takes a member of
// class memberClass's lines from it in db: null without the class, or while bodies are cached and
// the members' draw-mode override is off, when the drawing's display configuration answers and
// draws memberClass through none of its kinds with it. The drawing need not hold the
// representation yet: a member that has not drawn so far gives its neighbours the lines it will
// draw, whichever of them draws first.
ZkRxClass* tevbHaloedRepClassInUse(ZkDbDatabase* db, const ZkRxClass* memberClass,
                                   ZkRxClass* repClass);

// The display properties representation class repClass resolves in db for the owners (null ids
// skipped). When the drawing holds the representation, as its draw resolves them. Otherwise the
// first override along the owners, else the drawing's default properties of the representation,
// else free-standing properties of its properties class as the default ones are made: the
// question makes nothing in the drawing, so no handle depends on who asked before the first draw.
class TevbHaloedPropsLookup {
public:
    TevbHaloedPropsLookup(ZkDbDatabase* db, ZkRxClass* repClass,
                          const std::vector<ZkDbObjectId>& owners);
    ~TevbHaloedPropsLookup();
    TevbHaloedPropsLookup(const TevbHaloedPropsLookup&) = delete;
    TevbHaloedPropsLookup& operator=(const TevbHaloedPropsLookup&) = delete;
    // Null when nothing resolves.
    const TevDbDispProps* props() const { return props_; }

private:
    TevDbDispProps* opened_ = nullptr;
    std::unique_ptr<ZkRxObject> free_;
    const TevDbDispProps* props_ = nullptr;
};

// What a member's haloed lines show under its family's haloed-line representation: the display
// properties the representation resolves for the member, its style and its system definition
// (null ids skipped), read only when they are of the family's properties class (nothing shown
// otherwise).
// Component 0 gives the body, 2 the ends (a run's end graphics, a fitting's second lines, a
// custom fitting's other graphics), 4 the double-line pattern, and for an insulated member of
// some thickness whose properties have component 8, that component the insulation. thickness
// is how far the lines grow: the member's, 0 when component 8 is there and hidden. Each family
// chooses its lines from these answers.
struct TevbHaloedComponents {
    bool body = false;
    bool ends = false;
    bool pattern = false;
    bool insulation = false;
    double thickness = 0.0;
};
// The components shown by the properties representation class repClass resolves in db (of
// class propsClass, by name; see TevbHaloedPropsLookup) for the member, then its system
// definition: the look-up that chooses a member's haloed lines leaves the style out, so that an
// override on the style does not decide over the system definition's. Insulated says whether the
// insulation counts, and thickness is the member's insulation thickness. False, nothing read,
// when no properties resolve.
bool tevbHaloedComponentsShown(ZkDbDatabase* db, ZkRxClass* repClass, const ZkDbObjectId& memberId,
                               const ZkDbObjectId& systemId, const char* propsClass, bool insulated,
                               double thickness, TevbHaloedComponents& shown);

// Whether a member (its implementation; false for none) has an insulation, or a lining, of some
// thickness: what the insulation and lining steps of a family's representations ask first.
template <class Imp> bool tevbInsulated(const Imp* imp) {
    return imp && !tevbIsZero(imp->getInsulationThickness());
}
template <class Imp> bool tevbLined(const Imp* imp) {
    return imp && !tevbIsZero(imp->getLiningThickness());
}

// The family's properties of a draw when they are of the representation's class.
const TevbDbDispPropsRun* tevbFamilyPropsOf(const TevDbDispRep& rep, const TevDbDispProps* props);

// The component at index of the properties (null for none, or a negative index).
const TevDispComp* tevbFamilyComponentAt(const TevbDbDispPropsRun* props, int index);

// A pair of haloed-line components of a family's properties, in the bracket of each for the
// entity drawn in ctx: draw(false) in component first (the visible lines), then, unless
// secondToo is clear, draw(true) in component first + 1 (the hidden lines). Nothing for a
// negative first.
template <class Draw>
void tevbHaloedPair(TevDrawContext* ctx, const ZkDbEntity* entity, const TevbDbDispPropsRun* props,
                    int first, Draw draw, bool secondToo = true) {
    if (first < 0) return;
    tevbInComponent(ctx, entity, tevbFamilyComponentAt(props, first), [&] { draw(false); });
    if (secondToo)
        tevbInComponent(ctx, entity, tevbFamilyComponentAt(props, first + 1), [&] { draw(true); });
}

// The custom segment blocks of a family's properties (none without properties), each drawn by
// draw in its own bracket of the draw.
void tevbDrawCustomSegmentBlocks(const TevDispRepTData* data, const TevbDbDispPropsRun* props,
                                 const std::function<void(const TevbCustomSegmentBlock*)>& draw);

// The owners of display properties for obj: a member of memberClass gives its id and its
// style's (styleId; its class name, or the style class's given name when that is not
// registered); a style of styleClass and a system definition of systemClass give their own.
void tevbCollectFamilyPropsOwners(const ZkDbObject* obj, const char* memberClass,
                                  const char* styleClass, const char* systemClass,
                                  ZkDbObjectId (*styleId)(const ZkDbObject*),
                                  std::vector<ZkDbObjectId>& ids, std::vector<std::string>& names);

// The duct hatch of a body seen along the context's view: its outline (worked out in the
// placement's frame when that is a rigid motion, so that it is the same wherever the member
// stands) chained into loops, laid out about the placement's origin at the hatch's angle (the
// placement's x for a hatch oriented to the object, else from the reference direction of the
// placement's normal), drawn in the hatch component's bracket. With flipBehind, a hatch not
// oriented to the object, not a solid fill and seen from behind (normal away from the view) is
// drawn through the frame mirroring x and z, its pattern angle turned back.
void tevbDrawBodyHatch(TevDrawContext* ctx, const ZkDbEntity* entity, const TevDispCompHatch* hatch,
                       TevbAcisBody* body, ZkDbDatabase* db, const ZkGeMatrix3d& placement,
                       bool flipBehind);
// The same hatch of a body given in the member's own frame (placement carries it into the
// frame drawn in): its outline traced and chained into loops in the view plane of the view
// carried into the own frame, the loops' points carried into the view plane of the view by the
// placement's turn and shift within it, so that the member hatches the same area to the last
// point wherever it stands. A placement that is no rigid motion places the body and hatches it
// as tevbDrawBodyHatch does.
void tevbDrawOwnFrameBodyHatch(TevDrawContext* ctx, const ZkDbEntity* entity,
                               const TevDispCompHatch* hatch, TevbAcisBody* ownBody,
                               ZkDbDatabase* db, const ZkGeMatrix3d& placement, bool flipBehind);
// The outline curves of a body lying in the member's own frame (placement carries that frame
// into the one drawn in) seen along view carried into the own frame, in that frame's view plane,
// appended to out; false, adding nothing, when placement is no rigid motion. The same curves
// wherever the member stands: equal members may share them.
bool tevbOwnFrameOutlineCurves(TevbAcisBody* ownBody, const ZkGeMatrix3d& placement,
                               const ZkGeVector3d& view, ZkDbDatabase* db,
                               std::vector<std::unique_ptr<ZkGeCurve2d>>& out);
// The hatch of outline curves of the own frame's view plane (tevbOwnFrameOutlineCurves' answer
// for the placement and the context's view): its loops traced there and their points carried
// into the view plane, drawn as tevbDrawOwnFrameBodyHatch draws them. False, drawing nothing,
// when placement is no rigid motion.
bool tevbDrawOwnFrameOutlineHatch(TevDrawContext* ctx, const ZkDbEntity* entity,
                                  const TevDispCompHatch* hatch,
                                  const std::vector<std::unique_ptr<ZkGeCurve2d>>& ownCurves,
                                  const ZkGeMatrix3d& placement, bool flipBehind);
// The outline pieces (tevbBodyOutlinePieces) of a body seen along view, traced where the body
// lies as it does wherever the member stands: carried by the inverse of placement (the member's
// own frame into the frame the body lies in) when that is a rigid motion, and then true, the
// pieces lying in the view plane of the view carried into the own frame; traced as it lies
// otherwise (false: the view plane of view). Appended to out.
bool tevbOwnFrameOutlinePieces(TevbAcisBody* body, const ZkGeMatrix3d& placement,
                               const ZkGeVector3d& view, ZkDbDatabase* db,
                               std::vector<ZkGePoint3d>& out);
// The outline pieces of a body lying in the member's own frame (placement carries that frame
// into the one drawn in) seen along view carried into the own frame, in that frame's view
// plane, appended to out; false, adding nothing, when placement is no rigid motion. The pieces
// tevbOwnFrameOutlineCurves makes its curves from, for a caller that keeps them.
bool tevbOwnBodyOutlinePieces(TevbAcisBody* ownBody, const ZkGeMatrix3d& placement,
                              const ZkGeVector3d& view, ZkDbDatabase* db,
                              std::vector<ZkGePoint3d>& out);
// The curves of pieces from begin to end (tevbOutlineCurvesFromPieces) in the view plane of view,
// appended to out: carried there from the own frame's view plane when own says the pieces were
// traced there (tevbOwnFrameOutlinePieces' answer for the same placement and view).
void tevbOutlineCurvesInViewPlane(const ZkGePoint3d* begin, const ZkGePoint3d* end, bool own,
                                  const ZkGeMatrix3d& placement, const ZkGeVector3d& view,
                                  std::vector<std::unique_ptr<ZkGeCurve2d>>& out);
// The same hatch from the body's outline curves along the context's view (tevbBodyOutlineCurves'
// answer), for a caller that has them already.
void tevbDrawOutlineHatch(TevDrawContext* ctx, const ZkDbEntity* entity,
                          const TevDispCompHatch* hatch,
                          const std::vector<std::unique_ptr<ZkGeCurve2d>>& curves,
                          const ZkGeMatrix3d& placement, bool flipBehind);

// Hatch outlines. The outline curves of a body seen along a view (tevbBodyOutlineCurves, in the
// view plane) chained into closed point loops: each piece sampled, a piece repeating another's
// ends left out, the pieces joined end to end; when some end does not meet exactly one other
// piece (inner edges seen through the body), the outer boundary of each connected part of the
// line work, cut where it crosses, so that a tee or a bent run is filled as the area it covers
// and not as its convex hull (which is left for line work too large to trace). Ends meet within
// a millionth of the outline's size (plus a millionth of a unit), wherever it stands.
std::vector<std::vector<ZkGePoint3d>>
tevbOutlineLoops(const std::vector<std::unique_ptr<ZkGeCurve2d>>& curves);

// The columns every family's representation table begins with; a family's row adds its own.
struct TevbFamilyRepRow {
    const char* className;
    const char* propsClass;  // the display properties it draws with
    const char* memberClass; // the members it draws
    const char* styleClass;  // their style class
    const char* systemClass; // their system definition class
    const char* compatible;  // the representations it is compatible with (';'-separated), or null
};

// A member class of a family's table in the family's representation lists, and whether its list
// shows the 2-line representation first (ducts and cable trays; else the 1-line one first).
struct TevbRepListMember {
    const char* memberClass;
    bool twoLineFirst;
};

// The representation lists of a family (memberdisplay.h) from its table's rows (each a 1-line,
// 2-line, haloed-line and model row of a member class, in that order): for each member class
// given, in the order given, the classes of its rows in the table's order, the first two swapped
// when its 2-line one goes first; then the bare member class bareMember with the generic kinds
// of the family's base representation base (TEVB_VIEW_KINDS_DECLARE), plan first: plan, 1-line,
// 2-line, haloed line, model, schematic.
std::vector<TevbRepresentationList>
tevbFamilyRepresentationLists(const std::vector<const TevbFamilyRepRow*>& rows,
                              const std::vector<TevbRepListMember>& members, const char* bareMember,
                              const std::string& base);

// A family's representation table: its rows (RowT, a TevbFamilyRepRow with the family's own
// columns) as List answers them; a member's style is the member's (also a null style).
template <class RowT, const std::vector<RowT>& (*List)()>
struct TevbFamilyRepTable : TevbMemberStyleIdReader {
    using Row = RowT;
    static const std::vector<Row>& rows() { return List(); }
    // The family's representation lists (tevbFamilyRepresentationLists) from these rows, built
    // at the first call: a family names the same members, bare member and base at every call.
    static const std::vector<TevbRepresentationList>&
    representationLists(const std::vector<TevbRepListMember>& members, const char* bareMember,
                        const std::string& base) {
        static const std::vector<TevbRepresentationList> lists = [&] {
            std::vector<const TevbFamilyRepRow*> all;
            for (const Row& row : rows())
                all.push_back(&row);
            return tevbFamilyRepresentationLists(all, members, bareMember, base);
        }();
        return lists;
    }
    // The row of the class of that name (null for none).
    static const Row* rowNamed(const std::string& name) {
        for (const Row& row : rows())
            if (name == row.className) return &row;
        return nullptr;
    }
};

// The part of a family's representation class that its table row decides. Rows names the
// family's table (a TevbFamilyRepTable): Rows::rowNamed(name) finds a class's row (class names;
// null for none) and Rows::styleIdOf(member) answers the style of a member of the family.
template <class Kind, class Rows> class TevbFamilyRepOf : public Kind {
public:
    using Row = typename Rows::Row;

    // The row of the concrete class (an empty row for a class the table does not list).
    const Row& shape() const {
        static const Row kNone{};
        const Row* row = Rows::rowNamed(this->isA()->name());
        return row ? *row : kNone;
    }
    ZkRxClass* getObjectClass() const override {
        const char* name = shape().memberClass;
        return name ? tevbRepClassNamed(name) : Kind::getObjectClass();
    }
    ZkRxClass* getDisplayPropsClass() const override {
        const char* name = shape().propsClass;
        return name ? tevbRepClassNamed(name) : nullptr;
    }
    // A member of the family: its id and its style's; a style of the family; a system
    // definition of the family's class; nothing for anything else.
    void collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                   std::vector<std::string>& names) const override {
        const Row& s = shape();
        tevbCollectFamilyPropsOwners(obj, s.memberClass, s.styleClass, s.systemClass,
                                     &Rows::styleIdOf, ids, names);
    }

protected:
    TevbFamilyRepOf() = default;
};

// The declaration of a table row's class: BASE is the family's representation template over the
// row's generic kind.
#define TEVB_FAMILY_REP_DECLARE(CLASS, BASE)                                                       \
    class CLASS : public BASE {                                                                    \
        TEV_RX_DECLARE_MEMBERS(CLASS);                                                             \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
        CLASS();                                                                                   \
        TEV_DECLARE_FILING();                                                                      \
    };

// The definition of a table row's class: creation, the compatible representations of its row
// in the table ROWS (a TevbFamilyRepTable) set on construction, and filing of the version word
// only.
#define TEVB_FAMILY_REP_DEFINE(CLASS, KIND, ROWS)                                                  \
    TEV_RX_DEFINE_PERSISTENT(CLASS, KIND, &CLASS::create)                                          \
    ZkRxObject* CLASS::create() {                                                                  \
        return new CLASS;                                                                          \
    }                                                                                              \
    CLASS::CLASS() {                                                                               \
        if (const auto* s = ROWS::rowNamed(#CLASS)) tevbSetCompatibleReps(*this, s->compatible);   \
    }                                                                                              \
    TEV_VERSION_WORD_FILING(CLASS, KIND)
