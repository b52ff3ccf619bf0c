/*
 * Builds the two SNMP rule windows on RuleMember, each passing its own load, check and save
 * functions in place of the shared names. The manager window has a single grid. In the agent
 * window, Build_Body watches each grid's model; a change that touches the Enable column makes the
 * core rebuild that table's index column, and the model is then told that column changed so the
 * view redraws it.
 */
#include "rules/snmp_editors.h"

#include "rules/rule_grid.h"

namespace gui {

namespace snmp = core::rules::snmp;

TFSNMPManagerAccess::TFSNMPManagerAccess(AppContext& ctx, QWidget* parent)
    : RuleMember(ctx, "TFSNMPManagerAccess",
                 {6100,
                  6101,
                  {6102, 6103, 6104, 6105, 6106, 6107},
                  {6108, 6109, 6110, 6111, 6112, 6113},
                  {},
                  6147},
                 {.width = 1100}, parent, snmp::kManagerFile,
                 {&snmp::Load_Manager, &snmp::Manager_Check, &snmp::Save_Manager}) {
    Add_Grids(rules_owner_, {{nullptr, &rules_.rules}});
}

TFSNMP_Trap_Access::TFSNMP_Trap_Access(AppContext& ctx, QWidget* parent)
    : RuleMember(ctx, "TFSNMP_Trap_Access",
                 {6200,
                  6201,
                  {6202, 6203, 6204, 6205, 6206, 6207},
                  {6208, 6209, 6210, 6211, 6212, 6213},
                  {6214, 6215},
                  6275},
                 {.width = 1100}, parent, snmp::kAgentFile,
                 {&snmp::Load_Agent, &snmp::Agent_Check, &snmp::Save_Agent}) {
    Add_Grids(rules_owner_, {{"TS_SNMP_Read", &rules_.read}, {"TS_SNMP_Write", &rules_.write}});
}

void TFSNMP_Trap_Access::Build_Body() {
    for (int g = 0; g < Grid_Count(); ++g) {
        RuleTableModel* model = View(g)->Model();
        QObject::connect(
            model, &QAbstractItemModel::dataChanged, this,
            [this, g](const QModelIndex& top, const QModelIndex& bottom) {
                // The changed range is a rectangle, so this fires for a single Enable cell and for
                // any wider range that spans it, such as a whole-row reload.
                if (top.column() <= snmp::kAgEnable && bottom.column() >= snmp::kAgEnable) {
                    ACG_SNMP_ReadCheckBoxClick(g);
                }
            });
    }
}

void TFSNMP_Trap_Access::ACG_SNMP_ReadCheckBoxClick(int grid) {
    RuleGrid* view = Grid(grid);
    // Index_Row_Build rewrites cells in the core table directly, not through setData, so the model
    // raises no signal of its own; the emit below is what refreshes the view.
    snmp::Index_Row_Build(view->Table());
    RuleTableModel* model = view->Model();
    // Only column 0 changes, so this does not come back here.
    emit model->dataChanged(model->index(0, snmp::kAgN),
                            model->index(model->rowCount() - 1, snmp::kAgN));
}

}  // namespace gui
