#pragma once

#include "zk/db/blockreference.h"
#include "zk/db/objectid.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"
#include "zk/gi/gi.h"

#include <cstdint>
#include <string>
#include <vector>

class ZkDbDatabase;
class ZkDbEntity;
class ZkGeCurve3d;
class ZkGiViewport;
namespace Facetmodeler {
class Body;
}

// What kind of draw a context serves. Members and representations ask the context, never the
// back end, what they are drawing for.
enum class TevDrawContextClass {
    kWorldDraw,    // the host's world draw: drawn once for every view
    kViewportDraw, // the host's viewport draw: drawn for one view
    kStream,       // streamed out (export, proxy graphics): everything drawn whole
    kExplode,      // exploded into entities ("TevStreamObjExplode"): the context that
                   // collects the entities an object is made of
    kBitmapFilled, // streamed into a filled bitmap ("TevStreamBitmapFilled"): areas and their
                   // outlines only
};

// The draw context: what the display system hands each representation. It draws into a
// graphics back end (`ZkGiWorldDraw`) and keeps, beside it, the view direction, the drawing,
// stacks of model transforms, colours, linetypes and fill, and the answers to the questions
// members ask about the draw (kind, reduced detail, proxy graphics).
//
// Pushes and pops pair: a pop without its push answers false and changes nothing; the context
// pops whatever is still pushed when it is destroyed, so the back end's stack is left as the
// context found it.
class TevDrawContext {
public:
    TevDrawContext(ZkGiWorldDraw* worldDraw, ZkDbDatabase* db,
                   const ZkGeVector3d& viewDirection = ZkGeVector3d::kZAxis,
                   TevDrawContextClass cls = TevDrawContextClass::kWorldDraw);
    ~TevDrawContext();
    TevDrawContext(const TevDrawContext&) = delete;
    TevDrawContext& operator=(const TevDrawContext&) = delete;

    ZkGiWorldDraw* worldDraw() const { return wd_; }
    ZkDbDatabase* database() const { return db_; }

    // The direction from the drawing towards the viewer, in world coordinates (unit length; a
    // zero vector gives +Z).
    const ZkGeVector3d& viewDirection() const { return view_; }
    void setViewDirection(const ZkGeVector3d& direction);
    // The same direction in the coordinates of what is drawn now: taken back through the
    // current model transform (a block reference's, with whatever the member pushed), unit
    // length. Geometry in a block's own frame is compared with this one, never with the world's:
    // seen through a turned, tilted or mirrored reference the two differ.
    ZkGeVector3d viewDirectionInModel() const;

    // Model transforms: a push composes onto the current one.
    void pushModelTransform(const ZkGeMatrix3d& transform);
    bool popModelTransform();
    ZkGeMatrix3d modelTransform() const;
    // The transform of the block reference being drawn (identity outside one).
    const ZkGeMatrix3d& blockReferenceMatrix() const { return blockRef_; }

    // Traits: each push keeps the traits in force and sets one of them; its pop restores them.
    void pushColor(std::int16_t color);
    bool popColor() { return popTraits(); }
    void pushLinetype(const std::string& linetype, double scale = 1.0);
    bool popLinetype() { return popTraits(); }
    // Fill on for the closed primitives drawn until the pop.
    void pushFill();
    bool popFill() { return popTraits(); }
    // Keeps the traits in force and sets them all (a display component's bracket).
    void pushTraits(const ZkGiTraits& traits);
    bool popTraits();
    const ZkGiTraits& traits() const;

    // Display-component brackets (tevBeginDisplayComponent): a shown component pushes its
    // traits; a hidden one pushes nothing, and until its end every primitive and entity is
    // refused. An end without a begin answers false.
    void beginComponent(bool shown, const ZkGiTraits& traits);
    bool endComponent();
    bool isHidden() const { return hidden_ > 0; }
    std::size_t componentDepth() const { return components_.size(); }
    std::size_t traitsDepth() const { return saved_.size(); }
    std::size_t transformDepth() const { return pushes_; }

    // Primitives, in the current model transform. Each answers false when nothing was drawn.
    bool drawPolyline(const std::vector<ZkGePoint3d>& points);
    bool drawPolygon(const std::vector<ZkGePoint3d>& points);
    bool drawCircle(const ZkGePoint3d& center, double radius,
                    const ZkGeVector3d& normal = ZkGeVector3d::kZAxis);
    bool drawText(const ZkGePoint3d& position, const ZkGeVector3d& direction, double height,
                  const std::string& text, const ZkGeVector3d& normal = ZkGeVector3d::kZAxis);
    // A geometric curve: a line segment as a polyline, a circular arc as an arc (a full circle
    // as a circle), any other bounded curve sampled into a polyline.
    bool drawCurve(const ZkGeCurve3d& curve);
    // A facet body: its edges and, in a viewport draw, the silhouettes of its curved faces seen
    // along the view direction, as polylines at the body's chord tolerance (flags 0; no other
    // flag is defined). False when nothing was drawn.
    bool drawFacetBody(const Facetmodeler::Body& body, int flags = 0);
    // A hatch: the closed loops of points filled as one area in the current traits (a loop
    // inside another is a hole).
    bool drawHatch(const std::vector<std::vector<ZkGePoint3d>>& loops);

