#pragma once

#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/geometry/crossingcleanup.h"
#include "tevbase/dbpair.h"
#include "tevbase/dictrecord.h"
#include "tevdisplay/dispprops.h"
#include "zk/ge/matrix3d.h"

#include <cstdint>
#include <vector>

// What the displays of drawn lines that break at their crossings (wires, schematic lines)
// share over the member display (memberdisplay.h): the per-draw data every such draw fills and
// the representation's class answers.

// One draw of one line, from beginDraw to endDraw (the member drawn is the derived data's),
// with its style of class Style and its system definition open for read.
template <class Style> class TevbLineDrawData : public TevbMemberDrawData<Style, TevDbDictRecord> {
public:
    ZkGeMatrix3d localToWorld;
    ZkGeMatrix3d worldToLocal;
    // 0 normal along the view, 1 tangent along it, 2 normal across it, 3 other.
    int32_t orientation = 0;
    std::vector<TevbCleanupRecord> cleanupRecords;

protected:
    TevbLineDrawData() { cleanupRecords.reserve(8); }
};

// The representation of one line class (Member) in every view, drawing with Props and Data.
// Files its version word only (versions 30 to 45).
template <class Derived, class Member, class Props, class Data>
class TevbLineDispRep : public TevbMemberDispRep<Member, Data> {
public:
    static Zkad::ErrorStatus openAndCast(Derived*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                         bool openErased = false) {
        return tevOpenAndCast(out, id, mode, openErased);
    }
    ZkRxClass* getDisplayPropsClass() const override { return Props::desc(); }
    // Node snaps (mode 4): the line's end points; 3 for an object of another class.
    Zkad::ErrorStatus getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                     std::vector<ZkGePoint3d>& points) const override {
        const Member* line = Member::cast(obj);
        if (!line) return Zkad::eInvalidInput;
        if (snapMode == 4) line->getEndPoints(points);
        return Zkad::eOk;
    }

protected:
    // The start of a line's begin: its style (3 when it cannot be opened), its system
    // definition, then the pending-open answer of the line's own drawing (151 while it is being
    // opened). The display properties are the line's to choose.
    Zkad::ErrorStatus openLineDraw(Data& data, const Member& line) const {
        Zkad::ErrorStatus es = this->openStyle(data, line.getStyleId());
        if (es != Zkad::eOk) return es;
        this->openSystemDefinition(data, line.getSystemId());
        return tevbDrawingOpenPendingAnswer(line.database());
    }
};
