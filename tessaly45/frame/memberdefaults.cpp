#include "tessaly45/frame/memberdefaults.h"

#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/schematic/schematic.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/database.h"
#include "zk/rx/object.h"

#include <map>
#include <string>

namespace {

// The domains other modules gave their member classes, by class name.
std::map<std::string, int32_t>& classDomains() {
    static std::map<std::string, int32_t> domains;
    return domains;
}

// The domain of a member whose style carries no part-catalog data: by its class.
int32_t domainOfClass(const TevbDbBuildingServiceMember* member) {
    if (TevbDbSchematic::cast(member)) return kTevbSchematicDomain;
    if (TevbDbDuctCustomFitting::cast(member)) return kTevbDuctDomain;
    if (TevbDbPipeCustomFitting::cast(member)) return kTevbPipeDomain;
    const std::map<std::string, int32_t>& domains = classDomains();
    for (const ZkRxClass* cls = member->isA(); cls; cls = cls->myParent()) {
        auto it = domains.find(cls->name());
        if (it != domains.end()) return it->second;
    }
    return 0;
}

// The domain of the member's connectors: its style's part-catalog domain, else its class's; 0
// when the style does not open.
int32_t connectorDomain(const TevbDbBuildingServiceMember* member) {
    TevbDbDictRecord* style = nullptr;
    if (TevbDbDictRecord::openAndCast(style, member->getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return 0;
    const TevbPartCatalogData* data = style->getPartCatalogData();
    const int32_t domain = data ? data->getDomain() : domainOfClass(member);
    style->close();
    return domain;
}

// Sets the lining thickness and then the insulation thickness on an implementation that has
// the two setters; the last setter's status (eWasNotOpen when the object is not open for write).
template <class Imp> Zkad::ErrorStatus applyTo(Imp* imp, double insulation, double lining) {
    if (!imp) return Zkad::eWasNotOpen;
    imp->setLiningThickness(lining);
    return imp->setInsulationThickness(insulation);
}

} // namespace

Zkad::ErrorStatus tevbApplyDefaultInsulationAndLining(ZkDbObject* member, ZkDbDatabase* db) {
    if (!member) return Zkad::eOk;
    const double insulation =
        tevbGetEnableDuctInsulation(db) ? tevbGetDuctInsulationThickness(db) : 0.0;
    const double lining = tevbGetEnableDuctLining(db) ? tevbGetDuctLiningThickness(db) : 0.0;
    if (auto* duct = TevbDbDuct::cast(member))
        return applyTo(duct->getImpForWrite(), insulation, lining);
    if (auto* fitting = TevbDbDuctFitting::cast(member))
        return applyTo(fitting->getImpForWrite(), insulation, lining);
    if (auto* flex = TevbDbDuctFlex::cast(member))
        return applyTo(flex->getImpForWrite(), insulation, lining);
    return Zkad::eOk;
}

void tevbSetConnectorDomainOfClass(const ZkRxClass* cls, int32_t domain) {
    if (!cls) return;
    if (domain < 0)
        classDomains().erase(cls->name());
    else
        classDomains()[cls->name()] = domain;
}

Zkad::ErrorStatus tevbApplyDefaultConnectorStyles(ZkDbEntity* entity, ZkDbDatabase* db) {
    if (!entity) return Zkad::eNullObjectPointer;
    // The styles of another drawing than the member's would be references into that drawing.
    if (!db) db = entity->database() ? entity->database() : zkdbWorkingDatabase();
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
    const int32_t domain = connectorDomain(member);
    Zkad::ErrorStatus es = Zkad::eOk;
    if (domain == kTevbMixedDomain) {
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
        TevbDictConnectorStyle::getDefaultStyleOfKind(style, db, domain);
        es = member->syncConnectionComponents(style, domain);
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
