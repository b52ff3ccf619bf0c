#pragma once

#include "rules/iec61850_variables.h"
#include "rules/rule_editor.h"

namespace gui {

// The variables the converter offers as an IEC 61850 server, IEC61850_Variables.xml (step
// "IEC61850 Access"): one grid without tab bar.
class TFIEC61850_Variables final : public RuleEditor {
public:
    TFIEC61850_Variables(AppContext& ctx, QWidget* parent);

protected:
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;

    core::rules::iec61850_variables::VariableRules rules_;
};

}  // namespace gui
