/*
 * Checks the surfaces that bound a space, the openings they carry and the styles those openings
 * use. A surface answers some questions by itself, such as its links, its own height, and how its
 * openings move when it is split or joined. For others it goes through its owner: the effective
 * height of a wall without its own comes from the space, and default styles come from the owner's
 * drawing. Many tests therefore use a bare surface, while those that depend on an owner set one or
 * put a whole space into a drawing. The rest write surfaces and styles out and compare what is
 * read back.
 */
#include "tessaly45/space/spacesurface.h"
#include "tessaly45/space/espace.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "support/generated.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/frame/services.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/ge/matrix3d.h"
#include "tevarchbase/archstyles.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>

namespace space_spacesurface_test {

namespace {

// Adds an opening of the given place and width to a surface.
void addOpening(TevbESpaceSurface& s, double startOffset, double width, uint32_t type = 2) {
    // The opening is made here and handed to the surface, which keeps it; nothing in this helper
    // deletes it. Its height is fixed at 1, as the callers vary only place, width and type.
    auto* o = new TevbESpaceSurfaceComponent;
    o->setType(type);
    o->setStartOffset(startOffset);
    o->setWidth(width);
    o->setHeight(1.0);
    s.insertOpening(o);
}

// Lists the start offsets in the order in which the surface keeps its openings, so one comparison
// covers their number, order and places.
std::vector<double> offsets(const TevbESpaceSurface& s) {
    std::vector<double> out;
    for (int32_t i = 0; i < s.getOpeningCount(); ++i)
        out.push_back(s.getOpening(i)->getStartOffset());
    return out;
}

} // namespace

TEST(TevbESpaceSurface, LinksAreRefusedByTypeAndByAMissingSurfaceId) {
    TestDrawing drawing;
    // A dictionary's id is enough here, since the link is judged by the surface's type and the
    // surface number.
    const ZkDbObjectId space = drawing.add(new ZkDbDictionary);
    // A null space is accepted as a way of having no link: the call returns eOk, yet the given
    // number 7 is dropped and -1 is stored. A space with surface -1 is refused instead.
    struct Case {
        const char* name;
        uint32_t type;
        ZkDbObjectId spaceId;
        int32_t surfaceId;
        Zkad::ErrorStatus status;
        bool linked;
        int32_t storedSurface;
    } cases[] = {
        {"plain surface", 1, space, 5, Zkad::eOk, true, 5},
        {"floor", kTevbSurfaceTypeFloor, space, 5, Zkad::eOk, true, 5},
        {"type 2", 2, space, 5, Zkad::eInvalidInput, false, -1},
        {"type 3", 3, space, 5, Zkad::eInvalidInput, false, -1},
        {"type 5", 5, space, 5, Zkad::eInvalidInput, false, -1},
        {"type 6", 6, space, 5, Zkad::eOk, true, 5},
        {"a space without surface", 1, space, -1, Zkad::eInvalidInput, false, -1},
        {"no space", 1, ZkDbObjectId(), 7, Zkad::eOk, false, -1},
    };
    for (const auto& c : cases) {
        TevbESpaceSurface s;
        s.setType(c.type);
        EXPECT_EQ(s.setLink(c.spaceId, c.surfaceId), c.status) << c.name;
        ZkDbObjectId linked;
        // Starts at 0, a value that no case expects, so the -1 of an unlinked surface must have
        // been written by getLink.
        int32_t surface = 0;
        s.getLink(linked, surface);
        EXPECT_EQ(!linked.isNull(), c.linked) << c.name;
        EXPECT_EQ(surface, c.storedSurface) << c.name;
    }
    // Changing a linked surface to a type that cannot be linked drops the link.
    TevbESpaceSurface s;
    // The new surface's type allows a link, which makes setType(4) the step that removes it.
    ASSERT_EQ(s.setLink(space, 3), Zkad::eOk);
    ASSERT_EQ(s.setType(4), Zkad::eOk);
    EXPECT_FALSE(s.hasLink());
}

// Each surface of a space in a drawing (boundary, floor and ceiling) answers that space as its
// owner; a surface held by no space answers none, and so does a copy of a space's wall before it
// is put in a ring.
TEST(TevbESpaceSurface, ItsOwnerSpaceIsTheSpaceItBelongsTo) {
    TestDrawing drawing;
    auto* made = new TevbDbESpace;
    auto profile = std::make_unique<TevSegmentProfile>();
    ASSERT_EQ(profile->addRing(TevSegmentRing::fromPoints({{0, 0}, {4, 0}, {4, 3}, {0, 3}})),
              Zkad::eOk);
    ASSERT_EQ(made->getImpForWrite()->setProfile(*profile, 3.0), Zkad::eOk);
    const ZkDbObjectId id = drawing.appendToModelSpace(made);
    ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForWrite);
    ASSERT_TRUE(space);
    // Indices 0 to 3 are the walls of the four-sided outline; the negative ones reach the floor
    // and the ceiling.
    for (int32_t index : {-2, -1, 0, 1, 2, 3}) {
        TevbESpaceSurface* s = space->getSurface(index);
        ASSERT_NE(s, nullptr) << index;
        // The owner is compared by address as well as by id: it must be the very object held open
        // here.
        EXPECT_EQ(s->getOwnerSpace(), space.object()) << index;
        EXPECT_EQ(s->getOwnerSpace()->objectId(), id) << index;
    }
    // copy() returns the base segment type, so the cast first shows that the copy is still a space
    // surface, and then that it did not take the owner along.
    std::unique_ptr<TevGeSegment2d> piece = space->getSurface(0)->copy();
    ASSERT_NE(TevbESpaceSurface::cast(piece.get()), nullptr);
    EXPECT_EQ(TevbESpaceSurface::cast(piece.get())->getOwnerSpace(), nullptr);
    const TevbESpaceSurface alone({0, 0}, {1, 0});
    EXPECT_EQ(alone.getOwnerSpace(), nullptr);
}

