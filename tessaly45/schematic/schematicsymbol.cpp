/*
 * Implements schematic symbols together with their style and style category. A symbol keeps its
 * isometric plane and the fixed mark in one flag word, and its setters mark the end point box
 * stale whenever something the box depends on changes; endPointBox then works it out from the
 * connector points, the base extents and the isometric blocks. The database class adds what needs
 * other objects: setLocation takes the plane from the line under the symbol, and subClose tells
 * the connected lines about a change. The style owns a catalog record that may be missing, so its
 * filing, copying and audit allow for null.
 */
#include "tessaly45/schematic/schematicsymbol.h"

#include "tessaly45/base/corners.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/family/memberdefaults.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/familyrecord.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/family/partdata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/mvpart/endpointextents.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/mvpart/partkind.h"
#include "tessaly45/schematic/schematic.h"
#include "tevbase/anchor.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/notices.h"
#include "tevbase/objectcheck.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/traits.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/tol.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpSchematicSymbol, TevbImpMvPartBase, &zkrxCreate<TevbImpSchematicSymbol>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicSymbol, TevbDbMvPartBase, &TevbDbSchematicSymbol::create)
TEV_RX_DEFINE_FILED(TevbImpSchematicSymbolStyle, TevbImpMvPartBaseDef,
                    &zkrxCreate<TevbImpSchematicSymbolStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicSymbolStyle, TevbDbMvPartBaseDef,
                         &TevbDbSchematicSymbolStyle::create)
TEV_RX_DEFINE_FILED(TevbImpSchematicSymbolCategoryDef, TevbImpCollectionDef,
                    &zkrxCreate<TevbImpSchematicSymbolCategoryDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicSymbolCategoryDef, TevbDbCollectionDef,
                         &TevbDbSchematicSymbolCategoryDef::create)
TEVB_DEFINE_DICT(TevbDictSchematicSymbolStyle, "TEVB_SCHEMATICSYMBOL_STYLES",
                 TevbDbSchematicSymbolStyle, true)
TEVB_DEFINE_DICT(TevbDictSchematicSymbolCategoryDef, "TEVB_SCHEMATICSYMBOLCATEGORYDEFS",
                 TevbDbSchematicSymbolCategoryDef, false)

namespace {

// String ids: the automation identifiers, the listing labels.
constexpr int kSymbolClassIdString = 55;
constexpr int kSymbolStyleClassIdString = 56;
constexpr int kAnnotationLabel = 553;

// Caches for the class identifiers. getClassID hands them over by reference together with the
// string id they belong to.
TevClassId gSymbolClassId{};
TevClassId gSymbolStyleClassId{};

// Planes 0, 1 and 2 give the bits 1, 2 and 4. The caller must have checked the range, since a
// shift by 32 or more, which a negative plane turns into, is undefined.
uint32_t planeBit(int32_t plane) {
    return 1u << static_cast<uint32_t>(plane);
}

// The drawing's default symbol style and schematic system definition.
constexpr auto defaultStyleOf = &tevbDictionaryDefault<TevbDictSchematicSymbolStyle>;
// Kept as function pointers because audit and setObjectDefaultsFor pass them on as the way to look
// up a default.
constexpr auto defaultSystemOf = &tevbDictionaryDefault<TevbDictSchematicSystemDef>;

} // namespace

// ---------------------------------------------------------------------------------------------
// Symbol

