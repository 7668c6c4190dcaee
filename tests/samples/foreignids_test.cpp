// Nothing a member stores names a drawing that can go. For every class of the checked classes
// (support/sampleclasses.h), in its sample drawing: every id the member can store (its style and
// system, its connectors' styles and systems, the circuit and the other id-valued properties,
// the members it is connected to or joined with, its definitions, its path curve, its anchor's
// target, its work plane, points, geometries and profile) is given an object of a second drawing
// opened beside it, and one of an external reference's drawing attached to it: to the member in
// the drawing (after the append), and to a copy of it made outside any drawing and appended then
// (before the append). Each is refused: by the setter, or by the append. Then the second drawing
// closes, the reference's drawing is reloaded and unloaded with its reference erased, the erase
// is undone and redone, and the drawing is saved: it draws, lists and files its members as the
// drawing made fresh in that state does, and what the members file is what they filed as built.
//
// Beside it, the building drawing shows the building, wiring and labelling samples through two
// references of an external reference, and the drawing goes in each order a user can make it
// go with a reference erased: reloaded, unloaded, let go with every reference erased in one
// step, or another drawing attached before the reload; then the erase is undone and redone. The
// building then draws as it does made fresh.
//
// Each case runs in a child process whose freed memory is filled, so that a read of a drawing
// that has gone crashes there and fails its case rather than the program (in this process,
// under valgrind: see support/childprocess.h).

#include "samples.h"

#include "host/host.h"
#include "runnel45/pipe/schematicpipe.h"
#include "support/childprocess.h"
#include "support/drawone.h"
#include "support/haloedview.h"
#include "support/loadedhost.h"
#include "support/sampleclasses.h"
#include "support/savedrows.h"
#include "support/turnedviews.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/family/circuitproperties.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/member/member.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tevbase/anchor.h"
#include "tevbase/dbobject.h"
#include "tevbase/objectcheck.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/blockreference.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/db/xref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace foreignids_test {

