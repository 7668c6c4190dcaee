#include "tessaly45/mvpart/mvpartdisp.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/connectionmarker.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/member/memberdraw.h"
#include "tessaly45/geometry/profilesweep.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/mvpart/partbodies.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/layershown.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevbase/profiledef.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "tevmodeler/body.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/object.h"
#include "zk/db/point.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix2d.h"

#include <strings.h>

#include <cmath>
#include <memory>

TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsMvPartBase, TevDbDispProps,
                         &zkrxCreate<TevbDbDispPropsMvPartBase>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsMvPart, TevbDbDispPropsMvPartBase,
                         &zkrxCreate<TevbDbDispPropsMvPart>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsDevice, TevbDbDispPropsMvPartBase,
                         &TevbDbDispPropsDevice::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsPanel, TevbDbDispPropsMvPartBase,
                         &TevbDbDispPropsPanel::create)
TEV_RX_DEFINE_FILED(TevbDispRepTDataMvPartBase, TevDispRepTData,
                    &zkrxCreate<TevbDispRepTDataMvPartBase>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepMvPartBase, TevDbDispRep,
                         &zkrxCreate<TevbDbDispRepMvPartBase>)

namespace {

TevDispComp* makeComponent(int nameId, bool visible) {
    auto* c = new TevDispCompEnt;
    if (nameId > 0) c->setName(tevbText(nameId));
    c->setVisible(visible);
    return c;
}

TevbDispRepTDataMvPartBase* partData(TevDispRepTData* base) {
    return TevbDispRepTDataMvPartBase::cast(base);
}

const TevbImpMvPartBase* partImp(const TevbDbMvPartBase* part) {
    return part ? part->getImpForRead() : nullptr;
}

const TevbDbDispPropsMvPartBase* partProps(const TevbDispRepTDataMvPartBase* data) {
    return data ? TevbDbDispPropsMvPartBase::cast(data->displayProps) : nullptr;
}

ZkGeMatrix3d scaling(const ZkGeScale3d& s) {
    ZkGeMatrix3d m;
    m.setToScaling(s);
    return m;
}

// The uniform annotation scaling of a record with a reference scale r: s / r (s when r is 0).
ZkGeMatrix3d annotationScaling(double s, double r) {
    return ZkGeMatrix3d::scaling(tevbIsZero(r) ? s : s / r);
}

ZkGeVector3d axisOf(const ZkGeMatrix3d& m, int column) {
    return column == 0 ? m.getCsXAxis() : column == 1 ? m.getCsYAxis() : m.getCsZAxis();
}

ZkGeMatrix3d withOrigin(const ZkGeMatrix3d& m, const ZkGePoint3d& origin) {
    return ZkGeMatrix3d::translation(origin - m.getCsOrigin()) * m;
}

bool isText(const ZkDbEntity* e) {
    return ZkDbText::cast(e) || ZkDbMText::cast(e);
}

bool drawTurnedTextIn(TevDrawContext* ctx, const ZkDbEntity* entity, const ZkGeMatrix3d& w,
                      bool horizontal, bool readable, const ZkGeVector3d* reference) {
    // The text is turned as the viewer sees it: w is pushed on the context, under whatever a
    // block reference the part is seen through puts beneath it, so the text is placed and
    // turned in the world and then taken back into the frame w was pushed in.
    const ZkGeMatrix3d seen = ctx->modelTransform();
    const ZkGeMatrix3d beneath = seen * w.inverse();
    const bool mirrored = seen.det() < 0.0;
    if (!horizontal && !readable && !mirrored) return false;
    std::unique_ptr<ZkDbEntity> copy(ZkDbEntity::cast(entity->clone()));
    if (!copy) return false;
    if (copy->transformBy(seen) != Zkad::eOk) return false;
    const ZkGeVector3d z = axisOf(seen, 2).normal();
    const ZkGeVector3d wx = axisOf(seen, 0);
    const ZkGeVector3d target =
        reference && !reference->isZeroLength() ? *reference : ZkGeVector3d::kXAxis;
    double alpha = wx.angleTo(target, z);
    ZkGePoint3d anchor;
    const bool multiline = ZkDbMText::cast(copy.get()) != nullptr;
    if (const ZkDbText* t = ZkDbText::cast(copy.get())) anchor = t->position();
    if (const ZkDbMText* t = ZkDbMText::cast(copy.get())) anchor = t->location();
    const bool textMirrored = mirrored && !multiline;
    if (horizontal) {
        if (textMirrored) alpha = M_PI - alpha;
        copy->transformBy(ZkGeMatrix3d::rotation(alpha, z, anchor));
    } else if (readable) {
        const bool upsideDown = alpha > M_PI / 2.0 && alpha < 3.0 * M_PI / 2.0;
        if (upsideDown != textMirrored) copy->transformBy(ZkGeMatrix3d::rotation(M_PI, z, anchor));
    }
    if (ZkDbMText* m = ZkDbMText::cast(copy.get()); m && mirrored) {
        static const int16_t swap[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
        m->setAttachment(static_cast<ZkDbMText::AttachmentPoint>(swap[m->attachment()]));
    }
    // The copy is in world coordinates: drawn with the block transform taken off, under what
    // lies beneath it.
    if (!beneath.isEqualTo(ZkGeMatrix3d()) && copy->transformBy(beneath.inverse()) != Zkad::eOk)
        return false;
    ctx->popModelTransform();
    ctx->drawEntity(copy.get());
    ctx->pushModelTransform(w);
    return true;
}

// One pass of the part's haloed lines inside a component's bracket: the caches are drawn
// graphics, so a part open for read draws them too.
void drawHaloedPass(TevbDispRepTDataMvPartBase* data, const TevDispComp* component, bool hidden) {
    const TevbImpMvPartBase* imp = partImp(data->part);
    if (!imp) return;
    tevbInComponent(data, component, [&] {
        const_cast<TevbImpMvPartBase*>(imp)->drawHaloedGraphics(data->drawContext, hidden);
    });
}

// One connector: the body of its fitting definition, else the outline of its profile, else a
// short stub along its direction.
void drawConnector(TevDrawContext* ctx, const TevbMvPartConnector& c,
                   const ZkGeMatrix3d& placement) {
    const ZkGeMatrix3d frame = tevbPartConnectorFrame(c);
    if (!c.getFittingDefId().isNull()) {
        Facetmodeler::Body body;
        if (tevbFittingDefBody(c.getFittingDefId(), body) == Zkad::eOk && !body.isEmpty()) {
            body.transform(Facetmodeler::Transf3d(placement * frame));
            ctx->drawFacetBody(body);
        }
        return;
    }
    if (!c.getProfileId().isNull()) {
        const std::vector<ZkGePoint3d> outline =
            tevbPartConnectorProfileOutline(c, placement * frame);
        if (outline.size() >= 2) ctx->drawPolyline(outline);
        return;
    }
    const ZkGePoint3d p = c.getStoredPosition();
    ZkGeVector3d d = c.getDirection();
    d = d.isZeroLength() ? ZkGeVector3d::kXAxis : d.normal();
    ctx->drawPolyline({placement * p, placement * (p + d * kTevbConnectorStrokeLength)});
}

// The solids of the part's view blocks united into one body, moved back by twice the drawing's
// gap length along the view, drawn in colour 255 as a temporary host solid. Nothing when no
// body can be built.
void drawUnitedSolids(TevbDispRepTDataMvPartBase* data) {
    const TevbImpMvPartBase* imp = partImp(data->part);
    TevDrawContext* ctx = data->drawContext;
    if (!imp) return;
    auto body = std::make_unique<TevbAcisBody>();
    // Scaled as the view blocks are drawn (getViewBlockTransform).
    if (tevbAddStyleViewBlockSolids(*body, imp->getStyleId(), data->placement,
                                    tevbAnnotationScaleOf(ctx->database()), imp->getScale(),
                                    ctx->database()) != Zkad::eOk)
        return;
    const double d = tevGapLength(ctx->database());
    // The body lies where the part does in its block: it is set back along the view in that
    // frame.
    const ZkGeVector3d v = ctx->viewDirectionInModel();
    body->transformBy(ZkGeMatrix3d::translation(v * (-2.0 * d)));
    ctx->pushColor(255);
    tevbDrawAcisBody(ctx, body.release());
    ctx->popColor();
}

} // namespace

bool tevbDrawTurnedText(TevDrawContext* ctx, const ZkDbEntity* entity, const ZkGeMatrix3d& w,
                        bool horizontal, bool readable, const ZkGeVector3d* reference) {
    return drawTurnedTextIn(ctx, entity, w, horizontal, readable, reference);
}

void tevbDrawViewBlockEntities(TevDrawContext* ctx, const ZkDbEntity* part,
                               const std::vector<ZkDbObjectId>& ids, const ZkGeMatrix3d& w,
                               const TevbMvPartViewDef* view, const TevDispComp* outer,
                               bool outerOpen, const TevDispComp* own, bool ownOpen,
                               bool turnMirrored, TevbByBlockRule rule) {
    // A view-block component coloured by layer draws its block in the colour of the layer in
    // force (colour 1 when that layer does not open).
    const bool byLayer = ownOpen && own->color() == kZkGiColorByLayer;
    if (byLayer) {
        std::int16_t colour = 1;
        if (tevLayerColor(ctx->database(), ctx->traits().layer, colour) != Zkad::eOk) colour = 1;
        ctx->pushColor(colour);
    }
    // Entities take the part's traits by block when the outer component is by block and the
    // block's own component is off or by block too (the rule says what the linetype in force
    // must be); a point is then left out (block points mark positions, they are not part of
    // the picture).
    const bool linetypeByBlock = strcasecmp(ctx->traits().linetype.c_str(), "ByBlock") == 0;
    const bool ownByBlock = ownOpen && own->color() == kZkGiColorByBlock;
    const bool byBlock =
        outerOpen && outer->color() == kZkGiColorByBlock &&
        (rule == TevbByBlockRule::kPart ? (!ownOpen || ownByBlock) && !linetypeByBlock
                                        : !ownOpen || (ownByBlock && linetypeByBlock));
    const bool turns =
        view && (turnMirrored || view->keepsTextHorizontal() || view->keepsTextReadable());
    ctx->pushModelTransform(w);
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        if (!entity) continue;
        if (turns && isText(entity.object()) &&
            drawTurnedTextIn(ctx, entity.object(), w, view->keepsTextHorizontal(),
                             view->keepsTextReadable(), nullptr))
            continue;
        if (ZkDbPoint::cast(entity.object()) && byBlock) continue;
        ctx->drawEntity(entity.object());
    }
    ctx->popModelTransform();
    if (byLayer) ctx->popColor();
    if (ownOpen) tevEndDisplayComponent(ctx, part, own);
}

