#pragma once

class TevResourceModule;

// The module's table of localized texts. It lives with the objects so that what they print
// comes from the same table as the frame's names.
const TevResourceModule* zelcorResourceTable();

// String ids the objects print.
constexpr int kZelcorOverConstrainedMessage = 13100;
constexpr int kZelcorWellConstrainedMessage = 13101;
constexpr int kZelcorUnderConstrainedMessage = 13102;
