#include "tevbenummap/enummap.h"

#include <cctype>
#include <cstdlib>

namespace {

struct PropertyName {
    int32_t id;
    const char* name;
    const char* display;
};

// Ordered by id.
const PropertyName kProperties[] = {
    {99, "NominalSize", "Nominal Size"},
    {100, "Diameter", "Diameter"},
    {101, "Width", "Width"},
    {102, "Height", "Height"},
    {103, "Length", "Length"},
    {104, "Radius", "Radius"},
    {105, "Angle", "Angle"},
    {106, "Offset", "Offset"},
    {107, "Thickness", "Thickness"},
    {108, "InsideDiameter", "Inside Diameter"},
    {109, "OutsideDiameter", "Outside Diameter"},
    {110, "WallThickness", "Wall Thickness"},
    {111, "BendRadius", "Bend Radius"},
    {112, "EngagementLength", "Engagement Length"},
    {113, "ConnectionLength", "Connection Length"},
    {114, "SegmentCount", "Segment Count"},
    {175, "LengthIncrement", "Length Increment"},
    {305, "IsCustomPart", "Custom Part"},
    {400, "RunLength", "Run Length"},
    {401, "RunWidth", "Run Width"},
    {402, "RunHeight", "Run Height"},
    {501, "ConnectionType", "Connection Type"},
    {502, "ConnectionShape", "Connection Shape"},
    {600, "ConnectorDimensionA", "Connector Dimension A"},
    {601, "ConnectorDimensionB", "Connector Dimension B"},
    {602, "ConnectorDimensionC", "Connector Dimension C"},
    {603, "ConnectorDimensionD", "Connector Dimension D"},
    {604, "ConnectorDimensionE", "Connector Dimension E"},
    {605, "ConnectorDimensionF", "Connector Dimension F"},
    {606, "ConnectorDimensionG", "Connector Dimension G"},
    {607, "ConnectorDimensionH", "Connector Dimension H"},
    {640, "FixtureUnits", "Fixture Units"},
    {641, "HotWaterFixtureUnits", "Hot Water Fixture Units"},
    {642, "ColdWaterFixtureUnits", "Cold Water Fixture Units"},
    {643, "WasteFixtureUnits", "Waste Fixture Units"},
    {644, "VentFixtureUnits", "Vent Fixture Units"},
    {680, "ConnectorPoles", "Connector Poles"},
    {681, "ConnectorVoltage", "Connector Voltage"},
    {682, "ConnectorLoad", "Connector Load"},
    {683, "ConnectorPanel", "Connector Panel"},
    {684, "ConnectorCircuit", "Connector Circuit"},
    {800, "Domain", "Domain"},
    {801, "PartType", "Part Type"},
    {802, "PartSubtype", "Part Subtype"},
    {803, "PartName", "Part Name"},
    {804, "PartDescription", "Part Description"},
    {805, "Manufacturer", "Manufacturer"},
    {806, "CatalogName", "Catalog Name"},
    {807, "PartFamily", "Part Family"},
    {808, "PartFamilyId", "Part Family Id"},
    {809, "PartSizeName", "Part Size Name"},
    {810, "PartKey", "Part Key"},
    {901, "Gauge", "Gauge"},
    {902, "Material", "Material"},
    {930, "FixtureReference", "Fixture Reference"},
    {931, "FixtureType", "Fixture Type"},
    {932, "FixtureCount", "Fixture Count"},
    {950, "DemandLoad", "Demand Load"},
    {951, "Quantity", "Quantity"},
    {952, "PhaseCount", "Phase Count"},
    {953, "LoadCategory", "Load Category"},
    {954, "LoadType", "Load Type"},
    {955, "PowerFactor", "Power Factor"},
    {958, "SpareCapacity", "Spare Capacity"},
    {960, "UseDesignRules", "Use Design Rules"},
    {961, "DesignVelocity", "Design Velocity"},
    {962, "DesignFrictionLoss", "Design Friction Loss"},
    {963, "AirDensity", "Air Density"},
    {964, "DuctRoughness", "Duct Roughness"},
};

const char kGeneratedPrefix[] = "Property";

struct CodeText {
    int32_t code;
    const char* text;
};

const CodeText kSystemTypes[] = {
    {100, "General"},
    {101, "Signal"},
    {102, "Power"},
};

const CodeText kDomains[] = {
    {1, "Duct"},       {2, "Pipe"},      {3, "Cable Tray"}, {4, "Conduit"},
    {5, "Electrical"}, {6, "Schematic"}, {7, "Plumbing"},
};

// The part-type codes. A style's classification code is a part-type code too, so this table
// also names the classifications the schedule queries of generic parts filter by. Ordered by
// code; texts are unique, ignoring letter case and blanks (the enumerated field's keys).
const CodeText kPartTypes[] = {
    {1, "Duct"},     {2, "Pipe"},       {3, "Elbow"},   {4, "Tee"},      {5, "Wye"},
    {6, "Cross"},    {7, "Transition"}, {8, "Takeoff"}, {9, "Cap"},      {10, "Coupling"},
    {11, "Valve"},   {12, "Damper"},    {13, "Flange"}, {14, "Flex"},    {15, "Cable Tray"},
    {16, "Conduit"}, {17, "Device"},    {18, "Panel"},  {19, "Fixture"}, {20, "Rise Drop"},
    // Fitting subtypes, named by what the fitting does with them.
    {300, "Bend"},                  // drawn curved; its connection marker near the far end
    {301, "Drop Tee"},              // a drop tee at a run's end; outlined from its solid
    {302, "Shaped Fitting"},        // outlined from its solid; curved when its text says so
    {303, "Drop Branch"},           // a drop tee at a run's end
    {304, "Takeoff Fitting"},       // its takeoff drawn as a solid and run on to the duct
    {305, "Curved Fitting"},        // drawn curved
    {306, "Transition Fitting"},    // drawn curved; round-to-rectangular transition lines
    {307, "Bracket End Fitting"},   // a bracket at its first end in 1-line views
    {308, "Outlined Fitting"},      // its segments outlined in oblique 1-line views
    {312, "Curved Body Fitting"},   // curved in its own graphics, not in 1-line views
    {313, "Solid Outline Fitting"}, // outlined from its solid
    // Classifications of generic parts' styles that schedule queries select.
    {1002, "Air Terminal"},
    {1012, "Plumbing Fixture 1012"},
    {1013, "Plumbing Fixture 1013"},
    {1017, "Plumbing Fixture 1017"},
    {1018, "Plumbing Fixture 1018"},
    {1019, "Plumbing Fixture 1019"},
    {1020, "Plumbing Fixture 1020"},
    {1027, "Conduit Body"}, // a conduit fitting drawn as its solid
    {1032, "Plumbing Fixture 1032"},
    {1034, "Plumbing Fixture 1034"},
    {1035, "Plumbing Fixture 1035"},
    {1036, "Plumbing Fixture 1036"},
    {1040, "Plumbing Fixture 1040"},
    {1044, "VAV Box"},
    {1045, "Plumbing Fixture 1045"},
    {1056, "Plumbing Fixture 1056"},
    {1057, "Plumbing Fixture 1057"},
    {1067, "Sprinkler"},
};

bool equalIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// Equal ignoring letter case and blanks: the spelling of a part-type text and of its key.
bool equalIgnoringCaseAndBlanks(const std::string& a, const char* b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a[i] == ' ') ++i;
        while (b[j] == ' ') ++j;
        if (i == a.size() || !b[j]) return i == a.size() && !b[j];
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[j])))
            return false;
        ++i, ++j;
    }
}

