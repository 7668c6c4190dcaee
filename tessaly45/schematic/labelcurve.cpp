/*
 * Keeps labels laid out along a curve. A database object stores, through its implementor, the
 * followed curve's id, a style id and a list of nodes, each a distance along the curve with
 * offsets and rotations per view. Choosing or reading in a curve records the label curve as its
 * dependent. When that curve changes, or the label curve itself closes modified, layoutNodes
 * measures the curve and layoutOnLength places the nodes by the layout mode. Positions and axes
 * are computed on demand from the distances, so the curve is reopened for them and circles of
 * label curves must be kept out.
 */
#include "tessaly45/schematic/labelcurve.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/auditedid.h"
#include "tessaly45/base/recordlist.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/strides.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/drawnfield.h"
#include "tessaly45/family/opensas.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/geometry/chaincurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tevbase/anchor.h"
#include "tevbase/dependents.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/geo.h"
#include "tevbase/notices.h"
#include "tevbase/objectdefaults.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/polyline.h"
#include "zk/db/polyline3d.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <algorithm>
#include <cmath>
#include <set>

TEV_RX_DEFINE_FILED(TevbLayoutCurveNode, TevLayoutCurveNode, &zkrxCreate<TevbLayoutCurveNode>)
TEV_RX_DEFINE_FILED(TevbImpLabelCurve, TevImpLayoutTool, &zkrxCreate<TevbImpLabelCurve>)
TEV_RX_DEFINE_PERSISTENT(TevbDbLabelCurve, TevDbLayoutTool, &TevbDbLabelCurve::create)

namespace {

// Keys for tevbText: the first is the audit complaint about a curve id that does not open as a
// curve, the others name the items and layout modes that list() prints.
constexpr int kMessageBadCurve = 223;
constexpr int kLabelLayout = 535;
constexpr int kLayoutManual = 536;
constexpr int kLabelNodes = 537;
constexpr int kLabelCurve = 538;
constexpr int kLayoutBySpacing = 539;
constexpr int kLayoutByCount = 540;
constexpr int kLabelSpacing = 541;
// The longest chain of label curves followed before the chain counts as a circle.
constexpr int kMaxChain = 256;

// A multi-segment member's segments as a chain for the chain walk.
class MemberChain : public TevbCurveChain {
public:
    // The chain borrows the member and must not outlive it, so getNodeCoordSystem builds one on
    // the stack while it holds the curve open. The piece curves, by contrast, are handed over to
    // the caller.
    explicit MemberChain(const TevbDbMultiSegment* member) : member_(member) {}
    int32_t pieceCount() const override { return member_->getSegmentCount(); }
    std::unique_ptr<ZkDbCurve> pieceCurve(int32_t i) const override {
        return member_->getSegmentCurve(i);
    }

private:
    const TevbDbMultiSegment* member_;
};

// The length of a curve: the distance at its end parameter; false when unreadable.
bool curveLength(const ZkDbCurve* curve, double& length) {
    // Both calls have to succeed. When the end parameter cannot be had, the second call is not
    // made and length keeps the value the caller gave it.
    double end = 0.0;
    return curve->getEndParam(end) == Zkad::eOk && curve->getDistAtParam(end, length) == Zkad::eOk;
}

// Remembers which label curves follow which curve (the drawing's dependency service) and lays
// their nodes out again when a followed curve closes modified.
class LabelCurveWatch : public TevDatabaseDataPart {
public:
    static const TevDatabaseDataPartKey kPartKey;
    ~LabelCurveWatch() override {
        // The database holds the address of reactor_, so it has to let go of it before this part
        // is destroyed. After goodbye db_ is null and there is nothing left to detach from.
        if (db_) db_->removeReactor(&reactor_);
    }
    void watch(ZkDbDatabase* db) {
        // Called at each registration, but only the first call attaches the reactor. Later ones
        // return here, so a change is not reported twice.
        if (db_ || !db) return;
        db_ = db;
        db_->addReactor(&reactor_);
    }

private:
    class Reactor : public ZkDbDatabaseReactor {
    public:
        explicit Reactor(LabelCurveWatch* watch) : watch_(watch) {}
        // Passes a change on to the label curves recorded as dependents of the changed object.
        // Since a label curve can itself be followed, closing one that was modified can bring
        // control back here for its own dependents, and so on down the chain.
        void objectModified(const ZkDbDatabase* db, const ZkDbObject* obj) override {
            // During an undo the nodes are left to the undo itself. An object without an id cannot
            // have been recorded as followed.
            if (db->isUndoing() || !obj || obj->objectId().isNull()) return;
            auto* service =
                tevbFindDrawingPart<TevDependencyService>(const_cast<ZkDbDatabase*>(db));
            if (!service) return;
            std::vector<ZkDbObjectId> dependents;
            // The dependents are copied into a local list first, so the loop does not depend on
            // the service's own records while notified label curves are changed and closed.
            service->getDependents(obj->objectId(), dependents);
            for (const ZkDbObjectId& id : dependents) {
                // A label curve already being handled further up the call stack is passed over;
                // without this, curves that depend on one another could notify each other without
                // end.
                if (watch_->busy_.count(id)) continue;
                TevbDbLabelCurve* label = nullptr;
                // A dependent that is no label curve, or that cannot be opened for write at this
                // moment, is skipped and the rest still get their notice.
                if (zkdbOpenObject(label, id, ZkDb::kForWrite) != Zkad::eOk) continue;
                watch_->busy_.insert(id);
                label->notifyRelated(const_cast<ZkDbObject*>(obj), kTevNoticeChanged, 0);
                // The close comes before the id leaves busy_, because closing runs subClose and
                // may report the label curve as modified. Erasing the id earlier would let that
                // nested notice open it again.
                label->close();
                watch_->busy_.erase(id);
            }
        }
        // The drawing is going away, so the pointer is dropped; otherwise the destructor would
        // call into a database that no longer exists.
        void goodbye(const ZkDbDatabase*) override { watch_->db_ = nullptr; }