namespace {

// ---- The setters

// One kind of id a member stores, and the setter a user gives it through.
struct IdSetter {
    const char* cls;  // the members that store it: of this class or one derived from it
    const char* name; // what the id is
    // The class (or a base class) of the objects it takes: in another drawing, the object of
    // the id the member holds is taken, else one of this class.
    const char* takes;
    // Every id of this kind the member holds now.
    std::function<std::vector<ZkDbObjectId>(ZkDbObject&)> held;
    std::function<Zkad::ErrorStatus(ZkDbObject&, const ZkDbObjectId&)> set;
    // Whether the member has what the id is stored in (a connector, an anchor, a surface);
    // none: it always has.
    std::function<bool(ZkDbObject&)> has = nullptr;
};

// A setter of one id, read back by get, on members of class T.
template <class T, class Get, class Set>
IdSetter oneId(const char* cls, const char* name, const char* takes, Get get, Set set,
               bool (*has)(ZkDbObject&) = nullptr) {
    return {cls,
            name,
            takes,
            [get](ZkDbObject& obj) {
                T* t = T::cast(&obj);
                return t ? std::vector<ZkDbObjectId>{get(*t)} : std::vector<ZkDbObjectId>();
            },
            [set](ZkDbObject& obj, const ZkDbObjectId& id) {
                T* t = T::cast(&obj);
                return t ? set(*t, id) : Zkad::eWrongObjectType;
            },
            has};
}

// A setter of a member joined at an end (the id and the connector index there), the index kept.
template <class T, class Get, class Set>
IdSetter jointId(const char* cls, const char* name, Get get, Set set) {
    auto held = [get](T& t) {
        ZkDbObjectId id;
        uint32_t index = 0;
        (t.*get)(id, index);
        return std::make_pair(id, index);
    };
    return oneId<T>(
        cls, name, "TevbDbBuildingServiceMember", [held](T& t) { return held(t).first; },
        [held, set](T& t, const ZkDbObjectId& id) { return (t.*set)(id, held(t).second); });
}

// A setter that adds an id to a list the member holds.
template <class T, class List, class Add>
IdSetter listedId(const char* cls, const char* name, const char* takes, List list, Add add,
                  bool (*has)(ZkDbObject&) = nullptr) {
    return {cls,
            name,
            takes,
            [list](ZkDbObject& obj) {
                T* t = T::cast(&obj);
                return t ? list(*t) : std::vector<ZkDbObjectId>();
            },
            [add](ZkDbObject& obj, const ZkDbObjectId& id) {
                T* t = T::cast(&obj);
                return t ? add(*t, id) : Zkad::eWrongObjectType;
            },
            has};
}

bool hasConnectors(ZkDbObject& obj) {
    const auto* m = TevbDbBuildingServiceMember::cast(&obj);
    return m && m->getConnectionComponentCount() > 0;
}

bool hasAnchor(ZkDbObject& obj) {
    const auto* e = TevDbEntity::cast(&obj);
    return e && !e->isNewObject() && !e->getAnchorId().isNull();
}

bool hasSurface(ZkDbObject& obj) {
    const auto* s = TevbDbESpace::cast(&obj);
    return s && s->getImpForRead()->getSurfaceAt(0);
}

// The first opening of the space's surfaces; null when it has none.
const TevbESpaceSurfaceComponent* firstOpening(const TevbDbESpace& s) {
    const TevbImpESpace* imp = s.getImpForRead();
    for (int32_t i = 0; imp && i < imp->getSurfaceCount(); ++i)
        if (const TevbESpaceSurface* surface = imp->getSurfaceAt(i);
            surface && surface->getOpeningCount() > 0)
            return surface->getOpening(0);
    return nullptr;
}

bool hasOpening(ZkDbObject& obj) {
    const auto* s = TevbDbESpace::cast(&obj);
    return s && firstOpening(*s);
}

// An id-valued catalog property of a member, set through the member's dynamic properties.
IdSetter propertyId(const char* name, int32_t property, int32_t instance) {
    using Member = TevbDbBuildingServiceMember;
    return oneId<Member>(
        "TevbDbBuildingServiceMember", name, "TevbDbDictRecord",
        [property, instance](Member& m) {
            ZkDbObjectId id;
            TevbDynamicProperties(&m).getObjectIdValue(property, instance, id);
            return id;
        },
        [property, instance](Member& m, const ZkDbObjectId& id) {
            return TevbDynamicProperties(&m).setObjectIdValue(property, instance, id);
        });
}

// Connector i's style or system.
IdSetter connectorId(const char* name, const char* takes, bool system) {
    using Member = TevbDbBuildingServiceMember;
    return listedId<Member>(
        "TevbDbBuildingServiceMember", name, takes,
        [system](Member& m) {
            std::vector<ZkDbObjectId> ids;
            for (int32_t i = 0; i < m.getConnectionComponentCount(); ++i) {
                const TevbConnectionComponentMember* c =
                    static_cast<const Member&>(m).getConnectionComponent(i);
                if (c) ids.push_back(system ? c->getSystemId() : c->getStyleId());
            }
            return ids;
        },
        [system](Member& m, const ZkDbObjectId& id) {
            TevbConnectionComponentMember* c = m.getConnectionComponent(0);
            if (!c) return Zkad::eInvalidIndex;
            return system ? c->setSystemId(id) : c->setStyleId(id);
        },
        hasConnectors);
}

// An anchor on a curve given to the entity in place of the one it has.
Zkad::ErrorStatus anchorOn(TevDbEntity& entity, const ZkDbObjectId& curve) {
    auto* anchor = new TevbDbAnchorEntToCurve;
    Zkad::ErrorStatus es = anchor->setReferenceId(curve);
    if (es == Zkad::eOk) es = entity.setAnchor(anchor);
    if (es != Zkad::eOk && anchor->isNewObject()) delete anchor;
    return es;
}

// Every id a checked member stores, by the class that stores it. The sweep found no other
// setter of a stored id on these classes: what else takes an id reads it and keeps a copy of
// what it read (a profile from a definition, a body from a source), or stores it in another
// object (a style's, a definition's, a circuit's own setters).
const std::vector<IdSetter>& idSetters() {
    using Member = TevbDbBuildingServiceMember;
    static const std::vector<IdSetter> rows{
        // Every building-service member.
        oneId<Member>(
            "TevbDbBuildingServiceMember", "style", "TevbDbDictRecord",
            [](Member& m) { return m.getStyleId(); },
            [](Member& m, const ZkDbObjectId& id) { return m.setStyleId(id); }),
        oneId<Member>(
            "TevbDbBuildingServiceMember", "system", "TevbDbSystemDef",
            [](Member& m) { return m.getSystemId(); },
            [](Member& m, const ZkDbObjectId& id) { return m.setSystemId(id); }),
        connectorId("connector style", "TevbDbConnectorStyle", false),
        connectorId("connector system", "TevbDbSystemDef", true),
        listedId<Member>(
            "TevbDbBuildingServiceMember", "connector style and domain", "TevbDbConnectorStyle",
            [](Member& m) {
                std::vector<ZkDbObjectId> ids;
                for (int32_t i = 0; i < m.getConnectionComponentCount(); ++i)
                    if (const auto* c = static_cast<const Member&>(m).getConnectionComponent(i))
                        ids.push_back(c->getStyleId());
                return ids;
            },
            [](Member& m, const ZkDbObjectId& id) {
                const TevbConnectionComponentMember* c =
                    static_cast<const Member&>(m).getConnectionComponent(0);
                return m.setConnectorStyleAndDomain(id, c ? c->getDomain() : 0);
            },
            hasConnectors),
        listedId<Member>(
            "TevbDbBuildingServiceMember", "connectors made after a style", "TevbDbConnectorStyle",
            [](Member& m) {
                std::vector<ZkDbObjectId> ids;
                for (int32_t i = 0; i < m.getConnectionComponentCount(); ++i)
                    if (const auto* c = static_cast<const Member&>(m).getConnectionComponent(i))
                        ids.push_back(c->getStyleId());
                return ids;
            },
            [](Member& m, const ZkDbObjectId& id) { return m.syncConnectionComponents(id, 0); }),
        propertyId("circuit", kTevbCircuitProperty, 1),
        propertyId("demand-factor style", kTevbDemandFactorStyleProperty, 0),
        propertyId("id-valued property 930", 930, 0),
        // Runs.
        jointId<TevbDbSegment>("TevbDbSegment", "start connection",
                               &TevbDbSegment::getStartConnection,
                               &TevbDbSegment::setStartConnection),
        jointId<TevbDbSegment>("TevbDbSegment", "end connection", &TevbDbSegment::getEndConnection,
                               &TevbDbSegment::setEndConnection),
#define FITTING_DEF(NAME, GET, SET)                                                                \
    oneId<TevbDbSegment>(                                                                          \
        "TevbDbSegment", NAME, "TevbDbFittingDef", [](TevbDbSegment& s) { return s.GET(); },       \
        [](TevbDbSegment& s, const ZkDbObjectId& id) { return s.SET(id); })
        FITTING_DEF("start definition", getStartFittingDefId, setStartFittingDefId),
        FITTING_DEF("start alternative definition", getStartAltFittingDefId,
                    setStartAltFittingDefId),
        FITTING_DEF("end definition", getEndFittingDefId, setEndFittingDefId),
        FITTING_DEF("end alternative definition", getEndAltFittingDefId, setEndAltFittingDefId),
        FITTING_DEF("third definition", getThirdFittingDefId, setThirdFittingDefId),
        FITTING_DEF("third alternative definition", getThirdAltFittingDefId,
                    setThirdAltFittingDefId),
#undef FITTING_DEF
        // Fittings.
        oneId<TevbDbFitting>(
            "TevbDbFitting", "fitting definition", "TevbDbFittingDef",
            [](TevbDbFitting& f) { return f.getFittingDefId(); },
            [](TevbDbFitting& f, const ZkDbObjectId& id) { return f.setFittingDefId(id); }),
        oneId<TevbDbFitting>(
            "TevbDbFitting", "takeoff definition", "TevbDbFittingDef",
            [](TevbDbFitting& f) { return f.getTakeoffDefinitionId(); },
            [](TevbDbFitting& f, const ZkDbObjectId& id) { return f.setTakeoffDefinitionId(id); }),
        jointId<TevbDbFitting>("TevbDbFitting", "first joined member",
                               &TevbDbFitting::getFirstJoinedMember,
                               &TevbDbFitting::setFirstJoinedMember),
        jointId<TevbDbFitting>("TevbDbFitting", "second joined member",
                               &TevbDbFitting::getSecondJoinedMember,
                               &TevbDbFitting::setSecondJoinedMember),
        // Multi-view parts.
        jointId<TevbDbMvPartBase>("TevbDbMvPartBase", "first joined member",
                                  &TevbDbMvPartBase::getJoinedMember1,
                                  &TevbDbMvPartBase::setJoinedMember1),
        jointId<TevbDbMvPartBase>("TevbDbMvPartBase", "second joined member",
                                  &TevbDbMvPartBase::getJoinedMember2,
                                  &TevbDbMvPartBase::setJoinedMember2),
        // Flexible runs, custom fittings and wires.
        jointId<TevbDbMultiSegment>("TevbDbMultiSegment", "start connection",
                                    &TevbDbMultiSegment::getStartConnection,
                                    &TevbDbMultiSegment::setStartConnection),
        jointId<TevbDbMultiSegment>("TevbDbMultiSegment", "end connection",
                                    &TevbDbMultiSegment::getEndConnection,
                                    &TevbDbMultiSegment::setEndConnection),
        // Schematic lines and pipes.
        jointId<TevbDbSchematic>("TevbDbSchematic", "start connection",
                                 &TevbDbSchematic::getStartConnection,
                                 &TevbDbSchematic::setStartConnection),
        jointId<TevbDbSchematic>("TevbDbSchematic", "end connection",
                                 &TevbDbSchematic::getEndConnection,
                                 &TevbDbSchematic::setEndConnection),
        oneId<TevbDbSchematicPipe>(
            "TevbDbSchematicPipe", "start joint", "TevbDbBuildingServiceMember",
            [](TevbDbSchematicPipe& p) {
                uint32_t index = 0;
                return p.getStartJoint(index);
            },
            [](TevbDbSchematicPipe& p, const ZkDbObjectId& id) {
                uint32_t index = 0;
                p.getStartJoint(index);
                return p.setStartJoint(id, index);
            }),
        oneId<TevbDbSchematicPipe>(
            "TevbDbSchematicPipe", "end joint", "TevbDbBuildingServiceMember",
            [](TevbDbSchematicPipe& p) {
                uint32_t index = 0;
                return p.getEndJoint(index);
            },
            [](TevbDbSchematicPipe& p, const ZkDbObjectId& id) {
                uint32_t index = 0;
                p.getEndJoint(index);
                return p.setEndJoint(id, index);
            }),
        // Label curves.
        oneId<TevbDbLabelCurve>(
            "TevbDbLabelCurve", "style", "TevbDbLabelCurveStyle",
            [](TevbDbLabelCurve& l) { return l.getStyleId(); },
            [](TevbDbLabelCurve& l, const ZkDbObjectId& id) { return l.setStyleId(id); }),
        oneId<TevbDbLabelCurve>(
            "TevbDbLabelCurve", "path curve", "ZkDbCurve",
            [](TevbDbLabelCurve& l) { return l.getPathCurveId(); },
            [](TevbDbLabelCurve& l, const ZkDbObjectId& id) { return l.setPathCurve(id); }),
        // Engineering spaces and zones.
        oneId<TevbDbESpace>(
            "TevbDbESpace", "style", "TevDbSpaceStyle",
            [](TevbDbESpace& s) { return s.getImpForRead()->getStyleId(); },
            [](TevbDbESpace& s, const ZkDbObjectId& id) {
                return s.getImpForWrite()->setStyleId(id);
            }),
        oneId<TevbDbESpace>(
            "TevbDbESpace", "base reference", "TevbDbESpace",
            [](TevbDbESpace& s) { return s.getImpForRead()->getBaseReference(); },
            [](TevbDbESpace& s, const ZkDbObjectId& id) {
                return s.getImpForWrite()->setBaseReference(id);
            }),
        listedId<TevbDbESpace>(
            "TevbDbESpace", "base item", "TevbDbESpace",
            [](TevbDbESpace& s) { return s.getImpForRead()->getBaseItems(); },
            [](TevbDbESpace& s, const ZkDbObjectId& id) {
                return s.getImpForWrite()->addBaseItem(id);
            }),
        oneId<TevbDbESpace>(
            "TevbDbESpace", "first surface's style", "TevbDbDictRecord",
            [](TevbDbESpace& s) {
                const TevbESpaceSurface* surface = s.getImpForRead()->getSurfaceAt(0);
                return surface ? surface->getStyleId() : ZkDbObjectId();
            },
            [](TevbDbESpace& s, const ZkDbObjectId& id) {
                TevbESpaceSurface* surface = s.getSurface(0);
                return surface ? surface->setStyleId(id) : Zkad::eInvalidIndex;
            },
            hasSurface),
        oneId<TevbDbESpace>(
            "TevbDbESpace", "first surface's link", "TevbDbESpace",
            [](TevbDbESpace& s) {
                const TevbESpaceSurface* surface = s.getImpForRead()->getSurfaceAt(0);
                ZkDbObjectId space;
                int32_t other = -1;
                if (surface) surface->getLink(space, other);
                return space;
            },
            [](TevbDbESpace& s, const ZkDbObjectId& id) {
                TevbESpaceSurface* surface = s.getSurface(0);
                return surface ? surface->setLink(id, 0) : Zkad::eInvalidIndex;
            },
            hasSurface),
        oneId<TevbDbESpace>(
            "TevbDbESpace", "first surface linked", "TevbDbESpace",
            [](TevbDbESpace& s) {
                const TevbESpaceSurface* surface = s.getImpForRead()->getSurfaceAt(0);
                ZkDbObjectId space;
                int32_t other = -1;
                if (surface) surface->getLink(space, other);
                return space;
            },
            [](TevbDbESpace& s, const ZkDbObjectId& id) {
                const TevbESpaceSurface* surface = s.getImpForRead()->getSurfaceAt(0);
                return surface ? s.linkSurface(surface->getSurfaceId(), id, 0, false)
                               : Zkad::eInvalidIndex;
            },
            hasSurface),
        listedId<TevbDbESpace>(
            "TevbDbESpace", "opening style", "TevbDbDictRecord",
            [](TevbDbESpace& s) {
                std::vector<ZkDbObjectId> ids;
                if (const TevbESpaceSurfaceComponent* opening = firstOpening(s))
                    ids.push_back(opening->getStyleId());
                return ids;
            },
            [](TevbDbESpace& s, const ZkDbObjectId& id) {
                for (int32_t i = 0; i < s.getSurfaceCount(); ++i) {
                    TevbESpaceSurface* surface = s.getSurface(i);
                    if (surface && surface->getOpeningCount() > 0)
                        return surface->getOpening(0)->setStyleId(id);
                }
                return Zkad::eInvalidIndex;
            },
            hasOpening),
        listedId<TevbDbEZone>(
            "TevbDbEZone", "member space", "TevbDbESpace",
            [](TevbDbEZone& z) { return z.getMemberIds(); },
            [](TevbDbEZone& z, const ZkDbObjectId& id) { return z.addMember(id); }),
        // Zelcor45's sketch objects.
        oneId<TevbDbColGeometry>(
            "TevbDbColGeometry", "work plane", "TevbDbColWorkPlane",
            [](TevbDbColGeometry& g) { return g.workPlaneId(); },
            [](TevbDbColGeometry& g, const ZkDbObjectId& id) { return g.setWorkPlaneId(id); }),
        oneId<TevbDbColGeometry>(
            "TevbDbColGeometry", "source", "TevbDbColGeometry",
            [](TevbDbColGeometry& g) { return g.sourceId(); },
            [](TevbDbColGeometry& g, const ZkDbObjectId& id) { return g.setSource(id, 0); }),
        oneId<TevbDbColLine2d>(
            "TevbDbColLine2d", "start point", "TevbDbColPoint2d",
            [](TevbDbColLine2d& l) { return l.startPointId(); },
            [](TevbDbColLine2d& l, const ZkDbObjectId& id) { return l.setStartPointId(id); }),
        oneId<TevbDbColLine2d>(
            "TevbDbColLine2d", "end point", "TevbDbColPoint2d",
            [](TevbDbColLine2d& l) { return l.endPointId(); },
            [](TevbDbColLine2d& l, const ZkDbObjectId& id) { return l.setEndPointId(id); }),
        oneId<TevbDbColWorkPlaneLimit>(
            "TevbDbColWorkPlaneLimit", "work plane", "TevbDbColWorkPlane",
            [](TevbDbColWorkPlaneLimit& l) { return l.workPlaneId(); },
            [](TevbDbColWorkPlaneLimit& l, const ZkDbObjectId& id) {
                return l.setWorkPlaneId(id);
            }),
#define PAIR_GEOMETRY(CLASS, NAME, GET, SET)                                                       \
    oneId<CLASS>(                                                                                  \
        #CLASS, NAME, "TevbDbColGeometry", [](CLASS& c) { return c.GET(); },                       \
        [](CLASS& c, const ZkDbObjectId& id) { return c.SET(id); })
        PAIR_GEOMETRY(TevbDbColConCoincident, "first geometry", geometry1, setGeometry1),
        PAIR_GEOMETRY(TevbDbColConCoincident, "second geometry", geometry2, setGeometry2),
        PAIR_GEOMETRY(TevbDbColConPerpendicular, "first geometry", geometry1, setGeometry1),
        PAIR_GEOMETRY(TevbDbColConPerpendicular, "second geometry", geometry2, setGeometry2),
        PAIR_GEOMETRY(TevbDbColDimDistance, "first geometry", geometry1, setGeometry1),
        PAIR_GEOMETRY(TevbDbColDimDistance, "second geometry", geometry2, setGeometry2),
        PAIR_GEOMETRY(TevbDbColDimDistance, "direction line", directionLineId, setDirectionLineId),
#undef PAIR_GEOMETRY
        oneId<TevbDbColDimension>(
            "TevbDbColDimension", "parameter", "TevbDbColObject",
            [](TevbDbColDimension& d) { return d.parameterId(); },
            [](TevbDbColDimension& d, const ZkDbObjectId& id) { return d.setParameterId(id); }),
        oneId<TevbDbColProfile>(
            "TevbDbColProfile", "work plane", "TevbDbColWorkPlane",
            [](TevbDbColProfile& p) { return p.workPlaneId(); },
            [](TevbDbColProfile& p, const ZkDbObjectId& id) { return p.setWorkPlaneId(id); }),
        listedId<TevbDbColProfile>(
            "TevbDbColProfile", "geometry", "TevbDbColGeometry",
            [](TevbDbColProfile& p) {
                std::vector<ZkDbObjectId> ids;
                p.getGeometryIds(ids);
                return ids;
            },
            [](TevbDbColProfile& p, const ZkDbObjectId& id) { return p.addGeometry(id); }),
        oneId<TevbDbColModExtrusion>(
            "TevbDbColModExtrusion", "profile", "TevbDbColProfile",
            [](TevbDbColModExtrusion& e) { return e.profileId(); },
            [](TevbDbColModExtrusion& e, const ZkDbObjectId& id) { return e.setProfileId(id); }),
        oneId<TevbDbColModExtrusion>(
            "TevbDbColModExtrusion", "start plane", "TevbDbColWorkPlane",
            [](TevbDbColModExtrusion& e) { return e.startPlaneId(); },
            [](TevbDbColModExtrusion& e, const ZkDbObjectId& id) { return e.setStartPlaneId(id); }),
        oneId<TevbDbColModExtrusion>(
            "TevbDbColModExtrusion", "end plane", "TevbDbColWorkPlane",
            [](TevbDbColModExtrusion& e) { return e.endPlaneId(); },
            [](TevbDbColModExtrusion& e, const ZkDbObjectId& id) { return e.setEndPlaneId(id); }),
        listedId<TevbDbColWorkPlane>(
            "TevbDbColWorkPlane", "child", "TevbDbColGeometry",
            [](TevbDbColWorkPlane& p) { return p.getImpForRead()->children(); },
            [](TevbDbColWorkPlane& p, const ZkDbObjectId& id) { return p.addChild(id, true); }),
        // Any entity of the modules: its anchor's target, given through a new anchor (which
        // the entity adds to its drawing) or through the anchor it has.
        oneId<TevDbEntity>(
            "TevDbEntity", "anchor's target", "ZkDbCurve",
            [](TevDbEntity& e) {
                TevDbAnchor* anchor = nullptr;
                ZkDbObjectId id;
                if (e.openAnchor(anchor, ZkDb::kForRead) != Zkad::eOk) return id;
                if (const auto* toRef = TevDbAnchorToRef::cast(anchor)) id = toRef->getRefId();
                e.closeAnchor(anchor);
                return id;
            },
            [](TevDbEntity& e, const ZkDbObjectId& id) { return anchorOn(e, id); }),
        oneId<TevDbEntity>(
            "TevDbEntity", "target of the anchor it has", "ZkDbCurve",
            [](TevDbEntity& e) {
                TevDbAnchor* anchor = nullptr;
                ZkDbObjectId id;
                if (e.openAnchor(anchor, ZkDb::kForRead) != Zkad::eOk) return id;
                if (const auto* toRef = TevDbAnchorToRef::cast(anchor)) id = toRef->getRefId();
                e.closeAnchor(anchor);
                return id;
            },
            [](TevDbEntity& e, const ZkDbObjectId& id) {
                TevDbAnchor* anchor = nullptr;
                if (e.openAnchor(anchor, ZkDb::kForWrite) != Zkad::eOk) return Zkad::eKeyNotFound;
                auto* curve = TevbDbAnchorEntToCurve::cast(anchor);
                const Zkad::ErrorStatus es =
                    curve ? curve->setReferenceId(id) : Zkad::eNotApplicable;
                e.closeAnchor(anchor);
                return es;
            },
            hasAnchor),
    };
    return rows;
}

// ---- The check

constexpr const char* kReferenceBlock = "FOREIGN";

// What a refusal answers: the Parts' invalid input or wrong object, or a family's own word for a
// wrong object (a block that is no block, a definition of the wrong class).
bool isRefusal(Zkad::ErrorStatus es) {
    return es == Zkad::eInvalidInput || es == Zkad::eWrongObjectType ||
           es == Zkad::eNotABodyWrapper || es == Zkad::eWrongDatabase || es < 0;
}

std::vector<ZkDbObjectId> entitiesOf(const ZkDbObjectId& block) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
    return b ? b->entityIds() : std::vector<ZkDbObjectId>();
}

