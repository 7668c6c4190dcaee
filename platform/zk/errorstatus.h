#pragma once

// The one status type of the host runtime. Every operation that can fail returns one of these
// values; the numbers are part of the modules' contract and never change.
namespace Zkad {

enum ErrorStatus : int {
    eOk = 0,
    eNotImplementedYet = 1, // also: DXF output to a file filer
    eNotApplicable = 2,
    eInvalidInput = 3,
    eNullObjectPointer = 15,
    eNullObjectId = 16,
    eNoInputObject = 20,
    eKeyNotFound = 22,
    eDuplicateKey = 23,
    eInvalidIndex = 24,
    eDuplicateRecordName = 26, // a name already in a list (compared ignoring case)
    eEmptyLayerKey = 33,
    eNotABodyWrapper = 34,
    eWrongDatabase = 35,   // an id of another drawing, or a block of an external reference
    eEndOfObject = 41,     // normal end of a DXF item loop
    eNotOpenForWrite = 45, // an open that could not be raised to write access
    eWrongObjectType = 46,
    eBadDxfSequence = 51,
    eWrongSubclassMarker = 52,
    eWasOpenedForWrite = 83,
    eWasOpenedForUndo = 84,
    eGraphBusy = 85,
    eOnLockedLayer = 87,
    ePropertyLockedByStyle = 91,
    eNoDatabase = 124,
    eTransformRefused = 150,
    eIndexOutOfRange = 151,
    eDegenerateGeometry = 157, // a move by a vector of no length, a curve of no extent
    eLayerNotDisplayed = 173,  // on a layer that is off or frozen
    eCoverNeedsTwoFaces = 191,
    eReferenceInvalid = 192,
    eMakeMeProxy = 301, // data written by a newer class version
    eKernelFailure = 337,

    // Statuses of our own stand-in host that the modules never name themselves.
    eWasErased = 400,
    eUnknownHandle = 401,
    eFileNotFound = 402,
    eFileAccessError = 403,
    eNotADrawingFile = 404,
    eCorruptDrawingFile = 405,
    eNotAModule = 406,
    eNoEntryPoint = 407,
    eAlreadyLoaded = 408,
    eNotLoaded = 409,
    eWasNotOpen = 410,
    eFilerError = 411,
    eModuleInitFailed = 412,
    eFileReadOnly = 413,        // a save over a drawing file its user may not write
    eFileHasHardLinks = 414,    // a save over a drawing file that has other names (hard links)
    eSavedFileUnreadable = 415, // a save whose new file did not read back: the old file stays
    eDrawingBeingSaved = 416,   // an object added to a drawing while a save writes it
    eCannotBeErased = 417,      // an erase of an object the drawing cannot be without (a layout)

    // The modules' own negative values.
    eObjectFromSession = -26,
    eNoSuchProperty = -27,
    eWrongValueType = -28,
    eSystemValueNotSetC = -35, // a system definition's value C is not set
    eSystemValueNotSetA = -37,
    eSystemValueNotSetB = -38,
    eParserRepeatedVariable = -44, // one parameter twice in a linear equation
    eParserNoVariable = -45,
    eParserUnbalanced = -46,
    eParserBadEnd = -47,
    eNoMaxSizeRecord = -51,
};

// Name of a status for messages and the host's output; "eUnknown(<n>)" style text is left to
// callers for values that are not in the list.
const char* errorStatusText(ErrorStatus es);

} // namespace Zkad
