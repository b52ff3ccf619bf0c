#pragma once

#include "rules/rule_member.h"
#include "rules/tls.h"

namespace gui {

// The TLS certificates accepted from IEC 61850 servers, TLS_Known_Cert.xml (step "TLS Known
// Certificates"): one grid of ten tall rows, no check.
class TFTLS_Server_Known_Cert final : public RuleMember<core::rules::tls::KnownCertificates> {
public:
    TFTLS_Server_Known_Cert(AppContext& ctx, QWidget* parent);

protected:
    // The grid's rows and the Certificate cell's hint.
    void Build_Body() override;
};

}  // namespace gui
