/*
 * Helpers shared by the display representations: they find runtime classes by name, split name
 * lists, narrow display properties to the run kind and list the objects whose properties apply.
 * The other half draws a hatch over a body's outline. tevbDrawBodyHatch takes the outline along
 * the context's view direction and hands it to tevbDrawOutlineHatch, which rewrites the loops in
 * the pattern's frame and draws them under transforms that undo the rewriting. Nothing is kept
 * between calls.
 */
#include "tessaly45/run/familyreps.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodyoutline.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/runprops.h"
#include "tevdisplay/disprep.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/curve2d.h"
#include "zk/rx/dictionary.h"

#include <cmath>
#include <memory>

// Gives null for a null name or when there is no class dictionary, so callers test the result
// before passing it to isKindOf.
ZkRxClass* tevbRepClassNamed(const char* name) {
    ZkRxDictionary* dict = name ? zkrxClassDictionary() : nullptr;
    return dict ? static_cast<ZkRxClass*>(dict->at(name)) : nullptr;
}

// Empty pieces are kept: "a;;b" gives "a", "", "b", and "a;" gives "a" and "". An empty list gives
// one empty name, a null one gives none.
std::vector<std::string> tevbSplitRepList(const char* list) {
    std::vector<std::string> names;
    if (!list) return names;
    std::string text(list);
    size_t start = 0;
    // The bound includes text.size(), so the empty piece after a closing separator is still added;
    // substr accepts that position.
    while (start <= text.size()) {
        const size_t end = text.find(';', start);
        names.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

const TevbDbDispPropsRun* tevbFamilyPropsOf(const TevDbDispRep& rep, const TevDbDispProps* props) {
    ZkRxClass* cls = rep.getDisplayPropsClass();
    // The kind is checked against the representation's own properties class before the properties
    // are narrowed.
    if (!cls || !props || !props->isKindOf(cls)) return nullptr;
    return tevbRunDispProps(props);
}

const TevDispComp* tevbFamilyComponentAt(const TevbDbDispPropsRun* props, int index) {
    return props && index >= 0 ? props->component(index) : nullptr;
}

// Appends to ids and names in step, so names[k] is the class name for ids[k]. A member adds two
// pairs, itself and its style; a style or system object adds one. For a member, styleId is called
// unchecked and must not be null.
void tevbCollectFamilyPropsOwners(const ZkDbObject* obj, const char* memberClass,
                                  const char* styleClass, const char* systemClass,
                                  ZkDbObjectId (*styleId)(const ZkDbObject*),
                                  std::vector<ZkDbObjectId>& ids, std::vector<std::string>& names) {
    if (!obj || !memberClass) return;
    ZkRxClass* member = tevbRepClassNamed(memberClass);
    ZkRxClass* style = tevbRepClassNamed(styleClass);
    ZkRxClass* system = tevbRepClassNamed(systemClass);
    if (member && obj->isKindOf(member)) {
        ids.push_back(obj->objectId());
        names.push_back(member->name());
        ids.push_back(styleId(obj));
        // An unregistered style class falls back to the name passed in, which keeps both lists the
        // same length.
        names.push_back(style ? style->name() : std::string(styleClass));
    } else if (style && obj->isKindOf(style)) {
        ids.push_back(obj->objectId());
        names.push_back(style->name());
    } else if (system && obj->isKindOf(system)) {
        ids.push_back(obj->objectId());
        names.push_back(system->name());
    }
}

void tevbDrawBodyHatch(TevDrawContext* ctx, const ZkDbEntity* entity, const TevDispCompHatch* hatch,
                       TevbAcisBody* body, ZkDbDatabase* db, const ZkGeMatrix3d& placement,
                       bool flipBehind) {
    if (!ctx || !hatch || !body) return;
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    tevbBodyOutlineCurves(body, ctx->viewDirection(), db, curves);
    tevbDrawOutlineHatch(ctx, entity, hatch, curves, placement, flipBehind);
}

// The curves must be in the view plane of the context's current view direction, as that plane's
// frame is pushed below.
void tevbDrawOutlineHatch(TevDrawContext* ctx, const ZkDbEntity* entity,
                          const TevDispCompHatch* hatch,
                          const std::vector<std::unique_ptr<ZkGeCurve2d>>& curves,
                          const ZkGeMatrix3d& placement, bool flipBehind) {
    if (!ctx || !hatch) return;
    const ZkGeVector3d view = ctx->viewDirection();
    std::vector<std::vector<ZkGePoint3d>> loops = tevbOutlineLoops(curves);
    if (loops.empty()) return;
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    placement.getCoordSystem(origin, x, y, z);
    // F mirrors x and z: the frame a hatch seen from behind is drawn through.
    ZkGeMatrix3d flipFrame;
    flipFrame.setCoordSystem(ZkGePoint3d::kOrigin, -ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                             -ZkGeVector3d::kZAxis);
    double angle = 0.0;
    bool flip = false;
    if (hatch->isOrientedToObject()) {
        // An X axis along Z has no direction in the plane, so the angle is set to zero; x = (0, 1,
        // 0) gives a quarter turn.
        angle = x.isParallelTo(ZkGeVector3d::kZAxis) ? 0.0 : std::atan2(x.y, x.x);
    } else {
        // Seen from behind, the pattern is turned over with the body; a solid fill has nothing
        // to turn over.
        flip = flipBehind && z.dotProduct(view) < 0.0 && hatch->kind() != kTevHatchSolidFill;
        if (flip) {
            // flipFrame is its own inverse, so pushing it again below puts the outline back in
            // place and only the pattern stays turned over.
            for (auto& loop : loops)
                for (ZkGePoint3d& p : loop)
                    p = flipFrame * p;
            x = flipFrame * x;
            z = flipFrame * z;
        }
        angle = tevHatchReferenceDirection(z).angleTo(x, z);
        // Angles are in radians: a pattern angle of pi/4 turns the frame back by pi/2.
        if (flip) angle -= 2.0 * hatch->patternAngle();
    }
    const ZkGeMatrix3d r = ZkGeMatrix3d::translation(origin.asVector()) *
                           ZkGeMatrix3d::rotation(angle, ZkGeVector3d::kZAxis);
    // Points taken through the inverse and drawn under r land where they were, so r shifts only
    // the pattern's origin and direction.
    const ZkGeMatrix3d back = r.inverse();
    for (auto& loop : loops)
        for (ZkGePoint3d& p : loop)
            p = back * p;
    // The last push applies to the points first: r, then the flip, then the view plane. The pops
    // must match, including the conditional one.
    ctx->pushModelTransform(tevbViewPlaneFrame(view));
    if (flip) ctx->pushModelTransform(flipFrame);
    ctx->pushModelTransform(r);
    tevbInFamilyComponent(ctx, entity, hatch, [&] { ctx->drawHatch(loops); });
    ctx->popModelTransform();
    if (flip) ctx->popModelTransform();
    ctx->popModelTransform();
}
