#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

class ZkDbBlockTableRecord;
class ZkDbDatabase;

// The rise and drop symbols: named blocks of unit size (radius 1 about the origin, or the square
// from (-1,-1) to (1,1)) that the rise and drop styles scale to a run's size. Each ensure function
// answers the block's id, defining the block when the drawing lacks it; a block already present
// is used as it stands, whatever it holds. A null drawing means the working drawing. 0, or the
// status of creating the block.
//
// A one-line symbol is drawn in plain lines and arcs. A two-line symbol is the shape's outline
// (the unit circle, square or oval) with a cross over it (the circle's turned by 45 degrees, the
// square's and the oval's along the diagonals): for a drop the outline is invisible and the cross
// drawn in hidden lines, for a drop with edges both are in hidden lines, for a rise the outline is
// invisible and the cross drawn. "Hidden" entities draw in the "HIDDEN" linetype, loaded from the
// host's linetype library when the drawing lacks it (when it cannot be loaded they keep the
// default linetype); "invisible" ones are present, so that they give the block its extents, but
// never drawn.

// The unit shapes the symbols are made of, appended to a block open for write (each entity is
// closed once appended). "invisible" makes the entities invisible, "hidden" gives them the
// "HIDDEN" linetype (looked up once per call, loaded when missing); the database is the one whose
// linetypes are used, null meaning the working drawing.
// The circle of radius 1 about the origin, normal +Z.
void tevbAppendUnitCircle(ZkDbBlockTableRecord* record, bool invisible);
// The same circle in hidden lines.
void tevbAppendUnitCircleHidden(ZkDbBlockTableRecord* record, ZkDbDatabase* db);
// The lines (-1,-1)-(-1,1) and (1,-1)-(1,1).
void tevbAppendUnitSquareSides(ZkDbBlockTableRecord* record, bool invisible, bool hidden,
                               ZkDbDatabase* db);
// The lines (-1,-1)-(1,-1) and (-1,1)-(1,1).
void tevbAppendUnitSquareTopBottom(ZkDbBlockTableRecord* record, bool invisible, bool hidden,
                                   ZkDbDatabase* db);
// The arcs of radius 1 about (-1,0) from 90 to 270 degrees and about (1,0) from 270 to 90.
void tevbAppendUnitOvalEnds(ZkDbBlockTableRecord* record, bool invisible, bool hidden,
                            ZkDbDatabase* db);
// The lines (-0.98,-0.98)-(0.98,0.98) and (-0.98,0.98)-(0.98,-0.98).
void tevbAppendUnitDiagonals(ZkDbBlockTableRecord* record, bool hidden, ZkDbDatabase* db);
// The line (-1,0)-(1,0) turned by +45 degrees about the origin, and the same turned by -45.
void tevbAppendRotatedUnitCross(ZkDbBlockTableRecord* record, bool hidden, ZkDbDatabase* db);
// The square's sides, then its top and bottom, solid.
void tevbAppendUnitRectangle(ZkDbBlockTableRecord* record, bool invisible);
// The same four lines, visible, in hidden lines.
void tevbAppendUnitRectangleHidden(ZkDbBlockTableRecord* record, ZkDbDatabase* db);
// The oval's ends, then the square's top and bottom, solid.
void tevbAppendUnitOval(ZkDbBlockTableRecord* record, bool invisible);
// The same four, visible, in hidden lines.
void tevbAppendUnitOvalHidden(ZkDbBlockTableRecord* record, ZkDbDatabase* db);

Zkad::ErrorStatus tevbEnsureCircDrop1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureCircRise1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureCircDrop1LineTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureOvalDrop1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureOvalDrop1LineTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureOvalRise1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureRectDrop1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureRectDrop1LineTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureRectRise1LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureCircDrop2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureCircDrop2LineWithEdgesBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureCircRise2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureOvalDrop2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureOvalDrop2LineWithEdgesBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureOvalRise2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureRectDrop2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureRectDrop2LineWithEdgesBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureRectRise2LineBlock(ZkDbObjectId& id, ZkDbDatabase* db);

// The tick marks wires draw, as blocks of the drawing defined when missing (0, or the status of
// creating the block). All entities by layer, on layer "0", in the XY plane:
// "TEVB_TICKMARKSYMBOL_LINE": a line from (-0.5,0) to (0.5,0);
// "TEVB_TICKMARKSYMBOL_PIN_FILLED": a line to (0.4,0) and a dot of radius 0.1 about (0.4,0) (a
//   closed two-vertex polyline of bulge 1 and width 0.1);
// "TEVB_TICKMARKSYMBOL_PIN_NO_FILL": a line to (0.3,0) and a circle of radius 0.1 about (0.4,0);
// "TEVB_TICKMARKSYMBOL_TEE": the line and a short slash from (0.6,-0.1) to (0.4,0.1).
Zkad::ErrorStatus tevbEnsureTickMarkLineBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureTickMarkPinFilledBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureTickMarkPinNoFillBlock(ZkDbObjectId& id, ZkDbDatabase* db);
Zkad::ErrorStatus tevbEnsureTickMarkTeeBlock(ZkDbObjectId& id, ZkDbDatabase* db);

// The drawing's closed blank arrow block "ClosedBlank", defined when missing: the outline of a
// triangle with its tip at the origin pointing along +X, one unit long and a third wide (by
// layer, on layer "0"). Home-run wires end with it.
Zkad::ErrorStatus tevbEnsureClosedBlankArrowBlock(ZkDbObjectId& id, ZkDbDatabase* db);