    private:
        LabelCurveWatch* watch_;
    };

    ZkDbDatabase* db_ = nullptr;
    Reactor reactor_{this};
    // The label curves being notified right now, over all nested calls of objectModified.
    std::set<ZkDbObjectId> busy_;
};
const TevDatabaseDataPartKey LabelCurveWatch::kPartKey{"TevbLabelCurveWatch"};

// Records the label curve among the dependents of the curve it follows (and no longer among
// those of the curve it followed before).
void registerWithCurve(ZkDbDatabase* db, const ZkDbObjectId& label, const ZkDbObjectId& before,
                       const ZkDbObjectId& curve) {
    // A label curve not yet in a drawing has no id to record. It is registered later, when a curve
    // is set or its fields are read with a database and an id in place.
    if (!db || label.isNull()) return;
    auto* service = tevbDrawingPart<TevDependencyService>(db);
    if (!service) return;
    // The old link is removed only when the curve really changes. A null new curve still ends the
    // old link, and the function then stops with nothing to follow.
    if (!before.isNull() && before != curve) service->removeDependent(before, label);
    if (curve.isNull()) return;
    service->addDependent(curve, label);
    if (auto* watch = tevbDrawingPart<LabelCurveWatch>(db)) watch->watch(db);
}

// A read of the label curve's fields (DWG or DXF, read()): once it has read whole, the curve the
// label curve follows counts it among its dependents, and one it followed before no longer does.
template <class Read> Zkad::ErrorStatus readThenFollow(TevbDbLabelCurve& label, Read read) {
    const TevbImpLabelCurve* imp = TevbImpLabelCurve::cast(label.imp());
    // The old curve id has to be taken before read() runs, as the read overwrites it and the old
    // curve would otherwise keep this label curve among its dependents.
    const ZkDbObjectId before = imp ? imp->getPathCurveId() : ZkDbObjectId();
    Zkad::ErrorStatus es = read();
    imp = TevbImpLabelCurve::cast(label.imp());
    // After a failed read the dependents stay as they were. A label curve without a database or an
    // id is read but not registered.
    if (es == Zkad::eOk && imp && label.database() && !label.objectId().isNull())
        registerWithCurve(label.database(), label.objectId(), before, imp->getPathCurveId());
    return es;
}

} // namespace

// Follows the path from curveId, label curve by label curve, and tells whether it arrives at
// labelCurve. Suppose A follows B and B follows C: asking whether C may follow A walks A, B, C and
// answers true, so setPathCurve refuses it. A curve that is the label curve itself is found on the
// first step.
bool tevbLabelCurveChainLeadsTo(const ZkDbObjectId& curveId, const ZkDbObjectId& labelCurve) {
    ZkDbObjectId next = curveId;
    std::set<ZkDbObjectId> seen;
    for (int step = 0; step < kMaxChain; ++step) {
        if (next.isNull()) return false;
        if (next == labelCurve) return true;
        // A circle that does not pass through labelCurve is that chain's own fault: the label
        // curves on it answer no curve, so this one ends there.
        if (!seen.insert(next).second) return false;
        TevbDbLabelCurve* label = nullptr;
        // A plain curve does not open as a label curve, which is the ordinary end of a chain:
        // nothing further is followed, so no circle is possible.
        if (zkdbOpenObject(label, next, ZkDb::kForRead, true) != Zkad::eOk) return false;
        const TevbImpLabelCurve* imp = label->getImpForRead();
        next = imp ? imp->getPathCurveId() : ZkDbObjectId();
        // Only the id is carried to the next step, so just one link of the chain is held open at a
        // time by this walk.
        label->close();
    }
    // A chain longer than any a drawing needs is refused like a circle.
    return true;
}

// ---------------------------------------------------------------------------------------------
// TevbLayoutCurveNode

Zkad::ErrorStatus TevbLayoutCurveNode::setDirection(int viewIndex, const ZkGeVector3d& offset) {
    // entryOf turns the view index into the array entry, here and in setRotation, so both arrays
    // are addressed alike.
    return setField(offsets_[entryOf(viewIndex)], offset);
}

Zkad::ErrorStatus TevbLayoutCurveNode::setRotation(int viewIndex, double angle) {
    return setField(rotations_[entryOf(viewIndex)], angle);
}

// The type is checked and the base part copied before the per-view arrays are touched, so a
// refusal or a failure in the base leaves offsets and rotations as they were.
Zkad::ErrorStatus TevbLayoutCurveNode::copyFrom(const ZkRxObject* other) {
    const auto* src = TevbLayoutCurveNode::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevLayoutCurveNode::copyFrom(other);
    if (es != Zkad::eOk) return es;
    offsets_ = src->offsets_;
    rotations_ = src->rotations_;
    return Zkad::eOk;
}

// One walk serves reading and writing, which keeps the order of the fields the same in both
// directions: all offsets first, then the rotations.
template <class Self, class Io> Zkad::ErrorStatus TevbLayoutCurveNode::walkDwg(Self& self, Io& io) {
    for (auto& offset : self.offsets_)
        io.vector3d(offset);
    // The rotations are in the stream only when io.above(30) holds. A read without them sets the
    // angles to zero, so a node that is read over does not keep its former ones.
    if (io.above(30)) {
        for (auto& rotation : self.rotations_)
            io.real(rotation);
    } else if constexpr (Io::isReading()) {
        self.rotations_.fill(0.0);
    }
    return io.status();
}