// A window on a wall: its start offset, width, base height and height.
struct Window {
    // The order matters, because the tests fill this by position, and addOpeningAt takes the same
    // four values in another order.
    double offset, width, base, height;
};

// A space of a drawing with a 4 x 3 boundary of the height, edited after it was added (its
// surfaces know their space from then on) and placed, with one window on its first wall.
ZkDbObjectId addSpaceWithWindow(TestDrawing& drawing, double height, const ZkGeMatrix3d& place,
                                const Window& window) {
    // The space is appended empty and gets its outline while open in the drawing, which is what
    // makes its surfaces know their space.
    const ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbESpace);
    ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForWrite);
    EXPECT_TRUE(space);
    // A failed open has already been reported above; returning the id avoids using an empty
    // pointer.
    if (!space) return id;
    TevSegmentProfile profile;
    EXPECT_EQ(profile.addRing(TevSegmentRing::fromPoints({{0, 0}, {4, 0}, {4, 3}, {0, 3}})),
              Zkad::eOk);
    EXPECT_EQ(space->getImpForWrite()->setProfile(profile, height), Zkad::eOk);
    EXPECT_EQ(space->transformBy(place), Zkad::eOk);
    TevbESpaceSurface* wall = space->getSurface(0);
    EXPECT_NE(wall, nullptr);
    int32_t at = -1;
    // addOpeningAt takes height, width, base and then offset, the reverse of how Window lists its
    // outer two fields.
    if (wall)
        EXPECT_EQ(wall->addOpeningAt(window.height, window.width, window.base, window.offset, at),
                  Zkad::eOk);
    return id;
}

// What the first wall of a space answers of it, with the space open in the mode: the effective
// height, the outline and the window's corners (in the space's own coordinates), and the two
// statuses.
struct WallAnswers {
    // These defaults are no valid answers, so a space that did not open, or a wall without its one
    // window, cannot pass for a result.
    double height = -1.0;
    Zkad::ErrorStatus outlineStatus = Zkad::eNotApplicable, cornersStatus = Zkad::eNotApplicable;
    std::array<ZkGePoint3d, 4> outline, corners;
};

// Opens the space in the given mode but reaches the wall through the read access in both, so the
// mode is the only difference between two calls. The answers are copied out by value and the space
// closes on return, which lets the next call open it in another mode.
WallAnswers wallAnswers(const ZkDbObjectId& id, ZkDb::OpenMode mode) {
    WallAnswers out;
    ZkDbObjectPointer<TevbDbESpace> space(id, mode);
    const TevbESpaceSurface* wall = space ? space->getImpForRead()->getSurfaceAt(0) : nullptr;
    if (!wall || wall->getOpeningCount() != 1) return out;
    out.height = wall->getEffectiveHeight();
    out.outlineStatus = wall->getOutlinePoints(out.outline);
    out.cornersStatus = wall->getOpeningPoints(*wall->getOpening(0), out.corners);
    return out;
}

