/*
 * Tests how a project's parameter file and rule file compile into the two binary banks, reading
 * fields back by offset. Project writes either file into its temporary folder on demand, and a
 * file never written leaves the compiler to its defaults. The tests cover the defaults, where
 * parameter texts land in each bank, region and data-rate parsing, the uplink and downlink tables,
 * the bank 1 checksum and saving the banks to disk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/device_image.h"
#include "support/temp_dir.h"

namespace {

using core::device::Compile_Device_Image;
using core::device::DeviceImage;

// Copies n bytes of a bank starting at offset at.
template <std::size_t N>
std::vector<std::uint8_t> bytes(const std::array<std::uint8_t, N>& rec, std::size_t at,
                                std::size_t n) {
    return {rec.begin() + static_cast<long>(at), rec.begin() + static_cast<long>(at + n)};
}

// Reads the four bytes at offset at as a little-endian unsigned value.
template <std::size_t N>
std::uint32_t u32(const std::array<std::uint8_t, N>& rec, std::size_t at) {
    return rec[at] | (rec[at + 1] << 8) | (rec[at + 2] << 16) |
           (static_cast<std::uint32_t>(rec[at + 3]) << 24);
}

struct Project {
    test::TempDir dir;
    std::filesystem::path pargen() const { return dir / "ParGen.xml"; }
    std::filesystem::path rules() const { return dir / "LoRaWAN_SetAccess.xml"; }
    void par(const std::string& inner) const {
        test::Write_File(pargen(), "<Par_Gen>" + inner + "</Par_Gen>");
    }
    void uplinks(const std::string& rows, const std::string& downs = "") const {
        test::Write_File(rules(), "<LoRaWAN_Set_Access><LoRaWAN_Uplink>" + rows +
                                      "</LoRaWAN_Uplink><LoRaWAN_Downlink>" + downs +
                                      "</LoRaWAN_Downlink></LoRaWAN_Set_Access>");
    }
    DeviceImage compile() const { return Compile_Device_Image(pargen(), rules()); }
};

// No file is written, so every field comes from the compiler's defaults.
TEST(DeviceImage, NewProjectHoldsTheRecordDefaults) {
    Project p;
    const auto img = p.compile();
    EXPECT_EQ(u32(img.bank1, 0x000), 250000u);
    EXPECT_EQ(u32(img.bank1, 0x00C), 9600u);
    EXPECT_EQ(bytes(img.bank1, 0x028, 12),
              (std::vector<std::uint8_t>{192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255}));
    EXPECT_EQ(bytes(img.bank1, 0x034, 6),
              (std::vector<std::uint8_t>{0x10, 0x27, 0x11, 0x27, 0x11, 0x27}));
    EXPECT_EQ(bytes(img.bank1, 0x1B4, 8), (std::vector<std::uint8_t>{8, 8, 8, 8, 8, 8, 8, 8}));
    EXPECT_EQ(u32(img.bank1, 0x1A4), 0u);
    // 0x65C holds the load address that the boot device's check expects, 0x80000.
    EXPECT_EQ(u32(img.bank1, 0x65C), 0x80000u);
    EXPECT_EQ(bytes(img.bank1, 0x66C, 8), std::vector<std::uint8_t>(8, 0));
    // The last four bytes of bank 1 hold its checksum.
    EXPECT_EQ(u32(img.bank1, 0x7FC), core::device::Bank1_Checksum(img.bank1));

    EXPECT_EQ(img.bank2[0x00], 0);
    EXPECT_EQ(img.bank2[0x03], 6);
    EXPECT_EQ(img.bank2[0x42], 1);
    EXPECT_EQ(u32(img.bank2, 0x44), 1u);
    EXPECT_EQ(img.bank2[0x55], 5);
    // Bank 2 records where its uplink table (0x80400) and downlink table (0x81000) start. With no
    // rule file both tables are empty and the counts at 0x50 are 0.
    EXPECT_EQ(u32(img.bank2, 0x48), 0x80400u);
    EXPECT_EQ(u32(img.bank2, 0x4C), 0x81000u);
    EXPECT_EQ(u32(img.bank2, 0x50), 0u);
}

TEST(DeviceImage, ParametersFillBothBanks) {
    Project p;
    p.par(
        "<Eth_Conn_Device_Name>conv\xC3\xA9</Eth_Conn_Device_Name>"
        "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
        "<Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1><Eth_Conn_Secondary_DNS4>x</"
        "Eth_Conn_Secondary_DNS4>"
        "<LoRa_RF_Band>us915-hybrid</LoRa_RF_Band><LoRa_Network_Type>Public</LoRa_Network_Type>"
        "<LoRa_DataRate>3 - "
        "LoRa</LoRa_DataRate><LoRa_Transmission_Type>Confirmed</LoRa_Transmission_Type>"
        "<LoRa_Payload_Size>242</LoRa_Payload_Size><LoRa_Device_Address>1BDA</LoRa_Device_Address>"
        "<LoRa_JoinEUI>0102030405060708</LoRa_JoinEUI><LoRa_Application_Key>FF</"
        "LoRa_Application_Key>"
        "<LoRa_FPort> variable </LoRa_FPort><LoRa_LNCHECK>60</LoRa_LNCHECK>"
        "<Ethernet_IP4>300</Ethernet_IP4><Ethernet_EN_GAT>1</Ethernet_EN_GAT>"
        "<PROFIBUS_ID_Device>125</PROFIBUS_ID_Device><PROFINET_NB_IN>7</PROFINET_NB_IN>");
    const auto img = p.compile();
    // The device name's two-byte character is stored as one byte, 0xE9, followed by a terminating
    // 0.
    EXPECT_EQ(bytes(img.bank1, 0x514, 6), (std::vector<std::uint8_t>{'c', 'o', 'n', 'v', 0xE9, 0}));
    EXPECT_EQ(img.bank1[0x4E8], 1);
    // Only DNS1 of the primary server is given, so its other bytes keep 8. The secondary server's
    // fourth byte, given as "x", reads 4.
    EXPECT_EQ(bytes(img.bank1, 0x58C, 4), (std::vector<std::uint8_t>{1, 8, 8, 8}));
    EXPECT_EQ(bytes(img.bank1, 0x53C, 4), (std::vector<std::uint8_t>{8, 8, 4, 4}));
    EXPECT_EQ(bytes(img.bank1, 0x028, 4), (std::vector<std::uint8_t>{192, 168, 0, 44}));
    EXPECT_EQ(bytes(img.bank1, 0x030, 4), (std::vector<std::uint8_t>{192, 168, 0, 1}));
    EXPECT_EQ(u32(img.bank1, 0x1A4), 19200u);
    EXPECT_EQ(img.bank1[0x1B3], 1);
    EXPECT_EQ(img.bank1[0x081], 125);
    EXPECT_EQ(u32(img.bank1, 0x078), 7u);
    EXPECT_EQ(u32(img.bank1, 0x074), 244u);
    // The empty project leaves these bytes 0; with a parameter file they hold "1.001" and a
    // terminating 0.
    EXPECT_EQ(bytes(img.bank1, 0x66C, 6), (std::vector<std::uint8_t>{'1', '.', '0', '0', '1', 0}));

    EXPECT_EQ(img.bank2[0x00], 9);
    EXPECT_EQ(img.bank2[0x01], 1);
    EXPECT_EQ(img.bank2[0x02], 0);
    EXPECT_EQ(img.bank2[0x03], 3);
    EXPECT_EQ(img.bank2[0x41], 1);
    EXPECT_EQ(img.bank2[0x42], 242);
    // The hexadecimal device address "1BDA" is padded on the left to four bytes, most significant
    // first.
    EXPECT_EQ(bytes(img.bank2, 0x04, 4), (std::vector<std::uint8_t>{0x00, 0x00, 0x1B, 0xDA}));
    EXPECT_EQ(bytes(img.bank2, 0x08, 8), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(bytes(img.bank2, 0x30, 16), std::vector<std::uint8_t>(16, 0));  // ABP: no app key
    EXPECT_EQ(img.bank2[0x43], 1);
    EXPECT_EQ(img.bank2[0x54], 1);
    EXPECT_EQ(img.bank2[0x55], 60);
}

TEST(DeviceImage, RegionDataRateAndActivationTexts) {
    const struct {
        const char* band;
        const char* rate;
        int region;
        int data_rate;
    } cases[] = {{"CN470", "3 - x", 0, 3},
                 {" eu868 ", "3", 5, 0},
                 {"AU915", "10 - LoRa", 1, 10},
                 {"AS923", "6\t- LoRa: SF7/250kHz 11000 [bit/s]", 0, 6},
                 {"KR920", "x - y", 6, 0}};
    // Band names match regardless of case and surrounding blanks. The data rate is the number
    // before a dash, with blanks or a tab allowed before the dash; "3" alone and "x - y" give 0.
    for (const auto& c : cases) {
        Project p;
        p.par(std::string("<LoRa_RF_Band>") + c.band + "</LoRa_RF_Band><LoRa_DataRate>" + c.rate +
              "</LoRa_DataRate>");
        const auto img = p.compile();
        EXPECT_EQ(img.bank2[0], c.region) << c.band;
        EXPECT_EQ(img.bank2[3], c.data_rate) << c.rate;
        EXPECT_EQ(img.bank2[0x42], 1);  // read default of a missing payload size
    }
    Project otaa;
    otaa.par(
        "<LoRa_Activation_Method>Over-the-Air Activation [OTAA]</LoRa_Activation_Method>"
        "<LoRa_Device_Address>12345678</LoRa_Device_Address>"
        "<LoRa_Network_Session_Key>11</LoRa_Network_Session_Key>"
        "<LoRa_Application_Key>000102030405060708090A0B0C0D0EFF99</LoRa_Application_Key>");
    const auto img = otaa.compile();
    // OTAA sets byte 2 to 1 and zeroes the device address and the network session key, whatever
    // the file holds.
    EXPECT_EQ(img.bank2[2], 1);
    EXPECT_EQ(bytes(img.bank2, 0x04, 4), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(bytes(img.bank2, 0x10, 16), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(img.bank2[0x30], 0x00);
    EXPECT_EQ(img.bank2[0x3F], 0xFF);  // digits beyond 32 are ignored
}

TEST(DeviceImage, MappingTables) {
    Project p;
    p.par("<LoRa_FPort>Fixed</LoRa_FPort>");
    p.uplinks(
        "<row Enable=\"N\" StartByte=\"1\" NumByte=\"1\"/>"
        "<row Enable=\"Y\" StartByte=\"4\" NumByte=\"8\" OnChange=\"Y\" OnCMD=\"N\" "
        "OnTimer=\"y\" Time=\"60\" FPort=\"9\"/>"
        "<row StartByte=\"5\"/>",
        "<row Enable=\" y \" StartByte=\"2\" NumByte=\"3\" FPort=\"7\" OnChange=\"Y\" "
        "Time=\"9\"/>");
    const auto img = p.compile();
    // Each table entry is 12 bytes. It holds the start byte and byte count as 16-bit little-endian
    // values, then a flag byte (0x05 with OnChange and OnTimer on), then the FPort, then the time
    // at offset 8. The disabled first row is left out, and with a fixed FPort the row's FPort 9
    // becomes 2.
    EXPECT_EQ(bytes(img.bank2, 0x400, 12),
              (std::vector<std::uint8_t>{0x04, 0x00, 0x08, 0x00, 0x05, 0x02, 0x00, 0x00, 0x3C, 0x00,
                                         0x00, 0x00}));
    // A rule without Enable counts as enabled, with the attribute defaults.
    EXPECT_EQ(bytes(img.bank2, 0x40C, 12),
              (std::vector<std::uint8_t>{5, 0, 0, 0, 0, 2, 0, 0, 30, 0, 0, 0}));
    // The low 16 bits at 0x50 count the enabled uplink rules, 2 here; byte 0x52 counts the
    // downlinks.
    EXPECT_EQ(u32(img.bank2, 0x50) & 0xFFFF, 2u);
    // The downlink row's Enable " y " counts after trimming, and its OnChange and Time do not
    // appear in the entry.
    EXPECT_EQ(bytes(img.bank2, 0x1000, 12),
              (std::vector<std::uint8_t>{2, 0, 3, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(img.bank2[0x52], 1);

    Project variable;
    variable.par("<LoRa_FPort>Variable</LoRa_FPort>");
    variable.uplinks("<row StartByte=\"1\" FPort=\"9\"/><row StartByte=\"1\"/>");
    const auto v = variable.compile();
    // With a variable FPort the row's own value, 9, is kept, and a row without one gets 2.
    EXPECT_EQ(v.bank2[0x405], 9);
    EXPECT_EQ(v.bank2[0x411], 2);

    Project full;
    std::string rows;
    for (int i = 0; i < 300; ++i) {
        rows += "<row StartByte=\"" + std::to_string(i) + "\"/>";
    }
    full.uplinks(rows);
    const auto f = full.compile();
    // 300 rules are cut to 256, and 256 × 12 = 3072 = 0xC00 bytes from 0x400 end exactly at
    // 0x1000.
    EXPECT_EQ(f.bank2[0x50] | (f.bank2[0x51] << 8), 256);
    EXPECT_EQ(f.bank2[0x1000], 0);  // the downlink table starts right after 256 entries
}

TEST(DeviceImage, Checksum) {
    std::array<std::uint8_t, core::device::kBank1Size> bank1{};
    EXPECT_EQ(core::device::Bank1_Checksum(bank1), 0u);
    bank1[0x123] = 0xFF;
    EXPECT_EQ(core::device::Bank1_Checksum(bank1), 255u);
    bank1[0x7FC] = 0xFF;  // the checksum field itself is not summed
    EXPECT_EQ(core::device::Bank1_Checksum(bank1), 255u);
}

TEST(DeviceImage, SaveCreatesBinAndReportsFailures) {
    Project p;
    const auto img = p.compile();
    ASSERT_EQ(core::device::Save_Device_Image(img, p.dir.path()), "");
    const std::string bank1 = test::Read_File(p.dir / "bin" / "bank1.bin");
    // Bank 1 is 2048 bytes and bank 2 is 8192 bytes, both in the bin subfolder.
    ASSERT_EQ(bank1.size(), 2048u);
    EXPECT_EQ(test::Read_File(p.dir / "bin" / "bank2.bin").size(), 8192u);
    EXPECT_TRUE(
        std::equal(img.bank1.begin(), img.bank1.end(), bank1.begin(),
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
    test::Write_File(p.dir / "file", "x");
    // A regular file in place of the project folder makes the save fail with a message.
    EXPECT_NE(core::device::Save_Device_Image(img, p.dir / "file"), "");
}

}  // namespace
