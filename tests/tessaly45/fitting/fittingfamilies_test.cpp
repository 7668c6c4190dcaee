#include "tessaly45/fitting/fittingfamilies.h"

#include "support/drawing.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/family/familyrecordcheck.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/frame/registration.h"
#include "tessaly45/member/layerkey.h"
#include "tevbase/formatters.h"
#include "tevbase/layerkey.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevbase/units.h"
#include "tevresmgr/strings.h"
#include "tessaly45/base/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace fitting_fittingfamilies_test {

namespace {

ZkRxClass* classNamed(const std::string& name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name.c_str()));
}

// Each family row names the classes of the class list it stands for, under the fitting's
// classes; each style class has its classification manager.
TEST(FittingFamilyRegistration, RowsNameTheClassListsClasses) {
    ASSERT_EQ(tevbFittingFamilyCount(), 4u);
    for (size_t i = 0; i < tevbFittingFamilyCount(); ++i) {
        const TevbFittingFamily& f = tevbFittingFamilies()[i];
        EXPECT_EQ(f.kind, TevbFamilyKind::Fitting);
        EXPECT_EQ(static_cast<size_t>(f.domain), i);
        familycheck::expectRowNamesListedClasses(
            f, {"TevbDbFitting", "TevbImpFitting", "TevbDbFittingStyle", "TevbImpFittingStyle"});
        EXPECT_EQ(f.dbClass()->proxyFlags(), 893);
        EXPECT_EQ(f.styleClass()->proxyFlags(), 129);
        bool classified = false;
        for (TevClassificationManager* m : tevClassificationManagers())
            classified = classified || (m && m->styleClass() == f.styleClass());
        EXPECT_TRUE(classified);
    }
    // The generic fitting and its implementation at their places.
    EXPECT_EQ(tevPersistentIdOf(classNamed("TevbImpFitting")), 10018);
    ZkRxClass* fitting = classNamed("TevbDbFitting");
    ASSERT_NE(fitting, nullptr);
    EXPECT_EQ(fitting->dxfName(), "TEVB_FITTING");
    EXPECT_EQ(fitting->myParent()->name(), "TevbDbBuildingServiceMember");
}

// Each family's fitting opens as its own class and no other (46), and lands on its layer key.
TEST(FittingFamilies, EachOpensAsItsOwnClassWithItsLayerKey) {
    TestDrawing d;
    const ZkDbObjectId duct = d.appendToModelSpace(new TevbDbDuctFitting);
    const ZkDbObjectId pipe = d.appendToModelSpace(new TevbDbPipeFitting);
    const ZkDbObjectId tray = d.appendToModelSpace(new TevbDbCableTrayFitting);
    const ZkDbObjectId conduit = d.appendToModelSpace(new TevbDbConduitFitting);
    TevbDbDuctFitting* asDuct = nullptr;
    EXPECT_EQ(TevbDbDuctFitting::openAndCast(asDuct, pipe, ZkDb::kForRead), Zkad::eWrongObjectType);
    EXPECT_EQ(asDuct, nullptr);
    ASSERT_EQ(TevbDbDuctFitting::openAndCast(asDuct, duct, ZkDb::kForRead), Zkad::eOk);
    EXPECT_EQ(asDuct->getLayerKey(), "DUCTFITTING");
    asDuct->close();
    TevbDbFitting* generic = nullptr;
    for (const ZkDbObjectId& id : {duct, pipe, tray, conduit}) {
        ASSERT_EQ(TevbDbFitting::openAndCast(generic, id, ZkDb::kForRead), Zkad::eOk);
        const TevbFittingFamily* family = tevbFittingFamilyOf(generic);
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(generic->defaultLayerKey(), family->typeWord);
        EXPECT_EQ(tevbFittingFamilyOf(generic->getImpForRead()), family);
        generic->close();
    }
    TevbDbConduitFitting* asConduit = nullptr;
    EXPECT_EQ(TevbDbConduitFitting::openAndCast(asConduit, tray, ZkDb::kForRead),
              Zkad::eWrongObjectType);
}

