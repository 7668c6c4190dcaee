/*
 * Shared helpers that build drawing objects for the samples and put them in a database, from
 * single entities and blocks up to styles, definitions and anchored lines. Most library statuses
 * go through sampleCheck, which counts and prints a refusal but lets the build go on, so one
 * refused step costs a part of the drawing and not the whole. The adding functions take over the
 * raw pointer they are given: an accepted object is closed and from then on reached by its id, a
 * refused one is deleted. Callers therefore fill an object in before adding it, or open it again
 * by id.
 */
#include "kit.h"

#include "samples.h"

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/family/circuitproperties.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tevbase/profile.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/schematic/schematic.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"

#include <atomic>
#include <cstdio>
#include <memory>

namespace {
// Atomic, so that steps counted from several threads are not lost. Nothing resets it, so it covers
// the whole run of the process.
std::atomic<int> refused{0};
} // namespace

// To get the refusals of one build, take the difference between a call before it and a call after
// it.
int sampleRefusedSteps() {
    return refused;
}

// Any status but eOk counts as refused. The result tells the caller whether ownership passed,
// which is why many calls below delete their object when this is false.
bool sampleCheck(Zkad::ErrorStatus es, const char* what) {
    if (es == Zkad::eOk) return true;
    ++refused;
    std::fprintf(stderr, "samples: %s: %s\n", what, Zkad::errorStatusText(es));
    return false;
}

// The entity pointer must not be used after this call, whichever way it ends. If model space does
// not open, the returned id is null.
ZkDbObjectId sampleAppend(ZkDbDatabase* db, ZkDbEntity* entity) {
    ZkDbObjectId id;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    if (!sampleCheck(space.openStatus(), "model space")) {
        delete entity;
        return id;
    }
    // The class name serves as the label, so that a refusal tells which kind of entity was turned
    // down.
    if (sampleCheck(space->appendZkDbEntity(id, entity),
                    entity->isA() ? entity->isA()->name().c_str() : "an entity"))
        entity->close();
    else
        delete entity;
    return id;
}

// The pointer is tested before setAt, so a dictionary that did not open is not dereferenced; the
// object is then deleted and the id stays null.
ZkDbObjectId sampleAddNamed(ZkDbDatabase* db, const std::string& name, ZkDbObject* object) {
    ZkDbObjectId id;
    ZkDbObjectPointer<ZkDbDictionary> named(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
    if (named && sampleCheck(named->setAt(name, object, id), name.c_str()))
        object->close();
    else
        delete object;
    return id;
}

// The record joins the table first and the lines are appended to it afterwards. A refused line is
// dropped alone: the block keeps the others and its id is still returned.
ZkDbObjectId sampleAddBlock(ZkDbDatabase* db, const std::string& name,
                            const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>& lines) {
    ZkDbObjectId block;
    ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
    if (!sampleCheck(table.openStatus(), "block table")) return block;
    auto* record = new ZkDbBlockTableRecord;
    record->setName(name);
    if (!sampleCheck(table->add(block, record), name.c_str())) {
        delete record;
        return ZkDbObjectId();
    }
    for (const auto& [from, to] : lines) {
        ZkDbObjectId id;
        auto* line = new ZkDbLine(from, to);
        if (sampleCheck(record->appendZkDbEntity(id, line), "block line"))
            line->close();
        else
            delete line;
    }
    record->close();
    return block;
}

ZkDbObjectId sampleAddSquareBlock(ZkDbDatabase* db, const std::string& name, double half) {
    return sampleAddBlock(db, name,
                          {{{-half, -half, 0}, {-half, half, 0}},
                           {{-half, half, 0}, {half, half, 0}},
                           {{half, half, 0}, {half, -half, 0}},
                           {{half, -half, 0}, {-half, -half, 0}}});
}

void sampleAppendToBlock(const ZkDbObjectId& blockId, ZkDbEntity* entity) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> record(blockId, ZkDb::kForWrite);
    ZkDbObjectId id;
    // The open status is checked before the record is used, and both failures end in the one
    // delete.
    if (sampleCheck(record.openStatus(), "block") &&
        sampleCheck(record->appendZkDbEntity(id, entity), "block entity"))
        entity->close();
    else
        delete entity;
}

