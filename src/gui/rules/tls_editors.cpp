#include "rules/tls_editors.h"

#include <QHeaderView>
#include <ctime>

#include "rules/rule_grid.h"

namespace gui {

namespace tls = core::rules::tls;

TFTLS_Server_Known_Cert::TFTLS_Server_Known_Cert(AppContext& ctx, QWidget* parent)
    : RuleEditor(ctx, "TFTLS_Server_Known_Cert",
                 {5100,
                  5101,
                  {5102, 5103, 5104, 5105, 5106, 5107},
                  {5108, 5109, 5110, 5111, 5112, 5113},
                  {},
                  5121},
                 {.width = 820, .height = 800}, parent) {
    Add_Grids({{nullptr, &certificates_.table}});
    Init_Table();
    Set_Lang();
}

void TFTLS_Server_Known_Cert::Init_Table() {
    Grid(0)->verticalHeader()->setDefaultSectionSize(tls::kRowHeight);
    // A wrong paste shows in the hint before it reaches a device; the hint never blocks OK.
    Grid(0)->Model()->Set_Cell_Hint(
        tls::kCertificate, [this](const core::rules::RuleTable& table, int col, int row) {
            return QString::fromStdString(tls::Certificate_Hint(
                table.Cell(col, row), ctx_.shell.Text_Table, std::time(nullptr)));
        });
}

std::filesystem::path TFTLS_Server_Known_Cert::file() const {
    return ctx_.shell.files.Path(tls::kFile);
}

void TFTLS_Server_Known_Cert::FormShow() {
    certificates_.Reset();
    Load_File(file(), {&certificates_.table});
}

std::optional<core::rules::RuleFailure> TFTLS_Server_Known_Cert::Controllo_dati() {
    return std::nullopt;
}

QString TFTLS_Server_Known_Cert::Save() {
    return Save_Result(file(), tls::Save_Rules(certificates_, file()));
}

}  // namespace gui
