#pragma once

#include "tessaly45/family/memberkind.h"

// What the fitting family answers for the layers below it: what a fitting definition takes up
// at a run's end, whether an object is a fitting, the takeoff end gap, the profile of a
// definition's connection, a run's body routines (its sweeps and the definitions' bodies as
// its end parts), and the member kinds of runs and fittings (family/memberkind.h). The frame
// installs the answers when the module starts and takes them away when it unloads.
void tevbInstallFittingHooks();
void tevbUninstallFittingHooks();

// The runs' member kind. It is registered by the fitting family, beside the fittings' own: a
// run's bodies take the fitting definitions at its ends, which the run folder cannot reach.
// Open so that a test can stand in for a part of it.
class TevbRunKind : public TevbMemberKind {
public:
    TevbMemberFamily bodyFamily() const override;
    ZkGeMatrix3d coordSystem(const ZkDbObject& member) const override;
    bool endConnections(const ZkDbObject& member, ZkDbObjectId& first,
                        ZkDbObjectId& second) const override;
    Zkad::ErrorStatus addPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                     const ZkGeMatrix3d& transform,
                                     ZkDbDatabase* db) const override;
    Zkad::ErrorStatus addListBodies(TevbAcisBody& target, int endFilter, const ZkDbObject& member,
                                    const ZkGeMatrix3d& transform, double offset,
                                    ZkDbDatabase* db) const override;
    double outerThickness(const ZkDbObject& member) const override;
    Zkad::ErrorStatus facetBody(ZkDbObject& member, int type,
                                Facetmodeler::Body& body) const override;
    Zkad::ErrorStatus dependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                    Facetmodeler::Body& body, bool second) const override;
    Zkad::ErrorStatus addSweepBody(void* target, int bodyKind, ZkDbDatabase* db,
                                   const TevbGeCurveSweep& sweep, const ZkGeMatrix3d& transform,
                                   double offset) const override;
    Zkad::ErrorStatus cutDependentBodies(TevbAcisBody& solid, const ZkDbObject* owner,
                                         bool requireAny, bool second) const override;
};
