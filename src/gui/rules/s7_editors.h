#pragma once

#include "rules/rule_member.h"
#include "rules/s7.h"

namespace gui {

// S7comm rules, S7_Protocol.xml (step "S7comm Access"): read and write lists on two tabs.
class TFS7_Protocol_Set_Access final : public RuleMember<core::rules::s7::S7Rules> {
public:
    TFS7_Protocol_Set_Access(AppContext& ctx, QWidget* parent);
};

}  // namespace gui
