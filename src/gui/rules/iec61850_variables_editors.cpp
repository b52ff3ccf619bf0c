/*
 * Sets up the IEC 61850 server variables window from its numbered texts, a width of 1150 and the
 * variables file, with the single rule table shown as one grid with no tab bar.
 */
#include "rules/iec61850_variables_editors.h"

namespace gui {

TFIEC61850_Variables::TFIEC61850_Variables(AppContext& ctx, QWidget* parent)
    : RuleMember(ctx, "TFIEC61850_Variables",
                 {5000,
                  5001,
                  {5002, 5003, 5004, 5005, 5006, 5007},
                  {5008, 5009, 5010, 5011, 5012, 5013},
                  {},
                  5027},
                 {.width = 1150}, parent, core::rules::iec61850_variables::kFile) {
    Add_Grids(rules_owner_, {{nullptr, &rules_.table}});
}

}  // namespace gui
