/*
 * Checks the EDS reader. Decode_Conn_Path takes the O->T and T->O instances and connection points
 * out of a path of hex bytes. Decode_Connection splits one connection entry into a TConnData.
 * Read_EDS_Text and Read_EDS_File read a whole file into an EdsDevice with its identity and
 * numbered connections. The text helpers print the electronic key and one table row per
 * connection. Paths and entries that cannot be used are refused, and a refused connection is left
 * out of the file's list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "readers/eds_reader.h"
#include "support/temp_dir.h"

namespace {

using namespace core::readers;

// One path with whether it decodes and, if it does, the four numbers it must give.
struct PathCase {
    const char* path;
    bool usable;
    std::uint32_t instance_ot;
    std::uint32_t point_ot;
    std::uint32_t instance_to;
    std::uint32_t point_to;
};

TEST(EdsPath, DecodesInstancesAndConnectionPoints) {
    // In the first case, 24 64 after the class segment sets instance 100 for both directions, and
    // the two 2C segments give O->T point 101 and T->O point 102. In the second, an instance
    // segment between the points sets the T->O instance apart, 101 against 100. Surrounding quotes
    // are accepted. Refused paths have no class segment, only one point, an instance where the
    // second point belongs, or a value cut off at the end.
    const PathCase cases[] = {
        {"20 04 24 64 2C 65 2C 66", true, 100, 101, 100, 102},
        {"20 04 24 64 2C 96 24 65 2C 97", true, 100, 150, 101, 151},
        {"20 04 25 00 96 00 2C 65 2C 66", true, 150, 101, 150, 102},
        {"\"20 04 24 97 2C 96 2C 64\"", true, 151, 150, 151, 100},
        // 16-bit class, then a 16-bit connection point padded to an even offset.
        {"21 00 04 00 24 64 2D 00 01 02 2C 66", true, 100, 0x0201, 100, 0x66},
        // 32-bit instance aligned to a multiple of 4.
        {"20 04 26 00 00 01 00 00 2C 65 2C 66", true, 256, 101, 256, 102},
        // No instance segment: instance 1, the search starts after the class code.
        {"20 04 2C 65 2C 66", true, 1, 101, 1, 102},
        // Tokens that are not bytes are skipped.
        {"20 04 zz 24 64 100 2C 65 0x1 2C 66", true, 100, 101, 100, 102},
        {"20 04 24 64 2C", false, 0, 0, 0, 0},
        {"24 64 2C 65 2C 66", false, 0, 0, 0, 0},
        {"20 04 24 64 2C 65", false, 0, 0, 0, 0},
        {"20 04 24 64 2C 65 24 66", false, 0, 0, 0, 0},
        // A 16-bit connection point cut short by the end of the path.
        {"20 04 24 64 2C 65 2D 00", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TConnData conn;
        // ASSERT stops at the first case whose result differs, since the fields of a refused path
        // are not checked.
        ASSERT_EQ(Decode_Conn_Path(c.path, conn), c.usable);
        if (c.usable) {
            EXPECT_EQ(conn.InstanceOT, c.instance_ot);
            EXPECT_EQ(conn.ConnPointOT, c.point_ot);
            EXPECT_EQ(conn.InstanceTO, c.instance_to);
            EXPECT_EQ(conn.ConnPointTO, c.point_to);
        }
    }
}

TEST(EdsPath, RefusesPathsLongerThanTheBuffer) {
    std::string path = "20 04 24 64 2C 65 2C 66";
    // The loop brings the path to exactly kEdsPathSize byte tokens, the eight shown plus zeros,
    // which still decodes; one more byte is refused.
    for (std::size_t n = 8; n < kEdsPathSize; ++n) {
        path += " 00";
    }
    TConnData conn;
    EXPECT_TRUE(Decode_Conn_Path(path, conn));
    EXPECT_FALSE(Decode_Conn_Path(path + " 00", conn));
    // Skipped tokens do not count.
    EXPECT_TRUE(Decode_Conn_Path(path + " zz", conn));
}

// Builds one connection entry: the trigger, the given parameters word, fixed parameter and
// assembly fields, two fields from config2, then a name with a comma, help text with a semicolon,
// and the quoted path, ending in ";".
std::string entry(const std::string& params, const std::string& config2, const std::string& path) {
    return "0x84010002," + params + ",Param4,,Assem150,Param4,,Assem100,,," + config2 +
           ",\"Name, with comma\",\"Help; semicolon\",\"" + path + "\";";
}

TEST(EdsConnection, DecodesFieldsAndTransferFormats) {
    // The padded config2 fields come back trimmed. The quoted name and help keep their quotes and
    // their inner comma and semicolon.
    const auto conn =
        Decode_Connection(entry("0x44640405", " 10 , Assem151 ", "20 04 24 97 2C 96 2C 64"));
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->DimHeaderOT, 4);
    EXPECT_EQ(conn->DimHeaderTO, 0);
    // Format 4 for O->T and format 0 for T->O print as "Default"; the 2 and 3 of the second entry
    // print as plain numbers.
    EXPECT_EQ(Dim_Header_OT_Text(conn->DimHeaderOT), "Default");
    EXPECT_EQ(Dim_Header_TO_Text(conn->DimHeaderTO), "Default");
    EXPECT_EQ(conn->NumClass, 0);
    EXPECT_EQ(conn->TargetConfSize, "10");
    EXPECT_EQ(conn->TargetConfFormat, "Assem151");
    EXPECT_EQ(conn->ConnName, "\"Name, with comma\"");
    EXPECT_EQ(conn->HelpStr, "\"Help; semicolon\"");

    const auto other = Decode_Connection(entry("0x00003205", ",", "20 04 24 97 2C 96 2C 64"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->DimHeaderOT, 2);
    EXPECT_EQ(other->DimHeaderTO, 3);
    EXPECT_EQ(Dim_Header_OT_Text(other->DimHeaderOT), "2");
    EXPECT_EQ(Dim_Header_TO_Text(other->DimHeaderTO), "3");

    // A parameters field that is not a number, or a path too short to hold both points, refuses
    // the whole entry.
    EXPECT_FALSE(Decode_Connection(entry("Param1", ",", "20 04 24 97 2C 96 2C 64")));
    EXPECT_FALSE(Decode_Connection(entry("0x04", ",", "20 04 24 97 2C")));
    EXPECT_FALSE(
        Decode_Connection("0x84010002,0x44640405,,,,,,,,,,,,\"20 04 24 01 2C 02 2C 03\";"));
}

// A file with a BOM, CRLF line ends, "$" comments and mixed key case. VendCode outside [Device], a
// quoted value holding "ProdType = 7", and MajRev in [Device Classification] must not change the
// identity. Connection entries may span several lines.
constexpr const char* kEds =
    "\xEF\xBB\xBF$ header comment\r\n"
    "[File]\r\n"
    "  VendCode = 99;\r\n"
    "[Device]\r\n"
    "  vendcode = 1;   $ lower-case key\r\n"
    "  VendName = \"ProdType = 7\";\r\n"
    "  ProdType =12;\r\n"
    "  ProdTypeStr = \"Adapter\";\r\n"
    "  ProdCode = 300;\r\n"
    "  MajRev = 2;\r\n"
    "  MinRev = 1;\r\n"
    "[Device Classification]\r\n"
    "  MajRev = 9;\r\n"
    "[Connection Manager]\r\n"
    "  Object_Name = \"Connection Manager Object\";\r\n"
    "  Connection1 =\r\n"
    "    0x84010002,   $ trigger\r\n"
    "                  $ 8-10 = O->T format\r\n"
    "    0x44640405,   $ parameters\r\n"
    "    Param4,,Assem150,\r\n"
    "    Param4,,Assem100,\r\n"
    "    ,,\r\n"
    "    ,Assem151,\r\n"
    "    \"Exclusive Owner\",\r\n"
    "    \"\",\r\n"
    "    \"20 04 24 97 2C 96 2C 64\";\r\n"
    "  Connection2 = 0x1,0x2,,,,,,,,,,,\"Broken\",\"\",\"24 01 2C 02 2C 03\";\r\n"
    "  Connection3 = 0x1,0x3205,,,,,,,,,,,\"Last\",\"\",\r\n"
    "    \"20 04 24 01 2C 02 2C 03\"\r\n"
    "[Assembly]\r\n"
    "  Connection9 = 0x1,0x2,,,,,,,,,,,\"Elsewhere\",\"\",\"20 04 24 01 2C 02 2C 03\";\r\n";

TEST(EdsReader, ReadsIdentityAndConnectionsOfAFile) {
    const EdsDevice device = Read_EDS_Text(kEds);
    // The lower-case vendcode in [Device] is read, not the 99 in [File]. ProdType comes from "=12"
    // with no space, not from the quoted vendor name.
    EXPECT_EQ(device.VendCode, 1);
    EXPECT_EQ(device.ProdType, 12);
    EXPECT_EQ(device.ProdCode, 300);
    EXPECT_EQ(device.MajRev, 2);
    EXPECT_EQ(device.MinRev, 1);
    // Worked key: vendor 1 and product type 12 print as two little-endian bytes each, product code
    // 300 as 0x2C, 0x01, major revision 2 as 0x82 with the top bit set, and minor revision 1 as
    // 0x01.
    EXPECT_EQ(Electronic_Key_Text(device), "0x01, 0x00, 0x0C, 0x00, 0x2C, 0x01, 0x82, 0x01");

    // The undecodable Connection2 is skipped; the numbering has no gap; Connection9 lies
    // outside the connection section.
    ASSERT_EQ(device.List_Conn.size(), 2U);
    const TConnData& first = device.List_Conn[0];
    EXPECT_EQ(first.ConnIndex, 1);
    EXPECT_EQ(first.ConnName, "\"Exclusive Owner\"");
    EXPECT_EQ(first.TargetConfFormat, "Assem151");
    // The path "20 04 24 97 2C 96 2C 64" gives instance 151 with O->T point 150 and T->O point
    // 100.
    EXPECT_EQ(first.InstanceOT, 151U);
    EXPECT_EQ(first.ConnPointOT, 150U);
    EXPECT_EQ(first.ConnPointTO, 100U);
    const TConnData& last = device.List_Conn[1];
    // Connection3 of the file becomes index 2 because Connection2 was dropped. It has no closing
    // ";" and ends at the next section header, yet it is still read.
    EXPECT_EQ(last.ConnIndex, 2);
    EXPECT_EQ(last.ConnName, "\"Last\"");
    // The row names the connection by its new number; the remaining texts come from its path and
    // its parameters word 0x3205.
    EXPECT_EQ(Conn_Row_Texts(last), (std::array<std::string, 9>{"Connection2", "\"Last\"", "\"\"",
                                                                "1", "2", "1", "3", "2", "3"}));
}

TEST(EdsReader, KeyTextNeedsAnIdentity) {
    EdsDevice device;
    // A default device gives an empty key. Setting only MinRev already prints a key, with 0x80 in
    // the major revision byte even at revision 0.
    EXPECT_EQ(Electronic_Key_Text(device), "");
    device.MinRev = 1;
    EXPECT_EQ(Electronic_Key_Text(device), "0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01");
    device.VendCode = 0xABCD;
    device.MajRev = 127;
    // 0xABCD prints low byte first as 0xCD, 0xAB, and major revision 127 with the top bit becomes
    // 0xFF.
    EXPECT_EQ(Electronic_Key_Text(device), "0xCD, 0xAB, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x01");
}

TEST(EdsReader, MissingFileGivesNothing) {
    test::TempDir dir;
    EdsDevice device;
    // A missing file returns a non-empty reason and adds no connection. A folder is refused with
    // "not a regular file".
    EXPECT_NE(Read_EDS_File(dir / "none.eds", device), "");
    EXPECT_TRUE(device.List_Conn.empty());
    EXPECT_EQ(Read_EDS_File(dir.path(), device), "not a regular file");
    EXPECT_EQ(Read_EDS_Text("").List_Conn.size(), 0U);
}

const std::filesystem::path kEdsSamples = std::filesystem::path(SAMPLES_DIR) / "eds-enip";

TEST(EdsSamples, ReadPublicFiles) {
    // The sample files are optional; without them the test is skipped, not failed.
    if (!std::filesystem::exists(kEdsSamples)) {
        GTEST_SKIP() << "no EDS samples";
    }
    EdsDevice app;
    ASSERT_EQ(Read_EDS_File(kEdsSamples / "opener_sample_app.eds", app), "");
    EXPECT_EQ(Electronic_Key_Text(app), "0x01, 0x00, 0x0C, 0x00, 0xE9, 0xFD, 0x82, 0x03");
    ASSERT_EQ(app.List_Conn.size(), 3U);
    EXPECT_EQ(app.List_Conn[0].ConnName, "\"Exlusive Owner\"");
    EXPECT_EQ(app.List_Conn[0].TargetConfFormat, "Assem151");
    EXPECT_EQ(app.List_Conn[1].ConnPointOT, 152U);
    EXPECT_EQ(app.List_Conn[2].ConnName, "\"Listen Only\"");
    EXPECT_EQ(app.List_Conn[2].DimHeaderOT, 3);

    // Connection paths with padded 16-bit instances and connection points.
    EdsDevice old;
    ASSERT_EQ(Read_EDS_File(kEdsSamples / "opener_sample_app_2010_connections_only.eds", old), "");
    ASSERT_EQ(old.List_Conn.size(), 3U);
    // The 2010 sample's paths use padded 16-bit instances and points, which give values above 255.
    EXPECT_EQ(old.List_Conn[0].InstanceOT, 0x0303U);
    EXPECT_EQ(old.List_Conn[0].ConnPointOT, 0x0302U);
    EXPECT_EQ(old.List_Conn[0].ConnPointTO, 0x0301U);

    EdsDevice demo;
    ASSERT_EQ(Read_EDS_File(kEdsSamples / "eds_pie_demo.eds", demo), "");
    EXPECT_EQ(demo.VendCode, 65535);
    ASSERT_EQ(demo.List_Conn.size(), 1U);
    EXPECT_EQ(demo.List_Conn[0].ConnName, "\"Exclusive Owner \"");
    EXPECT_EQ(demo.List_Conn[0].ConnPointTO, 3U);
}

}  // namespace
