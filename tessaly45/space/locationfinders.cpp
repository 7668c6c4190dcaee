#include "tessaly45/space/locationfinders.h"

#include "zk/rx/dictionary.h"

ZkRxClass* TevbPropertyDefLocationFinderTevbDbESpace::getObjectClass() const {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDbESpace"));
}

bool TevbPropertyDefLocationFinderTevbDbESpace::findLocation(const ZkDbObjectId&,
                                                             const ZkGePoint3d&, double&) const {
    return false;
}

ZkRxClass* TevbPropertyDefLocationFinderTevbDbEZone::getObjectClass() const {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDbEZone"));
}

bool TevbPropertyDefLocationFinderTevbDbEZone::findLocation(const ZkDbObjectId&, const ZkGePoint3d&,
                                                            double&) const {
    return false;
}
