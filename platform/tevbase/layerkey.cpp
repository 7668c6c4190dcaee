/*
 * Turns a layer key into a layer name and puts entities on that layer. A style holds two ordered
 * lists of pairs, keys to layer name patterns and overrides to placeholder values, and files both.
 * Applying a key makes sure the style dictionary exists, picks the current style, expands the
 * pattern, adds the layer if the table lacks it and then sets it on the entity. Every change to a
 * style goes through the write check and recordModified before the lists are touched.
 */
#include "tevbase/layerkey.h"

#include "tevbase/drawingsetup.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"

#include <algorithm>

ZK_RX_DEFINE_MEMBERS(TevDbLayerKeyStyle, TevDbDictRecord, &TevDbLayerKeyStyle::create)

namespace {

const char* const kStylesKey = "TEV_LAYERKEYSTYLES";
const char* const kStandard = "Standard";

// The keys the standard style starts with: the building-services objects' default keys.
const std::pair<const char*, const char*> kStandardKeys[] = {
    {"CABLETRAY", "E-Cable Tray"},
    {"CABLETRAYFITTING", "E-Cable Tray Fitting"},
    {"CONDUIT", "E-Conduit"},
    {"CONDUITFITTING", "E-Conduit Fitting"},
    {"DEVICE", "E-Device"},
    {"DUCT", "M-Duct"},
    {"DUCTCUSTOMFITTING", "M-Duct Custom Fitting"},
    {"DUCTFITTING", "M-Duct Fitting"},
    {"DUCTFLEX", "M-Duct Flex"},
    {"ESPACE", "M-Space"},
    {"EZONE", "M-Zone"},
    {"LABEL", "M-Label"},
    {"MVPART", "M-Equipment"},
    {"PANEL", "E-Panel"},
    {"PIPE", "P-Pipe"},
    {"PIPECUSTOMFITTING", "P-Pipe Custom Fitting"},
    {"PIPEFITTING", "P-Pipe Fitting"},
    {"PIPEFLEX", "P-Pipe Flex"},
    {"SCHEMATIC", "M-Schematic"},
    {"SCHEMATICPIPE", "P-Schematic Pipe"},
    {"SCHEMATICPIPEFITTING", "P-Schematic Pipe Fitting"},
    {"SCHEMATICSYMBOL", "M-Schematic Symbol"},
    {"WIRE", "E-Wire"},
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A linear search, so the pairs can stay in the order they were added, which is also the order
// they are filed in.
Pairs::iterator findKey(Pairs& pairs, const std::string& key) {
    return std::find_if(pairs.begin(), pairs.end(),
                        [&](const auto& p) { return zkdbEqualsIgnoreCase(p.first, key); });
}

Pairs::const_iterator findKey(const Pairs& pairs, const std::string& key) {
    return std::find_if(pairs.begin(), pairs.end(),
                        [&](const auto& p) { return zkdbEqualsIgnoreCase(p.first, key); });
}

void writePairs(ZkDbDwgFiler* filer, const Pairs& pairs) {
    // The count goes first, then key and value in turn; readPairs depends on exactly this order.
    filer->writeInt32(static_cast<int32_t>(pairs.size()));
    for (const auto& p : pairs) {
        filer->writeString(p.first);
        filer->writeString(p.second);
    }
}

Zkad::ErrorStatus readPairs(ZkDbDwgFiler* filer, Pairs& pairs) {
    int32_t count = 0;
    Zkad::ErrorStatus es = filer->readInt32(&count);
    if (es != Zkad::eOk) return es;
    if (count < 0) return Zkad::eFilerError;
    // Pairs are gathered aside and moved over at the end, so a read that returns an error leaves
    // the caller's list as it was.
    Pairs read;
    for (int32_t i = 0; i < count; ++i) {
        std::string key, value;
        filer->readString(&key);
        es = filer->readString(&value);
        if (es != Zkad::eOk) return es;
        read.emplace_back(std::move(key), std::move(value));
    }
    pairs = std::move(read);
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus TevDbLayerKeyStyle::getLayerKey(const std::string& key,
                                                  std::string& layer) const {
    auto it = findKey(keys_, key);
    if (it == keys_.end()) return Zkad::eKeyNotFound;
    layer = it->second;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbLayerKeyStyle::setLayerKey(const std::string& key,
                                                  const std::string& layer) {
    if (key.empty() || layer.empty()) return Zkad::eInvalidInput;
    auto it = findKey(keys_, key);
    // Layer names are compared exactly, so a change of case alone is stored. An unchanged pair
    // returns before the write check and marks nothing modified.
    if (it != keys_.end() && it->second == layer) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordModified();
    // A key that is found keeps its spelling and its place in the list; only its layer changes.
    if (it != keys_.end())
        it->second = layer;
    else
        keys_.emplace_back(key, layer);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbLayerKeyStyle::setOverride(const std::string& key,
                                                  const std::string& value) {
    // Only the key has to be non-empty. An empty value is stored, and makes its placeholder vanish
    // just as a missing override does.
    if (key.empty()) return Zkad::eInvalidInput;
    auto it = findKey(overrides_, key);
    if (it != overrides_.end() && it->second == value) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordModified();
    if (it != overrides_.end())
        it->second = value;
    else
        overrides_.emplace_back(key, value);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbLayerKeyStyle::removeOverride(const std::string& key) {
    auto it = findKey(overrides_, key);
    if (it == overrides_.end()) return Zkad::eKeyNotFound;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordModified();
    overrides_.erase(it);
    return Zkad::eOk;
}

bool TevDbLayerKeyStyle::hasOverride(const std::string& key) const {
    // Tells a missing override from an empty one, which overrideValue answers alike.
    return findKey(overrides_, key) != overrides_.end();
}

std::string TevDbLayerKeyStyle::overrideValue(const std::string& key) const {
    auto it = findKey(overrides_, key);
    return it == overrides_.end() ? std::string() : it->second;
}

Zkad::ErrorStatus TevDbLayerKeyStyle::layerNameFor(const std::string& key,
                                                   std::string& layer) const {
    std::string pattern;
    Zkad::ErrorStatus es = getLayerKey(key, pattern);
    if (es != Zkad::eOk) return es;
    // Cleared only once the key is found, so an unknown key leaves the caller's string untouched.
    layer.clear();
    for (size_t i = 0; i < pattern.size();) {
        // With the pattern "{Disc}-Duct" and the override Disc = "M", i is 0 and close is 5, so
        // the key is the 4 characters from index 1; "M" is added, i moves to 6 and the rest is
        // copied, giving "M-Duct". A brace that is never closed is copied as plain text. Values
        // are not scanned again, so braces inside an override stay as they are.
        size_t close = pattern[i] == '{' ? pattern.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            layer += pattern[i++];
            continue;
        }
        layer += overrideValue(pattern.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    // A pattern made only of placeholders without values ends up empty, which cannot name a layer.
    return layer.empty() ? Zkad::eInvalidInput : Zkad::eOk;
}

Zkad::ErrorStatus TevDbLayerKeyStyle::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = TevDbDictRecord::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    es = readPairs(filer, keys_);
    if (es != Zkad::eOk) return es;
    return readPairs(filer, overrides_);
}

Zkad::ErrorStatus TevDbLayerKeyStyle::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = TevDbDictRecord::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // Keys come before overrides, after the base's fields, to match dwgInFields.
    writePairs(filer, keys_);
    writePairs(filer, overrides_);
    return filer->filerStatus();
}

ZkDbObjectId tevEnsureLayerKeyStyles(ZkDbDatabase* db) {
    if (!db) return {};
    ZkDbObjectId dictId;
    {
        // The block ends the read access before the same dictionary is opened for write below,
        // which happens only when the entry is missing.
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForRead);
        if (!nod) return {};
        nod->getAt(kStylesKey, dictId);
    }
    if (dictId.isNull()) {
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        if (!nod) return {};
        auto* dict = new ZkDbDictionary;
        // Until setAt succeeds the new dictionary belongs to this function and must be deleted;
        // afterwards it belongs to the drawing and is only closed.
        if (nod->setAt(kStylesKey, dict, dictId) != Zkad::eOk) {
            delete dict;
            return {};
        }
        dict->close();
    }
    ZkDbObjectPointer<ZkDbDictionary> styles(dictId, ZkDb::kForWrite);
    if (!styles) return {};
    // An existing Standard style is left alone, so changes made to its keys survive later calls.
    if (!styles->has(kStandard)) {
        auto* standard = new TevDbLayerKeyStyle;
        ZkDbObjectId id;
        if (styles->setAt(kStandard, standard, id) != Zkad::eOk) {
            delete standard;
            return {};
        }
        for (const auto& k : kStandardKeys)
            standard->setLayerKey(k.first, k.second);
        standard->close();
    }
    return dictId;
}

ZkDbObjectId tevCurrentLayerKeyStyleId(ZkDbDatabase* db) {
    ZkDbObjectId dictId = tevEnsureLayerKeyStyles(db);
    if (dictId.isNull()) return {};
    std::string name = kStandard;
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, false), ZkDb::kForRead);
        if (setup) name = setup->layerKeyStyleName();
    }
    ZkDbObjectPointer<ZkDbDictionary> styles(dictId, ZkDb::kForRead);
    ZkDbObjectId id;
    if (styles) styles->getAt(name, id);
    return id;
}

Zkad::ErrorStatus tevApplyLayerKey(ZkDbObject* obj, const std::string& key, ZkDbDatabase* db) {
    if (!obj) return Zkad::eNoInputObject;
    ZkDbEntity* entity = ZkDbEntity::cast(obj);
    if (!entity) return Zkad::eWrongObjectType;
    if (key.empty()) return Zkad::eEmptyLayerKey;
    // The entity's own drawing overrides the db argument, so the style and the layer come from the
    // drawing the entity lives in.
    if (entity->database()) db = entity->database();
    if (!db) db = zkdbWorkingDatabase();
    ZkDbObjectPointer<TevDbLayerKeyStyle> style(tevCurrentLayerKeyStyleId(db), ZkDb::kForRead);
    if (!style) return Zkad::eKeyNotFound;
    std::string layer;
    Zkad::ErrorStatus es = style->layerNameFor(key, layer);
    if (es != Zkad::eOk) return es;
    // The name is already copied into layer, so the style need not stay open while the layer table
    // is changed.
    style.close();

    ZkDbObjectPointer<ZkDbLayerTable> layers(db->layerTableId(), ZkDb::kForRead);
    if (!layers) return Zkad::eNoDatabase;
    if (!layers->has(layer)) {
        // Write access is asked for only when a layer must be added; an existing layer needs the
        // table for read alone.
        es = layers->upgradeOpen();
        if (es != Zkad::eOk) return es;
        auto* record = new ZkDbLayerTableRecord;
        record->setName(layer);
        ZkDbObjectId layerId;
        es = layers->add(layerId, record);
        if (es != Zkad::eOk) {
            delete record;
            return es;
        }
        record->close();
    }
    return entity->setLayer(layer);
}
