#pragma once

#include <memory>

#include "rules/rule_member.h"
#include "rules/snmp.h"

namespace gui {

// SNMP manager requests, SNMP_Manager.xml (step "SNMP Manager"): one grid without tabs.
class TFSNMPManagerAccess final : public RuleMember<core::rules::snmp::ManagerRules> {
public:
    TFSNMPManagerAccess(AppContext& ctx, QWidget* parent);
    core::rules::snmp::ManagerRules& Rules() { return rules_; }
};

// SNMP agent objects and traps, SNMP_Trap.xml (step "Set SNMP Access"): read and write lists,
// each with the index column the MIB module numbers its objects by.
class TFSNMP_Trap_Access final : public RuleMember<core::rules::snmp::AgentRules> {
public:
    TFSNMP_Trap_Access(AppContext& ctx, QWidget* parent);
    core::rules::snmp::AgentRules& Rules() { return rules_; }

    // A click on an Enable box renumbers that grid's index column.
    void ACG_SNMP_ReadCheckBoxClick(int grid);

protected:
    void Build_Body() override;
};

}  // namespace gui
