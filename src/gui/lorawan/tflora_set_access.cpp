#include "lorawan/tflora_set_access.h"

#include "app/rule_file.h"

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
    : RuleEditor(ctx, "TFLoRa_Set_Access", texts(), 900, parent) {
    Add_Grids({{"TS_LoRa_Uplink", &rules_.uplink}, {"TS_LoRa_Downlink", &rules_.downlink}});
    Set_Lang();
}

void TFLoRa_Set_Access::FormShow() {
    const auto& files = ctx_.shell.files;
    rules_.Reset(core::lorawan::Read_LoRa_Params(files.Path("ParGen.xml")));
    Refresh_Grids();
    if (rules_.params.MaxPayloadSize == 0) {
        ctx_.dialogs.Message(this, MsgKind::Warning, ctx_.Text(kTextNoPayload), MsgButtons::Ok);
    }
    const auto& file = files.Path(core::lorawan::kRulesFile);
    const auto report = core::lorawan::Load_Rules(rules_, file);
    Refresh_Grids();
    Report_Load(report, file);
}

std::optional<RuleEditorFailure> TFLoRa_Set_Access::Controllo_dati() {
    const auto failure = core::lorawan::Controllo_dati(rules_, ctx_.shell.Text_Table);
    if (!failure) {
        return std::nullopt;
    }
    return RuleEditorFailure{QString::fromStdString(failure->message), failure->uplink ? 0 : 1,
                             failure->row, failure->column};
}

QString TFLoRa_Set_Access::Save() {
    const auto& file = ctx_.shell.files.Path(core::lorawan::kRulesFile);
    const std::string reason = core::lorawan::Save_Rules(rules_, file);
    if (reason.empty()) {
        return {};
    }
    return QString::fromStdString(core::app::Save_Failure_Message(
        ctx_.shell.Text(core::app::kTextFileNotSaved), file, reason));
}

}  // namespace gui
