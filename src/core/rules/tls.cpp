/*
 * Describes the single known-certificate grid, binds it to the rule file, and builds a cell hint
 * from pasted PEM text with OpenSSL. Schema and File_Schema are built once. KnownCertificates
 * builds its table from the schema and resets it, and the load and save functions pass that one
 * table to the shared rule-file code. Certificate_Hint only reads the text; nothing here changes
 * the cell.
 */
#include "rules/tls.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "common/number.h"

namespace core::rules::tls {

namespace {

constexpr int kTextNotPem = 5118;
constexpr int kTextSubject = 5119;
constexpr int kTextIssuer = 5120;
constexpr int kTextValidFrom = 5122;
constexpr int kTextValidTo = 5123;
constexpr int kTextExpired = 5124;

// Any value but "N" checks the box; the box is saved as "Y" or "N".
void load_enable(RuleTable& t, int col, int row, std::optional<std::string_view> attribute) {
    // Example: a missing attribute, "Y" or "yes" loads as "Y"; only exactly "N" loads as "N".
    t.Set_Cell(col, row, attribute && *attribute == "N" ? "N" : "Y");
}

std::string save_enable(const RuleTable& t, int col, int row) {
    return t.Checked(col, row) ? "Y" : "N";
}

// The column order n, enable, certificate, mnemonic must match kEnable, kCertificate and
// kMnemonic.
GridSchema make_grid() {
    GridSchema g;
    g.name = "ASG";
    g.rows = kRows;
    g.key_column = kCertificate;
    ColumnSchema n;
    n.header = 5114;
    n.kind = CellKind::RowNumber;
    n.width = 40;
    ColumnSchema enable;
    enable.header = 5115;
    enable.kind = CellKind::CheckBox;
    enable.attribute = "Enable";
    enable.width = 50;
    // The codec replaces the default load and save of this box with the two functions above.
    enable.codec = {load_enable, save_enable};
    ColumnSchema certificate;
    certificate.header = 5116;
    certificate.attribute = "Certificate";
    certificate.width = 500;
    certificate.multi_line = true;
    ColumnSchema mnemonic;
    mnemonic.header = 5117;
    mnemonic.attribute = "Mnemonic";
    mnemonic.width = 160;
    g.columns = {n, enable, certificate, mnemonic};
    return g;
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};

std::string name_text(const X509_NAME* name) {
    // Prints into a memory BIO and copies its bytes out before the unique_ptr frees the BIO. A
    // failed allocation or print returns an empty text.
    std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
    if (!out || X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253) < 0) {
        return {};
    }
    char* data = nullptr;
    // The memory data is not terminated, so the string takes the returned length.
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string time_text(const ASN1_TIME* time) {
    std::tm tm{};
    // ASN1_TIME_to_tm yields UTC, and an unreadable time shows as "?". The 32-byte buffer fits the
    // 23-character result.
    if (ASN1_TIME_to_tm(time, &tm) != 1) {
        return "?";
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

}  // namespace

const GridSchema& Schema() {
    static const GridSchema g = make_grid();
    return g;
}

const RuleFileSchema& File_Schema() {
    static const RuleFileSchema f{"TLS_Server_Known_Cert", "1.000"};
    return f;
}

KnownCertificates::KnownCertificates() : table(Schema()) {
    Reset();
}

void KnownCertificates::Reset() {
    table.Reset("Y");
}

RuleLoadReport Load_Rules(KnownCertificates& set, const std::filesystem::path& file) {
    return Load_Rule_File(file, {&set.table});
}

std::string Save_Rules(const KnownCertificates& set, const std::filesystem::path& file) {
    return Save_Rule_File(file, File_Schema(), {&set.table});
}

std::optional<RuleFailure> Controllo_dati(const KnownCertificates&, const lang::TextTable&) {
    return std::nullopt;
}

std::string Certificate_Hint(std::string_view pem, const lang::TextTable& texts, std::time_t now) {
    if (Trim(pem).empty()) {
        return {};
    }
    // Only the first certificate block in the text is read; any later block is ignored.
    std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    std::unique_ptr<X509, X509Free> cert(in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)
                                            : nullptr);
    if (!cert) {
        // A failed read leaves its reasons queued for this thread; nothing else reads them.
        ERR_clear_error();
        return texts[kTextNotPem];
    }
    // Subject and issuer take a line each, and both dates share the last line.
    std::string hint = texts[kTextSubject] + name_text(X509_get_subject_name(cert.get())) + "\n" +
                       texts[kTextIssuer] + name_text(X509_get_issuer_name(cert.get())) + "\n" +
                       texts[kTextValidFrom] + time_text(X509_get0_notBefore(cert.get())) +
                       texts[kTextValidTo] + time_text(X509_get0_notAfter(cert.get()));
    // X509_cmp_time returns a negative value only when notAfter is before now. It returns 0 on
    // error, so an unreadable date adds no expired note.
    if (X509_cmp_time(X509_get0_notAfter(cert.get()), &now) < 0) {
        hint += texts[kTextExpired];
    }
    return hint;
}

}  // namespace core::rules::tls
