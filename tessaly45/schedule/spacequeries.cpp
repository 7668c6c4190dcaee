#include "tessaly45/schedule/spacequeries.h"

#include "tessaly45/schedule/spacevalues.h"
#include "tessaly45/space/ezone.h"
#include "tevbase/drawingsetup.h"

TEVB_DEFINE_QUERY(TevbQueryTevbDbESpace, TevQuery, TevbDbESpace)
TEVB_DEFINE_QUERY(TevbQueryTevbDbEZone, TevQuery, TevbDbEZone)

TEVB_DEFINE_COMPSPEC(ESpace)

ZkDbObjectId TevbSpaceStyleIdReader::styleIdOf(const ZkDbObject* obj) {
    const TevbDbESpace* space = TevbDbESpace::cast(obj);
    return space ? space->styleId() : ZkDbObjectId();
}

namespace {

// The factors of the object's own drawing; 1 each when it has no unit setup.
TevbSpaceConversions conversionsOf(const ZkDbObject* obj) {
    TevbSpaceConversions conv;
    if (ZkDbDatabase* db = obj->database()) {
        conv.area = tevDrawingAreaConversion(db);
        conv.volume = tevDrawingVolumeConversion(db);
    }
    return conv;
}

// What answer gives for id of an object of class T, with the factors of its drawing; 46 for any
// other object.
template <class T, class Answer>
Zkad::ErrorStatus convertedValue(ZkDbObject* obj, int32_t id, TevScheduleValue& value,
                                 Answer answer) {
    const T* object = T::cast(obj);
    if (!object) return Zkad::eWrongObjectType;
    return answer(*object, id, value, conversionsOf(object));
}

} // namespace

Zkad::ErrorStatus TevbQueryTevbDbESpace::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                          TevScheduleValue& value) {
    if ((id == 600) || (id >= 602 && id <= 613)) return getSpaceValue(obj, id, value);
    if (id >= 614 && id <= 618)
        return TevbQueryTevbDbBldSrvMember::getUnitText(obj, id - 614, value);
    if (id == 619) return getSurfaceArea(obj, value);
    return TevQuery::getPropertyValue(obj, id, value);
}

Zkad::ErrorStatus TevbQueryTevbDbESpace::registerProperties() {
    return tevbRegisterAfterLibrary(*this, kTevbSpaceProperties);
}

Zkad::ErrorStatus TevbQueryTevbDbESpace::getSpaceValue(ZkDbObject* obj, int32_t id,
                                                       TevScheduleValue& value) {
    return convertedValue<TevbDbESpace>(obj, id, value, &tevbSpaceValue<TevbDbESpace>);
}

Zkad::ErrorStatus TevbQueryTevbDbESpace::getSurfaceArea(ZkDbObject* obj, TevScheduleValue& value) {
    const TevbDbESpace* space = TevbDbESpace::cast(obj);
    if (!space) return Zkad::eWrongObjectType;
    const TevbImpESpace* imp = space->getImpForRead();
    double sum = 0.0;
    if (const TevSegmentProfile* profile = imp ? imp->getProfile() : nullptr) {
        // Each surface's effective height: its own where it is overridden, else the space's
        // total height. That is taken from the space at hand rather than through the surface,
        // whose link to its space is set only once the space is filed in or edited (a space
        // appended after its boundary was set would show walls of no height). A segment not
        // made a surface yet (a read-only open does not convert it) stands as the surface it
        // becomes: one of the space's total height.
        const double spaceHeight = imp->getTotalHeight();
        for (size_t r = 0; r < profile->numRings(); ++r) {
            const TevSegmentRing* ring = profile->ring(r);
            for (size_t s = 0; s < ring->size(); ++s) {
                const TevGeSegment2d* segment = ring->at(s);
                if (!segment) continue;
                const TevbESpaceSurface* surface = TevbESpaceSurface::cast(segment);
                const double height =
                    surface && surface->isHeightOverridden() ? surface->getHeight() : spaceHeight;
                sum += segment->length() * height;
            }
        }
    }
    value.setReal(sum * conversionsOf(space).area);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbEZone::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                         TevScheduleValue& value) {
    if (id >= 500 && id <= 520) return getZoneValue(obj, id, value);
    if (id >= 521 && id <= 525)
        return TevbQueryTevbDbBldSrvMember::getUnitText(obj, id - 521, value);
    return TevQuery::getPropertyValue(obj, id, value);
}

Zkad::ErrorStatus TevbQueryTevbDbEZone::registerProperties() {
    return tevbRegisterAfterLibrary(*this, kTevbZoneProperties);
}

Zkad::ErrorStatus TevbQueryTevbDbEZone::getZoneValue(ZkDbObject* obj, int32_t id,
                                                     TevScheduleValue& value) {
    return convertedValue<TevbDbEZone>(obj, id, value, &tevbZoneValue<TevbDbEZone>);
}
