#pragma once

#include "tevbase/dictrecord.h"

#include <string>
#include <utility>
#include <vector>

class ZkDbDatabase;
class ZkDbObject;

// A layer-key style: the layer each layer key names, and override pairs that fill the
// placeholders of those layer names. A layer name may hold "{Key}" placeholders; applying a key
// replaces each by the value of the override of that key (keys compare ignoring case; a
// placeholder without a value disappears). Styles live in the dictionary
// "TEV_LAYERKEYSTYLES"; the drawing setup names the current one.
class TevDbLayerKeyStyle : public TevDbDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevDbLayerKeyStyle);

public:
    TevDbLayerKeyStyle() : TevDbDictRecord(0) {}
    static ZkRxObject* create() { return new TevDbLayerKeyStyle; }

    // The layer name of a key; 22 when the style has no such key.
    Zkad::ErrorStatus getLayerKey(const std::string& key, std::string& layer) const;
    Zkad::ErrorStatus setLayerKey(const std::string& key, const std::string& layer);
    const std::vector<std::pair<std::string, std::string>>& layerKeys() const { return keys_; }

    // The override pairs in their order.
    const std::vector<std::pair<std::string, std::string>>& overrides() const { return overrides_; }
    // Sets the value of an override, adding the key at the end when the style lacks it.
    Zkad::ErrorStatus setOverride(const std::string& key, const std::string& value);
    Zkad::ErrorStatus removeOverride(const std::string& key);
    bool hasOverride(const std::string& key) const;
    std::string overrideValue(const std::string& key) const;

    // The layer name of a key with its placeholders filled.
    Zkad::ErrorStatus layerNameFor(const std::string& key, std::string& layer) const;

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;

private:
    std::vector<std::pair<std::string, std::string>> keys_;
    std::vector<std::pair<std::string, std::string>> overrides_;
};

// Makes sure the drawing has its layer-key styles: the dictionary and a "Standard" style with
// the building-services keys. Answers the dictionary's id (null without a drawing).
ZkDbObjectId tevEnsureLayerKeyStyles(ZkDbDatabase* db);
// The drawing's current layer-key style (named by the drawing setup, "Standard" without one),
// after making sure the styles exist; null when the named style is not there.
ZkDbObjectId tevCurrentLayerKeyStyleId(ZkDbDatabase* db);

// Puts an entity on the layer its layer key names in the drawing's current style, making the
// layer when the drawing lacks it. 20 for no object, 46 for an object that is not an entity,
// 33 for an empty key, 22 when the style (or the key in it) is missing, 83-style statuses when
// the entity or the tables cannot be changed. An entity in no drawing yet takes the style and
// the layer of db, else of the working drawing.
Zkad::ErrorStatus tevApplyLayerKey(ZkDbObject* obj, const std::string& key,
                                   ZkDbDatabase* db = nullptr);
