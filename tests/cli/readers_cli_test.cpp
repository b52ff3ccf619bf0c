/*
 * Checks the read-eds and read-scl commands, which parse a device description file and print its
 * model as JSON on standard output. The output is parsed with nlohmann::ordered_json so that key
 * order survives and can be compared. Tests on bundled samples skip when the samples folder lacks
 * them, and the other tests write small files into a temporary folder. Exit status 0 means a model
 * was read, 1 a refused or unreadable file, and 2 a wrong number of arguments.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <iostream>
#include <string>

#include "cli_runner.h"
#include "support/digest.h"
#include "support/temp_dir.h"

namespace {

using Json = nlohmann::ordered_json;

// SAMPLES_DIR is a compile-time macro; when its files are absent the sample tests skip rather than
// fail.
const std::filesystem::path kSamples = SAMPLES_DIR;

// Reads a sample EtherNet/IP EDS and checks the device keys, its three connections, and the first
// connection's configuration assembly with ten parameters.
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
    // The electronic key is printed as hex bytes separated by a comma and a space, while
    // ConfigStrData below uses commas alone.
    EXPECT_EQ(json["ElectronicKey"], "0x01, 0x00, 0x0C, 0x00, 0xE9, 0xFD, 0x82, 0x03");
    ASSERT_EQ(json["List_Conn"].size(), 3U);
    const Json& owner = json["List_Conn"][0];
    EXPECT_EQ(owner["ConnIndex"], 1);
    // ConnName keeps the quotes the EDS string is written with.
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

// A hand-written EDS with one enumerated parameter shows an enumeration is printed both as value
// and description pairs and as a plain list of names.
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
    // Parsed into a copy, not a reference, because the parsed document is a temporary that ends
    // with this statement.
    const Json conn = Json::parse(r.out)["List_Conn"][0];
    const Json& mode = conn["TargetConfig"]["ListParamObject"][0];
    EXPECT_EQ(mode["Enum"], true);
    EXPECT_EQ(mode["ListEnum"][1], (Json{{"Value", 1}, {"Description", "On"}}));
    EXPECT_EQ(mode["EnumString"], (Json{"Off", "On"}));
    EXPECT_EQ(conn["ConfigStrData"], "0x01,0x00,0x00");

    // No usable connection: the model is still shown, with the refusal.
    test::Write_File(dir / "none.eds", "[Device]\nVendCode = 0;\n");
    // An EDS with no connection is refused with status 1, yet its model is still printed, with
    // ElectronicKey as null.
    r = test::Run_Cli("read-eds '" + (dir / "none.eds").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Json::parse(r.out)["ElectronicKey"], nullptr);
    EXPECT_NE(r.err.find("Error!! No Valid Connection found"), std::string::npos);

    // A missing file prints no JSON and names the file on standard error; a folder given in place
    // of a file is refused too.
    r = test::Run_Cli("read-eds '" + (dir / "missing.eds").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("missing.eds"), std::string::npos);
    EXPECT_EQ(test::Run_Cli("read-eds '" + dir.path().string() + "'").status, 1);
    EXPECT_EQ(test::Run_Cli("read-eds").status, 2);
    EXPECT_EQ(test::Run_Cli("read-eds a b").status, 2);
}

// The SCL reader prints the nested model of IED, logical devices, logical nodes, data sets and
// attributes, and leaves out the TreeNode key.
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
    // A data set reference joins the IED name, the device name, the node and the data set name:
    // simpleIO, GenericIO, /LLN0 and .Events3 give simpleIOGenericIO/LLN0.Events3.
    const Json& ds = lln0["List_DataSet"][2];
    EXPECT_EQ(ds["fName"], "Events3");
    EXPECT_EQ(ds["fReference"], "simpleIOGenericIO/LLN0.Events3");
    EXPECT_EQ(ds["fGooseName"], "gcbEvents");
    EXPECT_EQ(ds["List_DA"][1], "simpleIOGenericIO/GGIO1.SPCSO1.q");
    // Every attribute object carries the model's fields, in the model's order.
    const Json& da = json["List_LDevice"][0]["List_LN"][1]["List_DO"][1]["List_DA"][0];
    // items() on ordered_json yields keys in insertion order, so this compares the printed order
    // and not just the set of keys.
    std::vector<std::string> keys;
    for (const auto& item : da.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"fReference", "fFC", "fbType", "fName", "List_DA"}));
}

// The whole JSON of every public SCL sample, pinned by digest: reworking how the model is held
// must not change one byte of what the command prints.
TEST(CliReaders, ReadSclOutputOfThePublicSamplesIsUnchanged) {
    // Each digest is the SHA-256 of the printed text in hex, so any change in spacing, key order
    // or escaping changes it.
    struct Case {
        const char* file;
        const char* digest;
    };
    const Case cases[] = {
        {"compas_scd_get_binders_test.scd",
         "c784a2a57bf4b6ff8f17fe30e99963c6813fd5e98fde563388f296ef4a0c4b8b"},
        {"iec61850bean_testModel2.icd",
         "cb9e42e99e4af74bb8b936ae66ad79a53cb64b9b603c3e192f37373cd363a399"},
        {"libiec61850_simpleIO_direct_control_goose.cid",
         "764c9fc959df8b83db2253911f54378d34ecd02b37c1b201627d0bbef89da76f"},
        {"openscd_LaterBindingSMV-LSVS.scd",
         "522e56f833c729a26aed20d97dab9755a21eb0e90cf18fc5ff4d6d88624dc121"},
        {"openscd_datatypetemplateerrors.scd",
         "62b0d0aa79ea695a53cfac8d658e1f1ed6d8171630875e93e19c95889bc9bda7"},
        {"openscd_iedEditorWithIEDs.scd",
         "13286ab236a3e8781a5bc479b5480d04a95945783e2bee872233fcf7c258e8e5"},
        {"openscd_sclbasics.scd",
         "26f901d8a575064fd57fb3e12ba6083e7f0fa9ad39764b118b0a0af0ffc7728a"},
        {"openscd_valid.iid", "9cfcc14608bfa530822eec73c796970ebfeac277c312e5455bdc6e7f5b04daf6"},
        {"openscd_valid2003.scd",
         "8856f1c56dbcc5a1c625bd452ef9fe04065134097f0e0f138ccd7b80688c3318"},
        {"openscd_valid2007B4.scd",
         "e2a27497ca814c7d9727affc17b06eec15d29aa07e618329497efd4b2d8b9e6b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = kSamples / "scl" / c.file;
        // A missing sample is reported and skipped case by case, so the remaining samples still
        // run.
        if (!std::filesystem::exists(file)) {
            std::cout << "skipped, sample missing: " << file << '\n';
            continue;
        }
        const auto r = test::Run_Cli("read-scl '" + file.string() + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(test::Sha256_Hex(r.out), c.digest);
    }
}

// Names and file names in another encoding than UTF-8 (Latin-1 here, as older tools write
// them) are printed with U+FFFD in place of each bad sequence: the output stays valid JSON and
// the reader's exit status is its own.
TEST(CliReaders, BytesThatAreNotUtf8NeverAbortTheReaders) {
    test::TempDir dir;
    const std::string replacement = "\xEF\xBF\xBD";
    // The EDS holds Latin-1 bytes in a parameter name, in an enumeration entry, and in two of the
    // connection's strings.
    const std::string eds =
        "[Device]\nVendCode = 1;\n[Params]\n"
        "Param1 = 0,,,0,0xC6,1,\"Sp\xE4t\",\"\",\"\",0,2,1;\n"
        "Enum1 = 0,\"Aus\",1,\"\xC4n\";\n"
        "[Assembly]\nAssem9 = \"Cfg\",\"\",8,0,,,8,Param1;\n"
        "[Connection Manager]\nConnection1 = 0x1,0x0405,,,,,,,,,3,Assem9,\"Ausg\xE4nge\",\"\xFF\","
        "\"20 04 24 09 2C 01 2C 02\";\n";
    // The SCL carries no encoding declaration, and its IED name and device instance each hold a
    // Latin-1 byte.
    const std::string scl =
        "<SCL><IED name=\"Schaltger\xE4t\"><AccessPoint><Server><LDevice inst=\"LD\xE9\">"
        "<LN0 lnClass=\"LLN0\" lnType=\"T\" inst=\"\"/></LDevice></Server></AccessPoint></IED>"
        "<DataTypeTemplates><LNodeType id=\"T\"/></DataTypeTemplates></SCL>";
    struct Case {
        const char* command;
        std::string file;  // a file name with a Latin-1 byte
        std::string content;
        const char* key;
        std::string expected;
    };
    // Each file name also holds a Latin-1 byte, so both the file's content and the file name
    // echoed in the output must be repaired.
    const Case cases[] = {
        {"read-eds", "ger\xE4t.eds", eds, "List_Conn", "\"Ausg" + replacement + "nge\""},
        {"read-scl", "schaltger\xE4t.scd", scl, "fName", "Schaltger" + replacement + "t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto file = dir / c.file;
        test::Write_File(file, c.content);
        const auto r = test::Run_Cli(std::string(c.command) + " '" + file.string() + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        const Json json = Json::parse(r.out);  // refuses text that is not UTF-8
        // Picks the field that carries the repaired name for each command: the first connection's
        // name for EDS, the IED name for SCL.
        const Json& named =
            c.key == std::string("List_Conn") ? json["List_Conn"][0]["ConnName"] : json["fName"];
        EXPECT_EQ(named, c.expected);
        EXPECT_NE(r.out.find(replacement + "t."), std::string::npos);  // the file name's byte
    }

    // A declared Latin-1 encoding is honoured: the names come out as the characters they are.
    auto declared = scl;
    // With the declaration the same bytes are decoded as Latin-1, so they come out in their
    // two-byte UTF-8 form instead of U+FFFD.
    declared.insert(0, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    test::Write_File(dir / "latin1.scd", declared);
    const auto r = test::Run_Cli("read-scl '" + (dir / "latin1.scd").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const Json json = Json::parse(r.out);
    EXPECT_EQ(json["fName"], "Schaltger\xC3\xA4t");
    EXPECT_EQ(json["List_LDevice"][0]["fName"], "LD\xC3\xA9");
}

TEST(CliReaders, ReadSclRefusesBadFiles) {
    test::TempDir dir;
    test::Write_File(dir / "bad.scd", "<SCL>\n<IED>\n</SCL>\n");
    auto r = test::Run_Cli("read-scl '" + (dir / "bad.scd").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("bad.scd:3: "), std::string::npos) << r.err;

    // A missing SCL file is status 1 and named on standard error; no argument at all is a usage
    // error.
    r = test::Run_Cli("read-scl '" + (dir / "missing.scd").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.scd"), std::string::npos);
    EXPECT_EQ(test::Run_Cli("read-scl").status, 2);
}

}  // namespace