TEVB_DEFINE_FILED_LEVEL(TevbLayoutCurveNode, TevLayoutCurveNode)

Zkad::ErrorStatus TevbLayoutCurveNode::dxfInGroup(const ZkDbDxfItem& item) {
    // Codes 10 to 16 carry the offsets of entries 0 to 6 and codes 50 to 56 their rotations, so
    // group 12 fills offsets_[2] and group 53 fills rotations_[3]. The ranges guard the array
    // index and must agree with kViewCount and with dxfOutGroups.
    if (item.groupCode >= 10 && item.groupCode <= 16) {
        offsets_[item.groupCode - 10] = ZkGeVector3d(item.point.x, item.point.y, item.point.z);
        return Zkad::eOk;
    }
    if (item.groupCode >= 50 && item.groupCode <= 56) {
        rotations_[item.groupCode - 50] = item.real;
        return Zkad::eOk;
    }
    // A code outside both ranges is not the node's own; this status tells the caller that the
    // node's groups have ended.
    return Zkad::eEndOfObject;
}

Zkad::ErrorStatus TevbLayoutCurveNode::dxfOutGroups(ZkDbDxfFiler* filer) const {
    for (int i = 0; i < kViewCount; ++i)
        filer->writeVector3d(10 + i, offsets_[i]);
    for (int i = 0; i < kViewCount; ++i)
        filer->writeDouble(50 + i, rotations_[i]);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbLayoutCurveNode::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevLayoutCurveNode::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // The offsets follow every conversion, scaled axis by axis; the rotations stay.
    for (auto& offset : offsets_) {
        // An offset of (1, 2, 3) under the scales (2, 2, 1) becomes (2, 4, 3).
        const ZkGeVector3d scaled(offset.x * data.scale.sx, offset.y * data.scale.sy,
                                  offset.z * data.scale.sz);
        setField(offset, scaled);
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbImpLabelCurve

TevbImpLabelCurve::TevbImpLabelCurve() {
    nodes_.setOwner(this);
}

TevbImpLabelCurve::~TevbImpLabelCurve() = default;

// The one place where a collection entry is turned into a node. The result is null for an entry of
// another type, so callers test it before use.
TevbLayoutCurveNode* TevbImpLabelCurve::nodeAt(int32_t index) const {
    return TevbLayoutCurveNode::cast(const_cast<TevNamedCollection&>(nodes_).at(index));
}

// Compares ids, not positions: a node keeps its id when nodes before it are removed and its index
// shifts. The answer for an unknown id is -1, which getNodeById passes straight on to nodeAt.
int32_t TevbImpLabelCurve::indexOfNode(int32_t nodeId) const {
    for (int32_t i = 0; i < nodes_.count(); ++i)
        if (const TevbLayoutCurveNode* n = nodeAt(i); n && n->getId() == nodeId) return i;
    return -1;
}

ZkDbObjectId TevbImpLabelCurve::getStyleId() const {
    return styleId_;
}

Zkad::ErrorStatus TevbImpLabelCurve::setStyleId(const ZkDbObjectId& id) {
    return tevbSetDrawnReference(*this, styleId_, id);
}

ZkDbObjectId TevbImpLabelCurve::getPathCurveId() const {
    return curveId_;
}

// Stores the id and nothing more: the test for circles and the registration as a dependent are
// done by setPathCurve. A null id is how audit clears a bad curve.
Zkad::ErrorStatus TevbImpLabelCurve::storePathCurveId(const ZkDbObjectId& id) {
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    curveId_ = id;
    recordGraphicsModified();
    return Zkad::eOk;
}

int TevbImpLabelCurve::getLayoutMode() const {
    return layoutMode_;
}

// The nodes do not move here; the mode takes effect at the next layoutOnLength. An unknown mode is
// kept as given: the layout then leaves the nodes alone and list() prints its number.
Zkad::ErrorStatus TevbImpLabelCurve::setLayoutMode(int mode) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    layoutMode_ = static_cast<uint16_t>(mode);
    return Zkad::eOk;
}

double TevbImpLabelCurve::getSpacing() const {
    return spacing_;
}

// The value is not checked here. Under kBySpacing a spacing of zero leaves the nodes as they are
// and a negative one removes them all.
Zkad::ErrorStatus TevbImpLabelCurve::setSpacing(double spacing) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    spacing_ = spacing;
    return Zkad::eOk;
}

int32_t TevbImpLabelCurve::getNextNodeId() const {
    return static_cast<int32_t>(nextNodeId_);
}

int32_t TevbImpLabelCurve::getNodeCount() const {
    return nodes_.count();
}

// Appends to the caller's list without clearing it. An entry that is not a node counts as 0.0, so
// the distances added keep the order and count of the nodes.
Zkad::ErrorStatus TevbImpLabelCurve::getNodeDistances(std::vector<double>& distances) const {
    for (int32_t i = 0; i < nodes_.count(); ++i)
        distances.push_back(nodeAt(i) ? nodeAt(i)->getDistance() : 0.0);
    return Zkad::eOk;
}

TevbLayoutCurveNode* TevbImpLabelCurve::getNodeAt(int32_t index) {
    return nodeAt(index);
}

const TevbLayoutCurveNode* TevbImpLabelCurve::getNodeAt(int32_t index) const {
    return nodeAt(index);
}

TevbLayoutCurveNode* TevbImpLabelCurve::getNodeById(int32_t nodeId) {
    return nodeAt(indexOfNode(nodeId));
}

const TevbLayoutCurveNode* TevbImpLabelCurve::getNodeById(int32_t nodeId) const {
    return nodeAt(indexOfNode(nodeId));
}

double TevbImpLabelCurve::getNodeDistance(int32_t index) const {
    const TevbLayoutCurveNode* node = nodeAt(index);
    return node ? node->getDistance() : 0.0;
}

