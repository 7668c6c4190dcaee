// An edited member is a fresh member: every member of the three modules that keeps or draws
// anything, edited every way that can reach it, answers every query as the same member in a
// drawing made fresh in the edited state (the drawing saved, opened again, and its filed values
// ended, so that every value a member keeps is made again).
//
// Three tables drive it. The classes: a row per class, naming the sample drawing that holds one
// (the samples build them as a user would). The edits: a row per kind of edit, keyed by what it
// changes: the member itself (its own setters), an object the member reads (found by recording
// what one ask of the member opened, so that no row lists a class's sources by hand), or the
// drawing (its settings). The queries: a draw in each of the sample's view kinds from plan and
// from (1,-1,1) (each primitive's kind, place and looks: colour, layer, linetype, weight, fill,
// text), the box, the listing, the connection points, a member-index query over where the member
// now is, and the drawing's schedule.
//
// Each edit is made in the built drawing after the members were asked, then undone and redone;
// and in the drawing opened again from its file, with half the members asked before the edit and
// half first asked after it. Every row must change an answer of its sample: one that changes
// nothing checks nothing, and fails, unless the sample is listed as one that cannot show it. Each
// class meets one object of each class it reads, and one reference of a block holding one member of
// each class the host copies is seen moved, turned, tilted and mirrored.
//
// A new class joins by a row of kClasses (and a sample that holds one); a new kind of object read
// by a row of edits() keyed by its class.

#include "samples.h"

#include "host/schedule.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"
#include "support/drawing.h"
#include "support/loadedhost.h"
#include "support/sampleclasses.h"
#include "support/turnedviews.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/indexquery.h"
#include "tessaly45/member/member.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/space/espace.h"
#include "tevbase/dbobject.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/line.h"
#include "zk/db/readrecorder.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/workplane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace editedasfresh_test {

