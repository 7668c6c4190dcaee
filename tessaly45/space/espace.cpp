/*
 * Implements a space whose outline is a profile of rings of segments, each of which can be a
 * surface, with one floor and one ceiling surface held beside the profile. Surfaces are reached by
 * a running index over the rings (-1 floor, -2 ceiling) or, for those of the profile, by an id
 * through surfaceMap_, which has to be rebuilt whenever the profile is replaced or read. A link
 * names a space and a surface id; linkSurface sets it on both sides, and the close, erase and
 * change handlers near the end check or cut links as neighbours change. Volume, height and change
 * rate feed the flow values, whose setters solve back for the change rate.
 */
#include "tessaly45/space/espace.h"

#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/storedfield.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/family/memberkind.h"
#include "tevarchbase/archstyles.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/space/espacestyle.h"
#include "tessaly45/space/ezone.h"
#include "tevbase/collection.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/notices.h"
#include "tevbase/units.h"
#include "tessaly45/graph/graphevents.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"

#include <array>
#include <cmath>
#include <limits>
#include <set>

TEV_RX_DEFINE_FILED(TevbImpESpace, TevImpSpace, &zkrxCreate<TevbImpESpace>)
TEV_RX_DEFINE_PERSISTENT(TevbDbESpace, TevDbSpace, &TevbDbESpace::create)

#define TEV_OPS_FILE "tessaly45/space/espace.ops"
#define TEV_OPS_DB TevbDbESpace
#define TEV_OPS_IMP TevbImpESpace
#include "tevbase/opsforward.inc"