// A cable tray fitting's pattern code is filed as an unsigned 16-bit value: -1 comes back as
// -1, a stored 7 as 7 - 65536; data of version 30 has no pattern and keeps what the fitting
// has.
TEST(FittingFamilies, CableTrayPatternCodeAndVersionGate) {
    TestDrawing d;
    for (int32_t code : {-1, 0, 3, 6}) {
        SCOPED_TRACE(code);
        TevbImpCableTrayFitting out;
        ASSERT_EQ(out.setPatternCode(code), Zkad::eOk);
        ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
        ASSERT_EQ(out.dwgOutFields(&f), Zkad::eOk);
        f.rewind();
        TevbImpCableTrayFitting in;
        ASSERT_EQ(in.dwgInFields(&f), Zkad::eOk);
        EXPECT_EQ(in.getPatternCode(), code);
    }
    struct Case {
        int16_t version;
        bool pattern; // the pattern items follow
        int32_t code;
        double spacing;
    } cases[] = {{30, false, 2, 4.0}, {31, true, 7 - 65536, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TevbImpFitting base;
        ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
        ASSERT_EQ(base.dwgOutFields(&f), Zkad::eOk);
        f.writeInt16(c.version);
        if (c.pattern) {
            f.writeUInt16(7);
            f.writeDouble(1.5);
        }
        f.rewind();
        TevbImpCableTrayFitting tray;
        ASSERT_EQ(tray.setPatternCode(2), Zkad::eOk);
        ASSERT_EQ(tray.setPatternSpacing(4.0), Zkad::eOk);
        ASSERT_EQ(tray.dwgInFields(&f), Zkad::eOk);
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(tray.getPatternCode(), c.code);
        EXPECT_EQ(tray.getPatternSpacing(), c.spacing);
    }
    // A new tray fitting: code 6, spacing 0; both scale with the drawing's units.
    TevbImpCableTrayFitting fresh;
    EXPECT_EQ(fresh.getPatternCode(), 6);
    ASSERT_EQ(fresh.setPatternSpacing(3.0), Zkad::eOk);
    ASSERT_EQ(fresh.convertUnits(TevScaleData(2.0)), Zkad::eOk);
    EXPECT_EQ(fresh.getPatternSpacing(), 6.0);
}

// A duct fitting read from data older than version 40 through a file shows its definition's
// symbol when the definition has one; through any other filer it keeps its flag.
TEST(FittingFamilies, OldDuctFittingTakesItsSymbolFlagFromTheDefinitionInAFile) {
    TestDrawing d;
    TevbDictFittingDef dict(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId defId;
    ASSERT_EQ(dict.add("With symbol", def, defId), Zkad::eOk);
    const ZkDbObjectId block = d.addBlock("Symbol");
    ASSERT_EQ(def->setSymbolId(block), Zkad::eOk);
    def->close();
    struct Case {
        ZkDb::FilerType type;
        int16_t version;
        bool before;
        bool after;
    } cases[] = {{ZkDb::kFileFiler, 39, false, true},
                 {ZkDb::kCopyFiler, 39, false, false},
                 {ZkDb::kUndoFiler, 39, true, true},
                 {ZkDb::kFileFiler, 40, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " v" + std::to_string(c.version));
        TevbImpFitting base;
        ASSERT_EQ(base.setFittingDefId(defId), Zkad::eOk);
        ZkDbDwgFiler f(c.type, d.get());
        ASSERT_EQ(base.dwgOutFields(&f), Zkad::eOk);
        f.writeInt16(c.version);
        if (c.version >= 40) f.writeBool(false);
        f.rewind();
        TevbImpDuctFitting duct;
        ASSERT_EQ(duct.setSymbolShown(c.before), Zkad::eOk);
        ASSERT_EQ(duct.dwgInFields(&f), Zkad::eOk);
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(duct.isSymbolShown(), c.after);
    }
}

// The audit puts the family's default style and system definition in place of another
// family's; the classification refuses 0; a new tray fitting lists its pattern.
TEST(FittingFamilies, AuditResetsAForeignStyleAndSystem) {
    TestDrawing d;
    const ZkDbObjectId pipeStyle = TevbDictPipeFittingStyle(d.get()).getDefaultId();
    const ZkDbObjectId ductStyle = TevbDictDuctFittingStyle(d.get()).getDefaultId();
    const ZkDbObjectId pipeSystem = TevbDictPipeSystemDef(d.get()).getDefaultId();
    const ZkDbObjectId ductSystem = TevbDictDuctSystemDef(d.get()).getDefaultId();
    ASSERT_FALSE(pipeStyle.isNull());
    ASSERT_FALSE(ductStyle.isNull());
    ASSERT_FALSE(pipeSystem.isNull());
    ASSERT_FALSE(ductSystem.isNull());
    auto* fitting = new TevbDbDuctFitting;
    fitting->syncConnectionComponents(ZkDbObjectId(), 0);
    const ZkDbObjectId id = d.appendToModelSpace(fitting);
    ZkDbObjectPointer<TevbDbDuctFitting> duct(id, ZkDb::kForWrite);
    TevbImpDuctFitting* imp = duct->getImpForWrite();
    ASSERT_EQ(imp->setStyleId(pipeStyle), Zkad::eOk);
    imp->setSystemId(pipeSystem);
    TevAuditInfo info(true);
    EXPECT_EQ(imp->audit(&info), Zkad::eOk);
    EXPECT_GE(info.numErrors(), 1);
    EXPECT_EQ(imp->getStyleId(), ductStyle);
    if (!imp->getSystemId().isNull()) {
        EXPECT_EQ(imp->getSystemId(), ductSystem);
    }

    ZkDbObjectPointer<TevbDbDuctFittingStyle> style(ductStyle, ZkDb::kForWrite);
    EXPECT_EQ(style->setClassification(0), kTevbNoFittingClassification);
}

TEST(FittingFamilies, NewTrayFittingListsItsPatternAndTheDrawingScale) {
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbCableTrayFitting);
    ZkDbObjectPointer<TevbDbCableTrayFitting> tray(id, ZkDb::kForRead);
    TevListWriter out;
    tray->getImpForRead()->list(out);
    const std::string pattern =
        tevLoadString(tevbResourceModule(), 604) + ": " + tevLoadString(tevbResourceModule(), 613);
    bool found = false;
    for (const std::string& line : out.lines())
        found = found || line == pattern;
    EXPECT_TRUE(found) << pattern;
}

// A tray fitting lists its pattern spacing as it lists its thicknesses, a length in the
// listing's default unit and precision; a zero spacing stands for the drawing's scale factor
// (not its annotation scale), listed the same way.
TEST(FittingFamilies, TrayFittingListsItsSpacingAsALength) {
    TestDrawing d;
    ASSERT_EQ(tevSetDrawingScale(d.get(), 8.0), Zkad::eOk);
    ASSERT_EQ(d.db().setAnnotationScale(48.0), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbCableTrayFitting);
    const auto spacingLine = [&] {
        ZkDbObjectPointer<TevbDbCableTrayFitting> tray(id, ZkDb::kForRead);
        TevListWriter out;
        tray->getImpForRead()->list(out);
        const std::string label = tevbText(kTevbPatternSpacingLabel) + ": ";
        for (const std::string& line : out.lines())
            if (line.rfind(label, 0) == 0) return line.substr(label.size());
        return std::string("(none)");
    };
    EXPECT_EQ(spacingLine(), tevFormatLengthDefault(8.0));
    {
        ZkDbObjectPointer<TevbDbCableTrayFitting> tray(id, ZkDb::kForWrite);
        ASSERT_EQ(tray->getImpForWrite()->setPatternSpacing(2.5), Zkad::eOk);
    }
    EXPECT_EQ(spacingLine(), "2.5000");
}

// A sample fitting of a style takes the definition named like the style, which gains a
// quarter-turn arc when it has no segment; a style without such a definition gives a sample
// without one.
TEST(FittingFamilies, SampleEntityTakesTheDefinitionNamedLikeItsStyle) {
    TestDrawing d;
    TevbDictDuctFittingStyle styles(d.get());
    auto* style = new TevbDbDuctFittingStyle;
    ZkDbObjectId styleId;
    ASSERT_EQ(styles.add("Elbow", style, styleId), Zkad::eOk);
    style->close();
    auto* other = new TevbDbDuctFittingStyle;
    ZkDbObjectId otherId;
    ASSERT_EQ(styles.add("Lonely", other, otherId), Zkad::eOk);
    other->close();
    TevbDictFittingDef defs(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId defId;
    ASSERT_EQ(defs.add("Elbow", def, defId), Zkad::eOk);
    def->close();

    {
        ZkDbObjectPointer<TevbDbDuctFittingStyle> s(styleId, ZkDb::kForRead);
        std::unique_ptr<TevbDbDuctFitting> sample(s->createSampleEntity());
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->getFittingDefId(), defId);
        EXPECT_EQ(sample->getStyleId(), styleId);
        EXPECT_TRUE(sample->objectId().isNull());
    }
    {
        ZkDbObjectPointer<TevbDbFittingDef> elbow(defId, ZkDb::kForRead);
        ASSERT_EQ(elbow->getSegmentCount(), 1);
    }
    ZkDbObjectPointer<TevbDbDuctFittingStyle> s(otherId, ZkDb::kForRead);
    std::unique_ptr<TevbDbDuctFitting> sample(s->createSampleEntity());
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->getFittingDefId().isNull());
}

