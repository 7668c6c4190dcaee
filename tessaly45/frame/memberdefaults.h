#pragma once

class ZkDbDatabase;
class ZkDbObject;

// Gives a new duct, duct fitting or flexible duct the drawing's insulation and lining
// thickness, each 0 while its setting is off. Other objects, flexible pipes included, are left
// as they are; so is an object that is not open for write.
void tevbApplyDefaultInsulationAndLining(ZkDbObject* member, ZkDbDatabase* db);
