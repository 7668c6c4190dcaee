/*
 * Gives display representations their default behaviour and files the names of the representations
 * each is compatible with. A draw runs beginDraw, draw and endDraw over one shared
 * TevDispRepTData: the first resolves the display properties for the entity, the second has the
 * entity draw itself, and the third closes the properties and clears the data. Once beginDraw has
 * been given its data, endDraw should follow even if it returned an error.
 */
#include "tevdisplay/disprep.h"

#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zk/db/entity.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <strings.h>

ZK_RX_DEFINE_MEMBERS(TevDispRepTData, ZkRxObject, &zkrxCreate<TevDispRepTData>)
ZK_RX_DEFINE_MEMBERS(TevImpDispRep, TevImpDictRecord, &zkrxCreate<TevImpDispRep>)
ZK_RX_DEFINE_MEMBERS(TevDbDispRep, TevDbDictRecord, &TevDbDispRep::create, 129, "TEV_DISP_REP")

TevDispRepTData::~TevDispRepTData() {
    // A draw that was never ended still closes what it holds.
    if (displayProps) displayProps->close();
}

// ---- TevImpDispRep

Zkad::ErrorStatus TevImpDispRep::copyFrom(const ZkRxObject* other) {
    const auto* src = TevImpDispRep::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevImpDictRecord::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // Replaces the whole list rather than adding to it, and only after the dictionary record has
    // been copied.
    return setCompatibleReps(src->compatible_);
}

// The layout is a count followed by that many names, and both branches must keep to it.
template <class Self, class Io> Zkad::ErrorStatus TevImpDispRep::walkDwg(Self& self, Io& io) {
    if constexpr (Io::isReading()) {
        int32_t n = 0;
        Zkad::ErrorStatus es = io.count(n);
        if (es != Zkad::eOk) return es;
        // The limit is tested before a name is read, so a damaged count cannot drive a long loop.
        // A count equal to kMaxCompatible still passes.
        if (n > kMaxCompatible) {
            io.filer()->setFilerStatus(Zkad::eFilerError);
            return Zkad::eFilerError;
        }
        std::vector<std::string> names;
        for (int32_t i = 0; i < n && io.ok(); ++i) {
            std::string name;
            if (io.text(name) == Zkad::eOk) names.push_back(name);
        }
        if (!io.ok()) return io.status();
        // Names gather in a local list and are swapped in once the last has been read, so a read
        // that breaks off halfway leaves the former list whole.
        self.compatible_.swap(names);
    } else {
        io.int32(static_cast<int32_t>(self.compatible_.size()));
        for (const std::string& name : self.compatible_)
            io.text(name);
    }
    return io.status();
}

Zkad::ErrorStatus TevImpDispRep::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpDictRecord>(this, TevImpDispRep::desc(), filer);
}

Zkad::ErrorStatus TevImpDispRep::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpDictRecord>(this, filer);
}

Zkad::ErrorStatus TevImpDispRep::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpDictRecord>(
        this, TevImpDispRep::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            std::vector<std::string> names;
            Zkad::ErrorStatus es =
                zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                    if (item.groupCode != 300) return Zkad::eEndOfObject;
                    // DXF carries no count, one 300 group per name, so the limit is tested before
                    // each name is added. As in DWG, exactly kMaxCompatible names are accepted and
                    // one more fails.
                    if (static_cast<int>(names.size()) >= kMaxCompatible)
                        return Zkad::eInvalidInput;
                    names.push_back(item.text);
                    return Zkad::eOk;
                });
            if (es != Zkad::eOk) return es;
            // Runs only when the groups were read without error. With no 300 group the list
            // becomes empty.
            return setCompatibleReps(names);
        });
}

Zkad::ErrorStatus TevImpDispRep::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpDictRecord>(this, TevImpDispRep::desc(), filer, [&]() {
        for (const std::string& name : compatible_)
            filer->writeString(300, name);
        return filer->filerStatus();
    });
}

// ---- TevDbDispRep

std::string TevDbDispRep::getDisplayName() const {
    // isA gives the run-time class, so a derived representation answers with its own class name.
    return isA()->name();
}

int tevViewCategoryOfKind(int kind) {
    // The three view kinds serve as their own category numbers; any other value gives 0, no
    // category.
    switch (kind) {
    case kTevViewKindPlan:
    case kTevViewKindModel:
    case kTevViewKindReflected:
        return kind;
    default:
        return 0;
    }
}

