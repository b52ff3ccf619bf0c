/*
 * Editor for the LoRaWAN uplink and downlink rules, built on RuleEditor. The constructor registers
 * two grids on a shared rules object. FormShow reloads parameters and rules on each show,
 * Controllo_dati delegates validation to the core, and Save writes the rules file.
 */
#include "lorawan/tflora_set_access.h"

namespace gui {

namespace {

constexpr int kTextNoPayload = 1242;

RuleEditorTexts texts() {
    return {1200,
            1201,
            {1202, 1203, 1204, 1205, 1206, 1207},
            {1208, 1209, 1210, 1211, 1212, 1213},
            {1214, 1215},
            1249};
}

}  // namespace

TFLoRa_Set_Access::TFLoRa_Set_Access(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFLoRa_Set_Access", texts(), {.width = 900, .pages_name = "PC_LoRa"},
                 parent) {
    // Passing rules_owner_ lets the grids share ownership of the object that rules_ refers to.
    Add_Grids(rules_owner_,
              {{"TS_LoRa_Uplink", &rules_.uplink}, {"TS_LoRa_Downlink", &rules_.downlink}});
}

void TFLoRa_Set_Access::FormShow() {
    const auto& files = ctx_.shell.files;
    // Parameters from ParGen.xml reset the rules first, and the grids are refreshed before the
    // rules file is loaded into both lists.
    rules_.Reset(core::lorawan::Read_LoRa_Params(files.Path("ParGen.xml")));
    Refresh_Grids();
    // A zero payload size only warns; loading continues.
    if (rules_.params.MaxPayloadSize == 0) {
        ctx_.dialogs.Message(this, MsgKind::Warning, ctx_.Text(kTextNoPayload), MsgButtons::Ok);
    }
    Load_File(files.Path(core::lorawan::kRulesFile), {&rules_.uplink, &rules_.downlink});
}

std::optional<core::rules::RuleFailure> TFLoRa_Set_Access::Controllo_dati() {
    return core::lorawan::Controllo_dati(rules_, ctx_.shell.Text_Table);
}

QString TFLoRa_Set_Access::Save() {
    const auto& file = ctx_.shell.files.Path(core::lorawan::kRulesFile);
    return Save_Result(file, core::lorawan::Save_Rules(rules_, file));
}

}  // namespace gui
