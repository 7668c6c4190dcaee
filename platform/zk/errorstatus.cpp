#include "zk/errorstatus.h"

namespace Zkad {

const char* errorStatusText(ErrorStatus es) {
    switch (es) {
    case eOk: return "eOk";
    case eNotImplementedYet: return "eNotImplementedYet";
    case eNotApplicable: return "eNotApplicable";
    case eInvalidInput: return "eInvalidInput";
    case eNullObjectPointer: return "eNullObjectPointer";
    case eNullObjectId: return "eNullObjectId";
    case eNoInputObject: return "eNoInputObject";
    case eKeyNotFound: return "eKeyNotFound";
    case eDuplicateKey: return "eDuplicateKey";
    case eInvalidIndex: return "eInvalidIndex";
    case eEmptyLayerKey: return "eEmptyLayerKey";
    case eNotABodyWrapper: return "eNotABodyWrapper";
    case eWrongDatabase: return "eWrongDatabase";
    case eEndOfObject: return "eEndOfObject";
    case eWrongObjectType: return "eWrongObjectType";
    case eBadDxfSequence: return "eBadDxfSequence";
    case eWrongSubclassMarker: return "eWrongSubclassMarker";
    case eWasOpenedForWrite: return "eWasOpenedForWrite";
    case eWasOpenedForUndo: return "eWasOpenedForUndo";
    case eGraphBusy: return "eGraphBusy";
    case eOnLockedLayer: return "eOnLockedLayer";
    case ePropertyLockedByStyle: return "ePropertyLockedByStyle";
    case eNoDatabase: return "eNoDatabase";
    case eTransformRefused: return "eTransformRefused";
    case eIndexOutOfRange: return "eIndexOutOfRange";
    case eCoverNeedsTwoFaces: return "eCoverNeedsTwoFaces";
    case eReferenceInvalid: return "eReferenceInvalid";
    case eMakeMeProxy: return "eMakeMeProxy";
    case eKernelFailure: return "eKernelFailure";
    case eWasErased: return "eWasErased";
    case eUnknownHandle: return "eUnknownHandle";
    case eFileNotFound: return "eFileNotFound";
    case eFileAccessError: return "eFileAccessError";
    case eNotADrawingFile: return "eNotADrawingFile";
    case eCorruptDrawingFile: return "eCorruptDrawingFile";
    case eNotAModule: return "eNotAModule";
    case eNoEntryPoint: return "eNoEntryPoint";
    case eAlreadyLoaded: return "eAlreadyLoaded";
    case eNotLoaded: return "eNotLoaded";
    case eWasNotOpen: return "eWasNotOpen";
    case eFilerError: return "eFilerError";
    case eModuleInitFailed: return "eModuleInitFailed";
    case eObjectFromSession: return "eObjectFromSession";
    case eNoSuchProperty: return "eNoSuchProperty";
    case eWrongValueType: return "eWrongValueType";
    case eSystemValueNotSetA: return "eSystemValueNotSetA";
    case eSystemValueNotSetB: return "eSystemValueNotSetB";
    case eSystemValueNotSetC: return "eSystemValueNotSetC";
    case eParserRepeatedVariable: return "eParserRepeatedVariable";
    case eParserNoVariable: return "eParserNoVariable";
    case eParserUnbalanced: return "eParserUnbalanced";
    case eParserBadEnd: return "eParserBadEnd";
    case eNoMaxSizeRecord: return "eNoMaxSizeRecord";
    }
    return "eUnknownStatus";
}

} // namespace Zkad
