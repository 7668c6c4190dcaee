#pragma once

// What the fitting family answers for the layers below it: what a fitting definition takes up
// at a run's end, whether an object is a fitting, the takeoff end gap, the profile of a
// definition's connection, a run's body routines (its sweeps and the definitions' bodies as
// its end parts), and the member kinds of runs and fittings (family/memberkind.h). The frame
// installs the answers when the module starts and takes them away when it unloads.
void tevbInstallFittingHooks();
void tevbUninstallFittingHooks();
