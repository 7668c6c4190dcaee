#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/databasedata.h"
#include "zk/db/objectid.h"
#include "zk/rx/service.h"

#include <memory>

class RunnelEventReactor;
class TevAppZor;
class TevDatabaseDataMap;
class ZkDbDatabase;

// What Runnel45 keeps about one open drawing without storing it there: the cached id of the
// drawing's variables object, and whether the fittings were anchored again after the drawing
// was read from a drawing file and from DXF (with the number of such passes run).
class TevbDatabaseDataRunnel : public TevDatabaseData {
    TEV_RX_DECLARE_MEMBERS(TevbDatabaseDataRunnel);

public:
    ~TevbDatabaseDataRunnel() override;

    ZkDbObjectId varsObjectId() const { return varsObjectId_; }
    // Keeps the id when it belongs to this data's drawing (0); 35 otherwise, keeping the old id.
    Zkad::ErrorStatus setVarsObjectId(const ZkDbObjectId& id);

    bool afterDwgOpen() const { return afterDwgOpen_; }
    void setAfterDwgOpen(bool v) { afterDwgOpen_ = v; }
    bool afterDxfIn() const { return afterDxfIn_; }
    void setAfterDxfIn(bool v) { afterDxfIn_ = v; }
    int reanchorPasses() const { return reanchorPasses_; }
    void countReanchorPass() { ++reanchorPasses_; }

private:
    ZkDbObjectId varsObjectId_;
    bool afterDwgOpen_ = false;
    bool afterDxfIn_ = false;
    int reanchorPasses_ = 0;
};

// The module's one service object, entered in the host's "ServiceDictionary" as
// "RunnelServices": the link to each drawing's data and the module's event reactor, with the
// unit codes and labels of the two unit systems.
class RunnelServices : public ZkRxService {
    TEV_RX_DECLARE_MEMBERS(RunnelServices);

public:
    // The singleton. Stops the process through the host's abort before it is created and after
    // it was shut down; should the abort return, the answer is null.
    static RunnelServices* instance();
    // The singleton when it exists, without aborting (null otherwise).
    static RunnelServices* existing();
    // Creates the singleton on first call and registers it; every call adds one dependency.
    static Zkad::ErrorStatus createService(TevAppZor* app = nullptr);
    // Drops one dependency; the last one deletes the singleton, after which access aborts.
    static void releaseService(TevAppZor* app = nullptr);

    ~RunnelServices() override;

    // The drawing's data, made on first request; null without per-drawing data or drawing.
    TevbDatabaseDataRunnel* getDatabaseData(ZkDbDatabase* db) const;
    // Hands the drawing to the per-drawing data manager; nothing without per-drawing data.
    void passDatabase(ZkDbDatabase* db);
    bool hasDatabaseDataMap() const { return databaseDataMap_ != nullptr; }
    RunnelEventReactor* eventReactor() const { return eventReactor_.get(); }

    // Unit codes of the base library's unit table (1 metric, anything else imperial); the
    // twins taking a drawing read its unit system (a null drawing or one without a drawing
    // setup counts as imperial).
    static int unitCode1(int unitSystem);
    static int unitCode2(int unitSystem);
    static int unitCode3(int unitSystem);
    static int unitCode4(int unitSystem);
    static int unitCode5(int unitSystem);
    static int unitCode6(int unitSystem);
    static int unitCode7(int unitSystem);
    static int unitCode8(int unitSystem);
    static int unitCode9(int unitSystem);
    static int unitCode1(const ZkDbDatabase* db);
    static int unitCode2(const ZkDbDatabase* db);
    static int unitCode3(const ZkDbDatabase* db);
    static int unitCode4(const ZkDbDatabase* db);
    static int unitCode5(const ZkDbDatabase* db);
    static int unitCode6(const ZkDbDatabase* db);
    static int unitCode7(const ZkDbDatabase* db);
    static int unitCode8(const ZkDbDatabase* db);
    static int unitCode9(const ZkDbDatabase* db);
    static const char* pressureUnitLabel(int unitSystem);
    static const char* flowUnitLabel(int unitSystem);
    static const char* velocityUnitLabel(int unitSystem);
    static const char* pressureUnitLabel(const ZkDbDatabase* db);
    static const char* flowUnitLabel(const ZkDbDatabase* db);
    static const char* velocityUnitLabel(const ZkDbDatabase* db);

private:
    RunnelServices();

    TevDatabaseDataMap* databaseDataMap_ = nullptr;
    std::unique_ptr<RunnelEventReactor> eventReactor_;
};

// The module's preferences: static access to the drawing's variables (null db: the working
// drawing), each opening them (made when missing) and closing them again. Getters answer the
// zero value and setters 0 when the variables are not to be had.
class RunnelPreferences {
public:
    virtual ~RunnelPreferences();

    static bool isFlag1Set(ZkDbDatabase* db = nullptr);
    static bool isFlag2Set(ZkDbDatabase* db = nullptr);
    static Zkad::ErrorStatus setFlag1(bool on, ZkDbDatabase* db = nullptr);
    static Zkad::ErrorStatus setFlag2(bool on, ZkDbDatabase* db = nullptr);
    static ZkDbObjectId objectId1(ZkDbDatabase* db = nullptr);
    static ZkDbObjectId objectId2(ZkDbDatabase* db = nullptr);
    static Zkad::ErrorStatus setObjectId1(const ZkDbObjectId& id, ZkDbDatabase* db = nullptr);
    static Zkad::ErrorStatus setObjectId2(const ZkDbObjectId& id, ZkDbDatabase* db = nullptr);
    static int value1(ZkDbDatabase* db = nullptr);
    static int value2(ZkDbDatabase* db = nullptr);
    static int value3(ZkDbDatabase* db = nullptr);
    static int value4(ZkDbDatabase* db = nullptr);
    // The setters' own refusals stay silent: the answer is the close status.
    static Zkad::ErrorStatus setValue1(int value, ZkDbDatabase* db = nullptr);
    static Zkad::ErrorStatus setValue2(int value, ZkDbDatabase* db = nullptr);
    static Zkad::ErrorStatus setValue3(int value, ZkDbDatabase* db = nullptr);
    static Zkad::ErrorStatus setValue4(int value, ZkDbDatabase* db = nullptr);
    static double double1(ZkDbDatabase* db = nullptr);
    static double double2(ZkDbDatabase* db = nullptr);
    static Zkad::ErrorStatus setDouble1(double value, ZkDbDatabase* db = nullptr);
    static Zkad::ErrorStatus setDouble2(double value, ZkDbDatabase* db = nullptr);

    static const char* preferencesKeyName() { return "Preferences"; }
    // "Preferences\<module name>"; empty without the application object.
    static std::string registryPath();
};