// ---------------------------------------------------------------------------------------------
// MIRRTEXT for a draw

namespace {

// A draw's change of MIRRTEXT is no edit of the drawing: it is made with undo recording off.
Zkad::ErrorStatus setMirrTextUnrecorded(ZkDbDatabase* db, std::int16_t value) {
    ZkDbDatabase::UndoRecordingPause unrecorded(db);
    return db->setMirrText(value);
}

} // namespace

TevbMirrTextScope::TevbMirrTextScope(ZkDbDatabase* db) : db_(db) {
    if (!db_ || db_->mirrText() != 0) return;
    changed_ = setMirrTextUnrecorded(db_, 1) == Zkad::eOk;
}

TevbMirrTextScope::~TevbMirrTextScope() {
    if (changed_) setMirrTextUnrecorded(db_, 0);
}

// ---------------------------------------------------------------------------------------------
// Display properties

TevbDbDispPropsMvPartBase::TevbDbDispPropsMvPartBase() {
    if (TevImpDispProps* imp = TevImpDispProps::cast(this->imp())) imp->setHasHatchList(false);
}

void TevbDbDispPropsMvPartBase::fileComponentsAtOwnLevel() {
    if (TevImpDispProps* imp = TevImpDispProps::cast(this->imp())) imp->setListsFiledByOwner(true);
}

void TevbDbDispPropsMvPartBase::makeComponents(const std::vector<int>& names) {
    TevImpDispProps* imp = TevImpDispProps::cast(this->imp());
    if (!imp) return;
    for (int id : names)
        imp->getDisplayComponents().append(makeComponent(id, true));
    for (int i = 0; i < kTevbViewBlockComponentCount; ++i)
        imp->getDisplayComponents().append(makeComponent(-1, false));
}

