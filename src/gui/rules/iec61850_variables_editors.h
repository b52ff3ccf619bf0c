#pragma once

#include "rules/iec61850_variables.h"
#include "rules/rule_member.h"

namespace gui {

// The variables the converter offers as an IEC 61850 server, IEC61850_Variables.xml (step
// "IEC61850 Access"): one grid without tab bar.
class TFIEC61850_Variables final
    : public RuleMember<core::rules::iec61850_variables::VariableRules> {
public:
    TFIEC61850_Variables(AppContext& ctx, QWidget* parent);
};

}  // namespace gui