    // An entity: nothing for an invisible one; otherwise the entity's colour, layer, linetype
    // and linetype scale become the traits (by-block colour takes the block reference's; the
    // lineweight stays the one in force, as by block), fill is off with a solid pattern, and
    // the entity draws itself; a 3d solid in a viewport draw adds the silhouettes of its curved
    // faces seen along the view. Base-library objects go through their representation
    // (tevdisplay/display.h). False when nothing drew. With includeInvisible an invisible entity
    // is drawn too (the draws that show hidden entities, e.g. for proxy graphics).
    bool drawEntity(const ZkDbEntity* entity, bool includeInvisible = false);
    bool drawEntity(const ZkDbObjectId& id);
    // A block's entities under a pushed transform. References nested deeper than
    // kMaxBlockNesting are not drawn (a block that holds itself ends there). False when the
    // block does not open.
    bool drawBlock(const ZkDbObjectId& blockId, const ZkGeMatrix3d& transform);
    static constexpr int kMaxBlockNesting = kZkDbMaxBlockNesting;
    int blockNesting() const { return nesting_; }

    // The view kind of the display configuration this draw follows (1 plan, 2 model, ...; the
    // current view's kind when the context was made).
    int viewKind() const { return viewKind_; }
    void setViewKind(int kind) { viewKind_ = kind; }

    // The kind of draw.
    TevDrawContextClass contextClass() const { return cls_; }
    bool isWorldDraw() const { return cls_ == TevDrawContextClass::kWorldDraw; }
    bool isViewportDraw() const { return cls_ == TevDrawContextClass::kViewportDraw; }
    bool isStream() const {
        return cls_ == TevDrawContextClass::kStream || cls_ == TevDrawContextClass::kExplode ||
               cls_ == TevDrawContextClass::kBitmapFilled;
    }
    // "TevWorldDrawContext", "TevViewportDrawContext", "TevStreamDrawContext",
    // "TevStreamObjExplode" or "TevStreamBitmapFilled".
    const char* className() const;
    // Whether the context is of the named class (compared ignoring case).
    bool isClass(const std::string& name) const;
    // 1 for a stream context drawing for proxy graphics (flattened, drawn once, whole); 0
    // otherwise.
    int contextKind() const;
    // Draw mode of the members: 0 normal, 1 context kind 1, 2 stream or explode; 3 is the
    // members' own override and never comes from here.
    int drawMode() const;
    // Reduced detail: a quick redraw that leaves out markers, arrows and interference.
    bool isReducedDetail() const { return reduced_; }
    void setReducedDetail(bool reduced) { reduced_ = reduced; }
    // Coarse drawing: curves are sampled with fewer points.
    bool isCoarse() const { return coarse_; }
    void setCoarse(bool coarse) { coarse_ = coarse; }
    // The viewport a viewport draw is made for (its device corners and eye-to-model transform);
    // null when the draw knows none. Not owned.
    const ZkGiViewport* viewport() const { return viewport_; }
    void setViewport(const ZkGiViewport* viewport) { viewport_ = viewport; }
    // Whether the drawing is being drawn to save its proxy graphics.
    bool isProxyGraphics() const { return proxy_; }
    void setProxyGraphics(bool proxy) { proxy_ = proxy; }

    // The chord tolerance a 3d solid's silhouettes are drawn at, the one its edges are drawn
    // at by the host.
    static constexpr double kSolidChordTolerance = 0.01;

private:
    bool drawSilhouettes(const std::vector<std::vector<ZkGePoint3d>>& lines);

    ZkGiWorldDraw* wd_;
    ZkDbDatabase* db_;
    ZkGeVector3d view_;
    TevDrawContextClass cls_;
    std::size_t pushes_ = 0;
    std::vector<ZkGiTraits> saved_;
    ZkGeMatrix3d blockRef_;
    int nesting_ = 0;
    std::vector<bool> components_; // shown or hidden, per open bracket
    int hidden_ = 0;
    int viewKind_ = 1;
    bool reduced_ = false;
    bool coarse_ = false;
    bool proxy_ = false;
    const ZkGiViewport* viewport_ = nullptr;
};

// The point-size service: the size a point display size (PDSIZE) stands for in this draw. A
// positive size is an absolute size and is taken as it is; 0 is a twentieth of the height of
// the draw's viewport and a negative size that percentage of it, in model units. False (size
// left as it was) when the size is not finite, or depends on a viewport the draw knows none of.
bool tevPointDisplaySize(const TevDrawContext* ctx, double pdsize, double& size);
