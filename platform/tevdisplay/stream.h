#pragma once

#include "zk/db/objectid.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"
#include "zk/rx/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TevDrawContext;
class TevProfile;
class ZkDbDatabase;
class ZkDbEntity;
class ZkDbObject;
class ZkGeCircArc2d;
class ZkGeCircArc3d;
class ZkGeCurve3d;
class ZkGeEllipArc3d;
class ZkGeLineSeg2d;
class ZkGeLineSeg3d;
class ZkGiViewport;
class ZkGiWorldDraw;

// The drawing stream: the face of a draw context that the parametric representations draw
// through. It is a thin layer over the draw context (tevdisplay/drawcontext.h), not a second
// one: colours, transforms and primitives go straight to the context. It adds what those draws
// ask of a stream: the object being drawn, selection markers, 2D geometry drawn in the plane
// z = 0, temporary entities, the viewport's data, and its kind, told by its class:
//   TevStreamZkGi        the graphics stream of a world or viewport draw (tevGraphicsStreamClass)
//   TevStreamNoMarker    a stream that wants no point markers (tevNoMarkerStreamClass)
//   TevStreamNoDimension a stream that wants no dimensions (tevNoDimensionStreamClass)
// The plain TevStreamZkad is none of them (a stream that draws for export or measuring).
//
// Pushes and pops pair: a pop without its push answers false and changes nothing; what is still
// pushed when the stream goes is popped then. The draw operations are virtual so that a stream
// can be watched (tests record what the representations hand it).
class TevStreamZkad : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevStreamZkad);

public:
    // A stream over a context it does not own (null: a stream that draws nothing).
    explicit TevStreamZkad(TevDrawContext* ctx, const ZkDbObject* drawn = nullptr);
    ~TevStreamZkad() override;
    TevStreamZkad(const TevStreamZkad&) = delete;
    TevStreamZkad& operator=(const TevStreamZkad&) = delete;

    TevDrawContext* context() const { return ctx_; }
    // The drawing of the draw (the context's, else the drawn object's), or null.
    ZkDbDatabase* database() const;
    const ZkDbObject* drawnObject() const { return drawn_; }
    void setDrawnObject(const ZkDbObject* obj) { drawn_ = obj; }
    // The context's draw mode (0 normal, 1 drawn once whole for proxy graphics, 2 streamed).
    virtual int drawMode() const;
    // The view direction, towards the viewer (+Z without a context).
    ZkGeVector3d viewDirection() const;

    // The viewport data of a viewport draw; null for a world draw or a stream. Not owned.
    virtual const ZkGiViewport* viewportDraw() const { return viewport_; }
    void setViewport(const ZkGiViewport* viewport) { viewport_ = viewport; }

    virtual void pushColor(std::int16_t color);
    virtual bool popColor();
    // The traits now in force (colour 7, layer "0" without a context).
    std::int16_t currentColor() const;
    std::string currentLayer() const;
    std::string currentLinetype() const;
    double currentLinetypeScale() const;
    virtual void pushTransform(const ZkGeMatrix3d& transform);
    virtual bool popTransform();
    // The selection marker of what is drawn next; 0 when none is pushed.
    virtual void pushMarker(int marker);
    virtual bool popMarker();
    int currentMarker() const { return markers_.empty() ? 0 : markers_.back(); }
    std::size_t colorDepth() const { return colors_; }
    std::size_t transformDepth() const { return transforms_; }
    std::size_t markerDepth() const { return markers_.size(); }

    // An entity, with its own traits (flags 1: also when it is invisible). False when nothing
    // drew.
    virtual bool drawEntity(const ZkDbEntity* entity, int flags);
    // The entities of a block (flags: none defined; pass 0), under no transform of its own.
    virtual bool drawBlock(const ZkDbObjectId& blockId, int flags);
    // 2D geometry lies in the plane z = 0 of the current transform. flags: none defined; pass 0.
    virtual bool drawLineSeg2d(const ZkGeLineSeg2d& segment, int flags);
    virtual bool drawCircArc2d(const ZkGeCircArc2d& arc);
    virtual bool drawLineSeg3d(const ZkGeLineSeg3d& segment, int flags);
    virtual bool drawLine3d(const ZkGePoint3d& from, const ZkGePoint3d& to);
    virtual bool drawCircArc3d(const ZkGeCircArc3d& arc);
    virtual bool drawEllipArc3d(const ZkGeEllipArc3d& arc);
    virtual bool drawCurve3d(const ZkGeCurve3d& curve);
    virtual bool drawPolyline(const std::vector<ZkGePoint3d>& points);

