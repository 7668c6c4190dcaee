#pragma once

// What the fitting family answers for the layers below it (the runs ask what a fitting
// definition takes up at their ends). The frame installs the answers when the module starts
// and takes them away when it unloads.
void tevbInstallFittingHooks();
void tevbUninstallFittingHooks();
