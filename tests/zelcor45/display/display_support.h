#pragma once

#include "../objects/objects_support.h"
#include "recording_stream.h"
#include "zelcor45/display/disprep.h"

#include <memory>

// Runs one representation's draw bracket over a stream drawing the object id (opened for read
// for the bracket): begin's status and draw's answer (false when begin refused).
struct Bracket {
    Zkad::ErrorStatus begin = Zkad::eOk;
    bool drew = false;
};
inline Bracket drawThrough(TevbColDispRep& rep, TevStreamZkad& stream, const ZkDbObjectId& id) {
    Bracket b;
    ZkDbObject* obj = nullptr;
    if (zkdbOpenObject(obj, id, ZkDb::kForRead) != Zkad::eOk) {
        b.begin = Zkad::eNullObjectId;
        return b;
    }
    stream.setDrawnObject(obj);
    std::unique_ptr<ZkRxObject> made(rep.getDrawDataClass()->create());
    auto* data = static_cast<TevDispRepTData*>(made.get());
    b.begin = rep.beginDraw(&stream, data);
    b.drew = rep.draw(&stream, data);
    rep.endDraw(&stream, data);
    stream.setDrawnObject(nullptr);
    obj->close();
    return b;
}

using GiStream = RecordingStream<TevStreamZkGi>;
using PlainStream = RecordingStream<TevStreamZkad>;
using NoMarkerStream = RecordingStream<TevStreamNoMarker>;
using NoDimensionStream = RecordingStream<TevStreamNoDimension>;

// The lines of a log that start with a prefix.
inline std::vector<std::string> linesStarting(const std::vector<std::string>& log,
                                              const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}
