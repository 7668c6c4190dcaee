#pragma once

#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/space/spacesurface.h"
#include "tevarchbase/space.h"
#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// An engineering space: an architectural space whose boundary segments are named surfaces
// (TevbESpaceSurface) with persistent ids, linked to the matching surfaces of neighbouring
// spaces, with a floor and a ceiling surface, a name, a change rate and the flows derived from
// it and from the volume.
class TevbImpESpace : public TevImpSpace {
    TEV_RX_DECLARE_MEMBERS(TevbImpESpace);

public:
    // The largest value the stored form of the flow percentage and the share count holds.
    static constexpr int32_t kMaxStoredCount = 32767;

    TevbImpESpace();
    ~TevbImpESpace() override;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG after the architectural space: the version word; part data; floor; ceiling; name;
    // change rate; flow percentage and share count (Int16 each); four design values; the flag
    // byte. The surface map is rebuilt with positional ids after reading.
    TEV_DECLARE_FILING();
    // Reports (and, when fixing, clears) links to spaces that are gone or lack the surface.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // Makes every segment a surface, keeps the profile, rebuilds the surface map.
    Zkad::ErrorStatus setProfile(const TevSegmentProfile& profile) override;
    Zkad::ErrorStatus setProfile(const TevSegmentProfile& profile, double height) override;
    // The box of what the space draws: the layout tool's box (location, connectors) widened by
    // the boundary's outline at the floor and at the height, and by the surfaces' faces, in the
    // space's coordinate system.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    TevbESpaceSurface* floorSurface() const { return floor_.get(); }
    TevbESpaceSurface* ceilingSurface() const { return ceiling_.get(); }
    const TevbESpaceSurface* getSurfaceAt(int32_t index) const;
    uint8_t getFlags() const { return flags_; }
    // Rebuilds the map of surfaces by id: each surface keeps its id, a surface without one gets
    // its position (assignPositionalIds) or the next free id, and an id held twice moves to the
    // next free one. 3 when a segment is not a surface.
    Zkad::ErrorStatus rebuildSurfaceMap(bool assignPositionalIds);
    // Points every surface (floor and ceiling too) at the space that owns this implementation.
    void adoptOwnerSpaceIds();
    // The lowest id not handed out yet (wider than a surface id, so that it never wraps).
    int64_t nextSurfaceId() const { return nextSurfaceId_; }

#define TEV_OPS_FILE "tessaly45/space/espace.ops"
#include "tevbase/opsimp.inc"

private:
    TevbPartCatalogData* data() const {
        return partData_.of(this);
    }
    // Makes the plain segment at ring r, position s, a named surface.
    TevbESpaceSurface* convertSegment(TevSegmentRing& ring, size_t s, TevSegmentProfile& profile);
    std::string makeUniqueSurfaceName(const TevSegmentProfile& profile) const;
    int32_t allocateSurfaceId(int64_t requested);
    void adoptSurfaces();
    // Hands each side surface whose link names spaceId to visit(surface, linked surface id) in
    // turn; 46 at a side that is no surface, and the first status visit answers other than 0,
    // end the walk with that status.
    template <class Visit> Zkad::ErrorStatus visitLinksTo(const ZkDbObjectId& spaceId, Visit visit);
    template <class Self, class Visit> static void dxfGroups(Self& self, Visit&& visit);

    TevbHeldPartData partData_;
    std::unique_ptr<TevbESpaceSurface> ceiling_;
    std::unique_ptr<TevbESpaceSurface> floor_;
    std::string name_;
    double changeRate_ = 0.0;
    int32_t flowPercent_ = 0;
    int32_t shareCount_ = 0;
    double designValues_[4] = {0.0, 0.0, 0.0, 0.0};
    uint8_t flags_ = 0;
    std::map<int32_t, TevbESpaceSurface*> surfaceMap_;
    int64_t nextSurfaceId_ = 0;
};

class TevbDbESpace : public TevDbShell<TevbDbESpace, TevDbSpace, TevbImpESpace> {
    TEV_RX_DECLARE_MEMBERS(TevbDbESpace);

public:
    using TevDbShell::TevDbShell;

    // The drawing's default engineering space style when the style is null.
    Zkad::ErrorStatus subSetDatabaseDefaults();
    // A new copy loses the links that its source has to the same neighbours.
    void subClose() override;
    // The layer key of a space: "ESPACE", the key a layer is looked up by when none is given.
    std::string defaultLayerKey() const override { return "ESPACE"; }
    std::string getLayerKey() const { return defaultLayerKey(); }
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    ZkDbObjectId styleId() const override;
    // A notice from an object this space refers to: kind 1 changed (the links to it are
    // checked), kind 2 erased (the links to it are dropped).
    void notifyRelated(ZkDbObject* object, int kind, int flag) override;
    // An erased space tells the objects that refer to it (its zone, linked spaces).
    Zkad::ErrorStatus subErase(bool erasing) override;
    Zkad::ErrorStatus verifyLinksFromObject(ZkDbObject* object);
    Zkad::ErrorStatus dropLinksToObject(ZkDbObject* object, bool drop);
    // The zone that lists this space; null when none does.
    ZkDbObjectId getZoneId() const;

#define TEV_OPS_FILE "tessaly45/space/espace.ops"
#include "tevbase/opsdb.inc"
};

class ZkDbIdMapping;
// After a deep clone within one drawing: each cloned space drops the links its source has to the
// same neighbours.
void tevbDropCopiedSpaceLinks(ZkDbIdMapping& mapping);

// Registers the spaces' member kind (an appended space is repaired: its plain boundary segments
// get their surfaces) and their modified-object notice; and takes them away.
void tevbRegisterSpaceKinds();
void tevbUnregisterSpaceKinds();