namespace {

// ---- The classes

// The block reference the harness inserts in each sample (a block holding one member of each
// class checked there) is a row of its own: seen through it, moved, turned, tilted and mirrored.
constexpr const char* kReferenceClass = "ZkDbBlockReference";

// The classes checked, each in its sample (support/sampleclasses.h, shared with the placement
// check).
const std::vector<ClassRow>& kClasses = sampleCheckedClasses();

const ClassRow* classRow(const std::string& name) {
    return sampleClassRow(name);
}

bool isKindOf(const ZkRxClass* cls, const char* name) {
    return classIsKindOf(cls, name);
}

std::string classOf(const ZkDbObjectId& id) {
    return classOfObject(id);
}

// ---- The queries

// One query's answer: what a draw drew, or a text.
struct Answer {
    std::vector<ZkGiPrimitive> drawn;
    std::string text;
};

struct QueryRow {
    std::string name;
    bool drawn;
    std::function<Answer(ZkDbDatabase*, const ZkDbObjectId&)> ask;
};

std::string pointText(const ZkGePoint3d& p) {
    return checkPointText(p);
}

Answer boxOf(ZkDbDatabase*, const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
    if (!e) return {{}, "does not open"};
    ZkDbExtents box;
    const Zkad::ErrorStatus es = e->getGeomExtents(box);
    if (es != Zkad::eOk) return {{}, "status " + std::to_string(es)};
    return {{}, pointText(box.minPoint) + ".." + pointText(box.maxPoint)};
}

Answer listingOf(ZkDbDatabase*, const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
    TevListWriter out;
    if (const TevDbEntity* tev = e ? TevDbEntity::cast(e.object()) : nullptr) tev->list(out);
    std::string text;
    for (const std::string& line : out.lines())
        text += line + "\n";
    return {{}, text};
}

Answer connectionPointsOf(ZkDbDatabase*, const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
    const auto* member = e ? TevbDbBuildingServiceMember::cast(e.object()) : nullptr;
    if (!member) return {};
    std::vector<ZkGePoint3d> points;
    std::string text = "status " + std::to_string(member->getEndPoints(points));
    for (const ZkGePoint3d& p : points)
        text += " " + pointText(p);
    return {{}, text};
}

// Whether the drawing's member index finds the member over its box as it answers it now.
Answer indexedOf(ZkDbDatabase* db, const ZkDbObjectId& id) {
    ZkDbExtents box;
    {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
        if (!e || !TevbDbBuildingServiceMember::cast(e.object()) ||
            e->getGeomExtents(box) != Zkad::eOk)
            return {};
    }
    TevSpatialIndex* first = nullptr;
    TevSpatialIndex* second = nullptr;
    tevbFrameAccess().memberIndexes(db, first, second);
    std::vector<ZkDbObjectId> ids;
    tevbQueryIdsInBox(first, ids, box.minPoint, box.maxPoint);
    const bool found = std::find(ids.begin(), ids.end(), id) != ids.end();
    return {{}, found ? "found" : "not found"};
}

// The draws of the sample's views (forEachSampleView), then the other queries.
std::vector<QueryRow> queriesFor(const SampleDrawing& sample) {
    std::vector<QueryRow> rows;
    forEachSampleView(sample.name, sample.views,
                      [&](int kind, const std::string& from, const ZkGeVector3d& direction) {
                          rows.push_back(
                              {"view kind " + std::to_string(kind) + " from " + from, true,
                               [kind, direction](ZkDbDatabase* db, const ZkDbObjectId& id) {
                                   OneDraw draw(db, DrawOptions().viewKind(kind).view(direction));
                                   draw.context().drawEntity(id);
                                   return Answer{draw.primitives(), {}};
                               }});
                      });
    rows.push_back({"box", false, &boxOf});
    rows.push_back({"listing", false, &listingOf});
    rows.push_back({"connection points", false, &connectionPointsOf});
    rows.push_back({"member index over its box", false, &indexedOf});
    return rows;
}

// Every query of some members, by handle, and the drawing's schedule.
struct Answers {
    std::map<uint64_t, std::vector<Answer>> members;
    std::string schedule;
};

Answers ask(ZkDbDatabase* db, const std::vector<QueryRow>& queries,
            const std::vector<uint64_t>& handles) {
    zkdbSetWorkingDatabase(db);
    Answers out;
    for (uint64_t handle : handles) {
        const ZkDbObjectId id = db->getObjectId(handle);
        std::vector<Answer>& answers = out.members[handle];
        for (const QueryRow& q : queries)
            answers.push_back(q.ask(db, id));
    }
    std::ostringstream schedule, errors;
    vhWriteSchedule(db, "", TevScheduleFormat::kText, schedule, errors);
    out.schedule = schedule.str() + errors.str();
    return out;
}

// ---- The edits

// What an edit changes, and so which members it reaches.
enum class Reach {
    kOwn,     // the member itself: it and the members that read it
    kRead,    // an object members read, edited in its own object: the members that read it
    kDrawing, // a drawing setting: every member
};

struct EditRow {
    const char* name;
    Reach reach;
    const char* cls; // the class (or a base class) of the object edited; none for the drawing
    // Makes the edit of target (null for the drawing) in db; false when it does not apply to
    // this object (the edit is then left out).
    std::function<bool(ZkDbDatabase* db, const ZkDbObjectId& target)> run;
    // Of the objects of a class members read, the one edited: the first by handle, or the one
    // the most members read (a layer, a block: the first may be one no member shows).
    bool mostRead = false;
    // The same command also moves every member the edit reaches (an edit of what a member reads
    // and a move of the member, undone and redone as one).
    bool movesReaders = false;
    // Of the objects of the class, those the edit applies to (all when null): the one edited is
    // chosen among them (for an edit of a member itself, the members it applies to).
    bool (*fits)(const ZkDbObject& obj) = nullptr;
};

// A block a line can be added to: a block of entities, not a layout.
bool isPlainBlock(const ZkDbObject& obj) {
    const auto* block = ZkDbBlockTableRecord::cast(&obj);
    return block && !block->isLayout();
}

bool moveBy(const ZkDbObjectId& id, const ZkGeVector3d& by) {
    ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
    return e && e->transformBy(ZkGeMatrix3d::translation(by)) == Zkad::eOk;
}

// The first object of class T in the drawing other than `other`.
template <class T> ZkDbObjectId anotherOf(ZkDbDatabase* db, const ZkDbObjectId& other) {
    for (const ZkDbObject* obj : db->objectsInHandleOrder())
        if (T::cast(obj) && !obj->isErased() && obj->objectId() != other) return obj->objectId();
    return ZkDbObjectId();
}

template <class T, class F> bool editAs(const ZkDbObjectId& id, F change) {
    ZkDbObjectPointer<T> obj(id, ZkDb::kForWrite);
    return obj && change(*obj.object());
}

// The edit of id's implementation object, for the setters only that object has.
template <class T, class F> bool editImp(const ZkDbObjectId& id, F change) {
    return editAs<T>(id, [&](T& obj) {
        auto* imp = obj.getImpForWrite();
        return imp && change(*imp);
    });
}

// The reference placed as the turned reference of that name (support/turnedviews.h) places its
// block, at the point where it stands.
bool placeReferenceAs(const ZkDbObjectId& id, const char* name) {
    for (const TurnedReference& where : turnedReferences()) {
        if (std::string(where.name) != name) continue;
        return editAs<ZkDbBlockReference>(id, [&](ZkDbBlockReference& ref) {
            return ref.setNormal(where.normal) == Zkad::eOk &&
                   ref.setRotation(where.rotation) == Zkad::eOk &&
                   ref.setScaleFactors(where.scale) == Zkad::eOk;
        });
    }
    return false;
}

// A multi-segment member drawn by the multi-segment display: a wire has a display of its own
// (its path, ticks and junctions), which reads none of a chain's body settings.
bool isBodiedChain(const ZkDbObject& obj) {
    return !TevbDbWire::cast(&obj);
}

// A multi-segment style other than a wire style (whose record names no field its wires answer;
// the wire style has a row of its own).
bool isChainStyle(const ZkDbObject& obj) {
    return !TevbDbWireStyle::cast(&obj);
}

// The style's catalog record replaced by one holding the fields given (texts and numbers), as a
// user picks another catalog part for the style.
bool catalogRecordOf(const ZkDbObjectId& id,
                     const std::vector<std::pair<int32_t, const char*>>& texts,
                     const std::vector<std::pair<int32_t, double>>& numbers) {
    return editAs<TevbDbDictRecord>(id, [&](TevbDbDictRecord& style) {
        auto data = std::make_unique<TevbPartCatalogData>();
        for (const auto& [code, text] : texts) {
            auto field = std::make_unique<TevbPartCatalogDataField>();
            field->setPropertyId(code);
            field->setStringValue(text);
            if (data->addField(field.get()) != Zkad::eOk) return false;
            field.release();
        }
        for (const auto& [code, value] : numbers) {
            auto field = std::make_unique<TevbPartCatalogDataField>();
            field->setPropertyId(code);
            field->setDoubleValue(value);
            if (data->addField(field.get()) != Zkad::eOk) return false;
            field.release();
        }
        if (style.getImpForWrite()->setPartCatalogData(data.get()) != Zkad::eOk) return false;
        data.release();
        return true;
    });
}

// Whether the style holds a catalog record (a custom fitting's style holds none).
bool holdsCatalogRecord(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbDictRecord> style(id, ZkDb::kForRead);
    return style && style->getPartCatalogData();
}

// The members of the style drawn in colour 3 by the style: an override of the display properties
// of every representation the drawing draws them with, held by the style, its components in
// colour 3 (as a user sets a style's display apart from the drawing's defaults).
bool drawnByStyleInColour3(ZkDbDatabase* db, const ZkDbObjectId& style) {
    std::set<const ZkRxClass*> memberClasses;
    for (const ZkDbObject* obj : db->objectsInHandleOrder()) {
        if (!TevbDbBuildingServiceMember::cast(obj) || obj->isErased()) continue;
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(obj->objectId(), ZkDb::kForRead);
        if (member && member->getStyleId() == style) memberClasses.insert(obj->isA());
    }
    // The representations of every view kind a drawing may configure.
    std::set<ZkRxClass*> reps;
    for (const ZkRxClass* cls : memberClasses)
        for (int kind = 1; kind <= 20; ++kind)
            if (ZkRxClass* rep = tevRepresentationClassFor(db, cls, kind)) reps.insert(rep);
    int made = 0;
    for (ZkRxClass* repClass : reps) {
        ZkRxClass* propsClass = nullptr;
        {
            ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db, repClass, true),
                                                ZkDb::kForRead);
            if (rep) propsClass = rep->getDisplayPropsClass();
        }
        if (!propsClass || !propsClass->constructor()) continue;
        auto* props = TevDbDispProps::cast(propsClass->create());
        if (!props) continue;
        if (tevSetDisplayPropsOverride(style, repClass, props) != Zkad::eOk) {
            delete props;
            return false;
        }
        for (int32_t i = 0; TevDispComp* c = props->propsForWrite()->component(i); ++i)
            c->setColor(3);
        props->close();
        ++made;
    }
    return made > 0;
}

