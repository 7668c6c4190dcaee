/*
 * Supplies the display tests with small entities, representations of them, a guard that registers
 * them and two helpers for coloured display properties. Building a DispTestClasses initialises the
 * display classes and gives DispTestMember its list of representation names; destroying it takes
 * the list away, and both ends reset the current view. The plan representation draws through the
 * context and properties handed to it in the draw data. The refusing one counts its calls in
 * statics, which carry over between tests in one process unless a test sets them back.
 */
#include "platform/tevdisplay/support.h"

#include "tevbase/registries.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/filer/dwgfiler.h"
#include "zk/gi/gi.h"

ZK_RX_DEFINE_MEMBERS(DispTestSquare, ZkDbEntity, &DispTestSquare::create)
ZK_RX_DEFINE_MEMBERS(DispTestMember, TevDbEntity, &DispTestMember::create)
ZK_RX_DEFINE_MEMBERS(DispTestMemberChild, DispTestMember, &DispTestMemberChild::create)
ZK_RX_DEFINE_MEMBERS(DispTestPlanRep, TevDbDispRep, &DispTestPlanRep::create)
ZK_RX_DEFINE_MEMBERS(DispTestModelRep, TevDbDispRep, &DispTestModelRep::create)
ZK_RX_DEFINE_MEMBERS(DispTestRefusingRep, TevDbDispRep, &DispTestRefusingRep::create)
ZK_RX_DEFINE_MEMBERS(DispTestHiddenRep, TevDbDispRep, &DispTestHiddenRep::create)
ZK_RX_DEFINE_MEMBERS(DispTestReflectedRep, TevDbDispRep, &DispTestReflectedRep::create)

bool DispTestSquare::worldDraw(ZkGiWorldDraw* wd) const {
    ZkGePoint3d p = position;
    // Five points for four sides: the first is repeated at the end to close the outline.
    ZkGePoint3d pts[5] = {p, p + ZkGeVector3d(1, 0, 0), p + ZkGeVector3d(1, 1, 0),
                          p + ZkGeVector3d(0, 1, 0), p};
    return wd->geometry().polyline(5, pts);
}

Zkad::ErrorStatus DispTestSquare::dwgInFields(ZkDbDwgFiler* filer) {
    // The base fields come first, in the same order as dwgOutFields writes them; if they fail,
    // position keeps its old value.
    Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    return filer->readPoint3d(&position);
}

Zkad::ErrorStatus DispTestSquare::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    return filer->writePoint3d(position);
}

ZkRxClass* DispTestPlanRep::getDisplayPropsClass() const {
    return TevDbDispProps::desc();
}

bool DispTestPlanRep::draw(TevDispRepTData* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevImpDispProps* props =
        data->displayProps ? data->displayProps->propsForRead() : nullptr;
    // Left before any component bracket is opened, so nothing needs closing on this path.
    if (!ctx || !props) return false;
    if (tevBeginDisplayComponent(ctx, data->entity, props->component(0))) {
        // The line from (0, 0, 0) to (2, 0, 0) comes out from (10, 0, 0) to (12, 0, 0).
        ctx->pushModelTransform(ZkGeMatrix3d::translation(ZkGeVector3d(10, 0, 0)));
        ctx->drawPolyline({ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 0, 0)});
        ctx->popModelTransform();
    }
    // Stands outside the if, so the end call is made even when begin returned false.
    tevEndDisplayComponent(ctx, data->entity, props->component(0));
    if (tevBeginDisplayComponent(ctx, data->entity, props->component(1))) {
        // The quarter turn takes (x, y) to (-y, x), so the triangle lands on (0, 1), (0, 2) and
        // (-1, 1). Fill and transform are popped in the reverse order of their pushes.
        ctx->pushModelTransform(ZkGeMatrix3d::rotation(1.5707963267948966, ZkGeVector3d::kZAxis));
        ctx->pushFill();
        ctx->drawPolygon({ZkGePoint3d(1, 0, 0), ZkGePoint3d(2, 0, 0), ZkGePoint3d(1, 1, 0)});
        ctx->popFill();
        ctx->popModelTransform();
    }
    tevEndDisplayComponent(ctx, data->entity, props->component(1));
    return true;
}

