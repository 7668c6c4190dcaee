#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevarchbase/space.h"
#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"
#include "tevbase/dict.h"

#include <string>

class TevbDbESpace;

// The engineering space style: an architectural space style with one text of its own, kept in
// the drawing's dictionary "TEVB_ESPACE_STYLE".
class TevbImpESpaceStyle : public TevImpSpaceStyle {
    TEV_RX_DECLARE_MEMBERS(TevbImpESpaceStyle);

public:
    const std::string& getExtraText() const { return extraText_; }
    // Stores when the text differs.
    Zkad::ErrorStatus setExtraText(const std::string& text);
    // Copies the dictionary record's texts and the fourteen space-style settings of an
    // architectural space style; the open status when the id does not open as one.
    Zkad::ErrorStatus copyFromSpaceStyle(const ZkDbObjectId& styleId);

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    // DWG after the space style: the version word, the text. DXF (not to a DXF file): the
    // marker and the version only.
    TEV_DECLARE_FILING();

private:
    std::string extraText_;
};

class TevbDbESpaceStyle
    : public TevbWithClassId<TevDbShell<TevbDbESpaceStyle, TevDbSpaceStyle, TevbImpESpaceStyle>,
                             30> {
    TEV_RX_DECLARE_MEMBERS(TevbDbESpaceStyle);

public:
    using TevbWithClassId::TevbWithClassId;

    std::string getExtraText() const;
    Zkad::ErrorStatus setExtraText(const std::string& text);
    Zkad::ErrorStatus copyFromSpaceStyle(const ZkDbObjectId& styleId);
    // A new engineering space (in no drawing; the caller owns it) of this style: a rectangle of
    // the style's default width and depth, its four sides named surfaces. Null when the space
    // cannot be made.
    TevbDbESpace* createSampleObject() const;
};

// "TEVB_ESPACE_STYLE"; its getDefaultId(db) is the default style, null when the drawing has no
// such dictionary.
TEVB_DECLARE_DRAWING_DICT(TevbDictESpaceStyle);
