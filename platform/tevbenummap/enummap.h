#pragma once

#include <cstdint>
#include <string>

// Names of the part-catalog property ids. Every id has a name: the listed ids their own, any
// other id the generated name "Property<id>", which maps back to the id. Names compare ignoring
// letter case.

// The name of a property id.
std::string tevbPropertyName(int32_t id);
// The display text of a property id: its own for the listed ids, else its name.
std::string tevbPropertyDisplayName(int32_t id);
// The id of a property name; 0 (no property) for a name the map does not know.
int32_t tevbPropertyId(const std::string& name);

// The code tables of the domain property (800) and the part-type property (801). The part types
// are the kinds of part (1 to 20), the fitting subtypes (300 and up, 1027) and the classifications
// of generic parts that schedules select (air terminal 1002, VAV box 1044, sprinkler 1067, the
// plumbing fixtures). Texts are unique and compare ignoring letter case, so each code and its
// text map to each other; a part-type text also compares ignoring blanks (a catalog may store
// its key, "CableTray"). A code without a text answers an empty text; a text without a code
// answers 0.
std::string tevbDomainText(int32_t code);
int32_t tevbDomainCode(const std::string& text);
std::string tevbPartTypeText(int32_t code);
int32_t tevbPartTypeCode(const std::string& text);

// The name of a style classification code. Classification codes are part-type codes: a style
// is classified by the kind of part it makes, so the name is the part-type text. Empty for a
// code without one.
std::string tevbClassificationName(int32_t code);

// The enumerated part-catalog fields 501 (connection type), 502 (connection shape) and 801 (part
// type) store a key as text; this gives the display text of a key. False for another code or a
// key the enumeration does not know (keys compare ignoring letter case). Part-type keys are the
// part-type texts without blanks ("CableTray" shows "Cable Tray"; so does "Cable Tray").
bool tevbEnumeratedFieldText(int32_t code, const std::string& key, std::string& text);
bool tevbIsEnumeratedField(int32_t code);
// The name of a system type code, which connectors and system definitions carry and connection
// rules compare: 100 "General" (a connector of it joins one of any type), 101 "Signal" (electrical
// connections that carry no load), 102 "Power" (electrical connections that carry a voltage, a
// load and a circuit number). Empty for a code without a name (0, unset, among them).
std::string tevbSystemTypeName(int32_t code);

// The display name of a profile shape code: 0 "Rectangular", 1 "Round", 2 "Oval"; empty for
// another code.
std::string tevbProfileShapeName(int32_t shape);