Zkad::ErrorStatus TevbImpLabelCurve::addNode(double distance) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    auto* node = new TevbLayoutCurveNode;
    // Ids come from a counter that moves on with each node and is not turned back when one is
    // removed. With the counter at 5 the new node gets id 5 and the next one 6, even if node 4 has
    // just been deleted, so an id held elsewhere does not come to mean another node.
    node->setId(static_cast<int32_t>(nextNodeId_));
    ++nextNodeId_;
    node->setDistance(distance);
    return nodes_.append(node);
}

Zkad::ErrorStatus TevbImpLabelCurve::removeNodeAt(int32_t index) {
    // An index out of range answers eNotApplicable, whereas removeNodeById answers eInvalidInput
    // for an unknown id.
    if (index < 0 || index >= nodes_.count()) return Zkad::eNotApplicable;
    return tevbRemoveRecord(*this, nodes_, index);
}

Zkad::ErrorStatus TevbImpLabelCurve::removeNodeById(int32_t nodeId) {
    const int32_t index = indexOfNode(nodeId);
    if (index < 0) return Zkad::eInvalidInput;
    return tevbRemoveRecord(*this, nodes_, index);
}

// Moves each node that stands at oldDistance within kTevbTolerance, not just the first: two nodes
// at 5 both go to 7 when asked to move from 5 to 7. When no node matches, nothing is changed and
// the answer is eInvalidInput.
Zkad::ErrorStatus TevbImpLabelCurve::moveNodesAtDistance(double oldDistance, double newDistance) {
    if (nodes_.isEmpty()) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    bool matched = false;
    for (int32_t i = 0; i < nodes_.count(); ++i) {
        TevbLayoutCurveNode* node = nodeAt(i);
        if (!node || std::fabs(node->getDistance() - oldDistance) > kTevbTolerance) continue;
        node->setDistance(newDistance);
        matched = true;
    }
    return matched ? Zkad::eOk : Zkad::eInvalidInput;
}

// Places the nodes on a curve of the given length; magnitude is the largest coordinate it was
// measured between and widens the tolerance for rounding. It does not ask for write access itself,
// so the caller must already hold it, as layoutNodes does.
void TevbImpLabelCurve::layoutOnLength(double length, double magnitude) {
    if (!std::isfinite(length)) return;
    // A negative or practically zero length gives the counted and spaced layouts nothing to
    // divide, so they leave the nodes alone. The manual layout does not need this test.
    const bool usable = length >= 0.0 && std::fabs(length) > kTevbTolerance;
    switch (layoutMode_) {
    case kManual: {
        // A node at the curve's end stays there wherever the curve stands: its length measured
        // between placed points comes out a few units of the last place short.
        const double reach = length + tevbLengthTolerance(length, magnitude);
        // Runs from the last node down, because removing one shifts those behind it.
        for (int32_t i = nodes_.count() - 1; i >= 0; --i) {
            TevbLayoutCurveNode* node = nodeAt(i);
            if (!node || node->getDistance() <= reach) continue;
            // The first two nodes survive any shortening and are pulled back to the end, while
            // later ones beyond it are removed. On a length of 10, nodes at 4, 12 and 15 become
            // two nodes at 4 and 10.
            if (i <= 1)
                node->setDistance(length);
            else
                nodes_.removeAt(i);
        }
        break;
    }
    case kByCount: {
        if (!usable) break;
        const int32_t n = nodes_.count();
        double first = 0.0;
        // A single node goes to the middle of the curve. Its spacing is stored as zero since there
        // is no neighbour to measure to.
        if (n == 1) {
            first = length / 2.0;
            spacing_ = 0.0;
        } else {
            // The nodes divide the curve into n + 1 equal parts and leave both ends free: three
            // nodes on a length of 12 get a spacing of 3 and stand at 3, 6 and 9. The result is
            // written to spacing_, replacing whatever was set before.
            spacing_ = length / (n + 1);
            first = spacing_;
        }
        for (int32_t i = 0; i < n; ++i)
            if (TevbLayoutCurveNode* node = nodeAt(i)) node->setDistance(first + i * spacing_);
        break;
    }
    case kBySpacing: {
        // A zero spacing is caught here, before the length is divided by it.
        if (spacing_ == 0.0 || !usable) break;
        // A length that is a whole number of spacings takes its last node wherever the curve
        // stands: measured between placed points it comes out a few units of the last place
        // short, so the count is decided within a tolerance that follows the length and the
        // coordinates it was measured between.
        // A negative spacing gives a negative count.
        const double ratio =
            spacing_ < 0.0
                ? -1.0
                : tevbWholeStrides(length, spacing_, tevbLengthTolerance(length, magnitude));
        // A spacing so small that the curve would take more nodes than a label curve lays out
        // leaves the nodes as they are (a tiny spacing would make billions of them).
        if (!(ratio <= kMaxLayoutNodes)) break;
        // A negative spacing gives a negative count: every node goes, none is placed.
        const int32_t k = ratio < 0.0 ? 0 : static_cast<int32_t>(ratio);
        const int32_t n = nodes_.count();
        // Surplus nodes go from the end and missing ones are appended, so the nodes that remain
        // keep their ids, offsets and rotations when the length changes.
        for (int32_t i = n - 1; i >= k; --i)
            nodes_.removeAt(i);
        // The distance given here is only a placeholder; the next loop sets it along with the
        // others.
        for (int32_t i = n; i < k; ++i)
            addNode(0.0);
        // The first node stands one spacing from the start, not at the start itself: a spacing of
        // 3 and a count of 3 give 3, 6 and 9.
        for (int32_t i = 0; i < k; ++i)
            if (TevbLayoutCurveNode* node = nodeAt(i)) node->setDistance((i + 1) * spacing_);
        break;
    }
    default:
        break;
    }
}

