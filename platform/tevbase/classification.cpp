#include "tevbase/registries.h"

Zkad::ErrorStatus TevClassificationManager::setClassification(const ZkDbObjectId& styleId,
                                                              uint32_t value) {
    if (styleId.isNull()) return Zkad::eNullObjectId;
    if (value == 0)
        values_.erase(styleId);
    else
        values_[styleId] = value;
    return Zkad::eOk;
}

uint32_t TevClassificationManager::classificationOf(const ZkDbObjectId& styleId) const {
    auto it = values_.find(styleId);
    return it == values_.end() ? 0 : it->second;
}