Zkad::ErrorStatus TevbImpSchematicSymbol::getSystemName(std::string& out) const {
    out = systemName_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::setSystemName(const std::string& value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    systemName_ = value;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::getAnnotation(std::string& out) const {
    out = annotation_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::setAnnotation(const std::string& value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    annotation_ = value;
    return Zkad::eOk;
}

// Gives the same string as getAnnotation; nothing is expanded or formatted here.
Zkad::ErrorStatus TevbImpSchematicSymbol::getAnnotationText(std::string& out) const {
    out = annotation_;
    return Zkad::eOk;
}

bool TevbImpSchematicSymbol::isIsometric() const {
    // There is no separate isometric mark: a set plane bit is what makes the symbol isometric.
    return (flags_ & kPlaneBits) != 0;
}

// Tests the planes from 0 upwards and takes the first bit found, so bits 2 and 4 together would
// give plane 1. A symbol without a plane answers eNotApplicable and leaves the argument untouched,
// which callers use as the test for a flat symbol.
Zkad::ErrorStatus TevbImpSchematicSymbol::getIsoPlane(int32_t& plane) const {
    for (int32_t p = 0; p < 3; ++p)
        if (flags_ & planeBit(p)) {
            plane = p;
            return Zkad::eOk;
        }
    return Zkad::eNotApplicable;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::setIsoPlane(int32_t plane) {
    int32_t current = -1;
    // Setting the present plane again succeeds at once, without opening the style or needing write
    // access.
    if (getIsoPlane(current) == Zkad::eOk && current == plane) return Zkad::eOk;
    // Only the three planes exist: another number is refused before the style is read.
    if (plane < 0 || plane > 2) return Zkad::eInvalidInput;
    // The style comes back open and has to be closed again. The loop below therefore ends through
    // found instead of returning, so that the one close is reached.
    TevbDbMvPartBaseDef* def = openStyle();
    if (!def) return Zkad::eInvalidInput;
    // Reading through a const reference keeps to the const getters, as the style is only looked
    // at.
    const TevbDbMvPartBaseDef& cdef = *def;
    bool found = false;
    for (int32_t i = 0; i < cdef.getViewDefCount() && !found; ++i) {
        const TevbMvPartViewDef* view = cdef.getViewDef(i);
        int32_t kind = -1;
        // A missing view, or one that cannot tell its kind, simply does not match. The first view
        // of the wanted plane ends the loop.
        found = view && view->getViewKind(kind) == Zkad::eOk && kind == plane;
    }
    def->close();
    // A plane for which the style has no view is refused, as there would be no block to draw for
    // it.
    if (!found) return Zkad::eNotApplicable;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The old plane bit goes before the new one is set, so one plane at most is stored and the
    // other flags survive: going from plane 0 to plane 2 turns bit 1 off and bit 4 on.
    flags_ = (flags_ & ~kPlaneBits) | planeBit(plane);
    // The box holds the blocks of the plane drawn.
    markEndPointBoxStale();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::clearIsoPlane() {
    // A flat symbol has nothing to clear, so this succeeds without write access and leaves the box
    // valid.
    if ((flags_ & kPlaneBits) == 0) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    flags_ &= ~kPlaneBits;
    markEndPointBoxStale();
    return Zkad::eOk;
}

bool TevbImpSchematicSymbol::isIsoPlaneFixed() const {
    return (flags_ & kPlaneFixed) != 0;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::setIsoPlaneFixed(bool on) {
    // The new word is worked out first and compared, so that setting the same state again neither
    // touches the symbol nor costs a new box.
    const uint32_t next = on ? (flags_ | kPlaneFixed) : (flags_ & ~kPlaneFixed);
    if (next == flags_) return Zkad::eOk;
    const Zkad::ErrorStatus es = setField(flags_, next);
    // A plane that follows the line is boxed with every plane's blocks.
    if (es == Zkad::eOk) markEndPointBoxStale();
    return es;
}

uint32_t TevbImpSchematicSymbol::getSymbolFlags() const {
    return flags_;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::copyFrom(const ZkRxObject* other) {
    const TevbImpSchematicSymbol* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpMvPartBase>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    systemName_ = src->systemName_;
    annotation_ = src->annotation_;
    flags_ = src->flags_;
    // The box is derived data and is not copied; it has to be worked out anew from the copied
    // fields.
    markEndPointBoxStale();
    return Zkad::eOk;
}

// The call order is the file format for both directions. Data up to version 32 has no flag word,
// so reading it leaves the flags as they are.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpSchematicSymbol::walkDwg(Self& self, Io& io) {
    io.text(self.systemName_);
    io.text(self.annotation_);
    if (io.above(32)) io.uint32(self.flags_);
    // The version test applies to file filers alone: other filers, such as those for undo or
    // cloning, do not bring a symbol out of an older drawing. Version 44 sets the mark and 45 does
    // not; clearLegacyAnchorFlag takes it off later.
    if constexpr (Io::isReading()) {
        // A symbol of an older drawing file has its anchor seen to once the drawing is open.
        if (io.version() < 45 && io.filer()->filerType() == ZkDb::kFileFiler)
            self.legacyAnchor_ = true;
        self.markEndPointBoxStale();
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpSchematicSymbol, TevbImpMvPartBase)

Zkad::ErrorStatus TevbImpSchematicSymbol::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInGroupsUnlessFile<TevbImpMvPartBase>(
        this, desc(), filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            switch (item.groupCode) {
            case 7:
                return setSystemName(item.text);
            case 9:
                return setAnnotation(item.text);
            case 90:
                // Takes the whole word at once. Going through setIsoPlane would need the style
                // open during loading and would carry the plane alone, without the fixed mark.
                return setField(flags_, static_cast<uint32_t>(item.integer));
            default:
                return Zkad::eEndOfObject;
            }
        });
}

Zkad::ErrorStatus TevbImpSchematicSymbol::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpMvPartBase>(this, desc(), filer, [&] {
        filer->writeString(7, systemName_);
        filer->writeString(9, annotation_);
        filer->writeUInt32(90, flags_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpSchematicSymbol::audit(TevAuditInfo* info) {
    TevbImpMvPartBase::audit(info);
    ZkDbObject* owner = ownerObject();
    if (!info || !owner) return Zkad::eOk;
    ZkDbDatabase* db = owner->database();
    // A style reference that fails the check is replaced through setStyleId. The default is passed
    // as a callback, so it can be looked up when a repair needs it.
    tevbAuditReference(
        info, owner, getStyleId(), TevbDbSchematicSymbolStyle::desc(),
        [db] { return defaultStyleOf(db); },
        [&](const ZkDbObjectId& id) { return setStyleId(id); });
    // A symbol without connection components has no system to check. The count is read after the
    // style has been dealt with, because a changed style can change the components.
    if (getConnectionComponentCount() < 1) return Zkad::eOk;
    tevbAuditReference(
        info, owner, getSystemId(), TevbDbSchematicSystemDef::desc(),
        [db] { return defaultSystemOf(db); },
        [&](const ZkDbObjectId& id) { return setSystemId(id); });
    return Zkad::eOk;
}

void TevbImpSchematicSymbol::list(TevListWriter& out) const {
    TevbImpMvPartBase::list(out);
    const ZkDbObjectId system = getSystemId();
    // The system line is left out when there is no system, whereas the annotation is listed even
    // when empty.
    if (!system.isNull()) out.item(tevbText(kTevbSystemLabel), system.asString());
    out.item(tevbText(kAnnotationLabel), annotation_);
}

Zkad::ErrorStatus TevbImpSchematicSymbol::setObjectDefaultsFor(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::setObjectDefaultsFor(db);
    if (es != Zkad::eOk) return es;
    // Comes after the base defaults, so that those cannot overwrite the style and system chosen
    // here.
    tevbTakeDefaultStyleAndSystem(*this, db, defaultStyleOf, defaultSystemOf);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::convertUnits(data);
    if (es != Zkad::eOk) return es;
    if (!data.hasScale) {
        const ZkGeScale3d& s = getScale();
        // The factors are multiplied axis by axis: a scale of (2, 2, 1) with 25.4 on each axis
        // becomes (50.8, 50.8, 25.4). The new scale is complete before setScale runs, so it does
        // not matter if s refers to the symbol's own field.
        setScale(ZkGeScale3d(data.scale.sx * s.sx, data.scale.sy * s.sy, data.scale.sz * s.sz));
    }
    markEndPointBoxStale();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::setStyleId(const ZkDbObjectId& id) {
    // Has to be read before the base call replaces it, or the comparison below would find no
    // change and the annotation blocks of the old style would stay.
    const ZkDbObjectId old = getStyleId();
    const Zkad::ErrorStatus es = TevbImpMvPartBase::setStyleId(id);
    if (es != Zkad::eOk || old == id) return es;
    // A new style brings its own annotation blocks; the old style's go.
    if (removeAllAnnotationBlocks() == Zkad::eOk) {
        std::vector<std::unique_ptr<TevbMvPartAnnotationBlock>> blocks;
        // If the new blocks cannot be made, the style change still counts as done and the symbol
        // is left without annotation blocks. release() gives each block to the symbol, so the
        // vector no longer deletes it.
        if (tevbMakeAnnotationBlocks(&id, partDrawing(), blocks) == Zkad::eOk)
            for (std::unique_ptr<TevbMvPartAnnotationBlock>& block : blocks)
                addAnnotationBlock(block.release());
    }
    markEndPointBoxStale();
    return es;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::syncConnectionComponents(const ZkDbObjectId& styleId,
                                                                   int32_t domain) {
    // A symbol in no drawing (and of no drawing's style) takes the services' current drawing's.
    const TevbServiceState* state = tevbServiceState();
    // Passes both the domain asked for and the schematic domain, with the default connector style
    // of the latter. Without a service state the fallback drawing is null.
    return syncInOwnDomain(styleId, domain, kTevbSchematicDomain,
                           &tevbDefaultSchematicConnectorStyle,
                           state ? state->currentDatabase : nullptr);
}

Zkad::ErrorStatus TevbImpSchematicSymbol::getConnectorPoint(int32_t index,
                                                            ZkGePoint3d& point) const {
    // The base call serves as a check of the index and the component; its point is thrown away,
    // and the answer comes from the end point list.
    ZkGePoint3d base;
    Zkad::ErrorStatus es = TevbImpMvPartBase::getConnectorPoint(index, base);
    if (es != Zkad::eOk) return es;
    std::vector<ZkGePoint3d> points;
    es = getEndPoints(points);
    if (es != Zkad::eOk) return es;
    // The index counts from 1, so 1 reads points[0] and 0 is refused. The size is tested again
    // because the list could be shorter than the base's component count. On failure the caller's
    // point stays as it was.
    if (index < 1 || index > static_cast<int32_t>(points.size())) return Zkad::eInvalidInput;
    point = points[static_cast<size_t>(index - 1)];
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbImpSchematicSymbol::computeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                               const TevbViewBlockMap& selection) const {
    // Uses the same annotation scale as isometricBlocksBox, so that connector points and blocks
    // are sized alike.
    return placeConnectorPoints(points, selection, partAnnotationScale(), true);
}

// Gives a single matrix, which joins the view's own scale at s with the symbol's scale.
std::vector<ZkGeMatrix3d> TevbImpSchematicSymbol::viewBlockScales(const TevbMvPartViewDef& view,
                                                                  double s) const {
    return {tevbViewBlockScaleOnPartScale(view, s, getScale())};
}

// Works out the box of the isometric blocks in the symbol's own coordinates. An empty box, with
// any still false, is the answer for a flat symbol, a placement that cannot be inverted or a style
// that does not open; endPointBox tests for it.
TevbCorners TevbImpSchematicSymbol::isometricBlocksBox() const {
    TevbCorners box;
    int32_t plane = -1;
    if (getIsoPlane(plane) != Zkad::eOk) return box;
    // The display draws the block unturned at the location: in the symbol's coordinates that is
    // the placement's turn (and layout scale) undone about the location.
    const ZkGeMatrix3d p = placement();
    // Built on the origin instead of the symbol's location, so that the shift drops out and only
    // the axes with their turn and scale remain.
    ZkGeMatrix3d turn;
    turn.setCoordSystem(ZkGePoint3d::kOrigin, p.getCsXAxis(), p.getCsYAxis(), p.getCsZAxis());
    // With a determinant near zero the axes have collapsed and no inverse exists.
    if (std::fabs(turn.det()) <= kTevbTolerance) return box;
    // For a symbol turned by 90 degrees, a block reaching to (2, 0, 0) from the location is boxed
    // at (0, -2, 0); the placement's turn later brings it back to (2, 0, 0).
    const ZkGeMatrix3d frame = turn.inverse();
    TevbDbMvPartBaseDef* def = openStyle();
    if (!def) return box;
    const TevbDbMvPartBaseDef& cdef = *def;
    // A plane that follows the line under the symbol is read at draw time: every plane's blocks.
    const bool anyPlane = !isIsoPlaneFixed();
    const double s = partAnnotationScale();
    for (int32_t i = 0; i < cdef.getViewDefCount(); ++i) {
        const TevbMvPartViewDef* view = cdef.getViewDef(i);
        // Kinds 0 to 2 are the three planes; annotation views and other kinds are passed over.
        // With the plane fixed at 1, kind 1 alone is taken, otherwise the views of all three
        // planes go in.
        int32_t kind = -1;
        if (!view || view->isAnnotation() || view->getViewKind(kind) != Zkad::eOk || kind < 0 ||
            kind > 2 || (!anyPlane && kind != plane))
            continue;
        tevbWidenByViewBlock(box, view->getBlockId(), frame, viewBlockScales(*view, s));
    }
    // Nothing returns from inside the loop, so the style is closed on each path that opened it.
    def->close();
    return box;
}

Zkad::ErrorStatus TevbImpSchematicSymbol::endPointBox(ZkGeBoundBlock3d& block) const {
    std::vector<ZkGePoint3d> ends;
    // The status is not needed: without end points the list stays empty and the box rests on the
    // blocks.
    getEndPoints(ends);
    ZkGeBoundBlock3d base;
    bool hasBase = TevbImpMvPartBase::getExtents(base) == Zkad::eOk;
    TevbCorners box = isometricBlocksBox();
    if (box.any) {
        if (hasBase) {
            ZkGePoint3d low, high;
            base.getMinMaxPoints(low, high);
            // The base extents are merged into the isometric box, so the result encloses both.
            box.take(low, high);
        }
        const ZkGeVector3d size = box.high - box.low;
        // A bound block is a corner and three edge vectors. Low (1, 1, 0) and high (3, 2, 0) give
        // the corner (1, 1, 0) with the edges (2, 0, 0), (0, 1, 0) and (0, 0, 0).
        base = ZkGeBoundBlock3d(box.low, ZkGeVector3d(size.x, 0, 0), ZkGeVector3d(0, size.y, 0),
                                ZkGeVector3d(0, 0, size.z));
        hasBase = true;
    }
    // With neither base extents nor isometric blocks a null goes in, and the extents come from the
    // end points alone.
    block = tevbEndPointExtents(*this, ends, hasBase ? &base : nullptr);
    return Zkad::eOk;
}

// Plain operations are forwarded from this table. setLocation, subClose and the others written out
// below deal with the anchor, the lines or the entity itself.
#define TEV_OPS_FILE "tessaly45/schematic/schematicsymbol.ops"
#define TEV_OPS_DB TevbDbSchematicSymbol
#define TEV_OPS_IMP TevbImpSchematicSymbol
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbSchematicSymbol::getClassID(TevClassId& id) const {
    return tevbCachedClassId(gSymbolClassId, kSymbolClassIdString, id);
}

// Follows the symbol's anchor to its line and takes the type code of the piece nearest to the
// symbol. plane is written on success only; a missing anchor, another kind of anchor, an erased
// line or a piece without a code gives eNotApplicable.
Zkad::ErrorStatus tevbSymbolLinePlane(const TevbDbSchematicSymbol& symbol, int32_t& plane) {
    TevDbAnchor* anchor = nullptr;
    if (symbol.openAnchor(anchor, ZkDb::kForRead) != Zkad::eOk || !anchor)
        return Zkad::eNotApplicable;
    ZkDbObjectId lineId;
    if (const auto* toCurve = TevbDbAnchorEntToCurve::cast(anchor))
        lineId = toCurve->getReferenceId();
    // The anchor is closed before the line is opened; what is needed from it is already in lineId.
    symbol.closeAnchor(anchor);
    if (lineId.isNull() || lineId.isErased()) return Zkad::eNotApplicable;
    TevbDbSchematic* line = nullptr;
    if (TevbDbSchematic::openAndCast(line, lineId, ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eNotApplicable;
    Zkad::ErrorStatus es = Zkad::eNotApplicable;
    // The pieces of one line may lie in different planes, so the piece at the symbol decides, not
    // the line as a whole.
    if (const TevbGeCurve* piece = line->getPieceNearestPoint(symbol.getLocation())) {
        int code = -1;
        if (piece->getTypeCode(&code) == Zkad::eOk) {
            // The code is passed on as it is. setIsoPlane refuses values outside 0 to 2, so a
            // piece of another type does not change the symbol.
            plane = code;
            es = Zkad::eOk;
        }
    }
    // piece points into the line, so the line stays open until the code has been read.
    line->close();
    return es;
}

// The answer is 0 for a part that is no symbol, 1 for a flat symbol and 2 for an isometric one.
// plane is filled for 2 only.
int tevbSchematicSymbolPlacement(const TevbDbMvPartBase& part, int& plane) {
    const auto* symbol = TevbDbSchematicSymbol::cast(&part);
    if (!symbol) return 0;
    int32_t p = -1;
    if (symbol->getIsoPlane(p) != Zkad::eOk) return 1;
    plane = p;
    return 2;
}

namespace {

// The symbols' member kind: a part's, that also tells how the symbol is placed.
class SymbolKind : public TevbPartKind {
public:
    int symbolPlacement(const ZkDbObject& object, int& plane) const override {
        const auto* part = TevbDbMvPartBase::cast(&object);
        return part ? tevbSchematicSymbolPlacement(*part, plane) : 0;
    }
};

// Registered by address, so it has to live as long as the registration; registering and
// unregistering must name this same object.
const SymbolKind kSymbolKind;

} // namespace

void tevbRegisterSchematicSymbolKinds() {
    tevbRegisterMemberKind(TevbDbSchematicSymbol::desc(), &kSymbolKind);
}

void tevbUnregisterSchematicSymbolKinds() {
    tevbUnregisterMemberKind(TevbDbSchematicSymbol::desc(), &kSymbolKind);
}

Zkad::ErrorStatus TevbDbSchematicSymbol::setLocation(const ZkGePoint3d& point) {
    const Zkad::ErrorStatus es = TevbDbMvPartBase::setLocation(point);
    // The move comes first, because the nearest piece is looked up from the new location. A flat
    // symbol or one with a fixed plane keeps what it has. If the style has no view for the line's
    // plane, setIsoPlane refuses and the old plane stays; the status returned is that of the move.
    if (isIsometric() && !isIsoPlaneFixed()) {
        int32_t plane = -1;
        if (tevbSymbolLinePlane(*this, plane) == Zkad::eOk) setIsoPlane(plane);
    }
    return es;
}

void TevbDbSchematicSymbol::subClose() {
    // Read before the base closes the symbol, since the open state asked about here belongs to the
    // opening that is just ending. Nothing is told during undo.
    const bool tell =
        isWriteEnabled() && isModifiedInOpen() && database() && !database()->isUndoing();
    TevbDbMvPartBase::subClose();
    if (!tell) return;
    std::vector<ZkDbObjectId> lines;
    TevDbAnchor* anchor = nullptr;
    if (openAnchor(anchor, ZkDb::kForRead) == Zkad::eOk && anchor) {
        if (const auto* toCurve = TevbDbAnchorEntToCurve::cast(anchor))
            lines.push_back(toCurve->getReferenceId());
        closeAnchor(anchor);
    }
    const TevbDbSchematicSymbol* self = this; // the components as read
    for (int32_t k = 0; k < self->getConnectionComponentCount(); ++k) {
        std::vector<ZkDbObjectId> joined;
        self->getObjectsConnectedAtComponent(self->getConnectionComponent(k), joined);
        // A line can arrive here twice, through the anchor and through a component; the loop below
        // sorts that out.
        lines.insert(lines.end(), joined.begin(), joined.end());
    }
    const int32_t notice = isErased() ? kTevNoticeErased : kTevNoticeChanged;
    std::vector<ZkDbObjectId> told;
    for (const ZkDbObjectId& id : lines) {
        // Null ids, the symbol itself and lines already told are skipped: A, A, null, B tells A
        // and B once each. Telling the symbol itself would open it again from its own close.
        if (id.isNull() || id == objectId() ||
            std::find(told.begin(), told.end(), id) != told.end())
            continue;
        told.push_back(id);
        TevbDbSchematic* line = nullptr;
        // Opened for writing because the line may have to change in answer. An object that is no
        // schematic line, or cannot be opened now, is passed over and stays in told, so it is not
        // tried again.
        if (TevbDbSchematic::openAndCast(line, id, ZkDb::kForWrite) != Zkad::eOk) continue;
        line->onDependencyModified(this, notice, kTevbNoticeFromSymbol, 0);
        line->close();
    }
}

// Copies the general entity traits; style, system name, annotation and flags are left alone.
Zkad::ErrorStatus TevbDbSchematicSymbol::takeSettingsFrom(const ZkDbEntity* other) {
    if (!other) return Zkad::eNullObjectId;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    zkdbCopyTraits(*other, *this);
    return Zkad::eOk;
}

// Finishes what walkDwg marked on reading an older drawing. This needs the drawing open, because
// the anchor is an object of its own that has to be opened for writing.
void TevbDbSchematicSymbol::clearLegacyAnchorFlag() {
    TevbImpSchematicSymbol* imp = getImpForWrite();
    if (!imp || !imp->isLegacyAnchorPending()) return;
    TevDbAnchor* anchor = nullptr;
    if (openAnchor(anchor, ZkDb::kForWrite) == Zkad::eOk && anchor) {
        if (auto* member = TevbDbAnchorEntToBSMember::cast(anchor))
            member->setRotationChanged(false);
        closeAnchor(anchor);
    }
    // Taken off even when there is no anchor or it is of another kind, so the work is done once
    // and later calls return early.
    imp->clearLegacyAnchorPending();
}

// ---------------------------------------------------------------------------------------------
// Symbol style

TevbImpSchematicSymbolStyle::TevbImpSchematicSymbolStyle()
    : partData_(std::make_unique<TevbPartCatalogData>()) {}

TevbImpSchematicSymbolStyle::~TevbImpSchematicSymbolStyle() {
    // Frees the catalog record in the destructor's body, before the remaining members and the base
    // go.
    partData_.reset();
}

Zkad::ErrorStatus TevbImpSchematicSymbolStyle::setCode(uint16_t code) {
    return setField(code_, code);
}

// Takes ownership of the record on success, and a null drops the present one. When the style is
// not open for writing, the record still belongs to the caller.
Zkad::ErrorStatus TevbImpSchematicSymbolStyle::setPartCatalogData(TevbPartCatalogData* record) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Needed because reset with the pointer already held would delete the record and keep a
    // dangling pointer to it.
    if (record && record == partData_.get()) return Zkad::eOk;
    partData_.reset(record);
    // A new record has to be tied to this style as its owner, as copyFrom also does for one it
    // makes.
    if (record) tevAdoptEmbedded(this, record);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicSymbolStyle::copyFrom(const ZkRxObject* other) {
    const TevbImpSchematicSymbolStyle* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpMvPartBaseDef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!src->partData_) {
        // The source has no catalog data: neither has the copy.
        partData_.reset();
    } else {
        if (!partData_) {
            partData_ = std::make_unique<TevbPartCatalogData>();
            tevAdoptEmbedded(this, partData_.get());
        }
        // Copies into the existing record instead of replacing it, so a pointer to this style's
        // record stays valid. On failure the code is not copied.
        es = partData_->copyFrom(src->partData_.get());
        if (es != Zkad::eOk) return es;
    }
    code_ = src->code_;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpSchematicSymbolStyle::walkDwg(Self& self, Io& io) {
    // The catalog data comes before the code in the file. An error here stops the walk, as the
    // code would be read from the wrong place.
    const Zkad::ErrorStatus es = tevbWalkPartData(io, self.partData_, &self);
    if (es != Zkad::eOk) return es;
    io.uint16(self.code_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpSchematicSymbolStyle, TevbImpMvPartBaseDef)

Zkad::ErrorStatus TevbImpSchematicSymbolStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpMvPartBaseDef>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            // A style without catalog data writes an empty record, because dxfInFields expects the
            // record's groups ahead of group 63.
            const TevbPartCatalogData empty;
            Zkad::ErrorStatus es = (partData_ ? *partData_ : empty).dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            filer->writeUInt16(63, code_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpSchematicSymbolStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevbImpMvPartBaseDef>(this, desc(), filer, [&](int16_t) {
        Zkad::ErrorStatus es = tevbDxfInPartData(filer, partData_, this);
        if (es != Zkad::eOk) return es;
        es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            // The code is the one group left at this level, so anything else ends it.
            if (item.groupCode != 63) return Zkad::eEndOfObject;
            return setCode(static_cast<uint16_t>(item.integer));
        });
        if (es != Zkad::eOk) return es;
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpSchematicSymbolStyle::audit(TevAuditInfo* info) {
    TevbImpMvPartBaseDef::audit(info);
    // Unlike the symbol's audit, this passes on the status of the record's audit.
    if (!ownerObject() || !partData_) return Zkad::eOk;
    return partData_->audit(info);
}

Zkad::ErrorStatus TevbImpSchematicSymbolStyle::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpMvPartBaseDef::setObjectDefaults(owner);
    // Without catalog data the base's result is the final one.
    if (es != Zkad::eOk || !partData_) return es;
    return partData_->setObjectDefaults(owner);
}

Zkad::ErrorStatus TevbDbSchematicSymbolStyle::getClassID(TevClassId& id) const {
    return tevbCachedClassId(gSymbolStyleClassId, kSymbolStyleClassIdString, id);
}

uint16_t TevbDbSchematicSymbolStyle::getCode() const {
    const TevbImpSchematicSymbolStyle* imp = getImpForRead();
    // Gives 0 when the implementation cannot be reached, so 0 alone does not prove that the code
    // was set to 0.
    return imp ? imp->getCode() : 0;
}

Zkad::ErrorStatus TevbDbSchematicSymbolStyle::setCode(uint16_t code) {
    TevbImpSchematicSymbolStyle* imp = getImpForWrite();
    return imp ? imp->setCode(code) : Zkad::eWasNotOpen;
}

void TevbDbSchematicSymbolStyle::notifyRelated(ZkDbObject* notifier, int kind, int flag) {
    tevbStyleNotifyRelated<TevbDbMvPartBaseDef>(*this, notifier, kind, flag);
}

TevbDbSchematicSymbol* TevbDbSchematicSymbolStyle::createObject() const {
    // Made with new and returned raw, so the caller has to free the symbol or hand it to a
    // drawing.
    auto* symbol = new TevbDbSchematicSymbol;
    tevbPreparePartOfStyle(symbol, *this);
    return symbol;
}

// ---------------------------------------------------------------------------------------------
// Symbol category

const ZkRxClass* TevbImpSchematicSymbolCategoryDef::memberClass() const {
    // Names the style class and not the symbol class: a category collects symbol styles.
    return TevbDbSchematicSymbolStyle::desc();
}