const std::vector<EditRow>& edits() {
    static const std::vector<EditRow> rows{
        // The member itself.
        {"moved", Reach::kOwn, "ZkDbEntity",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return moveBy(id, {7, 5, 0});
         }},
        {"own profile used", Reach::kOwn, "TevbDbSegment",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbSegment>(id, [](TevbDbSegment& run) {
                 TevbImpSegment* imp = run.getImpForWrite();
                 auto own = std::make_unique<TevProfile>();
                 return own->makeRectangle(20, 32) == Zkad::eOk &&
                        imp->replaceOwnProfile(std::move(own)) == Zkad::eOk &&
                        imp->setUsesOwnProfile(true) == Zkad::eOk;
             });
         }},
        {"alternative start definition used", Reach::kOwn, "TevbDbSegment",
         [](ZkDbDatabase* db, const ZkDbObjectId& id) {
             return editAs<TevbDbSegment>(id, [db](TevbDbSegment& run) {
                 TevbImpSegment* imp = run.getImpForWrite();
                 const ZkDbObjectId alt =
                     anotherOf<TevbDbFittingDef>(db, imp->getStartFittingDefId());
                 return !alt.isNull() && imp->setStartAltFittingDefId(alt) == Zkad::eOk &&
                        imp->setUsesStartAltFittingDef(true) == Zkad::eOk;
             });
         }},
        // Each class's own setters that change what it draws or answers, in one row a class (a
        // row per setter would cost a save, two opens and four asks each).
        {"ticks shown switched, group text 1 \"EDITED\", wiring elevation 3 higher", Reach::kOwn,
         "TevbDbWire",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbWire>(id, [](TevbDbWire& wire) {
                 return wire.setTicksShown(!wire.isTicksShown()) == Zkad::eOk &&
                        wire.setGroupText(1, "EDITED") == Zkad::eOk &&
                        wire.setWiringElevation(wire.getWiringElevation() + 3) == Zkad::eOk;
             });
         }},
        {"first segment's profile 30 by 18, its ends turned 0.3 (a flexible run's line spacings "
         "5 wider, its patterns swapped)",
         Reach::kOwn, "TevbDbMultiSegment",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editImp<TevbDbMultiSegment>(id, [](TevbImpMultiSegment& imp) {
                 auto start = std::make_unique<TevProfile>();
                 auto end = std::make_unique<TevProfile>();
                 if (start->makeRectangle(30, 18) != Zkad::eOk ||
                     end->makeRectangle(30, 18) != Zkad::eOk ||
                     imp.setStartProfile(std::move(start), 0) != Zkad::eOk ||
                     imp.setEndProfile(std::move(end), 0) != Zkad::eOk ||
                     imp.setStartRotation(imp.getStartRotation(0) + 0.3, 0) != Zkad::eOk ||
                     imp.setEndRotation(imp.getEndRotation(0) + 0.3, 0) != Zkad::eOk)
                     return false;
                 auto* flex = dynamic_cast<TevbImpFlexRun*>(&imp);
                 if (!flex) return true;
                 const int32_t single = flex->getSingleLinePattern();
                 const int32_t twin = flex->getDoubleLinePattern();
                 return flex->setSingleLineSpacing(flex->getSingleLineSpacing() + 5) == Zkad::eOk &&
                        flex->setDoubleLineSpacing(flex->getDoubleLineSpacing() + 5) == Zkad::eOk &&
                        flex->setSingleLinePattern(twin) == Zkad::eOk &&
                        flex->setDoubleLinePattern(single) == Zkad::eOk;
             });
         }},
        {"insulation 2, lining 1, solid union, smooth path and plain display switched, first "
         "segment's start justified 3",
         Reach::kOwn, "TevbDbMultiSegment",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbMultiSegment>(id, [](TevbDbMultiSegment& chain) {
                 return chain.setInsulationThickness(2) == Zkad::eOk &&
                        chain.setLiningThickness(1) == Zkad::eOk &&
                        chain.setSolidUnion(!chain.isSolidUnion()) == Zkad::eOk &&
                        chain.setSmoothPath(!chain.isSmoothPath()) == Zkad::eOk &&
                        chain.setPlainDisplay(!chain.isPlainDisplay()) == Zkad::eOk &&
                        chain.setStartJustificationSize(3, 0) == Zkad::eOk;
             });
         },
         false, false, &isBodiedChain},
        {"a node added halfway, the first node's labels offset (0.5,1,0) and turned 0.3 in "
         "every view",
         Reach::kOwn, "TevbDbLabelCurve",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbLabelCurve>(id, [](TevbDbLabelCurve& label) {
                 double length = 0, end = 0;
                 if (label.getEndParam(end) != Zkad::eOk ||
                     label.getDistAtParam(end, length) != Zkad::eOk ||
                     label.addNode(length / 2) != Zkad::eOk)
                     return false;
                 TevbLayoutCurveNode* node = label.getNodeAt(0);
                 for (int view = 0; node && view < TevbLayoutCurveNode::kViewCount; ++view)
                     if (node->setDirection(view, {0.5, 1, 0}) != Zkad::eOk ||
                         node->setRotation(view, node->getRotation(view) + 0.3) != Zkad::eOk)
                         return false;
                 return node != nullptr;
             });
         }},
        {"laid out every 4 in another style", Reach::kOwn, "TevbDbLabelCurve",
         [](ZkDbDatabase* db, const ZkDbObjectId& id) {
             return editAs<TevbDbLabelCurve>(id, [db](TevbDbLabelCurve& label) {
                 const ZkDbObjectId other =
                     anotherOf<TevbDbLabelCurveStyle>(db, label.getStyleId());
                 return !other.isNull() && label.setStyleId(other) == Zkad::eOk &&
                        label.setSpacing(4) == Zkad::eOk &&
                        label.setLayoutMode(TevbImpLabelCurve::kBySpacing) == Zkad::eOk;
             });
         }},
        {"elevation 2 higher, slope 0.01 steeper, risen 3 and 5 above at its ends, option "
         "switched, annotation value 1.5 times",
         Reach::kOwn, "TevbDbSchematicPipe",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbSchematicPipe>(id, [](TevbDbSchematicPipe& pipe) {
                 const double elevation = pipe.elevation() + 2;
                 return pipe.setElevation(elevation) == Zkad::eOk &&
                        pipe.setSlope(pipe.slope() + 0.01) == Zkad::eOk &&
                        pipe.setRise(true, true, true) == Zkad::eOk &&
                        pipe.setRiseElevation(elevation + 3, true) == Zkad::eOk &&
                        pipe.setRiseElevation(elevation + 5, false) == Zkad::eOk &&
                        pipe.setOption(!pipe.isOptionSet()) == Zkad::eOk &&
                        pipe.setAnnotationValue(pipe.annotationValue() * 1.5) == Zkad::eOk;
             });
         }},
        {"annotation text \"EDITED\", option A switched", Reach::kOwn, "TevbDbSchematic",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editImp<TevbDbSchematic>(id, [](TevbImpSchematic& imp) {
                 return imp.setAnnotationText("EDITED") == Zkad::eOk &&
                        imp.setOptionA(!imp.isOptionA()) == Zkad::eOk;
             });
         }},
        {"own scale 1.5, turned 0.5, default view changed", Reach::kOwn, "TevbDbMvPartBase",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editImp<TevbDbMvPartBase>(id, [](TevbImpMvPartBase& imp) {
                 const uint32_t view = imp.getDefaultView() == 1 ? 2 : 1;
                 return imp.setScale(ZkGeScale3d(1.5, 1.5, 1.5)) == Zkad::eOk &&
                        imp.setRotation(0.5) == Zkad::eOk && imp.setDefaultView(view) == Zkad::eOk;
             });
         }},
        {"profile set again 500 higher", Reach::kOwn, "TevbDbESpace",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editImp<TevbDbESpace>(id, [](TevbImpESpace& imp) {
                 const TevSegmentProfile* profile = imp.getProfile();
                 if (!profile) return false;
                 const std::unique_ptr<TevSegmentProfile> again = profile->copy();
                 return imp.setProfile(*again, imp.getHeight() + 500) == Zkad::eOk;
             });
         }},
        {"scaled 1.5, curve alignment switched", Reach::kOwn, "TevbDbFitting",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editImp<TevbDbFitting>(id, [](TevbImpFitting& imp) {
                 return imp.setScale(ZkGeScale3d(1.5, 1.5, 1.5)) == Zkad::eOk &&
                        imp.setCurveAligned(!imp.isCurveAligned()) == Zkad::eOk;
             });
         }},
        // A dimension without a parameter shows the measured size, so its new value shows once
        // its plane is solved, as a user's edit of the value solves it; its line moves off what
        // it measures (along it, its centred text would stay where it was).
        {"value 1.2 times and its plane solved, placed 3 further off", Reach::kOwn,
         "TevbDbColDimension",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             ZkDbObjectId plane;
             if (!editAs<TevbDbColDimension>(id, [&plane](TevbDbColDimension& dim) {
                     plane = dim.workPlaneId();
                     const ZkGePoint2d at = dim.placementPoint();
                     const ZkGeVector2d off = at.y < 0 ? ZkGeVector2d(0, -3) : ZkGeVector2d(3, 0);
                     return dim.setValue(dim.value(false) * 1.2) == Zkad::eOk &&
                            dim.setPlacementPoint(at + off) == Zkad::eOk;
                 }))
                 return false;
             return editAs<TevbDbColWorkPlane>(plane, [](TevbDbColWorkPlane& p) {
                 p.solve(true);
                 return true;
             });
         }},
        {"reference moved", Reach::kOwn, kReferenceClass,
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<ZkDbBlockReference>(id, [](ZkDbBlockReference& ref) {
                 return ref.setPosition(ref.position() + ZkGeVector3d(100, 0, 0)) == Zkad::eOk;
             });
         }},
        {"reference turned", Reach::kOwn, kReferenceClass,
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<ZkDbBlockReference>(
                 id, [](ZkDbBlockReference& ref) { return ref.setRotation(0.7) == Zkad::eOk; });
         }},
        {"reference tilted", Reach::kOwn, kReferenceClass,
         [](ZkDbDatabase*, const ZkDbObjectId& id) { return placeReferenceAs(id, "tilted"); }},
        {"reference mirrored", Reach::kOwn, kReferenceClass,
         [](ZkDbDatabase*, const ZkDbObjectId& id) { return placeReferenceAs(id, "mirrored"); }},
        // What the member reads, in its own object.
        {"moved", Reach::kRead, "ZkDbEntity",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return moveBy(id, {2, 1, 0});
         }},
        {"a line added", Reach::kRead, "ZkDbBlockTableRecord",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             {
                 ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
                 if (!block || block->isLayout()) return false;
             }
             return !testAppendToBlock(id, new ZkDbLine({0, 0, 0}, {6, 3, 0})).isNull();
         },
         true, false, &isPlainBlock},
        {"text size 2.5", Reach::kRead, "ZkDbTextStyleTableRecord",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<ZkDbTextStyleTableRecord>(
                 id, [](ZkDbTextStyleTableRecord& s) { return s.setTextSize(2.5) == Zkad::eOk; });
         }},
        // The first component shown (a space's model display starts with its floor outline off).
        {"first component shown hidden", Reach::kRead, "TevDbDispProps",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevDbDispProps>(id, [](TevDbDispProps& props) {
                 TevImpDispProps* imp = props.getImpForWrite();
                 for (int32_t i = 0; TevDispComp* c = imp ? imp->component(i) : nullptr; ++i)
                     if (c->isVisible()) return c->setVisible(false) == Zkad::eOk;
                 return false;
             });
         }},
        {"catalog part type \"Transition Fitting\"", Reach::kRead, "TevbDbFittingStyle",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbFittingStyle>(id, [](TevbDbFittingStyle& style) {
                 auto* data = new TevbPartCatalogData;
                 auto* field = new TevbPartCatalogDataField;
                 field->setPropertyId(801);
                 field->setStringValue("Transition Fitting");
                 return data->addField(field) == Zkad::eOk &&
                        style.getImpForWrite()->setPartCatalogData(data) == Zkad::eOk;
             });
         }},
        {"a leg 25 long added", Reach::kRead, "TevbDbFittingDef",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbFittingDef>(id, [](TevbDbFittingDef& def) {
                 auto profile = std::make_unique<TevProfile>();
                 return profile->makeRectangle(20, 10) == Zkad::eOk &&
                        def.addSegmentWithProfile(ZkGeLineSeg3d({0, 0, 0}, {0, -25, 0}),
                                                  ZkGeVector3d::kZAxis, std::move(profile),
                                                  0.0) == Zkad::eOk;
             });
         }},
        {"widened by 4", Reach::kRead, "TevbDbProfileDef",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbProfileDef>(id, [](TevbDbProfileDef& def) {
                 return def.setWidth(def.getWidth() + 4) == Zkad::eOk;
             });
         }},
        // A view's reference scale counts only where the view follows the annotation scale (a
        // view at the member's own scale never reads it): every view is switched to it.
        {"views scaled by the annotation scale, reference scale 2", Reach::kRead,
         "TevbDbMvPartBaseDef",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbMvPartBaseDef>(id, [](TevbDbMvPartBaseDef& style) {
                 int32_t made = 0;
                 for (int32_t i = 0; i < style.getViewDefCount(); ++i) {
                     TevbMvPartViewDef* view = style.getViewDef(i);
                     if (!view) continue;
                     if (view->setUsesAnnotationScale(true) != Zkad::eOk ||
                         view->setReferenceScale(2.0) != Zkad::eOk)
                         return false;
                     ++made;
                 }
                 return made > 0;
             });
         }},
        {"abbreviation \"EDITED\"", Reach::kRead, "TevbDbSystemDef",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbSystemDef>(id, [](TevbDbSystemDef& system) {
                 return system.setAbbreviation("EDITED") == Zkad::eOk;
             });
         }},
        {"prefix \"EDITED \"", Reach::kRead, "TevbDbLabelCurveStyle",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbLabelCurveStyle>(id, [](TevbDbLabelCurveStyle& style) {
                 return style.setPrefix("EDITED ") == Zkad::eOk;
             });
         }},
        {"end markers at twice the size, crossings 3", Reach::kRead, "TevbDbSchematicStyle",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbSchematicStyle>(id, [](TevbDbSchematicStyle& style) {
                 return style.setEndMarkerScale(ZkGeScale3d(2, 2, 2)) == Zkad::eOk &&
                        style.setCrossingSize(3.0) == Zkad::eOk;
             });
         }},
        // The styles, systems and layers members read, each edited in what its members answer
        // from it.
        {"catalog record 24 by 12 (round 9), part type \"EDITED\"", Reach::kRead,
         "TevbDbSegmentStyle",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return catalogRecordOf(id, {{801, "EDITED"}, {804, "EDITED"}},
                                    {{600, 9}, {603, 24}, {604, 12}, {605, 24}, {606, 12}});
         }},
        {"catalog record (where it holds one) of type and part \"EDITED\", its members drawn in "
         "colour 3 by it",
         Reach::kRead, "TevbDbMultiSegmentStyle",
         [](ZkDbDatabase* db, const ZkDbObjectId& id) {
             if (holdsCatalogRecord(id) &&
                 !catalogRecordOf(id, {{601, "EDITED"}, {801, "EDITED"}, {804, "EDITED"}}, {}))
                 return false;
             return drawnByStyleInColour3(db, id);
         },
         false, false, &isChainStyle},
        {"ticks 6 apart, group 1 of 5 ticks, crossings twice the size", Reach::kRead,
         "TevbDbWireStyle",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbWireStyle>(id, [](TevbDbWireStyle& style) {
                 return style.setTickSpacing(style.getTickSpacing() + 6) == Zkad::eOk &&
                        style.setGroupTickCount(1, 5) == Zkad::eOk &&
                        style.setCrossingSize(style.getCrossingSize() * 2) == Zkad::eOk;
             });
         }},
        {"crossings twice as wide, breaking where they hopped", Reach::kRead,
         "TevbDbSchematicPipeStyle",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<TevbDbSchematicPipeStyle>(id, [](TevbDbSchematicPipeStyle& style) {
                 return style.setCrossingWidth(style.crossingWidth() * 2) == Zkad::eOk &&
                        style.setCrossingMode(style.crossingMode() == 1 ? 2 : 1) == Zkad::eOk;
             });
         }},
        {"switched off, colour 3", Reach::kRead, "ZkDbLayerTableRecord",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             return editAs<ZkDbLayerTableRecord>(id, [](ZkDbLayerTableRecord& layer) {
                 layer.setIsOff(true);
                 return layer.setColorIndex(3) == Zkad::eOk;
             });
         },
         true},
        // One command: a line added to a block members draw, and those members moved.
        {"a line added, its readers moved by (3,2,0) in the same command", Reach::kRead,
         "ZkDbBlockTableRecord",
         [](ZkDbDatabase*, const ZkDbObjectId& id) {
             {
                 ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
                 if (!block || block->isLayout()) return false;
             }
             return !testAppendToBlock(id, new ZkDbLine({0, 0, 0}, {6, 3, 0})).isNull();
         },
         true, true, &isPlainBlock},
        // The drawing's settings.
        {"annotation scale 2", Reach::kDrawing, nullptr,
         [](ZkDbDatabase* db, const ZkDbObjectId&) {
             return db->setAnnotationScale(2.0) == Zkad::eOk;
         }},
        {"display scale 2", Reach::kDrawing, nullptr,
         [](ZkDbDatabase* db, const ZkDbObjectId&) {
             return tevSetDrawingScale(db, 2.0) == Zkad::eOk;
         }},
        {"haloed-line gap 1.5", Reach::kDrawing, nullptr,
         [](ZkDbDatabase* db, const ZkDbObjectId&) {
             return tevbSetHaloedLinesGap(db, 1.5, false) == Zkad::eOk;
         }},
        {"visible lines trimmed", Reach::kDrawing, nullptr,
         [](ZkDbDatabase* db, const ZkDbObjectId&) {
             return tevbSetSettingsBit15(db, !tevbGetSettingsBit15(db), false) == Zkad::eOk;
         }},
        {"hidden lines trimmed", Reach::kDrawing, nullptr,
         [](ZkDbDatabase* db, const ZkDbObjectId&) {
             return tevbSetSettingsBit16(db, !tevbGetSettingsBit16(db), false) == Zkad::eOk;
         }},
    };
    return rows;
}