// What a wall answers of its space (the effective height of a wall without its own, its outline
// and its openings' corners) is the same whether its space is open for read or, as while it is
// edited, for write.
TEST(TevbESpaceSurface, AWallAnswersFromItsSpaceOpenForReadOrWrite) {
    TestDrawing drawing;
    // The window starts 1.5 along the wall, is 0.5 wide, stands 0.25 above the floor and is 1.2
    // high.
    const ZkDbObjectId id = addSpaceWithWindow(drawing, 2.5, ZkGeMatrix3d(), {1.5, 0.5, 0.25, 1.2});
    for (ZkDb::OpenMode mode : {ZkDb::kForRead, ZkDb::kForWrite}) {
        SCOPED_TRACE(mode == ZkDb::kForRead ? "open for read" : "open for write");
        ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForRead == mode ? ZkDb::kForRead
                                                                         : ZkDb::kForWrite);
        ASSERT_TRUE(space);
        const TevbESpaceSurface* wall = space->getImpForRead()->getSurfaceAt(0);
        ASSERT_NE(wall, nullptr);
        // Without a height of its own, the wall has to ask its space, which is the path under
        // test.
        ASSERT_FALSE(wall->isHeightOverridden());
        ASSERT_EQ(wall->getOwnerSpaceId(), id);
        const double total = space->getTotalHeight();
        ASSERT_GT(total, 0.0);
        EXPECT_DOUBLE_EQ(wall->getEffectiveHeight(), total);
        std::array<ZkGePoint3d, 4> outline;
        ASSERT_EQ(wall->getOutlinePoints(outline), Zkad::eOk);
        // The outline runs from the bottom start to the bottom end, then to the top end and the
        // top start, so entries 2 and 3 are the ones that carry the height.
        EXPECT_TRUE(outline[2].isEqualTo(ZkGePoint3d(4, 0, total)));
        EXPECT_TRUE(outline[3].isEqualTo(ZkGePoint3d(0, 0, total)));
        ASSERT_EQ(wall->getOpeningCount(), 1);
        std::array<ZkGePoint3d, 4> corners;
        ASSERT_EQ(wall->getOpeningPoints(*wall->getOpening(0), corners), Zkad::eOk);
        // Same order as the outline: x runs from 1.5 to 1.5 + 0.5 = 2, z from 0.25 to 0.25 + 1.2 =
        // 1.45. These are the space's own coordinates, with the wall along y = 0.
        const ZkGePoint3d want[] = {{1.5, 0, 0.25}, {2.0, 0, 0.25}, {2.0, 0, 1.45}, {1.5, 0, 1.45}};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(corners[i].isEqualTo(want[i])) << i;
    }
}

TEST(TevbESpaceSurface, SplitAndJoinMoveTheOpeningsWithTheirPieces) {
    TestDrawing drawing;
    const ZkDbObjectId space = drawing.add(new ZkDbDictionary);
    TevbESpaceSurface s({0, 0}, {10, 0});
    s.setName("North");
    s.setSurfaceId(4);
    s.setLink(space, 9);
    addOpening(s, 1.0, 1.0);
    addOpening(s, 6.0, 1.0);
    // The surface keeps its first 4 units and the returned piece gets the other 6. The opening at
    // 6 goes with that piece and is measured from its new start, 6 - 4 = 2.
    std::unique_ptr<TevGeSegment2d> made = s.split(4.0);
    auto* piece = TevbESpaceSurface::cast(made.get());
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(offsets(s), std::vector<double>{1.0});
    EXPECT_EQ(offsets(*piece), std::vector<double>{2.0});
    // Name, id and link identify one surface, so they stay with the part that was split and the
    // new piece starts without them.
    EXPECT_FALSE(piece->hasLink());
    EXPECT_EQ(piece->getSurfaceId(), -1);
    EXPECT_TRUE(piece->getName().empty());
    EXPECT_EQ(s.getSurfaceId(), 4);
    EXPECT_TRUE(s.hasLink());

    TevbESpaceSurface first({0, 0}, {4, 0});
    TevbESpaceSurface second({4, 0}, {10, 0});
    addOpening(first, 2.0, 1.0);
    addOpening(second, 1.0, 1.0);
    // The second surface's opening is measured from the start of the joined one: 4 + 1 = 5.
    ASSERT_EQ(first.join(second), Zkad::eOk);
    EXPECT_EQ(offsets(first), (std::vector<double>{2.0, 5.0}));
    EXPECT_DOUBLE_EQ(first.length(), 10.0);
    // A join that does not continue the surface moves nothing.
    TevbESpaceSurface corner({10, 0}, {10, 5});
    addOpening(corner, 1.0, 1.0);
    EXPECT_EQ(first.join(corner), Zkad::eInvalidInput);
    EXPECT_EQ(first.getOpeningCount(), 2);
}

