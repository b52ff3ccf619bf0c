/*
 * Runs the check command on project folders holding protocol rule files and expects the messages
 * each protocol's editor window gives. File names are taken from the rule modules' constants where
 * the test uses them, so the tests follow a renamed file. Each failing file yields one line,
 * "file: message [table]", on standard output. The status is 1 when a check fails, and 0 with
 * empty output when all pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_runner.h"
#include "rules/iec61850_variables.h"
#include "rules/knx.h"
#include "rules/modbus.h"
#include "rules/mqtt.h"
#include "rules/opc_ua_client.h"
#include "rules/s7.h"
#include "rules/snmp.h"
#include "rules/tls.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace mb = core::rules::modbus;

// Quotes a path so that a shell splitting the command line keeps it as one argument.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A serial and a TCP Modbus file, each with one bad rule, are both reported in a single run, one
// line per file.
TEST(CliCheckRules, ModbusFilesAreCheckedAsTheirWindowsCheck) {
    test::TempDir dir;
    // A TCP read rule whose NPoint is one above the register limit, as hand-edited files hold.
    test::Write_File(dir / mb::kTcpFile,
                     "<PROFINET_Master_to_Modbus_TCP_Master><Modbus_Read>"
                     "<row Enable=\"Y\" IP_Address=\"10.0.0.1\" Port=\"502\" Slave_ID=\"1\" "
                     "Type=\"Holding Register\" Address=\"0\" NPoint=\"126\" PollTime=\"100\" "
                     "MaxError=\"0\" Position=\"0\" Bit=\"\" Index_Topic=\"-1\" Mnemonic=\"\"/>"
                     "</Modbus_Read><Modbus_Write/></PROFINET_Master_to_Modbus_TCP_Master>");
    // A serial write rule in row 2 without a type; row 1 is disabled and not checked.
    test::Write_File(dir / mb::kSerialFile,
                     "<EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write>"
                     "<row Enable=\"N\" Slave_ID=\"0\"/>"
                     "<row Enable=\"Y\" Slave_ID=\"5\" Type=\"\" Address=\"1\" NPoint=\"1\" "
                     "PollTime=\"0\" OnChange=\"N\" MaxError=\"0\" Position=\"0\" Bit=\"0\"/>"
                     "</Modbus_Write></EtherNetIP_to_Modbus>");
    auto r = test::Run_Cli("check " + quoted(dir.path()));
    // The TCP rule fails because NPoint 126 is one above the limit of 125, and the serial rule
    // because its Type is empty; each message carries its row number and table.
    EXPECT_EQ(r.status, 1) << r.err;
    // The serial file comes first in the project file set.
    EXPECT_EQ(r.out,
              "ModbusM_SetAccess.xml: Error row 2!! [Modbus Write] Type must be Coil Status or "
              "Holding Register [Modbus_Write]\n"
              "ModbusTCPM_SetAccess.xml: Error row 1!! [Modbus Read] NPoint must be between 1 "
              "and 125 [Modbus_Read]\n");

    // Mended files pass; a rule below a blank key row is not looked at, as in the window.
    test::Write_File(dir / mb::kSerialFile,
                     "<EtherNetIP_to_Modbus><Modbus_Read><row Slave_ID=\"\"/>"
                     "<row Slave_ID=\"999\"/></Modbus_Read></EtherNetIP_to_Modbus>");
    // Removing the TCP file rather than mending it shows that an absent rule file is simply not
    // checked.
    fs::remove(dir / mb::kTcpFile);
    r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

// Five Ethernet-side rule files are written, four of them with one bad value each. find is used
// for each line so that the test does not pin their order.
TEST(CliCheckRules, EthernetMemberFilesAreCheckedAsTheirWindowsCheck) {
    test::TempDir dir;
    // 1/2 is refused as a KNX source address; the message's own example is written with dots.
    test::Write_File(dir / core::rules::knx::kFile,
                     "<BACnet_to_KNX><KNX_in_Write><row Enable=\"Y\" Source_Address=\"1/2\"/>"
                     "</KNX_in_Write></BACnet_to_KNX>");
    // Length 5 is one above the accepted range of 1 to 4, and this message carries no table tag.
    test::Write_File(dir / core::rules::iec61850_variables::kFile,
                     "<IEC61850_Variables><row Name=\"v\" Length=\"5\"/></IEC61850_Variables>");
    // A Float subscription with Dimension 2 fails, since the message asks for 4 or 8.
    test::Write_File(dir / core::rules::mqtt::kFile,
                     "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe><row Topic=\"t\" "
                     "DataType=\"Float\" Dimension=\"2\"/></MQTT_Subscribe></MQTT_Set_Topic>");
    // 300 in the last part of the address makes the PLC address invalid.
    test::Write_File(dir / core::rules::s7::kFile,
                     "<S7_Protocol><S7_Protocol_Read><row PLC_Address=\"10.0.0.300\"/>"
                     "</S7_Protocol_Read></S7_Protocol>");
    // The certificate list has no check: whatever it holds passes.
    test::Write_File(dir / core::rules::tls::kFile,
                     "<TLS_Server_Known_Cert><row Certificate=\"garbage\"/>"
                     "</TLS_Server_Known_Cert>");
    const auto r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("KNX_SetAccess.xml: Error row 1!! [KNX in Write] Source Address must be "
                         "a valid KNX Address (Ex. 1.1.20) [KNX_in_Write]\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("IEC61850_Variables.xml: Error row 1!! Length must be between 1 and 4\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("MQTT_Set_Topic.xml: Error row 1!! [MQTT Subscribe] Dimension must be "
                         "equal to 4 or 8 [MQTT_Subscribe]\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("S7_Protocol.xml: Error row 1!! [S7comm Read] PLC Address must be a "
                         "valid TCP IP Address (Ex. 192.168.1.125) [S7_Protocol_Read]\n"),
              std::string::npos)
        << r.out;
    // No line names the certificate file, although its row holds arbitrary text.
    EXPECT_EQ(r.out.find("TLS_Known_Cert.xml"), std::string::npos) << r.out;
}

TEST(CliCheckRules, SnmpFilesAreCheckedAsTheirWindowsCheck) {
    namespace snmp = core::rules::snmp;
    test::TempDir dir;
    // Two enabled manager rules asking the same agent for the same object.
    const std::string request =
        "<row Enable=\"Y\" IP_Address=\"10.0.0.9\" Version=\"2\" OID=\"1.3.6.1.2.1.1.5.0\" "
        "Number_Bytes=\"4\" ConvertFrom=\"None\"/>";
    // The same row text is written twice, so both rows match in IP address, version and OID. The
    // duplicate message names both rows and has no table tag.
    test::Write_File(dir / snmp::kManagerFile,
                     "<SNMP_Manager_Access>" + request + request + "</SNMP_Manager_Access>");
    // An agent write rule whose description cannot be a MIB object name.
    test::Write_File(dir / snmp::kAgentFile,
                     "<SNMP_Trap><SNMP_Trap_Read/><SNMP_Trap_Write>"
                     "<row Enable=\"Y\" Community_Name=\"public\" Type=\"Int\" Position=\"0\" "
                     "Bit=\"0\" NumBits=\"8\" Description=\"Level\" Conversion=\"None\"/>"
                     "</SNMP_Trap_Write></SNMP_Trap>");
    auto r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("SNMP_Manager.xml: Error in rows 1 and 2!! Same IP Address, Version and "
                         "OID used\n"),
              std::string::npos)
        << r.out;
    // The agent file's message is matched up to its wording here and by its tag on the next check,
    // so the text in between is not pinned.
    EXPECT_NE(r.out.find("SNMP_Trap.xml: Error row 1!! [SNMP Write] Descrtiption is not correct"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[SNMP_Trap_Write]\n"), std::string::npos) << r.out;
}

// The IEC 61850 client check reads the selected attributes as saved; the listed e1.icd is never
// created in the folder.
TEST(CliCheckRules, IecClientFileIsCheckedWithItsCatalogueGone) {
    // The check reads the variables as saved, whether or not the device's SCL file is there.
    test::TempDir dir;
    // Start byte 10 plus 55 bytes is 65, more than the 64 bytes of an Octet64, so row 1 fails.
    test::Write_File(dir / "IEC_61850_Client.xml",
                     "<IEC_68850_Client><List_ICD_Files>"
                     "<ICD_File Name=\"E1\" FileName=\"e1.icd\"/></List_ICD_Files>"
                     "<List_DA_Selected><DA_Item Index=\"0\" bType=\"Octet64\" fc=\"ST\" "
                     "Reference=\"E1LD0/GGIO1.Str.v\" StartByte=\"10\" NumByte=\"55\" "
                     "IPAddress=\"10.0.0.1\" Port=\"102\" Position=\"0\" MoltFact=\"None\"/>"
                     "</List_DA_Selected></IEC_68850_Client>");
    // The path is quoted inline here, the same way as quoted() does it.
    auto r = test::Run_Cli("check '" + dir.path().string() + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "IEC_61850_Client.xml: Error row 1!! Start Byte plus Num Byte must be minor of 64 "
              "[List_DA_Selected]\n");
}

// The client's check names the server and the variable, counted over enabled and disabled
// variables alike; a disabled variable is not checked.
TEST(CliCheckRules, OpcUaClientFileIsCheckedAsItsWindowChecks) {
    namespace opc_ua = core::rules::opc_ua;
    test::TempDir dir;
    // good is a complete enabled variable that passes. It is reused as server 2's read variable
    // and as its first write variable.
    const std::string good =
        "<Variable Enable=\"1\" DisplayName=\"t\" NodeType=\"Numeric\" NodeID=\"1\" "
        "VarType=\"Int16\" NameSpaceIndex=\"1\" VarArray=\"Variable\" Time=\"100\" "
        "Position=\"0\" OnTimer=\"1\"/>";
    // Builds a client file with two enabled servers. Server 1 has empty lists; server 2 holds good
    // in both lists, followed by the variable under test as its second write variable.
    const auto file = [&](const std::string& second_write) {
        return "<OPC_UA_Client><OPC_UA_Server_List><OPC_UA_Server Enable=\"1\">"
               "<OPC_UA_Variables><OPC_UA_Read_Var/><OPC_UA_Write_Var/></OPC_UA_Variables>"
               "</OPC_UA_Server><OPC_UA_Server Enable=\"1\"><OPC_UA_Variables>"
               "<OPC_UA_Read_Var>" +
               good + "</OPC_UA_Read_Var><OPC_UA_Write_Var>" + good + second_write +
               "</OPC_UA_Write_Var></OPC_UA_Variables></OPC_UA_Server></OPC_UA_Server_List>"
               "</OPC_UA_Client>";
    };
    // Position 1500 is one past the range of 0 to 1499, so the message names server 2, write
    // variable 2.
    test::Write_File(dir / opc_ua::kClientFile,
                     file("<Variable Enable=\"1\" DisplayName=\"w\" NodeType=\"Numeric\" "
                          "NodeID=\"2\" VarType=\"Int16\" NameSpaceIndex=\"1\" "
                          "Position=\"1500\"/>"));
    auto r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "OPC_UA_Client.xml: Error in Server Number 2 in Write Variable 2!! Position must be "
              "between 0 and 1499 [OPC_UA_Write_Var]\n");

    // A disabled variable with the same out-of-range position passes, even though most of its
    // attributes are missing.
    test::Write_File(dir / opc_ua::kClientFile,
                     file("<Variable Enable=\"0\" DisplayName=\"w\" Position=\"1500\"/>"));
    r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
