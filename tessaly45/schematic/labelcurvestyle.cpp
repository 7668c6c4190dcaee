/*
 * Holds the settings that decide what a curve label shows and turns them, for a given member, into
 * the label's text and its box. The record half stores the block, texts, flag word, scale, margin
 * and offset, and files, audits, lists, copies and converts them. The database half reads those
 * settings back, opens the member and builds the text. Its text getters share one path: test the
 * flag, open the member for read, build the text, close the member. labelText picks among the
 * getters by flag bits, and getLabelExtents measures what labelText answers together with the
 * label block.
 */
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tevbase/samevalue.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/partdef.h"
#include "tevbase/asciitext.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/lengthformat.h"
#include "tevbase/textdefaults.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <cmath>
#include <memory>

TEV_RX_DEFINE_FILED(TevbImpLabelCurveStyle, TevbImpDictRecord, &zkrxCreate<TevbImpLabelCurveStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbLabelCurveStyle, TevbDbDictRecord, &TevbDbLabelCurveStyle::create)

namespace {

// Bits 0 to 12 can be reached through isFlagBit and setFlagBit. Filing carries the whole 32-bit
// word, so higher bits read from a file are kept and written again.
constexpr int kBitCount = 13;
// The text height and block scale factor of a drawing without an annotation scale.
constexpr double kNoDrawingAnnotationScale = 12.0;

// Listing labels and lines.
constexpr int kLineBlockAnnotationScaled = 180;
// The kLabel codes caption an item that has a value; the kLine codes are whole lines, printed only
// when their flag bit is set.
constexpr int kLabelBlock = 181;
constexpr int kLabelBlockScale = 182;
constexpr int kLabelDiameterMark = 183;
constexpr int kLabelPrefix = 184;
constexpr int kLabelSeparator = 185;
constexpr int kLineSize = 186;
constexpr int kLabelSuffix = 187;
constexpr int kLineAtOffset = 188;
constexpr int kLineBeside = 189;
constexpr int kLineHorizontal = 190;
constexpr int kLineAlwaysBeside = 191;
constexpr int kLabelText = 192;
constexpr int kLineStyleName = 193;
constexpr int kLineStyleDescription = 194;
constexpr int kLineSystem = 195;

// Closes what it holds on every way out.
template <class T> struct Closing {
    T* object = nullptr;
    // A null object is skipped, so a failed opening leaves nothing to close. Pass this by
    // reference: a copy would close the same object a second time.
    ~Closing() {
        if (object) object->close();
    }
    T* operator->() const { return object; }
};

// Opens the object only long enough to test its class. An id that does not open answers false, so
// setBlockId refuses it and audit reports it. Callers test for the null id first, because null is
// a permitted value.
bool isBlockOrPartDef(const ZkDbObjectId& id) {
    ZkDbObject* obj = nullptr;
    if (zkdbOpenObject(obj, id, ZkDb::kForRead) != Zkad::eOk) return false;
    const bool ok = ZkDbBlockTableRecord::cast(obj) || TevbDbMvPartBaseDef::cast(obj);
    obj->close();
    return ok;
}

bool isTextStyle(const ZkDbObjectId& id) {
    ZkDbObject* obj = nullptr;
    if (zkdbOpenObject(obj, id, ZkDb::kForRead) != Zkad::eOk) return false;
    // The result is taken as a bool before the close, so no pointer into the object is used
    // afterwards.
    const bool ok = ZkDbTextStyleTableRecord::cast(obj) != nullptr;
    obj->close();
    return ok;
}

// The drawing the label boxes are measured in and whose units format the size texts: the style's
// own, which holds the text style and annotation scale the label is drawn with; the services'
// current drawing only for a style in none. The current drawing is null between commands and may
// be another drawing: a label measured there would get the stand-in annotation scale 12 and no
// text style (so no text box at all), or another drawing's scale, and the member's outline would
// break under a label of the wrong size.
ZkDbDatabase* styleDrawing(const ZkDbObject* style) {
    if (ZkDbDatabase* db = style->database()) return db;
    const TevbServiceState* state = tevbServiceState();
    return state ? state->currentDatabase : nullptr;
}

// Serves both as the factor for an annotation-scaled block and as the text height when the text
// style has no fixed one. Without a drawing it is 12.
double annotationScaleOf(const ZkDbDatabase* db) {
    return db ? db->annotationScale() : kNoDrawingAnnotationScale;
}

// Mode 2 stands in when there is no drawing or the drawing has no setup object. Modes 0 to 3 pass
// through and all above 3 become 5, so 3 stays 3 and 4 gives 5.
int unitsModeOf(ZkDbDatabase* db) {
    if (!db || tevDrawingSetupId(db, false).isNull()) return 2;
    const int mode = tevDrawingLinearUnits(db);
    return mode > 3 ? 5 : mode;
}

// Case is ignored, so the default text typed in other letters still counts as the default and can
// be replaced by the annotation text.
bool isDefaultText(const std::string& t) {
    return tevAsciiCompareNoCase(t, kTevDefaultLabelText) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TevbImpLabelCurveStyle

template <class T>
Zkad::ErrorStatus TevbImpLabelCurveStyle::setShownField(T& field, const T& value) {
    // The comparison comes before the write check, so setting the present value succeeds even on
    // an object open only for read, and no graphics change is recorded. A new value needs the
    // object open for write, else the field stays as it was and eWasNotOpen comes back.
    if (tevSameValue(field, value)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = value;
    recordGraphicsModified();
    return Zkad::eOk;
}

// The label block is a block or a part definition, the text style a text style; the null id
// clears either.
Zkad::ErrorStatus TevbImpLabelCurveStyle::setBlockId(const ZkDbObjectId& id) {
    // The present id and the null id pass without a check. For any other id the drawing is tested
    // first, so isBlockOrPartDef opens only ids that passed that test. Both refusals give
    // eNotABodyWrapper and leave the field alone.
    if (id != blockId_ && !id.isNull() &&
        (checkIdOfThisDrawing(id) != Zkad::eOk || !isBlockOrPartDef(id)))
        return Zkad::eNotABodyWrapper;
    return setShownField(blockId_, id);
}

Zkad::ErrorStatus TevbImpLabelCurveStyle::setTextStyleId(const ZkDbObjectId& id) {
    // Same order of tests as in setBlockId: unchanged or null passes, then the drawing is checked,
    // then the class. audit relies on this when it puts the standard text style in.
    if (id != textStyleId_ && !id.isNull() &&
        (checkIdOfThisDrawing(id) != Zkad::eOk || !isTextStyle(id)))
        return Zkad::eNotABodyWrapper;
    return setShownField(textStyleId_, id);
}

#define TEVB_LABEL_STYLE_GET(TYPE, GET, FIELD)                                                     \
    TYPE TevbImpLabelCurveStyle::GET() const {                                                     \
        return FIELD;                                                                              \
    }
// Pairs a plain getter with a setter that goes through setShownField, so these setters share its
// rule: an equal value does nothing, a new one needs write access and records a graphics change.
#define TEVB_LABEL_STYLE_FIELD(TYPE, GET, SET, PARAM, FIELD)                                       \
    TEVB_LABEL_STYLE_GET(TYPE, GET, FIELD)                                                         \
    Zkad::ErrorStatus TevbImpLabelCurveStyle::SET(PARAM value) {                                   \
        return setShownField(FIELD, value);                                                        \
    }
// The two ids take only a getter from the macros, because their setters above must check the
// target before storing it.
TEVB_LABEL_STYLE_GET(ZkDbObjectId, getBlockId, blockId_)
TEVB_LABEL_STYLE_GET(ZkDbObjectId, getTextStyleId, textStyleId_)
TEVB_LABEL_STYLE_FIELD(std::string, getText, setText, const std::string&, text_)
TEVB_LABEL_STYLE_FIELD(std::string, getPrefix, setPrefix, const std::string&, prefix_)
TEVB_LABEL_STYLE_FIELD(std::string, getSizeSeparator, setSizeSeparator, const std::string&,
                       separator_)
TEVB_LABEL_STYLE_FIELD(std::string, getSuffix, setSuffix, const std::string&, suffix_)
TEVB_LABEL_STYLE_FIELD(std::string, getDiameterMark, setDiameterMark, const std::string&,
                       diameterMark_)
TEVB_LABEL_STYLE_FIELD(double, getMargin, setMargin, const double&, margin_)
TEVB_LABEL_STYLE_FIELD(double, getOffset, setOffset, double, offset_)
#undef TEVB_LABEL_STYLE_FIELD
#undef TEVB_LABEL_STYLE_GET

uint32_t TevbImpLabelCurveStyle::getFlags() const {
    return flags_;
}

// The range test comes before the shift, so a bit below 0 or above 12 reads as false and never
// reaches a shift by an invalid amount.
bool TevbImpLabelCurveStyle::isFlagBit(int bit) const {
    return bit >= 0 && bit < kBitCount && (flags_ & (1u << bit)) != 0;
}

// Only the value 1 sets the bit; any other value, 2 or -1 included, clears it. With flags 5 (bits
// 0 and 2), setFlagBit(2, 0) leaves 1. Unlike setShownField it asks for write access even when the
// bit already has the wanted state.
Zkad::ErrorStatus TevbImpLabelCurveStyle::setFlagBit(int bit, int value) {
    if (bit < 0 || bit >= kBitCount) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (value == 1)
        flags_ |= 1u << bit;
    else
        flags_ &= ~(1u << bit);
    return Zkad::eOk;
}

// The numbered forms pass a constant bit that is in range, so their setters can fail only with
// eWasNotOpen.
#define TEVB_LABEL_STYLE_BIT(N)                                                                    \
    bool TevbImpLabelCurveStyle::isFlagBit##N() const {                                            \
        return isFlagBit(N);                                                                       \
    }                                                                                              \
    Zkad::ErrorStatus TevbImpLabelCurveStyle::setFlagBit##N(int value) {                           \
        return setFlagBit(N, value);                                                               \
    }
TEVB_LABEL_STYLE_BIT(0)
TEVB_LABEL_STYLE_BIT(1)
TEVB_LABEL_STYLE_BIT(2)
TEVB_LABEL_STYLE_BIT(3)
TEVB_LABEL_STYLE_BIT(4)
TEVB_LABEL_STYLE_BIT(5)
TEVB_LABEL_STYLE_BIT(6)
TEVB_LABEL_STYLE_BIT(7)
TEVB_LABEL_STYLE_BIT(8)
TEVB_LABEL_STYLE_BIT(9)
TEVB_LABEL_STYLE_BIT(10)
TEVB_LABEL_STYLE_BIT(11)
TEVB_LABEL_STYLE_BIT(12)
#undef TEVB_LABEL_STYLE_BIT

ZkGeScale3d TevbImpLabelCurveStyle::getScale() const {
    return scale_;
}

Zkad::ErrorStatus TevbImpLabelCurveStyle::setScale(const ZkGeScale3d& scale) {
    return setField(scale_, scale);
}

// The class of the source is tested before the base copies, so a source of another class changes
// nothing here. The base level is copied first and its failure stops the copy before this level's
// fields. A new field must be added here as well as in walkDwg and in both DXF methods.
Zkad::ErrorStatus TevbImpLabelCurveStyle::copyFrom(const ZkRxObject* other) {
    const auto* src = TevbImpLabelCurveStyle::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevbImpDictRecord::copyFrom(other);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    blockId_ = src->blockId_;
    text_ = src->text_;
    flags_ = src->flags_;
    scale_ = src->scale_;
    prefix_ = src->prefix_;
    separator_ = src->separator_;
    suffix_ = src->suffix_;
    diameterMark_ = src->diameterMark_;
    margin_ = src->margin_;
    textStyleId_ = src->textStyleId_;
    offset_ = src->offset_;
    return Zkad::eOk;
}

// One walk serves both reading and writing, so the order of these calls is the file layout. Moving
// or inserting a call would shift every later field in existing drawings; a new field belongs at
// the end, behind its own version test.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpLabelCurveStyle::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.blockId_);
    io.text(self.text_);
    io.uint32(self.flags_);
    io.scale3d(self.scale_);
    io.text(self.prefix_);
    io.text(self.separator_);
    io.text(self.suffix_);
    io.text(self.diameterMark_);
    io.real(self.margin_);
    // A level of version 30 ends after the margin and one of version 31 after the text style.
    // Without these tests, reading such a level would run on into data that follows it.
    if (io.above(30)) io.hardPointer(self.textStyleId_);
    if (io.above(31)) io.real(self.offset_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpLabelCurveStyle, TevbImpDictRecord)

Zkad::ErrorStatus TevbImpLabelCurveStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpDictRecord>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            filer->writeObjectId(341, blockId_);
            filer->writeString(300, text_);
            // Group 90 is signed, so a word with bit 31 set goes out as a negative number. The
            // cast back in dxfInFields restores the same bits.
            filer->writeInt32(90, static_cast<int32_t>(flags_));
            filer->writeScale3d(15, scale_);
            filer->writeString(301, prefix_);
            filer->writeString(302, separator_);
            filer->writeString(303, suffix_);
            filer->writeString(304, diameterMark_);
            filer->writeDouble(40, margin_);
            filer->writeObjectId(342, textStyleId_);
            filer->writeDouble(41, offset_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpLabelCurveStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInGroupsUnlessFile<TevbImpDictRecord>(
        this, desc(), filer, [&](const ZkDbDxfItem& item) {
            // Fields are matched by group code, so their order in the file does not matter. The
            // codes must stay the same as those in dxfOutFields.
            switch (item.groupCode) {
            case 15:
                // The scale travels as a point group, its x, y and z being the three factors.
                return setScale(ZkGeScale3d(item.point.x, item.point.y, item.point.z));
            case 40:
                return setMargin(item.real);
            case 41:
                return setOffset(item.real);
            case 90:
                flags_ = static_cast<uint32_t>(item.integer);
                return Zkad::eOk;
            case 300:
                return setShownField(text_, item.text);
            case 301:
                return setShownField(prefix_, item.text);
            case 302:
                return setShownField(separator_, item.text);
            case 303:
                return setShownField(suffix_, item.text);
            case 304:
                return setShownField(diameterMark_, item.text);
            case 341:
                // Both ids are stored without the class test of their setters, since the object
                // they point to need not be loaded yet while a DXF file is being read. A wrong
                // reference is therefore found later, by audit.
                blockId_ = item.id;
                return Zkad::eOk;
            case 342:
                textStyleId_ = item.id;
                return Zkad::eOk;
            default:
                // A code that is none of this level's is answered with eEndOfObject, which leaves
                // the decision about it to the calling reader.
                return Zkad::eEndOfObject;
            }
        });
}

Zkad::ErrorStatus TevbImpLabelCurveStyle::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevbImpDictRecord::audit(info);
    // Without an audit info there is nowhere to report, and without a drawing the ids cannot be
    // judged, so only the base's result is returned. A null id is no error for either reference.
    if (!info || !database()) return es;
    if (!blockId_.isNull() && !isBlockOrPartDef(blockId_)) {
        info->printError(ownerId(), tevbText(kTevbBadReferenceMessage), Zkad::eWrongObjectType,
                         TevDict::standardName());
        info->errorsFound(1);
        // A wrong block is cleared, because a label can do without one. It counts as fixed only
        // when fixing is asked for and the setter succeeds.
        if (info->fixErrors() && setBlockId(ZkDbObjectId()) == Zkad::eOk) info->errorsFixed(1);
    }
    if (!textStyleId_.isNull() && !isTextStyle(textStyleId_)) {
        info->printError(ownerId(), tevbText(kTevbBadReferenceMessage), Zkad::eWrongObjectType,
                         kTevStandardTextStyleName);
        info->errorsFound(1);
        ZkDbObjectId standard;
        // A wrong text style is replaced by the standard one instead of being cleared. The order
        // of the tests matters: the lookup runs only in fixing mode, and the setter then checks
        // the found style like any other id.
        if (info->fixErrors() && tevFindStandardTextStyle(database(), standard) == Zkad::eOk &&
            setTextStyleId(standard) == Zkad::eOk)
            info->errorsFixed(1);
    }
    return es;
}

