/*
 * Draws a label curve as a text, a block or both at each of its layout nodes, and offers
 * hand-placed nodes as grips. beginMemberDraw must run before draw: it checks the followed curve,
 * opens the style and fills the per-draw data that draw reads. draw then works out once what the
 * nodes share (text, sizes, gap, style bits, view axes) and goes through the nodes, turning and
 * offsetting the label at each. A dragged grip goes back to the label curve, which finds the new
 * place along the followed curve.
 */
#include "tessaly45/schematic/labelcurvedisp.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/member/member.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/family/ownedlists.h"
#include "tessaly45/family/symboldraw.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tevbase/versionfiling.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/textdefaults.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <cmath>

TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsLabelCurve, TevDbDispProps,
                         &zkrxCreate<TevbDbDispPropsLabelCurve>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepLabelCurve, TevDbDispRep,
                         &zkrxCreate<TevbDbDispRepLabelCurve>)
TEV_RX_DEFINE_FILED(TevbDispRepTDataLabelCurve, TevDispRepTData,
                    &zkrxCreate<TevbDispRepTDataLabelCurve>)

namespace {

// The display name of component 0.
constexpr int kLabelComponentName = 466;

constexpr double kDegree = M_PI / 180.0;

// Angles (radians) and sizes compare equal within the module's tolerance.
bool equals(double a, double b) {
    return std::fabs(a - b) <= kTevbTolerance;
}

bool equalsDegrees(double a, double degrees) {
    return equals(a, degrees * kDegree);
}

// A label turned past the vertical reads upside down: turned back by half a turn. 90 degrees
// stays (the text then reads upwards); 270 degrees becomes 90. The angle is first taken into
// one turn: the curve's angle plus a node's rotation can come to any angle, and a label reads
// the same whichever whole turns its angle counts.
double turnedToRead(double a) {
    // fmod keeps the sign of its first argument, so a negative angle needs one more turn: -100
    // degrees becomes 260 and is then turned back to 80.
    a = std::fmod(a, 2 * M_PI);
    if (a < 0.0) a += 2 * M_PI;
    // Tested before the range below, because an angle a hair above 90 degrees counts as 90 and
    // would otherwise flip to about -90.
    if (equalsDegrees(a, 90)) return a;
    // The result may be negative: 200 degrees gives 20, but 170 gives -10. Angles from just above
    // 270 up to 360 stay as they are.
    if ((a > 90 * kDegree && a < 270 * kDegree) || equalsDegrees(a, 270)) return a - M_PI;
    return a;
}

// The oblique angle of a text along a piece of an isometric schematic line of the code given,
// at label angle a (0 for any other code).
double isometricSlant(int code, double a) {
    const bool vertical = equalsDegrees(a, 90) || equalsDegrees(a, 270);
    switch (code) {
    case 0:
        // 330 degrees is a lean of 30 degrees to the other side. With code 0, a label at 90
        // degrees leans by 30 and one at any other angle by 330.
        return (vertical ? 30 : 330) * kDegree;
    case 1:
        return (equalsDegrees(a, 30) || equalsDegrees(a, 210) ? 330 : 30) * kDegree;
    case 2:
        return (vertical ? 330 : 30) * kDegree;
    default:
        // No slant, which also makes draw choose a multiline text instead of a slanted single-line
        // one.
        return 0.0;
    }
}

// Null for per-draw data of another class; draw then gives up with false.
TevbDispRepTDataLabelCurve* labelData(TevDispRepTData* base) {
    return TevbDispRepTDataLabelCurve::cast(base);
}

ZkGeMatrix3d coordSystem(const ZkGePoint3d& o, const ZkGeVector3d& x, const ZkGeVector3d& y,
                         const ZkGeVector3d& z) {
    // The axes go in at their given lengths, so scaled axes yield a scaling matrix; the block
    // scale in draw is built this way.
    ZkGeMatrix3d m;
    m.setCoordSystem(o, x, y, z);
    return m;
}

// What one draw computes once for all its nodes.
struct LabelSetup {
    std::string text;
    bool hasBlock = false;
    ZkDbObjectId blockId;
    // Set only when the style names a block.
    ZkGeMatrix3d blockScale;
    int flow = 1;
    bool turnBlock = false; // bit 12 with the flow against the curve
    // Starts as the drawing's annotation scale; a text style with a size of its own replaces it.
    double h = 1.0;         // text height
    // Half the text's width at first; when M or L asks for the member's size and there is a block,
    // half the block box's y size instead.
    double F = 0.0;         // half the label's size across the offset direction
    double J = 0.0;         // the member's visible size
    double N = 0.0;         // gap
    // K (bit 7) keeps the label level. T (bit 8) lets it turn in view index 6 too. M (bit 9) moves
    // it off the member unless it is smaller than the member, L (bit 10) moves it off in either
    // case, and Q (bit 11) moves it by its own size and the gap alone.
    bool K = false, T = false, M = false, L = false, Q = false;
    bool flatten = false; // E0
    bool lift = false;    // E1
    double liftZ = 0.0;
};

// The label text (the first rule of the style's bits that applies).
void labelText(const TevbDbLabelCurve* label, const TevbDbLabelCurveStyle* style,
               const ZkGeVector3d& view, LabelSetup& s, bool& dropBlock) {
    const ZkDbObjectId member = label->getPathCurveId();
    ZkGePoint3d at;
    const TevbImpLabelCurve* imp = label->getImpForRead();
    // With a single node whose position can be read, size and system are asked for at that point,
    // since they may differ along the member; otherwise they are asked for the member as a whole.
    const bool onePoint =
        imp && label->getNodeCount() == 1 && imp->getNodePosition(1, at) == Zkad::eOk;
    // t comes by reference, so it is read only after the getter in the same call has filled it. A
    // failed getter leaves the text empty, and draw then falls back to the default text if there
    // is no block.
    auto take = [&s](Zkad::ErrorStatus es, std::string& t) {
        if (es == Zkad::eOk) s.text = t;
    };
    std::string t;
    if (style->isFlagBit0()) {
        take(onePoint ? style->getSizeTextAtPoint(member, at, view, t)
                      : style->getSizeText(member, view, t),
             t);
        // Bits 0 and 2 together give the size, a blank and the system; an empty system adds
        // nothing, not even the blank.
        if (style->isFlagBit2()) {
            std::string system;
            const Zkad::ErrorStatus es = onePoint ? style->getSystemTextAtPoint(member, at, system)
                                                  : style->getSystemText(member, system);
            if (es == Zkad::eOk && !system.empty()) s.text += " " + system;
        }
    } else if (style->isFlagBit2()) {
        take(onePoint ? style->getSystemTextAtPoint(member, at, t)
                      : style->getSystemText(member, t),
             t);
    } else if (style->isFlagBit3()) {
        take(style->getStyleDescriptionText(member, t), t);
    } else if (style->isFlagBit4()) {
        take(style->getStyleNameText(member, t), t);
    } else if (style->isFlagBit6()) {
        take(style->getAnnotationText(member, t), t);
    } else if (style->isFlagBit12()) {
        // This bit yields no text of its own: the block shows the direction. When the direction
        // cannot be read the block would mislead, so it is dropped and the default text takes its
        // place.
        s.flow = 1;
        if (style->getFlowDirection(member, s.flow) != Zkad::eOk) {
            dropBlock = true;
            s.text = kTevDefaultLabelText;
        }
    } else {
        s.text = style->getText();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Display properties

// The component list is filed at this level, after the version word; there is no hatch list.
TevbDbDispPropsLabelCurve::TevbDbDispPropsLabelCurve() {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (!imp) return;
    imp->setListsFiledByOwner(true);
    imp->setHasHatchList(false);
    auto* c = new TevDispCompEnt;
    // The same text that getComponentNames reports beside component 0, so the two must change
    // together.
    c->setName(tevbText(kLabelComponentName));
    imp->getDisplayComponents().append(c);
}

Zkad::ErrorStatus TevbDbDispPropsLabelCurve::openAndCast(TevbDbDispPropsLabelCurve*& out,
                                                         const ZkDbObjectId& id,
                                                         ZkDb::OpenMode mode, bool openErased) {
    return tevOpenAndCast(out, id, mode, openErased);
}

void TevbDbDispPropsLabelCurve::getComponentNames(
    std::vector<std::string>& names, std::vector<const TevDispComp*>& components) const {
    // Nothing is added without readable properties; otherwise both lists grow by one, so that
    // names and components stay paired by position.
    if (!propsForRead()) return;
    names.push_back(tevbText(kLabelComponentName));
    components.push_back(getComponent0());
}

// The version word, then the component list (objects written before kept the list, and an
// empty hatch list, in the base library's level, where they are still read).
TEVB_OWNED_LISTS_FILING(TevbDbDispPropsLabelCurve, TevDbDispProps)

// ---------------------------------------------------------------------------------------------
// Per-draw data

void TevbDispRepTDataLabelCurve::forgetMember() {
    // Only lets go of the pointers; nothing is closed or deleted here. With labelCurve null, draw
    // refuses to run until beginMemberDraw has set it again.
    props = nullptr;
    component = nullptr;
    labelCurve = nullptr;
    curveIsSchematicLine = false;
}

// ---------------------------------------------------------------------------------------------
// The representation: classes, owners, filing

TevbDbDispRepLabelCurve::TevbDbDispRepLabelCurve() {
    tevbSetCompatibleReps(*this, kTevbSchematicCompatibleReps);
}

Zkad::ErrorStatus TevbDbDispRepLabelCurve::openAndCast(TevbDbDispRepLabelCurve*& out,
                                                       const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                       bool openErased) {
    return tevOpenAndCast(out, id, mode, openErased);
}

ZkRxClass* TevbDbDispRepLabelCurve::getDisplayPropsClass() const {
    // beginMemberDraw casts the resolved display properties to this same class.
    return TevbDbDispPropsLabelCurve::desc();
}

void TevbDbDispRepLabelCurve::collectDisplayPropsOwners(const ZkDbObject* obj,
                                                        std::vector<ZkDbObjectId>& ids,
                                                        std::vector<std::string>& names) const {
    tevbCollectStyledOwners<TevbDbLabelCurve, TevbDbLabelCurveStyle>(obj, ids, names);
}

TEV_VERSION_WORD_FILING(TevbDbDispRepLabelCurve, TevDbDispRep)

// ---------------------------------------------------------------------------------------------
// Grips and snap points

Zkad::ErrorStatus TevbDbDispRepLabelCurve::getGripPoints(const ZkDbEntity* obj,
                                                         std::vector<ZkGePoint3d>& points) const {
    const TevbDbLabelCurve* label = TevbDbLabelCurve::cast(obj);
    // Nodes laid out by spacing or by count offer no grips, as the next layout would place them
    // afresh and undo the drag.
    if (!label || !label->getImpForRead() || label->getLayoutMode() != TevbImpLabelCurve::kManual)
        return Zkad::eOk;
    const int32_t count = label->getNodeCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbLayoutCurveNode* node = label->getNodeAt(i);
        // A node without a position still gets a point, at the origin, because moveGripPointsAt
        // takes a grip's index as the node's index. If the second of three nodes were left out,
        // dragging the third would move the second.
        ZkGePoint3d p = ZkGePoint3d::kOrigin;
        if (!node || label->getImpForRead()->getNodePosition(node->getId(), p) != Zkad::eOk)
            p = ZkGePoint3d::kOrigin;
        points.push_back(p);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepLabelCurve::moveGripPointsAt(ZkDbEntity* obj,
                                                            const std::vector<int>& indices,
                                                            const ZkGeVector3d& offset) {
    if (offset.isZeroLength()) return Zkad::eDegenerateGeometry;
    TevbDbLabelCurve* label = TevbDbLabelCurve::cast(obj);
    if (!label || !label->getImpForRead()) return Zkad::eOk;
    for (int index : indices) {
        TevbLayoutCurveNode* node = label->getNodeAt(index);
        if (!node) continue;
        ZkGePoint3d p;
        if (label->getImpForRead()->getNodePosition(node->getId(), p) != Zkad::eOk) continue;
        // The dragged point need not lie on the curve, as the node goes to the curve point nearest
        // to it. On a line along X, a node at distance 10 dragged by (3, 2, 0) ends at distance
        // 13, if the line reaches that far.
        label->setNodeFromPoint(node, p + offset);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbDbDispRepLabelCurve::getStretchPoints(const ZkDbEntity* obj,
                                          std::vector<ZkGePoint3d>& points) const {
    return getGripPoints(obj, points);
}

Zkad::ErrorStatus TevbDbDispRepLabelCurve::moveStretchPointsAt(ZkDbEntity* obj,
                                                               const std::vector<int>& indices,
                                                               const ZkGeVector3d& offset) {
    // Stretch points are the grip points in the same order, so the indices mean the same nodes.
    return moveGripPointsAt(obj, indices, offset);
}

Zkad::ErrorStatus TevbDbDispRepLabelCurve::getOsnapPoints(const ZkDbEntity* obj, int,
                                                          std::vector<ZkGePoint3d>& points) const {
    const TevbDbLabelCurve* label = TevbDbLabelCurve::cast(obj);
    if (!label) return Zkad::eOk;
    const TevbImpLabelCurve* imp = label->getImpForRead();
    if (!imp) return Zkad::eOk;
    std::vector<int32_t> ids;
    // Unlike the grips, snap points are given in every layout mode, and a node without a position
    // is simply left out, since no index refers back to these points.
    imp->getNodeIds(ids);
    for (int32_t id : ids) {
        ZkGePoint3d p;
        if (imp->getNodePosition(id, p) == Zkad::eOk) points.push_back(p);
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Begin, draw, end

Zkad::ErrorStatus TevbDbDispRepLabelCurve::beginMemberDraw(TevDrawContext*,
                                                           TevbDispRepTDataLabelCurve& data,
                                                           TevbDbLabelCurve& label) {
    ZkDbEntity* curve = nullptr;
    if (label.getPathCurveId().isNull() ||
        zkdbOpenObject(curve, label.getPathCurveId(), ZkDb::kForRead) != Zkad::eOk || !curve)
        return Zkad::eInvalidInput;
    // Noted while the curve is open, so that draw opens it again only where a slant may be needed.
    data.curveIsSchematicLine = TevbDbSchematic::cast(curve) != nullptr;
    curve->close();
    Zkad::ErrorStatus es = openStyle(data, label.getStyleId());
    if (es != Zkad::eOk) return es;
    // Set only after the curve and the style have been found, so a failed begin leaves draw
    // without a label curve unless an earlier one was not forgotten.
    data.labelCurve = &label;
    resolveDisplayProps(data, label.objectId(), label.getStyleId(), ZkDbObjectId());
    // Reads what resolveDisplayProps has just put into data, so it must come after that call.
    data.props = TevbDbDispPropsLabelCurve::cast(data.displayProps);
    data.component = data.props ? data.props->getComponent0() : nullptr;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepLabelCurve::getMemberSize(const TevbDispRepTDataLabelCurve* data,
                                                         double& size) const {
    if (!data || !data->labelCurve || !data->drawContext) return Zkad::eInvalidInput;
    // The member's axes are those of its block: the view is taken into that frame.
    const ZkGeVector3d view = data->drawContext->viewDirectionInModel();
    ZkDbEntity* curve = nullptr;
    Zkad::ErrorStatus es =
        zkdbOpenObject(curve, data->labelCurve->getPathCurveId(), ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    const TevbDbBuildingServiceMember* member = TevbDbBuildingServiceMember::cast(curve);
    // A followed curve that is no such member is no error: size keeps the caller's value, which is
    // 0 in draw.
    if (!member) {
        curve->close();
        return Zkad::eOk;
    }
    ZkDbObjectId profileId;
    TevbDbDictRecord* record = nullptr;
    if (TevbDbDictRecord::openAndCast(record, member->getStyleId(), ZkDb::kForRead) != Zkad::eOk) {
        curve->close();
        return Zkad::eOk;
    }
    es = record->getProfileId(profileId);
    // The start profile is asked for only when the record answers that it has no profile to give
    // this way; any other failure stands.
    if (es == Zkad::eInvalidInput) es = record->getStartProfileId(1, profileId);
    record->close();
    // The status goes back with a size of 0, so when the profile lookup failed, draw switches M
    // and L off.
    if (profileId.isNull()) {
        curve->close();
        size = 0.0;
        return es;
    }
    TevbDbProfileDef* def = nullptr;
    es = TevbDbProfileDef::openAndCast(def, profileId, ZkDb::kForRead);
    if (es != Zkad::eOk) {
        curve->close();
        return Zkad::eInvalidInput;
    }
    const int kind = def->getShapeType();
    // Copied out so that the definition can be closed before the member's frame is read.
    const double d1 = def->getWidth(), d2 = def->getHeight();
    def->close();
    // Shape type 1 has the same visible size from every side. For others the view decides: with
    // width 12, height 8 and the member's z axis upright, a view from above gives 12 and a level
    // view gives 8.
    if (kind == 1) {
        size = d1;
    } else {
        ZkGeMatrix3d cs;
        member->getEcs(cs);
        ZkGePoint3d o;
        ZkGeVector3d x, y, z;
        cs.getCoordSystem(o, x, y, z);
        size = z.isPerpendicularTo(view) ? d2 : d1;
    }
    curve->close();
    return Zkad::eOk;
}

bool TevbDbDispRepLabelCurve::draw(TevDispRepTData* base) {
    TevbDispRepTDataLabelCurve* data = labelData(base);
    if (!data || !data->labelCurve || !data->style || !data->drawContext) return false;
    TevDrawContext* ctx = data->drawContext;
    const TevbDbLabelCurve* label = data->labelCurve;
    const TevbDbLabelCurveStyle* style = data->style;
    if (!tevBeginDisplayComponent(ctx, data->entity, data->component)) {
        // The end call is made even when the component is not to be drawn, and true is returned
        // because there is nothing left to do.
        tevEndDisplayComponent(ctx, data->entity, data->component);
        return true;
    }
    // Ends the component on every later way out, including the early return when no text style is
    // found.
    struct Bracket {
        TevbDispRepTDataLabelCurve* data;
        ~Bracket() { tevEndDisplayComponent(data->drawContext, data->entity, data->component); }
    } bracket{data};

    ZkDbDatabase* db = ctx->database();
    LabelSetup s;
    s.h = db ? db->annotationScale() : 1.0;
    s.blockId = style->getBlockId();
    s.hasBlock = !s.blockId.isNull();
    if (s.hasBlock) {
        ZkGeScale3d scale = style->getScale();
        // s.h is still the annotation scale here; the text style's size may replace it further
        // down, so this must stay ahead of the text box. A block scale of 2 at annotation scale 50
        // gives 100.
        if (style->isFlagBit1())
            scale = ZkGeScale3d(scale.sx * s.h, scale.sy * s.h, scale.sz * s.h);
        s.blockScale =
            coordSystem(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis * scale.sx,
                        ZkGeVector3d::kYAxis * scale.sy, ZkGeVector3d::kZAxis * scale.sz);
    }
    // The nodes lie in the label's block and the text is drawn there: the view, and the
    // screen's axes that the text is turned from, are the world's taken back into that frame,
    // so that the text faces the viewer and reads as it would in model space however the
    // reference is turned, tilted or mirrored.
    const ZkGeVector3d worldView = ctx->viewDirection();
    const ZkGeVector3d o = ctx->viewDirectionInModel();

    // The text.
    bool dropBlock = false;
    labelText(label, style, o, s, dropBlock);
    if (dropBlock) s.hasBlock = false;
    s.turnBlock = style->isFlagBit12() && s.flow == 0;
    // A label with neither text nor block would be invisible and could not be picked.
    if (s.text.empty() && !s.hasBlock) s.text = kTevDefaultLabelText;

    // Its box.
    if (!s.text.empty()) {
        ZkDbObjectId textStyleId = style->getTextStyleId();
        ZkDbTextStyleTableRecord* textStyle = nullptr;
        if (!textStyleId.isNull() &&
            zkdbOpenObject(textStyle, textStyleId, ZkDb::kForRead) == Zkad::eOk && textStyle) {
            // A text size of 0 in the style means no fixed height, so the annotation scale stays
            // as the height.
            if (!equals(textStyle->textSize(), 0.0)) s.h = textStyle->textSize();
            textStyle->close();
        } else if (tevFindStandardTextStyle(db, textStyleId) != Zkad::eOk) {
            return false;
        }
        // A throwaway text, made only to measure its width with the final height; a box 12 wide
        // gives F = 6.
        ZkDbMText measure;
        measure.setAttachment(ZkDbMText::kMiddleCenter);
        measure.setTextHeight(s.h);
        measure.setContents(s.text);
        ZkDbExtents e;
        if (measure.getGeomExtents(e) == Zkad::eOk && !e.isEmpty())
            s.F = (e.maxPoint.x - e.minPoint.x) / 2;
    }

    // Placement rules.
    s.K = style->isFlagBit7();
    s.T = style->isFlagBit8();
    s.M = style->isFlagBit9();
    s.L = style->isFlagBit10();
    s.Q = style->isFlagBit11();
    if (s.M || s.L) {
        // Without the member's size there is nothing to clear, so both rules go; Q can still
        // apply.
        if (getMemberSize(data, s.J) != Zkad::eOk) s.M = s.L = false;
        // A text lower than the member fits inside it and stays on the curve: with J = 6, a height
        // of 4 drops the rule and a height of 8 keeps it.
        if (s.M && !s.hasBlock && (s.h < s.J || equals(s.J, 0.0))) s.M = false;
        if (s.hasBlock) {
            // From here on F belongs to the block, so the text's half width must not remain if the
            // block's box cannot be measured.
            s.F = 0.0;
            ZkGeBoundBlock3d box;
            if (label->getLabelExtents(box) == Zkad::eOk) {
                const double ySize = box.getDirection2().length();
                if (!equals(ySize, 0.0)) {
                    if (s.M && ySize < s.J) s.M = false;
                    s.F = ySize / 2;
                }
            }
        }
    }
    s.N = style->getOffset();
    // No gap in the style means a gap of one text height, taken after the text style has had its
    // say.
    if (equals(s.N, 0.0)) s.N = s.h;

    // Elevation. Whether the view is a plan view is the viewport's question, asked of the
    // world's view.
    const bool plan = worldView.isEqualTo(ZkGeVector3d::kZAxis);
    s.flatten = plan && (ctx->contextClass() == TevDrawContextClass::kExplode ||
                         ctx->isClass("TevStreamObjExplode"));
    // A drawing whose extents were never measured has no top to lift the labels to.
    s.lift = plan && ctx->contextKind() == 1 && db && db->extmax().z > ZkDbDatabase::kNoExtents;
    if (s.lift) s.liftZ = db->extmax().z;

    const ZkGeMatrix3d toModel = ctx->modelTransform().inverse();
    const bool mirroring = toModel.det() < 0.0;
    // Normalised because the inverse transform also undoes the reference's scale: under a
    // reference scaled by 2 these axes would come out half as long and shrink every label.
    const ZkGeVector3d xView = (toModel * worldView.perpVector()).normal();
    const ZkGeVector3d yView = (toModel * worldView.crossProduct(worldView.perpVector())).normal();
    // The view index names the view as the viewer has it (top, a side, another): a label seen
    // through a tilted or turned reference keeps the node offsets, turns and slants of the view
    // the world is seen in, as the same label placed in model space does.
    const int viewIndex = tevbViewIndexOfDirection(worldView);
    const ZkGiTraits traits = ctx->traits();
    const int32_t count = label->getNodeCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbLayoutCurveNode* node = label->getNodeAt(i);
        ZkGeMatrix3d cs;
        if (!node || label->getImpForRead()->getNodeCoordSystem(node->getId(), cs) != Zkad::eOk)
            continue;
        ZkGePoint3d P;
        ZkGeVector3d A, B, C;
        cs.getCoordSystem(P, A, B, C);
        const ZkGeVector3d D = node->getDirection(viewIndex);
        const double R = node->getRotation(viewIndex);

        // The first match wins. In case 1 the curve runs along the line of sight and has no
        // direction on the screen; in cases 2 and 3 an axis square to it is the screen's up
        // direction, so it neither rises nor falls there. These three are drawn level. Cases 0 and
        // 4 follow the curve's angle.
        int c = 4;
        if (A.isParallelTo(o))
            c = 1;
        else if (B.isParallelTo(yView))
            c = 3;
        else if (C.isParallelTo(o))
            c = 0;
        else if (C.isParallelTo(yView))
            c = 2;
        const bool alongView = c == 1 || c == 2 || c == 3;

        double a = turnedToRead(xView.angleTo(A, o));
        if (alongView) a = 0.0;

        // Offset.
        if (D.isZeroLength()) {
            ZkGeVector3d across = yView;
            across.rotateBy(a, o);
            // A level text on a sloping curve meets it with its width, so its half width F counts
            // instead of half its height. With L on, F = 6, J = 4, N = 2 and h = 3, the move is 6
            // + 4 + 1 = 11 for a level text and 2 + 1.5 + 2 = 5.5 for one along the curve. With
            // none of M, L and Q it is 0 and the label sits on the curve.
            const bool levelText = !alongView && !s.text.empty() && s.K;
            double e = 0.0;
            if (s.M || s.L) {
                e = levelText ? s.F + s.J + s.N / 2
                              : (s.hasBlock ? s.J / 2 + s.N + s.F : s.J / 2 + s.h / 2 + s.N);
            } else if (s.Q) {
                e = levelText ? s.F + s.N / 2 : s.h / 2 + s.N;
            }
            P += across * e;
        } else {
            P += D;
        }
        // Comes after the offset, so the node's rotation turns the label in place: 80 degrees plus
        // 30 gives 110, which is read as -70.
        if (!equals(R, 0.0)) a = turnedToRead(a + R);
        // Last, so that a level label also ignores the node's rotation.
        if ((viewIndex == 6 && !s.T) || s.K) a = 0.0;

        ZkGeVector3d x = xView, y = yView;
        x.rotateBy(a, o);
        y.rotateBy(a, o);
        if (s.flatten) P.z = 0.0;
        // After the flattening, so the lifted height wins if both apply.
        if (s.lift) P.z = s.liftZ;
        const ZkGeMatrix3d frame = coordSystem(P, x, y, o);

        if (!s.text.empty()) {
            double w = 0.0;
            if (!s.K && data->curveIsSchematicLine && viewIndex == 0) {
                TevbDbSchematic* line = nullptr;
                // Opened again because beginMemberDraw closed it. The piece belongs to the line,
                // so its code is read before the line is closed.
                if (TevbDbSchematic::openAndCast(line, label->getPathCurveId(), ZkDb::kForRead) ==
                    Zkad::eOk) {
                    const TevbGeCurve* piece = line->getPieceNearestPoint(P);
                    int code = -1;
                    if (piece && piece->getTypeCode(&code) == Zkad::eOk)
                        w = isometricSlant(code, a);
                    line->close();
                }
            }
            ZkDbEntity* text = nullptr;
            if (equals(w, 0.0)) {
                auto* m = new ZkDbMText;
                m->setAttachment(ZkDbMText::kMiddleCenter);
                m->setTextHeight(s.h);
                m->setContents(s.text);
                text = m;
            } else {
                auto* t = new ZkDbText(ZkGePoint3d::kOrigin, s.text, s.h);
                t->setOblique(w);
                t->setHorizontalMode(ZkDbText::kHorzMid);
                t->setVerticalMode(ZkDbText::kVertMid);
                // Slanting shifts the middle of the letters sideways by tan(angle) times half the
                // height; the opposite shift brings it back onto the node. At 30 degrees and
                // height 2 that is about -0.58.
                t->setAlignmentPoint(ZkGePoint3d(-std::tan(t->oblique()) * s.h / 2, 0, 0));
                t->adjustAlignment();
                text = t;
            }
            // The text belongs to no drawing, so it is given the current layer, colour and
            // linetype by hand, and it is deleted after it has been drawn.
            text->setLayer(traits.layer);
            text->setColorIndex(traits.color);
            text->setLinetype(traits.linetype);
            text->setLinetypeScale(traits.linetypeScale);
            if (mirroring) {
                // A text laid out under a mirroring reference would stack its lines the other
                // way up: it is laid out in the world, where it reads as in model space.
                text->transformBy(ctx->modelTransform() * frame);
                ctx->pushModelTransform(toModel);
                ctx->drawEntity(text, true);
                // Must match the push, or the block below and the later nodes would be drawn in
                // the wrong frame.
                ctx->popModelTransform();
            } else {
                text->transformBy(frame);
                ctx->drawEntity(text, true);
            }
            delete text;
        }

        if (s.hasBlock) {
            const double sign = s.turnBlock ? -1.0 : 1.0;
            // The view block turns by a itself: its placement is the label frame before that
            // turn (the turned frame would turn the block by a twice).
            const ZkGeMatrix3d placement = coordSystem(P, xView * sign, yView * sign, o * sign);
            if (tevbDrawViewBlock(ctx, s.blockId, "", viewIndex, x.length(), y.length(), o.length(),
                                  a, placement) != Zkad::eOk) {
                // When no view block can be drawn, the block's own contents are placed on the
                // node's axes, without the reading angle a.
                ZkGeMatrix3d m = coordSystem(P, A * sign, B * sign, C * sign);
                if (!equals(R, 0.0)) m = m * ZkGeMatrix3d::rotation(R, ZkGeVector3d::kZAxis);
                // The rightmost factor acts first: the block is scaled, then turned by R about its
                // own z axis, then placed at the node.
                m = m * s.blockScale;
                tevbDrawBlockContents(ctx, &s.blockId, m);
            }
        }
    }
    return true;
}

const std::vector<TevbRepresentationList>& tevbLabelCurveRepresentationLists() {
    // Built on the first call and kept, so the returned reference stays valid. The strings must
    // match the class names exactly.
    static const std::vector<TevbRepresentationList> lists = {
        {"TevbDbLabelCurve", {"TevbDbDispRepLabelCurve"}}};
    return lists;
}