TEST(TevbESpaceSurface, NewOpeningsRepeatTheGapOfTheLastTwo) {
    // The gap before the last opening is added to its end. One window from 2 to 3 has a gap of 2
    // from the surface's start, giving 5. In the last case the gap is 3 - 2 = 1 and the end 3.5,
    // giving 4.5, so widths count and not just the distance between starts.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> existing; // start offset, width
        double expected;
    } cases[] = {
        {"after one window", {{2.0, 1.0}}, 5.0},
        {"after two windows", {{2.0, 1.0}, {5.0, 1.0}}, 8.0},
        {"after two of other widths", {{0.0, 2.0}, {3.0, 0.5}}, 4.5},
    };
    for (const auto& c : cases) {
        TevbESpaceSurface s({0, 0}, {20, 0});
        for (const auto& e : c.existing)
            addOpening(s, e.first, e.second);
        // Type 2 is also what the helper gives the existing windows, so the new opening repeats
        // the size of the last one.
        ASSERT_EQ(s.addOpening(2), Zkad::eOk) << c.name;
        const TevbESpaceSurfaceComponent* added = s.getOpening(s.getOpeningCount() - 1);
        EXPECT_DOUBLE_EQ(added->getStartOffset(), c.expected) << c.name;
        // Same type as the last one: its size is taken too.
        EXPECT_DOUBLE_EQ(added->getWidth(), c.existing.back().second) << c.name;
    }
    // Names are numbered past those in use.
    TevbESpaceSurface s;
    s.addOpening(200);
    s.addOpening(200);
    EXPECT_EQ(s.getOpening(0)->getName(), "Opening 1");
    EXPECT_EQ(s.getOpening(1)->getName(), "Opening 2");
    int32_t at = -1;
    // A start offset of -1 puts the opening ahead of both others, at index 0. It is still called
    // "Opening 3", as the number follows the names in use and not the place on the wall.
    ASSERT_EQ(s.addOpeningAt(2.0, 1.0, 0.0, -1.0, at), Zkad::eOk);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(s.getOpening(0)->getName(), "Opening 3");
}

TEST(TevbESpaceSurfaceComponent, DefaultStyleComesFromTheDoorOrWindowDictionary) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const ZkDbObjectId kept = drawing.add(new ZkDbDictionary);
    // Asked without making the dictionaries, a new drawing offers none.
    {
        // The 0 asks for a default style without making what is missing, so the call fails and
        // sets no id. A null drawing fails in the same way even when making is allowed.
        TevbESpaceSurfaceComponent o;
        o.setType(200);
        EXPECT_EQ(o.setDefaultStyle(db, 0), Zkad::eNullObjectPointer);
        EXPECT_TRUE(o.getStyleId().isNull());
        EXPECT_EQ(o.setDefaultStyle(nullptr, 1), Zkad::eNullObjectPointer);
    }
    // kKept marks types that are neither door nor window: the call succeeds but leaves the style
    // that was set before.
    enum Expect { kDoor, kWindow, kKept };
    struct Case {
        uint32_t type;
        Expect expect;
    } cases[] = {{200, kDoor},   {201, kDoor}, {1, kWindow}, {2, kWindow}, {100, kWindow},
                 {101, kWindow}, {0, kKept},   {202, kKept}, {3, kKept}};
    // The order matters: the pass with 1 makes the dictionaries that the pass with 0 can then only
    // look up. With 0 first, the door case would fail as it did above.
    for (int flag : {1, 0}) {
        for (const auto& c : cases) {
            TevbESpaceSurfaceComponent o;
            o.setType(c.type);
            o.setStyleId(kept);
            EXPECT_EQ(o.setDefaultStyle(db, flag), Zkad::eOk) << c.type;
            // For a kept type this value goes unused, as the expected id is then the one set
            // beforehand.
            const TevArchStyleKind kind =
                c.expect == kDoor ? TevArchStyleKind::kDoor : TevArchStyleKind::kWindow;
            const ZkDbObjectId expected =
                c.expect == kKept ? kept : tevArchDefaultStyleId(db, kind);
            EXPECT_FALSE(expected.isNull()) << c.type;
            EXPECT_EQ(o.getStyleId(), expected) << c.type << " flag " << flag;
        }
    }
    // If both kinds shared one default, the checks above could not tell a door from a window.
    EXPECT_NE(tevArchDefaultStyleId(db, TevArchStyleKind::kDoor),
              tevArchDefaultStyleId(db, TevArchStyleKind::kWindow));
    // Openings added to a surface of the drawing carry the default of their kind.
    ZkDbObjectPointer<ZkDbDictionary> owner(drawing.add(new ZkDbDictionary), ZkDb::kForWrite);
    ASSERT_TRUE(owner);
    TevbESpaceSurface s({0, 0}, {20, 0});
    // The surface finds its drawing through its owner object, and an object of the drawing that is
    // no space will do for that.
    s.setOwnerObject(owner.object());
    ASSERT_EQ(s.addOpening(200), Zkad::eOk);
    EXPECT_EQ(s.getOpening(0)->getStyleId(), tevArchDefaultStyleId(db, TevArchStyleKind::kDoor));
    int32_t at = -1;
    // addOpeningAt is given no type, and the opening it makes counts as a window.
    ASSERT_EQ(s.addOpeningAt(1.0, 1.0, 1.0, 10.0, at), Zkad::eOk);
    EXPECT_EQ(s.getOpening(at)->getStyleId(), tevArchDefaultStyleId(db, TevArchStyleKind::kWindow));
}

