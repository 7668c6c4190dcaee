#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"
#include "tevdisplay/disprep.h"
#include "zk/ge/vector.h"

#include <memory>
#include <vector>

class TevStreamZkad;
class TevbDbColObject;
class ZkGeMatrix3d;

// The display representations of the parametric objects. Every one draws through the drawing
// stream (tevdisplay/stream.h): when the display system draws an object, the representation
// makes a stream over the draw context, and its stream forms of begin, draw and end do the
// work; tests hand them a stream of their own.

// The colours a representation's begin pushes: geometry 3 when fixed, then 1 outside the
// solver; constraint 4; limit 4, then 1 outside the solver; radius 4, then 1 without a radius
// node.
enum class TevbColColourKind { None, Geometry, Constraint, Limit, Radius };

// What the module's per-view data classes hold: the stream and the object of the draw in
// progress (both null outside a draw bracket), and how many colours begin pushed, so that end
// pops exactly those whatever happened to the object meanwhile.
class TevbColDispRepTData : public TevDispRepTData {
public:
    TevbColDispRepTData() = default;
    ~TevbColDispRepTData() override;

    TevStreamZkad* stream = nullptr;
    const TevbDbColObject* drawnObject = nullptr;
    int pushedColors = 0;
    // The stream made over the draw context, for a draw the display system runs.
    std::unique_ptr<TevStreamZkad> ownStream;
};

// The frame every representation of the module shares: the draw bracket over the stream, the
// colours, the grips the table gives, and the filing (the base representation's, then the
// class version 45 as an Int16; in DXF the subclass marker and group 170).
class TevbColDispRep : public TevDbDispRep {
public:
    using TevDbDispRep::TevDbDispRep;

    int getMinimumVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    bool isDrawable() const override { return true; }
    virtual TevbColColourKind colourKind() const { return TevbColColourKind::None; }
    // The class begin asks of the drawn object: the drawn class of a representation that derives
    // from no other of the module, the drawn class of its parent for one that does (the
    // diameter representation takes any radius dimension, the add representation any
    // modifier); null: any parametric object.
    virtual ZkRxClass* requiredClass() const { return getObjectClass(); }

    // The display system's bracket: the base's begin, then a stream over the context and the
    // stream form of begin; draw and end run the stream forms.
    using TevDbDispRep::beginDraw;
    using TevDbDispRep::draw;
    using TevDbDispRep::endDraw;
    Zkad::ErrorStatus beginDraw(TevDrawContext* ctx, TevDispRepTData* data) override;
    bool draw(TevDispRepTData* data) override;
    Zkad::ErrorStatus endDraw(TevDispRepTData* data) override;

    // The stream forms. Begin: 3 when the stream draws no object or one that is not of the
    // required class (the per-view data then holds none); otherwise the object and the stream
    // are kept and the colours pushed. Draw: false without an object; the base draws nothing and
    // answers true. End: pops what begin pushed and clears the per-view data; 0.
    virtual Zkad::ErrorStatus beginDraw(TevStreamZkad* stream, TevDispRepTData* data);
    virtual bool draw(TevStreamZkad* stream, TevDispRepTData* data);
    virtual Zkad::ErrorStatus endDraw(TevStreamZkad* stream, TevDispRepTData* data);

    // DWG: the base representation's data, then the Int16 version (above 45: 301; 20 to 29
    // carry one Boolean more, read and dropped). DXF: the base's, then group 100 with the class
    // name and group 170 with 45 (none for a bag filer; nothing and 1 for a file filer).
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

protected:
    // The module's per-view data of a draw, or null for another kind.
    static TevbColDispRepTData* colData(TevDispRepTData* data);
    // The drawn object of the per-view data, or null.
    static const TevbDbColObject* drawnObjectOf(TevDispRepTData* data);
};