ZkDbObjectId sampleAddPartStyle(ZkDbDatabase* db, const std::string& name,
                                TevbDbMvPartBaseDef* style, const ZkDbObjectId& block,
                                const ZkGePoint3d& connector) {
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(block);
    view->setAllViewDirections(true);
    view->setAppliesToAllReps(1);
    if (!sampleCheck(style->addViewDef(view), "part view")) delete view;
    auto* c = new TevbMvPartConnector;
    c->setPosition(connector);
    // The direction points from the origin out to the connector: (0, 2, 0) gives (0, 1, 0). A
    // connector at the origin has no such direction, and a zero vector cannot be normalised, so it
    // keeps the one it was made with.
    if (!connector.asVector().isZeroLength()) c->setDirection(connector.asVector().normal());
    c->setSystemType(kTevbPowerSystemType);
    // In the electric domain, as the wires' connectors are: the connector styles join only
    // connectors of one domain, so a part whose connector has none is never a wire's neighbour
    // (the wires meeting at it would take it for a bare junction of wires).
    c->setDomain(kTevbElectricDomain);
    if (!sampleCheck(style->addConnector(c), "part connector")) delete c;
    return sampleAddNamed(db, name, style);
}

// The plane is written to the piece as its type code: the isometric riser passes 0, 1 and 2 for
// left, top and right. A negative plane leaves the code alone.
ZkDbObjectId sampleAddSchematicLine(ZkDbDatabase* db, const ZkDbObjectId& style,
                                    const ZkDbObjectId& connectorStyle, const ZkGePoint3d& from,
                                    const ZkGePoint3d& to, int plane) {
    auto* s = new TevbDbSchematic;
    std::unique_ptr<ZkGeCurve3d> piece = std::make_unique<ZkGeLineSeg3d>(from, to);
    sampleCheck(s->appendPieceCurve(piece, ZkGeVector3d::kZAxis), "line piece");
    s->setStyleId(style);
    s->updateEndMarks();
    s->syncConnectionComponents(connectorStyle, 0);
    // Piece 0 is there only if the curve above was accepted, hence the test before it is used.
    if (TevbImpSchematic* imp = s->getImpForWrite(); plane >= 0 && imp && imp->getPiece(0))
        sampleCheck(imp->getPiece(0)->setTypeCode(plane), "line plane");
    return sampleAppend(db, s);
}

// The anchor stores a distance from the line's start, measured straight, so it matches the length
// along the line only where that is straight from its start to the point. A riser from (0, 0, 0)
// with a valve at (0, 9, 0) gets 9.
void sampleAnchorToLine(const ZkDbObjectId& lineId, const ZkDbObjectId& id, const ZkGePoint3d& at) {
    ZkGePoint3d start;
    {
        ZkDbObjectPointer<TevbDbSchematic> line(lineId, ZkDb::kForRead);
        if (!line || !sampleCheck(line->getStartPoint(start), "line start")) return;
    }
    auto* anchor = new TevbDbAnchorEntToCurve;
    sampleCheck(anchor->setReferenceId(lineId), "anchor line");
    anchor->getPosition()->setDistance(start.distanceTo(at));
    ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForWrite);
    // The entity owns the anchor once it accepts it; if it does not open or refuses, the anchor is
    // still ours to delete.
    if (!entity || !sampleCheck(entity->setAnchor(anchor), "anchor")) delete anchor;
}

ZkDbObjectId sampleProfileDef(ZkDbDatabase* db, int kind, double width, double height) {
    std::string name;
    ZkDbObjectId id;
    // The call fills in the name as well as the id, and the lookup below depends on that name.
    sampleCheck(tevbAddNamedProfileDef(name, id, db, kind, width, height, width, height),
                "profile definition");
    // A size already defined adds nothing and leaves the id null: the definition of that name
    // is the one wanted.
    if (id.isNull()) TevbDictProfileDef(db).getAt(name, id);
    return id;
}

