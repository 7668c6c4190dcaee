#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevdisplay/dispprops.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TevbCustomSegmentBlock;
class ZkRxClass;

// The display properties of ducts, cable trays, conduits and pipes: one class for the 1-line,
// 2-line and model views of each family and one for its haloed-line view (runprops.def). Each
// holds, over the base library's properties, a fixed number of entity components made when it is
// constructed and addressed by index, a list of custom segment blocks ("TEVB_CUSTOM_SEGMENT_
// BLOCKS", empty when made) and, for the two duct classes, one hatch component.
//
// The components and the hatch list are the base library's (TevImpDispProps) and are filed at
// its level (the cable tray and conduit classes have no hatch list and file none); the run
// properties add one level: DWG: version word, the custom segment block
// list; DXF: 100 class name, 170 version, the custom segment block list. The base library's
// properties keep no list of their own for the custom segment blocks and the run classes have
// no implementation class, so the list is kept here, its records pointed at this object
// through the base's implementation.
//
// Duct properties read from a drawing older than version 45 carry no hatch of their own: the
// hatch list is set back to the one component a new object has, given the drawing's defaults,
// and its pattern angle (a hatch setting) cleared again. Only a hatch component gets that
// setting: display component 0 is an entity component and is left as it was read.
//
// Properties read with fewer entity components than their class has (pipe properties older than
// version 31 stored five of their six) get default components for the missing indices, so that
// every index the representations ask for is there.

// The display name (module string id) of the duct hatch component.
constexpr int kTevbHatchComponentName = 460;

// What an audit that fixes errors does with the custom segment blocks once each is audited
// (see runprops.def).
enum TevbRunPropsAudit {
    kTevbAuditCleansBlocks,    // entries naming no block are taken out; the first failure answers
    kTevbAuditValidatesBlocks, // every entry is kept, the list validated (quick form); answers 0
};

// What sets one properties class apart (its row in runprops.def).
struct TevbRunPropsShape {
    const char* className;
    int firstVersion;
    std::vector<int> componentNames;    // module string ids, in index order
    int hatchAfter;                     // the component the hatch is listed after; -1: no hatch
    std::vector<std::string> hatchReps; // representations that list the hatch
    TevbRunPropsAudit audit;
};
const std::vector<TevbRunPropsShape>& tevbRunPropsShapes();

// The part every run properties class shares.
class TevbDbDispPropsRun : public TevDbDispProps {
public:
    // The shape of the concrete class (its row).
    const TevbRunPropsShape& shape() const { return *shape_; }

    // The custom segment blocks. The count needs the object open for read (else 0); append
    // takes ownership of block on success (15 for null, eWasNotOpen when not open for write);
    // remove deletes the block at index (24 outside the list).
    int32_t customSegmentBlockCount() const;
    Zkad::ErrorStatus appendCustomSegmentBlock(TevImpObj* block);
    Zkad::ErrorStatus removeCustomSegmentBlock(int32_t index);
    const TevNamedCollection& customSegmentBlocks() const { return customBlocks_; }
    // Item index of the list as a custom segment block; null outside the list, for a record of
    // another class, or unless open for read.
    const TevbCustomSegmentBlock* getCustomSegmentBlock(int32_t index) const;

    // The first hatch component; null when the hatch list is empty (always, for the classes
    // without a hatch) or the object is not open.
    const TevDispCompHatch* getHatchComponent() const;

    // The components by display name for a representation class: the entity components in index
    // order with the hatch after the row's component when repClass is exactly one of the row's
    // hatch representations, then each custom segment block under its block's name (the default
    // text for a block that is missing or does not open).
    void listComponents(const ZkRxClass* repClass, std::vector<std::string>& names,
                        std::vector<const TevDispComp*>& components) const;

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;
    int getFirstVersion() const override { return shape_->firstVersion; }
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus validate(bool deep) const override;
    // The base's defaults, then each list's records'.
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;

protected:
    explicit TevbDbDispPropsRun(const char* className);

private:
    // Duct properties older than version 45: the hatch a new object has, see above.
    void giveOldHatchDefaults();
    // Appends default components up to the class's count (see above).
    void addMissingComponents();

    const TevbRunPropsShape* shape_;
    TevNamedCollection customBlocks_{"TEVB_CUSTOM_SEGMENT_BLOCKS"};
};

// The run properties class obj is of; null for any other object.
const TevbDbDispPropsRun* tevbRunDispProps(const ZkRxObject* obj);

