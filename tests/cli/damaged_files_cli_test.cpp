#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/project.h"
#include "cli_runner.h"
#include "common/project_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A project file whose end was lost: an unclosed comment after a good start.
void truncate(const fs::path& file) {
    test::Write_File(file, "<" + std::string(core::Project_File_Root(file.filename().string())) +
                               "><!-- the rest");
}

// `check` fails on every damaged project file, naming it, whether or not it has a check.
TEST(DamagedFilesCli, CheckFailsOnEveryDamagedFile) {
    for (const auto name : core::app::kProjectFiles) {
        test::TempDir dir;
        truncate(dir / name);
        const auto r = test::Run_Cli("check " + quoted(dir.path()));
        EXPECT_EQ(r.status, 1) << name << r.out;
        EXPECT_EQ(r.out.rfind(std::string(name) + ": ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("cannot be read"), std::string::npos) << r.out;
    }
    test::TempDir dir;
    fs::create_directories(dir / "ParGen.xml");
    const auto folder = test::Run_Cli("check " + quoted(dir.path()));
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.out.find("not a regular file"), std::string::npos) << folder.out;
}

// The compiler and every generator refuse to build from defaults in place of a damaged input
// and write nothing.
TEST(DamagedFilesCli, BuildersRefuseDamagedInputs) {
    struct Case {
        const char* input;
        std::string command;  // PROJECT and OUT are replaced
    };
    const Case cases[] = {
        {"ParGen.xml", "compile PROJECT"},
        {"LoRaWAN_SetAccess.xml", "compile PROJECT"},
        {"ParGen.xml", "gsd PROJECT OUT/x"},
        {"ParGen.xml", "gsdml PROJECT OUT"},
        {"PDO_CANopen.xml", "eds PROJECT OUT/x.eds"},
        {"SDO_Server_CANopen.xml", "eds PROJECT OUT/x.eds"},
        {"SNMP_Trap.xml", "mib PROJECT OUT/x.mib"},
        {"BACnet_Slave_SetAccess.xml", "ede PROJECT OUT/x"},
        {"ParGen.xml", "ede PROJECT OUT/x"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const auto project = dir / "P";
        fs::create_directories(project / "bin");
        fs::create_directories(dir / "out");
        truncate(project / c.input);
        std::string command = c.command;
        command.replace(command.find("PROJECT"), 7, quoted(project));
        if (const auto at = command.find("OUT"); at != std::string::npos) {
            command.replace(at, 3, quoted(dir / "out"));
        }
        const auto r = test::Run_Cli(command);
        EXPECT_EQ(r.status, 1) << command << r.out << r.err;
        EXPECT_NE(r.err.find(c.input), std::string::npos) << command << r.err;
        EXPECT_TRUE(fs::is_empty(dir / "out")) << command;
        EXPECT_TRUE(fs::is_empty(project / "bin")) << command;
    }
}

// An import into a master file that cannot be read leaves it as it is (25 rules must not
// become 1).
TEST(DamagedFilesCli, ImportEdeKeepsADamagedMasterFile) {
    test::TempDir dir;
    test::Write_File(dir / "device.csv",
                     "PROJECT_NAME;P\nVERSION;1\nT;1\nA;1\nL;2.2\nx\n#mandatory;mandatory\n"
                     "# keyname\nAI1;5;Supply;0;1;Supply air;;;;N;Y;;;;62;\n");
    const auto master = dir / "BACnet_Master_Access.xml";
    truncate(master);
    const std::string before = test::Read_File(master);
    const auto r = test::Run_Cli("import-ede " + quoted(dir.path()) + " " +
                                 quoted(dir / "device.csv") + " --device 192.168.0.20 --all");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("BACnet_Master_Access.xml"), std::string::npos) << r.err;
    EXPECT_EQ(test::Read_File(master), before);
}

}  // namespace
