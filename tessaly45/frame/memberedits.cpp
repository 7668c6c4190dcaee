/*
 * Changes the runs and fittings of a drawing, copies display overrides between classes and answers
 * two queries, on objects that each public function opens by id, or is handed, and closes again.
 * Objects opened here mostly sit in a Closing holder, so an early return leaves none of them open.
 * Replacing a fitting's definition moves the fitting first, then drags the ends of the connected
 * runs to the new connection points, and switches the definition last. Refitting takeoffs and
 * collecting label curves both start from the drawing's dependency index. The display copy goes
 * through a temporary properties object, never directly from one override to another.
 */
#include "tessaly45/frame/memberedits.h"

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/member/member.h"
#include "tessaly45/member/nearestconnector.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/base/drawingdata.h"
#include "tevbase/dependents.h"
#include "tevbase/asciitext.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/registries.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/display.h"
#include "tevdisplay/disprep.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Closes what it holds on every way out.
template <class T> struct Closing {
    // Handed by reference to the open call, which fills it. A holder must not be copied, since
    // both copies would close the same object.
    T* object = nullptr;
    ~Closing() {
        if (object) object->close();
    }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};

// The objects anchored to id, as the framework's index of its drawing reports them.
std::vector<ZkDbObjectId> dependentsOf(const ZkDbObject& object) {
    // Stays empty when there is no framework manager or the drawing has no index, so callers
    // simply find nothing to do.
    std::vector<ZkDbObjectId> ids;
    if (TevFrameworkManager* manager = tevFrameworkManager())
        if (TevDatabaseIndex* index = manager->getDatabaseIndex(object.database()))
            index->getDependents(object.objectId(), ids);
    return ids;
}

// The run's path with the end nearer to c (the start when the end is strictly farther) moved
// to c, and the normal to rebuild it with; null when the run's path is neither line nor arc or
// the arc cannot be made.
std::unique_ptr<ZkGeCurve3d> pathEndingAt(const TevbDbSegment& run, const ZkGePoint3d& c,
                                          ZkGeVector3d& normal) {
    std::unique_ptr<ZkGeCurve3d> path = run.getPathCurve();
    if (!path) return nullptr;
    const ZkGePoint3d start = run.getStartPoint(), end = run.getEndPoint();
    // A tie moves the end. With start (0,0,0), end (10,0,0) and c (2,0,0) the distances are 2 and
    // 8, so the start moves and the path becomes (2,0,0) to (10,0,0).
    const bool moveStart = end.distanceTo(c) > start.distanceTo(c);
    if (path->type() == ZkGe::kLineSeg3d) {
        normal = run.getNormal();
        return moveStart ? std::make_unique<ZkGeLineSeg3d>(c, end)
                         : std::make_unique<ZkGeLineSeg3d>(start, c);
    }
    if (path->type() != ZkGe::kCircArc3d) return nullptr;
    // An arc is rebuilt through three points: the end that stays, the old arc's middle and c. The
    // middle keeps the bulge on the same side, while radius and centre may change.
    ZkGeInterval range;
    path->getInterval(range);
    const ZkGePoint3d middle = path->evalPoint((range.lowerBound() + range.upperBound()) / 2);
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(moveStart ? c : start, middle, moveStart ? end : c, error);
    // Three points on one line, or two that coincide, give no arc; the caller then leaves the run
    // as it is.
    if (error != ZkGe::kOk) return nullptr;
    // Taken from the new arc, not from the run, because c may lie outside the old arc's plane.
    normal = arc->normal();
    return arc;
}

