/*
 * Builds the known-certificate window on RuleMember. The single table gets one grid, and
 * Build_Body sets that grid's tall row height and gives the Certificate column a tool-tip hint
 * that the core works out from the cell's text.
 */
#include "rules/tls_editors.h"

#include <QHeaderView>
#include <ctime>

#include "rules/rule_grid.h"

namespace gui {

namespace tls = core::rules::tls;

TFTLS_Server_Known_Cert::TFTLS_Server_Known_Cert(AppContext& ctx, QWidget* parent)
    : RuleMember(ctx, "TFTLS_Server_Known_Cert",
                 {5100,
                  5101,
                  {5102, 5103, 5104, 5105, 5106, 5107},
                  {5108, 5109, 5110, 5111, 5112, 5113},
                  {},
                  5121},
                 {.width = 820, .height = 800}, parent, tls::kFile) {
    Add_Grids(rules_owner_, {{nullptr, &rules_.table}});
}

void TFTLS_Server_Known_Cert::Build_Body() {
    View(0)->verticalHeader()->setDefaultSectionSize(tls::kRowHeight);
    // A wrong paste shows in the hint before it reaches a device; the hint never blocks OK.
    View(0)->Model()->Set_Cell_Hint(
        tls::kCertificate, [this](const core::rules::RuleTable& table, int col, int row) {
            // The clock is read each time the hint is asked for, so the hint is judged against the
            // current time, not the time the window opened.
            return QString::fromStdString(tls::Certificate_Hint(
                table.Cell(col, row), ctx_.shell.Text_Table, std::time(nullptr)));
        });
}

}  // namespace gui