const PropertyName* findProperty(int32_t id) {
    for (const PropertyName& p : kProperties)
        if (p.id == id) return &p;
    return nullptr;
}

template <size_t N> std::string textOf(const CodeText (&table)[N], int32_t code) {
    for (const CodeText& e : table)
        if (e.code == code) return e.text;
    return {};
}

template <size_t N> int32_t codeOf(const CodeText (&table)[N], const std::string& text) {
    for (const CodeText& e : table)
        if (equalIgnoringCase(text, e.text)) return e.code;
    return 0;
}

} // namespace

std::string tevbPropertyName(int32_t id) {
    if (const PropertyName* p = findProperty(id)) return p->name;
    return kGeneratedPrefix + std::to_string(id);
}

std::string tevbPropertyDisplayName(int32_t id) {
    if (const PropertyName* p = findProperty(id)) return p->display;
    return tevbPropertyName(id);
}

int32_t tevbPropertyId(const std::string& name) {
    for (const PropertyName& p : kProperties)
        if (equalIgnoringCase(name, p.name)) return p.id;
    // A generated name: the prefix in any letter case, then a whole decimal number.
    const size_t prefix = sizeof kGeneratedPrefix - 1;
    if (name.size() <= prefix || !equalIgnoringCase(name.substr(0, prefix), kGeneratedPrefix))
        return 0;
    const std::string digits = name.substr(prefix);
    size_t start = digits[0] == '-' ? 1 : 0;
    if (start == digits.size() || digits.size() > 10) return 0;
    for (size_t i = start; i < digits.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(digits[i]))) return 0;
    long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    // A listed id has its own name; its generated spelling is no name of it.
    if (findProperty(static_cast<int32_t>(value))) return 0;
    return static_cast<int32_t>(value);
}

