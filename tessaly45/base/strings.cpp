/*
 * Keeps the module's texts in one constant table keyed by number and serves them through a
 * resource module that is built on first use. Labels, diagnostics, braced identifiers and a whole
 * registry script share one range of ids, so a new entry of one kind needs an id that no other
 * kind has taken. A request passes an id and the module's address to tevLoadString and comes back
 * as a std::string. The table and the script are local to this file, so other code gets at them
 * through the functions at the end. No setup call has to come before the first lookup.
 */
#include "tessaly45/base/strings.h"

#include "tevresmgr/strings.h"

// The module's localized texts, by string id. Display names of classes and the messages of
// later families join this table as they are built.
namespace {

// The keys the installer writes, as a registry script; the placeholders in percent signs are
// filled by the installer.
const char kRegistrationScript[] = R"rgs(HKLM
{
  NoRemove SOFTWARE
  {
    NoRemove Norvane
    {
      NoRemove Vellumbase
      {
        NoRemove '%PRODUCTVERSION%'
        {
          NoRemove TEV
          {
            NoRemove '%TEVMODMAJOR%.%TEVMODMINOR%'
            {
              'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
              {
                Preferences
              }
              'TevScheduleData%TEVOBJMAJOR%%TEVOBJMINOR%'
              {
                'Unwanted Class Filter'
                {
                  TevbDbBuildingServiceMember
                  TevbDbFitting
                  TevbDbMultiSegment
                  TevbDbMvPartBase
                  TevbDbSegment
                  TevbDbPartDefinition
                }
              }
            }
          }
          Applications
          {
            'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
            {
              val LOADCTRLS = d 9
              val LOADER = s '%INSTALLDIR%\\Tessaly%TEVMODMAJOR%%TEVMODMINOR%%DEBUG%.qmx'
              val DESCRIPTION = s 'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
            }
            'Tessaly40'
            {
              val LOADCTRLS = d 9
              val LOADER = s '%INSTALLDIR%\\Tessaly%TEVMODMAJOR%%TEVMODMINOR%%DEBUG%.qmx'
              val DESCRIPTION = s 'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
            }
            'Tessaly'
            {
              val LOADCTRLS = d 9
              val LOADER = s '%INSTALLDIR%\\Tessaly%TEVMODMAJOR%%TEVMODMINOR%%DEBUG%.qmx'
              val DESCRIPTION = s 'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'
            }
          }
        }
      }
    }
  }
}
)rgs";

