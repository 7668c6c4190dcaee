#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/graphiterator.h"
#include "tevbase/collection.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One annotation tick of a wire: its position along the chain (stored as a chain parameter:
// whole segments plus the fraction of the next) and a flag word (bit 0 only).
//
// DWG: version word, Double position, UInt32 flags. DXF (not for a file filer): 100
// "TevbWireAnnotationTick", 170, 43 position, 90 flags.
class TevbWireAnnotationTick : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbWireAnnotationTick);

public:
    TevbWireAnnotationTick() = default;
    explicit TevbWireAnnotationTick(double position) : position_(position) {}

    double getPosition() const { return position_; }
    // Marks the owner modified only on a change.
    Zkad::ErrorStatus setPosition(double position);
    bool isFlagSet() const { return (flags_ & 1u) != 0; }
    Zkad::ErrorStatus setFlag(bool on);

    TEVB_DECLARE_FILED_LEVEL(30);
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    double position_ = 0.0;
    uint32_t flags_ = 0;
};

// A wire: a multi-segment member with annotation ticks, a wiring elevation, four group texts
// (one per tick group of its style), a ticks-shown flag and a home-run flag. Its style is a
// wire style, its system an electrical system definition; it belongs to circuits through the
// devices it joins.
//
// Tick positions are given and taken as distances along the wire: a whole segment counts as
// the upper bound of its world path curve's parameter interval.
//
// DWG after the multi-segment: version word; the ticks (named collection
// "TEVB_WIRE_ANNOTATION_TICK"); Double wiring elevation; before version 33
// the panel and circuit name of older circuit data (read only; a drawing file then converts
// them into circuit membership after opening); Bool ticks shown, Bool home run; from version 45
// the four group texts (older drawing files take the style's default texts after opening).
// DXF (not for a file filer): 100 "TevbImpWire", 170, the ticks, 43 wiring elevation, 63 ticks
// shown, 64 home run, 300 to 303 the group texts; 7 and 340 (older circuit data) are read.
class TevbImpWire : public TevbImpMultiSegment {
    TEV_RX_DECLARE_MEMBERS(TevbImpWire);

public:
    TevbImpWire();
    ~TevbImpWire() override;

    double getWiringElevation() const { return wiringElevation_; }
    Zkad::ErrorStatus setWiringElevation(double value);
    bool isTicksShown() const { return ticksShown_; }
    Zkad::ErrorStatus setTicksShown(bool on);
    bool isHomeRun() const { return homeRun_; }
    Zkad::ErrorStatus setHomeRun(bool on);
    // Group 1 to 4 (another group: empty, setter 24).
    std::string getGroupText(int group) const;
    Zkad::ErrorStatus setGroupText(int group, const std::string& text);

    int32_t getTickCount() const { return ticks_.count(); }
    // The tick's position is a distance; it is stored (written back into the tick) as a chain
    // parameter and the wire takes the tick. 15 for null.
    Zkad::ErrorStatus addTick(TevbWireAnnotationTick* tick);
    // A copy of tick i with its position as a distance, owned by the caller; null outside.
    TevbWireAnnotationTick* getTick(int32_t index) const;
    // 2 (nothing changed) outside the ticks.
    Zkad::ErrorStatus removeTick(int32_t index);
    Zkad::ErrorStatus removeAllTicks();
    // Appends every tick's distance; 3 (list untouched) without ticks.
    Zkad::ErrorStatus getTickPositions(std::vector<double>& positions) const;
    // Distance along the chain <-> chain parameter.
    double distanceToParameter(double distance) const;
    double parameterToDistance(double parameter) const;

    ZkDbObjectId getLegacyPanelId() const { return legacyPanelId_; }
    const std::string& getLegacyCircuitName() const { return legacyCircuitName_; }
    bool isCircuitConversionPending() const { return circuitPending_; }
    bool isGroupTextsPending() const { return groupTextsPending_; }
    // Takes the older circuit data for the conversion and clears its pending byte.
    void takeLegacyCircuit(ZkDbObjectId& panel, std::string& name);
    // Clears the group texts' pending byte; whether it was set.
    bool takeGroupTextsPending();

    TEVB_DECLARE_FILED_LEVEL(30);
    // The chain's audit; then the ticks', the style and system checked as a wire style and an
    // electrical system (the drawing's defaults replace a bad one when fixing) and a bad panel
    // of older circuit data reported (emptied when fixing). 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // The member's validation; 192 when a panel of older circuit data is set and does not
    // name a panel (an empty one is no fault).
    Zkad::ErrorStatus validate(bool deep) const override;
    // The same with fixing: 192 when the wire is no entity; a panel of older circuit data that
    // does not name a panel is emptied and counted in fixes.
    Zkad::ErrorStatus validate(int& fixes, bool deep);
    void list(TevListWriter& out) const override;
    // The base defaults; a wire without style or system takes the drawing's default wire
    // style and electrical system definition.
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    // The chain's conversion, the ticks' (positions are parameters and stay), the wiring
    // elevation times the X factor when the conversion carries a scale.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // The chain's connector indices, always 0.
    Zkad::ErrorStatus getConnectorIndices(std::vector<int32_t>& indices) const override;
    // The chain's box grown all round by how far what the wire draws about its path reaches,
    // at its drawing's annotation scale: its tick groups (half their width past a segment's
    // end, and the tick blocks), its hops, its junction blocks and its home-run arrows.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;
    // The member's setter; then (16 for null) every connector takes the definition's system
    // type (100 when it does not open).
    Zkad::ErrorStatus setSystemId(const ZkDbObjectId& id) override;
    // A null style: the style of the first connector of the domain (default 3), else the
    // drawing's electric connector style; then the member's synchronisation and every
    // connector takes the system definition's type.
    Zkad::ErrorStatus syncConnectionComponents(const ZkDbObjectId& styleId, int32_t domain) override;
    // Home run: the panels of the circuits of the devices it joins ("<none text>" for a
    // circuit without panel); other wires: the names of their circuits. Joined with ", ".
    Zkad::ErrorStatus getAnnotationText(std::string& text) const override;

private:
    template <class Step> void walkSpans(double x, Step step) const;

