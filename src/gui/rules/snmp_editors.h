#pragma once

#include <memory>

#include "rules/rule_editor.h"
#include "rules/snmp.h"

namespace gui {

// SNMP manager requests, SNMP_Manager.xml (step "SNMP Manager"): one grid without tabs.
class TFSNMPManagerAccess final : public RuleEditor {
public:
    TFSNMPManagerAccess(AppContext& ctx, QWidget* parent);
    core::rules::snmp::ManagerRules& Rules() { return rules_; }

protected:
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<core::rules::snmp::ManagerRules> rules_owner_ =
        std::make_shared<core::rules::snmp::ManagerRules>();
    core::rules::snmp::ManagerRules& rules_ = *rules_owner_;
};

// SNMP agent objects and traps, SNMP_Trap.xml (step "Set SNMP Access"): read and write lists,
// each with the index column the MIB module numbers its objects by.
class TFSNMP_Trap_Access final : public RuleEditor {
public:
    TFSNMP_Trap_Access(AppContext& ctx, QWidget* parent);
    core::rules::snmp::AgentRules& Rules() { return rules_; }

    // A click on an Enable box renumbers that grid's index column.
    void ACG_SNMP_ReadCheckBoxClick(int grid);

protected:
    void Build_Body() override;
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<core::rules::snmp::AgentRules> rules_owner_ =
        std::make_shared<core::rules::snmp::AgentRules>();
    core::rules::snmp::AgentRules& rules_ = *rules_owner_;
};

}  // namespace gui
