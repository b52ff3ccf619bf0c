/*
 * Tests the EDS generator for a CANopen device. Read_Eds_Inputs reads PDO_CANopen.xml and
 * SDO_Server_CANopen.xml from a project folder into EdsInputs or returns an error text; Eds_Text
 * and Eds_Lines render those inputs, stamping the file times from a Stamp; Generate_Eds chains
 * reading, the file choice and writing, and refuses before asking for a path when the inputs
 * cannot be read. Expected files are built by text() from the fixed header, the fixed
 * communication objects and the generated sections, with some header lines swapped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "generators/eds.h"
#include "lang/text_table.h"
#include "support/crlf.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::generators::EdsInputs;
using core::generators::GenResult;
using core::generators::Stamp;

// The header sections with no PDO and no SDO file, generated on 2024-07-16 at 12:30; line ends
// shown as LF.
constexpr std::string_view kHeaderEmpty = R"eds(
[FileInfo]
FileName=NMEA_Send_Frames_CANopen.eds
FileVersion=1
FileRevision=0
EDSVersion=4.0
Description=NMEA_Send_Frames / CANopen - Converter
CreationTime=12:30PM
CreationDate=07-16-2024
CreatedBy=Tolvex
ModificationTime=12:30PM
ModificationDate=07-16-2024
ModifiedBy=Tolvex

[DeviceInfo]
VendorName=Tolvex
VendorNumber=0x00
ProductName=NMEA_Send_Frames / CANopen - Converter
ProductNumber=0x00009320
RevisionNumber=0x0
OrderCode=HDX9M20
BaudRate_10=1
BaudRate_20=1
BaudRate_50=1
BaudRate_125=1
BaudRate_250=1
BaudRate_500=1
BaudRate_800=0
BaudRate_1000=1
DynamicChannelsSupported=0
GroupMessaging=0
LSS_Supported=0
Granularity=0
SimpleBootUpSlave=1
SimpleBootUpMaster=0
NrOfRXPDO=0
NrOfTXPDO=0

[Comments]
Lines=0

[DummyUsage]
Dummy0001=0
Dummy0002=0
Dummy0003=0
Dummy0004=0
Dummy0005=0
Dummy0006=0
Dummy0007=0

[MandatoryObjects]
SupportedObjects=3
1=0x1000
2=0x1001
3=0x1018

[OptionalObjects]
SupportedObjects=8
1=0x1005
2=0x1006
3=0x1008
4=0x1014
5=0x1016
6=0x1017
7=0x1029
8=0x1280

[ManufacturerObjects]
SupportedObjects=0

)eds";

// The communication objects every data sheet lists, up to the last line of [1280sub3].
constexpr std::string_view kFixedObjects = R"eds(
[1000]
ParameterName=Device Type
ObjectType=0x07
DataType=0x0007
AccessType=const
DefaultValue=0x000101A4
PDOMapping=0

[1001]
ParameterName=Error Register
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x00
PDOMapping=0

[1005]
ParameterName=COB-ID SYNC
ObjectType=0x07
DataType=0x0007
AccessType=rw
DefaultValue=0x80000080
PDOMapping=0

[1006]
ParameterName=Communication Cycle Period
ObjectType=0x07
DataType=0x0007
AccessType=rw
DefaultValue=0x00000000
PDOMapping=0

[1008]
ParameterName=Manufacturer Device Name
ObjectType=0x07
DataType=0x0009
AccessType=const
DefaultValue=s1
PDOMapping=0

[1014]
ParameterName=COB-ID EMCY
ObjectType=0x07
DataType=0x0007
AccessType=ro
DefaultValue=$NODEID+0x80
PDOMapping=0

[1016]
SubNumber=3
ParameterName=Heartbeat Consumer Entries
ObjectType=0x08

[1016sub0]
ParameterName=Number of Entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x02
PDOMapping=0

[1016sub1]
ParameterName=Consumer Heartbeat Time 1
ObjectType=0x07
DataType=0x0007
AccessType=rw
DefaultValue=0x00000000
PDOMapping=0

[1016sub2]
ParameterName=Consumer Heartbeat Time 2
ObjectType=0x07
DataType=0x0007
AccessType=rw
DefaultValue=0x00000000
PDOMapping=0

[1017]
ParameterName=Producer Heartbeat Time
ObjectType=0x07
DataType=0x0006
AccessType=rw
DefaultValue=0x000003E8
PDOMapping=0

[1018]
SubNumber=5
ParameterName=Identity Object
ObjectType=0x09

[1018sub0]
ParameterName=number of entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x4
PDOMapping=0

[1018sub1]
ParameterName=Vendor Id
ObjectType=0x07
DataType=0x0007
AccessType=ro
PDOMapping=0

[1018sub2]
ParameterName=Product Code
ObjectType=0x07
DataType=0x0007
AccessType=ro
PDOMapping=0

[1018sub3]
ParameterName=Revision number
ObjectType=0x07
DataType=0x0007
AccessType=ro
PDOMapping=0

[1018sub4]
ParameterName=Serial number
ObjectType=0x07
DataType=0x0007
AccessType=ro
PDOMapping=0

[1029]
SubNumber=2
ParameterName=Error Behaviour
ObjectType=0x08

[1029sub0]
ParameterName=Number of Entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=1
PDOMapping=0

[1029sub1]
ParameterName=Communication Error
ObjectType=0x07
DataType=0x0005
AccessType=rw
DefaultValue=0x0
PDOMapping=0

[1280]
SubNumber=4
ParameterName=Client SDO Parameter 1
ObjectType=0x09

[1280sub0]
ParameterName=Number of Entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x03
PDOMapping=0

[1280sub1]
ParameterName=COB-ID Client -> Server
ObjectType=0x07
DataType=0x0007
AccessType=rw
PDOMapping=0

[1280sub2]
ParameterName=COB-ID Server -> Client
ObjectType=0x07
DataType=0x0007
AccessType=rw
PDOMapping=0

[1280sub3]
ParameterName=Node ID of the SDO Server
ObjectType=0x07
DataType=0x0005
AccessType=rw
PDOMapping=0
)eds";

// One receive PDO (COB-ID 513, Dimension 2); SDO read objects 0x2000 sub 3 (2 bytes) and sub 1
// (1 byte); SDO write objects 0x2001 sub 10 (1 byte) and sub 0 (4 bytes); 2025-01-02 at 14:07:
// the header sections differ from the empty ones in these lines, then the sections after the
// fixed objects.
const std::pair<std::string_view, std::string_view> kHeaderOneReceivePdo[] = {
    {"Time=12:30PM\n", "Time=02:07PM\n"},
    {"Date=07-16-2024\n", "Date=01-02-2025\n"},
    {"NrOfRXPDO=0\n", "NrOfRXPDO=1\n"},
    {"SupportedObjects=8\n", "SupportedObjects=11\n"},
    {"8=0x1280\n", "8=0x1280\n9=0x1400\n10=0x1600\n11=0x7000\n"},
    {"SupportedObjects=0\n", "SupportedObjects=3\n1=0x2000\n2=0x2001\n3=0x2002\n"},
};
// COB-ID 513 is 0x201, written 0x00000201; Dimension 2 gives two one-byte mapping entries,
// 0x70000108 and 0x70000208, each packing index 0x7000, the sub-index and 0x08 bits. SDO indexes
// 8192, 8193 and 8194 are 0x2000, 0x2001 and 0x2002; sub-indexes are written in unpadded hex, so
// 10 and 12 become subA and subC, and sub0 holds the largest, 0x0C. Byte counts 1, 2 and 4 give
// DataType 0x0005, 0x0006 and 0x0007, and a lone sub-index 0 becomes the plain section [2002].
constexpr std::string_view kSectionsOneReceivePdo = R"eds(
[1400]
SubNumber=4
ParameterName=Receive PDO Communication Parameter 1
ObjectType=0x09

[1400sub0]
ParameterName=Number of Entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x03
PDOMapping=0

[1400sub1]
ParameterName=COB-ID
ObjectType=0x07
DataType=0x0007
AccessType=rw
DefaultValue=0x00000201
PDOMapping=0

[1400sub2]
ParameterName=Transmission Type
ObjectType=0x07
DataType=0x0005
AccessType=rw
DefaultValue=0xFE
PDOMapping=0

[1400sub3]
ParameterName=Inhibit Time
ObjectType=0x07
DataType=0x0006
AccessType=rw
DefaultValue=0x0
PDOMapping=0

[1600]
SubNumber=3
ParameterName=Receive PDO Mapping Parameter
ObjectType=0x09

[1600sub0]
ParameterName=Number of Entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x02
PDOMapping=0

[1600sub1]
ParameterName=Mapping Entry 1
ObjectType=0x07
DataType=0x0007
AccessType=ro
DefaultValue=0x70000108
PDOMapping=0

[1600sub2]
ParameterName=Mapping Entry 2
ObjectType=0x07
DataType=0x0007
AccessType=ro
DefaultValue=0x70000208
PDOMapping=0

[7000]
SubNumber=3
ParameterName=RPDO1
ObjectType=0x08

[7000sub0]
ParameterName=Number of Entries
ObjectType=0x07
DataType=0x0005
AccessType=ro
DefaultValue=0x02
PDOMapping=0

[7000sub1]
ParameterName=b1
ObjectType=0x07
DataType=0x0005
AccessType=rww
DefaultValue=0x00
PDOMapping=1

[7000sub2]
ParameterName=b2
ObjectType=0x07
DataType=0x0005
AccessType=rww
DefaultValue=0x00
PDOMapping=1

[2000]
SubNumber=3
ParameterName=App Vars
ObjectType=0x9

[2000sub0]
ParameterName=Largest Sub-Index supported
ObjectType=0x7
DataType=0x0005
AccessType=ro
DefaultValue=0x03
PDOMapping=0

[2000sub1]
ParameterName=Application Variable
ObjectType=0x7
DataType=0x0005
LowLimit=0x00
HighLimit=0xFF
DefaultValue=0x00
AccessType=ro
PDOMapping=0

[2000sub3]
ParameterName=Application Variable
ObjectType=0x7
DataType=0x0006
LowLimit=0x0000
HighLimit=0xFFFF
DefaultValue=0x0000
AccessType=ro
PDOMapping=0

[2001]
SubNumber=3
ParameterName=App Vars
ObjectType=0x9

[2001sub0]
ParameterName=Largest Sub-Index supported
ObjectType=0x7
DataType=0x0005
AccessType=ro
DefaultValue=0x0C
PDOMapping=0

[2001subA]
ParameterName=Application Variable
ObjectType=0x7
DataType=0x0005
LowLimit=0x00
HighLimit=0xFF
DefaultValue=0x00
AccessType=rw
PDOMapping=0

[2001subC]
ParameterName=Application Variable
ObjectType=0x7
DataType=0x0006
LowLimit=0x0000
HighLimit=0xFFFF
DefaultValue=0x0000
AccessType=rw
PDOMapping=0

[2002]
ParameterName=Application Variable
ObjectType=0x7
DataType=0x0007
LowLimit=0x00000000
HighLimit=0xFFFFFFFF
DefaultValue=0x00000000
AccessType=rw
PDOMapping=0


)eds";

// Each from/to pair replaces every match in the header, and the search resumes after the inserted
// text, so a replacement holding its own pattern, as "8=0x1280\n" reappears at the start of its
// replacement, is not matched again and the loop ends. One pair changes both the creation and
// modification time lines. The default "\n" is the blank line that closes the file when nothing is
// generated.
std::string text(std::string_view generated = "\n",
                 std::span<const std::pair<std::string_view, std::string_view>> changes = {}) {
    std::string header(kHeaderEmpty.substr(1));
    for (const auto& [from, to] : changes) {
        for (auto at = header.find(from); at != std::string::npos;
             at = header.find(from, at + to.size())) {
            header.replace(at, from.size(), to);
        }
    }
    return test::Crlf(header + std::string(kFixedObjects.substr(1)) + std::string(generated));
}

// Built once by an immediately invoked lambda and shared by every call, holding only the built-in
// texts.
core::generators::EdsRead read(const fs::path& project) {
    static const auto texts = [] {
        core::lang::TextTable t;
        t.Fill_Builtin();
        return t;
    }();
    return core::generators::Read_Eds_Inputs(project, texts);
}

TEST(Eds, NoProjectFilesGiveTheFixedPart) {
    test::TempDir dir;
    // With neither project file the read succeeds with empty inputs, and the output is exactly the
    // header and the fixed objects.
    const auto r = read(dir.path());
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(core::generators::Eds_Text(r.inputs, {2024, 7, 16, 12, 30, 0}), text());
}

TEST(Eds, PdoAndSdoSectionsFromTheProjectFiles) {
    test::TempDir dir;
    test::Write_File(dir / "PDO_CANopen.xml",
                     "<PDO_CANopen><Receive_PDO><row COB-ID=\"513\" Dimension=\"2\" TimeOut=\"0\"/>"
                     "</Receive_PDO><Transmit_PDO/></PDO_CANopen><!--SW_VERSION = 1.000-->");
    // Rows come out of order, sub 3 before sub 1 and 12 before 10, yet the sections appear in
    // rising sub-index order; SDO_Read rows become AccessType ro and SDO_Write rows rw.
    test::Write_File(dir / "SDO_Server_CANopen.xml",
                     "<SDO_Server_CANopen><SDO_Read>"
                     "<row Index=\"8192\" SubIndex=\"3\" NByte=\"2\"/>"
                     "<row Index=\"8192\" SubIndex=\"1\" NByte=\"1\"/></SDO_Read><SDO_Write>"
                     "<row Index=\"8193\" SubIndex=\"12\" NByte=\"2\"/>"
                     "<row Index=\"8193\" SubIndex=\"10\" NByte=\"1\"/>"
                     "<row Index=\"8194\" SubIndex=\"0\" NByte=\"4\"/>"
                     "</SDO_Write></SDO_Server_CANopen>");
    const auto r = read(dir.path());
    ASSERT_EQ(r.error, "");
    // A different Stamp changes both time lines to the twelve-hour form and the date line in
    // month-day-year order.
    EXPECT_EQ(core::generators::Eds_Text(r.inputs, {2025, 1, 2, 14, 7, 0}),
              text(kSectionsOneReceivePdo.substr(1), kHeaderOneReceivePdo));
}

TEST(Eds, TransmitPdosUseTheirOwnObjectsAndNames) {
    EdsInputs in;
    // OptionalObjects then counts 8 fixed plus 0x1400 and 0x1401, 0x1600 and 0x1601, 0x1800,
    // 0x1A00, 0x7000 and 0x7001, and 0x7050, giving 17.
    in.receive = {{0x181, 1}, {0x182, 1}};
    in.transmit = {{0x281, 3}};
    // An empty Stamp is enough here since only the object sections are checked.
    const auto lines = core::generators::Eds_Lines(in, {});
    // Lines are joined with LF and then converted, so the searched parts pass through the same
    // Crlf conversion before comparing.
    const auto text = test::Crlf([&] {
        std::string t;
        for (const auto& l : lines) {
            t += l + "\n";
        }
        return t;
    }());
    const auto has = [&](const std::string& part) {
        return text.find(test::Crlf(part)) != std::string::npos;
    };
    EXPECT_TRUE(has("NrOfRXPDO=2\nNrOfTXPDO=1\n"));
    EXPECT_TRUE(has("SupportedObjects=17\n1=0x1005\n"));
    EXPECT_TRUE(
        has("9=0x1400\n10=0x1401\n11=0x1600\n12=0x1601\n13=0x1800\n14=0x1A00\n"
            "15=0x7000\n16=0x7001\n17=0x7050\n\n"));
    EXPECT_TRUE(has("[1800]\nSubNumber=4\nParameterName=Transmit PDO Communication Parameter 1\n"));
    EXPECT_TRUE(
        has("[1800sub1]\nParameterName=COB-ID\nObjectType=0x07\nDataType=0x0007\n"
            "AccessType=rw\nDefaultValue=0x00000281\n"));
    EXPECT_TRUE(has("[1A00]\nSubNumber=4\nParameterName=Transmit PDO Mapping Parameter 1\n"));
    EXPECT_TRUE(
        has("[1A00sub3]\nParameterName=Mapping Entry 3\nObjectType=0x07\n"
            "DataType=0x0007\nAccessType=ro\nDefaultValue=0x70500308\n"));
    // The second receive PDO's entries take the next letter, c1, after b1 and b2 of the first.
    EXPECT_TRUE(has("[7001sub1]\nParameterName=c1\n"));
    // Transmit data lives at 0x7050 under TPDO1; its sub0 is rw, unlike the ro sub0 of 0x7000, and
    // holds the entry count 3, while SubNumber 4 counts sub0 too.
    EXPECT_TRUE(
        has("[7050]\nSubNumber=4\nParameterName=TPDO1\nObjectType=0x08\n\n[7050sub0]\n"
            "ParameterName=Number of Entries\nObjectType=0x07\nDataType=0x0005\n"
            "AccessType=rw\nDefaultValue=0x03\n"));
    // Transmit entries use AccessType rwr where receive entries use rww; the blank lines after the
    // last section end the file.
    EXPECT_TRUE(
        has("[7050sub3]\nParameterName=l3\nObjectType=0x07\nDataType=0x0005\n"
            "AccessType=rwr\nDefaultValue=0x00\nPDOMapping=1\n\n\n"));
}

TEST(Eds, ClockTextIsTheTwelveHourClock) {
    struct Case {
        int hour;
        int minute;
        std::string text;
    };
    // Hours 0 and 12 both show as 12, AM before noon and PM from 12:00; hours and minutes are
    // padded to two digits.
    const Case cases[] = {
        {0, 15, "12:15AM"},  {9, 5, "09:05AM"},  {11, 59, "11:59AM"}, {12, 0, "12:00PM"},
        {12, 30, "12:30PM"}, {14, 7, "02:07PM"}, {23, 59, "11:59PM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::generators::Eds_Time_Text({2024, 7, 16, c.hour, c.minute, 0}), c.text)
            << c.hour << ":" << c.minute;
    }
    // Month, day and year, each part zero padded.
    EXPECT_EQ(core::generators::Eds_Date_Text({2024, 7, 6, 0, 0, 0}), "07-06-2024");
}

TEST(Eds, SdoIndexTableKeepsFirstAppearanceAndSortsStably) {
    using core::generators::SdoObject;
    // The read list comes first, then the write list, each entry giving index, sub-index and a
    // quantity; indexes keep their first appearance across both lists: 0x2100, 0x2000, 0x2200.
    const auto table =
        core::generators::Build_SDO_Index({{0x2100, 5, 1}, {0x2000, 2, 2}, {0x2100, 1, 4}},
                                          {{0x2000, 2, 1}, {0x2200, 0, 7}, {0x2100, 3, 2}});
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].Index, 0x2100);
    EXPECT_EQ(table[1].Index, 0x2000);
    EXPECT_EQ(table[2].Index, 0x2200);
    std::vector<int> subs;
    for (const auto& s : table[0].Sub_Indexs) {
        subs.push_back(s.Sub);
    }
    // Sub-indexes within an index are sorted: 5 and 1 from reads and 3 from the write give 1, 3,
    // 5.
    EXPECT_EQ(subs, (std::vector<int>{1, 3, 5}));
    // The same sub-index twice: the read object stays first.
    ASSERT_EQ(table[1].Sub_Indexs.size(), 2u);
    // The stable sort keeps read before write for an equal sub-index; this table keeps the
    // duplicate, and the refusal of one object in both lists happens in Read_Eds_Inputs.
    EXPECT_EQ(table[1].Sub_Indexs[0].Readonly, 1);
    EXPECT_EQ(table[1].Sub_Indexs[1].Readonly, 0);
    EXPECT_EQ(table[2].Sub_Indexs[0].Quantity, 7);  // written as a 4-byte object
}

TEST(Eds, MissingAttributesTakeTheirDefaults) {
    test::TempDir dir;
    // A row without attributes and one with non-numeric values both end as COB-ID 0 and Dimension
    // 8; the transmit COB-ID "0x10" also yields 0.
    test::Write_File(dir / "PDO_CANopen.xml",
                     "<PDO_CANopen><Receive_PDO><row/><row COB-ID=\"x\" Dimension=\"?\"/>"
                     "</Receive_PDO><Transmit_PDO><row COB-ID=\"0x10\" Dimension=\"1\"/>"
                     "</Transmit_PDO></PDO_CANopen>");
    const auto r = read(dir.path());
    ASSERT_EQ(r.error, "");
    using core::generators::EdsPdo;
    EXPECT_EQ(r.inputs.receive, (std::vector<EdsPdo>{{0, 8}, {0, 8}}));
    EXPECT_EQ(r.inputs.transmit, (std::vector<EdsPdo>{{0, 1}}));
}

TEST(Eds, FilesThatCannotBeDescribedWholeAreRefused) {
    // Thirty-one rows, one more than the 30 PDOs a list may hold, with distinct COB-IDs counting
    // up from 0x200.
    std::string thirty_one;
    for (int i = 0; i < 31; ++i) {
        thirty_one += "<row COB-ID=\"" + std::to_string(0x200 + i) + "\" Dimension=\"8\"/>";
    }
    struct Case {
        std::string file;
        std::string contents;
        std::string error;
    };
    // A PDO file may be absent, but once present it needs both lists; a numeric Dimension outside
    // 1 to 8 is refused, while a missing or non-numeric one defaults to 8. An empty SDO Index is
    // refused, unlike the PDO defaults; sub-index 0 may carry data only when its index has no
    // other sub-index; 0x1000 lies below the 0x2000 to 0x5FFF range.
    const Case cases[] = {
        {"PDO_CANopen.xml",
         "<PDO_CANopen><Receive_PDO>" + thirty_one + "</Receive_PDO><Transmit_PDO/></PDO_CANopen>",
         "PDO_CANopen.xml: Receive_PDO holds 31 PDOs; at most 30 can be described"},
        {"PDO_CANopen.xml",
         "<PDO_CANopen><Receive_PDO/><Transmit_PDO>" + thirty_one + "</Transmit_PDO></PDO_CANopen>",
         "PDO_CANopen.xml: Transmit_PDO holds 31 PDOs; at most 30 can be described"},
        {"PDO_CANopen.xml", "<PDO_CANopen><Receive_PDO/></PDO_CANopen>",
         "PDO_CANopen.xml: the list Transmit_PDO is missing"},
        {"PDO_CANopen.xml", "<PDO_CANopen><Transmit_PDO/></PDO_CANopen>",
         "PDO_CANopen.xml: the list Receive_PDO is missing"},
        {"PDO_CANopen.xml",
         "<PDO_CANopen><Receive_PDO><row Dimension=\"8\"/><row Dimension=\"9\"/></Receive_PDO>"
         "<Transmit_PDO/></PDO_CANopen>",
         "PDO_CANopen.xml: Receive_PDO 2: the Dimension must be between 1 and 8"},
        {"PDO_CANopen.xml", "<PDO_CANopen><Receive_PDO>",
         "Error!!! The file PDO_CANopen.xml cannot be read (it is not a well-formed XML file): it "
         "is "
         "kept as it is and will not be overwritten.\nline 1: Start-end tags mismatch"},
        {"SDO_Server_CANopen.xml",
         "<SDO_Server_CANopen><SDO_Read/><SDO_Write><row Index=\"\" SubIndex=\"1\" NByte=\"1\"/>"
         "</SDO_Write></SDO_Server_CANopen>",
         "SDO_Server_CANopen.xml: SDO_Write 1: Index and SubIndex must be numbers"},
        // One object in both lists would be two sections of one name.
        {"SDO_Server_CANopen.xml",
         "<SDO_Server_CANopen><SDO_Read><row Index=\"8192\" SubIndex=\"16\" NByte=\"1\"/>"
         "</SDO_Read><SDO_Write><row Index=\"8192\" SubIndex=\"16\" NByte=\"1\"/>"
         "</SDO_Write></SDO_Server_CANopen>",
         "SDO_Server_CANopen.xml: Error row 1!! [SDO in Write] Index 0x2000 SubIndex 0x10 is also "
         "in [SDO in Read] row 1: an object can be described only once"},
        {"SDO_Server_CANopen.xml",
         "<SDO_Server_CANopen><SDO_Read><row Index=\"8192\" SubIndex=\"1\" NByte=\"1\"/>"
         "<row Index=\"8192\" SubIndex=\"0\" NByte=\"2\"/></SDO_Read></SDO_Server_CANopen>",
         "SDO_Server_CANopen.xml: Error row 2!! [SDO in Read] SubIndex 0 of Index 0x2000 holds the "
         "number of its sub-indexes: it cannot carry data while the Index has other sub-indexes"},
        {"SDO_Server_CANopen.xml",
         "<SDO_Server_CANopen><SDO_Write><row Index=\"8192\" SubIndex=\"255\" NByte=\"1\"/>"
         "</SDO_Write></SDO_Server_CANopen>",
         "SDO_Server_CANopen.xml: Error row 1!! [SDO in Write] SubIndex must be between 0x00 and "
         "0xFE"},
        // The fixed communication objects keep their indexes.
        {"SDO_Server_CANopen.xml",
         "<SDO_Server_CANopen><SDO_Read><row Index=\"4096\" SubIndex=\"1\" NByte=\"1\"/>"
         "</SDO_Read></SDO_Server_CANopen>",
         "SDO_Server_CANopen.xml: Error row 1!! [SDO in Read] Index must be between 0x2000 and "
         "0x5FFF"},
        {"SDO_Server_CANopen.xml", "not xml",
         "Error!!! The file SDO_Server_CANopen.xml cannot be read (it is not a well-formed XML "
         "file): it is "
         "kept as it is and will not be overwritten.\nline 1: No document element found"},
    };
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    // Each case checks the same text twice: once from the plain read, then from Generate_Eds,
    // which must refuse before calling its chooser, so asked stays false and no out.eds appears.
    for (const auto& c : cases) {
        test::TempDir dir;
        test::Write_File(dir / c.file, c.contents);
        EXPECT_EQ(read(dir.path()).error, c.error);
        bool asked = false;
        const auto r = core::generators::Generate_Eds(dir.path(), texts,
                                                      {[&] {
                                                           asked = true;
                                                           return (dir / "out.eds").string();
                                                       },
                                                       nullptr},
                                                      {});
        EXPECT_EQ(r.status, GenResult::Status::Refused);
        EXPECT_EQ(r.message, c.error);
        EXPECT_FALSE(asked);
        EXPECT_FALSE(fs::exists(dir / "out.eds"));
    }
}

// A refusal reads in the user's language, with the file, list, row and limits filled in.
TEST(Eds, RefusalsFollowTheUsersLanguage) {
    // LANGUAGE_DIR is supplied by the build; the test stops here if the language file is absent.
    const auto file = fs::path(LANGUAGE_DIR) / "Italiano.lng";
    ASSERT_TRUE(fs::exists(file)) << file;
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    core::lang::Load_Lang_File(texts, file);
    struct Case {
        std::string file;
        std::string contents;
        std::string error;
    };
    const Case cases[] = {
        {"PDO_CANopen.xml", "<PDO_CANopen><Receive_PDO/></PDO_CANopen>",
         "PDO_CANopen.xml: manca la lista Transmit_PDO"},
        {"PDO_CANopen.xml",
         "<PDO_CANopen><Receive_PDO/><Transmit_PDO><row Dimension=\"0\"/></Transmit_PDO>"
         "</PDO_CANopen>",
         "PDO_CANopen.xml: Transmit_PDO 1: la Dimension deve essere compresa tra 1 e 8"},
        {"SDO_Server_CANopen.xml", "<SDO_Server_CANopen>",
         "Errore!!! Il file SDO_Server_CANopen.xml non può essere letto (non è un file XML ben "
         "formato): "
         "viene lasciato com'è e non sarà sovrascritto.\nline 1: Start-end tags mismatch"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::Write_File(dir / c.file, c.contents);
        EXPECT_EQ(core::generators::Read_Eds_Inputs(dir.path(), texts).error, c.error);
        const auto r = core::generators::Generate_Eds(
            dir.path(), texts, {[&] { return (dir / "out.eds").string(); }, nullptr}, {});
        EXPECT_EQ(r.status, GenResult::Status::Refused);
        EXPECT_EQ(r.message, c.error);
    }
}

TEST(Eds, TheChosenFileIsReplacedAsItComes) {
    test::TempDir dir;
    core::lang::TextTable texts;
    texts.Fill_Builtin();
    test::Write_File(dir / "device", "old");
    const Stamp at{2024, 7, 16, 12, 30, 0};
    // The chosen name is used as given, with no ".eds" appended, and "old" is replaced without a
    // question since the overwrite callback is nullptr.
    auto r = core::generators::Generate_Eds(
        dir.path(), texts, {[&] { return (dir / "device").string(); }, nullptr}, at);
    ASSERT_EQ(r.status, GenResult::Status::Written) << r.message;
    EXPECT_EQ(test::Read_File(dir / "device"), text());
    EXPECT_FALSE(fs::exists(dir / "device.eds"));

    // An empty path from the chooser ends the export as Cancelled.
    r = core::generators::Generate_Eds(dir.path(), texts, {[] { return std::string(); }, nullptr},
                                       at);
    EXPECT_EQ(r.status, GenResult::Status::Cancelled);
}

}  // namespace
