#pragma once

#include "rules/knx.h"
#include "rules/rule_editor.h"

namespace gui {

// KNX rules, KNX_SetAccess.xml (step "KNX Access"): one grid without tab bar.
class TFKNXAccess final : public RuleEditor {
public:
    TFKNXAccess(AppContext& ctx, QWidget* parent);

    const core::rules::knx::KNXRules& Rules() const { return rules_; }

protected:
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;

    core::rules::knx::KNXRules rules_;
};

}  // namespace gui
