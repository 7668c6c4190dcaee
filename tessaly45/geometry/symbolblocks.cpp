#include "tessaly45/geometry/symbolblocks.h"

#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/polyline.h"
#include "zk/db/linetype.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <cstddef>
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

// One entity of a symbol block, in the XY plane.
struct Stroke {
    enum Kind { kLine, kArc, kCircle, kDiameter, kDot } kind;
    double a, b, c, d;
};

// The line from (x0,y0) to (x1,y1).
constexpr Stroke line(double x0, double y0, double x1, double y1) {
    return {Stroke::kLine, x0, y0, x1, y1};
}

// The arc of radius 1 about (cx,cy), counter-clockwise from a to b degrees.
constexpr Stroke arc(double cx, double cy, double a, double b) {
    return {Stroke::kArc, cx, cy, a, b};
}

// The circle of radius r about (cx,cy).
constexpr Stroke circle(double cx, double cy, double r) {
    return {Stroke::kCircle, cx, cy, r, 0};
}

// The line (-1,0)-(1,0) turned by angle degrees about the origin.
constexpr Stroke diameter(double angle) {
    return {Stroke::kDiameter, angle, 0, 0, 0};
}

// A dot: a closed two-vertex polyline of bulge 1 and width 0.1 from (x0,y0) to (x1,y1).
constexpr Stroke dot(double x0, double y0, double x1, double y1) {
    return {Stroke::kDot, x0, y0, x1, y1};
}

ZkDbEntity* entityOf(const Stroke& s) {
    switch (s.kind) {
    case Stroke::kLine:
        return new ZkDbLine({s.a, s.b, 0}, {s.c, s.d, 0});
    case Stroke::kArc:
        return new ZkDbArc({s.a, s.b, 0}, ZkGeVector3d::kZAxis, 1.0, s.c * kDeg, s.d * kDeg);
    case Stroke::kCircle:
        return new ZkDbCircle({s.a, s.b, 0}, ZkGeVector3d::kZAxis, s.c);
    case Stroke::kDiameter: {
        auto* l = new ZkDbLine({-1, 0, 0}, {1, 0, 0});
        l->transformBy(ZkGeMatrix3d::rotation(s.a * kDeg, ZkGeVector3d::kZAxis));
        return l;
    }
    case Stroke::kDot: {
        auto* dot = new ZkDbPolyline;
        dot->addVertexAt(0, {s.a, s.b}, 1.0, 0.1, 0.1);
        dot->addVertexAt(1, {s.c, s.d}, 1.0, 0.1, 0.1);
        dot->setClosed(true);
        return dot;
    }
    }
    return nullptr;
}

// A list of strokes (a stroke array).
struct Strokes {
    template <std::size_t N> constexpr Strokes(const Stroke (&s)[N]) : first(s), count(N) {}
    const Stroke* first;
    std::size_t count;
};

// Appends the strokes, in their order, to a block open for write, each in the hidden linetype
// when hidden is set and made invisible when invisible is set.
void appendStrokes(ZkDbBlockTableRecord* record, Strokes strokes, bool invisible, bool hidden,
                   ZkDbDatabase* db) {
    if (!record) return;
    const std::string linetype = hidden ? hiddenLinetype(db) : std::string();
    for (std::size_t i = 0; i < strokes.count; ++i) {
        ZkDbEntity* entity = entityOf(strokes.first[i]);
        if (!linetype.empty()) entity->setLinetype(linetype, true);
        if (invisible) entity->setVisibility(ZkDb::kInvisible, true);
        ZkDbObjectId id;
        if (record->appendZkDbEntity(id, entity) != Zkad::eOk) {
            delete entity;
            continue;
        }
        entity->close();
    }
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

// A block of strokes drawn as they are: the one-line symbols, the tick marks and the arrow.
Zkad::ErrorStatus ensureStrokeBlock(const char* name, Strokes strokes, ZkDbObjectId& id,
                                    ZkDbDatabase* db) {
    return ensureBlock(
        name,
        [&](ZkDbBlockTableRecord* r, ZkDbDatabase* d) {
            appendStrokes(r, strokes, false, false, d);
        },
        id, db);
}

// The unit shapes: the circle of radius 1 about the origin; the square from (-1,-1) to (1,1) as
// its sides x = -1 and x = 1 and its top and bottom; the oval's ends, the half circles about
// (-1,0) (its left half) and (1,0) (its right half), which the same top and bottom join.
constexpr Stroke kUnitCircle[] = {circle(0, 0, 1)};
constexpr Stroke kSquareSides[] = {line(-1, -1, -1, 1), line(1, -1, 1, 1)};
constexpr Stroke kSquareTopBottom[] = {line(-1, -1, 1, -1), line(-1, 1, 1, 1)};
constexpr Stroke kOvalEnds[] = {arc(-1, 0, 90, 270), arc(1, 0, 270, 90)};
// The crosses over them: a diameter turned by +45 and by -45 degrees, ending on the unit circle;
// the square's diagonals, ending at +-0.98 inside its corners.
constexpr Stroke kTurnedCross[] = {diameter(45), diameter(-45)};
constexpr Stroke kDiagonals[] = {line(-0.98, -0.98, 0.98, 0.98), line(-0.98, 0.98, 0.98, -0.98)};

// The two parts a shape's two-line rise and drop symbols are made of: its outline, solid (made
// invisible or not) or in hidden lines, and its cross, hidden or not.
struct TwoLineShape {
    void (*outline)(ZkDbBlockTableRecord*, bool invisible);
    void (*outlineHidden)(ZkDbBlockTableRecord*, ZkDbDatabase*);
    void (*cross)(ZkDbBlockTableRecord*, bool hidden, ZkDbDatabase*);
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
                shape.outlineHidden(r, d);
            else
                shape.outline(r, true);
            shape.cross(r, kind != TwoLineKind::kRise, d);
        },
        id, db);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The unit shapes

