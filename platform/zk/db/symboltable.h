#pragma once

#include "zk/db/entity.h"
#include "zk/db/object.h"

#include <map>
#include <string>
#include <vector>

// A named record of a symbol table (block, layer, ...).
class ZkDbSymbolTableRecord : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbSymbolTableRecord);

public:
    const std::string& getName() const { return name_; }
    // eInvalidInput for an empty name, and for another name of the drawing's standard text style
    // (zkdbIsStandardTextStyle), which keeps its name.
    Zkad::ErrorStatus setName(const std::string& name);

    // Files the name. DXF: group 100 "ZkDbSymbolTableRecord", group 2 the name; a DXF name that
    // setName refuses is refused (eInvalidInput, set on the filer).
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    std::string name_;
};

// A table of named records, owned by the table; names compare ignoring case.
class ZkDbSymbolTable : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbSymbolTable);

public:
    Zkad::ErrorStatus getAt(const std::string& name, ZkDbObjectId& id) const;
    bool has(const std::string& name) const;
    // Adds a new record (23 when its name is taken, 3 when it has none); left open for write.
    Zkad::ErrorStatus add(ZkDbObjectId& id, ZkDbSymbolTableRecord* record);
    // Records in the order they were added.
    std::vector<ZkDbObjectId> recordIds() const { return order_; }
    // Used when a drawing is read: enters an existing record under its name.
    Zkad::ErrorStatus enterRecord(const std::string& name, const ZkDbObjectId& id);

    // Files the records in the order they were added: their count, then each lookup key with its
    // id. DXF: group 100 "ZkDbSymbolTable", then group 2 (name) and group 360 (id) for each.
    // Reading refuses a record filed under two names (DWG: eFilerError; DXF: 23).
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    std::map<std::string, ZkDbObjectId> byName_;
    std::vector<ZkDbObjectId> order_;
};

// A block: an ordered list of entities. "*Model_Space" and "*Paper_Space" are the layouts.
class ZkDbBlockTableRecord : public ZkDbSymbolTableRecord {
    ZK_RX_DECLARE_MEMBERS(ZkDbBlockTableRecord);

public:
    // Adds a new entity to the drawing and to this block; the entity is left open for write.
    Zkad::ErrorStatus appendZkDbEntity(ZkDbObjectId& id, ZkDbEntity* entity);
    // The block's entities in order; erased ones only when asked. The block of a loaded
    // external reference answers the referenced drawing's model-space entities.
    std::vector<ZkDbObjectId> entityIds(bool includeErased = false) const;
    // The block references that show this block, in handle order, erased ones left out: the
    // direct ones, or with directOnly clear also those that show it through other blocks.
    // Found by a walk of the drawing, so the answer always agrees with the drawing.
    Zkad::ErrorStatus getBlockReferenceIds(std::vector<ZkDbObjectId>& ids, bool directOnly = true,
                                           bool forceValidity = false) const;
    bool isLayout() const;
    // A block that stands for an external-reference drawing names that drawing's path.
    const std::string& pathName() const { return pathName_; }
    void setPathName(const std::string& path) { pathName_ = path; }
    bool isFromExternalReference() const { return !pathName_.empty(); }
    // An external reference attached as an overlay (not followed when the drawing that
    // attaches it is itself referenced).
    bool isFromOverlayReference() const { return overlay_; }
    Zkad::ErrorStatus setIsFromOverlayReference(bool overlay);
    // The base point: block coordinates of the point a block reference's position shows.
    const ZkGePoint3d& origin() const { return origin_; }
    // A point that is not finite is refused (3).
    Zkad::ErrorStatus setOrigin(const ZkGePoint3d& origin);
    // The extents of the block's entities, erased and invisible ones left out, in block
    // coordinates. 2 when
    // nothing in it is measurable; 3 for a block that shows itself through references.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const;
    // Used when a drawing is read.
    void enterEntity(const ZkDbObjectId& id) { entities_.push_back(id); }

    // Files the record's part, then the entity count and ids in order, the path name, the base
    // point and the overlay flag (Bool). DXF: group 100 "ZkDbBlockTableRecord", group 1 the
    // path, 10 the base point and 70 the flags (8 overlay) when not at their defaults, group 360
    // for each entity.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;
    // The layouts ("*Model_Space", "*Paper_Space") cannot be erased (eCannotBeErased): every
    // drawing has them, and the drawing's entities are found through them.
    Zkad::ErrorStatus subErase(bool erasing) override;

private:
    std::vector<ZkDbObjectId> entities_;
    std::string pathName_;
    ZkGePoint3d origin_;
    bool overlay_ = false;
};

