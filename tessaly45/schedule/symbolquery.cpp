/*
 * Answers the scheduled values of schematic symbols, some from the symbol itself and some from
 * what it is anchored to. The table routes an id to its getter; the three anchor getters all end
 * in anchorValue, which goes from symbol to anchor and, for the texts, on to the schematic line.
 * The anchor and the line are opened for read and closed again before the value is returned, one
 * after the other and not nested. A missing link in that chain gives an empty text with a good
 * status, so only an object of the wrong class is an error there.
 */
#include "tessaly45/schedule/symbolquery.h"

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/schedule/querysupport.h"
#include "tessaly45/schematic/schematic.h"
#include "tevbase/anchor.h"
#include "tevbase/formatters.h"

TEVB_DEFINE_COMPSPEC(SchematicSymbol)

namespace {

// What the symbol's anchor gives a getter.
enum class AnchorValue { kLineSystemText, kLineSecondText, kZRotation };

// The value of the symbol's anchor to a member: the anchored schematic line's texts, or the
// anchor's Z rotation. The text stays empty without such an anchor or line.
Zkad::ErrorStatus anchorValue(ZkDbObject* obj, AnchorValue what, TevScheduleValue& value) {
    const TevbDbSchematicSymbol* symbol = TevbDbSchematicSymbol::cast(obj);
    if (!symbol) return Zkad::eWrongObjectType;
    // Set before anything can fail, so that each early return below leaves an empty text and not
    // what the value held before.
    value.setText("");
    TevDbAnchor* anchor = nullptr;
    if (symbol->openAnchor(anchor, ZkDb::kForRead) != Zkad::eOk || !anchor) return Zkad::eOk;
    ZkDbObjectId lineId;
    // Only an anchor to a member has the rotation and the reference read here; with another kind
    // lineId stays null.
    if (const auto* member = TevbDbAnchorEntToBSMember::cast(anchor)) {
        // The rotation is complete at this point; leaving lineId null is what keeps it from being
        // overwritten by a line text below.
        if (what == AnchorValue::kZRotation)
            value.setNumberText(tevFormatAngleDefault(member->getZRotation()));
        else
            lineId = member->getReferenceId();
    }
    // Every path that opened the anchor passes here, so a new early return above this line would
    // leave it open. lineId is a local copy and outlives the anchor.
    symbol->closeAnchor(anchor);
    // Ends the rotation case as well as an anchor that refers to nothing.
    if (lineId.isNull()) return Zkad::eOk;
    TevbDbSchematic* line = nullptr;
    if (TevbDbSchematic::openAndCast(line, lineId, ZkDb::kForRead) != Zkad::eOk) return Zkad::eOk;
    std::string text;
    if (what == AnchorValue::kLineSystemText)
        line->getSystemName(text);
    else
        line->getAnnotationText(text);
    // The text is already in a local string, so the line need not stay open while the value is
    // set.
    line->close();
    value.setText(text);
    return Zkad::eOk;
}

// 205 and 206 stand in the getter list alone, which makes them answerable by id without being
// registered.
const TevbQueryTable<TevbQueryTevbDbSchematicSymbol> kSymbolQuery = {
    kTevbTypeThreshold,
    {{200, &TevbQueryTevbDbSchematicSymbol::getSymbolSystemText},
     {201, &TevbQueryTevbDbSchematicSymbol::getSymbolSecondText},
     {202, &TevbQueryTevbDbSchematicSymbol::getLineSystemText},
     {203, &TevbQueryTevbDbSchematicSymbol::getLineSecondText},
     {204, &TevbQueryTevbDbSchematicSymbol::getSystemAbbreviation},
     {205, &TevbQueryTevbDbSchematicSymbol::getViewText},
     {206, &TevbQueryTevbDbSchematicSymbol::getAnchorRotation}},
    {{200, 704}, {201, 661}, {202, 694}, {203, 693}, {204, 703}},
    {}};

} // namespace

TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbSchematicSymbol, TevbQueryTevbDbMvPartBase,
                        TevbDbSchematicSymbol, kSymbolQuery)

Zkad::ErrorStatus TevbQueryTevbDbSchematicSymbol::getSymbolSystemText(ZkDbObject* obj,
                                                                      TevScheduleValue& value) {
    // With true an empty system text falls back to the system names; the annotation below has no
    // such fallback.
    return tevbTextAnswer<TevbDbSchematicSymbol>(*this, obj, value,
                                                 &TevbDbSchematicSymbol::getSystemName, true);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicSymbol::getSymbolSecondText(ZkDbObject* obj,
                                                                      TevScheduleValue& value) {
    return tevbTextAnswer<TevbDbSchematicSymbol>(*this, obj, value,
                                                 &TevbDbSchematicSymbol::getAnnotation);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicSymbol::getLineSystemText(ZkDbObject* obj,
                                                                    TevScheduleValue& value) {
    return anchorValue(obj, AnchorValue::kLineSystemText, value);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicSymbol::getLineSecondText(ZkDbObject* obj,
                                                                    TevScheduleValue& value) {
    return anchorValue(obj, AnchorValue::kLineSecondText, value);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicSymbol::getSystemAbbreviation(ZkDbObject* obj,
                                                                        TevScheduleValue& value) {
    return getFamilySystemAbbreviation(obj, TevbDbSchematicSymbol::desc(), value);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicSymbol::getViewText(ZkDbObject* obj,
                                                              TevScheduleValue& value) {
    const TevbDbSchematicSymbol* symbol = TevbDbSchematicSymbol::cast(obj);
    if (!symbol) return Zkad::eWrongObjectType;
    value.setText("");
    if (!symbol->isIsometric()) {
        value.setText("Ortho");
        return Zkad::eOk;
    }
    // Starts outside the range of names, so a plane that is never filled in shows as an empty
    // text.
    int32_t plane = -1;
    const Zkad::ErrorStatus es = symbol->getIsoPlane(plane);
    // Unlike a missing anchor, a plane that cannot be read is reported as a failure; the text has
    // already been emptied by then.
    if (es != Zkad::eOk) return es;
    static const char* const kPlaneNames[] = {"Iso Left", "Iso Top", "Iso Right"};
    // The range test guards the array index: plane 1 gives "Iso Top", while 3 keeps the empty
    // text.
    if (plane >= 0 && plane <= 2) value.setText(kPlaneNames[plane]);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicSymbol::getAnchorRotation(ZkDbObject* obj,
                                                                    TevScheduleValue& value) {
    return anchorValue(obj, AnchorValue::kZRotation, value);
}