Zkad::ErrorStatus TevbImpLabelCurve::copyFrom(const ZkRxObject* other) {
    const auto* src = TevbImpLabelCurve::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevImpLayoutTool::copyFrom(other);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    layoutMode_ = src->layoutMode_;
    curveId_ = src->curveId_;
    es = nodes_.copyFrom(src->nodes_);
    if (es != Zkad::eOk) return es;
    spacing_ = src->spacing_;
    // The counter is copied along with the nodes. If it stayed behind, addNode could hand out an
    // id that one of the copied nodes already has.
    nextNodeId_ = src->nextNodeId_;
    styleId_ = src->styleId_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpLabelCurve::walkDwg(Self& self, Io& io) {
    if constexpr (Io::isReading()) {
        io.hardPointer(self.curveId_);
    } else {
        // A wblock clone does not carry an erased curve along.
        ZkDbObjectId curve = self.curveId_;
        if (io.filer()->filerType() == ZkDb::kWblockCloneFiler && !curve.isNull() &&
            curve.isErased())
            curve = ZkDbObjectId();
        io.hardPointer(curve);
    }
    io.hardPointer(self.styleId_);
    io.real(self.spacing_);
    io.uint32(self.nextNodeId_);
    io.uint16(self.layoutMode_);
    // Checked before the nodes are emptied, so a read that has already failed on the plain fields
    // does not discard the nodes as well.
    if (!io.ok()) return io.status();
    // The stored nodes replace the present ones; without this, nodes from before the read could
    // remain beside them.
    if constexpr (Io::isReading()) self.nodes_.removeAll();
    Zkad::ErrorStatus es = io.fields(self.nodes_);
    if (es != Zkad::eOk) return es;
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpLabelCurve, TevImpLayoutTool)

Zkad::ErrorStatus TevbImpLabelCurve::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevImpLayoutTool>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            // These group codes are the ones dxfInFields switches on, so a change here needs the
            // same change there. The nodes come last and write their own groups.
            filer->writeObjectId(341, curveId_);
            filer->writeObjectId(342, styleId_);
            filer->writeDouble(42, spacing_);
            filer->writeInt16(70, static_cast<int16_t>(layoutMode_));
            filer->writeInt32(90, static_cast<int32_t>(nextNodeId_));
            Zkad::ErrorStatus es = nodes_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpLabelCurve::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevImpLayoutTool>(this, desc(), filer, [&](int16_t) {
        // Emptied before the first group is read, so that a read into a label curve that already
        // has nodes starts from none.
        nodes_.removeAll();
        return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
            switch (item.groupCode) {
            case 42:
                return setSpacing(item.real);
            case 70:
                return setLayoutMode(static_cast<int>(item.integer));
            case 90:
                nextNodeId_ = static_cast<uint32_t>(item.integer);
                return Zkad::eOk;
            case 341:
                // The id is taken as filed, without the tests of setPathCurve. A circle that comes
                // in this way is caught when openPathCurve is asked for the curve.
                curveId_ = item.id;
                return Zkad::eOk;
            case 342:
                styleId_ = item.id;
                return Zkad::eOk;
            default:
                // A group that does not start the node list ends this level. The start item is
                // pushed back because the list expects to read it itself.
                if (!nodes_.isStartItem(item)) return Zkad::eEndOfObject;
                filer->pushBackItem();
                return nodes_.dxfInFields(filer);
            }
        });
    });
}

Zkad::ErrorStatus TevbImpLabelCurve::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpLayoutTool::audit(info);
    // Without an info there is nowhere to report to, so just the base class's audit is run.
    if (!info) return es;
    // The references can be checked only inside a drawing; the nodes are audited either way.
    if (database()) {
        if (!curveId_.isNull() && !tevbOpensAs<ZkDbCurve>(curveId_, true)) {
            info->printError(ownerId(), tevbText(kMessageBadCurve), Zkad::eWrongObjectType, "");
            info->errorsFound(1);
            // The error counts as fixed only if fixing was asked for and clearing the id worked. A
            // label curve with a null curve id then keeps its nodes, since layoutNodes has nothing
            // to measure.
            if (info->fixErrors() && storePathCurveId(ZkDbObjectId()) == Zkad::eOk)
                info->errorsFixed(1);
        }
        if (!styleId_.isNull() && !tevbOpensAs<TevbDbDictRecord>(styleId_))
            tevbAuditClearedId(*this, *info, styleId_, tevbText(kTevbBadStyleMessage),
                               Zkad::eWrongObjectType, TevDict::standardName(), true);
    }
    nodes_.audit(info);
    return es;
}

void TevbImpLabelCurve::collectReferences(TevReferenceCollector& ids) const {
    // Null ids are handed over too; they are not filtered here.
    ids.push_back(curveId_);
    ids.push_back(styleId_);
    TevImpLayoutTool::collectReferences(ids);
}

void TevbImpLabelCurve::list(TevListWriter& out) const {
    TevImpLayoutTool::list(out);
    out.item(tevbText(kLabelCurve), curveId_.asString());
    out.item(tevbText(kLabelNodes), std::to_string(nodes_.count()));
    switch (layoutMode_) {
    case kManual:
        out.item(tevbText(kLabelLayout), tevbText(kLayoutManual));
        break;
    case kBySpacing:
        out.item(tevbText(kLabelLayout), tevbText(kLayoutBySpacing));
        // The spacing is listed for this mode alone, as it is the one where spacing_ is an input;
        // under kByCount it is computed from the length.
        out.item(tevbText(kLabelSpacing), std::to_string(spacing_));
        break;
    case kByCount:
        out.item(tevbText(kLabelLayout), tevbText(kLayoutByCount));
        break;
    default:
        out.item(tevbText(kLabelLayout), std::to_string(layoutMode_));
        break;
    }
    if (!styleId_.isNull()) tevbStyleDisplayName(out, styleId_, std::string());
}

