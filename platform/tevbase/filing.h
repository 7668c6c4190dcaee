#pragma once

#include "zk/errorstatus.h"

#include <cstdint>
#include <string>
#include <vector>

class ZkDbDwgFiler;
class ZkDbDxfFiler;
class ZkRxClass;
class ZkRxObject;

// The class version every persistent class of the modules writes, and the first version that
// carries no legacy item.
constexpr int16_t kTevCurrentVersion = 45;

// Keeps, while a class's fields are filed, which class and object are being filed, so that a
// filer failure can be reported with the class it happened in. Scopes nest with the class
// chain; the innermost failing one is remembered.
class TevFilerScope {
public:
    TevFilerScope(ZkDbDwgFiler* filer, const ZkRxObject* obj, const ZkRxClass* cls);
    TevFilerScope(ZkDbDxfFiler* filer, const ZkRxObject* obj, const ZkRxClass* cls);
    ~TevFilerScope();
    TevFilerScope(const TevFilerScope&) = delete;
    TevFilerScope& operator=(const TevFilerScope&) = delete;

    // The classes of the scopes open now, outermost first.
    static std::vector<std::string> openScopes();
    // The class in which the last filer failure was seen when its scope closed; empty when none.
    static const std::string& lastFailedClass();

private:
    ZkDbDwgFiler* dwg_ = nullptr;
    ZkDbDxfFiler* dxf_ = nullptr;
    std::string className_;
};

// The version word of one level of a class chain. Reading: a signed 16-bit version; above 45
// answers 301 and reads nothing more; versions 20 to 29 carry one legacy Boolean after the
// version, which is read and dropped. Writing: the current version 45. A class whose current
// version is another one (an embedded record at 40, say) gives it as current.
Zkad::ErrorStatus tevDwgInVersion(ZkDbDwgFiler* filer, int16_t* version,
                                  int16_t current = kTevCurrentVersion);
Zkad::ErrorStatus tevDwgOutVersion(ZkDbDwgFiler* filer, int16_t current = kTevCurrentVersion);

// The start of one level's DXF output: nothing and 1 for a file filer; otherwise group 100 with
// the class name and, unless the filer is a bag filer, group 170 with the version 45.
Zkad::ErrorStatus tevDxfOutBegin(ZkDbDxfFiler* filer, const ZkRxClass* cls,
                                 int16_t current = kTevCurrentVersion);
// The start of one level's DXF input: 52 (also set on the filer) for a file filer, 52 without
// the class's subclass marker; then an optional group 170 with the version (above 45: 301),
// taken as 45 when it is missing (current stands for 45 as above).
Zkad::ErrorStatus tevDxfInBegin(ZkDbDxfFiler* filer, const ZkRxClass* cls, int16_t* version,
                                int16_t current = kTevCurrentVersion);
