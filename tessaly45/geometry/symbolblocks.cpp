#include "tessaly45/geometry/symbolblocks.h"

#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/polyline.h"
#include "zk/db/linetype.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <cmath>
#include <string>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

ZkDbDatabase* drawingOf(ZkDbDatabase* db) {
    return db ? db : zkdbWorkingDatabase();
}

// The linetype hidden entities take: "HIDDEN", loaded when missing; empty when it cannot be had.
std::string hiddenLinetype(ZkDbDatabase* db) {
    db = drawingOf(db);
    if (!db) return std::string();
    ZkDbObjectId id;
    if (zkdbLinetypeIdByName(db, "HIDDEN", id) == Zkad::eOk) return "HIDDEN";
    zkdbLoadLineTypeFile("HIDDEN", kZkDefaultLinetypeFile, db);
    if (zkdbLinetypeIdByName(db, "HIDDEN", id) == Zkad::eOk) return "HIDDEN";
    return std::string();
}

// How the entities of one appender call look.
struct Look {
    bool invisible = false;
    std::string linetype; // empty: the default
};

void append(ZkDbBlockTableRecord* record, ZkDbEntity* entity, const Look& look) {
    if (!record) {
        delete entity;
        return;
    }
    if (!look.linetype.empty()) entity->setLinetype(look.linetype, true);
    if (look.invisible) entity->setVisibility(ZkDb::kInvisible, true);
    ZkDbObjectId id;
    if (record->appendZkDbEntity(id, entity) != Zkad::eOk) {
        delete entity;
        return;
    }
    entity->close();
}

Look lookOf(bool invisible, bool hidden, ZkDbDatabase* db) {
    Look look;
    look.invisible = invisible;
    if (hidden) look.linetype = hiddenLinetype(db);
    return look;
}

void line(ZkDbBlockTableRecord* r, double x0, double y0, double x1, double y1,
          const Look& look = Look()) {
    append(r, new ZkDbLine({x0, y0, 0}, {x1, y1, 0}), look);
}

// An arc in the XY plane, counter-clockwise from a to b degrees.
void arc(ZkDbBlockTableRecord* r, double cx, double cy, double a, double b,
         const Look& look = Look()) {
    append(r, new ZkDbArc({cx, cy, 0}, ZkGeVector3d::kZAxis, 1.0, a * kDeg, b * kDeg), look);
}

void circle(ZkDbBlockTableRecord* r, const Look& look) {
    append(r, new ZkDbCircle(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, 1.0), look);
}

void squareSides(ZkDbBlockTableRecord* r, const Look& look) {
    line(r, -1, -1, -1, 1, look);
    line(r, 1, -1, 1, 1, look);
}

void squareTopBottom(ZkDbBlockTableRecord* r, const Look& look) {
    line(r, -1, -1, 1, -1, look);
    line(r, -1, 1, 1, 1, look);
}

void ovalEnds(ZkDbBlockTableRecord* r, const Look& look) {
    arc(r, -1, 0, 90, 270, look);
    arc(r, 1, 0, 270, 90, look);
}

// Answers the block named name, defining it with fill(record, drawing) when the drawing lacks it.
template <class Fill>
Zkad::ErrorStatus ensureBlock(const char* name, Fill fill, ZkDbObjectId& id, ZkDbDatabase* db) {
    db = drawingOf(db);
    if (!db) return Zkad::eNoDatabase;
    if (zkdbBlockIdByName(db, name, id) == Zkad::eOk) return Zkad::eOk;
    ZkDbObjectId made;
    Zkad::ErrorStatus es = zkdbCreateBlock(db, name, ZkGePoint3d::kOrigin, made);
    if (es != Zkad::eOk) return es;
    ZkDbObjectPointer<ZkDbBlockTableRecord> record(made, ZkDb::kForWrite);
    if (!record) return record.openStatus();
    fill(record.object(), db);
    id = made;
    return Zkad::eOk;
}

// The two appenders a shape's two-line rise and drop symbols are made of: its outline, drawn
// invisible or in hidden lines, and the cross over it.
struct TwoLineShape {
    void (*outline)(ZkDbBlockTableRecord* record, bool invisible);
    void (*hiddenOutline)(ZkDbBlockTableRecord* record, ZkDbDatabase* db);
    void (*cross)(ZkDbBlockTableRecord* record, bool hidden, ZkDbDatabase* db);
};

constexpr TwoLineShape kCircShape{tevbAppendUnitCircle, tevbAppendUnitCircleHidden,
                                  tevbAppendRotatedUnitCross};
constexpr TwoLineShape kOvalShape{tevbAppendUnitOval, tevbAppendUnitOvalHidden,
                                  tevbAppendUnitDiagonals};