// The drawing of file opened as the host opens one, its filed values ended, and each external
// reference loaded that is loaded in `live` (the host's open leaves them to be loaded): the drawing
// made fresh in the state live is in.
std::unique_ptr<ZkDbDatabase> openFreshAs(VhHost& host, const std::string& file,
                                          ZkDbDatabase* live) {
    std::unique_ptr<ZkDbDatabase> fresh;
    EXPECT_EQ(host.openDrawing(file, fresh), Zkad::eOk) << host.lastError();
    if (!fresh) return fresh;
    std::vector<ZkDbObjectId> loaded;
    {
        ZkDbObjectPointer<ZkDbBlockTable> table(live->blockTableId(), ZkDb::kForRead);
        for (const ZkDbObjectId& id : table->recordIds())
            if (zkdbXrefDatabase(id)) loaded.push_back(id);
    }
    for (const ZkDbObjectId& id : loaded)
        EXPECT_EQ(zkdbReloadXref(fresh->getObjectId(id.handle())), Zkad::eOk);
    zkdbNoteDrawingValueChanged(fresh.get(), ZkDbDrawingValue::kAnyChange);
    if (TessalyServices* services = TessalyServices::instance())
        services->processMemberUpdates(fresh.get(), 0);
    return fresh;
}

// The object of the other drawing a setter is given: the twin (same handle) of the first id the
// member holds, when it opens there as the class the setter takes; else the member's own twin when
// it is of that class; else the first object of that class there.
ZkDbObjectId foreignCandidate(ZkDbDatabase* other, const IdSetter& setter,
                              const std::vector<ZkDbObjectId>& held, const ZkDbObjectId& member) {
    auto fits = [&](const ZkDbObjectId& id) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        return obj && classIsKindOf(obj->isA(), setter.takes);
    };
    for (const ZkDbObjectId& id : held) {
        if (id.isNull()) continue;
        const ZkDbObjectId twin = other->getObjectId(id.handle());
        if (!twin.isNull() && fits(twin)) return twin;
    }
    if (const ZkDbObjectId twin = other->getObjectId(member.handle()); !twin.isNull() && fits(twin))
        return twin;
    for (const ZkDbObject* obj : other->objectsInHandleOrder())
        if (!obj->isErased() && classIsKindOf(obj->isA(), setter.takes)) return obj->objectId();
    return ZkDbObjectId();
}

