#pragma once

#include <string>

class TevResourceModule;

// The module's table of localized texts.
const TevResourceModule* tevbResourceModule();
// The text of string id of that table (empty for an id it does not hold).
std::string tevbText(int id);

// The message of an audit report about a stored number that is not finite, and its text.
constexpr int kTevbNonFiniteNumberMessage = 294;
std::string tevbNonFiniteNumberMessage();
