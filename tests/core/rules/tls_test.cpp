/*
 * Tests the known-certificate list. Certificate_Hint turns pasted PEM text into a summary of
 * subject, issuer and validity, and marks it expired against the time passed in. The rule file
 * must keep pasted certificates and Enable flags through save and load. Certificates are generated
 * fresh by Make_Certificate, so no certificate text is stored in the tests.
 */
#include <gtest/gtest.h>

#include "rules/tls.h"
#include "support/builtin_texts.h"
#include "support/certificates.h"
#include "support/temp_dir.h"

namespace {

using namespace core::rules;
using namespace core::rules::tls;

core::lang::TextTable texts() {
    return test::Builtin_Texts();
}

TEST(KnownCertificates, HintShowsWhatThePasteHolds) {
    const auto tx = texts();
    const std::time_t now = std::time(nullptr);
    // Valid from one hour ago for 365 days, so `now` falls inside its validity.
    const std::string good = test::Make_Certificate("ied1.plant", -3600, 365L * 24 * 3600);
    const std::string hint = Certificate_Hint(good, tx, now);
    EXPECT_EQ(hint.rfind("Subject: CN=ied1.plant\nIssuer: CN=ied1.plant\nValid from ", 0), 0u)
        << hint;
    EXPECT_NE(hint.find(" UTC to "), std::string::npos) << hint;
    EXPECT_EQ(hint.find("(expired)"), std::string::npos);

    // Valid from two hours ago to one hour ago, so it has expired by `now`.
    const std::string old = test::Make_Certificate("old", -7200, -3600);
    EXPECT_NE(Certificate_Hint(old, tx, now).find(" (expired)"), std::string::npos);

    EXPECT_EQ(Certificate_Hint("-----BEGIN CERTIFICATE-----\nxyz\n", tx, now),
              "not a PEM certificate");
    // Half of a real certificate is rejected like a header with a broken body, and only blank
    // input gives no hint at all.
    EXPECT_EQ(Certificate_Hint(good.substr(0, good.size() / 2), tx, now), "not a PEM certificate");
    EXPECT_EQ(Certificate_Hint("  ", tx, now), "");
}

TEST(KnownCertificates, PastedTextRoundTripAndListEnd) {
    test::TempDir dir;
    const auto file = dir / kFile;
    const std::string pem = test::Make_Certificate("a", 0, 3600);
    KnownCertificates set;
    // A fresh list already holds rows with Enable "Y", as row 5 shows.
    EXPECT_EQ(set.table.Cell(kEnable, 5), "Y");
    set.table.Set_Cell(kCertificate, 1, pem);
    set.table.Set_Cell(kEnable, 1, "N");
    set.table.Set_Cell(kMnemonic, 1, "first");
    set.table.Set_Cell(kMnemonic, 3, "only a mnemonic");  // below the blank row 2
    ASSERT_EQ(Save_Rules(set, file), "");
    const std::string doc = test::Read_File(file);
    EXPECT_EQ(doc.rfind("<TLS_Server_Known_Cert>", 0), 0u) << doc;
    // Row 3 lies below blank row 2, so it is left out of the file.
    EXPECT_EQ(doc.find("only a mnemonic"), std::string::npos);

    set.Reset();
    EXPECT_EQ(set.table.Cell(kMnemonic, 3), "");
    Load_Rules(set, file);
    EXPECT_EQ(set.table.Cell(kCertificate, 1), pem);
    EXPECT_EQ(set.table.Cell(kEnable, 1), "N");

    // Any Enable but "N", or none, checks the box.
    test::Write_File(file,
                     "<TLS_Server_Known_Cert><row Enable=\"x\" Certificate=\"c\"/>"
                     "<row Certificate=\"d\"/></TLS_Server_Known_Cert>");
    set.Reset();
    Load_Rules(set, file);
    EXPECT_EQ(set.table.Cell(kEnable, 1), "Y");
    EXPECT_EQ(set.table.Cell(kEnable, 2), "Y");
}

}  // namespace