void TevbDbDispPropsMvPartBase::listComponents(std::vector<std::string>& names,
                                               std::vector<const TevDispComp*>& components) {
    const std::vector<int> fixed = fixedNames();
    for (size_t i = 0; i < fixed.size(); ++i) {
        names.push_back(tevbText(fixed[i]));
        components.push_back(component(static_cast<int32_t>(i)));
    }
    // The style behind the properties: the owner of the owner of the owner (a part, whose
    // style serves, or a style).
    ZkDbObjectId id = ownerId();
    for (int step = 0; step < 2 && !id.isNull(); ++step) {
        ZkDbObjectPointer<ZkDbObject> owner(id, ZkDb::kForRead);
        id = owner ? owner->ownerId() : ZkDbObjectId();
    }
    if (id.isNull() || !partClass() || !styleClass()) return;
    ZkDbObjectId styleId;
    {
        ZkDbObjectPointer<ZkDbObject> third(id, ZkDb::kForRead);
        if (!third) return;
        if (third->isKindOf(partClass())) {
            if (const TevbDbMvPartBase* part = TevbDbMvPartBase::cast(third.object()))
                styleId = part->getStyleId();
        } else if (third->isKindOf(styleClass())) {
            styleId = id;
        }
    }
    ZkDbObjectPointer<TevbDbMvPartBaseDef> style(styleId, ZkDb::kForRead);
    if (!style || !style->isKindOf(styleClass())) return;
    const TevbDbMvPartBaseDef* reading = style.object();
    // The representation the properties are kept for names the view definitions offered, in
    // the order the view-block components are numbered by when that representation draws.
    // (The properties' owner is the dictionary that keeps them, never a representation.)
    // Until the representation has drawn once the drawing holds no object of it: its name is
    // then asked of a free-standing one, so the list is the same before and after a draw.
    std::string repName;
    if (ZkRxClass* repClass = tevDisplayPropsRepresentationClass(objectId())) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(database(), repClass, false),
                                            ZkDb::kForRead);
        if (rep) {
            repName = rep->getDisplayName();
        } else if (repClass->constructor()) {
            std::unique_ptr<ZkRxObject> made(repClass->create());
            if (const TevDbDispRep* free = TevDbDispRep::cast(made.get()))
                repName = free->getDisplayName();
        }
    }
    TevbViewBlockMap selection;
    if (repName.empty())
        reading->collectAllViewBlockMap(selection);
    else
        reading->collectRepViewBlocks(repName, selection);
    int e = 0;
    for (auto it = selection.begin(); it != selection.end() && e < kTevbViewBlockComponentCount;
         ++it, ++e) {
        const TevbMvPartViewDef* view = reading->getViewDef(it->first);
        std::string name;
        if (!view || view->getName(name) != Zkad::eOk) continue;
        if (!offersAnnotationDefs() && view->isAnnotation()) continue;
        const int32_t index = firstViewBlockComponent() + e;
        const bool wasWrite = isWriteEnabled();
        if (wasWrite || upgradeOpen() == Zkad::eOk) {
            if (TevImpDispProps* imp = propsForWrite())
                if (TevDispComp* c = imp->component(index)) c->setVisible(true);
            if (!wasWrite) downgradeOpen();
        }
        names.push_back(name);
        components.push_back(component(index));
    }
}

TevbDbDispPropsMvPart::TevbDbDispPropsMvPart() {
    fileComponentsAtOwnLevel();
    makeComponents({440, 439, 449, 459});
}

Zkad::ErrorStatus TevbDbDispPropsMvPart::openAndCast(TevbDbDispPropsMvPart*& out,
                                                     const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                     bool openErased) {
    return tevOpenAndCast(out, id, mode, openErased);
}

const ZkRxClass* TevbDbDispPropsMvPart::partClass() const {
    return TevbDbMvPart::desc();
}
const ZkRxClass* TevbDbDispPropsMvPart::styleClass() const {
    return TevbDbMvPartStyle::desc();
}

ZkRxObject* TevbDbDispPropsDevice::create() {
    return new TevbDbDispPropsDevice;
}
TevbDbDispPropsDevice::TevbDbDispPropsDevice() {
    fileComponentsAtOwnLevel();
    makeComponents(fixedNames());
}
const ZkRxClass* TevbDbDispPropsDevice::partClass() const {
    return TevbDbDevice::desc();
}
const ZkRxClass* TevbDbDispPropsDevice::styleClass() const {
    return TevbDbDeviceStyle::desc();
}
std::vector<int> TevbDbDispPropsDevice::fixedNames() const {
    return {436, 455, 449};
}

ZkRxObject* TevbDbDispPropsPanel::create() {
    return new TevbDbDispPropsPanel;
}
TevbDbDispPropsPanel::TevbDbDispPropsPanel() {
    fileComponentsAtOwnLevel();
    makeComponents(fixedNames());
}
const ZkRxClass* TevbDbDispPropsPanel::partClass() const {
    return TevbDbPanel::desc();
}
const ZkRxClass* TevbDbDispPropsPanel::styleClass() const {
    return TevbDbPanelStyle::desc();
}
std::vector<int> TevbDbDispPropsPanel::fixedNames() const {
    return {441, 455, 449};
}