    TevNamedCollection ticks_;
    double wiringElevation_ = 0.0;
    ZkDbObjectId legacyPanelId_;
    std::string legacyCircuitName_;
    std::string groupTexts_[4];
    bool ticksShown_ = true;
    bool homeRun_ = false;
    bool circuitPending_ = false;    // not filed
    bool groupTextsPending_ = false; // not filed
};

class TevbDbWire
    : public TevbWithClassId<TevDbShell<TevbDbWire, TevbDbMultiSegment, TevbImpWire>, 62> {
    TEV_RX_DECLARE_MEMBERS(TevbDbWire);

public:
    using TevbWithClassId::TevbWithClassId;

    // The close hook: a modified wire closing with its propagate flag set refreshes the
    // neighbours its clean-up touches; the flag is set again afterwards.
    void subClose() override;
    // "WIRE".
    std::string defaultLayerKey() const override;
    // Clears the propagate flag and records the graphics modified (upgrading a read open and
    // downgrading it again: 83 when it was open for write already). An erased wire answers so;
    // one open for read that cannot be raised (others hold it open as well) eWasNotOpen.
    Zkad::ErrorStatus refreshGraphics();

    double getWiringElevation() const;
    Zkad::ErrorStatus setWiringElevation(double value);
    bool isTicksShown() const;
    Zkad::ErrorStatus setTicksShown(bool on);
    bool isHomeRun() const;
    Zkad::ErrorStatus setHomeRun(bool on);
    std::string getGroupText(int group) const;
    Zkad::ErrorStatus setGroupText(int group, const std::string& text);
    std::string getGroupText1() const { return getGroupText(1); }
    std::string getGroupText2() const { return getGroupText(2); }
    std::string getGroupText3() const { return getGroupText(3); }
    std::string getGroupText4() const { return getGroupText(4); }
    Zkad::ErrorStatus setGroupText1(const std::string& t) { return setGroupText(1, t); }
    Zkad::ErrorStatus setGroupText2(const std::string& t) { return setGroupText(2, t); }
    Zkad::ErrorStatus setGroupText3(const std::string& t) { return setGroupText(3, t); }
    Zkad::ErrorStatus setGroupText4(const std::string& t) { return setGroupText(4, t); }
    int32_t getTickCount() const;
    Zkad::ErrorStatus addTick(TevbWireAnnotationTick* tick);
    TevbWireAnnotationTick* getTick(int32_t index) const;
    Zkad::ErrorStatus removeTick(int32_t index);
    Zkad::ErrorStatus removeAllTicks();
    Zkad::ErrorStatus getTickPositions(std::vector<double>& positions) const;

    bool getPropagateFlag() const { return propagate_; }
    void setPropagateFlag(bool on) { propagate_ = on; }
    // Refreshes the neighbours in "TevbWireCleanup" whose display this wire's change touches:
    // all of them when this wire's style gaps crossings (mode 2) or has a junction block, else
    // those whose own style hops (mode 1). The graph is held busy meanwhile.
    Zkad::ErrorStatus propagateCleanup();
    // The members joined at the wire's free connectors in the default collection, each once,
    // with the connector index (1-based) they are joined at. Nothing while a copy involving the
    // drawing runs.
    Zkad::ErrorStatus getConnectedMembers(std::vector<ZkDbObjectId>& ids,
                                          std::vector<int32_t>& indices) const;
    // After opening an older drawing: its older circuit data into circuit membership of the
    // joined devices, and the style's default texts into the group texts. Needs write access.
    Zkad::ErrorStatus convertLegacyData(ZkDbDatabase* db);

private:
    bool propagate_ = true;
};

// The walk over wires and devices that circuit evaluation makes: from a device it follows
// only wires, from a wire it stops at devices, so that a circuit's daisy chain is traced
// device by device.
class TevbRgWireIterator : public TevbRgGraphIterator {
public:
    TevbRgWireIterator() = default;
    explicit TevbRgWireIterator(TevbRgNode* node) : TevbRgGraphIterator(node) {}
    explicit TevbRgWireIterator(const ZkDbObjectId& id) : TevbRgGraphIterator(id) {}
    ~TevbRgWireIterator() override;
    Zkad::ErrorStatus next() override;
};

// Adds the wire clean-up rules (domain, intersect geometry) to the rule set "TevbWireCleanup"
// of a just fetched electric connector style, once each however often it is told.
class TevbWireConnectorStyleReactor : public TevbConnectorStyleReactor {
public:
    ~TevbWireConnectorStyleReactor() override;
    void onElectricStyleCreated(ZkDbObjectId& styleId) override;
};
TevbConnectorStyleReactor* tevbCreateWireConnectorStyleReactor();

// The rule set and graph collection of wire clean-up.
constexpr const char* kTevbWireCleanupName = "TevbWireCleanup";
