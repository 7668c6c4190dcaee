#pragma once

// Stand-in fitting definitions for the run tests: while a FlangeDefinitions lives, every
// fitting definition takes up 2 along a run and gives a 2 x 6 x 3 box as its end part, solid and
// facet body alike (a flange wider and taller than a 4 x 2 run); the drawing's default definition
// stands for one.

#include "tessaly45/family/memberkind.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/acisbody.h"
#include "tevmodeler/body.h"
#include "zk/ge/vector.h"

class FlangeDefinitionKind : public TevbMemberKind {
public:
    Zkad::ErrorStatus definitionExtent(const ZkDbObject&, double& extentX) const override {
        extentX = 2.0;
        return Zkad::eOk;
    }
    Zkad::ErrorStatus endPartSolid(const ZkDbObject&, double, TevbAcisBody& solid) const override {
        return solid.createBlock(ZkGePoint3d(0, -3, -1.5), ZkGeVector3d(2, 6, 3));
    }
    Zkad::ErrorStatus endPartBody(const ZkDbObject&, double,
                                  Facetmodeler::Body& body) const override {
        body = Facetmodeler::Body::box(ZkGePoint3d(0, -3, -1.5), ZkGeVector3d(2, 6, 3));
        return Zkad::eOk;
    }
};

// Registers the stand-in kind for the fitting definitions and puts the kind before it back.
class FlangeDefinitions {
public:
    FlangeDefinitions() : previous_(tevbRegisterMemberKind(TevbDbFittingDef::desc(), &kind())) {}
    ~FlangeDefinitions() { tevbRegisterMemberKind(TevbDbFittingDef::desc(), previous_); }
    FlangeDefinitions(const FlangeDefinitions&) = delete;
    FlangeDefinitions& operator=(const FlangeDefinitions&) = delete;

private:
    static const FlangeDefinitionKind& kind() {
        static const FlangeDefinitionKind flange;
        return flange;
    }
    const TevbMemberKind* previous_;
};
