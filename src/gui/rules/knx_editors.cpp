#include "rules/knx_editors.h"

#include "app/parsers.h"

namespace gui {

namespace knx = core::rules::knx;

TFKNXAccess::TFKNXAccess(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFKNXAccess",
                 {4500,
                  4501,
                  {4502, 4503, 4504, 4505, 4506, 4507},
                  {4508, 4509, 4510, 4511, 4512, 4513},
                  {},
                  4533},
                 {.width = 1300}, parent) {
    Add_Grids({{nullptr, &rules_.table}});
    Set_Lang();
}

std::filesystem::path TFKNXAccess::file() const {
    return ctx_.shell.files.Path(knx::kFile);
}

void TFKNXAccess::FormShow() {
    rules_.Reset(core::app::Decimal_Separator());
    Load_File(file(), {&rules_.table});
}

std::optional<core::rules::RuleFailure> TFKNXAccess::Controllo_dati() {
    return knx::Controllo_dati(rules_, ctx_.shell.Text_Table);
}

QString TFKNXAccess::Save() {
    return Save_Result(file(), knx::Save_Rules(rules_, file()));
}

}  // namespace gui