// Filing: the base level its version word; the generic part's, the device's and the panel's
// level its version word, then the component list.
namespace {

// The level of a part's display properties over the base level: DWG the version word and,
// unless the base library's level found the list where older objects kept it, the component
// list.
template <class Props> Zkad::ErrorStatus dwgInComponentLevel(Props* props, ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbDbDispPropsMvPartBase>(
        props, Props::desc(), filer, [props](TevDwgReader& io) -> Zkad::ErrorStatus {
            TevImpDispProps* imp = TevImpDispProps::cast(props->imp());
            if (!imp || imp->listsReadHere()) return Zkad::eOk;
            return io.fields(imp->getDisplayComponents());
        });
}

template <class Props>
Zkad::ErrorStatus dwgOutComponentLevel(const Props* props, ZkDbDwgFiler* filer) {
    return tevDwgOutLevel<TevbDbDispPropsMvPartBase>(
        props, filer, [props](TevDwgWriter& io) -> Zkad::ErrorStatus {
            const TevImpDispProps* imp = TevImpDispProps::cast(props->imp());
            if (!imp) return Zkad::eOk;
            return io.fields(imp->getDisplayComponents());
        });
}

// DXF: the marker and version group, then the component list's groups; the first group the
// list does not claim ends the level.
template <class Props> Zkad::ErrorStatus dxfInComponentLevel(Props* props, ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevbDbDispPropsMvPartBase>(
        props, Props::desc(), filer, [props, filer](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            TevImpDispProps* imp = TevImpDispProps::cast(props->imp());
            if (!imp || !imp->getDisplayComponents().isStartItem(item)) return Zkad::eEndOfObject;
            filer->pushBackItem();
            return imp->getDisplayComponents().dxfInFields(filer);
        });
}

template <class Props>
Zkad::ErrorStatus dxfOutComponentLevel(const Props* props, ZkDbDxfFiler* filer) {
    return tevDxfOutLevel<TevbDbDispPropsMvPartBase>(
        props, Props::desc(), filer, [props, filer]() -> Zkad::ErrorStatus {
            const TevImpDispProps* imp = TevImpDispProps::cast(props->imp());
            if (!imp) return filer->filerStatus();
            Zkad::ErrorStatus es = imp->getDisplayComponents().dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            return filer->filerStatus();
        });
}

// Versions 33 and older of the generic part's properties had three fixed components: the part
// component is inserted at position 3 with the drawing's defaults.
void insertPartComponent(TevbDbDispPropsMvPart* props) {
    if (props->objectVersion() > 33) return;
    TevImpDispProps* imp = TevImpDispProps::cast(props->imp());
    if (!imp) return;
    TevDispComp* c = makeComponent(459, true);
    c->setDatabaseDefaults(props->database() ? props->database() : zkdbWorkingDatabase());
    imp->getDisplayComponents().insertAt(3, c);
}
} // namespace

TEV_VERSION_WORD_FILING(TevbDbDispPropsMvPartBase, TevDbDispProps)

Zkad::ErrorStatus TevbDbDispPropsMvPart::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = dwgInComponentLevel(this, filer);
    if (es == Zkad::eOk) insertPartComponent(this);
    return es;
}
Zkad::ErrorStatus TevbDbDispPropsMvPart::dwgOutFields(ZkDbDwgFiler* filer) const {
    return dwgOutComponentLevel(this, filer);
}
Zkad::ErrorStatus TevbDbDispPropsMvPart::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = dxfInComponentLevel(this, filer);
    if (es == Zkad::eOk) insertPartComponent(this);
    return es;
}
Zkad::ErrorStatus TevbDbDispPropsMvPart::dxfOutFields(ZkDbDxfFiler* filer) const {
    return dxfOutComponentLevel(this, filer);
}

Zkad::ErrorStatus TevbDbDispPropsDevice::dwgInFields(ZkDbDwgFiler* filer) {
    return dwgInComponentLevel(this, filer);
}
Zkad::ErrorStatus TevbDbDispPropsDevice::dwgOutFields(ZkDbDwgFiler* filer) const {
    return dwgOutComponentLevel(this, filer);
}
Zkad::ErrorStatus TevbDbDispPropsDevice::dxfInFields(ZkDbDxfFiler* filer) {
    return dxfInComponentLevel(this, filer);
}
Zkad::ErrorStatus TevbDbDispPropsDevice::dxfOutFields(ZkDbDxfFiler* filer) const {
    return dxfOutComponentLevel(this, filer);
}

Zkad::ErrorStatus TevbDbDispPropsPanel::dwgInFields(ZkDbDwgFiler* filer) {
    return dwgInComponentLevel(this, filer);
}
Zkad::ErrorStatus TevbDbDispPropsPanel::dwgOutFields(ZkDbDwgFiler* filer) const {
    return dwgOutComponentLevel(this, filer);
}
Zkad::ErrorStatus TevbDbDispPropsPanel::dxfInFields(ZkDbDxfFiler* filer) {
    return dxfInComponentLevel(this, filer);
}
Zkad::ErrorStatus TevbDbDispPropsPanel::dxfOutFields(ZkDbDxfFiler* filer) const {
    return dxfOutComponentLevel(this, filer);
}
TEV_VERSION_WORD_FILING(TevbDbDispRepMvPartBase, TevDbDispRep)

// ---------------------------------------------------------------------------------------------
// Per-draw data

// ---------------------------------------------------------------------------------------------
// The representation base

Zkad::ErrorStatus TevbDbDispRepMvPartBase::openAndCast(TevbDbDispRepMvPartBase*& out,
                                                       const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                       bool openErased) {
    return tevOpenAndCast(out, id, mode, openErased);
}

