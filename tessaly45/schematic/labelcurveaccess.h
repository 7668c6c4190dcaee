#pragma once

// Installs the label curves' answers to the members' label gaps (family/labelgaps.h), so that
// runs, fittings, wires and schematic lines draw with gaps under the labels laid on them; and
// takes them away again.
void tevbInstallLabelCurveAccess();
void tevbUninstallLabelCurveAccess();
