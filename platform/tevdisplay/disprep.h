#pragma once

#include "tevbase/dbpair.h"
#include "tevbase/dictrecord.h"
#include "zk/db/objectid.h"
#include "zk/ge/vector.h"

#include <string>
#include <vector>

class TevDbDispProps;
class TevDrawContext;
class ZkDbEntity;

// The data of one draw of one object, made per draw from the representation's draw-data class
// and living from begin to end. Representations derive their own with the fields they fill in
// begin.
class TevDispRepTData : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevDispRepTData);

public:
    TevDispRepTData() = default;
    ~TevDispRepTData() override;

    TevDrawContext* drawContext = nullptr; // borrowed
    const ZkDbEntity* entity = nullptr;    // the object drawn, borrowed
    // The display properties in force, open for read while begun (owned by the draw).
    TevDbDispProps* displayProps = nullptr;
    bool begun = false;
};

// The implementation of a representation: the names of the representations it is compatible
// with (an object without a representation of this kind can be drawn by one of those).
class TevImpDispRep : public TevImpDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevImpDispRep);

public:
    const std::vector<std::string>& compatibleReps() const { return compatible_; }
    Zkad::ErrorStatus setCompatibleReps(const std::vector<std::string>& names) {
        return setField(compatible_, names);
    }

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG: the dictionary record; version word; Int32 count (at most kMaxCompatible) and the
    // names. DXF: the dictionary record; 100 "TevImpDispRep", 170; one group 300 per name.
    TEV_DECLARE_FILING();
    static constexpr int kMaxCompatible = 1024;

private:
    std::vector<std::string> compatible_;
};

// The view category of a standard view kind: 1 plan, 2 model, 4 reflected; 0 for any other kind.
int tevViewCategoryOfKind(int kind);

// A display representation: how the objects of one class are drawn in one kind of view. The
// display system asks the configuration for the representation of an object's class and the
// view kind, makes the per-draw data from `getDrawDataClass`, and calls `beginDraw`, then
// `draw` when begin answered 0, then `endDraw` after every begin, a refused one too, so that
// whatever begin opened is closed again.
class TevDbDispRep : public TevDbShell<TevDbDispRep, TevDbDictRecord, TevImpDispRep> {
    ZK_RX_DECLARE_MEMBERS(TevDbDispRep);

public:
    using TevDbShell::TevDbShell;

    // The name shown for the representation; the base answers its class name.
    virtual std::string getDisplayName() const;
    // The view category: the kind of view the representation is made for (the category of a
    // standard view kind, tevViewCategoryOfKind; 0 for none). The display system seeds a view
    // kind with the representation of its category. The base answers the category of the kind
    // whose standard name the display name is (ignoring case), else 0.
    virtual int getViewCategory() const;
    // The class of the display properties it draws with; null: none.
    virtual ZkRxClass* getDisplayPropsClass() const { return nullptr; }
    // The class of the objects it draws; null: any entity.
    virtual ZkRxClass* getObjectClass() const { return nullptr; }
    virtual ZkRxClass* getDrawDataClass() const { return TevDispRepTData::desc(); }
    virtual int getMinimumVersion() const { return 30; }
    int getCurrentVersion() const override { return 45; }
    virtual bool isDrawable() const { return true; }
    std::vector<std::string> compatibleReps() const;

    // The objects whose display properties may override the default for obj, nearest first:
    // their ids and class names. The base adds obj itself.
    virtual void collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                           std::vector<std::string>& names) const;
    // Snap points of obj for a snap mode; 0, or 3 for an object the representation does not
    // draw. The base adds nothing.
    virtual Zkad::ErrorStatus getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                             std::vector<ZkGePoint3d>& points) const;
    // Grips of obj and their move by an offset (only the indices listed move); stretch points
    // and their move. The base offers none: status 1, nothing added and nothing moved.
    virtual Zkad::ErrorStatus getGripPoints(const ZkDbEntity* obj,
                                            std::vector<ZkGePoint3d>& points) const;
    virtual Zkad::ErrorStatus moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                               const ZkGeVector3d& offset);
    virtual Zkad::ErrorStatus getStretchPoints(const ZkDbEntity* obj,
                                               std::vector<ZkGePoint3d>& points) const;
    virtual Zkad::ErrorStatus moveStretchPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                                  const ZkGeVector3d& offset);

    // Begin fills the per-draw data (the base: the context, the entity and the display
    // properties resolved for the owners); a non-zero answer means draw is not called. Draw
    // answers whether it drew (the base draws the entity's own graphics). End closes what
    // begin opened and answers its status; it may be called after a refused begin.
    virtual Zkad::ErrorStatus beginDraw(TevDrawContext* ctx, TevDispRepTData* data);
    virtual bool draw(TevDispRepTData* data);
    virtual Zkad::ErrorStatus endDraw(TevDispRepTData* data);
};
