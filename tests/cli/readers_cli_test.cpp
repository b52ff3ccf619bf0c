#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "cli_runner.h"
#include "support/temp_dir.h"

namespace {

using Json = nlohmann::ordered_json;

const std::filesystem::path kSamples = SAMPLES_DIR;

TEST(CliReaders, ReadEdsWritesConnectionsAndTargetConfiguration) {
    const auto file = kSamples / "eds-enip" / "opener_sample_app.eds";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "no EDS samples";
    }
    const auto r = test::Run_Cli("read-eds '" + file.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const Json json = Json::parse(r.out);
    EXPECT_EQ(json["VendCode"], 1);
    EXPECT_EQ(json["ProdCode"], 65001);
    EXPECT_EQ(json["ElectronicKey"], "0x01, 0x00, 0x0C, 0x00, 0xE9, 0xFD, 0x82, 0x03");
    ASSERT_EQ(json["List_Conn"].size(), 3U);
    const Json& owner = json["List_Conn"][0];
    EXPECT_EQ(owner["ConnIndex"], 1);
    EXPECT_EQ(owner["ConnName"], "\"Exlusive Owner\"");
    EXPECT_EQ(owner["InstanceOT"], 151);
    EXPECT_EQ(owner["ConnPointOT"], 150);
    EXPECT_EQ(owner["ConnPointTO"], 100);
    EXPECT_EQ(owner["DimHeaderOT"], 4);
    EXPECT_EQ(owner["TargetConfig"]["AO_Name"], "Config Assembly");
    ASSERT_EQ(owner["TargetConfig"]["ListParamObject"].size(), 10U);
    EXPECT_EQ(owner["TargetConfig"]["ListParamObject"][0]["Name"], "Config Data");
    EXPECT_EQ(owner["TargetConfig"]["ListParamObject"][0]["ListEnum"], Json::array());
    EXPECT_EQ(owner["ConfigStrData"], "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00");
    // A connection without configuration assembly has no target configuration.
    EXPECT_FALSE(json["List_Conn"][1].contains("TargetConfig"));
}

TEST(CliReaders, ReadEdsWithEnumerationAndRefusals) {
    test::TempDir dir;
    test::Write_File(dir / "dev.eds",
                     "[Device]\nVendCode = 1;\n[Params]\n"
                     "Param1 = 0,,,0,0xC6,1,\"Mode\",\"\",\"\",0,2,1;\n"
                     "Enum1 = 0,\"Off\",1,\"On\";\n"
                     "[Assembly]\nAssem9 = \"Cfg\",\"\",8,0,,,8,Param1;\n"
                     "[Connection Manager]\nConnection1 = 0x1,0x0405,,,,,,,,,3,Assem9,\"C\",\"\","
                     "\"20 04 24 09 2C 01 2C 02\";\n");
    auto r = test::Run_Cli("read-eds '" + (dir / "dev.eds").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const Json conn = Json::parse(r.out)["List_Conn"][0];
    const Json& mode = conn["TargetConfig"]["ListParamObject"][0];
    EXPECT_EQ(mode["Enum"], true);
    EXPECT_EQ(mode["ListEnum"][1], (Json{{"Value", 1}, {"Description", "On"}}));
    EXPECT_EQ(mode["EnumString"], (Json{"Off", "On"}));
    EXPECT_EQ(conn["ConfigStrData"], "0x01,0x00,0x00");

    // No usable connection: the model is still shown, with the refusal.
    test::Write_File(dir / "none.eds", "[Device]\nVendCode = 0;\n");
    r = test::Run_Cli("read-eds '" + (dir / "none.eds").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Json::parse(r.out)["ElectronicKey"], nullptr);
    EXPECT_NE(r.err.find("Error!! No Valid Connection found"), std::string::npos);

    r = test::Run_Cli("read-eds '" + (dir / "missing.eds").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("missing.eds"), std::string::npos);
    EXPECT_EQ(test::Run_Cli("read-eds '" + dir.path().string() + "'").status, 1);
    EXPECT_EQ(test::Run_Cli("read-eds").status, 2);
    EXPECT_EQ(test::Run_Cli("read-eds a b").status, 2);
}

TEST(CliReaders, ReadSclWritesTheNestedModel) {
    const auto file = kSamples / "scl" / "libiec61850_simpleIO_direct_control_goose.cid";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "no SCL samples";
    }
    const auto r = test::Run_Cli("read-scl '" + file.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const Json json = Json::parse(r.out);
    EXPECT_EQ(json["fName"], "simpleIO");
    EXPECT_EQ(json["fFileName"], "libiec61850_simpleIO_direct_control_goose.cid");
    EXPECT_FALSE(json.contains("TreeNode"));
    const Json& lln0 = json["List_LDevice"][0]["List_LN"][0];
    EXPECT_EQ(json["List_LDevice"][0]["fName"], "GenericIO");
    EXPECT_EQ(lln0["flnClass"], "LLN0");
    const Json& ds = lln0["List_DataSet"][2];
    EXPECT_EQ(ds["fName"], "Events3");
    EXPECT_EQ(ds["fReference"], "simpleIOGenericIO/LLN0.Events3");
    EXPECT_EQ(ds["fGooseName"], "gcbEvents");
    EXPECT_EQ(ds["List_DA"][1], "simpleIOGenericIO/GGIO1.SPCSO1.q");
    // Every attribute object carries the model's fields, in the model's order.
    const Json& da = json["List_LDevice"][0]["List_LN"][1]["List_DO"][1]["List_DA"][0];
    std::vector<std::string> keys;
    for (const auto& item : da.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"fReference", "fFC", "fbType", "fName", "List_DA"}));
}

TEST(CliReaders, ReadSclRefusesBadFiles) {
    test::TempDir dir;
    test::Write_File(dir / "bad.scd", "<SCL>\n<IED>\n</SCL>\n");
    auto r = test::Run_Cli("read-scl '" + (dir / "bad.scd").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("bad.scd:3: "), std::string::npos) << r.err;

    r = test::Run_Cli("read-scl '" + (dir / "missing.scd").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.scd"), std::string::npos);
    EXPECT_EQ(test::Run_Cli("read-scl").status, 2);
}

}  // namespace
