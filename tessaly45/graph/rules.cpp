/*
 * Decides whether two connectors of building-service members may join, one criterion per rule
 * class, and reads and writes those rules in DWG and DXF. evaluate() looks at the rule's mode and,
 * when the rule is to be tested, calls the class's test(), which passes its failure code and its
 * compare() to testWith(). The compare() functions at the end hold the criteria and lean on the
 * helpers before them, which read systems, profiles, styles and bound curves. refuse() records a
 * failure in flag and code variables that are shared by the whole process.
 */
#include "tessaly45/graph/rules.h"

#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/geometry/curve.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevresmgr/strings.h"
#include "zk/db/curve.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/rx/dictionary.h"

#include <cmath>
#include <memory>

TEV_RX_DEFINE_FILED(TevbRlRule, TevImpObj, &zkrxCreate<TevbRlRule>)

// ---------------------------------------------------------------------------------------------
// TevbLastError

namespace {

// Shared by all rules, not kept per rule or per thread. The flag starts true and refuse() sets it
// to false, so a reader interested in one evaluation has to put it back to true beforehand.
bool gLastErrorFlag = true;
int32_t gLastErrorCode = 0;

} // namespace

TevbLastError::~TevbLastError() = default;

bool TevbLastError::getFlag() {
    return gLastErrorFlag;
}
void TevbLastError::setFlag(bool flag) {
    gLastErrorFlag = flag;
}
int32_t TevbLastError::getCode() {
    return gLastErrorCode;
}
void TevbLastError::setCode(int32_t code) {
    gLastErrorCode = code;
}

// ---------------------------------------------------------------------------------------------
// TevbRlRule

bool TevbRlRule::evaluate(TevbRlRule* other) {
    // An ignored rule passes without running its test, so it leaves the last error untouched. A
    // mode other than the two named here fails the pair, also without recording a code.
    switch (mode_) {
    case kIgnore:
        return true;
    case kTest:
        return test(other);
    default:
        return false;
    }
}

void TevbRlRule::getDisplayName(std::string& out) const {
    // The base class has no name of its own; the text is emptied so that a caller reusing a string
    // does not keep the previous rule's name.
    out.clear();
}

Zkad::ErrorStatus TevbRlRule::setMode(int32_t mode) {
    return setField(mode_, mode);
}

// The base rule accepts every pair; the concrete classes override this through
// TEVB_DEFINE_RULE_CLASS.
bool TevbRlRule::test(TevbRlRule*) {
    return true;
}

// Returns false in every case, so that a test can record its failure and answer in one statement.
bool TevbRlRule::refuse(int32_t failureCode) {
    TevbLastError::setFlag(false);
    TevbLastError::setCode(failureCode);
    return false;
}

