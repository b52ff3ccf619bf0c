/*
 * Writes several fieldbus rule files into one project folder and runs `check` on it twice. The
 * first run has a ParGen.xml whose DMX channel count limits which rows are looked at. The second
 * run has no ParGen.xml, so the DMX window's own default count applies. The second run pins the
 * complete output, one line per failing file in the project file set's order, which shows that
 * each rule file is judged the way the window that loads it would judge it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_runner.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

TEST(CliCheck, FieldbusRuleFilesAreCheckedAsTheirWindowsLoadThem) {
    test::TempDir dir;
    // Passing files of several members.
    test::Write_File(dir / "CAN_Rec_Frames.xml",
                     "<Receive_Frames><row COBID=\"2047\" CAN_Type=\"2.0A (11 bits)\" Dim=\"1\" "
                     "Byte1=\"None\"/></Receive_Frames>");
    // Two nodes with distinct ids, each with one output byte; the offsets 3 and 4 below keep them
    // from sharing a byte.
    test::Write_File(dir / "DNETM_Net.xml",
                     "<DNET_Net><row ID=\"1\" NB_IN=\"0\" NB_OUT=\"1\" Mnemonic=\"\"/>"
                     "<row ID=\"2\" NB_IN=\"0\" NB_OUT=\"1\" Mnemonic=\"\"/></DNET_Net>");
    test::Write_File(
        dir / "DNETM_DefOff.xml",
        "<Define_Offset><Nodo_DNET><ByteOUT><row Offset=\"3\"/></ByteOUT></Nodo_DNET>"
        "<Nodo_DNET><ByteOUT><row Offset=\"4\"/></ByteOUT></Nodo_DNET></Define_Offset>");
    test::Write_File(dir / "ParGen.xml",
                     "<Par_Gen><DMX_Num_Channels>2</DMX_Num_Channels></Par_Gen>");
    // Row 3 is beyond the channel count and is not looked at.
    test::Write_File(dir / "DMX_Default_Values.xml",
                     "<DMX_Default_Values><Row Default_Value=\"1\"/><Row/>"
                     "<Row Default_Value=\"999\"/></DMX_Default_Values>");
    // Only the absence of the rule files' names is asserted, not the status, because ParGen.xml
    // reports on its own.
    auto r = test::Run_Cli("check " + quoted(dir.path()));
    // ParGen.xml holds only the channel count, so its own check reports; the rule files pass.
    EXPECT_EQ(r.out.find("CAN_Rec_Frames.xml"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("DNETM"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("DMX_Default_Values.xml"), std::string::npos) << r.out;
    fs::remove(dir / "ParGen.xml");

    // Without ParGen.xml the DMX window has 512 channels and reaches row 3.
    test::Write_File(dir / "CAN_Send_Frames.xml",
                     "<Transmit_Frames><row COBID=\"1\" Dim=\"1\" OnTimer=\"Y\" Time=\"x\"/>"
                     "</Transmit_Frames>");
    // Both nodes now put their first output byte at offset 3, which the check reports as one
    // LoRaWAN byte used by ID 1 byte 0 and ID 2 byte 0.
    test::Write_File(
        dir / "DNETM_DefOff.xml",
        "<Define_Offset><Nodo_DNET><ByteOUT><row Offset=\"3\"/></ByteOUT></Nodo_DNET>"
        "<Nodo_DNET><ByteOUT><row Offset=\"3\"/></ByteOUT></Nodo_DNET></Define_Offset>");
    // Two frames of 300 bytes make 600, over the 512 limit; this is a file-level error, so the
    // message has no row number.
    test::Write_File(dir / "J1939_Send_Frames.xml",
                     "<Transmit_J1939><row Priority=\"0\" DP=\"0\" PGN=\"1\" SA=\"1\" "
                     "TP_NByte=\"300\"/><row Priority=\"0\" DP=\"0\" PGN=\"2\" SA=\"1\" "
                     "TP_NByte=\"300\"/></Transmit_J1939>");
    // Index 8191 is one below the 0x2000 (8192) floor named in the message.
    test::Write_File(dir / "SDO_Server_CANopen.xml",
                     "<SDO_Server_CANopen><SDO_Read/><SDO_Write><row Index=\"8191\"/></SDO_Write>"
                     "</SDO_Server_CANopen>");
    // CAN_Send_Frames.xml has Time="x", which the expected output reports as outside the
    // millisecond range.
    r = test::Run_Cli("check " + quoted(dir.path()));
    // Any failing file makes the exit status 1.
    EXPECT_EQ(r.status, 1);
    // In the order of the project file set; a list directly under the root is not named.
    EXPECT_EQ(r.out,
              "CAN_Send_Frames.xml: Error row 1!! Time must be between 0 and 100000000 "
              "milliseconds\n"
              "SDO_Server_CANopen.xml: Error row 1!! [SDO in Write] Index must be between 0x2000 "
              "and 0x5FFF [SDO_Write]\n"
              "DNETM_DefOff.xml: Error in ByteOUT! The same byte of LoRaWAN is used in two bytes "
              "DeviceNet. ( First ID = 1 Byte = 0, Second ID = 2 Byte = 0) [ByteOUT]\n"
              "J1939_Send_Frames.xml: Error!! Too many bytes of data, the max number is 512\n"
              "DMX_Default_Values.xml: Error row 3!! Default Value must be between 0 and 255\n");
}

}  // namespace
