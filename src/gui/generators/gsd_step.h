#pragma once

#include "common/app_context.h"

namespace gui {

class TFBrackwelleFirmWare;

// Hooks the generator steps that run without a window of their own into the wizard.
void Install_Generator_Steps(AppContext& ctx, TFBrackwelleFirmWare& wizard);

// Step 4: writes the PROFIBUS GSD file of the active project through the save dialog.
void PROFIBUS_GSD(AppContext& ctx, QWidget* parent);

}  // namespace gui
