#pragma once

#include "rules/rule_editor.h"
#include "rules/s7.h"

namespace gui {

// S7comm rules, S7_Protocol.xml (step "S7comm Access"): read and write lists on two tabs.
class TFS7_Protocol_Set_Access final : public RuleEditor {
public:
    TFS7_Protocol_Set_Access(AppContext& ctx, QWidget* parent);

protected:
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;

    core::rules::s7::S7Rules rules_;
};

}  // namespace gui
