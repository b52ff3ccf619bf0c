/*
 * Sets up the KNX access window from its numbered texts, a width of 1300 and the KNX file, with
 * the single rule table shown as one grid with no tab bar.
 */
#include "rules/knx_editors.h"

namespace gui {

TFKNXAccess::TFKNXAccess(AppContext& ctx, QWidget* parent)
    : RuleMember(ctx, "TFKNXAccess",
                 {4500,
                  4501,
                  {4502, 4503, 4504, 4505, 4506, 4507},
                  {4508, 4509, 4510, 4511, 4512, 4513},
                  {},
                  4533},
                 {.width = 1300}, parent, core::rules::knx::kFile) {
    Add_Grids(rules_owner_, {{nullptr, &rules_.table}});
}

}  // namespace gui