// An opening added to a surface takes the defaults and the door or window style of the
// surface's own drawing, whatever drawing the services hold current: a style of another drawing
// would be a reference into it. The current drawing (here a metric one) gains nothing.
TEST(TevbESpaceSurface, OpeningsTakeTheDefaultsOfTheSurfacesOwnDrawing) {
    TestDrawing own(false);
    TestDrawing current(false);
    {
        // Millimetres set this drawing apart from the surface's own, so a default size taken from
        // the wrong one would show in the door's height.
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(current.get(), true),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(kTevUnitMillimeters);
    }
    TessalyServices* services = TessalyServices::instance();
    ASSERT_NE(services, nullptr);
    ZkDbDatabase* const before = services->currentDatabase();
    services->setCurrentDatabase(current.get());
    // Counted after the setup object was made, so that any increase comes from the openings added
    // below.
    const size_t currentObjects = current.db().numObjects();
    ZkDbObjectPointer<ZkDbDictionary> owner(own.add(new ZkDbDictionary), ZkDb::kForWrite);
    ASSERT_TRUE(owner);
    TevbESpaceSurface s({0, 0}, {20, 0});
    s.setOwnerObject(owner.object());
    // An EXPECT lets the test run on to the line that restores the services' drawing even if this
    // call fails.
    EXPECT_EQ(s.addOpening(200), Zkad::eOk);
    ZkDbObjectId doorStyle;
    double doorHeight = 0.0;
    // The door is read while it is the only opening; index 0 need not be the door once another has
    // been added.
    if (const TevbESpaceSurfaceComponent* door = s.getOpening(0)) {
        doorStyle = door->getStyleId();
        doorHeight = door->getHeight();
    }
    int32_t at = -1;
    EXPECT_EQ(s.addOpeningAt(1.0, 1.0, 1.0, 10.0, at), Zkad::eOk);
    // Restored before the ASSERT that follows can leave the test, because the drawing held as
    // current is destroyed when the test ends.
    services->setCurrentDatabase(before);
    ASSERT_EQ(s.getOpeningCount(), 2);
    EXPECT_EQ(doorStyle, tevArchDefaultStyleId(own.get(), TevArchStyleKind::kDoor));
    EXPECT_EQ(doorHeight, 80.0) << "the imperial door height of the surface's drawing";
    EXPECT_EQ(s.getOpening(at)->getStyleId(),
              tevArchDefaultStyleId(own.get(), TevArchStyleKind::kWindow));
    // The count would grow if a style or dictionary had been made in the current drawing on the
    // way.
    EXPECT_EQ(current.db().numObjects(), currentObjects);
}