// ---- Known differences

// A difference the harness found whose cause is being mended elsewhere (KnownRow,
// support/sampleclasses.h: its edit names the edit and the class of what it edits).
// None at present.
const std::vector<KnownRow> kKnown;

const KnownRow* known(const std::string& cls, const std::string& edit, const std::string& variant,
                      const std::string& query) {
    return knownRowOf(kKnown, cls, edit, variant, query);
}

// A row that a sample cannot show, and why (by the edit's name, or by its name and the class of
// what it edits). There the row must change no answer: an entry that no longer holds fails, so
// that the list cannot go stale.
const struct {
    const char* edit;
    const char* samples; // the samples' names, apart by spaces
    const char* why;
} kShowsNothing[] = {
    {"switched off, colour 3", "network",
     "a layer's state reaches another member's draw through its halo or crossing, and no member "
     "of the network crosses another in its plan haloed view; its colour reaches only view "
     "blocks drawn by layer, which the network has none of"},
    // The drawing's settings, each read by one kind of drawing only.
    {"annotation scale 2", "fittings isoriser labelling network parts runs sketch spaces",
     "the annotation scale sizes only views and annotation blocks that follow it, and no member "
     "of these samples draws one (their view definitions keep their members' own scale; a "
     "sketch reads no drawing setting)"},
    {"display scale 2",
     "fittings flexruns isoriser labelling network parts riserdiagram runs sketch spaces "
     "wiring",
     "the display scale sizes flow arrows, run end graphics and fittings' end symbols only, and "
     "no member of these samples draws one in their views"},
    {"haloed-line gap 1.5",
     "drainage fittings flexruns isoriser labelling network parts riserdiagram runs sketch "
     "spaces wiring",
     "the gap is read where a member's haloed view passes behind another, and no member of these "
     "samples passes behind another in a haloed view they draw"},
    {"visible lines trimmed",
     "drainage fittings flexruns isoriser labelling network parts riserdiagram runs sketch "
     "spaces wiring",
     "read with the gap only, where a member's haloed view passes behind another: none does "
     "here"},
    {"hidden lines trimmed",
     "drainage fittings flexruns isoriser labelling network parts riserdiagram runs sketch "
     "spaces wiring",
     "read with the gap only, where a member's haloed view passes behind another: none does "
     "here"},
    // A member's own setting its sample's views do not draw.
    {"own profile used", "runs",
     "the run's own profile shapes its solids and outlines, never its facet bodies; the pipe's "
     "and the conduit's views here draw their single lines and facet bodies, and their box is "
     "the facet body's"},
    {"alternative start definition used", "network",
     "the duct and the tray hold no connector 1 that is not bound to their path, so a "
     "definition's length at the start fails (status 22) and no end part is built: the "
     "network's runs carry no end definitions for one to stand in for"},
    {"widened by 4", "runs",
     "a run reads its profile definition's sizes for its end graphics only, and the sample's "
     "pipe and conduit draw none in its views"},
    {"views scaled by the annotation scale, reference scale 2 (TevbDbConduitRiseDropStyle)",
     "fittings",
     "the conduit fitting draws no rise or drop symbol in the sample's views (no connection of "
     "its runs towards the viewer), so its rise and drop style's views are read for nothing "
     "drawn"},
    {"views scaled by the annotation scale, reference scale 2 (TevbDbPipeRiseDropStyle)",
     "fittings",
     "the pipe fitting draws no rise or drop symbol in the sample's views (no connection of "
     "its runs towards the viewer), so its rise and drop style's views are read for nothing "
     "drawn"},
    {"views scaled by the annotation scale, reference scale 2 (TevbDbCableTrayRiseDropStyle)",
     "fittings",
     "the tray fitting draws no rise or drop symbol in the sample's views (no connection of its "
     "runs towards the viewer), so its rise and drop style's views are read for nothing "
     "drawn"},
};

