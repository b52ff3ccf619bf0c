#pragma once

#include "rules/rule_editor.h"
#include "rules/tls.h"

namespace gui {

// The TLS certificates accepted from IEC 61850 servers, TLS_Known_Cert.xml (step "TLS Known
// Certificates"): one grid of ten tall rows, no check.
class TFTLS_Server_Known_Cert final : public RuleEditor {
public:
    TFTLS_Server_Known_Cert(AppContext& ctx, QWidget* parent);

protected:
    void FormShow() override;
    std::optional<core::rules::RuleFailure> Controllo_dati() override;
    QString Save() override;

private:
    std::filesystem::path file() const;
    // The grid's rows and the Certificate cell's hint.
    void Init_Table();

    core::rules::tls::KnownCertificates certificates_;
};

}  // namespace gui