// Both sizes are multiplied by the square root of new area over old: 2 x 1 set to 8 gives a ratio
// of 4 and a factor of 2, hence 4 x 2. A width of 0 leaves no area to scale from, so that case is
// refused, and a refusal changes neither size.
TEST(TevbESpaceSurfaceComponent, OpeningAreaScalesWidthAndHeightAlike) {
    struct Case {
        double width, height, area;
        Zkad::ErrorStatus status;
        double newWidth, newHeight;
    } cases[] = {
        {2.0, 1.0, 8.0, Zkad::eOk, 4.0, 2.0},
        {2.0, 1.0, 2.0, Zkad::eOk, 2.0, 1.0},
        {2.0, 1.0, 0.0, Zkad::eInvalidInput, 2.0, 1.0},
        {0.0, 1.0, 4.0, Zkad::eInvalidInput, 0.0, 1.0},
        // A negative area would make the sizes no numbers.
        {2.0, 1.0, -8.0, Zkad::eInvalidInput, 2.0, 1.0},
    };
    for (const auto& c : cases) {
        TevbESpaceSurfaceComponent o;
        o.setWidth(c.width);
        o.setHeight(c.height);
        EXPECT_EQ(o.setOpeningArea(c.area), c.status) << c.area;
        EXPECT_DOUBLE_EQ(o.getWidth(), c.newWidth);
        EXPECT_DOUBLE_EQ(o.getHeight(), c.newHeight);
    }
}

TEST(TevbESpaceSurface, HeightOverrideAndSurfaceArea) {
    TevbESpaceSurface s({0, 0}, {4, 0});
    // An area can only be met by changing the surface's own height, so it is refused until the
    // height is overridden. After that 12 over a length of 4 gives 3.
    EXPECT_EQ(s.setSurfaceArea(12.0), Zkad::eInvalidInput);
    ASSERT_EQ(s.setHeightOverridden(true), Zkad::eOk);
    ASSERT_EQ(s.setSurfaceArea(12.0), Zkad::eOk);
    EXPECT_DOUBLE_EQ(s.getEffectiveHeight(), 3.0);
    // Ending the override also clears the stored height, and without a space to ask the effective
    // height is 0 too.
    ASSERT_EQ(s.setHeightOverridden(false), Zkad::eOk);
    EXPECT_DOUBLE_EQ(s.getHeight(), 0.0);
    EXPECT_DOUBLE_EQ(s.getEffectiveHeight(), 0.0) << "no owning space";
    // A surface of no length has no height that would give it an area, and this is reported with a
    // status of its own.
    TevbESpaceSurface point({1, 1}, {1, 1});
    point.setHeightOverridden(true);
    EXPECT_EQ(point.setSurfaceArea(5.0), static_cast<Zkad::ErrorStatus>(404));
}

TEST(TevbESpaceSurface, FilesItsDataAndAlwaysReadsBackAnIdField) {
    TestDrawing drawing;
    const ZkDbObjectId space = drawing.add(new ZkDbDictionary);
    // The values differ from those of a new surface, so a field that is skipped on writing or
    // reading shows up. The id is left unset on purpose.
    TevbESpaceSurface s({0, 0}, {6, 0}, 0.25);
    EXPECT_EQ(s.getSurfaceId(), -1);
    s.setName("East");
    s.setType(7);
    s.setThickness(12.5);
    s.setLink(space, 3);
    s.setHeightOverridden(true);
    s.setHeight(2.5);
    addOpening(s, 1.0, 0.75, 200);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler filer(type);
        ASSERT_EQ(s.dwgOutFields(&filer), Zkad::eOk);
        // Reading starts from the first field written, and atEnd then shows that the reader took
        // exactly what the writer put out.
        filer.rewind();
        TevbESpaceSurface back;
        ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk);
        EXPECT_TRUE(filer.atEnd());
        EXPECT_EQ(back.getName(), "East");
        EXPECT_EQ(back.getType(), 7u);
        EXPECT_DOUBLE_EQ(back.getThickness(), 12.5);
        EXPECT_DOUBLE_EQ(back.bulge(), 0.25);
        EXPECT_DOUBLE_EQ(back.getEffectiveHeight(), 2.5);
        ASSERT_EQ(back.getOpeningCount(), 1);
        EXPECT_EQ(back.getOpening(0)->getType(), 200u);
        EXPECT_DOUBLE_EQ(back.getOpening(0)->getWidth(), 0.75);
        // No id was set on the source, yet the surface read back has the field, and its value
        // still means no id. The pointer leads into the data of this turn's surface and is not
        // used beyond it.
        TevbPartCatalogDataField* field = nullptr;
        ASSERT_TRUE(back.getPartData()->findField(kTevbSurfaceIdProperty, field));
        EXPECT_EQ(back.getSurfaceId(), -1);
        // The field made on reading carries the attribute values 0, 2 and 0.
        EXPECT_FALSE(field->isFlagA());
        EXPECT_EQ(field->getIndex(), 2);
        EXPECT_FALSE(field->isFlagB());
    }
    ZkDbDxfFiler dxf;
    ASSERT_EQ(s.dxfOutFields(&dxf), Zkad::eOk);
    TevbESpaceSurface fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    EXPECT_EQ(fromDxf.getName(), "East");
    EXPECT_EQ(fromDxf.getType(), 7u);
    EXPECT_DOUBLE_EQ(fromDxf.getThickness(), 12.5);
    EXPECT_DOUBLE_EQ(fromDxf.getEffectiveHeight(), 2.5) << "height and override flag";
    // The link is compared here, as the reads above do not look at it.
    ZkDbObjectId linkedSpace;
    int32_t linkedSurface = -1;
    fromDxf.getLink(linkedSpace, linkedSurface);
    EXPECT_EQ(linkedSpace, space);
    EXPECT_EQ(linkedSurface, 3);
    EXPECT_EQ(fromDxf.getSurfaceId(), -1);
    ASSERT_EQ(fromDxf.getOpeningCount(), 1);
    const TevbESpaceSurfaceComponent& opening = *fromDxf.getOpening(0);
    EXPECT_EQ(opening.getType(), 200u);
    EXPECT_DOUBLE_EQ(opening.getWidth(), 0.75);
    // Compared with the source and not with a literal, since the helper gave the opening no name
    // of its own.
    EXPECT_EQ(opening.getName(), s.getOpening(0)->getName());
    EXPECT_DOUBLE_EQ(opening.getStartOffset(), s.getOpening(0)->getStartOffset());
    // Only the filer's type differs from the one that worked above, so the refusal belongs to DXF
    // output to a file.
    ZkDbDxfFiler file(ZkDb::kFileFiler);
    EXPECT_EQ(s.dxfOutFields(&file), Zkad::eNotImplementedYet);
}