constexpr TwoLineShape kRectShape{tevbAppendUnitRectangle, tevbAppendUnitRectangleHidden,
                                  tevbAppendUnitDiagonals};

enum class TwoLineKind { kDrop, kDropWithEdges, kRise };

// A two-line symbol: the outline invisible (a drop with edges: in hidden lines), the cross in
// hidden lines for a drop and drawn for a rise.
Zkad::ErrorStatus ensureTwoLineBlock(const char* name, const TwoLineShape& shape, TwoLineKind kind,
                                     ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        name,
        [&](ZkDbBlockTableRecord* r, ZkDbDatabase* d) {
            if (kind == TwoLineKind::kDropWithEdges)
                shape.hiddenOutline(r, d);
            else
                shape.outline(r, true);
            shape.cross(r, kind != TwoLineKind::kRise, d);
        },
        id, db);
}

} // namespace

void tevbAppendUnitCircle(ZkDbBlockTableRecord* record, bool invisible) {
    circle(record, lookOf(invisible, false, nullptr));
}

void tevbAppendUnitCircleHidden(ZkDbBlockTableRecord* record, ZkDbDatabase* db) {
    circle(record, lookOf(false, true, db));
}

void tevbAppendUnitSquareSides(ZkDbBlockTableRecord* record, bool invisible, bool hidden,
                               ZkDbDatabase* db) {
    squareSides(record, lookOf(invisible, hidden, db));
}

void tevbAppendUnitSquareTopBottom(ZkDbBlockTableRecord* record, bool invisible, bool hidden,
                                   ZkDbDatabase* db) {
    squareTopBottom(record, lookOf(invisible, hidden, db));
}

void tevbAppendUnitOvalEnds(ZkDbBlockTableRecord* record, bool invisible, bool hidden,
                            ZkDbDatabase* db) {
    ovalEnds(record, lookOf(invisible, hidden, db));
}

void tevbAppendUnitDiagonals(ZkDbBlockTableRecord* record, bool hidden, ZkDbDatabase* db) {
    const Look look = lookOf(false, hidden, db);
    line(record, -0.98, -0.98, 0.98, 0.98, look);
    line(record, -0.98, 0.98, 0.98, -0.98, look);
}

void tevbAppendRotatedUnitCross(ZkDbBlockTableRecord* record, bool hidden, ZkDbDatabase* db) {
    const Look look = lookOf(false, hidden, db);
    for (double angle : {45.0, -45.0}) {
        auto* l = new ZkDbLine({-1, 0, 0}, {1, 0, 0});
        l->transformBy(ZkGeMatrix3d::rotation(angle * kDeg, ZkGeVector3d::kZAxis));
        append(record, l, look);
    }
}

void tevbAppendUnitRectangle(ZkDbBlockTableRecord* record, bool invisible) {
    tevbAppendUnitSquareSides(record, invisible, false, nullptr);
    tevbAppendUnitSquareTopBottom(record, invisible, false, nullptr);
}

void tevbAppendUnitRectangleHidden(ZkDbBlockTableRecord* record, ZkDbDatabase* db) {
    tevbAppendUnitSquareSides(record, false, true, db);
    tevbAppendUnitSquareTopBottom(record, false, true, db);
}

void tevbAppendUnitOval(ZkDbBlockTableRecord* record, bool invisible) {
    tevbAppendUnitOvalEnds(record, invisible, false, nullptr);
    tevbAppendUnitSquareTopBottom(record, invisible, false, nullptr);
}

void tevbAppendUnitOvalHidden(ZkDbBlockTableRecord* record, ZkDbDatabase* db) {
    tevbAppendUnitOvalEnds(record, false, true, db);
    tevbAppendUnitSquareTopBottom(record, false, true, db);
}

Zkad::ErrorStatus tevbEnsureCircDrop1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_CIRC_DROP_1LINE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) {
            line(r, 0, 0, 1, 0);
            arc(r, 0, 0, 45, 315);
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureCircDrop1LineTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_CIRC_DROP_1LINE_TEE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) {
            line(r, 1, 0, -1, 0);
            arc(r, 0, 0, 45, 135);
            arc(r, 0, 0, 225, 315);
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureCircRise1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_CIRC_RISE_1LINE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) { tevbAppendUnitCircle(r, false); }, id, db);
}

