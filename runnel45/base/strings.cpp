/*
 * Holds the module's texts in one table and serves them by id. A text request goes through
 * runnelText, which hands the module's table and the id to the resource manager. A class-id
 * request goes through runnelClassId, which fetches the text the same way, parses it and remembers
 * the result for the rest of the process.
 */
#include "runnel45/base/strings.h"

#include "tevresmgr/strings.h"

#include <map>

namespace {

// The ids run without a gap from 28400 to 28486 and are repeated as constants in the header, so
// renumbering a row means changing its constant too. Several texts occur under two ids, such as
// "Elevation" at 28431 and 28481, so a wording change for one use leaves the other alone.
const TevStringEntry kStrings[] = {
    {28400, "{4E8A61C2-35D7-4B0E-9F21-7C6D0B5A1E30}"},
    {28401, "{4E8A61C3-35D7-4B0E-9F21-7C6D0B5A1E30}"},
    {28402, "{4E8A61C4-35D7-4B0E-9F21-7C6D0B5A1E30}"},
    {28403, "{4E8A61C5-35D7-4B0E-9F21-7C6D0B5A1E30}"},
    {28404, "{4E8A61C6-35D7-4B0E-9F21-7C6D0B5A1E30}"},
    {28405, "{4E8A61C7-35D7-4B0E-9F21-7C6D0B5A1E30}"},
    {28406, "{4E8A61C8-35D7-4B0E-9F21-7C6D0B5A1E30}"},
    {28407, "{4E8A61C9-35D7-4B0E-9F21-7C6D0B5A1E30}"},
    {28408, "Fixture Unit Tables"},
    {28409, "Plumbing Rise and Drop Styles"},
    {28410, "Plumbing System Definitions"},
    {28411, "Sanitary Pipe Tables"},
    {28412, "Schematic Pipe Fitting Categories"},
    {28413, "Schematic Pipe Fitting Styles"},
    {28414, "Schematic Pipe Styles"},
    {28415, "Supply Pipe Tables"},
    {28416, "Fixture Unit Table"},
    {28417, "Plumbing Rise and Drop Style"},
    {28418, "Plumbing System"},
    {28419, "Sanitary Pipe Table"},
    {28420, "Schematic Pipe"},
    {28421, "Schematic Pipe Fitting"},
    {28422, "Schematic Pipe Fitting Style"},
    {28423, "Schematic Pipe Style"},
    {28424, "Supply Pipe Table"},
    {28425, "Fitting length"},
    {28426, "Fitting text"},
    {28427, "Fixture units"},
    {28428, "Fitting type"},
    {28429, "Value 1"},
    {28430, "Pipe type"},
    {28431, "Elevation"},
    {28432, "Rate 1"},
    {28433, "True length"},
    {28434, "Value 2"},
    {28435, "Size"},
    {28436, "Slope angle"},
    {28437, "System abbreviation"},
    {28438, "System type"},
    {28439, "Rate 2"},
    {28440, "Enumeration"},
    {28441, "Hop over lower pipes"},
    {28442, "Break lower pipes"},
    {28443, "Crossing width"},
    {28444, "Crossing mode"},
    {28445, "Value"},
    {28446, "Schematic pipe joint member is not valid"},
    {28447, "Schematic Pipe Display Properties"},
    {28448, "Schematic Pipe Fitting Display Properties"},
    {28449, "Schematic Pipe Display Representation"},
    {28450, "Schematic Pipe Fitting Display Representation"},
    {28451, "Fixture Unit Table Definition"},
    {28452, "Plumbing Rise and Drop Style Definition"},
    {28453, "Plumbing System Definition"},
    {28454, "Sanitary Pipe Table Definition"},
    {28455, "Schematic Pipe Object"},
    {28456, "Schematic Pipe Fitting Object"},
    {28457, "Schematic Pipe Fitting Category Definition"},
    {28458, "Schematic Pipe Fitting Style Definition"},
    {28459, "Schematic Pipe Style Definition"},
    {28460, "Supply Pipe Table Definition"},
    {28461, "Plumbing Drawing Variables"},
    {28462, "\nExtending the schematic pipe.\n"},
    {28463, "Annotation"},
    {28464, "Connectors"},
    {28465, "Lines"},
    {28466, "Rise and drop"},
    {28467, "Slope"},
    {28468, "Part"},
    {28469, "\nThe schematic pipe fitting was anchored again.\n"},
    {28470, "\nThe table has no such row.\n"},
    {28471, "\nOffsetting the schematic pipe.\n"},
    {28472, "\nBreaking the schematic pipe.\n"},
    {28473, "\nTrimming the schematic pipe.\n"},
    {28474, "Drop"},
    {28475, "Rise"},
    {28476, "Text"},
    {28477, "Fitting type"},
    {28478, "Length"},
    {28479, "Label text"},
    {28480, "Value"},
    {28481, "Elevation"},
    {28482, "Annotation"},
    {28483, "Slope"},
    {28484, "System"},
    {28485, "Style"},
    {28486, "Runnel45 Plumbing"},
};

} // namespace

const TevResourceModule* runnelResourceTable() {
    // Built on the first call and kept, so every caller gets the same pointer and must not delete
    // it. The entry count is derived from the array, so an added row is counted without a second
    // edit.
    static const TevResourceModule module("Runnel45", kStrings,
                                          sizeof kStrings / sizeof kStrings[0]);
    return &module;
}

std::string runnelText(int id) {
    return tevLoadString(runnelResourceTable(), id);
}

// The cache is keyed by string id, not by class. An id seen before is answered from the map
// without loading its text.
Zkad::ErrorStatus runnelClassId(int stringId, TevClassId& out) {
    static std::map<int, TevClassId> parsed;
    auto found = parsed.find(stringId);
    if (found == parsed.end()) {
        TevClassId id{};
        Zkad::ErrorStatus es = tevParseClassId(runnelText(stringId), id);
        // Returning before the emplace keeps failures out of the cache: the next call with this id
        // parses the text again, and out still holds what the caller put there.
        if (es != Zkad::eOk) return es;
        found = parsed.emplace(stringId, id).first;
    }
    out = found->second;
    return Zkad::eOk;
}