TEST(TevDbArchStyle, StylesOfTheThreeDictionariesFileTheirNamesAndReopen) {
    TestDrawing drawing;
    struct Case {
        TevArchStyleKind kind;
        const char* dictionary;
    } cases[] = {{TevArchStyleKind::kDoor, "TEV_DOOR_STYLE"},
                 {TevArchStyleKind::kWindow, "TEV_WINDOW_STYLE"},
                 {TevArchStyleKind::kSurface, "TEV_SURFACE_STYLE"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(tevArchStyleDictionaryName(c.kind), c.dictionary);
        // The first request makes the dictionary entry and the second must find the same one;
        // otherwise each caller would get a style of its own.
        const ZkDbObjectId id = tevArchDefaultStyleId(drawing.get(), c.kind);
        ASSERT_FALSE(id.isNull()) << c.dictionary;
        EXPECT_EQ(tevArchDefaultStyleId(drawing.get(), c.kind), id) << "made once";
        ZkDbObjectPointer<TevDbArchStyle> style(id, ZkDb::kForWrite);
        ASSERT_TRUE(style) << c.dictionary;
        std::string name;
        EXPECT_EQ(style->getName(name), Zkad::eOk);
        EXPECT_EQ(name, "Standard");
        // The display name differs for each dictionary and from the "Standard" name, so the bytes
        // compared below hold values that a fresh style lacks.
        ASSERT_EQ(style->setDisplayName(std::string("Shown ") + c.dictionary), Zkad::eOk);
        ASSERT_EQ(style->setDescription("kept"), Zkad::eOk);
        // Taken after the edits, these bytes are the reference for both the DWG and the DXF copy.
        const std::vector<uint8_t> bytes = dwgBytes(*style.object());
        EXPECT_TRUE(givesBack(dwgRoundTrip(*style.object(), ZkDb::kCopyFiler), bytes))
            << c.dictionary;
        EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*style.object()), bytes)) << c.dictionary;
    }
    // Floors and ceilings have entries of their own in the surface dictionary.
    EXPECT_NE(tevArchFloorDefaultId(drawing.get()), tevArchCeilingDefaultId(drawing.get()));
    // Asking twice must give the same id, as for the styles in the loop.
    EXPECT_EQ(tevArchFloorDefaultId(drawing.get()), tevArchFloorDefaultId(drawing.get()));
    const ZkDbObjectId door = tevArchDefaultStyleId(drawing.get(), TevArchStyleKind::kDoor);
    // The loop's pointers are closed by now. This trip goes through a whole drawing file, where
    // the ones above copied a single object.
    const RoundTrip reopened = drawingFileRoundTrip(door);
    EXPECT_TRUE(givesBack(reopened, dwgBytesOf(door)));
    // No drawing, no styles.
    EXPECT_TRUE(tevArchDefaultStyleId(nullptr, TevArchStyleKind::kDoor).isNull());
    EXPECT_FALSE(tevArchStyleDictionaryAvailable(nullptr, TevArchStyleKind::kWindow, 1));
}

