/*
 * Builds one populated object of each of several kinds, files it out, and compares an FNV-1a hash
 * of the bytes with a recorded value, so a change in what is written, or in its order, shows up as
 * a mismatch. Small maker functions return new objects, and a table pairs them with their expected
 * hashes. The test's loop takes ownership of each object, hashes it through two filer types, then
 * reads its bytes into a new object of the same class and files that again. Makers and table
 * belong together: changing a value in a maker changes the hash its row must hold.
 */
#include "support/filedbytes.h"

#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/tagsdef.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/rules.h"
#include "tessaly45/definitions/partdef.h"

#include <functional>

namespace frame_filedbytes_populated_test {

namespace {

// Objects holding values other than their defaults, each filed out by a copy filer and by a
// file filer; the hashes pin their stored form item by item.
struct Case {
    const char* what;
    // Returns a new heap object that the caller must delete; the loop puts it in a unique_ptr at
    // once.
    std::function<TevImpObj*()> make;
    // Equal to fileHash in every row of the table, so each object is expected to file the same
    // bytes through both filer types.
    uint64_t copyHash;
    uint64_t fileHash;
};

// The ids carry only a handle and a null pointer, so the makers can fill id fields without opening
// a drawing.
ZkDbObjectId idOf(uint64_t handle) {
    return ZkDbObjectId(nullptr, handle);
}

// The three values differ (1.5, 2.5, 3.5), so filing two of them in exchanged order would change
// the hash.
TevImpObj* ductSystem() {
    auto* d = new TevbImpDuctSystemDef;
    d->setDisplayName("Supply");
    d->setDescription("Supply air");
    d->setLayerKey("M-DUCT");
    d->setSystemGroup("Air");
    d->setAbbreviation("SA");
    d->setSystemType(7);
    d->setValueA(1.5);
    d->setValueB(2.5);
    d->setValueC(3.5);
    return d;
}

TevImpObj* elecSystem() {
    auto* e = new TevbImpElecSystemDef;
    e->setLayerKey("E-POWR");
    e->setElectricalKind(2);
    return e;
}

TevImpObj* pipeSystem() {
    auto* p = new TevbImpPipeSystemDef;
    p->setAbbreviation("CW");
    p->setValueC(3.25);
    return p;
}

TevImpObj* voltage() {
    auto* v = new TevbImpVoltageDefinition;
    v->setPhaseCount(3);
    v->setVoltage(230.0);
    v->setSecondVoltage(400.0);
    v->setThirdVoltage(110.0);
    return v;
}

// Start and end get different ids (0x44, 0x45) and different rotations (0.5, 0.25), which lets the
// hash tell one end from the other.
TevImpObj* partStyle() {
    auto* s = new TevbPartStyleData;
    s->setStartProfileId(idOf(0x44));
    s->setEndProfileId(idOf(0x45));
    s->setStartRotation(0.5);
    s->setEndRotation(0.25);
    s->setDimension(2.0);
    s->setConnectorDimension(3.0);
    s->setCode(9);
    s->setFlagB(true);
    return s;
}

TevImpObj* tagReference() {
    auto* t = new TevbTagReference;
    t->setText1("one");
    t->setText3("three");
    t->setScale(ZkGeScale3d(1, 2, 3));
    t->setVector(ZkGeVector2d(0.5, -0.5));
    t->setFlag2(true);
    return t;
}

TevImpObj* layerKeyOverride() {
    auto* o = new TevbLayerKeyOverride;
    o->setKey("DUCT");
    o->setOverride("M-DUCT-SUPP");
    return o;
}

TevImpObj* curve() {
    auto* c = new TevbGeCurve;
    c->setPathType(kTevbPathArc);
    c->setStartPoint(ZkGePoint3d(1, 2, 3));
    c->setCenter(ZkGePoint3d(4, 5, 6));
    c->setRadius(2.0);
    c->setAngle(1.0);
    c->setReversed(true);
    return c;
}

TevImpObj* profileDef() {
    auto* p = new TevbImpProfileDef;
    p->setWidth(4.0);
    p->setHeight(2.0);
    p->setShapeType(-1);
    return p;
}

// valueKind picks the one value setter called: 0 stores 12.5, 1 stores "text", 2 stores the id
// with handle 0x77. Any other number leaves the value as constructed. The remaining fields are the
// same for all three, so their rows differ by the value alone.
TevImpObj* catalogField(int valueKind) {
    auto* f = new TevbPartCatalogDataField;
    f->setName("Width");
    f->setDisplayName("Nominal width");
    f->setUnits("mm");
    f->setPropertyId(305);
    f->setInstance(2);
    f->setOverridable(true);
    if (valueKind == 0) f->setDoubleValue(12.5);
    if (valueKind == 1) f->setStringValue("text");
    if (valueKind == 2) f->setObjectIdValue(idOf(0x77));
    return f;
}

TevImpObj* variable() {
    auto* v = new TevbPdVariable;
    v->setName("D1");
    v->setValue(0.75);
    v->setPropertyId(960);
    return v;
}

TevImpObj* connectorStyle() {
    auto* s = new TevbImpConnectorStyle;
    s->setDisplayName("Style");
    auto* rule = new TevbRlMaterial;
    rule->setMode(2);
    // The rule is deleted here only when addRule refuses it; after eOk the style has it and it
    // must not be freed here.
    if (s->addRule("Main", rule) != Zkad::eOk) delete rule;
    s->addRule("Second", new TevbRlFlow);
    return s;
}

// Uses a new filer for each call, so bytes of an earlier object never enter the hash. The check is
// an EXPECT because gtest's ASSERT macros need a function returning void; after a failure the hash
// still covers whatever was written.
uint64_t hashOf(const TevImpObj& obj, ZkDb::FilerType type) {
    ZkDbDwgFiler f(type);
    EXPECT_EQ(obj.dwgOutFields(&f), Zkad::eOk);
    return filedbytes::fnv1a(f.bytes());
}

// A part definition with a record of each kind it lists, every field away from its default.
TevImpObj* partDefinition() {
    auto* d = new TevbImpMvPartBaseDef;
    auto* v = new TevbMvPartViewDef;
    v->setViewDirection(2, true);
    v->setName("Front");
    v->setDisplayRepName("2 Line");
    v->setAppliesToAllReps(1);
    v->setKind(-1);
    v->setViewKind(2);
    v->setScale(ZkGeScale3d(1, 2, 3));
    v->setDescription("front view");
    v->setReferenceScale(48.0);
    d->addViewDef(v);
    auto* c = new TevbMvPartConnector;
    c->setProfileId(idOf(0x44));
    c->setRotation(0.5);
    c->setPosition(ZkGePoint3d(1, 2, 3));
    c->setDirection(ZkGeVector3d(0, 1, 0));
    c->setUpVector(ZkGeVector3d(0, 0, 1));
    c->setName("Inlet");
    c->setDomain(3);
    c->setSystemType(7);
    d->addConnector(c);
    d->setPartType(0x1234);
    return d;
}

TevImpObj* annotationBlock() {
    auto* a = new TevbMvPartAnnotationBlock;
    a->setPosition(ZkGePoint3d(4, 5, 6));
    a->setNormal(ZkGeVector3d(0, 0, 1));
    a->setRotation(0.25);
    a->setShown(1);
    a->setKeepsTextReadable(1);
    a->setReferenceScale(96.0);
    return a;
}

TEST(TessalyFiledBytes, PopulatedObjectsKeepTheirStoredForm) {
    // The catalog rows wrap their maker in a lambda because make takes no argument while
    // catalogField needs the value kind.
    const Case cases[] = {
        {"duct system", ductSystem, 0x258183b13af26e24ull, 0x258183b13af26e24ull},
        {"electrical system", elecSystem, 0x77e33cb3a2d72aa8ull, 0x77e33cb3a2d72aa8ull},
        {"pipe system", pipeSystem, 0xb1640aa493318e7cull, 0xb1640aa493318e7cull},
        {"voltage", voltage, 0x7d62c67a80181750ull, 0x7d62c67a80181750ull},
        {"part style", partStyle, 0x4ce6ff33fbf78553ull, 0x4ce6ff33fbf78553ull},
        {"tag reference", tagReference, 0x4446f8a118b437c2ull, 0x4446f8a118b437c2ull},
        {"layer key override", layerKeyOverride, 0x5aa0f816135829a4ull, 0x5aa0f816135829a4ull},
        {"curve", curve, 0x5066553617abd4b3ull, 0x5066553617abd4b3ull},
        {"profile definition", profileDef, 0x4863d0051da79e6eull, 0x4863d0051da79e6eull},
        {"catalog field, double", [] { return catalogField(0); }, 0x3739a1771665cd67ull,
         0x3739a1771665cd67ull},
        {"catalog field, text", [] { return catalogField(1); }, 0x5964624ede3277b5ull,
         0x5964624ede3277b5ull},
        {"catalog field, id", [] { return catalogField(2); }, 0x0a27cf66fb9fd7f9ull,
         0x0a27cf66fb9fd7f9ull},
        {"variable", variable, 0x9a2f2ce362a9497eull, 0x9a2f2ce362a9497eull},
        {"part definition", partDefinition, 0x3fe735b0b9409643ull, 0x3fe735b0b9409643ull},
        {"annotation block", annotationBlock, 0x2cbefdf0bd81b305ull, 0x2cbefdf0bd81b305ull},
        {"connector style", connectorStyle, 0x880c4e4cec5ec96bull, 0x880c4e4cec5ec96bull},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TevImpObj> obj(c.make());
        const uint64_t copy = hashOf(*obj, ZkDb::kCopyFiler);
        const uint64_t file = hashOf(*obj, ZkDb::kFileFiler);
        char line[160];
        // The failure message is laid out like a table row with the hashes just computed. The
        // %016llx format keeps leading zeros, as in 0x0a27cf66fb9fd7f9.
        std::snprintf(line, sizeof line, "{\"%s\", ..., 0x%016llxull, 0x%016llxull},", c.what,
                      static_cast<unsigned long long>(copy), static_cast<unsigned long long>(file));
        EXPECT_EQ(copy, c.copyHash) << line;
        EXPECT_EQ(file, c.fileHash) << line;

        // Read back into a fresh object, the values file the same bytes again.
        ZkDbDwgFiler out(ZkDb::kCopyFiler);
        // An ASSERT failing here leaves the whole test, so the rows after this one are not run.
        ASSERT_EQ(obj->dwgOutFields(&out), Zkad::eOk) << c.what;
        // The class is taken from the object at run time, so the loop needs no knowledge of the
        // concrete types.
        std::unique_ptr<TevImpObj> back(TevImpObj::cast(obj->isA()->create()));
        ASSERT_NE(back, nullptr) << c.what;
        ZkDbDwgFiler in(ZkDb::kCopyFiler);
        ASSERT_EQ(in.setBytes(out.bytes()), Zkad::eOk);
        EXPECT_EQ(back->dwgInFields(&in), Zkad::eOk) << c.what;
        // Catches a reader that takes fewer items than the writer put out, which could otherwise
        // return eOk with bytes left over.
        EXPECT_TRUE(in.atEnd()) << c.what;
        ZkDbDwgFiler again(ZkDb::kCopyFiler);
        back->dwgOutFields(&again);
        // Compares the bytes themselves, so a value dropped or altered while reading shows here
        // even when both hashes above match. Only the copy filer's form makes this round trip.
        EXPECT_EQ(again.bytes(), out.bytes()) << c.what;
    }
}

} // namespace

} // namespace frame_filedbytes_populated_test
