/*
 * Runs the gsdml, eds, mib and ede commands against small projects and compares the files they
 * write with the text the generator library builds for the same inputs. It also checks that an
 * existing file is refused without --force, that refused inputs leave nothing written, that usage
 * errors exit 2, and that the general help lists every command with the usage line that command's
 * own --help prints. The fixture pins the commands' clock so that timestamps in the files match
 * kAt.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "cli_runner.h"
#include "generators/ede.h"
#include "generators/eds.h"
#include "generators/gsdml.h"
#include "generators/mib.h"
#include "lang/text_table.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace gen = core::generators;

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// 2024-07-16 14:05:09 UTC for every command run by these tests.
class CliGenerators : public ::testing::Test {
protected:
    // SOURCE_DATE_EPOCH is the commands' clock here, so the timestamps they write agree with kAt,
    // which the expected texts are built from.
    void SetUp() override { ::setenv("SOURCE_DATE_EPOCH", "1721138709", 1); }
    void TearDown() override { ::unsetenv("SOURCE_DATE_EPOCH"); }

    // Must name the same moment as the epoch set in SetUp; the EDS and EDE expectations depend on
    // this.
    static constexpr gen::Stamp kAt{2024, 7, 16, 14, 5, 9};
    test::TempDir dir;
    fs::path project() const { return dir / "Plant"; }
    // Only creates the folder; each test writes the project files it needs.
    void SetUpProject() const { fs::create_directories(project()); }
};

TEST_F(CliGenerators, GsdmlComposesTheNameAndWritesIntoTheFolder) {
    SetUpProject();
    test::Write_File(project() / "ParGen.xml",
                     "<Par_Gen><PROFINET_NB_OUT>100</PROFINET_NB_OUT>"
                     "<PROFINET_NB_IN>200</PROFINET_NB_IN></Par_Gen>");
    fs::create_directories(dir / "out");
    auto r = test::Run_Cli("gsdml " + quoted(project()) + " " + quoted(dir / "out"));
    const auto plain = dir / "out" / "GSDML-V2.25-Tolvex--20240716.xml";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain.string() + "\n");
    // The expected text takes 100 output and 200 input bytes from ParGen.xml.
    EXPECT_EQ(test::Read_File(plain), gen::Gsdml_Text({100, 200, "SERIAL"}));

    // The user part abc gets an underscore in the name; given as _abc it is not doubled, so both
    // give the same file, and --force overwrites the one just written.
    r = test::Run_Cli("gsdml --user-part abc " + quoted(project()) + " " + quoted(dir / "out"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "out" / "GSDML-V2.25-Tolvex-_abc-20240716.xml"));
    r = test::Run_Cli("gsdml " + quoted(project()) + " " + quoted(dir / "out") +
                      " --user-part _abc --force");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "out" / "GSDML-V2.25-Tolvex-_abc-20240716.xml").string() + "\n");

    // An existing file is kept without --force.
    test::Write_File(plain, "old");
    r = test::Run_Cli("gsdml " + quoted(project()) + " " + quoted(dir / "out"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, plain.string() +
                         ": File already exists! Do you want to overwrite the file? (--force)\n");
    EXPECT_EQ(test::Read_File(plain), "old");
}

TEST_F(CliGenerators, EdsAndMibUseOutputAsGiven) {
    SetUpProject();
    test::Write_File(project() / "PDO_CANopen.xml",
                     "<PDO_CANopen><Receive_PDO><row COB-ID=\"513\" Dimension=\"2\"/></Receive_PDO>"
                     "<Transmit_PDO/></PDO_CANopen>");
    test::Write_File(project() / "SNMP_Trap.xml",
                     "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" Description=\"temp1\" "
                     "Type=\"INT\"/></SNMP_Trap_Read><SNMP_Trap_Write/></SNMP_Trap>");

    // eds writes to the output path exactly as given, with no extension added.
    auto r = test::Run_Cli("eds " + quoted(project()) + " " + quoted(dir / "device"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "device").string() + "\n");
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    const auto eds = gen::Read_Eds_Inputs(project(), texts);
    EXPECT_EQ(test::Read_File(dir / "device"), gen::Eds_Text(eds.inputs, kAt));
    // The creation time is written in 12-hour form with a CRLF line end.
    EXPECT_NE(test::Read_File(dir / "device").find("CreationTime=02:05PM\r\n"), std::string::npos);

    r = test::Run_Cli("mib " + quoted(project()) + " " + quoted(dir / "agent.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::Read_File(dir / "agent.txt"),
              gen::Mib_Text(gen::Read_Mib_Inputs(project(), texts).inputs));

    // Both commands refuse an existing file with status 1 and keep its content, then overwrite it
    // when given --force.
    for (const auto* command : {"eds", "mib"}) {
        test::Write_File(dir / "kept", "old");
        r = test::Run_Cli(std::string(command) + " " + quoted(project()) + " " +
                          quoted(dir / "kept"));
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(test::Read_File(dir / "kept"), "old");
        r = test::Run_Cli(std::string(command) + " --force " + quoted(project()) + " " +
                          quoted(dir / "kept"));
        EXPECT_EQ(r.status, 0) << command << r.err;
        EXPECT_NE(test::Read_File(dir / "kept"), "old");
    }

    // A PDO file the data sheet cannot describe whole: refused, nothing written.
    test::Write_File(project() / "PDO_CANopen.xml", "<PDO_CANopen><Receive_PDO/></PDO_CANopen>");
    // Without Transmit_PDO the EDS cannot be built, so the command fails and creates no file.
    r = test::Run_Cli("eds " + quoted(project()) + " " + quoted(dir / "refused.eds"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "PDO_CANopen.xml: the list Transmit_PDO is missing\n");
    EXPECT_FALSE(fs::exists(dir / "refused.eds"));
}

// What the controller cannot configure or the naming rule forbids fails, and nothing is written.
TEST_F(CliGenerators, GsdmlRefusesLengthsAndNamesItCannotDescribe) {
    SetUpProject();
    fs::create_directories(dir / "out");
    // 0 and -1 fall below and 99999 above the range 1 to 1440 named in the message.
    for (const char* length : {"0", "-1", "99999"}) {
        test::Write_File(project() / "ParGen.xml", std::string("<Par_Gen><PROFINET_NB_OUT>") +
                                                       length + "</PROFINET_NB_OUT></Par_Gen>");
        const auto r = test::Run_Cli("gsdml " + quoted(project()) + " " + quoted(dir / "out"));
        EXPECT_EQ(r.status, 1) << length;
        EXPECT_EQ(r.err, "Error PROFINET!! Number Bytes Output must be between 1 and 1440\n");
    }
    fs::remove(project() / "ParGen.xml");
    // ParGen.xml is gone, so only the blank in the user part is refused; the output folder stays
    // empty after all four refusals.
    const auto r =
        test::Run_Cli("gsdml --user-part 'my gw' " + quoted(project()) + " " + quoted(dir / "out"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("holds \" \": a GSDML file name may hold only"), std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST_F(CliGenerators, EdeAppendsCsvUnlessOutputEndsSo) {
    SetUpProject();
    test::Write_File(project() / "BACnet_Slave_SetAccess.xml",
                     "<BACnet_to_Modbus><BACnet_in_Read><row Data_Type=\"ANALOG INPUT\" "
                     "Eng_Unit=\"62\" Mnemonic=\"T1\"/></BACnet_in_Read></BACnet_to_Modbus>");
    test::Write_File(project() / "ParGen.xml",
                     "<Par_Gen><BACnet_DEV_IDE>20</BACnet_DEV_IDE></Par_Gen>");
    // "plant" gets .csv appended.
    auto r = test::Run_Cli("ede " + quoted(project()) + " " + quoted(dir / "plant"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "plant.csv").string() + "\n");
    // The expected text names the project Plant, like the project folder.
    EXPECT_EQ(test::Read_File(dir / "plant.csv"),
              gen::Ede_Text("Plant", kAt,
                            gen::Ede_Objects({"20", false}, {{"ANALOG INPUT", "62", "T1"}})));
    EXPECT_NE(
        test::Read_File(dir / "plant.csv").find("TIMESTAMP_OF_LAST_CHANGE;14:05:09 16/07/2024;"),
        std::string::npos);

    // "PLANT.CSV" already ends in csv, although in capitals, so nothing is appended.
    r = test::Run_Cli("ede " + quoted(project()) + " " + quoted(dir / "PLANT.CSV"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "PLANT.CSV"));
    EXPECT_FALSE(fs::exists(dir / "PLANT.CSV.csv"));
}

TEST_F(CliGenerators, MissingProjectAndBadUsage) {
    // For each command: a missing project exits 1 with "Project not Valid", while a missing
    // output, an extra argument or an unknown flag exits 2.
    for (const auto* command : {"gsdml", "eds", "mib", "ede"}) {
        const auto r = test::Run_Cli(std::string(command) + " " + quoted(dir / "none") + " " +
                                     quoted(dir / "out"));
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, (dir / "none").string() + ": Error! Project not Valid\n") << command;
        EXPECT_EQ(test::Run_Cli(std::string(command) + " " + quoted(dir.path())).status, 2);
        EXPECT_EQ(test::Run_Cli(std::string(command) + " a b c").status, 2);
        EXPECT_EQ(test::Run_Cli(std::string(command) + " a b --overwrite").status, 2);
    }
    EXPECT_EQ(test::Run_Cli("gsdml a b --user-part").status, 2);
    // None of these runs created anything in the temporary folder.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(CliHelp, EveryCommandPrintsItsUsageAfterHelp) {
    const auto help = test::Run_Cli("--help");
    ASSERT_EQ(help.status, 0);
    // Every command line of the overview: two blanks, the name, the usage.
    std::size_t commands = 0;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        // Skips short lines, lines without the two-blank indent, and lines indented more deeply.
        if (line.size() < 3 || !line.starts_with("  ") || line[2] == ' ') {
            continue;
        }
        line.erase(0, 2);
        const auto name = line.substr(0, line.find(' '));
        const auto r = test::Run_Cli(name + " --help");
        EXPECT_EQ(r.status, 0) << name;
        // Each command's help starts with the same usage text that the overview line shows after
        // the name.
        EXPECT_TRUE(r.out.starts_with("Usage: configurator-cli " + line + "\n")) << r.out;
        EXPECT_EQ(r.err, "") << name;
        ++commands;
    }
    // At least 14 commands must be found, so the loop cannot pass by matching none.
    EXPECT_GE(commands, 14u);
    for (const auto* line : {"gsdml PROJECT_DIR OUTPUT_DIR [--user-part TEXT] [--force]",
                             "eds PROJECT_DIR OUTPUT [--force]", "mib PROJECT_DIR OUTPUT [--force]",
                             "ede PROJECT_DIR OUTPUT [--force]"}) {
        EXPECT_NE(help.out.find(std::string("\n  ") + line + "\n"), std::string::npos) << line;
    }
    // Also with other arguments before it.
    const auto r = test::Run_Cli("scan-mbus --address 127.0.0.1 --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: configurator-cli scan-mbus "));
}

}  // namespace