ZkRxClass* classNamed(const std::string& name) {
    // The cast is unchecked and relies on the name standing for a class. A null result is fine, as
    // newRep answers null for it.
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

// A new, not resident representation of the class; null when the class makes none.
std::unique_ptr<TevDbDispRep> newRep(const ZkRxClass* cls) {
    // The created object belongs to this function until the cast succeeds; one of another kind is
    // deleted here, and deleting null does nothing.
    ZkRxObject* made = cls ? cls->create() : nullptr;
    if (TevDbDispRep* rep = TevDbDispRep::cast(made)) return std::unique_ptr<TevDbDispRep>(rep);
    delete made;
    return nullptr;
}

// Works as newRep does, for display properties: the caller owns the result, and null means the
// class is null or makes no such object.
std::unique_ptr<TevDbDispProps> newProps(const ZkRxClass* cls) {
    ZkRxObject* made = cls ? cls->create() : nullptr;
    if (TevDbDispProps* props = TevDbDispProps::cast(made))
        return std::unique_ptr<TevDbDispProps>(props);
    delete made;
    return nullptr;
}

// Copies display properties. Properties of one class copy whole; across classes (a duct's into
// a cable tray's) the display components they share by position copy one by one, so the
// target keeps the components its class addresses by index.
void copyProps(TevDbDispProps& target, const TevDbDispProps& source) {
    // Compares the exact classes; a derived class counts as different and goes through the copy by
    // position.
    if (target.isA() == source.isA()) {
        target.copyFrom(&source);
        return;
    }
    TevImpDispProps* to = target.propsForWrite();
    const TevImpDispProps* from = source.propsForRead();
    if (!to || !from || !to->assertWriteEnabled()) return;
    // The shorter list sets the limit: from 5 components into 3 the first 3 are copied, from 3
    // into 5 the target's last 2 keep their values. Hatch components below follow the same rule
    // with counts of their own.
    const int32_t n =
        std::min(to->getDisplayComponents().count(), from->getDisplayComponents().count());
    for (int32_t i = 0; i < n; ++i)
        if (TevDispComp* c = to->component(i))
            if (const TevDispComp* s = from->component(i)) c->copyFrom(s);
    const int32_t h =
        std::min(to->getHatchComponents().count(), from->getHatchComponents().count());
    for (int32_t i = 0; i < h; ++i)
        if (TevDispCompHatch* c = to->hatchComponent(i))
            if (const TevDispCompHatch* s = from->hatchComponent(i)) c->copyFrom(s);
}

// Copies source into the override the system definition holds for repClass (made of the
// representation's properties class when it holds none and that class is required's kind).
void copyIntoOverride(const ZkDbObjectId& systemDefId, const ZkRxClass* repClass,
                      const TevDbDispRep& rep, const ZkRxClass* required,
                      const TevDbDispProps& source) {
    // An override already held is changed in place and keeps its class; required is checked only
    // for one newly made below.
    const ZkDbObjectId held = tevDisplayPropsOverride(systemDefId, repClass);
    if (!held.isNull()) {
        TevDbDispProps* props = nullptr;
        if (zkdbOpenObject(props, held, ZkDb::kForWrite) != Zkad::eOk) return;
        copyProps(*props, source);
        props->close();
        return;
    }
    std::unique_ptr<TevDbDispProps> props = newProps(rep.getDisplayPropsClass());
    if (!props || (required && !props->isKindOf(required))) return;
    copyProps(*props, source);
    const Zkad::ErrorStatus es = tevSetDisplayPropsOverride(systemDefId, repClass, props.get());
    // On failure the unique_ptr still owns the new properties and deletes them on return. On
    // success ownership is given up and the object is closed instead of deleted.
    if (es != Zkad::eOk) {
        tevReportError(es, "tevbCopySystemDisplayOverrides");
        return;
    }
    props.release()->close();
}

} // namespace

