/*
 * Builds the test inputs shared by the updater and simulator tests. It makes byte patterns, bank
 * images that pass the bank-1 check, and operations XML text. Bank images are a Pattern with
 * little-endian words written over it by Put_U32. Operations_Xml writes a whole file from a device
 * address, two ports and a list of Test_Operation. It emits every element in a fixed order with
 * fixed values, so tests can edit a known piece of text.
 */
#pragma once

// Memory images and operations files shared by the updater and simulator tests.

#include <cstdint>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

namespace test {

// Writes value low byte first into bytes[at] to bytes[at + 3]. There is no bounds check, so at + 4
// must not exceed the vector's size.
inline void Put_U32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Bytes that differ from block to block, so a misplaced block cannot go unnoticed.
inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The sum is cut to 8 bits. i * 7 alone repeats every 256 bytes, and the i / 251 term
        // shifts the sequence after each 251 bytes. With seed 1, byte 0 is 1, byte 1 is 8 and byte
        // 251 is (1757 + 1 + 1) mod 256 = 223.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + seed);
    }
    return bytes;
}

// A bank 1 that passes the boot loader's check: bank-2 load address and checksum in place.
inline std::vector<std::uint8_t> Valid_Bank1() {
    auto bank1 = Pattern(2048, 1);
    // The load address is written before the checksum is summed, so the sum includes it.
    Put_U32(bank1, 0x65C, 0x80000);
    // The checksum is the unsigned 32-bit sum of bytes 0 to 0x7FB, stored in the bank's last four
    // bytes at 0x7FC.
    Put_U32(bank1, 0x7FC, std::accumulate(bank1.begin(), bank1.begin() + 0x7FC, 0U));
    return bank1;
}

inline std::vector<std::uint8_t> Valid_Bank2() {
    auto bank2 = Pattern(8192, 2);
    // Two little-endian words go over an 8192-byte pattern, and no checksum is written.
    Put_U32(bank2, 0x48, 0x80400);
    Put_U32(bank2, 0x4C, 0x81000);
    return bank2;
}

// One operation's varying parts. start and bank_type are copied verbatim into the XML, and each
// flag is written as "1" or "0".
struct Test_Operation {
    std::filesystem::path file;
    std::string start;  // "0x07000"
    std::string bank_type = "2";
    bool read_back = true;
    bool write_css = false;
    bool write_internal_data = false;
    bool go_to_app_after = false;
};

// An operations file laid out as the update window writes it.
inline std::string Operations_Xml(const std::string& ip, int port, int port_sec,
                                  const std::vector<Test_Operation>& ops) {
    // The text has no whitespace or line breaks, and the version and title are fixed. Tests that
    // search for an exact element rely on this.
    std::string xml = "<Ethernet_Update><Version>1000</Version><Title>Test Ethernet Update</Title>";
    xml += "<IP_Address_Dev>" + ip + "</IP_Address_Dev><Application_Port>10000</Application_Port>";
    xml += "<Boot_Port>" + std::to_string(port) + "</Boot_Port><Boot_Port_Sec>" +
           std::to_string(port_sec) + "</Boot_Port_Sec>";
    xml +=
        "<Address_Protection>0x07800</Address_Protection>"
        "<Protections><Protection>0x418</Protection></Protections><Operations>";
    const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    for (const auto& op : ops) {
        // Every operation gets an empty Ope_IP_Address and repeats the device's ports. All other
        // elements are fixed except the file, start address, bank type and flags.
        xml +=
            "<Operation><Ope_Protection_Enabled></Ope_Protection_Enabled>"
            "<Ope_GoToBoot_Before>0</Ope_GoToBoot_Before><Ope_GoToApp_Before>0</"
            "Ope_GoToApp_Before><Ope_IP_Address></Ope_IP_Address>";
        xml += "<Ope_Port>" + std::to_string(port) + "</Ope_Port><Ope_Port_Sec>" +
               std::to_string(port_sec) + "</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory>";
        // The file is written exactly as given, so a path holding XML markup characters would
        // change the document's structure.
        xml += "<Ope_FileName>" + op.file.string() + "</Ope_FileName><Ope_Start_Address>" +
               op.start + "</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>";
        xml += "<Ope_Bank_Type>" + op.bank_type + "</Ope_Bank_Type><Ope_Read_Back>" +
               flag(op.read_back) + "</Ope_Read_Back><Ope_Write_CSS>" + flag(op.write_css) +
               "</Ope_Write_CSS><Ope_Address_CSS>0x07A00</Ope_Address_CSS>"
               "<Ope_Command_CSS>0x02</Ope_Command_CSS>";
        xml += "<Ope_Write_Internal_Data>" + flag(op.write_internal_data) +
               "</Ope_Write_Internal_Data><Ope_WID_Address>0x07810</Ope_WID_Address>"
               "<Ope_WID_Command>0x02</Ope_WID_Command>"
               "<Ope_WID_Data>0x00, 0x00, 0x00, 0x01</Ope_WID_Data>";
        xml +=
            "<Ope_GoToApp_After>" + flag(op.go_to_app_after) + "</Ope_GoToApp_After></Operation>";
    }
    return xml + "</Operations></Ethernet_Update>";
}

}  // namespace test