Zkad::ErrorStatus TevbDbDispRepMvPartBase::nodeSnapPoints(const TevbDbMvPartBase& part,
                                                          std::vector<ZkGePoint3d>& points) const {
    const TevbImpMvPartBase* imp = partImp(&part);
    if (!imp) return Zkad::eInvalidInput;
    imp->getEndPoints(points);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepMvPartBase::getGripPoints(const ZkDbEntity* obj,
                                                         std::vector<ZkGePoint3d>& points) const {
    const TevbImpMvPartBase* imp = partImp(TevbDbMvPartBase::cast(obj));
    if (!imp || imp->isJoined()) return Zkad::eOk;
    imp->getEndPoints(points);
    imp->getAnnotationBlockPoints(points);
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbDbDispRepMvPartBase::getStretchPoints(const ZkDbEntity* obj,
                                          std::vector<ZkGePoint3d>& points) const {
    const TevbImpMvPartBase* imp = partImp(TevbDbMvPartBase::cast(obj));
    if (!imp) return Zkad::eInvalidInput;
    imp->getEndPoints(points);
    imp->getAnnotationBlockPoints(points);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepMvPartBase::moveStretchPointsAt(ZkDbEntity* obj,
                                                               const std::vector<int>& indices,
                                                               const ZkGeVector3d& offset) {
    if (offset.isZeroLength()) return Zkad::eDegenerateGeometry;
    TevbDbMvPartBase* part = TevbDbMvPartBase::cast(obj);
    TevbImpMvPartBase* imp = part ? part->getImpForWrite() : nullptr;
    if (!imp) return Zkad::eOk;
    if (imp->getStyleId().isNull()) return Zkad::eDegenerateGeometry;
    int32_t n = 0;
    {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(imp->getStyleId(), ZkDb::kForRead);
        if (def) n = def.object()->getConnectorCount();
    }
    const int32_t blocks = imp->getAnnotationBlockCount();
    if (static_cast<int32_t>(indices.size()) == n + blocks)
        return imp->setLocation(imp->location() + offset);
    bool moved = false;
    const ZkGeMatrix3d toWorld = imp->coordSystem();
    const ZkGeMatrix3d back = toWorld.inverse();
    for (int k : indices) {
        if (k < n) {
            if (!moved) imp->setLocation(imp->location() + offset);
            moved = true;
        } else if (k - n < blocks) {
            // The block moves from where it is drawn and gripped: its position as its own
            // drawing's annotation scale places it, which the setter takes back to the stored
            // one by the same scale.
            if (TevbMvPartAnnotationBlock* block = imp->getAnnotationBlockAt(k - n))
                block->setPosition(back * ((toWorld * block->getPosition()) + offset));
        }
    }
    return Zkad::eOk;
}

int TevbDbDispRepMvPartBase::viewIndexInAxes(const ZkGeVector3d& v, const ZkGeVector3d& x,
                                             const ZkGeVector3d& y, const ZkGeVector3d& n) {
    if (x.isZeroLength()) return 6;
    if (x.isCodirectionalTo(v)) return 5;
    if (x.isCodirectionalTo(-v)) return 4;
    if (n.isCodirectionalTo(v)) return 0;
    if (n.isCodirectionalTo(-v)) return 1;
    if (y.isCodirectionalTo(v)) return 3;
    if (y.isCodirectionalTo(-v)) return 2;
    return 6;
}

int TevbDbDispRepMvPartBase::drawKindOf(const TevDrawContext& ctx) {
    const TevbServiceState* state = tevbServiceState();
    if (state && state->drawModeOverride) return 3;
    if (ctx.contextKind() == 1) return 1;
    if (ctx.contextClass() == TevDrawContextClass::kStream ||
        ctx.contextClass() == TevDrawContextClass::kExplode)
        return 2;
    return 0;
}

void TevbDbDispRepMvPartBase::liftByElevation(TevbDispRepTDataMvPartBase* data) {
    double elevation = 0.0;
    if (const TevbDbDevice* device = TevbDbDevice::cast(data->part))
        elevation = device->getWiringElevation();
    else if (const TevbDbPanel* panel = TevbDbPanel::cast(data->part))
        elevation = panel->getWiringElevation();
    const TevbImpMvPartBase* imp = partImp(data->part);
    if (!imp || tevbIsZero(elevation)) return;
    data->placement =
        ZkGeMatrix3d::translation(imp->normal().normal() * elevation) * data->placement;
}

Zkad::ErrorStatus TevbDbDispRepMvPartBase::beginMemberDraw(TevDrawContext* ctx,
                                                           TevbDispRepTDataMvPartBase& data,
                                                           TevbDbMvPartBase& part) {
    const TevbImpMvPartBase* imp = partImp(&part);
    if (!imp) return Zkad::eInvalidInput;
    ZkDbDatabase* db = nullptr;
    Zkad::ErrorStatus es = openMemberDraw(ctx, data, part, imp->getStyleId(), ZkDbObjectId(), db);
    if (es != Zkad::eOk) return es;

    data.part = &part;
    data.placement = imp->placement();
    data.secondTransform = data.placement.inverse();
    // The part's axes are those of its block: the view is classified in that frame. Whether
    // the view is a plan view is the viewport's question, asked of the world's direction.
    data.viewIndex = viewIndexInAxes(ctx->viewDirectionInModel(), axisOf(data.placement, 0),
                                     axisOf(data.placement, 1), imp->normal());
    data.drawKind = drawKindOf(*ctx);
    const std::string twoLine = tevbText(kTevbTwoLineName);
    data.haloed =
        strcasecmp(getDisplayName().c_str(), twoLine.c_str()) == 0 &&
        (ctx->viewDirection().isCodirectionalTo(ZkGeVector3d::kZAxis) || data.drawKind == 3) &&
        tevbGetSettingsBit18(db);
    return Zkad::eOk;
}

bool TevbDbDispRepMvPartBase::draw(TevDispRepTData* base) {
    TevbDispRepTDataMvPartBase* data = partData(base);
    if (!data || !data->part || !data->drawContext) return false;
    TevDrawContext* ctx = data->drawContext;
    if (data->drawKind != 2) drawConnectors(data);
    drawViewBlocks(data);
    drawAnnotationBlocks(data);
    if (data->haloed) drawPartComponent(data);
    if (data->drawKind == 1) return true;
    ZkDbDatabase* db = ctx->database();
    const TevbServiceState* state = tevbServiceState();
    if (tevbGetAlertOnInterferenceDetection(db) && !(state && state->copyOperationActive) &&
        !ctx->isReducedDetail() &&
        (TevbDbMvPart::cast(data->part) || TevbDbPanel::cast(data->part) ||
         TevbDbDevice::cast(data->part))) {
        tevbDrawMemberInterferences(ctx, data->part);
    }
    if (!ctx->isReducedDetail()) drawOpenConnectorMarkers(data);
    return true;
}

void TevbDbDispRepMvPartBase::drawConnectors(TevbDispRepTDataMvPartBase* data) {
    const TevbDbDispPropsMvPartBase* props = partProps(data);
    if (!props || !data->style) return;
    const TevbDbMvPartBaseDef* def = data->style;
    TevDrawContext* ctx = data->drawContext;
    tevbInComponent(data, props->getConnectorsComponent(), [&] {
        for (int32_t i = 0; i < def->getConnectorCount(); ++i)
            if (const TevbMvPartConnector* c = def->getConnectorAt(i))
                drawConnector(ctx, *c, data->placement);
    });
}

void TevbDbDispRepMvPartBase::drawViewBlocks(TevbDispRepTDataMvPartBase* data) {
    const TevbDbDispPropsMvPartBase* props = partProps(data);
    const TevbDbMvPartBaseDef* def = data->style;
    if (!def) return;
    TevDrawContext* ctx = data->drawContext;
    std::string name = getDisplayName();
    TevbViewBlockMap selection;
    def->collectViewRepViewBlockMap(data->viewIndex, name, selection);
    if (selection.empty() && data->viewIndex == 0 && tevbIsModelDisplayName(name)) {
        name = tevStandardDisplayName(kTevViewKindPlan);
        def->collectViewRepViewBlockMap(0, name, selection);
    }
    // The haloed pass draws the part's haloed lines (visible pieces) and nothing else.
    if (data->haloed) {
        drawHaloedPass(data, props ? props->getViewBlocksComponent() : nullptr, false);
        return;
    }
    // Under the draw-mode override a model draw shows the view blocks' solids united into one
    // body, set back behind the plan graphics, and nothing else.
    const TevbServiceState* overrideState = tevbServiceState();
    if (data->drawContext->contextKind() == 1 && overrideState && overrideState->drawModeOverride &&
        tevbIsModelDisplayName(name)) {
        drawUnitedSolids(data);
        return;
    }
    // The view blocks themselves need a selection; the two passes above do not.
    if (selection.empty()) return;
    TevbViewBlockMap rep;
    def->collectRepViewBlocks(name, rep);
    const TevDispComp* outer = props ? props->getViewBlocksComponent() : nullptr;
    const bool outerOpen = outer && tevBeginDisplayComponent(ctx, data->entity, outer);
    ZkDbDatabase* db = ctx->database();
    // Plan is judged by the view in the frame the placement's height lies in (the block's, seen
    // through a reference), so that the height dropped below is dropped along the view.
    const bool planView = ctx->viewDirectionInModel().isCodirectionalTo(ZkGeVector3d::kZAxis);
    const TevbServiceState* state = tevbServiceState();
    std::unique_ptr<TevbMirrTextScope> mirror;
    for (const auto& entry : selection) {
        const TevbMvPartViewDef* view = def->getViewDef(entry.first);
        if (!view || view->isAnnotation() || view->hasViewKind() || entry.second.isNull()) continue;
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(entry.second, ZkDb::kForRead);
        if (!block) continue;
        const std::vector<ZkDbObjectId> ids = block->entityIds();
        const ZkGePoint3d origin = block->origin();
        block.close();
        int j = 0;
        for (const auto& r : rep) {
            if (r.first == entry.first) break;
            ++j;
        }
        const TevDispComp* own = props ? props->getViewBlockComponent(j) : nullptr;
        const bool ownOpen = own && tevBeginDisplayComponent(ctx, data->entity, own);
        // A view-block component that is off leaves the block to the outer bracket: its own
        // bracket is closed at once, since a closed bracket refuses everything drawn inside it.
        if (own && !ownOpen) tevEndDisplayComponent(ctx, data->entity, own);
        if (!ownOpen && !outerOpen) continue;
        ZkGeMatrix3d w = data->placement;
        if (data->drawKind == 2) {
            const ZkGePoint3d o = w.getCsOrigin();
            if (state && state->haloedCacheMode) {
                if (planView) w = withOrigin(w, {o.x, o.y, 0.0});
            } else {
                w = planView ? ZkGeMatrix3d::translation({0.0, 0.0, -o.z}) : ZkGeMatrix3d();
            }
        }
        // The block's base point on the (adjusted) placement point, scaled about it.
        w = tevbViewBlockPlacement(w, getViewBlockTransform(data, entry.first), origin);
        if (w.det() < 0.0 && !mirror) mirror = std::make_unique<TevbMirrTextScope>(db);
        tevbDrawViewBlockEntities(ctx, data->entity, ids, w, view, outer, outerOpen, own, ownOpen,
                                  true, TevbByBlockRule::kPart);
    }
    if (outer) tevEndDisplayComponent(ctx, data->entity, outer);
}

void TevbDbDispRepMvPartBase::drawResolvedView(TevbDispRepTDataMvPartBase* data) {
    if (data->viewIndex == 6) {
        const TevbImpMvPartBase* imp = partImp(data->part);
        const uint32_t def = imp ? imp->getDefaultView() : 6;
        data->viewIndex = def == 6 ? 0 : static_cast<int>(def);
    }
    TevbDbDispRepMvPartBase::drawViewBlocks(data);
}

void TevbDbDispRepMvPartBase::drawAnnotationBlocks(TevbDispRepTDataMvPartBase* data) {
    const TevbDbDispPropsMvPartBase* props = partProps(data);
    const TevbImpMvPartBase* imp = partImp(data->part);
    if (!props || !imp) return;
    TevDrawContext* ctx = data->drawContext;
    // As for the view blocks: plan in the frame the block's height is set to 0 in.
    const bool planView = ctx->viewDirectionInModel().isCodirectionalTo(ZkGeVector3d::kZAxis);
    std::unique_ptr<TevbMirrTextScope> mirror;
    tevbInComponent(data, props->getAnnotationComponent(), [&] {
        for (int32_t i = 0; i < imp->getAnnotationBlockCount(); ++i) {
            const TevbMvPartAnnotationBlock* a = imp->getAnnotationBlockAt(i);
            if (!a || !a->isShown()) continue;
            ZkDbObjectPointer<ZkDbBlockTableRecord> block(a->getBlockId(), ZkDb::kForRead);
            if (!block) continue;
            const std::vector<ZkDbObjectId> ids = block->entityIds();
            block.close();
            ZkGeMatrix3d w = data->placement *
                             ZkGeMatrix3d::translation(a->getPosition() - ZkGePoint3d::kOrigin);
            if (!tevbIsZero(a->getRotation()))
                w = w * ZkGeMatrix3d::rotation(a->getRotation(), ZkGeVector3d::kZAxis);
            w = w * getAnnotationBlockTransform(data, i);
            if (data->drawKind == 2 && planView) {
                const ZkGePoint3d o = w.getCsOrigin();
                w = withOrigin(w, {o.x, o.y, 0.0});
            }
            if (w.det() < 0.0 && !mirror)
                mirror = std::make_unique<TevbMirrTextScope>(ctx->database());
            ctx->pushModelTransform(w);
            for (const ZkDbObjectId& id : ids) {
                ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
                if (!entity) continue;
                if (isText(entity.object()) &&
                    drawTurnedTextIn(ctx, entity.object(), w, a->keepsTextHorizontal(),
                                     a->keepsTextReadable(), nullptr))
                    continue;
                if (ZkDbPoint::cast(entity.object()) && ctx->traits().color == kZkGiColorByBlock)
                    continue;
                ctx->drawEntity(entity.object());
            }
            ctx->popModelTransform();
        }
    });
}

void TevbDbDispRepMvPartBase::drawPartComponent(TevbDispRepTDataMvPartBase* data) {
    const TevbDbDispPropsMvPartBase* props = partProps(data);
    if (!data || !data->haloed || !data->style || !props) return;
    TevbViewBlockMap selection;
    data->style->collectViewRepViewBlockMap(data->viewIndex, getDisplayName(), selection);
    if (selection.empty()) return;
    drawHaloedPass(data, props->getPartComponent(), true);
}

void TevbDbDispRepMvPartBase::drawOpenConnectorMarkers(TevbDispRepTDataMvPartBase* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpMvPartBase* imp = partImp(data->part);
    if (!ctx || !imp || !ctx->isWorldDraw()) return;
    tevbDrawOpenConnectorMarkers(ctx, *imp);
}

ZkGeMatrix3d TevbDbDispRepMvPartBase::getViewBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                            int index) const {
    // The definition is open for read: its view definitions are read through the reading form.
    const TevbDbMvPartBaseDef* style = data->style;
    if (!style) return ZkGeMatrix3d();
    const TevbMvPartViewDef* view = style->getViewDef(index);
    const TevbImpMvPartBase* imp = partImp(data->part);
    if (!view) return ZkGeMatrix3d();
    const double s = tevbAnnotationScaleOf(data->drawContext->database());
    return tevbViewBlockScale(*view, s, imp ? imp->getScale() : ZkGeScale3d(1.0, 1.0, 1.0));
}

ZkGeMatrix3d
TevbDbDispRepMvPartBase::getAnnotationBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                     int index) const {
    const TevbImpMvPartBase* imp = partImp(data->part);
    const TevbMvPartAnnotationBlock* a = imp ? imp->getAnnotationBlockAt(index) : nullptr;
    if (!a) return ZkGeMatrix3d();
    const double s = tevbAnnotationScaleOf(data->drawContext->database());
    if (a->usesAnnotationScale()) return annotationScaling(s, a->getReferenceScale());
    if (a->usesPartScale()) return scaling(imp->getScale());
    return ZkGeMatrix3d();
}

// ---------------------------------------------------------------------------------------------
// The concrete representations

namespace {

struct RepRow {
    const char* className;
    int family; // 0 generic part, 1 device, 2 panel
    int nameId;
    int kind;
    const char* compatible;
};

const RepRow kRows[] = {
#define TEVB_MVPART_REP_ROW(CLASS, FAMILY, NAME_ID, KIND, COMPATIBLE)                              \
    {#CLASS, FAMILY, NAME_ID, KIND, COMPATIBLE},
#include "tessaly45/mvpart/mvpartdisp.def"
};

const RepRow& rowOf(const ZkRxClass* cls) {
    for (const RepRow& r : kRows)
        if (cls && cls->name() == r.className) return r;
    return kRows[0];
}

// The table as the kit's definition of a row's class reads it.
struct MvPartRepRows {
    static const RepRow* rowNamed(const std::string& name) {
        for (const RepRow& r : kRows)
            if (name == r.className) return &r;
        return nullptr;
    }
};

ZkRxClass* partClassOf(int family) {
    return family == 1   ? TevbDbDevice::desc()
           : family == 2 ? TevbDbPanel::desc()
                         : TevbDbMvPart::desc();
}
ZkRxClass* styleClassOf(int family) {
    return family == 1   ? TevbDbDeviceStyle::desc()
           : family == 2 ? TevbDbPanelStyle::desc()
                         : TevbDbMvPartStyle::desc();
}
ZkRxClass* propsClassOf(int family) {
    return family == 1   ? TevbDbDispPropsDevice::desc()
           : family == 2 ? TevbDbDispPropsPanel::desc()
                         : TevbDbDispPropsMvPart::desc();
}

} // namespace

int TevbDbDispRepMvPartBase::familyOf() const {
    return rowOf(isA()).family;
}
int TevbDbDispRepMvPartBase::viewKindOf() const {
    return rowOf(isA()).kind;
}

// Devices and panels mark each connector with a short line from its end point along the
// connector's direction; the generic part draws its definition's connectors.
void TevbDbDispRepMvPartBase::drawFamilyConnectors(TevbDispRepTDataMvPartBase* data) {
    const int family = familyOf();
    if (family == 0) {
        TevbDbDispRepMvPartBase::drawConnectors(data);
        return;
    }
    const TevbDbDispPropsMvPartBase* props = partProps(data);
    if (!props || !props->isKindOf(propsClassOf(family)) || !data->style) return;
    const TevbImpMvPartBase* imp = partImp(data->part);
    tevbInComponent(data, props->getConnectorsComponent(), [&] {
        if (!imp || !data->part->isKindOf(partClassOf(family))) return;
        std::vector<ZkGePoint3d> ends;
        imp->getEndPoints(ends);
        const TevbDbMvPartBaseDef* def = data->style;
        for (size_t i = 0; i < ends.size(); ++i) {
            const TevbMvPartConnector* c = def->getConnectorAt(static_cast<int32_t>(i));
            if (!c) continue;
            // The end points are placed by the part: so is the direction the mark leaves along.
            ZkGeVector3d d = data->placement * c->getDirection();
            if (!d.isZeroLength()) d = d.normal();
            data->drawContext->drawPolyline({ends[i], ends[i] + d * kTevbConnectorStrokeLength});
        }
    });
}

void TevbDbDispRepMvPartBase::drawFamilyViewBlocks(TevbDispRepTDataMvPartBase* data) {
    const int family = familyOf();
    if (family == 0) {
        drawResolvedView(data);
        return;
    }
    const int kind = viewKindOf();
    if (kind == kTevViewKindModel) {
        liftByElevation(data);
        // Streamed out (exported, proxy graphics), a view no view block matches shows the
        // blocks of view index 0, so that the stream holds the part; on screen such a view
        // shows what its own view index has.
        const TevDrawContext* ctx = data->drawContext;
        if (data->style && ctx && (ctx->isStream() || ctx->isClass("TevStreamGS"))) {
            TevbViewBlockMap map;
            data->style->collectViewRepViewBlockMap(data->viewIndex, getDisplayName(), map);
            if (map.empty()) data->viewIndex = 0;
        }
    } else if (kind == kTevViewKindReflected && data->drawKind == 2) {
        liftByElevation(data);
        data->drawKind = 0;
    }
    TevbDbDispRepMvPartBase::drawViewBlocks(data);
}

bool TevbDbDispRepMvPartBase::isDevicePlanRow() const {
    const int kind = viewKindOf();
    return familyOf() == 1 && (kind == kTevViewKindPlan || kind == kTevViewKindReflected);
}

// Device plan and ceiling-plan views scale a block by the annotation scale and its own scale
// and then always by the part's scale; the others apply one of them.
ZkGeMatrix3d
TevbDbDispRepMvPartBase::familyViewBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                  int index) const {
    if (!isDevicePlanRow()) return TevbDbDispRepMvPartBase::getViewBlockTransform(data, index);
    const TevbDbMvPartBaseDef* style = data->style;
    if (!style) return ZkGeMatrix3d();
    const TevbMvPartViewDef* view = style->getViewDef(index);
    const TevbImpMvPartBase* imp = partImp(data->part);
    const ZkGeScale3d partScale = imp ? imp->getScale() : ZkGeScale3d(1.0, 1.0, 1.0);
    if (!view) return scaling(partScale);
    return tevbViewBlockScaleOnPartScale(
        *view, tevbAnnotationScaleOf(data->drawContext->database()), partScale);
}

ZkGeMatrix3d
TevbDbDispRepMvPartBase::familyAnnotationBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                        int index) const {
    if (!isDevicePlanRow())
        return TevbDbDispRepMvPartBase::getAnnotationBlockTransform(data, index);
    const TevbImpMvPartBase* imp = partImp(data->part);
    const TevbMvPartAnnotationBlock* a = imp ? imp->getAnnotationBlockAt(index) : nullptr;
    if (!a) return ZkGeMatrix3d();
    ZkGeMatrix3d m;
    if (a->usesAnnotationScale())
        m = annotationScaling(tevbAnnotationScaleOf(data->drawContext->database()),
                              a->getReferenceScale());
    if (a->usesPartScale()) m = m * scaling(imp->getScale());
    return m;
}

