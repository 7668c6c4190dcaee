#include "tessaly45/frame/memberdefaults.h"

#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/run/runs.h"

namespace {

// Sets both thicknesses on an implementation that has the two setters.
template <class Imp> void applyTo(Imp* imp, double insulation, double lining) {
    if (!imp) return;
    imp->setInsulationThickness(insulation);
    imp->setLiningThickness(lining);
}

} // namespace

void tevbApplyDefaultInsulationAndLining(ZkDbObject* member, ZkDbDatabase* db) {
    if (!member) return;
    const double insulation =
        tevbGetEnableDuctInsulation(db) ? tevbGetDuctInsulationThickness(db) : 0.0;
    const double lining = tevbGetEnableDuctLining(db) ? tevbGetDuctLiningThickness(db) : 0.0;
    if (auto* duct = TevbDbDuct::cast(member))
        return applyTo(duct->getImpForWrite(), insulation, lining);
    if (auto* fitting = TevbDbDuctFitting::cast(member))
        return applyTo(fitting->getImpForWrite(), insulation, lining);
    if (auto* flex = TevbDbDuctFlex::cast(member))
        return applyTo(flex->getImpForWrite(), insulation, lining);
}