// Each family's type word is what the layer-key slot answers: a fitting of no system given no
// key takes the layer that the drawing's layer-key style names for its family's word.
TEST(FittingFamilies, TheLayerKeySlotAnswersEachFamilysTypeWord) {
    TestDrawing d;
    const char* const words[] = {"DUCTFITTING", "PIPEFITTING", "CABLETRAYFITTING",
                                 "CONDUITFITTING"};
    {
        ZkDbObjectPointer<TevDbLayerKeyStyle> style(tevCurrentLayerKeyStyleId(d.get()),
                                                    ZkDb::kForWrite);
        ASSERT_TRUE(style);
        for (const char* word : words)
            ASSERT_EQ(style->setLayerKey(word, std::string("Layer of ") + word), Zkad::eOk);
    }
    TevbDbFitting* const fittings[] = {new TevbDbDuctFitting, new TevbDbPipeFitting,
                                       new TevbDbCableTrayFitting, new TevbDbConduitFitting};
    for (size_t i = 0; i < 4; ++i) {
        std::unique_ptr<TevbDbFitting> fitting(fittings[i]);
        EXPECT_EQ(tevbApplyLayerKey(fitting.get(), nullptr), Zkad::eOk) << words[i];
        EXPECT_EQ(fitting->layer(), std::string("Layer of ") + words[i]);
    }
}

