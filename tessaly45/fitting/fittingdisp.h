#pragma once

#include "tessaly45/family/memberdisplay.h"
#include "tevbase/classrecord.h"
#include "tevdisplay/disprep.h"

#include <memory>
#include <string>
#include <vector>

class TevbAcisBody;
class TevbCustomSegmentBlock;
class TevbDbFitting;
class TevbGeCurveSweep;
class ZkGeMatrix3d;

// The display representations of fittings: the base `TevbDbDispRepFitting`, which fills the
// per-draw data and runs the drawing steps in a fixed order, and its six view kinds (1-line,
// 2-line, haloed line, model, plan, schematic). The kinds draw every part of a fitting; the
// fitting families' representations (fittingdisplays.h) derive from them and bracket each step
// with one display component of their properties.
//
// The representations keep no data of their own: each level files its version word only
// (DWG: the level below, Int16 45; DXF: the level below, 100 the class name, 170 45).

// The data of one draw of one fitting, from beginDraw to endDraw, beside what every member drawn
// as a body keeps (memberdisplay.h).
class TevbDispRepTDataFitting : public TevbBodyDrawData {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataFitting);

public:
    TevbDbFitting* fitting = nullptr;
    bool usesTakeoff = false;
    int partSubtype = 0;
    bool showEndGraphics = true;

protected:
    void forgetMember() override { fitting = nullptr; }
};

class TevbDbDispRepFitting : public TevbBodyDispRep<TevbDbFitting, TevbDispRepTDataFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepFitting);

public:
    using TevbBodyDispRep::TevbBodyDispRep;

    // Grips of a fitting that is not joined: its node snap points; none for a joined one. The
    // stretch points are the grips.
    void bodyGripPoints(const TevbDbFitting& fitting,
                        std::vector<ZkGePoint3d>& points) const override;
    // Node snaps (mode 4): the points of the grips, of a joined fitting too; 3 for an object
    // that is not a fitting. Other modes add nothing, whatever the object.
    Zkad::ErrorStatus getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                     std::vector<ZkGePoint3d>& points) const override;
    // The points offered as grips and node snaps: the takeoff-aware connection points when this
    // is not the model representation and the fitting uses its takeoff definition, else its end
    // points. 0.
    Zkad::ErrorStatus nodeSnapPoints(const TevbDbFitting& fitting,
                                     std::vector<ZkGePoint3d>& points) const override;
    // A grip move (157 for an offset of no length) moves the fitting's location by the offset.
    // A stretch moves the same way.
    void moveBodyGrips(TevbDbFitting& fitting, const std::vector<int>& indices,
                       const ZkGeVector3d& offset) override;

    // The steps in order: custom segment blocks, segments, fitting, body (not in draw mode 3),
    // symbol, hatch, pattern (not in draw mode 3); in draw mode 1 nothing more; then, unless the
    // context draws reduced detail, interference in the drawing's collision colour (when shown)
    // and open-connector markers. False only without a fitting.
    bool draw(TevDispRepTData* data) override;

    // The drawing steps, each as the view kind draws it (nothing for the base's own kind).
    virtual void drawSegmentGraphics(TevbDispRepTDataFitting* data);
    virtual void drawFittingGraphics(TevbDispRepTDataFitting* data);
    // The fitting's outline curves (cut at the labels laid along it), or, failing those, the
    // placed paths of the segments of the definition in use. Flat at the drawing's elevation
    // in draw modes 1 and 2 seen along +Z.
    virtual void drawBodyGraphics(TevbDispRepTDataFitting* data);
    virtual void drawPatternGraphics(TevbDispRepTDataFitting* data);
    virtual void drawCustomSegmentBlocks(TevbDispRepTDataFitting* data);
    virtual void drawSymbolGraphics(TevbDispRepTDataFitting* data);
    virtual void drawHatchGraphics(TevbDispRepTDataFitting* data);
    // A marker at each connector of the fitting that nothing is connected to, in a viewport
    // draw of a drawing that shows them.
    virtual void drawOpenConnectorMarkers(TevbDispRepTDataFitting* data);
    // The 2-line, haloed-line and model kinds' shell (insulation) and lining (nothing for a
    // thickness of zero, nor in the other kinds).
    virtual void drawShellGraphics(TevbDispRepTDataFitting* data);
    virtual void drawLiningGraphics(TevbDispRepTDataFitting* data);
    // The fitting the 2-line way (the model kind's catalog subtypes 301, 302 and 313 unless the
    // preference "FacetmodelerFittingDisplay" is on).
    virtual void drawSpecialPartGraphics(TevbDispRepTDataFitting* data);
    // The 2-line kind's graphics built segment by segment (nothing in the other kinds): each
    // segment of the definition in use and, unless kind is 2, each takeoff segment, as a piece of
    // that kind (tevbBuildCurvedPiece) grown by value; a marked segment grows by the neighbour
    // width offset when value is positive. The pieces are placed and (unless kind is 2 or
    // dependents are being visited) the members depending on the fitting are cut out of them;
    // the arc pieces' solid is drawn as a kernel solid, the other pieces as a projected facet
    // body (not when the solid failed). A duct fitting of part subtype
    // 306 adds the transition lines of each segment (kind other than 2, full detail). When
    // nothing was built and value is 0, the body outline stands in. No draw sequence calls it.
    virtual void drawCurvedGraphics(TevbDispRepTDataFitting* data, int kind, double value);

    // One custom segment block along every segment of the definition in use (the takeoff
    // definition placed by the takeoff frame when in use, except in the model), sized by each
    // segment's start profile (1 by 1 without one). Segments are read from the definition that
    // is counted.
    void drawCustomSegmentBlock(const TevbCustomSegmentBlock* block,
                                TevbDispRepTDataFitting* data);
    // The view block of the symbol that the fitting definition names, at the fitting.
    void drawDefinitionSymbol(TevbDispRepTDataFitting* data);

    // Whether this draw takes the takeoff definition: it is in use and this is not the model.
    bool drawsTakeoff(const TevbDispRepTDataFitting* data) const;

    TEV_DECLARE_FILING();