Zkad::ErrorStatus tevbEnsureOvalDrop1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_OVAL_DROP_1LINE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) {
            line(r, 0, 0, 1, 0);
            line(r, -1, 1, -1, -1);
            arc(r, 0, 1, 0, 180);
            arc(r, 0, -1, 180, 360);
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureOvalDrop1LineTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_OVAL_DROP_1LINE_TEE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) {
            line(r, 2, 0, -2, 0);
            line(r, -1, -1, 1, -1);
            line(r, -1, 1, 1, 1);
            arc(r, -1, 0, 90, 135);
            arc(r, -1, 0, 225, 270);
            arc(r, 1, 0, 270, 315);
            arc(r, 1, 0, 45, 90);
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureOvalRise1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_OVAL_RISE_1LINE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase* d) {
            tevbAppendUnitSquareSides(r, false, false, d);
            arc(r, 0, 1, 0, 180);
            arc(r, 0, -1, 180, 360);
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureRectDrop1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_RECT_DROP_1LINE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase* d) {
            tevbAppendUnitSquareTopBottom(r, false, false, d);
            line(r, -1, 1, -1, -1);
            line(r, 1, 0, 0, 0);
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureRectDrop1LineTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_RECT_DROP_1LINE_TEE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase* d) {
            tevbAppendUnitSquareTopBottom(r, false, false, d);
            line(r, -1, 1, -1, 0.5);
            line(r, 1, 1, 1, 0.5);
            line(r, -1, -1, -1, -0.5);
            line(r, 1, -1, 1, -0.5);
            line(r, -1, 0, 1, 0);
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureRectRise1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_RECT_RISE_1LINE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) { tevbAppendUnitRectangle(r, false); }, id, db);
}

Zkad::ErrorStatus tevbEnsureCircDrop2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureTwoLineBlock("TEVB_CIRC_DROP_2LINE", kCircShape, TwoLineKind::kDrop, id, db);
}

Zkad::ErrorStatus tevbEnsureCircDrop2LineWithEdgesBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureTwoLineBlock("TEVB_CIRC_DROP_2LINE_WITH_EDGES", kCircShape,
                              TwoLineKind::kDropWithEdges, id, db);
}

Zkad::ErrorStatus tevbEnsureCircRise2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureTwoLineBlock("TEVB_CIRC_RISE_2LINE", kCircShape, TwoLineKind::kRise, id, db);
}

Zkad::ErrorStatus tevbEnsureOvalDrop2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureTwoLineBlock("TEVB_OVAL_DROP_2LINE", kOvalShape, TwoLineKind::kDrop, id, db);
}

Zkad::ErrorStatus tevbEnsureOvalDrop2LineWithEdgesBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureTwoLineBlock("TEVB_OVAL_DROP_2LINE_WITH_EDGES", kOvalShape,
                              TwoLineKind::kDropWithEdges, id, db);
}

Zkad::ErrorStatus tevbEnsureOvalRise2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureTwoLineBlock("TEVB_OVAL_RISE_2LINE", kOvalShape, TwoLineKind::kRise, id, db);
}

Zkad::ErrorStatus tevbEnsureRectDrop2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureTwoLineBlock("TEVB_RECT_DROP_2LINE", kRectShape, TwoLineKind::kDrop, id, db);
}

Zkad::ErrorStatus tevbEnsureRectDrop2LineWithEdgesBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureTwoLineBlock("TEVB_RECT_DROP_2LINE_WITH_EDGES", kRectShape,
                              TwoLineKind::kDropWithEdges, id, db);
}

Zkad::ErrorStatus tevbEnsureRectRise2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureTwoLineBlock("TEVB_RECT_RISE_2LINE", kRectShape, TwoLineKind::kRise, id, db);
}

Zkad::ErrorStatus tevbEnsureTickMarkLineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_TICKMARKSYMBOL_LINE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) { line(r, -0.5, 0, 0.5, 0); }, id, db);
}

Zkad::ErrorStatus tevbEnsureTickMarkPinFilledBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_TICKMARKSYMBOL_PIN_FILLED",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) {
            line(r, -0.5, 0, 0.4, 0);
            auto* dot = new ZkDbPolyline;
            dot->addVertexAt(0, {0.35, 0}, 1.0, 0.1, 0.1);
            dot->addVertexAt(1, {0.45, 0}, 1.0, 0.1, 0.1);
            dot->setClosed(true);
            append(r, dot, Look());
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureTickMarkPinNoFillBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_TICKMARKSYMBOL_PIN_NO_FILL",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) {
            line(r, -0.5, 0, 0.3, 0);
            append(r, new ZkDbCircle({0.4, 0, 0}, ZkGeVector3d::kZAxis, 0.1), Look());
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureClosedBlankArrowBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "ClosedBlank",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) {
            const double half = 1.0 / 6.0;
            line(r, 0, 0, -1, half);
            line(r, -1, half, -1, -half);
            line(r, -1, -half, 0, 0);
        },
        id, db);
}

Zkad::ErrorStatus tevbEnsureTickMarkTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_TICKMARKSYMBOL_TEE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) {
            line(r, -0.5, 0, 0.5, 0);
            line(r, 0.6, -0.1, 0.4, 0.1);
        },
        id, db);
}
