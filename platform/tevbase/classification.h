#pragma once

#include "tevbase/dictrecord.h"

#include <cstdint>

class ZkDbDatabase;

// Classifications of styles. A drawing keeps one named classification record per name and kind
// of classification: the dictionary "TEV_CLASSIFICATIONS" of its named-object dictionary holds a
// dictionary per kind ("Pipe Type", the text of the kind's classification manager), and that
// one the records by name. A style keeps the classification it was given in its extension
// dictionary, under "TEV_CLASSIFICATION", as a link record holding the record's id; so the
// classification is saved, undone, erased and cloned with the style. Between drawings the
// record of the same name in the target stands in for the source's (or it is cloned).

// A named classification record; its name is its key in the dictionary of its kind.
class TevDbClassification : public TevDbDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevDbClassification);

public:
    TevDbClassification() : TevDbDictRecord(0) {}
    static ZkRxObject* create() { return new TevDbClassification; }

    // DWG: a version word (1); above it 301. DXF: 100 "TevDbClassification", 70 the version.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;
};

// The record an object keeps in its extension dictionary to name its classification.
class TevDbClassificationLink : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(TevDbClassificationLink);

public:
    static ZkRxObject* create() { return new TevDbClassificationLink; }

    ZkDbObjectId classificationId() const { return classification_; }
    // eWasNotOpen when not open for write.
    Zkad::ErrorStatus setClassificationId(const ZkDbObjectId& id);

    // DWG: a version word (1), then the classification as a hard pointer; a version above 1
    // answers 301. DXF: 100 "TevDbClassificationLink", 70 the version, 340 the classification.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    ZkDbObjectId classification_;
};

// Stores the classification of an object open for write (a style): the classification record
// must be a TevDbClassification of the object's drawing. The object gets its extension
// dictionary when it has none, and is marked modified. 15 for no object, 124 for one outside a
// drawing, 410 when it is not open for write, 16 for a null classification, 3 for one of
// another drawing, 46 for a record of another class, else the status of opening what it needs.
Zkad::ErrorStatus tevSetClassification(ZkDbObject* obj, const ZkDbObjectId& classification);
// The classification an object keeps (the object need not be open). The id is null and 22
// answered when it keeps none (or what it keeps names no classification record of its
// drawing); 16 for a null id, 124 for an id outside a drawing.
Zkad::ErrorStatus tevGetClassification(const ZkDbObjectId& obj, ZkDbObjectId& classification);

// The classification of a scheduled object: that of its style when it is a layout tool with a
// style (TevDbLayoutTool::styleId), else that of the object itself (a style scheduled on its own).
// Answers as tevGetClassification; 15 for a null object. The schedule-data library's evaluator
// takes it to apply a query's classification filter.
Zkad::ErrorStatus tevScheduleClassificationOf(const ZkDbObject* obj, ZkDbObjectId& classification);