namespace {

constexpr int kSurfaceNameString = 718;
constexpr int kSpaceNameString = 720;
constexpr int kSpaceClassIdString = 29;
// Bounds the search in makeUniqueSurfaceName, which returns an empty name once this many numbers
// have been found taken.
constexpr int kMaxNameTries = 1000000;
TevClassId gSpaceClassId{};

// Stands in where the space has no database of its own yet; the result is null when there is no
// service state, so callers pass on a pointer that may be null.
ZkDbDatabase* currentDatabase() {
    const TevbServiceState* state = tevbFrameAccess().serviceState();
    return state ? state->currentDatabase : nullptr;
}

// Visits every segment of every ring with its running index.
template <class Profile, class Fn> void forEachSegment(Profile& profile, Fn&& fn) {
    // The index runs on across rings: with rings of 4 and 3 segments, the first segment of the
    // second ring has index 4. A visitor that returns false ends the whole walk, not just the
    // current ring. It may replace the segment it is given, as convertSegment does, because the
    // ring is asked for its segment and size afresh at each step.
    int32_t index = 0;
    for (size_t r = 0; r < profile.numRings(); ++r) {
        auto* ring = profile.ring(r);
        for (size_t s = 0; s < ring->size(); ++s, ++index)
            if (!fn(*ring, s, index)) return;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TevbImpESpace

TevbImpESpace::TevbImpESpace()
    : ceiling_(std::make_unique<TevbESpaceSurface>()),
      floor_(std::make_unique<TevbESpaceSurface>()) {
    ceiling_->setType(kTevbSurfaceTypeCeiling);
    floor_->setType(kTevbSurfaceTypeFloor);
}

TevbImpESpace::~TevbImpESpace() = default;

// Runs at every close, read opens included, so plain segments are passed over instead of being
// converted, and a profile surface is written to only when its id differs.
void TevbImpESpace::adoptOwnerSpaceIds() {
    const ZkDbObjectId id = ownerId();
    if (TevSegmentProfile* profile = getProfile())
        forEachSegment(*profile, [&](TevSegmentRing& ring, size_t s, int32_t) {
            if (auto* surface = TevbESpaceSurface::cast(ring.at(s)))
                if (surface->getOwnerSpaceId() != id) surface->setOwnerSpaceId(id);
            return true;
        });
    if (floor_) floor_->setOwnerSpaceId(id);
    if (ceiling_) ceiling_->setOwnerSpaceId(id);
}

// Binds the floor and ceiling to this space. Reading replaces both objects, so the binding is
// renewed by rebuildSurfaceMap and by getSurface instead of being made once in the constructor.
// Both pointers are followed without a test: whatever replaces them must put a real surface in
// their place.
void TevbImpESpace::adoptSurfaces() {
    tevAdoptEmbedded(this, floor_.get());
    tevAdoptEmbedded(this, ceiling_.get());
    floor_->setOwnerSpaceId(ownerId());
    ceiling_->setOwnerSpaceId(ownerId());
}

TevbPartCatalogData* TevbImpESpace::getPartData() {
    return data();
}

// Counts the profile's segments, whether or not they are surfaces yet. The floor and ceiling are
// not included, so a loop from 0 to this count leaves them out.
int32_t TevbImpESpace::getSurfaceCount() const {
    const TevSegmentProfile* p = getProfile();
    return p ? static_cast<int32_t>(p->numSegments()) : 0;
}

// The reading counterpart of getSurface: a plain segment gives null here and stays as it is, so
// callers that walk another space opened for read must expect null between valid indices.
const TevbESpaceSurface* TevbImpESpace::getSurfaceAt(int32_t index) const {
    if (index == -1) return floor_.get();
    if (index == -2) return ceiling_.get();
    if (index < 0 || index >= getSurfaceCount()) return nullptr;
    const TevbESpaceSurface* found = nullptr;
    forEachSegment(*getProfile(), [&](const TevSegmentRing& ring, size_t s, int32_t i) {
        if (i != index) return true;
        found = TevbESpaceSurface::cast(ring.at(s));
        return false;
    });
    return found;
}

// Gives a surface that may be changed. A segment that is still plain is turned into a surface on
// the way, which needs the space open for write; without that the result is null, as it is for an
// index out of range.
TevbESpaceSurface* TevbImpESpace::getSurface(int32_t index) {
    adoptSurfaces();
    if (index == -1) return floor_.get();
    if (index == -2) return ceiling_.get();
    if (index < 0 || index >= getSurfaceCount()) return nullptr;
    TevSegmentProfile* profile = TevImpSpace::getProfile();
    TevbESpaceSurface* found = nullptr;
    forEachSegment(*profile, [&](TevSegmentRing& ring, size_t s, int32_t i) {
        if (i != index) return true;
        found = TevbESpaceSurface::cast(ring.at(s));
        if (!found) found = convertSegment(ring, s, *profile);
        return false;
    });
    return found;
}

// Puts a new surface in the place of a plain segment with the same geometry. The new surface is
// not entered in surfaceMap_ here, so getSurfaceById finds it only after rebuildSurfaceMap has
// run. The profile is a parameter because setProfile repairs a copy that the space does not hold
// yet.
TevbESpaceSurface* TevbImpESpace::convertSegment(TevSegmentRing& ring, size_t s,
                                                 TevSegmentProfile& profile) {
    const TevGeSegment2d* plain = ring.at(s);
    if (!plain || !assertWriteEnabled()) return nullptr;
    auto surface = std::make_unique<TevbESpaceSurface>();
    ZkDbDatabase* db = database() ? database() : currentDatabase();
    surface->setDatabaseDefaults(db);
    surface->setName(makeUniqueSurfaceName(profile));
    // Qualified with the base class because the source is a plain segment: its geometry is taken
    // over, while the name and defaults set above belong to the surface part.
    surface->TevGeSegment2d::copyFrom(plain);
    surface->setOwnerObject(ownerObject());
    surface->setOwnerSpaceId(ownerId());
    // The pointer is taken before the ring becomes the owner; the plain segment must not be used
    // after the replacement.
    TevbESpaceSurface* out = surface.get();
    ring.replace(s, std::move(surface));
    recordGraphicsModified();
    return out;
}

// Finds the lowest number whose name is free among the profile's surfaces: with the names for 1
// and 3 in use the result is the name for 2. The names of the floor and ceiling are not compared.
std::string TevbImpESpace::makeUniqueSurfaceName(const TevSegmentProfile& profile) const {
    for (int k = 1; k <= kMaxNameTries; ++k) {
        const std::string name =
            tevFormatString(tevbResourceModule(), kSurfaceNameString, {std::to_string(k)});
        bool taken = false;
        forEachSegment(profile, [&](const TevSegmentRing& ring, size_t s, int32_t) {
            const auto* surface = TevbESpaceSurface::cast(ring.at(s));
            // The walk stops at the first match, so a later segment cannot set the flag back to
            // false.
            taken = surface && surface->getName() == name;
            return !taken;
        });
        if (!taken) return name;
    }
    return std::string();
}

// Tests what repairSurfaces establishes: every segment is a surface with a name and a style. A
// profile without segments passes. Surface ids are not looked at; they are the concern of
// rebuildSurfaceMap.
bool TevbImpESpace::checkSurfaces(const TevSegmentProfile& profile) const {
    bool ok = true;
    forEachSegment(profile, [&](const TevSegmentRing& ring, size_t s, int32_t) {
        const auto* surface = TevbESpaceSurface::cast(ring.at(s));
        ok = surface && !surface->getName().empty() && !surface->getStyleId().isNull();
        return ok;
    });
    return ok;
}

// Works through the segments in order and changes them in place. A name given to one surface is
// already in the profile when the next is searched for, so two unnamed surfaces get different
// names. Names and styles that are present are kept.
bool TevbImpESpace::repairSurfaces(TevSegmentProfile& profile) {
    if (!assertWriteEnabled()) return false;
    ZkDbDatabase* db = database() ? database() : currentDatabase();
    forEachSegment(profile, [&](TevSegmentRing& ring, size_t s, int32_t) {
        auto* surface = TevbESpaceSurface::cast(ring.at(s));
        if (!surface) {
            convertSegment(ring, s, profile);
            return true;
        }
        if (surface->getName().empty()) surface->setName(makeUniqueSurfaceName(profile));
        if (surface->getStyleId().isNull()) surface->setStyleId(tevArchSurfaceDefaultId(db));
        return true;
    });
    return true;
}

Zkad::ErrorStatus TevbImpESpace::setProfile(const TevSegmentProfile& profile) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The repair changes segments, so it works on a copy and leaves the caller's profile as it
    // was. It comes before the base class takes the profile over, because rebuildSurfaceMap
    // refuses a profile with plain segments.
    std::unique_ptr<TevSegmentProfile> copy = profile.copy();
    repairSurfaces(*copy);
    Zkad::ErrorStatus es = TevImpSpace::setProfile(*copy);
    if (es != Zkad::eOk) return es;
    recordGraphicsModified();
    // The old map entries point to surfaces of the profile just replaced. Ids that came with the
    // new surfaces are kept where they do not collide, and surfaces without one get fresh numbers.
    return rebuildSurfaceMap(false);
}

Zkad::ErrorStatus TevbImpESpace::setProfile(const TevSegmentProfile& profile, double height) {
    Zkad::ErrorStatus es = setProfile(profile);
    return es != Zkad::eOk ? es : setHeight(height);
}

// Widens the base class's extents by the sampled outline and by the corners of the surfaces. Both
// are given in the space's own coordinates and are brought into the drawing by its coordinate
// system before they are added.
Zkad::ErrorStatus TevbImpESpace::getGeomExtents(ZkDbExtents& extents) const {
    const Zkad::ErrorStatus es = TevImpSpace::getGeomExtents(extents);
    if (es != Zkad::eOk) return es;
    const ZkGeMatrix3d cs = coordSystem();
    // The outline as the displays draw it (the same sampling), at the floor and at the height.
    constexpr double kOutlineSampling = 0.01;
    if (const TevSegmentProfile* profile = getProfile()) {
        for (size_t r = 0; r < profile->numRings(); ++r) {
            const TevSegmentRing* ring = profile->ring(r);
            if (!ring) continue;
            for (const ZkGePoint2d& p : ring->outline(kOutlineSampling))
                for (double z : {0.0, getHeight()})
                    extents.addPoint(cs * ZkGePoint3d(p.x, p.y, z));
        }
    }
    // The floor and ceiling have negative indices and add no corners here. A plain segment comes
    // back null and is skipped; the outline above has already covered it.
    for (int32_t i = 0; i < getSurfaceCount(); ++i) {
        const TevbESpaceSurface* surface = getSurfaceAt(i);
        std::array<ZkGePoint3d, 4> corners;
        if (!surface || surface->getOutlinePoints(corners) != Zkad::eOk) continue;
        for (const ZkGePoint3d& p : corners)
            extents.addPoint(cs * p);
    }
    return Zkad::eOk;
}

// Picks a free id but does not reserve it: the caller has to enter it in surfaceMap_ before asking
// again. A negative request starts at nextSurfaceId_, another at the number asked for, and both
// move up past taken ids. With 0, 1 and 4 taken and 5 as the next number, a request for 1 gives 2
// and leaves the next number at 5, while a request for -1 gives 5 and raises it to 6.
int32_t TevbImpESpace::allocateSurfaceId(int64_t requested) {
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    int64_t id = requested < 0 ? nextSurfaceId_ : requested;
    // The count is kept in 64 bits, so stepping past the largest 32-bit id does not overflow and
    // can be noticed by the test below.
    while (id <= kLimit && surfaceMap_.count(static_cast<int32_t>(id)))
        ++id;
    if (id > kLimit) {
        // Past the largest id: the lowest free one (a space holds far fewer surfaces).
        id = 0;
        while (surfaceMap_.count(static_cast<int32_t>(id)))
            ++id;
    }
    // The next number does not go down. After the id 2147483647 it stands one above the limit, and
    // later negative requests then fall to the search for the lowest free id.
    nextSurfaceId_ = std::max(nextSurfaceId_, id + 1);
    return static_cast<int32_t>(id);
}

// Gives each profile surface its owner and an id unique within the space. The first holder of an
// id keeps it and a later duplicate moves on: stored ids 3, 3 and -1, with the next number at 0,
// become 3, 4 and 5. With assignPositionalIds the third surface asks for its position instead and
// gets 2. nextSurfaceId_ outlives the clearing, so below the limit a request of -1 does not reuse
// the id of a removed surface, to which a link elsewhere might still point.
Zkad::ErrorStatus TevbImpESpace::rebuildSurfaceMap(bool assignPositionalIds) {
    surfaceMap_.clear();
    TevSegmentProfile* profile = TevImpSpace::getProfile();
    adoptSurfaces();
    if (!profile) return Zkad::eOk;
    Zkad::ErrorStatus status = Zkad::eOk;
    forEachSegment(*profile, [&](TevSegmentRing& ring, size_t s, int32_t position) {
        auto* surface = TevbESpaceSurface::cast(ring.at(s));
        if (!surface) {
            // A plain segment ends the walk and leaves the map with just the surfaces before it,
            // which is why setProfile and the repair of appended spaces run repairSurfaces first.
            status = Zkad::eInvalidInput;
            return false;
        }
        surface->setOwnerObject(ownerObject());
        surface->setOwnerSpaceId(ownerId());
        const int32_t stored = surface->getSurfaceId();
        int64_t requested = stored;
        if (stored < 0) requested = assignPositionalIds ? position : -1;
        const int32_t id = allocateSurfaceId(requested);
        // The surface is written to only when its number really changes, so a consistent space
        // keeps its stored ids.
        if (id != stored) {
            Zkad::ErrorStatus es = surface->setSurfaceId(id);
            if (es != Zkad::eOk) {
                status = es;
                return false;
            }
        }
        surfaceMap_[id] = surface;
        return true;
    });
    return status;
}

TevbESpaceSurface* TevbImpESpace::getSurfaceById(int32_t surfaceId) {
    if (surfaceId < 0) return nullptr;
    auto it = surfaceMap_.find(surfaceId);
    if (it == surfaceMap_.end()) return nullptr;
    // The map may be stale after the profile changed behind it: the surface must still be one
    // of the profile's.
    int32_t index = -3;
    // The lookup compares the stored pointer with the profile's segments and does not follow it,
    // so an entry for a surface that no longer exists is refused without being touched. Asking for
    // an index of 0 or more also rules out the floor and ceiling, which have no entries of their
    // own.
    if (getSurfaceIndex(it->second, index) != Zkad::eOk || index < 0) return nullptr;
    return it->second;
}

// The reverse of getSurfaceAt, by identity of the object and not by id. On failure the index is
// left as the caller set it.
Zkad::ErrorStatus TevbImpESpace::getSurfaceIndex(const TevbESpaceSurface* surface,
                                                 int32_t& index) const {
    if (!surface) return Zkad::eInvalidInput;
    if (surface == floor_.get()) {
        index = -1;
        return Zkad::eOk;
    }
    if (surface == ceiling_.get()) {
        index = -2;
        return Zkad::eOk;
    }
    const TevSegmentProfile* profile = getProfile();
    if (!profile) return Zkad::eInvalidInput;
    bool found = false;
    forEachSegment(*profile, [&](const TevSegmentRing& ring, size_t s, int32_t i) {
        if (ring.at(s) != surface) return true;
        index = i;
        found = true;
        return false;
    });
    return found ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbImpESpace::getIndexOfRingEdge(int32_t ring, int32_t edge,
                                                    int32_t& index) const {
    const TevSegmentProfile* profile = getProfile();
    if (!profile || ring < 0 || edge < 0 || static_cast<size_t>(ring) >= profile->numRings() ||
        static_cast<size_t>(edge) >= profile->ring(ring)->size())
        return Zkad::eInvalidInput;
    // Adds the sizes of the rings before this one: with rings of 4 and 3 segments, edge 2 of ring
    // 1 has index 4 + 2 = 6.
    int32_t sum = edge;
    for (int32_t r = 0; r < ring; ++r)
        sum += static_cast<int32_t>(profile->ring(r)->size());
    index = sum;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpESpace::getRingEdgeOfIndex(int32_t index, int32_t& ring,
                                                    int32_t& edge) const {
    if (index < 0 || index >= getSurfaceCount()) return Zkad::eInvalidInput;
    const TevSegmentProfile* profile = getProfile();
    // Takes off whole rings until the rest falls inside one. For index 6 and rings of 4 and 3
    // segments, 6 is not below 4, the rest becomes 2, and that is edge 2 of ring 1.
    int32_t rest = index;
    for (size_t r = 0; r < profile->numRings(); ++r) {
        const auto n = static_cast<int32_t>(profile->ring(r)->size());
        if (rest < n) {
            ring = static_cast<int32_t>(r);
            edge = rest;
            return Zkad::eOk;
        }
        rest -= n;
    }
    return Zkad::eInvalidInput;
}

// ---------------------------------------------------------------------------------------------
// Links

namespace {

// Clears one surface's link in another space, opened for write here.
Zkad::ErrorStatus clearLinkIn(const ZkDbObjectId& spaceId, int32_t surfaceId) {
    TevbDbESpace* other = nullptr;
    Zkad::ErrorStatus es = TevbDbESpace::openAndCast(other, spaceId, ZkDb::kForWrite);
    if (es != Zkad::eOk) return es;
    // The call is not reciprocal, so it changes this one surface and does not come back to the
    // space that asked. The space is closed whether or not the call succeeded.
    es = other->linkSurface(surfaceId, ZkDbObjectId(), -1, false);
    other->close();
    return es;
}

} // namespace

// Sets a link and, when reciprocal, keeps every surface involved consistent. Say surface 1 of
// space A is linked to surface 2 of B and is now linked to surface 3 of C, which was linked to
// surface 4 of D. First B's surface 2 is cleared, then A's surface 1 and C's surface 3 name each
// other, then D's surface 4 is cleared. A null space id removes the link.
Zkad::ErrorStatus TevbImpESpace::linkSurface(int32_t surfaceId, const ZkDbObjectId& spaceId,
                                             int32_t otherSurfaceId, bool reciprocal) {
    TevbESpaceSurface* s = getSurfaceById(surfaceId);
    if (!s) return Zkad::eInvalidIndex;
    // A space of another drawing is refused before the old link is cleared on either side.
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(spaceId); es != Zkad::eOk) return es;
    ZkDbObjectId oldSpace;
    int32_t oldSurface = -1;
    s->getLink(oldSpace, oldSurface);
    const ZkDbObjectId self = ownerId();
    // The old partner has to be released before setLink overwrites the only record of it here. A
    // partner within this same space is reached by a direct call, as the space is already open;
    // another space is opened for the purpose.
    if (reciprocal && !oldSpace.isNull()) {
        Zkad::ErrorStatus es = oldSpace == self ? linkSurface(oldSurface, ZkDbObjectId(), -1, false)
                                                : clearLinkIn(oldSpace, oldSurface);
        if (es != Zkad::eOk) return es;
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    s->setLink(spaceId, otherSurfaceId);
    // A one-sided call ends here. The calls made below and in clearLinkIn are one-sided, which is
    // what keeps two spaces from calling each other without end.
    if (!reciprocal || spaceId.isNull()) return Zkad::eOk;

    // Receive the partner's former link. It must be read before the partner is linked to this
    // surface, since after that nothing tells which third surface still points at it.
    ZkDbObjectId tSpace;
    int32_t tSurface = -1;
    if (spaceId == self) {
        // Both surfaces of this space.
        TevbESpaceSurface* t = getSurfaceById(otherSurfaceId);
        if (!t) return Zkad::eNullObjectPointer;
        t->getLink(tSpace, tSurface);
        Zkad::ErrorStatus es = linkSurface(otherSurfaceId, self, surfaceId, false);
        if (es != Zkad::eOk) return es;
    } else {
        TevbDbESpace* other = nullptr;
        Zkad::ErrorStatus es = TevbDbESpace::openAndCast(other, spaceId, ZkDb::kForWrite);
        if (es != Zkad::eOk) return es;
        TevbESpaceSurface* t = other->getSurfaceById(otherSurfaceId);
        if (!t) {
            other->close();
            return Zkad::eNullObjectPointer;
        }
        t->getLink(tSpace, tSurface);
        es = other->linkSurface(otherSurfaceId, self, surfaceId, false);
        // Closed before the partner's former link is dealt with: that link may lead to another
        // surface of the same space, which clearLinkIn then opens for write itself.
        other->close();
        if (es != Zkad::eOk) return es;
    }
    // What the partner was linked to before loses its link, unless it is this surface.
    if (!tSpace.isNull() && !(tSpace == self && tSurface == surfaceId)) {
        // The third surface is cleared one-sidedly, because its former partner already has its new
        // link.
        Zkad::ErrorStatus es = tSpace == self ? linkSurface(tSurface, ZkDbObjectId(), -1, false)
                                              : clearLinkIn(tSpace, tSurface);
        if (es != Zkad::eOk) return es;
    }
    // Comes last because it relies on the link that has just been set on both sides.
    return s->copyToLinkedSurface();
}

// Calls the visitor for each profile surface linked to the given space, together with the id of
// the surface at the other end; the floor and ceiling are not visited. The link is read before the
// call, so the visitor may clear it. The first status other than eOk ends the walk and is
// returned.
template <class Visit>
Zkad::ErrorStatus TevbImpESpace::visitLinksTo(const ZkDbObjectId& spaceId, Visit visit) {
    const int32_t n = getSurfaceCount();
    for (int32_t i = 0; i < n; ++i) {
        TevbESpaceSurface* s = getSurface(i);
        if (!s) return Zkad::eWrongObjectType;
        ZkDbObjectId linked;
        int32_t surfaceId = -1;
        s->getLink(linked, surfaceId);
        if (linked != spaceId) continue;
        const Zkad::ErrorStatus es = visit(*s, surfaceId);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpESpace::unlinkSurfacesTo(const ZkDbObjectId& spaceId) {
    // A cleared link holds a null space id, so a null argument would match the surfaces that have
    // no link at all.
    if (spaceId.isNull()) return Zkad::eNullObjectId;
    return visitLinksTo(spaceId, [this](TevbESpaceSurface& s, int32_t) {
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        recordGraphicsModified();
        s.setLink(ZkDbObjectId(), -1);
        return Zkad::eOk;
    });
}

// Keeps a link only when it is mutual. If surface 1 of this space names surface 2 of the other,
// the other's surface 2 must name this space and surface 1; if it is missing or names something
// else, the link here is cleared. The other space is only read.
Zkad::ErrorStatus TevbImpESpace::verifyLinksTo(const ZkDbObjectId& spaceId) {
    if (spaceId.isNull()) return Zkad::eNullObjectId;
    if (!ownerObject() || !database()) return Zkad::eNullObjectPointer;
    const ZkDbObjectId self = ownerId();
    return visitLinksTo(spaceId, [&](TevbESpaceSurface& s, int32_t surfaceId) {
        TevbDbESpace* other = nullptr;
        // A space that cannot be opened for read proves nothing about the link, so the link stays
        // as it is.
        if (TevbDbESpace::openAndCast(other, spaceId, ZkDb::kForRead) != Zkad::eOk)
            return Zkad::eOk;
        bool broken = true;
        if (const TevbImpESpace* imp = other->getImpForRead()) {
            // The partner is read without changing it: a plain segment counts as missing.
            for (int32_t k = 0; k < imp->getSurfaceCount(); ++k) {
                const TevbESpaceSurface* t = imp->getSurfaceAt(k);
                if (!t || t->getSurfaceId() != surfaceId) continue;
                ZkDbObjectId back;
                int32_t backSurface = -1;
                t->getLink(back, backSurface);
                broken = back != self || backSurface != s.getSurfaceId();
                break;
            }
        }
        other->close();
        if (broken) s.setLink(ZkDbObjectId(), -1);
        return Zkad::eOk;
    });
}

// ---------------------------------------------------------------------------------------------
// Values

double TevbImpESpace::getVolume() const {
    // The absolute value keeps the volume, and the flows computed from it, from turning negative
    // when the area or the height is negative.
    return std::fabs(getArea(1) * getHeight());
}

double TevbImpESpace::getTotalHeight() const {
    return getHeightBelow() + getHeight() + getHeightAbove();
}

Zkad::ErrorStatus TevbImpESpace::setTotalHeight(double height) {
    // Only the middle part gives way: a total of 3500 with 300 above and 200 below sets the height
    // to 3000. A total smaller than the two outer parts gives a negative height, which is handed
    // to setHeight as it is.
    return setHeight(height - getHeightAbove() - getHeightBelow());
}

std::string TevbImpESpace::getName() const {
    return name_;
}

Zkad::ErrorStatus TevbImpESpace::setName(const std::string& name) {
    return setField(name_, name);
}

double TevbImpESpace::getChangeRate() const {
    return changeRate_;
}

Zkad::ErrorStatus TevbImpESpace::setChangeRate(double rate) {
    return tevbStoreUnlessWithin(*this, changeRate_, rate, kTevbTolerance);
}

int32_t TevbImpESpace::getFlowPercent() const {
    return flowPercent_;
}

Zkad::ErrorStatus TevbImpESpace::setFlowPercent(int32_t percent) {
    // The percentage is passed as 32 bits but filed as 16, in DWG and DXF alike, so what would be
    // cut off there is refused here.
    if (percent > kMaxStoredCount || percent < -kMaxStoredCount - 1) return Zkad::eInvalidInput;
    return setField(flowPercent_, percent);
}

int32_t TevbImpESpace::getShareCount() const {
    return shareCount_;
}

Zkad::ErrorStatus TevbImpESpace::setShareCount(int32_t count) {
    // The absolute value of the most negative number does not exist; neither fits the form.
    if (count > kMaxStoredCount || count < -kMaxStoredCount) return Zkad::eInvalidInput;
    // The sign is dropped: -12 is stored as 12. The sum in getFlowPerShare therefore divides by a
    // count that is zero or positive.
    return setField(shareCount_, count < 0 ? -count : count);
}

// The numbers run from 1 in the method names and from 0 in the array, so value 1 is
// designValues_[0]. The same four entries are written to DXF groups 41 to 44.
#define TEVB_DESIGN_VALUE(N)                                                                       \
    double TevbImpESpace::getDesignValue##N() const {                                              \
        return designValues_[N - 1];                                                               \
    }                                                                                              \
    Zkad::ErrorStatus TevbImpESpace::setDesignValue##N(double v) {                                 \
        return tevbStoreUnlessWithin(*this, designValues_[N - 1], v, kTevbTolerance);              \
    }
TEVB_DESIGN_VALUE(1)
TEVB_DESIGN_VALUE(2)
TEVB_DESIGN_VALUE(3)
TEVB_DESIGN_VALUE(4)
#undef TEVB_DESIGN_VALUE

double TevbImpESpace::getUnitChangeFlow() const {
    // The flow that one air change per hour would need. In system 1 a converted volume of 90 gives
    // 90 * 1000 / 3600 = 25 litres per second; in system 0 a volume of 7200 gives 7200 / 60 = 120
    // cubic feet per minute. With any other system the plain volume in drawing units is returned,
    // as the divisor stays 1.
    double q = getVolume();
    double oneUnit = 1.0;
    ZkDbDatabase* db = database() ? database() : currentDatabase();
    const int system = tevDrawingUnitSystem(db);
    if (system == 0 || system == 1) {
        q *= tevDrawingVolumeConversion(db);
        if (system == 1) {
            // Cubic metres to litres, per second.
            q *= 1000.0;
            tevConvertUnitValue(1.0, kTevUnitHour, kTevUnitSecond, oneUnit);
        } else {
            // Cubic feet, per minute.
            tevConvertUnitValue(1.0, kTevUnitHour, kTevUnitMinute, oneUnit);
        }
    }
    return q / oneUnit;
}

double TevbImpESpace::getFlow() const {
    return getUnitChangeFlow() * changeRate_;
}

double TevbImpESpace::getPercentFlow() const {
    // The percentage is a whole number: a flow of 200 at 75 percent gives 150. Values above 100 or
    // below 0 are carried through unchanged.
    return getFlow() * flowPercent_ * 0.01;
}

double TevbImpESpace::getFlowPerShare() const {
    return shareCount_ == 0 ? 0.0 : getFlow() / shareCount_;
}

double TevbImpESpace::getFlowPerArea() const {
    ZkDbDatabase* db = database() ? database() : currentDatabase();
    const double area = getArea(1) * tevDrawingAreaConversion(db);
    // An area of nearly zero gives a flow of 0 per area instead of a division by it.
    if (std::fabs(area) <= kTevbSpaceTolerance) return 0.0;
    return getFlow() / area;
}

Zkad::ErrorStatus TevbImpESpace::setFlowPerShare(double flow) {
    const double unit = getUnitChangeFlow();
    // Without shares the flow per share does not tell the flow: refused, as a zero divisor is.
    if (std::fabs(unit) <= kTevbSpaceTolerance || shareCount_ == 0) return Zkad::eInvalidInput;
    // Solves getFlowPerShare for the change rate, the one value that is stored. With 4 shares, 20
    // per change and a wanted flow of 10 per share the rate becomes 4 / 20 * 10 = 2; read back, 20
    // * 2 / 4 is 10 again.
    return setChangeRate(shareCount_ / unit * flow);
}

Zkad::ErrorStatus TevbImpESpace::setFlowPerArea(double flow) {
    double area = getArea(1);
    const double unit = getUnitChangeFlow();
    if (std::fabs(area) <= kTevbSpaceTolerance || std::fabs(unit) <= kTevbSpaceTolerance)
        return Zkad::eInvalidInput;
    ZkDbDatabase* db = database() ? database() : currentDatabase();
    // The area is brought to the same unit that getFlowPerArea divides by; otherwise the value set
    // would not be the value read. With a converted area of 50, 20 per change and a wanted 2 per
    // area, the rate is 50 / 20 * 2 = 5, and 20 * 5 / 50 gives 2 back.
    area *= tevDrawingAreaConversion(db);
    return setChangeRate(area / unit * flow);
}

ZkGePoint3d TevbImpESpace::getZoneConnectionPoint() const {
    const TevSegmentProfile* profile = getProfile();
    // Without an outline there is no centroid: the result is a default point that has not been
    // moved by the coordinate system.
    if (!profile || profile->isEmpty()) return ZkGePoint3d();
    ZkGePoint2d p = profile->centroid();
    // When contains answers 1 for the centroid, the nearest point of the profile takes its place;
    // if none is found the centroid stays.
    if (profile->contains(p) == 1) {
        ZkGePoint2d near;
        if (profile->nearestPoint(p, near)) p = near;
    }
    ZkGePoint3d out(p.x, p.y, 0.0);
    out.transformBy(coordSystem());
    return out;
}

// Takes over outline, heights, base items and style from an architectural space. The outline goes
// through setProfile, which turns its plain segments into surfaces. The style is matched by name,
// and one is made from the source's style when the name is not known yet. The space must already
// be in a database, since the style dictionary belongs to one.
Zkad::ErrorStatus TevbImpESpace::initFromArchitecturalSpace(const ZkDbObjectId& spaceId) {
    ZkDbDatabase* db = database();
    if (!db) return Zkad::eNoDatabase;
    ZkDbObjectPointer<TevDbSpace> arch(spaceId, ZkDb::kForRead);
    if (!arch) return arch.openStatus();
    const auto* src = TevImpSpace::cast(arch->imp());
    if (!src) return Zkad::eWrongObjectType;
    if (src->getProfile()) {
        Zkad::ErrorStatus es = setProfile(*src->getProfile());
        if (es != Zkad::eOk) return es;
    }
    setBaseReference(ZkDbObjectId());
    setHeight(src->getHeight());
    setHeightBelow(src->getHeightBelow());
    setHeightAbove(src->getHeightAbove());
    for (const ZkDbObjectId& item : src->getBaseItems())
        addBaseItem(item);

    std::string styleName;
    {
        // The inner block closes the architectural style once its name is read, before
        // copyFromSpaceStyle is given the same id further down.
        ZkDbObjectPointer<TevDbSpaceStyle> archStyle(src->getStyleId(), ZkDb::kForRead);
        if (!archStyle) return archStyle.openStatus();
        if (archStyle->getName(styleName) != Zkad::eOk) return Zkad::eInvalidInput;
    }
    TevbDictESpaceStyle dict(db);
    ZkDbObjectId styleId;
    // A style already filed under this name is used as it stands; its contents are not brought up
    // to date from the architectural style.
    if (dict.getAt(styleName, styleId) != Zkad::eOk) {
        auto* style = new TevbDbESpaceStyle;
        style->setDatabaseDefaults(db);
        Zkad::ErrorStatus es = dict.add(styleName, style, styleId);
        if (es != Zkad::eOk) {
            // Until the dictionary has accepted the style it belongs to this method and is deleted
            // here. After that it is an object of the drawing, so the failure below erases and
            // closes it instead.
            delete style;
            return es;
        }
        es = style->copyFromSpaceStyle(src->getStyleId());
        if (es != Zkad::eOk) {
            style->erase();
            style->close();
            return es;
        }
        style->close();
        if (styleId.isNull()) return Zkad::eNullObjectId;
    }
    Zkad::ErrorStatus es = setStyleId(styleId);
    if (es != Zkad::eOk) return es;
    recordGraphicsModified();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and filing

Zkad::ErrorStatus TevbImpESpace::copyFrom(const ZkRxObject* other) {
    const auto* src = TevbImpESpace::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (src == this) return Zkad::eOk;
    Zkad::ErrorStatus es = TevImpSpace::copyFrom(other);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    es = data()->copyFrom(src->partData_.get());
    if (es != Zkad::eOk) return es;
    // The floor and ceiling keep their objects and receive the source's contents, so they are
    // bound to this space and not to the source.
    adoptSurfaces();
    floor_->copyFrom(src->floor_.get());
    ceiling_->copyFrom(src->ceiling_.get());
    name_ = src->name_;
    changeRate_ = src->changeRate_;
    flowPercent_ = src->flowPercent_;
    shareCount_ = src->shareCount_;
    for (int i = 0; i < 4; ++i)
        designValues_[i] = src->designValues_[i];
    flags_ = src->flags_;
    recordGraphicsModified();
    // The map is not copied, because its pointers would lead into the source. Building it anew
    // from the copied profile also raises nextSurfaceId_ above the ids that came along.
    return rebuildSurfaceMap(false);
}

// One walk serves reading and writing, so the order of the fields is stated once for both. That
// order is the file format: a field moved or inserted here makes existing drawings unreadable.
template <class Self, class Io> Zkad::ErrorStatus TevbImpESpace::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es;
    if constexpr (Io::isReading()) {
        // The part data, floor and ceiling are read into new objects and moved in once all three
        // have succeeded, so a failure among them leaves the present ones in place.
        auto part = std::make_unique<TevbPartCatalogData>();
        es = tevDwgInEmbedded(io.filer(), *part);
        if (es != Zkad::eOk) return es;
        auto floor = std::make_unique<TevbESpaceSurface>();
        es = floor->dwgInFields(io.filer());
        if (es != Zkad::eOk) return es;
        auto ceiling = std::make_unique<TevbESpaceSurface>();
        es = ceiling->dwgInFields(io.filer());
        if (es != Zkad::eOk) return es;
        self.partData_.held() = std::move(part);
        self.floor_ = std::move(floor);
        self.ceiling_ = std::move(ceiling);
    } else {
        es = tevDwgOutEmbedded(io.filer(), *self.data());
        if (es != Zkad::eOk) return es;
        es = self.floor_->dwgOutFields(io.filer());
        if (es != Zkad::eOk) return es;
        es = self.ceiling_->dwgOutFields(io.filer());
        if (es != Zkad::eOk) return es;
    }
    io.text(self.name_);
    io.real(self.changeRate_);
    io.int16As(self.flowPercent_);
    io.int16As(self.shareCount_);
    for (auto& v : self.designValues_)
        io.real(v);
    io.int8(self.flags_);
    if constexpr (Io::isReading()) {
        // The filer's status is tested before the map is built, so that ids are not assigned to a
        // space that was read incompletely.
        if (!io.ok()) return io.status();
        // Surfaces filed without an id ask for their position in the profile, so reading the same
        // drawing again numbers them in the same way.
        es = self.rebuildSurfaceMap(true);
        if (es != Zkad::eOk) return es;
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpESpace, TevImpSpace)

Zkad::ErrorStatus TevbImpESpace::dxfOutFields(ZkDbDxfFiler* filer) const {
    // The part data, floor and ceiling come first and the groups of the space follow. dxfInFields
    // relies on this order, as each of the three is read by its own reader before the groups are
    // looked at.
    return tevbDxfOutLevelUnlessFile<TevImpSpace>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        Zkad::ErrorStatus es = data()->dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        es = floor_->dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        es = ceiling_->dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeString(1, name_);
        filer->writeDouble(40, changeRate_);
        filer->writeInt16(70, static_cast<int16_t>(flowPercent_));
        filer->writeInt16(71, static_cast<int16_t>(shareCount_));
        for (int i = 0; i < 4; ++i)
            filer->writeDouble(41 + i, designValues_[i]);
        filer->writeInt8(280, static_cast<int8_t>(flags_));
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpESpace::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevImpSpace>(
        this, desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            auto part = std::make_unique<TevbPartCatalogData>();
            Zkad::ErrorStatus es = part->dxfInFields(filer);
            if (es != Zkad::eOk) return es;
            auto floor = std::make_unique<TevbESpaceSurface>();
            es = floor->dxfInFields(filer);
            if (es != Zkad::eOk) return es;
            auto ceiling = std::make_unique<TevbESpaceSurface>();
            es = ceiling->dxfInFields(filer);
            if (es != Zkad::eOk) return es;
            es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
                switch (item.groupCode) {
                case 1:
                    name_ = item.text;
                    return Zkad::eOk;
                case 40:
                    changeRate_ = item.real;
                    return Zkad::eOk;
                case 70:
                    // Cutting to 16 bits restores the sign of a number that arrives unsigned:
                    // 65526 becomes -10.
                    flowPercent_ = static_cast<int16_t>(item.integer);
                    return Zkad::eOk;
                case 71:
                    shareCount_ = static_cast<int16_t>(item.integer);
                    return Zkad::eOk;
                case 41:
                case 42:
                case 43:
                case 44:
                    // Group 41 fills entry 0 and group 44 entry 3, matching the order in which
                    // they are written.
                    designValues_[item.groupCode - 41] = item.real;
                    return Zkad::eOk;
                case 280:
                    flags_ = static_cast<uint8_t>(item.integer);
                    return Zkad::eOk;
                default:
                    return Zkad::eEndOfObject;
                }
            });
            if (es != Zkad::eOk) return es;
            partData_.held() = std::move(part);
            floor_ = std::move(floor);
            ceiling_ = std::move(ceiling);
            // The map comes after the floor and ceiling have been moved in, because rebuilding it
            // also binds those two new objects to this space.
            return rebuildSurfaceMap(true);
        });
}

// Looks for links whose target is gone. Starting at -2 brings in the ceiling and the floor. The
// test differs from verifyLinksTo: the target need only exist, not point back, but a space that
// cannot be opened or lies in another database counts as broken.
Zkad::ErrorStatus TevbImpESpace::audit(TevAuditInfo* info) {
    TevImpSpace::audit(info);
    const ZkDbObjectId self = ownerId();
    const int32_t n = getSurfaceCount();
    for (int32_t i = -2; i < n; ++i) {
        TevbESpaceSurface* s = getSurface(i);
        if (!s || !s->hasLink()) continue;
        ZkDbObjectId linked;
        int32_t surfaceId = -1;
        s->getLink(linked, surfaceId);
        bool broken = true;
        TevbDbESpace* other = nullptr;
        if (linked == self) {
            broken = getSurfaceById(surfaceId) == nullptr;
        } else if (linked.database() == database() &&
                   TevbDbESpace::openAndCast(other, linked, ZkDb::kForRead) == Zkad::eOk) {
            if (const TevbImpESpace* imp = other->getImpForRead())
                for (int32_t k = 0; k < imp->getSurfaceCount() && broken; ++k)
                    if (const TevbESpaceSurface* t = imp->getSurfaceAt(k))
                        broken = t->getSurfaceId() != surfaceId;
            other->close();
        }
        if (!broken) continue;
        info->errorsFound(1);
        // An error counts as fixed only when fixing was asked for and the link could really be
        // cleared.
        if (info->fixErrors() && s->setLink(ZkDbObjectId(), -1) == Zkad::eOk) info->errorsFixed(1);
    }
    return Zkad::eOk;
}

void TevbImpESpace::collectReferences(TevReferenceCollector& ids) const {
    TevImpSpace::collectReferences(ids);
    data()->collectReferences(ids);
    const int32_t n = getSurfaceCount();
    for (int32_t i = 0; i < n; ++i) {
        const TevbESpaceSurface* s = getSurfaceAt(i);
        if (!s) break;
        s->collectReferences(ids);
    }
    floor_->collectReferences(ids);
    ceiling_->collectReferences(ids);
}

Zkad::ErrorStatus TevbImpESpace::setDatabaseDefaults(ZkDbDatabase* db) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = TevImpSpace::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    // Floor and ceiling get separate defaults here. The surfaces of the profile are not touched;
    // they receive theirs in convertSegment when they are made.
    adoptSurfaces();
    floor_->setFloorDefaults(db);
    ceiling_->setCeilingDefaults(db);
    return setName(tevLoadString(tevbResourceModule(), kSpaceNameString));
}

Zkad::ErrorStatus TevbImpESpace::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpSpace::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // The parameter hides the method of the same name, so the part data has to be reached through
    // this.
    this->data()->convertUnits(data);
    adoptSurfaces();
    floor_->convertUnits(data);
    ceiling_->convertUnits(data);
    const int32_t n = getSurfaceCount();
    for (int32_t i = 0; i < n; ++i)
        if (TevbESpaceSurface* s = getSurface(i)) s->convertUnits(data);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbDbESpace

Zkad::ErrorStatus TevbDbESpace::subSetDatabaseDefaults() {
    TevbImpESpace* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    // Fills in a style only where there is none, so calling it again at later closes does not
    // disturb a style that was chosen.
    if (imp->getStyleId().isNull() && database()) {
        const ZkDbObjectId style = TevbDictESpaceStyle::getDefaultId(database());
        if (!style.isNull()) imp->setStyleId(style);
    }
    return Zkad::eOk;
}

ZkDbObjectId TevbDbESpace::styleId() const {
    const TevbImpESpace* imp = getImpForRead();
    return imp ? imp->getStyleId() : ZkDbObjectId();
}

Zkad::ErrorStatus TevbDbESpace::getClassID(TevClassId& id) const {
    return tevbCachedClassId(gSpaceClassId, kSpaceClassIdString, id);
}

namespace {

// A copy never inherits the adjacency of its source: a link of the copy's surface i that goes
// to the space the source's surface i links to is cleared.
void dropLinksSharedWithSource(TevbImpESpace& copy, const ZkDbObjectId& sourceId) {
    TevbDbESpace* src = nullptr;
    if (TevbDbESpace::openAndCast(src, sourceId, ZkDb::kForRead) != Zkad::eOk) return;
    const TevbImpESpace* srcImp = src->getImpForRead();
    // Surfaces are paired by index, which holds as long as the copy has its segments in the same
    // order as the source.
    const int32_t n = copy.getSurfaceCount();
    for (int32_t i = 0; srcImp && i < n; ++i) {
        TevbESpaceSurface* mine = copy.getSurface(i);
        const TevbESpaceSurface* theirs = srcImp->getSurfaceAt(i);
        if (!mine) break;
        if (!mine->hasLink() || !theirs || !theirs->hasLink()) continue;
        ZkDbObjectId a, b;
        int32_t x = -1, y = -1;
        mine->getLink(a, x);
        theirs->getLink(b, y);
        // The space alone decides, not the surface id. If surface 2 of the source and of the copy
        // both lead to space B, the copy's link goes; if the copy's leads to C, it stays.
        if (a == b) mine->setLink(ZkDbObjectId(), -1);
    }
    src->close();
}

} // namespace

void TevbDbESpace::subClose() {
    TevDbShell::subClose();
    // Surfaces made before the space joined a drawing learn its id here: they ask their space
    // for its height and normal by it.
    if (TevbImpESpace* imp = TevbImpESpace::cast(this->imp())) imp->adoptOwnerSpaceIds();
    ZkDbDatabase* db = database();
    // The rest is for an ordinary write open. While an undo runs, the recorded state is being put
    // back, and filling in a style or dropping links would alter it.
    if (!isWriteEnabled() || (db && db->isUndoing()) || isNotifyEnabled()) return;
    TevbImpESpace* imp = TevbImpESpace::cast(this->imp());
    if (!imp) return;
    subSetDatabaseDefaults();
    // A copy made through copyFrom names its source until its first close.
    const ZkDbObjectId source = imp->getCopySource();
    if (source.isNull()) return;
    // Cleared before the links are dropped, so the next close does not take the space for a fresh
    // copy and cut links made since.
    imp->setCopySource(ZkDbObjectId());
    dropLinksSharedWithSource(*imp, source);
}

void tevbDropCopiedSpaceLinks(ZkDbIdMapping& mapping) {
    for (const ZkDbIdPair& pair : mapping.pairs()) {
        // Key is the source and value its clone. Copies into another drawing are left out, as are
        // pairs without a clone; objects that are not spaces drop out at the open below.
        if (!pair.isCloned() || pair.value().isNull() ||
            pair.key().database() != pair.value().database())
            continue;
        TevbDbESpace* copy = nullptr;
        if (TevbDbESpace::openAndCast(copy, pair.value(), ZkDb::kForWrite) != Zkad::eOk) continue;
        if (TevbImpESpace* imp = copy->getImpForWrite())
            dropLinksSharedWithSource(*imp, pair.key());
        copy->close();
    }
}

// The referring objects are told after the base class has accepted the erase. Taking an erase back
// sends them nothing.
Zkad::ErrorStatus TevbDbESpace::subErase(bool erasing) {
    Zkad::ErrorStatus es = TevDbShell::subErase(erasing);
    // The spaces linked to this one drop their links; an undo or redo restores each of them
    // from its own kept state instead.
    if (es != Zkad::eOk || !erasing || !database() || database()->isUndoing()) return es;
    tevNotifyReferringObjects(this, kTevNoticeErased);
    return Zkad::eOk;
}

ZkDbObjectId TevbDbESpace::getZoneId() const {
    return tevbZoneOfSpace(objectId());
}

// Kind 1 makes this space check its links to the sender, kind 2 cuts them. Other kinds, a flag
// other than 0 and an erased receiver are ignored, and senders that are not spaces are passed over
// in the two methods called.
void TevbDbESpace::notifyRelated(ZkDbObject* object, int kind, int flag) {
    if (isErased() || flag != 0 || !object) return;
    if (kind == 1)
        verifyLinksFromObject(object);
    else if (kind == 2)
        dropLinksToObject(object, true);
}

Zkad::ErrorStatus TevbDbESpace::verifyLinksFromObject(ZkDbObject* object) {
    if (!TevbDbESpace::cast(object)) return Zkad::eOk;
    return verifyLinksTo(object->objectId());
}

Zkad::ErrorStatus TevbDbESpace::dropLinksToObject(ZkDbObject* object, bool drop) {
    if (!TevbDbESpace::cast(object) || !drop) return Zkad::eOk;
    return unlinkSurfacesTo(object->objectId());
}

// ---------------------------------------------------------------------------------------------
// The repair of appended spaces

namespace {

// An appended space whose boundary holds plain segments gets its surfaces: upgraded to write for
// the repair and downgraded again (nothing when the upgrade fails).
void repairAppendedSpace(const ZkDbObject* obj) {
    auto* space = const_cast<TevbDbESpace*>(TevbDbESpace::cast(obj));
    if (!space) return;
    // The notice may come for an object that is open, or one that is not open at all.
    const bool wasOpen = space->isReadEnabled();
    // Only an open made here is closed at the end, so an object that arrived open is left open for
    // whoever opened it.
    if (!wasOpen) {
        TevbDbESpace* opened = nullptr;
        if (TevbDbESpace::openAndCast(opened, space->objectId(), ZkDb::kForRead) != Zkad::eOk)
            return;
        space = opened;
    }
    const TevbImpESpace* imp = space->getImpForRead();
    // The check runs on the read open, so a space in good order is not upgraded to write at all.
    if (imp && imp->getProfile() && !imp->checkSurfaces(*imp->getProfile())) {
        // True when write access still has to be gained here. It decides both whether to upgrade
        // and whether to downgrade, so a space that came open for write stays so.
        const bool upgraded = !space->isWriteEnabled();
        if (!upgraded || space->upgradeOpen() == Zkad::eOk) {
            if (TevbImpESpace* w = space->getImpForWrite()) {
                w->repairSurfaces(*w->getProfile());
                // Repaired segments are new surfaces with no entry in the map yet, so the map has
                // to follow the repair.
                w->rebuildSurfaceMap(false);
            }
            if (upgraded) space->downgradeOpen();
        }
    }
    if (!wasOpen) space->close();
}

// A changed space tells the objects that refer to it (its neighbours check their links to it).
// The notice comes after the space's write open has closed, so that the neighbours can read it;
// a space already telling its referrers (a neighbour's mended link changing it back) is not told
// again.
void noticeModifiedSpace(const ZkDbObject* obj) {
    const auto* changed = TevbDbESpace::cast(obj);
    if (!changed || changed->isErased() || changed->objectId().isNull()) return;
    // Holds the ids of spaces whose notice is under way. If A tells B and B mends a link, B's own
    // notice may change A again; A is then still in the set, and the chain stops there.
    static std::set<ZkDbObjectId> telling;
    const ZkDbObjectId id = changed->objectId();
    if (!telling.insert(id).second) return;
    TevbDbESpace* space = nullptr;
    if (TevbDbESpace::openAndCast(space, id, ZkDb::kForRead) == Zkad::eOk) {
        tevNotifyReferringObjects(space, kTevNoticeChanged);
        space->close();
    }
    // Removed even when the open failed; an id left behind would silence every later change of
    // that space.
    telling.erase(id);
}

// The spaces' member kind: an appended space is repaired.
class SpaceKind : public TevbMemberKind {
public:
    void repairAppended(const ZkDbObject& object) const override { repairAppendedSpace(&object); }
};

// Has static lifetime because its address is handed to the registry, and the same address is
// needed again to unregister.
const SpaceKind kSpaceKind;

} // namespace

void tevbRegisterSpaceKinds() {
    tevbRegisterMemberKind(TevbDbESpace::desc(), &kSpaceKind);
    tevbAddModifiedObjectNotice(&noticeModifiedSpace);
}

// Mirrors tevbRegisterSpaceKinds with the same class, object and function; anything added to one
// has to be added to the other, or a pointer into this module stays registered.
void tevbUnregisterSpaceKinds() {
    tevbUnregisterMemberKind(TevbDbESpace::desc(), &kSpaceKind);
    tevbRemoveModifiedObjectNotice(&noticeModifiedSpace);
}