bool DispTestModelRep::draw(TevDispRepTData* data) {
    return data->drawContext && data->drawContext->drawCircle(ZkGePoint3d(0, 0, 0), 3.0);
}

int DispTestRefusingRep::begins = 0;
int DispTestRefusingRep::draws = 0;
int DispTestRefusingRep::ends = 0;
int DispTestRefusingRep::endsWithPropsOpen = 0;

ZkRxClass* DispTestRefusingRep::getDisplayPropsClass() const {
    return TevDbDispProps::desc();
}

Zkad::ErrorStatus DispTestRefusingRep::beginDraw(TevDrawContext* ctx, TevDispRepTData* data) {
    ++begins;
    // The base runs first, so the refusal comes after its work is done; an error of the base is
    // passed on in place of the refusal.
    Zkad::ErrorStatus es = TevDbDispRep::beginDraw(ctx, data);
    if (es != Zkad::eOk) return es;
    return Zkad::eIndexOutOfRange; // 151: not drawn in this context
}

bool DispTestRefusingRep::draw(TevDispRepTData*) {
    // Stays at 0 as long as the caller heeds the refusal from beginDraw.
    ++draws;
    return true;
}

Zkad::ErrorStatus DispTestRefusingRep::endDraw(TevDispRepTData* data) {
    ++ends;
    // Looked at before the base's endDraw runs, so it tells whether the properties were still
    // there when the call came in.
    if (data->displayProps) ++endsWithPropsOpen;
    return TevDbDispRep::endDraw(data);
}

const std::vector<std::string>& DispTestClasses::memberReps() {
    // A function static, so the address given to the registration stays good after the guard that
    // passed it is gone.
    static const std::vector<std::string> names{"DispTestHiddenRep", "DispTestModelRep",
                                                "DispTestPlanRep", "DispTestRefusingRep"};
    return names;
}

int DispTestReflectedRep::getViewCategory() const {
    return tevViewCategoryOfKind(kTevViewKindReflected);
}

DispTestClasses::DispTestClasses() {
    tevInitDisplayClasses();
    for (ZkRxClass* cls :
         {DispTestSquare::desc(), DispTestMember::desc(), DispTestMemberChild::desc(),
          DispTestPlanRep::desc(), DispTestModelRep::desc(), DispTestRefusingRep::desc(),
          DispTestHiddenRep::desc(), DispTestReflectedRep::desc()})
        (void)cls;
    tevRegisterDisplayRepresentations(DispTestMember::desc(), &memberReps());
    tevResetCurrentView();
}

DispTestClasses::~DispTestClasses() {
    tevUnregisterDisplayRepresentations(DispTestMember::desc());
    tevResetCurrentView();
}

TevDbDispProps* propsWithColor(std::int16_t color, int components) {
    auto* props = new TevDbDispProps;
    for (int i = 0; i < components; ++i) {
        auto* comp = new TevDispCompEnt;
        // The sum is an int and is narrowed back: a colour of 3 with two components gives 3 and 4.
        // With zero components the loop adds none, and the properties are returned without any.
        comp->setColor(static_cast<std::int16_t>(color + i));
        props->propsForWrite()->getDisplayComponents().append(comp);
    }
    return props;
}

std::int16_t resolvedColor(const TevDbDispRep* rep, const std::vector<ZkDbObjectId>& owners) {
    TevDbDispProps* props = tevResolveDisplayProps(rep, owners);
    if (!props) return -1;
    const TevDispComp* comp = props->component(0);
    // Copied out before the close, because comp points into props.
    std::int16_t color = comp ? comp->color() : -2;
    props->close();
    return color;
}
