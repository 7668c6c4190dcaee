#pragma once

class ZkDbEntity;

// Whether an entity's layer is displayed: false when the entity is invisible, or its layer is
// switched off or frozen. An entity outside a drawing, or whose layer the drawing does not
// know, counts as displayed.
bool tevIsLayerDisplayed(const ZkDbEntity* entity);
