#include "tessaly45/mvpart/device.h"
#include "support/currentdrawing.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "support/viewdefs.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ui/output.h"

#include "tevbenummap/enummap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mvpart_device_test {

namespace {

constexpr int32_t kPower = 102;

// A drawing with an electrical system definition of system type 0, a device style of the kind
// given with two connectors (the first of system type 102), and a device read from a drawing
// file of class version 32: elevation 1.5, voltage 230, load 500.
class LegacyDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { zkuiOutput()->clear(); }

    ZkDbObjectId addSystem() {
        TevbDictElecSystemDef dict(drawing.get());
        auto* def = new TevbDbElecSystemDef;
        ZkDbObjectId id;
        EXPECT_EQ(dict.add("Power" + std::to_string(++systems_), def, id), Zkad::eOk);
        def->close();
        return id;
    }

    ZkDbObjectId addStyle(uint16_t kind) {
        auto* style = new TevbDbDeviceStyle;
        EXPECT_EQ(style->setDeviceKind(kind), Zkad::eOk);
        for (int i = 0; i < 2; ++i) {
            auto* c = new TevbMvPartConnector;
            c->setPosition(ZkGePoint3d(i, 0, 0));
            c->setSystemType(static_cast<uint16_t>(i == 0 ? kPower : 101));
            EXPECT_EQ(style->addConnector(c), Zkad::eOk);
        }
        return drawing.addToNamedObjects("DEVICESTYLE" + std::to_string(++styles_), style);
    }

    // The device's data as a file of class version 32 holds it, read into a new device.
    ZkDbObjectId addLegacyDevice(const ZkDbObjectId& style, const ZkDbObjectId& system) {
        TevbImpMvPartBase written;
        ZkDbDwgFiler filer(ZkDb::kFileFiler, drawing.get());
        EXPECT_EQ(written.TevbImpMvPartBase::dwgOutFields(&filer), Zkad::eOk);
        filer.writeInt16(32);
        filer.writeDouble(1.5);
        filer.writeString("Outlet");
        filer.writeDouble(230.0);
        filer.writeDouble(500.0);
        filer.rewind();
        auto* device = new TevbDbDevice;
        auto* imp = TevbImpDevice::cast(device->imp());
        EXPECT_EQ(imp->dwgInFields(&filer), Zkad::eOk);
        EXPECT_TRUE(imp->hasLegacyData());
        const ZkDbObjectId id = drawing.appendToModelSpace(device);
        ZkDbObjectPointer<TevbDbDevice> open(id, ZkDb::kForWrite);
        if (!style.isNull()) {
            EXPECT_EQ(open->setStyleId(style), Zkad::eOk);
        }
        // While the legacy state lasts, the system id lives in the connectors.
        EXPECT_EQ(open->setSystemId(system), Zkad::eOk);
        return id;
    }

    TestDrawing drawing;

private:
    int styles_ = 0;
    int systems_ = 0;
};

double fieldValue(const TevbPartCatalogData& data, int32_t property, int32_t instance) {
    TevbPartCatalogDataField* field = nullptr;
    if (!data.findFieldInstance(property, instance, field) || !field) return -999.0;
    double d = 0.0;
    if (field->getDoubleValue(d) == Zkad::eOk) return d;
    int32_t i = 0;
    if (field->getIntValue(i) == Zkad::eOk) return i;
    return -998.0;
}

} // namespace

TEST(TevbDeviceKind, KindsGiveTheirConnectorsSystemTypes) {
    struct Case {
        uint16_t kind;
        int32_t type;
    } cases[] = {{1027, 100}, {2002, 100}, {2000, 102}, {2001, 102},
                 {2005, 102}, {0, 101},    {7, 101}};
    for (const Case& c : cases)
        EXPECT_EQ(tevbDeviceKindSystemType(c.kind), c.type) << c.kind;
}

