#pragma once

#include "tevbase/collection.h"
#include "tevbase/dbpair.h"
#include "tevbase/dictrecord.h"
#include "zk/ge/vector.h"
#include "zk/gi/gi.h"

#include <cstdint>
#include <string>

// A display component: one part of an object's drawing (a body, a centre line, a hatch) that
// can be switched off and carries its own traits. Components live in the display properties'
// collections and are addressed by their index there.
class TevDispComp : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevDispComp);

public:
    const std::string& name() const { return name_; }
    Zkad::ErrorStatus setName(const std::string& name) { return setField(name_, name); }
    bool isVisible() const { return visible_; }
    Zkad::ErrorStatus setVisible(bool visible) { return setField(visible_, visible); }
    // Colour index (0 by block, 256 by layer), layer name, linetype, linetype scale, lineweight.
    std::int16_t color() const { return color_; }
    // 3 outside 0 to 256.
    Zkad::ErrorStatus setColor(std::int16_t color);
    const std::string& layer() const { return layer_; }
    Zkad::ErrorStatus setLayer(const std::string& layer) { return setField(layer_, layer); }
    const std::string& linetype() const { return linetype_; }
    Zkad::ErrorStatus setLinetype(const std::string& linetype) {
        return setField(linetype_, linetype);
    }
    double linetypeScale() const { return linetypeScale_; }
    // 3 for a scale that is not a finite positive number.
    Zkad::ErrorStatus setLinetypeScale(double scale);
    int lineWeight() const { return lineWeight_; }
    Zkad::ErrorStatus setLineWeight(int lineWeight) { return setField(lineWeight_, lineWeight); }

    // The traits the component draws with over the traits in force (`base`, the entity's):
    // by-block colour and linetype keep base's, a layer of "0" keeps base's layer.
    ZkGiTraits traitsOver(const ZkGiTraits& base) const;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG: version word; name, visibility, colour, layer, linetype, linetype scale,
    // lineweight. DXF: 100 "TevDispComp", 170; 1 name, 290 visible, 62 colour, 8 layer,
    // 6 linetype, 48 linetype scale, 370 lineweight.
    TEV_DECLARE_FILING();
    // A colour outside 0 to 256 and a linetype scale that is not finite and positive.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;

private:
    std::string name_;
    bool visible_ = true;
    std::int16_t color_ = 0;
    std::string layer_ = "0";
    std::string linetype_ = "ByBlock";
    double linetypeScale_ = 1.0;
    int lineWeight_ = -2; // by block
};

// An entity component: the lines, arcs and bodies of an object's drawing.
class TevDispCompEnt : public TevDispComp {
    ZK_RX_DECLARE_MEMBERS(TevDispCompEnt);

public:
    TEV_DECLARE_FILING();
};

// The kinds of a hatch's pattern: a pattern of the pattern file by name (the default), parallel
// lines at the pattern's angle and scale, a pattern of the user's own, a solid fill. A solid
// fill has no lines of its own, so it looks the same however it is turned.
enum TevHatchKind : std::int16_t {
    kTevHatchPredefined = 0,
    kTevHatchUserLines = 1,
    kTevHatchCustom = 2,
    kTevHatchSolidFill = 3,
};

// The version of the hatch component's own level from which it files its kind; components
// written before it read with the default kind.
constexpr std::int16_t kTevHatchKindVersion = 46;

// A hatch component: the fill of an area, with its pattern kind, name, scale and angle.
class TevDispCompHatch : public TevDispComp {
    ZK_RX_DECLARE_MEMBERS(TevDispCompHatch);

public:
    // The pattern's kind (TevHatchKind); 3 for a value outside the kinds.
    std::int16_t kind() const { return kind_; }
    Zkad::ErrorStatus setKind(std::int16_t kind);
    const std::string& patternName() const { return pattern_; }
    Zkad::ErrorStatus setPatternName(const std::string& name) { return setField(pattern_, name); }
    double patternScale() const { return scale_; }
    // 3 for a scale that is not a finite positive number.
    Zkad::ErrorStatus setPatternScale(double scale);
    double patternAngle() const { return angle_; }
    // 3 for an angle that is not finite.
    Zkad::ErrorStatus setPatternAngle(double angle);
    // The pattern is drawn in drawing units: its scale follows the length factor of a unit
    // conversion that carries a scale (one that carries none changes nothing; a factor that
    // would leave no finite positive scale changes nothing: 3).
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // The orientation choice: set, the hatch of an object turns with the object's own x axis
    // on the world XY plane; clear (the default), it turns with the object's x axis measured
    // from the reference direction of the object's normal (tevHatchReferenceDirection).
    bool isOrientedToObject() const { return orientToObject_; }
    Zkad::ErrorStatus setOrientedToObject(bool on) { return setField(orientToObject_, on); }

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG: the component; version word (46); pattern name, scale, angle, Bool orientation
    // choice; from version 46 on the Int16 kind (older components keep the default kind).
    // DXF: the component; 100 "TevDispCompHatch", 170 (46); 2 pattern, 41 scale, 52 angle,
    // 290 orientation choice (absent: clear), 70 kind (absent: the default). A kind outside
    // the kinds fails the read.
    TEV_DECLARE_FILING();

private:
    std::int16_t kind_ = kTevHatchPredefined;
    std::string pattern_ = "SOLID";
    double scale_ = 1.0;
    double angle_ = 0.0;
    bool orientToObject_ = false;
};