std::string idsText(const std::vector<ZkDbObjectId>& ids) {
    std::string text;
    for (const ZkDbObjectId& id : ids)
        text += (text.empty() ? "" : " ") + id.asString() + (id.database() ? "" : "(no drawing)");
    return text;
}

// One query's answer over the members: each member's draw in each of the sample's view kinds
// (from plan), and its listing.
struct MemberAnswers {
    std::vector<std::vector<ZkGiPrimitive>> draws;
    std::string listing;
    std::string box;
    // Whether the member answered anything to compare (a constraint draws nothing in plan and
    // lists nothing; its box it answers).
    bool showsAnything() const {
        return !listing.empty() || !box.empty() ||
               std::any_of(draws.begin(), draws.end(),
                           [](const std::vector<ZkGiPrimitive>& d) { return !d.empty(); });
    }
};

std::map<uint64_t, MemberAnswers> askMembers(ZkDbDatabase* db, const std::vector<int>& kinds,
                                             const std::vector<uint64_t>& handles) {
    zkdbSetWorkingDatabase(db);
    std::map<uint64_t, MemberAnswers> out;
    for (uint64_t handle : handles) {
        const ZkDbObjectId id = db->getObjectId(handle);
        MemberAnswers& a = out[handle];
        for (int kind : kinds) {
            OneDraw draw(db, DrawOptions().viewKind(kind));
            draw.context().drawEntity(id);
            a.draws.push_back(draw.primitives());
        }
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
        TevListWriter list;
        if (const TevDbEntity* tev = e ? TevDbEntity::cast(e.object()) : nullptr) tev->list(list);
        for (const std::string& line : list.lines())
            a.listing += line + "\n";
        ZkDbExtents box;
        if (e && e->getGeomExtents(box) == Zkad::eOk)
            a.box = checkPointText(box.minPoint) + ".." + checkPointText(box.maxPoint);
    }
    return out;
}

