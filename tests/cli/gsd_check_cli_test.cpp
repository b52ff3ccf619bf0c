/*
 * Runs the command-line tool as a child process to pin down its gsd and check commands and the
 * language of its messages. Each test builds a throwaway project folder and writes parameter or
 * rule files, either with the core library's own savers or as raw XML. It then runs the tool and
 * compares the exit status, the printed text and the files left on disk. Several expected texts
 * come from the same library calls the tool's results are matched against, such as Gsd_Text and
 * Controllo_dati. Status 0 is success, 1 a refusal or failed check, and 2 bad usage.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "cli_runner.h"
#include "generators/gsd.h"
#include "lorawan/lorawan_rules.h"
#include "params/pargen.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Single quotes keep a path with spaces as one argument when the command line is split by a shell,
// as std::system does in the language test below.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A project folder with a parameter file whose byte counts are `in` and `out`.
void write_parameters(const fs::path& project, const std::string& in, const std::string& out) {
    // Starts from the library defaults so that every other field keeps its default value, which
    // the check test below shows passing, then overrides only the two byte counts, given as text
    // as the file stores them.
    auto values = core::params::ParGen::Defaults();
    values["PROFINET_NB_IN"] = in;
    values["PROFINET_NB_OUT"] = out;
    // An ASSERT inside a void helper returns only from the helper, not from the test. An empty
    // string from Save_ParGen means the save succeeded.
    ASSERT_EQ(core::params::Save_ParGen(project / "ParGen.xml", values), "");
}

// An output name without an extension gets .gsd appended, and the tool prints the full path it
// wrote on standard output. A name already ending in .GSD, even in capitals, is used as given.
TEST(CliGsd, WritesTheFileWithTheStepsNameRule) {
    test::TempDir dir;
    write_parameters(dir.path(), "244", "65");
    auto r = test::Run_Cli("gsd " + quoted(dir.path()) + " " + quoted(dir / "Device"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "Device.gsd").string() + "\n");
    // The file must match the library generator's text for 244 input and 65 output bytes, so the
    // tool takes both counts from the parameter file in that order.
    EXPECT_EQ(test::Read_File(dir / "Device.gsd"), core::generators::Gsd_Text({244, 65}));

    r = test::Run_Cli("gsd " + quoted(dir.path()) + " " + quoted(dir / "OTHER.GSD"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "OTHER.GSD"));
    EXPECT_FALSE(fs::exists(dir / "OTHER.GSD.gsd"));
}

// Without --force an existing target is refused with status 1, the overwrite question goes to
// standard error, and the old bytes stay.
TEST(CliGsd, AnExistingFileIsKeptUnlessForced) {
    test::TempDir dir;
    write_parameters(dir.path(), "0", "8");
    test::Write_File(dir / "Device.gsd", "old");
    auto r = test::Run_Cli("gsd " + quoted(dir.path()) + " " + quoted(dir / "Device"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File already exists! Do you want to overwrite the file?"),
              std::string::npos);
    EXPECT_EQ(test::Read_File(dir / "Device.gsd"), "old");

    // Naming the target with its .gsd extension reaches the same Device.gsd file that the bare
    // name Device did above.
    r = test::Run_Cli("gsd --force " + quoted(dir.path()) + " " + quoted(dir / "Device.gsd"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::Read_File(dir / "Device.gsd"), core::generators::Gsd_Text({0, 8}));

    // No byte either way: a modular station without modules is refused, the file kept.
    write_parameters(dir.path(), "0", "0");
    r = test::Run_Cli("gsd --force " + quoted(dir.path()) + " " + quoted(dir / "Device.gsd"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Error PROFIBUS!! Number Bytes Input and Number Bytes Output are both 0: a modular "
              "station needs at least one module\n");
    // Even with --force the byte counts are checked before anything is written, so the content
    // generated for 0 and 8 bytes survives.
    EXPECT_EQ(test::Read_File(dir / "Device.gsd"), core::generators::Gsd_Text({0, 8}));
}

TEST(CliGsd, RefusalsAndBadUsage) {
    test::TempDir dir;
    // No parameter file: text 1104, nothing written.
    auto r = test::Run_Cli("gsd " + quoted(dir.path()) + " " + quoted(dir / "Device"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Error! Please set the Set Communication Parameter before to create the GSD file\n");
    EXPECT_FALSE(fs::exists(dir / "Device.gsd"));

    // Byte counts no DP slave can carry.
    write_parameters(dir.path(), "245", "0");
    r = test::Run_Cli("gsd " + quoted(dir.path()) + " " + quoted(dir / "Device"));
    EXPECT_EQ(r.status, 1);
    // 245 is one above the largest accepted input count of 244, so the range message is printed
    // and no file is created.
    EXPECT_EQ(r.err, "Error PROFIBUS!! Number Bytes Input must be between 0 and 244\n");
    EXPECT_FALSE(fs::exists(dir / "Device.gsd"));

    // A project folder that does not exist is a refusal (status 1). One argument, three positional
    // ones, or --overwrite in place of --force are usage errors (status 2).
    EXPECT_EQ(test::Run_Cli("gsd " + quoted(dir / "none") + " x").status, 1);
    EXPECT_EQ(test::Run_Cli("gsd " + quoted(dir.path())).status, 2);
    EXPECT_EQ(test::Run_Cli("gsd a b c").status, 2);
    EXPECT_EQ(test::Run_Cli("gsd a b --overwrite").status, 2);

    // The help text on standard output must list both commands with the shape of their arguments.
    const auto help = test::Run_Cli("--help").out;
    EXPECT_NE(help.find("gsd PROJECT_DIR OUTPUT [--force]"), std::string::npos);
    EXPECT_NE(help.find("check PROJECT_DIR"), std::string::npos);
}

// check prints each failing file on standard output as "file: message [field]" and exits 1. A
// folder holding none of the checked files prints nothing and exits 0.
TEST(CliCheck, RunsTheParameterCheckOnTheFileAsTheWindowLoadsIt) {
    test::TempDir dir;
    // No checked file: nothing to report.
    auto r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");

    // The defaults with the largest count of 244 bytes each way pass.
    write_parameters(dir.path(), "244", "244");
    r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 0) << r.out;

    // The payload is recomputed on loading and a missing byte count takes its fallback, so
    // neither fails; the first failing field is reported.
    test::Write_File(dir / "ParGen.xml",
                     "<Par_Gen><LoRa_Payload_Size>9999</LoRa_Payload_Size>"
                     "<Ethernet_IP3>256</Ethernet_IP3><PROFIBUS_ID_Device>0</PROFIBUS_ID_Device>"
                     "</Par_Gen>");
    r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 1);
    // Only the IP line appears, so the check stops at the first failing field in a file.
    // PROFIBUS_ID_Device 0 also fails, as the language test shows, but it is never reached.
    EXPECT_EQ(
        r.out,
        "ParGen.xml: Error Ethernet!! IP Address 3 must be between 0 and 255 [Ethernet_IP3]\n");

    // A missing project folder is status 1; no argument, or two, is a usage error.
    EXPECT_EQ(test::Run_Cli("check " + quoted(dir / "none")).status, 1);
    EXPECT_EQ(test::Run_Cli("check").status, 2);
    EXPECT_EQ(test::Run_Cli("check a b").status, 2);
}

// The LoRaWAN rule file is checked against the payload limit derived from the parameter file. Two
// uplink rows each take MaxPayloadSize − 2 bytes from byte 0 and pass, then row 2 is raised to
// MaxPayloadSize − 1 and fails.
TEST(CliCheck, RuleFileIsCheckedWithThePayloadOfTheParameterFile) {
    test::TempDir dir;
    write_parameters(dir.path(), "244", "244");
    const auto pargen = dir / "ParGen.xml";
    const auto rules_file = dir / "LoRaWAN_SetAccess.xml";
    namespace lw = core::lorawan;
    lw::LoRaWANRules rules;
    // Reset fills rules.params from the saved parameter file, and the test relies on
    // MaxPayloadSize being the limit the tool applies.
    rules.Reset(lw::Read_LoRa_Params(pargen));
    // The guard keeps the row size positive: with a limit of 51, for instance, each row would hold
    // 49 bytes.
    ASSERT_GT(rules.params.MaxPayloadSize, 2);
    const auto fits = std::to_string(rules.params.MaxPayloadSize - 2);
    for (int row = 1; row <= 2; ++row) {
        rules.uplink.Set_Cell(lw::kUpEnable, row, "Y");
        rules.uplink.Set_Cell(lw::kUpStartByte, row, "0");
        rules.uplink.Set_Cell(lw::kUpNumByte, row, fits);
    }
    ASSERT_EQ(lw::Save_Rules(rules, rules_file), "");
    auto r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 0) << r.out;

    // One byte more than the payload allows, in row 2: the window's own message.
    rules.uplink.Set_Cell(lw::kUpNumByte, 2, std::to_string(rules.params.MaxPayloadSize - 1));
    ASSERT_EQ(lw::Save_Rules(rules, rules_file), "");
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    // The expected text comes from the same check with the built-in English texts, so the tool's
    // line must equal it word for word and name row 2.
    const auto expected = lw::Controllo_dati(rules, texts);
    ASSERT_TRUE(expected.has_value());
    ASSERT_EQ(expected->row, 2);
    r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 1);
    // A rule-file failure is tagged with the table name, uplink, rather than with a field.
    EXPECT_EQ(r.out, "LoRaWAN_SetAccess.xml: " + expected->message + " [uplink]\n");

    // Both files fail: one line each, in file order.
    write_parameters(dir.path(), "245", "244");
    r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 1);
    // ParGen.xml is reported first, with the input count of 245, and the rule file's line follows
    // on its own line.
    EXPECT_TRUE(r.out.starts_with("ParGen.xml: Error PROFIBUS!! Number Bytes Input"));
    EXPECT_NE(r.out.find("\nLoRaWAN_SetAccess.xml: "), std::string::npos);
}

// The M-Bus network file goes through the editor's checks. One node whose single enabled variable
// sits at position 10 passes. PositionData 0 then fails against the range of 1 to 1536, located as
// node 2, variable 1, both counted from 1.
TEST(CliCheck, NetworkFileWithTheEditorsChecks) {
    test::TempDir dir;
    test::Write_File(dir / "M_Bus.xml",
                     "<M-Bus_Network><Nodo ID_Primary=\"5\" Descrizione=\"A\">"
                     "<Variabile Enable=\"1\" Type=\"2\" Fun_Field=\"0\" Dim=\"2\" "
                     "PositionData=\"10\"/></Nodo></M-Bus_Network>");
    auto r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 0) << r.out;
    // A second node at the same primary address, whose variable takes the same register.
    test::Write_File(dir / "M_Bus.xml",
                     "<M-Bus_Network><Nodo ID_Primary=\"5\" Descrizione=\"A\"/>"
                     "<Nodo ID_Primary=\"6\" Descrizione=\"B\"><Variabile Enable=\"1\" Type=\"2\" "
                     "Fun_Field=\"0\" Dim=\"2\" PositionData=\"0\"/></Nodo></M-Bus_Network>");
    r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "M_Bus.xml: Error!! Position Data must be between 1 and 1536 [Node 2, variable 1]\n");
    // Unclosed XML becomes a check line with status 1; find is used because more detail may follow
    // the message.
    test::Write_File(dir / "M_Bus.xml", "<M-Bus_Network><Nodo>");
    r = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("M_Bus.xml: Error!!! The file M_Bus.xml cannot be read"),
              std::string::npos)
        << r.out;
}

// Copies the built tool into a fresh folder, next to a settings file naming Italiano as the last
// language and a LANGUAGE/Italiano.lng holding two numbered texts. This shows the tool finds its
// message texts beside its own executable.
TEST(CliLanguage, MessagesFollowTheSettingsBesideTheExecutable) {
    test::TempDir dir;
    const auto app = dir / "app";
    fs::create_directories(app / "LANGUAGE");
    fs::copy_file(CLI_EXE, app / "configurator-cli");
    // Gives the owner read, write and execute rights so the copy can be started.
    fs::permissions(app / "configurator-cli", fs::perms::owner_all);
    test::Write_File(app / "Brackwell.xml",
                     "<Conf_Settings><lastlang><language>Italiano</language></lastlang>"
                     "</Conf_Settings>");
    test::Write_File(app / "LANGUAGE" / "Italiano.lng",
                     "STR 1104 = Errore! Impostare i parametri di comunicazione\n"
                     "STR 900 = Errore PROFIBUS!! ID fuori campo\n");
    const auto project = dir / "P";
    fs::create_directories(project);

    // Starts the copy itself through std::system, redirecting both streams to files. It returns
    // the exit code together with standard output and error joined, so one comparison covers a
    // message on either stream.
    const auto run = [&](const std::string& args) {
        const auto err = dir / "err";
        const std::string command = quoted(app / "configurator-cli") + " " + args + " >" +
                                    quoted(dir / "out") + " 2>" + quoted(err);
        const int status = std::system(command.c_str());
        // WEXITSTATUS takes the exit code out of the POSIX wait status that std::system returns.
        return std::pair{WEXITSTATUS(status), test::Read_File(dir / "out") + test::Read_File(err)};
    };
    // With no parameter file, the English message expected in RefusalsAndBadUsage is replaced by
    // entry 1104 of the language file.
    auto [status, text] = run("gsd " + quoted(project) + " " + quoted(project / "D"));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text, "Errore! Impostare i parametri di comunicazione\n");

    test::Write_File(project / "ParGen.xml",
                     "<Par_Gen><PROFIBUS_ID_Device>0</PROFIBUS_ID_Device></Par_Gen>");
    // PROFIBUS_ID_Device 0 fails with entry 900, while the file name and the bracketed field tag
    // stay untranslated.
    std::tie(status, text) = run("check " + quoted(project));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text, "ParGen.xml: Errore PROFIBUS!! ID fuori campo [PROFIBUS_ID_Device]\n");
}

}  // namespace
