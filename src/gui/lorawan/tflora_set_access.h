#pragma once

#include <memory>

#include "lorawan/lorawan_rules.h"
#include "rules/rule_editor.h"

namespace gui {

// Uplink and downlink rules of the LoRaWAN side, LoRaWAN_SetAccess.xml.
class TFLoRa_Set_Access final : public RuleEditor {
public:
    TFLoRa_Set_Access(AppContext& ctx, QWidget* parent);

    const core::lorawan::LoRaWANRules& Rules() const { return rules_; }

protected:
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    // On the heap: the grids share it (RuleEditor::Add_Grids).
    std::shared_ptr<core::lorawan::LoRaWANRules> rules_owner_ =
        std::make_shared<core::lorawan::LoRaWANRules>();
    core::lorawan::LoRaWANRules& rules_ = *rules_owner_;
};

}  // namespace gui
