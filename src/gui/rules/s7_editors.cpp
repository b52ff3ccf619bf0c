/*
 * Builds the S7comm rule window on RuleMember. The constructor passes its text numbers and width,
 * then hands the set's read and write tables to Add_Grids under two tab names, sharing
 * rules_owner_ with them.
 */
#include "rules/s7_editors.h"

namespace gui {

TFS7_Protocol_Set_Access::TFS7_Protocol_Set_Access(AppContext& ctx, QWidget* parent)
    : RuleMember(ctx, "TFS7_Protocol_Set_Access",
                 {5900,
                  5901,
                  {5902, 5903, 5904, 5905, 5906, 5907},
                  {5908, 5909, 5910, 5911, 5912, 5913},
                  {5914, 5915},
                  5956},
                 {.width = 1400}, parent, core::rules::s7::kFile) {
    Add_Grids(rules_owner_, {{"TS_S7_Read", &rules_.read}, {"TS_S7_Write", &rules_.write}});
}

}  // namespace gui