// The block of db named name (names compare ignoring case): 0 with its id, or the table's
// answer (22 for no such block).
Zkad::ErrorStatus zkdbBlockIdByName(ZkDbDatabase* db, const std::string& name, ZkDbObjectId& id);
// Adds a new, empty block named name with base point origin to db's block table and closes it.
// 3 for an empty name or one starting with "*" (the layouts' names), 23 when the name is taken.
Zkad::ErrorStatus zkdbCreateBlock(ZkDbDatabase* db, const std::string& name,
                                  const ZkGePoint3d& origin, ZkDbObjectId& id);

class ZkDbBlockTable : public ZkDbSymbolTable {
    ZK_RX_DECLARE_MEMBERS(ZkDbBlockTable);
};

class ZkDbLayerTableRecord : public ZkDbSymbolTableRecord {
    ZK_RX_DECLARE_MEMBERS(ZkDbLayerTableRecord);

public:
    bool isLocked() const { return locked_; }
    void setIsLocked(bool locked) {
        locked_ = locked;
        recordModified();
    }
    // A layer switched off or frozen shows nothing.
    bool isOff() const { return off_; }
    void setIsOff(bool off) {
        off_ = off;
        recordModified();
    }
    bool isFrozen() const { return frozen_; }
    void setIsFrozen(bool frozen) {
        frozen_ = frozen;
        recordModified();
    }
    // The colour index by-layer graphics take (1 to 255; 7 by default); a value outside 1 to
    // 255 is refused with eInvalidInput.
    std::int16_t colorIndex() const { return color_; }
    Zkad::ErrorStatus setColorIndex(std::int16_t color) {
        if (color < 1 || color > 255) return Zkad::eInvalidInput;
        color_ = color;
        recordModified();
        return Zkad::eOk;
    }

    // Files the record's part, then the lock as a Bool; from data format 4 on, then off and
    // frozen as Bools and the colour as an Int16 (data of earlier formats keeps a new layer's
    // three). DXF: group 100 "ZkDbLayerTableRecord", group 290 the lock, 291 off, 292 frozen,
    // 62 the colour.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    bool locked_ = false;
    bool off_ = false;
    bool frozen_ = false;
    std::int16_t color_ = 7;
};

class ZkDbLayerTable : public ZkDbSymbolTable {
    ZK_RX_DECLARE_MEMBERS(ZkDbLayerTable);
};

// A text style: its name and a fixed text height (0: texts of the style give their own height).
// The stand-in drawing keeps no table of text styles: a drawing holds its text styles as
// objects of its own, found by name (zkdbFindTextStyle), the standard one among them.
class ZkDbTextStyleTableRecord : public ZkDbSymbolTableRecord {
    ZK_RX_DECLARE_MEMBERS(ZkDbTextStyleTableRecord);

public:
    double textSize() const { return textSize_; }
    // eWasNotOpen unless open for write; a negative or non-finite height is refused with
    // eInvalidInput.
    Zkad::ErrorStatus setTextSize(double size);

    // Files the record's part, then the fixed height as a Double. DXF: group 100
    // "ZkDbTextStyleTableRecord", group 40 the height.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    double textSize_ = 0.0;
};

// The first text style of the drawing (in handle order, not erased) whose name equals name
// exactly; eKeyNotFound when there is none, eNullObjectPointer for a null drawing.
Zkad::ErrorStatus zkdbFindTextStyle(const ZkDbDatabase* db, const std::string& name,
                                    ZkDbObjectId& id);

// The name of the text style every drawing holds: a new drawing is made with it, and a drawing
// opened from a file that never held it gets it (zkdbAddStandardTextStyle). Its user may erase
// it; it keeps its name.
constexpr const char* kZkDbStandardTextStyleName = "Standard";

// Whether record is its drawing's standard text style: the text style zkdbFindTextStyle finds by
// kZkDbStandardTextStyleName.
bool zkdbIsStandardTextStyle(const ZkDbSymbolTableRecord* record);

// Whether db holds a text style named kZkDbStandardTextStyleName, an erased one included.
bool zkdbHeldStandardTextStyle(const ZkDbDatabase* db);

// Gives db the text style named kZkDbStandardTextStyleName (no fixed height, no owner, as a
// style a user adds) when it has none that is not erased; `added` is the new style's id, or null
// when db had one. eNullObjectPointer for a null drawing; the add's own status when the drawing
// takes no new object.
Zkad::ErrorStatus zkdbAddStandardTextStyle(ZkDbDatabase* db, ZkDbObjectId& added);
