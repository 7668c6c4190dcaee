#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tessaly45/family/memberdisplay.h"
#include "tevarchbase/arearecords.h"
#include "tevarchbase/spacedisp.h"
#include "tevbase/classrecord.h"
#include "zk/ge/matrix3d.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TevbDbESpace;
class TevbDbEZone;
class TevSegmentProfile;

// The displays of engineering spaces and zones.
//
// Spaces are drawn by the architectural base library's space displays, extended here: in the
// model view every surface is drawn as a vertical face of the space's height with its openings
// outlined on it; in the plan view a line joins each linked surface to the surface it is linked
// to in the neighbouring space. The own components follow the base's in the entity list
// (model: surfaces, openings; plan: link lines).
//
// A zone draws, from its members and its properties: the united outline of the member spaces
// grown by the zone's boundary offset, a hatch of each member's area, a rectangular marker at the
// zone's location with the zone's name beside it, and a line from the marker to each member.
//
// Every class files its version word at its own level (DWG Int16 45; DXF 100 class name, 170
// 45); the properties file their component lists after it (tessaly45/family/ownedlists.h).

// What every space and zone display class answers alike, as the class Derived over Base: its
// creation and its open-and-cast.
template <class Derived, class Base> class TevbSpaceDisplayClass : public Base {
public:
    using Base::Base;

    static ZkRxObject* create() { return new Derived; }
    static Zkad::ErrorStatus openAndCast(Derived*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                         bool openErased = false) {
        return tevOpenAndCast(out, id, mode, openErased);
    }
};

// A drawable representation of spaces or zones (Member) with display properties of class Props
// and per-draw data of class Data (the base's when Data is void).
template <class Derived, class Base, class Member, class Props, class Data = void>
class TevbSpaceRep : public TevbSpaceDisplayClass<Derived, Base> {
public:
    using TevbSpaceDisplayClass<Derived, Base>::TevbSpaceDisplayClass;

    bool isDrawable() const override { return true; }
    ZkRxClass* getObjectClass() const override { return Member::desc(); }
    ZkRxClass* getDisplayPropsClass() const override { return Props::desc(); }
    ZkRxClass* getDrawDataClass() const override {
        if constexpr (std::is_void_v<Data>)
            return Base::getDrawDataClass();
        else
            return Data::desc();
    }
};

class TevbDbDispPropsESpaceModel
    : public TevbSpaceDisplayClass<TevbDbDispPropsESpaceModel, TevDbDispPropsSpaceModel> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsESpaceModel);

public:
    TevbDbDispPropsESpaceModel();

    const TevDispComp* getSurfaceComponent() const { return component(kBaseComponentCount); }
    const TevDispComp* getOpeningComponent() const { return component(kBaseComponentCount + 1); }
    // The base's names and components, then the surfaces and the openings.
    void getComponentNames(std::vector<std::string>& names,
                           std::vector<const TevDispComp*>& components) const override;
    // The own components' standard state; the base's floor outline and floor hatch are
    // switched off (the surfaces draw the space). The object must be open for write.
    void setDefaults();
    // When open for write: the defaults above, then the own components' drawing defaults.
    void setDefaultsIfWritable() override;
    TEV_DECLARE_FILING();
};

class TevbDbDispPropsESpacePlan
    : public TevbSpaceDisplayClass<TevbDbDispPropsESpacePlan, TevDbDispPropsSpacePlan> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsESpacePlan);

public:
    TevbDbDispPropsESpacePlan();

    const TevDispComp* getLinkLineComponent() const { return component(kBaseComponentCount); }
    // The base's names (the boundary under its own name), then the link lines.
    void getComponentNames(std::vector<std::string>& names,
                           std::vector<const TevDispComp*>& components) const override;
    // The base's hatch off at 1.4 times the standard pattern scale; the link lines on; the
    // base's tag reads along the world x axis. Open for write.
    void setDefaults();
    // When open for write: the defaults above, then the components' drawing defaults.
    void setDefaultsIfWritable() override;
    // The base's conversion (its failure is returned), then every component's (the hatch's
    // pattern scale follows the length factor).
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // Reading a list written without the link-line component adds it (switched on, with the
    // drawing's defaults); every read puts the base's tag upright again.
    TEV_DECLARE_FILING();

private:
    void ensureLinkLineComponent();
    // An engineering space's tag always reads along the world x axis: the tag's turning
    // setting is cleared.
    void keepTagsUpright();
};

// One draw of one engineering space in plan: the link lines (pairs of world points).
class TevbDispRepTDataESpace : public TevDispRepTDataSpace {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataESpace);

public:
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> linkLines;
    // The last failure met while the lines were found (0 when none).
    Zkad::ErrorStatus linkStatus = Zkad::eOk;
};

class TevbDbDispRepESpaceModel
    : public TevbSpaceRep<TevbDbDispRepESpaceModel, TevDbDispRepSpaceModel, TevbDbESpace,
                          TevbDbDispPropsESpaceModel> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepESpaceModel);

public:
    // The base's drawing, then each surface's face (component surfaces) and its openings'
    // outlines (component openings). A surface whose corners cannot be had is skipped.
    bool draw(TevDispRepTData* data) override;
    TEV_DECLARE_FILING();
};

class TevbDbDispRepESpacePlan
    : public TevbSpaceRep<TevbDbDispRepESpacePlan, TevDbDispRepSpacePlan, TevbDbESpace,
                          TevbDbDispPropsESpacePlan, TevbDispRepTDataESpace> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepESpacePlan);

