/*
 * Runs the draw bracket shared by the module's representations and files their version level,
 * while macros expanded over tables supply the class functions. The display system's begin makes a
 * stream over the context and hands it to the stream form, which checks the object, records it in
 * the per-view data and pushes colours. Draw and end find the stream and object through that data,
 * so begin has to come first and end has to follow to take the colours off again.
 */
#include "zelcor45/display/disprep.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevdisplay/stream.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/block.h"
#include "zelcor45/objects/connector.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/layoutdata.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modcombine.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modellimits.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/modpath.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/objects/workplaneref.h"
#include "zk/filer/dxffiler.h"

#include <type_traits>

// The class functions of every representation of the table and of the per-view data classes.
#define TEVB_DISPREP(TYPE, BASE, PARENT, DATA, DRAWN, COLOURS)                                     \
    TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepCol##TYPE, PARENT, &TevbDbDispRepCol##TYPE::create)      \
    ZkRxObject* TevbDbDispRepCol##TYPE::create() {                                                 \
        return new TevbDbDispRepCol##TYPE;                                                         \
    }                                                                                              \
    ZkRxClass* TevbDbDispRepCol##TYPE::getObjectClass() const {                                    \
        return DRAWN::desc();                                                                      \
    }                                                                                              \
    ZkRxClass* TevbDbDispRepCol##TYPE::getDrawDataClass() const {                                  \
        return TevbDispRepTDataCol##DATA::desc();                                                  \
    }                                                                                              \
    TevbColColourKind TevbDbDispRepCol##TYPE::colourKind() const {                                 \
        return TevbColColourKind::COLOURS;                                                         \
    }                                                                                              \
    ZkRxClass* TevbDbDispRepCol##TYPE::requiredClass() const {                                     \
        return std::is_same_v<BASE, TevbColDispRep> ? DRAWN::desc() : BASE::getObjectClass();      \
    }
#include "zelcor45/display/reps.def"

#define TEVB_DEFINE_TDATA(TYPE)                                                                    \
    TEV_RX_DEFINE_FILED(TevbDispRepTDataCol##TYPE, TevDispRepTData,                                \
                        &TevbDispRepTDataCol##TYPE::create)                                        \
    ZkRxObject* TevbDispRepTDataCol##TYPE::create() {                                              \
        return new TevbDispRepTDataCol##TYPE;                                                      \
    }
// The list also declares these classes in the header, so a name added there gets its declaration
// and its definitions together.
TEVB_DISPREP_TDATA_LIST(TEVB_DEFINE_TDATA)

TevbColDispRepTData::~TevbColDispRepTData() = default;

// The result is null for null data as well as for data of another kind, so callers have to test
// it.
TevbColDispRepTData* TevbColDispRep::colData(TevDispRepTData* data) {
    return dynamic_cast<TevbColDispRepTData*>(data);
}

const TevbDbColObject* TevbColDispRep::drawnObjectOf(TevDispRepTData* data) {
    TevbColDispRepTData* d = colData(data);
    return d ? d->drawnObject : nullptr;
}

Zkad::ErrorStatus TevbColDispRep::beginDraw(TevDrawContext* ctx, TevDispRepTData* data) {
    Zkad::ErrorStatus es = TevDbDispRep::beginDraw(ctx, data);
    if (es != Zkad::eOk) return es;
    TevbColDispRepTData* d = colData(data);
    if (!d) return Zkad::eInvalidInput;
    // The data owns the stream because draw and end arrive as separate calls and still reach it
    // through the plain stream pointer.
    d->ownStream = tevMakeStream(ctx, data->entity);
    return beginDraw(d->ownStream.get(), data);
}

bool TevbColDispRep::draw(TevDispRepTData* data) {
    TevbColDispRepTData* d = colData(data);
    // The stream pointer is set only once begin has accepted an object, so a draw after a refusal
    // answers false.
    return d && d->stream && draw(d->stream, data);
}