const std::vector<TevbRepresentationList>& tevbPartRepresentationLists() {
    static const std::vector<TevbRepresentationList> kLists{
        {"TevbDbMvPart",
         {"TevbDbDispRepMvPartPlan", "TevbDbDispRepMvPart2Line", "TevbDbDispRepMvPart1Line",
          "TevbDbDispRepMvPartModel", "TevbDbDispRepMvPartSchematic"}},
        {"TevbDbDevice",
         {"TevbDbDispRepDevicePlan", "TevbDbDispRepDeviceModel", "TevbDbDispRepDeviceRcp"}},
        {"TevbDbPanel",
         {"TevbDbDispRepPanelPlan", "TevbDbDispRepPanelModel", "TevbDbDispRepPanelRcp"}},
        {"TevbDbSchematicSymbol", {"TevbDbDispRepSchematicSymbol"}},
    };
    return kLists;
}

std::string TevbMvPartRowRep::getDisplayName() const {
    const RepRow& r = rowOf(isA());
    return r.nameId > 0 ? tevbText(r.nameId) : tevStandardDisplayName(r.kind);
}
ZkRxClass* TevbMvPartRowRep::getObjectClass() const {
    return partClassOf(rowOf(isA()).family);
}
ZkRxClass* TevbMvPartRowRep::getDisplayPropsClass() const {
    return propsClassOf(rowOf(isA()).family);
}
void TevbMvPartRowRep::collectDisplayPropsOwners(const ZkDbObject* obj,
                                                 std::vector<ZkDbObjectId>& ids,
                                                 std::vector<std::string>& names) const {
    const int family = rowOf(isA()).family;
    if (!obj) return;
    if (obj->isKindOf(partClassOf(family))) {
        ids.push_back(obj->objectId());
        names.push_back(partClassOf(family)->name());
        if (const TevbDbMvPartBase* part = TevbDbMvPartBase::cast(obj)) {
            ids.push_back(part->getStyleId());
            names.push_back(styleClassOf(family)->name());
        }
    } else if (obj->isKindOf(styleClassOf(family))) {
        ids.push_back(obj->objectId());
        names.push_back(styleClassOf(family)->name());
    }
}
void TevbMvPartRowRep::drawConnectors(TevbDispRepTDataMvPartBase* data) {
    drawFamilyConnectors(data);
}
void TevbMvPartRowRep::drawViewBlocks(TevbDispRepTDataMvPartBase* data) {
    drawFamilyViewBlocks(data);
}
void TevbMvPartRowRep::drawAnnotationBlocks(TevbDispRepTDataMvPartBase* data) {
    if (rowOf(isA()).family != 0 && rowOf(isA()).kind == 2) return;
    TevbDbDispRepMvPartBase::drawAnnotationBlocks(data);
}
void TevbMvPartRowRep::drawPartComponent(TevbDispRepTDataMvPartBase* data) {
    TevbDbDispRepMvPartBase::drawPartComponent(data);
}
ZkGeMatrix3d TevbMvPartRowRep::getViewBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                     int index) const {
    return familyViewBlockTransform(data, index);
}
ZkGeMatrix3d TevbMvPartRowRep::getAnnotationBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                           int index) const {
    return familyAnnotationBlockTransform(data, index);
}

// Each row's class: its runtime class under the representation base, creation, the row's
// compatible list set on construction, and its version word.
#define TEVB_MVPART_REP_ROW(CLASS, ...)                                                            \
    TEVB_FAMILY_REP_DEFINE(CLASS, TevbDbDispRepMvPartBase, MvPartRepRows)
#include "tessaly45/mvpart/mvpartdisp.def"
