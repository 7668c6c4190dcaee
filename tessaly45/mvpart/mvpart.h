#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>

// The part-style pattern that the generic part's, the device's and the panel's styles share: a
// part definition that owns one part-catalog record (always present) and a kind code, which
// names its classification. Not a runtime class of its own: each style registers directly
// under the part definition.
//
// DWG after the definition: version word; the catalog record (embedded, version 45); UInt16
// kind. DXF (not for a file filer): 100 the class name, 170, the catalog record, 63 kind.
class TevbImpPartStyleBase : public TevbImpMvPartBaseDef {
public:
    TevbImpPartStyleBase();
    ~TevbImpPartStyleBase() override;

    uint16_t getKind() const { return kind_; }
    // Marks modified and stores only when the code differs.
    Zkad::ErrorStatus setKind(uint16_t kind);

    // The data is adopted as it is handed out: the style's object is not known yet when the
    // data is made, and a change to it must mark the style changed.
    TevbPartCatalogData* getPartCatalogData() override;
    const TevbPartCatalogData* partCatalogData() const;
    // Takes the new record and deletes the held one (the held record handed in again stays); a
    // null record is refused with 15 and the held record stays (copy, filing and audit rely on
    // one). A style not open for write deletes the record it was given.
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data) override;
    // 335 for kind 0; 3 when no classification manager serves the style class or its name of
    // the kind is empty; otherwise the manager's lookup and the record's classification setter.
    Zkad::ErrorStatus setClassification(uint32_t kind) override;

    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // Only a style of the same class copies; the level's filing is named by the concrete class's
    // descriptor.
    TEVB_DECLARE_FILED_LEVEL(30);

protected:
    // The style class whose classification manager names the kinds.
    virtual const ZkRxClass* styleClass() const = 0;
    // Items a subclass files after the kind (none here).
    virtual void dwgInExtra(ZkDbDwgFiler*, int16_t /*version*/) {}

private:
    friend struct TevbPartStyleWalk;
    TevbHeldPartData partData_;
    uint16_t kind_ = 0;
};

// The generic part's implementation: nothing beyond the part base but the mark a part read
// from a drawing file of an older class version carries until the upgrade pass has run (never
// filed, never copied).
//
// DWG/DXF after the part base: version word (100 "TevbImpMvPart", 170); no fields.
class TevbImpMvPart : public TevbImpMvPartBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpMvPart);

public:
    bool isUpgradePending() const { return upgradePending_; }
    void clearUpgradePending() { upgradePending_ = false; }

    TEVB_DECLARE_FILED_LEVEL(30);
    // The base's audit; in a drawing the style must be a generic part style (when fixing, the
    // drawing's default style replaces it). Always 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The base's defaults for db; a part without a style gets db's default one.
    Zkad::ErrorStatus setObjectDefaultsFor(ZkDbDatabase* db) override;
    // The base's haloed lines, made only when the part's two-line representation shows them:
    // the drawing (the part's, else the working one) has that representation, it is among those
    // the display configuration uses for generic parts (asked only with the body cache on and
    // the draw-mode override off), and the display properties it takes for this part are the
    // generic part's with their view-block component visible. Null otherwise.
    TevbHaloedLines* getDisplayHaloedLines(const ZkGeVector3d& v, bool& owned, ZkGeMatrix3d xform,
                                           int32_t mode) override;

private:
    bool upgradePending_ = false;
};

// The generic block-based part: a part whose graphics are its style's view blocks.
class TevbDbMvPart : public TevDbShell<TevbDbMvPart, TevbDbMvPartBase, TevbImpMvPart> {
    TEV_RX_DECLARE_MEMBERS(TevbDbMvPart);

public:
    using TevDbShell::TevDbShell;

    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    std::string getTypeName() const { return "MVPART"; }
    std::string defaultLayerKey() const override { return "MVPART"; }
    // The upgrade pass's step (the part open for write): a part read from an older drawing
    // file is marked modified, its anchor's rotation-changed flag cleared, and loses its mark.
    Zkad::ErrorStatus upgradeLegacyData();
};

// The generic part's style.
class TevbImpMvPartStyle : public TevbImpPartStyleBase {
    TEV_RX_DECLARE_MEMBERS(TevbImpMvPartStyle);

public:
protected:
    const ZkRxClass* styleClass() const override;
};

// Readies a new part of a style, not yet in a drawing: the database defaults of the style's
// drawing, the style, the object defaults for the style's drawing and the part's own layer key
// (tevbApplyLayerKey without a key) applied there; the working drawing gains nothing.
void tevbPreparePartOfStyle(TevbDbMvPartBase* part, const ZkDbObject& style);
// A part style's answer to another object's notice: tevbStyleNotice (family/familysupport.h).

// The database side the part styles share, over their implementation Imp: the kind, the notice
// of a changed profile definition, and new parts (of class Part) of the style.
template <class Self, class Imp, class Part>
class TevbPartStyleShell : public TevDbShell<Self, TevbDbMvPartBaseDef, Imp> {
    using Shell = TevDbShell<Self, TevbDbMvPartBaseDef, Imp>;

public:
    using Shell::Shell;

    uint16_t getKind() const {
        const Imp* imp = this->getImpForRead();
        return imp ? imp->getKind() : 0;
    }
    Zkad::ErrorStatus setKind(uint16_t kind) {
        Imp* imp = this->getImpForWrite();
        return imp ? imp->setKind(kind) : Zkad::eWasNotOpen;
    }
    // A changed profile definition (notice kind 1) marks the style modified (the open upgraded
    // for it and downgraded again; nothing for an erased style).
    Zkad::ErrorStatus onReferenceNotice(const ZkDbObject* notifier, int kind) {
        return tevbStyleNotice(this, notifier, kind);
    }
    // Every notice of a referred object (tevbNoticeProfileStyles): the profile notice as above,
    // the others the part definition's.
    void notifyRelated(ZkDbObject* notifier, int kind, int flag) override {
        tevbStyleNotifyRelated<TevbDbMvPartBaseDef>(*this, notifier, kind, flag);
    }
    // A new part of the style, not yet in a drawing (tevbPreparePartOfStyle).
    Part* createObject() const {
        auto* part = new Part;
        tevbPreparePartOfStyle(part, *this);
        return part;
    }
};

class TevbDbMvPartStyle
    : public TevbWithClassId<
          TevbPartStyleShell<TevbDbMvPartStyle, TevbImpMvPartStyle, TevbDbMvPart>, 40> {
    TEV_RX_DECLARE_MEMBERS(TevbDbMvPartStyle);

public:
    using TevbWithClassId::TevbWithClassId;
};

TEVB_DECLARE_DICT(TevbDictMvPartStyle);

// The automation identifier of a part class: tevbCachedClassId (family/familysupport.h).

// Puts a part on the layer its style names: the text of the style's catalog field 250 is the
// layer key; without a style, a catalog record, the field or a text, the part's own default key.
// The status of tevbApplyLayerKey.
Zkad::ErrorStatus tevbApplyPartLayerKey(TevbDbMvPartBase* part);
