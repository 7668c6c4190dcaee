/*
 * Turns status values into text in two forms. errorStatusText maps a value to its enumerator's
 * name through a switch, and errorStatusWords derives lower-case words from that name, so a status
 * added to the switch gets both. Neither keeps any state, and a value outside the list still
 * yields text instead of failing.
 */
#include "zk/errorstatus.h"
#include "zk/statuswords.h"

#include <cctype>

namespace Zkad {

// Returns string literals, which live as long as the program, so the caller neither frees nor
// copies them. The values run from -51 to 417 with gaps, which is why they select a case and do
// not index a table.
const char* errorStatusText(ErrorStatus es) {
    // There is no default label, so compilers that warn about unhandled enumerators can point at a
    // status missing here. Two enumerators given the same number would not compile, since case
    // labels must differ.
    switch (es) {
    case eOk:
        return "eOk";
    case eNotImplementedYet:
        return "eNotImplementedYet";
    case eNotApplicable:
        return "eNotApplicable";
    case eInvalidInput:
        return "eInvalidInput";
    case eNullObjectPointer:
        return "eNullObjectPointer";
    case eNullObjectId:
        return "eNullObjectId";
    case eNoInputObject:
        return "eNoInputObject";
    case eKeyNotFound:
        return "eKeyNotFound";
    case eDuplicateKey:
        return "eDuplicateKey";
    case eInvalidIndex:
        return "eInvalidIndex";
    case eDuplicateRecordName:
        return "eDuplicateRecordName";
    case eEmptyLayerKey:
        return "eEmptyLayerKey";
    case eNotABodyWrapper:
        return "eNotABodyWrapper";
    case eWrongDatabase:
        return "eWrongDatabase";
    case eNotOpenForWrite:
        return "eNotOpenForWrite";
    case eEndOfObject:
        return "eEndOfObject";
    case eWrongObjectType:
        return "eWrongObjectType";
    case eBadDxfSequence:
        return "eBadDxfSequence";
    case eWrongSubclassMarker:
        return "eWrongSubclassMarker";
    case eWasOpenedForWrite:
        return "eWasOpenedForWrite";
    case eWasOpenedForUndo:
        return "eWasOpenedForUndo";
    case eGraphBusy:
        return "eGraphBusy";
    case eOnLockedLayer:
        return "eOnLockedLayer";
    case ePropertyLockedByStyle:
        return "ePropertyLockedByStyle";
    case eNoDatabase:
        return "eNoDatabase";
    case eTransformRefused:
        return "eTransformRefused";
    case eLayerNotDisplayed:
        return "eLayerNotDisplayed";
    case eIndexOutOfRange:
        return "eIndexOutOfRange";
    case eDegenerateGeometry:
        return "eDegenerateGeometry";
    case eCoverNeedsTwoFaces:
        return "eCoverNeedsTwoFaces";
    case eReferenceInvalid:
        return "eReferenceInvalid";
    case eMakeMeProxy:
        return "eMakeMeProxy";
    case eKernelFailure:
        return "eKernelFailure";
    case eWasErased:
        return "eWasErased";
    case eUnknownHandle:
        return "eUnknownHandle";
    case eFileNotFound:
        return "eFileNotFound";
    case eFileAccessError:
        return "eFileAccessError";
    case eNotADrawingFile:
        return "eNotADrawingFile";
    case eCorruptDrawingFile:
        return "eCorruptDrawingFile";
    case eNotAModule:
        return "eNotAModule";
    case eNoEntryPoint:
        return "eNoEntryPoint";
    case eAlreadyLoaded:
        return "eAlreadyLoaded";
    case eNotLoaded:
        return "eNotLoaded";
    case eWasNotOpen:
        return "eWasNotOpen";
    case eFilerError:
        return "eFilerError";
    case eModuleInitFailed:
        return "eModuleInitFailed";
    case eFileReadOnly:
        return "eFileReadOnly";
    case eFileHasHardLinks:
        return "eFileHasHardLinks";
    case eSavedFileUnreadable:
        return "eSavedFileUnreadable";
    case eDrawingBeingSaved:
        return "eDrawingBeingSaved";
    case eCannotBeErased:
        return "eCannotBeErased";
    case eObjectFromSession:
        return "eObjectFromSession";
    case eNoSuchProperty:
        return "eNoSuchProperty";
    case eWrongValueType:
        return "eWrongValueType";
    case eSystemValueNotSetA:
        return "eSystemValueNotSetA";
    case eSystemValueNotSetB:
        return "eSystemValueNotSetB";
    case eSystemValueNotSetC:
        return "eSystemValueNotSetC";
    case eParserRepeatedVariable:
        return "eParserRepeatedVariable";
    case eParserNoVariable:
        return "eParserNoVariable";
    case eParserUnbalanced:
        return "eParserUnbalanced";
    case eParserBadEnd:
        return "eParserBadEnd";
    case eNoMaxSizeRecord:
        return "eNoMaxSizeRecord";
    }
    // Reached by a number cast to ErrorStatus that matches no case. The number itself is lost
    // here, so a caller who wants it shown must add it.
    return "eUnknownStatus";
}

// For example, eNotOpenForWrite becomes "not open for write" and eOk becomes "ok". An unlisted
// value goes the same way through eUnknownStatus and gives "unknown status".
std::string errorStatusWords(ErrorStatus es) {
    // A status's name is an "e" and its words run together, each from a capital letter.
    std::string name = errorStatusText(es);
    // The prefix goes only when a capital follows it, so a name that merely starts with the letter
    // e would stay whole. The size test comes first, as name[1] has to be a character of the name.
    if (name.size() > 1 && name[0] == 'e' && std::isupper(static_cast<unsigned char>(name[1])))
        name.erase(0, 1);
    std::string words;
    for (char c : name) {
        // The cast is needed because isupper and tolower are undefined for negative values other
        // than EOF, and plain char may be signed.
        const unsigned char u = static_cast<unsigned char>(c);
        // Nothing has been written at the first capital, so no space leads the text. Each capital
        // counts as a word of its own: eNotABodyWrapper gives "not a body wrapper".
        if (std::isupper(u) && !words.empty()) words += ' ';
        words += static_cast<char>(std::tolower(u));
    }
    return words;
}

} // namespace Zkad
