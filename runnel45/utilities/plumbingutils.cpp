/*
 * Sets and clears the connector domain of schematic pipes and their fittings, and separately looks
 * up the symbol scale in a part definition's views.
 */
#include "runnel45/utilities/plumbingutils.h"

#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/pipe/schematicpipe.h"
#include "tessaly45/definitions/partdef.h"
#include "tevbase/asciitext.h"

#include <cmath>

namespace {

ZkGeScale3d times(const ZkGeScale3d& a, const ZkGeScale3d& b) {
    return ZkGeScale3d(a.sx * b.sx, a.sy * b.sy, a.sz * b.sz);
}

// Without part-catalog data on their styles, schematic pipes and their fittings have pipe
// connectors.
constexpr int32_t kPipeDomain = 2;

} // namespace

void runnelRegisterConnectorDomains() {
    tevbSetConnectorDomainOfClass(TevbDbSchematicPipe::desc(), kPipeDomain);
    tevbSetConnectorDomainOfClass(TevbDbSchematicPipeFitting::desc(), kPipeDomain);
}

// Must cover the same classes as the registration, or one would keep its domain after unloading.
void runnelUnregisterConnectorDomains() {
    tevbSetConnectorDomainOfClass(TevbDbSchematicPipe::desc(), -1);
    tevbSetConnectorDomainOfClass(TevbDbSchematicPipeFitting::desc(), -1);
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
            // With an annotation scale of 96 and a reference scale of 48 the factor is 2, and an
            // own scale of (1, 1, 0.5) then gives (2, 2, 1). The tolerance keeps a near-zero
            // reference scale from blowing up the quotient.
            const double f = (std::fabs(r) <= 1e-8 ? 1.0 : 1.0 / r) * annotationScale;
            s = ZkGeScale3d(f, f, f);
            if (view->usesOwnScale()) s = times(s, view->getScale());
            break;
        }
        // A matching view that uses neither scale does not end the search; the next one is tried.
        if (view->usesOwnScale()) {
            s = view->getScale();
            break;
        }
    }
    // Both breaks lead here, so the opened definition is closed; a return inside the loop would
    // leave it open.
    def->close();
    return s;
}