const char* showsNothingIn(const std::string& edit, const std::string& editOfClass,
                           const std::string& sample) {
    for (const auto& row : kShowsNothing) {
        if (edit != row.edit && editOfClass != row.edit) continue;
        std::istringstream samples(row.samples);
        for (std::string one; samples >> one;)
            if (one == sample) return row.why;
    }
    return nullptr;
}

// ---- The check

// One edit of one object, and the members of the sample it reaches.
struct Planned {
    const EditRow* edit;
    uint64_t target; // 0 for the drawing
    std::string targetClass;
    std::vector<uint64_t> reached;
};

// One part of a sample's check: the edits whose place in the plan leaves `slice` over when
// divided by `slices`, so that the parts of a long check run side by side.
struct CheckedPart {
    std::string sample;
    int slice;
    int slices;
};

void PrintTo(const CheckedPart& p, std::ostream* out) {
    *out << p.sample << " " << p.slice + 1 << "/" << p.slices;
}

class EditedAsFresh : public ::testing::TestWithParam<CheckedPart> {
protected:
    void SetUp() override {
        host_ = &loadedHost();
        for (const SampleDrawing& s : sampleDrawings())
            if (GetParam().sample == s.name) sample_ = &s;
        ASSERT_TRUE(sample_);
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("editedasfresh_" + name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        queries_ = queriesFor(*sample_);
    }
    void TearDown() override {
        if (built_) host_->closeDrawing(built_);
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& file) const { return (dir_ / file).string(); }
    // The sample, and the part of its check when it has several.
    std::string name() const {
        const CheckedPart& p = GetParam();
        if (p.slices == 1) return p.sample;
        return p.sample + "_" + std::to_string(p.slice + 1) + "_of_" + std::to_string(p.slices);
    }

    // The drawing of file opened as the host opens one, its filed values ended by a change of
    // the drawing as a whole: every value a member keeps is made again when asked.
    std::unique_ptr<ZkDbDatabase> openFresh(const std::string& file) {
        std::unique_ptr<ZkDbDatabase> db;
        EXPECT_EQ(host_->openDrawing(file, db), Zkad::eOk) << host_->lastError();
        if (db) zkdbNoteDrawingValueChanged(db.get(), ZkDbDrawingValue::kAnyChange);
        return db;
    }
    std::unique_ptr<ZkDbDatabase> open(const std::string& file) {
        std::unique_ptr<ZkDbDatabase> db;
        EXPECT_EQ(host_->openDrawing(file, db), Zkad::eOk) << host_->lastError();
        return db;
    }
    void save(ZkDbDatabase* db, const std::string& file) {
        ZkDbDatabase::UndoRecordingPause pause(db);
        EXPECT_EQ(host_->saveDrawing(db, file), Zkad::eOk) << host_->lastError();
    }

    // Whether a member answered query q as the fresh member did.
    ::testing::AssertionResult sameAnswer(size_t q, const Answer& want, const Answer& have) const {
        if (queries_[q].drawn) return sameDrawAndLooks(want.drawn, have.drawn);
        if (want.text == have.text) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "answers\n"
                                             << have.text << "\nwhere fresh answers\n"
                                             << want.text;
    }
    // Whether any member answers any query otherwise in `edited` than in `before`: an edit that
    // changes no answer checks nothing, and is named in the log.
    bool changesAnAnswer(const Answers& before, const Answers& edited) const {
        if (before.schedule != edited.schedule) return true;
        for (const auto& [handle, have] : edited.members)
            for (size_t q = 0; q < queries_.size(); ++q)
                if (!sameAnswer(q, before.members.at(handle)[q], have[q])) return true;
        return false;
    }

    // Compares what a member answered in a state with what the fresh member answered.
    void expectSame(const Planned& p, const std::string& variant, const Answers& fresh,
                    const Answers& got) {
        const std::string edit = p.edit->name + std::string(" (") + p.targetClass + ")";
        for (const auto& [handle, want] : fresh.members) {
            const std::vector<Answer>& have = got.members.at(handle);
            const std::string cls = classes_.at(handle);
            for (size_t q = 0; q < queries_.size(); ++q) {
                const ::testing::AssertionResult same = sameAnswer(q, want[q], have[q]);
                if (same) continue;
                const std::string where = name() + ": " + cls + " " +
                                          ZkDbObjectId(nullptr, handle).asString() + ", " + edit +
                                          ", " + variant + ", " + queries_[q].name;
                if (const KnownRow* k = known(cls, edit, variant, queries_[q].name)) {
                    knownSeen_.insert(std::string(k->cause) + ": " + where);
                    continue;
                }
                ADD_FAILURE() << where << ": " << same.message();
            }
        }
        if (fresh.schedule != got.schedule && !known("schedule", edit, variant, "schedule"))
            ADD_FAILURE() << name() << ": " << edit << ", " << variant
                          << ": the schedule differs from the fresh drawing's:\n"
                          << got.schedule << "\nwhere fresh:\n"
                          << fresh.schedule;
    }

    VhHost* host_ = nullptr;
    const SampleDrawing* sample_ = nullptr;
    std::filesystem::path dir_;
    std::vector<QueryRow> queries_;
    std::unique_ptr<ZkDbDatabase> built_;
    std::map<uint64_t, std::string> classes_; // the checked members' classes
    std::set<std::string> knownSeen_;
};

std::vector<ZkDbObjectId> entitiesOf(const ZkDbObjectId& block) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
    return b ? b->entityIds() : std::vector<ZkDbObjectId>();
}