// Declares a representation class of the table (reps.def): its class functions, the class it
// draws and its per-view data and colours. Its opens answer the representation of this class:
// 46 for an object of another class (closed again, or left to the transaction); through the
// transaction manager 16 for a null id and 3 for a drawing without one.
#define TEVB_DISPREP_MEMBERS(CLASS, BASE)                                                          \
    TEV_RX_DECLARE_MEMBERS(CLASS);                                                                 \
                                                                                                   \
public:                                                                                            \
    using BASE::BASE;                                                                              \
    static ZkRxObject* create();                                                                   \
    static Zkad::ErrorStatus openAndCast(CLASS*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode, \
                                         bool openErased = false) {                                \
        return tevOpenAndCast(out, id, mode, openErased);                                          \
    }                                                                                              \
    static Zkad::ErrorStatus openInTransaction(CLASS*& out, const ZkDbObjectId& id,                \
                                               ZkDb::OpenMode mode, bool openErased = false) {     \
        return tevOpenAndCastInTransaction(out, id, mode, openErased);                             \
    }                                                                                              \
    ZkRxClass* getObjectClass() const override;                                                    \
    ZkRxClass* getDrawDataClass() const override;                                                  \
    TevbColColourKind colourKind() const override;                                                 \
    ZkRxClass* requiredClass() const override;                                                     \
    using TevbColDispRep::draw

// The draw of a representation that draws something of its own.
#define TEVB_DISPREP_DRAWS bool draw(TevStreamZkad* stream, TevDispRepTData* data) override

// Grips of the representations that move their objects: the grip points, and their move.
#define TEVB_DISPREP_GRIPS                                                                         \
    Zkad::ErrorStatus getGripPoints(const ZkDbEntity* obj, std::vector<ZkGePoint3d>& points)       \
        const override;                                                                            \
    Zkad::ErrorStatus moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,           \
                                       const ZkGeVector3d& offset) override

#define TEVB_PLAIN_DISPREP(TYPE)                                                                   \
    class TevbDbDispRepCol##TYPE : public TevbColDispRep {                                         \
        TEVB_DISPREP_MEMBERS(TevbDbDispRepCol##TYPE, TevbColDispRep);                              \
    }

// Sketch geometry and work planes.
class TevbDbDispRepColPoint2d : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColPoint2d, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
    // The point's world position, for every snap mode; 0.
    Zkad::ErrorStatus getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                     std::vector<ZkGePoint3d>& points) const override;
};
class TevbDbDispRepColLine2d : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColLine2d, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
};
class TevbDbDispRepColCircArc2d : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColCircArc2d, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
};
class TevbDbDispRepColEllipArc2d : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColEllipArc2d, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
};
class TevbDbDispRepColWorkPlane : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColWorkPlane, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
};
class TevbDbDispRepColWorkPlaneRef : public TevbDbDispRepColWorkPlane {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColWorkPlaneRef, TevbDbDispRepColWorkPlane);
};

// Constraints and profiles: only the tangent draws.
TEVB_PLAIN_DISPREP(ConCoincident);
TEVB_PLAIN_DISPREP(ConConcentric);
TEVB_PLAIN_DISPREP(ConEqualDistance);
TEVB_PLAIN_DISPREP(ConEqualRadius);
TEVB_PLAIN_DISPREP(ConMidpoint);
TEVB_PLAIN_DISPREP(ConNormal);
TEVB_PLAIN_DISPREP(ConParallel);
TEVB_PLAIN_DISPREP(ConPerpendicular);
TEVB_PLAIN_DISPREP(ConSymmetric);
TEVB_PLAIN_DISPREP(Profile);
class TevbDbDispRepColConTangent : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColConTangent, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
};