TEST_F(LegacyDeviceTest, AnUpgradedDeviceKeepsItsSystemAndGetsItsElectricalValues) {
    const ZkDbObjectId system = addSystem();
    const ZkDbObjectId id = addLegacyDevice(addStyle(2000), system);
    {
        ZkDbObjectPointer<TevbDbDevice> device(id, ZkDb::kForWrite);
        EXPECT_EQ(device->getSystemId(), system);
        ASSERT_EQ(device->upgradeLegacyData(), Zkad::eOk);
        const TevbImpDevice* imp = device->getImpForRead();
        EXPECT_FALSE(imp->hasLegacyData());
        EXPECT_EQ(device->getSystemId(), system);
        EXPECT_EQ(device->getWiringElevation(), 1.5);
        // The electric connection (connector 1) carries the values; connector 2 does not.
        const TevbPartCatalogData* data = imp->partCatalogData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(fieldValue(*data, 681, 1), 230.0);
        EXPECT_EQ(fieldValue(*data, 682, 1), 500.0);
        EXPECT_EQ(fieldValue(*data, 680, 1), -2.0);
        EXPECT_EQ(fieldValue(*data, 681, 2), -999.0);
    }
    // The system definition of type 0 takes the style's type, and a voltage definition exists.
    ZkDbObjectPointer<TevbDbElecSystemDef> def(system, ZkDb::kForRead);
    EXPECT_EQ(def->getSystemType(), kPower);
    TevbDictVoltageDefinition voltages(drawing.get());
    int matching = 0;
    for (const ZkDbObjectId& v : voltages.entryIds()) {
        ZkDbObjectPointer<TevbDbVoltageDefinition> voltage(v, ZkDb::kForRead);
        if (voltage && voltage->getPhaseCount() == 1 && voltage->getVoltage() == 230.0) ++matching;
    }
    EXPECT_EQ(matching, 1);
}

// A drawing upgraded while another one is working gets the voltage definition itself; the
// working drawing gains nothing.
TEST_F(LegacyDeviceTest, AnUpgradeOutsideTheWorkingDrawingKeepsToItsOwn) {
    const ZkDbObjectId id = addLegacyDevice(addStyle(2000), addSystem());
    TestDrawing working;
    const uint64_t before = working.db().nextHandle();
    {
        ZkDbObjectPointer<TevbDbDevice> device(id, ZkDb::kForWrite);
        ASSERT_EQ(device->upgradeLegacyData(), Zkad::eOk);
    }
    EXPECT_EQ(working.db().nextHandle(), before);
    TevbDictVoltageDefinition voltages(drawing.get());
    int matching = 0;
    for (const ZkDbObjectId& v : voltages.entryIds()) {
        ZkDbObjectPointer<TevbDbVoltageDefinition> voltage(v, ZkDb::kForRead);
        if (voltage && voltage->getPhaseCount() == 1 && voltage->getVoltage() == 230.0) ++matching;
    }
    EXPECT_EQ(matching, 1);
}