// Rows are grouped by subject, not sorted by id: 219 stands after 516, and 4 after 762. A row is
// found by its number, so moving it is harmless, but renumbering it breaks the code that asks for
// the old id. Equal texts under different ids are separate entries: "Length" stands under 584,
// 585, 599 and 667, and rewording one leaves the other three as they were. A text split over two
// source lines is joined by the compiler with nothing in between, so the space that ends the first
// piece is part of the message, as in 219 between "is no" and "style".
const TevStringEntry kStrings[] = {
    {220, "The polyline is not closed; a profile needs a closed outline."},
    {221, "An arc path is drawn in plan; its profiles are placed as for a plan path."},
    {231, "Profile"},
    {232, "Oval"},
    {233, "Rectangular"},
    {234, "Round"},
    {235, "RectangularRounded"},
    {508, "Height"},
    {509, "Diameter"},
    {510, "Width"},
    {511, "Flipped"},
    {512, "Rotation"},
    {513, "X"},
    {514, "Y"},
    {515, "Z"},
    {516, "None"},
    {427, "This drawing was saved with an older version of the building-services settings."},
    {428, "This drawing was saved with a newer version of the building-services settings."},
    {219, "A part data field refers to an object that is missing from the drawing or is no "
          "style or definition."},
    {222, "A collection definition lists a member that is not a style or definition."},
    {552, "Part style records"},
    {557, "System group"},
    {558, "Abbreviation"},
    {559, "Layer key"},
    {560, "Value C"},
    {561, "Value A"},
    {562, "Value B"},
    {227, "A part style refers to a profile definition that is missing from the drawing."},
    {224, "A custom segment block refers to a block that is missing from the drawing."},
    {225, "A run or fitting refers to a fitting definition that is missing from the drawing."},
    {226, "A run or fitting is joined to an object that is missing from the drawing."},
    {590, "Net length"},
    {592, "Alternative start fitting"},
    {593, "Start fitting"},
    {594, "Alternative end fitting"},
    {595, "End fitting"},
    {596, "Second third fitting"},
    {597, "Third fitting"},
    {598, "Insulation"},
    {599, "Length"},
    {600, "Lining"},
    {476, "None"},
    {477, "Bottom Center"},
    {478, "Bottom Right"},
    {479, "Bottom Left"},
    {480, "Middle Center"},
    {481, "Middle Right"},
    {482, "Middle Left"},
    {483, "Top Center"},
    {484, "Top Right"},
    {485, "Top Left"},
    {542, "End profile"},
    {543, "Insulation thickness"},
    {544, "Lining thickness"},
    {545, "Start profile"},
    {584, "Length"},
    {585, "Length"},
    {586, "Start rotation"},
    {588, "Angle"},
    {589, "Center"},
    {591, "End point"},
    {601, "Radius"},
    {602, "Start point"},
    {615, "Style"},
    {713, "Tessaly45 Building Services"},
    // Names of engineering spaces, their surfaces and openings ("%1": a running number).
    {717, "Zone"},
    {718, "Surface %1"},
    {719, "Opening %1"},
    {720, "Space"},
    {721, "Floor"},
    {722, "Ceiling"},
    // Display components of spaces and zones.
    {437, "Surfaces"},
    {438, "Openings"},
    {723, "Link Lines"},
    {759, "Space Boundary"},
    {429, "Zone Boundary"},
    {470, "Zone Hatch"},
    {473, "Zone Name"},
    {472, "Zone Marker"},
    {430, "Member Lines"},
    {761, "The drawing's connections were made by an older version. Search for connections "
          "again?"},
    {762, "Drawing saved with an older building-services version; connections kept as stored."},
    {4, "{6F1C3A52-9B0E-4D7A-A3C5-2E8B41D07F93}"},
    // The automation identifiers of the straight runs and their styles.
    {5, "{3B8E6C21-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    {8, "{3B8E6C22-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    {11, "{3B8E6C23-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    {14, "{3B8E6C24-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    {19, "{3B8E6C25-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    {26, "{3B8E6C26-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    {43, "{3B8E6C27-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    {50, "{3B8E6C28-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    {58, "{3B8E6C29-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    {59, "{3B8E6C2A-4F7A-4C19-9D2E-7A51C0B8E6F4}"},
    // The automation identifiers of the collection, system, voltage and profile definitions.
    {10, "{A4D2C6E0-71B3-4F58-8E9A-3C05B7D1F246}"},
    {60, "{A4D2C6E1-71B3-4F58-8E9A-3C05B7D1F246}"},
    {27, "{A4D2C6E2-71B3-4F58-8E9A-3C05B7D1F246}"},
    {28, "{A4D2C6E3-71B3-4F58-8E9A-3C05B7D1F246}"},
    {51, "{A4D2C6E4-71B3-4F58-8E9A-3C05B7D1F246}"},
    {57, "{A4D2C6E5-71B3-4F58-8E9A-3C05B7D1F246}"},
    {61, "{A4D2C6E6-71B3-4F58-8E9A-3C05B7D1F246}"},
    {52, "{A4D2C6E7-71B3-4F58-8E9A-3C05B7D1F246}"},
    // The automation identifiers of the engineering space, its style and the zone.
    {29, "{7D4B2F10-6A3C-4E8B-9C1D-5F2A8B3E6C01}"},
    {30, "{7D4B2F11-6A3C-4E8B-9C1D-5F2A8B3E6C01}"},
    {31, "{7D4B2F12-6A3C-4E8B-9C1D-5F2A8B3E6C01}"},
    // The automation identifiers of the multi-segment members and their styles.
    {36, "{7E1D4B60-2A95-4C3F-8E07-B6D3A19C5F20}"},
    {37, "{7E1D4B61-2A95-4C3F-8E07-B6D3A19C5F20}"},
    {24, "{7E1D4B62-2A95-4C3F-8E07-B6D3A19C5F20}"},
    {25, "{7E1D4B63-2A95-4C3F-8E07-B6D3A19C5F20}"},
    {48, "{7E1D4B64-2A95-4C3F-8E07-B6D3A19C5F20}"},
    {49, "{7E1D4B65-2A95-4C3F-8E07-B6D3A19C5F20}"},
    {20, "{7E1D4B66-2A95-4C3F-8E07-B6D3A19C5F20}"},
    {21, "{7E1D4B67-2A95-4C3F-8E07-B6D3A19C5F20}"},
    {44, "{7E1D4B68-2A95-4C3F-8E07-B6D3A19C5F20}"},
    {45, "{7E1D4B69-2A95-4C3F-8E07-B6D3A19C5F20}"},
    // The automation identifiers of the fittings and their styles.
    {32, "{5C2A7E41-8D3B-4F60-B1A9-3E7C05D2F8A1}"},
    {6, "{5C2A7E42-8D3B-4F60-B1A9-3E7C05D2F8A1}"},
    {7, "{5C2A7E43-8D3B-4F60-B1A9-3E7C05D2F8A1}"},
    {12, "{5C2A7E44-8D3B-4F60-B1A9-3E7C05D2F8A1}"},
    {13, "{5C2A7E45-8D3B-4F60-B1A9-3E7C05D2F8A1}"},
    {22, "{5C2A7E46-8D3B-4F60-B1A9-3E7C05D2F8A1}"},
    {23, "{5C2A7E47-8D3B-4F60-B1A9-3E7C05D2F8A1}"},
    {46, "{5C2A7E48-8D3B-4F60-B1A9-3E7C05D2F8A1}"},
    {47, "{5C2A7E49-8D3B-4F60-B1A9-3E7C05D2F8A1}"},
    // Listing labels of the fittings.
    {531, "Part style records"},
    {532, "Takeoff definition"},
    {533, "Insulation"},
    {534, "Lining"},
    {587, "Connection point"},
    // The tray pattern, its kinds, spacing and system labels are the runs' (604, 607-614, 616).
    // Listing labels of the flexible runs (their pattern names share 607 to 613).
    {605, "Single-line pattern"},
    {606, "Double-line pattern"},
    {178, "A building-services object refers to a style that is missing from the drawing."},
    {179, "A building-services object holds a maximum-size record without code or index."},
    {228, "A connector refers to a style or system definition that is missing from the drawing."},
    {294, "A building-services object holds a number that is not finite (NaN or infinite)."},
    {15, "{B3E0C7D1-5A42-4F96-8C1B-7D2E9A04F6C5}"},
    {230, "Connection type"},
    {236, "Direction"},
    {424, "Gauge"},
    {425, "Material"},
    {426, "Domain"},
    {431, "Extended geometry"},
    {432, "Extend: a chain of segments has its end segment nearest the point extended to it; a "
          "fitting cannot be extended."},
    {435, "Flow direction"},
    {449, "Fittings"},
    {450, "Fittings hidden"},
    {451, "Cable tray"},
    {452, "Centerline"},
    {453, "Centerline hidden"},
    {454, "Conduit"},
    {455, "End graphics"},
    {456, "End graphics hidden"},
    {457, "Body"},
    {458, "Body hidden"},
    {460, "Hatch"},
    {461, "Insulation"},
    {462, "Insulation hidden"},
    {463, "Lining"},
    {464, "Lining hidden"},
    {465, "Rise and drop"},
    {466, "Label"},
    {467, "Offset: a chain of segments is offset segment by segment, arcs offset to nothing left "
          "out; a fitting is copied and moved by the distance."},
    {468, "Break: each object is cut as its kind allows; a part stays whole."},
    {469, "Trim: each object is cut as its kind allows; a part stays whole."},
    {471, "Intersecting geometry"},
    {475, "Profile"},
    {492, "Round drop, 1 line"},
    {493, "Round drop tee, 1 line"},
    {494, "Round drop, 2 line"},
    {495, "Round rise, 1 line"},
    {496, "Round rise, 2 line"},
    {497, "Oval drop, 1 line"},
    {498, "Oval drop tee, 1 line"},
    {499, "Oval drop, 2 line"},
    {500, "Oval rise, 1 line"},
    {501, "Oval rise, 2 line"},
    {502, "Rectangular drop, 1 line"},
    {503, "Rectangular drop tee, 1 line"},
    {504, "Rectangular drop, 2 line"},
    {505, "Rectangular rise, 1 line"},
    {506, "Rectangular rise, 2 line"},
    {507, "Standard geometry"},
    {517, "Ignore"},
    {518, "Rule"},
    {519, "Mode"},
    {520, "Never"},
    {521, "Test"},
    {522, "From circuit"},
    {523, "Circuit"},
    {524, "Demand factor style"},
    {525, "Elevation"},
    {526, "Device text"},
    {527, "Load"},
    {528, "Circuit number"},
    {529, "System type"},
    {530, "Voltage"},
    {604, "Pattern"},
    {607, "Solid"},
    {608, "Ladder"},
    {609, "Channel"},
    {610, "Trough"},
    {611, "Wire mesh"},
    {612, "Rungs"},
    {613, "Other"},
    {614, "Pattern spacing"},
    {616, "System definition"},
    {617, "System"},
    {618, "System type"},
    {620, "1 Line"},
    {621, "2 Line"},
    {622, "Haloed Line"},
    {623, "Schematic"},
    // Circuits: automation identifiers of the circuit and the demand-factor style, the units of
    // load and current texts, and the messages of the project-drawing synchronisation (the odd
    // ones go to the command line).
    {9, "{8E4B1D63-2A7C-4E95-B0F1-6C3D9A27E4B8}"},
    {16, "{8E4B1D64-2A7C-4E95-B0F1-6C3D9A27E4B8}"},
    {175, " A"},
    {176, " W"},
    {177, " VA"},
    {486, "Circuits linked from the electrical project drawing have changed."},
    {487, "\nCircuits linked from the electrical project drawing have changed."},
    {488, "The electrical project drawing %s could not be read; its linked circuits are kept."},
    {489, "\nThe electrical project drawing %s could not be read; its linked circuits are kept."},
    {490, "Circuits no longer in the electrical project drawing are still in use."},
    {491, "\nCircuits no longer in the electrical project drawing are still in use."},
    // Wires: automation identifiers of the wire and the wire style, and the listing labels of
    // tick groups, crossings and junctions.
    {62, "{8E4B1D65-2A7C-4E95-B0F1-6C3D9A27E4B8}"},
    {63, "{8E4B1D66-2A7C-4E95-B0F1-6C3D9A27E4B8}"},
    {206, "Junction block"},
    {207, "Junction scale"},
    {208, "Hop"},
    {209, "Gap"},
    {210, "Crossing display"},
    {211, "Crossing size"},
    {563, "Group 1 text B"},
    {564, "Group 1 text A"},
    {565, "Group 1 wire text"},
    {566, "Group 1 value"},
    {567, "Group 3 value"},
    {568, "Group 3 text B"},
    {569, "Group 3 text A"},
    {570, "Group 3 wire text"},
    {571, "Group 4 text B"},
    {572, "Group 4 text A"},
    {573, "Group 4 wire text"},
    {574, "Group 4 wire tick count"},
    {575, "Group 2 text B"},
    {576, "Group 2 text A"},
    {577, "Group 2 wire text"},
    {578, "Group 2 value B"},
    {579, "Group 2 value A"},
    {580, "Group 1 tick count"},
    {581, "Group 3 tick count"},
    {582, "Group 4 tick count"},
    {583, "Group 2 tick count"},
    // Display names of schedule properties, and the schedule messages ("%1" ... are the
    // message's arguments).
    {433, "Flush Valve"},
    {434, "Flush Tank"},
    {624, "Fitting Definition"},
    {625, "Part Description"},
    {626, "Shape"},
    {642, "Net Length"},
    {643, "Annotation"},
    {644, "Fitting Symbol"},
    {650, "%1, %2, %3"},
    {651, "%1 x %2"},
    {655, "Dimension A"},
    {662, "Insulation Thickness"},
    {667, "Length"},
    {668, "Lining Thickness"},
    {670, "Location"},
    {671, "Location X"},
    {672, "Location Y"},
    {673, "Location Z"},
    {691, "Rotation"},
    {693, "Line Annotation"},
    {694, "Line System Text"},
    {695, "Size"},
    {697, "Style Flag"},
    {698, "Style Class"},
    {699, "Style Collection"},
    {700, "Style"},
    {701, "Style Handle"},
    {702, "System"},
    {703, "System Abbreviation"},
    {704, "System Text"},
    {706, "Dimension B"},
    {744, "L/s/m2"},
    {745, "cfm"},
    {746, "cfm/sf"},
    {747, "L/s"},
    {748, "ACH"},
    {634, "Maximum Cold Water Pressure"},
    {635, "Maximum Cold Water Flow"},
    {636, "Cold Water Fixture Units"},
    {637, "Minimum Cold Water Pressure"},
    {638, "Minimum Cold Water Flow"},
    {645, "Wiring Elevation"},
    {647, "Flush Type"},
    {648, "Fixture Type"},
    {649, "Flow"},
    {656, "Maximum Hot Water Pressure"},
    {657, "Maximum Hot Water Flow"},
    {658, "Hot Water Fixture Units"},
    {659, "Minimum Hot Water Pressure"},
    {660, "Minimum Hot Water Flow"},
    {661, "Description"},
    {666, "Sprinkler Value"},
    {669, "Connected Load"},
    {684, "Panel"},
    {619, "Unassigned"},
    {627, "Circuit Length"},
    {628, "Circuit Load 2001"},
    {630, "Circuit"},
    {631, "Circuit Other Load"},
    {632, "Circuit Load 2000"},
    {633, "Circuit Total Load"},
    {683, "Circuit Value 957"},
    {685, "Circuit Phase"},
    {686, "Circuit Value 956"},
    {687, "Circuit Number"},
    {688, "Circuit Text"},
    {689, "Phase"},
    {690, "Secondary Value"},
    {692, "Waste Fixture Units"},
    {696, "Panel Code"},
    {705, "Voltage"},
    {709, "Single Phase"},
    {710, "Three Phase"},
    {646, "Member Count"},
    {724, "Name"},
    {726, "Volume"},
    {728, "Air Changes"},
    {729, "Flow"},
    {730, "Flow Percentage"},
    {731, "Percent Flow"},
    {732, "Flow per Share"},
    {733, "Flow per Area"},
    {734, "Share Count"},
    {735, "Design Value 1"},
    {736, "Design Value 2"},
    {737, "Design Value 3"},
    {738, "Design Value 4"},
    {739, "Length Unit"},
    {740, "Area Unit"},
    {741, "Flow Unit"},
    {742, "Air Change Unit"},
    {743, "Flow per Area Unit"},
    {749, "Air Changes Vary"},
    {750, "Flow Percentage Varies"},
    {751, "Flow per Share Varies"},
    {752, "Flow per Area Varies"},
    {753, "Design Value 3 Varies"},
    {754, "Design Value 4 Varies"},
    {755, "Total Area"},
    {756, "Total Volume"},
    {760, "Surface Area"},
    {757, "Elevation Name"},
    {758, "Elevation Description"},
    // Schematic lines: automation identifiers of the line and its style, the style's listing
    // labels and the line's annotation label.
    {53, "{5C2A9E71-4B0D-4F6A-9D38-E1B7C40A6F53}"},
    {54, "{5C2A9E72-4B0D-4F6A-9D38-E1B7C40A6F53}"},
    {196, "Junction block"},
    {197, "Junction scale"},
    {198, "Hop"},
    {199, "Gap"},
    {200, "Crossing size"},
    {201, "Crossing display"},
    {202, "End marker block"},
    {203, "End marker scale"},
    {204, "Start marker block"},
    {205, "Start marker scale"},
    {555, "Annotation"},
    // The schematic line display's components.
    {443, "Start Block"},
    {444, "End Block"},
    {445, "Schematic Line"},
    // Schematic symbols: automation identifiers of the symbol and its style, the listing label
    // of the annotation text.
    {55, "{5C2A9E73-4B0D-4F6A-9D38-E1B7C40A6F53}"},
    {56, "{5C2A9E74-4B0D-4F6A-9D38-E1B7C40A6F53}"},
    {553, "Annotation text"},
    // The wire display's components and the wire query's column names.
    {446, "Home Run Arrows"},
    {447, "Ticks"},
    {448, "Wire"},
    {629, "Circuits"},
    {707, "Circuit Run Length"},
    {708, "Traced Wire Length"},
    {640, "Tick Group 1 Text A"},
    {639, "Tick Group 1 Text B"},
    {641, "Wire Text 1"},
    {677, "Tick Group 1 Count"},
    {675, "Tick Group 2 Text A"},
    {674, "Tick Group 2 Text B"},
    {676, "Wire Text 2"},
    {680, "Tick Group 2 Count"},
    {653, "Tick Group 3 Text A"},
    {652, "Tick Group 3 Text B"},
    {654, "Wire Text 3"},
    {678, "Tick Group 3 Count"},
    {681, "Tick Group 3 Value"},
    {682, "Device Circuits"},
    {664, "Tick Group 4 Text A"},
    {663, "Tick Group 4 Text B"},
    {665, "Wire Text 4"},
    {679, "Tick Group 4 Count"},
    {34, "{3C7A5E21-94B0-4D6F-8E13-2B9F60A4C7D5}"},
    {35, "{B81D4F07-6A2E-4C39-9F55-0E7C3A1D28B6}"},
    {180, "Block scaled by the annotation scale"},
    {181, "Label block"},
    {182, "Block scale"},
    {183, "Diameter mark"},
    {184, "Prefix"},
    {185, "Size separator"},
    {186, "Shows the size"},
    {187, "Suffix"},
    {188, "Labels at the offset from the curve"},
    {189, "Labels beside the member when they do not fit"},
    {190, "Labels stay horizontal"},
    {191, "Labels always beside the member"},
    {192, "Text"},
    {193, "Shows the style name"},
    {194, "Shows the style description"},
    {195, "Shows the system abbreviation"},
    {223, "A label curve follows an object that is no curve."},
    {474, "A 2D polyline cannot carry labels."},
    {535, "Layout"},
    {536, "Manual"},
    {537, "Nodes"},
    {538, "Curve"},
    {539, "By spacing"},
    {540, "By count"},
    {541, "Spacing"},
    {26000, kRegistrationScript},
};

} // namespace

// Gives the one module object that both text functions below look their ids up in. The object
// lives inside the function, so it is constructed when the first call arrives and not while the
// program loads; a caller that runs during another file's static initialization therefore still
// finds it constructed. Since C++11 the language also guarantees that threads arriving together at
// the first call construct it once, with the later ones waiting. The first call does the
// construction and later calls only return the address.
const TevResourceModule* tevbResourceModule() {
    // The table has no end marker, so its length is passed beside it. It is the byte size of the
    // whole array divided by the size of one row: with rows of 16 bytes, 400 rows take 6400 bytes,
    // and 6400 / 16 gives 400. A row added or removed changes the count at the next compile, with
    // no number to keep in step. This holds only while kStrings is a true array visible here; for
    // a pointer, sizeof would give the size of the pointer and the count would be wrong. The table
    // has static storage, so it does not go away when this call returns.
    static const TevResourceModule module("Tessaly45", kStrings,
                                          sizeof kStrings / sizeof kStrings[0]);
    // The address is the same at each call and may be kept, because a static local outlives the
    // call that built it. The object stays owned by this function: a caller must not delete it,
    // and const keeps callers from changing what others read. Its life ends with the static
    // objects at shutdown, so a destructor that runs after that must not use the pointer.
    return &module;
}

// Binds the lookup to this module, so that callers need only the id. The id is passed on as it is,
// with no range check here; what comes back for a number without a row is decided by
// tevLoadString. There is no parameter for message arguments, so filling placeholders is the
// caller's work: 718 is stored as "Surface %1", and the caller puts the running number in place of
// %1. The style of placeholder differs by row, since 488 and 489 carry %s where others use %1, %2
// and %3. The result is a string of the caller's own, free to be edited for this.
std::string tevbText(int id) {
    return tevLoadString(tevbResourceModule(), id);
}

// Does the same lookup as tevbText, but with the id fixed by a named constant, so code that
// reports a NaN or infinite value need not know the number of the message. The constant is not
// defined beside the table, and nothing here checks one against the other: if the row of this
// message is renumbered, the constant has to change with it. The text has no argument, so the
// result names neither the object nor the field concerned; a caller who wants that adds it.
std::string tevbNonFiniteNumberMessage() {
    return tevLoadString(tevbResourceModule(), kTevbNonFiniteNumberMessage);
}