// Opens the run for write before looking at the style, so a run that cannot be written is reported
// even when the style would not change.
Zkad::ErrorStatus tevbSetRunStyle(const ZkDbObjectId& runId, const ZkDbObjectId& styleId) {
    Closing<TevbDbSegment> run;
    Zkad::ErrorStatus es = zkdbOpenObject(run.object, runId, ZkDb::kForWrite);
    if (es != Zkad::eOk) return es;
    // A null style or the one the run already has is no error: the run stays untouched and the
    // answer is eOk.
    if (styleId.isNull() || styleId == run->getStyleId()) return es;
    Closing<TevbDbDictRecord> style;
    es = zkdbOpenObject(style.object, styleId, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId profileId;
    es = style->getProfileId(profileId);
    // The new style's profile goes onto the run before the style itself. A style that yields no
    // profile leaves the run's own profile in place.
    if (es == Zkad::eOk && !profileId.isNull()) run->setProfile(profileId);
    run->setStyleId(styleId);
    return es;
}

// Swaps the definition under a placed fitting, shifting the fitting by the difference between the
// two definitions' anchors and pulling the connected runs along. An object that does not open is
// answered with eInvalidInput, whatever the open itself reported.
Zkad::ErrorStatus tevbReplaceFittingDefinition(const ZkDbObjectId& fittingId,
                                               const ZkDbObjectId& newDefinitionId,
                                               const ZkDbObjectId& newStyleId) {
    Closing<TevbDbFitting> fitting;
    if (zkdbOpenObject(fitting.object, fittingId, ZkDb::kForWrite) != Zkad::eOk)
        return Zkad::eInvalidInput;
    Closing<TevbDbFittingDef> current, next;
    if (zkdbOpenObject(current.object, fitting->getFittingDefId(), ZkDb::kForRead) != Zkad::eOk ||
        zkdbOpenObject(next.object, newDefinitionId, ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eInvalidInput;
    // The connector numbers come from the current definition, because the runs are still attached
    // by those.
    std::vector<int32_t> numbers;
    if (current->getConnectionNumbers(numbers) != Zkad::eOk) return Zkad::eInvalidInput;

    ZkGeMatrix3d t;
    if (fitting->getEcs(t) != Zkad::eOk) return Zkad::eInvalidInput;
    // Takes the translation out of the fitting's frame and leaves the turning part, which carries
    // an offset from definition axes into the drawing.
    const ZkGeMatrix3d rotation = ZkGeMatrix3d::translation(-t.getTranslation()) * t;
    ZkGeVector3d d;
    // The definition is open for read: its reading form answers.
    const TevbGeCurveSweep* first =
        static_cast<const TevbDbFittingDef&>(*current.object).getSegment(0);
    // A definition whose first segment is straight is compared by anchor vector. Any other, one
    // without a first segment included, is compared by anchor point with x reversed: from (1,0,0)
    // to (3,0,0) the offset is (2,0,0) and becomes (-2,0,0).
    if (first && first->getPathType() == kTevbPathLine) {
        d = next->getAnchorVector() - current->getAnchorVector();
    } else {
        d = next->getAnchorPoint() - current->getAnchorPoint();
        d.x = -d.x;
    }
    // First change to the fitting; the returns before this line leave it as it was.
    fitting->setLocation(fitting->getLocation() + rotation * d);
    // Read again because the fitting has just moved; the old frame would put the connection points
    // off by the shift.
    if (fitting->getEcs(t) != Zkad::eOk) return Zkad::eInvalidInput;

    for (int32_t number : numbers) {
        // A connector the new definition lacks has no new point: its runs stay where they are.
        ZkGePoint3d c;
        if (next->getConnectionPoint(number, c) != Zkad::eOk) continue;
        c.transformBy(t);
        std::vector<ZkDbObjectId> runs;
        // Asked while the fitting still has its old definition, to which these numbers belong.
        // Switching the definition has to wait until after this loop.
        fitting->getObjectsConnectedAtIndex(number, runs);
        for (const ZkDbObjectId& runId : runs) {
            Closing<TevbDbSegment> run;
            if (zkdbOpenObject(run.object, runId, ZkDb::kForWrite) != Zkad::eOk) continue;
            ZkGeVector3d normal;
            std::unique_ptr<ZkGeCurve3d> path = pathEndingAt(*run.object, c, normal);
            // A run whose path is neither line nor arc, or whose arc cannot be made, keeps its old
            // path while the others are still adjusted.
            if (path) run->rebuildOnCurve(std::move(path), normal);
        }
    }
    fitting->setFittingDefId(newDefinitionId);
    fitting->setStyleId(newStyleId);
    return Zkad::eOk;
}

// Cuts the first takeoff segment of each fitting anchored to the member to a length derived from
// the width of the member's nearest connector profile. A fitting that lacks something needed is
// passed over and the rest go on, so eOk does not mean that every fitting was changed.
Zkad::ErrorStatus tevbRefitTakeoffFittings(const ZkDbObjectId& memberId) {
    Closing<ZkDbObject> object;
    const Zkad::ErrorStatus es = zkdbOpenObject(object.object, memberId, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    const std::vector<ZkDbObjectId> dependents = dependentsOf(*object.object);
    TevbVisitingDependentsScope visiting;
    const auto* member = TevbDbBuildingServiceMember::cast(object.object);
    if (!member) return Zkad::eOk;
    for (const ZkDbObjectId& id : dependents) {
        // The member itself is held open for read through the whole loop, so its own id is left
        // out.
        if (id == memberId) continue;
        Closing<TevbDbFitting> fitting;
        if (zkdbOpenObject(fitting.object, id, ZkDb::kForWrite) != Zkad::eOk) continue;
        const ZkGePoint3d location = fitting->getLocation();
        ZkGeMatrix3d t;
        if (fitting->getEcs(t) != Zkad::eOk) continue;
        ZkDbObjectId profileId;
        // Measured from the fitting's location, so on a member with connectors of different sizes
        // each fitting takes the profile of the connector nearest to it.
        if (tevbNearestConnectorProfile(*member, location, profileId) != Zkad::eOk) continue;
        std::string name, description;
        int shapeType = 0;
        double nominalWidth = 0, nominalHeight = 0, width = 0, height = 0;
        if (tevbGetProfileDefData(&profileId, name, description, shapeType, nominalWidth,
                                  nominalHeight, width, height) != Zkad::eOk)
            continue;
        // Half the profile's width, the distance from the member's centre to its wall; the nominal
        // sizes are not used.
        double h = width / 2;
        TevbImpFitting* imp = fitting->getImpForWrite();
        if (!imp) continue;
        // Done before the path is looked at, so the fitting is redrawn even when the cut below
        // turns out not to be possible.
        imp->invalidateCache();
        fitting->recordGraphicsModified();
        TevbGeCurveSweep* sweep = fitting->getTakeoffSegment(0);
        if (!sweep) continue;
        std::unique_ptr<ZkGeCurve3d> curve = sweep->makeGeCurve();
        if (!curve) continue;
        // A takeoff turned about Z meets the wall along a longer path; turned either way round
        // the length grows alike, so the sine's size counts.
        TevDbAnchor* anchor = nullptr;
        // Points into the open anchor and is set for just one of the two anchor classes; the other
        // gives its angle but has no flag to set.
        TevbImpAnchorFittingToCurve* fittingAnchor = nullptr;
        if (fitting->openAnchor(anchor, ZkDb::kForWrite) == Zkad::eOk) {
            double a = 0.0;
            bool turned = false;
            if (auto* f = TevbDbAnchorFittingToCurve::cast(anchor)) {
                a = f->getZRotation();
                fittingAnchor = f->getImpForWrite();
                turned = true;
            } else if (auto* e = TevbDbAnchorEntToCurve::cast(anchor)) {
                a = e->getZRotation();
                turned = true;
            }
            // With a width of 10 and a turn of 30 degrees, h grows from 5 to 5 / 0.5 = 10; at 90
            // degrees it stays 5. A sine near zero would make the length run away, so h is then
            // left undivided.
            if (turned && std::fabs(std::sin(a)) > kTevbTolerance) h /= std::fabs(std::sin(a));
            // Raised before the path and location change and taken back after them, so the flag
            // spans both edits.
            if (fittingAnchor) fittingAnchor->setRotationChanged(true);
        }
        ZkGeInterval range;
        curve->getInterval(range);
        const double lo = range.lowerBound();
        // Turns the length h, measured from the start of the curve, into a curve parameter, since
        // the two need not be equal, as on an arc.
        const double p = curve->paramAtLength(lo, h);
        // A cut that would leave practically no path is not made.
        if (std::fabs(p - lo) > kTevbTolerance) {
            const ZkGePoint3d before = sweep->getStartPoint();
            std::unique_ptr<ZkGeCurve3d> cut;
            if (curve->type() == ZkGe::kLineSeg3d) {
                cut = std::make_unique<ZkGeLineSeg3d>(curve->evalPoint(lo), curve->evalPoint(p));
            } else if (curve->type() == ZkGe::kCircArc3d) {
                // An arc is shortened in place and then moved into cut, so curve must not be used
                // after this.
                static_cast<ZkGeCircArc3d&>(*curve).setAngles(lo, p);
                cut = std::move(curve);
            }
            if (cut && sweep->setPathFromCurve(cut, sweep->getNormal()) == Zkad::eOk) {
                const ZkGeVector3d shift = sweep->getStartPoint() - before;
                // The new path may start elsewhere in the fitting's own coordinates. Moving the
                // fitting back by that shift, turned into drawing directions, keeps the start of
                // the takeoff where it was.
                fitting->setLocation(location - t * shift);
            }
        }
        // The flag has to be cleared before closeAnchor, as fittingAnchor belongs to the anchor
        // being closed.
        if (fittingAnchor) fittingAnchor->setRotationChanged(false);
        if (anchor) fitting->closeAnchor(anchor);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbGetRunQueryData(const ZkDbObjectId* runId, ZkGePoint3d& point,
                                      ZkGeVector3d& direction, int32_t& connectorIndex,
                                      ZkDbObjectId& profileId, ZkDbObjectId& styleId) {
    if (!runId || runId->isNull()) return Zkad::eInvalidInput;
    Closing<TevbDbSegment> run;
    if (zkdbOpenObject(run.object, *runId, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
    ZkDbObjectId systemId;
    // Supplies the connector index and the profile of the connector nearest the origin. The point
    // and direction it also fills are replaced below by the run's start and its course.
    const Zkad::ErrorStatus es = run->getNearestConnector(
        ZkGePoint3d::kOrigin, point, connectorIndex, systemId, profileId, direction);
    if (es != Zkad::eOk) return es;
    styleId = run->getStyleId();
    point = run->getStartPoint();
    // Uses the start just stored in point, so it must follow that assignment. A run from (0,0,0)
    // to (0,5,0) gives the direction (0,1,0); one without length gives the zero vector, which
    // cannot be normalized.
    const ZkGeVector3d along = run->getEndPoint() - point;
    direction = along.isZeroLength() ? along : along.normal();
    return es;
}

// For each representation of the source class that has an override in the system definition,
// copies that override to the target classes' representations of the same display name.
// Representations without an override are skipped, and eOk is answered even when nothing was
// copied.
Zkad::ErrorStatus tevbCopySystemDisplayOverrides(const ZkRxClass* sourceClass,
                                                 const ZkRxClass* requiredPropsClass,
                                                 const std::vector<const ZkRxClass*>& targets,
                                                 const ZkDbObjectId& systemDefId,
                                                 ZkDbDatabase* db) {
    const std::vector<std::string>* sourceReps =
        sourceClass ? tevDisplayRepresentationsOf(sourceClass) : nullptr;
    if (!db || !sourceReps || sourceReps->empty()) return Zkad::eInvalidInput;
    for (const std::string& repName : *sourceReps) {
        const ZkRxClass* repClass = classNamed(repName);
        std::unique_ptr<TevDbDispRep> rep = newRep(repClass);
        if (!rep) continue;
        std::unique_ptr<TevDbDispProps> instance = newProps(rep->getDisplayPropsClass());
        if (!instance) continue;
        const ZkDbObjectId held = tevDisplayPropsOverride(systemDefId, repClass);
        if (held.isNull()) continue;
        {
            TevDbDispProps* props = nullptr;
            if (zkdbOpenObject(props, held, ZkDb::kForRead) != Zkad::eOk) continue;
            copyProps(*instance, *props);
            // Closed before the targets are written: a target may share this representation, and
            // its override is then the same object, to be opened for write. The values live on in
            // instance.
            props->close();
        }
        const std::string name = rep->getDisplayName();
        for (const ZkRxClass* target : targets) {
            const std::vector<std::string>* targetReps =
                target ? tevDisplayRepresentationsOf(target) : nullptr;
            if (!targetReps) continue;
            for (const std::string& targetName : *targetReps) {
                const ZkRxClass* targetClass = classNamed(targetName);
                std::unique_ptr<TevDbDispRep> targetRep = newRep(targetClass);
                // Classes differ between families, so the display name, compared without regard to
                // case, is what pairs the representations.
                if (!targetRep || tevAsciiCompareNoCase(targetRep->getDisplayName(), name) != 0)
                    continue;
                copyIntoOverride(systemDefId, targetClass, *targetRep, requiredPropsClass,
                                 *instance);
            }
        }
    }
    return Zkad::eOk;
}

// Appends to ids without clearing it, so what the caller already collected stays in front.
Zkad::ErrorStatus tevbCollectLabelCurves(const ZkDbObject* member, std::vector<ZkDbObjectId>& ids) {
    if (!member || !member->database()) return Zkad::eInvalidInput;
    // The anchored dependents, then those of the drawing's dependency service (where label
    // curves record the curve they follow).
    std::vector<ZkDbObjectId> dependents = dependentsOf(*member);
    if (auto* service = tevbFindDrawingPart<TevDependencyService>(member->database())) {
        std::vector<ZkDbObjectId> followers;
        service->getDependents(member->objectId(), followers);
        // An object known to both sources is taken once, so that no label curve is listed twice.
        for (const ZkDbObjectId& id : followers)
            if (std::find(dependents.begin(), dependents.end(), id) == dependents.end())
                dependents.push_back(id);
    }
    if (dependents.empty()) return Zkad::eOk;
    TevbVisitingDependentsScope visiting;
    if (!TevbDbBuildingServiceMember::cast(member)) return Zkad::eInvalidInput;
    for (const ZkDbObjectId& id : dependents) {
        TevbDbLabelCurve* label = nullptr;
        // The open serves only as a test of the kind; the label is closed at once and its id alone
        // is handed on.
        if (TevbDbLabelCurve::openAndCast(label, id, ZkDb::kForRead) != Zkad::eOk) continue;
        label->close();
        ids.push_back(id);
    }
    return Zkad::eOk;
}