// Turns a two-ended fitting about Z until its path leaves the first end along the given direction,
// and hands back the ends as they lie after the turn. On a failure before the rotation is set, the
// fitting is left unturned.
Zkad::ErrorStatus sampleTurnFittingToLeave(TevbImpFitting* imp, const ZkGeVector3d& along,
                                           std::vector<ZkGePoint3d>& ends) {
    ends.clear();
    Zkad::ErrorStatus es = imp->getEndPoints(ends);
    if (es != Zkad::eOk) return es;
    std::unique_ptr<ZkGeCurve3d> path = imp->getBoundCurve(0);
    if (!path || ends.size() != 2) return Zkad::eInvalidInput;
    // The direction the path leaves the first end in.
    const ZkGeInterval range = path->interval();
    // The path may be drawn from either end. If it runs from (5, 0, 0) to a first end at (0, 0,
    // 0), its derivative there points to -X, into the end, and is negated to give +X, away from
    // it.
    const bool atStart = path->evalPoint(range.lowerBound()).isEqualTo(ends[0]);
    ZkGeVector3d leaves = path->firstDeriv(atStart ? range.lowerBound() : range.upperBound());
    if (!atStart) leaves = -leaves;
    imp->setRotation(leaves.angleTo(along, ZkGeVector3d::kZAxis));
    // The turn moves the ends, so those read earlier no longer hold.
    ends.clear();
    es = imp->getEndPoints(ends);
    if (es != Zkad::eOk) return es;
    return ends.size() == 2 ? Zkad::eOk : Zkad::eInvalidInput;
}

// Each path becomes one segment with a rectangular profile. A positive endWidth adds an end
// profile of that width and the same height, so the segment tapers; otherwise no end profile is
// set.
ZkDbObjectId sampleAddFittingDef(ZkDbDatabase* db, const std::string& name,
                                 std::vector<std::unique_ptr<ZkGeCurve3d>> paths, double width,
                                 double height, double endWidth) {
    auto* def = new TevbDbFittingDef;
    for (std::unique_ptr<ZkGeCurve3d>& path : paths) {
        auto sweep = std::make_unique<TevbGeCurveSweep>();
        sampleCheck(sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis), "definition path");
        auto profile = std::make_unique<TevProfile>();
        sampleCheck(profile->makeRectangle(width, height), "definition profile");
        sampleCheck(sweep->setStartProfile(std::move(profile)), "definition start profile");
        if (endWidth > 0.0) {
            auto end = std::make_unique<TevProfile>();
            sampleCheck(end->makeRectangle(endWidth, height), "definition end profile");
            sampleCheck(sweep->setEndProfile(std::move(end)), "definition end profile");
        }
        sweep->setStartRotation(0.0);
        sweep->setEndRotation(kTevbSweepUnsetRotation);
        // The definition takes the sweep, kept or not.
        if (!sampleCheck(def->addSegment(sweep.release()), "definition segment")) {
            // One refused segment gives up the whole definition, so that none is stored with a leg
            // missing.
            delete def;
            return ZkDbObjectId();
        }
    }
    return sampleAddTo<TevbDictFittingDef>(db, name, def);
}

// The straight run is split at the origin so that all three legs meet there. A leg of 3 puts the
// ends at (-3, 0, 0), (3, 0, 0) and (0, 3, 0).
ZkDbObjectId sampleAddTeeDef(ZkDbDatabase* db, const std::string& name, double width, double height,
                             double leg) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> legs;
    legs.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(-leg, 0, 0), ZkGePoint3d::kOrigin));
    legs.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d::kOrigin, ZkGePoint3d(leg, 0, 0)));
    legs.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d::kOrigin, ZkGePoint3d(0, leg, 0)));
    return sampleAddFittingDef(db, name, std::move(legs), width, height);
}

void sampleSetCatalogSize(TevbDbDictRecord* style, double width, double height) {
    TevbPartCatalogData* record = style ? style->getPartCatalogData() : nullptr;
    // A null style and a style without a record are turned into one status here, so that both are
    // counted and printed.
    if (!sampleCheck(record ? Zkad::eOk : Zkad::eNullObjectPointer, "catalog record")) return;
    auto add = [record](int32_t propertyId, double size) {
        auto* field = new TevbPartCatalogDataField;
        sampleCheck(field->setPropertyId(propertyId), "catalog size");
        sampleCheck(field->setDoubleValue(size), "catalog size");
        if (!sampleCheck(record->addField(field), "catalog size")) delete field;
    };
    // The height picks the form: with 4 by 2, field 604 gets 4 and field 603 gets 2. With a height
    // of 0, as for the round duct 2 across, the single field 600 gets 2.
    if (height > 0.0) {
        add(604, width);
        add(603, height);
    } else {
        add(600, width);
    }
}
