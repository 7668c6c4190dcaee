#pragma once

#include "tevbase/dbobject.h"
#include "tevdisplay/disprep.h"

#include <cstdint>
#include <string>
#include <vector>

// Test-local classes of the display tests: an entity that draws a unit square of its own, a
// base-library entity drawn through the display system, and representations of it.

// A plain host entity whose own drawing is a unit square at its position.
class DispTestSquare : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(DispTestSquare);

public:
    static ZkRxObject* create() { return new DispTestSquare; }
    ZkGePoint3d position;
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
};

// A base-library entity (no implementation object) drawn by its representations.
class DispTestMember : public TevDbEntity {
    ZK_RX_DECLARE_MEMBERS(DispTestMember);

public:
    static ZkRxObject* create() { return new DispTestMember; }
    DispTestMember() : TevDbEntity(1) {}
};
// A member class derived from it, with no list of its own.
class DispTestMemberChild : public DispTestMember {
    ZK_RX_DECLARE_MEMBERS(DispTestMemberChild);

public:
    static ZkRxObject* create() { return new DispTestMemberChild; }
};

// Representations of the member. The plan one draws two component brackets: component 0 a line
// under a pushed translation (10, 0, 0), component 1 a filled triangle under a pushed rotation
// of 90 degrees about Z. Its display name is "Plan".
class DispTestPlanRep : public TevDbDispRep {
    ZK_RX_DECLARE_MEMBERS(DispTestPlanRep);

public:
    static ZkRxObject* create() { return new DispTestPlanRep; }
    std::string getDisplayName() const override { return "Plan"; }
    ZkRxClass* getDisplayPropsClass() const override;
    ZkRxClass* getObjectClass() const override { return DispTestMember::desc(); }
    bool draw(TevDispRepTData* data) override;
};
// The model one: display name "Model", draws a circle; no display properties.
class DispTestModelRep : public TevDbDispRep {
    ZK_RX_DECLARE_MEMBERS(DispTestModelRep);

public:
    static ZkRxObject* create() { return new DispTestModelRep; }
    std::string getDisplayName() const override { return "Model"; }
    bool draw(TevDispRepTData* data) override;
};
// One that refuses every begin with 151 after opening the display properties; counts the calls.
class DispTestRefusingRep : public TevDbDispRep {
    ZK_RX_DECLARE_MEMBERS(DispTestRefusingRep);

public:
    static ZkRxObject* create() { return new DispTestRefusingRep; }
    ZkRxClass* getDisplayPropsClass() const override;
    Zkad::ErrorStatus beginDraw(TevDrawContext* ctx, TevDispRepTData* data) override;
    bool draw(TevDispRepTData* data) override;
    Zkad::ErrorStatus endDraw(TevDispRepTData* data) override;
    static int begins, draws, ends, endsWithPropsOpen;
};
// Not drawable: never chosen.
class DispTestHiddenRep : public TevDbDispRep {
    ZK_RX_DECLARE_MEMBERS(DispTestHiddenRep);

public:
    static ZkRxObject* create() { return new DispTestHiddenRep; }
    bool isDrawable() const override { return false; }
};

// Drawable, with no standard name, made for the reflected view: its view category says so.
class DispTestReflectedRep : public TevDbDispRep {
    ZK_RX_DECLARE_MEMBERS(DispTestReflectedRep);

public:
    static ZkRxObject* create() { return new DispTestReflectedRep; }
    int getViewCategory() const override;
};

// Makes the classes known; registers the member's representation list [names] (the hidden,
// the model, the plan and the refusing one, in that order) until the guard goes.
class DispTestClasses {
public:
    DispTestClasses();
    ~DispTestClasses();
    static const std::vector<std::string>& memberReps();
};

class TevDbDispProps;

// New display properties of `components` entity components, the first with the colour given
// and each next one colour higher.
TevDbDispProps* propsWithColor(std::int16_t color, int components = 1);
// The colour of the first component of the properties resolved for rep along owners: -1 when
// nothing resolves, -2 when the properties have no component.
std::int16_t resolvedColor(const TevDbDispRep* rep, const std::vector<ZkDbObjectId>& owners);