// The class members of one run properties class, and its named component getters (each the
// component at that index, null when missing or the object is not open).
#define TEVB_RUN_PROPS_MEMBERS(CLASS)                                                              \
    TEV_RX_DECLARE_MEMBERS(CLASS);                                                                 \
                                                                                                   \
public:                                                                                            \
    CLASS() : TevbDbDispPropsRun(#CLASS) {}                                                        \
    static ZkRxObject* create();                                                                   \
    static Zkad::ErrorStatus openAndCast(CLASS*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode, \
                                         bool openErased = false);                                 \
    static Zkad::ErrorStatus openAndCastInTransaction(                                             \
        CLASS*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode, bool openErased = false)

#define TEVB_GET_COMPONENT(I)                                                                      \
    const TevDispComp* getComponent##I() const {                                                   \
        return component(I);                                                                       \
    }
#define TEVB_GET_COMPONENTS_4                                                                      \
    TEVB_GET_COMPONENT(0) TEVB_GET_COMPONENT(1) TEVB_GET_COMPONENT(2) TEVB_GET_COMPONENT(3)
#define TEVB_GET_COMPONENTS_5 TEVB_GET_COMPONENTS_4 TEVB_GET_COMPONENT(4)
#define TEVB_GET_COMPONENTS_7 TEVB_GET_COMPONENTS_5 TEVB_GET_COMPONENT(5) TEVB_GET_COMPONENT(6)
#define TEVB_GET_COMPONENTS_6 TEVB_GET_COMPONENTS_5 TEVB_GET_COMPONENT(5)
#define TEVB_GET_COMPONENTS_8 TEVB_GET_COMPONENTS_7 TEVB_GET_COMPONENT(7)
#define TEVB_GET_COMPONENTS_11                                                                     \
    TEVB_GET_COMPONENTS_8 TEVB_GET_COMPONENT(8) TEVB_GET_COMPONENT(9) TEVB_GET_COMPONENT(10)
#define TEVB_GET_COMPONENTS_13                                                                     \
    TEVB_GET_COMPONENTS_8 TEVB_GET_COMPONENT(8) TEVB_GET_COMPONENT(9) TEVB_GET_COMPONENT(10)       \
        TEVB_GET_COMPONENT(11) TEVB_GET_COMPONENT(12)

class TevbDbDispPropsCableTray : public TevbDbDispPropsRun {
    TEVB_RUN_PROPS_MEMBERS(TevbDbDispPropsCableTray);
    TEVB_GET_COMPONENTS_5
};
class TevbDbDispPropsCableTrayHaloedLine : public TevbDbDispPropsRun {
    TEVB_RUN_PROPS_MEMBERS(TevbDbDispPropsCableTrayHaloedLine);
    TEVB_GET_COMPONENTS_8
};
class TevbDbDispPropsConduit : public TevbDbDispPropsRun {
    TEVB_RUN_PROPS_MEMBERS(TevbDbDispPropsConduit);
    TEVB_GET_COMPONENTS_4
};
class TevbDbDispPropsConduitHaloedLine : public TevbDbDispPropsRun {
    TEVB_RUN_PROPS_MEMBERS(TevbDbDispPropsConduitHaloedLine);
    TEVB_GET_COMPONENTS_7
};
class TevbDbDispPropsDuct : public TevbDbDispPropsRun {
    TEVB_RUN_PROPS_MEMBERS(TevbDbDispPropsDuct);
    TEVB_GET_COMPONENTS_7
};
class TevbDbDispPropsDuctHaloedLine : public TevbDbDispPropsRun {
    TEVB_RUN_PROPS_MEMBERS(TevbDbDispPropsDuctHaloedLine);
    TEVB_GET_COMPONENTS_13
};

class TevbDbDispPropsPipe : public TevbDbDispPropsRun {
    TEVB_RUN_PROPS_MEMBERS(TevbDbDispPropsPipe);
    TEVB_GET_COMPONENTS_6
};
class TevbDbDispPropsPipeHaloedLine : public TevbDbDispPropsRun {
    TEVB_RUN_PROPS_MEMBERS(TevbDbDispPropsPipeHaloedLine);
    TEVB_GET_COMPONENTS_11
};

#undef TEVB_RUN_PROPS_MEMBERS
#undef TEVB_GET_COMPONENT
#undef TEVB_GET_COMPONENTS_4
#undef TEVB_GET_COMPONENTS_5
#undef TEVB_GET_COMPONENTS_7
#undef TEVB_GET_COMPONENTS_6
#undef TEVB_GET_COMPONENTS_8
#undef TEVB_GET_COMPONENTS_11
#undef TEVB_GET_COMPONENTS_13
