#pragma once

#include "tevbase/dictrecord.h"
#include "tevbase/profile.h"

#include <memory>

// The base library's profile definition: a dictionary record that holds a name (its key), a
// description and one profile shape. Modules derive their own definitions from this pair.
class TevDbProfileDef : public TevDbDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevDbProfileDef);

public:
    // Creates and attaches a TevImpProfileDef.
    TevDbProfileDef();
    // Attaches nothing: a derived class attaches its own implementation, which is filed as
    // the default form's is.
    explicit TevDbProfileDef(int /*noImplementation*/) {}

    // The profile shape, or null when there is none (or the record is not open).
    const TevProfile* getProfile() const;
    // See TevImpProfileDef::setProfile; eWasNotOpen when not open for write.
    Zkad::ErrorStatus setProfile(const TevProfile* profile,
                                 const ZkGePoint2d& insertionPoint = ZkGePoint2d::kOrigin);
};

class TevImpProfileDef : public TevImpDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevImpProfileDef);

public:
    TevImpProfileDef();
    ~TevImpProfileDef() override;

    const TevProfile* getProfile() const { return profile_.get(); }
    // Keeps a copy of profile moved so that its insertion point lies on insertionPoint; a null
    // profile removes the one held.
    Zkad::ErrorStatus setProfile(const TevProfile* profile,
                                 const ZkGePoint2d& insertionPoint = ZkGePoint2d::kOrigin);

    // 3 from another class; otherwise the dictionary-record part and a copy of the profile.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // Scales the profile by the conversion's length factor when the conversion carries a scale.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // DWG: the dictionary-record part; the version word; Bool whether a profile follows; the
    // profile. DXF: the dictionary-record part; 100 "TevImpProfileDef", 170; 290 whether a
    // profile follows; the profile's groups.
    TEV_DECLARE_FILING();
    // The dictionary record's audit, then the profile's.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;

private:
    // Takes a profile as the one held, owned through this record's owner.
    void adopt(std::unique_ptr<TevProfile> profile);

    std::unique_ptr<TevProfile> profile_;
};
