#pragma once

#include "tessaly45/family/joinedpair.h"

class TevbDbSegment;

// The member kinds (family/memberkind.h) of runs, fittings and fitting definitions: what the
// layers below ask of them (member bodies and dependents' cuts, whether an object is a fitting,
// the takeoff end gap, what a definition takes up at a run's end, its connections' profiles and
// its body, a run's sweeps and its end parts, a fitting's curves in the label gaps). The frame
// registers them when the module starts and takes them away when it unloads.
void tevbRegisterFittingKinds();
void tevbUnregisterFittingKinds();

// The runs' member kind. It is registered by the fitting family, beside the fittings' own: a
// run's bodies take the fitting definitions at its ends, which the run folder cannot reach.
// Open so that a test can stand in for a part of it.
class TevbRunKind : public TevbJoinedMemberKind<TevbDbSegment, TevbMemberFamily::kRun> {
public:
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