Zkad::ErrorStatus TevbRlRule::setComponent(const TevbConnectionComponentMember* component) {
    component_ = component;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRlRule::setOtherComponent(const TevbConnectionComponentMember* component) {
    otherComponent_ = component;
    return Zkad::eOk;
}

// The base level is copied first, and that step also fills src; the early return keeps a null src
// from being read after a failure. At this level only the mode is copied: the two components set
// on the source are not taken over.
Zkad::ErrorStatus TevbRlRule::copyFrom(const ZkRxObject* other) {
    const TevbRlRule* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    return setField(mode_, src->mode_);
}

// The mode is read aside and taken only when it was read.
template <class Self, class Io> Zkad::ErrorStatus TevbRlRule::walkDwg(Self& self, Io& io) {
    // One walk serves both directions: when writing, the local already holds the value to file,
    // and when reading, it receives the new one.
    int32_t mode = self.mode_;
    Zkad::ErrorStatus es = io.int32(mode);
    if (es != Zkad::eOk) return es;
    // Compiled only for reading, so the same walk can be used on a const object when writing.
    if constexpr (Io::isReading()) self.mode_ = mode;
    return io.status();
}

Zkad::ErrorStatus TevbRlRule::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writeInt32(90, mode_);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbRlRule::dxfInGroup(const ZkDbDxfItem& item) {
    // Group 90 is the one group written by dxfOutGroups(); any other code is reported back as not
    // belonging to this level.
    if (item.groupCode != 90) return Zkad::eEndOfObject;
    return setMode(static_cast<int32_t>(item.integer));
}

TEVB_DEFINE_FILED_LEVEL(TevbRlRule, TevImpObj)

// A rule class's level files its version word and nothing else.
Zkad::ErrorStatus TevbRlRule::dwgInClassLevel(ZkDbDwgFiler* filer, const ZkRxClass* cls) {
    // The concrete class is passed in because all rule classes share this function, and each must
    // read the level filed under its own class rather than under TevbRlRule.
    return tevDwgInLevel<TevbRlRule>(this, cls, filer, TevNoItems());
}

Zkad::ErrorStatus TevbRlRule::dwgOutClassLevel(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbRlRule>(this, filer, TevNoItems());
}

Zkad::ErrorStatus TevbRlRule::dxfInClassLevel(ZkDbDxfFiler* filer, const ZkRxClass* cls) {
    // The callback has no group to read after the version word, so it only passes on the filer's
    // state.
    return tevDxfInLevel<TevbRlRule>(this, cls, filer,
                                     [&](int16_t) { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevbRlRule::dxfOutClassLevel(ZkDbDxfFiler* filer, const ZkRxClass* cls) const {
    return tevDxfOutLevel<TevbRlRule>(this, cls, filer, [] { return Zkad::eOk; });
}

// ---------------------------------------------------------------------------------------------
// The rule classes' shared members

#define TEVB_DEFINE_RULE_CLASS(CLASS, DISPLAY_NAME_ID, FAILURE_CODE)                               \
    TEV_RX_DEFINE_FILED(CLASS, TevbRlRule, &CLASS::create)                                         \
    ZkRxObject* CLASS::create() {                                                                  \
        return new CLASS;                                                                          \
    }                                                                                              \
    void CLASS::getDisplayName(std::string& out) const {                                           \
        out = tevLoadString(tevbResourceModule(), kDisplayNameId);                                 \
    }                                                                                              \
    bool CLASS::test(TevbRlRule* other) {                                                          \
        return testWith(other, kFailureCode, &CLASS::compare);                                     \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dwgInFields(ZkDbDwgFiler* filer) {                                    \
        return dwgInClassLevel(filer, CLASS::desc());                                              \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dwgOutFields(ZkDbDwgFiler* filer) const {                             \
        return dwgOutClassLevel(filer);                                                            \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dxfInFields(ZkDbDxfFiler* filer) {                                    \
        return dxfInClassLevel(filer, CLASS::desc());                                              \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dxfOutFields(ZkDbDxfFiler* filer) const {                             \
        return dxfOutClassLevel(filer, CLASS::desc());                                             \
    }
// Expands the members above once for each class in the TEVB_RULE_CLASSES list. A class added to
// that list gets its factory, name, test and filing from here, but its compare() must still be
// written by hand below.
TEVB_RULE_CLASSES(TEVB_DEFINE_RULE_CLASS)
#undef TEVB_DEFINE_RULE_CLASS

void tevbCreateAllConnectorRules(std::vector<TevbRlRule*>& out) {
// Works from the same list as the definitions, so the rules come out in list order and a newly
// listed class is included without a change here. They are appended to what out already holds, as
// raw pointers that nothing here deletes.
#define TEVB_CREATE_RULE(CLASS, DISPLAY_NAME_ID, FAILURE_CODE) out.push_back(new CLASS);
    TEVB_RULE_CLASSES(TEVB_CREATE_RULE)
#undef TEVB_CREATE_RULE
}

// ---------------------------------------------------------------------------------------------
// The comparisons

namespace {

using Component = TevbConnectionComponentMember;

// Ends and flows pair the same way: 0 goes with anything, 1 with 2 or 0, 2 with 1 or 0.
bool pairs(int32_t mine, int32_t theirs) {
    // For example, 1 against 1 fails, while 1 against 2 and 1 against 0 pass. A value of mine
    // outside 0 to 2 pairs with nothing.
    switch (mine) {
    case 0:
        return true;
    case 1:
        return theirs == 2 || theirs == 0;
    case 2:
        return theirs == 1 || theirs == 0;
    default:
        return false;
    }
}

// The connector tolerance of the drawing mine belongs to.
double connectorTolerance(const Component& mine) {
    return tevbGetConnectorTolerance(mine.database());
}

// The one connector tolerance fills both values of the tolerance object, so it governs the
// parallel check of TevbRlDirection as well as the point comparisons.
ZkGeTol toleranceOf(const Component& mine) {
    const double t = connectorTolerance(mine);
    return ZkGeTol(t, t);
}

// Whether the component's owner is of the class registered under className (false while no
// such class exists: families not yet loaded own nothing).
bool ownerIsKindOf(const Component& c, const char* className) {
    const ZkDbObject* owner = c.ownerObject();
    auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(className));
    return owner && cls && owner->isKindOf(cls);
}

// The result can be null, and callers must check it: the direction, material and gauge rules turn
// down a pair when either owner is not a building-service member.
const TevbDbBuildingServiceMember* memberOf(const Component& c) {
    return TevbDbBuildingServiceMember::cast(c.ownerObject());
}

// A curve without a start or an end point simply cannot match at that side.
bool isAtEnd(const ZkGeCurve3d& curve, const ZkGePoint3d& p, const ZkGeTol& tol) {
    ZkGePoint3d start, end;
    if (curve.hasStartPoint(start) && p.isEqualTo(start, tol)) return true;
    return curve.hasEndPoint(end) && p.isEqualTo(end, tol);
}

// Whether the two curves meet: both are turned into host curve entities and intersected by the
// host, neither extended; one of the points found must lie on a.
bool curvesMeet(const ZkGeCurve3d& a, const ZkGeCurve3d& b, const ZkGeTol& tol) {
    const std::unique_ptr<ZkDbCurve> mine = tevbMakeDatabaseCurve(a);
    const std::unique_ptr<ZkDbCurve> theirs = tevbMakeDatabaseCurve(b);
    // A curve that cannot be turned into an entity, or an intersection that fails, counts as not
    // meeting.
    if (!mine || !theirs) return false;
    std::vector<ZkGePoint3d> points;
    if (mine->intersectWith(theirs.get(), points) != Zkad::eOk) return false;
    // The points found by the host are checked again on a with the connector tolerance; b is not
    // asked again.
    for (const ZkGePoint3d& p : points)
        if (a.isOn(p, tol)) return true;
    return false;
}

// The comparisons of the three geometry rules when exactly one side is bound: the bound side's
// curves, one after another, until one of them answers true. Each curve goes after use.
template <class OnCurve> bool anyBoundCurve(const Component& bound, OnCurve onCurve) {
    const int32_t n = bound.getBoundCurveCount();
    for (int32_t i = 0; i < n; ++i) {
        // A null curve is skipped but keeps its place in the count, so the index and n given to
        // onCurve still tell the first and last positions of the path.
        std::unique_ptr<ZkGeCurve3d> curve = bound.getBoundCurve(i);
        if (curve && onCurve(*curve, i, n)) return true;
    }
    return false;
}

struct SystemSide {
    int32_t type = 0;
    std::string group;
};

SystemSide systemSideOf(const Component& c) {
    SystemSide side;
    // The component's own type is the fallback for when the system definition does not open;
    // otherwise the definition's type replaces it below.
    side.type = c.getSystemType();
    TevbDbSystemDef* def = nullptr;
    if (TevbDbSystemDef::openAndCast(def, c.getSystemId(), ZkDb::kForRead) != Zkad::eOk)
        return side;
    side.type = def->getSystemType();
    // A group that cannot be read is left empty, and TevbRlSystem never matches on an empty group.
    if (def->getSystemGroup(side.group) != Zkad::eOk) side.group.clear();
    // Pairs with the successful open above; a return placed between the two would leave the
    // definition open.
    def->close();
    return side;
}

struct ProfileSide {
    double width = 0.0;
    double height = 0.0;
    // Keeps -2 when the profile definition does not open. TevbRlProfile refuses that value even
    // when both sides have it, so two unreadable profiles do not pass as equal with their zero
    // sizes.
    int32_t shapeType = -2;
};

ProfileSide profileSideOf(const ZkDbObjectId& id) {
    ProfileSide side;
    TevbDbProfileDef* def = nullptr;
    if (TevbDbProfileDef::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk) return side;
    side.width = def->getWidth();
    side.height = def->getHeight();
    side.shapeType = def->getShapeType();
    def->close();
    return side;
}

// The zero vector means that no direction is known, either because the component is bound to
// geometry or because the member gives no profile for the connector. TevbRlDirection lets such a
// pair pass.
ZkGeVector3d directionOf(const Component& c, const TevbDbBuildingServiceMember& member) {
    if (c.isBoundToGeometry()) return ZkGeVector3d();
    ZkDbObjectId profile;
    ZkGeVector3d direction;
    if (member.getConnectorProfile(c.getConnectorIndex(), profile, direction) != Zkad::eOk)
        return ZkGeVector3d();
    return direction;
}

enum class StyleText { Material, Gauge };

// The material or gauge text of the part-catalog data of the member's style; empty when the
// style does not open or has no data.
std::string styleTextOf(const TevbDbBuildingServiceMember& member, StyleText which) {
    std::string text;
    TevbDbDictRecord* style = nullptr;
    if (TevbDbDictRecord::openAndCast(style, member.getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return text;
    if (const TevbPartCatalogData* data = style->getPartCatalogData()) {
        if (which == StyleText::Material)
            data->getMaterial(text);
        else
            data->getGauge(text);
    }
    style->close();
    return text;
}

bool styleTextsAgree(const Component& mine, const Component& theirs, StyleText which) {
    const TevbDbBuildingServiceMember* a = memberOf(mine);
    const TevbDbBuildingServiceMember* b = memberOf(theirs);
    if (!a || !b) return false;
    const std::string x = styleTextOf(*a, which);
    const std::string y = styleTextOf(*b, which);
    // A missing text is no objection: an empty text agrees with "Steel", and "Steel" agrees with
    // "STEEL", but "Steel" and "Copper" do not agree. An unreadable style therefore passes too,
    // unlike a missing member above.
    return x.empty() || y.empty() || zkdbEqualsIgnoreCase(x, y);
}

bool positionsEqual(const Component& mine, const Component& theirs, const ZkGeTol& tol) {
    return mine.getPosition().isEqualTo(theirs.getPosition(), tol);
}

// Whether p lies in the straight run's box.
bool runBoxContains(const Component& run, const ZkGePoint3d& p, const ZkGeTol& tol) {
    // The box comes from the implementation object of the owning layout tool; an owner of another
    // kind, or one that yields no box, contains no point.
    const auto* owner = TevDbLayoutTool::cast(run.ownerObject());
    const auto* tool = owner ? TevImpLayoutTool::cast(owner->imp()) : nullptr;
    ZkGeBoundBlock3d block;
    if (!tool || tool->getBoundBlock(block) != Zkad::eOk) return false;
    return block.contains(p, tol);
}

// What the geometry rules share: two components bound to no geometry match at equal positions,
// two bound ones as bothBound(tol) answers, one of each as oneBound(bound, position of the
// other, tol) answers. The tolerance is mine's.
template <class BothBound, class OneBound>
bool compareByBinding(const Component& mine, const Component& theirs, BothBound bothBound,
                      OneBound oneBound) {
    // With mine unbound and theirs bound, oneBound receives theirs first and mine second, so the
    // rules' callbacks need not care which side was which. The tolerance still comes from mine's
    // drawing, whichever side is bound.
    const bool boundA = mine.isBoundToGeometry(), boundB = theirs.isBoundToGeometry();
    const ZkGeTol tol = toleranceOf(mine);
    if (!boundA && !boundB) return positionsEqual(mine, theirs, tol);
    if (boundA && boundB) return bothBound(tol);
    return oneBound(boundA ? mine : theirs, boundA ? theirs : mine, tol);
}

// Two bound components never match under the standard and extended geometry rules.
bool neverBothBound(const ZkGeTol&) {
    return false;
}

} // namespace

bool TevbRlDomain::compare(const Component& mine, const Component& theirs) {
    return mine.getDomain() == theirs.getDomain();
}

bool TevbRlFlow::compare(const Component& mine, const Component& theirs) {
    // The relation also holds with both sides exchanged for values 0 to 2: 1 goes with 2 just as 2
    // goes with 1.
    return pairs(mine.getFlowDirection(), theirs.getFlowDirection());
}

bool TevbRlConnectionType::compare(const Component& mine, const Component& theirs) {
    // The end pairing must fit before the types are looked at. After that, type 0 on either side
    // accepts any type, and otherwise the two must be equal.
    if (!pairs(mine.getEndPairing(), theirs.getEndPairing())) return false;
    const int32_t a = mine.getConnectionType(), b = theirs.getConnectionType();
    return a == 0 || b == 0 || a == b;
}

bool TevbRlSystemType::compare(const Component& mine, const Component& theirs) {
    const int32_t a = mine.getSystemType(), b = theirs.getSystemType();
    // Types 0 and 100 are wildcards on either side, so 100 against 5 passes, while 4 against 5
    // fails.
    return a == 0 || a == 100 || b == 0 || b == 100 || a == b;
}

bool TevbRlSystem::compare(const Component& mine, const Component& theirs) {
    const int32_t a = mine.getSystemType(), b = theirs.getSystemType();
    // Equal types settle the matter even when the systems differ. Two zero types do not count as
    // equal here and go on to the system ids.
    if (a != 0 && a == b) return true;
    const ZkDbObjectId idA = mine.getSystemId(), idB = theirs.getSystemId();
    // A component without a system accepts any other; this also saves opening the definitions.
    if (idA.isNull() || idB.isNull() || idA == idB) return true;
    const SystemSide x = systemSideOf(mine), y = systemSideOf(theirs);
    // Types 7 and 3 each go with 6, and the call below tries both orders. 7 against 3 does not
    // pass here and is left to the group comparison. The types are those of the system definitions
    // where these open, so they can differ from the ones compared above.
    auto feeds = [](int32_t p, int32_t q) { return p == 6 && (q == 7 || q == 3); };
    if (feeds(x.type, y.type) || feeds(y.type, x.type)) return true;
    // Both groups must be named: unlike the material texts, two empty groups are no match.
    return !x.group.empty() && !y.group.empty() && zkdbEqualsIgnoreCase(x.group, y.group);
}

bool TevbRlProfile::compare(const Component& mine, const Component& theirs) {
    const ZkDbObjectId idA = mine.getProfileId(), idB = theirs.getProfileId();
    // A missing profile fits anything, and one shared profile fits itself without being opened.
    if (idA.isNull() || idB.isNull() || idA == idB) return true;
    const double t = connectorTolerance(mine);
    const ProfileSide a = profileSideOf(idA), b = profileSideOf(idB);
    if (a.shapeType != b.shapeType || a.shapeType == -2) return false;
    auto near = [t](double p, double q) { return std::fabs(p - q) <= t; };
    if (near(a.width, b.width) && near(a.height, b.height)) return true;
    // Rectangles and ovals also fit turned a quarter round.
    if (a.shapeType != 0 && a.shapeType != 2) return false;
    // With a tolerance of 0.1, a 12 by 8 profile of shape 0 fails the straight comparison against
    // 8 by 12, since 12 and 8 differ by 4, but passes here, where 12 meets 12 and 8 meets 8. Any
    // shape other than 0 and 2 has already been turned down.
    return near(a.width, b.height) && near(a.height, b.width);
}

bool TevbRlDirection::compare(const Component& mine, const Component& theirs) {
    const TevbDbBuildingServiceMember* a = memberOf(mine);
    const TevbDbBuildingServiceMember* b = memberOf(theirs);
    if (!a || !b) return false;
    const ZkGeVector3d u = directionOf(mine, *a), v = directionOf(theirs, *b);
    // Must come before the parallel check, because an unknown direction is handed over as a zero
    // vector and is meant to pass.
    if (u.isZeroLength() || v.isZeroLength()) return true;
    return u.isParallelTo(v, toleranceOf(mine));
}

bool TevbRlMaterial::compare(const Component& mine, const Component& theirs) {
    return styleTextsAgree(mine, theirs, StyleText::Material);
}

bool TevbRlGauge::compare(const Component& mine, const Component& theirs) {
    return styleTextsAgree(mine, theirs, StyleText::Gauge);
}

bool TevbRlStandardGeometry::compare(const Component& mine, const Component& theirs) {
    return compareByBinding(
        mine, theirs, neverBothBound,
        [](const Component& bound, const Component& unbound, const ZkGeTol& tol) {
            const ZkGePoint3d p = unbound.getPosition();
            // Fittings and multi-view parts take connectors only inside their curves; other
            // members everywhere but at the very start and the very end of their path.
            if (ownerIsKindOf(bound, "TevbDbFitting") || ownerIsKindOf(bound, "TevbDbMvPartBase"))
                return anyBoundCurve(bound, [&](const ZkGeCurve3d& curve, int32_t, int32_t) {
                    // Each curve excludes both of its own ends, so a joint between two consecutive
                    // curves is refused by the one as well as the other.
                    return curve.isOn(p, tol) && !isAtEnd(curve, p, tol);
                });
            return anyBoundCurve(bound, [&](const ZkGeCurve3d& curve, int32_t i, int32_t n) {
                if (!curve.isOn(p, tol)) return false;
                ZkGePoint3d start, end;
                // Only the first curve's start and the last curve's end are refused. On a path of
                // three curves, the joint between curves 0 and 1 is the end of curve 0, and since
                // 0 is not n - 1 = 2, it is accepted. With a single curve, both checks apply to
                // it.
                if (i == 0 && curve.hasStartPoint(start) && p.isEqualTo(start, tol)) return false;
                if (i == n - 1 && curve.hasEndPoint(end) && p.isEqualTo(end, tol)) return false;
                return true;
            });
        });
}

bool TevbRlExtendedGeometry::compare(const Component& mine, const Component& theirs) {
    return compareByBinding(
        mine, theirs, neverBothBound,
        [](const Component& bound, const Component& unbound, const ZkGeTol& tol) {
            const ZkGePoint3d p = unbound.getPosition();
            // The choice here depends on the owner of the unbound connector, whereas the standard
            // rule looks at the owner of the bound one.
            if (ownerIsKindOf(unbound, "TevbDbFitting"))
                return anyBoundCurve(bound, [&](const ZkGeCurve3d& curve, int32_t, int32_t) {
                    return curve.isOn(p, tol) && !isAtEnd(curve, p, tol);
                });
            if (ownerIsKindOf(unbound, "TevbDbSegment"))
                return anyBoundCurve(bound, [&](const ZkGeCurve3d& curve, int32_t, int32_t) {
                    // The point need not lie on the curve: being inside the run's box is enough,
                    // so a point beside the axis can match. The curve serves to rule out its ends,
                    // and without any curve there is no match.
                    if (isAtEnd(curve, p, tol)) return false;
                    return ownerIsKindOf(bound, "TevbDbSegment") && runBoxContains(bound, p, tol);
                });
            // An unbound connector whose owner is neither a fitting nor a segment never matches
            // bound geometry under this rule.
            return false;
        });
}

bool TevbRlIntersectGeometry::compare(const Component& mine, const Component& theirs) {
    return compareByBinding(
        mine, theirs,
        [&](const ZkGeTol& tol) {
            // Unlike the other two geometry rules, two bound components can match here: each curve
            // of mine is tried against each of theirs until one pair meets.
            return anyBoundCurve(mine, [&](const ZkGeCurve3d& a, int32_t, int32_t) {
                return anyBoundCurve(theirs, [&](const ZkGeCurve3d& b, int32_t, int32_t) {
                    return curvesMeet(a, b, tol);
                });
            });
        },
        [](const Component& bound, const Component& unbound, const ZkGeTol& tol) {
            const ZkGePoint3d p = unbound.getPosition();
            return anyBoundCurve(bound, [&](const ZkGeCurve3d& curve, int32_t, int32_t) {
                // The ends count as well, so a connector at the very start of a path, which the
                // standard rule refuses, is accepted here.
                return curve.isOn(p, tol) || isAtEnd(curve, p, tol);
            });
        });
}
