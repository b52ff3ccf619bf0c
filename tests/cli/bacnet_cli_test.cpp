/*
 * Runs the CLI's import-ede and check commands on temporary projects. An EDE object list is
 * appended to the BACnet master rules and read back through the core loader. A file without
 * objects, a malformed IP address, a full read list, or a write to a non-commandable object each
 * exit 1 and leave the rules file untouched. A slave file that lacks mandatory attributes fails
 * the check with a message naming the table, row and column.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_runner.h"
#include "rules/bacnet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace bacnet = core::rules::bacnet;

// Single quotes keep a temporary path that holds spaces as one shell argument in the line Run_Cli
// hands to the shell.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// With --all the three objects give three read rules and two write rules; AI1 is the one the
// importer refuses to write.
const char* kEde =
    "PROJECT_NAME;P\nVERSION;1\nT;1\nA;1\nL;2.2\nx\n#mandatory;mandatory\n# keyname\n"
    "AI1;5;Supply;0;1;Supply air;;;;N;Y;;;;62;\n"
    "AO1;5;Setpoint;1;2;Fan setpoint;;;;Y;N;;;;98;\n"
    "BV9;5;Enable;5;9;Plant enable;;;;Y;N;;;;;\n";

TEST(CliImportEde, AppendsRulesAsTheWindowDoes) {
    test::TempDir dir;
    test::Write_File(dir / "device.csv", kEde);
    test::Write_File(dir / "ParGen.xml",
                     "<Par_Gen><BACnet_Master_Type>0</BACnet_Master_Type></Par_Gen>");
    const std::string base = "import-ede " + quoted(dir.path()) + " " + quoted(dir / "device.csv");
    auto r = test::Run_Cli(base + " --device 192.168.0.20 --all");
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the fixed start is compared, because the message goes on with the rules file's path.
    EXPECT_EQ(r.out.substr(0, 35), "5 rules added (3 read, 2 write) to ");
    // The second import adds one read rule for another device and leaves the write list alone.
    r = test::Run_Cli(base + " --device 192.168.0.21 --read --object 1:2");
    ASSERT_EQ(r.status, 0) << r.err;
    bacnet::BACnetAccessRules set;
    set.Reset(bacnet::kBACnetIP);
    bacnet::Load_Rules(set, dir / bacnet::kMasterFile);
    // The three read rules from the first run plus the one from the second; the write count is
    // still the first run's two.
    EXPECT_EQ(set.read.Rule_Count(), 4);
    EXPECT_EQ(set.write.Rule_Count(), 2);
    EXPECT_EQ(set.read.Cell(bacnet::kRdObjectType, 4), "Analog Output");
    EXPECT_EQ(set.read.Cell(bacnet::kRdKey, 4), "192.168.0.21");
    EXPECT_EQ(set.read.Cell(bacnet::kRdPosition, 4), "9");  // 4 + 4 + 1 before it
    EXPECT_EQ(set.write.Cell(bacnet::kWrDataType, 2), "Enumerated");
    EXPECT_EQ(set.write.Cell(bacnet::kWrPosition, 2), "4");
    // The imported rules pass the check.
    r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(CliImportEde, RefusesWithoutTouchingTheFile) {
    test::TempDir dir;
    // With no "# mandatory" line the file holds no objects, so the import stops before the master
    // file is created.
    test::Write_File(dir / "empty.csv", "no header here\n");
    test::Write_File(dir / "device.csv", kEde);
    const std::string project = quoted(dir.path());
    auto r = test::Run_Cli("import-ede " + project + " " + quoted(dir / "empty.csv") +
                           " --device 10.0.0.1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "No BACnet object found in the EDE file: no line starts with \"# mandatory\"\n");
    EXPECT_FALSE(fs::exists(dir / bacnet::kMasterFile));
    r = test::Run_Cli("import-ede " + project + " " + quoted(dir / "device.csv") +
                      " --device 10.0.0");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error!! IP Address is not correct\n");
    // A full read list takes no more rules.
    std::string rows;
    // With 511 read rows already stored, there are not enough free rows left for the device's
    // three read objects.
    for (int i = 0; i < 511; ++i) {
        rows += "<row IP_Address_Slave_ID=\"10.0.0.1\"/>";
    }
    const std::string full = "<BACnet_Master_Access><BACnet_Read>" + rows +
                             "</BACnet_Read><BACnet_Write/></BACnet_Master_Access>";
    test::Write_File(dir / bacnet::kMasterFile, full);
    r = test::Run_Cli("import-ede " + project + " " + quoted(dir / "device.csv") +
                      " --device 10.0.0.1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error!! Not enough free rows for the objects to import\n");
    // A refusal leaves the file byte for byte as it was written, not even re-saved.
    EXPECT_EQ(test::Read_File(dir / bacnet::kMasterFile), full);
    // AI1 (0:1) is not commandable: writing it is refused with that reason.
    r = test::Run_Cli("import-ede " + project + " " + quoted(dir / "device.csv") +
                      " --device 10.0.0.1 --write --object 0:1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("0:1 of "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    EXPECT_EQ(test::Read_File(dir / bacnet::kMasterFile), full);
    // A missing EDE path is a usage error (2), distinct from a refused import (1).
    EXPECT_EQ(test::Run_Cli("import-ede " + project).status, 2);
    EXPECT_EQ(test::Run_Cli("import-ede --help").status, 0);
}

// A slave object file whose rows lack mandatory attributes fails the check, naming where.
TEST(CliCheck, SlaveObjectsWithoutMandatoryAttributes) {
    test::TempDir dir;
    // The row sets type, unit, position, length and mnemonic but no Bit, so the check names Bit
    // for row 1 of BACnet_in_Read and exits 1. The report goes to standard output, not standard
    // error.
    test::Write_File(dir / "BACnet_Slave_SetAccess.xml",
                     "<BACnet_to_Modbus><BACnet_in_Read><row Data_Type=\"Analog Input\" "
                     "Eng_Unit=\"95\" Position=\"0\" Length=\"4\" Mnemonic=\"m\"/>"
                     "</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>");
    const auto r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "BACnet_Slave_SetAccess.xml: Warning!! The file BACnet_Slave_SetAccess.xml lacks "
              "values that every row must hold; their cells were left empty: BACnet_in_Read row "
              "1: Bit [BACnet_in_Read]\n");
}

}  // namespace
