/*
 * Turns the operations file's XML into an Update_Job and checks every value the transfer uses.
 * Small readers each take one child element, trim its text, and either return a typed value or
 * throw Job_Error with the operation's prefix. Job_Of reads the root fields first, then each
 * Operation through Operation_Of, which depends on those root values for its fallbacks. Job_Error
 * is caught only in Parse_Update_Job, which turns the first bad value into the result's error
 * text. Parse_Ipv4 and Parse_Address are the public parsers that the readers share.
 */
#include "device/update_job.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <pugixml.hpp>

#include "common/number.h"
#include "common/xml.h"
#include "common/input_file.h"

namespace core::device {

namespace {

// Carries the first validation failure out of the nested readers to Parse_Update_Job.
struct Job_Error {
    std::string text;
};

std::string Text_Of(pugi::xml_node from, const char* name, std::string_view fallback) {
    return std::string(Trim(xml::Child_Text(from, {name}, fallback)));
}

// Only the exact text "1" is true; "true", "yes" or "2" read as false, and the fallback is "0".
bool Flag_Of(pugi::xml_node from, const char* name) {
    return Text_Of(from, name, "0") == "1";
}

// The fallback text goes through the same parse, so an empty fallback, as for Ope_Start_Address,
// makes a missing element an error.
std::uint32_t Address_Of(pugi::xml_node from, const char* name, std::string_view fallback,
                         const std::string& where) {
    const auto text = Text_Of(from, name, fallback);
    const auto value = Parse_Address(text);
    if (!value) {
        throw Job_Error{where + name + " \"" + text + "\" is not an address"};
    }
    return *value;
}

std::uint16_t Port_Of(pugi::xml_node from, const char* name, std::uint16_t fallback,
                      const std::string& where) {
    const auto text = Text_Of(from, name, "");
    // An absent or blank port takes the job-wide or built-in fallback; only a written value is
    // range-checked to 1..65535.
    if (text.empty()) {
        return fallback;
    }
    const int value = Str_To_Int_Def(text);
    if (value < 1 || value > 65535) {
        throw Job_Error{where + name + " \"" + text + "\" is not a port"};
    }
    return static_cast<std::uint16_t>(value);
}

std::uint8_t Command_Of(pugi::xml_node from, const char* name, const std::string& where) {
    // The fallback is "0x02", and decimal "2" also passes, because Parse_Address accepts both
    // bases.
    const auto text = Text_Of(from, name, "0x02");
    const auto value = Parse_Address(text);
    // Only the Write command stores bytes; any other code here would be a broken file.
    if (!value || *value != 0x02) {
        throw Job_Error{where + name + " \"" + text + "\" is not the write command 0x02"};
    }
    return 0x02;
}

std::vector<std::uint8_t> Bytes_Of(pugi::xml_node from, const char* name,
                                   const std::string& where) {
    const auto text = Text_Of(from, name, "");
    std::vector<std::uint8_t> bytes;
    std::string_view rest = text;
    // Splits on commas, so "0x00, 0x00, 0x00, 0x01" yields four bytes. A trailing comma simply
    // ends the list, but an empty item, as in "1,,2", fails to parse and is refused, as is any
    // item above 0xFF.
    while (!Trim(rest).empty()) {
        const auto comma = std::min(rest.find(','), rest.size());
        const auto value = Parse_Address(Trim(rest.substr(0, comma)));
        if (!value || *value > 0xFF) {
            throw Job_Error{where + name + " \"" + text + "\" is not a list of bytes"};
        }
        bytes.push_back(static_cast<std::uint8_t>(*value));
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    // The size limit is checked only after the whole list has parsed, so a bad item is reported
    // before an oversized list.
    if (bytes.size() > 1024) {
        throw Job_Error{where + name + " holds more than 1024 bytes"};
    }
    return bytes;
}

Ipv4 Ip_Of(pugi::xml_node from, const char* name, const std::string& where) {
    const auto text = Text_Of(from, name, "");
    const auto ip = Parse_Ipv4(text);
    if (!ip) {
        throw Job_Error{where + name + " \"" + text + "\" is not an IPv4 address"};
    }
    return *ip;
}

// number starts at 1, so the first Operation element's messages begin with "operation 1: ".
Update_Operation Operation_Of(pugi::xml_node node, const Update_Job& job, int number) {
    const std::string where = "operation " + std::to_string(number) + ": ";
    Update_Operation op;
    op.file = Text_Of(node, "Ope_FileName", "");
    if (op.file.empty()) {
        throw Job_Error{where + "Ope_FileName is empty"};
    }
    op.start_address = Address_Of(node, "Ope_Start_Address", "", where);
    // An empty Ope_IP_Address takes the job's device address, so Job_Of must read IP_Address_Dev
    // before any operation; the port fallbacks likewise come from the job's boot ports.
    op.ip = Text_Of(node, "Ope_IP_Address", "").empty() ? job.device_ip
                                                        : Ip_Of(node, "Ope_IP_Address", where);
    op.port = Port_Of(node, "Ope_Port", job.boot_port, where);
    op.port_sec = Port_Of(node, "Ope_Port_Sec", job.boot_port_sec, where);
    op.memory_type = Str_To_Int_Def(Text_Of(node, "Ope_Memory_Type", "0"));
    // Only memory type 0 passes, and the message names it as the flash.
    if (op.memory_type != 0) {
        throw Job_Error{where + "Ope_Memory_Type \"" + Text_Of(node, "Ope_Memory_Type", "") +
                        "\" is not supported (only 0, the flash)"};
    }
    op.bank_type = Str_To_Int_Def(Text_Of(node, "Ope_Bank_Type", "0"));
    op.go_to_boot_before = Flag_Of(node, "Ope_GoToBoot_Before");
    op.go_to_app_before = Flag_Of(node, "Ope_GoToApp_Before");
    op.erase_memory = Flag_Of(node, "Ope_Erase_Memory");
    op.read_back = Flag_Of(node, "Ope_Read_Back");
    op.write_css = Flag_Of(node, "Ope_Write_CSS");
    // The CSS and internal-data addresses, commands and bytes are read, and so validated, only
    // when their flag is set; otherwise the struct's defaults remain.
    if (op.write_css) {
        op.css_address = Address_Of(node, "Ope_Address_CSS", "0x07A00", where);
        op.css_command = Command_Of(node, "Ope_Command_CSS", where);
    }
    op.write_internal_data = Flag_Of(node, "Ope_Write_Internal_Data");
    if (op.write_internal_data) {
        op.wid_address = Address_Of(node, "Ope_WID_Address", "0x07810", where);
        op.wid_command = Command_Of(node, "Ope_WID_Command", where);
        op.wid_data = Bytes_Of(node, "Ope_WID_Data", where);
    }
    op.go_to_app_after = Flag_Of(node, "Ope_GoToApp_After");
    return op;
}

Update_Job Job_Of(pugi::xml_node root) {
    Update_Job job;
    job.version = Text_Of(root, "Version", "");
    job.title = Text_Of(root, "Title", "");
    // IP_Address_Dev has no fallback: an absent or empty element gives one part, fails Parse_Ipv4,
    // and refuses the whole job.
    job.device_ip = Ip_Of(root, "IP_Address_Dev", "");
    job.application_port = Port_Of(root, "Application_Port", 10000, "");
    job.boot_port = Port_Of(root, "Boot_Port", 2008, "");
    job.boot_port_sec = Port_Of(root, "Boot_Port_Sec", 2007, "");
    int number = 0;
    for (const auto node : root.child("Operations").children("Operation")) {
        job.operations.push_back(Operation_Of(node, job, ++number));
    }
    if (job.operations.empty()) {
        throw Job_Error{"no Operation in Operations"};
    }
    return job;
}

}  // namespace

std::optional<Ipv4> Parse_Ipv4(std::string_view text) {
    Ipv4 ip{};
    std::size_t part = 0;
    // Reads dot-separated parts until the text runs out. "1.2.3.4.5" fails at the fifth part,
    // "1.2.3" stops with three parts and fails below, and "1.2.3.4." leaves an empty fifth part,
    // which also fails.
    while (true) {
        const auto dot = std::min(text.find('.'), text.size());
        const int value = Str_To_Int_Def(Trim(text.substr(0, dot)));
        if (part == ip.size() || value < 0 || value > 255) {
            return std::nullopt;
        }
        ip[part++] = static_cast<std::uint8_t>(value);
        if (dot == text.size()) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    if (part != ip.size()) {
        return std::nullopt;
    }
    return ip;
}

std::string Ipv4_Text(const Ipv4& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

std::optional<std::uint32_t> Parse_Address(std::string_view text) {
    int base = 10;
    // Only a 0x or 0X prefix selects base 16, so "0x07000" reads as 28672 while "07000" reads as
    // decimal 7000.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    // The empty check refuses a bare "0x", ptr != end refuses trailing text such as "12k", and a
    // value too large for 32 bits, such as "0x100000000", fails through ec.
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

Update_Job_Result Parse_Update_Job(std::string_view xml_text) {
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(xml_text.data(), xml_text.size());
    if (!parsed) {
        return {std::nullopt, std::string("not well-formed XML: ") + parsed.description()};
    }
    // Job_Error from any reader ends the parse with its text, so only the first bad value is
    // reported.
    try {
        return {Job_Of(xml::Root(doc)), ""};
    } catch (const Job_Error& e) {
        return {std::nullopt, e.text};
    }
}

Update_Job_Result Load_Update_Job(const std::filesystem::path& file) {
    // The file's size is bounded by kMaxJobFileSize before any XML parsing.
    const auto in = Read_Input_File(file, kMaxJobFileSize);
    if (!in.error.empty()) {
        return {std::nullopt, in.error};
    }
    return Parse_Update_Job(
        std::string_view(reinterpret_cast<const char*>(in.bytes.data()), in.bytes.size()));
}

}  // namespace core::device
