#pragma once

#include "tevbase/dbpair.h"
#include "tevbase/dictrecord.h"

#include <cstdint>
#include <map>
#include <string>

// The drawing's display configuration: per view kind (1 plan, 2 model, 4 reflected, or any
// other kind a drawing defines), the representation class each object class is drawn with;
// whether the display system is in use (the display state); and the drawing's display scale.
class TevImpDisplayConfig : public TevImpDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevImpDisplayConfig);

public:
    using KindMap = std::map<std::string, std::string>; // object class -> representation class

    // The representation class name set for an object class in a view kind; empty when none.
    std::string representationOf(int32_t kind, const std::string& objectClass) const;
    // An empty representation name removes the entry.
    Zkad::ErrorStatus setRepresentation(int32_t kind, const std::string& objectClass,
                                        const std::string& representationClass);
    const std::map<int32_t, KindMap>& kinds() const { return kinds_; }

    bool displayState() const { return displayState_; }
    Zkad::ErrorStatus setDisplayState(bool on) { return setField(displayState_, on); }
    double drawingScale() const { return scale_; }
    // 3 for a scale that is not a finite positive number.
    Zkad::ErrorStatus setDrawingScale(double scale);

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG: the dictionary record; version word; Bool display state; Double scale; Int32 kind
    // count (at most kMaxKinds), per kind Int32 kind, Int32 entry count (at most kMaxEntries)
    // and the name pairs. DXF: the dictionary record; 100 "TevImpDisplayConfig", 170; 290 the
    // state, 40 the scale, per entry 91 kind, 1 object class, 2 representation class.
    TEV_DECLARE_FILING();
    static constexpr int32_t kMaxKinds = 64;
    static constexpr int32_t kMaxEntries = 4096;

private:
    std::map<int32_t, KindMap> kinds_;
    bool displayState_ = true;
    double scale_ = 1.0;
};

class TevDbDisplayConfig
    : public TevDbShell<TevDbDisplayConfig, TevDbDictRecord, TevImpDisplayConfig> {
    ZK_RX_DECLARE_MEMBERS(TevDbDisplayConfig);

public:
    using TevDbShell::TevDbShell;
    const TevImpDisplayConfig* configForRead() const { return getImpForRead(); }
    TevImpDisplayConfig* configForWrite() { return getImpForWrite(); }
};
