/*
 * Answers questions that arrive with only the id of a label curve or of its style. A call opens
 * the object for read, copies the answer out and closes the object again before it returns, so no
 * pointer to an open object gets out. The answers come from one constant object without state,
 * whose address is registered at install and withdrawn at uninstall.
 */
#include "tessaly45/schematic/labelcurveaccess.h"

#include "tessaly45/family/labelgaps.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

namespace {

// A label curve or a style opened for read, closed on every way out.
template <class T> struct Opened {
    // Must stay declared before status: members are initialised in declaration order, and the open
    // that initialises status writes this pointer. The other way round, the null would overwrite
    // the opened object, which would then never be closed.
    T* object = nullptr;
    Zkad::ErrorStatus status;
    explicit Opened(const ZkDbObjectId& id) : status(T::openAndCast(object, id, ZkDb::kForRead)) {}
    ~Opened() {
        if (object) object->close();
    }
    // A copy would hold the same pointer and close the object a second time.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    bool ok() const { return status == Zkad::eOk && object; }
    T* operator->() const { return object; }
};

// node is a position in the node list, not a node id. The result belongs to the label curve, so it
// is used only while the caller's Opened still holds the curve open.
const TevbLayoutCurveNode* nodeOf(const TevbDbLabelCurve* label, int32_t node) {
    const TevbImpLabelCurve* imp = label->getImpForRead();
    return imp ? imp->getNodeAt(node) : nullptr;
}

class LabelCurveAccess : public TevbLabelCurveAccess {
public:
    Zkad::ErrorStatus getStyleId(const ZkDbObjectId& id, ZkDbObjectId& styleId) const override {
        Opened<TevbDbLabelCurve> label(id);
        if (!label.ok()) return label.status;
        styleId = label->getStyleId();
        return Zkad::eOk;
    }
    // Needs two opens, the label curve for its style id and then the style; they close in reverse
    // order. set is written only on success.
    Zkad::ErrorStatus isOutlineKept(const ZkDbObjectId& id, bool& set) const override {
        Opened<TevbDbLabelCurve> label(id);
        if (!label.ok()) return label.status;
        Opened<TevbDbLabelCurveStyle> style(label->getStyleId());
        if (!style.ok()) return style.status;
        set = style->isFlagBit5();
        return Zkad::eOk;
    }
    int32_t getNodeCount(const ZkDbObjectId& id) const override {
        Opened<TevbDbLabelCurve> label(id);
        return label.ok() ? label->getNodeCount() : 0;
    }
    Zkad::ErrorStatus getLabelExtents(const ZkDbObjectId& id,
                                      ZkGeBoundBlock3d& box) const override {
        Opened<TevbDbLabelCurve> label(id);
        if (!label.ok()) return label.status;
        return label->getLabelExtents(box);
    }
    // The caller counts nodes by position while the label curve's node protocol goes by id, so the
    // position is turned into the id first.
    Zkad::ErrorStatus getNodeCoordSystem(const ZkDbObjectId& id, int32_t node,
                                         ZkGeMatrix3d& placement) const override {
        Opened<TevbDbLabelCurve> label(id);
        if (!label.ok()) return label.status;
        const TevbLayoutCurveNode* n = nodeOf(label.object, node);
        if (!n) return Zkad::eInvalidIndex;
        return label->getImpForRead()->getNodeCoordSystem(n->getId(), placement);
    }
    ZkGeVector3d getNodeDirection(const ZkDbObjectId& id, int32_t node,
                                  int viewIndex) const override {
        Opened<TevbDbLabelCurve> label(id);
        const TevbLayoutCurveNode* n = label.ok() ? nodeOf(label.object, node) : nullptr;
        return n ? n->getDirection(viewIndex) : ZkGeVector3d();
    }
    double getNodeRotation(const ZkDbObjectId& id, int32_t node, int viewIndex) const override {
        Opened<TevbDbLabelCurve> label(id);
        const TevbLayoutCurveNode* n = label.ok() ? nodeOf(label.object, node) : nullptr;
        return n ? n->getRotation(viewIndex) : 0.0;
    }
    Zkad::ErrorStatus getStyleData(const ZkDbObjectId& styleId,
                                   TevbLabelStyleData& data) const override {
        Opened<TevbDbLabelCurveStyle> style(styleId);
        if (!style.ok()) return style.status;
        data.blockId = style->getBlockId();
        data.scale = style->getScale();
        data.annotationScaled = style->isFlagBit1();
        data.xAxisWorld = style->isFlagBit7();
        data.fitsMemberWidth = style->isFlagBit9();
        data.noGaps = style->isFlagBit10();
        data.fitsMemberWidthUnlessOffset = style->isFlagBit11();
        data.asksOrientation = style->isFlagBit12();
        return Zkad::eOk;
    }
    Zkad::ErrorStatus getFlowDirection(const ZkDbObjectId& styleId, const ZkDbObjectId& followedId,
                                       int& flag) const override {
        Opened<TevbDbLabelCurveStyle> style(styleId);
        if (!style.ok()) return style.status;
        return style->getFlowDirection(followedId, flag);
    }
};

const LabelCurveAccess kAccess;

} // namespace

void tevbInstallLabelCurveAccess() {
    tevbSetLabelCurveAccess(&kAccess);
}

// Compares addresses first, so that an answerer registered later by someone else stays in place.
void tevbUninstallLabelCurveAccess() {
    if (tevbLabelCurveAccess() == &kAccess) tevbSetLabelCurveAccess(nullptr);
}
