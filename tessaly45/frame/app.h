#pragma once

#include "tevbase/app.h"
#include "tevbase/classrecord.h"
#include "tevbase/registries.h"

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
    void getDependencyNames(std::vector<std::string>& names) override;
    std::string& getDisplayName(std::string& name) override;
    Zkad::ErrorStatus initScheduleData() override;
    Zkad::ErrorStatus uninitScheduleData() override;
    void loadDisplayRepresentations() override;
    void unloadDisplayRepresentations() override;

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
// The module's table of localized texts.
const TevResourceModule* tevbResourceModule();