private:
    TevDrawContext* ctx_;
    const ZkDbObject* drawn_;
    const ZkGiViewport* viewport_ = nullptr;
    std::size_t colors_ = 0;
    std::size_t transforms_ = 0;
    std::vector<int> markers_;
};

// The graphics stream: over a context given, or over a host draw, for which it makes and owns a
// world-draw context of its own.
class TevStreamZkGi : public TevStreamZkad {
    ZK_RX_DECLARE_MEMBERS(TevStreamZkGi);

public:
    explicit TevStreamZkGi(TevDrawContext* ctx, const ZkDbObject* drawn = nullptr);
    // The world form (viewport null) and the viewport form.
    TevStreamZkGi(ZkGiWorldDraw* wd, ZkDbDatabase* db, const ZkGiViewport* viewport = nullptr);
    ~TevStreamZkGi() override;

private:
    std::unique_ptr<TevDrawContext> owned_;
};

class TevStreamNoMarker : public TevStreamZkad {
    ZK_RX_DECLARE_MEMBERS(TevStreamNoMarker);

public:
    using TevStreamZkad::TevStreamZkad;
};

class TevStreamNoDimension : public TevStreamZkad {
    ZK_RX_DECLARE_MEMBERS(TevStreamNoDimension);

public:
    using TevStreamZkad::TevStreamZkad;
};

ZkRxClass* tevGraphicsStreamClass();
ZkRxClass* tevNoMarkerStreamClass();
ZkRxClass* tevNoDimensionStreamClass();
// The stream a representation gets for a draw context: the graphics stream for a world or
// viewport draw, a plain stream for a stream or explode draw. The caller owns it.
std::unique_ptr<TevStreamZkad> tevMakeStream(TevDrawContext* ctx, const ZkDbObject* drawn);

// The stream's drawing, drawn object and draw mode (null, null and 0 for a null stream).
ZkDbDatabase* tevStreamDatabase(const TevStreamZkad* stream);
const ZkDbObject* tevStreamDrawnObject(const TevStreamZkad* stream);
int tevStreamDrawMode(const TevStreamZkad* stream);

// Draws a profile shape's rings as closed polylines in the plane z = 0 of the stream's current
// transform. False when nothing was drawn.
bool tevProfileDraw(const TevProfile* profile, TevStreamZkad* stream);

// A shape drawn by itself through a stream: as a drawable it answers the host's drawable
// questions (no attributes, not persistent, no id, no graphics node) and draws through a
// graphics stream made over the host's draw.
class TevDrawShape {
public:
    virtual ~TevDrawShape() = default;
    std::uint32_t setAttributes() const { return 0; }
    bool isPersistent() const { return false; }
    ZkDbObjectId id() const { return ZkDbObjectId(); }
    void setGsNode(void*) {}
    void* gsNode() const { return nullptr; }
    bool worldDraw(ZkGiWorldDraw* wd, ZkDbDatabase* db = nullptr);
    void viewportDraw(ZkGiWorldDraw* wd, const ZkGiViewport& viewport, ZkDbDatabase* db = nullptr);
    virtual void draw(TevStreamZkad* stream) = 0;
};

// The sign of a defect at a 2D position (z = 0): a circle of half the size with a cross through
// it, the size across.
class TevDrawShapeDefectSign : public TevDrawShape {
public:
    TevDrawShapeDefectSign(const ZkGePoint2d& position, double size)
        : position_(position), size_(size) {}
    void draw(TevStreamZkad* stream) override;
    const ZkGePoint2d& position() const { return position_; }
    double size() const { return size_; }

private:
    ZkGePoint2d position_;
    double size_;
};