// Both ids are pushed without a null test. A new id field must be added here too, or its target
// would be absent from the collected references.
void TevbImpLabelCurveStyle::collectReferences(TevReferenceCollector& ids) const {
    TevbImpDictRecord::collectReferences(ids);
    ids.push_back(blockId_);
    ids.push_back(textStyleId_);
}

void TevbImpLabelCurveStyle::list(TevListWriter& out) const {
    TevbImpDictRecord::list(out);
    // Scale and annotation scaling act on the block alone, so they are listed only when there is
    // one.
    if (!blockId_.isNull()) {
        out.item(tevbText(kLabelBlock), blockId_.asString());
        out.item(tevbText(kLabelBlockScale), std::to_string(scale_.sx) + ", " +
                                                 std::to_string(scale_.sy) + ", " +
                                                 std::to_string(scale_.sz));
        if (isFlagBit(1)) out.line(tevbText(kLineBlockAnnotationScaled));
    }
    if (!textStyleId_.isNull()) out.item(tevbText(kTevbStyleLabel), textStyleId_.asString());
    if (!text_.empty()) out.item(tevbText(kLabelText), text_);
    // Prefix, separator, suffix and diameter mark are used only by the size text, which needs bit
    // 0; without that bit they have no effect on the label and are not listed.
    if (isFlagBit(0)) {
        out.line(tevbText(kLineSize));
        out.item(tevbText(kLabelPrefix), prefix_);
        out.item(tevbText(kLabelSeparator), separator_);
        out.item(tevbText(kLabelSuffix), suffix_);
        out.item(tevbText(kLabelDiameterMark), diameterMark_);
    }
    // Pairs of flag bit and line, printed in this order; bit 10 comes before bit 9.
    const std::pair<int, int> lines[] = {{2, kLineSystem},        {3, kLineStyleDescription},
                                         {4, kLineStyleName},     {7, kLineHorizontal},
                                         {10, kLineAlwaysBeside}, {9, kLineBeside},
                                         {11, kLineAtOffset}};
    for (const auto& l : lines)
        if (isFlagBit(l.first)) out.line(tevbText(l.second));
}

