#pragma once

#include "zk/db/object.h"
#include "zk/ge/vector.h"
#include "zk/rx/dictionary.h"

#include <cstdint>
#include <string>

// A small database object for the filing tests, registered with newZkRxClass the way a module
// registers its classes, so a test can take the class out again and see its objects become
// proxies. It files in the persistent-object manner: an Int16 version first (45 written;
// above 45 refused with 301; versions 20 to 29 carry one Boolean that is read and dropped),
// then its fields; data of formats before 4 leaves out `where` (so that a test sees data read
// in the format it was written in).
class ZkTestFiledObject : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(ZkTestFiledObject);

public:
    static constexpr const char* kClassName = "ZkTestFiledObject";
    // Enters the class in "ClassDictionary" (once) and answers it.
    static ZkRxClass* registerClass();
    // Takes the class out of "ClassDictionary" and deletes it.
    static void unregisterClass();
    // The version the next writes put first; tests raise it to write data of a newer class.
    static int16_t writeVersion;

    int16_t version = 45; // as last read
    int32_t count = 0;
    std::string label;
    ZkGePoint3d where;
    ZkDbObjectId ref;

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
};

// A test class of its own derived from ZkTestFiledObject, for a test that needs its objects to
// behave otherwise: Self names it in Self::kClassName, its objects answer that class, and
// registerClass enters it (with ZkTestFiledObject's) in "ClassDictionary", making Self objects.
template <class Self> class ZkTestFiledSubclass : public ZkTestFiledObject {
public:
    static ZkRxClass* desc() {
        return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(Self::kClassName));
    }
    ZkRxClass* isA() const override { return desc(); }
    // Null when a class of the name is entered already.
    static ZkRxClass* registerClass() {
        ZkTestFiledObject::registerClass();
        return newZkRxClass(Self::kClassName, ZkTestFiledObject::kClassName, 0, 0, 0,
                            [] { return static_cast<ZkRxObject*>(new Self); });
    }
    static void unregisterClass() { deleteZkRxClass(desc()); }
};
