#pragma once

#include "tessaly45/electrical/circuitvalues.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <string>
#include <vector>

class TevNamedIdList;
class ZkDbDatabase;

// Load and current texts. The load is written with no decimals, the current with one;
// with the unit flag each is followed by its unit text (resource 176 or 177 after a load,
// 175 after a current). All answer 0.
Zkad::ErrorStatus tevbFormatLoadTextA(double load, std::string& out, bool withUnit);
Zkad::ErrorStatus tevbFormatLoadTextB(double load, std::string& out, bool withUnit);
Zkad::ErrorStatus tevbFormatCurrent(double load, double voltage, int poles, std::string& out,
                                    bool withUnit);
// "load / current", each with its unit when asked.
Zkad::ErrorStatus tevbFormatLoadAndCurrent(double load, double voltage, int poles,
                                           std::string& out, bool withUnit);
// The current of a load: 0 for no load, no voltage or fewer than one pole; load / voltage for
// one or two poles; load / (voltage * sqrt 3) for three; 0 above three.
double tevbCircuitCurrent(double load, double voltage, int poles);

// Natural order of circuit names. A name's key keeps its letters and digits (ASCII rules,
// tevbase/asciitext.h) and drops every other character; a separator byte (0xB0, never kept)
// stands between runs of digits and of letters and where characters were dropped.
void tevbMakeCircuitSortKey(const std::string& name, std::string& key);
// Keys compare equal when they are equal ignoring case. Otherwise run by run: a number orders
// before letters, numbers by value (of any length), letters ignoring case; a key that ends
// while the other goes on orders first. Keys whose numbers differ only by leading zeros are
// both "less" than each other: the first given orders first.
int tevbCompareCircuitSortKeys(const std::string& a, const std::string& b);
int tevbCompareCircuitSortItems(const TevbCircuitSortItem& a, const TevbCircuitSortItem& b);
int tevbCompareCircuitNames(const std::string& a, const std::string& b);
// Puts the items in key order. The sort stays within the list whatever the comparison answers
// (it need not be consistent: see above).
void tevbSortCircuitItems(std::vector<TevbCircuitSortItem>& items);
// Re-orders the collection's entries by name.
void tevbSortCircuitMap(TevNamedIdList& map);
// Adds (circuit name, id) for each id that opens as a circuit, then sorts when asked.
void tevbFillCircuitNameMap(const std::vector<ZkDbObjectId>& ids, TevNamedIdList& map, bool sort);

// For system type 102 appends 680, 681 and 683; nothing otherwise.
void tevbAddCircuitPropertyIds(int systemType, std::vector<int32_t>& ids);
// Equal, or either is 0 or 100.
bool tevbSystemTypesCompatible(int a, int b);
// Does nothing: kept for the interface modules that call it.
void tevbCircuitNoOperation();

// The circuits of a drawing's circuit dictionary, all for system type 0, else those of the
// type. The first form reads the working drawing.
void tevbCollectCircuits(std::vector<ZkDbObjectId>& ids, int systemType);
void tevbCollectCircuitsIn(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids, int systemType);
// The circuits whose panel (TevbDbCircuit::getPanelId) is panelId, of the type or all for 0,
// from the panel's drawing; 0.
Zkad::ErrorStatus tevbCollectPanelCircuits(const ZkDbObjectId& panelId, int systemType,
                                           std::vector<ZkDbObjectId>& ids);
