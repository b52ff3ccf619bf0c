#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lang/text_table.h"
#include "rules/rule_check.h"
#include "rules/rule_file.h"
#include "rules/rule_table.h"

// The certificates of IEC 61850 servers that the converter accepts over TLS
// (TLS_Known_Cert.xml): the PEM text as the user pasted it, with a mnemonic.
namespace core::rules::tls {

inline constexpr std::string_view kFile = "TLS_Known_Cert.xml";
inline constexpr int kRows = 11;  // 10 certificates
inline constexpr int kRowHeight = 60;

inline constexpr int kEnable = 1;
inline constexpr int kCertificate = 2;
inline constexpr int kMnemonic = 3;

const GridSchema& Schema();
const RuleFileSchema& File_Schema();

struct KnownCertificates {
    KnownCertificates();
    RuleTable table;

    // Init_Table: every Enable box checked, every other cell empty.
    void Reset();
};

RuleLoadReport Load_Rules(KnownCertificates& set, const std::filesystem::path& file);
std::string Save_Rules(const KnownCertificates& set, const std::filesystem::path& file);
// The list has no check: OK always saves.
std::optional<RuleFailure> Controllo_dati(const KnownCertificates& set,
                                          const lang::TextTable& texts);

// What a pasted certificate holds, for the cell's hint: subject, issuer and validity dates
// (noting a certificate expired at `now`), or "not a PEM certificate". Empty for an empty cell.
std::string Certificate_Hint(std::string_view pem, const lang::TextTable& texts, std::time_t now);

}  // namespace core::rules::tls
