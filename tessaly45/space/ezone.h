#pragma once

#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"
#include "tevbase/geo.h"
#include "tevbase/layouttool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An engineering zone: a named group of engineering spaces that sums their extensive values,
// reports their common intensive ones and sets those on all of them. A space belongs to one
// zone at most. The zone has a placement of its own (where its marker is drawn) and no style.
class TevbImpEZone : public TevImpGeo {
    TEV_RX_DECLARE_MEMBERS(TevbImpEZone);

public:
    TevbImpEZone();
    ~TevbImpEZone() override;

    // Copies the name, the boundary offset and the flag byte (whether the zone is turned over
    // with it); not the members.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG after the placement: the version word; the member ids (a count bounded by the
    // stream, then soft pointers); the name; the boundary offset; the flag byte. The part data
    // is not filed.
    TEV_DECLARE_FILING();
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    ZkDbObjectId getStyleId() const { return ZkDbObjectId(); }
    // A zone has no style.
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId&) { return Zkad::eNotImplementedYet; }
    uint8_t getFlags() const { return flags_; }
    // The bit of the flag byte that says the zone is turned over. Bit 0: the lowest, which no
    // flag byte of the space classes uses (a surface's bit 1 is its height override), and one
    // that keeps the byte small and positive where DXF files it as a signed 8-bit group. A zone
    // filed without it (its byte 0) is not turned over.
    static constexpr uint8_t kTurnedOverBit = 0x01;
    // Whether the zone is turned over: the frame moves carry (tevbZoneCarriedFrame) is the frame
    // it is drawn in (tevbZoneTransform) turned a half turn about its x axis. A zone is drawn
    // seen from above; a move that carries its frame to face the other way (a plain zone's
    // normal down, a mirrored zone's up) leaves it drawn so and keeps here that it was turned,
    // so that the opposite move brings back the frame it had. Kept in the flag byte, so filed
    // and copied with it.
    bool isTurnedOver() const { return (flags_ & kTurnedOverBit) != 0; }
    // Sets or clears that bit alone; the byte's other bits stay as they are.
    Zkad::ErrorStatus setTurnedOver(bool turned);

#define TEV_OPS_FILE "tessaly45/space/ezone.ops"
#include "tevbase/opsimp.inc"

private:
    // Drops the member ids read that name no space of this zone (see the definition).
    void keepOwnMembers(ZkDbDwgFiler* filer);
    template <class Self, class Visit> static void dxfGroups(Self& self, Visit&& visit);

    TevbPartCatalogData* data() const {
        return partData_.of(this);
    }

    std::string name_;
    std::vector<ZkDbObjectId> memberIds_;
    TevbHeldPartData partData_;
    double boundaryOffset_ = 0.0;
    uint8_t flags_ = 0;
};

class TevbDbEZone : public TevDbShell<TevbDbEZone, TevDbGeo, TevbImpEZone> {
    TEV_RX_DECLARE_MEMBERS(TevbDbEZone);

public:
    using TevDbShell::TevDbShell;

    // The implementation follows the database levels in place: the database class decides its
    // class.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    // The layer key of a zone: "EZONE", the key a layer is looked up by when none is given.
    std::string defaultLayerKey() const override { return "EZONE"; }
    std::string getLayerKey() const { return defaultLayerKey(); }
    // Moves the zone's location and turns its coordinate system; a mirroring transform mirrors
    // it (the normal turned down, see tevbZoneTransform) and a second one mirrors it back. A
    // transform carries the zone's frame (tevbZoneCarriedFrame), and one that mirrors carries it
    // turned a half turn about its x axis (a mirror image is seen from the other side); where
    // the frame carried faces the other way from above, the zone is turned over and drawn seen
    // from above. The opposite transform brings the frame back. The boundary offset grows with
    // the scale. 3 for a transform that is not usable, 150 for one that does not keep right
    // angles and lengths alike (a zone has no non-uniform size). The members are entities of
    // their own and are not moved.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& xform) override;
    Zkad::ErrorStatus getClassID(TevClassId& id) const;
    // A notice from an object the zone refers to: an erased member (kind 2) leaves the zone.
    void notifyRelated(ZkDbObject* object, int kind, int flag) override;
    Zkad::ErrorStatus dropMemberObject(ZkDbObject* object, bool drop);

#define TEV_OPS_FILE "tessaly45/space/ezone.ops"
#include "tevbase/opsdb.inc"
};

// The zone's own coordinate system: its location, its plane's normal and its rotation in the
// plane from the normal's reference direction. A zone whose normal points down (z below 0) is
// mirrored: its x and y axes lie as for the normal turned up, its z axis is the normal.
ZkGeMatrix3d tevbZoneTransform(const TevbDbEZone* zone);

// The frame moves carry the zone by: its own coordinate system, turned a half turn about its x
// axis when the zone is turned over (TevbImpEZone::isTurnedOver).
ZkGeMatrix3d tevbZoneCarriedFrame(const TevbDbEZone* zone);

// The zone that lists the space; null when none does.
ZkDbObjectId tevbZoneOfSpace(const ZkDbObjectId& spaceId);
