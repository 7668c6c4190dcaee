#pragma once

class TevResourceModule;

// The module's table of localized texts.
const TevResourceModule* tevbResourceModule();
