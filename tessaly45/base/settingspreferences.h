#pragma once

#include "tessaly45/base/settingstable.h"

#include <string>

// The registry side of the drawing settings: the value names under the module's "Preferences"
// key, and the key's path. The reset from the registry and the savers are operations of the
// settings object (settings.h).

// One function per value name, each answering a new text holding the name.
#define TEVB_DECLARE_PREFERENCE_NAME(Name) std::string tevbPreferenceName##Name();
TEVB_PREFERENCE_NAMES(TEVB_DECLARE_PREFERENCE_NAME)
#undef TEVB_DECLARE_PREFERENCE_NAME

// "Preferences", the key that holds the values.
std::string tevbPreferencesKeyName();
// "Preferences\<the application's registry key text>"; empty without an application object.
std::string tevbGetPreferencesPath();

// Whether fittings draw their model display through the facet modeller: the boolean
// "FacetmodelerFittingDisplay" under the module's "Preferences" key (the user's value over the
// machine's), false when it is not set or when the host has no working drawing.
bool tevbIsFacetmodelerFittingDisplay();
