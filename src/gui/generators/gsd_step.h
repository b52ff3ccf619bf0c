#pragma once

#include "common/app_context.h"

namespace gui {

class TFBrackwelleFirmWare;
class TFProfinetFileName;

// Hooks the generator steps that run without a window of their own into the wizard.
void Install_Generator_Steps(AppContext& ctx, TFBrackwelleFirmWare& wizard);

// Step 4: writes the PROFIBUS GSD file of the active project through the save dialog.
void PROFIBUS_GSD(AppContext& ctx, QWidget* parent);

// "PROFINET XML": the file-name window composes the name, the save dialog chooses the folder.
void PROFINET_XML(AppContext& ctx, QWidget* parent, TFProfinetFileName& names);
// "EDS File": the chosen file is replaced without a question.
void Build_EDS_File(AppContext& ctx, QWidget* parent);
// "SNMP MIB".
void SNMP_MIB(AppContext& ctx, QWidget* parent);
// "BACnet EDE File": ".csv" appended unless the name ends so; Yes of Yes/No/Cancel overwrites.
void BACnet_EDE_File(AppContext& ctx, QWidget* parent);

}  // namespace gui
