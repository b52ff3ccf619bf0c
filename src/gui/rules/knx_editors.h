#pragma once

#include "rules/knx.h"
#include "rules/rule_member.h"

namespace gui {

// KNX rules, KNX_SetAccess.xml (step "KNX Access"): one grid without tab bar; the Mul.
// Factor is read with the user's decimal separator.
class TFKNXAccess final : public RuleMember<core::rules::knx::KNXRules> {
public:
    TFKNXAccess(AppContext& ctx, QWidget* parent);
};

}  // namespace gui