// The reference direction of a plane's normal, from which the angle of a hatch in that plane is
// measured: the arbitrary-axis rule of the geometry library (ZkGeVector3d::perpVector): world
// Y x normal when both the x and the y of the unit normal are below 1/64 in size (a normal near
// the world Z axis), otherwise world Z x normal, made unit length. It lies in the plane, the
// same normal always gives the same direction, and for +Z it is world X. A zero or unbounded
// normal gives world X.
ZkGeVector3d tevHatchReferenceDirection(const ZkGeVector3d& normal);

// The implementation of display properties: the entity components ("TEV_DISPLAY_COMPONENTS")
// and the hatch components ("TEV_DISPLAY_COMPONENTS_HATCH"). Derived properties create their
// fixed components in their constructors and address them by index.
class TevImpDispProps : public TevImpDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevImpDispProps);

public:
    TevImpDispProps();
    ~TevImpDispProps() override;

    TevNamedCollection& getDisplayComponents() { return components_; }
    const TevNamedCollection& getDisplayComponents() const { return components_; }
    // Whether the object has a hatch list at all: properties without one (a class property,
    // set by the database class when it is made, not filed) file no hatch list. They still read
    // one they find where it was filed, after the component list: what the class wrote while it
    // still had one (dwgInHatchList, isHatchListStart).
    bool hasHatchList() const { return hasHatchList_; }
    void setHasHatchList(bool has) { hasHatchList_ = has; }
    // Reads the hatch list at the filer's position: always when the object has one; without
    // one only when the next item is a list's count (the layout written before; not a level's
    // version word, and not the end of the data).
    Zkad::ErrorStatus dwgInHatchList(ZkDbDwgFiler* filer);
    // Whether the DXF group starts the hatch list (taken with or without a hatch list, for the
    // same reason).
    bool isHatchListStart(const ZkDbDxfItem& item) const;
    // Whether the database class files the two lists at its own level, after its own version
    // word, instead of this level (a class property, set when the object is made, not filed).
    // This level then writes no lists; on reading it still takes lists it finds here (what such
    // a class wrote before it filed them itself: the next item is a list's count) and says so
    // through listsReadHere(), so that the owner reads them only where they are.
    void setListsFiledByOwner(bool on) { listsFiledByOwner_ = on; }
    bool listsFiledByOwner() const { return listsFiledByOwner_; }
    bool listsReadHere() const { return listsReadHere_; }
    TevNamedCollection& getHatchComponents() { return hatches_; }
    const TevNamedCollection& getHatchComponents() const { return hatches_; }
    // Null outside the list (or for a record of another class).
    TevDispComp* component(int32_t index);
    const TevDispComp* component(int32_t index) const;
    TevDispCompHatch* hatchComponent(int32_t index);
    const TevDispCompHatch* hatchComponent(int32_t index) const;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG: the dictionary record; version word; the two collections (the hatch list only when
    // the object has one). DXF: the dictionary record; 100 "TevImpDispProps", 170; the two
    // collections (the same). Reading takes a hatch list it finds after the components in any
    // case.
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    Zkad::ErrorStatus validate(bool deep) const override;

private:
    TevNamedCollection components_{"TEV_DISPLAY_COMPONENTS"};
    TevNamedCollection hatches_{"TEV_DISPLAY_COMPONENTS_HATCH"};
    bool hasHatchList_ = true;
    bool listsFiledByOwner_ = false;
    bool listsReadHere_ = true;
};

// Display properties: a dictionary record holding an object's display components. They are
// kept in the drawing's display-properties dictionary, as the default of a representation or
// as the override an object, a style or a system definition holds (tevdisplay/display.h).
class TevDbDispProps : public TevDbShell<TevDbDispProps, TevDbDictRecord, TevImpDispProps> {
    ZK_RX_DECLARE_MEMBERS(TevDbDispProps);

public:
    using TevDbShell::TevDbShell;

    // Null when not open (or for write: not open for write).
    const TevImpDispProps* propsForRead() const { return getImpForRead(); }
    TevImpDispProps* propsForWrite() { return getImpForWrite(); }
    int32_t numComponents() const;
    const TevDispComp* component(int32_t index) const;

    // The defaults a new properties object takes once it is in its drawing; called by the
    // display system on the default properties it makes. Does nothing unless open for write;
    // the base has no defaults of its own.
    virtual void setDefaultsIfWritable() {}
};
