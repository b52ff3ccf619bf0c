/*
 * Tests the general parameter set (ParGen) through its public functions: the per-band LoRa tables,
 * loading (missing, partial and damaged files), saving, the XML text ParGen_Document produces, and
 * the Controllo_Dati checks. Most tests write a file into a temporary directory and read it back
 * with Load_ParGen, so each load starts from a known file on disk. The helpers texts() and
 * par_gen_xml() build the built-in message table and hand-written partial documents. The
 * parameterized ControlloDati cases apply element values over Defaults() and pin which check fails
 * first, so their expectations also fix the order of the checks.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "params/lorawan_tables.h"
#include "params/pargen.h"
#include "support/temp_dir.h"

namespace {

using core::params::ParGen;

// Builds a message table filled with the built-in texts; Controllo_Dati takes it to compose
// failure messages, and the checks below compare those messages against the same table.
core::lang::TextTable texts() {
    core::lang::TextTable t;
    t.Fill_Builtin();
    return t;
}

// Wraps a fragment in the root element, giving a document that holds only the listed elements so
// the rest must fall back on load.
std::string par_gen_xml(std::string_view inner) {
    return "<Par_Gen>" + std::string(inner) + "</Par_Gen>";
}

TEST(LoRaTables, PayloadsAndItems) {
    using core::params::Find_Max_PayLoad;
    // The match on the data-rate text is exact, whitespace included: under US915 the item with a
    // tab after the dash gives 11, while the same text with a space gives 0; under US915-Hybrid
    // the space form gives 11.
    EXPECT_EQ(Find_Max_PayLoad("AU915", "8  - LoRa: SF12/500kHz 980 [bit/s]"), 33);
    EXPECT_EQ(Find_Max_PayLoad("AS923", "3\t- LoRa: SF9/125kHz 1760 [bit/s]"), 123);
    EXPECT_EQ(Find_Max_PayLoad("US915", "0  -\tLoRa: SF10/125kHz 980 [bit/s]"), 11);
    EXPECT_EQ(Find_Max_PayLoad("US915", "0  - LoRa: SF10/125kHz 980 [bit/s]"), 0);
    EXPECT_EQ(Find_Max_PayLoad("US915-Hybrid", "0  - LoRa: SF10/125kHz 980 [bit/s]"), 11);
    EXPECT_EQ(Find_Max_PayLoad("EU868", "6 - LoRa: SF7/250kHz 11000 [bit/s]"), 222);
    EXPECT_EQ(Find_Max_PayLoad("XX", "6 - LoRa: SF7/250kHz 11000 [bit/s]"), 0);
    // Expected number of data-rate items per band; an unknown band such as "Mars" gives an empty
    // list.
    const struct {
        const char* band;
        std::size_t count;
    } counts[] = {{"AS923", 8}, {"AU915", 13}, {"EU868", 8},         {"KR920", 6},
                  {"IN865", 7}, {"US915", 11}, {"US915-Hybrid", 11}, {"Mars", 0}};
    for (const auto& c : counts) {
        EXPECT_EQ(core::params::Data_Rate_Items(c.band).size(), c.count) << c.band;
    }
    EXPECT_EQ(core::params::Data_Rate_Items("IN865").back(), "7 -\tFSK: 50kbps 50000 [bit/s]");
}

// With no file at the path, loading returns exactly Defaults(); the spot checks pin a few of those
// default values.
TEST(ParGen, DefaultsWithoutAFile) {
    test::TempDir dir;
    const ParGen p = core::params::Load_ParGen(dir / "ParGen.xml");
    EXPECT_EQ(p, ParGen::Defaults());
    EXPECT_EQ(p["Eth_Conn_Device_Name"], "");
    EXPECT_EQ(p["Eth_Conn_Secondary_DNS3"], "4");
    EXPECT_EQ(p["LoRa_RF_Band"], "AS923");
    EXPECT_EQ(p["LoRa_DataRate"], "6\t- LoRa: SF7/250kHz 11000 [bit/s]");
    EXPECT_EQ(p["LoRa_Payload_Size"], "230");
    EXPECT_EQ(p["Ethernet_IP4"], "10");
    EXPECT_EQ(p["Ethernet_GAT4"], "1");
    EXPECT_EQ(p["Ethernet_EN_GAT"], "0");
    EXPECT_EQ(p["PROFIBUS_ID_Device"], "10");
    EXPECT_EQ(p["PROFINET_NB_IN"], "244");
    EXPECT_EQ(p["PROFINET_NB_OUT"], "244");
}

TEST(ParGen, SaveThenLoadRestoresEveryValue) {
    test::TempDir dir;
    ParGen p = ParGen::Defaults();
    // The angle bracket and ampersand must survive escaping on save and unescaping on load.
    p["Eth_Conn_Device_Name"] = "conv <1> & co";
    p.Set_Flag("Eth_Conn_DHCP_Cable", true);
    p.Set_Flag("Eth_Conn_Enable_DNS", true);
    p["Eth_Conn_Primary_DNS2"] = "1";
    p.Change_Band("EU868");
    p["LoRa_DataRate"] = "3 -\tLoRa: SF9/125kHz 1760 [bit/s]";
    // Recomputes the payload size from the new band and data rate after both have been set.
    p.Set_Max_Payload_Size();
    p["LoRa_Network_Type"] = "Public";
    p.Set_Flag("LoRa_Adaptive_DataRate", true);
    p["LoRa_Transmission_Type"] = "Confirmed";
    p["LoRa_Activation_Method"] = "Over-the-Air Activation [OTAA]";
    p["LoRa_Device_Address"] = "0A0B0C0D";
    p["LoRa_JoinEUI"] = "0011223344556677";
    p["LoRa_Application_Key"] = std::string(32, 'F');
    p["LoRa_FPort"] = "Variable";
    p["LoRa_Frequency_SubBand"] = "7";
    p["LoRa_LNCHECK"] = "60";
    p["Ethernet_IP3"] = "7";
    p.Set_Flag("Ethernet_EN_GAT", true);
    p["PROFIBUS_ID_Device"] = "125";
    p["PROFINET_NB_IN"] = "0";
    // Save_ParGen returns an empty string on success and failure text otherwise.
    ASSERT_EQ(core::params::Save_ParGen(dir / "ParGen.xml", p), "");
    EXPECT_EQ(core::params::Load_ParGen(dir / "ParGen.xml"), p);

    // The Wi-Fi DHCP box is written but never read back.
    p.Set_Flag("Eth_Conn_DHCP_WiFi", true);
    ASSERT_EQ(core::params::Save_ParGen(dir / "ParGen.xml", p), "");
    // Whatever was saved, the Wi-Fi DHCP flag comes back as "0".
    EXPECT_EQ(core::params::Load_ParGen(dir / "ParGen.xml")["Eth_Conn_DHCP_WiFi"], "0");
}

TEST(ParGen, DocumentLayout) {
    const std::string doc = core::params::ParGen_Document(ParGen::Defaults());
    // rfind with start position 0 only matches at the start, so this checks the document begins
    // with the root tag.
    EXPECT_EQ(doc.rfind("<Par_Gen>", 0), 0u);
    // The version comment follows directly after the closing root tag.
    EXPECT_NE(doc.find("</Par_Gen><!--SW_VERSION = 1.001-->"), std::string::npos);
    // No whitespace between elements.
    EXPECT_EQ(doc.rfind("<Par_Gen><Eth_Conn_Device_Name>", 0), 0u);
    EXPECT_EQ(doc.find(">\n"), std::string::npos);
    EXPECT_EQ(doc.find("> "), std::string::npos);
    EXPECT_NE(doc.find("<PROFINET_NB_IN>244</PROFINET_NB_IN>"), std::string::npos);
    // Elements are written in a fixed order: Ethernet connection before LoRa, PROFIBUS before
    // PROFINET.
    EXPECT_LT(doc.find("<Eth_Conn_Device_Name"), doc.find("<LoRa_RF_Band>"));
    EXPECT_LT(doc.find("<PROFIBUS_ID_Device>"), doc.find("<PROFINET_NB_OUT>"));
    // The tab inside the default data-rate text is written as it stands.
    EXPECT_NE(doc.find("<LoRa_DataRate>6\t- LoRa"), std::string::npos);
}

TEST(ParGen, FallbacksElementByElement) {
    test::TempDir dir;
    const auto file = dir / "ParGen.xml";
    ParGen saved = ParGen::Defaults();
    saved["Eth_Conn_Secondary_DNS3"] = "9";
    saved["Ethernet_IP1"] = "10";
    std::string doc = core::params::ParGen_Document(saved);
    const auto a = doc.find("<Eth_Conn_Secondary_DNS3>");
    // 26 is the length of "</Eth_Conn_Secondary_DNS3>", so the erase removes the whole element,
    // both tags included.
    doc.erase(a, doc.find("</Eth_Conn_Secondary_DNS3>") + 26 - a);
    test::Write_File(file, doc);
    const ParGen p = core::params::Load_ParGen(file);
    // Only the removed element falls back to its default; its neighbour keeps the saved "10".
    EXPECT_EQ(p["Eth_Conn_Secondary_DNS3"], "4");
    EXPECT_EQ(p["Ethernet_IP1"], "10");

    // A known data rate under its band is restored; the same text under AS923 (spelled with
    // a tab there) falls back to the band's first item.
    test::Write_File(file, par_gen_xml("<LoRa_RF_Band>EU868</LoRa_RF_Band>"
                                       "<LoRa_DataRate>6 - LoRa: SF7/250kHz 11000 [bit/s]"
                                       "</LoRa_DataRate><LoRa_Payload_Size>7</LoRa_Payload_Size>"));
    const ParGen eu = core::params::Load_ParGen(file);
    EXPECT_EQ(eu["LoRa_DataRate"], "6 - LoRa: SF7/250kHz 11000 [bit/s]");
    // The stored payload 7 is not kept; the loaded value is 222, the EU868 maximum for this data
    // rate as checked in the table test.
    EXPECT_EQ(eu["LoRa_Payload_Size"], "222");
    test::Write_File(file, par_gen_xml("<LoRa_RF_Band>AS923</LoRa_RF_Band>"
                                       "<LoRa_DataRate>6 - LoRa: SF7/250kHz 11000 [bit/s]"
                                       "</LoRa_DataRate>"));
    // AS923 spells this item with a tab, so the space form does not match and the band's first
    // item is used.
    EXPECT_EQ(core::params::Load_ParGen(file)["LoRa_DataRate"],
              "0\t- LoRa: SF12/125kHz 250 [bit/s]");

    // Missing band: fallback AS923 and its first data rate; an unknown list text selects nothing.
    test::Write_File(file, par_gen_xml("<LoRa_Network_Type>Galactic</LoRa_Network_Type>"
                                       "<Eth_Conn_Enable_DNS>true</Eth_Conn_Enable_DNS>"));
    const ParGen odd = core::params::Load_ParGen(file);
    EXPECT_EQ(odd["LoRa_RF_Band"], "AS923");
    EXPECT_EQ(odd["LoRa_DataRate"], "0\t- LoRa: SF12/125kHz 250 [bit/s]");
    // A network type not in its list loads as empty, and "true" is not read as a set flag, loading
    // as "0".
    EXPECT_EQ(odd["LoRa_Network_Type"], "");
    EXPECT_EQ(odd["Eth_Conn_Enable_DNS"], "0");
    EXPECT_EQ(odd["PROFINET_NB_OUT"], "244");

    // Unknown band: no band shown, so an empty data-rate list and payload 0.
    test::Write_File(file, par_gen_xml("<LoRa_RF_Band>XX</LoRa_RF_Band>"));
    const ParGen unknown = core::params::Load_ParGen(file);
    EXPECT_EQ(unknown["LoRa_RF_Band"], "");
    EXPECT_EQ(unknown["LoRa_DataRate"], "");
    EXPECT_EQ(unknown["LoRa_Payload_Size"], "0");
    // An unknown band loads as an empty one, so the check fails with the same text as an empty
    // band.
    EXPECT_EQ(core::params::Controllo_Dati(unknown, texts())->text, 493);
}

TEST(ParGen, DamagedFilesLoadAsFallbacks) {
    test::TempDir dir;
    const auto file = dir / "ParGen.xml";
    ParGen saved = ParGen::Defaults();
    saved["Ethernet_IP1"] = "10";
    const std::string doc = core::params::ParGen_Document(saved);
    for (const std::string& broken :
         {doc.substr(0, doc.size() / 2), std::string("garbage"), std::string()}) {
        test::Write_File(file, broken);
        core::FileReport read;
        const ParGen p = core::params::Load_ParGen(file, read);
        // The FileReport overload reports the damage; the values then fall back, with Ethernet_IP1
        // at "192" rather than the saved "10".
        EXPECT_TRUE(read.Is_Damaged());
        EXPECT_EQ(p["Ethernet_IP1"], "192");
        // The fallback data rate is the band's first item, not item 6 that Defaults() uses.
        EXPECT_EQ(p["LoRa_DataRate"], "0\t- LoRa: SF12/125kHz 250 [bit/s]");
    }
}

TEST(ParGen, FullDiskKeepsThePreviousFile) {
    test::TempDir dir;
    const auto file = dir / "ParGen.xml";
    ASSERT_EQ(core::params::Save_ParGen(file, ParGen::Defaults()), "");
    const std::string before = test::Read_File(file);
    ParGen changed = ParGen::Defaults();
    changed["Ethernet_IP1"] = "1";
    std::string failure;
    {
        // A file-size limit makes the write fail part way, as a full disk would.
        test::FileSizeLimit limit(64);
        failure = core::params::Save_ParGen(file, changed);
    }
    EXPECT_NE(failure, "");
    // A failed save leaves the previous file byte for byte as it was.
    EXPECT_EQ(test::Read_File(file), before);
    // Exactly one entry remains in the directory, so the failed save leaves no second file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// 31 characters of two bytes each: the field counts characters.
const std::string kUmlauts31 = [] {
    std::string s;
    for (int i = 0; i < 31; ++i) {
        // Each pass appends two bytes, giving 62 bytes that still count as 31 characters.
        s += "\xC3\xA4";
    }
    return s;
}();

// One check case: the test name, element values applied in order over Defaults(), and the expected
// text number of the first failure.
struct CheckCase {
    const char* name;
    std::vector<std::pair<const char*, std::string>> values;
    int text;  // 0: passes
};

// Printed by name, so that CTest's test names stay the same from build to build.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class ControlloDati : public ::testing::TestWithParam<CheckCase> {};

// An empty result means every check passed; otherwise its text number identifies the first failing
// check.
TEST_P(ControlloDati, FirstFailureInOrder) {
    ParGen p = ParGen::Defaults();
    for (const auto& [element, value] : GetParam().values) {
        p[element] = value;
    }
    const auto failure = core::params::Controllo_Dati(p, texts());
    if (GetParam().text == 0) {
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->text, GetParam().text);
        // Texts holding '%' are filled with values, so only texts without a placeholder are
        // compared literally.
        if (texts()[failure->text].find('%') == std::string::npos) {
            EXPECT_EQ(failure->message, texts()[GetParam().text]);
        }
    }
}

// The bounds shown here: LNCHECK 4 and 61 fail while 60 passes, PROFIBUS address 0 fails while 125
// passes, PROFINET byte counts 245 and -1 fail while 244 passes, and the host name fails at 32
// characters. DNS servers are checked only with DNS enabled and the gateway only with its flag
// set, while the IP address is checked even under DHCP. The cases DnsBeforeBand, HostNameBeforeDns
// and KeysBeforeLnCheck fix the check order by setting two faults at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlloDati,
    ::testing::Values(
        CheckCase{"Defaults", {}, 0},
        CheckCase{"DnsCheckedIfEnabled",
                  {{"Eth_Conn_Enable_DNS", "1"}, {"Eth_Conn_Primary_DNS3", "256"}},
                  2927},
        CheckCase{"DnsIgnoredIfDisabled", {{"Eth_Conn_Primary_DNS3", "256"}}, 0},
        CheckCase{
            "SecondaryDns", {{"Eth_Conn_Enable_DNS", "1"}, {"Eth_Conn_Secondary_DNS4", "x"}}, 2932},
        CheckCase{
            "DnsBeforeBand",
            {{"Eth_Conn_Enable_DNS", "1"}, {"Eth_Conn_Primary_DNS1", "-1"}, {"LoRa_RF_Band", ""}},
            2925},
        CheckCase{"EmptyBand", {{"LoRa_RF_Band", ""}}, 493},
        CheckCase{"EmptyNetworkType", {{"LoRa_Network_Type", " "}}, 494},
        CheckCase{"EmptyDataRate", {{"LoRa_DataRate", ""}}, 495},
        CheckCase{"EmptyTransmission", {{"LoRa_Transmission_Type", ""}}, 496},
        CheckCase{"PayloadOutsideTables", {{"LoRa_DataRate", "99 - nothing"}}, 497},
        CheckCase{"EmptyActivation", {{"LoRa_Activation_Method", ""}}, 499},
        CheckCase{"LnCheckLow", {{"LoRa_LNCHECK", "4"}}, 2935},
        CheckCase{"LnCheckHigh", {{"LoRa_LNCHECK", "61"}}, 2935},
        CheckCase{"LnCheckEnds", {{"LoRa_LNCHECK", "60"}}, 0},
        CheckCase{"IpByte", {{"Ethernet_IP2", "1a"}}, 466},
        CheckCase{"Mask", {{"Ethernet_SM4", "300"}}, 472},
        CheckCase{"GatewayIgnoredIfCleared", {{"Ethernet_GAT1", "300"}}, 0},
        CheckCase{"GatewayCheckedIfSet", {{"Ethernet_EN_GAT", "1"}, {"Ethernet_GAT1", "300"}}, 473},
        CheckCase{"IpCheckedUnderDhcp", {{"Eth_Conn_DHCP_Cable", "1"}, {"Ethernet_IP1", ""}}, 465},
        CheckCase{"ProfibusAddressZero", {{"PROFIBUS_ID_Device", "0"}}, 900},
        CheckCase{"ProfibusAddress125", {{"PROFIBUS_ID_Device", "125"}}, 0},
        CheckCase{"InputBytes", {{"PROFINET_NB_IN", "245"}}, 901},
        CheckCase{"OutputBytes244", {{"PROFINET_NB_OUT", "244"}}, 0},
        CheckCase{"OutputBytes", {{"PROFINET_NB_OUT", "-1"}}, 902},
        CheckCase{
            "EmptyKeysPass", {{"LoRa_Application_Key", ""}, {"LoRa_Device_Address", "12"}}, 0},
        // Stored values are loaded whole; the image takes only what fits its field.
        CheckCase{"HostName31", {{"Eth_Conn_Device_Name", std::string(31, 'h')}}, 0},
        CheckCase{"HostName32", {{"Eth_Conn_Device_Name", std::string(32, 'h')}}, 1136},
        CheckCase{"HostNameCountsCharacters", {{"Eth_Conn_Device_Name", kUmlauts31}}, 0},
        CheckCase{"HostNameBeforeDns",
                  {{"Eth_Conn_Device_Name", std::string(44, 'h')},
                   {"Eth_Conn_Enable_DNS", "1"},
                   {"Eth_Conn_Primary_DNS1", "x"}},
                  1136},
        CheckCase{"JoinEuiPasted", {{"LoRa_JoinEUI", "70-B3-D5-7E-ZZ-01"}}, 1135},
        CheckCase{"JoinEuiLowerCase", {{"LoRa_JoinEUI", "70b3d57ed0001234"}}, 0},
        CheckCase{"JoinEuiTooLong", {{"LoRa_JoinEUI", "70B3D57ED00012345"}}, 1136},
        CheckCase{"DeviceAddressBlank", {{"LoRa_Device_Address", "1234 678"}}, 1135},
        CheckCase{"SessionKey36", {{"LoRa_Network_Session_Key", std::string(36, 'A')}}, 1136},
        CheckCase{"ApplicationSessionKey", {{"LoRa_Application_Session_Key", "0x12"}}, 1135},
        CheckCase{"KeysBeforeLnCheck", {{"LoRa_Device_Address", "G"}, {"LoRa_LNCHECK", "1"}}, 1135},
        // Only the keys of the activation method go into the image.
        CheckCase{"OtaaKeyKeptUnderAbp", {{"LoRa_Application_Key", "ZZ"}}, 0},
        CheckCase{"OtaaKeyChecked",
                  {{"LoRa_Activation_Method", "Over-the-Air Activation [OTAA]"},
                   {"LoRa_Application_Key", std::string(33, '1')}},
                  1136},
        CheckCase{"AbpKeysKeptUnderOtaa",
                  {{"LoRa_Activation_Method", "Over-the-Air Activation [OTAA]"},
                   {"LoRa_Network_Session_Key", "ZZ"}},
                  0}),
    [](const auto& p) { return std::string(p.param.name); });

// A field failure carries a message that names the field and the element that failed.
TEST(ControlloDati, FieldMessagesNameTheField) {
    ParGen p = ParGen::Defaults();
    p["LoRa_JoinEUI"] = "70-B3-D5-7E-ZZ-01";
    EXPECT_EQ(core::params::Controllo_Dati(p, texts())->message,
              "Error LoRa!! JoinEUI must hold hexadecimal digits only (0 to 9, A to F)");
    EXPECT_EQ(core::params::Controllo_Dati(p, texts())->element, "LoRa_JoinEUI");
    p = ParGen::Defaults();
    p["Eth_Conn_Device_Name"] = std::string(44, 'h');
    EXPECT_EQ(core::params::Controllo_Dati(p, texts())->message,
              "Error!! Device Name (Hostname) is longer than its field: at most 31 characters");
}

// With a band that has no tables the maximum payload is 0, so the message prints the range as 1 to
// 0.
TEST(ControlloDati, PayloadMessageNamesTheMaximum) {
    ParGen p = ParGen::Defaults();
    p["LoRa_RF_Band"] = "Mars";
    p.Set_Max_Payload_Size();
    const auto failure = core::params::Controllo_Dati(p, texts());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, 497);
    EXPECT_EQ(failure->message, "Error LoRa!! Payload Size must be between 1 and 0");
}

}  // namespace