// A sample fitting takes its layer through the member's layer key with no key named: its
// system definition's key, else its family's. It holds no system when the key is applied (a
// fitting keeps its system on the connections of its definition, which it is given after), so
// the family's key stands even when the drawing's default system names another.
TEST(FittingFamilies, SampleEntityTakesItsLayerByTheMembersLayerKey) {
    TestDrawing d;
    auto layerOfKey = [](const char* key) {
        TevbDbDuctFitting probe;
        EXPECT_EQ(tevApplyLayerKey(&probe, key), Zkad::eOk);
        return probe.layer();
    };
    {
        ZkDbObjectPointer<TevbDbSystemDef> system(TevbDictDuctSystemDef(d.get()).getDefaultId(),
                                                  ZkDb::kForWrite);
        ASSERT_TRUE(system);
        ASSERT_EQ(system->setLayerKey("PIPE"), Zkad::eOk);
    }
    ASSERT_NE(layerOfKey("PIPE"), layerOfKey("DUCTFITTING"));
    ZkDbObjectPointer<TevbDbDuctFittingStyle> style(
        TevbDictDuctFittingStyle(d.get()).getDefaultId(), ZkDb::kForRead);
    ASSERT_TRUE(style);
    std::unique_ptr<TevbDbDuctFitting> sample(style->createSampleEntity());
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->getSystemId().isNull());
    EXPECT_EQ(sample->layer(), layerOfKey("DUCTFITTING"));
}