TEST_P(EditedAsFresh, EveryEditReachesAMemberAsItReachesAFreshOne) {
    built_ = host_->newDrawing();
    ZkDbDatabase* db = built_.get();
    sample_->build(db);
    // Marked as an opened drawing, as savedsamples_test.cpp does: its reopen takes the
    // connections filed.
    ASSERT_EQ(tevbSetSettingsBit19(db, true, false), Zkad::eOk);

    // The members checked here: one row per class names this sample; a class with no row fails.
    std::vector<ZkDbObjectId> checked;
    std::map<std::string, ZkDbObjectId> firstOfClass;
    for (const ZkDbObjectId& id : entitiesOf(db->modelSpaceId())) {
        const std::string cls = classOf(id);
        if (cls.rfind("TevbDb", 0) != 0) continue;
        const ClassRow* row = classRow(cls);
        EXPECT_TRUE(row) << cls << " of the " << GetParam().sample
                         << " sample has no row: add one to kClasses";
        if (!row || GetParam().sample != row->sample) continue;
        checked.push_back(id);
        firstOfClass.emplace(cls, id);
    }
    for (const ClassRow& row : kClasses)
        if (GetParam().sample == row.sample)
            EXPECT_TRUE(firstOfClass.count(row.name)) << "the sample holds no " << row.name;
    ASSERT_FALSE(checked.empty());

    // A block holding a copy of one member of each class, seen through a reference. The host's
    // copies carry no Zelcor45 parametric object (its module keeps them out of every copy, block
    // and insert: they live on their work planes), so a sample of those alone has no reference.
    uint64_t reference = 0, referenceBlock = 0;
    {
        ZkDbObjectId block;
        {
            ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
            auto* record = new ZkDbBlockTableRecord;
            record->setName("CHECKED");
            ASSERT_EQ(table->add(block, record), Zkad::eOk);
            record->close();
        }
        std::vector<ZkDbObjectId> firsts;
        for (const auto& [cls, id] : firstOfClass)
            firsts.push_back(id);
        ZkDbIdMapping mapping;
        ASSERT_EQ(db->deepCloneObjects(firsts, block, mapping), Zkad::eOk);
        size_t copied = 0;
        for (const ZkDbObjectId& id : firsts) {
            ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
            if (obj && !isKindOf(obj->isA(), "TevbDbColObject")) ++copied;
        }
        ASSERT_EQ(entitiesOf(block).size(), copied)
            << "the block holds other than a copy of each member the host copies";
        if (copied > 0) {
            const ZkDbObjectId ref = appendTurnedReference(
                db, block,
                {"moved", {0, -300, 0}, 0.0, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)});
            checked.push_back(ref);
            firstOfClass.emplace(kReferenceClass, ref);
            reference = ref.handle();
            referenceBlock = block.handle();
        }
    }
    for (const ZkDbObjectId& id : checked)
        classes_[id.handle()] = classOf(id);

    // The first ask, recording what each member read.
    std::vector<uint64_t> handles;
    std::map<uint64_t, std::set<uint64_t>> readBy; // object -> the members that read it
    std::map<uint64_t, std::string> readClass;
    zkdbSetWorkingDatabase(db);
    for (const ZkDbObjectId& id : checked) {
        handles.push_back(id.handle());
        ZkDbReadRecorder recorder;
        for (const QueryRow& q : queries_)
            q.ask(db, id);
        for (const auto& [read, stamp] : recorder.reads()) {
            if (read.database() != db || read == id) continue;
            readBy[read.handle()].insert(id.handle());
        }
    }
    for (const auto& [handle, members] : readBy)
        readClass[handle] = classOf(db->getObjectId(handle));

    // The edits each class meets: its own; one of each edit of a read object for each class of
    // object read; the drawing's. The reference, which draws members of the classes model space
    // holds, meets its own edits, those of what it alone reads (the members in its block), and
    // those of its block (which a member's index query may read too, taking up the reference's
    // paths: the block's edits reach the reference all the same).
    std::vector<Planned> plan;
    std::set<std::pair<const EditRow*, std::string>> taken;
    auto readers = [&](uint64_t handle) {
        const std::set<uint64_t>& by = readBy[handle];
        const bool throughReference =
            handle == reference || handle == referenceBlock || by == std::set<uint64_t>{reference};
        std::vector<uint64_t> out;
        if (classes_.count(handle)) out.push_back(handle);
        for (uint64_t m : by)
            if (m != handle && (m != reference || throughReference)) out.push_back(m);
        return out;
    };
    std::vector<uint64_t> inModelSpace = handles;
    inModelSpace.erase(std::remove(inModelSpace.begin(), inModelSpace.end(), reference),
                       inModelSpace.end());
    for (const EditRow& e : edits()) {
        if (e.reach == Reach::kDrawing) {
            plan.push_back({&e, 0, "the drawing", inModelSpace});
            continue;
        }
        if (e.reach == Reach::kOwn) {
            for (const auto& [cls, id] : firstOfClass) {
                ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
                if (obj && isKindOf(obj->isA(), e.cls) && (!e.fits || e.fits(*obj.object())))
                    plan.push_back({&e, id.handle(), cls, readers(id.handle())});
            }
            continue;
        }
        for (const auto& [handle, cls] : readClass) {
            if (classes_.count(handle) || cls.empty()) continue;
            ZkDbObjectPointer<ZkDbObject> obj(db->getObjectId(handle), ZkDb::kForRead);
            if (!obj || !isKindOf(obj->isA(), e.cls) || (e.fits && !e.fits(*obj.object())) ||
                !taken.insert({&e, cls}).second)
                continue;
            uint64_t chosen = handle;
            if (e.mostRead)
                for (const auto& [other, otherClass] : readClass) {
                    if (otherClass != cls || classes_.count(other) ||
                        readers(other).size() <= readers(chosen).size())
                        continue;
                    ZkDbObjectPointer<ZkDbObject> candidate(db->getObjectId(other), ZkDb::kForRead);
                    if (candidate && (!e.fits || e.fits(*candidate.object()))) chosen = other;
                }
            plan.push_back({&e, chosen, cls, readers(chosen)});
        }
    }
    plan.erase(std::remove_if(plan.begin(), plan.end(),
                              [](const Planned& p) { return p.reached.empty(); }),
               plan.end());
    std::vector<Planned> part;
    for (size_t i = GetParam().slice; i < plan.size(); i += GetParam().slices)
        part.push_back(plan[i]);
    plan.swap(part);

    save(db, path("built.vdw"));
    Answers base;
    {
        std::unique_ptr<ZkDbDatabase> fresh = openFresh(path("built.vdw"));
        ASSERT_TRUE(fresh);
        base = ask(fresh.get(), queries_, handles);
        host_->closeDrawing(fresh);
    }
    if (GetParam().slice == 0) {
        // Untouched, the built members answer as fresh ones.
        static const EditRow none{"nothing", Reach::kDrawing, nullptr, {}};
        expectSame({&none, 0, "the drawing", handles}, "built", base, ask(db, queries_, handles));
    }

    // The edit of a planned row in a drawing (the built one or one opened from its file), with
    // the move of the members it reaches when the row's command moves them too.
    auto makeEdit = [](ZkDbDatabase* in, const Planned& p) {
        if (!p.edit->run(in, p.target ? in->getObjectId(p.target) : ZkDbObjectId())) return false;
        if (p.edit->movesReaders)
            for (uint64_t h : p.reached)
                if (!moveBy(in->getObjectId(h), {3, 2, 0})) return false;
        return true;
    };

    std::vector<std::string> made, left, unchanged;
    for (const Planned& p : plan) {
        SCOPED_TRACE(std::string(p.edit->name) + " of " + p.targetClass);
        // In the built drawing, every member asked before: the edit, its undo and its redo.
        db->setUndoRecording(false);
        db->setUndoRecording(true);
        zkdbSetWorkingDatabase(db);
        const std::string name = std::string(p.edit->name) + " (" + p.targetClass + ")";
        if (!makeEdit(db, p)) {
            // What a part of the edit made before it was refused is taken back, so that the
            // next edits start from the built drawing.
            db->undo();
            db->setUndoRecording(false);
            left.push_back(name);
            continue;
        }
        made.push_back(name);
        const Answers edited = ask(db, queries_, p.reached);
        save(db, path("edited.vdw"));
        Answers fresh;
        {
            std::unique_ptr<ZkDbDatabase> made = openFresh(path("edited.vdw"));
            ASSERT_TRUE(made);
            fresh = ask(made.get(), queries_, p.reached);
            host_->closeDrawing(made);
        }
        expectSame(p, "edited after an ask", fresh, edited);
        const bool changed = changesAnAnswer(base, fresh);
        if (!changed) unchanged.push_back(name);
        if (const char* why = showsNothingIn(p.edit->name, name, GetParam().sample))
            EXPECT_FALSE(changed) << name << " now changes an answer of the " << GetParam().sample
                                  << " sample: take it off the list of rows a sample cannot "
                                  << "show (" << why << ")";
        else
            EXPECT_TRUE(changed) << name << ": changes no answer of the " << GetParam().sample
                                 << " sample's members it reaches, so it checks nothing";
        zkdbSetWorkingDatabase(db);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        Answers before;
        for (uint64_t h : p.reached)
            before.members[h] = base.members.at(h);
        before.schedule = base.schedule;
        expectSame(p, "undone", before, ask(db, queries_, p.reached));
        ASSERT_EQ(db->redo(), Zkad::eOk);
        expectSame(p, "redone", fresh, ask(db, queries_, p.reached));
        ASSERT_EQ(db->undo(), Zkad::eOk);
        db->setUndoRecording(false);

        // In the drawing opened from its file: the even members asked before the edit, the odd
        // ones first asked after it.
        {
            std::unique_ptr<ZkDbDatabase> reopened = open(path("built.vdw"));
            ASSERT_TRUE(reopened);
            std::vector<uint64_t> asked;
            for (size_t i = 0; i < p.reached.size(); i += 2)
                asked.push_back(p.reached[i]);
            ask(reopened.get(), queries_, asked);
            zkdbSetWorkingDatabase(reopened.get());
            ASSERT_TRUE(makeEdit(reopened.get(), p));
            expectSame(p, "edited after a reopen", fresh, ask(reopened.get(), queries_, p.reached));
            host_->closeDrawing(reopened);
        }
        zkdbSetWorkingDatabase(db);
    }
    // What was checked, for a reader of the log.
    std::printf("%s: %zu members, %zu queries each; edits made:", name().c_str(), checked.size(),
                queries_.size());
    for (const std::string& m : made)
        std::printf(" %s;", m.c_str());
    std::printf("\nedits that did not apply:");
    for (const std::string& l : left)
        std::printf(" %s;", l.c_str());
    std::printf("\nedits that changed no answer:");
    for (const std::string& u : unchanged)
        std::printf(" %s;", u.c_str());
    std::printf("\n");
    for (const std::string& k : knownSeen_)
        std::printf("known: %s\n", k.c_str());
}

