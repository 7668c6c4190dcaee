/*
 * Files a small test object behind a leading version word and keeps its class in the class
 * dictionary. The class is looked up there by name on each call and not cached, so desc() answers
 * null once the class is taken out. Writer and reader share one item order, which has to be
 * changed in both together.
 */
#include "platform/zk/filer/testfiledobject.h"

#include "zk/filer/dwgfiler.h"
#include "zk/rx/dictionary.h"

int16_t ZkTestFiledObject::writeVersion = 45;

namespace {
ZkRxObject* createTestFiledObject() {
    return new ZkTestFiledObject;
}
} // namespace

ZkRxClass* ZkTestFiledObject::desc() {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(kClassName));
}

ZkRxClass* ZkTestFiledObject::isA() const {
    return desc();
}

ZkRxClass* ZkTestFiledObject::registerClass() {
    if (ZkRxClass* cls = desc()) return cls;
    return newZkRxClass(kClassName, ZkDbObject::desc()->name(), 23, 3, 0, createTestFiledObject);
}

void ZkTestFiledObject::unregisterClass() {
    deleteZkRxClass(desc());
}

Zkad::ErrorStatus ZkTestFiledObject::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeInt16(writeVersion);
    if (writeVersion >= 20 && writeVersion <= 29) filer->writeBoolean(true);
    filer->writeInt32(count);
    filer->writeString(label);
    filer->writePoint3d(where);
    filer->writeSoftPointerId(ref);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkTestFiledObject::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    int16_t v = 0;
    es = filer->readInt16(&v);
    if (es != Zkad::eOk) return es;
    version = v;
    // The version is stored before the refusal, so after reading 46 the object holds 46 while its
    // other fields keep their earlier values.
    if (v > 45) return Zkad::eMakeMeProxy;
    if (v >= 20 && v <= 29) {
        bool legacy = false;
        // The Boolean has to be consumed, or the read of count would start at the wrong item.
        filer->readBoolean(&legacy);
    }
    filer->readInt32(&count);
    filer->readString(&label);
    if (filer->dataFormat() >= 4) filer->readPoint3d(&where);
    filer->readSoftPointerId(&ref);
    return filer->filerStatus();
}
