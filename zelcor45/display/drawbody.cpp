/*
 * Shows a body as a temporary solid entity or as curves, as the stream's draw mode asks.
 */
#include "zelcor45/display/drawbody.h"

#include "tevdisplay/stream.h"
#include "zelcor45/body/acisbody.h"
#include "zk/db/solid3d.h"

void tevbDrawBody(TevStreamZkad* stream, std::unique_ptr<ZelcorAcisBody> body) {
    if (!stream || !body || body->isNull()) return;
    if (tevStreamDrawMode(stream) != 1) {
        body->drawSilhouetteCurves(stream, true);
        return;
    }
    auto solid = std::make_unique<ZkDb3dSolid>();
    if (solid->setBody(body->body()) != Zkad::eOk) return; // the wrapper keeps and frees it
    // Must wait for setBody to succeed: from then on the solid owns the kernel body, and an
    // unreleased wrapper would free it again.
    body->releaseBody();
    solid->setLayer(stream->currentLayer());
    solid->setColorIndex(stream->currentColor());
    solid->setLinetype(stream->currentLinetype());
    solid->setLinetypeScale(stream->currentLinetypeScale());
    stream->drawEntity(solid.get(), 1);
}