// The classes whose members show nothing a drawing asks of them: no draw in the sample's view
// kinds, no listing, no box. A constraint and a profile are drawn by the work plane's display of
// its sketch and the modifiers that use them, not by themselves.
const char* const kShowsNothing[] = {"TevbDbColConCoincident", "TevbDbColConPerpendicular",
                                     "TevbDbColProfile"};

bool showsNothing(const std::string& cls) {
    return std::find(std::begin(kShowsNothing), std::end(kShowsNothing), cls) !=
           std::end(kShowsNothing);
}

class ForeignIds : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        host_ = &loadedHost();
        const ClassRow* row = sampleClassRow(GetParam());
        ASSERT_TRUE(row);
        for (const SampleDrawing& s : sampleDrawings())
            if (std::string(row->sample) == s.name) sample_ = &s;
        ASSERT_TRUE(sample_);
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("foreignids_" + GetParam() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& file) const { return (dir_ / file).string(); }

    // The setters that apply to a member of the class.
    std::vector<const IdSetter*> settersOf(const ZkDbObjectId& member) const {
        std::vector<const IdSetter*> out;
        ZkDbObjectPointer<ZkDbObject> obj(member, ZkDb::kForRead);
        for (const IdSetter& s : idSetters())
            if (obj && classIsKindOf(obj->isA(), s.cls)) out.push_back(&s);
        return out;
    }

    // The member given the other drawing's object in the drawing: refused, and the member holds
    // what it held.
    void giveInDrawing(const ZkDbObjectId& member, const IdSetter& s, ZkDbDatabase* other,
                       const char* from) {
        std::vector<ZkDbObjectId> before;
        {
            ZkDbObjectPointer<ZkDbObject> obj(member, ZkDb::kForRead);
            ASSERT_TRUE(obj) << GetParam() << " does not open (" << obj.openStatus() << ") before "
                             << s.name << " is given";
            if (s.has && !s.has(*obj.object())) return;
            before = s.held(*obj.object());
        }
        const ZkDbObjectId foreign = foreignCandidate(other, s, before, member);
        if (foreign.isNull()) {
            std::printf("%s: %s: %s holds none\n", GetParam().c_str(), s.name, from);
            return;
        }
        ++tried_;
        Zkad::ErrorStatus es;
        std::vector<ZkDbObjectId> after;
        {
            ZkDbObjectPointer<ZkDbObject> obj(member, ZkDb::kForWrite);
            ASSERT_TRUE(obj) << GetParam() << " does not open (" << obj.openStatus() << ") for "
                             << s.name;
            es = s.set(*obj.object(), foreign);
            after = s.held(*obj.object());
        }
        EXPECT_TRUE(isRefusal(es)) << GetParam() << " in the drawing: " << s.name << " given "
                                   << from << "'s " << foreign.asString() << " answers " << es;
        EXPECT_EQ(after, before) << GetParam() << " in the drawing: " << s.name << " given " << from
                                 << "'s object holds " << idsText(after);
    }

    // A copy of the member made outside any drawing, given the other drawing's object, then
    // appended to the drawing: the setter or the append refuses.
    void giveBeforeAppend(ZkDbDatabase* db, const ZkDbObjectId& member, const IdSetter& s,
                          ZkDbDatabase* other, const char* from) {
        ZkDbObject* copy = nullptr;
        std::vector<ZkDbObjectId> held;
        {
            ZkDbObjectPointer<ZkDbObject> obj(member, ZkDb::kForRead);
            ASSERT_TRUE(obj) << GetParam() << " does not open to be copied";
            copy = obj->clone();
            held = s.held(*obj.object());
        }
        ASSERT_TRUE(copy) << GetParam() << " does not copy";
        if (s.has && !s.has(*copy)) {
            copy->close();
            return;
        }
        const ZkDbObjectId foreign = foreignCandidate(other, s, held, member);
        if (foreign.isNull()) {
            copy->close();
            return;
        }
        ++tried_;
        const Zkad::ErrorStatus given = s.set(*copy, foreign);
        if (given == Zkad::eNoDatabase || given == Zkad::eNullObjectId ||
            given == Zkad::eNullObjectPointer) {
            // The setter takes an id only in a drawing (an anchor, a zone's member, a line's
            // source projected onto its work plane).
            copy->close();
            return;
        }
        if (given != Zkad::eOk) {
            EXPECT_TRUE(isRefusal(given)) << GetParam() << " before the append: " << s.name
                                          << " given " << from << "'s object answers " << given;
            copy->close();
            return;
        }
        const std::vector<ZkDbObjectId> holds = s.held(*copy);
        if (std::find(holds.begin(), holds.end(), foreign) == holds.end()) {
            // Taken and not stored (connectors that have a style keep it): nothing to refuse.
            copy->close();
            return;
        }
        ZkDbObjectId id;
        Zkad::ErrorStatus appended;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            appended = space->appendZkDbEntity(id, ZkDbEntity::cast(copy));
        }
        EXPECT_TRUE(isRefusal(appended))
            << GetParam() << " before the append: " << s.name << " given " << from << "'s "
            << foreign.asString() << ", then appended: the append answers " << appended;
        // Appended, the copy is the drawing's and open for write; refused, it is still ours:
        // either way a close ends it.
        copy->close();
    }

    // The whole check, in the child process.
    void check();

    VhHost* host_ = nullptr;
    const SampleDrawing* sample_ = nullptr;
    std::filesystem::path dir_;
    int tried_ = 0;
};

