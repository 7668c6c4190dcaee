#pragma once

#include "tessaly45/base/strings.h"
#include "tevbase/app.h"
#include "tevbase/classrecord.h"
#include "tevbase/registries.h"
#include "zk/db/objectid.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TevResourceModule;
class TevbPropertyDefLocationFinderTevbDbESpace;
class TevbPropertyDefLocationFinderTevbDbEZone;

// The application object of Tessaly45: start-up and unload of the module, its schedule-data
// registrations and the display-representation lists read from the registry.
class TessalyApp : public TevAppZor {
    TEV_RX_DECLARE_MEMBERS(TessalyApp);

public:
    TessalyApp(void* const* instanceHandle, TevExtensionModule* extension);
    ~TessalyApp() override;

    Zkad::ErrorStatus onInitialize() override;
    Zkad::ErrorStatus onUnload() override;
    Zkad::ErrorStatus setUpWorkingDrawing() override;
    Zkad::ErrorStatus discardPendingUpdates() override;
    // Empties the pending-update sets of the drawing that closes (the current drawing's when the
    // host names none), never another drawing's.
    Zkad::ErrorStatus drawingClosing(ZkDbDatabase* db) override;
    void getDependencyNames(std::vector<std::string>& names) override;
    std::string& getDisplayName(std::string& name) override;
    Zkad::ErrorStatus initScheduleData() override;
    Zkad::ErrorStatus uninitScheduleData() override;
    void loadDisplayRepresentations() override;
    void unloadDisplayRepresentations() override;

    // Drawing and copy hooks (lifecycle.cpp).
    void processCopiedDrawings(ZkDbDatabase* db, const std::vector<ZkDbDatabase*>& databases,
                               bool keepPending, void*, void*) override;
    void collectCopyIds(ZkDbDatabase* db, void*, std::vector<ZkDbObjectId>& ids, bool includeA,
                        bool includeB) override;
    void excludeSettingsId(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids) override;
    void mergeDuplicateDefinitions(ZkDbDatabase* db) override;
    void reregisterXrefReferences(ZkDbDatabase* db, int activity, const ZkDbObjectId& blockId,
                                  void*) override;
    void flagWorkingDrawingXrefChange(int activity, void*, void*, void*) override;
    void flagDrawingXrefChange(ZkDbDatabase* db, int activity, void*) override;
    void onXrefItemNotice(ZkDbDatabase* db, int activity, const ZkDbObjectId& blockId) override;
    void relinkCopiedMembers(ZkDbDatabase* first, ZkDbDatabase* second,
                             const std::vector<ZkDbObjectId>& ids) override;
    void beginDefinitionMarking(void*, void*) override;
    void markCopiedDefinitions(ZkDbDatabase* first, ZkDbDatabase* second) override;
    void processCopyPair(ZkDbDatabase* first, ZkDbDatabase* second) override;

    bool suppressDefinitionCopy() const { return suppressDefinitionCopy_; }
    const std::map<ZkRxClass*, std::vector<std::string>*>& displayRepresentations() const {
        return displayRepresentations_.entries();
    }

private:
    TevDisplayRepresentationMap displayRepresentations_;
    bool suppressDefinitionCopy_ = false;
    std::unique_ptr<TevbPropertyDefLocationFinderTevbDbESpace> spaceLocationFinder_;
    std::unique_ptr<TevbPropertyDefLocationFinderTevbDbEZone> zoneLocationFinder_;
};

// The application object; null before the library entry and after detach.
TessalyApp* tevbApp();
// Frees the classification managers; the library entry calls it on detach.
void tessalyFreeClassificationManagers();
