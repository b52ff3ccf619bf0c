#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "device/device_image.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(CompileCli, WritesBothBanksOrRefusesAnOversizedRule) {
    test::TempDir dir;
    const auto project = dir / "P";
    fs::create_directories(project);
    test::Write_File(project / "ParGen.xml",
                     "<Par_Gen><LoRa_Payload_Size>51</LoRa_Payload_Size></Par_Gen>");
    test::Write_File(project / "LoRaWAN_SetAccess.xml",
                     "<LoRaWAN_Set_Access><LoRaWAN_Uplink><row Enable=\"Y\" StartByte=\"4\" "
                     "NumByte=\"49\"/></LoRaWAN_Uplink></LoRaWAN_Set_Access>");
    const auto ok = test::Run_Cli("compile '" + project.string() + "'");
    ASSERT_EQ(ok.status, 0) << ok.err;
    const std::string bank1 = test::Read_File(project / "bin" / "bank1.bin");
    const std::string bank2 = test::Read_File(project / "bin" / "bank2.bin");
    const auto expected = core::device::Compile_Device_Image(project / "ParGen.xml",
                                                             project / "LoRaWAN_SetAccess.xml");
    EXPECT_EQ(bank1, std::string(expected.bank1.begin(), expected.bank1.end()));
    EXPECT_EQ(bank2, std::string(expected.bank2.begin(), expected.bank2.end()));

    test::Write_File(project / "LoRaWAN_SetAccess.xml",
                     "<LoRaWAN_Set_Access><LoRaWAN_Uplink><row Enable=\"Y\" NumByte=\"50\"/>"
                     "</LoRaWAN_Uplink></LoRaWAN_Set_Access>");
    const auto refused = test::Run_Cli("compile '" + project.string() + "'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(
        refused.err.find("Error in configuration, Num. Byte not conformed with Max Payload Size"),
        std::string::npos);
    EXPECT_EQ(test::Read_File(project / "bin" / "bank1.bin"), bank1);

    EXPECT_EQ(test::Run_Cli("compile").status, 2);
    EXPECT_EQ(test::Run_Cli("compile '" + (dir / "missing").string() + "'").status, 1);
}

}  // namespace