Zkad::ErrorStatus TevbImpLabelCurve::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevImpLayoutTool::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    // A curve in no drawing takes the defaults of the drawing they are being set for.
    ZkDbDatabase* db = owner ? tevDefaultsDatabase(owner) : database();
    // A style chosen earlier is kept. Having no drawing, or no default style in it, is not an
    // error: the label curve just stays without a style.
    if (!db || !styleId_.isNull()) return Zkad::eOk;
    const ZkDbObjectId id = TevbDictLabelCurveStyle::getDefaultId(db);
    if (id.isNull()) return Zkad::eOk;
    return setStyleId(id);
}

Zkad::ErrorStatus TevbImpLabelCurve::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpLayoutTool::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // The spacing is scaled only by a conversion that carries a scale; the nodes convert
    // themselves in any case.
    if (data.hasScale) setSpacing(spacing_ * data.lengthFactor());
    return nodes_.convertUnits(data);
}

// Entries that are not nodes are left out, so a position in this list need not be the node's
// index. Like getNodeDistances it appends to what the caller's list already holds.
Zkad::ErrorStatus TevbImpLabelCurve::getNodeIds(std::vector<int32_t>& ids) const {
    for (int32_t i = 0; i < nodes_.count(); ++i)
        if (const TevbLayoutCurveNode* node = nodeAt(i)) ids.push_back(node->getId());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpLabelCurve::getNodePosition(int32_t nodeId, ZkGePoint3d& point) const {
    const TevbLayoutCurveNode* node = getNodeById(nodeId);
    const auto* label = TevbDbLabelCurve::cast(ownerObject());
    if (!node || !label) return Zkad::eInvalidInput;
    // The implementor has only the curve's id, so it goes through its owning database object to
    // get the curve opened and tested for circles.
    const TevbHeldCurve curve(label->openPathCurve());
    if (!curve) return Zkad::eInvalidInput;
    double param = 0.0;
    // The stored distance becomes a curve parameter first, then a point, because the curve answers
    // points by parameter.
    Zkad::ErrorStatus es = tevParamAtDist(curve.get(), node->getDistance(), param);
    if (es != Zkad::eOk) return es;
    return curve->getPointAtParam(param, point);
}

// Builds a node's axes: x runs along the curve, and y and z are chosen by the kind of curve. An
// unknown node answers eKeyNotFound, a missing curve eInvalidInput, and a direction that cannot be
// formed eDegenerateGeometry.
Zkad::ErrorStatus TevbImpLabelCurve::getNodeCoordSystem(int32_t nodeId, ZkGeMatrix3d& cs) const {
    const TevbLayoutCurveNode* node = getNodeById(nodeId);
    if (!node) return Zkad::eKeyNotFound;
    const auto* label = TevbDbLabelCurve::cast(ownerObject());
    if (!label) return Zkad::eInvalidInput;
    const TevbHeldCurve curve(label->openPathCurve());
    if (!curve) return Zkad::eInvalidInput;
    double p = 0.0;
    Zkad::ErrorStatus es = tevParamAtDist(curve.get(), node->getDistance(), p);
    if (es != Zkad::eOk) return es;
    ZkGeVector3d x, y, z;
    // Asked of the label curve and not of the curve itself, so that x has the treatment
    // getFirstDeriv gives lines and polylines.
    es = label->getFirstDeriv(p, x);
    if (es != Zkad::eOk) return es;
    if (x.isZeroLength()) return Zkad::eDegenerateGeometry;
    if (const auto* chain = TevbDbMultiSegment::cast(curve.get())) {
        MemberChain walk(chain);
        // Where the chain does not bend, or the derivative cannot be had, there is no second
        // derivative to point y, so an arbitrary perpendicular to x stands in.
        if (tevbChainSecondDeriv(walk, p, y) != Zkad::eOk || y.isZeroLength()) y = x.perpVector();
        z = x.crossProduct(y);
    } else if (const auto* geo = TevDbGeo::cast(curve.get())) {
        z = geo->getNormal();
        // A normal along x cannot serve as z, since the cross product below would vanish; a
        // perpendicular to x is taken instead.
        if (z.isZeroLength() || x.isParallelTo(z)) z = x.perpVector();
        // The order z cross x keeps the system right-handed: x (1, 0, 0) and z (0, 0, 1) give y
        // (0, 1, 0).
        y = z.crossProduct(x);
    } else {
        ZkGePlane plane;
        ZkDb::Planarity type = ZkDb::kNonPlanar;
        if (curve->getPlane(plane, type) == Zkad::eOk && type == ZkDb::kPlanar) {
            z = plane.normal();
            y = z.crossProduct(x);
        } else {
            y = x.perpVector();
            z = x.crossProduct(y);
        }
    }
    ZkGePoint3d origin;
    es = curve->getPointAtParam(p, origin);
    if (es != Zkad::eOk) return es;
    // The cross products can still come out as zero, for instance when y runs along x. Such axes
    // have no direction to normalise, so they are refused here.
    if (y.isZeroLength() || z.isZeroLength()) return Zkad::eDegenerateGeometry;
    // The axes are normalised because their lengths depend on the curve's derivatives; otherwise
    // getNodeLabelBox would stretch the label box with them.
    cs.setCoordSystem(origin, x.normal(), y.normal(), z.normal());
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbDbLabelCurve

ZkDbCurve* TevbDbLabelCurve::openPathCurve() const {
    const TevbImpLabelCurve* imp = getImpForRead();
    if (!imp) return nullptr;
    const ZkDbObjectId id = imp->getPathCurveId();
    if (id.isNull()) return nullptr;
    // A stored circle of label curves counts as no curve.
    if (tevbLabelCurveChainLeadsTo(id, objectId())) return nullptr;
    ZkDbObject* obj = nullptr;
    if (zkdbOpenObject(obj, id, ZkDb::kForRead, true) != Zkad::eOk) return nullptr;
    ZkDbCurve* curve = ZkDbCurve::cast(obj);
    // An object that is not a curve is closed here, because the caller gets null and could not
    // close it.
    if (!curve) obj->close();
    return curve;
}

// Accepts a curve only after testing it: it must lie in this drawing, not lead back to this label
// curve, not be a 3D polyline, and have a length that can be measured. The tests come before write
// access is asked for, so a refused curve leaves the old one in place.
Zkad::ErrorStatus TevbDbLabelCurve::setPathCurve(const ZkDbObjectId& id) {
    if (id.isNull()) return Zkad::eInvalidInput;
    // A curve of another drawing (an external reference's among them) is refused before it is
    // opened: its handle, filed here, would name another object of this drawing or none, and
    // the drawing it lies in may be reloaded or closed under the label curve.
    const TevbImpLabelCurve* current = getImpForRead();
    if (current && current->checkIdOfThisDrawing(id) != Zkad::eOk) return Zkad::eInvalidInput;
    if (tevbLabelCurveChainLeadsTo(id, objectId())) return Zkad::eInvalidInput;
    ZkDbObject* obj = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return Zkad::eInvalidInput;
    const auto* curve = ZkDbCurve::cast(obj);
    bool ok = curve && !ZkDb3dPolyline::cast(obj);
    double start = 0.0, end = 0.0, length = 0.0;
    if (ok)
        ok = curve->getStartParam(start) == Zkad::eOk && curve->getEndParam(end) == Zkad::eOk &&
             curve->getDistAtParam(end, length) == Zkad::eOk;
    // Closed before the result is judged, so the object does not stay open on the refusing path
    // either.
    obj->close();
    if (!ok) return Zkad::eInvalidInput;
    TevbImpLabelCurve* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    // Taken before the new id is stored, so that registerWithCurve can strike this label curve
    // from the old curve's dependents.
    const ZkDbObjectId before = imp->getPathCurveId();
    es = imp->storePathCurveId(id);
    if (es != Zkad::eOk) return es;
    registerWithCurve(database(), objectId(), before, id);
    return Zkad::eOk;
}

// Measures the followed curve and hands the length to layoutOnLength. It can run twice for one
// change, from notifyRelated and again from subClose, so a layout repeated on the same curve has
// to give the same nodes. Without a readable curve the nodes stay where they are.
void TevbDbLabelCurve::layoutNodes() {
    // While layout is suspended for the drawing, nothing is opened or moved.
    if (auto* suspension = tevbFindDrawingPart<TevLayoutSuspension>(database()))
        if (suspension->suspended) return;
    TevbImpLabelCurve* imp = getImpForWrite();
    if (!imp) return;
    const TevbHeldCurve curve(openPathCurve());
    if (!curve) return;
    double length = 0.0;
    if (!curveLength(curve.get(), length)) return;
    // The largest coordinate of the curve's ends: the rounding its measured length carries.
    double magnitude = 0.0;
    ZkGePoint3d end;
    for (const bool atStart : {true, false})
        if ((atStart ? curve->getStartPoint(end) : curve->getEndPoint(end)) == Zkad::eOk)
            magnitude = std::max({magnitude, std::fabs(end.x), std::fabs(end.y), std::fabs(end.z)});
    imp->layoutOnLength(length, magnitude);
}

// Moves the node to the spot on the curve nearest the given point. Each step runs only if the one
// before it succeeded, and the node changes only at the end.
Zkad::ErrorStatus TevbDbLabelCurve::setNodeFromPoint(TevbLayoutCurveNode* node,
                                                     const ZkGePoint3d& point) {
    if (!node) return Zkad::eInvalidInput;
    const TevbHeldCurve curve(openPathCurve());
    if (!curve) return Zkad::eInvalidInput;
    ZkGePoint3d on;
    double param = 0.0, dist = 0.0;
    Zkad::ErrorStatus es = curve->getClosestPointTo(point, on);
    // The label curve's own getParamAtPoint is used because it still finds a parameter for an end
    // point that the curve itself rejects.
    if (es == Zkad::eOk) es = getParamAtPoint(on, param);
    if (es == Zkad::eOk) es = curve->getDistAtParam(param, dist);
    if (es != Zkad::eOk) return es;
    return node->setDistance(dist);
}

Zkad::ErrorStatus TevbDbLabelCurve::getLabelExtents(ZkGeBoundBlock3d& box) const {
    const TevbImpLabelCurve* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    TevbDbLabelCurveStyle* style = nullptr;
    Zkad::ErrorStatus es =
        TevbDbLabelCurveStyle::openAndCast(style, imp->getStyleId(), ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    // The style works out the extents and is given the curve's id for it. It is closed whatever
    // the result, before the status is returned.
    es = style->getLabelExtents(imp->getPathCurveId(), box);
    style->close();
    return es;
}

Zkad::ErrorStatus TevbDbLabelCurve::getNodeLabelBox(int32_t index, ZkGeBoundBlock3d& box) const {
    if (getLabelExtents(box) != Zkad::eOk) return Zkad::eOk;
    const TevbImpLabelCurve* imp = getImpForRead();
    const TevbLayoutCurveNode* node = imp ? imp->getNodeAt(index) : nullptr;
    ZkGeMatrix3d cs;
    // Moves the box to the node's place and axes. If the node or its axes cannot be had, the box
    // stays as the style gave it.
    if (node && imp->getNodeCoordSystem(node->getId(), cs) == Zkad::eOk) box.transformBy(cs);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbLabelCurve::getLabelBody(Facetmodeler::Body& body) const {
    // Emptied first, so a label curve whose extents cannot be found answers an empty body.
    body = Facetmodeler::Body();
    ZkGeBoundBlock3d box;
    if (getLabelExtents(box) != Zkad::eOk) return Zkad::eOk;
    const ZkGeVector3d size(box.getDirection1().length(), box.getDirection2().length(),
                            box.getDirection3().length());
    // Just the size of the extents is used, not their place: the box is centred on the origin, so
    // a size of (4, 2, 1) starts at (-2, -1, -0.5).
    body = Facetmodeler::Body::box(ZkGePoint3d::kOrigin - size / 2, size);
    return Zkad::eOk;
}

bool TevbDbLabelCurve::isOutlineKept() const {
    const TevbImpLabelCurve* imp = getImpForRead();
    if (!imp) return false;
    TevbDbLabelCurveStyle* style = nullptr;
    // A style that cannot be opened counts as not keeping the outline.
    if (TevbDbLabelCurveStyle::openAndCast(style, imp->getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return false;
    const bool kept = style->isFlagBit5();
    style->close();
    return kept;
}

void TevbDbLabelCurve::subClose() {
    TevDbLayoutTool::subClose();
    // A close after mere reading must not move nodes, so the layout runs only when the object was
    // open for write and really changed.
    if (!isWriteEnabled() || !isModified()) return;
    // An undo puts the earlier nodes back itself; laying them out now would change them again.
    if (database() && database()->isUndoing()) return;
    layoutNodes();
}

void TevbDbLabelCurve::notifyRelated(ZkDbObject* object, int kind, int flag) {
    TevDbLayoutTool::notifyRelated(object, kind, flag);
    // Other kinds of notice go to the base class alone.
    if (kind != kTevNoticeChanged || isErased()) return;
    if (object && object->database() && object->database()->isUndoing()) return;
    // The notice can arrive while the object is open only for reading, and layoutNodes needs write
    // access. If that cannot be had, the nodes stay as they are.
    TevWriteUpgrade upgrade(this);
    if (!upgrade.ok()) return;
    layoutNodes();
}

// Asks the followed curve, or the base class when there is none; getParamAtDist and getFirstDeriv
// fall back in the same way.
Zkad::ErrorStatus TevbDbLabelCurve::getParamAtPoint(const ZkGePoint3d& point, double& param) const {
    const TevbHeldCurve curve(openPathCurve());
    if (!curve) return TevDbLayoutTool::getParamAtPoint(point, param);
    Zkad::ErrorStatus es = curve->getParamAtPoint(point, param);
    // Only eInvalidInput gets the second try with the end points. Success and other errors are
    // passed on as they are.
    if (es != Zkad::eInvalidInput) return es;
    ZkGePoint3d end;
    if (curve->getStartPoint(end) == Zkad::eOk && end == point) return curve->getStartParam(param);
    if (curve->getEndPoint(end) == Zkad::eOk && end == point) return curve->getEndParam(param);
    return es;
}

Zkad::ErrorStatus TevbDbLabelCurve::getParamAtDist(double dist, double& param) const {
    const TevbHeldCurve curve(openPathCurve());
    if (!curve) return TevDbLayoutTool::getParamAtDist(dist, param);
    return tevParamAtDist(curve.get(), dist, param);
}

Zkad::ErrorStatus TevbDbLabelCurve::getFirstDeriv(double param, ZkGeVector3d& deriv) const {
    const TevbHeldCurve curve(openPathCurve());
    if (!curve) return TevDbLayoutTool::getFirstDeriv(param, deriv);
    if (const auto* line = ZkDbLine::cast(curve.get())) {
        const ZkGeVector3d d = line->endPoint() - line->startPoint();
        if (d.isZeroLength()) return Zkad::eDegenerateGeometry;
        // A line's direction is the same at each parameter, so param is not used. The result has
        // unit length, whereas the other curves below keep the length of their own derivative.
        deriv = d.normal();
        return Zkad::eOk;
    }
    Zkad::ErrorStatus es = curve->getFirstDeriv(param, deriv);
    if (es != Zkad::eOk) return es;
    if (const auto* polyline = ZkDbPolyline::cast(curve.get())) {
        // Flattened into the polyline's plane: no component along its normal.
        const ZkGeVector3d n =
            polyline->normal().isZeroLength() ? ZkGeVector3d::kZAxis : polyline->normal().normal();
        // Taking away the part along n works only because n has unit length. With n (0, 0, 1), a
        // derivative of (3, 4, 2) becomes (3, 4, 0).
        deriv = deriv - n * deriv.dotProduct(n);
    }
    return Zkad::eOk;
}

// Goes through readThenFollow, as dxfInFields does, because a curve id that comes in by reading
// never passes setPathCurve and would otherwise not be registered.
Zkad::ErrorStatus TevbDbLabelCurve::dwgInFields(ZkDbDwgFiler* filer) {
    return readThenFollow(*this, [&] { return TevDbShell::dwgInFields(filer); });
}

Zkad::ErrorStatus TevbDbLabelCurve::dxfInFields(ZkDbDxfFiler* filer) {
    return readThenFollow(*this, [&] { return TevDbShell::dxfInFields(filer); });
}

// The forwarders of the label curve's operation table.
#define TEV_OPS_FILE "tessaly45/schematic/labelcurve.ops"
// The included forwarders are built from these names, so the definitions have to stand before the
// include.
#define TEV_OPS_DB TevbDbLabelCurve
#define TEV_OPS_IMP TevbImpLabelCurve
#include "tevbase/opsforward.inc"