void tevbAppendUnitCircle(ZkDbBlockTableRecord* record, bool invisible) {
    appendStrokes(record, kUnitCircle, invisible, false, nullptr);
}

void tevbAppendUnitCircleHidden(ZkDbBlockTableRecord* record, ZkDbDatabase* db) {
    appendStrokes(record, kUnitCircle, false, true, db);
}

void tevbAppendUnitSquareSides(ZkDbBlockTableRecord* record, bool invisible, bool hidden,
                               ZkDbDatabase* db) {
    appendStrokes(record, kSquareSides, invisible, hidden, db);
}

void tevbAppendUnitSquareTopBottom(ZkDbBlockTableRecord* record, bool invisible, bool hidden,
                                   ZkDbDatabase* db) {
    appendStrokes(record, kSquareTopBottom, invisible, hidden, db);
}

void tevbAppendUnitOvalEnds(ZkDbBlockTableRecord* record, bool invisible, bool hidden,
                            ZkDbDatabase* db) {
    appendStrokes(record, kOvalEnds, invisible, hidden, db);
}

void tevbAppendUnitDiagonals(ZkDbBlockTableRecord* record, bool hidden, ZkDbDatabase* db) {
    appendStrokes(record, kDiagonals, false, hidden, db);
}

void tevbAppendRotatedUnitCross(ZkDbBlockTableRecord* record, bool hidden, ZkDbDatabase* db) {
    appendStrokes(record, kTurnedCross, false, hidden, db);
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

// ---------------------------------------------------------------------------------------------
// The symbol blocks

Zkad::ErrorStatus tevbEnsureCircDrop1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {line(0, 0, 1, 0), arc(0, 0, 45, 315)};
    return ensureStrokeBlock("TEVB_CIRC_DROP_1LINE", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureCircDrop1LineTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {line(1, 0, -1, 0), arc(0, 0, 45, 135),
                                          arc(0, 0, 225, 315)};
    return ensureStrokeBlock("TEVB_CIRC_DROP_1LINE_TEE", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureCircRise1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_CIRC_RISE_1LINE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) { tevbAppendUnitCircle(r, false); }, id, db);
}

