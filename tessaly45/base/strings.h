#pragma once

#include <string>

class TevResourceModule;

// The module's table of localized texts.
const TevResourceModule* tevbResourceModule();
// The text of string id of that table (empty for an id it does not hold).
std::string tevbText(int id);

// The message of an audit report about a stored number that is not finite, and its text.
constexpr int kTevbNonFiniteNumberMessage = 294;

// Texts several families and definitions use: audit messages about a reference that does not
// open as its class (a style; a fitting definition, block or symbol; a profile definition),
// listing labels, and the names of the 1-line and 2-line display representations.
constexpr int kTevbBadStyleMessage = 178;
constexpr int kTevbBadReferenceMessage = 225;
constexpr int kTevbBadProfileDefMessage = 227;
constexpr int kTevbPatternSpacingLabel = 614;
constexpr int kTevbStyleLabel = 615;
constexpr int kTevbSystemLabel = 616;
constexpr int kTevbOneLineName = 620;
constexpr int kTevbTwoLineName = 621;
std::string tevbNonFiniteNumberMessage();