int TevDbDispRep::getViewCategory() const {
    // The whole display name has to equal a standard name, ignoring case; a name that merely
    // contains one gives 0.
    const std::string name = getDisplayName();
    for (int kind : {kTevViewKindPlan, kTevViewKindModel, kTevViewKindReflected})
        if (strcasecmp(name.c_str(), tevStandardDisplayName(kind).c_str()) == 0)
            return tevViewCategoryOfKind(kind);
    return 0;
}

std::vector<std::string> TevDbDispRep::compatibleReps() const {
    const TevImpDispRep* imp = getImpForRead();
    return imp ? imp->compatibleReps() : std::vector<std::string>();
}

void TevDbDispRep::collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                             std::vector<std::string>& names) const {
    if (!obj) return;
    // Appends one entry to each list without clearing them, so ids and names stay in step by
    // index. Here the object itself is the sole owner; beginDraw hands the ids on to find the
    // properties.
    ids.push_back(obj->objectId());
    names.push_back(obj->isA()->name());
}

Zkad::ErrorStatus TevDbDispRep::getOsnapPoints(const ZkDbEntity* obj, int /*snapMode*/,
                                               std::vector<ZkGePoint3d>& /*points*/) const {
    ZkRxClass* cls = getObjectClass();
    // A null class means that the representation accepts any entity. An accepted entity gets eOk
    // with points left as they were, which reads as no snap points rather than a failure.
    if (!obj || (cls && !obj->isKindOf(cls))) return Zkad::eInvalidInput;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbDispRep::getGripPoints(const ZkDbEntity* /*obj*/,
                                              std::vector<ZkGePoint3d>& /*points*/) const {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevDbDispRep::moveGripPointsAt(ZkDbEntity* /*obj*/,
                                                 const std::vector<int>& /*indices*/,
                                                 const ZkGeVector3d& /*offset*/) {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevDbDispRep::getStretchPoints(const ZkDbEntity* obj,
                                                 std::vector<ZkGePoint3d>& points) const {
    // Stretch points are the grip points, so the indices that moveStretchPointsAt passes on count
    // in the order of getGripPoints.
    return getGripPoints(obj, points);
}

Zkad::ErrorStatus TevDbDispRep::moveStretchPointsAt(ZkDbEntity* obj,
                                                    const std::vector<int>& indices,
                                                    const ZkGeVector3d& offset) {
    return moveGripPointsAt(obj, indices, offset);
}

Zkad::ErrorStatus TevDbDispRep::beginDraw(TevDrawContext* ctx, TevDispRepTData* data) {
    if (!ctx || !data) return Zkad::eNullObjectPointer;
    // Set before the entity is checked, so a draw refused with eInvalidInput still leaves the
    // context and begun set until endDraw clears them.
    data->drawContext = ctx;
    data->begun = true;
    ZkRxClass* cls = getObjectClass();
    if (!data->entity || (cls && !data->entity->isKindOf(cls))) return Zkad::eInvalidInput;
    std::vector<ZkDbObjectId> owners;
    std::vector<std::string> names;
    collectDisplayPropsOwners(data->entity, owners, names);
    // Overwrites the pointer without closing what it held, so the same data needs an endDraw
    // before the next beginDraw. The properties stay open until then.
    data->displayProps = tevResolveDisplayProps(this, owners);
    return Zkad::eOk;
}

bool TevDbDispRep::draw(TevDispRepTData* data) {
    // Tests the pointers it needs rather than begun. The resolved properties are not consulted:
    // the entity draws itself.
    if (!data || !data->entity || !data->drawContext || !data->drawContext->worldDraw())
        return false;
    return data->entity->worldDraw(data->drawContext->worldDraw());
}

Zkad::ErrorStatus TevDbDispRep::endDraw(TevDispRepTData* data) {
    if (!data) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = Zkad::eOk;
    if (data->displayProps) es = data->displayProps->close();
    // Cleared even if close failed, so neither a second endDraw nor the destructor closes the same
    // object again. The entity pointer is kept.
    data->displayProps = nullptr;
    data->drawContext = nullptr;
    data->begun = false;
    return es;
}
