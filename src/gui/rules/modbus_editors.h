#pragma once

#include <memory>

#include "rules/modbus.h"
#include "rules/rule_editor.h"

namespace gui {

// The Modbus master rules, read and write lists on two tabs; the TCP and the serial window
// differ only in their declarations.
class ModbusMasterEditor : public RuleEditor {
public:
    const core::rules::modbus::ModbusRules& Rules() const { return rules_; }
    core::rules::modbus::ModbusRules& Rules() { return rules_; }

protected:
    ModbusMasterEditor(AppContext& ctx, core::rules::modbus::Variant variant, QWidget* parent);

    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;

    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<core::rules::modbus::ModbusRules> rules_owner_;
    core::rules::modbus::ModbusRules& rules_;
};

// Modbus TCP master, ModbusTCPM_SetAccess.xml (step "Modbus Set Access").
class TFModbus_TCP_Master_Set_Access final : public ModbusMasterEditor {
public:
    TFModbus_TCP_Master_Set_Access(AppContext& ctx, QWidget* parent);
};

// Modbus serial (RTU) master, ModbusM_SetAccess.xml; no step shows it.
class TFSetAccess final : public ModbusMasterEditor {
public:
    TFSetAccess(AppContext& ctx, QWidget* parent);
};

}  // namespace gui