// The creators leave a dimension given as 0 unset (it falls back to the one before) and refuse a
// name that is taken, leaving the id as it was.
TEST(FittingFamilies, StyleCreatorsSetWhatIsGivenAndRefuseATakenName) {
    TestDrawing d;
    TevbPartStyleData record;
    ASSERT_EQ(record.setStartRotation(0.5), Zkad::eOk);
    ZkDbObjectId id;
    ASSERT_EQ(tevbCreateCableTrayFittingStyle(d.get(), id, "Tee", 3, {&record, nullptr}, 0.25, 4.0,
                                              0.0, 6.0, 0.0),
              Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbCableTrayFittingStyle> style(id, ZkDb::kForRead);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->getFittingType(), 3);
        EXPECT_EQ(style->getAngle(), 0.25);
        EXPECT_EQ(style->getDimension1(), 4.0);
        EXPECT_EQ(style->getDimension2(), 4.0) << "unset: the first dimension stands";
        EXPECT_EQ(style->getDimension3(), 6.0);
        EXPECT_EQ(style->getPartStyleDataCount(), 1);
        EXPECT_EQ(style->getStartRotationAt(0), 0.5);
    }
    ZkDbObjectId again = ZkDbObjectId();
    EXPECT_EQ(
        tevbCreateCableTrayFittingStyle(d.get(), again, "Tee", 1, {}, 0.0, 1.0, 0.0, 0.0, 0.0),
        Zkad::eDuplicateKey);
    EXPECT_TRUE(again.isNull());
    ZkDbObjectId conduit;
    ASSERT_EQ(
        tevbCreateConduitFittingStyle(d.get(), conduit, "Tee", 1, {}, 0.0, 1.0, 0.0, 0.0, 0.0),
        Zkad::eOk);
    ZkDbObjectPointer<ZkDbObject> made(conduit, ZkDb::kForRead);
    EXPECT_NE(TevbDbConduitFittingStyle::cast(made.object()), nullptr);
}

// A style named like a fitting definition makes that definition the fitting's and points it
// at the style; with neither such an entry nor a standard one the definition stays.
TEST(FittingFamilies, StyleChoosesTheDefinitionOfItsName) {
    TestDrawing d;
    ZkDbObjectId styleId;
    ASSERT_EQ(
        tevbCreateCableTrayFittingStyle(d.get(), styleId, "Wye", 1, {}, 0.0, 1.0, 0.0, 0.0, 0.0),
        Zkad::eOk);
    ZkDbObjectId lonelyId;
    ASSERT_EQ(tevbCreateCableTrayFittingStyle(d.get(), lonelyId, "Lonely", 1, {}, 0.0, 1.0, 0.0,
                                              0.0, 0.0),
              Zkad::eOk);
    TevbDictFittingDef defs(d.get());
    auto* wye = new TevbDbFittingDef;
    ZkDbObjectId wyeId;
    ASSERT_EQ(defs.add("Wye", wye, wyeId), Zkad::eOk);
    wye->close();
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbCableTrayFitting);
    ZkDbObjectPointer<TevbDbCableTrayFitting> fitting(id, ZkDb::kForWrite);
    ASSERT_EQ(fitting->setStyleId(lonelyId), Zkad::eOk);
    EXPECT_TRUE(fitting->getFittingDefId().isNull());
    ASSERT_EQ(fitting->setStyleId(styleId), Zkad::eOk);
    EXPECT_EQ(fitting->getFittingDefId(), wyeId);
    ZkDbObjectPointer<TevbDbFittingDef> def(wyeId, ZkDb::kForRead);
    EXPECT_EQ(def->getFittingStyleId(), styleId);
}

} // namespace

} // namespace fitting_fittingfamilies_test