public:
    // The base's begin, then the link lines (none in the reduced-drawing state): from the end of
    // each linked surface to the middle of its partner. A missing own surface (15) or a partner
    // space that does not open or lacks the surface (3) is kept in the data's link status; the
    // lines found are drawn and begin answers 0, so that the space itself is still drawn.
    Zkad::ErrorStatus beginDraw(TevDrawContext* ctx, TevDispRepTData* data) override;
    bool draw(TevDispRepTData* data) override;
    Zkad::ErrorStatus endDraw(TevDispRepTData* data) override;
    TEV_DECLARE_FILING();
};

// The zone's display properties: five components (0 outline, 1 hatch, 2 name, 3 marker,
// 4 member lines; the hatch is a hatch component), the marker and the name's text record.
class TevbDbDispPropsEZone : public TevbSpaceDisplayClass<TevbDbDispPropsEZone, TevDbDispProps> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsEZone);

public:
    TevbDbDispPropsEZone();

    const TevDispComp* getComponent0() const { return component(0); }
    const TevDispComp* getComponent1() const;
    const TevDispComp* getComponent2() const { return component(1); }
    const TevDispComp* getComponent3() const { return component(2); }
    const TevDispComp* getComponent4() const { return component(3); }
    // Writable forms: null unless open for write.
    TevDispComp* componentForWrite(int index);

    const TevAreaMarkerRecord& getMarker() const { return marker_; }
    const TevAreaTextRecord& getTextRecord() const { return text_; }
    // Null unless open for write.
    TevAreaMarkerRecord* markerForWrite();
    TevAreaTextRecord* textRecordForWrite();

    // Components 0 to 4 under their names.
    void getComponentNames(std::vector<std::string>& names,
                           std::vector<const TevDispComp*>& components) const;
    // The marker size from the zone marker defaults; the hatch off at 1.4 times the standard
    // pattern scale. Open for write.
    void setDefaults(ZkDbDatabase* db);
    // When open for write: the defaults above with the properties' drawing, the text record's
    // drawing defaults (no style, height 0: the drawing's text size), the components' drawing
    // defaults.
    void setDefaultsIfWritable() override;
    // The base's conversion (its failure is returned), then the hatch component's, the text
    // record's and the marker's.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;

    // DWG after the base: the version word; the component list and the hatch list; marker size
    // (3D point), marker integer; text style (hard pointer), text height; an integer written as
    // 0 and ignored. DXF: 100, 170; the two lists' groups; 10 the marker size, 90 its integer,
    // 340 the text style, 40 the height. Objects written before kept the lists in the base
    // library's level, where they are still read.
    TEV_DECLARE_FILING();

private:
    TEVB_DECLARE_DXF_GROUPS();

    TevAreaMarkerRecord marker_;
    TevAreaTextRecord text_;
};

// The zone marker defaults (width, depth, height): the drawing's object defaults of section
// "EZone", keys MarkerWidth, MarkerDepth and MarkerHeight, each in its absence 40, 20 and 0 in an
// imperial drawing, 200, 100 and 0 in a metric one (the services' current drawing when db is
// null, else the working drawing).
ZkGePoint3d tevbZoneMarkerDefaults(ZkDbDatabase* db);
class TevbDispRepTDataEZone : public TevDispRepTData {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataEZone);

public:
    TevbDispRepTDataEZone();
    ~TevbDispRepTDataEZone() override;

    TevDrawContext* context = nullptr;
    bool reducedDraw = false;
    bool bitmapStream = false;
    const TevbDbEZone* zone = nullptr;
    ZkGeMatrix3d zoneTransform;
    const TevbDbDispPropsEZone* props = nullptr;
    const TevDispComp* component[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    ZkGePoint3d markerSize;
    ZkDbObjectId textStyleId;
    double textHeight = 0.0;
    bool mirrored = false;
    std::string zoneName;
    std::string layerKey;
    std::vector<ZkGePoint3d> memberPoints;
    ZkGePoint3d zoneLocation;
    std::vector<std::unique_ptr<TevSegmentProfile>> memberProfiles;
    std::vector<ZkGeMatrix3d> memberTransforms;
};

class TevbDbDispRepEZone : public TevbSpaceRep<TevbDbDispRepEZone, TevDbDispRep, TevbDbEZone,
                                               TevbDbDispPropsEZone, TevbDispRepTDataEZone> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepEZone);

public:
    std::string getDisplayName() const override { return "Plan"; }
    // A zone is drawn as it is in plan in every view: it reports the plan category.
    int getViewCategory() const override;

    Zkad::ErrorStatus beginDraw(TevDrawContext* ctx, TevDispRepTData* data) override;
    bool draw(TevDispRepTData* data) override;
    Zkad::ErrorStatus endDraw(TevDispRepTData* data) override;

    virtual Zkad::ErrorStatus collectGeometry(TevbDispRepTDataEZone* data);
    virtual Zkad::ErrorStatus collectGeometryReduced(TevbDispRepTDataEZone*) { return Zkad::eOk; }
    virtual bool drawFull(TevbDispRepTDataEZone* data);
    virtual bool drawReduced(TevbDispRepTDataEZone* data);
    virtual void clearGeometry(TevbDispRepTDataEZone* data);
    virtual void clearGeometryReduced(TevbDispRepTDataEZone*) {}
    // A zone's id and its class's display name; nothing for another object.
    void listObject(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                    std::vector<std::string>& names) const;
    TEV_DECLARE_FILING();

    // The selection marker the zone's marker is drawn under.
    static constexpr int kMarkerSelection = 2147483547;
};

// The representations each space and zone class is drawn with (the kind's standard name first).
const std::vector<TevbRepresentationList>& tevbSpaceRepresentationLists();