Zkad::ErrorStatus TevbImpLabelCurveStyle::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpDictRecord::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // With these defaults a rectangular profile whose sizes format as 12 and 8 reads "12x8". The
    // text code %%c draws the diameter sign. Only bit 0 is added, so the other flags keep their
    // state.
    separator_ = "x";
    diameterMark_ = "%%c";
    flags_ |= 1u;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpLabelCurveStyle::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpDictRecord::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // Margin and offset follow every conversion, as lengths (by the size of the X factor: a
    // mirrored scale must not turn the margin round the label).
    const double f = data.lengthFactor();
    // A factor of 1 leaves both values equal, so setShownField records no change. With factor 25.4
    // a margin of 2 becomes 50.8.
    setShownField(margin_, margin_ * f);
    setShownField(offset_, offset_ * f);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbDbLabelCurveStyle

namespace {

// The member a text is made for, opened for read as a building-service member; eInvalidInput,
// nothing opened, when the style does not show that text (shown false).
Zkad::ErrorStatus openMember(const ZkDbObjectId& id, Closing<TevbDbBuildingServiceMember>& out,
                             bool shown) {
    if (!shown) return Zkad::eInvalidInput;
    ZkDbObject* obj = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    out.object = TevbDbBuildingServiceMember::cast(obj);
    // The object did open but is no building-service member. It has to be closed here, because out
    // holds null and its destructor would skip it.
    if (!out.object) {
        obj->close();
        return Zkad::eWrongObjectType;
    }
    return Zkad::eOk;
}

// The size text of a profile definition: prefix, the sizes, suffix. Leaves text on failure.
Zkad::ErrorStatus profileSizeText(const TevbDbLabelCurveStyle& style, const ZkDbObjectId& profileId,
                                  const ZkGeMatrix3d& memberCs, const ZkGeVector3d& viewDirection,
                                  std::string& text) {
    TevbDbProfileDef* def = nullptr;
    Zkad::ErrorStatus es = TevbDbProfileDef::openAndCast(def, profileId, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    // The needed values are copied out and the definition is closed at once, so it is not held
    // open while the drawing's units are looked up.
    const int kind = def->getShapeType();
    double d1 = def->getWidth(), d2 = def->getHeight();
    def->close();
    ZkDbDatabase* db = styleDrawing(&style);
    const int mode = unitsModeOf(db);
    // Four places stand in when there is no drawing to ask.
    const int precision = db ? tevDrawingLinearPrecision(db) : 4;
    std::string t = style.getPrefix();
    // Shape type 1 shows one size with the diameter mark after it, so the second size is not used:
    // a width formatted as 10 gives "10%%c" between prefix and suffix.
    if (kind == 1) {
        t += tevFormatLength(d1, mode, precision) + style.getDiameterMark();
    } else {
        ZkGePoint3d o;
        ZkGeVector3d x, y, z;
        memberCs.getCoordSystem(o, x, y, z);
        // The sizes change places when the member's Z axis lies across the view, unless the view
        // runs along its X axis. Take X (1,0,0), Z (0,0,1) and sizes 12 by 8: seen along (0,0,1)
        // the text is "12x8", seen along (0,1,0) it is "8x12", and seen along (1,0,0) it stays
        // "12x8".
        if (z.isPerpendicularTo(viewDirection) && !x.isParallelTo(viewDirection)) std::swap(d1, d2);
        t += tevFormatLength(d1, mode, precision) + style.getSizeSeparator() +
             tevFormatLength(d2, mode, precision);
    }
    text = t + style.getSuffix();
    return Zkad::eOk;
}

// The size text's fall-back: an empty or default text becomes the annotation text, framed by
// prefix and suffix when it is not empty.
void annotationFallback(const TevbDbLabelCurveStyle& style, const TevbDbBuildingServiceMember& m,
                        std::string& text) {
    // The text is input as well as output: a size already built by profileSizeText stays, and so
    // does a caller's own text when no profile gave a size.
    if (!text.empty() && !isDefaultText(text)) return;
    std::string annotation;
    if (m.getAnnotationText(annotation) != Zkad::eOk) annotation.clear();
    // Prefix and suffix are never shown alone. With no annotation the text ends up empty, even if
    // it was the default text before, and labelText decides what replaces it.
    text = annotation.empty() ? annotation : style.getPrefix() + annotation + style.getSuffix();
}

// Opens the member a text is made for (as openMember does) and hands it to body; answers the
// opening's refusal, else eOk.
template <class Body>
Zkad::ErrorStatus withMember(const ZkDbObjectId& id, bool shown, Body&& body) {
    // The holder closes the member after body returns, so body must not keep the reference. When
    // the opening is refused body does not run and the caller's output stays untouched.
    Closing<TevbDbBuildingServiceMember> m;
    const Zkad::ErrorStatus es = openMember(id, m, shown);
    if (es != Zkad::eOk) return es;
    body(*m.object);
    return Zkad::eOk;
}

// The text of the member's style that get() reads from its record; empty when the style does
// not open.
template <class Get> std::string styleText(const TevbDbBuildingServiceMember& m, Get&& get) {
    // The text is copied into t before the record is closed, so get must answer a string of its
    // own and not something that points into the record.
    std::string t;
    TevbDbDictRecord* record = nullptr;
    if (TevbDbDictRecord::openAndCast(record, m.getStyleId(), ZkDb::kForRead) == Zkad::eOk) {
        t = get(*record);
        record->close();
    }
    return t;
}

// The system and profile of the member's connector nearest to point; false when it has none.
bool nearestConnector(const TevbDbBuildingServiceMember& m, const ZkGePoint3d& point,
                      ZkDbObjectId& systemId, ZkDbObjectId& profileId) {
    // Position, index and direction are filled because the call asks for them, and are then
    // dropped.
    ZkGePoint3d at;
    int32_t index = 0;
    ZkGeVector3d direction;
    return m.getNearestConnector(point, at, index, systemId, profileId, direction) == Zkad::eOk;
}

// The abbreviation of a system definition, else its name, else the default text.
void systemText(const ZkDbObjectId& systemId, std::string& text) {
    std::string t;
    TevbDbSystemDef* def = nullptr;
    if (TevbDbSystemDef::openAndCast(def, systemId, ZkDb::kForRead) == Zkad::eOk) {
        // The same string takes both tries, so it is cleared after a failed one to keep a
        // half-filled value out of the label. A system with no abbreviation but the name "Supply"
        // gives "Supply".
        if (def->getAbbreviation(t) != Zkad::eOk) t.clear();
        if (t.empty() && def->getName(t) != Zkad::eOk) t.clear();
        def->close();
    }
    text = t.empty() ? std::string(kTevDefaultLabelText) : t;
}

} // namespace

Zkad::ErrorStatus TevbDbLabelCurveStyle::getSizeText(const ZkDbObjectId& member,
                                                     const ZkGeVector3d& viewDirection,
                                                     std::string& text) const {
    return withMember(member, isFlagBit0(), [&](TevbDbBuildingServiceMember& m) {
        ZkGeMatrix3d cs;
        m.getEcs(cs);
        ZkDbObjectId profileId;
        TevbDbDictRecord* record = nullptr;
        if (TevbDbDictRecord::openAndCast(record, m.getStyleId(), ZkDb::kForRead) == Zkad::eOk) {
            // A style that answers eInvalidInput for its profile is asked for start profile 1
            // instead. Any other status is taken as it is, and an id still null leads to the
            // annotation text.
            if (record->getProfileId(profileId) == Zkad::eInvalidInput)
                record->getStartProfileId(1, profileId);
            record->close();
        }
        // A definition that does not open leaves the text as it was, and annotationFallback then
        // deals with it. The method still answers eOk, since only the opening of the member can
        // refuse.
        if (!profileId.isNull()) profileSizeText(*this, profileId, cs, viewDirection, text);
        annotationFallback(*this, m, text);
    });
}

Zkad::ErrorStatus TevbDbLabelCurveStyle::getSizeTextAtPoint(const ZkDbObjectId& member,
                                                            const ZkGePoint3d& point,
                                                            const ZkGeVector3d& viewDirection,
                                                            std::string& text) const {
    return withMember(member, isFlagBit0(), [&](TevbDbBuildingServiceMember& m) {
        ZkDbObjectId systemId, profileId;
        // The profile comes from the connector nearest to the point instead of the member's style,
        // so the size can differ along one member. Without a connector or a profile the annotation
        // text is the way out.
        if (nearestConnector(m, point, systemId, profileId) && !profileId.isNull()) {
            ZkGeMatrix3d cs;
            m.getEcs(cs);
            profileSizeText(*this, profileId, cs, viewDirection, text);
        }
        annotationFallback(*this, m, text);
    });
}

Zkad::ErrorStatus TevbDbLabelCurveStyle::getSystemText(const ZkDbObjectId& member,
                                                       std::string& text) const {
    // Uses the system of the member itself; getSystemTextAtPoint uses that of the nearest
    // connector.
    return withMember(member, isFlagBit2(),
                      [&](TevbDbBuildingServiceMember& m) { systemText(m.getSystemId(), text); });
}

Zkad::ErrorStatus TevbDbLabelCurveStyle::getSystemTextAtPoint(const ZkDbObjectId& member,
                                                              const ZkGePoint3d& point,
                                                              std::string& text) const {
    return withMember(member, isFlagBit2(), [&](TevbDbBuildingServiceMember& m) {
        ZkDbObjectId systemId, profileId;
        // A connector whose system does not open also ends in the default text, by way of
        // systemText.
        if (nearestConnector(m, point, systemId, profileId))
            systemText(systemId, text);
        else
            text = kTevDefaultLabelText;
    });
}

Zkad::ErrorStatus TevbDbLabelCurveStyle::getStyleDescriptionText(const ZkDbObjectId& member,
                                                                 std::string& text) const {
    return withMember(member, isFlagBit3(), [&](TevbDbBuildingServiceMember& m) {
        const std::string t =
            styleText(m, [](TevbDbDictRecord& record) { return record.description(); });
        text = t.empty() ? std::string(kTevDefaultLabelText) : t;
    });
}

Zkad::ErrorStatus TevbDbLabelCurveStyle::getStyleNameText(const ZkDbObjectId& member,
                                                          std::string& text) const {
    return withMember(member, isFlagBit4(), [&](TevbDbBuildingServiceMember& m) {
        // A text handed in by the caller wins over the style's name, so pass an empty string to
        // get the name.
        if (!text.empty()) return;
        // The display name is preferred and the record's name is second. Unlike the description, a
        // missing name leaves the text empty, which lets labelText show a block without text.
        text = styleText(m, [](TevbDbDictRecord& record) {
            std::string name = record.displayName();
            if (name.empty() && record.getName(name) != Zkad::eOk) name.clear();
            return name;
        });
    });
}

Zkad::ErrorStatus TevbDbLabelCurveStyle::getAnnotationText(const ZkDbObjectId& member,
                                                           std::string& text) const {
    // No flag is tested here; labelText checks bit 6 before it calls, and other callers get the
    // text whatever the flags say.
    return withMember(member, true, [&](TevbDbBuildingServiceMember& m) {
        std::string t;
        if (m.getAnnotationText(t) != Zkad::eOk) t.clear();
        text = t.empty() ? std::string(kTevDefaultLabelText) : t;
    });
}

Zkad::ErrorStatus TevbDbLabelCurveStyle::getFlowDirection(const ZkDbObjectId& member,
                                                          int& flow) const {
    return withMember(member, isFlagBit12(), [&](TevbDbBuildingServiceMember& m) {
        // A member without connection components leaves flow as the caller set it, so give it a
        // start value.
        if (m.getConnectionComponentCount() < 1) return;
        const TevbConnectionComponentMember* c = m.findConnectionComponentByKey(1);
        // Flow is 0 only when the component with key 1 exists and its direction is 2. Any other
        // direction, and a missing component, give 1.
        flow = c && c->getFlowDirection() == 2 ? 0 : 1;
    });
}

std::string TevbDbLabelCurveStyle::labelText(const ZkDbObjectId& member,
                                             const ZkGeVector3d& viewDirection) const {
    std::string t;
    // The first set bit in the order 0, 2, 3, 4, 6 decides, and only 0 and 2 combine. Size "12x8"
    // and system "SA" give "12x8 SA", while bits 2 and 3 together show the system alone. Refusals
    // of the getters are not passed on; they leave t empty for the tests at the end.
    if (isFlagBit0()) {
        getSizeText(member, viewDirection, t);
        if (isFlagBit2()) {
            std::string system;
            if (getSystemText(member, system) == Zkad::eOk && !system.empty()) {
                if (!t.empty()) t += " ";
                t += system;
            }
        }
    } else if (isFlagBit2()) {
        getSystemText(member, t);
    } else if (isFlagBit3()) {
        getStyleDescriptionText(member, t);
    } else if (isFlagBit4()) {
        getStyleNameText(member, t);
    } else if (isFlagBit6()) {
        getAnnotationText(member, t);
    } else {
        t = getText();
    }
    const bool hasBlock = !getBlockId().isNull();
    // Without a block an empty text would leave nothing to see, so the default text steps in. With
    // a block a single space means no text: " " becomes empty, while without a block it stays " ".
    if (t.empty() && !hasBlock) t = kTevDefaultLabelText;
    if (t == " " && hasBlock) t.clear();
    return t;
}

namespace {

// The joined extents of the entities of a block; empty when none measures.
ZkDbExtents blockExtents(const ZkDbObjectId& blockId) {
    ZkDbExtents box;
    ZkDbBlockTableRecord* block = nullptr;
    if (zkdbOpenObject(block, blockId, ZkDb::kForRead) != Zkad::eOk) return box;
    // Entities that do not open or have no extents are passed over, so one of them does not spoil
    // the box of the rest. The result is in the block's own coordinates; getLabelExtents scales
    // it.
    for (const ZkDbObjectId& id : block->entityIds()) {
        ZkDbEntity* entity = nullptr;
        if (zkdbOpenObject(entity, id, ZkDb::kForRead) != Zkad::eOk) continue;
        ZkDbExtents e;
        if (entity->getGeomExtents(e) == Zkad::eOk && !e.isEmpty()) box.addExt(e);
        entity->close();
    }
    block->close();
    return box;
}

} // namespace

// Both ways out answer eOk. A member that does not open still yields a box, because labelText then
// falls back to the default text or leaves the block alone to be measured.
Zkad::ErrorStatus TevbDbLabelCurveStyle::getLabelExtents(const ZkDbObjectId& member,
                                                         ZkGeBoundBlock3d& out) const {
    ZkDbDatabase* db = styleDrawing(this);
    const double annotation = annotationScaleOf(db);
    // The label block's box.
    ZkDbExtents blockBox;
    const ZkDbObjectId blockId = getBlockId();
    if (!blockId.isNull()) {
        std::vector<ZkDbObjectId> blocks;
        TevbDbMvPartBaseDef* def = nullptr;
        // The id may be a part definition or a plain block, as setBlockId allows. A definition is
        // asked for its blocks under 6, and under 0 only when that gives none; an id that does not
        // open as a definition is taken as the block itself.
        if (TevbDbMvPartBaseDef::openAndCast(def, blockId, ZkDb::kForRead) == Zkad::eOk) {
            TevbViewBlockMap map;
            def->collectViewBlockMap(6, map);
            if (map.empty()) def->collectViewBlockMap(0, map);
            for (const auto& entry : map)
                blocks.push_back(entry.second);
            def->close();
        } else {
            blocks.push_back(blockId);
        }
        for (const ZkDbObjectId& id : blocks) {
            const ZkDbExtents e = blockExtents(id);
            if (!e.isEmpty()) blockBox.addExt(e);
        }
        if (!blockBox.isEmpty()) {
            ZkGeScale3d s = getScale();
            // With bit 1 the annotation scale multiplies all three factors: scale 0.5 at
            // annotation scale 48 gives 24, so a block 2 wide measures 48.
            if (isFlagBit1())
                s = ZkGeScale3d(s.sx * annotation, s.sy * annotation, s.sz * annotation);
            auto scaled = [&](const ZkGePoint3d& p) {
                return ZkGePoint3d(p.x * s.sx, p.y * s.sy, p.z * s.sz);
            };
            // The scaled corners go into a fresh box because a negative factor swaps them: 0 to 2
            // with factor -1 gives 0 and -2, which addPoint sorts into -2 to 0.
            ZkDbExtents b;
            b.addPoint(scaled(blockBox.minPoint));
            b.addPoint(scaled(blockBox.maxPoint));
            blockBox = b;
        }
    }
    // The text's box, measured in the style's text style, else the drawing's standard one; with
    // neither the text has no box.
    ZkDbExtents textBox;
    // The method takes no view direction, so the text is built as seen along the Z axis. This
    // settles which size comes first in a size text.
    const std::string label = labelText(member, ZkGeVector3d::kZAxis);
    ZkDbObjectId styleId = getTextStyleId();
    if (styleId.isNull()) tevFindStandardTextStyle(db, styleId);
    ZkDbTextStyleTableRecord* textStyle = nullptr;
    if (!label.empty() && !styleId.isNull() &&
        zkdbOpenObject(textStyle, styleId, ZkDb::kForRead) == Zkad::eOk) {
        // The annotation scale is the height unless the text style has a fixed size. At annotation
        // scale 48 a style of size 0 gives 48, and one of size 3 gives 3.
        double height = annotation;
        if (std::fabs(textStyle->textSize()) > kTevbTolerance) height = textStyle->textSize();
        textStyle->close();
        ZkDbMText measure;
        // Middle-centre attachment lays the text evenly round the origin, so its box can be joined
        // with the block's box without being moved.
        measure.setAttachment(ZkDbMText::kMiddleCenter);
        // A height that is not positive and finite is not set; the measuring text then keeps its
        // own default height.
        if (height > 0.0 && std::isfinite(height)) measure.setTextHeight(height);
        measure.setContents(label);
        ZkDbExtents e;
        if (measure.getGeomExtents(e) == Zkad::eOk && !e.isEmpty()) {
            // The margin widens the text's box on four sides and leaves its depth alone: -5 to 5
            // with margin 1 becomes -6 to 6. The block's box gets no margin.
            const double m = getMargin();
            e.minPoint = ZkGePoint3d(e.minPoint.x - m, e.minPoint.y - m, e.minPoint.z);
            e.maxPoint = ZkGePoint3d(e.maxPoint.x + m, e.maxPoint.y + m, e.maxPoint.z);
            textBox = e;
        }
    }
    ZkDbExtents box = blockBox;
    if (!textBox.isEmpty()) box.addExt(textBox);
    if (box.isEmpty()) {
        // With nothing to measure the answer is a unit block at the origin, so the caller still
        // gets a block with three sides of length 1.
        out.set(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                ZkGeVector3d::kZAxis);
        return Zkad::eOk;
    }
    // A side shorter than the tolerance becomes 1, so that no side vector has zero length. Flat
    // text of 10 by 2 by 0 comes out as 10 by 2 by 1, based at the box's lowest corner.
    auto size = [](double d) { return std::fabs(d) < kTevbTolerance ? 1.0 : d; };
    out.set(box.minPoint, ZkGeVector3d(size(box.maxPoint.x - box.minPoint.x), 0, 0),
            ZkGeVector3d(0, size(box.maxPoint.y - box.minPoint.y), 0),
            ZkGeVector3d(0, 0, size(box.maxPoint.z - box.minPoint.z)));
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbDictLabelCurveStyle

TEVB_DEFINE_DRAWING_DICT(TevbDictLabelCurveStyle, "TEVB_LABELCURVE_STYLES", TevbDbLabelCurveStyle,
                         true)

// The forwarders of the style's operation table.
#define TEV_OPS_FILE "tessaly45/schematic/labelcurvestyle.ops"
#define TEV_OPS_DB TevbDbLabelCurveStyle
#define TEV_OPS_IMP TevbImpLabelCurveStyle
#include "tevbase/opsforward.inc"