// Dimensions.
class TevbDbDispRepColDimAngle : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColDimAngle, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
    TEVB_DISPREP_GRIPS;
};
class TevbDbDispRepColDimDistance : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColDimDistance, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
    TEVB_DISPREP_GRIPS;
    // The two points (work-plane coordinates) the distance is measured between; false when the
    // per-view data holds no object or a geometry does not open.
    virtual bool dimensionPoints(TevDispRepTData* data, ZkGePoint2d& p1, ZkGePoint2d& p2) const;
};
class TevbDbDispRepColDimRadius : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColDimRadius, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
    TEVB_DISPREP_GRIPS;
};
class TevbDbDispRepColDimDiameter : public TevbDbDispRepColDimRadius {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColDimDiameter, TevbDbDispRepColDimRadius);
};
class TevbDbDispRepColDimMajorRadius : public TevbDbDispRepColDimRadius {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColDimMajorRadius, TevbDbDispRepColDimRadius);
    TEVB_DISPREP_DRAWS;
};
class TevbDbDispRepColDimMinorRadius : public TevbDbDispRepColDimRadius {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColDimMinorRadius, TevbDbDispRepColDimRadius);
    TEVB_DISPREP_DRAWS;
};
class TevbDbDispRepColDimLength : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColDimLength, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
    TEVB_DISPREP_GRIPS;
};

// Modifiers.
class TevbDbDispRepColModifier : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColModifier, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
};
#define TEVB_MODIFIER_DISPREP(TYPE)                                                                \
    class TevbDbDispRepCol##TYPE : public TevbDbDispRepColModifier {                               \
        TEVB_DISPREP_MEMBERS(TevbDbDispRepCol##TYPE, TevbDbDispRepColModifier);                    \
    }
TEVB_MODIFIER_DISPREP(ModAdd);
TEVB_MODIFIER_DISPREP(ModExtrusion);
TEVB_MODIFIER_DISPREP(ModGroup);
TEVB_MODIFIER_DISPREP(ModPath);
TEVB_MODIFIER_DISPREP(ModSubtract);
TEVB_MODIFIER_DISPREP(ModTransition);
class TevbDbDispRepColModCutPlane : public TevbDbDispRepColModifier {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColModCutPlane, TevbDbDispRepColModifier);
    TEVB_DISPREP_DRAWS;
    TEVB_DISPREP_GRIPS;
};

// Layout data, blocks and connectors.
class TevbDbDispRepColLayoutData : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColLayoutData, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
};
class TevbDbDispRepColBlock : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColBlock, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
    TEVB_DISPREP_GRIPS;
    // The block object's location unless an equal point is listed already; 0.
    Zkad::ErrorStatus getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                     std::vector<ZkGePoint3d>& points) const override;
};
class TevbDbDispRepColConnector : public TevbColDispRep {
    TEVB_DISPREP_MEMBERS(TevbDbDispRepColConnector, TevbColDispRep);
    TEVB_DISPREP_DRAWS;
    // The connector's location, for every snap mode; 0.
    Zkad::ErrorStatus getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                     std::vector<ZkGePoint3d>& points) const override;
};

// The per-view data classes: one for each representation that does not derive from another
// representation of the module.
#define TEVB_DISPREP_TDATA(TYPE)                                                                   \
    class TevbDispRepTDataCol##TYPE : public TevbColDispRepTData {                                 \
        TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataCol##TYPE);                                         \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
    };
#define TEVB_DISPREP_TDATA_LIST(X)                                                                 \
    X(Block)                                                                                       \
    X(CircArc2d) X(ConCoincident) X(ConConcentric) X(ConEqualDistance) X(ConEqualRadius)           \
        X(ConMidpoint) X(ConNormal) X(ConParallel) X(ConPerpendicular) X(ConSymmetric)             \
            X(ConTangent) X(Connector) X(DimAngle) X(DimDistance) X(DimLength) X(DimRadius)        \
                X(EllipArc2d) X(LayoutData) X(Line2d) X(Modifier) X(Point2d) X(Profile)            \
                    X(WorkPlane)
TEVB_DISPREP_TDATA_LIST(TEVB_DISPREP_TDATA)