Zkad::ErrorStatus TevbColDispRep::endDraw(TevDispRepTData* data) {
    if (TevbColDispRepTData* d = colData(data)) {
        // After a refused begin the stream pointer is null, but ownStream may still exist and is
        // passed instead. The reset must come second, because the colours are popped on this
        // stream. The base's end runs for data of another kind too.
        endDraw(d->stream ? d->stream : d->ownStream.get(), data);
        d->ownStream.reset();
    }
    return TevDbDispRep::endDraw(data);
}

Zkad::ErrorStatus TevbColDispRep::beginDraw(TevStreamZkad* stream, TevDispRepTData* data) {
    TevbColDispRepTData* d = colData(data);
    if (!d) return Zkad::eInvalidInput;
    // Clearing before the checks keeps a refused object from leaving the object or stream of an
    // earlier draw in the data.
    d->drawnObject = nullptr;
    d->stream = nullptr;
    d->pushedColors = 0;
    const TevbDbColObject* obj = TevbDbColObject::cast(tevStreamDrawnObject(stream));
    ZkRxClass* required = requiredClass();
    if (!obj || (required && !obj->isKindOf(required))) return Zkad::eInvalidInput;
    d->drawnObject = obj;
    d->stream = stream;
    // Every push goes through this lambda, so that the count end relies on matches the colours put
    // on the stream.
    auto push = [&](std::int16_t color) {
        stream->pushColor(color);
        ++d->pushedColors;
    };
    // The order of the pushes matters, since the last colour lies on top: fixed geometry without a
    // solver node gets 3 and then 1, and pushedColors ends at 2.
    switch (colourKind()) {
    case TevbColColourKind::None:
        break;
    case TevbColColourKind::Geometry:
        if (const auto* g = TevbDbColGeometry::cast(obj)) {
            if (g->isFixed()) push(3);
            if (!g->solverNode()) push(1);
        }
        break;
    case TevbColColourKind::Constraint:
        push(4);
        break;
    case TevbColColourKind::Limit:
        push(4);
        if (const auto* limit = TevbDbColWorkPlaneLimit::cast(obj); limit && !limit->solverNode())
            push(1);
        break;
    case TevbColColourKind::Radius:
        push(4);
        if (const auto* radius = TevbDbColDimRadius::cast(obj); radius && !radius->radiusNode())
            push(1);
        break;
    }
    return Zkad::eOk;
}

bool TevbColDispRep::draw(TevStreamZkad* /*stream*/, TevDispRepTData* data) {
    return drawnObjectOf(data) != nullptr;
}

Zkad::ErrorStatus TevbColDispRep::endDraw(TevStreamZkad* stream, TevDispRepTData* data) {
    // With a null stream the count still runs down to zero without any pop, and a second call
    // finds nothing left to pop.
    TevbColDispRepTData* d = colData(data);
    if (!d) return Zkad::eOk;
    // Exactly what begin pushed: the object may have gained or lost its solver node, or its
    // fixed state, while it was drawn.
    for (; d->pushedColors > 0; --d->pushedColors)
        if (stream) stream->popColor();
    d->pushedColors = 0;
    d->drawnObject = nullptr;
    d->stream = nullptr;
    return Zkad::eOk;
}

// This level has no fields of its own, so the callback only returns the reader's status. A field
// added here needs matching changes in all four filing functions, read in the order it is written.
Zkad::ErrorStatus TevbColDispRep::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevDbDispRep>(this, isA(), filer,
                                       [](TevDwgReader& io) { return io.status(); });
}

Zkad::ErrorStatus TevbColDispRep::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDbDispRep>(this, filer, [](TevDwgWriter& io) { return io.status(); });
}

// isA() passes the class of the actual object, so derived representations can share this code. The
// callback ignores its argument and reads no group itself.
Zkad::ErrorStatus TevbColDispRep::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevDbDispRep>(this, isA(), filer,
                                       [filer](int16_t) { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevbColDispRep::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevDbDispRep>(this, isA(), filer,
                                        [filer] { return filer->filerStatus(); });
}
