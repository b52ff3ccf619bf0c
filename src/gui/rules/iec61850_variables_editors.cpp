#include "rules/iec61850_variables_editors.h"

#include "app/parsers.h"

namespace gui {

namespace vars = core::rules::iec61850_variables;

TFIEC61850_Variables::TFIEC61850_Variables(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFIEC61850_Variables",
                 {5000,
                  5001,
                  {5002, 5003, 5004, 5005, 5006, 5007},
                  {5008, 5009, 5010, 5011, 5012, 5013},
                  {},
                  5027},
                 {.width = 1150}, parent) {
    Add_Grids({{nullptr, &rules_.table}});
    Set_Lang();
}

std::filesystem::path TFIEC61850_Variables::file() const {
    return ctx_.shell.files.Path(vars::kFile);
}

void TFIEC61850_Variables::FormShow() {
    rules_.Reset(core::app::Decimal_Separator());
    Load_File(file(), {&rules_.table});
}

std::optional<core::rules::RuleFailure> TFIEC61850_Variables::Controllo_dati() {
    return vars::Controllo_dati(rules_, ctx_.shell.Text_Table);
}

QString TFIEC61850_Variables::Save() {
    return Save_Result(file(), vars::Save_Rules(rules_, file()));
}

}  // namespace gui