// The field made when an id is first written carries the attribute values 0, 2 and 0 too.
TEST(TevbESpaceSurface, TheSurfaceIdFieldIsMadeWithItsAttributeValues) {
    TevbESpaceSurface s({0, 0}, {6, 0}, 0.0);
    // Here the field comes from setting an id, while in the filing test it comes from reading a
    // surface that had none.
    ASSERT_EQ(s.setSurfaceId(4), Zkad::eOk);
    EXPECT_EQ(s.getSurfaceId(), 4);
    TevbPartCatalogDataField* field = nullptr;
    ASSERT_TRUE(s.getPartData()->findField(kTevbSurfaceIdProperty, field));
    EXPECT_EQ(field->getName(), "ESpaceSurfaceId");
    EXPECT_FALSE(field->isFlagA());
    EXPECT_EQ(field->getIndex(), 2);
    EXPECT_FALSE(field->isFlagB());
}

// Wherever a space stands and whatever its window, its wall answers the same with the space open
// for write as open for read: the space's total height, the outline up to it, and the window's
// corners laid out along the wall from its start and up by the base height.
RC_GTEST_PROP(TevbESpaceSurface, AWallAnswersTheSameWithItsSpaceOpenForWrite, ()) {
    const double height = *roundOr({1.0, 2.5, 3.0}, between(0.5, 20.0));
    // The window may reach past the top of the wall, for example a base of 2 and a height of 2 on
    // a wall 1 high. The corners expected below are not cut off at the wall's height.
    const Window window{*roundOr({0.0, 1.5, 2.0}, between(0.0, 3.5)),
                        *roundOr({0.5, 1.0}, between(0.05, 0.5)),
                        *roundOr({0.0, 0.25, 1.0}, between(0.0, 2.0)),
                        *roundOr({1.0, 1.2}, between(0.05, 2.0))};
    const ZkGeVector3d axis = *planeNormal();
    const double angle = *roundOr({0.0, M_PI / 2, M_PI}, between(-M_PI, M_PI));
    const ZkGeVector3d shift(*coordinate(), *coordinate(), *coordinate());
    // The space is turned about the origin and then shifted. The expected corners do not use this
    // matrix, as the wall answers in the space's own coordinates.
    const ZkGeMatrix3d place = ZkGeMatrix3d::translation(shift) * ZkGeMatrix3d::rotation(angle, axis);
    TestDrawing drawing;
    const ZkDbObjectId id = addSpaceWithWindow(drawing, height, place, window);
    // The answers with the space open for read are first checked against known values and then
    // serve as the reference for the write mode.
    const WallAnswers read = wallAnswers(id, ZkDb::kForRead);
    // The reference shows a wall of the space's height and its window.
    RC_ASSERT(read.height > 0.0);
    RC_ASSERT(read.outlineStatus == Zkad::eOk);
    RC_ASSERT(read.cornersStatus == Zkad::eOk);
    // The first wall runs from (0, 0) along x, so the offset is the corner's x, the base is its z,
    // and y stays 0.
    const ZkGePoint3d p0(window.offset, 0.0, window.base);
    const ZkGePoint3d want[] = {p0, p0 + ZkGeVector3d(window.width, 0, 0),
                                p0 + ZkGeVector3d(window.width, 0, window.height),
                                p0 + ZkGeVector3d(0, 0, window.height)};
    for (size_t i = 0; i < 4; ++i)
        RC_ASSERT(read.corners[i].distanceTo(want[i]) < 1e-9);
    const WallAnswers written = wallAnswers(id, ZkDb::kForWrite);
    // Compared exactly, unlike the corners above: both modes must do the same arithmetic on the
    // same values, so even a rounding difference would mean that they take different paths.
    RC_ASSERT(written.height == read.height);
    RC_ASSERT(written.outlineStatus == Zkad::eOk);
    RC_ASSERT(written.cornersStatus == Zkad::eOk);
    for (size_t i = 0; i < 4; ++i) {
        RC_ASSERT(written.outline[i].distanceTo(read.outline[i]) == 0.0);
        RC_ASSERT(written.corners[i].distanceTo(read.corners[i]) == 0.0);
    }
}

} // namespace space_spacesurface_test
