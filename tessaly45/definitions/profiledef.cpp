/*
 * Adds nominal sizes and a shape type to the base profile definition, and finds or creates
 * definitions in the drawing's dictionary. The values live in the implementation record, which
 * checks, files, scales and audits them; the database object passes its calls on to that record
 * through generated forwarders. New definitions are filled in completely before the dictionary
 * takes them, and from then on the drawing owns them, so the code closes them instead of deleting
 * them. The last function writes a shape's actual size to a listing, independent of any nominal
 * size.
 */
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/formatters.h"
#include "tevbase/impobj.h"
#include "tevbase/profile.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <memory>

TEV_RX_DEFINE_FILED(TevbImpProfileDef, TevImpProfileDef, &zkrxCreate<TevbImpProfileDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbProfileDef, TevDbProfileDef, &TevbDbProfileDef::create)
TEV_RX_DEFINE_TRANSIENT(TevbDictProfileDef, TevDict)

// ---------------------------------------------------------------------------------------------
// TevbImpProfileDef

double TevbImpProfileDef::getWidth() const {
    return width_;
}

double TevbImpProfileDef::getHeight() const {
    return height_;
}

int32_t TevbImpProfileDef::getShapeType() const {
    return shapeType_;
}

Zkad::ErrorStatus TevbImpProfileDef::setWidth(double width) {
    // Zero is accepted and only a negative width is refused, leaving the stored one unchanged.
    // tevbAddProfileDef passes this status on, while dxfInGroup ignores it.
    if (width < 0.0) return Zkad::eInvalidInput;
    return setField(width_, width);
}

Zkad::ErrorStatus TevbImpProfileDef::setHeight(double height) {
    if (height < 0.0) return Zkad::eInvalidInput;
    return setField(height_, height);
}

Zkad::ErrorStatus TevbImpProfileDef::setShapeType(int32_t type) {
    return setField(shapeType_, type);
}

Zkad::ErrorStatus TevbImpProfileDef::copyFrom(const ZkRxObject* other) {
    // The fields below are assigned directly and not through setField, so write access is tested
    // first, before the base level is copied.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const TevbImpProfileDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpProfileDef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    width_ = src->width_;
    height_ = src->height_;
    shapeType_ = src->shapeType_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpProfileDef::convertUnits(const TevScaleData& data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = TevImpProfileDef::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // Only a conversion that carries a scale scales the nominal sizes.
    if (!data.hasScale) return Zkad::eOk;
    // With a factor of 25.4 a nominal width of 12 becomes 304.8. The base has already done its own
    // conversion by this point, whether or not the data carries a scale.
    const double factor = data.lengthFactor();
    width_ *= factor;
    height_ *= factor;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpProfileDef::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpProfileDef::audit(info);
    if (es != Zkad::eOk) return es;
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    checks.finite(width_, 0.0);
    checks.finite(height_, 0.0);
    return Zkad::eOk;
}

// The three items are read aside and taken only once all of them were read.
template <class Self, class Io> Zkad::ErrorStatus TevbImpProfileDef::walkDwg(Self& self, Io& io) {
    // The locals start from the record's values because the same walk also writes: when writing
    // they are the data that goes out, when reading they are overwritten. A type of -2 goes out as
    // 65534 and comes back as 65534 - 65536 = -2.
    double width = self.width_, height = self.height_;
    uint16_t stored = static_cast<uint16_t>(self.shapeType_);
    io.real(width);
    io.real(height);
    Zkad::ErrorStatus es = io.uint16(stored);
    if (es != Zkad::eOk) return es;
    // The assignments are compiled only into the reading form, which lets the writing form work on
    // a const record.
    if constexpr (Io::isReading()) {
        self.width_ = width;
        self.height_ = height;
        // The four shape kinds 0 to 3 are stored as they are; any larger stored number stands
        // for a negative type (65535 is -1), as the filed pattern codes do.
        self.shapeType_ =
            stored >= 4 ? static_cast<int32_t>(stored) - 65536 : static_cast<int32_t>(stored);
    }
    return io.status();
}

TEVB_DEFINE_FILED_LEVEL(TevbImpProfileDef, TevImpProfileDef)

Zkad::ErrorStatus TevbImpProfileDef::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writeDouble(40, width_);
    filer->writeDouble(41, height_);
    // DXF carries the type as a signed number, so -1 is written as -1 and needs none of the
    // wrapping that walkDwg does.
    filer->writeInt16(63, static_cast<int16_t>(shapeType_));
    return filer->filerStatus();
}

// A negative size is refused by its setter; the stored value stays and reading goes on.
Zkad::ErrorStatus TevbImpProfileDef::dxfInGroup(const ZkDbDxfItem& item) {
    switch (item.groupCode) {
    case 40:
        setWidth(item.real);
        return Zkad::eOk;
    case 41:
        setHeight(item.real);
        return Zkad::eOk;
    case 63:
        // Narrowing to 16 signed bits makes -1 and 65535 both read as -1.
        return setShapeType(static_cast<int16_t>(item.integer));
    default:
        return Zkad::eEndOfObject;
    }
}

// ---------------------------------------------------------------------------------------------
// TevbDbProfileDef