void ForeignIds::check() {
    std::unique_ptr<ZkDbDatabase> built = host_->newDrawing();
    ZkDbDatabase* db = built.get();
    sample_->build(db);
    ASSERT_EQ(tevbSetSettingsBit19(db, true, false), Zkad::eOk);

    // The members of the class, and every entity of the sample whose filing is compared.
    std::vector<ZkDbObjectId> members;
    std::vector<uint64_t> entities;
    for (const ZkDbObjectId& id : entitiesOf(db->modelSpaceId())) {
        entities.push_back(id.handle());
        if (classOfObject(id) == GetParam()) members.push_back(id);
    }
    ASSERT_FALSE(members.empty()) << "the " << sample_->name << " sample holds no " << GetParam();
    const ZkDbObjectId member = members.front();
    const std::vector<const IdSetter*> setters = settersOf(member);
    if (setters.empty()) {
        std::printf("%s stores no id: it has no setter of one\n", GetParam().c_str());
        return;
    }

    // The sample as built, and the same file opened beside it as a second drawing and
    // attached to it as an external reference shown in model space.
    {
        ZkDbDatabase::UndoRecordingPause pause(db);
        ASSERT_EQ(host_->saveDrawing(db, path("built.vdw")), Zkad::eOk) << host_->lastError();
    }
    std::filesystem::copy_file(path("built.vdw"), path("foreign.vdw"));
    std::unique_ptr<ZkDbDatabase> second;
    ASSERT_EQ(host_->openDrawing(path("foreign.vdw"), second), Zkad::eOk) << host_->lastError();
    ZkDbObjectId block, reference;
    ASSERT_EQ(zkdbAttachXref(block, db, path("foreign.vdw"), kReferenceBlock), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* ref = new ZkDbBlockReference(ZkGePoint3d::kOrigin, block);
        ASSERT_EQ(space->appendZkDbEntity(reference, ref), Zkad::eOk);
        ref->close();
    }
    if (TessalyServices* services = TessalyServices::instance())
        services->processMemberUpdates(db, 0);
    ZkDbDatabase* referenced = zkdbXrefDatabase(block);
    ASSERT_TRUE(referenced);

    // The members asked once, so that they keep what they keep.
    std::vector<int> kinds = sample_->views.empty() ? std::vector<int>{1, 2} : sample_->views;
    std::vector<uint64_t> handles;
    for (const ZkDbObjectId& id : members)
        handles.push_back(id.handle());
    askMembers(db, kinds, handles);

    // Every id given, in one recorded command with the erase of the reference.
    db->setUndoRecording(false);
    db->setUndoRecording(true);
    for (const IdSetter* s : setters) {
        SCOPED_TRACE(s->name);
        giveInDrawing(member, *s, second.get(), "the second drawing");
        giveInDrawing(member, *s, referenced, "the reference's drawing");
        giveBeforeAppend(db, member, *s, second.get(), "the second drawing");
        giveBeforeAppend(db, member, *s, referenced, "the reference's drawing");
    }
    {
        ZkDbObjectPointer<ZkDbEntity> ref(reference, ZkDb::kForWrite);
        ASSERT_TRUE(ref);
        ASSERT_EQ(ref->erase(), Zkad::eOk);
    }

    // The drawings go: the second one closes, the reference's is reloaded and unloaded; the
    // erase is undone and redone, and the reference's drawing comes back.
    host_->closeDrawing(second);
    ASSERT_EQ(zkdbReloadXref(block), Zkad::eOk);
    ASSERT_EQ(zkdbUnloadXref(block), Zkad::eOk);
    zkdbSetWorkingDatabase(db);
    ASSERT_EQ(db->undo(), Zkad::eOk);
    ASSERT_EQ(db->redo(), Zkad::eOk);
    db->setUndoRecording(false);
    ASSERT_EQ(zkdbReloadXref(block), Zkad::eOk);
    if (TessalyServices* services = TessalyServices::instance())
        services->processMemberUpdates(db, 0);

    // It draws and lists as the drawing made fresh in that state, and files its members as
    // built.
    const std::map<uint64_t, MemberAnswers> got = askMembers(db, kinds, handles);
    ASSERT_EQ(host_->saveDrawing(db, path("after.vdw")), Zkad::eOk) << host_->lastError();
    std::unique_ptr<ZkDbDatabase> fresh = openFreshAs(*host_, path("after.vdw"), db);
    ASSERT_TRUE(fresh);
    const std::map<uint64_t, MemberAnswers> want = askMembers(fresh.get(), kinds, handles);
    for (uint64_t h : handles) {
        const MemberAnswers& w = want.at(h);
        const MemberAnswers& g = got.at(h);
        // The fresh member answers something, so that the comparison compares; but a class
        // that shows nothing at all, whose ids only its filing below compares.
        EXPECT_EQ(w.showsAnything(), !showsNothing(GetParam()))
            << GetParam() << " " << ZkDbObjectId(nullptr, h).asString()
            << (w.showsAnything() ? " now shows something: take it off kShowsNothing"
                                  : " shows nothing fresh");
        for (size_t k = 0; k < kinds.size(); ++k)
            EXPECT_TRUE(sameDrawAndLooks(w.draws[k], g.draws[k]))
                << GetParam() << " " << ZkDbObjectId(nullptr, h).asString() << ", view kind "
                << kinds[k];
        EXPECT_EQ(g.listing, w.listing) << GetParam();
        EXPECT_EQ(g.box, w.box) << GetParam();
    }
    EXPECT_TRUE(fileRowsAreWhatTheObjectsFileNow(path("after.vdw"), *fresh));
    host_->closeDrawing(fresh);
    std::vector<SavedRow> before, after;
    ASSERT_TRUE(readSavedRows(path("built.vdw"), before));
    ASSERT_TRUE(readSavedRows(path("after.vdw"), after));
    std::map<uint64_t, const SavedRow*> afterBy;
    for (const SavedRow& r : after)
        afterBy[r.handle] = &r;
    for (const SavedRow& r : before) {
        if (std::find(entities.begin(), entities.end(), r.handle) == entities.end()) continue;
        const SavedRow* a = afterBy.count(r.handle) ? afterBy.at(r.handle) : nullptr;
        ASSERT_TRUE(a) << r.className << " " << r.handle << " was not saved";
        EXPECT_TRUE(a->className == r.className && a->erased == r.erased && a->data == r.data)
            << GetParam() << ": " << r.className << " "
            << ZkDbObjectId(nullptr, r.handle).asString() << " files otherwise than as built";
    }
    host_->closeDrawing(built);
    std::printf("%s: %zu setters, %d ids given\n", GetParam().c_str(), setters.size(), tried_);
}

