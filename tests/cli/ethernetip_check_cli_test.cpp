/*
 * Runs `check` on an EtherNet/IP scanner file written by hand and asserts the exact output and
 * exit status in three cases: an input byte total over its limit, a bad address in one row, and a
 * file that passes. row() builds one enabled scan entry in which only the address and the input
 * byte count vary.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_runner.h"
#include "rules/ethernetip.h"
#include "support/temp_dir.h"

namespace {

namespace enip = core::rules::ethernetip;

// Every other attribute is fixed, so the address and Num_Input are the only things a case changes.
std::string row(const char* ip, const char* num_input) {
    return std::string("<row Enable=\"Y\" IP_Address=\"") + ip +
           "\" Start_Input=\"0\" Num_Input=\"" + num_input +
           "\" Start_Output=\"0\" Num_Output=\"0\" Time_Poll=\"100\" Instance_T_O=\"1\" "
           "Connection_Point_T_O=\"100\" Instance_O_T=\"1\" Connection_Point_O_T=\"101\" "
           "Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"4\" EnableElectronicKey=\"Y\" "
           "ElectronicKey=\"1,0,12,0,44,1,130,1\" EnableDataSegment=\"N\" DataSegment=\"\" "
           "ResetData=\"N\" Mnemonic=\"\"/>";
}

TEST(CliCheckEtherNetIP, ScannerRulesAreCheckedAsTheirWindowChecks) {
    test::TempDir dir;
    const auto file = dir / enip::kFile;
    const auto check = [&dir] { return test::Run_Cli("check '" + dir.path().string() + "'"); };
    test::Write_File(file, "<EtherNetIP_Master_Access>" + row("10.0.0.1", "1000") +
                               row("10.0.0.2", "439") + "</EtherNetIP_Master_Access>");
    // 1000 + 439 = 1439 input bytes, one over the 1438 the message names, so the total check fails
    // although each row alone is in range.
    auto r = check();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "EtherNetIP_Master_Rules.xml: Error!! The Total Number of Input Bytes must be "
              "between 0 and 1438\n");

    // The total is now 1000 + 438 = 1438, right at the limit, so only the fourth octet 256 in row
    // 2 is left to report.
    test::Write_File(file, "<EtherNetIP_Master_Access>" + row("10.0.0.1", "1000") +
                               row("10.0.0.256", "438") + "</EtherNetIP_Master_Access>");
    r = check();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "EtherNetIP_Master_Rules.xml: Error row 2!! IP Address must be a valid TCP IP "
              "Address (Ex. 192.168.1.125)\n");

    // Valid addresses and 1438 bytes give exit status 0.
    test::Write_File(file, "<EtherNetIP_Master_Access>" + row("10.0.0.1", "1000") +
                               row("10.0.0.2", "438") + "</EtherNetIP_Master_Access>");
    r = check();
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
