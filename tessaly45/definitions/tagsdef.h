#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/collection.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <string>

// One tag reference of a tags definition: four texts, a scale, a vector and four flag bits,
// kept for the product's interface modules.
class TevbTagReference : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbTagReference);

public:
    // DWG: version word, four texts, Scale3d, Vector2d, UInt32 flags. DXF: 100
    // "TevbTagReference", 170, 1-4 texts, 10 scale, 11 vector, 90 flags.
    TEVB_DECLARE_FILED_LEVEL(40);
    TEVB_DECLARE_DXF_GROUPS();
    // A scale or vector with a number that is not finite is reported and, when fixing, set to
    // its default (unit scale, zero vector).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;

    const std::string& getText1() const { return texts_[0]; }
    const std::string& getText2() const { return texts_[1]; }
    const std::string& getText3() const { return texts_[2]; }
    const std::string& getText4() const { return texts_[3]; }
    // Change only when the text differs, letter case included.
    Zkad::ErrorStatus setText1(const std::string& t) { return setField(texts_[0], t); }
    Zkad::ErrorStatus setText2(const std::string& t) { return setField(texts_[1], t); }
    Zkad::ErrorStatus setText3(const std::string& t) { return setField(texts_[2], t); }
    Zkad::ErrorStatus setText4(const std::string& t) { return setField(texts_[3], t); }
    void getScale(ZkGeScale3d& out) const { out = scale_; }
    void getVector(ZkGeVector2d& out) const { out = vector_; }
    Zkad::ErrorStatus setScale(const ZkGeScale3d& s) { return setField(scale_, s); }
    Zkad::ErrorStatus setVector(const ZkGeVector2d& v) { return setField(vector_, v); }
    bool getFlag0() const { return flag(0); }
    bool getFlag1() const { return flag(1); }
    bool getFlag2() const { return flag(2); }
    bool getFlag3() const { return flag(3); }
    Zkad::ErrorStatus setFlag0(bool on) { return setFlag(0, on); }
    Zkad::ErrorStatus setFlag1(bool on) { return setFlag(1, on); }
    Zkad::ErrorStatus setFlag2(bool on) { return setFlag(2, on); }
    Zkad::ErrorStatus setFlag3(bool on) { return setFlag(3, on); }
    int32_t flags() const { return flags_; }

private:
    bool flag(int bit) const { return (flags_ >> bit) & 1; }
    Zkad::ErrorStatus setFlag(int bit, bool on);

    std::string texts_[4];
    ZkGeScale3d scale_;
    ZkGeVector2d vector_;
    int32_t flags_ = 0;
};

class TevbImpTagsDef : public TevImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpTagsDef);

public:
    TevbImpTagsDef();

    TEVB_DECLARE_FILED_LEVEL(40);
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;

#define TEV_OPS_FILE "tessaly45/definitions/tagsdef.ops"
#include "tevbase/opsimp.inc"
    // Null outside the list or for an entry of another class.
    TevbTagReference* getTagReferenceAt(int32_t index) const;

private:
    TevNamedCollection references_;
};

// A tags definition: a named record of "TEVB_TAGSDEFS" holding an ordered list of tag
// references.
class TevbDbTagsDef : public TevDbShell<TevbDbTagsDef, TevDbDictRecord, TevbImpTagsDef, 40> {
    TEV_RX_DECLARE_MEMBERS(TevbDbTagsDef);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "tessaly45/definitions/tagsdef.ops"
#include "tevbase/opsdb.inc"
};

TEVB_DECLARE_DICT(TevbDictTagsDef);
