#pragma once

#include <string>

class TevResourceModule;

// The module's table of localized texts.
const TevResourceModule* tevbResourceModule();

// The message of an audit report about a stored number that is not finite, and its text.
constexpr int kTevbNonFiniteNumberMessage = 294;
std::string tevbNonFiniteNumberMessage();
