#pragma once

class TevResourceModule;

// The module's table of localized texts. It lives with the objects so that what they print
// comes from the same table as the frame's names.
const TevResourceModule* zelcorResourceTable();

// String ids the objects print.
constexpr int kZelcorOverConstrainedMessage = 13100;
constexpr int kZelcorWellConstrainedMessage = 13101;
constexpr int kZelcorUnderConstrainedMessage = 13102;

// The texts of the major- and minor-radius dimensions: with the dimension's name the text is
// followed by the name and ":=" with the value; without one its "%1" stands for the value.
constexpr int kZelcorMajorRadiusText = 13050;
constexpr int kZelcorMajorRadiusNamedText = 13052;
constexpr int kZelcorMinorRadiusNamedText = 13053;
constexpr int kZelcorMinorRadiusText = 13054;