// The forwarders of the definition's operation table.
#define TEV_OPS_FILE "tessaly45/definitions/profiledef.ops"
// The header expands the same operation table into both classes, and here it yields the bodies
// that lead from the database object to its record. The setWidth, setHeight and setShapeType calls
// in tevbAddProfileDef arrive this way. A new operation belongs in the table, so that the
// declarations and the forwarders stay in step.
#define TEV_OPS_DB TevbDbProfileDef
#define TEV_OPS_IMP TevbImpProfileDef
#include "tevbase/opsforward.inc"

// ---------------------------------------------------------------------------------------------
// TevbDictProfileDef

TevbDictProfileDef::TevbDictProfileDef(ZkDbDatabase* db)
    : TevDict(db, kDictionaryName, TevbDbProfileDef::desc(), false) {}

TevbDictProfileDef::TevbDictProfileDef(const ZkDbObject* obj)
    : TevDict(obj, kDictionaryName, TevbDbProfileDef::desc(), false) {}

ZkDbObjectId TevbDictProfileDef::getStandardId(ZkDbDatabase* db) {
    TevbDictProfileDef dict(db);
    // A missing dictionary ends the call here, before an entry is looked up or a definition is
    // allocated.
    if (dict.dictionaryId().isNull()) return {};
    ZkDbObjectId id;
    if (dict.getAt(standardName(), id) == Zkad::eOk) return id;
    auto* def = new TevbDbProfileDef;
    def->setDatabaseDefaults(db);
    if (dict.add(standardName(), def, id) != Zkad::eOk) {
        // A refused definition never reached the drawing, so it is still owned here and must be
        // deleted. After a successful add it belongs to the drawing and may only be closed.
        delete def;
        return {};
    }
    def->close();
    return id;
}

Zkad::ErrorStatus tevbAddProfileDef(ZkDbObjectId& id, const std::string& name,
                                    const TevProfile* shape, ZkDbDatabase* db, int kind,
                                    double nominalWidth, double nominalHeight) {
    // Cleared first so that no failure leaves an old id behind; the new id waits in added and is
    // handed over only at the very end.
    id = ZkDbObjectId();
    if (!db) db = zkdbWorkingDatabase();
    if (!db || !shape) return Zkad::eInvalidInput;
    TevbDictProfileDef dict(db);
    if (!dict.isUsable()) return Zkad::eInvalidInput;
    // Tested before anything is built, so a taken name gets its own status. A refusal by dict.add
    // further down is reported as eInvalidInput whatever its cause.
    if (dict.has(name)) return Zkad::eDuplicateKey;
    // Both sizes must be zero for the shape to supply them. For a shape 300 wide and 200 high, 0
    // and 0 become 300 and 200, but 0 and 150 are stored as given.
    if (tevbToleranceEqual(nominalWidth, 0.0, kTevbTolerance) &&
        tevbToleranceEqual(nominalHeight, 0.0, kTevbTolerance)) {
        nominalWidth = shape->width();
        nominalHeight = shape->height();
    }
    // The smart pointer frees the definition on every early return until the dictionary has
    // accepted it.
    auto def = std::make_unique<TevbDbProfileDef>();
    def->setDatabaseDefaults(db);
    Zkad::ErrorStatus es = def->setProfile(shape, ZkGePoint2d(0, 0));
    // Each step runs only if the one before succeeded, so the first failure is the one returned. A
    // nominal width of -1 stops here with eInvalidInput, and nothing is added to the drawing.
    if (es == Zkad::eOk) es = def->setWidth(nominalWidth);
    if (es == Zkad::eOk) es = def->setHeight(nominalHeight);
    if (es == Zkad::eOk) es = def->setShapeType(kind);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId added;
    if (dict.add(name, def.get(), added) != Zkad::eOk) return Zkad::eInvalidInput;
    // The drawing owns it now.
    def.release()->close();
    id = added;
    return Zkad::eOk;
}

namespace {
// Listing labels of a shape's size; the sizes are length entries in the listing's default form.
constexpr int kLabelHeight = 508;
constexpr int kLabelDiameter = 509;
constexpr int kLabelWidth = 510;
} // namespace

void tevbAddShapeSizeLines(TevListWriter& list, const TevProfile* shape) {
    if (!shape || shape->isEmpty()) return;
    // The empty test above guarantees a first loop. Only this loop decides between the two
    // layouts, so further loops in the shape have no influence on it.
    const TevProfileLoop* outer = shape->getLoop(0);
    // A ring made of one circular arc has to be a full circle, so its width is its diameter and a
    // height line would only repeat it. A circle divided into two arcs fails this test and is
    // listed by width and height.
    if (outer->numCurves() == 1 && outer->curveAt(0)->type() == ZkGe::kCircArc2d) {
        list.item(tevLoadString(tevbResourceModule(), kLabelDiameter),
                  tevFormatLengthDefault(shape->width()));
        return;
    }
    list.item(tevLoadString(tevbResourceModule(), kLabelWidth),
              tevFormatLengthDefault(shape->width()));
    list.item(tevLoadString(tevbResourceModule(), kLabelHeight),
              tevFormatLengthDefault(shape->height()));
}
