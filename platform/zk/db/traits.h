#pragma once

class ZkDbEntity;

// Gives `to` the layer, colour, linetype, linetype scale and visibility of `from`: the entity
// properties a curve made from another curve carries.
void zkdbCopyTraits(const ZkDbEntity& from, ZkDbEntity& to);
