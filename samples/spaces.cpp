// The spaces sample: spaces with a shared wall and a door in a zone, and a mirrored zone.

#include "kit.h"
#include "samples.h"

#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/spacedisp.h"
#include "tessaly45/space/spacesurface.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "zk/db/database.h"

#include <memory>

namespace {

// A w x d space at (x0, 0) (surfaces 0 front, 1 right, 2 back, 3 left), 3 high.
ZkDbObjectId addSpace(ZkDbDatabase* db, double x0, double w, double d) {
    auto* space = new TevbDbESpace;
    TevSegmentProfile profile;
    sampleCheck(
        profile.addRing(TevSegmentRing::fromPoints({{x0, 0}, {x0 + w, 0}, {x0 + w, d}, {x0, d}})),
        "space outline");
    sampleCheck(space->getImpForWrite()->setProfile(profile, 3.0), "space profile");
    return sampleAppend(db, space);
}

// A zone at `at` holding the members, its outline `offset` outside theirs; seen from below
// when mirrored.
ZkDbObjectId addZone(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& members,
                     const ZkGePoint3d& at, const std::string& name, double offset, bool mirrored) {
    auto* zone = new TevbDbEZone;
    TevbImpEZone* imp = zone->getImpForWrite();
    imp->setLocation(at);
    if (mirrored) imp->setNormal({0, 0, -1});
    imp->setName(name);
    imp->setBoundaryOffset(offset);
    const ZkDbObjectId id = sampleAppend(db, zone);
    ZkDbObjectPointer<TevbDbEZone> open(id, ZkDb::kForWrite);
    if (open)
        for (const ZkDbObjectId& m : members)
            sampleCheck(open->addMember(m), "zone member");
    return id;
}

} // namespace

SampleSpaces sampleBuildSpaces(ZkDbDatabase* db) {
    SampleSpaces out;
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
        if (config) {
            TevImpDisplayConfig* imp = config->configForWrite();
            imp->setRepresentation(kTevViewKindPlan, "TevbDbESpace", "TevbDbDispRepESpacePlan");
            imp->setRepresentation(kTevViewKindModel, "TevbDbESpace", "TevbDbDispRepESpaceModel");
            for (int kind : {kTevViewKindPlan, kTevViewKindModel})
                imp->setRepresentation(kind, "TevbDbEZone", "TevbDbDispRepEZone");
        }
    }
    // The drawing in feet, as a user's drawing is set up: its schedules name the units of the
    // spaces' areas and volumes (a drawing without a unit setup answers none).
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, true), ZkDb::kForWrite);
        if (setup) sampleCheck(setup->setUnitCode(kTevUnitFeet), "drawing units");
    }
    // The zone first, so that its hatch lies under the spaces' lines.
    out.zone = addZone(db, {}, {5, 8, 0}, "Zone A", 0.5, false);
    out.a = addSpace(db, 0, 4, 4);
    out.b = addSpace(db, 4, 6, 4);
    // A's right wall (1) and B's left wall (3) are one wall; a door in A's front wall (0).
    {
        ZkDbObjectPointer<TevbDbESpace> space(out.a, ZkDb::kForWrite);
        if (space) {
            sampleCheck(space->linkSurface(1, out.b, 3, true), "shared wall");
            int32_t index = -1;
            if (TevbESpaceSurface* front = space->getSurface(0))
                sampleCheck(front->addOpeningAt(2.0, 1.0, 0.0, 1.5, index), "door");
        }
    }
    {
        ZkDbObjectPointer<TevbDbEZone> open(out.zone, ZkDb::kForWrite);
        if (open)
            for (const ZkDbObjectId& m : {out.a, out.b})
                sampleCheck(open->addMember(m), "zone member");
    }
    // The spaces' area tags at a text size for the sheet (the drawing's is 0.2).
    sampleCheck(db->setTextsize(0.3), "text size");
    // The zone's hatch is off by default: shown here, section lines in light grey; a marker and a
    // name of the spaces' scale. The lines from the marker to the members end at each space's
    // centre, where its area tag stands: off, as on a sheet that shows the tags.
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db, TevbDbDispRepEZone::desc(), true), ZkDb::kForRead);
    if (!rep) return out;
    ZkDbObjectPointer<TevbDbDispPropsEZone> props(tevDefaultDisplayPropsId(db, rep.object(), true),
                                                  ZkDb::kForWrite);
    if (props) {
        TevDispComp* hatch = props->componentForWrite(1);
        sampleCheck(hatch->setVisible(true), "zone hatch");
        sampleCheck(hatch->setColor(9), "zone hatch colour");
        if (auto* pattern = TevDispCompHatch::cast(hatch)) {
            sampleCheck(pattern->setKind(kTevHatchPredefined), "zone hatch kind");
            sampleCheck(pattern->setPatternName("ANSI31"), "zone hatch pattern");
            sampleCheck(pattern->setPatternScale(3.0), "zone hatch scale");
        }
        sampleCheck(props->componentForWrite(4)->setVisible(false), "zone member lines");
        props->markerForWrite()->size = ZkGePoint3d(2, 1, 0);
        props->textRecordForWrite()->textHeight = 0.5;
    }
    return out;
}

ZkDbObjectId sampleAddMirroredZone(ZkDbDatabase* db) {
    // The zone first, so that its hatch lies under the space's lines and tag.
    const ZkDbObjectId zone = addZone(db, {}, {22.5, -3, 0}, "Mirrored", 0.25, true);
    const ZkDbObjectId space = addSpace(db, 20, 5, 5);
    ZkDbObjectPointer<TevbDbEZone> open(zone, ZkDb::kForWrite);
    if (open) sampleCheck(open->addMember(space), "zone member");
    return zone;
}