// The samples the classes name, each checked in one part, but the slowest in several, dearest
// first.
const struct {
    const char* sample;
    int slices;
} kSampleParts[] = {{"flexruns", 4}, {"network", 2}, {"fittings", 2}};

// The parts of the slowest samples come first, dearest first, then the others in the order of
// the classes: GoogleTest's shard i of n runs every n-th case, so that the slow parts, next to
// each other, fall in shards of their own instead of two in one shard.
std::vector<CheckedPart> checkedParts() {
    std::vector<CheckedPart> parts;
    for (const auto& part : kSampleParts)
        if (std::any_of(kClasses.begin(), kClasses.end(), [&](const ClassRow& row) {
                return std::string(row.sample) == part.sample;
            }))
            for (int i = 0; i < part.slices; ++i)
                parts.push_back({part.sample, i, part.slices});
    for (const ClassRow& row : kClasses) {
        if (std::any_of(parts.begin(), parts.end(),
                        [&](const CheckedPart& p) { return p.sample == row.sample; }))
            continue;
        parts.push_back({row.sample, 0, 1});
    }
    return parts;
}

INSTANTIATE_TEST_SUITE_P(EverySample, EditedAsFresh, ::testing::ValuesIn(checkedParts()),
                         [](const ::testing::TestParamInfo<CheckedPart>& info) {
                             const CheckedPart& p = info.param;
                             if (p.slices == 1) return p.sample;
                             return p.sample + "_" + std::to_string(p.slice + 1) + "_of_" +
                                    std::to_string(p.slices);
                         });

} // namespace

} // namespace editedasfresh_test
