#pragma once

#include "tevbase/layouttool.h"

#include <string>

class TevResourceModule;

// Runnel45's table of localized texts (string ids 28400 to 28486): class and dictionary names,
// command hints, listing labels, audit texts, the class-id strings and the module's name.
const TevResourceModule* runnelResourceTable();

// The text of string id in the module's table.
std::string runnelText(int id);

// String ids the module prints or parses.
constexpr int kRunnelFixtureUnitTableClassIdString = 28400;
constexpr int kRunnelPlumbingSystemDefClassIdString = 28401;
constexpr int kRunnelSanitaryTableClassIdString = 28402;
constexpr int kRunnelSchematicPipeClassIdString = 28403;
constexpr int kRunnelFittingClassIdString = 28404;
constexpr int kRunnelFittingStyleClassIdString = 28405;
constexpr int kRunnelSchematicPipeStyleClassIdString = 28406;
constexpr int kRunnelSupplyTableClassIdString = 28407;
constexpr int kRunnelEnumCodeLabel = 28440;
constexpr int kRunnelCrossingHopText = 28441;
constexpr int kRunnelCrossingBreakText = 28442;
constexpr int kRunnelCrossingWidthLabel = 28443;
constexpr int kRunnelCrossingModeLabel = 28444;
constexpr int kRunnelValueListLabel = 28445;
constexpr int kRunnelBadJointMemberMessage = 28446;
constexpr int kRunnelFittingStyleName = 28422;
constexpr int kRunnelPlumbingSystemName = 28418;
constexpr int kRunnelSchematicPipeStyleName = 28459;
constexpr int kRunnelExtendHint = 28462;
constexpr int kRunnelOffsetHint = 28471;
constexpr int kRunnelBreakHint = 28472;
constexpr int kRunnelTrimHint = 28473;
constexpr int kRunnelDropViewName = 28474;
constexpr int kRunnelRiseViewName = 28475;
constexpr int kRunnelFittingTextLabel = 28476;
constexpr int kRunnelFittingTypeLabel = 28477;
constexpr int kRunnelFittingLengthLabel = 28478;
constexpr int kRunnelFittingTextValueLabel = 28479;
constexpr int kRunnelValue1Label = 28480;
constexpr int kRunnelElevationLabel = 28481;
constexpr int kRunnelAnnotationLabel = 28482;
constexpr int kRunnelSlopeLabel = 28483;
constexpr int kRunnelSystemLabel = 28484;
constexpr int kRunnelModuleDisplayName = 28486;

// The class identifier written in one of the module's class-id strings, parsed once and kept;
// the parser's status when the text is no identifier (out untouched).
Zkad::ErrorStatus runnelClassId(int stringId, TevClassId& out);