TEST_P(ForeignIds, EveryIdOfAnotherDrawingIsRefusedAndNothingReadsItAfterItWent) {
    const ChildEnd end = runInChildWithFilledFreedMemory([this] { check(); });
    EXPECT_TRUE(end.clean()) << GetParam() << ": the check's child " << end;
}

std::vector<std::string> checkedClassNames() {
    std::vector<std::string> names;
    for (const ClassRow& row : sampleCheckedClasses())
        names.push_back(row.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, ForeignIds, ::testing::ValuesIn(checkedClassNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// ---- A referenced drawing going while its reference is erased

// One order of steps over the building drawing, which shows the sample through two references
// of an external reference: the first reference erased and the drawing reloaded, unloaded or let
// go with every reference erased in one step, or another drawing attached before the reload;
// then the erase undone and redone. After each step the command ends; the building then draws as
// it does made fresh in that state.
struct ReferenceOrder {
    const char* name;
    std::function<void(ZkDbDatabase* db, const ZkDbObjectId& block,
                       const std::vector<ZkDbObjectId>& references, const std::string& another)>
        steps;
};

void endCommand(ZkDbDatabase* db) {
    if (TessalyServices* services = TessalyServices::instance())
        services->processMemberUpdates(db, 0);
}

void erase(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->erase(), Zkad::eOk);
}

// The erase undone, the command ended, then redone and undone again: the reference shows the
// drawing as it stands.
void undoRedoUndo(ZkDbDatabase* db) {
    for (auto step : {&ZkDbDatabase::undo, &ZkDbDatabase::redo, &ZkDbDatabase::undo}) {
        ASSERT_EQ((db->*step)(), Zkad::eOk);
        endCommand(db);
    }
}

const std::vector<ReferenceOrder>& referenceOrders() {
    static const std::vector<ReferenceOrder> orders{
        {"ErasedThenReloaded",
         [](ZkDbDatabase* db, const ZkDbObjectId& block, const std::vector<ZkDbObjectId>& refs,
            const std::string&) {
             erase(refs[0]);
             endCommand(db);
             ASSERT_EQ(zkdbReloadXref(block), Zkad::eOk);
             endCommand(db);
             undoRedoUndo(db);
         }},
        {"ErasedThenUnloaded",
         [](ZkDbDatabase* db, const ZkDbObjectId& block, const std::vector<ZkDbObjectId>& refs,
            const std::string&) {
             erase(refs[0]);
             endCommand(db);
             ASSERT_EQ(zkdbUnloadXref(block), Zkad::eOk);
             endCommand(db);
             undoRedoUndo(db);
         }},
        {"AllErasedAndUnloadedInOneStep",
         [](ZkDbDatabase* db, const ZkDbObjectId& block, const std::vector<ZkDbObjectId>& refs,
            const std::string&) {
             for (const ZkDbObjectId& ref : refs)
                 erase(ref);
             ASSERT_EQ(zkdbUnloadXref(block), Zkad::eOk);
             endCommand(db);
             undoRedoUndo(db);
             ASSERT_EQ(zkdbReloadXref(block), Zkad::eOk);
             endCommand(db);
         }},
        {"ErasedAnotherAttachedThenReloaded",
         [](ZkDbDatabase* db, const ZkDbObjectId& block, const std::vector<ZkDbObjectId>& refs,
            const std::string& another) {
             erase(refs[0]);
             ZkDbObjectId other;
             ASSERT_EQ(zkdbAttachXref(other, db, another, "ANOTHER"), Zkad::eOk);
             ASSERT_EQ(zkdbReloadXref(block), Zkad::eOk);
             endCommand(db);
             undoRedoUndo(db);
         }},
    };
    return orders;
}

struct OrderCase {
    std::string sample;
    const ReferenceOrder* order;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.sample << " " << c.order->name;
}

class ReferencedDrawingGoes : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override {
        host_ = &loadedHost();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("referencegoes_" + GetParam().sample + GetParam().order->name + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& file) const { return (dir_ / file).string(); }

    // The drawing's haloed view as the host renders it at the end of a command.
    static std::string haloed(ZkDbDatabase* db) {
        endCommand(db);
        return haloedView(db);
    }
    // The sample saved to file.
    void saveSample(const std::string& name, const std::string& file) {
        for (const SampleDrawing& s : sampleDrawings()) {
            if (name != s.name) continue;
            std::unique_ptr<ZkDbDatabase> made = host_->newDrawing();
            s.build(made.get());
            ASSERT_EQ(host_->saveDrawing(made.get(), file), Zkad::eOk) << host_->lastError();
            host_->closeDrawing(made);
            return;
        }
        FAIL() << "no sample " << name;
    }
    void check();

    VhHost* host_ = nullptr;
    std::filesystem::path dir_;
};

void ReferencedDrawingGoes::check() {
    const std::string shown = path(GetParam().sample + ".vdw");
    const std::string another = path("another.vdw");
    saveSample(GetParam().sample, shown);
    saveSample("wiring", another);
    std::unique_ptr<ZkDbDatabase> host = host_->newDrawing();
    ZkDbDatabase* db = host.get();
    sampleBuildBuilding(db);
    ZkDbObjectId block;
    ASSERT_EQ(zkdbAttachXref(block, db, shown, "SHOWN"), Zkad::eOk);
    std::vector<ZkDbObjectId> refs;
    for (const ZkGePoint3d& at : {ZkGePoint3d(15, 10, 0), ZkGePoint3d(-15, -10, 0)}) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* ref = new ZkDbBlockReference(at, block);
        ZkDbObjectId id;
        ASSERT_EQ(space->appendZkDbEntity(id, ref), Zkad::eOk);
        ref->close();
        refs.push_back(id);
    }
    const std::string before = haloed(db);
    db->setUndoRecording(false);
    db->setUndoRecording(true);
    GetParam().order->steps(db, block, refs, another);
    if (::testing::Test::HasFatalFailure()) return;
    db->setUndoRecording(false);
    const std::string after = haloed(db);
    EXPECT_NE(before.find("<path"), std::string::npos) << "the building draws";
    EXPECT_NE(after.find("<path"), std::string::npos) << "the building draws after";
    ASSERT_EQ(host_->saveDrawing(db, path("after.vdw")), Zkad::eOk) << host_->lastError();
    std::unique_ptr<ZkDbDatabase> fresh = openFreshAs(*host_, path("after.vdw"), db);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(after, haloed(fresh.get())) << "the drawing draws otherwise than made fresh";
    host_->closeDrawing(fresh);
    host_->closeDrawing(host);
}

TEST_P(ReferencedDrawingGoes, TheDrawingDrawsAsMadeFresh) {
    const ChildEnd end = runInChildWithFilledFreedMemory([this] { check(); });
    EXPECT_TRUE(end.clean()) << GetParam().sample << ", " << GetParam().order->name
                             << ": the child " << end;
}

std::vector<OrderCase> orderCases() {
    std::vector<OrderCase> cases;
    for (const char* sample : {"building", "wiring", "labelling"})
        for (const ReferenceOrder& order : referenceOrders())
            cases.push_back({sample, &order});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SamplesAndOrders, ReferencedDrawingGoes, ::testing::ValuesIn(orderCases()),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                             return info.param.sample + "_" + info.param.order->name;
                         });

} // namespace

} // namespace foreignids_test
