/*
 * A rule editor for the OPC UA server rules. The constructor gives RuleMember its text numbers, a
 * layout 1100 wide, the server file, and the load, check and save functions, then declares one
 * grid without a tab over rules_.rules. Build_Body watches that grid's model so that a change of
 * type recomputes the other cells of that row.
 */
#include "rules/opc_ua_editors.h"

#include "rules/rule_grid.h"

namespace gui {

namespace opc_ua = core::rules::opc_ua;

TFOPC_UA_Server_Access::TFOPC_UA_Server_Access(AppContext& ctx, QWidget* parent)
    : RuleMember(ctx, "TFOPC_UA_Server_Access",
                 {5800,
                  5801,
                  {5802, 5803, 5804, 5805, 5806, 5807},
                  {5808, 5809, 5810, 5811, 5812, 5813},
                  {},
                  5828},
                 {.width = 1100}, parent, opc_ua::kServerFile,
                 {&opc_ua::Load_Server, &opc_ua::Controllo_dati, &opc_ua::Save_Server}) {
    Add_Grids(rules_owner_, {{nullptr, &rules_.rules}});
}

void TFOPC_UA_Server_Access::Build_Body() {
    RuleTableModel* model = View(0)->Model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, this,
                     [this](const QModelIndex& top, const QModelIndex& bottom) {
                         // Only a change to a single cell in the type column counts. The model's
                         // rows start at 0 and the table's rows start at 1, hence the +1.
                         if (top == bottom && top.column() == opc_ua::kSvType) {
                             ASGComboChange(top.row() + 1);
                         }
                     });
}

void TFOPC_UA_Server_Access::ASGComboChange(int row) {
    opc_ua::VarSetLength(rules_.rules, row);
    RuleTableModel* model = Grid(0)->Model();
    // Only Length and R/W change, so this does not come back here.
    emit model->dataChanged(model->index(row - 1, opc_ua::kSvLength),
                            model->index(row - 1, opc_ua::kSvReadWrite));
}

}  // namespace gui
