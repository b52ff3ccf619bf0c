#include "rules/s7_editors.h"

namespace gui {

namespace s7 = core::rules::s7;

TFS7_Protocol_Set_Access::TFS7_Protocol_Set_Access(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFS7_Protocol_Set_Access",
                 {5900,
                  5901,
                  {5902, 5903, 5904, 5905, 5906, 5907},
                  {5908, 5909, 5910, 5911, 5912, 5913},
                  {5914, 5915},
                  5956},
                 {.width = 1400}, parent) {
    Add_Grids({{"TS_S7_Read", &rules_.read}, {"TS_S7_Write", &rules_.write}});
    Set_Lang();
}

std::filesystem::path TFS7_Protocol_Set_Access::file() const {
    return ctx_.shell.files.Path(s7::kFile);
}

void TFS7_Protocol_Set_Access::FormShow() {
    rules_.Reset();
    Load_File(file(), {&rules_.read, &rules_.write});
}

std::optional<core::rules::RuleFailure> TFS7_Protocol_Set_Access::Controllo_dati() {
    return s7::Controllo_dati(rules_, ctx_.shell.Text_Table);
}

QString TFS7_Protocol_Set_Access::Save() {
    return Save_Result(file(), s7::Save_Rules(rules_, file()));
}

}  // namespace gui
