#pragma once

#include <memory>

#include "rules/opc_ua.h"
#include "rules/rule_editor.h"

namespace gui {

// The variables the converter publishes as an OPC UA server, OPC_UA_Server.xml (step
// "OPC UA Access"): one grid without tabs.
class TFOPC_UA_Server_Access final : public RuleEditor {
public:
    TFOPC_UA_Server_Access(AppContext& ctx, QWidget* parent);
    core::rules::opc_ua::ServerRules& Rules() { return rules_; }

protected:
    void Build_Body() override;
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;
    // ASGComboChange: a Type picked in `row` sets its Length and R/W.
    void ASGComboChange(int row);

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<core::rules::opc_ua::ServerRules> rules_owner_ =
        std::make_shared<core::rules::opc_ua::ServerRules>();
    core::rules::opc_ua::ServerRules& rules_ = *rules_owner_;
};

}  // namespace gui
