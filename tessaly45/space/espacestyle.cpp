/*
 * Implements a space style that adds one text to the architectural space style, and files it. The
 * database class opens its implementation for reading or writing and passes the call on; the
 * implementation runs the base class's step first and handles its own text only if that succeeded.
 * Settings can also be taken over from another space style, and a sample space can be built from
 * the style's default width and depth.
 */
#include "tessaly45/space/espacestyle.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/space/espace.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/preferences.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <memory>

TEV_RX_DEFINE_FILED(TevbImpESpaceStyle, TevImpSpaceStyle, &zkrxCreate<TevbImpESpaceStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbESpaceStyle, TevDbSpaceStyle, &TevbDbESpaceStyle::create)

Zkad::ErrorStatus TevbImpESpaceStyle::setExtraText(const std::string& text) {
    return setField(extraText_, text);
}

// The cast comes before the base copy, so a source of another class is refused with nothing
// changed.
Zkad::ErrorStatus TevbImpESpaceStyle::copyFrom(const ZkRxObject* other) {
    const auto* src = TevbImpESpaceStyle::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevImpSpaceStyle::copyFrom(other);
    if (es != Zkad::eOk) return es;
    return setField(extraText_, src->extraText_);
}

Zkad::ErrorStatus TevbImpESpaceStyle::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevImpSpaceStyle::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    return setExtraText(std::string());
}

// Leaves extraText_ alone, even when the source is itself an engineering style, because the source
// is read only as a TevImpSpaceStyle.
Zkad::ErrorStatus TevbImpESpaceStyle::copyFromSpaceStyle(const ZkDbObjectId& styleId) {
    ZkDbObjectPointer<TevDbSpaceStyle> source(styleId, ZkDb::kForRead);
    if (!source) return source.openStatus();
    const auto* src = TevImpSpaceStyle::cast(source->imp());
    if (!src) return Zkad::eWrongObjectType;
    // Checked once before the first setter, so a style not open for write is left wholly
    // unchanged.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    setDisplayName(src->displayName());
    setDescription(src->description());
    for (auto which : {kCalculationMode, kShapeMode, kNamingMode})
        setMode(which, src->getMode(which));
    // Relies on the enumerators running without gaps from kThickness up to kDoubleCount; a value
    // placed before kThickness is not copied here.
    for (int i = kThickness; i < kDoubleCount; ++i)
        setValue(static_cast<DoubleValue>(i), src->getValue(static_cast<DoubleValue>(i)));
    // The default height goes last, after the values it is checked against.
    setValue(kDefaultHeight, src->getValue(kDefaultHeight));
    return Zkad::eOk;
}

// One walk serves reading and writing, so the order of the calls here is the stored layout.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpESpaceStyle::walkDwg(Self& self, Io& io) {
    io.text(self.extraText_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpESpaceStyle, TevImpSpaceStyle)

// The DXF level is the marker and the version only: the extra text is filed in DWG alone.
Zkad::ErrorStatus TevbImpESpaceStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevImpSpaceStyle>(this, desc(), filer,
                                                       [] { return Zkad::eOk; });
}

// The reader takes no groups of its own, so extraText_ keeps what it held before.
Zkad::ErrorStatus TevbImpESpaceStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevImpSpaceStyle>(this, desc(), filer,
                                                      [](int16_t) { return Zkad::eOk; });
}

// An empty result can also mean that the implementation was not available for reading.
std::string TevbDbESpaceStyle::getExtraText() const {
    const TevbImpESpaceStyle* imp = getImpForRead();
    return imp ? imp->getExtraText() : std::string();
}

Zkad::ErrorStatus TevbDbESpaceStyle::setExtraText(const std::string& text) {
    TevbImpESpaceStyle* imp = getImpForWrite();
    return imp ? imp->setExtraText(text) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevbDbESpaceStyle::copyFromSpaceStyle(const ZkDbObjectId& styleId) {
    TevbImpESpaceStyle* imp = getImpForWrite();
    return imp ? imp->copyFromSpaceStyle(styleId) : Zkad::eWasNotOpen;
}

TevbDbESpace* TevbDbESpaceStyle::createSampleObject() const {
    auto space = std::make_unique<TevbDbESpace>();
    ZkDbDatabase* db = database();
    if (TevbImpESpace* imp = space->getImpForWrite()) {
        imp->setStyleId(objectId());
        // A style that is in no drawing has no database, and the defaults are then skipped.
        if (db) imp->setDatabaseDefaults(db);
    }
    const double w = getValue(TevImpSpaceStyle::kDefaultWidth);
    const double d = getValue(TevImpSpaceStyle::kDefaultDepth);
    TevSegmentRing ring;
    // Each side starts where the last one ended, counter-clockwise for positive sizes: width 4 and
    // depth 3 give (0,0), (4,0), (4,3), (0,3) and back to (0,0).
    ring.append(std::make_unique<TevGeSegment2d>(ZkGePoint2d(0, 0), ZkGePoint2d(w, 0)));
    ring.append(std::make_unique<TevGeSegment2d>(ZkGePoint2d(w, 0), ZkGePoint2d(w, d)));
    ring.append(std::make_unique<TevGeSegment2d>(ZkGePoint2d(w, d), ZkGePoint2d(0, d)));
    ring.append(std::make_unique<TevGeSegment2d>(ZkGePoint2d(0, d), ZkGePoint2d(0, 0)));
    TevSegmentProfile profile;
    // A style without size gives a space without boundary.
    if (profile.addRing(std::move(ring)) == Zkad::eOk) {
        // The sides are still plain segments here; setProfile turns them into named surfaces.
        if (TevbImpESpace* imp = space->getImpForWrite()) imp->setProfile(profile);
    }
    return space.release();
}

// Styles are found in a drawing under this key, so changing it would lose those already stored.
TEVB_DEFINE_DRAWING_DICT(TevbDictESpaceStyle, "TEVB_ESPACE_STYLE", TevbDbESpaceStyle, true)
