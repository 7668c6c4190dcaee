/*
 * Draws schematic pipe fittings by adapting the multi-view part representation at three points:
 * which display properties apply, what is drawn at the connectors and how a view block is scaled.
 * beginMemberDraw opens the system definition into the per-draw data and chooses the properties
 * there; drawConnectors then takes its component from those properties, so the begin has to come
 * first. The per-draw data also carries the part, its style and the draw context that the drawing
 * methods read.
 */
#include "runnel45/display/fittingdisp.h"

#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/display/pipeprops.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "tessaly45/geometry/endsymbols.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tevbase/versionfiling.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cmath>

TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSchematicPipeFitting, TevbDbDispRepMvPartBase,
                         &zkrxCreate<TevbDbDispRepSchematicPipeFitting>)
TEV_RX_DEFINE_FILED(TevbDispRepTDataSchematicPipeFitting, TevbDispRepTDataMvPartBase,
                    &zkrxCreate<TevbDispRepTDataSchematicPipeFitting>)

namespace {

// The same end symbol kind as the end marks of schematic pipes.
constexpr int kTickKind = 12;

ZkGeMatrix3d scaling(const ZkGeScale3d& s) {
    ZkGeMatrix3d m;
    return m.setToScaling(s);
}

} // namespace

TevbDbDispRepSchematicPipeFitting::TevbDbDispRepSchematicPipeFitting() {
    if (TevImpDispRep* imp = TevImpDispRep::cast(this->imp()))
        imp->setCompatibleReps({"TevDbDispRepWallPlan", "TevDbDispRepWallRcp",
                                "TevDbDispRepSpacePlan", "TevDbDispRepSpaceRcp",
                                "TevDbDispRepMemberPlanDesign"});
}

ZkRxClass* TevbDbDispRepSchematicPipeFitting::getObjectClass() const {
    return TevbDbSchematicPipeFitting::desc();
}

ZkRxClass* TevbDbDispRepSchematicPipeFitting::getDisplayPropsClass() const {
    return TevbDbDispPropsSchematicPipe::desc();
}

ZkRxClass* TevbDbDispRepSchematicPipeFitting::getDrawDataClass() const {
    return TevbDispRepTDataSchematicPipeFitting::desc();
}

void TevbDbDispRepSchematicPipeFitting::collectDisplayPropsOwners(
    const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids, std::vector<std::string>& names) const {
    tevbCollectStyledOwners<TevbDbSchematicPipeFitting, TevbDbSchematicPipeFittingStyle,
                            TevbDbPlumbingSystemDef>(obj, ids, names);
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipeFitting::beginMemberDraw(
    TevDrawContext* ctx, TevbDispRepTDataMvPartBase& data, TevbDbMvPartBase& part) {
    Zkad::ErrorStatus es = TevbDbDispRepMvPartBase::beginMemberDraw(ctx, data, part);
    // Draw data of another class keeps the properties that the base has already chosen.
    if (es != Zkad::eOk || !TevbDispRepTDataSchematicPipeFitting::cast(&data)) return es;
    // The properties are chosen again with the system definition as the last candidate.
    const ZkDbObjectId systemId = part.getSystemId();
    // Opened before the properties are resolved, because the call below tests the opened
    // definition: a system id that does not open is passed on as null and is no candidate.
    openSystemDefinition(data, systemId);
    resolveDisplayProps(data, part.objectId(), part.getStyleId(),
                        data.systemDefinition ? systemId : ZkDbObjectId());
    return Zkad::eOk;
}

void TevbDbDispRepSchematicPipeFitting::drawConnectors(TevbDispRepTDataMvPartBase* data) {
    const auto* props = TevbDbDispPropsSchematicPipe::cast(data->displayProps);
    const TevDispComp* component = props ? props->connectorComponent() : nullptr;
    if (!component || !data->part) return;
    TevDrawContext* ctx = data->drawContext;
    // At an annotation scale of 48, a is 12 and the depth passed below is 18, the same 1 to 1.5
    // proportion as the half width and depth of a pipe's end mark.
    const double a = 0.25 * tevbAnnotationScaleOf(ctx->database());
    // The component is ended even when its begin answers false, so both ways out of this method
    // keep the two calls paired.
    if (!tevBeginDisplayComponent(ctx, data->entity, component)) {
        tevEndDisplayComponent(ctx, data->entity, component);
        return;
    }
    const TevbDbMvPartBase* part = data->part;
    const ZkGeVector3d partNormal = part->getNormal();
    for (int32_t i = 0; i < part->getConnectionComponentCount(); ++i) {
        const TevbConnectionComponentMember* c = part->getConnectionComponent(i);
        if (!c || c->isBoundToGeometry()) continue;
        const ZkGePoint3d p = c->getPosition();
        ZkGeVector3d d = c->getDirection();
        // A direction of no length has no perpendicular and cannot be normalised, so it is passed
        // over before either is needed.
        if (d.isZeroLength()) continue;
        // The perpendicular is taken before the placement is applied, so the tick turns with the
        // part instead of being picked afresh from the placed direction.
        ZkGeVector3d n = d.perpVector();
        d = data->placement * d;
        n = data->placement * n;
        // Tested after the placement has been applied to the direction, since it is compared with
        // the normal the part itself reports.
        if (d.isParallelTo(partNormal)) continue;
        const int kind = kTickKind;
        tevbDrawOneLineEndSymbol(ctx, &kind, p, n.normal(), a, d.normal(), 1.5 * a, 0.0);
    }
    tevEndDisplayComponent(ctx, data->entity, component);
}

ZkGeMatrix3d
TevbDbDispRepSchematicPipeFitting::getViewBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                         int index) const {
    // Without a style the identity is returned and even the part's own scale is left out; with a
    // style but no view at the index, that scale alone applies.
    if (!data->style) return ZkGeMatrix3d();
    const TevbDbSchematicPipeFitting* fitting = TevbDbSchematicPipeFitting::cast(data->part);
    const TevbImpSchematicPipeFitting* imp = fitting ? fitting->getImpForRead() : nullptr;
    const ZkGeScale3d partScale = imp ? imp->getScale() : ZkGeScale3d(1.0, 1.0, 1.0);
    // The style is open for read: its view definitions are read through the reading form (the
    // writing one answers null).
    const TevbDbMvPartBaseDef& def = *data->style;
    const TevbMvPartViewDef* view = def.getViewDef(index);
    if (!view) return scaling(partScale);
    return tevbViewBlockScaleOnPartScale(
        *view, tevbAnnotationScaleOf(data->drawContext->database()), partScale);
}

TEV_VERSION_WORD_FILING(TevbDbDispRepSchematicPipeFitting, TevbDbDispRepMvPartBase)
