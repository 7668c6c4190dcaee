#pragma once

#include <memory>

class TevStreamZkad;
class ZelcorAcisBody;

// Draws a body in a representation's draw and disposes of it (the wrapper is taken over). In
// draw mode 1 the kernel body goes into a temporary host solid that takes the stream's layer,
// colour, linetype and linetype scale and is drawn as an entity; the solid frees the kernel
// body, and a body the solid cannot take stays with the wrapper, which frees it. Otherwise the
// body draws its edges and silhouettes into the stream. Each kernel body is freed once.
void tevbDrawBody(TevStreamZkad* stream, std::unique_ptr<ZelcorAcisBody> body);
// The name the modifier display uses for it.
inline void tevbColDrawBody(TevStreamZkad* stream, std::unique_ptr<ZelcorAcisBody> body) {
    tevbDrawBody(stream, std::move(body));
}
