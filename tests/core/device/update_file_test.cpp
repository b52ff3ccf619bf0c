/*
 * Checks the update XML document that is built from a device address, an option and a read-back
 * flag, together with the master and project folders. Option 0 writes firmware and both banks,
 * option 1 the firmware alone and option 2 the two banks, with only the last operation going to
 * the application. The header and operation elements must appear in one fixed order with fixed
 * values. Helpers that tidy the four address parts and name the first missing input file are
 * checked as well.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "device/update_file.h"
#include "support/temp_dir.h"

namespace {

using core::device::UpdateChoice;

// Holds the text of the operation fields the option tests compare.
struct Op {
    std::string file;
    std::string start;
    std::string bank;
    std::string read_back;
    std::string go_to_app;
};

// Parses the document and collects the listed fields of every Operation in document order; a
// missing element reads as an empty string.
std::vector<Op> operations(const std::string& doc) {
    pugi::xml_document d;
    EXPECT_TRUE(d.load_string(doc.c_str()));
    std::vector<Op> ops;
    // child on a missing element yields an empty node, so a wrong root gives no operations rather
    // than a crash.
    for (const auto o : d.child("Ethernet_Update").child("Operations").children("Operation")) {
        ops.push_back({o.child_value("Ope_FileName"), o.child_value("Ope_Start_Address"),
                       o.child_value("Ope_Bank_Type"), o.child_value("Ope_Read_Back"),
                       o.child_value("Ope_GoToApp_After")});
    }
    return ops;
}

TEST(UpdateFile, OperationsPerOption) {
    const std::string fw = "/app/MASTER/SimX9M31.sim";
    const std::string b1 = "/app/PROJECTS/P/bin/bank1.bin";
    const std::string b2 = "/app/PROJECTS/P/bin/bank2.bin";
    // The arguments are the device address, the option and read-back, followed by the master
    // folder and the project folder.
    const auto doc = [](int option, bool read_back) {
        return core::device::Update_File_Document({"192.168.1.20", option, read_back},
                                                  "/app/MASTER", "/app/PROJECTS/P");
    };
    auto all = operations(doc(0, true));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].file, fw);
    EXPECT_EQ(all[0].start, "0x8000");
    EXPECT_EQ(all[0].go_to_app, "0");
    EXPECT_EQ(all[1].file, b1);
    EXPECT_EQ(all[1].start, "0x07000");
    EXPECT_EQ(all[2].file, b2);
    EXPECT_EQ(all[2].start, "0x80000");
    // Only the last of the three operations starts the application, so the device stays in its
    // boot loader until both banks are written.
    EXPECT_EQ(all[2].go_to_app, "1");
    EXPECT_EQ(all[0].read_back, "1");

    // The firmware is the only operation here, so it carries the start of the application itself.
    auto firmware = operations(doc(1, true));
    ASSERT_EQ(firmware.size(), 1u);
    EXPECT_EQ(firmware[0].go_to_app, "1");
    EXPECT_EQ(firmware[0].bank, "1");

    // With read-back off, both bank operations carry 0.
    auto config = operations(doc(2, false));
    ASSERT_EQ(config.size(), 2u);
    EXPECT_EQ(config[0].read_back, "0");
    EXPECT_EQ(config[1].read_back, "0");
    EXPECT_EQ(config[0].go_to_app, "0");
    EXPECT_EQ(config[1].go_to_app, "1");
}

TEST(UpdateFile, HeaderAndOperationFieldsInOrder) {
    // Option 1 gives a single operation, whose fields are then listed in full.
    const std::string doc = core::device::Update_File_Document({"10.0.0.1", 1, true}, "/m", "/p");
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(doc.c_str()));
    const auto root = d.first_child();
    EXPECT_STREQ(root.name(), "Ethernet_Update");
    std::vector<std::string> names;
    for (const auto c : root.children()) {
        names.push_back(c.name());
    }
    // The header children are compared as a whole list, so a new, missing or reordered element
    // fails.
    EXPECT_EQ(names, (std::vector<std::string>{"Version", "Title", "IP_Address_Dev",
                                               "Application_Port", "Boot_Port", "Boot_Port_Sec",
                                               "Address_Protection", "Protections", "Operations"}));
    EXPECT_STREQ(root.child_value("Title"), "www.tolvex.example - SWX9M31 Ethernet Update");
    EXPECT_STREQ(root.child_value("IP_Address_Dev"), "10.0.0.1");
    EXPECT_STREQ(root.child("Protections").child_value("Protection"), "0x418");
    std::vector<std::string> fields;
    for (const auto c : root.child("Operations").child("Operation").children()) {
        fields.push_back(std::string(c.name()) + "=" + c.child_value());
    }
    // Empty entries, such as Ope_Protection_Enabled and Ope_IP_Address, are present with no text;
    // the file name joins the master folder with SimX9M31.sim.
    EXPECT_EQ(fields, (std::vector<std::string>{"Ope_Protection_Enabled=",
                                                "Ope_GoToBoot_Before=0",
                                                "Ope_GoToApp_Before=0",
                                                "Ope_IP_Address=",
                                                "Ope_Port=2008",
                                                "Ope_Port_Sec=2007",
                                                "Ope_Erase_Memory=0",
                                                "Ope_FileName=/m/SimX9M31.sim",
                                                "Ope_Start_Address=0x8000",
                                                "Ope_Memory_Type=0",
                                                "Ope_Bank_Type=1",
                                                "Ope_Read_Back=1",
                                                "Ope_Write_CSS=1",
                                                "Ope_Address_CSS=0x07A00",
                                                "Ope_Command_CSS=0x02",
                                                "Ope_Write_Internal_Data=0",
                                                "Ope_WID_Address=0x07810",
                                                "Ope_WID_Command=0x02",
                                                "Ope_WID_Data=0x00, 0x00, 0x00, 0x01",
                                                "Ope_GoToApp_After=1"}));
    // The document starts directly with its root element, with no XML declaration.
    EXPECT_EQ(doc.find("<?xml"), std::string::npos);
}

}  // namespace

namespace {

TEST(UpdateFileTest, AddressFieldsAreReadAsTheUpdaterReadsThem) {
    using core::device::Device_Address;
    EXPECT_EQ(Device_Address({"192", "168", "1", "20"}), "192.168.1.20");
    // Each part is trimmed and numeric parts lose leading zeros, so 000 becomes 0 and 010 becomes
    // 10.
    EXPECT_EQ(Device_Address({" 010", "1 ", "002", "000"}), "10.1.2.0");
    // Not a number: kept trimmed, so the echo check refuses it.
    EXPECT_EQ(Device_Address({"1a", "", " 2", "3"}), "1a..2.3");
}

// Missing_Update_File checks the option's files in operation order and gives the first that does
// not exist, or nothing when all exist.
TEST(UpdateFileTest, TheFirstMissingFileOfTheOptionIsNamed) {
    using core::device::Missing_Update_File;
    test::TempDir dir;
    const auto master = dir / "MASTER";
    const auto project = dir / "P";
    // Option 0 starts with the firmware; option 2 has no firmware and starts with bank 1.
    EXPECT_EQ(Missing_Update_File(0, master, project), master / "SimX9M31.sim");
    EXPECT_EQ(Missing_Update_File(2, master, project), project / "bin" / "bank1.bin");
    std::filesystem::create_directories(master);
    std::filesystem::create_directories(project / "bin");
    test::Write_File(master / "SimX9M31.sim", "fw");
    EXPECT_EQ(Missing_Update_File(1, master, project), std::nullopt);
    // With the firmware present, option 1 is complete while option 0 moves on to bank 1.
    EXPECT_EQ(Missing_Update_File(0, master, project), project / "bin" / "bank1.bin");
    test::Write_File(project / "bin" / "bank1.bin", "1");
    EXPECT_EQ(Missing_Update_File(2, master, project), project / "bin" / "bank2.bin");
    test::Write_File(project / "bin" / "bank2.bin", "2");
    // All three files exist, so even option 0 has nothing missing.
    EXPECT_EQ(Missing_Update_File(0, master, project), std::nullopt);
}

}  // namespace