std::string tevbSystemTypeName(int32_t code) {
    return textOf(kSystemTypes, code);
}

std::string tevbDomainText(int32_t code) {
    return textOf(kDomains, code);
}
int32_t tevbDomainCode(const std::string& text) {
    return codeOf(kDomains, text);
}
std::string tevbPartTypeText(int32_t code) {
    return textOf(kPartTypes, code);
}
int32_t tevbPartTypeCode(const std::string& text) {
    // A catalog may store the text or its key (the text without blanks).
    for (const CodeText& e : kPartTypes)
        if (equalIgnoringCaseAndBlanks(text, e.text)) return e.code;
    return 0;
}

std::string tevbClassificationName(int32_t code) {
    return tevbPartTypeText(code);
}

namespace {

struct KeyText {
    const char* key;
    const char* text;
};

// The enumerated catalog fields: the keys they store and the texts schedules show for them.
const KeyText kConnectionTypes[] = {
    {"Undefined", "Undefined"}, {"Flanged", "Flanged"},       {"Threaded", "Threaded"},
    {"Welded", "Welded"},       {"SlipJoint", "Slip Joint"},  {"Glued", "Glued"},
    {"Crimped", "Crimped"},     {"BellSpigot", "Bell and Spigot"}, {"Grooved", "Grooved"},
};
const KeyText kConnectionShapes[] = {
    {"Undefined", "Undefined"}, {"Rectangular", "Rectangular"}, {"Round", "Round"},
    {"Oval", "Oval"},
};

template <size_t N>
bool keyText(const KeyText (&table)[N], const std::string& key, std::string& text) {
    for (const KeyText& k : table) {
        if (!equalIgnoringCase(key, k.key)) continue;
        text = k.text;
        return true;
    }
    return false;
}

// The part-type keys are the part-type texts without their blanks ("CableTray"); a field holding
// the text itself shows it too.
bool partTypeText(const std::string& key, std::string& text) {
    const std::string found = tevbPartTypeText(tevbPartTypeCode(key));
    if (found.empty()) return false;
    text = found;
    return true;
}

const char* const kProfileShapeNames[] = {"Rectangular", "Round", "Oval"};

} // namespace

bool tevbEnumeratedFieldText(int32_t code, const std::string& key, std::string& text) {
    switch (code) {
    case 501: return keyText(kConnectionTypes, key, text);
    case 502: return keyText(kConnectionShapes, key, text);
    case 801: return partTypeText(key, text);
    default: return false;
    }
}

bool tevbIsEnumeratedField(int32_t code) {
    return code == 501 || code == 502 || code == 801;
}

std::string tevbProfileShapeName(int32_t shape) {
    if (shape < 0 || shape > 2) return std::string();
    return kProfileShapeNames[shape];
}