// The listing names each connection's values by its key; only the power connection (connector
// 1) has a circuit number, voltage, load and demand-factor style, the ones taken from the circuit
// named so.
TEST_F(LegacyDeviceTest, TheListingNamesThePowerConnectionsValues) {
    const ZkDbObjectId id = addLegacyDevice(addStyle(2000), addSystem());
    ZkDbObjectPointer<TevbDbDevice> device(id, ZkDb::kForWrite);
    ASSERT_EQ(device->upgradeLegacyData(), Zkad::eOk);
    TevListWriter out;
    device->getImpForRead()->list(out);
    auto count = [&](const std::string& wanted) {
        int n = 0;
        for (const std::string& line : out.lines())
            if (line.find(wanted) != std::string::npos) ++n;
        return n;
    };
    EXPECT_EQ(count("Circuit number: From circuit"), 1);
    EXPECT_EQ(count("Voltage: 230.00"), 1);
    EXPECT_EQ(count("Load: 500.00"), 1);
    EXPECT_EQ(count("Demand factor style: From circuit"), 1);
    EXPECT_EQ(count("Elevation: 1.5"), 1);
    // Each connection names its system type by the enumeration's name (the style's kind gives
    // the power connection type 102, "Power").
    const TevbImpDevice* imp = device->getImpForRead();
    std::vector<std::string> types, listed;
    for (int32_t i = 0; i < imp->getConnectionComponentCount(); ++i) {
        const std::string name =
            tevbSystemTypeName(imp->getConnectionComponent(i)->getSystemType());
        if (!name.empty()) types.push_back("System type: " + name);
    }
    for (const std::string& line : out.lines())
        if (line.find("System type: ") != std::string::npos) listed.push_back(line);
    EXPECT_GE(count("System type: Power"), 1);
    ASSERT_EQ(listed.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_NE(listed[i].find(types[i]), std::string::npos) << listed[i];
}

// A device whose values have no place yet (its style will not open) keeps its legacy state,
// answers the system id it had, and is named on the command line; once its style is there, the
// pass places them.
TEST_F(LegacyDeviceTest, ADeviceWhoseStyleWillNotOpenKeepsItsOldValuesUntilTheyCanBePlaced) {
    const ZkDbObjectId system = addSystem();
    const ZkDbObjectId style = addStyle(2000);
    const ZkDbObjectId id = addLegacyDevice(style, system);
    {
        ZkDbObjectPointer<ZkDbObject> gone(style, ZkDb::kForWrite);
        ASSERT_EQ(gone->erase(true), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbDevice> device(id, ZkDb::kForWrite);
    EXPECT_NE(device->upgradeLegacyData(), Zkad::eOk);
    const TevbImpDevice* imp = device->getImpForRead();
    EXPECT_TRUE(imp->hasLegacyData());
    EXPECT_EQ(imp->getLegacyVoltage(), 230.0);
    EXPECT_EQ(device->getSystemId(), system);
    EXPECT_NE(zkuiOutput()->commandLine().find(id.asString()), std::string::npos);
    // Meanwhile it files the system id it answers, in the new layout.
    std::unique_ptr<ZkDbObject> copy = newObjectOfClass(TevbDbDevice::desc());
    ASSERT_EQ(readDwgBytes(*copy, dwgBytes(*device.object(), ZkDb::kCopyFiler), ZkDb::kCopyFiler,
                           drawing.get()),
              Zkad::eOk);
    EXPECT_EQ(TevbDbDevice::cast(copy.get())->getSystemId(), system);

    ASSERT_EQ(device->setStyleId(addStyle(2000)), Zkad::eOk);
    EXPECT_EQ(device->upgradeLegacyData(), Zkad::eOk);
    EXPECT_FALSE(device->getImpForRead()->hasLegacyData());
}

TEST_F(LegacyDeviceTest, SystemTypesMeetInTheMixedType) {
    struct Case {
        uint16_t kind;
        int32_t before, after;
    } cases[] = {{2002, 101, 101}, {2000, 101, 100}, {2000, 0, 102}};
    for (const Case& c : cases) {
        const ZkDbObjectId system = addSystem();
        {
            ZkDbObjectPointer<TevbDbElecSystemDef> def(system, ZkDb::kForWrite);
            ASSERT_EQ(def->setSystemType(c.before), Zkad::eOk);
        }
        const ZkDbObjectId id = addLegacyDevice(addStyle(c.kind), system);
        {
            ZkDbObjectPointer<TevbDbDevice> device(id, ZkDb::kForWrite);
            ASSERT_EQ(device->upgradeLegacyData(), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbElecSystemDef> def(system, ZkDb::kForWrite);
        EXPECT_EQ(def->getSystemType(), c.after) << c.kind << " " << c.before;
        ASSERT_EQ(def->erase(true), Zkad::eOk);
    }
}

TEST(TevbDbDevice, ASystemIdIsRequiredOutsideTheLegacyState) {
    TestDrawing d;
    const ZkDbObjectId some = d.addToNamedObjects("S", new TevbDbElecSystemDef);
    TevbDbDevice device;
    ASSERT_EQ(device.setSystemId(some), Zkad::eOk);
    EXPECT_EQ(device.setSystemId(ZkDbObjectId()), Zkad::eNullObjectId);
    EXPECT_EQ(device.getSystemId(), some);
}

// The elevation lists in the base listing's default length form, not rounded to six digits.
TEST(ElectricalPartListing, TheElevationListsInTheDefaultLengthForm) {
    TestDrawing d;
    auto* device = new TevbDbDevice;
    ASSERT_EQ(device->setWiringElevation(1234.5678), Zkad::eOk);
    auto* panel = new TevbDbPanel;
    ASSERT_EQ(panel->setWiringElevation(1234.5678), Zkad::eOk);
    const struct Case {
        ZkDbObjectId id;
        int label;
    } cases[] = {{d.appendToModelSpace(device), 525}, {d.appendToModelSpace(panel), 546}};
    for (const Case& c : cases) {
        ZkDbObjectPointer<TevDbEntity> open(c.id, ZkDb::kForRead);
        ASSERT_TRUE(open);
        TevListWriter out;
        open->list(out);
        const std::string want = tevbText(c.label) + ": 1234.5678";
        int found = 0;
        for (const std::string& line : out.lines())
            if (line == want) ++found;
        EXPECT_EQ(found, 1) << want;
    }
}

TEST(TevbDbPanel, ListsItsPhaseCountFromTheFlag) {
    TestDrawing d;
    for (int32_t flag : {0, 1, 2}) {
        auto* panel = new TevbDbPanel;
        ASSERT_EQ(panel->setThreePhase(flag), Zkad::eOk);
        const ZkDbObjectId id = d.appendToModelSpace(panel);
        ZkDbObjectPointer<TevbDbPanel> open(id, ZkDb::kForRead);
        TevListWriter out;
        open->getImpForRead()->list(out);
        const std::string expected = std::string(": ") + (flag == 1 ? "3" : "1");
        bool found = false;
        for (const std::string& line : out.lines())
            if (line.size() >= expected.size() &&
                line.compare(line.size() - expected.size(), expected.size(), expected) == 0)
                found = true;
        EXPECT_TRUE(found) << flag;
    }
}

// A unit conversion moves the elevation only when it scales stored lengths; when it does not, a
// device takes the conversion into its own 3D scale and a panel keeps its scale.
TEST(TevbElecPart, ConversionsScaleTheElevationOnlyWhenTheyScaleStoredLengths) {
    struct Case {
        const char* name;
        bool device;
        bool scalesLengths;
        double elevation, scaleX;
    } cases[] = {
        {"device, lengths scaled", true, true, 6, 1},
        {"device, lengths kept", true, false, 3, 2},
        {"panel, lengths scaled", false, true, 6, 1},
        {"panel, lengths kept", false, false, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbImpDevice device;
        TevbImpPanel panel;
        TevbImpElecPartBase& part = c.device ? static_cast<TevbImpElecPartBase&>(device) : panel;
        ASSERT_EQ(part.setElevation(3), Zkad::eOk);
        TevScaleData data(2.0);
        data.hasScale = c.scalesLengths;
        ASSERT_EQ(part.convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(part.getElevation(), c.elevation);
        EXPECT_DOUBLE_EQ(part.getScale().sx, c.scaleX);
    }
}

TEST(TevbDeviceCategoryDef, TakesOnlyDeviceStyles) {
    TestDrawing d;
    const ZkDbObjectId device = d.addToNamedObjects("D", new TevbDbDeviceStyle);
    const ZkDbObjectId panel = d.addToNamedObjects("P", new TevbDbPanelStyle);
    const ZkDbObjectId category = d.addToNamedObjects("C", new TevbDbDeviceCategoryDef);
    ZkDbObjectPointer<TevbDbDeviceCategoryDef> open(category, ZkDb::kForWrite);
    EXPECT_EQ(open->addMember(panel), Zkad::eInvalidInput);
    EXPECT_EQ(open->addMember(device), Zkad::eOk);
}

// A new style brings its annotation blocks as every part makes them: a block drawn round its
// base point is centred (the tag sits at the middle of what the block draws), and the tag scales
// with the part, follows the annotation scale, keeps its texts as the view definition says and
// takes its reference scale. A style set again leaves the blocks alone.
TEST(TevbElecPart, AStyleChangeMakesCentredAnnotationBlocksThatScaleWithThePart) {
    TestDrawing d;
    for (bool isDevice : {true, false}) {
        SCOPED_TRACE(isDevice ? "device" : "panel");
        const std::string suffix = isDevice ? "D" : "P";
        // The tag block is drawn from (10, 20) to (14, 22) round its base point at the origin.
        const ZkDbObjectId block = d.addBlock("TAG" + suffix);
        d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(10, 20, 0), ZkGePoint3d(14, 22, 0)));
        auto* view = new TevbMvPartViewDef;
        view->setBlockId(block);
        view->setIsAnnotation(1);
        view->setKeepsTextHorizontal(1);
        view->setReferenceScale(2.0);
        TevbDbMvPartBaseDef* style = isDevice
                                         ? static_cast<TevbDbMvPartBaseDef*>(new TevbDbDeviceStyle)
                                         : new TevbDbPanelStyle;
        ASSERT_EQ(style->addViewDef(view), Zkad::eOk);
        const ZkDbObjectId styleId = d.addToNamedObjects("TAGGED" + suffix, style);
        TevbDbMvPartBase* made =
            isDevice ? static_cast<TevbDbMvPartBase*>(new TevbDbDevice) : new TevbDbPanel;
        const ZkDbObjectId partId = d.appendToModelSpace(made);
        ZkDbObjectPointer<TevbDbMvPartBase> part(partId, ZkDb::kForWrite);
        ASSERT_EQ(part->setStyleId(styleId), Zkad::eOk);
        ASSERT_EQ(part->getAnnotationBlockCount(), 1);
        const TevbMvPartAnnotationBlock* tag = part->getAnnotationBlockAt(0);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->getBlockId(), block);
        EXPECT_TRUE(tag->getPosition().isEqualTo(ZkGePoint3d(12, 21, 0)));
        EXPECT_TRUE(tag->isShown());
        EXPECT_TRUE(tag->usesPartScale());
        EXPECT_TRUE(tag->followsAnnotationScale());
        EXPECT_TRUE(tag->keepsTextHorizontal());
        EXPECT_FALSE(tag->keepsTextReadable());
        EXPECT_DOUBLE_EQ(tag->getReferenceScale(), 2.0);
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForRead);
            EXPECT_TRUE(record->origin().isEqualTo(ZkGePoint3d(-12, -21, 0)));
        }
        // The same style again: the blocks stay as they are.
        ASSERT_EQ(part->setStyleId(styleId), Zkad::eOk);
        EXPECT_EQ(part->getAnnotationBlockCount(), 1);
        EXPECT_EQ(part->getAnnotationBlockAt(0), tag);
    }
}

// A device's connector points follow the annotation scale of its own drawing, whichever drawing
// the host works in: another one at another scale, or none.
TEST(TevbDbDevice, ConnectorPointsFollowTheDevicesOwnDrawingsAnnotationScale) {
    TestDrawing d;
    ASSERT_EQ(d.db().setAnnotationScale(2.0), Zkad::eOk);
    const ZkDbObjectId block = d.addBlock("TOP");
    d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(-1, 0, 0), ZkGePoint3d(1, 0, 0)));
    auto* style = new TevbDbDeviceStyle;
    ASSERT_EQ(style->addViewDef(newAnnotationScaledViewOfEveryView(block)), Zkad::eOk);
    auto* connector = new TevbMvPartConnector;
    connector->setPosition(ZkGePoint3d(1, 0, 0));
    ASSERT_EQ(style->addConnector(connector), Zkad::eOk);
    const ZkDbObjectId styleId = d.addToNamedObjects("SCALED", style);
    auto* device = new TevbDbDevice;
    ASSERT_EQ(device->setStyleId(styleId), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(device);
    TestDrawing other(false);
    ASSERT_EQ(other.db().setAnnotationScale(5.0), Zkad::eOk);
    ScopedWorkingDrawing working;
    for (const DrawingInForce& c : workingDrawingCases(d.get(), other.get())) {
        SCOPED_TRACE(c.what);
        working.set(c.drawing);
        ZkDbObjectPointer<TevbDbDevice> open(id, ZkDb::kForRead);
        ZkGePoint3d p;
        ASSERT_EQ(open->getImpForRead()->getConnectorPoint(1, p), Zkad::eOk);
        EXPECT_TRUE(p.isEqualTo(ZkGePoint3d(2, 0, 0))) << p.x;
    }
}

} // namespace mvpart_device_test