Zkad::ErrorStatus tevbEnsureOvalDrop1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {line(0, 0, 1, 0), line(-1, 1, -1, -1), arc(0, 1, 0, 180),
                                          arc(0, -1, 180, 360)};
    return ensureStrokeBlock("TEVB_OVAL_DROP_1LINE", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureOvalDrop1LineTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {
        line(2, 0, -2, 0),    line(-1, -1, 1, -1), line(-1, 1, 1, 1), arc(-1, 0, 90, 135),
        arc(-1, 0, 225, 270), arc(1, 0, 270, 315), arc(1, 0, 45, 90)};
    return ensureStrokeBlock("TEVB_OVAL_DROP_1LINE_TEE", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureOvalRise1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {line(-1, -1, -1, 1), line(1, -1, 1, 1), arc(0, 1, 0, 180),
                                          arc(0, -1, 180, 360)};
    return ensureStrokeBlock("TEVB_OVAL_RISE_1LINE", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureRectDrop1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {line(-1, -1, 1, -1), line(-1, 1, 1, 1),
                                          line(-1, 1, -1, -1), line(1, 0, 0, 0)};
    return ensureStrokeBlock("TEVB_RECT_DROP_1LINE", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureRectDrop1LineTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {
        line(-1, -1, 1, -1),    line(-1, 1, 1, 1),    line(-1, 1, -1, 0.5), line(1, 1, 1, 0.5),
        line(-1, -1, -1, -0.5), line(1, -1, 1, -0.5), line(-1, 0, 1, 0)};
    return ensureStrokeBlock("TEVB_RECT_DROP_1LINE_TEE", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureRectRise1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    return ensureBlock(
        "TEVB_RECT_RISE_1LINE",
        [](ZkDbBlockTableRecord* r, ZkDbDatabase*) { tevbAppendUnitRectangle(r, false); }, id, db);
}

// The nine two-line symbols: each shape's outline and cross, as a drop, a drop with edges and a
// rise.
#define TEVB_TWO_LINE_BLOCK(FUNCTION, NAME, SHAPE, KIND)                                           \
    Zkad::ErrorStatus FUNCTION(ZkDbObjectId& id, ZkDbDatabase* db) {                               \
        return ensureTwoLineBlock(NAME, SHAPE, TwoLineKind::KIND, id, db);                         \
    }
TEVB_TWO_LINE_BLOCK(tevbEnsureCircDrop2LineBlock, "TEVB_CIRC_DROP_2LINE", kCircShape, kDrop)
TEVB_TWO_LINE_BLOCK(tevbEnsureCircDrop2LineWithEdgesBlock, "TEVB_CIRC_DROP_2LINE_WITH_EDGES",
                    kCircShape, kDropWithEdges)
TEVB_TWO_LINE_BLOCK(tevbEnsureCircRise2LineBlock, "TEVB_CIRC_RISE_2LINE", kCircShape, kRise)
TEVB_TWO_LINE_BLOCK(tevbEnsureOvalDrop2LineBlock, "TEVB_OVAL_DROP_2LINE", kOvalShape, kDrop)
TEVB_TWO_LINE_BLOCK(tevbEnsureOvalDrop2LineWithEdgesBlock, "TEVB_OVAL_DROP_2LINE_WITH_EDGES",
                    kOvalShape, kDropWithEdges)
TEVB_TWO_LINE_BLOCK(tevbEnsureOvalRise2LineBlock, "TEVB_OVAL_RISE_2LINE", kOvalShape, kRise)
TEVB_TWO_LINE_BLOCK(tevbEnsureRectDrop2LineBlock, "TEVB_RECT_DROP_2LINE", kRectShape, kDrop)
TEVB_TWO_LINE_BLOCK(tevbEnsureRectDrop2LineWithEdgesBlock, "TEVB_RECT_DROP_2LINE_WITH_EDGES",
                    kRectShape, kDropWithEdges)
TEVB_TWO_LINE_BLOCK(tevbEnsureRectRise2LineBlock, "TEVB_RECT_RISE_2LINE", kRectShape, kRise)
#undef TEVB_TWO_LINE_BLOCK

Zkad::ErrorStatus tevbEnsureTickMarkLineBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {line(-0.5, 0, 0.5, 0)};
    return ensureStrokeBlock("TEVB_TICKMARKSYMBOL_LINE", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureTickMarkPinFilledBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {line(-0.5, 0, 0.4, 0), dot(0.35, 0, 0.45, 0)};
    return ensureStrokeBlock("TEVB_TICKMARKSYMBOL_PIN_FILLED", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureTickMarkPinNoFillBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {line(-0.5, 0, 0.3, 0), circle(0.4, 0, 0.1)};
    return ensureStrokeBlock("TEVB_TICKMARKSYMBOL_PIN_NO_FILL", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureClosedBlankArrowBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    constexpr double half = 1.0 / 6.0;
    static constexpr Stroke kStrokes[] = {line(0, 0, -1, half), line(-1, half, -1, -half),
                                          line(-1, -half, 0, 0)};
    return ensureStrokeBlock("ClosedBlank", kStrokes, id, db);
}

Zkad::ErrorStatus tevbEnsureTickMarkTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db) {
    static constexpr Stroke kStrokes[] = {line(-0.5, 0, 0.5, 0), line(0.6, -0.1, 0.4, 0.1)};
    return ensureStrokeBlock("TEVB_TICKMARKSYMBOL_TEE", kStrokes, id, db);
}