protected:
    // The fitting's begin: 3 without the fitting's body data, a readable style or a path; 151
    // for a context that members never draw into and while the drawing's open has not
    // completed.
    Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, TevbDispRepTDataFitting& data,
                                      TevbDbFitting& fitting) override;
};

// The generic view kinds (memberdisplay.h), each drawing the fitting's segment and fitting steps
// as its name says:
// - 1-line: the marked segments' paths as single lines; the fitting's outline with end symbols
//   at the connection ends nothing or another fitting is joined to (a rise or drop symbol where
//   the connection points along the view), and its takeoff segments' paths.
// - 2-line: kernel solids: visible lines (silhouettes seen end-on), in draw mode 3 silhouettes
//   and the solid in colour 255. A view straight down of a flat fitting draws its cached plan
//   lines. Shells and linings alike.
// - Haloed line: the fitting's haloed lines (visible ones; the families add the hidden ones).
// - Model: facet bodies of the marked segments and of the whole fitting, and the shells; a body
//   that cannot be drawn falls back to the outline.
// - Plan: the segments' paths as lines; a segment running along the view as its start profile.
// - Schematic: as plan; a segment running along the view as a circle of half the drawing scale.
TEVB_VIEW_KINDS_DECLARE(TevbDbDispRepFitting)

// The four transition lines of a segment running from a round profile (item kind 1) to a
// rectangular one (item kind 4), or the other way: from the round end's point and the points a
// quarter of its width to either side, to the rectangular end's two corners, across the
// segment's direction. Each is drawn as a host line carried by the takeoff frame (when the draw
// uses the takeoff definition) and the placement. 0 (also for other profile kinds, or an end
// profile that cannot be built); the start profile's failure; 3 without a draw context.
Zkad::ErrorStatus drawTransitionLines(TevbDispRepTDataFitting* data,
                                      const TevbGeCurveSweep& segment,
                                      const ZkGeMatrix3d& takeoffFrame);

// Draws a kernel solid the 2-line way (tevbDrawBodySolid; in draw mode 3 the solid set back
// behind its silhouettes). Takes the solid.
void tevbDrawFittingSolid(TevbDispRepTDataFitting* data, std::unique_ptr<TevbAcisBody> solid);
