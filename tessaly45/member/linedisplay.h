#pragma once

#include "tessaly45/geometry/crossingcleanup.h"
#include "tevbase/dbpair.h"
#include "tevbase/dictrecord.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "zk/ge/matrix3d.h"

#include <cstdint>
#include <vector>

// What the displays of drawn lines that break at their crossings (wires, schematic lines)
// share: the per-draw data every such draw fills and the representation's class answers.

// One draw of one line, from beginDraw to endDraw (the member drawn is the derived data's).
template <class Style>
class TevbLineDrawData : public TevDispRepTData {
public:
    Style* style = nullptr;                      // open for read, or null
    TevDbDictRecord* systemDefinition = nullptr; // open for read, or null
    ZkGeMatrix3d localToWorld;
    ZkGeMatrix3d worldToLocal;
    // 0 normal along the view, 1 tangent along it, 2 normal across it, 3 other.
    int32_t orientation = 0;
    std::vector<TevbCleanupRecord> cleanupRecords;

protected:
    TevbLineDrawData() { cleanupRecords.reserve(8); }

    // Closes the style, the system definition and the display properties the draw opened.
    void closeOpened() {
        if (style) style->close();
        style = nullptr;
        if (systemDefinition) systemDefinition->close();
        systemDefinition = nullptr;
        if (displayProps) displayProps->close();
        displayProps = nullptr;
    }
};

// The representation of one line class (Member) in every view, drawing with Props and Data.
// Files its version word only (versions 30 to 45).
template <class Derived, class Member, class Props, class Data>
class TevbLineDispRep : public TevDbDispRep {
public:
    static Zkad::ErrorStatus openAndCast(Derived*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false) {
        return tevOpenAndCast(out, id, mode, openErased);
    }
    int getMinimumVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }
    ZkRxClass* getObjectClass() const override { return Member::desc(); }
    ZkRxClass* getDisplayPropsClass() const override { return Props::desc(); }
    ZkRxClass* getDrawDataClass() const override { return Data::desc(); }
    // Node snaps (mode 4): the line's end points; 3 for an object of another class.
    Zkad::ErrorStatus getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                     std::vector<ZkGePoint3d>& points) const override {
        const Member* line = Member::cast(obj);
        if (!line) return Zkad::eInvalidInput;
        if (snapMode == 4) line->getEndPoints(points);
        return Zkad::eOk;
    }
};
