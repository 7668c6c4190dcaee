#include "zelcor45/objects/strings.h"
#include "tevresmgr/strings.h"

// The module's localized texts, by string id. Display names of classes and the messages of
// later families join this table as they are built.
namespace {

const TevStringEntry kStrings[] = {
    {13100, "\nThe sketch is overconstrained (balance %d).\n"},
    {13101, "\nThe sketch is fully constrained.\n"},
    {13102, "\nThe sketch is underconstrained (balance %d).\n"},
    {13104, "Zelcor45 Parametric Content"},
    {13051, "Parametric Drawing Variables"},
    {13050, "Major radius %1"},
    {13052, "Major radius "},
    {13053, "Minor radius "},
    {13054, "Minor radius %1"},
};

} // namespace

const TevResourceModule* zelcorResourceTable() {
    static const TevResourceModule module("Zelcor45", kStrings,
                                          sizeof kStrings / sizeof kStrings[0]);
    return &module;
}
