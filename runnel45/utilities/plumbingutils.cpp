#include "runnel45/utilities/plumbingutils.h"

#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/pipe/schematicpipe.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/partdef.h"
#include "tevbase/asciitext.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/database.h"

#include <cmath>

namespace {

constexpr int32_t kDuctKind = 1;
constexpr int32_t kPipeKind = 2;
constexpr int32_t kMixedKind = 4;

// The domain kind of the member's connectors (see the header).
int32_t domainKind(const TevbDbBuildingServiceMember* member) {
    TevbDbDictRecord* style = nullptr;
    if (TevbDbDictRecord::openAndCast(style, member->getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return 0;
    int32_t kind = 0;
    if (const TevbPartCatalogData* data = style->getPartCatalogData())
        kind = data->getDomain();
    else if (TevbDbSchematicPipe::cast(member) || TevbDbSchematicPipeFitting::cast(member) ||
             TevbDbPipeCustomFitting::cast(member))
        kind = kPipeKind;
    else if (TevbDbDuctCustomFitting::cast(member))
        kind = kDuctKind;
    style->close();
    return kind;
}

ZkGeScale3d times(const ZkGeScale3d& a, const ZkGeScale3d& b) {
    return ZkGeScale3d(a.sx * b.sx, a.sy * b.sy, a.sz * b.sz);
}

} // namespace

Zkad::ErrorStatus tevbApplyDefaultConnectorStyles(ZkDbEntity* entity, ZkDbDatabase* db) {
    if (!entity) return Zkad::eNullObjectPointer;
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return Zkad::eNullObjectPointer;
    if (tevIsOnLockedLayer(entity)) return Zkad::eOnLockedLayer;
    auto* member = TevbDbBuildingServiceMember::cast(entity);
    if (!member) return Zkad::eWrongObjectType;
    // The caller's object is upgraded in place, never closed under it.
    const bool upgraded = !entity->isWriteEnabled();
    if (upgraded) {
        Zkad::ErrorStatus es = entity->upgradeOpen();
        if (es != Zkad::eOk) return es;
    }
    const int32_t kind = domainKind(member);
    Zkad::ErrorStatus es = Zkad::eOk;
    if (kind == kMixedKind) {
        es = member->syncConnectionComponents(ZkDbObjectId(), 0);
        for (int32_t i = 0; es == Zkad::eOk && i < member->getConnectionComponentCount(); ++i) {
            TevbConnectionComponentMember* c = member->getConnectionComponent(i);
            if (!c) continue;
            ZkDbObjectId style;
            TevbDictConnectorStyle::getDefaultStyleOfKind(style, db, c->getDomain());
            es = c->setStyleId(style);
        }
    } else {
        ZkDbObjectId style;
        TevbDictConnectorStyle::getDefaultStyleOfKind(style, db, kind);
        es = member->syncConnectionComponents(style, kind);
    }
    if (es != Zkad::eOk && upgraded) entity->downgradeOpen();
    return es;
}

Zkad::ErrorStatus tevbApplyDefaultConnectorStylesAndClose(ZkDbEntity* entity, ZkDbDatabase* db) {
    if (!entity) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = tevbApplyDefaultConnectorStyles(entity, db);
    if (es == Zkad::eOk) entity->close();
    return es;
}

ZkGeScale3d tevbGetViewDefScale(double annotationScale, const std::string& rep,
                                const ZkDbObjectId& definitionId) {
    ZkGeScale3d s(1.0, 1.0, 1.0);
    TevbDbMvPartBaseDef* def = nullptr;
    if (TevbDbMvPartBaseDef::openAndCast(def, definitionId, ZkDb::kForRead) != Zkad::eOk)
        return s;
    const TevbDbMvPartBaseDef& cdef = *def;
    for (int32_t i = 0; i < cdef.getViewDefCount(); ++i) {
        const TevbMvPartViewDef* view = cdef.getViewDef(i);
        if (!view || tevAsciiCompareNoCase(view->getDisplayRepName(), rep) != 0) continue;
        if (!view->isKind(1) && view->getKind() != -3) continue;
        if (view->usesAnnotationScale()) {
            const double r = view->getReferenceScale();
            const double f = (std::fabs(r) <= 1e-8 ? 1.0 : 1.0 / r) * annotationScale;
            s = ZkGeScale3d(f, f, f);
            if (view->usesOwnScale()) s = times(s, view->getScale());
            break;
        }
        if (view->usesOwnScale()) {
            s = view->getScale();
            break;
        }
    }
    def->close();
    return s;
}
