/*
 * Builds one body out of the bodies of other modifiers, which are held as object ids and opened
 * only while they are needed. The add and group classes merge their children, the subtract class
 * takes its children off a base, and an operand that is itself a combining modifier leads back
 * here under one shared depth counter. Adding an operand checks for a cycle before it marks the
 * object modified and touches the list and the operand's visibility; erasing and un-erasing switch
 * that visibility again. A temporary group runs the same merging to give a caller one solid.
 */
#include "zelcor45/objects/modcombine.h"

#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/modcutplane.h"
#include "zk/db/database.h"
#include "zk/db/solid3d.h"

#include <algorithm>
#include <set>

TEV_RX_DEFINE_FILED(TevbImpColModAdd, TevbImpColModifier, &TevbImpColModAdd::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModAdd, TevbDbColModifier, &TevbDbColModAdd::create)
TEV_RX_DEFINE_FILED(TevbImpColModSubtract, TevbImpColModifier, &TevbImpColModSubtract::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModSubtract, TevbDbColModifier, &TevbDbColModSubtract::create)
TEV_RX_DEFINE_FILED(TevbImpColModGroup, TevbImpColModifier, &TevbImpColModGroup::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModGroup, TevbDbColModifier, &TevbDbColModGroup::create)

namespace {

constexpr int kHide = ZkDb::kInvisible;
constexpr int kShow = ZkDb::kVisible;

// Null when the implementation object has no database object. The cycle check depends on this: an
// object without an id cannot be listed by another modifier, so nothing can contain it.
ZkDbObjectId ownIdOf(const TevImpObj* imp) {
    ZkDbObject* owner = tevImpDbObject(imp);
    return owner ? owner->objectId() : ZkDbObjectId();
}

// Whether the implementation object belongs to an object of a drawing.
bool inDrawing(const TevImpObj* imp) {
    // Having an owner is not enough: the temporary group of tevbGroupBody has a database object
    // too, but one with no database, and must count as outside.
    ZkDbObject* owner = tevImpDbObject(imp);
    return owner && owner->database();
}

bool contains(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Removes the first occurrence, keeping the order of the others.
void removeFirst(std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& id) {
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it != ids.end()) ids.erase(it);
}

// The modifiers directly below a modifier: a combining modifier's children (a subtract
// modifier's base first), a cut plane's cut modifier.
std::vector<ZkDbObjectId> operandsOf(const TevbDbColModifier* m) {
    // A modifier of a class other than these four gives an empty list, which ends a search at it.
    // A subtract modifier without a base puts a null id in the list, so callers have to skip
    // nulls. A class that comes to refer to other modifiers must be added here, or a cycle through
    // it would pass the membership checks unnoticed.
    std::vector<ZkDbObjectId> out;
    auto take = [&out](const auto* c) {
        for (int32_t i = 0; i < c->childCount(); ++i)
            out.push_back(c->childAt(i));
    };
    if (const auto* add = TevbDbColModAdd::cast(m)) take(add);
    if (const auto* sub = TevbDbColModSubtract::cast(m)) {
        out.push_back(sub->baseModifierId());
        take(sub);
    }
    if (const auto* group = TevbDbColModGroup::cast(m)) take(group);
    if (const auto* cut = TevbDbColModCutPlane::cast(m)) out.push_back(cut->cutModifierId());
    return out;
}

// A body request recurses through the tree below a modifier. A drawing read from a file may
// hold a tree deeper than any built here, or a cycle that the membership guard never saw: the
// depth is bounded, and a request beyond it gives no body.
constexpr int kMaxBodyDepth = 64;
// One counter for the add, subtract and group modifiers together, since a tree may mix them: a
// group below a subtract modifier below an add modifier stands at depth 3.
int gBodyDepth = 0;

// Counts one level for as long as it lives. The destructor takes the level off on every return
// path, the early ones included, so a refused request does not leave the counter raised for the
// next body.
struct BodyDepth {
    BodyDepth() { ++gBodyDepth; }
    ~BodyDepth() { --gBodyDepth; }
    bool tooDeep() const {
        // The object has already counted itself when this is asked. The outermost modifier sees 1,
        // the 64th nested one sees 64 and still builds, the 65th sees 65 and is refused. A merge
        // above goes on without the refused operand, so without the note nothing here would tell
        // the shortened body from a full one.
        if (gBodyDepth > kMaxBodyDepth) {
            tevbNoteBodyCutShort();
            return true;
        }
        return false;
    }
};

// The body of one operand: null when it does not open as a modifier or gives none.
std::unique_ptr<ZelcorAcisBody> operandBody(const ZkDbObjectId& id) {
    // The body belongs to the caller and not to the modifier, which is why the modifier can be
    // closed before the body is used. No depth is counted here; the combining modifier that asks
    // has done so.
    TevbDbColModifier* m = nullptr;
    if (TevbDbColModifier::openAndCast(m, id, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    std::unique_ptr<ZelcorAcisBody> b = m->body();
    m->close();
    return b;
}

// The children's bodies merged in list order, by union or side by side.
std::unique_ptr<ZelcorAcisBody> mergedBodies(const std::vector<ZkDbObjectId>& children,
                                             bool unite) {
    // Has to be declared before any operand is opened, so that the levels below are counted on top
    // of this one.
    BodyDepth depth;
    if (depth.tooDeep()) return nullptr;
    std::unique_ptr<ZelcorAcisBody> result;
    const size_t count = children.size();
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<ZelcorAcisBody> b = operandBody(children[i]);
        // A child without a body is passed over and does not fail the whole. With three children
        // of which the second gives none, the first body becomes the result and the third is
        // merged into it; a single body is returned untouched, and an empty list gives null.
        if (!b) continue;
        if (!result) {
            result = std::move(b);
            continue;
        }
        // The merge works on the raw pointer, so the wrapper stays owned by this loop and is freed
        // at the end of the round.
        if (unite)
            result->unite(b.get());
        else
            result->combine(b.get());
    }
    return result;
}

// Whether the modifier opens and is invisible; the open status otherwise.
Zkad::ErrorStatus visibilityOf(const ZkDbObjectId& id, bool& invisible) {
    // When the modifier does not open, the caller's flag is left as it was, so the status has to
    // be looked at first.
    TevbDbColModifier* m = nullptr;
    const Zkad::ErrorStatus es = TevbDbColModifier::openAndCast(m, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    invisible = m->visibility() == ZkDb::kInvisible;
    m->close();
    return Zkad::eOk;
}

// What the membership operations refuse: a child that is the modifier itself or contains it.
bool wouldContainItself(const TevImpObj* imp, const ZkDbObjectId& child) {
    const ZkDbObjectId self = ownIdOf(imp);
    // A child equal to the modifier itself is caught as well, because the search compares its
    // starting id with the target before it goes down.
    return !self.isNull() && tevbModifierContains(child, self);
}

// ---- what the three combining modifiers share ----

// Appends a child once and hides it; refuses one that would contain the modifier.
Zkad::ErrorStatus addHiddenChild(TevbImpColModifier* self, std::vector<ZkDbObjectId>& children,
                                 const ZkDbObjectId& id) {
    // Everything that can refuse the child comes before the list is changed, so a refusal leaves
    // both the list and the child's visibility alone. A child listed already counts as success,
    // and it is not hidden a second time.
    if (wouldContainItself(self, id)) return Zkad::eInvalidInput;
    if (Zkad::ErrorStatus es = self->checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(self)) return Zkad::eWasNotOpen;
    if (contains(children, id)) return Zkad::eOk;
    children.push_back(id);
    self->setChildVisibility(id, kHide);
    return Zkad::eOk;
}

// Takes a child out of the list, showing it again when `show` says so.
Zkad::ErrorStatus removeChildFrom(TevbImpColModifier* self, std::vector<ZkDbObjectId>& children,
                                  const ZkDbObjectId& id, bool show) {
    if (!tevMarkModified(self)) return Zkad::eWasNotOpen;
    // An id that is not in the list leaves the list as it is.
    removeFirst(children, id);
    if (show) self->setChildVisibility(id, kShow);
    return Zkad::eOk;
}

// The child at an index; null outside the list.
ZkDbObjectId childIn(const std::vector<ZkDbObjectId>& children, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= children.size()) return ZkDbObjectId();
    return children[static_cast<size_t>(index)];
}

// Erasing a combining modifier shows what it combined (its extra operand first, when it has
// one), un-erasing hides it again.
template <class Imp>
void setOperandsShownOnErase(Imp* imp, bool erasing, const ZkDbObjectId& extra = ZkDbObjectId()) {
    // The implementation object may be null when the caller could not get it for writing.
    if (!imp) return;
    const int visibility = erasing ? kShow : kHide;
    if (!extra.isNull()) imp->setChildVisibility(extra, visibility);
    // A copy of the list, so the loop stays valid even if setting a child's visibility should come
    // back and change the modifier's own children.
    const std::vector<ZkDbObjectId> children = imp->children();
    for (const ZkDbObjectId& id : children)
        imp->setChildVisibility(id, visibility);
}

} // namespace

bool tevbModifierContains(const ZkDbObjectId& from, const ZkDbObjectId& target) {
    if (from.isNull() || target.isNull()) return false;
    // A depth-first search with its own stack, so a deep tree costs no call depth. For A with
    // children B and C, and D below C, a search from A for D takes A, then C (the last one
    // pushed), then D, and ends without opening B.
    std::set<ZkDbObjectId> seen;
    std::vector<ZkDbObjectId> pending{from};
    while (!pending.empty()) {
        const ZkDbObjectId id = pending.back();
        pending.pop_back();
        if (id.isNull()) continue;
        // Compared before the open, so the target is found even when it cannot be opened at this
        // moment, for instance while it is being changed.
        if (id == target) return true;
        // An id met before is not opened again. This ends the search in a drawing that already
        // holds a cycle, and saves work where two branches share a modifier.
        if (!seen.insert(id).second) continue;
        TevbDbColModifier* m = nullptr;
        if (TevbDbColModifier::openAndCast(m, id, ZkDb::kForRead) != Zkad::eOk) continue;
        // The ids are copied out and the modifier closed before the search goes on, so no more
        // than one modifier is held open by it at a time.
        std::vector<ZkDbObjectId> below = operandsOf(m);
        m->close();
        pending.insert(pending.end(), below.begin(), below.end());
    }
    return false;
}

// ---- add ----

Zkad::ErrorStatus TevbImpColModAdd::copyFrom(const ZkRxObject* other) {
    TevbImpColModifier::copyFrom(other);
    const TevbImpColModAdd* src = TevbImpColModAdd::cast(other);
    if (!src) return Zkad::eInvalidInput;
    // The ids are copied as they stand: both objects then list the same modifiers, and no
    // visibility is changed here.
    children_ = src->children_;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColModAdd::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    ids.insert(ids.end(), children_.begin(), children_.end());
    return TevbImpColModifier::registerDependencies(ids);
}
template <class Self, class Io> Zkad::ErrorStatus TevbImpColModAdd::walkDwg(Self& self, Io& io) {
    // The order of the calls is the layout in the file, and reading and writing both go through
    // it. A field moved or added in between would make existing drawings read wrongly.
    io.idList(self.children_, TevIdKind::HardPointer);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColModAdd)

std::unique_ptr<ZelcorAcisBody> TevbImpColModAdd::buildBody() const {
    return mergedBodies(children_, true);
}

Zkad::ErrorStatus TevbImpColModAdd::addChild(const ZkDbObjectId& id) {
    return addHiddenChild(this, children_, id);
}
Zkad::ErrorStatus TevbImpColModAdd::removeChild(const ZkDbObjectId& id) {
    return removeChildFrom(this, children_, id, true);
}
int32_t TevbImpColModAdd::childCount() const {
    return static_cast<int32_t>(children_.size());
}
ZkDbObjectId TevbImpColModAdd::childAt(int32_t index) const {
    return childIn(children_, index);
}

Zkad::ErrorStatus TevbDbColModAdd::subErase(bool erasing) {
    // The base class goes first: if it refuses, the children keep their visibility and still match
    // a modifier that was not erased.
    const Zkad::ErrorStatus es = TevDbShell::subErase(erasing);
    if (es != Zkad::eOk) return es;
    setOperandsShownOnErase(getImpForWrite(), erasing);
    return Zkad::eOk;
}

// ---- subtract ----

Zkad::ErrorStatus TevbImpColModSubtract::copyFrom(const ZkRxObject* other) {
    TevbImpColModifier::copyFrom(other);
    const TevbImpColModSubtract* src = TevbImpColModSubtract::cast(other);
    if (!src) return Zkad::eInvalidInput;
    baseModifierId_ = src->baseModifierId_;
    children_ = src->children_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColModSubtract::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // A base that was never set is left out, so a null id is not reported for it.
    if (!baseModifierId_.isNull()) ids.push_back(baseModifierId_);
    ids.insert(ids.end(), children_.begin(), children_.end());
    return TevbImpColModifier::registerDependencies(ids);
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColModSubtract::walkDwg(Self& self, Io& io) {
    // The base comes before the children in the file; the two must be walked in this order.
    io.hardPointer(self.baseModifierId_);
    io.idList(self.children_, TevIdKind::HardPointer);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColModSubtract)

std::unique_ptr<ZelcorAcisBody> TevbImpColModSubtract::buildBody() const {
    // This method does not go through mergedBodies, so it has to count its own level.
    BodyDepth depth;
    if (depth.tooDeep()) return nullptr;
    std::unique_ptr<ZelcorAcisBody> result = operandBody(baseModifierId_);
    // Without a base there is nothing to take away from, so the children are not even opened. A
    // child without a body, in contrast, just takes nothing away.
    if (!result) return nullptr;
    const size_t count = children_.size();
    for (size_t i = 0; i < count; ++i)
        if (std::unique_ptr<ZelcorAcisBody> b = operandBody(children_[i]))
            result->subtract(b.get());
    return result;
}

ZkDbObjectId TevbImpColModSubtract::baseModifierId() const {
    return baseModifierId_;
}
Zkad::ErrorStatus TevbImpColModSubtract::setBaseModifierId(const ZkDbObjectId& id) {
    // Setting the same base again returns before the object is marked modified, so it succeeds
    // even when the object is not open for writing.
    if (id == baseModifierId_) return Zkad::eOk;
    // The base counts as an operand in the cycle check just like a child, since building the body
    // descends into it too.
    if (wouldContainItself(this, id)) return Zkad::eInvalidInput;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    {
        TevbDbColObject* obj = nullptr;
        if (TevbDbColObject::openAndCast(obj, id, ZkDb::kForWrite) == Zkad::eOk) {
            obj->setVisibility(ZkDb::kInvisible, true);
            obj->close();
        }
    }
    baseModifierId_ = id;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColModSubtract::addChild(const ZkDbObjectId& id) {
    return addHiddenChild(this, children_, id);
}
Zkad::ErrorStatus TevbImpColModSubtract::removeChild(const ZkDbObjectId& id) {
    return removeChildFrom(this, children_, id, true);
}
int32_t TevbImpColModSubtract::childCount() const {
    return static_cast<int32_t>(children_.size());
}
ZkDbObjectId TevbImpColModSubtract::childAt(int32_t index) const {
    return childIn(children_, index);
}

Zkad::ErrorStatus TevbDbColModSubtract::subErase(bool erasing) {
    const Zkad::ErrorStatus es = TevDbShell::subErase(erasing);
    if (es != Zkad::eOk) return es;
    TevbImpColModSubtract* imp = getImpForWrite();
    // The base is not in the child list, so it is handed over separately; a null base is skipped
    // there.
    setOperandsShownOnErase(imp, erasing, imp ? imp->baseModifierId() : ZkDbObjectId());
    return Zkad::eOk;
}

// ---- group ----

Zkad::ErrorStatus TevbImpColModGroup::copyFrom(const ZkRxObject* other) {
    TevbImpColModifier::copyFrom(other);
    const TevbImpColModGroup* src = TevbImpColModGroup::cast(other);
    if (!src) return Zkad::eInvalidInput;
    children_ = src->children_;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColModGroup::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    ids.insert(ids.end(), children_.begin(), children_.end());
    return TevbImpColModifier::registerDependencies(ids);
}
// The children, then an integer list kept for older readers: always written empty, read and
// dropped.
template <class Self, class Io> Zkad::ErrorStatus TevbImpColModGroup::walkDwg(Self& self, Io& io) {
    // The children have to stay in front of the integer list. The list must still be walked
    // although its values go nowhere, or whatever is read after it would start at the wrong place.
    io.idList(self.children_, TevIdKind::HardPointer);
    std::vector<int32_t> unused;
    io.int32List(unused);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColModGroup)

std::unique_ptr<ZelcorAcisBody> TevbImpColModGroup::buildBody() const {
    return mergedBodies(children_, false);
}

// A group outside any drawing (the temporary one of tevbGroupBody) only collects: hiding the
// listed modifiers would change what the user sees of the drawing they belong to.
Zkad::ErrorStatus TevbImpColModGroup::addChild(const ZkDbObjectId& id) {
    // Has to come before the visibility test. A child of a group in a drawing has been hidden by
    // the group, so adding it again would otherwise be refused as invisible instead of succeeding.
    if (contains(children_, id)) return Zkad::eOk;
    if (wouldContainItself(this, id)) return Zkad::eInvalidInput;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    bool invisible = false;
    // Read before the child is hidden below; the other way round, each child of a group in a
    // drawing would look invisible and none would be listed.
    const Zkad::ErrorStatus es = visibilityOf(id, invisible);
    if (es != Zkad::eOk) return es;
    if (!invisible) children_.push_back(id);
    if (inDrawing(this)) setChildVisibility(id, kHide);
    return invisible ? Zkad::eInvalidInput : Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColModGroup::removeChild(const ZkDbObjectId& id) {
    // A group outside any drawing did not hide its children, so it must not show them either.
    return removeChildFrom(this, children_, id, inDrawing(this));
}
int32_t TevbImpColModGroup::childCount() const {
    return static_cast<int32_t>(children_.size());
}
ZkDbObjectId TevbImpColModGroup::childAt(int32_t index) const {
    return childIn(children_, index);
}

Zkad::ErrorStatus TevbImpColModGroup::moveChildAfter(const ZkDbObjectId& id,
                                                     const ZkDbObjectId& reference) {
    // Comes before the tests, so a move that would change nothing still needs the object open for
    // writing.
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    if (id == reference || !contains(children_, id) || !contains(children_, reference))
        return Zkad::eOk;
    removeFirst(children_, id);
    // The reference is looked up after the removal, because erasing shifts the later elements and
    // invalidates iterators to them. It is surely found, having been in the list and being
    // different from the moved id, so stepping one past it stays in range. Moving A after C turns
    // A, B, C, D into B, C, A, D.
    auto at = std::find(children_.begin(), children_.end(), reference);
    children_.insert(at + 1, id);
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColModGroup::moveChildBefore(const ZkDbObjectId& id,
                                                      const ZkDbObjectId& reference) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    if (id == reference || !contains(children_, id) || !contains(children_, reference))
        return Zkad::eOk;
    removeFirst(children_, id);
    // Looked up after the removal for the same reason as in moveChildAfter. Moving D before B
    // turns A, B, C, D into A, D, B, C.
    auto at = std::find(children_.begin(), children_.end(), reference);
    children_.insert(at, id);
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColModGroup::moveChildToEnd(const ZkDbObjectId& id) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    // An id that is not a child must not get into the list by this route, where neither the cycle
    // check nor the hiding is done.
    if (!contains(children_, id)) return Zkad::eOk;
    removeFirst(children_, id);
    children_.push_back(id);
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColModGroup::moveChildToFront(const ZkDbObjectId& id) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    if (!contains(children_, id)) return Zkad::eOk;
    removeFirst(children_, id);
    children_.insert(children_.begin(), id);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbColModGroup::subErase(bool erasing) {
    const Zkad::ErrorStatus es = TevDbShell::subErase(erasing);
    if (es != Zkad::eOk) return es;
    setOperandsShownOnErase(getImpForWrite(), erasing);
    return Zkad::eOk;
}

// ---- the body of a set of modifiers ----

ZkDb3dSolid* tevbGroupBody(const std::vector<ZkDbObjectId>& modifierIds) {
    auto group = std::make_unique<TevbDbColModGroup>(); // outside any drawing: freed here
    for (const ZkDbObjectId& id : modifierIds) {
        TevbDbColModifier* m = nullptr;
        // Opened only to find out whether the id is a modifier at all. It is closed again at once,
        // as addChild opens it itself to read its visibility.
        if (TevbDbColModifier::openAndCast(m, id, ZkDb::kForRead) != Zkad::eOk) continue;
        m->close();
        // The status is dropped on purpose of the loop: a refused modifier, such as an invisible
        // one, is simply not listed, and the count below tells whether anything was.
        group->addChild(id);
    }
    if (group->childCount() == 0) return nullptr;
    std::unique_ptr<ZelcorAcisBody> body = group->body();
    if (!body || !body->body()) return nullptr;
    auto solid = std::make_unique<ZkDb3dSolid>();
    // When the solid does not take the body, the wrapper has not released it, and both are freed
    // on return.
    if (solid->setBody(body->body()) != Zkad::eOk) return nullptr;
    // The solid frees the kernel body from now on; the wrapper is freed empty.
    body->releaseBody();
    return solid.release();
}

// Each block names an operation list and the two classes it connects, then includes the same file.
// The names are defined anew for every block, so the included file has to undefine them at its
// end.
#define TEV_OPS_FILE "zelcor45/objects/modadd.ops"
#define TEV_OPS_DB TevbDbColModAdd
#define TEV_OPS_IMP TevbImpColModAdd
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/modsubtract.ops"
#define TEV_OPS_DB TevbDbColModSubtract
#define TEV_OPS_IMP TevbImpColModSubtract
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/modgroup.ops"
#define TEV_OPS_DB TevbDbColModGroup
#define TEV_OPS_IMP TevbImpColModGroup
#include "tevbase/opsforward.inc"
