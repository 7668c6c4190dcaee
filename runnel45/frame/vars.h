#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/vars.h"
#include "zk/db/objectid.h"

#include <cstdint>

class ZkDbDatabase;

// The key of Runnel45's drawing-variables object in the named-object dictionary.
extern const char kTevbVarsRunnelKey[];

// The plumbing module's drawing variables: one per drawing under "TEV_VARS_PLUMBING_BASE", with
// two object ids, two flags, four small integers and two lengths that the product's interface
// modules read. DXF carries the ids and flags only; the values and lengths are filed to DWG
// from class version 40 on.
class TevbDbVarsRunnel : public TevDbVars {
    TEV_RX_DECLARE_MEMBERS(TevbDbVarsRunnel);

public:
    TevbDbVarsRunnel();
    ~TevbDbVarsRunnel() override;

    // The id of the drawing's variables, looked up only (the null id when it has none); null db
    // means the working drawing; the null id without one.
    static ZkDbObjectId findId(ZkDbDatabase* db);
    // Opens the drawing's variables in mode, made when missing; null db means the working
    // drawing. The id cached in the drawing's data is tried first; a read refused with 83 is
    // retried for notify when retryForNotify is set. The caller closes the object; null when
    // there is no drawing or no object.
    static TevbDbVarsRunnel* openOrCreate(ZkDb::OpenMode mode, ZkDbDatabase* db = nullptr,
                                          bool retryForNotify = false);
    // 46 for an object of another class, which is closed again.
    static Zkad::ErrorStatus openAndCast(TevbDbVarsRunnel*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    // 16 for a null id; 3 when the drawing has no transaction manager.
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbVarsRunnel*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);

    bool isFlag1Set() const;
    bool isFlag2Set() const;
    void setFlag1(bool on);
    void setFlag2(bool on);
    ZkDbObjectId objectId1() const;
    ZkDbObjectId objectId2() const;
    Zkad::ErrorStatus setObjectId1(const ZkDbObjectId& id);
    Zkad::ErrorStatus setObjectId2(const ZkDbObjectId& id);
    int value1() const;
    int value2() const;
    int value3() const;
    int value4() const;
    // A value outside 0 to 65535 or equal to the stored one changes nothing (no status).
    void setValue1(int value);
    void setValue3(int value);
    // 151 for a value outside 1 to 65535, which changes nothing; otherwise 0.
    Zkad::ErrorStatus setValue2(int value);
    Zkad::ErrorStatus setValue4(int value);
    double double1() const;
    double double2() const;
    // 151 for a negative value; otherwise 0.
    Zkad::ErrorStatus setDouble1(double value);
    Zkad::ErrorStatus setDouble2(double value);

    // The base's reset, then value1 2, value2 and value3 1 (value4 stays), both lengths 48 in
    // an imperial drawing and 1200 otherwise.
    Zkad::ErrorStatus setDefaults(ZkDbDatabase* db) override;

    TEV_DECLARE_FILING();
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }

private:
    template <class T> void store(T& field, const T& value);
    Zkad::ErrorStatus setBoundedValue(uint16_t& field, int value, int lowest);
    // 151 for a negative value.
    Zkad::ErrorStatus setNonNegative(double& field, double value);

    ZkDbObjectId objectId1_;
    ZkDbObjectId objectId2_;
    uint16_t flags_ = 0;
    uint16_t value1_ = 1;
    uint16_t value3_ = 1;
    uint16_t value2_ = 1;
    uint16_t value4_ = 1;
    double double1_ = 0.0;
    double double2_ = 0.0;
};
