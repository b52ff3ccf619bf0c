#pragma once

#include <memory>

#include "rules/opc_ua.h"
#include "rules/rule_member.h"

namespace gui {

// The variables the converter publishes as an OPC UA server, OPC_UA_Server.xml (step
// "OPC UA Access"): one grid without tabs.
class TFOPC_UA_Server_Access final : public RuleMember<core::rules::opc_ua::ServerRules> {
public:
    TFOPC_UA_Server_Access(AppContext& ctx, QWidget* parent);
    core::rules::opc_ua::ServerRules& Rules() { return rules_; }

protected:
    void Build_Body() override;

private:
    // ASGComboChange: a Type picked in `row` sets its Length and R/W.
    void ASGComboChange(int row);
};

}  // namespace gui
