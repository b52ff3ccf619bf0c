/*
 * Checks how Parse_Update_Job turns an operations XML file into a job, and how Load_Update_Job
 * reads one from disk. Every test starts from the text that test::Operations_Xml builds for three
 * operations, then edits that text with plain find-and-replace. One test checks the device-level
 * values and the per-operation values it reads. One checks that an operation's own address and
 * port win over the device's. One edits single values to show which ones the parser refuses, and
 * the error text it gives for each.
 */
#include <gtest/gtest.h>

#include "device/update_job.h"
#include "device/update_test_util.h"
#include "support/temp_dir.h"

namespace {

using namespace core::device;

std::string Three_Operations() {
    return test::Operations_Xml("192.168.001.20", 2008, 2007,
                                {{"/m/SimX9M31.sim", "0x8000", "1", true, true, false, false},
                                 {"/p/bin/bank1.bin", "0x07000", "2", false, false, true, false},
                                 {"/p/bin/bank2.bin", "0x80000", "2", true, false, false, true}});
}

TEST(UpdateJob, ReadsTheOperationsFile) {
    const auto r = Parse_Update_Job(Three_Operations());
    ASSERT_TRUE(r.job) << r.error;
    const auto& job = *r.job;
    // The version and port_sec come from fixed text in Operations_Xml. The zero-padded octets
    // "001" still parse to 192.168.1.20.
    EXPECT_EQ(job.version, "1000");
    EXPECT_EQ(job.device_ip, (Ipv4{192, 168, 1, 20}));
    EXPECT_EQ(job.boot_port, 2008);
    ASSERT_EQ(job.operations.size(), 3U);
    const auto& fw = job.operations[0];
    EXPECT_EQ(fw.file, "/m/SimX9M31.sim");
    EXPECT_EQ(fw.start_address, 0x8000U);
    EXPECT_EQ(fw.bank_type, 1);
    EXPECT_TRUE(fw.read_back && fw.write_css && !fw.write_internal_data && !fw.go_to_app_after);
    // Every operation gets the same fixed CSS address "0x07A00", WID address "0x07810" and WID
    // bytes "0x00, 0x00, 0x00, 0x01". The parser turns these into 0x7A00, 0x7810 and {0, 0, 0, 1}.
    // An empty Ope_IP_Address leaves the operation on the device's address.
    EXPECT_EQ(fw.css_address, 0x7A00U);
    EXPECT_EQ(fw.ip, job.device_ip);
    EXPECT_EQ(fw.port, 2008);
    EXPECT_EQ(fw.port_sec, 2007);
    const auto& b1 = job.operations[1];
    EXPECT_EQ(b1.start_address, 0x7000U);
    EXPECT_TRUE(b1.write_internal_data && !b1.read_back);
    EXPECT_EQ(b1.wid_address, 0x7810U);
    EXPECT_EQ(b1.wid_data, (std::vector<std::uint8_t>{0, 0, 0, 1}));
    EXPECT_TRUE(job.operations[2].go_to_app_after);
    EXPECT_EQ(job.operations[2].start_address, 0x80000U);
}

TEST(UpdateJob, OperationAddressAndPortOverrideTheDevice) {
    auto xml = Three_Operations();
    // The lengths 33 and 25 are the exact sizes of the replaced elements. find returns the first
    // match, so only operation 1 is edited.
    xml.replace(xml.find("<Ope_IP_Address></Ope_IP_Address>"), 33,
                "<Ope_IP_Address>127.0.0.5</Ope_IP_Address>");
    xml.replace(xml.find("<Ope_Port>2008</Ope_Port>"), 25, "<Ope_Port>3000</Ope_Port>");
    const auto r = Parse_Update_Job(xml);
    ASSERT_TRUE(r.job) << r.error;
    EXPECT_EQ(r.job->operations[0].ip, (Ipv4{127, 0, 0, 5}));
    EXPECT_EQ(r.job->operations[0].port, 3000);
    EXPECT_EQ(r.job->operations[1].ip, (Ipv4{192, 168, 1, 20}));
    EXPECT_EQ(r.job->operations[1].port, 2008);
}

TEST(UpdateJob, RefusesUnusableValues) {
    // Replaces the first `from` after `anchor`.
    const auto with = [](std::string_view from, std::string_view to,
                         std::string_view anchor = "<Ethernet_Update>") {
        auto xml = Three_Operations();
        // With the default anchor the first match in the whole file is edited. The "bank1.bin"
        // anchor moves the edit into the second operation, since its WID data text is identical to
        // the first's.
        const auto at = xml.find(from, xml.find(anchor));
        // This guards against a case passing only because its search text never occurred.
        EXPECT_NE(at, std::string::npos) << from;
        return xml.replace(at, from.size(), to);
    };
    struct Case {
        std::string xml;
        const char* error_part;
    };
    // Each case breaks exactly one value. The error must contain error_part, which pins the
    // element named and, for operation fields, the 1-based operation number. For example, the bad
    // hex digit in "0x7G00" sits in the second operation.
    const Case cases[] = {
        {"<Ethernet_Update><IP_Address_Dev>1.2.3.4</IP_Address_Dev>", "not well-formed"},
        {with("192.168.001.20", "192.168.1"), "IP_Address_Dev \"192.168.1\""},
        {with("192.168.001.20", "192.168.1.256"), "is not an IPv4 address"},
        {with("192.168.001.20", ""), "IP_Address_Dev"},
        {with("<Boot_Port>2008</Boot_Port>", "<Boot_Port>70000</Boot_Port>"), "Boot_Port"},
        {with("0x07000", "0x7G00"), "operation 2: Ope_Start_Address \"0x7G00\""},
        {with("0x07000", "0x100000000"), "Ope_Start_Address"},
        {with("<Ope_FileName>/p/bin/bank1.bin", "<Ope_FileName> "), "operation 2: Ope_FileName"},
        {with("<Ope_Command_CSS>0x02", "<Ope_Command_CSS>0x03"), "Ope_Command_CSS"},
        {with("0x00, 0x00, 0x00, 0x01", "0x00, 0x100", "bank1.bin"), "Ope_WID_Data"},
        {with("0x00, 0x00, 0x00, 0x01", "0x00,,0x01", "bank1.bin"), "Ope_WID_Data"},
        {with("<Ope_Memory_Type>0", "<Ope_Memory_Type>1"), "Ope_Memory_Type"},
        {test::Operations_Xml("127.0.0.1", 2008, 2007, {}), "no Operation"},
    };
    // A case passes only if both hold: no job is returned, and the message contains the expected
    // part.
    for (const auto& c : cases) {
        const auto r = Parse_Update_Job(c.xml);
        EXPECT_FALSE(r.job.has_value()) << c.error_part;
        EXPECT_NE(r.error.find(c.error_part), std::string::npos) << r.error;
    }
}

TEST(UpdateJob, LoadsFromFile) {
    test::TempDir dir;
    // A path that does not exist must give a "cannot open" error, not an empty job.
    EXPECT_NE(Load_Update_Job(dir / "missing.xml").error.find("cannot open"), std::string::npos);
    test::Write_File(dir / "Ethernet_Update.xml", Three_Operations());
    EXPECT_TRUE(Load_Update_Job(dir / "Ethernet_Update.xml").job.has_value());
}

}  // namespace
